// Loads the graphics engine's back end (libos2gfx.so, beside the layer
// library) on the first call that needs fonts or writes a PNG, so that the
// programs that do neither never load FreeType, fontconfig and libpng with
// their own dependencies at start.
#include "GfxBackend.h"


#include <cstdio>
#include <string>

#include "os2layer.h"

namespace pmgpi {

namespace {

const Os2GfxBackend* Load() {
  std::string path, error;
  // Never unloaded: font faces and fontconfig's state live in it.
  const Os2GfxBackend* table =
      os2layer::LoadBackendTable<Os2GfxBackend>("libos2gfx.so", "Os2GfxGetBackend", kOs2GfxVersion, path, error);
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
