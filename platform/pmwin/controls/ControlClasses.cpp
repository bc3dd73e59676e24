// What the standard control classes share (see ControlClasses.h).
#include "ControlClasses.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

#include "pmgpi.h"

namespace pmwin::controls {

// The table is built once, on the first call, and the same vector is returned every time; each
// entry pairs a class name with its window procedure and class style, and only the combo box and
// list box classes get CS_CLIPCHILDREN.
const std::vector<StandardClass>& StandardClasses() {
  static const std::vector<StandardClass> classes = {
      {"#2", ComboBoxProc, CS_CLIPCHILDREN}, {"#3", ButtonProc, 0},   {"#5", StaticProc, 0},
      {"#6", EntryFieldProc, 0},             {"#7", ListBoxProc, CS_CLIPCHILDREN},
      {"#8", ScrollBarProc, 0},              {"#10", MultiLineEditProc, 0},
  };
  return classes;
}

USHORT ControlId(HWND hwnd) { return WinQueryWindowUShort(hwnd, QWS_ID); }

ULONG ControlStyle(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }

bool HasStyle(HWND hwnd, ULONG bits) { return (ControlStyle(hwnd) & bits) == bits; }

// Follows QW_NEXT from the topmost child, so the result runs from the top of the z-order down, and
// is empty for a window with no children.
std::vector<HWND> DialogOrder(HWND parent) {
  std::vector<HWND> out;
  for (HWND h = WinQueryWindow(parent, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) out.push_back(h);
  return out;
}

// The group runs from the nearest window at or before hwnd that has WS_GROUP up to, but not
// including, the next one after it. Example: children A(WS_GROUP), B, C, D(WS_GROUP), E give {A,
// B, C} for C and {D, E} for D. A window not found among its parent's children is a group of its
// own.
std::vector<HWND> GroupOf(HWND hwnd) {
  std::vector<HWND> all = DialogOrder(WinQueryWindow(hwnd, QW_PARENT));
  auto me = std::find(all.begin(), all.end(), hwnd);
  if (me == all.end()) return {hwnd};
  auto first = me;
  while (first != all.begin() && !HasStyle(*first, WS_GROUP)) --first;
  auto last = me + 1;
  while (last != all.end() && !HasStyle(*last, WS_GROUP)) ++last;
  return std::vector<HWND>(first, last);
}

// The control's id goes in the low word of mp1 and the code in the high word; the owner's answer
// is returned, or null when there is no owner.
MRESULT NotifyOwner(HWND hwnd, USHORT code, MPARAM mp2) {
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  if (!owner) return nullptr;
  return WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(ControlId(hwnd), code), mp2);
}

// Two passes through the default procedure: the first asks only for the length, and the second
// fills a buffer one byte longer for the terminator. The resize then trims to what was actually
// written.
std::string DefaultText(HWND hwnd) {
  WNDPARAMS wp{};
  wp.fsStatus = WPM_CCHTEXT;
  WinDefWindowProc(hwnd, WM_QUERYWINDOWPARAMS, &wp, nullptr);
  std::string s(wp.cchText + 1, '\0');
  wp.fsStatus = WPM_TEXT;
  wp.cchText = static_cast<ULONG>(s.size());
  wp.pszText = s.data();
  WinDefWindowProc(hwnd, WM_QUERYWINDOWPARAMS, &wp, nullptr);
  s.resize(std::strlen(s.c_str()));
  return s;
}

// Stores the text where DefaultText reads it back; the combo box calls this on every change in its
// entry field.
void KeepDefaultText(HWND hwnd, const std::string& text) {
  WNDPARAMS wp{};
  wp.fsStatus = WPM_TEXT;
  wp.cchText = static_cast<ULONG>(text.size());
  wp.pszText = const_cast<PSZ>(text.c_str());
  WinDefWindowProc(hwnd, WM_SETWINDOWPARAMS, &wp, nullptr);
}

// False when there are no parameters or WPM_TEXT is not set, so the caller can fall back to the
// default procedure. The text stops at cchText bytes or at the first null, whichever comes first,
// and a null pointer yields an empty string.
bool TextOfParams(MPARAM mp1, std::string& text) {
  auto* wp = static_cast<const WNDPARAMS*>(PVOIDFROMMP(mp1));
  if (!wp || !(wp->fsStatus & WPM_TEXT)) return false;
  text = wp->pszText ? std::string(wp->pszText, strnlen(wp->pszText, wp->cchText)) : std::string();
  return true;
}

// With WPM_TEXT, at most cchText-1 bytes are copied and terminated, and cchText becomes the count
// copied. Example: "Hello" with cchText 4 gives "Hel" and 3. WPM_CCHTEXT reports the full length
// only when WPM_TEXT is not also set. Control data and presentation parameters are always reported
// as empty.
MRESULT AnswerTextQuery(MPARAM mp1, const std::string& text) {
  auto* wp = static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1));
  if (!wp) return MRFROMLONG(FALSE);
  if (wp->fsStatus & WPM_TEXT) {
    ULONG n = 0;
    if (wp->pszText && wp->cchText > 0) {
      n = static_cast<ULONG>(std::min<size_t>(text.size(), wp->cchText - 1));
      std::memcpy(wp->pszText, text.data(), n);
      wp->pszText[n] = '\0';
    }
    wp->cchText = n;
  } else if (wp->fsStatus & WPM_CCHTEXT) {
    wp->cchText = static_cast<ULONG>(text.size());
  }
  if (wp->fsStatus & WPM_CBCTLDATA) wp->cbCtlData = 0;
  if (wp->fsStatus & WPM_CBPRESPARAMS) wp->cbPresParams = 0;
  return MRFROMLONG(TRUE);
}

namespace {

// One presentation space of the process measures text for every control;
// it has the default font, as a control's painting does.
std::mutex measureMutex;
// Created once, on a memory device context with pel units; every use in this file holds
// measureMutex around it.
HPS MeasurePS() {
  static HPS hps = [] {
    HDC dc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL page{0, 0};
    return GpiCreatePS(0, dc, &page, PU_PELS | GPIA_ASSOC);
  }();
  return hps;
}

}  // namespace

// Fallback values, kept when the font query fails or reports no baseline extent.
struct Metrics {
  LONG height = 16, ascent = 12, descent = 4;
};

// Measured once for the process, so every control and every window share one line height and
// ascent.
const Metrics& FontMetrics() {
  static const Metrics m = [] {
    Metrics out;
    std::lock_guard<std::mutex> g(measureMutex);
    FONTMETRICS fm{};
    if (GpiQueryFontMetrics(MeasurePS(), sizeof fm, &fm) && fm.lMaxBaselineExt > 0) {
      out.height = fm.lMaxBaselineExt;
      out.ascent = fm.lMaxAscender;
      out.descent = fm.lMaxDescender;
    }
    return out;
  }();
  return m;
}

LONG LineHeight(HWND) { return FontMetrics().height; }
LONG FontAscent() { return FontMetrics().ascent; }
LONG FontDescent() { return FontMetrics().descent; }

// The concatenation point is where a following character would start, so it includes the advance
// of the last character. Zero length returns before taking the lock.
LONG TextWidth(HWND, const char* text, size_t length) {
  if (!length) return 0;
  std::lock_guard<std::mutex> g(measureMutex);
  POINTL box[TXTBOX_COUNT]{};
  GpiQueryTextBox(MeasurePS(), static_cast<LONG>(length), const_cast<PCH>(text), TXTBOX_COUNT, box);
  return box[TXTBOX_CONCAT].x;
}

// Advances while x lies at or past the midpoint of the next character, giving the caret position
// nearest x. Example: with widths 0, 8, 16 for "ab", x=3 gives 0 (midpoint 4) and x=5 gives 1
// (next midpoint 12). An x past every midpoint gives count.
LONG NearestBoundary(HWND hwnd, const char* text, LONG count, LONG x) {
  LONG pos = 0;
  while (pos < count) {
    LONG w1 = TextWidth(hwnd, text, static_cast<size_t>(pos));
    LONG w2 = TextWidth(hwnd, text, static_cast<size_t>(pos + 1));
    if (x < (w1 + w2 + 1) / 2) break;
    ++pos;
  }
  return pos;
}

void Repaint(HWND hwnd) { WinInvalidateRect(hwnd, nullptr, FALSE); }

// A presentation parameter counts only when exactly four bytes come back, and it is masked to
// 24-bit RGB; otherwise the system color is used.
LONG PresColor(HWND hwnd, ULONG id, LONG sysColor) {
  LONG rgb = 0;
  if (WinQueryPresParam(hwnd, id, 0, nullptr, sizeof rgb, &rgb, 0) == sizeof rgb) return rgb & 0xFFFFFF;
  return Painter::Sys(sysColor);
}

// A disabled window always gets the disabled text color, even when a foreground presentation
// parameter is set.
LONG InkColor(HWND hwnd, LONG sysColor) {
  if (!WinIsWindowEnabled(hwnd)) return Painter::Sys(SYSCLR_MENUDISABLEDTEXT);
  return PresColor(hwnd, PP_FOREGROUNDCOLOR, sysColor);
}

// "~x" drops the tilde and marks x; only the first such mark is kept, "~~" gives a literal tilde,
// and a lone tilde at the end stays. Example: "~Open ~File" gives "Open File" with pos 0, and
// "A~~B" gives "A~B" with npos.
std::string WithoutMnemonic(const std::string& s, size_t* pos) {
  std::string t;
  size_t mnemonic = std::string::npos;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '~' && i + 1 < s.size()) {
      ++i;
      if (s[i] != '~' && mnemonic == std::string::npos) mnemonic = t.size();
    }
    t += s[i];
  }
  if (pos) *pos = mnemonic;
  return t;
}

// Only single-byte characters can match, and the comparison ignores case. The text is read into
// 512 bytes, so a mnemonic past that is not found.
BOOL MatchesMnemonic(HWND hwnd, USHORT ch) {
  if (!ch || ch > 0xFF) return FALSE;
  char text[512] = {};
  WinQueryWindowText(hwnd, sizeof text, text);
  size_t pos = std::string::npos;
  std::string shown = WithoutMnemonic(text, &pos);
  if (pos == std::string::npos) return FALSE;
  return std::toupper(static_cast<unsigned char>(shown[pos])) == std::toupper(static_cast<unsigned char>(ch)) ? TRUE
                                                                                                             : FALSE;
}

// ---- Painter -----------------------------------------------------------------

Painter::Painter(HWND hwnd) : hwnd_(hwnd) {
  // With no presentation space, the update rectangle is emptied and every drawing call below does
  // nothing. The RGB color table lets colors be passed as RGB values, and the leave-alone back mix
  // keeps text from painting a background box.
  hps_ = WinBeginPaint(hwnd, NULLHANDLE, &update_);
  WinQueryWindowRect(hwnd, &bounds_);
  if (!hps_) update_ = RECTL{};
  if (hps_) {
    GpiCreateLogColorTable(hps_, 0, LCOLF_RGB, 0, 0, nullptr);
    GpiSetBackMix(hps_, BM_LEAVEALONE);
  }
}

// A Painter brackets one WM_PAINT and must not outlive that message.
Painter::~Painter() {
  if (hps_) WinEndPaint(hps_);
}

LONG Painter::Sys(LONG sysColor) { return WinQuerySysColor(HWND_DESKTOP, sysColor, 0); }

// RECTL edges are exclusive at the right and top, while GpiBox takes an inclusive corner, hence
// the -1 on both.
void Painter::fill(const RECTL& r, LONG rgb) {
  if (!hps_ || r.xRight <= r.xLeft || r.yTop <= r.yBottom) return;
  GpiSetColor(hps_, rgb);
  POINTL a{r.xLeft, r.yBottom}, b{r.xRight - 1, r.yTop - 1};
  GpiMove(hps_, &a);
  GpiBox(hps_, DRO_FILL, &b, 0, 0);
}

void Painter::line(LONG x0, LONG y0, LONG x1, LONG y1, LONG rgb) {
  if (!hps_) return;
  GpiSetColor(hps_, rgb);
  POINTL a{x0, y0}, b{x1, y1};
  GpiMove(hps_, &a);
  GpiLine(hps_, &b);
}

// Draws on the outermost pixels inside r: topLeft colors the left and top edges, bottomRight the
// right and bottom edges.
void Painter::frame(const RECTL& r, LONG topLeft, LONG bottomRight) {
  if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) return;
  LONG l = r.xLeft, b = r.yBottom, rt = r.xRight - 1, t = r.yTop - 1;
  line(l, b, l, t, topLeft);
  line(l, t, rt, t, topLeft);
  line(rt, t, rt, b, bottomRight);
  line(rt, b, l, b, bottomRight);
}

// Draws width nested frames, each one pixel further in. Example: (0,0,20,20) with width 2 returns
// (2,2,18,18). Swapping light and dark makes the area look pressed, which is how the combo box
// button looks while its list is open.
RECTL Painter::bevel(const RECTL& r, LONG width, bool raised) {
  LONG light = Sys(SYSCLR_BUTTONLIGHT), dark = Sys(SYSCLR_BUTTONDARK);
  RECTL in = r;
  for (LONG i = 0; i < width; ++i) {
    frame(in, raised ? light : dark, raised ? dark : light);
    in.xLeft++;
    in.yBottom++;
    in.xRight--;
    in.yTop--;
  }
  return in;
}

// Two nested frames: an outer dark/light one and an inner frame/middle one. The result is r inset
// by two pixels on every side.
RECTL Painter::sunken(const RECTL& r) {
  frame(r, Sys(SYSCLR_BUTTONDARK), Sys(SYSCLR_BUTTONLIGHT));
  RECTL in{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
  frame(in, Sys(SYSCLR_WINDOWFRAME), Sys(SYSCLR_BUTTONMIDDLE));
  return RECTL{in.xLeft + 1, in.yBottom + 1, in.xRight - 1, in.yTop - 1};
}

// Only pixels whose x+y is even are set, so the edges come out as alternating dots.
void Painter::focusFrame(const RECTL& r, LONG rgb) {
  if (!hps_ || r.xRight <= r.xLeft || r.yTop <= r.yBottom) return;
  GpiSetColor(hps_, rgb);
  auto dot = [this](LONG x, LONG y) {
    POINTL p{x, y};
    if ((x + y) % 2 == 0) GpiSetPel(hps_, &p);
  };
  for (LONG x = r.xLeft; x < r.xRight; ++x) {
    dot(x, r.yBottom);
    dot(x, r.yTop - 1);
  }
  for (LONG y = r.yBottom; y < r.yTop; ++y) {
    dot(r.xLeft, y);
    dot(r.xRight - 1, y);
  }
}

// The point is the baseline start, not the top of the text.
void Painter::text(LONG x, LONG y, const char* s, size_t n, LONG rgb) {
  if (!hps_ || !n) return;
  GpiSetColor(hps_, rgb);
  POINTL p{x, y};
  GpiCharStringAt(hps_, &p, static_cast<LONG>(n), const_cast<PCH>(s));
}

// The loop condition lets empty text, or text ending in a newline, still produce one empty line.
// Under kWordBreak, a line breaks at the last blank that still fits, and the blanks after the
// break are skipped; a word with no fitting blank stays whole and is drawn wider than r. kBottom
// overrides kVCenter, and kRight overrides kCenter. The mnemonic is underlined two pels below the
// baseline, across its character's width.
void Painter::textIn(const RECTL& r, const std::string& s, ULONG flags, LONG rgb) {
  size_t mnemonic = std::string::npos;
  std::string t = (flags & kMnemonic) ? WithoutMnemonic(s, &mnemonic) : s;
  // Lines: at line ends, and at blanks where the width asks for it.
  LONG width = r.xRight - r.xLeft;
  std::vector<std::pair<size_t, size_t>> lines;  // start, length
  size_t start = 0;
  while (start <= t.size()) {
    size_t end = t.find('\n', start);
    if (end == std::string::npos) end = t.size();
    size_t from = start;
    while ((flags & kWordBreak) && end > from && TextWidth(hwnd_, t.data() + from, end - from) > width) {
      size_t brk = std::string::npos;
      for (size_t i = from + 1; i < end; ++i)
        if (t[i] == ' ' && TextWidth(hwnd_, t.data() + from, i - from) <= width) brk = i;
      if (brk == std::string::npos) break;  // one word wider than the line: it is cut
      lines.emplace_back(from, brk - from);
      from = brk;
      while (from < end && t[from] == ' ') ++from;
    }
    lines.emplace_back(from, end - from);
    if (end == t.size()) break;
    start = end + 1;
  }
  LONG h = LineHeight(hwnd_);
  LONG total = h * static_cast<LONG>(lines.size());
  LONG top = r.yTop;
  if (flags & kVCenter) top = r.yTop - (r.yTop - r.yBottom - total) / 2;
  if (flags & kBottom) top = r.yBottom + total;
  LONG y = top - FontAscent();
  for (auto [from, n] : lines) {
    LONG w = TextWidth(hwnd_, t.data() + from, n);
    LONG x = r.xLeft;
    if (flags & kCenter) x = r.xLeft + (width - w) / 2;
    if (flags & kRight) x = r.xRight - w;
    text(x, y, t.data() + from, n, rgb);
    if (mnemonic != std::string::npos && mnemonic >= from && mnemonic < from + n) {
      LONG x0 = x + TextWidth(hwnd_, t.data() + from, mnemonic - from);
      LONG x1 = x + TextWidth(hwnd_, t.data() + from, mnemonic - from + 1) - 1;
      line(x0, y - 2, x1, y - 2, rgb);
    }
    y -= h;
  }
}

// vk stays zero unless KC_VIRTUALKEY is set; ch is always the low word of mp2.
Key KeyOf(MPARAM mp1, MPARAM mp2) {
  Key k{SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), 0};
  if (k.fs & KC_VIRTUALKEY) k.vk = SHORT2FROMMP(mp2);
  return k;
}

// ---- EditBuffer --------------------------------------------------------------

LONG EditBuffer::clamp(LONG pos) const { return std::clamp<LONG>(pos, 0, length()); }

// A negative limit becomes zero. Returns true only when the text had to be cut; the selection is
// then clamped to the new length.
bool EditBuffer::setLimit(LONG limit) {
  limit_ = std::max<LONG>(limit, 0);
  if (length() <= limit_) return false;
  text_.resize(static_cast<size_t>(limit_));
  select(anchor_, cursor_);
  return true;
}

// The text is cut to the limit, and the selection always goes back to the start, even when the
// result is unchanged.
bool EditBuffer::setText(const std::string& text) {
  std::string s = text.substr(0, static_cast<size_t>(limit_));
  bool changed = s != text_;
  text_ = std::move(s);
  anchor_ = cursor_ = 0;
  return changed;
}

void EditBuffer::select(LONG anchor, LONG cursor) {
  anchor_ = clamp(anchor);
  cursor_ = clamp(cursor);
}

void EditBuffer::moveTo(LONG pos, bool extend) {
  cursor_ = clamp(pos);
  if (!extend) anchor_ = cursor_;
}

// Room is the limit minus the text outside the selection. Example: with limit 10, length 8 and 2
// characters selected, room is 4, so inserting "abcdef" keeps "abcd" and sets cut. The selection
// is deleted even when nothing fits, and the cursor ends after the inserted text.
LONG EditBuffer::replaceSelection(const std::string& s, bool* cut) {
  LONG lo = selMin(), hi = selMax();
  LONG room = limit_ - (length() - (hi - lo));
  LONG n = std::clamp<LONG>(static_cast<LONG>(s.size()), 0, std::max<LONG>(room, 0));
  if (cut) *cut = n < static_cast<LONG>(s.size());
  if (n == 0 && lo == hi) return 0;
  text_.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), s, 0, static_cast<size_t>(n));
  anchor_ = cursor_ = lo + n;
  return n;
}

// Positions after the range move left by its length, and positions inside it collapse to from.
bool EditBuffer::deleteRange(LONG from, LONG count) {
  from = clamp(from);
  LONG to = clamp(from + std::max<LONG>(count, 0));
  if (to == from) return false;
  text_.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
  auto shift = [&](LONG p) { return p <= from ? p : (p >= to ? p - (to - from) : from); };
  anchor_ = shift(anchor_);
  cursor_ = shift(cursor_);
  return true;
}

// A selection is deleted first; otherwise the character before the cursor is deleted, and nothing
// happens at position 0.
bool EditBuffer::deleteBack() {
  if (hasSelection()) {
    replaceSelection("");
    return true;
  }
  if (cursor_ == 0) return false;
  return deleteRange(cursor_ - 1, 1);
}

bool EditBuffer::deleteForward() {
  if (hasSelection()) {
    replaceSelection("");
    return true;
  }
  return deleteRange(cursor_, 1);
}

// Any key other than backspace deletes forward.
bool DeleteKey(EditBuffer& b, USHORT vk, bool readOnly) {
  if (readOnly) return false;
  return vk == VK_BACKSPACE ? b.deleteBack() : b.deleteForward();
}

namespace {
// Any non-whitespace character counts as part of a word, punctuation included.
bool IsWordChar(char c) { return !std::isspace(static_cast<unsigned char>(c)); }
}  // namespace

// Ctrl+Left: to the start of the word before the cursor (skipping blanks).
LONG EditBuffer::wordLeft(LONG pos) const {
  pos = clamp(pos);
  while (pos > 0 && !IsWordChar(text_[static_cast<size_t>(pos - 1)])) --pos;
  while (pos > 0 && IsWordChar(text_[static_cast<size_t>(pos - 1)])) --pos;
  return pos;
}

// Ctrl+Right: to the start of the next word.
LONG EditBuffer::wordRight(LONG pos) const {
  // Skips the rest of the current word and then the blanks after it; at the end of the text, the
  // position stays at the length.
  pos = clamp(pos);
  while (pos < length() && IsWordChar(text_[static_cast<size_t>(pos)])) ++pos;
  while (pos < length() && !IsWordChar(text_[static_cast<size_t>(pos)])) ++pos;
  return pos;
}

}  // namespace pmwin::controls
