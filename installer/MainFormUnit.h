// The installer's wizard form: its controls (from the form resource), the
// folders and flags the install sequences share, the page navigation, and the
// install sequences with their file, desktop-object and duplicates routines.
// Everything runs on the program's one thread, inside the Next handler.
#ifndef MAINFORMUNIT_H
#define MAINFORMUNIT_H

#include <cstdint>
#include <functional>

#include "os2def.h"
#include "rtl.h"
#include "spcc/WindowControls.h"
#include "spcc/StdCtrls.h"

class TMainForm : public spcc::TForm {
  SPCC_CLASS(TMainForm, spcc::TForm)

 public:
  // Published fields, in the order of the class's field table.
  spcc::TButton* CancelButton = nullptr;
  spcc::TButton* BackButton = nullptr;
  spcc::TButton* NextButton = nullptr;
  spcc::TNotebook* Notebook = nullptr;
  spcc::TLabel* Label2 = nullptr;
  spcc::TLabel* Label8 = nullptr;
  spcc::TLabel* Label9 = nullptr;
  spcc::TLabel* Label10 = nullptr;
  spcc::TLabel* Label11 = nullptr;
  spcc::TProgressBar* InstallProgressBar = nullptr;
  spcc::TLabel* Label12 = nullptr;
  spcc::TCheckBox* RunAppCheckBox = nullptr;
  spcc::TLabel* Label13 = nullptr;
  spcc::TBevel* Bevel1 = nullptr;
  spcc::TCheckBox* AssociateAsDefaultCheckBox = nullptr;
  spcc::TCheckBox* AssociateCheckBox = nullptr;
  spcc::TImage* Image1 = nullptr;
  spcc::TCheckBox* InstallToSourceCheckbox = nullptr;
  spcc::TRadioGroup* InstallTypeRadioGroup = nullptr;
  spcc::TLabel* InstallFolderLabel = nullptr;
  spcc::TEdit* InstallFolderEdit = nullptr;
  spcc::TButton* ChooseInstallFolderButton = nullptr;
  spcc::TCheckBox* CreateIconCheckBox = nullptr;
  spcc::TLabel* InstallTypeHelpLabel = nullptr;
  spcc::TLabel* Label4 = nullptr;
  spcc::TLabel* Label5 = nullptr;
  spcc::TLabel* RestartRequiredLabel = nullptr;
  spcc::TCheckBox* RestartCheckBox = nullptr;
  spcc::TLabel* WelcomeLabel = nullptr;
  spcc::TLabel* Label7 = nullptr;
  spcc::TLabel* Label15 = nullptr;
  // The Ready page's line naming the folder of a standalone install.
  spcc::TLabel* ReadyFolderLabel = nullptr;

  // Published handlers (bound by name from the form resource).
  void MainFormOnCreate(rtl::TObject* Sender);
  void MainFormOnShow(rtl::TObject* Sender);
  void MainFormOnCloseQuery(rtl::TObject* Sender, bool& CanClose);
  void NextButtonOnClick(rtl::TObject* Sender);
  void BackButtonOnClick(rtl::TObject* Sender);
  void CancelButtonOnClick(rtl::TObject* Sender);
  void InstallTypeRadioGroupOnClick(rtl::TObject* Sender);
  void CreateIconCheckBoxOnClick(rtl::TObject* Sender);
  void AssociateCheckBoxOnClick(rtl::TObject* Sender);
  void InstallToSourceCheckboxOnClick(rtl::TObject* Sender);
  void ChooseInstallFolderButtonOnClick(rtl::TObject* Sender);
  void RestartCheckBoxOnClick(rtl::TObject* Sender);
  void Label5OnClick(rtl::TObject* Sender);

  // Wizard pages and navigation.
  int GetInstallType();
  bool IsPageSkipped(int PageIndex);
  void UpdateButtons();
  void UpdateOptionControls();
  void UpdateInstallTypeHelp();
  void DetermineSystemFolders();
  bool DoInstall();
  void RunInstalledViewer();
  // The Installing page's work: Install (DoInstall) with the window kept
  // from closing, then the Done page, or closing after a failure or an
  // exception (which goes on to the caller).
  void RunInstallPage(const std::function<bool()>& Install);
  // The Done page's note and boxes from RestartRequired and ViewerInUse.
  void PrepareDonePage();
  // Next on the Done page: close, then shut down or start the viewer.
  void Finish();

  // The folder a standalone install goes to, ending in "\": the
  // installer's own with "as-is" ticked, else the full path of what was
  // typed (a relative name resolved against the current drive and folder,
  // as the platform resolves it). False, after a "Folder Error" dialog, when
  // nothing was typed or the name can be no folder.
  bool QueryInstallFolder(rtl::ShortString& Folder);

  // Install sequences.
  bool InstallToSystem();
  bool InstallStandalone();

  // File installation.
  bool InstallFile(const rtl::ShortString& FileName, const rtl::ShortString& TargetPath,
                   const rtl::ShortString& BackupPath, bool AllowUnlock, bool& InUse);
  // With CheckOnly, nothing is copied: every file is checked as
  // CanInstallFile checks it.
  bool InstallMultipleFiles(const rtl::ShortString& FileMask, const rtl::ShortString& TargetFolder,
                            bool CheckOnly = false);
  // The checks of InstallFile that change nothing (source there, target not
  // read-only, in use only where it may be unlocked, accessible, or else
  // its folder there), with InstallFile's dialogs. Locked tells that the
  // target must be unlocked.
  bool CanInstallFile(const rtl::ShortString& FileName, const rtl::ShortString& TargetPath, bool AllowUnlock,
                      bool& InUse, bool* Locked = nullptr);

  // Desktop objects and associations.
  uint32_t CreateDesktopObject(const rtl::ShortString& ProgramPath, const rtl::ShortString& ObjectId,
                               const rtl::ShortString& Title, const rtl::ShortString& Filter);
  rtl::ShortString AssociationFilter();

  // Private state shared by the wizard and the install sequences (public so
  // that tests can set up and read a form without its pages).
  bool AllowClose = false;
  // An install ran and did not finish (its dialog was shown, or something
  // escaped it): the program then ends with status 1.
  bool InstallFailed = false;
  bool ViewerInUse = false;
  bool RestartRequired = false;
  rtl::ShortString SourceDir;
  rtl::ShortString SystemDir;
  rtl::ShortString SystemDLLDir;
  rtl::ShortString OSDir;
  rtl::ShortString ProgramsDir;
  rtl::ShortString StubPath;
  rtl::ShortString ViewerPath;
  rtl::ShortString DllPath;
};

extern TMainForm* MainForm;

// Plain routines of the unit.
rtl::ShortString GetEnvironmentFolder(const rtl::ShortString& VariableName);
bool CopyFileWithMessage(const rtl::ShortString& SourcePath, const rtl::ShortString& TargetPath);
bool MoveFileWithUnlock(const rtl::ShortString& SourcePath, const rtl::ShortString& TargetPath,
                        bool AllowUnlock, bool& InUse);
// The same, telling the caller when the one silent failure (the source
// could not be deleted after its copy was made) is why it answered false.
bool MoveFileWithUnlock(const rtl::ShortString& SourcePath, const rtl::ShortString& TargetPath,
                        bool AllowUnlock, bool& InUse, bool& DeleteFailed);
// The second half of a move: Path unlocked when it is in use (and allowed;
// else the "cannot be moved" dialog), then deleted; a failed delete shows
// no dialog and leaves its code in DeleteRc.
bool DeleteWithUnlock(const rtl::ShortString& Path, bool AllowUnlock, bool& InUse, APIRET& DeleteRc);
// What RenameModule with Mode (HELPMGR to IBMHMGR) would answer for the file
// as it is now, found with the renamer's own reading rules but without
// opening the file for writing (so a file in use or read-only is read
// too): RenameDone, RenameOpenFailed (no file to read), RenameReadFailed,
// RenameNotOS2Module or RenameNameMismatch. Changes tells whether a name
// would change.
ULONG RenameOutcome(const rtl::ShortString& Path, ULONG Mode, bool& Changes);
// Whether two paths name one file or folder: by the platform's file
// identity, whatever their spelling (another drive letter on the same
// folder, a link, "C:\OS2\." for "C:\OS2"); two paths that name nothing
// yet by their full names.
bool IsSameFile(const rtl::ShortString& A, const rtl::ShortString& B);
// A directory search for the path finds it (hidden, system, read-only and
// archived entries count, and so does a folder of that name).
bool FileExists(const rtl::ShortString& Path);
bool CheckForDuplicates(const rtl::ShortString& VariableNames, const rtl::ShortString& FilePath);
bool MakeDefaultAssociations(const rtl::ShortString& Filters, uint32_t ObjectHandle);
bool MakeDefaultAssociation(const rtl::ShortString& Filter, uint32_t ObjectHandle);
bool ReadAssociationList(const rtl::ShortString& Filter, rtl::TList& List);
bool WriteAssociationList(const rtl::ShortString& Filter, const rtl::TList& List);

// The unit's initialisation: registers the form's classes (and the
// notebook's page class) with the class library so that its form reader can
// create them by name.
void InitMainFormUnit();

#endif
