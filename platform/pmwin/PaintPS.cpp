// Presentation spaces on windows: each top-level window of this process has
// one backing surface; a window's PS draws into its part of it, clipped to
// the visible part of the window (and to the update region inside
// WinBeginPaint). Also the drawing calls of the window manager that controls
// use (WinFillRect, WinDrawText, WinDrawBorder), drawn through the graphics
// engine.
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "PmWinInternal.h"
#include "gpilayer.h"
#include "pmgpi.h"
#include "pmwinlayer.h"

// Text calls of the graphics engine are bound weakly: an engine without text
// yet leaves the window manager's text undrawn instead of unloadable.
#pragma weak GpiCharStringAt
#pragma weak GpiQueryTextBox
#pragma weak GpiQueryFontMetrics

namespace pmwin {

namespace {

bool EngineHasText() { return &GpiCharStringAt && &GpiQueryTextBox && &GpiQueryFontMetrics; }

struct Surface {
  std::unique_ptr<ULONG[]> bits;
  LONG cx = 0, cy = 0;
  int users = 0;  // PSs drawing into it: the buffer is not replaced under them
  RECTL drawn{0, 0, 0, 0};  // bounds of what PSs may have drawn since a display last took it
};

struct PsInfo {
  HWND hwnd;
  HWND top;
  bool ownedByPaint;  // made by WinBeginPaint, released by WinEndPaint
  RECTL bounds;       // of its clip on the surface: what it may have drawn
};

// Guarded by Proc().mutex.
std::map<HWND, Surface>& Surfaces() {
  static auto* m = new std::map<HWND, Surface>;
  return *m;
}
std::map<HPS, PsInfo>& Spaces() {
  static auto* m = new std::map<HPS, PsInfo>;
  return *m;
}

// The top-level window of a window and the window's origin in it.
bool Placement(HWND hwnd, reg::Window& top, POINTL& origin) {
  std::vector<reg::Window> chain;
  if (!reg::Ancestors(hwnd, chain) || chain.empty() || chain.back().parent != reg::Desktop()) return false;
  top = chain.back();
  origin = {0, 0};
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    origin.x += chain[i].x;
    origin.y += chain[i].y;
  }
  return true;
}

// The surface of a top-level window at its current size (called with
// Proc().mutex held). A new size gives a new buffer, painted afresh.
GPISURFACE SurfaceOf(const reg::Window& top) {
  Surface& s = Surfaces()[top.hwnd];
  if ((s.cx != top.cx || s.cy != top.cy) && s.users == 0) {
    s.cx = top.cx;
    s.cy = top.cy;
    size_t n = static_cast<size_t>(s.cx > 0 ? s.cx : 0) * static_cast<size_t>(s.cy > 0 ? s.cy : 0);
    s.bits.reset(new ULONG[n ? n : 1]);
    std::fill(s.bits.get(), s.bits.get() + (n ? n : 1), static_cast<ULONG>(WinQuerySysColor(0, SYSCLR_WINDOW, 0)));
    s.drawn = RECTL{0, 0, s.cx, s.cy};
  }
  return GPISURFACE{s.bits.get(), s.cx, s.cy, s.cx};
}

HPS MakePS(HWND hwnd, const Region& clip, bool ownedByPaint) {
  reg::Window top;
  POINTL origin;
  if (!Placement(hwnd, top, origin) || !LocalProc(top.hwnd)) return 0;
  Region inTop = clip;
  inTop.Offset(origin.x, origin.y);
  std::lock_guard<std::mutex> g(Proc().mutex);
  GPISURFACE surface = SurfaceOf(top);
  inTop.Intersect(RECTL{0, 0, surface.cx, surface.cy});
  const auto& rects = inTop.rects();
  HPS hps = GpiLayerCreateSurfacePS(&surface, origin, rects.data(), static_cast<ULONG>(rects.size()));
  if (!hps) return 0;
  Surfaces()[top.hwnd].users++;
  Spaces()[hps] = PsInfo{hwnd, top.hwnd, ownedByPaint, inTop.Bounds()};
  return hps;
}

bool ReleasePS(HPS hps, bool fromEndPaint) {
  {
    std::lock_guard<std::mutex> g(Proc().mutex);
    auto it = Spaces().find(hps);
    if (it == Spaces().end()) return false;
    if (fromEndPaint && !it->second.ownedByPaint) return true;  // the caller's own PS stays
    auto s = Surfaces().find(it->second.top);
    if (s != Surfaces().end()) {
      if (s->second.users > 0) s->second.users--;
      const RECTL& b = it->second.bounds;
      if (!RectEmpty(b)) s->second.drawn = RectEmpty(s->second.drawn) ? b : RectUnion(s->second.drawn, b);
    }
    Spaces().erase(it);
  }
  GpiLayerDestroySurfacePS(hps);
  return true;
}

// Draws in RGB for the time of a call: the PS's own colour mode and colours
// are put back afterwards.
class RgbDrawing {
 public:
  explicit RgbDrawing(HPS hps) : hps_(hps) {
    LONG data[1] = {0};
    GpiQueryColorData(hps, 1, data);
    wasRgb_ = data[0] == LCOLF_RGB;
    color_ = GpiQueryColor(hps);
    back_ = GpiQueryBackColor(hps);
    mix_ = GpiQueryMix(hps);
    backMix_ = GpiQueryBackMix(hps);
    if (!wasRgb_) GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  }
  ~RgbDrawing() {
    if (!wasRgb_) GpiCreateLogColorTable(hps_, 0, LCOLF_INDRGB, 0, 0, nullptr);
    GpiSetColor(hps_, color_);
    GpiSetBackColor(hps_, back_);
    GpiSetMix(hps_, mix_);
    GpiSetBackMix(hps_, backMix_);
  }
  RgbDrawing(const RgbDrawing&) = delete;
  RgbDrawing& operator=(const RgbDrawing&) = delete;

 private:
  HPS hps_;
  bool wasRgb_ = false;
  LONG color_, back_, mix_, backMix_;
};

// A colour of the Win drawing calls as RGB: system colours from their
// table, the rest as the PS reads them (asked before it is switched to RGB).
LONG ToRgb(HPS hps, LONG color) {
  if (color >= SYSCLR_SHADOWHILITEBGND && color <= SYSCLR_HELPHILITE) return WinQuerySysColor(0, color, 0);
  return GpiQueryRGBColor(hps, 0, color);
}

void Fill(HPS hps, const RECTL& r, LONG rgb) {
  if (RectEmpty(r)) return;
  GpiSetColor(hps, rgb);
  GpiSetMix(hps, FM_OVERPAINT);
  POINTL a{r.xLeft, r.yBottom}, b{r.xRight - 1, r.yTop - 1};
  GpiMove(hps, &a);
  GpiBox(hps, DRO_FILL, &b, 0, 0);
}

LONG TextWidth(HPS hps, const std::string& s) {
  if (s.empty() || !EngineHasText()) return 0;
  POINTL box[TXTBOX_COUNT];
  if (!GpiQueryTextBox(hps, static_cast<LONG>(s.size()), const_cast<PCH>(s.data()), TXTBOX_COUNT, box)) return 0;
  return box[TXTBOX_CONCAT].x;
}

}  // namespace

bool WindowSurface(HWND top, GPISURFACE* out) {
  reg::Window w;
  if (!reg::Get(top, w) || w.parent != reg::Desktop() || !LocalProc(w.hwnd)) return false;
  WinUpdateWindow(w.hwnd);
  std::lock_guard<std::mutex> g(Proc().mutex);
  *out = SurfaceOf(w);
  return true;
}

bool TakeDrawn(HWND top, bool whole, const std::function<void(const GPISURFACE&, const RECTL&)>& use) {
  reg::Window w;
  if (!reg::Get(top, w) || w.parent != reg::Desktop()) return false;
  std::lock_guard<std::mutex> g(Proc().mutex);
  GPISURFACE surface = SurfaceOf(w);
  Surface& s = Surfaces()[top];
  RECTL r = whole ? RECTL{0, 0, s.cx, s.cy} : s.drawn;
  s.drawn = RECTL{0, 0, 0, 0};
  r = RectAnd(r, RECTL{0, 0, s.cx, s.cy});
  if (RectEmpty(r)) return false;
  use(surface, r);
  return true;
}

void DropSurface(HWND hwnd) {
  std::lock_guard<std::mutex> g(Proc().mutex);
  auto it = Surfaces().find(hwnd);
  if (it != Surfaces().end() && it->second.users == 0) Surfaces().erase(it);
}

}  // namespace pmwin

using namespace pmwin;

BOOL pmwinlayer::QueryWindowSurface(HWND hwnd, GPISURFACE* surface) {
  return surface && pmwin::WindowSurface(hwnd, surface) ? TRUE : FALSE;
}

HPS APIENTRY WinGetPS(HWND hwnd) {
  HPS hps = MakePS(reg::Real(hwnd), VisibleRegionOf(reg::Real(hwnd), true), false);
  if (!hps) SetError(PMERR_INVALID_HWND);
  return hps;
}

BOOL APIENTRY WinReleasePS(HPS hps) {
  if (ReleasePS(hps, false)) return TRUE;
  SetError(PMERR_INVALID_PARAMETER);
  return FALSE;
}

HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint) {
  hwnd = reg::Real(hwnd);
  Region clip = VisibleRegionOf(hwnd, true);
  clip.Intersect(UpdateRegionOf(hwnd));
  WinValidateRect(hwnd, nullptr, FALSE);
  if (prclPaint) *prclPaint = clip.Bounds();
  if (hps) {
    // The caller's PS (from WinGetPS) is clipped to the update region.
    reg::Window top;
    POINTL origin;
    if (!Placement(hwnd, top, origin)) return 0;
    clip.Offset(origin.x, origin.y);
    const auto& rects = clip.rects();
    return GpiLayerSetSurfaceClip(hps, origin, rects.data(), static_cast<ULONG>(rects.size())) ? hps : 0;
  }
  HPS made = MakePS(hwnd, clip, true);
  if (!made) SetError(PMERR_INVALID_HWND);
  return made;
}

BOOL APIENTRY WinEndPaint(HPS hps) {
  if (ReleasePS(hps, true)) return TRUE;
  SetError(PMERR_INVALID_PARAMETER);
  return FALSE;
}

BOOL APIENTRY WinInvalidateRegion(HWND hwnd, HRGN hrgn, BOOL fIncludeDescendants) {
  if (!hrgn) return WinInvalidateRect(hwnd, nullptr, fIncludeDescendants);
  RGNRECT ctl{1, 64, 0, RECTDIR_LFRT_TOPBOT};
  RECTL rects[64];
  for (;;) {
    if (!GpiQueryRegionRects(0, hrgn, nullptr, &ctl, rects)) {
      SetError(PMERR_INVALID_PARAMETER);
      return FALSE;
    }
    for (ULONG i = 0; i < ctl.crcReturned; ++i)
      if (!WinInvalidateRect(hwnd, &rects[i], fIncludeDescendants)) return FALSE;
    if (ctl.crcReturned < ctl.crc) return TRUE;
    ctl.ircStart += ctl.crcReturned;
  }
}

BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor) {
  if (!hps || !prcl) {
    SetError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  LONG rgb = ToRgb(hps, lColor);
  RgbDrawing rgbScope(hps);
  Fill(hps, *prcl, rgb);
  return TRUE;
}

LONG APIENTRY WinDrawText(HPS hps, LONG cchText, PCSZ pchText, PRECTL prcl, LONG clrFore, LONG clrBack,
                          ULONG flCmd) {
  if (!hps || !prcl || (!pchText && cchText != 0)) {
    SetError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = cchText < 0 ? std::strlen(pchText) : static_cast<size_t>(cchText);
  std::string all(pchText ? pchText : "", n);
  // One line: up to a line break.
  size_t lineEnd = all.find_first_of("\r\n");
  size_t consumed = lineEnd == std::string::npos ? all.size() : lineEnd;

  // What is shown (the "~" of a mnemonic left out) and where the
  // underlined character is in it.
  auto shown = [&](size_t upTo, long& mnemonicAt) {
    std::string out;
    mnemonicAt = -1;
    for (size_t i = 0; i < upTo; ++i) {
      if ((flCmd & DT_MNEMONIC) && all[i] == '~' && i + 1 < upTo) {
        if (mnemonicAt < 0) mnemonicAt = static_cast<long>(out.size());
        continue;
      }
      out += all[i];
    }
    return out;
  };
  LONG width = prcl->xRight - prcl->xLeft;
  long mnemonic = -1;
  std::string text = shown(consumed, mnemonic);
  if ((flCmd & DT_WORDBREAK) && TextWidth(hps, text) > width) {
    // The whole words that fit; a first word longer than the line is taken whole.
    size_t fit = 0;
    for (size_t i = 1; i <= consumed; ++i) {
      if (i < consumed && all[i] != ' ') continue;
      long m;
      if (TextWidth(hps, shown(i, m)) > width) {
        if (fit == 0) fit = i;
        break;
      }
      fit = i;
    }
    if (fit == 0) fit = consumed;
    consumed = fit;
    text = shown(consumed, mnemonic);
    // The blanks after the last word belong to this line.
    while (consumed < all.size() && all[consumed] == ' ') ++consumed;
  } else if (lineEnd != std::string::npos) {
    consumed = lineEnd + 1;
    if (all[lineEnd] == '\r' && consumed < all.size() && all[consumed] == '\n') ++consumed;
  }

  FONTMETRICS fm{};
  if (EngineHasText()) GpiQueryFontMetrics(hps, sizeof fm, &fm);
  LONG ascent = fm.lMaxAscender, descent = fm.lMaxDescender;
  LONG textWidth = TextWidth(hps, text);
  LONG x = prcl->xLeft;
  if (flCmd & DT_CENTER)
    x = prcl->xLeft + (width - textWidth) / 2;
  else if (flCmd & DT_RIGHT)
    x = prcl->xRight - textWidth;
  LONG baseline = prcl->yTop - ascent;
  if (flCmd & DT_VCENTER)
    baseline = prcl->yBottom + (prcl->yTop - prcl->yBottom - (ascent + descent)) / 2 + descent;
  else if (flCmd & DT_BOTTOM)
    baseline = prcl->yBottom + descent;

  if (flCmd & DT_QUERYEXTENT) {
    *prcl = RECTL{x, baseline - descent, x + textWidth, baseline + ascent};
    return static_cast<LONG>(consumed);
  }
  LONG fore = (flCmd & DT_TEXTATTRS) ? GpiQueryRGBColor(hps, 0, GpiQueryColor(hps)) : ToRgb(hps, clrFore);
  LONG back = (flCmd & DT_TEXTATTRS) ? GpiQueryRGBColor(hps, 0, GpiQueryBackColor(hps)) : ToRgb(hps, clrBack);
  RgbDrawing rgbScope(hps);
  if (flCmd & DT_ERASERECT) Fill(hps, *prcl, back);
  GpiSetColor(hps, fore);
  GpiSetMix(hps, FM_OVERPAINT);
  GpiSetBackMix(hps, BM_LEAVEALONE);
  if (!text.empty() && EngineHasText()) {
    POINTL at{x, baseline};
    GpiCharStringAt(hps, &at, static_cast<LONG>(text.size()), text.data());
  }
  if (mnemonic >= 0 && static_cast<size_t>(mnemonic) < text.size() && EngineHasText()) {
    LONG from = x + TextWidth(hps, text.substr(0, static_cast<size_t>(mnemonic)));
    LONG to = x + TextWidth(hps, text.substr(0, static_cast<size_t>(mnemonic) + 1)) - 1;
    POINTL a{from, baseline - 1}, b{to, baseline - 1};
    GpiMove(hps, &a);
    GpiLine(hps, &b);
  }
  return static_cast<LONG>(consumed);
}

BOOL APIENTRY WinDrawBorder(HPS hps, PRECTL prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack, ULONG flCmd) {
  if (!hps || !prcl || cx < 0 || cy < 0) {
    SetError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  LONG fore = (flCmd & DB_AREAATTRS) ? GpiQueryRGBColor(hps, 0, GpiQueryColor(hps)) : ToRgb(hps, clrFore);
  LONG back = (flCmd & DB_AREAATTRS) ? GpiQueryRGBColor(hps, 0, GpiQueryBackColor(hps)) : ToRgb(hps, clrBack);
  LONG light = fore, dark = fore;
  if (flCmd & (DB_RAISED | DB_DEPRESSED)) {
    light = WinQuerySysColor(0, SYSCLR_BUTTONLIGHT, 0);
    dark = WinQuerySysColor(0, SYSCLR_BUTTONDARK, 0);
    if (flCmd & DB_DEPRESSED) std::swap(light, dark);
  }
  RgbDrawing rgbScope(hps);
  const RECTL& r = *prcl;
  if (flCmd & DB_INTERIOR) Fill(hps, RECTL{r.xLeft + cx, r.yBottom + cy, r.xRight - cx, r.yTop - cy}, back);
  // Top and left in the light colour, bottom and right in the dark one.
  Fill(hps, RECTL{r.xLeft, r.yTop - cy, r.xRight, r.yTop}, light);
  Fill(hps, RECTL{r.xLeft, r.yBottom, r.xLeft + cx, r.yTop}, light);
  Fill(hps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + cy}, dark);
  Fill(hps, RECTL{r.xRight - cx, r.yBottom, r.xRight, r.yTop}, dark);
  return TRUE;
}
