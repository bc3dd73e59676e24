// PlatformFiles.exe: lays the platform's own help files onto the boot drive
// of the running system (OS2_ROOT): \OS2\VIEW.EXE and \OS2\VIEWDOC.EXE
// importing HELPMGR, \OS2\DLL\HELPMGR.DLL with module name HELPMGR, as LX
// files that the loader recognises and the module renamer changes. Files
// already there are replaced. Prints each path written; exit code 1 when one
// could not be written.
#include <cstdio>

#include "doscalls.h"
#include "lxfiles.h"

int main() {
  ULONG boot = 3;
  DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &boot, sizeof boot);
  char drive = static_cast<char>('A' + boot - 1);
  int status = 0;
  for (const auto& f : os2test::PlatformHelpFiles(drive)) {
    // Each folder on the way, as the platform's installation would have it.
    for (size_t at = f.path.find('\\', 3); at != std::string::npos; at = f.path.find('\\', at + 1))
      DosCreateDir(f.path.substr(0, at).c_str(), nullptr);
    HFILE h = 0;
    ULONG action = 0, written = 0;
    APIRET rc = DosOpen(f.path.c_str(), &h, &action, 0, FILE_NORMAL,
                        OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                        OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYWRITE, nullptr);
    if (rc == NO_ERROR) {
      rc = DosWrite(h, f.bytes.data(), static_cast<ULONG>(f.bytes.size()), &written);
      DosClose(h);
      if (rc == NO_ERROR && written != f.bytes.size()) rc = ERROR_WRITE_FAULT;
    }
    if (rc == NO_ERROR) {
      std::printf("%s\n", f.path.c_str());
    } else {
      std::fprintf(stderr, "PlatformFiles: %s not written (error %u)\n", f.path.c_str(), unsigned(rc));
      status = 1;
    }
  }
  return status;
}
