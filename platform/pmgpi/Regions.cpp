// Regions as lists of disjoint rectangles, and the region and clip calls.
#include <algorithm>

#include "GpiInternal.h"

namespace pmgpi {

// A rectangle covers x from xLeft up to but not including xRight, and likewise for y. So it is
// empty when either extent is zero or negative: {0,0,0,5} is empty, and so is an inverted one such
// as {4,0,2,5}.
bool RectEmpty(const RECTL& r) { return r.xRight <= r.xLeft || r.yTop <= r.yBottom; }

namespace {

// Takes the larger lower edges and the smaller upper edges. For {0,0,4,4} and {2,2,6,6} that gives
// {2,2,4,4}. When the two do not overlap, the result comes out inverted, and RectEmpty reports it
// as empty.
RECTL Meet(const RECTL& a, const RECTL& b) {
  return RECTL{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
               std::min(a.yTop, b.yTop)};
}

// a minus b: at most four pieces (below, above, left, right).
void CutOut(const RECTL& a, const RECTL& b, Rects& out) {
  RECTL m = Meet(a, b);
  // No overlap means nothing is cut away, so a is kept whole.
  if (RectEmpty(m)) {
    out.push_back(a);
    return;
  }
  // The bands below and above span the full width of a. The left and right pieces are limited to
  // the overlap's height, so the pieces never overlap each other. For a={0,0,10,10} and
  // b={3,3,5,5} the pieces are {0,0,10,3}, {0,5,10,10}, {0,3,3,5} and {5,3,10,5}.
  if (a.yBottom < m.yBottom) out.push_back({a.xLeft, a.yBottom, a.xRight, m.yBottom});
  if (m.yTop < a.yTop) out.push_back({a.xLeft, m.yTop, a.xRight, a.yTop});
  if (a.xLeft < m.xLeft) out.push_back({a.xLeft, m.yBottom, m.xLeft, m.yTop});
  if (m.xRight < a.xRight) out.push_back({m.xRight, m.yBottom, a.xRight, m.yTop});
}

}  // namespace

// Every pair is met, so the result can have up to a.size()*b.size() rectangles. Pieces from
// different pairs are disjoint whenever each input's own rectangles are.
Rects Intersect(const Rects& a, const Rects& b) {
  Rects out;
  for (const auto& x : a)
    for (const auto& y : b) {
      RECTL m = Meet(x, y);
      if (!RectEmpty(m)) out.push_back(m);
    }
  return out;
}

// Each rectangle of b cuts every piece left by the earlier cuts, and each cut can turn one piece
// into as many as four. With b empty, a comes back unchanged.
Rects Subtract(const Rects& a, const Rects& b) {
  Rects cur = a;
  for (const auto& y : b) {
    Rects next;
    for (const auto& x : cur) CutOut(x, y, next);
    cur.swap(next);
  }
  return cur;
}

// Keeps a whole and adds only the parts of b that a does not cover. The result is therefore
// disjoint whenever b's own rectangles are disjoint.
Rects Unite(const Rects& a, const Rects& b) {
  Rects out = a;
  Rects extra = Subtract(b, a);
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

Rects Offset(const Rects& a, LONG dx, LONG dy) {
  Rects out = a;
  for (auto& r : out) {
    r.xLeft += dx;
    r.xRight += dx;
    r.yBottom += dy;
    r.yTop += dy;
  }
  return out;
}

// An empty list gives the all-zero rectangle. Otherwise the box starts from the first rectangle
// and widens to take in every other one.
RECTL BoundingBox(const Rects& a) {
  if (a.empty()) return RECTL{0, 0, 0, 0};
  RECTL b = a[0];
  for (const auto& r : a) {
    b.xLeft = std::min(b.xLeft, r.xLeft);
    b.yBottom = std::min(b.yBottom, r.yBottom);
    b.xRight = std::max(b.xRight, r.xRight);
    b.yTop = std::max(b.yTop, r.yTop);
  }
  return b;
}

// Empty input rectangles are dropped, and the rest are added one at a time, so overlapping input
// becomes disjoint. For {0,0,4,4} then {2,0,6,4}, the result is {0,0,4,4} and {4,0,6,4}. A count
// of zero or less gives an empty list.
Rects Normalised(const RECTL* p, LONG n) {
  Rects out;
  for (LONG i = 0; i < n; ++i) {
    RECTL r = p[i];
    if (RectEmpty(r)) continue;
    out = Unite(out, Rects{r});
  }
  return out;
}

}  // namespace pmgpi

using namespace pmgpi;

namespace {

// Goes by the number of rectangles, not their shape: two rectangles that together form one
// rectangle still report RGN_COMPLEX.
LONG Complexity(const Rects& r) { return r.empty() ? RGN_NULL : r.size() == 1 ? RGN_RECT : RGN_COMPLEX; }

// The PS's clip region, made when a clip rectangle call needs one.
Region* ClipRegionOf(Ps& ps) {
  // If there is no clip region yet, one is made that reaches kFar in every direction, so the first
  // intersect or exclude acts on the whole plane. Its handle is stored in ps.clipRegion.
  if (Region* r = GetRegion(ps.clipRegion)) return r;
  auto r = std::make_unique<Region>();
  r->rects = Rects{{-kFar, -kFar, kFar, kFar}};
  ps.clipRegion = NewRegion(std::move(r));
  return GetRegion(ps.clipRegion);
}

}  // namespace

extern "C" {

// The PS handle is not used. A count of zero makes an empty region.
HRGN APIENTRY GpiCreateRegion(HPS, LONG lCount, PRECTL arclRectangles) {
  if (lCount < 0 || (lCount && !arclRectangles)) return RGN_ERROR;
  auto r = std::make_unique<Region>();
  r->rects = Normalised(arclRectangles, lCount);
  return NewRegion(std::move(r));
}

BOOL APIENTRY GpiDestroyRegion(HPS, HRGN hrgn) { return RemoveRegion(hrgn) ? TRUE : FALSE; }

BOOL APIENTRY GpiSetRegion(HPS, HRGN hrgn, LONG lcount, PRECTL arclRectangles) {
  Region* r = GetRegion(hrgn);
  if (!r || lcount < 0 || (lcount && !arclRectangles)) return FALSE;
  r->rects = Normalised(arclRectangles, lcount);
  return TRUE;
}

// Combining into a region that is also a source works, because the result is built in out before
// d->rects is replaced. With CRGN_COPY, hrgnSrc2 is ignored and need not be valid. XOR joins the
// two one-sided differences.
LONG APIENTRY GpiCombineRegion(HPS, HRGN hrgnDest, HRGN hrgnSrc1, HRGN hrgnSrc2, LONG lMode) {
  Region* d = GetRegion(hrgnDest);
  Region* a = GetRegion(hrgnSrc1);
  Region* b = lMode == CRGN_COPY ? nullptr : GetRegion(hrgnSrc2);
  if (!d || !a || (lMode != CRGN_COPY && !b)) return RGN_ERROR;
  Rects out;
  switch (lMode) {
    case CRGN_OR: out = Unite(a->rects, b->rects); break;
    case CRGN_COPY: out = a->rects; break;
    case CRGN_XOR: out = Unite(Subtract(a->rects, b->rects), Subtract(b->rects, a->rects)); break;
    case CRGN_AND: out = Intersect(a->rects, b->rects); break;
    case CRGN_DIFF: out = Subtract(a->rects, b->rects); break;
    default: return RGN_ERROR;
  }
  d->rects = std::move(out);
  return Complexity(d->rects);
}

BOOL APIENTRY GpiOffsetRegion(HPS, HRGN hrgn, PPOINTL pptlOffset) {
  Region* r = GetRegion(hrgn);
  if (!r || !pptlOffset) return FALSE;
  r->rects = Offset(r->rects, pptlOffset->x, pptlOffset->y);
  return TRUE;
}

// The box is in the region's own coordinates. An empty region gives {0,0,0,0} and RGN_NULL.
LONG APIENTRY GpiQueryRegionBox(HPS, HRGN hrgn, PRECTL prclBound) {
  Region* r = GetRegion(hrgn);
  if (!r || !prclBound) return RGN_ERROR;
  *prclBound = BoundingBox(r->rects);
  return Complexity(r->rects);
}

// ircStart counts from 1; zero is refused. The rectangles are first clipped to prclBound when one
// is given, then sorted with higher yTop first and smaller xLeft first within a row. From 5
// rectangles, ircStart 3 and crc 2 copy sorted[2] and sorted[3], and crcReturned ends at 2. A null
// output array fails only when there is something to copy.
BOOL APIENTRY GpiQueryRegionRects(HPS, HRGN hrgn, PRECTL prclBound, PRGNRECT ctl, PRECTL prclRect) {
  Region* r = GetRegion(hrgn);
  if (!r || !ctl || ctl->ircStart == 0) return FALSE;
  Rects sorted = r->rects;
  if (prclBound) sorted = Intersect(sorted, Rects{*prclBound});
  // Left to right, top to bottom.
  std::sort(sorted.begin(), sorted.end(), [](const RECTL& a, const RECTL& b) {
    return a.yTop != b.yTop ? a.yTop > b.yTop : a.xLeft < b.xLeft;
  });
  ctl->crcReturned = 0;
  for (ULONG i = ctl->ircStart - 1; i < sorted.size() && ctl->crcReturned < ctl->crc; ++i) {
    if (!prclRect) return FALSE;
    prclRect[ctl->crcReturned++] = sorted[i];
  }
  return TRUE;
}

// Left and bottom edges are inside, right and top edges outside: (4,0) is outside {0,0,4,4}.
LONG APIENTRY GpiPtInRegion(HPS, HRGN hrgn, PPOINTL p) {
  Region* r = GetRegion(hrgn);
  if (!r || !p) return PRGN_ERROR;
  for (const auto& x : r->rects)
    if (p->x >= x.xLeft && p->x < x.xRight && p->y >= x.yBottom && p->y < x.yTop) return PRGN_INSIDE;
  return PRGN_OUTSIDE;
}

// Compares the area covered, not the lists, so two lists that split the same area differently are
// equal.
LONG APIENTRY GpiEqualRegion(HPS, HRGN hrgnSrc1, HRGN hrgnSrc2) {
  Region* a = GetRegion(hrgnSrc1);
  Region* b = GetRegion(hrgnSrc2);
  if (!a || !b) return 0;  // EQRGN_ERROR
  bool eq = Subtract(a->rects, b->rects).empty() && Subtract(b->rects, a->rects).empty();
  return eq ? 2 : 1;  // EQRGN_EQUAL : EQRGN_NOTEQUAL
}

// Region coordinates are shifted by the PS origin before each rectangle is filled with the
// foreground colour and mix.
LONG APIENTRY GpiPaintRegion(HPS hps, HRGN hrgn) {
  Ps* ps = GetPs(hps);
  Region* r = GetRegion(hrgn);
  if (!ps || !r) return GPI_ERROR;
  ULONG rgb = ForeRgb(*ps);
  for (const auto& x : r->rects)
    FillRect(*ps, x.xLeft + ps->origin.x, x.yBottom + ps->origin.y, x.xRight + ps->origin.x, x.yTop + ps->origin.y,
             rgb, ps->mix);
  return GPI_OK;
}

// A zero hrgn removes the clip region and returns RGN_RECT. The handle itself is stored, so the
// clip-rectangle calls below change that same region.
LONG APIENTRY GpiSetClipRegion(HPS hps, HRGN hrgn, PHRGN phrgnOld) {
  Ps* ps = GetPs(hps);
  if (!ps || (hrgn && !GetRegion(hrgn))) return RGN_ERROR;
  HRGN old = ps->clipRegion;
  ps->clipRegion = hrgn;
  if (phrgnOld) *phrgnOld = old;
  UpdateClip(*ps);
  return hrgn ? Complexity(GetRegion(hrgn)->rects) : RGN_RECT;
}

HRGN APIENTRY GpiQueryClipRegion(HPS hps) {
  Ps* ps = GetPs(hps);
  return ps ? ps->clipRegion : HRGN_ERROR;
}

LONG APIENTRY GpiIntersectClipRectangle(HPS hps, PRECTL prcl) {
  Ps* ps = GetPs(hps);
  if (!ps || !prcl) return RGN_ERROR;
  Region* r = ClipRegionOf(*ps);
  r->rects = Intersect(r->rects, Rects{*prcl});
  UpdateClip(*ps);
  // ps->clip is the clip that UpdateClip computes, so the result covers whatever else it combines.
  return Complexity(ps->clip);
}

LONG APIENTRY GpiExcludeClipRectangle(HPS hps, PRECTL prcl) {
  Ps* ps = GetPs(hps);
  if (!ps || !prcl) return RGN_ERROR;
  Region* r = ClipRegionOf(*ps);
  r->rects = Subtract(r->rects, Rects{*prcl});
  UpdateClip(*ps);
  return Complexity(ps->clip);
}

LONG APIENTRY GpiQueryClipBox(HPS hps, PRECTL prclBound) {
  Ps* ps = GetPs(hps);
  if (!ps || !prclBound) return RGN_ERROR;
  *prclBound = BoundingBox(Offset(ps->clip, -ps->origin.x, -ps->origin.y));
  return Complexity(ps->clip);
}

}  // extern "C"
