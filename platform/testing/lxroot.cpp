// The platform's files written into a test's running system.
#include "lxfiles.h"

namespace os2test {

std::vector<std::string> WritePlatformHelpFiles(const TempRoot& root, char bootDrive) {
  std::vector<std::string> written;
  for (const auto& f : PlatformHelpFiles(bootDrive)) {
    root.writeFile(f.path, f.bytes);
    written.push_back(f.path);
  }
  return written;
}

}  // namespace os2test
