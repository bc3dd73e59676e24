// Between pmgpi and its back end libos2gfx.so (gfx/GfxBackend.cpp): what
// needs FreeType, fontconfig or libpng. The layer loads the back end on the
// first text or snapshot call (GfxBackend.cpp), so that a program that draws
// no text and writes no picture never loads those libraries. Plain C types
// only: each object has its own copy of the C++ runtime.
#ifndef PMGPI_GFXBACKEND_H
#define PMGPI_GFXBACKEND_H

#include <cstddef>

extern "C" {

// Raised whenever the table changes shape; the layer refuses another one.
constexpr unsigned kOs2GfxVersion = 1;

struct Os2GfxFontFile {
  char path[4096];
  int index;        // face inside the file
  int synthBold;    // the family has no bold of its own: embolden
  int synthItalic;  // nor an italic: slant
};

// A face at one size. Lengths in 1/64 pel as FreeType gives them; the
// average character width and x height of the OS/2 table in whole pels (0
// when the file has no such table).
struct Os2GfxSizeMetrics {
  long ascender, descender, height, maxAdvance;
  int fixedPitch;
  long avgCharWidthPx, xHeightPx;
};

// A glyph: the advance always, the 1-bit picture when rendered (rows of
// `pitch` bytes, top row first when pitch > 0, else bottom row first; the
// bytes stay valid until the next call on that face).
struct Os2GfxGlyph {
  long advance26;
  int rendered;
  int left, top, width, rows, pitch;
  const unsigned char* buffer;
};

struct Os2GfxBackend {
  unsigned version;
  unsigned size;  // sizeof(Os2GfxBackend)
  // The file of a fontconfig family in a style; 0 when the family itself is
  // not installed (fontconfig's nearest other family is refused).
  int (*findFontFile)(const char* family, int bold, int italic, Os2GfxFontFile* out);
  // A face of a font file (nullptr when it cannot be read).
  void* (*openFace)(const char* path, int index);
  // A size object of the face for an em of pixelSize26 (1/64 pel) at dpi
  // (nullptr on failure).
  void* (*newSize)(void* face, long pixelSize26, unsigned dpi, Os2GfxSizeMetrics* out);
  // Loads a character code (Unicode) at that size, emboldened or slanted,
  // rendered monochrome when `render`; 0 when the glyph cannot be loaded.
  int (*loadGlyph)(void* face, void* size, unsigned code, int synthBold, int synthItalic, int render,
                   Os2GfxGlyph* out);
  // Writes 32-bit xRGB pels (rows bottom-up, `stride` pels apart) as an
  // 8-bit RGB PNG, top row first; 0 on failure (no file left behind).
  int (*writePng)(const unsigned* bits, long cx, long cy, long stride, const char* path);
};

// The one symbol the back end exports.
const Os2GfxBackend* Os2GfxGetBackend(void);
}

namespace pmgpi {
// The back end, loaded on first use; nullptr when it cannot be loaded (said
// once on standard error and in the trace).
const Os2GfxBackend* Gfx();
}  // namespace pmgpi

#endif
