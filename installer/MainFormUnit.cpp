// The wizard form: its class table and the unit's initialisation. The install
// routines live in their own sources (FileInstall, DesktopObjects,
// SystemInstall, StandaloneInstall, DuplicatesCheck).
#include "MainFormUnit.h"

using namespace spcc;

TMainForm* MainForm = nullptr;

SPCC_DEFINE_CLASS(TMainForm) {
  b.Field("CancelButton", &TMainForm::CancelButton);
  b.Field("BackButton", &TMainForm::BackButton);
  b.Field("NextButton", &TMainForm::NextButton);
  b.Field("Notebook", &TMainForm::Notebook);
  b.Field("Label2", &TMainForm::Label2);
  b.Field("Label8", &TMainForm::Label8);
  b.Field("Label9", &TMainForm::Label9);
  b.Field("Label10", &TMainForm::Label10);
  b.Field("Label11", &TMainForm::Label11);
  b.Field("InstallProgressBar", &TMainForm::InstallProgressBar);
  b.Field("Label12", &TMainForm::Label12);
  b.Field("RunAppCheckBox", &TMainForm::RunAppCheckBox);
  b.Field("Label13", &TMainForm::Label13);
  b.Field("Bevel1", &TMainForm::Bevel1);
  b.Field("AssociateAsDefaultCheckBox", &TMainForm::AssociateAsDefaultCheckBox);
  b.Field("AssociateCheckBox", &TMainForm::AssociateCheckBox);
  b.Field("Image1", &TMainForm::Image1);
  b.Field("InstallToSourceCheckbox", &TMainForm::InstallToSourceCheckbox);
  b.Field("InstallTypeRadioGroup", &TMainForm::InstallTypeRadioGroup);
  b.Field("InstallFolderLabel", &TMainForm::InstallFolderLabel);
  b.Field("InstallFolderEdit", &TMainForm::InstallFolderEdit);
  b.Field("ChooseInstallFolderButton", &TMainForm::ChooseInstallFolderButton);
  b.Field("CreateIconCheckBox", &TMainForm::CreateIconCheckBox);
  b.Field("InstallTypeHelpLabel", &TMainForm::InstallTypeHelpLabel);
  b.Field("Label4", &TMainForm::Label4);
  b.Field("Label5", &TMainForm::Label5);
  b.Field("RestartRequiredLabel", &TMainForm::RestartRequiredLabel);
  b.Field("RestartCheckBox", &TMainForm::RestartCheckBox);
  b.Field("WelcomeLabel", &TMainForm::WelcomeLabel);
  b.Field("Label7", &TMainForm::Label7);
  b.Field("Label15", &TMainForm::Label15);
}

int TMainForm::GetInstallType() { return InstallTypeRadioGroup->ItemIndex(); }

void InitMainFormUnit() {
  RegisterClasses<TMainForm, TLabel, TButton, TNotebook, TCheckBox, TProgressBar, TBevel, TRadioGroup, TEdit,
                  TImage>();
}
