// The static class (WC_STATIC): text (with the DT_* flags of its style:
// alignment, word wrap, the "~" mnemonic), group box, icon, bitmap and the
// filled and framed rectangles. It takes no input of its own; a dialog
// moves the focus from a label to the control after it (the dialog
// manager's mnemonics).
#include <cstdlib>

#include "ControlClasses.h"
#include "pmgpi.h"

namespace pmwin::controls {

namespace {

struct StaticState {
  ULONG handle = 0;  // SS_ICON: a pointer; SS_BITMAP: a bitmap
};

ULONG Kind(HWND hwnd) { return ControlStyle(hwnd) & 0x1F; }

void Paint(HWND hwnd, StaticState& s);

}  // namespace

MRESULT EXPENTRY StaticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* s = StateOf<StaticState>(hwnd);
  if (msg == WM_CREATE) {
    s = NewState<StaticState>(hwnd);
    // A system icon's text names it: "#" and the SPTR_* number.
    std::string text = DefaultText(hwnd);
    if (Kind(hwnd) == SS_SYSICON && text.size() > 1 && text[0] == '#')
      s->handle = WinQuerySysPointer(HWND_DESKTOP, std::atol(text.c_str() + 1), FALSE);
    return nullptr;
  }
  if (msg == WM_DESTROY) return FreeState(hwnd, s);
  if (!s) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case SM_SETHANDLE: {
      ULONG kind = Kind(hwnd);
      if (kind != SS_ICON && kind != SS_BITMAP && kind != SS_SYSICON) return MRFROMLONG(FALSE);
      s->handle = LONGFROMMP(mp1);
      Repaint(hwnd);
      return MRFROMLONG(TRUE);
    }
    case SM_QUERYHANDLE: return MRFROMLONG(s->handle);
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_STATIC);
    case WM_MATCHMNEMONIC:
      // Only a label that shows its "~" letter, and a group box, have a mnemonic.
      if (Kind(hwnd) == SS_TEXT ? !HasStyle(hwnd, DT_MNEMONIC) : Kind(hwnd) != SS_GROUPBOX) return MRFROMLONG(FALSE);
      return MatchesMnemonic(hwnd, SHORT1FROMMP(mp1)) ? MRFROMLONG(TRUE) : MRFROMLONG(FALSE);
    case WM_SETWINDOWPARAMS:
    case WM_ENABLE: {
      MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
      Repaint(hwnd);
      return r;
    }
    case WM_PAINT: Paint(hwnd, *s); return nullptr;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

namespace {

// The text's alignment and breaking from the DT_* flags of the style.
ULONG TextFlags(ULONG style) {
  ULONG f = 0;
  if (style & DT_CENTER) f |= Painter::kCenter;
  if (style & DT_RIGHT) f |= Painter::kRight;
  if (style & DT_VCENTER) f |= Painter::kVCenter;
  if (style & DT_BOTTOM) f |= Painter::kBottom;
  if (style & DT_WORDBREAK) f |= Painter::kWordBreak;
  if (style & DT_MNEMONIC) f |= Painter::kMnemonic;
  return f;
}

void Paint(HWND hwnd, StaticState& s) {
  Painter p(hwnd);
  RECTL r = p.bounds();
  ULONG style = ControlStyle(hwnd);
  LONG back = Painter::Sys(SYSCLR_DIALOGBACKGROUND);
  LONG dark = Painter::Sys(SYSCLR_BUTTONDARK), light = Painter::Sys(SYSCLR_BUTTONLIGHT);
  LONG fore = Painter::Sys(SYSCLR_WINDOWFRAME);
  switch (Kind(hwnd)) {
    case SS_TEXT: {
      p.fill(r, back);
      bool grey = (style & DT_HALFTONE) || !WinIsWindowEnabled(hwnd);
      p.textIn(r, DefaultText(hwnd), TextFlags(style),
               Painter::Sys(grey ? SYSCLR_MENUDISABLEDTEXT : SYSCLR_WINDOWSTATICTEXT));
      break;
    }
    case SS_GROUPBOX: {
      // An etched frame from the middle of the first text line down, the
      // text on its top edge.
      p.fill(r, back);
      LONG h = LineHeight(hwnd);
      RECTL f{r.xLeft, r.yBottom, r.xRight, r.yTop - h / 2};
      p.frame(f, dark, light);
      p.frame(RECTL{f.xLeft + 1, f.yBottom + 1, f.xRight - 1, f.yTop - 1}, light, dark);
      std::string text = DefaultText(hwnd);
      if (!text.empty()) {
        std::string shown = WithoutMnemonic(text);
        LONG w = TextWidth(hwnd, shown.data(), shown.size());
        RECTL t{r.xLeft + 6, r.yTop - h, r.xLeft + 6 + w + 4, r.yTop};
        p.fill(t, back);
        p.textIn(RECTL{t.xLeft + 2, t.yBottom, t.xRight, t.yTop}, text, Painter::kMnemonic,
                 Painter::Sys(SYSCLR_WINDOWSTATICTEXT));
      }
      break;
    }
    case SS_BITMAP: {
      p.fill(r, back);
      BITMAPINFOHEADER2 bmp{};
      bmp.cbFix = sizeof bmp;
      if (s.handle && GpiQueryBitmapInfoHeader(s.handle, &bmp)) {
        // Its lower-left corner at the control's upper-left part, as the platform places it.
        LONG cx = static_cast<LONG>(bmp.cx), cy = static_cast<LONG>(bmp.cy);
        POINTL pts[4] = {{r.xLeft, r.yTop - cy}, {r.xLeft + cx, r.yTop}, {0, 0}, {cx, cy}};
        GpiWCBitBlt(p.hps(), s.handle, 4, pts, ROP_SRCCOPY, BBO_IGNORE);
      }
      break;
    }
    case SS_FGNDRECT: p.fill(r, fore); break;
    case SS_HALFTONERECT: p.fill(r, dark); break;
    case SS_BKGNDRECT: p.fill(r, back); break;
    case SS_FGNDFRAME: p.frame(r, fore, fore); break;
    case SS_HALFTONEFRAME: p.frame(r, dark, dark); break;
    case SS_BKGNDFRAME: p.frame(r, back, back); break;
    case SS_ICON:
    case SS_SYSICON:
      p.fill(r, back);
      if (s.handle && p.hps()) WinDrawPointer(p.hps(), r.xLeft, r.yBottom, s.handle, DP_NORMAL);
      break;
    default: p.fill(r, back); break;
  }
}

}  // namespace

}  // namespace pmwin::controls
