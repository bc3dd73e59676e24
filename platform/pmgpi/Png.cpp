// Snapshots: a surface as a PNG file, top row first (written by the back
// end, which links libpng).
#include "GfxBackend.h"
#include "GpiInternal.h"

extern "C" BOOL APIENTRY GpiLayerWritePng(const GPISURFACE* surface, PCSZ pszPath) {
  if (!surface || !pszPath || !surface->bits || surface->cx <= 0 || surface->cy <= 0 ||
      surface->stride < surface->cx)
    return FALSE;
  const Os2GfxBackend* gfx = pmgpi::Gfx();
  if (!gfx) return FALSE;
  static_assert(sizeof(ULONG) == sizeof(unsigned));
  return gfx->writePng(surface->bits, surface->cx, surface->cy, surface->stride, pszPath) ? TRUE : FALSE;
}
