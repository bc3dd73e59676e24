// The system install (complete, or help icons only): the launcher becomes the
// platform's view.exe, the platform's viewer is kept as view.bak and
// ibmview.exe, viewdoc.exe is repointed to IBMHMGR, and (complete install)
// the help bridge takes HelpMgr.dll's place while the platform's help manager
// is kept as HelpMgr.bak and, renamed IBMHMGR, as ibmhmgr.dll. Kept files are
// written only when missing, so a later install never overwrites them and
// continues where a failed one stopped.
#include <string>
#include <vector>

#include "FileUtilsUnit.h"
#include "KelUtility.h"
#include "LABELFIX.h"
#include "MainFormUnit.h"
#include "MessageDialogs.h"
#include "StringUtilsUnit.h"
#include "doscalls.h"
#include "pmwp.h"

namespace {

const char* const CRLF = "\r\n";
const char* const OldModule = "HELPMGR";
const char* const NewModule = "IBMHMGR";

void SetProgress(spcc::TProgressBar* Bar, int32_t Position) {
  if (!Bar) return;
  Bar->SetPosition(Position);
  Bar->Update();
}

// A scratch file beside Target (same folder, so that moving it into place is
// a rename): the target's name with the extension ".$$$".
rtl::ShortString ScratchPathFor(const rtl::ShortString& Target) {
  std::string path = Target.str();
  size_t slash = path.find_last_of("\\:");
  size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  return path + ".$$$";
}

// The whole file, or false when it cannot be read.
bool ReadWholeFile(const rtl::ShortString& Path, std::vector<char>& Data) {
  HFILE file = NULLHANDLE;
  ULONG action = 0;
  if (DosOpen(Path.c_str(), &file, &action, 0, 0, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
              OPEN_FLAGS_FAIL_ON_ERROR | OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY, nullptr) != NO_ERROR)
    return false;
  Data.clear();
  char chunk[65536];
  bool ok = true;
  for (;;) {
    ULONG got = 0;
    if (DosRead(file, chunk, sizeof chunk, &got) != NO_ERROR) {
      ok = false;
      break;
    }
    if (got == 0) break;
    Data.insert(Data.end(), chunk, chunk + got);
  }
  DosClose(file);
  return ok;
}

bool SameContents(const rtl::ShortString& A, const rtl::ShortString& B) {
  std::vector<char> a, b;
  return ReadWholeFile(A, a) && ReadWholeFile(B, b) && a == b;
}

void ShowRenameError(const rtl::ShortString& Text, ULONG Result) {
  ShowErrorMessage("Rename Module Error", Text + std::to_string(static_cast<int32_t>(Result)));
}

// A kept file made once from Source, renamed on a scratch copy and only then
// moved into place, so that Target is either missing or complete and renamed
// (an install killed half-way is repaired by the next one). The dialogs are
// those of a copy to Target followed by RenameModule on it.
bool MakeKeptCopy(const rtl::ShortString& Source, const rtl::ShortString& Target, bool Rename, ULONG Mode,
                  const rtl::ShortString& RenameErrorText) {
  rtl::ShortString scratch = ScratchPathFor(Target);
  if (DosCopy(Source.c_str(), scratch.c_str(), DCPY_EXISTING) != NO_ERROR) {
    ShowErrorMessage("Copy Error", "Error copying " + Source + " to " + Target);
    return false;
  }
  if (Rename) {
    ULONG result = RenameModule(scratch.c_str(), Mode, OldModule, NewModule);
    if (result != RenameDone) {
      DosDelete(scratch.c_str());
      ShowRenameError(RenameErrorText, result);
      return false;
    }
  }
  if (DosMove(scratch.c_str(), Target.c_str()) != NO_ERROR) {
    DosDelete(scratch.c_str());
    ShowErrorMessage("Copy Error", "Error copying " + Source + " to " + Target);
    return false;
  }
  return true;
}

// viewdoc.exe repointed on a scratch copy that then replaces it whole; a
// file that no longer imports HELPMGR is left untouched.
bool RepointInPlace(const rtl::ShortString& Target) {
  rtl::ShortString text = "Error changing references to HelpMgr DLL in " + Target + ": ";
  rtl::ShortString scratch = ScratchPathFor(Target);
  if (DosCopy(Target.c_str(), scratch.c_str(), DCPY_EXISTING) != NO_ERROR) {
    ShowRenameError(text, RenameOpenFailed);
    return false;
  }
  ULONG result = RenameModule(scratch.c_str(), ChangeImportNames, OldModule, NewModule);
  if (result == RenameDone && !SameContents(scratch, Target)) {
    APIRET rc = DosCopy(scratch.c_str(), Target.c_str(), DCPY_EXISTING);
    if (rc != NO_ERROR) result = rc == ERROR_SHARING_VIOLATION ? RenameOpenFailed : RenameWriteFailed;
  }
  DosDelete(scratch.c_str());
  if (result != RenameDone) {
    ShowRenameError(text, result);
    return false;
  }
  return true;
}

}  // namespace

bool TMainForm::InstallToSystem() {
  ViewerInUse = false;
  RestartRequired = false;
  SetProgress(InstallProgressBar, 0);
  if (spcc::Application) spcc::Application->ProcessMessages();

  bool complete = GetInstallType() == 0;
  if (!FolderExists(SystemDir)) {
    ShowErrorMessage("System Folder Error", "The system folder " + SystemDir + " does not exist!");
    return false;
  }
  if (complete && !FolderExists(SystemDLLDir)) {
    ShowErrorMessage("System Folder Error", "The system DLL folder " + SystemDLLDir + " does not exist!");
    return false;
  }
  bool osDir = !OSDir.empty();
  rtl::ShortString helpFolder = (osDir ? OSDir : SystemDir) + "help\\";
  if (!FolderExists(helpFolder)) {
    ShowErrorMessage("System Folder Error", "The system help folder " + helpFolder + " does not exist!");
    return false;
  }
  rtl::ShortString bookFolder = (osDir ? OSDir : SystemDir) + "book\\";
  rtl::ShortString docFolder = osDir ? OSDir + "doc\\Pellora\\" : bookFolder + "Pellora\\";
  if (!FolderExists(docFolder)) {
    try {
      CreateFolderPath(docFolder);
    } catch (const rtl::EInOutError& e) {
      ShowErrorMessage("Folder Error",
                       "Could not create the Pellora doc folder " + docFolder + CRLF + SysErrorMessage(e.ErrorCode));
      return false;
    }
  }
  rtl::ShortString binFolder = osDir ? OSDir + "bin\\" : SystemDir;
  rtl::ShortString langFolder = osDir ? OSDir + "lang\\" : SystemDir;
  ViewerPath = binFolder + "Pellora.exe";
  StubPath = SystemDir + "view.exe";
  DllPath = osDir ? OSDir + "dll\\" : SystemDLLDir;

  if (!CheckForDuplicates("PATH", ViewerPath)) return false;
  if (!CheckForDuplicates("PATH", StubPath)) return false;
  if (!CheckForDuplicates("HELP;BOOKSHELF", helpFolder + "pellora*.hlp")) return false;
  SetProgress(InstallProgressBar, 10);

  if (!InstallFile("Pellora.exe", ViewerPath, "", true, ViewerInUse)) return false;
  SetProgress(InstallProgressBar, 20);
  rtl::ShortString viewBak = SystemDir + "view.bak";
  if (!InstallFile("Trampo.exe", StubPath, viewBak, true, ViewerInUse)) return false;

  // An icons-only install makes no IBMHMGR module: the platform's programs
  // are repointed to it only when one is there, or they would not load.
  bool repoint = complete || FileExists(SystemDLLDir + "ibmhmgr.dll");
  rtl::ShortString ibmView = SystemDir + "ibmview.exe";
  if (!FileExists(ibmView) &&
      !MakeKeptCopy(viewBak, ibmView, repoint, ChangeImportNames,
                    "Error changing references to HelpMgr DLL in " + ibmView + ": "))
    return false;
  rtl::ShortString viewDoc = SystemDir + "viewdoc.exe";
  rtl::ShortString viewDocBak = SystemDir + "viewdoc.bak";
  if (!FileExists(viewDocBak) && !CopyFileWithMessage(viewDoc, viewDocBak)) return false;
  if (repoint && !RepointInPlace(viewDoc)) return false;
  SetProgress(InstallProgressBar, 30);

  if (complete) {
    rtl::ShortString helpMgr = SystemDLLDir + "HelpMgr.dll";
    rtl::ShortString helpBak = SystemDLLDir + "HelpMgr.bak";
    // Nothing is moved away unless the bridge can be put in its place.
    rtl::ShortString bridgeSource = SourceDir + "HelpMgr.dll";
    rtl::ShortString bridgeTarget = DllPath + "HelpMgr.dll";
    if (!FileExists(bridgeSource)) {
      ShowErrorMessage("Internal Error", "The file " + bridgeSource + " was not found for installation");
      return false;
    }
    if (!FolderExists(DllPath)) {
      ShowErrorMessage("Install Error", "Could not copy new file " + rtl::ShortString(CRLF) + " " + bridgeSource +
                                            CRLF + " to" + CRLF + " " + bridgeTarget + CRLF + CRLF +
                                            SysErrorMessage(ERROR_PATH_NOT_FOUND));
      return false;
    }
    bool samePath = StrEqualIgnoringCase(bridgeTarget, helpMgr);
    // With the bridge in another folder (OSDIR's), it is put in place before
    // the platform's help manager leaves the system DLL folder, and that
    // file leaves also when an install stopped after keeping it (it is then
    // the kept file itself): no moment without HELPMGR, none left behind.
    if (!samePath && !InstallFile("HelpMgr.dll", bridgeTarget, "", true, RestartRequired)) return false;
    if (FileExists(helpMgr) && (!FileExists(helpBak) || (!samePath && SameContents(helpMgr, helpBak)))) {
      // When the bridge goes to the same path, the help manager is replaced
      // by it at once instead of deleted first: the path is never empty, so
      // programs keep loading HELPMGR whenever the install stops.
      rtl::ShortString replaceWith = samePath ? bridgeSource : rtl::ShortString();
      bool deleteFailed = false;
      if (!MoveFileWithUnlock(helpMgr, helpBak, true, RestartRequired, deleteFailed, replaceWith)) {
        if (deleteFailed)
          ShowErrorMessage("Install Error", "Could not move " + rtl::ShortString(CRLF) + " " + helpMgr + CRLF +
                                                " to" + CRLF + " " + helpBak);
        return false;
      }
    }
    if (samePath && !InstallFile("HelpMgr.dll", bridgeTarget, "", true, RestartRequired)) return false;
    rtl::ShortString ibmHmgr = SystemDLLDir + "ibmhmgr.dll";
    if (!FileExists(ibmHmgr) &&
        !MakeKeptCopy(helpBak, ibmHmgr, true, ChangeModuleName, "Error changing old HelpMgr DLL module name: "))
      return false;
  }
  SetProgress(InstallProgressBar, 35);

  bool inUse = false;
  if (!InstallFile("Pellora.dll", DllPath + "pellora.dll", "", false, inUse)) return false;
  SetProgress(InstallProgressBar, 40);
  if (!InstallMultipleFiles("*.hlp", helpFolder)) return false;
  // An obsolete file of earlier versions; whether it goes does not matter.
  if (FileExists(SystemDir + "pellora.inf")) DosDelete((SystemDir + "pellora.inf").c_str());
  if (FileExists(bookFolder + "pellora.inf")) DosDelete((bookFolder + "pellora.inf").c_str());
  SetProgress(InstallProgressBar, 50);
  if (!InstallMultipleFiles("*.txt", docFolder)) return false;
  SetProgress(InstallProgressBar, 60);
  if (!InstallMultipleFiles("*.lng", langFolder)) return false;
  SetProgress(InstallProgressBar, 80);

  if (CreateIconCheckBox && CreateIconCheckBox->Checked()) {
    rtl::ShortString objectId = WinQueryObject("<QAM_PELLORA>") != 0 ? "<QAM_PELLORA>" : "<PELLORA>";
    if (CreateDesktopObject(ViewerPath, objectId, "Help Viewer", "*.INF,*.HLP") == 0) return false;
  }
  SetProgress(InstallProgressBar, 100);
  return true;
}
