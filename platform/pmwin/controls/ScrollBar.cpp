// The scroll bar class (WC_SCROLLBAR): a range, a slider position and a
// slider size. It never moves its slider on its own: it tells its owner
// what the person asked (WM_VSCROLL or WM_HSCROLL with SB_*), and the owner
// answers with SBM_SETPOS.
#include <algorithm>
#include <tuple>

#include "ControlClasses.h"

namespace pmwin::controls {

namespace {

enum class Part { None, Less, PageLess, Slider, PageMore, More };

// Holding button 1 on an arrow or the trough repeats the step: the first
// repeat after a pause, then quickly. The timer's id is above the program's.
constexpr ULONG kRepeatTimer = 0xFFFE;
constexpr ULONG kFirstRepeatMs = 400;
constexpr ULONG kRepeatMs = 50;

struct ScrollBarState {
  LONG first = 0, last = 0, pos = 0;
  LONG visible = 0, total = 0;  // slider size as a share of the whole (0: a square slider)
  Part pressed = Part::None;    // what button 1 went down on
  LONG grabOffset = 0;          // pointer to slider start while the slider is dragged
  LONG trackPos = 0;
  bool keyDown = false;
};

bool Vertical(HWND hwnd) { return HasStyle(hwnd, SBS_VERT); }

void Tell(HWND hwnd, USHORT cmd, LONG pos) {
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  if (!owner) return;
  WinSendMsg(owner, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MPFROMSHORT(ControlId(hwnd)),
             MPFROM2SHORT(static_cast<SHORT>(pos), cmd));
}

// Layout along the bar, in pixels from its start (the top of a vertical
// bar, the left of a horizontal one): two square arrow buttons at the ends
// and the slider in the trough between them.
struct Layout {
  LONG length = 0, arrow = 0, troughStart = 0, troughEnd = 0, sliderStart = 0, sliderEnd = 0;
};

Layout LayoutOf(HWND hwnd, const ScrollBarState& s) {
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  bool v = Vertical(hwnd);
  Layout l;
  l.length = v ? r.yTop - r.yBottom : r.xRight - r.xLeft;
  LONG thick = v ? r.xRight - r.xLeft : r.yTop - r.yBottom;
  l.arrow = std::min(thick, l.length / 2);
  l.troughStart = l.arrow;
  l.troughEnd = l.length - l.arrow;
  LONG trough = std::max<LONG>(0, l.troughEnd - l.troughStart);
  LONG size = s.total > 0 && s.visible > 0 ? trough * std::min(s.visible, s.total) / s.total : thick;
  size = std::clamp<LONG>(size, std::min<LONG>(8, trough), trough);
  LONG range = s.last - s.first;
  LONG room = trough - size;
  LONG off = range > 0 ? room * (s.pos - s.first) / range : 0;
  l.sliderStart = l.troughStart + off;
  l.sliderEnd = l.sliderStart + size;
  return l;
}

// The distance of a point from the bar's start.
LONG Along(HWND hwnd, MPARAM mp1) {
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  if (Vertical(hwnd)) return r.yTop - 1 - static_cast<SHORT>(SHORT2FROMMP(mp1));
  return static_cast<SHORT>(SHORT1FROMMP(mp1)) - r.xLeft;
}

Part PartAt(const Layout& l, LONG at) {
  if (at < 0 || at >= l.length) return Part::None;
  if (at < l.troughStart) return Part::Less;
  if (at >= l.troughEnd) return Part::More;
  if (at < l.sliderStart) return Part::PageLess;
  if (at >= l.sliderEnd) return Part::PageMore;
  return Part::Slider;
}

// The position the slider would stand at with its start at `start`.
LONG PosAt(const Layout& l, const ScrollBarState& s, LONG start) {
  LONG room = (l.troughEnd - l.troughStart) - (l.sliderEnd - l.sliderStart);
  if (room <= 0) return s.first;
  LONG off = std::clamp<LONG>(start - l.troughStart, 0, room);
  return s.first + ((s.last - s.first) * off + room / 2) / room;
}

USHORT CommandOf(Part p) {
  switch (p) {
    case Part::Less: return SB_LINEUP;
    case Part::More: return SB_LINEDOWN;
    case Part::PageLess: return SB_PAGEUP;
    case Part::PageMore: return SB_PAGEDOWN;
    default: return 0;
  }
}

void SetPos(HWND hwnd, ScrollBarState& s, LONG pos) {
  pos = std::clamp<LONG>(pos, std::min(s.first, s.last), std::max(s.first, s.last));
  if (pos == s.pos) return;
  s.pos = pos;
  Repaint(hwnd);
}

bool HandleKey(HWND hwnd, ScrollBarState& s, const Key& k) {
  bool v = Vertical(hwnd);
  USHORT cmd = 0;
  LONG pos = s.pos;
  switch (k.vk) {
    case VK_UP: cmd = v ? SB_LINEUP : 0; break;
    case VK_DOWN: cmd = v ? SB_LINEDOWN : 0; break;
    case VK_LEFT: cmd = v ? 0 : SB_LINELEFT; break;
    case VK_RIGHT: cmd = v ? 0 : SB_LINERIGHT; break;
    case VK_PAGEUP: cmd = SB_PAGEUP; break;
    case VK_PAGEDOWN: cmd = SB_PAGEDOWN; break;
    case VK_HOME: cmd = SB_SLIDERPOSITION; pos = s.first; break;
    case VK_END: cmd = SB_SLIDERPOSITION; pos = s.last; break;
    default: break;
  }
  if (!cmd) return false;
  if (k.down()) {
    s.keyDown = true;
    Tell(hwnd, cmd, pos);
  } else if (s.keyDown) {
    s.keyDown = false;
    Tell(hwnd, SB_ENDSCROLL, s.pos);
  }
  return true;
}

void Paint(HWND hwnd, ScrollBarState& s);

}  // namespace

MRESULT EXPENTRY ScrollBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* s = StateOf<ScrollBarState>(hwnd);
  if (msg == WM_CREATE) {
    s = NewState<ScrollBarState>(hwnd);
    if (auto* d = static_cast<const SBCDATA*>(PVOIDFROMMP(mp1)); d && d->cb >= sizeof(SBCDATA)) {
      s->first = d->posFirst;
      s->last = d->posLast;
      s->pos = std::clamp<LONG>(d->posThumb, std::min(s->first, s->last), std::max(s->first, s->last));
      s->visible = d->cVisible;
      s->total = d->cTotal;
    }
    return nullptr;
  }
  if (msg == WM_DESTROY) return FreeState(hwnd, s);
  if (!s) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case SBM_SETSCROLLBAR:
      s->first = static_cast<SHORT>(SHORT1FROMMP(mp2));
      s->last = static_cast<SHORT>(SHORT2FROMMP(mp2));
      s->pos = s->first - 1;  // repaint whatever the new position is
      SetPos(hwnd, *s, static_cast<SHORT>(SHORT1FROMMP(mp1)));
      return MRFROMLONG(TRUE);
    case SBM_SETPOS: SetPos(hwnd, *s, static_cast<SHORT>(SHORT1FROMMP(mp1))); return MRFROMLONG(TRUE);
    case SBM_QUERYPOS: return MRFROMSHORT(static_cast<SHORT>(s->pos));
    case SBM_QUERYRANGE: return MRFROM2SHORT(static_cast<SHORT>(s->first), static_cast<SHORT>(s->last));
    case SBM_SETTHUMBSIZE:
      s->visible = static_cast<SHORT>(SHORT1FROMMP(mp1));
      s->total = static_cast<SHORT>(SHORT2FROMMP(mp1));
      Repaint(hwnd);
      return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
      if (s->first == s->last) return MRFROMLONG(TRUE);  // nothing to scroll
      Layout l = LayoutOf(hwnd, *s);
      LONG at = Along(hwnd, mp1);
      s->pressed = PartAt(l, at);
      if (s->pressed == Part::None) return MRFROMLONG(TRUE);
      WinSetCapture(HWND_DESKTOP, hwnd);
      if (s->pressed == Part::Slider) {
        s->grabOffset = at - l.sliderStart;
        s->trackPos = s->pos;
      } else {
        Tell(hwnd, CommandOf(s->pressed), s->pos);
        WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer, kFirstRepeatMs);
      }
      Repaint(hwnd);
      return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE:
      if (s->pressed == Part::Slider) {
        LONG pos = PosAt(LayoutOf(hwnd, *s), *s, Along(hwnd, mp1) - s->grabOffset);
        if (pos != s->trackPos) {
          s->trackPos = pos;
          Tell(hwnd, SB_SLIDERTRACK, pos);
        }
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1UP: {
      if (s->pressed == Part::None) return MRFROMLONG(TRUE);
      Part was = s->pressed;
      s->pressed = Part::None;
      WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer);
      if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
      if (was == Part::Slider) {
        LONG pos = PosAt(LayoutOf(hwnd, *s), *s, Along(hwnd, mp1) - s->grabOffset);
        Tell(hwnd, SB_SLIDERPOSITION, pos);
      }
      Tell(hwnd, SB_ENDSCROLL, s->pos);
      Repaint(hwnd);
      return MRFROMLONG(TRUE);
    }
    case WM_TIMER:
      if (LONGFROMMP(mp1) != kRepeatTimer) return WinDefWindowProc(hwnd, msg, mp1, mp2);
      if (USHORT cmd = CommandOf(s->pressed)) {
        Tell(hwnd, cmd, s->pos);
        WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer, kRepeatMs);
      } else {
        WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer);
      }
      return nullptr;
    case WM_CHAR:
      if (HandleKey(hwnd, *s, KeyOf(mp1, mp2))) return MRFROMLONG(TRUE);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_SCROLLBAR);
    case WM_MATCHMNEMONIC: return MRFROMLONG(FALSE);  // its text is no caption
    case WM_PAINT: Paint(hwnd, *s); return nullptr;
    case WM_ENABLE:
    case WM_SIZE: Repaint(hwnd); return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

namespace {

// A rectangle of the bar from distances along it (from its start) across its whole width.
RECTL Span(HWND hwnd, const RECTL& r, LONG from, LONG to) {
  if (Vertical(hwnd)) return RECTL{r.xLeft, r.yTop - to, r.xRight, r.yTop - from};
  return RECTL{r.xLeft + from, r.yBottom, r.xLeft + to, r.yTop};
}

// A triangle pointing up, down, left or right, centred in a square.
void Arrow(Painter& p, const RECTL& b, char dir, LONG rgb) {
  LONG cx = (b.xLeft + b.xRight) / 2, cy = (b.yBottom + b.yTop) / 2;
  LONG n = std::max<LONG>(2, (b.xRight - b.xLeft) / 4);
  for (LONG i = 0; i < n; ++i) {
    LONG half = n - 1 - i;  // row i from the tip's opposite side
    switch (dir) {
      case 'u': p.fill(RECTL{cx - half, cy - n / 2 + i, cx + half + 1, cy - n / 2 + i + 1}, rgb); break;
      case 'd': p.fill(RECTL{cx - half, cy + n / 2 - i, cx + half + 1, cy + n / 2 - i + 1}, rgb); break;
      case 'l': p.fill(RECTL{cx + n / 2 - i, cy - half, cx + n / 2 - i + 1, cy + half + 1}, rgb); break;
      default: p.fill(RECTL{cx - n / 2 + i, cy - half, cx - n / 2 + i + 1, cy + half + 1}, rgb); break;
    }
  }
}

// The trough, two arrow buttons and the slider as a raised block.
void Paint(HWND hwnd, ScrollBarState& s) {
  Painter p(hwnd);
  RECTL r = p.bounds();
  Layout l = LayoutOf(hwnd, s);
  bool v = Vertical(hwnd);
  bool active = WinIsWindowEnabled(hwnd) && s.first != s.last;
  LONG middle = Painter::Sys(SYSCLR_BUTTONMIDDLE);
  LONG ink = Painter::Sys(active ? SYSCLR_WINDOWTEXT : SYSCLR_MENUDISABLEDTEXT);
  p.fill(Span(hwnd, r, l.troughStart, l.troughEnd), Painter::Sys(SYSCLR_SCROLLBAR));
  RECTL less = Span(hwnd, r, 0, l.arrow), more = Span(hwnd, r, l.troughEnd, l.length);
  for (auto [b, pressed, dir] : {std::tuple{less, s.pressed == Part::Less, v ? 'u' : 'l'},
                                 std::tuple{more, s.pressed == Part::More, v ? 'd' : 'r'}}) {
    p.fill(b, middle);
    RECTL in = p.bevel(b, 1, !pressed);
    Arrow(p, in, dir, ink);
  }
  if (active) {
    RECTL slider = Span(hwnd, r, l.sliderStart, l.sliderEnd);
    p.fill(slider, middle);
    p.bevel(slider, 1, true);
  }
}

}  // namespace

}  // namespace pmwin::controls
