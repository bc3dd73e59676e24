// Window geometry: positions relative to the parent with the origin at the
// lower-left corner, z-order among siblings, visibility, enabling and the
// one active window of the running system. The registry holds all of it, so
// other processes' queries (hit testing by the input script, snapshots) see
// the same tree.
#include <cstring>

#include "controls/ControlClasses.h"
#include "PmWinInternal.h"
#include "os2layer.h"

namespace pmwin {

namespace {

LONG ScreenCx() { return WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN); }
LONG ScreenCy() { return WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN); }

// The window and all its ancestors have WS_VISIBLE, and the chain ends at
// the desktop (object windows are never visible).
bool ChainVisible(const std::vector<reg::Window>& chain) {
  // chain.back() is the outermost ancestor, so an empty chain or one that ends below an object
  // window or an unattached parent counts as hidden even when every style bit says visible.
  if (chain.empty() || chain.back().parent != reg::Desktop()) return false;
  for (auto& w : chain)
    if (!(w.style & WS_VISIBLE)) return false;
  return true;
}

bool Visible(HWND hwnd) {
  std::vector<reg::Window> chain;
  // A handle the registry cannot resolve yields no chain and so reads as not visible.
  return reg::Ancestors(hwnd, chain) && ChainVisible(chain);
}

bool IsFrame(const reg::Window& w) { return std::strcmp(w.cls, "#1") == 0; }

// Looks only in this process's own window table under its mutex; a window of another process gives
// 0, so it never gets WM_MOVE from the check below.
ULONG ClassStyleOf(HWND hwnd) {
  std::lock_guard<std::mutex> g(Proc().mutex);
  auto it = Proc().windows.find(hwnd);
  return it == Proc().windows.end() ? 0 : it->second.classStyle;
}

bool OnCallersThread(HWND hwnd) {
  HMQ hmq = 0;
  Queue* mine = Thread().queue;
  // True only when the window procedure lives in this process and its queue is the calling
  // thread's queue; otherwise callers must post.
  return LocalProc(hwnd, &hmq) && mine && hmq == mine->hmq;
}

// Half-open bounds in parent coordinates: a window at x 10 with cx 20 holds x 10 to 29. CoverOf
// makes a closed drop-down cover only its field.
bool Contains(const reg::Window& w, POINTL p) {
  RECTL r = CoverOf(w);
  return p.x >= r.xLeft && p.x < r.xRight && p.y >= r.yBottom && p.y < r.yTop;
}

}  // namespace

namespace {
bool IsDropDown(const reg::Window& w) {
  return std::strcmp(w.cls, "#2") == 0 && (w.style & (CBS_DROPDOWN | CBS_DROPDOWNLIST));
}
RECTL Cover(const reg::Window& w, bool listShown) {
  RECTL r{w.x, w.y, w.x + w.cx, w.y + w.cy};
  // With its list hidden, a drop-down covers only the top field rows: y 0, cy 100 and a field of
  // 20 give yBottom 80; max keeps a window shorter than the field at its own bottom.
  if (IsDropDown(w) && !listShown) r.yBottom = std::max(r.yBottom, r.yTop - controls::ComboFieldHeight());
  return r;
}
}  // namespace

// Scans the children for the list (CBID_LIST) and counts it as shown only while it has WS_VISIBLE.
RECTL CoverOf(const reg::Window& w) {
  bool listShown = false;
  if (IsDropDown(w)) {
    for (HWND k : reg::Children(w.hwnd)) {
      reg::Window c;
      if (reg::Get(k, c) && c.id == CBID_LIST && (c.style & WS_VISIBLE)) listShown = true;
    }
  }
  return Cover(w, listShown);
}

// The stacked entry already carries whether the list is shown, so no child scan is made here.
RECTL CoverOf(const reg::Stacked& s) { return Cover(s.w, s.listShown); }

void Notify(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (!hwnd) return;
  // A direct call on the owner's own thread, a post anywhere else, so the caller never waits on
  // another queue.
  if (OnCallersThread(hwnd))
    CallWindowProc(hwnd, msg, mp1, mp2);
  else
    PostMsg(hwnd, msg, mp1, mp2, false);
}

// Sums each x and y along the chain, the window included: a child at (5,7) in a frame at (100,200)
// has its origin at (105,207); the desktop is (0,0).
bool DesktopOrigin(HWND hwnd, POINTL& out) {
  out = {0, 0};
  HWND real = reg::Real(hwnd);
  if (real == reg::Desktop()) return true;
  std::vector<reg::Window> chain;
  if (!reg::Ancestors(real, chain)) return false;
  for (auto& w : chain) {
    out.x += w.x;
    out.y += w.y;
  }
  return true;
}

// Activation always goes to the top-level window, the child of the desktop; a window under an
// object window or one that cannot be resolved fails.
bool Activate(HWND hwnd, bool again) {
  std::vector<reg::Window> chain;
  if (!reg::Ancestors(hwnd, chain) || chain.empty() || chain.back().parent != reg::Desktop()) return false;
  HWND top = chain.back().hwnd;
  HWND old = 0;
  if (!reg::SetActive(top, &old, again)) return false;
  // Already active: only a repeated request (again) raises it and posts WM_NULL to it; no
  // WM_ACTIVATE is sent.
  if (old == top) {
    if (again) {
      reg::Restack(top, HWND_TOP);
      PostMsg(top, WM_NULL, nullptr, nullptr, false);
    }
    return true;
  }
  reg::Restack(top, HWND_TOP);
  // The old window hears of its loss before the new one hears of its gain; each gets its own
  // handle in mp2.
  if (old) Notify(old, WM_ACTIVATE, MPFROMLONG(FALSE), MPFROMHWND(old));
  Notify(top, WM_ACTIVATE, MPFROMLONG(TRUE), MPFROMHWND(top));
  return true;
}

}  // namespace pmwin

using namespace pmwin;

BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  reg::Window before;
  // A registry entry with pid 0 is refused like an unknown handle; the real handle replaces the
  // one given for every later step.
  if (!reg::Get(hwnd, before) || before.pid == 0) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  hwnd = before.hwnd;
  bool wasVisible = Visible(hwnd);
  // Parts that fl does not change keep their current values, so a move alone keeps the size.
  SWP swp{fl, cy, cx, y, x, hwndInsertBehind, hwnd, 0, 0};
  if (!(fl & SWP_SIZE)) {
    swp.cx = before.cx;
    swp.cy = before.cy;
  }
  if (!(fl & SWP_MOVE)) {
    swp.x = before.x;
    swp.y = before.y;
  }
  // The window may adjust a move or a size before it happens (a pointer to
  // the SWP: only a window of this thread can be asked).
  if ((fl & (SWP_MOVE | SWP_SIZE)) && !(fl & SWP_NOADJUST) && OnCallersThread(hwnd)) {
    CallWindowProc(hwnd, WM_ADJUSTWINDOWPOS, MPFROMP(&swp), nullptr);
    // The window may rewrite the flags as well as the SWP; everything below uses the adjusted
    // flags.
    fl = swp.fl;
  }
  if (swp.cx < 0) swp.cx = 0;
  if (swp.cy < 0) swp.cy = 0;
  // Showing means SWP_SHOW or SWP_RESTORE on a window that is not yet WS_VISIBLE; only then can a
  // frame be centred.
  bool showing = (fl & (SWP_SHOW | SWP_RESTORE)) && !(before.style & WS_VISIBLE);
  // A frame never placed is centred on its parent when it is first shown.
  if (IsFrame(before) && reg::IsOwnPid(before.pid)) {
    if (FrameWantsCentring(hwnd, fl, showing)) {
      RECTL parent{};
      WinQueryWindowRect(before.parent, &parent);
      // Example: a parent 800 wide and a frame 400 wide give x 200.
      swp.x = (parent.xRight - swp.cx) / 2;
      swp.y = (parent.yTop - swp.cy) / 2;
    }
  }
  reg::SetPos(hwnd, swp.x, swp.y, swp.cx, swp.cy);
  if (fl & SWP_ZORDER) reg::Restack(hwnd, swp.hwndInsertBehind);
  // Headless, a minimised window is hidden until it is restored.
  if (fl & SWP_MINIMIZE)
    reg::SetStyle(hwnd, WS_VISIBLE | WS_MINIMIZED, WS_MINIMIZED);
  else if (fl & SWP_RESTORE)
    reg::SetStyle(hwnd, WS_VISIBLE | WS_MINIMIZED, WS_VISIBLE);
  // Explicit show and hide run after minimise and restore, so they decide the final visibility.
  if (fl & SWP_SHOW) reg::SetStyle(hwnd, WS_VISIBLE, WS_VISIBLE);
  if (fl & SWP_HIDE) reg::SetStyle(hwnd, WS_VISIBLE, 0);
  reg::Window after;
  if (!reg::Get(hwnd, after)) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  bool isVisible = Visible(hwnd);
  if (!(fl & SWP_NOREDRAW)) Repaint(before, after, wasVisible, isVisible);

  if (after.cx != before.cx || after.cy != before.cy)
    Notify(hwnd, WM_SIZE, MPFROM2SHORT(before.cx, before.cy), MPFROM2SHORT(after.cx, after.cy));
  if ((after.x != before.x || after.y != before.y) && (ClassStyleOf(hwnd) & CS_MOVENOTIFY))
    Notify(hwnd, WM_MOVE, nullptr, nullptr);
  // WM_SHOW and the trace follow a change of the window's own style bit, not of the chain's
  // visibility.
  if ((after.style ^ before.style) & WS_VISIBLE) {
    Notify(hwnd, WM_SHOW, MPFROMLONG((after.style & WS_VISIBLE) ? TRUE : FALSE), nullptr);
    TraceVisibleChange("WinShowWindow", hwnd, os2layer::TraceNum("visible", (after.style & WS_VISIBLE) != 0), true);
    if ((after.style & WS_VISIBLE) && after.parent == reg::Desktop() && reg::IsOwnPid(after.pid)) TopLevelShown();
  }
  // Activation needs the whole chain visible after the change.
  if ((fl & SWP_ACTIVATE) && isVisible) Activate(hwnd);
  if ((fl & (SWP_HIDE | SWP_MINIMIZE | SWP_DEACTIVATE)) && reg::Active() == hwnd) {
    HWND old = 0;
    // The active window is cleared rather than passed to another window.
    reg::SetActive(0, &old);
    Notify(hwnd, WM_ACTIVATE, MPFROMLONG(FALSE), MPFROMHWND(hwnd));
  }
  // Runs last, after activation is settled, so the focus moves away from a window that was just
  // hidden.
  if ((before.style & WS_VISIBLE) && !(after.style & WS_VISIBLE)) FocusLeaves(hwnd);
  return TRUE;
}

BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp) {
  reg::Window w;
  if (!pswp || !reg::Get(hwnd, w)) {
    SetError(pswp ? PMERR_INVALID_HWND : PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  std::memset(pswp, 0, sizeof *pswp);
  pswp->x = w.x;
  pswp->y = w.y;
  pswp->cx = w.cx;
  pswp->cy = w.cy;
  pswp->hwnd = w.hwnd;
  // Only show or hide and minimise are reported in fl.
  pswp->fl = ((w.style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE) | ((w.style & WS_MINIMIZED) ? SWP_MINIMIZE : 0);
  HWND above = WinQueryWindow(w.hwnd, QW_PREV);
  // The previous sibling is the window above; with none, the window is first and HWND_TOP is
  // reported.
  pswp->hwndInsertBehind = above ? above : HWND_TOP;
  return TRUE;
}

BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prcl) {
  if (!prcl) {
    SetError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  *prcl = RECTL{0, 0, 0, 0};
  // The desktop reports the screen size; any other window reports only its own size at origin
  // (0,0).
  if (reg::Real(hwnd) == reg::Desktop()) {
    prcl->xRight = ScreenCx();
    prcl->yTop = ScreenCy();
    return TRUE;
  }
  reg::Window w;
  if (!reg::Get(hwnd, w)) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  prcl->xRight = w.cx;
  prcl->yTop = w.cy;
  return TRUE;
}

BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt) {
  POINTL from, to;
  if (!DesktopOrigin(hwndFrom, from) || !DesktopOrigin(hwndTo, to)) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (cwpt < 0 || (cwpt > 0 && !prgptl)) {
    SetError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  // Example: origins (105,207) and (100,200) shift a point (1,1) to (6,8).
  for (LONG i = 0; i < cwpt; ++i) {
    prgptl[i].x += from.x - to.x;
    prgptl[i].y += from.y - to.y;
  }
  return TRUE;
}

HWND APIENTRY WinWindowFromPoint(HWND hwndParent, PPOINTL pptl, BOOL fChildren) {
  if (!pptl) {
    SetError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  RECTL r;
  if (!WinQueryWindowRect(hwndParent, &r)) return 0;
  POINTL p = *pptl;
  if (p.x < 0 || p.y < 0 || p.x >= r.xRight || p.y >= r.yTop) return 0;
  HWND at = reg::Real(hwndParent);
  // Each pass takes the first visible child, in Children order, that contains the point, moves the
  // point into that child's coordinates and descends. With no such child the deepest window found,
  // perhaps the parent itself, is returned.
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (HWND k : reg::Children(at)) {
      reg::Window c;
      if (!reg::Get(k, c) || !(c.style & WS_VISIBLE) || !Contains(c, p)) continue;
      at = c.hwnd;
      p.x -= c.x;
      p.y -= c.y;
      deeper = fChildren != FALSE;
      if (!deeper) return at;
      break;
    }
  }
  return at;
}

BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow) {
  return WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable) {
  ULONG old = 0;
  if (!reg::SetStyle(hwnd, WS_DISABLED, fEnable ? 0 : WS_DISABLED, &old)) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  bool was = !(old & WS_DISABLED);
  // WM_ENABLE, repaint and trace follow only an actual change; disabling also moves the focus out
  // of the window and its descendants.
  if (was != (fEnable != FALSE)) {
    HWND real = reg::Real(hwnd);
    Notify(real, WM_ENABLE, MPFROMLONG(fEnable ? TRUE : FALSE), nullptr);
    WinInvalidateRect(real, nullptr, TRUE);
    TraceVisibleChange("WinEnableWindow", real, os2layer::TraceNum("enabled", fEnable != FALSE));
    if (!fEnable) FocusLeaves(real);
  }
  return TRUE;
}

BOOL APIENTRY WinIsWindowVisible(HWND hwnd) {
  // The desktop always counts as visible.
  if (reg::Real(hwnd) == reg::Desktop()) return TRUE;
  return Visible(hwnd) ? TRUE : FALSE;
}

BOOL APIENTRY WinIsWindowEnabled(HWND hwnd) {
  reg::Window w;
  if (!reg::Get(hwnd, w)) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  return (w.style & WS_DISABLED) ? FALSE : TRUE;
}

HWND APIENTRY WinQueryActiveWindow(HWND) { return reg::Active(); }

BOOL APIENTRY WinSetActiveWindow(HWND, HWND hwnd) {
  // Every failure of Activate, including a window not under the desktop, is reported as an invalid
  // handle.
  if (Activate(hwnd)) return TRUE;
  SetError(PMERR_INVALID_HWND);
  return FALSE;
}
