// PlatformFiles.exe: lays out the running system (OS2_ROOT) as an installed
// platform on its boot drive, as the layer lays out a person's default
// system: \OS2 with HELP, BOOK, DLL and APPS, the platform's viewer
// VIEW.EXE, document viewer VIEWDOC.EXE and DLL\HELPMGR.DLL (LX files), the
// desktop's folders, the user profile's association lists and CONFIG.SYS.
// A system laid out already is left as it is. Says which on standard
// output; exit code 1 when the layout could not be made.
#include <cstdio>

#include "doscalls.h"
#include "os2layer.h"

int main() {
  ULONG boot = 3;
  DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &boot, sizeof boot);
  char drive = static_cast<char>('A' + boot - 1);
  std::string error;
  switch (os2layer::LayOutPlatform(os2layer::RootDir(), drive, error)) {
    case os2layer::Layout::Made:
      std::printf("%c: laid out as an installed platform\n", drive);
      return 0;
    case os2layer::Layout::Existed:
      std::printf("%c: already laid out (%c:\\CONFIG.SYS exists): left as it is\n", drive, drive);
      return 0;
    case os2layer::Layout::Failed: break;
  }
  std::fprintf(stderr, "PlatformFiles: %c: not laid out: %s\n", drive, error.c_str());
  return 1;
}
