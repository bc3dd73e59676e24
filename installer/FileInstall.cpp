// Putting single files in place: a read-only target is refused, a module in
// use is released (when the caller allows it) so that it can be replaced
// while programs keep running, a backup is made only when none exists yet,
// and every failure shows one dialog and answers false. Nothing is undone.
#include "FileUtilsUnit.h"
#include "KelUtility.h"
#include "MainFormUnit.h"
#include "MessageDialogs.h"
#include "StringUtilsUnit.h"
#include "doscalls.h"

namespace {

const char* const CRLF = "\r\n";

// 0: free; 32: in use (a loaded module, a running program or a file held
// open elsewhere); any other code: cannot be accessed.
APIRET ProbeInUse(const rtl::ShortString& Path) {
  HFILE file = NULLHANDLE;
  ULONG action = 0;
  APIRET rc = DosOpen(Path.c_str(), &file, &action, 0, 0, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_FLAGS_FAIL_ON_ERROR | OPEN_SHARE_DENYREADWRITE | OPEN_ACCESS_READWRITE, nullptr);
  if (rc == NO_ERROR) DosClose(file);
  return rc;
}

APIRET Unlock(const rtl::ShortString& Path) { return DosReplaceModule(Path.c_str(), nullptr, nullptr); }

}  // namespace

bool FileExists(const rtl::ShortString& Path) {
  HDIR dir = HDIR_CREATE;
  FILEFINDBUF3 found{};
  ULONG count = 1;
  APIRET rc = DosFindFirst(Path.c_str(), &dir, 0x37, &found, sizeof found, &count, FIL_STANDARD);
  if (rc == NO_ERROR) DosFindClose(dir);
  return rc == NO_ERROR && count > 0;
}

bool TMainForm::InstallFile(const rtl::ShortString& FileName, const rtl::ShortString& TargetPath,
                            const rtl::ShortString& BackupPath, bool AllowUnlock, bool& InUse) {
  rtl::ShortString source = SourceDir + FileName;
  if (!FileExists(source)) {
    ShowErrorMessage("Internal Error", "The file " + source + " was not found for installation");
    return false;
  }
  if (FileExists(TargetPath)) {
    if (IsFileReadOnly(TargetPath)) {
      ShowErrorMessage("Installation Error",
                       "The file " + rtl::ShortString(CRLF) + " " + TargetPath + CRLF + "is read-only and cannot be replaced.");
      return false;
    }
    APIRET rc = ProbeInUse(TargetPath);
    if (rc == ERROR_SHARING_VIOLATION) {
      InUse = true;
      if (!AllowUnlock) {
        ShowErrorMessage("Installation Error",
                         "This file is in use: " + rtl::ShortString(CRLF) + " " + TargetPath + CRLF + "and cannot be replaced.");
        return false;
      }
      APIRET unlockRc = Unlock(TargetPath);
      if (unlockRc != NO_ERROR) {
        ShowErrorMessage("Install Error", "Could not unlock " + rtl::ShortString(CRLF) + " " + TargetPath + CRLF +
                                              SysErrorMessage(unlockRc));
        return false;
      }
    } else if (rc != NO_ERROR) {
      ShowErrorMessage("Install Error",
                       "Unable to access " + rtl::ShortString(CRLF) + " " + TargetPath + CRLF + SysErrorMessage(rc));
      return false;
    }
    if (!BackupPath.empty() && !FileExists(BackupPath)) {
      APIRET backupRc = DosCopy(TargetPath.c_str(), BackupPath.c_str(), 0);
      if (backupRc != NO_ERROR) {
        ShowErrorMessage("Install Error", "Could not backup " + rtl::ShortString(CRLF) + " " + TargetPath + CRLF +
                                              " to" + CRLF + " " + BackupPath + CRLF + CRLF +
                                              SysErrorMessage(backupRc));
        return false;
      }
    }
  }
  APIRET copyRc = DosCopy(source.c_str(), TargetPath.c_str(), DCPY_EXISTING);
  if (copyRc != NO_ERROR) {
    ShowErrorMessage("Install Error", "Could not copy new file " + rtl::ShortString(CRLF) + " " + source + CRLF +
                                          " to" + CRLF + " " + TargetPath + CRLF + CRLF + SysErrorMessage(copyRc));
    return false;
  }
  return true;
}

bool TMainForm::InstallMultipleFiles(const rtl::ShortString& FileMask, const rtl::ShortString& TargetFolder) {
  rtl::TStringList names;
  ListFilesInFolder(SourceDir, FileMask, false, names);
  for (int i = 0; i < names.Count(); ++i) {
    bool inUse = false;
    if (!InstallFile(names[i], TargetFolder + names[i], "", false, inUse)) return false;
  }
  return true;
}

bool CopyFileWithMessage(const rtl::ShortString& SourcePath, const rtl::ShortString& TargetPath) {
  if (DosCopy(SourcePath.c_str(), TargetPath.c_str(), DCPY_EXISTING) == NO_ERROR) return true;
  ShowErrorMessage("Copy Error", "Error copying " + SourcePath + " to " + TargetPath);
  return false;
}

bool MoveFileWithUnlock(const rtl::ShortString& SourcePath, const rtl::ShortString& TargetPath, bool AllowUnlock,
                        bool& InUse, bool& DeleteFailed, const rtl::ShortString& ReplaceWith) {
  DeleteFailed = false;
  if (!CopyFileWithMessage(SourcePath, TargetPath)) return false;
  if (ProbeInUse(SourcePath) == ERROR_SHARING_VIOLATION) {
    if (!AllowUnlock) {
      ShowErrorMessage("Installation Error",
                       "This file is in use: " + rtl::ShortString(CRLF) + " " + SourcePath + CRLF + "and cannot be moved.");
      return false;
    }
    InUse = true;
    APIRET rc = Unlock(SourcePath);
    if (rc != NO_ERROR) {
      ShowErrorMessage("Install Error",
                       "Could not unlock " + rtl::ShortString(CRLF) + " " + SourcePath + CRLF + SysErrorMessage(rc));
      return false;
    }
  }
  // Any other probe answer is passed over: the delete tells. A replacement
  // fails where the delete would (a read-only or a held file).
  if (ReplaceWith.empty())
    DeleteFailed = DosDelete(SourcePath.c_str()) != NO_ERROR;
  else
    DeleteFailed = DosCopy(ReplaceWith.c_str(), SourcePath.c_str(), DCPY_EXISTING) != NO_ERROR;
  return !DeleteFailed;
}

bool MoveFileWithUnlock(const rtl::ShortString& SourcePath, const rtl::ShortString& TargetPath, bool AllowUnlock,
                        bool& InUse) {
  bool deleteFailed = false;
  return MoveFileWithUnlock(SourcePath, TargetPath, AllowUnlock, InUse, deleteFailed);
}
