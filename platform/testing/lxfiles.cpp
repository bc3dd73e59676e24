/*
 * Forwards to the os2layer builders, copying each help file into this test library's own
 * PlatformFile type.
 */
#include "lxfiles.h"

#include "os2layer.h"

namespace os2test {

std::string LxExecutable(const LxModule& m) { return os2layer::LxExecutable(m.moduleName, m.imports, m.library); }

std::vector<PlatformFile> PlatformHelpFiles(char bootDrive) {
  std::vector<PlatformFile> out;
  for (const auto& f : os2layer::PlatformHelpFiles(bootDrive)) out.push_back({f.path, f.bytes});
  return out;
}

}  // namespace os2test
