// The platform's own programs for tests that need them as files: small but
// real LX executables (an MZ stub, the LX header, the resident name table
// with the module name, an empty entry table and the import module name
// table), which the loader recognises and the module renamer reads and
// changes.
#ifndef LXFILES_H
#define LXFILES_H

#include <string>
#include <vector>

#include "os2test.h"

namespace os2test {

struct LxModule {
  std::string moduleName;            // at most 8 characters on the platform
  std::vector<std::string> imports;  // imported module names, in order
  bool library = false;              // a DLL (module flags 0x8000) or a program
};

// The bytes of the executable.
std::string LxExecutable(const LxModule& module);

// The platform's help viewer and help manager on a boot drive:
// X:\OS2\VIEW.EXE and X:\OS2\VIEWDOC.EXE (programs importing DOSCALLS,
// PMWIN and HELPMGR) and X:\OS2\DLL\HELPMGR.DLL (module name HELPMGR).
struct PlatformFile {
  std::string path;  // platform path
  std::string bytes;
};
std::vector<PlatformFile> PlatformHelpFiles(char bootDrive = 'C');

// Lays out a test's running system as an installed platform, as the
// layer lays out a person's default system (os2layer::LayOutPlatform).
void LayOutPlatform(const TempRoot& root, char bootDrive = 'C');

// Writes them into a test's running system; answers the platform paths.
// (Test support only; tools/platformfiles writes them from a shell.)
std::vector<std::string> WritePlatformHelpFiles(const TempRoot& root, char bootDrive = 'C');

}  // namespace os2test

#endif
