// Block transfer with every raster operation: bit i of the code is the
// result for the pattern, source and destination bits (P<<2 | S<<1 | D) == i,
// computed on whole pels at once.
#include <algorithm>
#include <cstring>

#include "GpiInternal.h"

using namespace pmgpi;

namespace {

inline ULONG Rop(ULONG p, ULONG s, ULONG d, unsigned rop) {
  ULONG r = 0;
  for (unsigned i = 0; i < 8; ++i)
    if (rop >> i & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r & kRgbMask;
}

template <typename F>
inline void RowOp(ULONG* d, const ULONG* s, LONG n, F f) {
  for (LONG i = 0; i < n; ++i) d[i] = f(s ? s[i] : 0, d[i]) & kRgbMask;
}

// One row of n pels; s may be null when the operation takes no source.
void BlitRow(ULONG* d, const ULONG* s, LONG n, ULONG p, unsigned rop) {
  switch (rop) {
    case 0xCC: std::memmove(d, s, static_cast<size_t>(n) * sizeof(ULONG)); return;
    case 0x88: RowOp(d, s, n, [](ULONG a, ULONG b) { return a & b; }); return;
    case 0xEE: RowOp(d, s, n, [](ULONG a, ULONG b) { return a | b; }); return;
    case 0x66: RowOp(d, s, n, [](ULONG a, ULONG b) { return a ^ b; }); return;
    case 0x33: RowOp(d, s, n, [](ULONG a, ULONG) { return ~a; }); return;
    case 0x44: RowOp(d, s, n, [](ULONG a, ULONG b) { return a & ~b; }); return;
    case 0x22: RowOp(d, s, n, [](ULONG a, ULONG b) { return ~a & b; }); return;
    case 0xBB: RowOp(d, s, n, [](ULONG a, ULONG b) { return ~a | b; }); return;
    case 0x11: RowOp(d, s, n, [](ULONG a, ULONG b) { return ~(a | b); }); return;
    case 0x99: RowOp(d, s, n, [](ULONG a, ULONG b) { return ~(a ^ b); }); return;
    case 0x55: RowOp(d, nullptr, n, [](ULONG, ULONG b) { return ~b; }); return;
    case 0x00: std::fill_n(d, n, 0u); return;
    case 0xFF: std::fill_n(d, n, kRgbMask); return;
    case 0xF0: std::fill_n(d, n, p); return;
    case 0x5A: RowOp(d, nullptr, n, [p](ULONG, ULONG b) { return p ^ b; }); return;
    case 0xC0: RowOp(d, s, n, [p](ULONG a, ULONG) { return p & a; }); return;
    case 0xAA: return;
    default: RowOp(d, s, n, [p, rop](ULONG a, ULONG b) { return Rop(p, a, b, rop); });
  }
}

bool UsesSource(unsigned rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }

// The transfer into the target PS from a source surface (null when the
// operation takes none); points in PS coordinates of each side.
LONG Blit(Ps& t, const GPISURFACE* src, POINTL srcOrigin, LONG lCount, const POINTL* apt, unsigned rop) {
  RECTL tr{apt[0].x, apt[0].y, apt[1].x, apt[1].y};
  if (tr.xRight < tr.xLeft) std::swap(tr.xLeft, tr.xRight);
  if (tr.yTop < tr.yBottom) std::swap(tr.yBottom, tr.yTop);
  LONG tw = tr.xRight - tr.xLeft, th = tr.yTop - tr.yBottom;
  if (tw <= 0 || th <= 0) return GPI_OK;
  ULONG pat = ForeRgb(t);
  // Source rectangle in source surface pels.
  LONG sx0 = 0, sy0 = 0, sw = tw, sh = th;
  if (src) {
    sx0 = apt[2].x + srcOrigin.x;
    sy0 = apt[2].y + srcOrigin.y;
    if (lCount >= 4) {
      sw = apt[3].x - apt[2].x;
      sh = apt[3].y - apt[2].y;
      if (sw <= 0 || sh <= 0) return GPI_ERROR;
    }
  }
  bool stretch = src && (sw != tw || sh != th);
  // Overlapping transfer on one surface (scrolling): read a copy.
  std::vector<ULONG> copy;
  GPISURFACE s{};
  if (src) {
    s = *src;
    if (s.bits == t.surface.bits) {
      copy.assign(s.bits, s.bits + static_cast<size_t>(s.stride) * s.cy);
      s.bits = copy.data();
    }
  }
  LONG ox = t.origin.x, oy = t.origin.y;
  RECTL target{tr.xLeft + ox, tr.yBottom + oy, tr.xRight + ox, tr.yTop + oy};
  std::vector<ULONG> row;
  for (const auto& c : t.clip) {
    RECTL r{std::max(target.xLeft, c.xLeft), std::max(target.yBottom, c.yBottom), std::min(target.xRight, c.xRight),
            std::min(target.yTop, c.yTop)};
    if (src && !stretch) {
      // Only where the source has pels.
      LONG dx = sx0 - target.xLeft, dy = sy0 - target.yBottom;
      r.xLeft = std::max(r.xLeft, -dx);
      r.yBottom = std::max(r.yBottom, -dy);
      r.xRight = std::min(r.xRight, s.cx - dx);
      r.yTop = std::min(r.yTop, s.cy - dy);
    }
    if (RectEmpty(r)) continue;
    LONG n = r.xRight - r.xLeft;
    for (LONG y = r.yBottom; y < r.yTop; ++y) {
      ULONG* d = t.surface.bits + static_cast<ptrdiff_t>(y) * t.surface.stride + r.xLeft;
      const ULONG* sp = nullptr;
      if (src && !stretch) {
        sp = s.bits + static_cast<ptrdiff_t>(y - target.yBottom + sy0) * s.stride + (r.xLeft - target.xLeft + sx0);
      } else if (src) {
        // Nearest source pel; outside the source surface reads its edge.
        row.resize(static_cast<size_t>(n));
        long long syl = sy0 + static_cast<long long>(y - target.yBottom) * sh / th;
        LONG sy = static_cast<LONG>(std::clamp<long long>(syl, 0, s.cy - 1));
        for (LONG i = 0; i < n; ++i) {
          long long sxl = sx0 + static_cast<long long>(r.xLeft + i - target.xLeft) * sw / tw;
          LONG sx = static_cast<LONG>(std::clamp<long long>(sxl, 0, s.cx - 1));
          row[static_cast<size_t>(i)] = s.bits[static_cast<ptrdiff_t>(sy) * s.stride + sx];
        }
        sp = row.data();
      }
      BlitRow(d, sp, n, pat, rop);
    }
  }
  return GPI_OK;
}

}  // namespace

extern "C" {

LONG APIENTRY GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, PPOINTL aptlPoints, LONG lRop, ULONG) {
  Ps* t = GetPs(hpsTarget);
  if (!t || !aptlPoints || lCount < 2 || lCount > 4 || lRop < 0 || lRop > 0xFF) return GPI_ERROR;
  unsigned rop = static_cast<unsigned>(lRop);
  if (!UsesSource(rop)) return Blit(*t, nullptr, POINTL{}, 2, aptlPoints, rop);
  Ps* s = GetPs(hpsSource);
  if (!s || lCount < 3) return GPI_ERROR;
  if (!s->surface.bits) return GPI_OK;  // nothing to read: a memory PS without a bitmap
  return Blit(*t, &s->surface, s->origin, lCount, aptlPoints, rop);
}

LONG APIENTRY GpiWCBitBlt(HPS hpsTarget, HBITMAP hbmSource, LONG lCount, PPOINTL aptlPoints, LONG lRop, ULONG) {
  Ps* t = GetPs(hpsTarget);
  if (!t || !aptlPoints || lCount != 4 || lRop < 0 || lRop > 0xFF) return GPI_ERROR;
  unsigned rop = static_cast<unsigned>(lRop);
  if (!UsesSource(rop)) return Blit(*t, nullptr, POINTL{}, 2, aptlPoints, rop);
  Bitmap* bm = GetBitmap(hbmSource);
  if (!bm) return GPI_ERROR;
  GPISURFACE s{bm->bits.data(), bm->cx, bm->cy, bm->cx};
  return Blit(*t, &s, POINTL{}, 4, aptlPoints, rop);
}

}  // extern "C"
