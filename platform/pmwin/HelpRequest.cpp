// The help request: the F1 key becomes WM_HELP to the focus window, and
// WM_HELP that windows leave to WinDefWindowProc climbs to the frame, which
// raises the help hooks of its queue with the mode, topic and subtopic it
// works out from where the focus is.
#include <cstring>

#include "PmWinInternal.h"

namespace pmwin {

namespace {

HWND Desktop() { return WinQueryDesktopWindow(0, 0); }

bool IsFrame(HWND hwnd) {
  char cls[8] = "";
  WinQueryClassName(hwnd, sizeof cls, cls);
  return std::strcmp(cls, "#1") == 0;
}

USHORT Id(HWND hwnd) { return WinQueryWindowUShort(hwnd, QWS_ID); }

// The hook's arguments for a help request that reaches `frame` in the
// platform's form (mp1 the command, mp2 where it came from): the focus
// window's control (the window right inside the frame or its client) as
// topic and the focus window as subtopic when it lies deeper; the frame
// itself, in frame mode, when the focus is on the frame, its client or
// outside it.
void FromFocus(HWND frame, ULONG& mode, ULONG& topic, ULONG& subtopic) {
  mode = HLPM_FRAME;
  topic = Id(frame);
  subtopic = 0xFFFF;
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  HWND client = WinWindowFromID(frame, FID_CLIENT);
  if (!focus || focus == frame || focus == client || !Within(focus, frame)) return;
  HWND control = focus;
  for (int guard = 0; guard < 64; ++guard) {
    HWND parent = WinQueryWindow(control, QW_PARENT);
    if (!parent || parent == frame || parent == client) break;
    control = parent;
  }
  mode = HLPM_WINDOW;
  topic = Id(control);
  if (control != focus) subtopic = Id(focus);
}

// WM_HELP that windows left climbs owners, else parents; the bound stops
// owners that form a ring.
thread_local int helpDepth = 0;

}  // namespace

bool HelpKey(MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  if (!(fs & KC_VIRTUALKEY) || SHORT2FROMMP(mp2) != VK_F1) return false;
  if (fs & (KC_KEYUP | KC_SHIFT | KC_CTRL | KC_ALT)) return false;
  // A button held on a control that took the pointer, or a drag: a plain key.
  if (WinQueryCapture(HWND_DESKTOP)) return false;
  HWND to = WinQueryFocus(HWND_DESKTOP);
  if (!to) to = WinQueryActiveWindow(HWND_DESKTOP);
  if (!to) return false;
  WinSendMsg(to, WM_HELP, MPFROMSHORT(0), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
  return true;
}

MRESULT DefHelp(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  HWND desktop = Desktop();
  HWND object = WinQueryObjectWindow(desktop);
  if (!IsFrame(hwnd) && helpDepth < 16) {
    HWND next = WinQueryWindow(hwnd, QW_OWNER);
    if (!next) next = WinQueryWindow(hwnd, QW_PARENT);
    if (next && next != desktop && next != object) {
      ++helpDepth;
      MRESULT r = WinSendMsg(next, WM_HELP, mp1, mp2);
      --helpDepth;
      return r;
    }
  }
  // The layer's own request names the hook's arguments; the platform's
  // (from the key, a help push button) leaves them to the focus.
  ULONG mode = LONGFROMMP(mp2), topic = SHORT1FROMMP(mp1), subtopic = SHORT2FROMMP(mp1);
  if (SHORT1FROMMP(mp2) < HLPM_MENU) FromFocus(hwnd, mode, topic, subtopic);
  HMQ hmq = 0;
  LocalProc(hwnd, &hmq);
  RaiseHelpHooks(hwnd, hmq, mode, topic, subtopic);
  return nullptr;
}

}  // namespace pmwin
