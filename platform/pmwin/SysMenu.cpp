// A frame's system keys and its system menu. Alt+F4 is the close command
// (WM_SYSCOMMAND SC_CLOSE, as the close button gives it); Alt+Space and
// Shift+Esc open the system menu of a frame that has one: a list of the
// frame's commands under its system-menu button, worked by the arrow keys,
// Enter, the commands' letters and the mouse; Esc or the focus going
// elsewhere closes it. A chosen command reaches the frame as WM_SYSCOMMAND.
#include <string>
#include <vector>

#include "PmWinInternal.h"

namespace pmwin {

namespace {

constexpr LONG kItemCy = 20, kMenuCx = 150, kPad = 2;
// Window words of the open menu: the highlighted item, the window that had
// the focus before it.
constexpr LONG kWordItem = 0, kWordBefore = 4;

struct Item {
  USHORT cmd;
  const char* text;
  const char* keys;
};

std::vector<Item> Items(HWND frame) {
  std::vector<Item> out;
  if (FrameFlags(frame) & FCF_MINBUTTON) out.push_back({SC_MINIMIZE, "Mi~nimize", ""});
  out.push_back({SC_CLOSE, "~Close", "Alt+F4"});
  return out;
}

HWND MenuOf(HWND frame) { return WinWindowFromID(frame, FID_MENU); }

RECTL ItemRect(HWND menu, LONG i) {
  RECTL r{};
  WinQueryWindowRect(menu, &r);
  LONG top = r.yTop - kPad - i * kItemCy;
  return RECTL{kPad, top - kItemCy, r.xRight - kPad, top};
}

LONG ItemAt(HWND menu, LONG y, LONG count) {
  RECTL r{};
  WinQueryWindowRect(menu, &r);
  LONG i = (r.yTop - kPad - 1 - y) / kItemCy;
  return y < r.yTop - kPad && i >= 0 && i < count ? i : -1;
}

void Paint(HWND menu, HWND frame) {
  RECTL r;
  HPS hps = BeginFilledPaint(menu, SYSCLR_MENU, r);
  if (!hps) return;
  WinDrawBorder(hps, &r, 1, 1, SYSCLR_WINDOWFRAME, SYSCLR_MENU, DB_STANDARD);
  std::vector<Item> items = Items(frame);
  LONG hot = static_cast<LONG>(WinQueryWindowULong(menu, kWordItem));
  for (LONG i = 0; i < static_cast<LONG>(items.size()); ++i) {
    RECTL ir = ItemRect(menu, i);
    LONG back = i == hot ? SYSCLR_MENUHILITEBGND : SYSCLR_MENU;
    LONG ink = i == hot ? SYSCLR_MENUHILITE : SYSCLR_MENUTEXT;
    WinFillRect(hps, &ir, back);
    RECTL text{ir.xLeft + 6, ir.yBottom, ir.xRight - 6, ir.yTop};
    const Item& it = items[static_cast<size_t>(i)];
    WinDrawText(hps, -1, it.text, &text, ink, back, DT_LEFT | DT_VCENTER | DT_MNEMONIC);
    WinDrawText(hps, -1, it.keys, &text, ink, back, DT_RIGHT | DT_VCENTER);
  }
  WinEndPaint(hps);
}

void Highlight(HWND menu, LONG i) {
  if (static_cast<LONG>(WinQueryWindowULong(menu, kWordItem)) == i) return;
  WinSetWindowULong(menu, kWordItem, static_cast<ULONG>(i));
  WinInvalidateRect(menu, nullptr, FALSE);
}

// Closes the menu: the focus goes back to where it was (losing it hides the
// menu), or where the frame puts it when that window is gone.
void Close(HWND menu, HWND frame) {
  HWND before = static_cast<HWND>(WinQueryWindowULong(menu, kWordBefore));
  if (!before || !ReceivesInput(before) || before == menu) before = FirstFocus(frame);
  if (!before) before = WinWindowFromID(frame, FID_CLIENT);
  WinSetFocus(HWND_DESKTOP, before ? before : frame);
  if (WinIsWindowVisible(menu)) WinShowWindow(menu, FALSE);
}

void Choose(HWND menu, HWND frame, LONG i) {
  std::vector<Item> items = Items(frame);
  if (i < 0 || i >= static_cast<LONG>(items.size())) return;
  Close(menu, frame);
  WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(items[static_cast<size_t>(i)].cmd), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

// The letter after "~", without regard to case.
bool Matches(const char* text, USHORT ch) {
  std::string s = text;
  size_t t = s.find('~');
  return t != std::string::npos && t + 1 < s.size() &&
         std::toupper(static_cast<unsigned char>(s[t + 1])) == std::toupper(static_cast<unsigned char>(ch & 0xFF));
}

bool Key(HWND menu, HWND frame, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  if (fs & KC_KEYUP) return true;
  USHORT vk = (fs & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
  USHORT ch = (fs & KC_CHAR) ? SHORT1FROMMP(mp2) : 0;
  std::vector<Item> items = Items(frame);
  LONG n = static_cast<LONG>(items.size());
  LONG hot = static_cast<LONG>(WinQueryWindowULong(menu, kWordItem));
  switch (vk) {
    case VK_UP: Highlight(menu, (hot + n - 1) % n); return true;
    case VK_DOWN: Highlight(menu, (hot + 1) % n); return true;
    case VK_HOME: Highlight(menu, 0); return true;
    case VK_END: Highlight(menu, n - 1); return true;
    case VK_NEWLINE:
    case VK_ENTER: Choose(menu, frame, hot); return true;
    case VK_ESC: Close(menu, frame); return true;
    default: break;
  }
  if (ch > ' ')
    for (LONG i = 0; i < n; ++i)
      if (Matches(items[static_cast<size_t>(i)].text, ch)) {
        Choose(menu, frame, i);
        return true;
      }
  return true;  // an open menu takes every key
}

}  // namespace

MRESULT SysMenuProc(HWND menu, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND frame = WinQueryWindow(menu, QW_PARENT);
  LONG count = static_cast<LONG>(Items(frame).size());
  switch (msg) {
    case WM_PAINT: Paint(menu, frame); return nullptr;
    case WM_CHAR: return MRFROMLONG(Key(menu, frame, mp1, mp2) ? TRUE : FALSE);
    case WM_SETFOCUS:
      if (!SHORT1FROMMP(mp2) && WinIsWindowVisible(menu)) WinShowWindow(menu, FALSE);
      return nullptr;
    case WM_MOUSEMOVE:
      if (LONG i = ItemAt(menu, static_cast<SHORT>(SHORT2FROMMP(mp1)), count); i >= 0) Highlight(menu, i);
      return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN: return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
      Choose(menu, frame, ItemAt(menu, static_cast<SHORT>(SHORT2FROMMP(mp1)), count));
      return MRFROMLONG(TRUE);
    default: return WinDefWindowProc(menu, msg, mp1, mp2);
  }
}

void SysMenuCommand(HWND frame) {
  HWND sysmenu = WinWindowFromID(frame, FID_SYSMENU);
  if (!sysmenu) return;
  HWND menu = MenuOf(frame);
  if (menu && WinIsWindowVisible(menu)) {
    Close(menu, frame);
    return;
  }
  if (!menu)
    menu = WinCreateWindow(frame, WC_MENU, "", 0, 0, 0, 0, 0, frame, HWND_TOP, FID_MENU, nullptr, nullptr);
  if (!menu) return;
  LONG cy = static_cast<LONG>(Items(frame).size()) * kItemCy + 2 * kPad;
  SWP at{};
  WinQueryWindowPos(sysmenu, &at);
  WinSetWindowULong(menu, kWordItem, 0);
  WinSetWindowULong(menu, kWordBefore, static_cast<ULONG>(WinQueryFocus(HWND_DESKTOP)));
  WinSetWindowPos(menu, HWND_TOP, at.x, at.y - cy, kMenuCx, cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
  WinSetFocus(HWND_DESKTOP, menu);
}

USHORT FrameSysKey(HWND frame, USHORT fs, USHORT vk) {
  if (fs & KC_KEYUP) return 0;
  bool alt = fs & KC_ALT, shift = fs & KC_SHIFT, ctrl = fs & KC_CTRL;
  bool sysmenu = WinWindowFromID(frame, FID_SYSMENU) != 0;
  if (vk == VK_F4 && alt && !ctrl && !shift && (sysmenu || (FrameFlags(frame) & FCF_CLOSEBUTTON))) return SC_CLOSE;
  if (sysmenu && ((vk == VK_SPACE && alt && !ctrl) || (vk == VK_ESC && shift && !alt && !ctrl))) return SC_SYSMENU;
  return 0;
}

}  // namespace pmwin
