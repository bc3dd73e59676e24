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
#include "os2bytes.h"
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

// Whether the file is an LX module whose own name (the first entry of its
// resident name table) is Name.
bool IsModuleNamed(const rtl::ShortString& Path, const char* Name) {
  std::vector<char> data;
  if (!ReadWholeFile(Path, data)) return false;
  const os2bytes::ByteReader in(data.data(), data.size());
  uint32_t lx = 0, names = 0;
  uint8_t length = 0;
  if (in.Matches(0, "MZ") && !in.U32(0x3C, lx)) return false;
  if (!in.Matches(lx, "LX") || !in.U32(size_t{lx} + 0x58, names) || !in.U8(size_t{lx} + names, length)) return false;
  std::string name(length, '\0');
  return in.Bytes(size_t{lx} + names + 1, name.data(), length) && StrEqualIgnoringCase(name, Name);
}

void ShowRenameError(const rtl::ShortString& Text, ULONG Result) {
  ShowErrorMessage("Rename Module Error", Text + std::to_string(static_cast<int32_t>(Result)));
}

// A help manager that could not leave the system DLL folder.
void ShowMoveError(const rtl::ShortString& From, const rtl::ShortString& To) {
  ShowErrorMessage("Install Error",
                   "Could not move " + rtl::ShortString(CRLF) + " " + From + CRLF + " to" + CRLF + " " + To);
}

rtl::ShortString RepointErrorText(const rtl::ShortString& Path) {
  return "Error changing references to HelpMgr DLL in " + Path + ": ";
}

// A scratch copy takes none of its source's read-only attribute, so that
// it can be renamed and always deleted again.
void MakeWritable(const rtl::ShortString& Path) {
  FILESTATUS3 status{};
  if (DosQueryPathInfo(Path.c_str(), FIL_STANDARD, &status, sizeof status) != NO_ERROR) return;
  if (!(status.attrFile & FILE_READONLY)) return;
  status.attrFile &= ~FILE_READONLY;
  DosSetPathInfo(Path.c_str(), FIL_STANDARD, &status, sizeof status, 0);
}

// A scratch file left by an install that was stopped goes.
void DiscardScratch(const rtl::ShortString& Scratch) {
  if (!FileExists(Scratch)) return;
  MakeWritable(Scratch);
  DosDelete(Scratch.c_str());
}

// A kept file made once from Source, renamed on a scratch copy and only then
// moved into place, so that Target is either missing or complete and renamed
// (an install killed half-way is repaired by the next one). The dialogs are
// those of a copy to Target followed by RenameModule on it.
bool MakeKeptCopy(const rtl::ShortString& Source, const rtl::ShortString& Target, bool Rename, ULONG Mode,
                  const rtl::ShortString& RenameErrorText) {
  rtl::ShortString scratch = ScratchPathFor(Target);
  DiscardScratch(scratch);
  if (DosCopy(Source.c_str(), scratch.c_str(), DCPY_EXISTING) != NO_ERROR) {
    DiscardScratch(scratch);
    ShowErrorMessage("Copy Error", "Error copying " + Source + " to " + Target);
    return false;
  }
  MakeWritable(scratch);
  if (Rename) {
    ULONG result = RenameModule(scratch.c_str(), Mode, OldModule, NewModule);
    if (result != RenameDone) {
      DiscardScratch(scratch);
      ShowRenameError(RenameErrorText, result);
      return false;
    }
  }
  if (DosMove(scratch.c_str(), Target.c_str()) != NO_ERROR) {
    DiscardScratch(scratch);
    ShowErrorMessage("Copy Error", "Error copying " + Source + " to " + Target);
    return false;
  }
  return true;
}

// A platform program repointed on a scratch copy that then replaces it
// whole; a file that no longer imports HELPMGR is left untouched. A
// read-only file fails as RenameModule fails to open it.
bool RepointInPlace(const rtl::ShortString& Target) {
  rtl::ShortString scratch = ScratchPathFor(Target);
  DiscardScratch(scratch);
  ULONG result = RenameOpenFailed;
  if (FileExists(Target) && !IsFileReadOnly(Target) &&
      DosCopy(Target.c_str(), scratch.c_str(), DCPY_EXISTING) == NO_ERROR) {
    result = RenameModule(scratch.c_str(), ChangeImportNames, OldModule, NewModule);
    if (result == RenameDone && !SameContents(scratch, Target)) {
      APIRET rc = DosCopy(scratch.c_str(), Target.c_str(), DCPY_EXISTING);
      if (rc != NO_ERROR) result = rc == ERROR_SHARING_VIOLATION ? RenameOpenFailed : RenameWriteFailed;
    }
  }
  DiscardScratch(scratch);
  if (result != RenameDone) {
    ShowRenameError(RepointErrorText(Target), result);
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

  rtl::ShortString viewBak = SystemDir + "view.bak";
  rtl::ShortString ibmView = SystemDir + "ibmview.exe";
  rtl::ShortString viewDoc = SystemDir + "viewdoc.exe";
  rtl::ShortString viewDocBak = SystemDir + "viewdoc.bak";
  rtl::ShortString helpMgr = SystemDLLDir + "HelpMgr.dll";
  rtl::ShortString helpBak = SystemDLLDir + "HelpMgr.bak";
  rtl::ShortString ibmHmgr = SystemDLLDir + "ibmhmgr.dll";
  rtl::ShortString bridgeTarget = DllPath + "HelpMgr.dll";
  // OSDIR may name the system folder itself under another spelling: then
  // the bridge takes the help manager's own place.
  bool bridgeElsewhere = complete && !IsSameFile(DllPath, SystemDLLDir);
  // With the bridge in OSDIR's DLL folder, the platform's help manager
  // leaves the system DLL folder: the original, or the kept file itself
  // when an install stopped after keeping it.
  bool removeHelpMgr =
      bridgeElsewhere && FileExists(helpMgr) && (!FileExists(helpBak) || SameContents(helpMgr, helpBak));
  // The platform's programs are repointed only to an IBMHMGR module that is
  // there (an icons-only install makes none; a complete one makes it first).
  bool willRepoint = IsModuleNamed(ibmHmgr, NewModule) || (complete && !FileExists(ibmHmgr));

  // Everything that would stop the install and can be seen before its first
  // change is checked first, in the order of the steps and with their
  // dialogs, so that a stop leaves the platform's files as they were.
  bool inUse = false;
  if (!CanInstallFile("Pellora.exe", ViewerPath, true, inUse) || !CanInstallFile("Trampo.exe", StubPath, true, inUse))
    return false;
  if (!FileExists(ibmView) && !FileExists(viewBak) && !FileExists(StubPath)) {
    ShowErrorMessage("Copy Error", "Error copying " + viewBak + " to " + ibmView);
    return false;
  }
  if (willRepoint && FileExists(ibmView) && IsFileReadOnly(ibmView)) {
    ShowRenameError(RepointErrorText(ibmView), RenameOpenFailed);
    return false;
  }
  if (!FileExists(viewDocBak) && !FileExists(viewDoc)) {
    ShowErrorMessage("Copy Error", "Error copying " + viewDoc + " to " + viewDocBak);
    return false;
  }
  if (willRepoint && (!FileExists(viewDoc) || IsFileReadOnly(viewDoc))) {
    ShowRenameError(RepointErrorText(viewDoc), RenameOpenFailed);
    return false;
  }
  if (complete) {
    if (!CanInstallFile("HelpMgr.dll", bridgeTarget, true, inUse)) return false;
    if (removeHelpMgr && IsFileReadOnly(helpMgr)) {
      ShowMoveError(helpMgr, helpBak);
      return false;
    }
    if (!FileExists(ibmHmgr) && !FileExists(helpBak) && !FileExists(helpMgr)) {
      ShowErrorMessage("Copy Error", "Error copying " + helpBak + " to " + ibmHmgr);
      return false;
    }
  }
  if (!CanInstallFile("Pellora.dll", DllPath + "pellora.dll", false, inUse) ||
      !InstallMultipleFiles("*.hlp", helpFolder, true) || !InstallMultipleFiles("*.txt", docFolder, true) ||
      !InstallMultipleFiles("*.lng", langFolder, true))
    return false;
  SetProgress(InstallProgressBar, 10);

  for (const rtl::ShortString& kept : {ibmView, viewDoc, ibmHmgr}) DiscardScratch(ScratchPathFor(kept));
  if (!InstallFile("Pellora.exe", ViewerPath, "", true, ViewerInUse)) return false;
  SetProgress(InstallProgressBar, 20);
  if (!InstallFile("Trampo.exe", StubPath, viewBak, true, ViewerInUse)) return false;

  if (complete) {
    // The platform's help manager is kept (HelpMgr.bak, and renamed as
    // ibmhmgr.dll) before anything is repointed to it or takes its place.
    if (FileExists(helpMgr) && !FileExists(helpBak) && !CopyFileWithMessage(helpMgr, helpBak)) return false;
    if (!FileExists(ibmHmgr) &&
        !MakeKeptCopy(helpBak, ibmHmgr, true, ChangeModuleName, "Error changing old HelpMgr DLL module name: "))
      return false;
  }
  // Nothing imports IBMHMGR before ibmhmgr.dll is there; a kept ibmview.exe
  // that an icons-only install left importing HELPMGR is repointed now.
  bool repoint = IsModuleNamed(ibmHmgr, NewModule);
  if (!FileExists(ibmView)) {
    if (!MakeKeptCopy(viewBak, ibmView, repoint, ChangeImportNames, RepointErrorText(ibmView))) return false;
  } else if (repoint && !RepointInPlace(ibmView)) {
    return false;
  }
  if (!FileExists(viewDocBak) && !CopyFileWithMessage(viewDoc, viewDocBak)) return false;
  if (repoint && !RepointInPlace(viewDoc)) return false;
  SetProgress(InstallProgressBar, 30);

  if (complete) {
    // In the system DLL folder the bridge replaces the help manager whole,
    // so HELPMGR is never missing there; elsewhere the help manager leaves
    // only once the bridge is in place.
    if (!InstallFile("HelpMgr.dll", bridgeTarget, "", true, RestartRequired)) return false;
    bool deleteFailed = false;
    if (removeHelpMgr && !DeleteWithUnlock(helpMgr, true, RestartRequired, deleteFailed)) {
      if (deleteFailed) ShowMoveError(helpMgr, helpBak);
      return false;
    }
  }
  SetProgress(InstallProgressBar, 35);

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
