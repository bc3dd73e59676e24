// Painting: each window of this process keeps an update region (window
// coordinates, already cut to the part of it that can be seen); the message
// loop makes WM_PAINT for a window with one when its queue is otherwise
// empty, parents before their children. The visible part of a window is its
// rectangle inside every ancestor, minus the siblings above it and above
// each ancestor, minus its children with WS_CLIPCHILDREN. Top-level windows
// do not clip each other: each has a backing surface of its own.
#include <algorithm>
#include <cstring>

#include "PmWinInternal.h"

namespace pmwin {

namespace {

// Whether a window of this process has its painting switched off.
bool UpdateOff(HWND hwnd) {
  std::lock_guard<std::mutex> g(Proc().mutex);
  auto it = Proc().windows.find(hwnd);
  return it != Proc().windows.end() && it->second.updateOff;
}

// A rectangle of a child in its parent's coordinates.
RECTL RectOf(const reg::Window& w) { return RECTL{w.x, w.y, w.x + w.cx, w.y + w.cy}; }

// The visible part of a window in its own coordinates; empty when it is
// hidden or not on the desktop. The windows that decide it are read in one
// registry operation, so the region matches one state of the tree.
Region VisibleRegion(HWND hwnd, bool clipChildren) {
  reg::VisibleStack stack;
  if (!reg::Stack(hwnd, clipChildren, stack) || stack.chain.empty() || !stack.onDesktop) return {};
  for (const reg::Stacked& s : stack.chain)
    if (!(s.w.style & WS_VISIBLE) || UpdateOff(s.w.hwnd)) return {};
  const reg::Window& self = stack.chain.front().w;
  Region vis(RectOffset(CoverOf(stack.chain.front()), -self.x, -self.y));
  if (clipChildren && (self.style & WS_CLIPCHILDREN)) {
    for (const reg::Stacked& c : stack.children) vis.Subtract(CoverOf(c));
  }
  // Walk up: in each step the region is in the coordinates of chain[i].
  LONG dx = 0, dy = 0;  // chain[i]'s origin in the window's coordinates
  for (size_t i = 0; i + 1 < stack.chain.size() && !vis.empty(); ++i) {
    const reg::Window& cur = stack.chain[i].w;
    const reg::Window& parent = stack.chain[i + 1].w;
    // The parent's rectangle and the siblings above cur, in the window's coordinates.
    LONG px = dx - cur.x, py = dy - cur.y;  // parent's origin
    vis.Intersect(RECTL{px, py, px + parent.cx, py + parent.cy});
    for (const reg::Stacked& s : stack.above[i]) vis.Subtract(RectOffset(CoverOf(s), px, py));
    dx = px;
    dy = py;
  }
  return vis;
}

// Adds to the update region of a window of this process (others ignore it).
void AddUpdate(HWND hwnd, const Region& part) {
  if (part.empty()) return;
  std::lock_guard<std::mutex> g(Proc().mutex);
  auto it = Proc().windows.find(hwnd);
  if (it != Proc().windows.end()) it->second.update.Add(part);
}

void Invalidate(HWND hwnd, const RECTL* rect, bool includeDescendants) {
  reg::Window w;
  if (!reg::Get(hwnd, w)) return;
  RECTL whole{0, 0, w.cx, w.cy};
  RECTL r = rect ? RectAnd(*rect, whole) : whole;
  if (RectEmpty(r)) return;
  Region part = VisibleRegion(w.hwnd, true);
  part.Intersect(r);
  AddUpdate(w.hwnd, part);
  if (!includeDescendants && (w.style & WS_CLIPCHILDREN)) return;
  for (HWND k : reg::Children(w.hwnd)) {
    reg::Window c;
    if (!reg::Get(k, c) || !(c.style & WS_VISIBLE)) continue;
    RECTL inChild = RectOffset(r, -c.x, -c.y);
    Invalidate(c.hwnd, &inChild, includeDescendants);
  }
}

void Validate(HWND hwnd, const RECTL* rect, bool includeDescendants) {
  {
    std::lock_guard<std::mutex> g(Proc().mutex);
    auto it = Proc().windows.find(hwnd);
    if (it == Proc().windows.end()) return;
    if (rect)
      it->second.update.Subtract(*rect);
    else
      it->second.update = Region();
  }
  if (!includeDescendants) return;
  for (HWND k : reg::Children(hwnd)) {
    reg::Window c;
    if (!reg::Get(k, c)) continue;
    if (rect) {
      RECTL inChild = RectOffset(*rect, -c.x, -c.y);
      Validate(c.hwnd, &inChild, true);
    } else {
      Validate(c.hwnd, nullptr, true);
    }
  }
}

int Depth(HWND hwnd) {
  std::vector<reg::Window> chain;
  reg::Ancestors(hwnd, chain);
  return static_cast<int>(chain.size());
}

// Windows of a queue (or, with root, of root's subtree) that need painting,
// parents first.
std::vector<HWND> NeedingPaint(HMQ hmq) {
  std::vector<HWND> out;
  {
    std::lock_guard<std::mutex> g(Proc().mutex);
    for (auto& [h, w] : Proc().windows)
      if (w.hmq == hmq && !w.update.empty() && !w.destroying) out.push_back(h);
  }
  if (out.size() > 1) {
    std::vector<std::pair<int, HWND>> ranked;
    for (HWND h : out) ranked.emplace_back(Depth(h), h);
    std::sort(ranked.begin(), ranked.end());
    for (size_t i = 0; i < ranked.size(); ++i) out[i] = ranked[i].second;
  }
  return out;
}

bool NeedsPaint(HWND hwnd) {
  std::lock_guard<std::mutex> g(Proc().mutex);
  auto it = Proc().windows.find(hwnd);
  return it != Proc().windows.end() && !it->second.update.empty();
}

}  // namespace

Region UpdateRegionOf(HWND hwnd) {
  std::lock_guard<std::mutex> g(Proc().mutex);
  auto it = Proc().windows.find(hwnd);
  return it == Proc().windows.end() ? Region() : it->second.update;
}

Region VisibleRegionOf(HWND hwnd, bool clipChildren) { return VisibleRegion(hwnd, clipChildren); }

void Repaint(const reg::Window& before, const reg::Window& after, bool visibleBefore, bool visibleAfter) {
  if (!visibleBefore && !visibleAfter) return;
  bool sized = before.cx != after.cx || before.cy != after.cy;
  if (after.parent == reg::Desktop()) {
    // A top-level window paints into its own surface: only what it shows changes.
    if (visibleAfter && (!visibleBefore || sized)) Invalidate(after.hwnd, nullptr, true);
    return;
  }
  // A child: what it covered and what it covers now, in the parent, with
  // everything above and below.
  // (A change of z-order alone also lands here: the siblings it now covers
  // or uncovers are repainted.)
  if (visibleBefore) {
    RECTL old = RectOf(before);
    Invalidate(before.parent, &old, true);
  }
  if (visibleAfter) {
    RECTL now = RectOf(after);
    Invalidate(after.parent, &now, true);
  }
}

void DropPaintState(HWND hwnd) {
  std::lock_guard<std::mutex> g(Proc().mutex);
  auto it = Proc().windows.find(hwnd);
  if (it != Proc().windows.end()) it->second.update = Region();
}

bool PaintMessage(Queue& q, PQMSG out, HWND filter, ULONG first, ULONG last) {
  if (first || last) {
    if (WM_PAINT < first || WM_PAINT > last) return false;
  }
  for (HWND h : NeedingPaint(q.hmq)) {
    if (filter && h != filter) continue;
    if (out) *out = QMSG{h, WM_PAINT, nullptr, nullptr, 0, {0, 0}, 0};
    return true;
  }
  return false;
}

}  // namespace pmwin

using namespace pmwin;

BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeDescendants) {
  if (!reg::IsLive(hwnd)) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  Invalidate(reg::Real(hwnd), prcl, fIncludeDescendants != FALSE);
  return TRUE;
}

BOOL APIENTRY WinValidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeDescendants) {
  if (!reg::IsLive(hwnd)) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  Validate(reg::Real(hwnd), prcl, fIncludeDescendants != FALSE);
  return TRUE;
}

BOOL APIENTRY WinQueryUpdateRect(HWND hwnd, PRECTL prcl) {
  if (!reg::IsLive(hwnd)) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  Region u = UpdateRegionOf(reg::Real(hwnd));
  if (prcl) *prcl = u.Bounds();
  return u.empty() ? FALSE : TRUE;
}

BOOL APIENTRY WinEnableWindowUpdate(HWND hwnd, BOOL fEnable) {
  hwnd = reg::Real(hwnd);
  {
    std::lock_guard<std::mutex> g(Proc().mutex);
    LocalWindow* w = OwnWindow(hwnd);
    if (!w) return FALSE;
    if (w->updateOff == !fEnable) return TRUE;
    w->updateOff = !fEnable;
  }
  if (fEnable) {
    Invalidate(hwnd, nullptr, true);
  } else {
    // What was waiting to be painted is painted whole when painting is on again.
    Validate(hwnd, nullptr, true);
  }
  return TRUE;
}

BOOL APIENTRY WinUpdateWindow(HWND hwnd) {
  if (!reg::IsLive(hwnd)) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  // The window first, then its descendants, each painted at once.
  bool painted = false;
  for (const auto& e : reg::Subtree(reg::Real(hwnd))) {
    if (!NeedsPaint(e.w.hwnd)) continue;
    HMQ hmq = 0;
    Queue* mine = Thread().queue;
    if (LocalProc(e.w.hwnd, &hmq) && mine && hmq == mine->hmq) {
      CallWindowProc(e.w.hwnd, WM_PAINT, nullptr, nullptr);
      painted = true;
    }
  }
  // And on the screen at once, as the caller may read no message for a while.
  if (painted) PresentDrawn(TopLevelOf(hwnd));
  return TRUE;
}
