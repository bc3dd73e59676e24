// The wizard form: its class table, page navigation, the Done page and the
// unit's initialisation. The install routines live in their own sources
// (FileInstall, DesktopObjects, SystemInstall, StandaloneInstall,
// DuplicatesCheck).
#include "MainFormUnit.h"

#include "ChooseFolderFormUnit.h"
#include "FileUtilsUnit.h"
#include "FontAndPointerHelpers.h"
#include "KelUtility.h"
#include "doscalls.h"
#include "pmshapi.h"
#include "pmwp.h"

using namespace spcc;

// Set by main when the wizard is created and cleared there after the message loop; also the slot
// the form's auto-creation entry fills.
TMainForm* MainForm = nullptr;

namespace {

// Notebook pages by index; pages 0 and 1 come before the folder page, and the done page is the
// last.
constexpr int kPageFolder = 2;
constexpr int kPageReady = 3;
constexpr int kPageInstalling = 4;
constexpr int kPageDone = 5;

}  // namespace

// Binds each named component in the form resource to its member; the names must match the
// resource's exactly, or the member stays unset when the form is read.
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
  b.Field("ReadyFolderLabel", &TMainForm::ReadyFolderLabel);

  // The resource's event handlers are looked up here by name.
  b.Method("MainFormOnCreate", &TMainForm::MainFormOnCreate);
  b.Method("MainFormOnShow", &TMainForm::MainFormOnShow);
  b.Method("MainFormOnCloseQuery", &TMainForm::MainFormOnCloseQuery);
  b.Method("NextButtonOnClick", &TMainForm::NextButtonOnClick);
  b.Method("BackButtonOnClick", &TMainForm::BackButtonOnClick);
  b.Method("CancelButtonOnClick", &TMainForm::CancelButtonOnClick);
  b.Method("InstallTypeRadioGroupOnClick", &TMainForm::InstallTypeRadioGroupOnClick);
  b.Method("CreateIconCheckBoxOnClick", &TMainForm::CreateIconCheckBoxOnClick);
  b.Method("AssociateCheckBoxOnClick", &TMainForm::AssociateCheckBoxOnClick);
  b.Method("InstallToSourceCheckboxOnClick", &TMainForm::InstallToSourceCheckboxOnClick);
  b.Method("ChooseInstallFolderButtonOnClick", &TMainForm::ChooseInstallFolderButtonOnClick);
  b.Method("RestartCheckBoxOnClick", &TMainForm::RestartCheckBoxOnClick);
  b.Method("Label5OnClick", &TMainForm::Label5OnClick);
}

// ---- Plain routines ------------------------------------------------------------

rtl::ShortString GetEnvironmentFolder(const rtl::ShortString& VariableName) {
  PCSZ value = nullptr;
  // An unset variable, a failed scan, an empty value or a folder that does not exist each answer
  // an empty string; otherwise the folder ends with a separator.
  if (DosScanEnv(VariableName.c_str(), &value) != NO_ERROR || value == nullptr) return "";
  rtl::ShortString folder(value);
  if (folder.empty()) return "";
  if (!FolderExists(folder)) return "";
  return AddDirectorySeparator(folder);
}

// ---- Creation and showing ----------------------------------------------------------

void TMainForm::MainFormOnCreate(rtl::TObject*) {
  // The pointer resource with id 1 linked into the program.
  Application->SetIcon(1);
  SetFont(SelectDefaultFont());
  WelcomeLabel->SetFont(Screen->BoldFont(Font()));
  // Run at creation so that the folders are known before the form is shown.
  DetermineSystemFolders();
}

void TMainForm::DetermineSystemFolders() {
  SourceDir = GetApplicationDir();
  // Example: boot drive C gives "C:\os2\" and "C:\os2\dll\".
  SystemDir = std::string(1, QueryBootDriveLetter()) + ":\\os2\\";
  SystemDLLDir = SystemDir.str() + "dll\\";
  OSDir = GetEnvironmentFolder("OSDIR");
  ProgramsDir = GetEnvironmentFolder("PROGRAMS");
}

void TMainForm::MainFormOnShow(rtl::TObject*) {
  Notebook->SetPageIndex(0);
  UpdateButtons();
  // The default folder goes under PROGRAMS when that names an existing folder, else in the boot
  // drive's root.
  if (!ProgramsDir.empty())
    InstallFolderEdit->SetText(AddDirectorySeparator(ProgramsDir).str() + "Pellora");
  else
    InstallFolderEdit->SetText(std::string(1, QueryBootDriveLetter()) + ":\\Pellora");
  CreateIconCheckBox->SetChecked(true);
  UpdateInstallTypeHelp();
  UpdateOptionControls();
  // Closing is allowed until an install starts.
  AllowClose = true;
}

void TMainForm::MainFormOnCloseQuery(rtl::TObject*, bool& CanClose) { CanClose = AllowClose; }

// ---- Install type and options ------------------------------------------------------------

int TMainForm::GetInstallType() { return InstallTypeRadioGroup->ItemIndex(); }

// The folder page belongs only to install type 2, the one DoInstall installs on its own; every
// other type skips it in both directions.
bool TMainForm::IsPageSkipped(int PageIndex) { return PageIndex == kPageFolder && GetInstallType() != 2; }

void TMainForm::UpdateInstallTypeHelp() {
  static const char* const kTexts[] = {
      "This option will replace both online help and help icons. It will backup and replace View.exe and "
      "HelpMgr.dll.",
      "This option will replace help icons only, by backing up and replacing View.exe.",
      "This option will not change the existing help system. Pellora will be installed as a normal application."};
  int type = GetInstallType();
  // ItemIndex is -1 with nothing selected; the caption is then left as it was.
  if (type >= 0 && type <= 2) InstallTypeHelpLabel->SetCaption(kTexts[type]);
}

void TMainForm::UpdateOptionControls() {
  // Only the enabling changes: the install sequences read the ticks as they are.
  AssociateCheckBox->SetEnabled(CreateIconCheckBox->Checked() && GetInstallType() == 2);
  AssociateAsDefaultCheckBox->SetEnabled(AssociateCheckBox->Enabled() && AssociateCheckBox->Checked());
}

void TMainForm::InstallTypeRadioGroupOnClick(rtl::TObject*) {
  UpdateInstallTypeHelp();
  UpdateOptionControls();
}

void TMainForm::CreateIconCheckBoxOnClick(rtl::TObject*) { UpdateOptionControls(); }

void TMainForm::AssociateCheckBoxOnClick(rtl::TObject*) { UpdateOptionControls(); }

void TMainForm::InstallToSourceCheckboxOnClick(rtl::TObject*) {
  bool asIs = InstallToSourceCheckbox->Checked();
  if (asIs)
    InstallFolderLabel->SetPenColor(clBtnShadow);
  else
    InstallFolderLabel->SetParentPenColor(true);
  InstallFolderEdit->SetEnabled(!asIs);
  ChooseInstallFolderButton->SetEnabled(!asIs);
}

// ChooseFolderForm is made by its auto-creation entry; it starts from the edited text and the edit
// changes only when the dialog ends with OK.
void TMainForm::ChooseInstallFolderButtonOnClick(rtl::TObject*) {
  ChooseFolderForm->Folder = InstallFolderEdit->Text();
  if (ChooseFolderForm->ShowModal() == mrOK) InstallFolderEdit->SetText(ChooseFolderForm->Folder);
}

// Restarting and running the program exclude each other: the run box is cleared and locked while
// restart is ticked.
void TMainForm::RestartCheckBoxOnClick(rtl::TObject*) {
  bool restart = RestartCheckBox->Checked();
  if (restart) RunAppCheckBox->SetChecked(false);
  RunAppCheckBox->SetEnabled(!restart);
}

// Does nothing; it exists so the name registered above resolves.
void TMainForm::Label5OnClick(rtl::TObject*) {}

// ---- Navigation ---------------------------------------------------------------------------

void TMainForm::UpdateButtons() {
  int page = Notebook->PageIndex();
  // Back is offered only on pages 1 to 3; Next becomes Install on the ready page and Close from
  // the installing page on.
  BackButton->SetVisible(page >= 1 && page <= kPageReady);
  if (page == kPageReady)
    NextButton->SetCaption("~Install >");
  else if (page >= kPageInstalling)
    NextButton->SetCaption("~Close");
  else
    NextButton->SetCaption("~Next >");
  // Next is dead while installing, and Cancel on the done page, where Next (as Close) ends the
  // wizard.
  NextButton->SetEnabled(page != kPageInstalling);
  CancelButton->SetEnabled(page != kPageDone);
}

void TMainForm::BackButtonOnClick(rtl::TObject*) {
  int target = Notebook->PageIndex() - 1;
  while (IsPageSkipped(target)) --target;
  if (target >= 0) Notebook->SetPageIndex(target);
  UpdateButtons();
}

void TMainForm::CancelButtonOnClick(rtl::TObject*) { Close(); }

void TMainForm::NextButtonOnClick(rtl::TObject*) {
  const int from = Notebook->PageIndex();
  // The folder page is left only with a folder to install to.
  rtl::ShortString folder;
  // QueryInstallFolder both fills folder and decides whether the page may be left.
  if (from == kPageFolder && !QueryInstallFolder(folder)) return;
  int target = from + 1;
  while (IsPageSkipped(target)) ++target;
  // Past the last page the notebook stays where it is.
  if (target < Notebook->PageCount()) Notebook->SetPageIndex(target);
  UpdateButtons();
  switch (Notebook->PageIndex()) {
    case kPageReady:
      // The folder the files will go to, as it will be written everywhere.
      ReadyFolderLabel->SetCaption("Install folder: " + folder);
      // folder is filled only when coming from the folder page, so the label is hidden otherwise.
      ReadyFolderLabel->SetVisible(from == kPageFolder);
      break;
    case kPageInstalling:
      // The install runs inside this click handler, and RunInstallPage itself moves on to the done
      // page.
      RunInstallPage([this] { return DoInstall(); });
      break;
    case kPageDone:
      Finish();
      break;
    default:
      break;
  }
}

void TMainForm::RunInstallPage(const std::function<bool()>& Install) {
  // While false, MainFormOnCloseQuery refuses every close, Cancel's included.
  AllowClose = false;
  bool ok = false;
  try {
    ok = Install();
  } catch (...) {
    // Whatever escapes the install ends it as a failed one; the class
    // library's handler still reports the exception.
    AllowClose = true;
    InstallFailed = true;
    // Closing the main form ends the message loop; main turns InstallFailed into exit status 1.
    Close();
    throw;
  }
  AllowClose = true;
  if (!ok) {
    InstallFailed = true;
    Close();
    return;
  }
  PrepareDonePage();
  Notebook->SetPageIndex(kPageDone);
  UpdateButtons();
}

// Type 2 installs on its own; every other value, -1 included, installs into the system.
bool TMainForm::DoInstall() { return GetInstallType() == 2 ? InstallStandalone() : InstallToSystem(); }

void TMainForm::PrepareDonePage() {
  // RestartRequired takes precedence: with it the restart box is offered and the running-program
  // note is not shown.
  RestartRequiredLabel->SetVisible(RestartRequired || ViewerInUse);
  if (RestartRequired) {
    RestartRequiredLabel->SetCaption("NOTE: You will need to restart your computer for the installation to take effect.");
    RestartCheckBox->SetVisible(true);
    return;
  }
  RestartCheckBox->SetVisible(false);
  if (ViewerInUse) {
    RestartRequiredLabel->SetCaption("Pellora is currently running. Restart it to activate the new version.");
    // A program already running is not started again, so running it is cleared and locked.
    RunAppCheckBox->SetChecked(false);
    RunAppCheckBox->SetEnabled(false);
  }
}

void TMainForm::Finish() {
  // Restart wins over running the program when both were possible.
  Close();
  if (RestartCheckBox->Checked())
    WinShutdownSystem(Application->Hab(), HMQ_CURRENT);
  else if (RunAppCheckBox->Checked())
    RunInstalledViewer();
}

void TMainForm::RunInstalledViewer() {
  // An independent program, not waited for; a failure to start is not reported.
  std::string program = ViewerPath.str();
  // An empty argument string.
  char inputs[1] = {'\0'};
  STARTDATA sd{};
  sd.Length = sizeof sd;
  sd.Related = SSF_RELATED_INDEPENDENT;
  sd.FgBg = SSF_FGBG_FORE;
  sd.PgmName = program.data();
  sd.PgmInputs = reinterpret_cast<PBYTE>(inputs);
  sd.SessionType = SSF_TYPE_DEFAULT;
  ULONG session = 0;
  PID pid = 0;
  DosStartSession(&sd, &session, &pid);
}

void InitMainFormUnit() {
  // Every control class the form resource names must be registered before the form is read, or it
  // cannot be created.
  RegisterClasses<TMainForm, TLabel, TButton, TNotebook, TCheckBox, TProgressBar, TBevel, TRadioGroup, TEdit,
                  TImage, TPage>();
}
