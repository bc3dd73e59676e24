// Inside the window manager only: a region as a list of rectangles that do
// not overlap (exclusive at right and top), enough for update regions and
// the visible part of a window.
#ifndef PMWIN_REGION_H
#define PMWIN_REGION_H

#include <vector>

#include "os2def.h"

namespace pmwin {

inline bool RectEmpty(const RECTL& r) { return r.xRight <= r.xLeft || r.yTop <= r.yBottom; }

inline RECTL RectAnd(const RECTL& a, const RECTL& b) {
  RECTL r{a.xLeft > b.xLeft ? a.xLeft : b.xLeft, a.yBottom > b.yBottom ? a.yBottom : b.yBottom,
          a.xRight < b.xRight ? a.xRight : b.xRight, a.yTop < b.yTop ? a.yTop : b.yTop};
  return RectEmpty(r) ? RECTL{0, 0, 0, 0} : r;
}

// The smallest rectangle holding both (non-empty) rectangles.
inline RECTL RectUnion(const RECTL& a, const RECTL& b) {
  return RECTL{a.xLeft < b.xLeft ? a.xLeft : b.xLeft, a.yBottom < b.yBottom ? a.yBottom : b.yBottom,
               a.xRight > b.xRight ? a.xRight : b.xRight, a.yTop > b.yTop ? a.yTop : b.yTop};
}
inline RECTL RectOffset(const RECTL& r, LONG dx, LONG dy) {
  return RECTL{r.xLeft + dx, r.yBottom + dy, r.xRight + dx, r.yTop + dy};
}

class Region {
 public:
  Region() = default;
  explicit Region(const RECTL& r) {
    if (!RectEmpty(r)) rects_.push_back(r);
  }
  bool empty() const { return rects_.empty(); }
  const std::vector<RECTL>& rects() const { return rects_; }

  void Subtract(const RECTL& cut) {
    if (RectEmpty(cut)) return;
    std::vector<RECTL> out;
    for (const RECTL& a : rects_) SubtractInto(a, cut, out);
    rects_.swap(out);
  }
  void Add(const RECTL& r) {
    if (RectEmpty(r)) return;
    std::vector<RECTL> pieces{r};
    for (const RECTL& e : rects_) {
      std::vector<RECTL> next;
      for (const RECTL& p : pieces) SubtractInto(p, e, next);
      pieces.swap(next);
      if (pieces.empty()) return;
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
  }
  void Add(const Region& other) {
    for (const RECTL& r : other.rects_) Add(r);
  }
  void Subtract(const Region& other) {
    for (const RECTL& r : other.rects_) Subtract(r);
  }
  void Intersect(const RECTL& clip) {
    std::vector<RECTL> out;
    for (const RECTL& a : rects_) {
      RECTL r = RectAnd(a, clip);
      if (!RectEmpty(r)) out.push_back(r);
    }
    rects_.swap(out);
  }
  void Intersect(const Region& other) {
    Region out;
    for (const RECTL& a : other.rects_) {
      Region part = *this;
      part.Intersect(a);
      out.rects_.insert(out.rects_.end(), part.rects_.begin(), part.rects_.end());
    }
    rects_.swap(out.rects_);
  }
  void Offset(LONG dx, LONG dy) {
    for (RECTL& r : rects_) r = RectOffset(r, dx, dy);
  }
  RECTL Bounds() const {
    if (rects_.empty()) return RECTL{0, 0, 0, 0};
    RECTL b = rects_[0];
    for (const RECTL& r : rects_) {
      if (r.xLeft < b.xLeft) b.xLeft = r.xLeft;
      if (r.yBottom < b.yBottom) b.yBottom = r.yBottom;
      if (r.xRight > b.xRight) b.xRight = r.xRight;
      if (r.yTop > b.yTop) b.yTop = r.yTop;
    }
    return b;
  }

 private:
  // a minus cut, as up to four rectangles: the bands below and above the
  // cut across a's width, then the parts left and right of it.
  static void SubtractInto(const RECTL& a, const RECTL& cut, std::vector<RECTL>& out) {
    RECTL i = RectAnd(a, cut);
    if (RectEmpty(i)) {
      out.push_back(a);
      return;
    }
    if (a.yBottom < i.yBottom) out.push_back({a.xLeft, a.yBottom, a.xRight, i.yBottom});
    if (i.yTop < a.yTop) out.push_back({a.xLeft, i.yTop, a.xRight, a.yTop});
    if (a.xLeft < i.xLeft) out.push_back({a.xLeft, i.yBottom, i.xLeft, i.yTop});
    if (i.xRight < a.xRight) out.push_back({i.xRight, i.yBottom, a.xRight, i.yTop});
  }

  std::vector<RECTL> rects_;
};

}  // namespace pmwin

#endif
