// Input: events from outside the program (the input script, a display) wait
// in one list per process and are routed when a message loop of the process
// has nothing posted left, until one lands in that loop's queue, as the
// platform reads its system queue: so a window that takes the capture or the
// focus while handling one event gets the next. Keys go to the focus window, mouse events to the
// capture window or the window under the pointer (a wheel's notch as the
// scroll messages of what scrolls there); a window that is hidden or
// disabled, itself or through a parent, gets none.
#include <time.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>

#include "PmWinInternal.h"

namespace pmwin {

namespace {

struct RawEvent {
  bool mouse = false;
  bool away = false;  // mouse: the pointer is over none of the process's windows
  LONG x = 0, y = 0;  // mouse: screen position
  int button = 0;     // mouse: 0 a move, 1-3 a button, 4-7 a notch of a wheel
  bool down = false;
  USHORT vk = 0, ch = 0;  // key
  ULONG flags = 0;
  ULONG time = 0;
  HWND within = 0;  // mouse: the top-level window it happened in (0: any)
};

struct InputState {
  std::mutex mutex;
  std::deque<RawEvent> raw;
  POINTL pointer{0, 0};
  HWND capture = 0;
  std::set<ULONG> keysDown;  // keys held, for KC_PREVDOWN
  // The last press that could begin a double click (button 0: none).
  struct {
    int button = 0;
    HWND hwnd = 0;
    ULONG time = 0;
    POINTL at{0, 0};
  } press;
};

InputState& Input() {
  static InputState* s = new InputState;  // never destroyed: exit handlers may still run loops
  return *s;
}

ULONG ClockMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<ULONG>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// Scan codes of the platform's keyboard (US layout) for the keys the layer
// can be given: virtual keys, then the character keys.
UCHAR ScanCode(USHORT vk, USHORT ch) {
  switch (vk) {
    case VK_ESC: return 0x01;
    case VK_BACKSPACE: return 0x0E;
    case VK_TAB:
    case VK_BACKTAB: return 0x0F;
    case VK_NEWLINE: return 0x1C;
    case VK_ENTER: return 0x5A;
    case VK_SPACE: return 0x39;
    case VK_HOME: return 0x60;
    case VK_UP: return 0x61;
    case VK_PAGEUP: return 0x62;
    case VK_LEFT: return 0x63;
    case VK_RIGHT: return 0x64;
    case VK_END: return 0x65;
    case VK_DOWN: return 0x66;
    case VK_PAGEDOWN: return 0x67;
    case VK_INSERT: return 0x68;
    case VK_DELETE: return 0x69;
    case VK_F11: return 0x57;
    case VK_F12: return 0x58;
    default: break;
  }
  if (vk >= VK_F1 && vk <= VK_F10) return static_cast<UCHAR>(0x3B + (vk - VK_F1));
  static const char* const rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  static const UCHAR starts[] = {0x02, 0x10, 0x1E, 0x2B};
  static const char shifted[] = "!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:\"~|ZXCVBNM<>?";
  static const char plain[] = "1234567890-=qwertyuiop[]asdfghjkl;'`\\zxcvbnm,./";
  if (ch == 0 || ch > 0x7F) return 0;
  char c = static_cast<char>(ch);
  if (const char* s = std::strchr(shifted, c); s && c) c = plain[s - shifted];
  for (int r = 0; r < 4; ++r)
    if (const char* p = std::strchr(rows[r], c); p && c) return static_cast<UCHAR>(starts[r] + (p - rows[r]));
  return 0;
}

// The character a virtual key types.
USHORT KeyChar(USHORT vk) {
  switch (vk) {
    case VK_NEWLINE:
    case VK_ENTER: return 0x0D;
    case VK_TAB:
    case VK_BACKTAB: return 0x09;
    case VK_SPACE: return ' ';
    case VK_ESC: return 0x1B;
    case VK_BACKSPACE: return 0x08;
    default: return 0;
  }
}

// Hands a routed message to its window: into the routing queue's own list
// when the window is one of its own (true), else posted to the window's queue.
bool Deliver(Queue& q, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG time, POINTL ptl) {
  HMQ hmq = 0;
  if (LocalProc(hwnd, &hmq) && hmq == q.hmq) {
    q.posted.push_back(QMSG{hwnd, msg, mp1, mp2, time, ptl, 0});
    return true;
  }
  PostMsg(hwnd, msg, mp1, mp2, false);
  return false;
}

bool RouteKey(Queue& q, const RawEvent& e, POINTL pointer) {
  ULONG fs = e.flags & (KC_SHIFT | KC_CTRL | KC_ALT | KC_KEYUP);
  USHORT vk = e.vk;
  if (vk == VK_TAB && (fs & KC_SHIFT)) vk = VK_BACKTAB;
  USHORT ch = e.ch ? e.ch : KeyChar(vk);
  if (vk) fs |= KC_VIRTUALKEY;
  if (ch) fs |= KC_CHAR;
  UCHAR scan = ScanCode(vk, ch);
  if (scan) fs |= KC_SCANCODE;
  {
    InputState& s = Input();
    std::lock_guard<std::mutex> g(s.mutex);
    ULONG key = vk ? 0x10000u | vk : std::tolower(ch);
    bool wasDown = s.keysDown.count(key) != 0;
    if (wasDown) fs |= KC_PREVDOWN;
    if (fs & KC_KEYUP)
      s.keysDown.erase(key);
    else
      s.keysDown.insert(key);
  }
  HWND target = WinQueryFocus(HWND_DESKTOP);
  // With no window focused, the help key still asks the active window.
  if (!target && vk == VK_F1) target = WinQueryActiveWindow(HWND_DESKTOP);
  if (!target || !ReceivesInput(target)) return false;
  // The system keys of the focus window's frame become its system command,
  // as the platform's accelerators turn them before any window sees them.
  HWND top = TopLevelOf(target);
  if (USHORT cmd = top ? FrameSysKey(top, static_cast<USHORT>(fs), vk) : 0)
    return Deliver(q, top, WM_SYSCOMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE), e.time, pointer);
  return Deliver(q, target, WM_CHAR, MPFROMSH2CH(fs, 1, scan), MPFROM2SHORT(ch, vk), e.time, pointer);
}

const ULONG kDown[] = {WM_BUTTON1DOWN, WM_BUTTON2DOWN, WM_BUTTON3DOWN};
const ULONG kUp[] = {WM_BUTTON1UP, WM_BUTTON2UP, WM_BUTTON3UP};
const ULONG kDblClk[] = {WM_BUTTON1DBLCLK, WM_BUTTON2DBLCLK, WM_BUTTON3DBLCLK};

HWND Desktop();

bool IsClass(HWND hwnd, PCSZ cls) {
  char name[16] = "";
  WinQueryClassName(hwnd, sizeof name, name);
  return std::strcmp(name, cls) == 0;
}

// A scroll bar of this direction that takes input: the window itself, or
// its own bar (the child a frame or a list keeps as FID_VERTSCROLL or
// FID_HORZSCROLL), not any bar placed in it.
HWND ScrollBarOf(HWND hwnd, bool vertical) {
  auto fits = [&](HWND w) {
    return w && IsClass(w, WC_SCROLLBAR) && ((WinQueryWindowULong(w, QWL_STYLE) & SBS_VERT) != 0) == vertical &&
           ReceivesInput(w);
  };
  if (fits(hwnd)) return hwnd;
  HWND own = WinWindowFromID(hwnd, vertical ? FID_VERTSCROLL : FID_HORZSCROLL);
  return fits(own) ? own : 0;
}

// A notch of a wheel (button 4 up, 5 down, 6 left, 7 right) scrolls the
// first window from the one under the pointer up through its parents that
// scrolls that way, by three lines, through the messages a scroll bar sends
// its owner when a person clicks its arrow: the owner of that bar, or a
// multi-line edit with its own bars.
bool RouteWheel(Queue& q, const RawEvent& e, HWND under, POINTL at) {
  bool vertical = e.button <= 5;
  bool back = e.button == 4 || e.button == 6;
  HWND to = 0;
  USHORT id = 0;
  SHORT pos = 0;
  for (HWND w = under; w && w != Desktop() && !to; w = WinQueryWindow(w, QW_PARENT)) {
    if (HWND bar = ScrollBarOf(w, vertical)) {
      to = WinQueryWindow(bar, QW_OWNER);
      id = WinQueryWindowUShort(bar, QWS_ID);
      pos = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, nullptr, nullptr)));
    } else if (IsClass(w, WC_MLE) && (WinQueryWindowULong(w, QWL_STYLE) & (vertical ? MLS_VSCROLL : MLS_HSCROLL))) {
      to = w;
      id = vertical ? FID_VERTSCROLL : FID_HORZSCROLL;
    }
  }
  if (!to || !ReceivesInput(to)) return false;
  ULONG msg = vertical ? WM_VSCROLL : WM_HSCROLL;
  USHORT cmd = back ? SB_LINEUP : SB_LINEDOWN;  // SB_LINELEFT and SB_LINERIGHT have the same numbers
  bool here = false;
  for (int line = 0; line < 3; ++line)
    here = Deliver(q, to, msg, MPFROMSHORT(id), MPFROM2SHORT(pos, cmd), e.time, at) || here;
  return here;
}

bool RouteMouse(Queue& q, const RawEvent& e) {
  POINTL at{e.x, e.y};
  HWND capture = WinQueryCapture(HWND_DESKTOP);
  {
    InputState& s = Input();
    std::lock_guard<std::mutex> g(s.mutex);
    s.pointer = at;
  }
  if (e.away) return false;  // only where it is, for WinQueryPointerPos
  HWND target = capture;
  if (!target && e.within && WinIsWindow(0, e.within)) {
    POINTL p = at;
    WinMapWindowPoints(Desktop(), e.within, &p, 1);
    target = WinWindowFromPoint(e.within, &p, TRUE);
  } else if (!target) {
    POINTL p = at;
    target = WinWindowFromPoint(HWND_DESKTOP, &p, TRUE);
    if (target == Desktop()) target = 0;
  }
  // A disabled window under the pointer covers what lies behind it: the
  // event goes nowhere.
  if (!target || !ReceivesInput(target)) return false;
  if (e.button >= 4 && e.button <= 7) return e.down && RouteWheel(q, e, target, at);
  ULONG msg = WM_MOUSEMOVE;
  if (e.button >= 1 && e.button <= 3) {
    int b = e.button - 1;
    msg = e.down ? kDown[b] : kUp[b];
    if (e.down) {
      // A second press of the same button on the same window, soon enough
      // and near enough, is a double click; a third press starts afresh.
      InputState& s = Input();
      std::lock_guard<std::mutex> g(s.mutex);
      auto& last = s.press;
      bool dbl = last.button == e.button && last.hwnd == target &&
                 e.time - last.time <= static_cast<ULONG>(WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME)) &&
                 std::labs(at.x - last.at.x) <= WinQuerySysValue(HWND_DESKTOP, SV_CXDBLCLK) &&
                 std::labs(at.y - last.at.y) <= WinQuerySysValue(HWND_DESKTOP, SV_CYDBLCLK);
      if (dbl) {
        msg = kDblClk[b];
        last.button = 0;
      } else {
        last.button = e.button;
        last.hwnd = target;
        last.time = e.time;
        last.at = at;
      }
    }
    // A press activates the top-level window it lands in.
    if (e.down) {
      HWND top = TopLevelOf(target);
      if (top && WinQueryActiveWindow(HWND_DESKTOP) != top) WinSetActiveWindow(HWND_DESKTOP, top);
    }
  }
  POINTL local = at;
  WinMapWindowPoints(Desktop(), target, &local, 1);
  MPARAM mp1 = MPFROM2SHORT(static_cast<SHORT>(local.x), static_cast<SHORT>(local.y));
  MPARAM mp2 = MPFROM2SHORT(HT_NORMAL, e.flags & (KC_SHIFT | KC_CTRL | KC_ALT));
  return Deliver(q, target, msg, mp1, mp2, e.time, at);
}

// Wakes the loops of this process, for input given by a thread that runs none.
void WakeLoops() {
  std::vector<HMQ> queues;
  {
    std::lock_guard<std::mutex> g(Proc().mutex);
    for (auto& [hmq, q] : Proc().queues) queues.push_back(hmq);
  }
  for (HMQ hmq : queues) WinPostQueueMsg(hmq, WM_NULL, nullptr, nullptr);
}

void Inject(const RawEvent& e) {
  {
    InputState& s = Input();
    std::lock_guard<std::mutex> g(s.mutex);
    s.raw.push_back(e);
  }
  if (!Thread().queue) WakeLoops();
}

HWND Desktop() { return WinQueryDesktopWindow(0, 0); }

// HWND_DESKTOP and HWND_OBJECT as the real handles; others unchanged.
HWND Real(HWND hwnd) {
  if (hwnd == HWND_DESKTOP) return Desktop();
  if (hwnd == HWND_OBJECT) return WinQueryObjectWindow(Desktop());
  return hwnd;
}

// WM_CHAR that a window leaves to WinDefWindowProc climbs the owners; the
// bound stops owners that form a ring.
thread_local int charDepth = 0;


}  // namespace

bool ReceivesInput(HWND hwnd) {
  HWND desktop = Desktop();
  HWND object = WinQueryObjectWindow(desktop);
  if (!hwnd || !WinIsWindow(0, hwnd)) return false;
  for (HWND w = hwnd; w && w != desktop; w = WinQueryWindow(w, QW_PARENT)) {
    if (w == object) return false;  // object windows are never shown
    ULONG style = WinQueryWindowULong(w, QWL_STYLE);
    if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) return false;
  }
  return true;
}

HWND TopLevelOf(HWND hwnd) {
  HWND desktop = Desktop();
  HWND object = WinQueryObjectWindow(desktop);
  hwnd = Real(hwnd);
  if (hwnd == desktop || hwnd == object) return 0;
  for (HWND w = hwnd; w;) {
    HWND parent = WinQueryWindow(w, QW_PARENT);
    if (!parent) return 0;
    if (parent == desktop || parent == object) return w;
    w = parent;
  }
  return 0;
}

bool RouteInput(Queue& q) {
  for (;;) {
    RawEvent e;
    POINTL pointer;
    {
      InputState& s = Input();
      std::lock_guard<std::mutex> g(s.mutex);
      if (s.raw.empty()) return false;
      e = s.raw.front();
      s.raw.pop_front();
      pointer = s.pointer;
    }
    if (e.mouse ? RouteMouse(q, e) : RouteKey(q, e, pointer)) return true;
  }
}

bool DefInputProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT& result) {
  switch (msg) {
    case WM_CHAR: {
      result = MRFROMLONG(FALSE);
      char cls[64] = "";
      WinQueryClassName(hwnd, sizeof cls, cls);
      // A frame holds controls as a dialog does: it gets the dialog keys.
      if (std::strcmp(cls, "#1") == 0) {
        result = MRFROMLONG(HelpKey(mp1, mp2) || DialogChar(hwnd, mp1, mp2, false) ? TRUE : FALSE);
        return true;
      }
      if (TopLevelOf(hwnd) == Real(hwnd) || charDepth >= 16) {
        result = MRFROMLONG(HelpKey(mp1, mp2) ? TRUE : FALSE);
        return true;
      }
      HWND owner = WinQueryWindow(hwnd, QW_OWNER);
      if (owner) {
        ++charDepth;
        result = WinSendMsg(owner, WM_CHAR, mp1, mp2);
        --charDepth;
      }
      return true;
    }
    case WM_QUERYDLGCODE:
      result = nullptr;
      return true;
    default:
      return false;
  }
}

}  // namespace pmwin

using namespace pmwin;

void pmwinlayer::InjectMouse(LONG x, LONG y, int button, bool down, ULONG flags, ULONG time, HWND within) {
  RawEvent e;
  e.within = within;
  e.mouse = true;
  e.x = x;
  e.y = y;
  e.button = button;
  e.down = down;
  e.flags = flags;
  e.time = time ? time : ClockMs();
  Inject(e);
}

void pmwin::PointerAway(LONG x, LONG y) {
  RawEvent e;
  e.mouse = true;
  e.away = true;
  e.x = x;
  e.y = y;
  e.time = ClockMs();
  Inject(e);
}

void pmwinlayer::InjectKey(USHORT vk, USHORT ch, ULONG flags, ULONG time) {
  RawEvent e;
  e.vk = vk;
  e.ch = ch;
  e.flags = flags;
  e.time = time ? time : ClockMs();
  Inject(e);
}

BOOL APIENTRY WinSetCapture(HWND, HWND hwnd) {
  hwnd = Real(hwnd);
  if (hwnd == Desktop()) hwnd = 0;  // the desktop as capture releases it
  if (hwnd && !WinIsWindow(0, hwnd)) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  InputState& s = Input();
  std::lock_guard<std::mutex> g(s.mutex);
  s.capture = hwnd;
  return TRUE;
}

HWND APIENTRY WinQueryCapture(HWND) {
  HWND h;
  {
    InputState& s = Input();
    std::lock_guard<std::mutex> g(s.mutex);
    h = s.capture;
  }
  if (h && !WinIsWindow(0, h)) {
    InputState& s = Input();
    std::lock_guard<std::mutex> g(s.mutex);
    if (s.capture == h) s.capture = 0;
    return 0;
  }
  return h;
}

BOOL APIENTRY WinSetPointerPos(HWND, LONG x, LONG y) {
  {
    InputState& s = Input();
    std::lock_guard<std::mutex> g(s.mutex);
    s.pointer = POINTL{x, y};
  }
  pmwinlayer::InjectMouse(x, y, 0, false);
  return TRUE;
}

BOOL APIENTRY WinQueryPointerPos(HWND, PPOINTL pptl) {
  if (!pptl) {
    SetError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  InputState& s = Input();
  std::lock_guard<std::mutex> g(s.mutex);
  *pptl = s.pointer;
  return TRUE;
}
