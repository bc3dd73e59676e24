#include "ControlTest.h"

#include <algorithm>
#include <iomanip>

#include "pmgpi.h"

namespace ctltest {

namespace {

ControlFixture* current = nullptr;
std::vector<Msg> received;
// The posted message being dispatched: what the owner gets as it is posted,
// while everything else reaching it meanwhile was sent.
bool dispatching = false;
QMSG dispatched{};

bool Recorded(ULONG msg) {
  switch (msg) {
    case WM_CONTROL:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_CHAR: return true;
    default: return false;
  }
}

}  // namespace

MRESULT EXPENTRY OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (Recorded(msg)) {
    bool posted = dispatching && dispatched.hwnd == hwnd && dispatched.msg == msg && dispatched.mp1 == mp1 &&
                  dispatched.mp2 == mp2;
    received.push_back({msg, LONGFROMMP(mp1), LONGFROMMP(mp2), posted});
    if (current && current->answer) return current->answer(msg, mp1, mp2);
    return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

bool Msg::operator==(const Msg& o) const {
  return msg == o.msg && mp1 == o.mp1 && posted == o.posted && (mp2 == o.mp2 || mp2 == kAny || o.mp2 == kAny);
}

std::ostream& operator<<(std::ostream& os, const Msg& m) {
  os << (m.posted ? "posted " : "sent ") << "0x" << std::hex << m.msg << " mp1=0x" << m.mp1;
  if (m.mp2 != kAny) os << " mp2=0x" << m.mp2;
  return os << std::dec;
}

void ControlFixture::SetUp() {
  PmFixture::SetUp();
  current = this;
  received.clear();
  ASSERT_TRUE(WinRegisterClass(hab, "ControlOwner", OwnerProc, 0, 0));
  owner = WinCreateWindow(HWND_DESKTOP, "ControlOwner", "Owner", WS_VISIBLE, 0, 0, 400, 300, 0, HWND_TOP, 1,
                          nullptr, nullptr);
  ASSERT_NE(owner, 0u);
}

void ControlFixture::TearDown() {
  WinDestroyWindow(owner);
  current = nullptr;
  PmFixture::TearDown();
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
  HWND h = WinCreateWindow(owner, cls, text, WS_VISIBLE | style, x, y, cx, cy, owner, HWND_BOTTOM, id, ctl,
                           nullptr);
  EXPECT_NE(h, 0u);
  return h;
}

void ControlFixture::pump() {
  QMSG q;
  while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) {
    dispatching = true;
    dispatched = q;
    WinDispatchMsg(hab, &q);
    dispatching = false;
  }
}

std::vector<Msg> ControlFixture::take() {
  pump();
  std::vector<Msg> out;
  out.swap(received);
  return out;
}

MRESULT ControlFixture::press(HWND hwnd, USHORT vk, USHORT fs, USHORT ch) {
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
  std::string s(static_cast<size_t>(WinQueryWindowTextLength(hwnd)) + 1, '\0');
  s.resize(static_cast<size_t>(WinQueryWindowText(hwnd, static_cast<LONG>(s.size()), s.data())));
  return s;
}

}  // namespace ctltest
