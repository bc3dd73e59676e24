// The entry field class (WC_ENTRYFIELD): one line of text with a selection,
// a text limit (32 characters unless the control data or EM_SETTEXTLIMIT
// says otherwise) and the platform's editing keys. Each change of the text
// is told to the owner as EN_CHANGE.
#include <algorithm>

#include "ControlClasses.h"

namespace pmwin::controls {

namespace {

struct EntryFieldState {
  EditBuffer buf;
  bool changed = false;  // since the last EM_QUERYCHANGED
  bool insertMode = true;
  LONG firstChar = 0;    // the first character shown
  TakenKeys keys;
};

bool ReadOnly(HWND hwnd) { return HasStyle(hwnd, ES_READONLY); }

// After the text changed: what other processes see, the owner, the screen.
void Changed(HWND hwnd, EntryFieldState& s) {
  s.changed = true;
  s.firstChar = std::min(s.firstChar, s.buf.length());
  KeepDefaultText(hwnd, s.buf.text());
  Repaint(hwnd);
  NotifyOwner(hwnd, EN_CHANGE);
}

// Types text in place of the selection (or over the next character when
// not in insert mode). A text that does not fit asks the owner
// (EN_OVERFLOW), which may raise the limit and answer TRUE to try again.
bool Type(HWND hwnd, EntryFieldState& s, const std::string& text) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    EditBuffer trial = s.buf;
    if (!s.insertMode && !trial.hasSelection() && trial.cursor() < trial.length())
      trial.select(trial.cursor(), trial.cursor() + static_cast<LONG>(text.size()));
    bool cut = false;
    trial.replaceSelection(text, &cut);
    if (!cut) {
      s.buf = trial;
      Changed(hwnd, s);
      return true;
    }
    if (!NotifyOwner(hwnd, EN_OVERFLOW)) break;
    s.buf.setLimit(s.buf.limit());  // the owner may have raised it meanwhile
  }
  return false;
}

bool HandleKey(HWND hwnd, EntryFieldState& s, const Key& k) {
  EditBuffer& b = s.buf;
  bool ro = ReadOnly(hwnd);
  auto move = [&](LONG pos) {
    b.moveTo(pos, k.shift());
    Repaint(hwnd);
    return true;
  };
  switch (k.vk) {
    case VK_LEFT:
      if (!k.shift() && b.hasSelection()) return move(k.ctrl() ? b.wordLeft(b.selMin()) : b.selMin());
      return move(k.ctrl() ? b.wordLeft(b.cursor()) : b.cursor() - 1);
    case VK_RIGHT:
      if (!k.shift() && b.hasSelection()) return move(k.ctrl() ? b.wordRight(b.selMax()) : b.selMax());
      return move(k.ctrl() ? b.wordRight(b.cursor()) : b.cursor() + 1);
    case VK_HOME: return move(0);
    case VK_END: return move(b.length());
    case VK_BACKSPACE:
    case VK_DELETE:
      if (DeleteKey(b, k.vk, ro)) Changed(hwnd, s);
      return true;
    case VK_INSERT:
      if (k.shift() || k.ctrl()) return false;  // the clipboard's keys
      s.insertMode = !s.insertMode;
      NotifyOwner(hwnd, EN_INSERTMODETOGGLE);
      return true;
    default: break;
  }
  if (!k.typed()) return false;
  if (!ro) Type(hwnd, s, std::string(1, static_cast<char>(k.ch & 0xFF)));
  return true;
}

// Where the text starts: inside the border of ES_MARGIN, two pels in.
LONG TextLeft(HWND hwnd) { return (HasStyle(hwnd, ES_MARGIN) ? 2 : 0) + 2; }

// The character boundary nearest to a point's x.
LONG PositionAt(HWND hwnd, const EntryFieldState& s, MPARAM mp1) {
  LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)) - TextLeft(hwnd);
  return s.firstChar + NearestBoundary(hwnd, s.buf.text().data() + s.firstChar, s.buf.length() - s.firstChar, x);
}

// The field of a drop-down list combo box only shows the choice: a click
// on it is the combo box's (it opens the list).
bool ClickIsTheComboBoxs(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  HWND parent = WinQueryWindow(hwnd, QW_PARENT);
  char cls[8] = {};
  WinQueryClassName(parent, sizeof cls, cls);
  if (std::string(cls) != "#2" || !HasStyle(parent, CBS_DROPDOWNLIST)) return false;
  POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
  WinMapWindowPoints(hwnd, parent, &p, 1);
  WinSendMsg(parent, WM_BUTTON1DOWN, MPFROM2SHORT(p.x, p.y), mp2);
  return true;
}

// A white field (sunken on every side with ES_MARGIN), the text from the first character
// shown, the selection in the highlight colours and, with the focus, the
// cursor as a thin line.
void Paint(HWND hwnd, EntryFieldState& s) {
  Painter p(hwnd);
  RECTL r = p.bounds();
  bool enabled = WinIsWindowEnabled(hwnd);
  p.fill(r, PresColor(hwnd, PP_BACKGROUNDCOLOR, SYSCLR_ENTRYFIELD));
  RECTL in = r;
  if (HasStyle(hwnd, ES_MARGIN)) in = p.sunken(r);
  in.xLeft = r.xLeft + TextLeft(hwnd);
  in.xRight -= 2;
  std::string shown = HasStyle(hwnd, ES_UNREADABLE) ? std::string(s.buf.text().size(), '*') : s.buf.text();
  LONG room = std::max<LONG>(in.xRight - in.xLeft, 1);
  // Scroll so that the cursor shows.
  LONG cur = s.buf.cursor();
  if (cur < s.firstChar) s.firstChar = cur;
  while (s.firstChar < cur && TextWidth(hwnd, shown.data() + s.firstChar, static_cast<size_t>(cur - s.firstChar)) > room)
    ++s.firstChar;
  const char* t = shown.data() + s.firstChar;
  size_t n = shown.size() - static_cast<size_t>(s.firstChar);
  LONG h = LineHeight(hwnd);
  LONG yb = in.yBottom + (in.yTop - in.yBottom - h) / 2;
  LONG base = yb + FontDescent();
  LONG ink = enabled ? PresColor(hwnd, PP_FOREGROUNDCOLOR, SYSCLR_WINDOWTEXT) : Painter::Sys(SYSCLR_MENUDISABLEDTEXT);
  p.text(in.xLeft, base, t, n, ink);
  bool focus = WinQueryFocus(HWND_DESKTOP) == hwnd;
  auto xOf = [&](LONG pos) {
    LONG k = std::clamp<LONG>(pos - s.firstChar, 0, static_cast<LONG>(n));
    return in.xLeft + TextWidth(hwnd, t, static_cast<size_t>(k));
  };
  if (focus && s.buf.hasSelection()) {
    LONG a = std::max(s.buf.selMin(), s.firstChar), b = s.buf.selMax();
    if (b > a) {
      p.fill(RECTL{xOf(a), yb, xOf(b), yb + h}, Painter::Sys(SYSCLR_HILITEBACKGROUND));
      p.text(xOf(a), base, shown.data() + a, static_cast<size_t>(b - a), Painter::Sys(SYSCLR_HILITEFOREGROUND));
    }
  }
  if (focus) p.fill(RECTL{xOf(cur), yb, xOf(cur) + 1, yb + h}, ink);
}

}  // namespace

MRESULT EXPENTRY EntryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* s = StateOf<EntryFieldState>(hwnd);
  if (msg == WM_CREATE) {
    s = NewState<EntryFieldState>(hwnd);
    auto* data = static_cast<const ENTRYFDATA*>(PVOIDFROMMP(mp1));
    s->buf.setLimit(data && data->cb >= sizeof(ENTRYFDATA) ? data->cchEditLimit : EF_DEFAULT_TEXTLIMIT);
    std::string text = DefaultText(hwnd);
    s->buf.setText(text);
    if (s->buf.text() != text) KeepDefaultText(hwnd, s->buf.text());
    if (data && data->cb >= sizeof(ENTRYFDATA)) s->buf.select(data->ichMinSel, data->ichMaxSel);
    return nullptr;
  }
  if (msg == WM_DESTROY) return FreeState(hwnd, s);
  if (!s) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_SETWINDOWPARAMS: {
      std::string text;
      if (!TextOfParams(mp1, text)) return WinDefWindowProc(hwnd, msg, mp1, mp2);
      s->buf.setText(text);
      s->firstChar = 0;
      Changed(hwnd, *s);
      return MRFROMLONG(TRUE);
    }
    case WM_QUERYWINDOWPARAMS: return AnswerTextQuery(mp1, s->buf.text());
    case EM_SETTEXTLIMIT:
      if (s->buf.setLimit(SHORT1FROMMP(mp1))) Changed(hwnd, *s);
      return MRFROMLONG(TRUE);
    case EM_QUERYSEL: return MRFROM2SHORT(s->buf.selMin(), s->buf.selMax());
    case EM_SETSEL:
      s->buf.select(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
      Repaint(hwnd);
      return MRFROMLONG(TRUE);
    case EM_QUERYCHANGED: {
      bool changed = s->changed;
      s->changed = false;
      return MRFROMLONG(changed);
    }
    case EM_QUERYREADONLY: return MRFROMLONG(ReadOnly(hwnd));
    case EM_SETREADONLY: {
      bool old = ReadOnly(hwnd);
      ULONG style = ControlStyle(hwnd);
      WinSetWindowULong(hwnd, QWL_STYLE,
                        SHORT1FROMMP(mp1) ? (style | ES_READONLY) : (style & ~ULONG{ES_READONLY}));
      return MRFROMLONG(old);
    }
    case EM_SETINSERTMODE: {
      bool old = s->insertMode;
      s->insertMode = SHORT1FROMMP(mp1) != 0;
      return MRFROMLONG(old);
    }
    case EM_CLEAR:
      if (ReadOnly(hwnd) || !s->buf.hasSelection()) return MRFROMLONG(FALSE);
      s->buf.replaceSelection("");
      Changed(hwnd, *s);
      return MRFROMLONG(TRUE);
    case EM_QUERYFIRSTCHAR: return MRFROMLONG(s->firstChar);
    case EM_SETFIRSTCHAR:
      s->firstChar = std::clamp<LONG>(SHORT1FROMMP(mp1), 0, s->buf.length());
      Repaint(hwnd);
      return MRFROMLONG(TRUE);
    case WM_CHAR: {
      Key k = KeyOf(mp1, mp2);
      if (s->keys.handle(k, [&] { return HandleKey(hwnd, *s, k); })) return MRFROMLONG(TRUE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_SETFOCUS:
      Repaint(hwnd);
      NotifyOwner(hwnd, SHORT1FROMMP(mp2) ? EN_SETFOCUS : EN_KILLFOCUS);
      return nullptr;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
      if (ClickIsTheComboBoxs(hwnd, mp1, mp2)) return MRFROMLONG(TRUE);
      WinSetFocus(HWND_DESKTOP, hwnd);
      s->buf.moveTo(PositionAt(hwnd, *s, mp1), (SHORT2FROMMP(mp2) & KC_SHIFT) != 0);
      WinSetCapture(HWND_DESKTOP, hwnd);
      Repaint(hwnd);
      return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
      // Dragging selects.
      if (WinQueryCapture(HWND_DESKTOP) == hwnd) {
        s->buf.moveTo(PositionAt(hwnd, *s, mp1), true);
        Repaint(hwnd);
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1UP:
      if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
      return MRFROMLONG(TRUE);
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_ENTRYFIELD);
    case WM_MATCHMNEMONIC: return MRFROMLONG(FALSE);  // its text is no caption
    case WM_PAINT: Paint(hwnd, *s); return nullptr;
    case WM_PRESPARAMCHANGED: Repaint(hwnd); return nullptr;
    case WM_ENABLE: Repaint(hwnd); return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pmwin::controls
