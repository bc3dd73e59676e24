// The one focus window of the running system, kept in the registry.
#include "PmWinInternal.h"
#include "os2layer.h"

namespace pmwin {

namespace {

// A window is told of a focus or activation change directly when it is a
// window of the calling thread and by a post otherwise, so that a focus
// change never waits for a process that is not reading its queue.
void Notify(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (!hwnd) return;
  HMQ hmq = 0;
  Queue* mine = Thread().queue;
  if (LocalProc(hwnd, &hmq) && mine && hmq == mine->hmq)
    CallWindowProc(hwnd, msg, mp1, mp2);
  else
    PostMsg(hwnd, msg, mp1, mp2, false);
}

// The window inside each top-level window of this process that last had the
// focus, which gets it back when its top-level window is activated again.
std::mutex savedMutex;
std::map<HWND, HWND> savedFocus;

}  // namespace

}  // namespace pmwin

using namespace pmwin;

HWND APIENTRY WinQueryFocus(HWND) {
  RegLock lock;
  HWND f = Reg().focus;
  if (f && !LiveRecord(f)) Reg().focus = f = 0;
  return f;
}

BOOL APIENTRY WinSetFocus(HWND, HWND hwndNewFocus) {
  HWND old = 0, now = 0;
  bool ok = true;
  {
    RegLock lock;
    old = Reg().focus;
    if (old && !LiveRecord(old)) old = 0;
    // The desktop (or no window) as the new focus: no window has the focus.
    if (hwndNewFocus && RealHandle(hwndNewFocus) != Reg().desktop) {
      WindowRecord* r = LiveRecord(hwndNewFocus);
      ok = r != nullptr;
      if (ok) now = r->hwnd;
    }
    if (ok) Reg().focus = now;
  }
  if (!ok) SetError(PMERR_INVALID_HWND);
  if (os2layer::TraceOn())
    os2layer::Trace("WinSetFocus", HexField("hwnd", hwndNewFocus) + " " + HexField("previous", old) +
                                       " " + os2layer::TraceNum("ok", ok));
  if (ok && old != now) {
    // The platform's order: the old focus loses it, the old top-level window
    // is deactivated, the new one activated, the new focus gains it.
    HWND oldTop = TopLevelOf(old), newTop = TopLevelOf(now);
    if (now && newTop) {
      std::lock_guard<std::mutex> g(savedMutex);
      savedFocus[newTop] = now;
    }
    Notify(old, WM_SETFOCUS, MPFROMHWND(now), MPFROMLONG(FALSE));
    if (oldTop != newTop) {
      Notify(oldTop, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(oldTop));
      Notify(newTop, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(newTop));
    }
    Notify(now, WM_SETFOCUS, MPFROMHWND(old), MPFROMLONG(TRUE));
  }
  return ok ? TRUE : FALSE;
}

HWND APIENTRY WinQueryActiveWindow(HWND) { return TopLevelOf(WinQueryFocus(HWND_DESKTOP)); }

BOOL APIENTRY WinSetActiveWindow(HWND, HWND hwnd) {
  if (!WinIsWindow(0, hwnd)) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  HWND top = TopLevelOf(hwnd);
  if (!top) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (WinQueryActiveWindow(HWND_DESKTOP) == top) return TRUE;
  HWND target = top;
  {
    std::lock_guard<std::mutex> g(savedMutex);
    auto it = savedFocus.find(top);
    if (it != savedFocus.end()) target = it->second;
  }
  if (target != top && (TopLevelOf(target) != top || !ReceivesInput(target))) target = top;
  return WinSetFocus(HWND_DESKTOP, target);
}
