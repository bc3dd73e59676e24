/* Between the window manager and the graphics engine only (not for
 * programs): pmwin owns each top-level window's backing surface and hands
 * pmgpi the surface, the window's origin in it and the visible part it may
 * draw into. pmgpi knows nothing else of windows. */
#ifndef GPILAYER_H
#define GPILAYER_H

#include "os2def.h"

OS2_BEGIN_DECLS

/* 32-bit xRGB pixels (0x00RRGGBB), rows stored bottom-up: row 0 is y = 0,
 * the platform's lower-left origin, so surface coordinates need no flip. */
typedef struct _GPISURFACE {
  ULONG* bits;
  LONG cx;
  LONG cy;
  LONG stride; /* pixels from one row to the next */
} GPISURFACE, *PGPISURFACE;

/* A presentation space drawing into a surface: window coordinates (0,0)
 * fall on surface pixel ptlOrigin; nothing is drawn outside the union of
 * the clip rectangles (surface coordinates, exclusive right and top; a
 * count of 0 clips everything away). The surface must outlive the PS. */
OS2_API HPS APIENTRY GpiLayerCreateSurfacePS(const GPISURFACE* surface, POINTL ptlOrigin, const RECTL* prclClip,
                                     ULONG cClip);
OS2_API BOOL APIENTRY GpiLayerSetSurfaceClip(HPS hps, POINTL ptlOrigin, const RECTL* prclClip, ULONG cClip);
OS2_API BOOL APIENTRY GpiLayerDestroySurfacePS(HPS hps);

/* The surface as a PNG file (top row first, as a person sees it). */
OS2_API BOOL APIENTRY GpiLayerWritePng(const GPISURFACE* surface, PCSZ pszPath);

OS2_END_DECLS

#endif
