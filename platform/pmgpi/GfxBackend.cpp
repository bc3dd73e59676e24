// Loads the graphics engine's back end (libos2gfx.so, beside the layer
// library) on the first call that needs fonts or writes a PNG, so that the
// programs that do neither never load FreeType, fontconfig and libpng with
// their own dependencies at start.
#include "GfxBackend.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "os2layer.h"

namespace pmgpi {

namespace {

// The back end's file: beside the object this code is linked into.
std::string BackendPath() {
  Dl_info info{};
  std::string dir;
  if (::dladdr(reinterpret_cast<void*>(&BackendPath), &info) && info.dli_fname) {
    std::string self = info.dli_fname;
    size_t slash = self.rfind('/');
    if (slash != std::string::npos) dir = self.substr(0, slash + 1);
  }
  return dir + "libos2gfx.so";
}

const Os2GfxBackend* Load() {
  const std::string path = BackendPath();
  std::string error;
  const Os2GfxBackend* table = nullptr;
  // Never unloaded: font faces and fontconfig's state live in it.
  if (void* dl = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
    auto entry = reinterpret_cast<const Os2GfxBackend* (*)()>(::dlsym(dl, "Os2GfxGetBackend"));
    table = entry ? entry() : nullptr;
    if (!table || table->version != kOs2GfxVersion || table->size != sizeof(Os2GfxBackend)) {
      table = nullptr;
      error = "not the back end of this layer";
    }
  } else {
    const char* e = ::dlerror();
    error = e ? e : "cannot be loaded";
  }
  if (!table) {
    std::fprintf(stderr, "graphics back end %s: %s; text and snapshots are not available\n", path.c_str(),
                 error.c_str());
    if (os2layer::TraceOn())
      os2layer::Trace("GpiLayerBackend", os2layer::TraceStr("module", path.c_str()) + " " +
                                             os2layer::TraceStr("error", error.c_str()));
  }
  return table;
}

}  // namespace

const Os2GfxBackend* Gfx() {
  static const Os2GfxBackend* const table = Load();
  return table;
}

}  // namespace pmgpi
