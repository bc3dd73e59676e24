// The one focus window of the running system, kept in the registry.
#include "PmWinInternal.h"
#include "os2layer.h"

namespace pmwin {

namespace {

// WM_SETFOCUS to a window that gains or loses the focus: called directly for
// a window of the calling thread, posted to any other, so that a focus
// change never waits for a process that is not reading its queue.
void NotifyFocus(HWND hwnd, HWND other, bool gaining) {
  if (!hwnd) return;
  MPARAM mp1 = MPFROMHWND(other);
  MPARAM mp2 = MPFROMLONG(gaining ? TRUE : FALSE);
  HMQ hmq = 0;
  Queue* mine = Thread().queue;
  if (LocalProc(hwnd, &hmq) && mine && hmq == mine->hmq)
    CallWindowProc(hwnd, WM_SETFOCUS, mp1, mp2);
  else
    PostMsg(hwnd, WM_SETFOCUS, mp1, mp2, false);
}

}  // namespace

bool Within(HWND hwnd, HWND ancestor) {
  for (int guard = 0; hwnd && guard < 256; ++guard) {
    if (hwnd == ancestor) return true;
    HWND p = WinQueryWindow(hwnd, QW_PARENT);
    if (p == hwnd) break;
    hwnd = p;
  }
  return false;
}

void FocusLeaves(HWND hwnd) {
  HWND focus = reg::Focus();
  if (!focus || !Within(focus, hwnd)) return;
  // A control's frame gives the focus to its first tab stop (else its
  // default button, else keeps it itself) while it still takes input; a
  // frame (or a control whose frame went too) hands it to its owner, else
  // nobody has it. Keys then reach a frame's dialog keys, never a window
  // nobody sees.
  HWND top = TopLevelOf(hwnd);
  HWND to = 0;
  if (top && top != hwnd && ReceivesInput(top)) {
    HWND first = FirstFocus(top);
    to = first && !Within(first, hwnd) ? first : top;
  }
  HWND w = top;
  for (int guard = 0; !to && w && guard < 16; ++guard) {
    HWND owner = WinQueryWindow(w, QW_OWNER);
    if (!owner || Within(owner, hwnd)) break;
    if (ReceivesInput(owner)) to = owner;
    w = TopLevelOf(owner);
  }
  ChangeFocus(to, false);
}

bool ChangeFocus(HWND hwndNewFocus, bool trace) {
  HWND old = 0, now = 0;
  // The desktop (or no window) as the new focus: no window has the focus.
  if (hwndNewFocus && reg::Real(hwndNewFocus) != reg::Desktop()) now = hwndNewFocus;
  bool ok = reg::SetFocus(now, &old);
  if (!ok) {
    now = 0;
    SetError(PMERR_INVALID_HWND);
  }
  if (trace && os2layer::TraceOn())
    os2layer::Trace("WinSetFocus", HexField("hwnd", hwndNewFocus) + " " + HexField("previous", old) +
                                       " " + os2layer::TraceNum("ok", ok));
  if (ok && old != now) {
    // The focus window's top-level window becomes the active one.
    if (now) Activate(now);
    NotifyFocus(old, now, false);
    NotifyFocus(now, old, true);
  } else if (ok && now && !LocalProc(now)) {
    // Another process gives a window the focus it has already (a launcher
    // hands a request to a running viewer): whatever the screen shows in
    // front of it by now, it comes to the front with the keyboard.
    Activate(now, true);
  }
  return ok;
}

}  // namespace pmwin

using namespace pmwin;

HWND APIENTRY WinQueryFocus(HWND) { return reg::Focus(); }

BOOL APIENTRY WinSetFocus(HWND, HWND hwndNewFocus) {
  return ChangeFocus(hwndNewFocus, true) ? TRUE : FALSE;
}
