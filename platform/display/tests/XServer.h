// A virtual X server (Xvfb) of the layer's screen size for one test (or a
// benchmark), and what a test reads back from it: windows by title, their
// place, their pixels and the pointer's picture as the server shows them.
#ifndef DISPLAY_TESTS_XSERVER_H
#define DISPLAY_TESTS_XSERVER_H

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace xtest {

inline std::string FindXvfb() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/Xvfb";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// The server, on a display number of the test's own (it says on
// -displayfd when it takes connections), and a connection of the test's own.
class XServer {
 public:
  // False with `why` set when there is no server to run. The display number
  // comes from the test's process id: tests running side by side never
  // share one, nor meet a server of a test that is just ending on it.
  bool Start(std::string& why) {
    std::string xvfb = FindXvfb();
    if (xvfb.empty()) {
      why = "Xvfb is not installed";
      return false;
    }
    for (int attempt = 0; attempt < 8 && !dpy_; ++attempt) {
      int number = 100 + static_cast<int>(::getpid() % 20000) * 8 + attempt;
      if (Launch(xvfb, number)) {
        name_ = ":" + std::to_string(number);
        // A request on a window that just went away must not end the test.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        dpy_ = XOpenDisplay(name_.c_str());
      }
    }
    if (!dpy_) why = "Xvfb did not start";
    return dpy_ != nullptr;
  }

  // The server itself ends when the test's process does (Launch).
  ~XServer() {
    if (dpy_) XCloseDisplay(dpy_);
  }

  // Ends the server at once, as a crash or a kill would; the test's own
  // connection is closed first, so that only the program sees it go.
  void Kill() {
    if (dpy_) XCloseDisplay(dpy_);
    dpy_ = nullptr;
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

  const std::string& name() const { return name_; }
  Display* dpy() const { return dpy_; }
  Window root() const { return DefaultRootWindow(dpy_); }

  // A top-level window with this title (0 when there is none).
  Window Find(const std::string& title) const {
    Window r, parent, *kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (!XQueryTree(dpy_, root(), &r, &parent, &kids, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
      char* name = nullptr;
      if (XFetchName(dpy_, kids[i], &name) && name) {
        if (title == name) found = kids[i];
        XFree(name);
      }
    }
    if (kids) XFree(kids);
    return found;
  }

  Window Await(const std::string& title, bool viewable = true) const {
    Window w = 0;
    Wait([&] {
      w = Find(title);
      if (!w || !viewable) return w != 0;
      XWindowAttributes a{};
      return XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
    });
    return w;
  }

  struct Geometry {
    int x = 0, y = 0;
    unsigned cx = 0, cy = 0;
    bool operator==(const Geometry& o) const { return x == o.x && y == o.y && cx == o.cx && cy == o.cy; }
  };
  Geometry Where(Window w) const {
    XWindowAttributes a{};
    XGetWindowAttributes(dpy_, w, &a);
    Window child;
    Geometry g;
    XTranslateCoordinates(dpy_, w, root(), 0, 0, &g.x, &g.y, &child);
    g.cx = static_cast<unsigned>(a.width);
    g.cy = static_cast<unsigned>(a.height);
    return g;
  }

  // The pixels on screen where the window is (whatever covers it shows):
  // 0xRRGGBB, rows top first.
  std::vector<unsigned long> Pixels(Window w) const {
    Geometry g = Where(w);
    return Pixels(g.x, g.y, g.cx, g.cy);
  }
  // The same of a rectangle of the screen.
  std::vector<unsigned long> Pixels(int x0, int y0, unsigned cx, unsigned cy) const {
    std::vector<unsigned long> out;
    XImage* img = XGetImage(dpy_, root(), x0, y0, cx, cy, AllPlanes, ZPixmap);
    if (!img) return out;
    out.reserve(static_cast<size_t>(cx) * cy);
    for (unsigned y = 0; y < cy; ++y)
      for (unsigned x = 0; x < cx; ++x)
        out.push_back(XGetPixel(img, static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFFul);
    XDestroyImage(img);
    return out;
  }

  // Real input, as a person's: the pointer to a root position, a button
  // (4 and 5: a notch of the wheel up and down) and a click, or a key typed.
  void Move(int x, int y) const {
    XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), x, y, CurrentTime);
    XFlush(dpy_);
  }
  void Button(unsigned button, bool down) const {
    XTestFakeButtonEvent(dpy_, button, down ? True : False, CurrentTime);
    XFlush(dpy_);
  }
  void Click(int x, int y) const {
    Move(x, y);
    Button(1, true);
    Button(1, false);
  }
  void Type(const std::string& text) const {
    KeyCode shift = XKeysymToKeycode(dpy_, XK_Shift_L);
    for (char c : text) {
      KeySym sym = static_cast<KeySym>(static_cast<unsigned char>(c));
      KeyCode code = XKeysymToKeycode(dpy_, sym);
      // A character on the key's second level needs Shift held, as a person would.
      bool shifted = XkbKeycodeToKeysym(dpy_, code, 0, 0) != sym;
      if (shifted) XTestFakeKeyEvent(dpy_, shift, True, CurrentTime);
      XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
      XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
      if (shifted) XTestFakeKeyEvent(dpy_, shift, False, CurrentTime);
    }
    XFlush(dpy_);
  }

  // A key, with a modifier (Alt, Shift, Ctrl) held around it when given.
  void Key(KeySym sym, KeySym modifier = 0) const {
    KeyCode code = XKeysymToKeycode(dpy_, sym);
    KeyCode mod = modifier ? XKeysymToKeycode(dpy_, modifier) : 0;
    if (mod) XTestFakeKeyEvent(dpy_, mod, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    if (mod) XTestFakeKeyEvent(dpy_, mod, False, CurrentTime);
    XFlush(dpy_);
  }

  // The pointer's picture as the server shows it now (XFixes).
  struct CursorImage {
    unsigned cx = 0, cy = 0, xHot = 0, yHot = 0;
    std::vector<unsigned long> argb;
    bool operator==(const CursorImage& o) const {
      return cx == o.cx && cy == o.cy && xHot == o.xHot && yHot == o.yHot && argb == o.argb;
    }
  };
  CursorImage Cursor() const {
    CursorImage out;
    XFixesCursorImage* c = XFixesGetCursorImage(dpy_);
    if (!c) return out;
    out.cx = c->width;
    out.cy = c->height;
    out.xHot = c->xhot;
    out.yHot = c->yhot;
    out.argb.assign(c->pixels, c->pixels + static_cast<size_t>(c->width) * c->height);
    XFree(c);
    return out;
  }
  // The picture of one of the server's own cursors (XC_left_ptr ...), as a
  // person sees it with the pointer at a bare point of the screen (x, y).
  CursorImage FontCursor(unsigned glyph, int x, int y) const {
    Move(x, y);
    ::Cursor c = XCreateFontCursor(dpy_, glyph);
    XDefineCursor(dpy_, root(), c);
    XSync(dpy_, False);
    CursorImage out = Cursor();
    XUndefineCursor(dpy_, root());
    XFreeCursor(dpy_, c);
    XSync(dpy_, False);
    return out;
  }

  // What a window manager sends when a person closes the window.
  void RequestClose(Window w) const {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_, w, False, NoEventMask, &ev);
    XFlush(dpy_);
  }

  template <typename Pred>
  static bool Wait(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      ::usleep(2000);
    }
    return true;
  }

 private:
  // Starts the server on one display number and waits until it takes
  // connections (it writes the number to -displayfd then); false when it
  // ends first (the number is taken).
  bool Launch(const std::string& xvfb, int number) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      std::string fd = std::to_string(fds[1]), display = ":" + std::to_string(number);
      // The server ends with the test's process, not before: the layer's
      // connection in that process must not see it go away.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) {
        ::dup2(null, 1);
        ::dup2(null, 2);
      }
      ::execl(xvfb.c_str(), "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
              "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (got.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[16];
      ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (got.find('\n') == std::string::npos) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
      return false;
    }
    pid_ = pid;
    return true;
  }

  pid_t pid_ = -1;
  std::string name_;
  Display* dpy_ = nullptr;
};

}  // namespace xtest

#endif
