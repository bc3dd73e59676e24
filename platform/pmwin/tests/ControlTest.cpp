/*
 * Sets up the control tests' owner window and the helpers that drive controls. SetUp makes a
 * visible 400x300 owner and hooks it to the message-sequence recorder, so each watched
 * notification is answered by `answer`, or 0 when it is unset. `make` places each control under
 * that owner. The key and mouse helpers send WM_CHAR and button messages straight to the control
 * with WinSendMsg. `take` dispatches what was posted before it collects the log.
 */
#include "ControlTest.h"

#include <algorithm>

#include "pmgpi.h"

namespace ctltest {

void ControlFixture::SetUp() {
  SequenceFixture::SetUp();
  // What controls tell their owner; the owner answers these itself.
  msgseq::Watched() = {WM_CONTROL, WM_COMMAND,     WM_SYSCOMMAND, WM_VSCROLL,
                       WM_HSCROLL, WM_MEASUREITEM, WM_DRAWITEM,   WM_CHAR};
  owner = WinCreateWindow(HWND_DESKTOP, "Recorder", "Owner", WS_VISIBLE, 0, 0, 400, 300, 0, HWND_TOP, 1, nullptr,
                          nullptr);
  ASSERT_NE(owner, 0u);
  // Only watched messages are marked handled; any other returns false and is left alone.
  msgseq::Behaviours()[owner] = [this](HWND, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT& r) {
    if (!msgseq::Watched().count(msg)) return false;
    r = answer ? answer(msg, mp1, mp2) : nullptr;
    return true;
  };
}

void ControlFixture::TearDown() {
  WinDestroyWindow(owner);
  msgseq::Behaviours().clear();
  SequenceFixture::TearDown();
}

HWND ControlFixture::make(PCSZ cls, ULONG style, LONG cx, LONG cy, USHORT id, PCSZ text, PVOID ctl) {
  // Side by side in rows from the bottom, so that none covers another.
  if (nextX + cx > 395) {
    nextX = 5;
    nextY += rowHeight + 5;
    rowHeight = 0;
  }
  LONG x = nextX, y = nextY;
  nextX += cx + 5;
  rowHeight = std::max(rowHeight, cy);
  // HWND_BOTTOM puts each new control below the ones made before it in the z-order.
  HWND h = WinCreateWindow(owner, cls, text, WS_VISIBLE | style, x, y, cx, cy, owner, HWND_BOTTOM, id, ctl,
                           nullptr);
  EXPECT_NE(h, 0u);
  return h;
}

void ControlFixture::pump() { drain(); }

std::vector<Msg> ControlFixture::take() {
  // Posted notifications must be dispatched before the log is taken, or they would be missing from
  // it.
  pump();
  return msgseq::Take();
}

MRESULT ControlFixture::press(HWND hwnd, USHORT vk, USHORT fs, USHORT ch) {
  // Repeat count 1 and scan code 0; KC_VIRTUALKEY and KC_CHAR are set only for a nonzero key or
  // character.
  USHORT flags = fs | (vk ? KC_VIRTUALKEY : 0) | (ch ? KC_CHAR : 0) | KC_SCANCODE;
  return WinSendMsg(hwnd, WM_CHAR, MPFROMSH2CH(flags, 1, 0), MPFROM2SHORT(ch, vk));
}

MRESULT ControlFixture::release(HWND hwnd, USHORT vk, USHORT fs, USHORT ch) {
  USHORT flags = fs | KC_KEYUP | KC_PREVDOWN | (vk ? KC_VIRTUALKEY : 0) | KC_SCANCODE;
  return WinSendMsg(hwnd, WM_CHAR, MPFROMSH2CH(flags, 1, 0), MPFROM2SHORT(ch, vk));
}

void ControlFixture::type(HWND hwnd, const std::string& text) {
  for (char c : text) {
    USHORT ch = static_cast<unsigned char>(c);
    // A space also carries VK_SPACE; every other character is sent as a character only.
    USHORT vk = c == ' ' ? VK_SPACE : 0;
    press(hwnd, vk, 0, ch);
    release(hwnd, vk, 0, ch);
  }
}

void ControlFixture::down(HWND hwnd, LONG x, LONG y, USHORT fs) {
  WinSendMsg(hwnd, WM_BUTTON1DOWN, MPFROM2SHORT(x, y), MPFROM2SHORT(HT_NORMAL, fs));
}

void ControlFixture::up(HWND hwnd, LONG x, LONG y, USHORT fs) {
  WinSendMsg(hwnd, WM_BUTTON1UP, MPFROM2SHORT(x, y), MPFROM2SHORT(HT_NORMAL, fs));
}

LONG ControlFixture::lineHeight() {
  HDC dc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
  SIZEL page{0, 0};
  HPS ps = GpiCreatePS(0, dc, &page, PU_PELS | GPIA_ASSOC);
  FONTMETRICS fm{};
  GpiQueryFontMetrics(ps, sizeof fm, &fm);
  GpiDestroyPS(ps);
  DevCloseDC(dc);
  return fm.lMaxBaselineExt;
}

std::string ControlFixture::text(HWND hwnd) {
  // One extra byte makes room for the terminator; the resize keeps only the characters actually
  // returned.
  std::string s(static_cast<size_t>(WinQueryWindowTextLength(hwnd)) + 1, '\0');
  s.resize(static_cast<size_t>(WinQueryWindowText(hwnd, static_cast<LONG>(s.size()), s.data())));
  return s;
}

}  // namespace ctltest
