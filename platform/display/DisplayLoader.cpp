// Loads the display back end (libos2display.so, beside the layer library)
// the first time a process with DISPLAY set shows a window, so that the
// programs that show none (the launcher above all) never load the X
// libraries, and a system without DISPLAY stays headless. A display that
// cannot be reached ends the program at once: it would otherwise wait for
// a person who cannot see it.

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

// One line on standard error, then the end with status 1. _exit, not exit:
// the windows cannot be shown (or are gone with the server), and end
// routines run from the display's thread would reach the layer while the
// program's own thread still uses it. A process that ends this way counts
// as gone, as one that is killed does.
[[noreturn]] void End(const std::string& line) {
  ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
  (void)n;
  ::_exit(1);
}

const Os2DisplayBackend* Load(const Os2DisplayHost* host) {
  std::string path, error;
  // Never unloaded: its thread reads the server for as long as the process lives.
  const Os2DisplayBackend* table = os2layer::LoadBackendTable<Os2DisplayBackend>(
      "libos2display.so", "Os2DisplayGetBackend", kOs2DisplayVersion, path, error);
  if (!table) {
    // The line names the back end by its file, not by where the build put it.
    const std::string file = "libos2display.so";
    if (!path.empty() && error.compare(0, path.size(), path) == 0) error = error.substr(path.size());
    error = error.compare(0, 2, ": ") == 0 ? file + error : file + ": " + error;
  } else {
    char why[256] = "";
    LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    if (table->open(nullptr, cx, cy, host, why, sizeof why)) return table;
    error = why;
  }
  const char* display = std::getenv("DISPLAY");
  if (!display) display = "";
  if (os2layer::TraceOn())
    os2layer::Trace("DisplayBackend", os2layer::TraceStr("module", path.c_str()) + " " +
                                          os2layer::TraceStr("display", display) + " " +
                                          os2layer::TraceStr("error", error.c_str()) + " " +
                                          os2layer::TraceNum("exit", 1));
  std::fflush(stdout);
  End(std::string(program_invocation_short_name) + ": cannot open display \"" + display + "\" (" + error + ")\n");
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
  End(std::string(program_invocation_short_name) + ": lost the connection to display \"" + display + "\" (" + why +
      "); ending\n");
}

const Os2DisplayBackend* Display(const Os2DisplayHost* host) {
  if (!Wanted()) return nullptr;
  static const Os2DisplayBackend* const table = Load(host);
  return table;
}

}  // namespace os2display
