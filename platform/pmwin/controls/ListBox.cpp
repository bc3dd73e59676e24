// The list box class (WC_LISTBOX): items of text with a handle each, single,
// multiple (LS_MULTIPLESEL) or extended (LS_EXTENDEDSEL) selection, a top
// index, the platform's keys and mouse, a vertical scroll bar of its own
// while the items do not fit, and owner drawing (LS_OWNERDRAW) through
// WM_MEASUREITEM and WM_DRAWITEM to the owner.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "ControlClasses.h"
#include "os2layer.h"

namespace pmwin::controls {

namespace {

// The list's own scroll bar has the id a frame gives its vertical one.
constexpr USHORT kScrollBarId = FID_VERTSCROLL;

struct Item {
  std::string text;
  ULONG handle = 0;
  bool selected = false;
};

struct ListBoxState {
  std::vector<Item> items;
  LONG top = 0;
  LONG cursor = -1;  // the item with the keyboard cursor, -1 none
  LONG anchor = -1;  // where an extended selection with Shift starts
  LONG itemHeight = 0;  // 0: the font's line height
  bool measured = false;
  bool tracking = false;  // button 1 is down on the list
  HWND scrollBar = 0;
  TakenKeys keys;
};

enum class Mode { Single, Multiple, Extended };
Mode ModeOf(HWND hwnd) {
  ULONG style = ControlStyle(hwnd);
  if (style & LS_EXTENDEDSEL) return Mode::Extended;
  if (style & LS_MULTIPLESEL) return Mode::Multiple;
  return Mode::Single;
}

LONG Count(const ListBoxState& s) { return static_cast<LONG>(s.items.size()); }
bool Valid(const ListBoxState& s, LONG i) { return i >= 0 && i < Count(s); }

// Answers travel as 16-bit signed values in an MRESULT.
MRESULT Index(LONG i) { return MRFROMSHORT(static_cast<SHORT>(i)); }
LONG IndexOf(MPARAM mp) { return static_cast<SHORT>(SHORT1FROMMP(mp)); }

LONG ItemHeight(HWND hwnd, ListBoxState& s) {
  if (!s.measured && HasStyle(hwnd, LS_OWNERDRAW) && !s.itemHeight) {
    s.measured = true;
    HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    if (owner) {
      MRESULT mr = WinSendMsg(owner, WM_MEASUREITEM, MPFROMSHORT(ControlId(hwnd)), MPFROMSHORT(0));
      s.itemHeight = static_cast<SHORT>(SHORT1FROMMR(mr));
    }
  }
  return s.itemHeight > 0 ? s.itemHeight : LineHeight(hwnd);
}

// Whether the scroll bar is set to show, by its own WS_VISIBLE. Not
// WinIsWindowVisible: while the list is hidden (its form not shown yet) that
// says no, so a list that grew past its items never hid its bar, which then
// showed with the form where the list first put it.
bool ScrollBarShown(const ListBoxState& s) {
  return s.scrollBar && (WinQueryWindowULong(s.scrollBar, QWL_STYLE) & WS_VISIBLE);
}

// The part of the list that shows items: inside the border, left of the
// scroll bar when one shows.
RECTL ItemArea(HWND hwnd, const ListBoxState& s) {
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  r.xLeft += kBorder;
  r.yBottom += kBorder;
  r.xRight -= kBorder;
  r.yTop -= kBorder;
  if (ScrollBarShown(s)) r.xRight -= kScrollBarWidth;
  if (r.xRight < r.xLeft) r.xRight = r.xLeft;
  if (r.yTop < r.yBottom) r.yTop = r.yBottom;
  return r;
}

// Whole items that fit (at least one).
LONG Rows(HWND hwnd, ListBoxState& s) {
  RECTL r = ItemArea(hwnd, s);
  return std::max<LONG>(1, (r.yTop - r.yBottom) / ItemHeight(hwnd, s));
}

LONG MaxTop(HWND hwnd, ListBoxState& s) { return std::max<LONG>(0, Count(s) - Rows(hwnd, s)); }

RECTL ItemRect(HWND hwnd, ListBoxState& s, LONG i) {
  RECTL area = ItemArea(hwnd, s);
  LONG h = ItemHeight(hwnd, s);
  RECTL r = area;
  r.yTop = area.yTop - (i - s.top) * h;
  r.yBottom = r.yTop - h;
  return r;
}

void InvalidateItem(HWND hwnd, ListBoxState& s, LONG i) {
  if (!Valid(s, i) || i < s.top || i >= s.top + Rows(hwnd, s)) return;
  RECTL r = ItemRect(hwnd, s, i);
  WinInvalidateRect(hwnd, &r, FALSE);
}

// Shows or hides the scroll bar as the items overflow or fit, and tells it
// where the list stands.
void UpdateScrollBar(HWND hwnd, ListBoxState& s) {
  RECTL whole{};
  WinQueryWindowRect(hwnd, &whole);
  bool overflow = Count(s) * ItemHeight(hwnd, s) > (whole.yTop - whole.yBottom - 2 * kBorder);
  if (overflow && !s.scrollBar) {
    s.scrollBar = WinCreateWindow(hwnd, WC_SCROLLBAR, "", SBS_VERT, 0, 0, 0, 0, hwnd, HWND_TOP,
                                  kScrollBarId, nullptr, nullptr);
  }
  if (!s.scrollBar) return;
  if (overflow) {
    WinSetWindowPos(s.scrollBar, HWND_TOP, whole.xRight - kBorder - kScrollBarWidth, whole.yBottom + kBorder,
                    kScrollBarWidth, std::max<LONG>(0, whole.yTop - whole.yBottom - 2 * kBorder),
                    SWP_MOVE | SWP_SIZE | SWP_SHOW);
  } else if (ScrollBarShown(s)) {
    WinShowWindow(s.scrollBar, FALSE);
  }
  LONG rows = Rows(hwnd, s);
  WinSendMsg(s.scrollBar, SBM_SETSCROLLBAR, MPFROMSHORT(s.top), MPFROM2SHORT(0, MaxTop(hwnd, s)));
  WinSendMsg(s.scrollBar, SBM_SETTHUMBSIZE, MPFROM2SHORT(rows, Count(s)), nullptr);
}

void SetTop(HWND hwnd, ListBoxState& s, LONG top) {
  top = std::clamp<LONG>(top, 0, MaxTop(hwnd, s));
  if (top == s.top) return;
  s.top = top;
  Repaint(hwnd);
  if (s.scrollBar) WinSendMsg(s.scrollBar, SBM_SETPOS, MPFROMSHORT(s.top), nullptr);
  NotifyOwner(hwnd, LN_SCROLL);
}

void ShowItem(HWND hwnd, ListBoxState& s, LONG i) {
  if (!Valid(s, i)) return;
  LONG rows = Rows(hwnd, s);
  if (i < s.top)
    SetTop(hwnd, s, i);
  else if (i >= s.top + rows)
    SetTop(hwnd, s, i - rows + 1);
}

// The row that shows the focus mark: the cursor's, else the first row shown
// (also in an empty list), so a person sees where the focus is.
LONG MarkRow(ListBoxState& s) { return Valid(s, s.cursor) ? s.cursor : s.top; }

void InvalidateMark(HWND hwnd, ListBoxState& s) {
  RECTL r = ItemRect(hwnd, s, MarkRow(s));
  WinInvalidateRect(hwnd, &r, FALSE);
}

void SetCursor(HWND hwnd, ListBoxState& s, LONG i) {
  if (s.cursor == i) return;
  InvalidateMark(hwnd, s);
  s.cursor = i;
  InvalidateItem(hwnd, s, i);
}

// Selects or deselects one item; true when its state changed.
bool Mark(HWND hwnd, ListBoxState& s, LONG i, bool on) {
  if (!Valid(s, i) || s.items[static_cast<size_t>(i)].selected == on) return false;
  s.items[static_cast<size_t>(i)].selected = on;
  InvalidateItem(hwnd, s, i);
  TraceVisibleChange("ListSelect", hwnd, os2layer::TraceNum("item", i) + " " +
                     os2layer::TraceStr("itemtext", s.items[static_cast<size_t>(i)].text.c_str()) + " " +
                     os2layer::TraceNum("selected", on), false);
  return true;
}

// Selects exactly the items from a to b (either order); true when anything changed.
bool SelectRange(HWND hwnd, ListBoxState& s, LONG a, LONG b) {
  if (a > b) std::swap(a, b);
  bool changed = false;
  for (LONG i = 0; i < Count(s); ++i) changed |= Mark(hwnd, s, i, i >= a && i <= b);
  return changed;
}

void Selected(HWND hwnd) { NotifyOwner(hwnd, LN_SELECT); }

// Moves the cursor as a key or the pointer asks, selecting as the list's
// kind and the Shift and Ctrl keys say.
void MoveTo(HWND hwnd, ListBoxState& s, LONG i, bool shift, bool ctrl) {
  if (!Valid(s, i)) return;
  Mode mode = ModeOf(hwnd);
  SetCursor(hwnd, s, i);
  ShowItem(hwnd, s, i);
  bool changed = false;
  if (mode == Mode::Single) {
    changed = SelectRange(hwnd, s, i, i);
  } else if (mode == Mode::Extended && !ctrl) {
    if (!shift || !Valid(s, s.anchor)) s.anchor = i;
    changed = SelectRange(hwnd, s, s.anchor, i);
  }
  if (changed) Selected(hwnd);
}

void Toggle(HWND hwnd, ListBoxState& s, LONG i) {
  if (!Valid(s, i)) return;
  SetCursor(hwnd, s, i);
  s.anchor = i;
  if (ModeOf(hwnd) == Mode::Single) {
    if (SelectRange(hwnd, s, i, i)) Selected(hwnd);
    return;
  }
  Mark(hwnd, s, i, !s.items[static_cast<size_t>(i)].selected);
  Selected(hwnd);
}

bool HandleKey(HWND hwnd, ListBoxState& s, const Key& k) {
  LONG n = Count(s);
  LONG page = std::max<LONG>(1, Rows(hwnd, s) - 1);
  LONG cur = Valid(s, s.cursor) ? s.cursor : -1;
  auto go = [&](LONG i) {
    if (n > 0) MoveTo(hwnd, s, std::clamp<LONG>(i, 0, n - 1), k.shift(), k.ctrl());
    return true;
  };
  switch (k.vk) {
    case VK_UP: return go(cur < 0 ? 0 : cur - 1);
    case VK_DOWN: return go(cur < 0 ? 0 : cur + 1);
    case VK_PAGEUP: return go(cur < 0 ? 0 : cur - page);
    case VK_PAGEDOWN: return go(cur < 0 ? 0 : cur + page);
    case VK_HOME: return go(0);
    case VK_END: return go(n - 1);
    case VK_SPACE:
      if (cur < 0) return go(0);
      if (ModeOf(hwnd) == Mode::Extended && !k.ctrl())
        MoveTo(hwnd, s, cur, k.shift(), false);
      else
        Toggle(hwnd, s, cur);
      return true;
    case VK_ENTER:
    case VK_NEWLINE: NotifyOwner(hwnd, LN_ENTER); return true;
    default: break;
  }
  if (!k.typed() || n == 0) return false;
  // A letter moves to the next item that starts with it.
  int c = std::toupper(k.ch & 0xFF);
  for (LONG step = 1; step <= n; ++step) {
    LONG i = (cur + step + n) % n;
    const std::string& t = s.items[static_cast<size_t>(i)].text;
    if (!t.empty() && std::toupper(static_cast<unsigned char>(t[0])) == c) return go(i);
  }
  return true;
}

// The item under a point of the list (-1 none).
LONG ItemAt(HWND hwnd, ListBoxState& s, MPARAM mp1, bool clampToList) {
  RECTL area = ItemArea(hwnd, s);
  LONG y = static_cast<SHORT>(SHORT2FROMMP(mp1));
  LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1));
  LONG h = ItemHeight(hwnd, s);
  if (!clampToList && (x < area.xLeft || x >= area.xRight || y < area.yBottom || y >= area.yTop)) return -1;
  LONG row = y >= area.yTop ? -1 : (area.yTop - 1 - y) / h;
  LONG i = s.top + row;
  if (clampToList) return std::clamp<LONG>(i, 0, Count(s) - 1);
  return Valid(s, i) && row < Rows(hwnd, s) ? i : -1;
}

LONG Insert(HWND hwnd, ListBoxState& s, LONG where, const char* text) {
  std::string t = text ? text : "";
  LONG n = Count(s);
  LONG i;
  if (where == LIT_END) {
    i = n;
  } else if (where == LIT_SORTASCENDING || where == LIT_SORTDESCENDING) {
    // After the items that sort before it or equal it, comparing without regard to case.
    auto before = [&](const Item& it) {
      int c = strcasecmp(it.text.c_str(), t.c_str());
      return where == LIT_SORTASCENDING ? c <= 0 : c >= 0;
    };
    i = 0;
    while (i < n && before(s.items[static_cast<size_t>(i)])) ++i;
  } else if (where >= 0 && where <= n) {
    i = where;
  } else {
    return LIT_ERROR;
  }
  if (HasStyle(hwnd, LS_OWNERDRAW)) ItemHeight(hwnd, s);
  s.items.insert(s.items.begin() + i, Item{t});
  if (s.cursor >= i) ++s.cursor;
  if (s.anchor >= i) ++s.anchor;
  Repaint(hwnd);
  UpdateScrollBar(hwnd, s);
  return i;
}

LONG Delete(HWND hwnd, ListBoxState& s, LONG i) {
  if (!Valid(s, i)) return Count(s);
  s.items.erase(s.items.begin() + i);
  auto shift = [&](LONG& p) {
    if (p > i) --p;
    else if (p == i) p = std::min<LONG>(p, Count(s) - 1);
  };
  shift(s.cursor);
  shift(s.anchor);
  s.top = std::clamp<LONG>(s.top, 0, MaxTop(hwnd, s));
  Repaint(hwnd);
  UpdateScrollBar(hwnd, s);
  return Count(s);
}

bool Matches(const std::string& item, const char* what, USHORT cmd) {
  std::string a = item, b = what ? what : "";
  if (!(cmd & LSS_CASESENSITIVE)) {
    for (auto& c : a) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (auto& c : b) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (cmd & LSS_SUBSTRING) return a.find(b) != std::string::npos;
  if (cmd & LSS_PREFIX) return a.compare(0, b.size(), b) == 0;
  return a == b;
}

void Paint(HWND hwnd, ListBoxState& s);

}  // namespace

MRESULT EXPENTRY ListBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* s = StateOf<ListBoxState>(hwnd);
  if (msg == WM_CREATE) {
    NewState<ListBoxState>(hwnd);
    return nullptr;
  }
  if (msg == WM_DESTROY) return FreeState(hwnd, s);
  if (!s) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case LM_QUERYITEMCOUNT: return MRFROMLONG(Count(*s));
    case LM_INSERTITEM:
      return Index(Insert(hwnd, *s, IndexOf(mp1), static_cast<const char*>(PVOIDFROMMP(mp2))));
    case LM_DELETEITEM: return MRFROMLONG(Delete(hwnd, *s, IndexOf(mp1)));
    case LM_DELETEALL:
      s->items.clear();
      s->top = 0;
      s->cursor = s->anchor = -1;
      Repaint(hwnd);
      UpdateScrollBar(hwnd, *s);
      return MRFROMLONG(TRUE);
    case LM_QUERYITEMTEXTLENGTH: {
      LONG i = IndexOf(mp1);
      return Valid(*s, i) ? MRFROMLONG(s->items[static_cast<size_t>(i)].text.size()) : Index(LIT_ERROR);
    }
    case LM_QUERYITEMTEXT: {
      LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
      LONG cch = SHORT2FROMMP(mp1);
      auto* buf = static_cast<char*>(PVOIDFROMMP(mp2));
      if (!buf || cch <= 0) return MRFROMLONG(0);
      if (!Valid(*s, i)) {
        buf[0] = '\0';
        return MRFROMLONG(0);
      }
      const std::string& t = s->items[static_cast<size_t>(i)].text;
      size_t n = std::min<size_t>(t.size(), static_cast<size_t>(cch - 1));
      std::memcpy(buf, t.data(), n);
      buf[n] = '\0';
      return MRFROMLONG(n);
    }
    case LM_SETITEMTEXT: {
      LONG i = IndexOf(mp1);
      if (!Valid(*s, i)) return MRFROMLONG(FALSE);
      auto* text = static_cast<const char*>(PVOIDFROMMP(mp2));
      s->items[static_cast<size_t>(i)].text = text ? text : "";
      InvalidateItem(hwnd, *s, i);
      return MRFROMLONG(TRUE);
    }
    case LM_SETITEMHANDLE: {
      LONG i = IndexOf(mp1);
      if (!Valid(*s, i)) return MRFROMLONG(FALSE);
      s->items[static_cast<size_t>(i)].handle = LONGFROMMP(mp2);
      return MRFROMLONG(TRUE);
    }
    case LM_QUERYITEMHANDLE: {
      LONG i = IndexOf(mp1);
      return Valid(*s, i) ? MRFROMLONG(s->items[static_cast<size_t>(i)].handle) : MRFROMLONG(0);
    }
    case LM_SELECTITEM: {
      LONG i = IndexOf(mp1);
      bool on = LONGFROMMP(mp2) != 0;
      bool changed = false;
      if (i == LIT_NONE && !on) {
        for (LONG j = 0; j < Count(*s); ++j) changed |= Mark(hwnd, *s, j, false);
      } else if (!Valid(*s, i)) {
        return MRFROMLONG(FALSE);
      } else if (on && ModeOf(hwnd) != Mode::Multiple && ModeOf(hwnd) != Mode::Extended) {
        changed = SelectRange(hwnd, *s, i, i);
        SetCursor(hwnd, *s, i);
        ShowItem(hwnd, *s, i);
      } else {
        changed = Mark(hwnd, *s, i, on);
        if (on) {
          SetCursor(hwnd, *s, i);
          s->anchor = i;
        }
      }
      if (changed) Selected(hwnd);
      return MRFROMLONG(TRUE);
    }
    case LM_QUERYSELECTION: {
      LONG from = IndexOf(mp1);
      for (LONG i = from < 0 ? 0 : from + 1; i < Count(*s); ++i)
        if (s->items[static_cast<size_t>(i)].selected) return Index(i);
      return Index(LIT_NONE);
    }
    case LM_SETTOPINDEX: {
      LONG i = IndexOf(mp1);
      if (!Valid(*s, i)) return MRFROMLONG(FALSE);
      SetTop(hwnd, *s, i);
      return MRFROMLONG(TRUE);
    }
    case LM_QUERYTOPINDEX: return Index(Count(*s) ? s->top : LIT_NONE);
    case LM_SEARCHSTRING: {
      USHORT cmd = SHORT1FROMMP(mp1);
      LONG after = static_cast<SHORT>(SHORT2FROMMP(mp1));
      auto* what = static_cast<const char*>(PVOIDFROMMP(mp2));
      LONG n = Count(*s);
      if (after != LIT_FIRST && !Valid(*s, after)) return Index(LIT_ERROR);
      // From the item after `after` round to `after` itself.
      for (LONG step = 0; step < n; ++step) {
        LONG i = after == LIT_FIRST ? step : (after + 1 + step) % n;
        if (Matches(s->items[static_cast<size_t>(i)].text, what, cmd)) return Index(i);
      }
      return Index(LIT_NONE);
    }
    case LM_SETITEMHEIGHT: {
      LONG h = static_cast<SHORT>(SHORT1FROMMP(mp1));
      if (h <= 0) return MRFROMLONG(FALSE);
      s->itemHeight = h;
      s->measured = true;
      s->top = std::clamp<LONG>(s->top, 0, MaxTop(hwnd, *s));
      Repaint(hwnd);
      UpdateScrollBar(hwnd, *s);
      return MRFROMLONG(TRUE);
    }
    case WM_VSCROLL: {
      LONG rows = Rows(hwnd, *s);
      switch (SHORT2FROMMP(mp2)) {
        case SB_LINEUP: SetTop(hwnd, *s, s->top - 1); break;
        case SB_LINEDOWN: SetTop(hwnd, *s, s->top + 1); break;
        case SB_PAGEUP: SetTop(hwnd, *s, s->top - std::max<LONG>(1, rows - 1)); break;
        case SB_PAGEDOWN: SetTop(hwnd, *s, s->top + std::max<LONG>(1, rows - 1)); break;
        case SB_SLIDERTRACK:
        case SB_SLIDERPOSITION: SetTop(hwnd, *s, static_cast<SHORT>(SHORT1FROMMP(mp2))); break;
        default: break;
      }
      return nullptr;
    }
    case WM_CHAR: {
      Key k = KeyOf(mp1, mp2);
      if (s->keys.handle(k, [&] { return HandleKey(hwnd, *s, k); })) return MRFROMLONG(TRUE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_BUTTON1DOWN: {
      WinSetFocus(HWND_DESKTOP, hwnd);
      LONG i = ItemAt(hwnd, *s, mp1, false);
      if (i < 0) return MRFROMLONG(TRUE);
      USHORT fs = SHORT2FROMMP(mp2);
      Mode mode = ModeOf(hwnd);
      // The capture first: whoever hears of the selection sees the press going on.
      s->tracking = mode != Mode::Multiple;
      if (s->tracking) WinSetCapture(HWND_DESKTOP, hwnd);
      if (mode == Mode::Multiple || (mode == Mode::Extended && (fs & KC_CTRL)))
        Toggle(hwnd, *s, i);
      else
        MoveTo(hwnd, *s, i, (fs & KC_SHIFT) != 0, false);
      return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE:
      // Dragging moves the selection (single) or stretches it (extended).
      if (s->tracking && Count(*s) > 0) MoveTo(hwnd, *s, ItemAt(hwnd, *s, mp1, true), true, false);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1UP:
      if (s->tracking) {
        s->tracking = false;
        if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
      }
      return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK:
      if (ItemAt(hwnd, *s, mp1, false) >= 0) NotifyOwner(hwnd, LN_ENTER);
      return MRFROMLONG(TRUE);
    case WM_SETFOCUS:
      InvalidateMark(hwnd, *s);
      NotifyOwner(hwnd, SHORT1FROMMP(mp2) ? LN_SETFOCUS : LN_KILLFOCUS);
      return nullptr;
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_TABONCLICK);
    case WM_MATCHMNEMONIC: return MRFROMLONG(FALSE);  // its text is no caption
    case WM_SIZE:
      s->top = std::clamp<LONG>(s->top, 0, MaxTop(hwnd, *s));
      UpdateScrollBar(hwnd, *s);
      Repaint(hwnd);
      return nullptr;
    case WM_ENABLE: Repaint(hwnd); return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_PAINT: Paint(hwnd, *s); return nullptr;
    case WM_PRESPARAMCHANGED: Repaint(hwnd); return nullptr;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

namespace {

// A sunken area of rows (white unless the list's colours say otherwise); the selected ones in the highlight colours,
// the cursor's row framed while the list has the focus. An owner-drawn
// list asks its owner to draw each row (WM_DRAWITEM) and draws the text
// itself where the owner answers FALSE.
void Paint(HWND hwnd, ListBoxState& s) {
  Painter p(hwnd);
  RECTL r = p.bounds();
  p.bevel(r, kBorder, false);
  RECTL area = ItemArea(hwnd, s);
  LONG back = PresColor(hwnd, PP_BACKGROUNDCOLOR, SYSCLR_ENTRYFIELD);
  p.fill(area, back);
  if (!p.hps()) return;
  GpiIntersectClipRectangle(p.hps(), &area);
  bool focus = WinQueryFocus(HWND_DESKTOP) == hwnd;
  bool ownerDraw = HasStyle(hwnd, LS_OWNERDRAW);
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  LONG ink = InkColor(hwnd, SYSCLR_WINDOWTEXT);
  for (LONG i = s.top; i < Count(s); ++i) {
    RECTL ir = ItemRect(hwnd, s, i);
    if (ir.yTop <= area.yBottom) break;
    // Only the rows that need it (a change of selection redraws two).
    if (ir.yBottom >= p.update().yTop || ir.yTop <= p.update().yBottom) continue;
    const Item& it = s.items[static_cast<size_t>(i)];
    bool drawn = false;
    if (ownerDraw && owner) {
      OWNERITEM oi{};
      oi.hwnd = hwnd;
      oi.hps = p.hps();
      oi.fsState = oi.fsStateOld = it.selected;
      oi.rclItem = ir;
      oi.idItem = i;
      oi.hItem = it.handle;
      drawn = WinSendMsg(owner, WM_DRAWITEM, MPFROMSHORT(ControlId(hwnd)), &oi) != nullptr;
      // The owner may have left its colours, font and clipping in the PS.
      GpiCreateLogColorTable(p.hps(), 0, LCOLF_RGB, 0, 0, nullptr);
      GpiSetCharSet(p.hps(), LCID_DEFAULT);
      HRGN left = 0;
      GpiSetClipRegion(p.hps(), NULLHANDLE, &left);
      GpiIntersectClipRectangle(p.hps(), &area);
    }
    if (!drawn) {
      if (it.selected) p.fill(ir, Painter::Sys(SYSCLR_HILITEBACKGROUND));
      LONG base = ir.yBottom + (ir.yTop - ir.yBottom - LineHeight(hwnd)) / 2 + FontDescent();
      p.text(ir.xLeft + 2, base, it.text.data(), it.text.size(),
             it.selected ? Painter::Sys(SYSCLR_HILITEFOREGROUND) : ink);
    }
    if (focus && i == s.cursor) p.focusFrame(ir, it.selected ? Painter::Sys(SYSCLR_HILITEFOREGROUND) : ink);
  }
  if (focus && !Valid(s, s.cursor)) p.focusFrame(ItemRect(hwnd, s, MarkRow(s)), ink);
}

}  // namespace

}  // namespace pmwin::controls
