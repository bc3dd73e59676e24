// PmPrintfString: one line per call in the file PMPRINTF_LOG names (nothing
// when it is unset), written with a single write on an appending descriptor so
// that lines of several processes never interleave. Like a debug-output
// module of the platform, it is built on the window layer and asks it for
// the focus window first (where its listener would be told of the line), so
// it runs only in a process whose layer it can share.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "os2module.h"
#include "pmwin.h"

extern "C" {

OS2_API ULONG PmPrintfString(PCSZ text) {
  const char* path = std::getenv("PMPRINTF_LOG");
  if (path == nullptr || *path == '\0' || text == nullptr) return 0;
  (void)WinQueryFocus(HWND_DESKTOP);
  std::string line = text;
  line += '\n';
  int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return 0;
  ssize_t written = ::write(fd, line.data(), line.size());
  ::close(fd);
  return written == static_cast<ssize_t>(line.size()) ? 0 : 1;
}

OS2_MODULE_EXPORTS = {
    {1, "PmPrintfString", reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&PmPrintfString)),
     nullptr},
    {0, nullptr, nullptr, nullptr},
};

}  // extern "C"
