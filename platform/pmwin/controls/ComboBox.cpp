// The combo box class (WC_COMBOBOX): an entry field (id CBID_EDIT, read-only
// for CBS_DROPDOWNLIST) over a list box (id CBID_LIST), both children owned
// by the combo box. LM_* go to the list, EM_* to the entry field, the
// window text is the entry field's. A choice in the list puts the item's
// text into the entry field and tells the owner CBN_LBSELECT; typing tells
// it CBN_EFCHANGE. The list of CBS_DROPDOWN and CBS_DROPDOWNLIST shows in
// the lower part of the combo box while it is open (CBM_SHOWLIST, the
// button, Alt+Down or F4). An owner-drawn list (LS_OWNERDRAW set on the
// list's window) asks the combo box's owner, through the combo box.
#include <algorithm>

#include "ControlClasses.h"

namespace pmwin::controls {

namespace {

struct ComboState {
  HWND entry = 0;
  HWND list = 0;
  bool showing = false;
  bool hilite = false;
  bool fillingEntry = false;  // the entry field's text comes from the list
  HWND above = 0;             // the sibling above the combo box before its list opened
  TakenKeys keys;
};

ULONG Kind(HWND hwnd) {
  ULONG style = ControlStyle(hwnd);
  if (style & CBS_DROPDOWNLIST) return CBS_DROPDOWNLIST;
  if (style & CBS_DROPDOWN) return CBS_DROPDOWN;
  return CBS_SIMPLE;
}

bool DropsDown(HWND hwnd) { return Kind(hwnd) != CBS_SIMPLE; }

LONG EntryHeight(HWND hwnd) { return LineHeight(hwnd) + 2 * (kBorder + 2); }

// The drop button, right of the entry field (control coordinates).
RECTL ButtonRect(HWND hwnd) {
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  r.yBottom = std::max(r.yBottom, r.yTop - EntryHeight(hwnd));
  r.xLeft = std::max(r.xLeft, r.xRight - kScrollBarWidth);
  return r;
}

void Layout(HWND hwnd, ComboState& s) {
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  LONG w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
  LONG eh = std::min(h, EntryHeight(hwnd));
  LONG ew = DropsDown(hwnd) ? std::max<LONG>(0, w - kScrollBarWidth) : w;
  WinSetWindowPos(s.entry, HWND_TOP, 0, h - eh, ew, eh, SWP_MOVE | SWP_SIZE);
  WinSetWindowPos(s.list, HWND_TOP, 0, 0, w, std::max<LONG>(0, h - eh), SWP_MOVE | SWP_SIZE);
}

void ShowList(HWND hwnd, ComboState& s, bool show) {
  if (!DropsDown(hwnd) || s.showing == show) return;
  if (show) NotifyOwner(hwnd, CBN_SHOWLIST);
  s.showing = show;
  // The open list lies over the controls below the field: the combo box
  // comes to the top of its siblings while it is open, and goes back after.
  if (show) {
    s.above = WinQueryWindow(hwnd, QW_PREV);
    if (s.above) WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
  } else {
    // A list closed by the click that chose in it never gets that click's
    // release (hidden windows get no input): end its press here, or its
    // capture would keep every later mouse event.
    if (WinQueryCapture(HWND_DESKTOP) == s.list) WinSendMsg(s.list, WM_BUTTON1UP, nullptr, nullptr);
  }
  if (!show && s.above) {
    if (WinIsWindow(0, s.above)) WinSetWindowPos(hwnd, s.above, 0, 0, 0, 0, SWP_ZORDER);
    s.above = 0;
  }
  WinShowWindow(s.list, show);
  Repaint(hwnd);
  if (!show) {
    // Closed, the list's area is the parent's again (CoverOf).
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    RECTL below{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy - EntryHeight(hwnd)};
    if (below.yTop > below.yBottom) WinInvalidateRect(WinQueryWindow(hwnd, QW_PARENT), &below, TRUE);
  }
}

// The entry field takes the text of the item chosen in the list.
void EntryFromList(ComboState& s) {
  LONG i = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(s.list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
  if (i < 0) return;
  LONG n = LONGFROMMR(WinSendMsg(s.list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(i), nullptr));
  std::string text(static_cast<size_t>(std::max<LONG>(n, 0)) + 1, '\0');
  WinSendMsg(s.list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, text.size()), text.data());
  text.resize(static_cast<size_t>(std::max<LONG>(n, 0)));
  s.fillingEntry = true;
  // The limit must not cut an item's text.
  WinSendMsg(s.entry, EM_SETTEXTLIMIT, MPFROMSHORT(std::max<LONG>(n, EF_DEFAULT_TEXTLIMIT)), nullptr);
  WinSetWindowText(s.entry, text.c_str());
  WinSendMsg(s.entry, EM_SETSEL, MPFROM2SHORT(0, text.size()), nullptr);
  s.fillingEntry = false;
}

// Keys the entry field or the list leave to the combo box.
bool HandleKey(HWND hwnd, ComboState& s, const Key& k) {
  if ((k.vk == VK_DOWN && k.alt()) || k.vk == VK_F4) {
    ShowList(hwnd, s, !s.showing);
    return true;
  }
  if (k.vk == VK_UP || k.vk == VK_DOWN || k.vk == VK_PAGEUP || k.vk == VK_PAGEDOWN ||
      ((k.vk == VK_HOME || k.vk == VK_END) && Kind(hwnd) == CBS_DROPDOWNLIST)) {
    // The arrows move the choice in the list, open or not.
    return WinSendMsg(s.list, WM_CHAR, MPFROMSHORT(k.fs), MPFROM2SHORT(k.ch, k.vk)) != nullptr;
  }
  if (s.showing && (k.vk == VK_ENTER || k.vk == VK_NEWLINE || k.vk == VK_ESC)) {
    ShowList(hwnd, s, false);
    if (k.vk != VK_ESC) NotifyOwner(hwnd, CBN_ENTER);
    return true;
  }
  return false;
}

void Paint(HWND hwnd, ComboState& s);

}  // namespace

LONG ComboFieldHeight() { return EntryHeight(0); }

MRESULT EXPENTRY ComboBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* s = StateOf<ComboState>(hwnd);
  if (msg == WM_CREATE) {
    s = NewState<ComboState>(hwnd);
    ULONG visible = WS_VISIBLE;
    ULONG es = ES_AUTOSCROLL | ES_MARGIN | (Kind(hwnd) == CBS_DROPDOWNLIST ? ES_READONLY : 0);
    std::string text = DefaultText(hwnd);
    s->entry = WinCreateWindow(hwnd, WC_ENTRYFIELD, text.c_str(), visible | es, 0, 0, 0, 0, hwnd, HWND_TOP,
                               CBID_EDIT, nullptr, nullptr);
    s->list = WinCreateWindow(hwnd, WC_LISTBOX, "", DropsDown(hwnd) ? 0 : visible, 0, 0, 0, 0, hwnd,
                              HWND_TOP, CBID_LIST, nullptr, nullptr);
    if (!s->entry || !s->list) return MRFROMLONG(TRUE);
    Layout(hwnd, *s);
    return nullptr;
  }
  if (msg == WM_DESTROY) return FreeState(hwnd, s);
  if (!s) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  if (msg >= LM_QUERYITEMCOUNT && msg <= LM_DELETEALL) return WinSendMsg(s->list, msg, mp1, mp2);
  if (msg >= EM_QUERYCHANGED && msg <= EM_SETINSERTMODE) return WinSendMsg(s->entry, msg, mp1, mp2);
  switch (msg) {
    case WM_SETWINDOWPARAMS: {
      std::string text;
      if (!TextOfParams(mp1, text)) return WinDefWindowProc(hwnd, msg, mp1, mp2);
      return MRFROMLONG(WinSetWindowText(s->entry, text.c_str()));
    }
    case WM_QUERYWINDOWPARAMS: {
      auto* wp = static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1));
      if (!wp) return MRFROMLONG(FALSE);
      return WinSendMsg(s->entry, msg, mp1, mp2);
    }
    case WM_CONTROL: {
      USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
      if (id == CBID_EDIT && code == EN_CHANGE) {
        std::string text(static_cast<size_t>(WinQueryWindowTextLength(s->entry)) + 1, '\0');
        text.resize(static_cast<size_t>(WinQueryWindowText(s->entry, static_cast<LONG>(text.size()), text.data())));
        KeepDefaultText(hwnd, text);
        if (!s->fillingEntry) NotifyOwner(hwnd, CBN_EFCHANGE);
      } else if (id == CBID_LIST && code == LN_SELECT) {
        EntryFromList(*s);
        // A click in the open list chooses and closes it.
        if (s->showing && WinQueryCapture(HWND_DESKTOP) == s->list) ShowList(hwnd, *s, false);
        NotifyOwner(hwnd, CBN_LBSELECT);
      } else if (id == CBID_LIST && code == LN_ENTER) {
        ShowList(hwnd, *s, false);
        NotifyOwner(hwnd, CBN_ENTER);
      } else if (id == CBID_LIST && code == LN_SCROLL) {
        NotifyOwner(hwnd, CBN_LBSCROLL);
      } else if ((id == CBID_EDIT && code == EN_KILLFOCUS) || (id == CBID_LIST && code == LN_KILLFOCUS)) {
        // The list closes when the focus leaves the combo box.
        HWND f = WinQueryFocus(HWND_DESKTOP);
        if (f != s->entry && f != s->list && f != hwnd) ShowList(hwnd, *s, false);
      }
      return nullptr;
    }
    case WM_MEASUREITEM:
    case WM_DRAWITEM: {
      // The list's owner drawing is the combo box owner's.
      HWND owner = WinQueryWindow(hwnd, QW_OWNER);
      return owner ? WinSendMsg(owner, msg, MPFROMSHORT(ControlId(hwnd)), mp2) : nullptr;
    }
    case CBM_SHOWLIST:
      if (!DropsDown(hwnd)) return MRFROMLONG(FALSE);
      ShowList(hwnd, *s, LONGFROMMP(mp1) != 0);
      return MRFROMLONG(TRUE);
    case CBM_ISLISTSHOWING: return MRFROMLONG(DropsDown(hwnd) ? s->showing : TRUE);
    case CBM_HILITE: {
      bool old = s->hilite;
      s->hilite = LONGFROMMP(mp1) != 0;
      Repaint(hwnd);
      return MRFROMLONG(old);
    }
    case WM_CHAR: {
      Key k = KeyOf(mp1, mp2);
      if (s->keys.handle(k, [&] { return HandleKey(hwnd, *s, k); })) return MRFROMLONG(TRUE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_BUTTON1DOWN: {
      // The button, or anywhere over a drop-down list's field, opens or closes the list.
      RECTL b = ButtonRect(hwnd);
      LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
      if (Kind(hwnd) == CBS_DROPDOWNLIST) b.xLeft = 0;
      if (DropsDown(hwnd) && x >= b.xLeft && x < b.xRight && y >= b.yBottom && y < b.yTop) {
        WinSetFocus(HWND_DESKTOP, s->entry);
        ShowList(hwnd, *s, !s->showing);
      }
      return MRFROMLONG(TRUE);
    }
    case WM_SETFOCUS:
      if (SHORT1FROMMP(mp2)) WinSetFocus(HWND_DESKTOP, s->entry);
      return nullptr;
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_ENTRYFIELD);
    case WM_MATCHMNEMONIC: return MRFROMLONG(FALSE);  // its text is no caption
    case WM_SIZE: Layout(hwnd, *s); Repaint(hwnd); return nullptr;
    case WM_ENABLE:
      WinEnableWindow(s->entry, SHORT1FROMMP(mp1));
      WinEnableWindow(s->list, SHORT1FROMMP(mp1));
      Repaint(hwnd);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_PAINT: Paint(hwnd, *s); return nullptr;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

namespace {

// The drop button (a raised block with a down arrow) beside the field; the
// field and the list paint themselves.
void Paint(HWND hwnd, ComboState& s) {
  Painter p(hwnd);
  RECTL r = p.bounds();
  p.fill(r, Painter::Sys(SYSCLR_DIALOGBACKGROUND));
  if (!DropsDown(hwnd)) return;
  RECTL b = ButtonRect(hwnd);
  p.fill(b, Painter::Sys(SYSCLR_BUTTONMIDDLE));
  RECTL in = p.bevel(b, 2, !s.showing);
  LONG ink = Painter::Sys(WinIsWindowEnabled(hwnd) ? SYSCLR_WINDOWTEXT : SYSCLR_MENUDISABLEDTEXT);
  LONG cx = (in.xLeft + in.xRight) / 2, cy = (in.yBottom + in.yTop) / 2;
  for (LONG i = 0; i < 4; ++i) p.fill(RECTL{cx - 3 + i, cy + 1 - i, cx + 4 - i, cy + 2 - i}, ink);
}

}  // namespace

}  // namespace pmwin::controls
