// Frame windows (class "#1") as WinCreateStdWindow makes them: a border
// (sizing, dialog or thin), a row at the top with the system menu, the title
// bar and the frame's buttons, and the client (FID_CLIENT) filling the rest.
// The frame lays its controls out whenever its size changes; what a frame
// holds is found by id, so WinCalcFrameRect works on any process's frame.
#include <cstring>
#include <map>
#include <optional>

#include "PmWinInternal.h"
#include "pmgpi.h"

// Pointers are loaded by the pointer part of the window manager; bound
// weakly, so that a frame without it simply has no icon.
extern "C" HPOINTER APIENTRY WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres);
#pragma weak WinLoadPointer

namespace pmwin {

namespace {

// Mouse messages as the input side numbers them (the frame's buttons
// answer a click).
constexpr ULONG kButton1Down = 0x0071;
constexpr ULONG kButton1Up = 0x0072;
constexpr ULONG kButton1DblClk = 0x0073;
constexpr USHORT kCmdSrcMenu = 2;
constexpr int kTitleMax = 512;

struct FrameData {
  ULONG fcf = 0;
  HPOINTER icon = 0;
  bool placed = false;  // moved once: no centring when shown
  // While its title bar is held down (the frame follows the pointer): where
  // the bar was taken, in the bar's own coordinates.
  std::optional<POINTL> grab;
};

std::map<HWND, FrameData>& Frames() {
  static auto* m = new std::map<HWND, FrameData>;  // guarded by Proc().mutex
  return *m;
}

LONG BorderWidth(ULONG style) {
  if (style & FS_SIZEBORDER) return kSizeBorder;
  if (style & FS_DLGBORDER) return kDlgBorder;
  if (style & FS_BORDER) return kThinBorder;
  return 0;
}

HWND Control(HWND frame, ULONG id) {
  HWND h = 0;
  reg::ChildWithId(frame, id, h);
  return h;
}

// The client's rectangle inside a frame rectangle: the border all round, the
// title row at the top when the frame has one.
RECTL ClientRect(HWND frame, ULONG style, const RECTL& r) {
  LONG b = BorderWidth(style);
  bool row = Control(frame, FID_TITLEBAR) || Control(frame, FID_SYSMENU) || Control(frame, FID_MINMAX);
  return RECTL{r.xLeft + b, r.yBottom + b, r.xRight - b, r.yTop - b - (row ? kTitleBarHeight : 0)};
}

int ButtonCount(ULONG fcf) {
  return ((fcf & FCF_MINBUTTON) ? 1 : 0) + ((fcf & FCF_MAXBUTTON) ? 1 : 0) + ((fcf & FCF_CLOSEBUTTON) ? 1 : 0);
}

void Place(HWND h, LONG x, LONG y, LONG cx, LONG cy) {
  if (h) WinSetWindowPos(h, 0, x, y, cx < 0 ? 0 : cx, cy < 0 ? 0 : cy, SWP_MOVE | SWP_SIZE | SWP_NOADJUST);
}

void FormatFrame(HWND frame) {
  reg::Window f;
  if (!reg::Get(frame, f)) return;
  LONG b = BorderWidth(f.style);
  LONG left = b, right = f.cx - b, rowY = f.cy - b - kTitleBarHeight;
  HWND sysmenu = Control(frame, FID_SYSMENU), minmax = Control(frame, FID_MINMAX);
  if (sysmenu) {
    Place(sysmenu, left, rowY, kTitleBarHeight, kTitleBarHeight);
    left += kTitleBarHeight;
  }
  if (minmax) {
    LONG w = static_cast<LONG>(WinQueryWindowULong(minmax, 0)) * kTitleBarHeight;
    Place(minmax, right - w, rowY, w, kTitleBarHeight);
    right -= w;
  }
  Place(Control(frame, FID_TITLEBAR), left, rowY, right - left, kTitleBarHeight);
  RECTL c = ClientRect(frame, f.style, RECTL{0, 0, f.cx, f.cy});
  Place(Control(frame, FID_CLIENT), c.xLeft, c.yBottom, c.xRight - c.xLeft, c.yTop - c.yBottom);
}

bool FrameActive(HWND frame) { return reg::Active() == frame; }

// The frame's border: its own colour, a dark outline; the controls and the
// client cover the rest (frames clip their children).
void PaintFrame(HWND frame) {
  RECTL dummy;
  HPS hps = WinBeginPaint(frame, 0, &dummy);
  if (!hps) return;
  RECTL r;
  WinQueryWindowRect(frame, &r);
  WinFillRect(hps, &r, FrameActive(frame) ? SYSCLR_ACTIVEBORDER : SYSCLR_INACTIVEBORDER);
  if (BorderWidth(WinQueryWindowULong(frame, QWL_STYLE)) > 0)
    WinDrawBorder(hps, &r, 1, 1, SYSCLR_WINDOWFRAME, 0, DB_STANDARD);
  WinEndPaint(hps);
}

void PaintTitleBar(HWND bar) {
  RECTL dummy;
  HPS hps = WinBeginPaint(bar, 0, &dummy);
  if (!hps) return;
  HWND frame = WinQueryWindow(bar, QW_PARENT);
  bool active = FrameActive(frame);
  RECTL r;
  WinQueryWindowRect(bar, &r);
  WinFillRect(hps, &r, active ? SYSCLR_ACTIVETITLE : SYSCLR_INACTIVETITLE);
  char title[kTitleMax];
  WinQueryWindowText(frame, sizeof title, title);
  WinDrawText(hps, -1, title, &r, active ? SYSCLR_ACTIVETITLETEXT : SYSCLR_INACTIVETITLETEXT, 0,
              DT_CENTER | DT_VCENTER);
  WinEndPaint(hps);
}

// One raised button face per cell; glyphs are drawn as filled bars.
void PaintButtons(HWND hwnd, USHORT id) {
  RECTL r;
  HPS hps = BeginFilledPaint(hwnd, SYSCLR_BUTTONMIDDLE, r);
  if (!hps) return;
  std::vector<USHORT> cells;
  if (id == FID_SYSMENU) {
    cells.push_back(0);
  } else {
    ULONG fcf = WinQueryWindowULong(hwnd, 4);
    if (fcf & FCF_MINBUTTON) cells.push_back(SC_MINIMIZE);
    if (fcf & FCF_MAXBUTTON) cells.push_back(SC_RESTORE);
    if (fcf & FCF_CLOSEBUTTON) cells.push_back(SC_CLOSE);
  }
  LONG s = kTitleBarHeight;
  for (size_t i = 0; i < cells.size(); ++i) {
    LONG x = static_cast<LONG>(i) * s;
    RECTL cell{x, 0, x + s, s};
    WinDrawBorder(hps, &cell, 1, 1, 0, SYSCLR_BUTTONMIDDLE, DB_RAISED | DB_INTERIOR);
    RECTL glyph;
    switch (cells[i]) {
      case 0: glyph = RECTL{x + 5, s / 2 - 1, x + s - 5, s / 2 + 2}; break;            // system menu: a bar
      case SC_MINIMIZE: glyph = RECTL{x + 6, 5, x + s - 6, 8}; break;                 // a low bar
      case SC_RESTORE: glyph = RECTL{x + 5, s - 8, x + s - 5, s - 5}; break;          // a high bar
      default: {  // close: a cross of two lines
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        GpiSetColor(hps, WinQuerySysColor(0, SYSCLR_WINDOWFRAME, 0));
        for (LONG d = 0; d < 2; ++d) {
          POINTL a{x + 5 + d, 5}, b{x + s - 6 + d, s - 6}, c{x + 5 + d, s - 6}, e{x + s - 6 + d, 5};
          GpiMove(hps, &a);
          GpiLine(hps, &b);
          GpiMove(hps, &c);
          GpiLine(hps, &e);
        }
        continue;
      }
    }
    WinFillRect(hps, &glyph, SYSCLR_WINDOWFRAME);
  }
  WinEndPaint(hps);
}

void SysCommand(HWND frame, USHORT cmd) {
  WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(kCmdSrcMenu, TRUE));
}

}  // namespace

HPS BeginFilledPaint(HWND hwnd, LONG sysColor, RECTL& whole) {
  RECTL dummy;
  HPS hps = WinBeginPaint(hwnd, 0, &dummy);
  if (!hps) return 0;
  WinQueryWindowRect(hwnd, &whole);
  WinFillRect(hps, &whole, sysColor);
  return hps;
}

ULONG FrameFlags(HWND frame) {
  std::lock_guard<std::mutex> g(Proc().mutex);
  auto it = Frames().find(frame);
  return it == Frames().end() ? 0 : it->second.fcf;
}

bool FrameWantsCentring(HWND frame, ULONG fl, bool showing) {
  std::lock_guard<std::mutex> g(Proc().mutex);
  auto it = Frames().find(frame);
  if (it == Frames().end()) return false;
  if (fl & SWP_MOVE) {
    it->second.placed = true;
    return false;
  }
  if (!showing || it->second.placed) return false;
  it->second.placed = true;
  return true;
}

MRESULT EXPENTRY FrameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: {
      std::lock_guard<std::mutex> g(Proc().mutex);
      Frames()[hwnd];
      break;
    }
    case WM_DESTROY: {
      std::lock_guard<std::mutex> g(Proc().mutex);
      Frames().erase(hwnd);
      break;
    }
    case WM_SIZE:
    case WM_FORMATFRAME:
      FormatFrame(hwnd);
      return nullptr;
    case WM_PAINT:
      PaintFrame(hwnd);
      return nullptr;
    case WM_SYSCOMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case SC_CLOSE: {
          // The client decides (its WM_CLOSE); a frame without one closes itself.
          HWND client = Control(hwnd, FID_CLIENT);
          WinPostMsg(client ? client : hwnd, WM_CLOSE, nullptr, nullptr);
          return nullptr;
        }
        case SC_SYSMENU: SysMenuCommand(hwnd); return nullptr;
        case SC_MINIMIZE: WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_MINIMIZE); return nullptr;
        case SC_RESTORE: WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_RESTORE | SWP_ACTIVATE); return nullptr;
        default: return nullptr;
      }
    case WM_SETICON: {
      {
        std::lock_guard<std::mutex> g(Proc().mutex);
        Frames()[hwnd].icon = static_cast<HPOINTER>(LONGFROMMP(mp1));
      }
      if (HWND sysmenu = Control(hwnd, FID_SYSMENU)) WinInvalidateRect(sysmenu, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    }
    case WM_QUERYICON: {
      std::lock_guard<std::mutex> g(Proc().mutex);
      auto it = Frames().find(hwnd);
      return MRFROMLONG(it == Frames().end() ? 0 : it->second.icon);
    }
    case WM_ACTIVATE: {
      if (SHORT1FROMMP(mp1) && !Within(WinQueryFocus(HWND_DESKTOP), hwnd)) {
        // The focus goes where a person sees it: a control of the frame,
        // else its client, else the frame.
        HWND to = FirstFocus(hwnd);
        if (!to) to = Control(hwnd, FID_CLIENT);
        ChangeFocus(to ? to : hwnd, false);
      }
      // The title bar and the border show whether the frame is active.
      WinInvalidateRect(hwnd, nullptr, FALSE);
      if (HWND title = Control(hwnd, FID_TITLEBAR)) WinInvalidateRect(title, nullptr, FALSE);
      return nullptr;
    }
    default:
      break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The title bar: a press and a drag move the frame with the pointer. The
// bar moves with its frame, so the point taken stays under the pointer
// where it was taken in the bar's own coordinates.
MRESULT EXPENTRY TitleBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND frame = WinQueryWindow(hwnd, QW_PARENT);
  POINTL at{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
  auto grab = [frame]() -> std::optional<POINTL>& {
    std::lock_guard<std::mutex> g(Proc().mutex);
    return Frames()[frame].grab;  // the map's nodes stay put; only this thread uses the field
  };
  switch (msg) {
    case WM_PAINT:
      PaintTitleBar(hwnd);
      return nullptr;
    case kButton1Down:
      if (!(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED)) {
        grab() = at;
        WinSetCapture(HWND_DESKTOP, hwnd);
      }
      return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE: {
      std::optional<POINTL>& from = grab();
      if (!from) break;
      if (WinQueryCapture(HWND_DESKTOP) != hwnd) {
        from.reset();  // somebody else took the mouse
      } else if (at.x != from->x || at.y != from->y) {
        SWP pos{};
        WinQueryWindowPos(frame, &pos);
        WinSetWindowPos(frame, 0, pos.x + at.x - from->x, pos.y + at.y - from->y, 0, 0, SWP_MOVE);
      }
      break;
    }
    case kButton1Up:
      if (grab()) {
        grab().reset();
        if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
      }
      return MRFROMLONG(TRUE);
    default:
      break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The system menu (FID_SYSMENU: a double click closes the frame; its open
// list is FID_MENU, SysMenu.cpp) and the frame's buttons (FID_MINMAX: minimise, maximise, close, left to right; its
// word 0 holds how many there are, word 4 the frame's FCF flags).
MRESULT EXPENTRY FrameButtonWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
  HWND frame = WinQueryWindow(hwnd, QW_PARENT);
  if (id == FID_MENU) return SysMenuProc(hwnd, msg, mp1, mp2);
  if (msg == WM_PAINT) {
    PaintButtons(hwnd, id);
    return nullptr;
  }
  if (id == FID_SYSMENU && msg == kButton1DblClk) {
    SysCommand(frame, SC_CLOSE);
    return MRFROMLONG(TRUE);
  }
  if (id == FID_MINMAX && (msg == kButton1Down || msg == kButton1Up)) {
    if (msg == kButton1Down) return MRFROMLONG(TRUE);
    ULONG fcf = WinQueryWindowULong(hwnd, 4);
    std::vector<USHORT> cmds;
    if (fcf & FCF_MINBUTTON) cmds.push_back(SC_MINIMIZE);
    if (fcf & FCF_MAXBUTTON) cmds.push_back(SC_RESTORE);
    if (fcf & FCF_CLOSEBUTTON) cmds.push_back(SC_CLOSE);
    LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1));
    LONG i = x / kTitleBarHeight;
    if (i >= 0 && i < static_cast<LONG>(cmds.size())) SysCommand(frame, cmds[static_cast<size_t>(i)]);
    return MRFROMLONG(TRUE);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pmwin

using namespace pmwin;

HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                                 PCSZ pszTitle, ULONG styleClient, HMODULE hmod, ULONG idResources,
                                 PHWND phwndClient) {
  if (phwndClient) *phwndClient = 0;
  ULONG fcf = pflCreateFlags ? *pflCreateFlags : 0;
  ULONG style = flStyle & ~WS_VISIBLE;
  if (fcf & FCF_SIZEBORDER)
    style |= FS_SIZEBORDER;
  else if (fcf & FCF_DLGBORDER)
    style |= FS_DLGBORDER;
  else if (fcf & FCF_BORDER)
    style |= FS_BORDER;
  if (fcf & FCF_ICON) style |= FS_ICON;
  if (fcf & FCF_SHELLPOSITION) style |= FS_SHELLPOSITION;
  HWND frame = WinCreateWindow(hwndParent, WC_FRAME, pszTitle, style, 0, 0, 0, 0, 0, HWND_TOP, idResources,
                               nullptr, nullptr);
  if (!frame) return 0;
  {
    std::lock_guard<std::mutex> g(Proc().mutex);
    Frames()[frame].fcf = fcf;
  }
  auto control = [&](PCSZ cls, PCSZ text, ULONG id) {
    return WinCreateWindow(frame, cls, text, WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, id, nullptr, nullptr);
  };
  if (fcf & FCF_SYSMENU) control(WC_MENU, "", FID_SYSMENU);
  if (fcf & FCF_TITLEBAR) control(WC_TITLEBAR, pszTitle, FID_TITLEBAR);
  if (int n = ButtonCount(fcf)) {
    HWND minmax = control(WC_MENU, "", FID_MINMAX);
    WinSetWindowULong(minmax, 0, static_cast<ULONG>(n));
    WinSetWindowULong(minmax, 4, fcf);
  }
  if (pszClientClass && *pszClientClass) {
    HWND client = WinCreateWindow(frame, pszClientClass, "", styleClient | WS_VISIBLE, 0, 0, 0, 0, frame,
                                  HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
    if (!client) {
      WinDestroyWindow(frame);
      return 0;
    }
    if (phwndClient) *phwndClient = client;
  }
  // FCF_ICON: the pointer resource of the frame's id is its icon.
  if ((fcf & FCF_ICON) && &WinLoadPointer) {
    if (HPOINTER icon = WinLoadPointer(HWND_DESKTOP, hmod, idResources))
      WinSendMsg(frame, WM_SETICON, MPFROMLONG(icon), nullptr);
  }
  if (fcf & FCF_SHELLPOSITION) {
    // The shell's choice of size: most of the parent, centred when shown.
    RECTL p{};
    WinQueryWindowRect(hwndParent, &p);
    WinSetWindowPos(frame, 0, 0, 0, p.xRight * 5 / 8, p.yTop * 5 / 8, SWP_SIZE);
  } else {
    FormatFrame(frame);
  }
  if (flStyle & WS_VISIBLE) WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
  return frame;
}

BOOL APIENTRY WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient) {
  reg::Window f;
  if (!prcl || !reg::Get(hwndFrame, f)) {
    SetError(prcl ? PMERR_INVALID_HWND : PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  // The same sides each way: measured on a frame of the rectangle's size.
  RECTL inner = ClientRect(f.hwnd, f.style, RECTL{0, 0, 0, 0});
  if (fClient) {
    prcl->xLeft += inner.xLeft;
    prcl->yBottom += inner.yBottom;
    prcl->xRight += inner.xRight;
    prcl->yTop += inner.yTop;
  } else {
    prcl->xLeft -= inner.xLeft;
    prcl->yBottom -= inner.yBottom;
    prcl->xRight -= inner.xRight;
    prcl->yTop -= inner.yTop;
  }
  return TRUE;
}
