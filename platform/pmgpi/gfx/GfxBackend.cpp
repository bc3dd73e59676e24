// The graphics engine's back end, libos2gfx.so: font lookup (fontconfig),
// glyph rendering (FreeType) and the PNG writer (libpng). Loaded by the
// layer on first use (../GfxBackend.cpp); it knows nothing of the layer.
#include "../GfxBackend.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H
#include <png.h>
#include <strings.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

FT_Library Library() {
  // FreeType is set up once, on first use. A failure is kept as null, so later calls do not retry.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
    return l;
  }();
  return lib;
}

FcConfig* Config() {
  // The exit handler is registered inside the one-time initialiser, so it is registered only once.
  static FcConfig* config = [] {
    FcConfig* c = FcInitLoadConfigAndFonts();
    // Fontconfig keeps caches of its own; hand them back at exit.
    std::atexit([] {
      FcConfigDestroy(Config());
      FcFini();
    });
    return c;
  }();
  return config;
}

int FindFontFile(const char* family, int bold, int italic, Os2GfxFontFile* out) {
  if (!family || !out) return 0;
  *out = Os2GfxFontFile{};
  FcConfig* config = Config();
  if (!config) return 0;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddInteger(pat, FC_WIDTH, FC_WIDTH_NORMAL);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  // The config and default substitutions must run before matching, so that the pattern is filled
  // in the way fontconfig expects.
  FcConfigSubstitute(config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* match = FcFontMatch(config, pat, &res);
  int found = 0;
  if (match) {
    bool familyOk = false;
    FcChar8* fam = nullptr;
    // Fontconfig returns its closest font even when that font is of another family. Unless one of
    // the match's family names equals the request, ignoring case, nothing is found.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &fam) == FcResultMatch; ++i)
      if (strcasecmp(reinterpret_cast<const char*>(fam), family) == 0) familyOk = true;
    FcChar8* file = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    if (familyOk && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        std::strlen(reinterpret_cast<const char*>(file)) < sizeof out->path) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(match, FC_SLANT, 0, &slant);
      std::strcpy(out->path, reinterpret_cast<const char*>(file));
      out->index = index;
      // Boldness and slant are made up by LoadGlyph when the matched face is lighter than demibold
      // or is upright.
      out->synthBold = bold && weight < FC_WEIGHT_DEMIBOLD;
      out->synthItalic = italic && slant == FC_SLANT_ROMAN;
      found = 1;
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return found;
}

void* OpenFace(const char* path, int index) {
  FT_Face face = nullptr;
  if (!path || !Library() || FT_New_Face(Library(), path, index, &face) != 0) return nullptr;
  return face;
}

void* NewSize(void* f, long pixelSize26, unsigned dpi, Os2GfxSizeMetrics* out) {
  FT_Face face = static_cast<FT_Face>(f);
  FT_Size size = nullptr;
  if (!face || !out || dpi == 0 || FT_New_Size(face, &size) != 0) return nullptr;
  FT_Activate_Size(size);
  // FreeType takes the size in 26.6 points, so 26.6 pixels are scaled by 72/dpi: 16 px (1024) at
  // 96 dpi gives 768, which is 12 pt. The new size is made active before this call so the metrics
  // read below belong to it.
  if (FT_Set_Char_Size(face, 0, pixelSize26 * 72 / dpi, dpi, dpi) != 0) {
    FT_Done_Size(size);
    return nullptr;
  }
  const FT_Size_Metrics& sm = face->size->metrics;
  *out = Os2GfxSizeMetrics{};
  out->ascender = sm.ascender;
  out->descender = sm.descender;
  out->height = sm.height;
  out->maxAdvance = sm.max_advance;
  out->fixedPitch = FT_IS_FIXED_WIDTH(face) ? 1 : 0;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && face->units_per_EM) {
    // Font units are scaled to whole pixels by pixel size over units per em. For xAvgCharWidth
    // 1000, 2048 units and 16 px, that is 7.8, rounded to 8.
    out->avgCharWidthPx = std::lround(static_cast<double>(os2->xAvgCharWidth) * pixelSize26 / 64.0 / face->units_per_EM);
    out->xHeightPx = std::lround(static_cast<double>(os2->sxHeight) * pixelSize26 / 64.0 / face->units_per_EM);
  }
  return size;
}

int LoadGlyph(void* f, void* s, unsigned code, int synthBold, int synthItalic, int render, Os2GfxGlyph* out) {
  FT_Face face = static_cast<FT_Face>(f);
  if (!face || !s || !out) return 0;
  *out = Os2GfxGlyph{};
  // A face has one active size at a time, so the requested size is activated before each load.
  FT_Activate_Size(static_cast<FT_Size>(s));
  FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};
  // The transform is set on every call, so a shear from an earlier italic glyph does not carry
  // over. The matrix is 16.16 fixed point and slants x by 0x3800/0x10000 of y.
  FT_Set_Transform(face, synthItalic ? &shear : nullptr, nullptr);
  FT_UInt gi = FT_Get_Char_Index(face, code);
  if (FT_Load_Glyph(face, gi, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return 0;
  FT_GlyphSlot slot = face->glyph;
  // 64 is one pixel in 26.6 units, added to the width only.
  if (synthBold && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_EmboldenXY(&slot->outline, 64, 0);
  out->advance26 = slot->advance.x;
  // The advance is already recorded, so a glyph that is not rendered still returns 1, with
  // rendered left at 0.
  if (!render || FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return 1;
  const FT_Bitmap& b = slot->bitmap;
  out->rendered = 1;
  out->left = slot->bitmap_left;
  out->top = slot->bitmap_top;
  out->width = static_cast<int>(b.width);
  out->rows = static_cast<int>(b.rows);
  out->pitch = b.pitch;
  // The buffer belongs to the glyph slot and stays valid only until the next load on this face.
  out->buffer = b.buffer;
  return 1;
}

int WritePng(const unsigned* bits, long cx, long cy, long stride, const char* path) {
  if (!bits || !path || cx <= 0 || cy <= 0 || stride < cx) return 0;
  FILE* f = std::fopen(path, "wb");
  if (!f) return 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    return 0;
  }
  std::vector<png_byte> row(static_cast<size_t>(cx) * 3);
  // libpng jumps back here on any error; the partly written file is then closed and removed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::remove(path);
    return 0;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(cx), static_cast<png_uint_32>(cy), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Rows are written from the last one in memory to the first, and each pel is read as 0xRRGGBB.
  // stride is counted in pels, not bytes.
  for (long y = cy - 1; y >= 0; --y) {
    const unsigned* src = bits + static_cast<ptrdiff_t>(y) * stride;
    for (long x = 0; x < cx; ++x) {
      row[3 * x] = static_cast<png_byte>(src[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0 ? 1 : 0;
}

// Carries the version and its own size so the loader can check the table before using it.
const Os2GfxBackend kBackend = {kOs2GfxVersion, sizeof(Os2GfxBackend), FindFontFile, OpenFace, NewSize,
                                LoadGlyph,      WritePng};

}  // namespace

// The only exported symbol; the layer finds the back end through it.
extern "C" __attribute__((visibility("default"))) const Os2GfxBackend* Os2GfxGetBackend(void) { return &kBackend; }
