// Inside pmgpi only: the objects behind the handles and the pixel helpers
// that every drawing call shares.
#ifndef GPIINTERNAL_H
#define GPIINTERNAL_H

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gpilayer.h"
#include "pmgpi.h"

namespace pmgpi {

constexpr ULONG kRgbMask = 0x00FFFFFF;
// Stands for "no limit" in clip rectangles: far beyond any surface, far
// from overflowing when offset by an origin.
constexpr LONG kFar = 1 << 28;

// ---- Regions: disjoint rectangles, exclusive at right and top -------------
using Rects = std::vector<RECTL>;
bool RectEmpty(const RECTL& r);
Rects Intersect(const Rects& a, const Rects& b);
Rects Subtract(const Rects& a, const Rects& b);
Rects Unite(const Rects& a, const Rects& b);
Rects Offset(const Rects& a, LONG dx, LONG dy);
RECTL BoundingBox(const Rects& a);
Rects Normalised(const RECTL* p, LONG n);  // any rectangles -> disjoint, empty ones dropped

struct Region {
  Rects rects;
};

// ---- Bitmaps ---------------------------------------------------------------
struct Bitmap {
  LONG cx = 0;
  LONG cy = 0;
  USHORT bitCount = 32;  // as created; pixels are xRGB whatever it says
  std::vector<ULONG> bits;  // bottom-up, stride cx
  HPS selectedIn = NULLHANDLE;
};

// ---- Fonts -----------------------------------------------------------------
struct FontInstance;  // a face at a pel size (Fonts.cpp)

struct LogFont {
  FontInstance* font = nullptr;  // a fixed size; nullptr: see face
  USHORT fsSelection = 0;        // underscore / strikeout drawn by the text code
  std::string face;              // sized by the character box when drawn; empty: the default font
  USHORT style = 0;
};

// ---- Presentation spaces ---------------------------------------------------
struct DeviceContext {
  HPS hps = NULLHANDLE;  // the PS associated with it
};

struct Ps {
  bool memory = false;  // a memory PS (bitmaps) rather than a window surface
  HDC hdc = NULLHANDLE;
  HBITMAP bitmap = NULLHANDLE;

  GPISURFACE surface{};     // where the pixels are
  POINTL origin{};          // PS (0,0) in surface pels
  Rects visible;            // surface coordinates
  HRGN clipRegion = NULLHANDLE;  // PS coordinates
  Rects clip;               // visible ∩ clip region, surface coordinates

  LONG color = CLR_DEFAULT;
  LONG backColor = CLR_DEFAULT;
  LONG mix = FM_DEFAULT;
  LONG backMix = BM_DEFAULT;
  bool rgbMode = false;
  std::map<LONG, ULONG> colorTable;  // indices redefined by the program
  POINTL pos{};

  std::map<LONG, LogFont> fonts;  // lcid -> logical font
  LONG charSet = LCID_DEFAULT;
  SIZEF charBox{};
};

// Handles. Each table hands out its own range of numbers, so a handle of
// one kind is never taken for another.
Ps* GetPs(HPS hps);
Bitmap* GetBitmap(HBITMAP hbm);
Region* GetRegion(HRGN hrgn);
HBITMAP NewBitmap(std::unique_ptr<Bitmap> bm);
HRGN NewRegion(std::unique_ptr<Region> r);
bool RemoveBitmap(HBITMAP hbm);
bool RemoveRegion(HRGN hrgn);

// Recomputes ps.clip after the surface, visible part or clip region changed.
void UpdateClip(Ps& ps);
// Points the PS at the selected bitmap's pels (or at nothing).
void AttachBitmap(Ps& ps, Bitmap* bm);

// Colours.
ULONG ForeRgb(const Ps& ps);
ULONG BackRgb(const Ps& ps);
ULONG ColorToRgb(const Ps& ps, LONG color, bool background);
LONG RgbToColor(const Ps& ps, ULONG rgb);
// dst combined with src under a foreground mix (FM_*).
ULONG Mix(ULONG src, ULONG dst, LONG mix);

// Pel writing in surface coordinates, clipped.
void FillSpan(Ps& ps, LONG x0, LONG x1, LONG y, ULONG rgb, LONG mix);  // [x0, x1)
void FillRect(Ps& ps, LONG x0, LONG y0, LONG x1, LONG y1, ULONG rgb, LONG mix);  // exclusive
void PutPel(Ps& ps, LONG x, LONG y, ULONG rgb, LONG mix);
bool InClip(const Ps& ps, LONG x, LONG y);
// A Bresenham line in PS coordinates, both end points.
void DrawLine(Ps& ps, POINTL a, POINTL b, ULONG rgb, LONG mix);

// Fonts (Fonts.cpp): the PS's current font, its metrics and glyphs.
FontInstance* CurrentFont(Ps& ps);
void ReleasePsFonts(Ps& ps);

}  // namespace pmgpi

#endif
