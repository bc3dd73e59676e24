// The current folder of a drive and the class library's national texts.
#include "spcc/SysUtils.h"

#include <string>

#include "doscalls.h"

namespace spcc {

// Reports the current folder of a drive as a full path, and supplies the class library's national
// texts. Drive 0 means the current drive, and 1 to 26 name A to Z. Any failing system call becomes
// an I/O exception that carries its return code.
rtl::ShortString GetDir(uint32_t Drive) {
  ULONG disk = Drive;
  if (disk == 0) {
    ULONG map = 0;
    if (APIRET rc = DosQueryCurrentDisk(&disk, &map)) throw rtl::EInOutError("I/O error " + std::to_string(rc), rc);
  }
  // This check also covers a value returned by the current-drive query.
  if (disk < 1 || disk > 26) throw rtl::EInOutError("Invalid drive", ERROR_INVALID_DRIVE);
  char buf[CCHMAXPATH + 1] = {};
  ULONG len = sizeof buf;
  if (APIRET rc = DosQueryCurrentDir(disk, reinterpret_cast<PBYTE>(buf), &len)) {
    std::string text = rc == ERROR_INVALID_DRIVE ? "Invalid drive" : "I/O error " + std::to_string(rc);
    throw rtl::EInOutError(text, rc);
  }
  // The system gives the folder without the drive or the first backslash. Drive 3 with folder
  // "WORK" gives "C:\WORK".
  std::string path(1, static_cast<char>('A' + disk - 1));
  path += ":\\";
  path += buf;
  return rtl::ShortString(path);
}

rtl::ShortString LoadNLSStr(TNLSText Id) {
  switch (Id) {
    case SAllFiles:
      return "All Files";
  }
  // Any other id gives an empty text.
  return "";
}

}  // namespace spcc
