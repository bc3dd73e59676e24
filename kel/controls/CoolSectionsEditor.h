// The design-time editor of a cool bar's sections: a dialog over the bar's
// own collection, like the header sections editor, that also edits the
// picture indexes and the disabled flag and moves sections up and down.
// Its fields change a section only through the dialog's actions (moving to
// another line, New, Up, Down, Update, OK); the list is rebuilt after each
// change. OK keeps the changes; anything else restores the backup.
#ifndef COOLSECTIONSEDITOR_H
#define COOLSECTIONSEDITOR_H

#include <cstdint>

#include "coolbar2.h"
#include "spcc/WindowControls.h"
#include "spcc/PropEdit.h"
#include "spcc/StdCtrls.h"

// "3 - Text", or "3 - " for a section without text.
spcc::ShortString CoolSectionListLine(int32_t Index, const spcc::ShortString& Text);

class TCoolSectionsPropEditDialog : public spcc::TDialog {
  SPCC_CLASS(TCoolSectionsPropEditDialog, spcc::TDialog)

 public:
  void SetupComponent() override;
  // Fills the list and makes the first section current.
  void SetupShow() override;

  // Set by the property editor: the bar's own collection.
  TCoolSections2* FSections = nullptr;
  TCoolSection2* FCurrentSection = nullptr;

  spcc::TListBox* SectionsListBox = nullptr;
  spcc::TEdit* TextEdit = nullptr;
  spcc::TEdit* WidthEdit = nullptr;
  spcc::TEdit* MinWidthEdit = nullptr;
  spcc::TEdit* MaxWidthEdit = nullptr;
  spcc::TEdit* ImageEdit = nullptr;
  spcc::TEdit* HotImageEdit = nullptr;
  spcc::TEdit* DisabledImageEdit = nullptr;
  spcc::TComboBox* StyleComboBox = nullptr;
  spcc::TComboBox* AlignmentComboBox = nullptr;
  spcc::TCheckBox* AllowClickCheckBox = nullptr;
  spcc::TCheckBox* AllowSizeCheckBox = nullptr;
  spcc::TCheckBox* DisabledCheckBox = nullptr;
  spcc::TButton* NewButton = nullptr;
  spcc::TButton* DeleteButton = nullptr;
  spcc::TButton* UpButton = nullptr;
  spcc::TButton* DownButton = nullptr;
  spcc::TButton* UpdateButton = nullptr;
  spcc::TBitBtn* OKButton = nullptr;
  spcc::TBitBtn* CancelButton = nullptr;
  spcc::TBitBtn* HelpButton = nullptr;

  // One line per section (the section as the line's object), then the bar
  // repaints all its buttons.
  void RefreshList();
  // Applies every field to the current section.
  void UpdateSection();
  void ListBoxOnItemFocus(spcc::TObject* Sender, int Index);
  void NewButtonOnClick(spcc::TObject* Sender);
  void DeleteButtonOnClick(spcc::TObject* Sender);
  void UpButtonOnClick(spcc::TObject* Sender);
  void DownButtonOnClick(spcc::TObject* Sender);
  void UpdateButtonOnClick(spcc::TObject* Sender);

 private:
  // Exchanges the current section with its neighbour By lines away.
  void MoveCurrent(int By);
  void SelectLine(int Index);
};

class TCoolSectionsPropertyEditor : public spcc::TClassPropertyEditor {
 public:
  spcc::TClassPropertyEditorReturn Edit(spcc::TPersistent*& ClassToEdit) override;
};

// Registers the editor for TCoolSections2 (done by the unit's
// initialisation as well).
void RegisterCoolSectionsEditor();

#endif
