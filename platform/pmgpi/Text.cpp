// Character strings: drawn on their baseline with the PS's font, colour and
// mixes; their box and advance widths.
#include <algorithm>

#include "Fonts.h"

using namespace pmgpi;

namespace {

// The sum of the glyph advances; no kerning is applied.
LONG Advance(FontInstance& f, const unsigned char* s, LONG n) {
  LONG w = 0;
  for (LONG i = 0; i < n; ++i) w += f.GetGlyph(s[i]).advance;
  return w;
}

// Draws the string with its baseline start at PS point p; returns the advance.
LONG Draw(Ps& ps, POINTL p, const unsigned char* s, LONG n) {
  // With no font nothing is drawn, and the zero advance leaves the caller's position where it was.
  FontInstance* f = CurrentFont(ps);
  if (!f) return 0;
  LONG width = Advance(*f, s, n);
  LONG ox = p.x + ps.origin.x, oy = p.y + ps.origin.y;
  // The background box is filled only for these back mixes; any other leaves the background
  // untouched. The box reaches from the descender below the baseline to the ascender above it,
  // across the whole advance.
  if (ps.backMix == BM_OVERPAINT || ps.backMix == BM_OR || ps.backMix == BM_XOR) {
    LONG mix = ps.backMix == BM_OR ? FM_OR : ps.backMix == BM_XOR ? FM_XOR : FM_OVERPAINT;
    FillRect(ps, ox, oy - f->m.descender, ox + width, oy + f->m.ascender, BackRgb(ps), mix);
  }
  ULONG rgb = ForeRgb(ps);
  LONG pen = ox;
  for (LONG i = 0; i < n; ++i) {
    const Glyph& g = f->GetGlyph(s[i]);
    for (int r = 0; r < g.rows; ++r) {
      // g.top is the height of the glyph's top row above the baseline, and rows run downward. With
      // top 10, row 0 lands at oy+9.
      LONG y = oy + g.top - 1 - r;
      const unsigned char* row = g.bits.data() + static_cast<size_t>(r) * g.pitch;
      int run = -1;
      // c runs one past the width so that a run reaching the last column is still drawn. Column c
      // is bit 7-(c&7) of byte c>>3, and each span ends before column c.
      for (int c = 0; c <= g.width; ++c) {
        bool on = c < g.width && (row[c >> 3] & (0x80 >> (c & 7)));
        if (on && run < 0) run = c;
        if (!on && run >= 0) {
          FillSpan(ps, pen + g.left + run, pen + g.left + c, y, rgb, ps.mix);
          run = -1;
        }
      }
    }
    pen += g.advance;
  }
  USHORT sel = 0;
  // Underscore and strikeout come from the attributes stored for the current character set; when
  // there is no entry, neither is drawn.
  auto it = ps.fonts.find(ps.charSet);
  if (it != ps.fonts.end()) sel = it->second.fsSelection;
  if (sel & (FATTR_SEL_UNDERSCORE | FATTR_SEL_STRIKEOUT)) {
    FONTMETRICS fm;
    FillMetrics(*f, fm);
    if (sel & FATTR_SEL_UNDERSCORE)
      FillRect(ps, ox, oy - fm.lUnderscorePosition - fm.lUnderscoreSize + 1, ox + width, oy - fm.lUnderscorePosition + 1,
               rgb, ps.mix);
    if (sel & FATTR_SEL_STRIKEOUT)
      FillRect(ps, ox, oy + fm.lStrikeoutPosition, ox + width, oy + fm.lStrikeoutPosition + fm.lStrikeoutSize, rgb,
               ps.mix);
  }
  return width;
}

}  // namespace

extern "C" {

LONG APIENTRY GpiCharStringAt(HPS hps, PPOINTL pptlPoint, LONG lCount, PCH pchString) {
  Ps* ps = GetPs(hps);
  if (!ps || !pptlPoint || lCount < 0 || (lCount && !pchString)) return GPI_ERROR;
  ps->pos = *pptlPoint;
  return GpiCharString(hps, lCount, pchString);
}

LONG APIENTRY GpiCharString(HPS hps, LONG lCount, PCH pchString) {
  Ps* ps = GetPs(hps);
  if (!ps || lCount < 0 || (lCount && !pchString)) return GPI_ERROR;
  LONG w = Draw(*ps, ps->pos, reinterpret_cast<const unsigned char*>(pchString), lCount);
  // The position moves on by the drawn advance, which is zero when there is no font.
  ps->pos.x += w;
  return GPI_OK;
}

BOOL APIENTRY GpiQueryTextBox(HPS hps, LONG lCount1, PCH pchString, LONG lCount2, PPOINTL aptlPoints) {
  Ps* ps = GetPs(hps);
  if (!ps || lCount1 < 0 || (lCount1 && !pchString) || lCount2 < 0 || (lCount2 && !aptlPoints)) return FALSE;
  FontInstance* f = CurrentFont(*ps);
  if (!f) return FALSE;
  LONG w = Advance(*f, reinterpret_cast<const unsigned char*>(pchString), lCount1);
  // The points are top-left, bottom-left, top-right, bottom-right and the point where the next
  // string would start, all relative to the start point. At most lCount2 of them are copied.
  const POINTL box[TXTBOX_COUNT] = {{0, f->m.ascender}, {0, -f->m.descender}, {w, f->m.ascender},
                                    {w, -f->m.descender}, {w, 0}};
  for (LONG i = 0; i < std::min<LONG>(lCount2, TXTBOX_COUNT); ++i) aptlPoints[i] = box[i];
  return TRUE;
}

LONG APIENTRY GpiQueryWidthTable(HPS hps, LONG lFirstChar, LONG lCount, PLONG alData) {
  Ps* ps = GetPs(hps);
  // Characters lFirstChar to lFirstChar+lCount-1 must all lie in 0..255.
  if (!ps || lFirstChar < 0 || lCount < 0 || lFirstChar + lCount > 256 || (lCount && !alData)) return FALSE;
  FontInstance* f = CurrentFont(*ps);
  if (!f) return FALSE;
  for (LONG i = 0; i < lCount; ++i) alData[i] = f->GetGlyph(static_cast<unsigned char>(lFirstChar + i)).advance;
  return TRUE;
}

BOOL APIENTRY GpiQueryCharStringPos(HPS hps, ULONG flOptions, LONG lCount, PCH pchString, PLONG alXincrements,
                                    PPOINTL aptlPositions) {
  Ps* ps = GetPs(hps);
  if (!ps || lCount < 0 || (lCount && !pchString) || !aptlPositions) return FALSE;
  // The caller's increments are used only when CHS_VECTOR is set and the array is given; otherwise
  // the font's advances are used. lCount+1 positions are written, the last being the end point.
  bool vector = (flOptions & CHS_VECTOR) && alXincrements;
  FontInstance* f = vector ? nullptr : CurrentFont(*ps);
  if (!vector && !f) return FALSE;
  LONG x = 0;
  for (LONG i = 0; i < lCount; ++i) {
    aptlPositions[i] = POINTL{x, 0};
    x += vector ? alXincrements[i] : f->GetGlyph(static_cast<unsigned char>(pchString[i])).advance;
  }
  aptlPositions[lCount] = POINTL{x, 0};
  return TRUE;
}

}  // extern "C"
