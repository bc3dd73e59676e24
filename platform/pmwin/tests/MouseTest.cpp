// The mouse: events go to the capture window or the window under the
// pointer, in that window's coordinates, routed when the loop reads them;
// double clicks; a press activates its top-level window; disabled and
// hidden windows get nothing; the pointer shown follows the window under
// it; a frame's title bar drags the frame.
#include "MessageSequence.h"
#include "pmwinlayer.h"

using namespace msgseq;
using pmwinlayer::InjectMouse;

namespace {

uintptr_t At(SHORT x, SHORT y) { return U(MPFROM2SHORT(x, y)); }

// A top-level window at (100, 100), 200 x 150, with child A at (10, 10)
// and child B at (100, 10), both 50 x 20.
class Mouse : public SequenceFixture {
 protected:
  void SetUp() override {
    SequenceFixture::SetUp();
    top = makeAt(0, 100, 100, 200, 150);
    a = makeAt(top, 10, 10, 50, 20);
    b = makeAt(top, 100, 10, 50, 20);
    ASSERT_TRUE(top && a && b);
  }
  void click(LONG x, LONG y, int button = 1, ULONG flags = 0) {
    InjectMouse(x, y, button, true, flags);
    InjectMouse(x, y, button, false, flags);
    drain();
  }
  HWND top = 0, a = 0, b = 0;
};

TEST_F(Mouse, EventsGoToTheWindowUnderThePointerInItsCoordinates) {
  InjectMouse(115, 115, 0, false);
  InjectMouse(116, 117, 1, true);
  InjectMouse(116, 117, 1, false);
  InjectMouse(250, 200, 2, true);
  InjectMouse(250, 200, 2, false);
  InjectMouse(101, 249, 3, true, KC_SHIFT);
  InjectMouse(101, 249, 3, false, KC_SHIFT);
  drain();
  uintptr_t shift = U(MPFROM2SHORT(HT_NORMAL, KC_SHIFT));
  EXPECT_SEQ(Log(), {E(a, WM_MOUSEMOVE, At(5, 5)), E(top, WM_ACTIVATE, TRUE, top),
                     E(a, WM_BUTTON1DOWN, At(6, 7)), E(a, WM_BUTTON1UP, At(6, 7)),
                     E(top, WM_BUTTON2DOWN, At(150, 100)), E(top, WM_BUTTON2UP, At(150, 100)),
                     E(top, WM_BUTTON3DOWN, At(1, 149), shift),
                     E(top, WM_BUTTON3UP, At(1, 149), shift)})
      << "the first press activates the window; later ones find it active";
  POINTL p{};
  ASSERT_TRUE(WinQueryPointerPos(HWND_DESKTOP, &p));
  EXPECT_EQ(p.x, 101);
  EXPECT_EQ(p.y, 249);
  Log().clear();
  click(99, 99);
  click(300, 100);
  EXPECT_TRUE(Log().empty()) << "outside the window, on the desktop";
}

TEST_F(Mouse, DoubleClicks) {
  struct Press {
    LONG x;
    ULONG time;
    ULONG expected;  // the message of the press
  } presses[] = {
      {115, 1000, WM_BUTTON1DOWN}, {115, 1200, WM_BUTTON1DBLCLK},  // within the time
      {115, 1300, WM_BUTTON1DOWN},                                 // a third press starts afresh
      {115, 2000, WM_BUTTON1DOWN},                                 // too late
      {119, 2100, WM_BUTTON1DBLCLK},                               // 4 pixels away: still near
      {115, 2200, WM_BUTTON1DOWN}, {120, 2300, WM_BUTTON1DOWN},    // 5 pixels: too far
      {205, 2400, WM_BUTTON1DOWN},                                 // another window
      {115, 2500, WM_BUTTON1DOWN},
  };
  std::vector<ULONG> want, got;
  for (auto& p : presses) {
    InjectMouse(p.x, 115, 1, true, 0, p.time);
    InjectMouse(p.x, 115, 1, false, 0, p.time + 10);
    want.push_back(p.expected);
    want.push_back(WM_BUTTON1UP);
  }
  drain();
  for (auto& e : Log())
    if (e.msg != WM_ACTIVATE) got.push_back(e.msg);
  EXPECT_EQ(got, want);
}

// A window that takes the capture on a press gets every event until it lets
// go, wherever the pointer is; the events were given before it took it.
TEST_F(Mouse, TheCaptureWindowGetsEverythingUntilItLetsGo) {
  Behaviours()[a] = [](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT&) {
    if (msg == WM_BUTTON1DOWN) WinSetCapture(HWND_DESKTOP, h);
    if (msg == WM_BUTTON1UP) WinSetCapture(HWND_DESKTOP, 0);
    return false;
  };
  InjectMouse(115, 115, 1, true);
  InjectMouse(250, 200, 0, false);
  InjectMouse(50, 50, 0, false);
  InjectMouse(50, 50, 1, false);
  InjectMouse(250, 200, 0, false);
  drain();
  EXPECT_SEQ(Log(), {E(top, WM_ACTIVATE, TRUE, top), E(a, WM_BUTTON1DOWN, At(5, 5)),
                     E(a, WM_MOUSEMOVE, At(140, 90)), E(a, WM_MOUSEMOVE, At(-60, -60)),
                     E(a, WM_BUTTON1UP, At(-60, -60)), E(top, WM_MOUSEMOVE, At(150, 100))});
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
  ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, b));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), b);
  WinDestroyWindow(b);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u) << "gone with its window";
}

TEST_F(Mouse, DisabledAndHiddenWindowsGetNothing) {
  // Hidden `cover` lies over `under`: a press there reaches `under`.
  HWND cover = makeAt(top, 10, 80, 50, 20, 0);
  HWND under = makeAt(top, 10, 80, 50, 20);
  WinSetActiveWindow(HWND_DESKTOP, top);
  WinEnableWindow(b, FALSE);
  Log().clear();
  click(215, 115);  // on disabled b: not b, not its parent behind it
  click(115, 185);
  EXPECT_SEQ(Log(), {E(under, WM_BUTTON1DOWN, At(5, 5)), E(under, WM_BUTTON1UP, At(5, 5))});
  (void)cover;

  // Inside a disabled window (a dialog's owner during its modal loop).
  WinEnableWindow(b, TRUE);
  WinEnableWindow(top, FALSE);
  Log().clear();
  click(115, 115);
  click(215, 115);
  EXPECT_TRUE(Only(WM_BUTTON1DOWN).empty());
  WinEnableWindow(top, TRUE);
  Log().clear();
  click(215, 115);
  EXPECT_SEQ(Only(WM_BUTTON1DOWN), {E(b, WM_BUTTON1DOWN, At(15, 5))});
}

TEST_F(Mouse, SettingThePointerPositionMovesOverTheWindowThere) {
  ASSERT_TRUE(WinSetPointerPos(HWND_DESKTOP, 120, 125));
  POINTL p{};
  ASSERT_TRUE(WinQueryPointerPos(HWND_DESKTOP, &p));
  EXPECT_EQ(p.x, 120);
  EXPECT_EQ(p.y, 125);
  drain();
  EXPECT_SEQ(Log(), {E(a, WM_MOUSEMOVE, At(10, 15))});
}

// A window that shows a pointer of its own shows it only while the pointer
// is over it: every other window shows the arrow (WinDefWindowProc).
TEST_F(Mouse, APointerLastsOnlyWhileThePointerIsOverTheWindowThatShowsIt) {
  HPOINTER text = WinQuerySysPointer(HWND_DESKTOP, SPTR_TEXT, FALSE);
  HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
  Behaviours()[a] = [text](HWND, ULONG msg, MPARAM, MPARAM, MRESULT& r) {
    if (msg != WM_MOUSEMOVE) return false;
    WinSetPointer(HWND_DESKTOP, text);
    r = MRFROMLONG(TRUE);
    return true;
  };
  struct Step {
    const char* where;
    LONG x, y;
    HPOINTER shown;
  };
  for (const Step& s : {Step{"a", 115, 115, text}, {"b", 205, 115, arrow}, {"a again", 115, 115, text},
                        {"their parent", 150, 200, arrow}}) {
    InjectMouse(s.x, s.y, 0, false);
    drain();
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), s.shown) << s.where;
  }
}

// A press on a frame's title bar and a drag move the frame with the
// pointer; the release lets it go.
TEST_F(Mouse, DraggingATitleBarMovesItsFrame) {
  ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "Recorder", "Dragged", 0, 0, 1, nullptr);
  ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 300, 300, 200, 120, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER));
  RECTL r{};
  HWND title = WinWindowFromID(frame, FID_TITLEBAR);
  WinQueryWindowRect(title, &r);
  POINTL at{r.xRight / 2, r.yTop / 2};
  WinMapWindowPoints(title, HWND_DESKTOP, &at, 1);
  auto where = [frame] {
    SWP pos{};
    WinQueryWindowPos(frame, &pos);
    return std::make_pair(pos.x, pos.y);
  };
  InjectMouse(at.x, at.y, 1, true);
  InjectMouse(at.x + 15, at.y - 5, 0, false);
  InjectMouse(at.x + 40, at.y - 30, 0, false);
  drain();
  EXPECT_EQ(where(), std::make_pair(LONG{340}, LONG{270})) << "the frame follows the pointer";
  InjectMouse(at.x + 40, at.y - 30, 1, false);
  InjectMouse(at.x + 90, at.y, 0, false);
  drain();
  EXPECT_EQ(where(), std::make_pair(LONG{340}, LONG{270})) << "let go at the release";
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
  WinDestroyWindow(frame);
}

}  // namespace
