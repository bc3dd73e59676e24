// Loads the display back end (libos2display.so, beside the layer library)
// the first time a process with DISPLAY set shows a window, so that the
// programs that show none (the launcher above all) never load the X
// libraries, and a system without DISPLAY stays headless.

#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "DisplayBackend.h"
#include "os2layer.h"
#include "pmwin.h"

namespace os2display {

namespace {

const Os2DisplayBackend* Load(const Os2DisplayHost* host) {
  std::string path, error;
  // Never unloaded: its thread reads the server for as long as the process lives.
  const Os2DisplayBackend* table = os2layer::LoadBackendTable<Os2DisplayBackend>(
      "libos2display.so", "Os2DisplayGetBackend", kOs2DisplayVersion, path, error);
  if (table) {
    char why[256] = "";
    LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    if (!table->open(nullptr, cx, cy, host, why, sizeof why)) {
      table = nullptr;
      error = why;
    }
  }
  if (!table) {
    std::fprintf(stderr, "display %s: %s; windows are not shown\n", path.c_str(), error.c_str());
    if (os2layer::TraceOn())
      os2layer::Trace("DisplayBackend", os2layer::TraceStr("module", path.c_str()) + " " +
                                            os2layer::TraceStr("error", error.c_str()));
  }
  return table;
}

}  // namespace

bool Wanted() {
  static const bool wanted = [] {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
  }();
  return wanted;
}

void Lost(const char* display, const char* why) {
  if (os2layer::TraceOn())
    os2layer::Trace("DisplayLost", os2layer::TraceStr("display", display) + " " + os2layer::TraceStr("error", why) +
                                       " " + os2layer::TraceNum("exit", 1));
  std::string line = std::string(program_invocation_short_name) + ": lost the connection to display \"" +
                     display + "\" (" + why + "); ending\n";
  ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
  (void)n;
  // _exit, not exit: the windows are gone with the server, and end routines
  // run from the display's thread would reach the layer while the program's
  // own thread still uses it. A process that ends this way counts as gone,
  // as one that is killed does.
  ::_exit(1);
}

const Os2DisplayBackend* Display(const Os2DisplayHost* host) {
  if (!Wanted()) return nullptr;
  static const Os2DisplayBackend* const table = Load(host);
  return table;
}

}  // namespace os2display
