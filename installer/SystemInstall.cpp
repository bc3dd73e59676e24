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
const char* const KeptHelpMgrErrorText = "Error changing old HelpMgr DLL module name: ";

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

// An LX module's own name and imported names, read by the renamer's rules:
// an MZ stub with its relocation table at 0x40 leads to the LX header,
// which must be whole and for OS/2; a module name is 1 to 8 characters.
// Result is the renamer's answer for what it reads before either table.
struct TModuleNames {
  ULONG Result = RenameReadFailed;
  bool ModuleRead = false;
  std::string Module;
  bool ImportsRead = false;
  std::vector<std::string> Imports;
};

TModuleNames ReadModuleNames(const rtl::ShortString& Path) {
  TModuleNames names;
  std::vector<char> data;
  if (!ReadWholeFile(Path, data)) {
    names.Result = RenameOpenFailed;
    return names;
  }
  const os2bytes::ByteReader in(data.data(), data.size());
  uint64_t lx = 0;
  if (in.Matches(0, "MZ")) {
    uint32_t relocTable = 0, header = 0;
    if (!in.Has(0, 64) || !in.U16(0x18, relocTable) || relocTable != 0x40 || !in.U32(0x3C, header)) return names;
    lx = header;
  }
  // The renamer's file offsets are signed 32-bit: a table beyond cannot be read.
  auto at = [&](uint64_t offset, size_t count) { return offset <= 0x7FFFFFFF && in.Has(size_t(offset), count); };
  uint32_t os = 0, residentNames = 0, importTable = 0, importCount = 0;
  if (!at(lx, 0x78) || !in.Matches(size_t(lx), "LX")) return names;
  in.U16(size_t(lx) + 0x0A, os);
  in.U32(size_t(lx) + 0x58, residentNames);
  in.U32(size_t(lx) + 0x70, importTable);
  in.U32(size_t(lx) + 0x74, importCount);
  names.Result = os == 1 ? RenameDone : RenameNotOS2Module;
  if (names.Result != RenameDone) return names;

  uint64_t pos = lx + residentNames;
  uint8_t length = 0;
  if (at(pos, 1) && in.U8(size_t(pos), length) && length >= 1 && length <= 8 && at(pos + 1, length)) {
    names.Module.assign(data.data() + pos + 1, length);
    names.ModuleRead = true;
  }
  pos = lx + importTable;
  names.ImportsRead = pos <= 0x7FFFFFFF;  // the table is sought even with no entry
  for (uint32_t i = 0; i < importCount && names.ImportsRead; ++i) {
    names.ImportsRead = at(pos, 1) && in.U8(size_t(pos), length) && at(pos + 1, length);
    if (names.ImportsRead) names.Imports.emplace_back(data.data() + pos + 1, length);
    pos += 1 + length;
  }
  return names;
}

// Whether the file is an LX module whose own name is Name.
bool IsModuleNamed(const rtl::ShortString& Path, const char* Name) {
  TModuleNames names = ReadModuleNames(Path);
  return names.Result == RenameDone && names.ModuleRead && StrEqualIgnoringCase(names.Module, Name);
}

void ShowRenameError(const rtl::ShortString& Text, ULONG Result) {
  ShowErrorMessage("Rename Module Error", Text + std::to_string(static_cast<int32_t>(Result)));
}

// A help manager that could not leave the system DLL folder: its copy is
// made, its delete failed. Stopping without a word would close the wizard
// on a person who has no way to learn why, so the delete's failure is told.
void ShowDeleteError(const rtl::ShortString& Path, APIRET Rc) {
  ShowErrorMessage("Install Error",
                   "Could not delete " + rtl::ShortString(CRLF) + " " + Path + CRLF + SysErrorMessage(Rc));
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

// What a rename of Path would answer, checked before anything changes: the
// renamer can read the file (and, for the module name, finds HELPMGR), and
// a file renamed in place that must change can be written (a read-only one
// fails as RenameModule fails to open it). Changes tells whether a name
// would change.
ULONG RenameCheck(const rtl::ShortString& Path, ULONG Mode, bool InPlace, bool& Changes) {
  ULONG result = RenameOutcome(Path, Mode, Changes);
  if (result == RenameDone && InPlace && Changes && IsFileReadOnly(Path)) result = RenameOpenFailed;
  return result;
}

// The same check with the rename step's own dialog.
bool CanRename(const rtl::ShortString& Path, ULONG Mode, bool InPlace, const rtl::ShortString& ErrorText) {
  bool changes = false;
  ULONG result = RenameCheck(Path, Mode, InPlace, changes);
  if (result == RenameDone) return true;
  ShowRenameError(ErrorText, result);
  return false;
}

// A platform program repointed on a scratch copy that then replaces it
// whole; a file that no longer imports HELPMGR is left untouched, also
// when it is read-only.
bool RepointInPlace(const rtl::ShortString& Target) {
  bool changes = false;
  ULONG result = RenameCheck(Target, ChangeImportNames, true, changes);
  if (result == RenameDone && !changes) return true;
  rtl::ShortString scratch = ScratchPathFor(Target);
  DiscardScratch(scratch);
  if (result == RenameDone) {
    result = RenameOpenFailed;
    if (DosCopy(Target.c_str(), scratch.c_str(), DCPY_EXISTING) == NO_ERROR) {
      MakeWritable(scratch);
      result = RenameModule(scratch.c_str(), ChangeImportNames, OldModule, NewModule);
      if (result == RenameDone && !SameContents(scratch, Target)) {
        APIRET rc = DosCopy(scratch.c_str(), Target.c_str(), DCPY_EXISTING);
        if (rc != NO_ERROR) result = rc == ERROR_SHARING_VIOLATION ? RenameOpenFailed : RenameWriteFailed;
      }
    }
    DiscardScratch(scratch);
  }
  if (result != RenameDone) {
    ShowRenameError(RepointErrorText(Target), result);
    return false;
  }
  return true;
}

}  // namespace

ULONG RenameOutcome(const rtl::ShortString& Path, ULONG Mode, bool& Changes) {
  Changes = false;
  TModuleNames names = ReadModuleNames(Path);
  if (names.Result != RenameDone) return names.Result;
  if (Mode == ChangeModuleName) {
    if (!names.ModuleRead) return RenameReadFailed;
    if (!StrEqualIgnoringCase(names.Module, OldModule)) return RenameNameMismatch;
    Changes = true;
    return RenameDone;
  }
  if (!names.ImportsRead) return RenameReadFailed;
  for (const std::string& import : names.Imports) Changes = Changes || StrEqualIgnoringCase(import, OldModule);
  return RenameDone;
}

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
  // Every file that will be renamed is one the renamer can read: the kept
  // viewer is made from view.bak (until then the view.exe that becomes it),
  // the kept help manager from HelpMgr.bak (until then HelpMgr.dll).
  if (!FileExists(ibmView)) {
    if (!FileExists(viewBak) && !FileExists(StubPath)) {
      ShowErrorMessage("Copy Error", "Error copying " + viewBak + " to " + ibmView);
      return false;
    }
    if (willRepoint &&
        !CanRename(FileExists(viewBak) ? viewBak : StubPath, ChangeImportNames, false, RepointErrorText(ibmView)))
      return false;
  } else if (willRepoint && !CanRename(ibmView, ChangeImportNames, true, RepointErrorText(ibmView))) {
    return false;
  }
  if (!FileExists(viewDocBak) && !FileExists(viewDoc)) {
    ShowErrorMessage("Copy Error", "Error copying " + viewDoc + " to " + viewDocBak);
    return false;
  }
  if (willRepoint && !CanRename(viewDoc, ChangeImportNames, true, RepointErrorText(viewDoc))) return false;
  if (complete) {
    // A read-only help manager cannot be deleted once it is copied: the
    // dialog its delete would show, before anything changes.
    if (removeHelpMgr && IsFileReadOnly(helpMgr)) {
      ShowDeleteError(helpMgr, ERROR_ACCESS_DENIED);
      return false;
    }
    if (!CanInstallFile("HelpMgr.dll", bridgeTarget, true, inUse)) return false;
    if (!FileExists(ibmHmgr)) {
      if (!FileExists(helpBak) && !FileExists(helpMgr)) {
        ShowErrorMessage("Copy Error", "Error copying " + helpBak + " to " + ibmHmgr);
        return false;
      }
      if (!CanRename(FileExists(helpBak) ? helpBak : helpMgr, ChangeModuleName, false, KeptHelpMgrErrorText))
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
    if (!FileExists(ibmHmgr) && !MakeKeptCopy(helpBak, ibmHmgr, true, ChangeModuleName, KeptHelpMgrErrorText))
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
    APIRET deleteRc = NO_ERROR;
    if (removeHelpMgr && !DeleteWithUnlock(helpMgr, true, RestartRequired, deleteRc)) {
      if (deleteRc != NO_ERROR) ShowDeleteError(helpMgr, deleteRc);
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
