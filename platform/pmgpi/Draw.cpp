// Pels, lines, boxes and polygons: integer rules, exact to the pel.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "GpiInternal.h"

namespace pmgpi {

// Clip rectangles are in device coordinates and half-open; an empty clip list contains no pel, so
// nothing is drawn.
bool InClip(const Ps& ps, LONG x, LONG y) {
  for (const auto& r : ps.clip)
    if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop) return true;
  return false;
}

namespace {

// Overpaint, xor, invert and leave-alone work on the whole run; every other mix goes pel by pel
// through Mix. Invert ignores rgb and keeps the result inside kRgbMask.
inline void MixRun(ULONG* p, LONG n, ULONG rgb, LONG mix) {
  switch (mix) {
    case FM_DEFAULT:
    case FM_OVERPAINT:
      std::fill_n(p, n, rgb);
      return;
    case FM_XOR:
      for (LONG i = 0; i < n; ++i) p[i] ^= rgb;
      return;
    case FM_INVERT:
      for (LONG i = 0; i < n; ++i) p[i] = ~p[i] & kRgbMask;
      return;
    case FM_LEAVEALONE:
      return;
    default:
      for (LONG i = 0; i < n; ++i) p[i] = Mix(rgb, p[i], mix);
  }
}

}  // namespace

// MixRun is told how many pels, so an empty or inverted range would otherwise be passed on as a
// length of zero or less.
void FillRect(Ps& ps, LONG x0, LONG y0, LONG x1, LONG y1, ULONG rgb, LONG mix) {
  for (const auto& r : ps.clip) {
    // The half-open request [x0,x1) x [y0,y1) is cut to each clip rectangle in turn, and empty
    // pieces are skipped.
    LONG l = std::max(x0, r.xLeft), rt = std::min(x1, r.xRight);
    LONG b = std::max(y0, r.yBottom), t = std::min(y1, r.yTop);
    if (l >= rt || b >= t) continue;
    for (LONG y = b; y < t; ++y) MixRun(ps.surface.bits + static_cast<ptrdiff_t>(y) * ps.surface.stride + l, rt - l, rgb, mix);
  }
}

// One row as a one-pel-high rectangle, x1 excluded.
void FillSpan(Ps& ps, LONG x0, LONG x1, LONG y, ULONG rgb, LONG mix) { FillRect(ps, x0, y, x1, y + 1, rgb, mix); }

// A single pel always goes through Mix, even for the mixes MixRun handles as runs.
void PutPel(Ps& ps, LONG x, LONG y, ULONG rgb, LONG mix) {
  if (!InClip(ps, x, y)) return;
  ULONG* p = ps.surface.bits + static_cast<ptrdiff_t>(y) * ps.surface.stride + x;
  *p = Mix(rgb, *p, mix);
}

namespace {

// Visits every pel of the line from a to b, both ends, once each.
template <typename F>
void Bresenham(POINTL a, POINTL b, F&& pel) {
  // Integer error stepping with dy kept negative; long long keeps the differences of far-apart
  // LONG coordinates from overflowing. For (0,0) to (3,1): dx 3, dy -1, err 2, and the pels
  // visited are (0,0), (1,0), (2,1), (3,1).
  long long dx = std::llabs(static_cast<long long>(b.x) - a.x), dy = -std::llabs(static_cast<long long>(b.y) - a.y);
  LONG sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  long long err = dx + dy;
  LONG x = a.x, y = a.y;
  for (;;) {
    pel(x, y);
    if (x == b.x && y == b.y) break;
    long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

}  // namespace

void DrawLine(Ps& ps, POINTL a, POINTL b, ULONG rgb, LONG mix) {
  LONG ox = ps.origin.x, oy = ps.origin.y;
  // Level and upright lines are drawn as spans, with the far end's +1 so that both endpoints are
  // included as in Bresenham.
  if (a.y == b.y) {
    FillSpan(ps, std::min(a.x, b.x) + ox, std::max(a.x, b.x) + ox + 1, a.y + oy, rgb, mix);
    return;
  }
  if (a.x == b.x) {
    FillRect(ps, a.x + ox, std::min(a.y, b.y) + oy, a.x + ox + 1, std::max(a.y, b.y) + oy + 1, rgb, mix);
    return;
  }
  // The endpoints are in PS coordinates; the origin is added to each pel, and PutPel clips it.
  Bresenham(a, b, [&](LONG x, LONG y) { PutPel(ps, x + ox, y + oy, rgb, mix); });
}

}  // namespace pmgpi

using namespace pmgpi;

namespace {

// Rounds toward minus infinity: C++ gives -7/2 as -3, this gives -4, and CeilDiv(7,2) =
// -FloorDiv(-7,2) = 4.
long long FloorDiv(long long a, long long b) {
  long long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
long long CeilDiv(long long a, long long b) { return -FloorDiv(-a, b); }

// A box whose corners are quarters of an ellipse with axes hRound x vRound
// (at most the box's size). Each row spans [l, r]; the outline is every pel
// of the area with a 4-neighbour outside it, so it is closed and one pel wide.
void RoundBox(Ps& ps, LONG control, LONG x0, LONG y0, LONG x1, LONG y1, LONG hRound, LONG vRound, ULONG rgb) {
  // a and b are the half-axes, capped by the box. Each row's inset is how far the ellipse pulls
  // its ends in: with both rounds 8 on a 20x20 box, a = b = 4 and rows 0, 1, 2 get e of about
  // 2.06, 0.88 and 0.29, so insets 2, 1, 0, mirrored at the top.
  LONG h = y1 - y0 + 1;
  double a = std::min<double>(hRound, x1 - x0 + 1) / 2.0, b = std::min<double>(vRound, h) / 2.0;
  std::vector<LONG> inset(static_cast<size_t>(h));
  for (LONG i = 0; i < h; ++i) {
    double d = std::min<double>(i, h - 1 - i) + 0.5;  // pel centre's distance from the nearer edge
    double e = 0;
    if (d < b) {
      double t = (b - d) / b;
      e = a - a * std::sqrt(std::max(0.0, 1 - t * t));
    }
    inset[static_cast<size_t>(i)] = static_cast<LONG>(std::floor(e + 0.5));
  }
  // Rows outside [0, h) count as outside, so the first and last rows are edge throughout.
  auto in = [&](LONG i, LONG x) {
    if (i < 0 || i >= h) return false;
    LONG k = inset[static_cast<size_t>(i)];
    return x >= x0 + k && x <= x1 - k;
  };
  for (LONG i = 0; i < h; ++i) {
    LONG k = inset[static_cast<size_t>(i)], y = y0 + i;
    // With the fill bit the whole span is drawn in the outline's colour, so no separate outline
    // pass is needed.
    if (control & DRO_FILL) {
      FillSpan(ps, x0 + k, x1 - k + 1, y, rgb, ps.mix);
      continue;
    }
    LONG run = -1;
    // x runs one past the span so that a run reaching the right end is closed there, where edge is
    // false.
    for (LONG x = x0 + k; x <= x1 - k + 1; ++x) {
      bool edge = x <= x1 - k && (!in(i, x - 1) || !in(i, x + 1) || !in(i - 1, x) || !in(i + 1, x));
      if (edge && run < 0) run = x;
      if (!edge && run >= 0) {
        FillSpan(ps, run, x, y, rgb, ps.mix);
        run = -1;
      }
    }
  }
}

// lo and hi bound the pels that lie between crossings on each side; dir is +1 for an upward edge
// and -1 for a downward one, summed for winding.
struct Crossing {
  double x;        // for ordering
  long long lo;    // first pel at or right of the crossing
  long long hi;    // last pel at or left of it
  int dir;
};

}  // namespace

extern "C" {

BOOL APIENTRY GpiMove(HPS hps, PPOINTL pptlPoint) {
  Ps* ps = GetPs(hps);
  if (!ps || !pptlPoint) return FALSE;
  // Only moves the current position; nothing is drawn.
  ps->pos = *pptlPoint;
  return TRUE;
}

BOOL APIENTRY GpiSetCurrentPosition(HPS hps, PPOINTL pptlPoint) { return GpiMove(hps, pptlPoint); }

BOOL APIENTRY GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint) {
  Ps* ps = GetPs(hps);
  if (!ps || !pptlPoint) return FALSE;
  *pptlPoint = ps->pos;
  return TRUE;
}

LONG APIENTRY GpiLine(HPS hps, PPOINTL pptlEndPoint) {
  Ps* ps = GetPs(hps);
  if (!ps || !pptlEndPoint) return GPI_ERROR;
  // Both ends are drawn, and the end point becomes the current position for the next call.
  DrawLine(*ps, ps->pos, *pptlEndPoint, ForeRgb(*ps), ps->mix);
  ps->pos = *pptlEndPoint;
  return GPI_OK;
}

LONG APIENTRY GpiPolyLine(HPS hps, LONG lCount, PPOINTL aptlPoints) {
  Ps* ps = GetPs(hps);
  if (!ps || lCount < 0 || (lCount && !aptlPoints)) return GPI_ERROR;
  // Each point continues from the previous one, and drawing stops at the first failure.
  for (LONG i = 0; i < lCount; ++i)
    if (GpiLine(hps, &aptlPoints[i]) != GPI_OK) return GPI_ERROR;
  return GPI_OK;
}

LONG APIENTRY GpiBox(HPS hps, LONG lControl, PPOINTL pptlPoint, LONG lHRound, LONG lVRound) {
  Ps* ps = GetPs(hps);
  // The range check relies on the order of the DRO_ constants. The corners are inclusive and the
  // current position is left as it was.
  if (!ps || !pptlPoint || lControl < DRO_FILL || lControl > DRO_OUTLINEFILL || lHRound < 0 || lVRound < 0)
    return GPI_ERROR;
  LONG x0 = std::min(ps->pos.x, pptlPoint->x) + ps->origin.x, x1 = std::max(ps->pos.x, pptlPoint->x) + ps->origin.x;
  LONG y0 = std::min(ps->pos.y, pptlPoint->y) + ps->origin.y, y1 = std::max(ps->pos.y, pptlPoint->y) + ps->origin.y;
  ULONG rgb = ForeRgb(*ps);
  // Rounding applies only when both rounds exceed 1; otherwise the corners are square.
  if (lHRound > 1 && lVRound > 1) {
    RoundBox(*ps, lControl, x0, y0, x1, y1, lHRound, lVRound, rgb);
    return GPI_OK;
  }
  if (lControl & DRO_FILL) {
    // The outline has the same colour: one pass, so mixes touch each pel once.
    FillRect(*ps, x0, y0, x1 + 1, y1 + 1, rgb, ps->mix);
  } else {
    // Bottom row, then the top row if distinct, then the sides only between them, so no pel is
    // mixed twice: a 1-high box draws one row, and a 2-high box draws two rows and no sides.
    FillRect(*ps, x0, y0, x1 + 1, y0 + 1, rgb, ps->mix);
    if (y1 > y0) FillRect(*ps, x0, y1, x1 + 1, y1 + 1, rgb, ps->mix);
    if (y1 - y0 > 1) {
      FillRect(*ps, x0, y0 + 1, x0 + 1, y1, rgb, ps->mix);
      if (x1 > x0) FillRect(*ps, x1, y0 + 1, x1 + 1, y1, rgb, ps->mix);
    }
  }
  return GPI_OK;
}

LONG APIENTRY GpiPolygons(HPS hps, ULONG ulCount, PPOLYGON paplgn, ULONG flOptions, ULONG flModel) {
  Ps* ps = GetPs(hps);
  if (!ps || (ulCount && !paplgn)) return GPI_ERROR;
  // The closed outlines, in PS coordinates.
  std::vector<std::vector<POINTL>> rings;
  for (ULONG i = 0; i < ulCount; ++i) {
    if (paplgn[i].ulPoints && !paplgn[i].aPointl) return GPI_ERROR;
    std::vector<POINTL> ring;
    // The first polygon starts at the current position, and every ring is closed back to its first
    // point.
    if (i == 0) ring.push_back(ps->pos);
    for (ULONG k = 0; k < paplgn[i].ulPoints; ++k) ring.push_back(paplgn[i].aPointl[k]);
    if (!ring.empty()) rings.push_back(std::move(ring));
  }
  // The current position becomes the last point of the last polygon, and stays as it was if that
  // polygon has no points.
  if (ulCount && paplgn[ulCount - 1].ulPoints) ps->pos = paplgn[ulCount - 1].aPointl[paplgn[ulCount - 1].ulPoints - 1];
  if (rings.empty()) return GPI_OK;

  // kFar corners start the bounding box inverted; points widen it as half-open bounds.
  RECTL box{kFar, kFar, -kFar, -kFar};
  for (auto& ring : rings)
    for (auto& p : ring) {
      box.xLeft = std::min(box.xLeft, p.x);
      box.xRight = std::max(box.xRight, p.x + 1);
      box.yBottom = std::min(box.yBottom, p.y);
      box.yTop = std::max(box.yTop, p.y + 1);
    }
  // The clip is shifted into PS coordinates so the mask area matches the points.
  RECTL clipBox = BoundingBox(Offset(ps->clip, -ps->origin.x, -ps->origin.y));
  RECTL area{std::max(box.xLeft, clipBox.xLeft), std::max(box.yBottom, clipBox.yBottom),
             std::min(box.xRight, clipBox.xRight), std::min(box.yTop, clipBox.yTop)};
  if (RectEmpty(area)) return GPI_OK;
  LONG w = area.xRight - area.xLeft, h = area.yTop - area.yBottom;

  // 1: interior, 2: boundary; decided per pel so that every pel is drawn once.
  std::vector<unsigned char> mask(static_cast<size_t>(w) * h, 0);
  auto at = [&](LONG x, LONG y) -> unsigned char& { return mask[static_cast<size_t>(y - area.yBottom) * w + (x - area.xLeft)]; };

  std::vector<Crossing> xs;
  // Each row is sampled at its integer y, against every edge of every ring at once, so rings can
  // cut holes.
  for (LONG y = area.yBottom; y < area.yTop; ++y) {
    xs.clear();
    for (auto& ring : rings)
      for (size_t k = 0; k < ring.size(); ++k) {
        POINTL a = ring[k], b = ring[(k + 1) % ring.size()];
        if (a.y == b.y) continue;
        int dir = b.y > a.y ? 1 : -1;
        POINTL lo = dir > 0 ? a : b, hi = dir > 0 ? b : a;
        if (y < lo.y || y >= hi.y) continue;  // half-open, so a shared vertex counts once
        // Crossing of edge (0,0)-(3,2) at y 1: num 3, den 2, x 1.5, lo 2, hi 1; so the pel at 1
        // lies left of it and the pel at 2 right.
        long long num = static_cast<long long>(y - lo.y) * (hi.x - lo.x), den = hi.y - lo.y;
        Crossing c;
        c.x = lo.x + static_cast<double>(num) / den;
        c.lo = lo.x + CeilDiv(num, den);
        c.hi = lo.x + FloorDiv(num, den);
        c.dir = dir;
        xs.push_back(c);
      }
    std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    int wind = 0;
    // Spans lie between consecutive sorted crossings: nonzero winding with POLYGON_WINDING, else
    // every other gap starting with the first.
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
      wind += xs[k].dir;
      bool inside = (flOptions & POLYGON_WINDING) ? wind != 0 : (k % 2) == 0;
      if (!inside) continue;
      // From the left crossing's lo to the right one's hi keeps only pels whose x lies between the
      // two, cut to the area.
      long long from = std::max<long long>(xs[k].lo, area.xLeft), to = std::min<long long>(xs[k + 1].hi, area.xRight - 1);
      for (long long x = from; x <= to; ++x) at(static_cast<LONG>(x), y) |= 1;
    }
  }
  // Boundary pels are every pel of every edge, the closing edge included; a one-point ring marks
  // just that pel.
  for (auto& ring : rings)
    for (size_t k = 0; k < ring.size(); ++k) {
      POINTL a = ring[k], b = ring[(k + 1) % ring.size()];
      if (ring.size() == 1) b = a;
      Bresenham(a, b, [&](LONG x, LONG y) {
        if (x >= area.xLeft && x < area.xRight && y >= area.yBottom && y < area.yTop) at(x, y) |= 2;
      });
    }
  // Inclusive mode draws interior and boundary alike. Exclusive mode drops boundary pels, even
  // those also inside, unless POLYGON_BOUNDARY asks for them.
  bool excl = flModel & POLYGON_EXCL, boundary = flOptions & POLYGON_BOUNDARY;
  ULONG rgb = ForeRgb(*ps);
  for (LONG y = area.yBottom; y < area.yTop; ++y) {
    LONG run = -1;
    // x runs to area.xRight itself so a run touching the right side is closed there.
    for (LONG x = area.xLeft; x <= area.xRight; ++x) {
      bool on = false;
      if (x < area.xRight) {
        unsigned char m = at(x, y);
        on = ((m & 1) && !(excl && (m & 2))) || ((m & 2) && (!excl || boundary));
      }
      if (on && run < 0) run = x;
      if (!on && run >= 0) {
        // Runs go back to device coordinates for FillSpan.
        FillSpan(*ps, run + ps->origin.x, x + ps->origin.x, y + ps->origin.y, rgb, ps->mix);
        run = -1;
      }
    }
  }
  return GPI_OK;
}

BOOL APIENTRY GpiErase(HPS hps) {
  Ps* ps = GetPs(hps);
  if (!ps) return FALSE;
  // The background index even in an RGB colour table.
  bool rgb = ps->rgbMode;
  ps->rgbMode = false;
  ULONG back = ColorToRgb(*ps, CLR_BACKGROUND, true);
  ps->rgbMode = rgb;
  // Every clip rectangle is overpainted, whatever the PS's mix.
  for (const auto& r : ps->clip) FillRect(*ps, r.xLeft, r.yBottom, r.xRight, r.yTop, back, FM_OVERPAINT);
  return TRUE;
}

LONG APIENTRY GpiSetPel(HPS hps, PPOINTL pptlPoint) {
  Ps* ps = GetPs(hps);
  if (!ps || !pptlPoint) return GPI_ERROR;
  // The current position is not changed.
  PutPel(*ps, pptlPoint->x + ps->origin.x, pptlPoint->y + ps->origin.y, ForeRgb(*ps), ps->mix);
  return GPI_OK;
}

LONG APIENTRY GpiQueryPel(HPS hps, PPOINTL pptlPoint) {
  Ps* ps = GetPs(hps);
  if (!ps || !pptlPoint) return CLR_NOINDEX;
  LONG x = pptlPoint->x + ps->origin.x, y = pptlPoint->y + ps->origin.y;
  // The read is bounded by the surface, not the clip; points outside it give CLR_NOINDEX.
  if (!ps->surface.bits || x < 0 || y < 0 || x >= ps->surface.cx || y >= ps->surface.cy) return CLR_NOINDEX;
  return RgbToColor(*ps, ps->surface.bits[static_cast<ptrdiff_t>(y) * ps->surface.stride + x]);
}

}  // extern "C"
