// Putting single files in place: a read-only target is refused, a module in
// use is released (when the caller allows it) so that it can be replaced
// while programs keep running, a backup is made only when none exists yet,
// and every failure shows one dialog and answers false. Nothing is undone.
#include <cstring>

#include "FileUtilsUnit.h"
#include "KelUtility.h"
#include "MainFormUnit.h"
#include "MessageDialogs.h"
#include "StringUtilsUnit.h"
#include "doscalls.h"

namespace {

// Line break used in every dialog text below; each path sits on its own indented line between two
// of them.
const char* const CRLF = "\r\n";

// 0: free; 32: in use (a loaded module, a running program or a file held
// open elsewhere); any other code: cannot be accessed.
APIRET ProbeInUse(const rtl::ShortString& Path) {
  HFILE file = NULLHANDLE;
  ULONG action = 0;
  // Opening for read and write while denying others both is refused with a sharing violation while
  // anyone else holds the file, including a loaded module or running program; a missing file makes
  // the open fail rather than be created, so the probe never leaves a new file behind.
  APIRET rc = DosOpen(Path.c_str(), &file, &action, 0, 0, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_FLAGS_FAIL_ON_ERROR | OPEN_SHARE_DENYREADWRITE | OPEN_ACCESS_READWRITE, nullptr);
  // A handle exists, and must be closed, only when the open succeeded.
  if (rc == NO_ERROR) DosClose(file);
  return rc;
}

// With no new module and no backup name the call only releases the module the system keeps in use,
// so that the file can afterwards be overwritten or deleted.
APIRET Unlock(const rtl::ShortString& Path) { return DosReplaceModule(Path.c_str(), nullptr, nullptr); }

}  // namespace

bool FileExists(const rtl::ShortString& Path) {
  HDIR dir = HDIR_CREATE;
  FILEFINDBUF3 found{};
  ULONG count = 1;
  // The mask passed here decides which kinds of entries count as found.
  APIRET rc = DosFindFirst(Path.c_str(), &dir, 0x37, &found, sizeof found, &count, FIL_STANDARD);
  // The search handle exists, and is closed, only when the search succeeded.
  if (rc == NO_ERROR) DosFindClose(dir);
  return rc == NO_ERROR && count > 0;
}

// Decides whether two paths name one file or folder: by the system's file IDs when either exists,
// otherwise by full names.
bool IsSameFile(const rtl::ShortString& A, const rtl::ShortString& B) {
  FILEID a{}, b{};
  bool aThere = DosQueryPathInfo(A.c_str(), FIL_QUERYFILEID, &a, sizeof a) == NO_ERROR;
  bool bThere = DosQueryPathInfo(B.c_str(), FIL_QUERYFILEID, &b, sizeof b) == NO_ERROR;
  // When only one of the two exists they differ; when both exist, equal IDs mean one file reached
  // by two names.
  if (aThere || bThere) return aThere && bThere && std::memcmp(&a, &b, sizeof a) == 0;
  // Neither is there yet: the same full name names the same file to be.
  char fullA[CCHMAXPATH], fullB[CCHMAXPATH];
  // If either full name cannot be formed, the names as given are compared as text, ignoring case.
  if (DosQueryPathInfo(A.c_str(), FIL_QUERYFULLNAME, fullA, sizeof fullA) != NO_ERROR ||
      DosQueryPathInfo(B.c_str(), FIL_QUERYFULLNAME, fullB, sizeof fullB) != NO_ERROR)
    return StrEqualIgnoringCase(A, B);
  // A folder's name with or without its closing backslash (a root keeps it).
  auto bare = [](std::string_view full) {
    while (full.size() > 3 && full.back() == '\\') full.remove_suffix(1);
    return rtl::ShortString(full);
  };
  // Example: "C:\APPS\" and "c:\apps" both become "C:\APPS" in the case-insensitive compare and
  // count as the same; "C:\" keeps its backslash because it is only three characters long.
  return StrEqualIgnoringCase(bare(fullA), bare(fullB));
}

// Changes nothing on disk; each refusal shows its own dialog and answers false. InUse is only ever
// set to true, so the caller must start it at false; Locked, when given, reports a target that is
// in use and may be released, which InstallFile then does.
bool TMainForm::CanInstallFile(const rtl::ShortString& FileName, const rtl::ShortString& TargetPath,
                               bool AllowUnlock, bool& InUse, bool* Locked) {
  if (Locked) *Locked = false;
  rtl::ShortString source = SourceDir + FileName;
  if (!FileExists(source)) {
    ShowErrorMessage("Internal Error", "The file " + source + " was not found for installation");
    return false;
  }
  if (!FileExists(TargetPath)) {
    // The copy would fail for want of the folder: its dialog now.
    size_t slash = TargetPath.view().find_last_of("\\:");
    // Example: "C:\APPS\X.DLL" gives "C:\APPS\"; a target with neither "\" nor ":" gives an empty
    // folder.
    rtl::ShortString folder = slash == std::string_view::npos ? rtl::ShortString() : TargetPath.view().substr(0, slash + 1);
    // A bare name, or a folder that exists, leaves a missing target to the copy.
    if (folder.empty() || FolderExists(folder)) return true;
    ShowErrorMessage("Install Error", "Could not copy new file " + rtl::ShortString(CRLF) + " " + source + CRLF +
                                          " to" + CRLF + " " + TargetPath + CRLF + CRLF +
                                          SysErrorMessage(ERROR_PATH_NOT_FOUND));
    return false;
  }
  if (IsFileReadOnly(TargetPath)) {
    ShowErrorMessage("Installation Error",
                     "The file " + rtl::ShortString(CRLF) + " " + TargetPath + CRLF + "is read-only and cannot be replaced.");
    return false;
  }
  APIRET rc = ProbeInUse(TargetPath);
  // Only a sharing violation means in use; InUse is raised before the AllowUnlock check, so the
  // caller learns of it even with the refusal.
  if (rc == ERROR_SHARING_VIOLATION) {
    InUse = true;
    if (!AllowUnlock) {
      ShowErrorMessage("Installation Error",
                       "This file is in use: " + rtl::ShortString(CRLF) + " " + TargetPath + CRLF + "and cannot be replaced.");
      return false;
    }
    if (Locked) *Locked = true;
  } else if (rc != NO_ERROR) {
    ShowErrorMessage("Install Error",
                     "Unable to access " + rtl::ShortString(CRLF) + " " + TargetPath + CRLF + SysErrorMessage(rc));
    return false;
  }
  return true;
}

// The steps run in a fixed order: check, release, back up, copy. The release must precede the
// copy, or the copy over a module in use would fail.
bool TMainForm::InstallFile(const rtl::ShortString& FileName, const rtl::ShortString& TargetPath,
                            const rtl::ShortString& BackupPath, bool AllowUnlock, bool& InUse) {
  rtl::ShortString source = SourceDir + FileName;
  bool locked = false;
  if (!CanInstallFile(FileName, TargetPath, AllowUnlock, InUse, &locked)) return false;
  if (locked) {
    APIRET unlockRc = Unlock(TargetPath);
    if (unlockRc != NO_ERROR) {
      ShowErrorMessage("Install Error", "Could not unlock " + rtl::ShortString(CRLF) + " " + TargetPath + CRLF +
                                            SysErrorMessage(unlockRc));
      return false;
    }
  }
  // A backup is taken only when none exists yet, so one left by an earlier install keeps the
  // oldest file rather than being overwritten by a newer copy.
  if (!BackupPath.empty() && FileExists(TargetPath) && !FileExists(BackupPath)) {
    APIRET backupRc = DosCopy(TargetPath.c_str(), BackupPath.c_str(), 0);
    if (backupRc != NO_ERROR) {
      ShowErrorMessage("Install Error", "Could not backup " + rtl::ShortString(CRLF) + " " + TargetPath + CRLF +
                                            " to" + CRLF + " " + BackupPath + CRLF + CRLF +
                                            SysErrorMessage(backupRc));
      return false;
    }
  }
  // DCPY_EXISTING lets the copy overwrite the target that is already there.
  APIRET copyRc = DosCopy(source.c_str(), TargetPath.c_str(), DCPY_EXISTING);
  if (copyRc != NO_ERROR) {
    ShowErrorMessage("Install Error", "Could not copy new file " + rtl::ShortString(CRLF) + " " + source + CRLF +
                                          " to" + CRLF + " " + TargetPath + CRLF + CRLF + SysErrorMessage(copyRc));
    return false;
  }
  return true;
}

// Handles every file in SourceDir matching FileMask, into TargetFolder (which must end in a
// separator, since names are appended). CheckOnly runs only the checks.
bool TMainForm::InstallMultipleFiles(const rtl::ShortString& FileMask, const rtl::ShortString& TargetFolder,
                                     bool CheckOnly) {
  rtl::TStringList names;
  ListFilesInFolder(SourceDir, FileMask, false, names);
  for (int i = 0; i < names.Count(); ++i) {
    bool inUse = false;
    rtl::ShortString target = TargetFolder + names[i];
    // No backup is made and nothing is released here; the first refusal ends the loop, and files
    // already copied stay in place.
    if (!(CheckOnly ? CanInstallFile(names[i], target, false, inUse)
                    : InstallFile(names[i], target, "", false, inUse)))
      return false;
  }
  return true;
}

bool CopyFileWithMessage(const rtl::ShortString& SourcePath, const rtl::ShortString& TargetPath) {
  if (DosCopy(SourcePath.c_str(), TargetPath.c_str(), DCPY_EXISTING) == NO_ERROR) return true;
  ShowErrorMessage("Copy Error", "Error copying " + SourcePath + " to " + TargetPath);
  return false;
}

// DeleteRc is left at NO_ERROR when the function gives up before deleting, so a false answer with
// NO_ERROR means the in-use refusal or a failed release, and any other code is the delete's own
// error.
bool DeleteWithUnlock(const rtl::ShortString& Path, bool AllowUnlock, bool& InUse, APIRET& DeleteRc) {
  DeleteRc = NO_ERROR;
  // Only a sharing violation is treated as in use.
  if (ProbeInUse(Path) == ERROR_SHARING_VIOLATION) {
    if (!AllowUnlock) {
      ShowErrorMessage("Installation Error",
                       "This file is in use: " + rtl::ShortString(CRLF) + " " + Path + CRLF + "and cannot be moved.");
      return false;
    }
    // Unlike CanInstallFile, InUse is raised only when a release will be tried.
    InUse = true;
    APIRET rc = Unlock(Path);
    if (rc != NO_ERROR) {
      ShowErrorMessage("Install Error",
                       "Could not unlock " + rtl::ShortString(CRLF) + " " + Path + CRLF + SysErrorMessage(rc));
      return false;
    }
  }
  // Any other probe answer is passed over: the delete tells.
  DeleteRc = DosDelete(Path.c_str());
  return DeleteRc == NO_ERROR;
}

// A move as copy then delete. When the delete fails the new copy stays, so both files exist;
// DeleteFailed reports exactly that case, and stays false when the copy failed.
bool MoveFileWithUnlock(const rtl::ShortString& SourcePath, const rtl::ShortString& TargetPath, bool AllowUnlock,
                        bool& InUse, bool& DeleteFailed) {
  DeleteFailed = false;
  if (!CopyFileWithMessage(SourcePath, TargetPath)) return false;
  APIRET deleteRc = NO_ERROR;
  bool moved = DeleteWithUnlock(SourcePath, AllowUnlock, InUse, deleteRc);
  DeleteFailed = deleteRc != NO_ERROR;
  return moved;
}

// For callers that need not know whether the source was left behind.
bool MoveFileWithUnlock(const rtl::ShortString& SourcePath, const rtl::ShortString& TargetPath, bool AllowUnlock,
                        bool& InUse) {
  bool deleteFailed = false;
  return MoveFileWithUnlock(SourcePath, TargetPath, AllowUnlock, InUse, deleteFailed);
}
