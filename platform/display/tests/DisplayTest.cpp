// The layer's windows on a virtual X server: the server shows what the
// layer's backing surface holds, where the layer puts it, and hands back
// exposes, moves and focus without the program painting again.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "PmTest.h"
#include "XServer.h"
#include "pmwin.h"
#include "pmwin_paint.h"
#include "pmwinlayer.h"

namespace {

constexpr LONG kScreenCy = 768;
constexpr ULONG kBlue = 0x3366CC, kOrange = 0xFF8800, kGreen = 0x22AA44;
int gPaints = 0;
ULONG gFill = kBlue;  // what the clients are painted with
std::vector<HWND> gPressed;  // clients that got WM_BUTTON1DOWN, in order
struct Char {
  ULONG flags;
  USHORT ch, vk;
};
std::vector<Char> gChars;  // WM_CHAR key presses the clients got

// Paints blue with an orange square at its lower left corner, counting.
MRESULT EXPENTRY Painter(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_BUTTON1DOWN) gPressed.push_back(hwnd);
  if (msg == WM_CHAR && !(SHORT1FROMMP(mp1) & KC_KEYUP))
    gChars.push_back(Char{SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)});
  if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  ++gPaints;
  RECTL r;
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  WinQueryWindowRect(hwnd, &r);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  WinFillRect(hps, &r, static_cast<LONG>(gFill));
  RECTL sq{5, 5, 25, 25};
  WinFillRect(hps, &sq, static_cast<LONG>(kOrange));
  WinEndPaint(hps);
  return nullptr;
}

class OnDisplay : public pmtest::PmFixture {
 protected:
  void SetUp() override {
    std::string why;
    if (!server.Start(why)) {
      if (xtest::FindXvfb().empty()) GTEST_SKIP() << why;
      FAIL() << why;
    }
    pmtest::PmFixture::SetUp();  // its running system starts headless
    ::setenv("DISPLAY", server.name().c_str(), 1);
    ASSERT_TRUE(WinRegisterClass(hab, "Painter", Painter, CS_SIZEREDRAW, 0));
  }

  HWND Frame(const char* title, LONG x, LONG y, LONG cx, LONG cy, HWND* client = nullptr) {
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    HWND c = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "Painter", title, 0, 0, 1, &c);
    WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    if (client) *client = c;
    return frame;
  }

  // The layer's picture of a top-level window, rows top first as the server has them.
  std::vector<unsigned long> Surface(HWND hwnd) {
    GPISURFACE s{};
    std::vector<unsigned long> out;
    if (!pmwinlayer::QueryWindowSurface(hwnd, &s)) return out;
    for (LONG y = s.cy - 1; y >= 0; --y)
      for (LONG x = 0; x < s.cx; ++x) out.push_back(s.bits[y * s.stride + x] & 0xFFFFFFul);
    return out;
  }

  bool Pump(const std::function<bool()>& pred) {
    return pmtest::PumpUntil(hab, pred, std::chrono::seconds(60));
  }

  // Pumps until the server shows exactly the layer's picture of the window.
  bool ShowsSurface(HWND hwnd, Window w) {
    return Pump([&] { return server.Pixels(w) == Surface(hwnd); });
  }

  xtest::XServer server;
};

TEST_F(OnDisplay, FrameIsShownMovedRetitledAndHiddenAsTheLayerSays) {
  HWND frame = Frame("Shown", 100, 50, 300, 200);
  Window w = 0;
  ASSERT_TRUE(Pump([&] { return (w = server.Await("Shown", true)) != 0; }));
  // The platform's lower-left origin, mapped to the server's upper left.
  EXPECT_EQ(server.Where(w), (xtest::XServer::Geometry{100, kScreenCy - 250, 300, 200}));
  ASSERT_TRUE(ShowsSurface(frame, w));
  std::vector<unsigned long> px = server.Pixels(w);
  EXPECT_EQ(px[(200 - 1 - 10) * 300 + 10], kOrange);  // the client's square, inside a 4-pel border
  EXPECT_EQ(px[100 * 300 + 150], kBlue);

  WinSetWindowPos(frame, 0, 300, 300, 400, 250, SWP_MOVE | SWP_SIZE);
  ASSERT_TRUE(Pump([&] { return server.Where(w) == xtest::XServer::Geometry{300, kScreenCy - 550, 400, 250}; }));
  EXPECT_TRUE(ShowsSurface(frame, w));

  WinSetWindowText(frame, "Renamed");
  EXPECT_TRUE(Pump([&] { return server.Find("Renamed") == w; }));

  WinShowWindow(frame, FALSE);
  EXPECT_TRUE(Pump([&] {
    XWindowAttributes a{};
    return XGetWindowAttributes(server.dpy(), w, &a) && a.map_state == IsUnmapped;
  }));
  WinDestroyWindow(frame);
  EXPECT_TRUE(Pump([&] { return server.Find("Renamed") == 0; }));
}

// A window painted at once (WinUpdateWindow) by a thread that then reads
// no message for a while, as a long task does between its progress steps:
// the server shows it without the loop's idle point.
TEST_F(OnDisplay, APaintMadeAtOnceReachesTheServerWithoutTheLoop) {
  HWND client = 0;
  HWND frame = Frame("At once", 100, 100, 300, 200, &client);
  Window w = 0;
  ASSERT_TRUE(Pump([&] { return (w = server.Await("At once", true)) != 0; }));
  ASSERT_TRUE(ShowsSurface(frame, w));
  gFill = kGreen;
  WinInvalidateRect(client, nullptr, FALSE);
  WinUpdateWindow(client);
  gFill = kBlue;
  EXPECT_TRUE(server.Wait([&] { return server.Pixels(w)[100 * 300 + 150] == kGreen; }))
      << "the server shows the new picture while nothing reads the queue";
  WinDestroyWindow(frame);
}

// Covered and uncovered by another window of the server: the uncovered part
// comes back from the backing surface while the program runs no loop at all.
TEST_F(OnDisplay, UncoveredPartIsRepairedWithoutPainting) {
  HWND frame = Frame("Covered", 200, 200, 320, 240);
  Window w = 0;
  ASSERT_TRUE(Pump([&] { return (w = server.Await("Covered", true)) != 0; }));
  ASSERT_TRUE(ShowsSurface(frame, w));
  std::vector<unsigned long> before = server.Pixels(w);
  int paints = gPaints;

  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = BlackPixel(server.dpy(), DefaultScreen(server.dpy()));
  xtest::XServer::Geometry g = server.Where(w);
  Window cover = XCreateWindow(server.dpy(), server.root(), g.x + 20, g.y + 20, 200, 150, 0, CopyFromParent,
                               InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  XMapRaised(server.dpy(), cover);
  XFlush(server.dpy());
  ASSERT_TRUE(server.Wait([&] { return server.Pixels(w)[40 * g.cx + 40] == 0; }));
  XDestroyWindow(server.dpy(), cover);
  XFlush(server.dpy());
  EXPECT_TRUE(server.Wait([&] { return server.Pixels(w) == before; }));
  EXPECT_EQ(gPaints, paints);
  WinDestroyWindow(frame);
}

// A move and size made on the server (by a window manager or a person)
// reaches the window as WinSetWindowPos, and the new size is painted.
TEST_F(OnDisplay, ServerMoveAndSizeReachTheWindow) {
  HWND client = 0;
  HWND frame = Frame("Sized", 100, 100, 300, 200, &client);
  Window w = 0;
  ASSERT_TRUE(Pump([&] { return (w = server.Await("Sized", true)) != 0; }));
  XMoveResizeWindow(server.dpy(), w, 10, 20, 500, 300);
  XFlush(server.dpy());
  SWP swp{};
  ASSERT_TRUE(Pump([&] { return WinQueryWindowPos(frame, &swp) && swp.cx == 500; }));
  EXPECT_EQ(swp.x, 10);
  EXPECT_EQ(swp.y, kScreenCy - 320);
  EXPECT_EQ(swp.cy, 300);
  RECTL r{};
  WinQueryWindowRect(client, &r);
  EXPECT_EQ(r.xRight, 500 - 8);  // the client follows the frame
  EXPECT_TRUE(ShowsSurface(frame, w));
  EXPECT_EQ(server.Pixels(w)[150 * 500 + 250], kBlue);
  WinDestroyWindow(frame);
}

// A dialog owned by a frame stays above it; the keyboard focus of the
// server follows the active window.
TEST_F(OnDisplay, OwnedWindowIsTransientAndFocusFollowsActivation) {
  HWND owner = Frame("Owner", 100, 100, 400, 300);
  HWND dialog = Frame("Question", 150, 150, 200, 120);
  WinSetOwner(dialog, owner);
  Window wo = 0, wd = 0;
  ASSERT_TRUE(Pump([&] { return (wo = server.Find("Owner")) && (wd = server.Find("Question")); }));
  Window transientFor = 0;
  ASSERT_TRUE(Pump([&] { return XGetTransientForHint(server.dpy(), wd, &transientFor) && transientFor == wo; }));

  auto focus = [&] {
    Window f = 0;
    int revert = 0;
    XGetInputFocus(server.dpy(), &f, &revert);
    return f;
  };
  EXPECT_TRUE(Pump([&] { return focus() == wd; }));
  WinSetActiveWindow(HWND_DESKTOP, owner);
  EXPECT_TRUE(Pump([&] { return focus() == wo; }));
  WinDestroyWindow(dialog);
  WinDestroyWindow(owner);
}

// A click goes to the window the server shows under the pointer, also where
// the server stacks the top-level windows otherwise than the layer.
TEST_F(OnDisplay, ClickGoesToTheWindowTheServerShows) {
  HWND lowClient = 0, highClient = 0;
  Frame("Low", 100, 100, 300, 200, &lowClient);
  Frame("High", 150, 150, 300, 200, &highClient);  // shown last: on top in both orders
  Window low = 0, high = 0;
  ASSERT_TRUE(Pump([&] { return (low = server.Await("Low", true)) && (high = server.Await("High", true)); }));
  // Raised on the server alone, as a window manager may do.
  XRaiseWindow(server.dpy(), low);
  XSync(server.dpy(), False);
  // A point both frames' clients cover: (200, 200) of the layer's screen.
  server.Click(200, kScreenCy - 1 - 200);
  ASSERT_TRUE(Pump([&] { return !gPressed.empty(); }));
  EXPECT_EQ(gPressed.front(), lowClient);
  server.Click(420, kScreenCy - 1 - 320);  // only the high one is there
  ASSERT_TRUE(Pump([&] { return gPressed.size() == 2; }));
  EXPECT_EQ(gPressed.back(), highClient);
}

// Keys of the server's keyboard become the platform's: virtual keys, the
// character of the key also with Ctrl, the modifiers as flags.
TEST_F(OnDisplay, ServerKeysBecomeThePlatformsKeys) {
  HWND client = 0;
  Frame("Keys", 100, 100, 300, 200, &client);
  Window w = 0;
  ASSERT_TRUE(Pump([&] { return (w = server.Await("Keys", true)) != 0; }));
  ASSERT_TRUE(Pump([&] {
    Window f = 0;
    int revert = 0;
    XGetInputFocus(server.dpy(), &f, &revert);
    return f == w && WinQueryFocus(HWND_DESKTOP) == client;
  }));
  struct Case {
    const char* name;
    KeySym modifier, key;
    ULONG flags;  // KC_ flags that must be set
    USHORT ch, vk;
  } cases[] = {
      {"letter", 0, XK_a, KC_CHAR, 'a', 0},
      {"Shift+letter", XK_Shift_L, XK_b, KC_CHAR | KC_SHIFT, 'B', 0},
      {"Ctrl+letter", XK_Control_L, XK_c, KC_CHAR | KC_CTRL, 'c', 0},
      {"Alt+letter", XK_Alt_L, XK_n, KC_CHAR | KC_ALT, 'n', 0},
      {"Enter", 0, XK_Return, KC_VIRTUALKEY | KC_CHAR, 0x0D, VK_NEWLINE},
      {"Tab", 0, XK_Tab, KC_VIRTUALKEY | KC_CHAR, 0x09, VK_TAB},
      {"Shift+Tab", XK_Shift_L, XK_Tab, KC_VIRTUALKEY | KC_SHIFT, 0x09, VK_BACKTAB},
      {"Esc", 0, XK_Escape, KC_VIRTUALKEY, 0x1B, VK_ESC},
      {"F1", 0, XK_F1, KC_VIRTUALKEY, 0, VK_F1},
      {"Ctrl+End", XK_Control_L, XK_End, KC_VIRTUALKEY | KC_CTRL, 0, VK_END},
      {"Delete", 0, XK_Delete, KC_VIRTUALKEY, 0, VK_DELETE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gChars.clear();
    KeyCode mod = c.modifier ? XKeysymToKeycode(server.dpy(), c.modifier) : 0;
    if (mod) XTestFakeKeyEvent(server.dpy(), mod, True, CurrentTime);
    server.Key(c.key);
    if (mod) XTestFakeKeyEvent(server.dpy(), mod, False, CurrentTime);
    XFlush(server.dpy());
    ASSERT_TRUE(Pump([&] { return !gChars.empty(); }));
    EXPECT_EQ(gChars.size(), 1u);  // a modifier alone is no key of its own
    EXPECT_EQ(gChars[0].flags & c.flags, c.flags) << std::hex << gChars[0].flags;
    EXPECT_EQ(gChars[0].ch, c.ch);
    EXPECT_EQ(gChars[0].vk, c.vk);
  }
}

// The server's point at the centre of a window of the layer.
std::pair<int, int> Centre(HWND hwnd) {
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  POINTL p{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
  WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
  return {static_cast<int>(p.x), static_cast<int>(kScreenCy - 1 - p.y)};
}

HWND TopWindowTitled(const std::string& title) {
  for (const auto& t : pmwinlayer::TopLevelWindows()) {
    char text[256] = "";
    WinQueryWindowText(t.hwnd, sizeof text, text);
    if (title == text) return t.hwnd;
  }
  return 0;
}

// A message box is a dialog on the display that the person answers, above
// its owner; scripted answers still come first and show nothing.
TEST_F(OnDisplay, MessageBoxIsADialogThePersonAnswers) {
  HWND owner = Frame("Owner", 100, 100, 400, 300);
  Window wo = 0;
  ASSERT_TRUE(Pump([&] { return (wo = server.Await("Owner", true)) != 0; }));

  os2test::writeFile(file("msgbox-answers"), "7\n");
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, owner, "Replace it?", "Scripted", 0, MB_YESNO), static_cast<ULONG>(MBID_NO));
  EXPECT_EQ(server.Find("Scripted"), 0u);

  // The person clicks Cancel, and in the next box presses Enter for its
  // default button (the second). The box's loop runs on this thread, so
  // the person acts from another one.
  Window transientFor = 0;
  bool clicked = false, pressed = false;
  std::thread person([&] {
    Window box = server.Await("Question");
    HWND frame = TopWindowTitled("Question");
    if (!box || !frame) return;
    XGetTransientForHint(server.dpy(), box, &transientFor);
    HWND cancel = WinWindowFromID(WinWindowFromID(frame, FID_CLIENT), MBID_CANCEL);
    if (!cancel) return;
    auto [x, y] = Centre(cancel);
    server.Click(x, y);
    clicked = true;
    if (!server.Await("Overwrite") || !xtest::XServer::Wait([&] {
          Window f = 0;
          int revert = 0;
          XGetInputFocus(server.dpy(), &f, &revert);
          return f == server.Find("Overwrite");
        }))
      return;
    server.Key(XK_Return);
    pressed = true;
  });
  ULONG first = WinMessageBox(HWND_DESKTOP, owner, "Line one\nLine two", "Question", 0, MB_OKCANCEL);
  ULONG second = WinMessageBox(HWND_DESKTOP, owner, "Overwrite the file?", "Overwrite", 0, MB_YESNO | MB_DEFBUTTON2);
  person.join();
  EXPECT_TRUE(clicked && pressed);
  EXPECT_EQ(first, static_cast<ULONG>(MBID_CANCEL));
  EXPECT_EQ(second, static_cast<ULONG>(MBID_NO));
  EXPECT_EQ(transientFor, wo);
  EXPECT_TRUE(Pump([&] { return server.Find("Question") == 0 && server.Find("Overwrite") == 0; }));
  WinDestroyWindow(owner);
}

}  // namespace
