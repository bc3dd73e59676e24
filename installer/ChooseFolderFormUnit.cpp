// The folder chooser: its class table, handlers and initialisation.
#include "ChooseFolderFormUnit.h"

using namespace spcc;

TChooseFolderForm* ChooseFolderForm = nullptr;

// Names each published field and handler for the form reader to find. FolderListChanged is not
// listed; it is attached in code when the form is shown.
SPCC_DEFINE_CLASS(TChooseFolderForm) {
  b.Field("CancelButton", &TChooseFolderForm::CancelButton);
  b.Field("OKButton", &TChooseFolderForm::OKButton);
  b.Field("DriveComboBox", &TChooseFolderForm::DriveComboBox);
  b.Field("Label1", &TChooseFolderForm::Label1);
  b.Field("DirectoryListBox", &TChooseFolderForm::DirectoryListBox);
  b.Field("Label2", &TChooseFolderForm::Label2);
  b.Method("ChooseFolderFormOnShow", &TChooseFolderForm::ChooseFolderFormOnShow);
  b.Method("OKButtonOnClick", &TChooseFolderForm::OKButtonOnClick);
  b.Method("DriveComboBoxOnChange", &TChooseFolderForm::DriveComboBoxOnChange);
}

void TChooseFolderForm::ChooseFolderFormOnShow(rtl::TObject*) {
  DirectoryListBox->OnChange = TNotifyEvent(this, &TChooseFolderForm::FolderListChanged, "FolderListChanged");
  // Attached before SetDirectory, so any change event that displaying the folder causes lands in
  // FolderListChanged too.
  DirectoryListBox->SetDirectory(Folder);
  // Showing the folder moved the list itself; only what follows is the person's.
  Navigated = false;
}

void TChooseFolderForm::FolderListChanged(rtl::TObject*) { Navigated = true; }

void TChooseFolderForm::OKButtonOnClick(rtl::TObject*) {
  // Unless the list was moved, the folder the form opened with stays, even when the list shows
  // only an existing parent of it. An empty Folder always takes the list's folder.
  if (Navigated || Folder.empty()) Folder = DirectoryListBox->Directory();
}

void TChooseFolderForm::DriveComboBoxOnChange(rtl::TObject*) {}

void InitChooseFolderFormUnit() {
  RegisterClasses<TChooseFolderForm, TButton, TCustomDriveComboBox, TLabel, TCustomDirectoryListBox>();
}
