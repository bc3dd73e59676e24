// The standalone install: the viewer, the launcher (under its own name), the
// viewer's library, help, text and language files into one folder of the
// user's choice, then optionally a desktop object with associations. The
// platform's own files are never touched and no backup is made.
#include "FileUtilsUnit.h"
#include "KelUtility.h"
#include "MainFormUnit.h"
#include "MessageDialogs.h"
#include "doscalls.h"

namespace {

void SetProgress(spcc::TProgressBar* Bar, int32_t Position) {
  if (!Bar) return;
  Bar->SetPosition(Position);
  Bar->Update();
}

bool Ticked(const spcc::TCheckBox* Box) { return Box && Box->Checked(); }

}  // namespace

bool TMainForm::QueryInstallFolder(rtl::ShortString& Folder) {
  if (Ticked(InstallToSourceCheckbox)) {
    Folder = SourceDir;
    return true;
  }
  const rtl::ShortString typed = InstallFolderEdit ? InstallFolderEdit->Text() : rtl::ShortString();
  // An empty field would mean the root of the current drive: nobody asks for that.
  if (typed.empty()) {
    ShowErrorMessage("Folder Error",
                     "No installation folder was given.\r\nPlease type or choose the folder where Pellora will be "
                     "installed.");
    return false;
  }
  // One full path for the copies, the viewer's path and the desktop object:
  // a relative one would start nothing from the desktop.
  char full[CCHMAXPATH];
  const APIRET rc = DosQueryPathInfo(typed.c_str(), FIL_QUERYFULLNAME, full, sizeof full);
  if (rc != NO_ERROR) {
    ShowErrorMessage("Folder Error", "Could not create the installation folder " + AddDirectorySeparator(typed) +
                                         "\r\n" + SysErrorMessage(rc));
    return false;
  }
  Folder = AddDirectorySeparator(rtl::ShortString(full));
  return true;
}

bool TMainForm::InstallStandalone() {
  ViewerInUse = false;
  RestartRequired = false;
  SetProgress(InstallProgressBar, 0);
  if (spcc::Application) spcc::Application->ProcessMessages();

  rtl::ShortString folder;
  if (!QueryInstallFolder(folder)) return false;
  if (!Ticked(InstallToSourceCheckbox) && !FolderExists(folder)) {
    try {
      CreateFolderPath(folder);
    } catch (const rtl::EInOutError& e) {
      ShowErrorMessage("Folder Error", "Could not create the installation folder " + folder + "\r\n" +
                                           SysErrorMessage(e.ErrorCode));
      return false;
    }
  }
  ViewerPath = folder + "Pellora.exe";
  StubPath = folder + "Trampo.exe";
  DllPath = folder + "pellora.dll";

  if (!CheckForDuplicates("PATH", ViewerPath)) return false;
  if (!CheckForDuplicates("PATH", StubPath)) return false;
  if (!CheckForDuplicates("HELP;BOOKSHELF", folder + "pellora*.hlp")) return false;

  // The installer's own folder under any spelling: nothing to copy (a copy
  // onto the file itself would fail).
  if (!IsSameFile(SourceDir, folder)) {
    if (!InstallFile("Pellora.exe", ViewerPath, "", true, ViewerInUse)) return false;
    SetProgress(InstallProgressBar, 20);
    if (!InstallFile("Trampo.exe", StubPath, "", true, ViewerInUse)) return false;
    SetProgress(InstallProgressBar, 40);
    bool inUse = false;
    if (!InstallFile("Pellora.dll", DllPath, "", false, inUse)) return false;
    // An obsolete file of earlier versions; whether it goes does not matter.
    rtl::ShortString obsolete = folder + "pellora.inf";
    if (FileExists(obsolete)) DosDelete(obsolete.c_str());
    if (!InstallMultipleFiles("*.hlp", folder)) return false;
    SetProgress(InstallProgressBar, 50);
    if (!InstallMultipleFiles("*.txt", folder)) return false;
    SetProgress(InstallProgressBar, 60);
    if (!InstallMultipleFiles("*.lng", folder)) return false;
  }
  SetProgress(InstallProgressBar, 80);

  if (Ticked(CreateIconCheckBox)) {
    uint32_t handle = CreateDesktopObject(ViewerPath, "<PELLORA>", "Pellora", AssociationFilter());
    if (handle == 0) return false;
    if (Ticked(AssociateCheckBox) && Ticked(AssociateAsDefaultCheckBox) &&
        !MakeDefaultAssociations("*.INF,*.HLP", handle))
      return false;
  }
  SetProgress(InstallProgressBar, 100);
  return true;
}
