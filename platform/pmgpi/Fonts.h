// Inside pmgpi: a face of the table at one size, with its metrics and a
// cache of its glyphs (1 bit per pel, as FreeType renders them in mono).
#ifndef PMGPI_FONTS_H
#define PMGPI_FONTS_H

#include <string>
#include <unordered_map>
#include <vector>

#include "GpiInternal.h"

namespace pmgpi {

struct Glyph {
  int left = 0;     // pels from the pen to the first column
  int top = 0;      // pels from the baseline up to the first row
  int width = 0, rows = 0, pitch = 0;
  int advance = 0;  // pels
  std::vector<unsigned char> bits;  // rows top first, MSB first
};

struct FontMetricsPx {
  LONG ascender = 0, descender = 0, emHeight = 0, xHeight = 0;
  LONG internalLeading = 0, externalLeading = 0;
  LONG aveCharWidth = 0, maxCharInc = 0;
};

struct FontInstance {
  std::string face;     // name from the table, as written there
  LONG faceIndex = 0;   // position in the table, for lMatch
  USHORT style = 0;     // FATTR_SEL_BOLD | FATTR_SEL_ITALIC
  LONG pointSize = 0;   // whole points; 0 when sized by the character box
  LONG pixelSize26 = 0; // em in 1/64 pel
  bool fixedPitch = false;
  FontMetricsPx m;
  // Thread-safe: renders on first use, then hands out the cached glyph.
  const Glyph& GetGlyph(unsigned char ch);
  void* ftFace = nullptr;  // FT_Face, shared by the instances of one font file
  void* ftSize = nullptr;  // FT_Size, this instance's
  bool synthBold = false;
  bool synthItalic = false;
  std::unordered_map<unsigned, Glyph> glyphs;
};

// The instance for a face of the table (nullptr when the face does not
// exist). Instances live as long as the process.
FontInstance* FindFont(const std::string& face, USHORT style, LONG pointSize, LONG pixelSize26);
// The PS default: "System Proportional" 10 points, or a built-in sans face
// when the running system's table has removed it.
FontInstance* DefaultFont();
// Fills the platform's metrics record of an instance.
void FillMetrics(const FontInstance& f, FONTMETRICS& fm);

}  // namespace pmgpi

#endif
