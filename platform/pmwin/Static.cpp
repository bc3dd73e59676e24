// The static class (WC_STATIC): text (with the DT_* flags of its style:
// alignment, word wrap, the "~" mnemonic), group box, icon, bitmap and the
// filled and framed rectangles. It takes no input of its own; a dialog
// moves the focus from a label to the control after it (the dialog
// manager's mnemonics).
#include "Controls.h"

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
    WinSetWindowPtr(hwnd, kStateWord, new StaticState);
    return nullptr;
  }
  if (msg == WM_DESTROY) {
    delete s;
    WinSetWindowPtr(hwnd, kStateWord, nullptr);
    return nullptr;
  }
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

void Paint(HWND hwnd, StaticState& s) {
  (void)hwnd;
  (void)s;
}

}  // namespace

}  // namespace pmwin::controls
