// The display back end on Xlib: each top-level window of the layer is an X
// window whose picture lives in a server pixmap of the same size, so that
// an exposed part is copied back from it on this module's own thread and
// the program is never asked to paint for the server's sake. One thread
// reads the server's events and hands input, close requests and moves to
// the layer; every Xlib call happens under one mutex, and the layer is
// called only after it is released.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DisplayBackend.h"
#include "pmwin_input.h"
#include "pmwin_pointer.h"

namespace {

struct Win {
  Window xid = 0;
  Pixmap pixmap = 0;
  long x = 0, y = 0, cx = 0, cy = 0;  // the platform's geometry as last told or seen
  long pixCx = 0, pixCy = 0;
  bool mapped = false;
  unsigned long placeSerial = 0;  // request number of the last move or size the layer asked for
};

struct State {
  std::mutex mutex;
  Display* dpy = nullptr;
  int screen = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  long screenCx = 1024, screenCy = 768;
  Atom wmProtocols = 0, wmDelete = 0, netWmName = 0, utf8 = 0;
  Cursor cursor = 0;
  int cursorShape = 0;
  unsigned long focusSerial = 0;  // request number of the layer's latest focus change
  std::map<unsigned long, Win> windows;
  std::map<Window, unsigned long> byXid;
  const Os2DisplayHost* host = nullptr;
  int wake[2] = {-1, -1};
  std::vector<char> staging;
  char name[256] = "";  // the display's name, for the line that says it went away
};

State& S() {
  static State* s = new State;  // never destroyed: the reader thread outlives exit handlers
  return *s;
}

// Requests on windows the server already dropped (a destroyed window, focus
// on one not yet mapped) answer with errors that must not end the program.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// The server is gone: the layer says so and ends the program. Whichever
// thread notices first tells it; another one waits for the end.
[[noreturn]] void ServerLost(const char* why) {
  static std::atomic<bool> told{false};
  State& s = S();
  if (!told.exchange(true)) s.host->lost(s.name, why);
  for (;;) ::pause();
}

// Any Xlib call that finds the connection broken lands here, in place of
// Xlib's own handler (which prints its own words and exits from any thread).
int ConnectionBroken(Display*) { ServerLost("the connection was closed"); }

// The server's y of a platform rectangle's top edge.
long ServerY(const State& s, long y, long cy) { return s.screenCy - (y + cy); }

// Caller holds the mutex.
Win& Make(State& s, unsigned long handle) {
  Win& w = s.windows[handle];
  if (w.xid) return w;
  XSetWindowAttributes a{};
  a.background_pixmap = None;  // exposed parts come from the pixmap, no flash of a background
  a.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                 ButtonReleaseMask | PointerMotionMask | LeaveWindowMask | FocusChangeMask;
  a.cursor = s.cursor;
  long cx = std::max(1L, w.cx), cy = std::max(1L, w.cy);
  w.xid = XCreateWindow(s.dpy, RootWindow(s.dpy, s.screen), static_cast<int>(w.x),
                        static_cast<int>(ServerY(s, w.y, cy)), static_cast<unsigned>(cx), static_cast<unsigned>(cy), 0,
                        CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWEventMask | CWCursor, &a);
  XSetWMProtocols(s.dpy, w.xid, &s.wmDelete, 1);
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(s.dpy, w.xid, &hints);
  s.byXid[w.xid] = handle;
  return w;
}

// Keeps the pixmap at the window's size; a new one starts white until the
// layer presents the window again (it does after every resize).
void SizePixmap(State& s, Win& w) {
  long cx = std::max(1L, w.cx), cy = std::max(1L, w.cy);
  if (w.pixmap && w.pixCx == cx && w.pixCy == cy) return;
  Pixmap p = XCreatePixmap(s.dpy, w.xid, static_cast<unsigned>(cx), static_cast<unsigned>(cy),
                           static_cast<unsigned>(s.depth));
  XSetForeground(s.dpy, s.gc, WhitePixel(s.dpy, s.screen));
  XFillRectangle(s.dpy, p, s.gc, 0, 0, static_cast<unsigned>(cx), static_cast<unsigned>(cy));
  if (w.pixmap) {
    XCopyArea(s.dpy, w.pixmap, p, s.gc, 0, 0, static_cast<unsigned>(std::min(cx, w.pixCx)),
              static_cast<unsigned>(std::min(cy, w.pixCy)), 0, 0);
    XFreePixmap(s.dpy, w.pixmap);
  }
  w.pixmap = p;
  w.pixCx = cx;
  w.pixCy = cy;
}

void SetSizeHints(State& s, const Win& w) {
  XSizeHints h{};
  h.flags = USPosition | USSize | PPosition | PSize;
  h.x = static_cast<int>(w.x);
  h.y = static_cast<int>(ServerY(s, w.y, std::max(1L, w.cy)));
  h.width = static_cast<int>(std::max(1L, w.cx));
  h.height = static_cast<int>(std::max(1L, w.cy));
  XSetWMNormalHints(s.dpy, w.xid, &h);
}

// ---- Input ------------------------------------------------------------------

unsigned Modifiers(unsigned state) {
  unsigned f = 0;
  if (state & ShiftMask) f |= KC_SHIFT;
  if (state & ControlMask) f |= KC_CTRL;
  if (state & Mod1Mask) f |= KC_ALT;
  return f;
}

unsigned VirtualKey(KeySym k) {
  switch (k) {
    case XK_BackSpace: return VK_BACKSPACE;
    case XK_Tab:
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Return: return VK_NEWLINE;
    case XK_KP_Enter: return VK_ENTER;
    case XK_Escape: return VK_ESC;
    case XK_space: return VK_SPACE;
    case XK_Page_Up: return VK_PAGEUP;
    case XK_Page_Down: return VK_PAGEDOWN;
    case XK_End: return VK_END;
    case XK_Home: return VK_HOME;
    case XK_Left: return VK_LEFT;
    case XK_Up: return VK_UP;
    case XK_Right: return VK_RIGHT;
    case XK_Down: return VK_DOWN;
    case XK_Insert: return VK_INSERT;
    case XK_Delete: return VK_DELETE;
    case XK_Pause: return VK_PAUSE;
    case XK_Caps_Lock: return VK_CAPSLOCK;
    case XK_Num_Lock: return VK_NUMLOCK;
    case XK_Scroll_Lock: return VK_SCRLLOCK;
    case XK_Print: return VK_PRINTSCRN;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CTRL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R: return VK_ALT;
    case XK_ISO_Level3_Shift: return VK_ALTGRAF;
    default: break;
  }
  if (k >= XK_F1 && k <= XK_F12) return static_cast<unsigned>(VK_F1 + (k - XK_F1));
  return 0;
}

// What one event asks of the layer, called once the mutex is released.
using Action = std::function<void(const Os2DisplayHost&)>;

void KeyEvent(State&, XKeyEvent& e, bool down, std::vector<Action>& out) {
  char buf[8] = {};
  KeySym sym = NoSymbol;
  int n = XLookupString(&e, buf, sizeof buf, &sym, nullptr);
  unsigned vk = VirtualKey(sym);
  unsigned ch = 0;
  // The character of the key itself, also with Ctrl held (Ctrl+C is 'c'
  // with KC_CTRL on the platform, not a control character).
  if (sym >= 0x20 && sym <= 0xFF)
    ch = static_cast<unsigned>(sym);
  else if (!vk && n == 1 && static_cast<unsigned char>(buf[0]) >= 0x20)
    ch = static_cast<unsigned char>(buf[0]);
  // The modifier keys themselves are not passed on: a bare Shift means nothing to a control.
  if (vk == VK_SHIFT || vk == VK_CTRL || vk == VK_ALT || vk == VK_ALTGRAF) return;
  if (vk == VK_SPACE) ch = ' ';
  if (!vk && !ch) return;
  unsigned flags = Modifiers(e.state) | (down ? 0u : static_cast<unsigned>(KC_KEYUP));
  out.push_back([vk, ch, flags](const Os2DisplayHost& h) { h.key(vk, ch, flags); });
}

// A position on the server's root as the platform's screen point. The
// root's, not the window's: a window the layer has just moved may still be
// where it was when the server made the event.
void ScreenPoint(const State& s, int xRoot, int yRoot, long& px, long& py) {
  px = xRoot;
  py = s.screenCy - 1 - yRoot;
}

// The platform's buttons: 1 the left, 2 the right, 3 the middle; the
// wheels' notches 4 to 7 (up, down, left, right) as the server numbers them.
int Button(unsigned b) {
  switch (b) {
    case Button1: return 1;
    case Button3: return 2;
    case Button2: return 3;
    case Button4:
    case Button5:
    case 6:
    case 7: return static_cast<int>(b);
    default: return 0;  // extra buttons
  }
}

void Repair(State& s, Win& w, int x, int y, int cx, int cy) {
  if (!w.pixmap) return;
  XCopyArea(s.dpy, w.pixmap, w.xid, s.gc, x, y, static_cast<unsigned>(cx), static_cast<unsigned>(cy), x, y);
}

void Handle(State& s, XEvent& ev, std::vector<Action>& out) {
  auto found = s.byXid.find(ev.xany.window);
  if (found == s.byXid.end()) return;
  unsigned long handle = found->second;
  Win& w = s.windows[handle];
  switch (ev.type) {
    case Expose:
      Repair(s, w, ev.xexpose.x, ev.xexpose.y, ev.xexpose.width, ev.xexpose.height);
      break;
    case ButtonPress:
    case ButtonRelease: {
      int b = Button(ev.xbutton.button);
      bool down = ev.type == ButtonPress;
      if (!b || (b > 3 && !down)) break;  // a notch is its press
      long px, py;
      ScreenPoint(s, ev.xbutton.x_root, ev.xbutton.y_root, px, py);
      unsigned flags = Modifiers(ev.xbutton.state);
      out.push_back([=](const Os2DisplayHost& h) {
        h.mouse(handle, px, py, 0, 0, flags);  // the press lands where the pointer is
        h.mouse(handle, px, py, b, down, flags);
      });
      break;
    }
    case MotionNotify: {
      // Only the latest of a run of moves matters; a move after a press or a
      // release stays after it.
      XEvent next;
      while (XEventsQueued(s.dpy, QueuedAlready) > 0 && XPeekEvent(s.dpy, &next) && next.type == MotionNotify &&
             next.xany.window == ev.xany.window)
        XNextEvent(s.dpy, &ev);
      long px, py;
      ScreenPoint(s, ev.xmotion.x_root, ev.xmotion.y_root, px, py);
      unsigned flags = Modifiers(ev.xmotion.state);
      out.push_back([=](const Os2DisplayHost& h) { h.mouse(handle, px, py, 0, 0, flags); });
      break;
    }
    case LeaveNotify: {
      // Off the window to where no motion of ours is reported (the bare
      // screen, another program): the layer learns where the pointer went.
      // A window of this program it went to reports its own motion next.
      if (ev.xcrossing.mode != NotifyNormal || ev.xcrossing.detail == NotifyInferior) break;
      long px, py;
      ScreenPoint(s, ev.xcrossing.x_root, ev.xcrossing.y_root, px, py);
      out.push_back([=](const Os2DisplayHost& h) { h.away(px, py); });
      break;
    }
    case KeyPress:
    case KeyRelease:
      KeyEvent(s, ev.xkey, ev.type == KeyPress, out);
      break;
    case ClientMessage:
      if (ev.xclient.message_type == s.wmProtocols && static_cast<Atom>(ev.xclient.data.l[0]) == s.wmDelete)
        out.push_back([handle](const Os2DisplayHost& h) { h.close(handle); });
      break;
    case ConfigureNotify: {
      // A notice from before the layer's latest placement tells a place
      // the window has already left: the server reports the latest one.
      if (ev.xconfigure.serial < w.placeSerial) break;
      // Where the window is on the root, whoever placed it (a window
      // manager's frame makes the event's own position relative to it).
      int rx = ev.xconfigure.x, ry = ev.xconfigure.y;
      Window child;
      if (!ev.xconfigure.send_event)
        XTranslateCoordinates(s.dpy, w.xid, RootWindow(s.dpy, s.screen), 0, 0, &rx, &ry, &child);
      long cx = ev.xconfigure.width, cy = ev.xconfigure.height;
      long x = rx, y = s.screenCy - (ry + cy);
      if (x == w.x && y == w.y && cx == w.cx && cy == w.cy) break;
      w.x = x;
      w.y = y;
      w.cx = cx;
      w.cy = cy;
      SizePixmap(s, w);
      out.push_back([=](const Os2DisplayHost& h) { h.placed(handle, x, y, cx, cy); });
      break;
    }
    case FocusIn:
      // Focus the layer gave itself comes back as well: only a change made
      // after the layer's latest one is the window manager's.
      if (ev.xfocus.serial <= s.focusSerial) break;
      if (ev.xfocus.mode == NotifyNormal && ev.xfocus.detail != NotifyPointer)
        out.push_back([handle](const Os2DisplayHost& h) { h.focused(handle); });
      break;
    case MapNotify:
      w.mapped = true;
      break;
    case UnmapNotify:
      w.mapped = false;
      break;
    default:
      break;
  }
}

void Reader() {
  State& s = S();
  int fd;
  {
    std::lock_guard<std::mutex> g(s.mutex);
    fd = ConnectionNumber(s.dpy);
  }
  for (;;) {
    std::vector<Action> actions;
    {
      std::lock_guard<std::mutex> g(s.mutex);
      // Events already read into Xlib's queue by other calls count too.
      while (XPending(s.dpy)) {
        XEvent ev;
        XNextEvent(s.dpy, &ev);
        Handle(s, ev, actions);
      }
      XFlush(s.dpy);
    }
    for (auto& a : actions) a(*s.host);
    if (!actions.empty()) continue;
    pollfd p[2] = {{fd, POLLIN, 0}, {s.wake[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) continue;
    // Xlib reads the end of the connection in XPending above; a hang-up
    // without data to read ends here.
    if (p[0].revents & (POLLHUP | POLLERR)) ServerLost("the connection was closed");
    if (p[1].revents & POLLIN) {
      char buf[64];
      while (::read(s.wake[0], buf, sizeof buf) > 0) {
      }
    }
  }
}

// Lets the reader look at Xlib's queue: a reply read by a call of another
// thread may have brought events along that poll() will not see.
void Wake(State& s) {
  char c = 1;
  ssize_t n = ::write(s.wake[1], &c, 1);
  (void)n;
}

unsigned CursorGlyph(int shape) {
  switch (shape) {
    case SPTR_TEXT: return XC_xterm;
    case SPTR_WAIT: return XC_watch;
    case SPTR_SIZE: return XC_sizing;
    case SPTR_MOVE: return XC_fleur;
    case SPTR_SIZENWSE: return XC_bottom_right_corner;
    case SPTR_SIZENESW: return XC_bottom_left_corner;
    case SPTR_SIZEWE: return XC_sb_h_double_arrow;
    case SPTR_SIZENS: return XC_sb_v_double_arrow;
    case SPTR_ILLEGAL: return XC_X_cursor;
    default: return XC_left_ptr;
  }
}

// ---- The table --------------------------------------------------------------

int Open(const char* name, long screenCx, long screenCy, const Os2DisplayHost* host, char* error,
         unsigned long errorSize) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.mutex);
  if (s.dpy) return 1;
  errno = 0;
  Display* dpy = XOpenDisplay(name);
  if (!dpy) {
    // The connect's own error when there was one (no server listening);
    // a name that is no display, or an unknown host, leaves none.
    int err = errno;
    std::string why = err ? std::strerror(err) : "no X server answers to that name";
    if (err && !why.empty()) why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
    std::snprintf(error, errorSize, "%s", why.c_str());
    return 0;
  }
  if (::pipe2(s.wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    XCloseDisplay(dpy);
    std::snprintf(error, errorSize, "no pipe for the display's thread");
    return 0;
  }
  ::fcntl(ConnectionNumber(dpy), F_SETFD, FD_CLOEXEC);
  XSetErrorHandler(IgnoreErrors);
  XSetIOErrorHandler(ConnectionBroken);
  std::snprintf(s.name, sizeof s.name, "%s", DisplayString(dpy));
  s.dpy = dpy;
  s.screen = DefaultScreen(dpy);
  s.visual = DefaultVisual(dpy, s.screen);
  s.depth = DefaultDepth(dpy, s.screen);
  s.gc = XCreateGC(dpy, RootWindow(dpy, s.screen), 0, nullptr);
  XSetGraphicsExposures(dpy, s.gc, False);
  s.screenCx = screenCx;
  s.screenCy = screenCy;
  s.wmProtocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
  s.wmDelete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  s.netWmName = XInternAtom(dpy, "_NET_WM_NAME", False);
  s.utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  s.cursorShape = SPTR_ARROW;
  s.cursor = XCreateFontCursor(dpy, CursorGlyph(SPTR_ARROW));
  s.host = host;
  std::thread(Reader).detach();
  return 1;
}

void Show(unsigned long window, int visible) {
  State& s = S();
  {
    std::lock_guard<std::mutex> g(s.mutex);
    Win& w = Make(s, window);
    if (visible) {
      SizePixmap(s, w);
      SetSizeHints(s, w);
      XMapRaised(s.dpy, w.xid);
    } else {
      XUnmapWindow(s.dpy, w.xid);
    }
  }
  Wake(s);
}

void Place(unsigned long window, long x, long y, long cx, long cy) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.mutex);
  Win& w = Make(s, window);
  if (w.x == x && w.y == y && w.cx == cx && w.cy == cy) return;
  w.x = x;
  w.y = y;
  w.cx = cx;
  w.cy = cy;
  SetSizeHints(s, w);
  w.placeSerial = NextRequest(s.dpy);
  XMoveResizeWindow(s.dpy, w.xid, static_cast<int>(x), static_cast<int>(ServerY(s, y, std::max(1L, cy))),
                    static_cast<unsigned>(std::max(1L, cx)), static_cast<unsigned>(std::max(1L, cy)));
  SizePixmap(s, w);
}

void SetTitle(unsigned long window, const char* title) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.mutex);
  Win& w = Make(s, window);
  std::string latin1 = title ? title : "";
  // WM_NAME takes Latin-1; _NET_WM_NAME the same text in UTF-8.
  std::string utf8;
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  XStoreName(s.dpy, w.xid, latin1.c_str());
  XChangeProperty(s.dpy, w.xid, s.netWmName, s.utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
}

void SetOwner(unsigned long window, unsigned long owner) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.mutex);
  Win& w = Make(s, window);
  if (owner) {
    Window ox = Make(s, owner).xid;
    XSetTransientForHint(s.dpy, w.xid, ox);
  } else {
    XDeleteProperty(s.dpy, w.xid, XA_WM_TRANSIENT_FOR);
  }
}

void Present(unsigned long window, const unsigned* bits, long stride, long cx, long cy, long x0, long y0, long x1,
             long y1) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.mutex);
  Win& w = Make(s, window);
  SizePixmap(s, w);
  x0 = std::max(0L, x0);
  y0 = std::max(0L, y0);
  x1 = std::min({x1, cx, w.pixCx});
  y1 = std::min({y1, cy, w.pixCy});
  if (x1 <= x0 || y1 <= y0) return;
  long width = x1 - x0, height = y1 - y0;
  // Rows top first, as the server keeps them.
  s.staging.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  XImage* img = XCreateImage(s.dpy, s.visual, static_cast<unsigned>(s.depth), ZPixmap, 0, s.staging.data(),
                             static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (!img) return;
  bool direct = img->bits_per_pixel == 32 && img->red_mask == 0xFF0000 && img->green_mask == 0xFF00 &&
                img->blue_mask == 0xFF && img->byte_order == LSBFirst && img->bytes_per_line == width * 4;
  for (long r = 0; r < height; ++r) {
    long surfaceRow = y1 - 1 - r;  // bottom-up rows
    const unsigned* src = bits + static_cast<size_t>(surfaceRow) * static_cast<size_t>(stride) + x0;
    if (direct) {
      std::memcpy(s.staging.data() + static_cast<size_t>(r) * static_cast<size_t>(width) * 4, src,
                  static_cast<size_t>(width) * 4);
    } else {
      // Another visual: each pel through Xlib's conversion (slow, but right).
      for (long c = 0; c < width; ++c) {
        unsigned p = src[c];
        XColor xc{};
        xc.red = static_cast<unsigned short>(((p >> 16) & 0xFF) * 257);
        xc.green = static_cast<unsigned short>(((p >> 8) & 0xFF) * 257);
        xc.blue = static_cast<unsigned short>((p & 0xFF) * 257);
        xc.flags = DoRed | DoGreen | DoBlue;
        XAllocColor(s.dpy, DefaultColormap(s.dpy, s.screen), &xc);
        XPutPixel(img, static_cast<int>(c), static_cast<int>(r), xc.pixel);
      }
    }
  }
  int top = static_cast<int>(w.pixCy - y1);
  XPutImage(s.dpy, w.pixmap, s.gc, img, 0, 0, static_cast<int>(x0), top, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
  img->data = nullptr;  // the staging buffer is ours
  XDestroyImage(img);
  if (w.mapped) Repair(s, w, static_cast<int>(x0), top, static_cast<int>(width), static_cast<int>(height));
}

void Activate(unsigned long window) {
  State& s = S();
  {
    std::lock_guard<std::mutex> g(s.mutex);
    Win& w = Make(s, window);
    XRaiseWindow(s.dpy, w.xid);
    // Focus can only go to a window the server shows: wait for its map
    // (a few ms) rather than lose the keys typed at once.
    for (int i = 0; i < 200 && !w.mapped; ++i) {
      XSync(s.dpy, False);
      XEvent ev;
      if (XCheckTypedWindowEvent(s.dpy, w.xid, MapNotify, &ev)) {
        w.mapped = true;
        XPutBackEvent(s.dpy, &ev);
        break;
      }
      XWindowAttributes attr{};
      if (XGetWindowAttributes(s.dpy, w.xid, &attr) && attr.map_state == IsViewable) w.mapped = true;
      if (!w.mapped) ::usleep(1000);
    }
    if (w.mapped) {
      s.focusSerial = NextRequest(s.dpy);
      XSetInputFocus(s.dpy, w.xid, RevertToParent, CurrentTime);
    }
  }
  Wake(s);
}

void SetPointer(int shape) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.mutex);
  if (shape == s.cursorShape) return;
  Cursor c = XCreateFontCursor(s.dpy, CursorGlyph(shape));
  for (auto& [h, w] : s.windows)
    if (w.xid) XDefineCursor(s.dpy, w.xid, c);
  if (s.cursor) XFreeCursor(s.dpy, s.cursor);
  s.cursor = c;
  s.cursorShape = shape;
}

void Destroy(unsigned long window) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.mutex);
  auto it = s.windows.find(window);
  if (it == s.windows.end()) return;
  if (it->second.pixmap) XFreePixmap(s.dpy, it->second.pixmap);
  if (it->second.xid) {
    s.byXid.erase(it->second.xid);
    XDestroyWindow(s.dpy, it->second.xid);
  }
  s.windows.erase(it);
}

void Flush() {
  State& s = S();
  {
    std::lock_guard<std::mutex> g(s.mutex);
    XFlush(s.dpy);
  }
  Wake(s);
}

const Os2DisplayBackend kTable = {kOs2DisplayVersion, sizeof(Os2DisplayBackend), Open, Show, Place, SetTitle,
                                  SetOwner, Present, Activate, SetPointer, Destroy, Flush};

}  // namespace

extern "C" __attribute__((visibility("default"))) const Os2DisplayBackend* Os2DisplayGetBackend(void) {
  return &kTable;
}
