// The multi-line edit class (WC_MLE): a text of lines with a selection,
// word wrap to the control's width, import and export formats for line
// ends, and the platform's keys: the arrows, Home and End (Ctrl: the whole
// text), Page Up and Page Down, each with Shift to stretch the selection
// from its anchor. Each change of the text is told to the owner as
// MLN_CHANGE. Inside, a line end is one "\n" and positions count it as one
// character.
#include <algorithm>
#include <cstring>

#include "ControlClasses.h"

namespace pmwin::controls {

namespace {

constexpr LONG kNoLimit = 0x7FFFFFFF;
constexpr LONG kMargin = 2;  // between the border and the text

struct MleState {
  EditBuffer buf;
  ULONG format = MLFIE_CFTEXT;
  bool wrap = false;
  bool changed = false;
  bool insertMode = true;
  LONG topLine = 0;
  LONG goalColumn = -1;  // the column Up and Down keep to (-1: the cursor's)
  LONG tabStop = 64;
  int refreshOff = 0;    // MLM_DISABLEREFRESH nesting
  // Transfer buffer of MLM_IMPORT / MLM_EXPORT.
  char* xferBuf = nullptr;
  ULONG xferSize = 0;
  // Where each line starts (a line ends at "\n" or where word wrap broke
  // it); recomputed after a change of text, width or wrap.
  std::vector<LONG> starts;
  bool dirty = true;
  TakenKeys keys;
};

bool ReadOnly(HWND hwnd) { return HasStyle(hwnd, MLS_READONLY); }

// The text as it comes in: in the formats with CR LF, a CR LF pair (and a
// lone CR) is a line end; with no translation only LF is.
std::string Import(const MleState& s, const char* p, size_t n) {
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == '\r' && s.format != MLFIE_NOTRANS) {
      while (i + 1 < n && p[i + 1] == '\r') ++i;  // CR CR LF: a break word wrap made
      if (i + 1 < n && p[i + 1] == '\n') ++i;
      out += '\n';
    } else {
      out += p[i];
    }
  }
  return out;
}

RECTL TextArea(HWND hwnd) {
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  LONG in = (HasStyle(hwnd, MLS_BORDER) ? kBorder : 0) + kMargin;
  r.xLeft += in;
  r.yBottom += in;
  r.xRight -= in;
  r.yTop -= in;
  if (r.xRight < r.xLeft) r.xRight = r.xLeft;
  if (r.yTop < r.yBottom) r.yTop = r.yBottom;
  return r;
}

// Breaks the text into lines; with word wrap a line that is wider than the
// text area breaks after its last blank that fits (a word longer than the
// line breaks where it must).
void Layout(HWND hwnd, MleState& s) {
  if (!s.dirty) return;
  s.dirty = false;
  s.starts.assign(1, 0);
  const std::string& t = s.buf.text();
  RECTL area = TextArea(hwnd);
  LONG width = area.xRight - area.xLeft;
  bool wrap = s.wrap && width > 0;
  size_t lineStart = 0;
  while (lineStart <= t.size()) {
    size_t end = t.find('\n', lineStart);
    if (end == std::string::npos) end = t.size();
    size_t from = lineStart;
    while (wrap && end > from && TextWidth(hwnd, t.data() + from, end - from) > width) {
      // The longest part of the line that fits.
      size_t lo = from + 1, hi = end;
      while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        if (TextWidth(hwnd, t.data() + from, mid - from) <= width) lo = mid;
        else hi = mid - 1;
      }
      // Break after the last blank that fits, else in the word; blanks
      // after the break stay at the end of the line they end.
      size_t brk = lo;
      for (size_t i = lo; i > from; --i)
        if (t[i - 1] == ' ') {
          brk = i;
          break;
        }
      while (brk < end && t[brk] == ' ') ++brk;
      if (brk >= end) break;
      s.starts.push_back(static_cast<LONG>(brk));
      from = brk;
    }
    if (end == t.size()) break;
    lineStart = end + 1;
    s.starts.push_back(static_cast<LONG>(lineStart));
  }
}

LONG LineCount(HWND hwnd, MleState& s) {
  Layout(hwnd, s);
  return static_cast<LONG>(s.starts.size());
}

LONG LineOf(HWND hwnd, MleState& s, LONG ipt) {
  Layout(hwnd, s);
  ipt = std::clamp<LONG>(ipt, 0, s.buf.length());
  auto it = std::upper_bound(s.starts.begin(), s.starts.end(), ipt);
  return static_cast<LONG>(it - s.starts.begin()) - 1;
}

LONG LineStart(HWND hwnd, MleState& s, LONG line) {
  Layout(hwnd, s);
  line = std::clamp<LONG>(line, 0, static_cast<LONG>(s.starts.size()) - 1);
  return s.starts[static_cast<size_t>(line)];
}

// The first position after the line (after its "\n", where it has one).
LONG LineEnd(HWND hwnd, MleState& s, LONG line) {
  Layout(hwnd, s);
  if (line + 1 < static_cast<LONG>(s.starts.size())) return s.starts[static_cast<size_t>(line + 1)];
  return s.buf.length();
}

// The last position the cursor can take on a line (before its "\n").
LONG LineLast(HWND hwnd, MleState& s, LONG line) {
  LONG end = LineEnd(hwnd, s, line);
  const std::string& t = s.buf.text();
  if (end > LineStart(hwnd, s, line) && end <= s.buf.length() && t[static_cast<size_t>(end - 1)] == '\n') --end;
  return end;
}

bool SoftBreakAfter(HWND hwnd, MleState& s, LONG line) {
  LONG end = LineEnd(hwnd, s, line);
  return line + 1 < LineCount(hwnd, s) && (end == 0 || s.buf.text()[static_cast<size_t>(end - 1)] != '\n');
}

// The text of a range as it goes out in the current format.
std::string Export(HWND hwnd, MleState& s, LONG from, LONG count) {
  from = std::clamp<LONG>(from, 0, s.buf.length());
  LONG to = count < 0 ? s.buf.length() : std::clamp<LONG>(from + count, from, s.buf.length());
  const std::string& t = s.buf.text();
  if (s.format == MLFIE_NOTRANS)
    return t.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
  std::string out;
  for (LONG i = from; i < to; ++i) {
    char c = t[static_cast<size_t>(i)];
    if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
      if (s.format == MLFIE_WINFMT && i + 1 < to) {
        LONG line = LineOf(hwnd, s, i);
        if (LineEnd(hwnd, s, line) == i + 1 && SoftBreakAfter(hwnd, s, line)) out += "\r\r\n";
      }
    }
  }
  return out;
}

LONG VisibleLines(HWND hwnd) {
  RECTL a = TextArea(hwnd);
  return std::max<LONG>(1, (a.yTop - a.yBottom) / LineHeight(hwnd));
}

void Refresh(HWND hwnd, MleState& s) {
  if (!s.refreshOff) Repaint(hwnd);
}

void ScrollTo(HWND hwnd, MleState& s, LONG top) {
  top = std::clamp<LONG>(top, 0, std::max<LONG>(0, LineCount(hwnd, s) - 1));
  if (top == s.topLine) return;
  s.topLine = top;
  Refresh(hwnd, s);
  NotifyOwner(hwnd, MLN_VSCROLL);
}

// Keeps the cursor's line in view.
void ShowCursor(HWND hwnd, MleState& s) {
  LONG line = LineOf(hwnd, s, s.buf.cursor());
  LONG rows = VisibleLines(hwnd);
  if (line < s.topLine)
    ScrollTo(hwnd, s, line);
  else if (line >= s.topLine + rows)
    ScrollTo(hwnd, s, line - rows + 1);
}

void Changed(HWND hwnd, MleState& s) {
  s.changed = true;
  s.dirty = true;
  s.goalColumn = -1;
  s.topLine = std::min(s.topLine, std::max<LONG>(0, LineCount(hwnd, s) - 1));
  KeepDefaultText(hwnd, Export(hwnd, s, 0, -1));
  ShowCursor(hwnd, s);
  Refresh(hwnd, s);
  NotifyOwner(hwnd, MLN_CHANGE);
}

LONG Insert(HWND hwnd, MleState& s, const std::string& text) {
  bool cut = false;
  bool replacing = s.buf.hasSelection();
  LONG n = s.buf.replaceSelection(text, &cut);
  if (cut) NotifyOwner(hwnd, MLN_OVERFLOW);
  if (n > 0 || replacing) Changed(hwnd, s);
  return n;
}

void MoveCursor(HWND hwnd, MleState& s, LONG pos, bool extend, bool keepGoal = false) {
  LONG goal = s.goalColumn;
  s.buf.moveTo(pos, extend);
  s.goalColumn = keepGoal ? goal : -1;
  ShowCursor(hwnd, s);
  Refresh(hwnd, s);
}

// Up and Down keep to the column the cursor had when the first of them came.
void MoveLines(HWND hwnd, MleState& s, LONG delta, bool extend) {
  LONG line = LineOf(hwnd, s, s.buf.cursor());
  if (s.goalColumn < 0) s.goalColumn = s.buf.cursor() - LineStart(hwnd, s, line);
  LONG target = std::clamp<LONG>(line + delta, 0, LineCount(hwnd, s) - 1);
  LONG pos = std::min(LineStart(hwnd, s, target) + s.goalColumn, LineLast(hwnd, s, target));
  if (target == line && delta < 0) pos = 0;
  if (target == line && delta > 0) pos = s.buf.length();
  MoveCursor(hwnd, s, pos, extend, true);
}

bool HandleKey(HWND hwnd, MleState& s, const Key& k) {
  EditBuffer& b = s.buf;
  bool ro = ReadOnly(hwnd);
  bool ext = k.shift();
  LONG line = LineOf(hwnd, s, b.cursor());
  switch (k.vk) {
    case VK_LEFT:
      if (!ext && b.hasSelection() && !k.ctrl()) MoveCursor(hwnd, s, b.selMin(), false);
      else MoveCursor(hwnd, s, k.ctrl() ? b.wordLeft(b.cursor()) : b.cursor() - 1, ext);
      return true;
    case VK_RIGHT:
      if (!ext && b.hasSelection() && !k.ctrl()) MoveCursor(hwnd, s, b.selMax(), false);
      else MoveCursor(hwnd, s, k.ctrl() ? b.wordRight(b.cursor()) : b.cursor() + 1, ext);
      return true;
    case VK_UP: MoveLines(hwnd, s, -1, ext); return true;
    case VK_DOWN: MoveLines(hwnd, s, 1, ext); return true;
    case VK_HOME: MoveCursor(hwnd, s, k.ctrl() ? 0 : LineStart(hwnd, s, line), ext); return true;
    case VK_END: MoveCursor(hwnd, s, k.ctrl() ? b.length() : LineLast(hwnd, s, line), ext); return true;
    case VK_PAGEUP:
    case VK_PAGEDOWN: {
      if (k.ctrl()) return true;  // a page sideways: the text is never wider than the control here
      LONG rows = VisibleLines(hwnd);
      LONG delta = k.vk == VK_PAGEUP ? -rows : rows;
      ScrollTo(hwnd, s, s.topLine + delta);
      MoveLines(hwnd, s, delta, ext);
      return true;
    }
    case VK_BACKSPACE:
    case VK_DELETE:
      if (DeleteKey(b, k.vk, ro)) Changed(hwnd, s);
      return true;
    case VK_INSERT:
      if (k.shift() || k.ctrl()) return false;
      s.insertMode = !s.insertMode;
      return true;
    // A read-only text leaves Enter and Tab to the dialog: the default
    // button and the next tab stop.
    case VK_NEWLINE:
    case VK_ENTER:
      if (ro || k.ctrl() || k.alt()) return false;
      Insert(hwnd, s, "\n");
      return true;
    case VK_TAB:
      if (ro || HasStyle(hwnd, MLS_IGNORETAB) || k.ctrl() || k.alt()) return false;
      Insert(hwnd, s, "\t");
      return true;
    default: break;
  }
  if (!k.typed()) return false;
  if (ro) return true;
  if (!s.insertMode && !b.hasSelection() && b.cursor() < LineLast(hwnd, s, line))
    b.select(b.cursor(), b.cursor() + 1);
  Insert(hwnd, s, std::string(1, static_cast<char>(k.ch & 0xFF)));
  return true;
}

LONG CursorAt(HWND hwnd, MleState& s, MPARAM mp1) {
  RECTL a = TextArea(hwnd);
  LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)) - a.xLeft;
  LONG y = static_cast<SHORT>(SHORT2FROMMP(mp1));
  LONG row = y >= a.yTop ? 0 : (a.yTop - 1 - y) / LineHeight(hwnd);
  LONG line = std::clamp<LONG>(s.topLine + row, 0, LineCount(hwnd, s) - 1);
  LONG from = LineStart(hwnd, s, line), last = LineLast(hwnd, s, line);
  return from + NearestBoundary(hwnd, s.buf.text().data() + from, last - from, x);
}

void Paint(HWND hwnd, MleState& s);

}  // namespace

MRESULT EXPENTRY MultiLineEditProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* s = StateOf<MleState>(hwnd);
  if (msg == WM_CREATE) {
    s = NewState<MleState>(hwnd);
    s->wrap = HasStyle(hwnd, MLS_WORDWRAP);
    std::string text = DefaultText(hwnd);
    s->buf.setText(Import(*s, text.data(), text.size()));
    return nullptr;
  }
  if (msg == WM_DESTROY) return FreeState(hwnd, s);
  if (!s) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_SETWINDOWPARAMS: {
      std::string text;
      if (!TextOfParams(mp1, text)) return WinDefWindowProc(hwnd, msg, mp1, mp2);
      s->buf.setText(Import(*s, text.data(), text.size()));
      s->topLine = 0;
      Changed(hwnd, *s);
      return MRFROMLONG(TRUE);
    }
    case WM_QUERYWINDOWPARAMS: return AnswerTextQuery(mp1, Export(hwnd, *s, 0, -1));
    case MLM_SETTEXTLIMIT: {
      LONG limit = static_cast<LONG>(LONGFROMMP(mp1));
      if (limit < 0) limit = kNoLimit;
      if (s->buf.length() > limit) return MRFROMLONG(TRUE);  // the text would not fit: unchanged
      s->buf.setLimit(limit);
      return MRFROMLONG(FALSE);
    }
    case MLM_QUERYTEXTLIMIT: return MRFROMLONG(s->buf.limit() == kNoLimit ? -1 : s->buf.limit());
    case MLM_FORMAT: {
      ULONG f = LONGFROMMP(mp1);
      if (f > MLFIE_WINFMT) return MRFROMLONG(FALSE);
      s->format = f;
      return MRFROMLONG(TRUE);
    }
    case MLM_QUERYTEXTLENGTH: return MRFROMLONG(s->buf.length());
    case MLM_QUERYFORMATTEXTLENGTH:
      return MRFROMLONG(Export(hwnd, *s, static_cast<LONG>(LONGFROMMP(mp1)), static_cast<LONG>(LONGFROMMP(mp2))).size());
    case MLM_QUERYLINECOUNT: return MRFROMLONG(LineCount(hwnd, *s));
    case MLM_LINEFROMCHAR: {
      LONG ipt = static_cast<LONG>(LONGFROMMP(mp1));
      return MRFROMLONG(LineOf(hwnd, *s, ipt < 0 ? s->buf.cursor() : ipt));
    }
    case MLM_CHARFROMLINE: {
      LONG line = static_cast<LONG>(LONGFROMMP(mp1));
      if (line < 0) line = LineOf(hwnd, *s, s->buf.cursor());
      if (line >= LineCount(hwnd, *s)) return MRFROMLONG(static_cast<ULONG>(-1));
      return MRFROMLONG(LineStart(hwnd, *s, line));
    }
    case MLM_QUERYLINELENGTH: {
      LONG ipt = static_cast<LONG>(LONGFROMMP(mp1));
      LONG line = LineOf(hwnd, *s, ipt < 0 ? s->buf.cursor() : ipt);
      return MRFROMLONG(LineEnd(hwnd, *s, line) - LineStart(hwnd, *s, line));
    }
    case MLM_QUERYSEL:
      switch (LONGFROMMP(mp1)) {
        case MLFQS_MINMAXSEL: return MRFROM2SHORT(s->buf.selMin(), s->buf.selMax());
        case MLFQS_MINSEL: return MRFROMLONG(s->buf.selMin());
        case MLFQS_MAXSEL: return MRFROMLONG(s->buf.selMax());
        case MLFQS_ANCHORSEL: return MRFROMLONG(s->buf.anchor());
        case MLFQS_CURSORSEL: return MRFROMLONG(s->buf.cursor());
        default: return MRFROMLONG(static_cast<ULONG>(-1));
      }
    case MLM_SETSEL:
      s->buf.select(static_cast<LONG>(LONGFROMMP(mp1)), static_cast<LONG>(LONGFROMMP(mp2)));
      s->goalColumn = -1;
      ShowCursor(hwnd, *s);
      Refresh(hwnd, *s);
      return MRFROMLONG(TRUE);
    case MLM_QUERYSELTEXT: {
      std::string t = Export(hwnd, *s, s->buf.selMin(), s->buf.selMax() - s->buf.selMin());
      if (auto* out = static_cast<char*>(PVOIDFROMMP(mp1))) {
        std::memcpy(out, t.data(), t.size());
        out[t.size()] = '\0';
      }
      return MRFROMLONG(t.size());
    }
    case MLM_INSERT: {
      auto* text = static_cast<const char*>(PVOIDFROMMP(mp1));
      return MRFROMLONG(Insert(hwnd, *s, Import(*s, text ? text : "", text ? std::strlen(text) : 0)));
    }
    case MLM_DELETE: {
      LONG from = static_cast<LONG>(LONGFROMMP(mp1));
      LONG count = std::min<LONG>(static_cast<LONG>(LONGFROMMP(mp2)), s->buf.length() - std::max<LONG>(from, 0));
      if (!s->buf.deleteRange(from, count)) return MRFROMLONG(0);
      Changed(hwnd, *s);
      return MRFROMLONG(count);
    }
    case MLM_CLEAR: {
      LONG n = s->buf.selMax() - s->buf.selMin();
      if (!n) return MRFROMLONG(0);
      s->buf.replaceSelection("");
      Changed(hwnd, *s);
      return MRFROMLONG(n);
    }
    case MLM_SETREADONLY: {
      bool old = ReadOnly(hwnd);
      ULONG style = ControlStyle(hwnd);
      WinSetWindowULong(hwnd, QWL_STYLE, LONGFROMMP(mp1) ? (style | MLS_READONLY) : (style & ~ULONG{MLS_READONLY}));
      return MRFROMLONG(old);
    }
    case MLM_QUERYREADONLY: return MRFROMLONG(ReadOnly(hwnd));
    case MLM_QUERYCHANGED: return MRFROMLONG(s->changed);
    case MLM_SETCHANGED: {
      bool old = s->changed;
      s->changed = LONGFROMMP(mp1) != 0;
      return MRFROMLONG(old);
    }
    case MLM_SETWRAP:
      s->wrap = LONGFROMMP(mp1) != 0;
      s->dirty = true;
      Refresh(hwnd, *s);
      return MRFROMLONG(TRUE);
    case MLM_QUERYWRAP: return MRFROMLONG(s->wrap);
    case MLM_SETTABSTOP: s->tabStop = static_cast<LONG>(LONGFROMMP(mp1)); return MRFROMLONG(TRUE);
    case MLM_QUERYTABSTOP: return MRFROMLONG(s->tabStop);
    case MLM_QUERYFIRSTCHAR: return MRFROMLONG(LineStart(hwnd, *s, s->topLine));
    case MLM_SETFIRSTCHAR:
      ScrollTo(hwnd, *s, LineOf(hwnd, *s, static_cast<LONG>(LONGFROMMP(mp1))));
      return MRFROMLONG(TRUE);
    case MLM_DISABLEREFRESH: ++s->refreshOff; return MRFROMLONG(TRUE);
    case MLM_ENABLEREFRESH:
      if (s->refreshOff > 0 && --s->refreshOff == 0) Repaint(hwnd);
      return MRFROMLONG(TRUE);
    case MLM_SETIMPORTEXPORT:
      s->xferBuf = static_cast<char*>(PVOIDFROMMP(mp1));
      s->xferSize = LONGFROMMP(mp2);
      return MRFROMLONG(TRUE);
    case MLM_IMPORT: {
      auto* where = static_cast<PIPT>(PVOIDFROMMP(mp1));
      ULONG n = std::min<ULONG>(LONGFROMMP(mp2), s->xferSize);
      if (!s->xferBuf || !where) return MRFROMLONG(0);
      LONG at = *where < 0 ? s->buf.cursor() : *where;
      s->buf.select(at, at);
      LONG got = Insert(hwnd, *s, Import(*s, s->xferBuf, strnlen(s->xferBuf, n)));
      *where = s->buf.cursor();
      return MRFROMLONG(got);
    }
    case MLM_EXPORT: {
      auto* from = static_cast<PIPT>(PVOIDFROMMP(mp1));
      auto* count = static_cast<PULONG>(PVOIDFROMMP(mp2));
      if (!s->xferBuf || !from || !count) return MRFROMLONG(0);
      // Whole characters only: a line end is never split between two exports.
      ULONG room = std::min(*count, s->xferSize);
      std::string out;
      LONG pos = std::max<LONG>(*from, 0);
      while (pos < s->buf.length()) {
        std::string piece = Export(hwnd, *s, pos, 1);
        if (out.size() + piece.size() > room) break;
        out += piece;
        ++pos;
      }
      std::memcpy(s->xferBuf, out.data(), out.size());
      *from = pos;
      *count -= static_cast<ULONG>(out.size());
      return MRFROMLONG(out.size());
    }
    case WM_CHAR: {
      Key k = KeyOf(mp1, mp2);
      if (s->keys.handle(k, [&] { return HandleKey(hwnd, *s, k); })) return MRFROMLONG(TRUE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_VSCROLL: {
      // As its vertical bar asks (the wheel comes this way too); the cursor stays.
      LONG rows = VisibleLines(hwnd), last = std::max<LONG>(0, LineCount(hwnd, *s) - rows);
      LONG top = s->topLine;
      switch (SHORT2FROMMP(mp2)) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= std::max<LONG>(1, rows - 1); break;
        case SB_PAGEDOWN: top += std::max<LONG>(1, rows - 1); break;
        case SB_SLIDERTRACK:
        case SB_SLIDERPOSITION: top = static_cast<SHORT>(SHORT1FROMMP(mp2)); break;
        default: return nullptr;
      }
      ScrollTo(hwnd, *s, std::clamp<LONG>(top, 0, std::max(last, s->topLine)));
      return nullptr;
    }
    case WM_BUTTON1DOWN:
      WinSetFocus(HWND_DESKTOP, hwnd);
      MoveCursor(hwnd, *s, CursorAt(hwnd, *s, mp1), (SHORT2FROMMP(mp2) & KC_SHIFT) != 0);
      WinSetCapture(HWND_DESKTOP, hwnd);
      return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
      if (WinQueryCapture(HWND_DESKTOP) == hwnd) MoveCursor(hwnd, *s, CursorAt(hwnd, *s, mp1), true);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1UP:
      if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
      return MRFROMLONG(TRUE);
    case WM_SETFOCUS:
      Refresh(hwnd, *s);
      NotifyOwner(hwnd, SHORT1FROMMP(mp2) ? MLN_SETFOCUS : MLN_KILLFOCUS);
      return nullptr;
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_MLE);
    case WM_MATCHMNEMONIC: return MRFROMLONG(FALSE);  // its text is no caption
    case WM_SIZE:
      s->dirty = true;
      Refresh(hwnd, *s);
      return nullptr;
    case WM_ENABLE: Refresh(hwnd, *s); return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_PAINT: Paint(hwnd, *s); return nullptr;
    case WM_PRESPARAMCHANGED: Repaint(hwnd); return nullptr;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

namespace {

// The lines from the top line down, the selection in the highlight
// colours, the cursor as a thin line while the control has the focus.
void Paint(HWND hwnd, MleState& s) {
  Painter p(hwnd);
  RECTL r = p.bounds();
  p.fill(r, PresColor(hwnd, PP_BACKGROUNDCOLOR, SYSCLR_ENTRYFIELD));
  if (HasStyle(hwnd, MLS_BORDER)) p.bevel(r, kBorder, false);
  RECTL a = TextArea(hwnd);
  if (!p.hps()) return;
  GpiIntersectClipRectangle(p.hps(), &a);
  bool focus = WinQueryFocus(HWND_DESKTOP) == hwnd;
  LONG ink = InkColor(hwnd, SYSCLR_WINDOWTEXT);
  LONG h = LineHeight(hwnd);
  const std::string& t = s.buf.text();
  LONG n = LineCount(hwnd, s);
  LONG top = a.yTop;
  for (LONG line = s.topLine; line < n && top > a.yBottom; ++line, top -= h) {
    LONG from = LineStart(hwnd, s, line), last = LineLast(hwnd, s, line);
    LONG base = top - FontAscent();
    const char* lp = t.data() + from;
    auto xOf = [&](LONG pos) { return a.xLeft + TextWidth(hwnd, lp, static_cast<size_t>(pos - from)); };
    p.text(a.xLeft, base, lp, static_cast<size_t>(last - from), ink);
    LONG sa = std::max(s.buf.selMin(), from), sb = std::min(s.buf.selMax(), last);
    if (focus && sb > sa) {
      p.fill(RECTL{xOf(sa), top - h, xOf(sb), top}, Painter::Sys(SYSCLR_HILITEBACKGROUND));
      p.text(xOf(sa), base, t.data() + sa, static_cast<size_t>(sb - sa), Painter::Sys(SYSCLR_HILITEFOREGROUND));
    }
    LONG cur = s.buf.cursor();
    if (focus && LineOf(hwnd, s, cur) == line) p.fill(RECTL{xOf(cur), top - h, xOf(cur) + 1, top}, ink);
  }
}

}  // namespace

}  // namespace pmwin::controls
