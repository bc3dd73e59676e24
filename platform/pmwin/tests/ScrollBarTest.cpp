// Scroll bars: range and position, and what keys and the pointer ask of the owner.
#include "ControlTest.h"

using namespace ctltest;

namespace {

class ScrollBar : public ControlFixture {
 protected:
  static LONG pos(HWND sb) { return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(sb, SBM_QUERYPOS, nullptr, nullptr))); }
  static Msg scroll(ULONG msg, LONG pos, USHORT cmd) {
    return Sent(msg, 9, MAKEULONG(static_cast<USHORT>(pos), cmd));
  }
};

TEST_F(ScrollBar, ThePositionStaysInTheRange) {
  SBCDATA d{sizeof(SBCDATA), 0, 10, 20, 99, 5, 10};
  HWND sb = make(WC_SCROLLBAR, SBS_VERT, 16, 100, 9, "", &d);
  EXPECT_EQ(pos(sb), 20) << "the control data's position, kept in its range";
  EXPECT_EQ(LONGFROMMR(WinSendMsg(sb, SBM_QUERYRANGE, nullptr, nullptr)), MAKEULONG(10, 20));
  WinSendMsg(sb, SBM_SETPOS, MPFROMSHORT(3), nullptr);
  EXPECT_EQ(pos(sb), 10);
  WinSendMsg(sb, SBM_SETSCROLLBAR, MPFROMSHORT(7), MPFROM2SHORT(0, 50));
  EXPECT_EQ(pos(sb), 7);
  WinSendMsg(sb, SBM_SETSCROLLBAR, MPFROMSHORT(70), MPFROM2SHORT(0, 50));
  EXPECT_EQ(pos(sb), 50);
  EXPECT_TRUE(take().empty()) << "setting tells nobody";
}

TEST_F(ScrollBar, KeysAskTheOwnerAndTheReleaseEndsTheScroll) {
  HWND v = make(WC_SCROLLBAR, SBS_VERT, 16, 100, 9);
  WinSendMsg(v, SBM_SETSCROLLBAR, MPFROMSHORT(4), MPFROM2SHORT(0, 10));
  press(v, VK_DOWN);
  press(v, VK_DOWN);  // held: the key repeats
  release(v, VK_DOWN);
  press(v, VK_PAGEUP);
  press(v, VK_END);
  EXPECT_SEQ(take(), {scroll(WM_VSCROLL, 4, SB_LINEDOWN), scroll(WM_VSCROLL, 4, SB_LINEDOWN),
                      scroll(WM_VSCROLL, 4, SB_ENDSCROLL), scroll(WM_VSCROLL, 4, SB_PAGEUP),
                      scroll(WM_VSCROLL, 10, SB_SLIDERPOSITION)});
  EXPECT_EQ(pos(v), 4) << "the owner moves the slider, not the scroll bar";
  HWND h = make(WC_SCROLLBAR, SBS_HORZ, 100, 16, 9);
  press(h, VK_RIGHT);
  press(h, VK_UP);
  auto got = take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], scroll(WM_HSCROLL, 0, SB_LINERIGHT));
  EXPECT_EQ(got[1].msg, ULONG{WM_CHAR}) << "Up is no key of a horizontal bar: the owner gets it";
}

TEST_F(ScrollBar, ThePointerOnArrowsTroughAndSlider) {
  // A vertical bar 16 x 116: arrows 16 high at both ends, a trough of 84
  // with a slider a fifth of it (visible 10 of 50), range 0 to 40.
  HWND v = make(WC_SCROLLBAR, SBS_VERT, 16, 116, 9);
  WinSendMsg(v, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 40));
  WinSendMsg(v, SBM_SETTHUMBSIZE, MPFROM2SHORT(10, 50), nullptr);
  click(v, 8, 110);  // the upper arrow
  click(v, 8, 5);    // the lower arrow
  click(v, 8, 30);   // the trough below the slider
  EXPECT_SEQ(take(), {scroll(WM_VSCROLL, 0, SB_LINEUP), scroll(WM_VSCROLL, 0, SB_ENDSCROLL),
                      scroll(WM_VSCROLL, 0, SB_LINEDOWN), scroll(WM_VSCROLL, 0, SB_ENDSCROLL),
                      scroll(WM_VSCROLL, 0, SB_PAGEDOWN), scroll(WM_VSCROLL, 0, SB_ENDSCROLL)});
  // The slider: from 16 to 32 pixels below the top. Dragging it down by the
  // whole room left (84 - 16 = 68 pixels) reaches the end of the range.
  down(v, 8, 116 - 20);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), v);
  WinSendMsg(v, WM_MOUSEMOVE, MPFROM2SHORT(8, 116 - 20 - 34), nullptr);
  up(v, 8, 116 - 20 - 68);
  EXPECT_SEQ(take(), {scroll(WM_VSCROLL, 20, SB_SLIDERTRACK), scroll(WM_VSCROLL, 40, SB_SLIDERPOSITION),
                      scroll(WM_VSCROLL, 0, SB_ENDSCROLL)});
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

TEST_F(ScrollBar, HoldingAnArrowRepeatsItsStepUntilTheRelease) {
  HWND v = make(WC_SCROLLBAR, SBS_VERT, 16, 116, 9);
  WinSendMsg(v, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 40));
  down(v, 8, 5);
  std::vector<Msg> got;
  ASSERT_TRUE(pmtest::PumpUntil(hab, [&] {
    for (const Msg& m : take()) got.push_back(m);
    return got.size() >= 3;
  }));
  EXPECT_SEQ(got, (std::vector<Msg>(got.size(), scroll(WM_VSCROLL, 0, SB_LINEDOWN))));
  up(v, 8, 5);
  EXPECT_SEQ(take(), {scroll(WM_VSCROLL, 0, SB_ENDSCROLL)});
  QMSG q;
  EXPECT_FALSE(WinPeekMsg(hab, &q, v, WM_TIMER, WM_TIMER, PM_NOREMOVE)) << "the timer stopped";
}

}  // namespace
