// The installer's folder chooser: a drive list and a folder tree in a small
// dialog. The wizard sets Folder, shows it modally and reads Folder back
// after OK.
#ifndef CHOOSEFOLDERFORMUNIT_H
#define CHOOSEFOLDERFORMUNIT_H

#include "CustomFileControls.h"
#include "rtl.h"
#include "spcc/WindowControls.h"
#include "spcc/StdCtrls.h"

class TChooseFolderForm : public spcc::TForm {
  SPCC_CLASS(TChooseFolderForm, spcc::TForm)

 public:
  // Published fields, in the order of the class's field table.
  spcc::TButton* CancelButton = nullptr;
  spcc::TButton* OKButton = nullptr;
  TCustomDriveComboBox* DriveComboBox = nullptr;
  spcc::TLabel* Label1 = nullptr;
  TCustomDirectoryListBox* DirectoryListBox = nullptr;
  spcc::TLabel* Label2 = nullptr;

  // Published handlers.
  void ChooseFolderFormOnShow(rtl::TObject* Sender);
  void OKButtonOnClick(rtl::TObject* Sender);
  void DriveComboBoxOnChange(rtl::TObject* Sender);

  // The folder shown when the form opens, and the folder chosen after OK.
  rtl::ShortString Folder;

 private:
  void FolderListChanged(rtl::TObject* Sender);
  // The person moved the folder list since the form opened. The list shows
  // a folder that does not exist yet as its nearest existing parent, so OK
  // without moving it gives back the folder the form was opened with.
  bool Navigated = false;
};

extern TChooseFolderForm* ChooseFolderForm;

// The unit's initialisation: registers the form's classes with the class
// library so that its form reader can create them by name.
void InitChooseFolderFormUnit();

#endif
