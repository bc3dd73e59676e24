// The platform's files written into a test's running system.
#include "lxfiles.h"

#include <gtest/gtest.h>

#include "os2layer.h"

namespace os2test {

// Each file goes under the root's drive folders through TempRoot::writeFile, which makes missing
// folders; the answer is the platform paths in order.
std::vector<std::string> WritePlatformHelpFiles(const TempRoot& root, char bootDrive) {
  std::vector<std::string> written;
  for (const auto& f : PlatformHelpFiles(bootDrive)) {
    root.writeFile(f.path, f.bytes);
    written.push_back(f.path);
  }
  return written;
}

// EXPECT_NE fails the test on a Failed layout without stopping it, and shows the layer's error
// text.
void LayOutPlatform(const TempRoot& root, char bootDrive) {
  std::string error;
  EXPECT_NE(os2layer::LayOutPlatform(root.dir(), bootDrive, error), os2layer::Layout::Failed) << error;
}

}  // namespace os2test
