/*
 * Adjusts the multi-line edit control in three ways. A published StoreLines switch decides whether
 * TMemo keeps the text when the window goes. QueryTextHeight sizes the text from its last line
 * index. WndProc takes over key-down presses of the page keys.
 */
#include "CustomMemo.h"

#include "pmwin.h"

using namespace spcc;

SPCC_DEFINE_CLASS(TCustomMemo) {
  b.Boolean("StoreLines", &TCustomMemo::StoreLines).Default(true);
}

void TCustomMemo::SetupComponent() {
  inherited::SetupComponent();
  // Matches the Default(true) declared for the published property.
  StoreLines = true;
}

int32_t TCustomMemo::QueryTextHeight() {
  HWND h = Handle();
  WinSendMsg(h, MLM_FORMAT, MPFROMLONG(MLFIE_NOTRANS), nullptr);
  LONG length = LONGFROMMR(WinSendMsg(h, MLM_QUERYTEXTLENGTH, nullptr, nullptr));
  // The line index of the last character is zero-based: three lines give 2, and with a 16-pel font
  // the result is 3 * 16 = 48.
  LONG lastLine = LONGFROMMR(WinSendMsg(h, MLM_LINEFROMCHAR, MPFROMLONG(length), nullptr));
  TFont* f = Font() ? Font() : (Screen ? Screen->DefaultFont() : nullptr);
  // With neither a font nor a screen, the height is 0.
  return (lastLine + 1) * (f ? f->Height() : 0);
}

void TCustomMemo::WndProc(TMessage& Msg) {
  if (Msg.Msg != WM_CHAR) {
    inherited::WndProc(Msg);
    return;
  }
  USHORT flags = SHORT1FROMMP(Msg.Param1);
  USHORT vk = SHORT2FROMMP(Msg.Param2);
  if ((flags & KC_KEYUP) || (vk != VK_PAGEUP && vk != VK_PAGEDOWN)) {
    inherited::WndProc(Msg);
    return;
  }
  if (flags & KC_CTRL) {
    // Ctrl with the page keys goes to the start or end of the text.
    USHORT to = vk == VK_PAGEUP ? VK_HOME : VK_END;
    // Only the virtual-key half of Param2 changes; its low short is kept.
    Msg.Param2 = MPFROM2SHORT(SHORT1FROMMP(Msg.Param2), to);
  }
  MRESULT anchor = nullptr;
  // The anchor must be read before the default handling moves it.
  if (flags & KC_SHIFT) anchor = WinSendMsg(Handle(), MLM_QUERYSEL, MPFROMSHORT(MLFQS_ANCHORSEL), nullptr);
  DefaultHandler(Msg);
  if (flags & KC_SHIFT) {
    // The window may move the anchor with the cursor: keep the old one.
    MRESULT cursor = WinSendMsg(Handle(), MLM_QUERYSEL, MPFROMSHORT(MLFQS_CURSORSEL), nullptr);
    WinSendMsg(Handle(), MLM_SETSEL, MPFROMLONG(LONGFROMMR(anchor)), MPFROMLONG(LONGFROMMR(cursor)));
  }
}

void TCustomMemo::DestroyWnd() {
  if (StoreLines)
    inherited::DestroyWnd();
  else
    TControl::DestroyWnd();  // the text goes with the window
}

void RegisterCustomMemo() { RegisterClasses<TCustomMemo>(); }

static rtl::UnitRegistrar unitRegistrar("CustomMemo", [] { RegisterCustomMemo(); });
