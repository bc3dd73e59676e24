// Loads the display back end (libos2display.so, beside the layer library)
// the first time a process with DISPLAY set shows a window, so that the
// programs that show none (the launcher above all) never load the X
// libraries, and a system without DISPLAY stays headless.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "DisplayBackend.h"
#include "os2layer.h"
#include "pmwin.h"

namespace os2display {

namespace {

std::string BackendPath() {
  Dl_info info{};
  std::string dir;
  if (::dladdr(reinterpret_cast<void*>(&BackendPath), &info) && info.dli_fname) {
    std::string self = info.dli_fname;
    size_t slash = self.rfind('/');
    if (slash != std::string::npos) dir = self.substr(0, slash + 1);
  }
  return dir + "libos2display.so";
}

const Os2DisplayBackend* Load(const Os2DisplayHost* host) {
  const std::string path = BackendPath();
  std::string error;
  const Os2DisplayBackend* table = nullptr;
  // Never unloaded: its thread reads the server for as long as the process lives.
  if (void* dl = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
    auto entry = reinterpret_cast<const Os2DisplayBackend* (*)()>(::dlsym(dl, "Os2DisplayGetBackend"));
    table = entry ? entry() : nullptr;
    if (!table || table->version != kOs2DisplayVersion || table->size != sizeof(Os2DisplayBackend)) {
      table = nullptr;
      error = "not the back end of this layer";
    }
  } else {
    const char* e = ::dlerror();
    error = e ? e : "cannot be loaded";
  }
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

const Os2DisplayBackend* Display(const Os2DisplayHost* host) {
  if (!Wanted()) return nullptr;
  static const Os2DisplayBackend* const table = Load(host);
  return table;
}

}  // namespace os2display
