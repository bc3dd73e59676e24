// Fonts: the table of the platform's faces mapped to scalable fonts that
// fontconfig finds, the running system's changes to it (root/fonts.ini),
// FreeType instances at 96 dpi rendered without anti-aliasing (both through
// the back end, GfxBackend.h), and the logical-font calls.
#include "Fonts.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

#include "GfxBackend.h"
#include "os2layer.h"

namespace pmgpi {

namespace {

// Points become pels at this resolution in both directions: 10 pt is 10*96/72, about 13.3 pels.
constexpr LONG kDpi = 96;
// Point sizes GpiQueryFonts lists for every face.
constexpr LONG kListedSizes[] = {8, 9, 10, 12, 14, 18, 24};

struct FaceEntry {
  std::string name;    // the platform's face name
  std::string family;  // fontconfig family, or a host font file path
};

// The platform's faces. A face that is not here does not exist: no best
// match stands in for it. Plain text, so that no program pays for the
// table at its start.
struct BuiltInFace {
  const char* name;
  const char* family;
};
// Names are matched case-insensitively, so spelling here decides only what FillMetrics and
// GpiLayerFontAttrs report.
constexpr BuiltInFace kBuiltInFaces[] = {
    {"System Proportional", "DejaVu Sans"},
    {"System VIO", "DejaVu Sans Mono"},
    {"System Monospaced", "DejaVu Sans Mono"},
    {"WarpSans", "DejaVu Sans Condensed"},
    {"Helv", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Courier", "Liberation Mono"},
    {"Tms Rmn", "Liberation Serif"},
    {"Times New Roman", "Liberation Serif"},
};

// Strips blanks, tabs and carriage returns at both ends; a line of only these gives an empty
// string.
std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// ASCII case-insensitive comparison through strcasecmp.
bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The built-in table with the running system's root/fonts.ini applied:
// "Face = Family" adds or remaps a face, "Face =" removes it.
const std::vector<FaceEntry>& FaceTable() {
  // Built once on the first call, as a function-local static; with OS2_ROOT unset or empty the
  // built-in table is used alone.
  static const std::vector<FaceEntry> table = [] {
    std::vector<FaceEntry> t;
    for (const BuiltInFace& f : kBuiltInFaces) t.push_back({f.name, f.family});
    const char* root = std::getenv("OS2_ROOT");
    if (!root || !*root) return t;
    std::string text;
    os2layer::ReadHostFile(os2layer::RootDir() + "/fonts.ini", text);
    for (std::string line : os2layer::Lines(text)) {
      line = Trimmed(line);
      // Blank lines, lines starting with # or ;, and section headers are skipped, as are lines
      // without =.
      if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') continue;
      size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string face = Trimmed(line.substr(0, eq)), family = Trimmed(line.substr(eq + 1));
      // Face names of FACESIZE characters or more are skipped, so each fits the FACESIZE-1
      // characters that FillMetrics and GpiLayerFontAttrs copy.
      if (face.empty() || face.size() >= FACESIZE) continue;
      // Lines apply in order to the table built so far: "Helv =" then "Helv = X" removes Helv and
      // adds it again at the end. Removing a face shifts the indices of later faces, and those
      // indices are what lMatch encodes.
      auto it = std::find_if(t.begin(), t.end(), [&](const FaceEntry& e) { return SameName(e.name, face); });
      if (family.empty()) {
        if (it != t.end()) t.erase(it);
      } else if (it != t.end()) {
        it->family = family;
      } else {
        t.push_back({face, family});
      }
    }
    return t;
  }();
  return table;
}

// The face's position in the current table, or -1 when it is not there.
LONG FaceIndex(const std::string& face) {
  const auto& t = FaceTable();
  for (size_t i = 0; i < t.size(); ++i)
    if (SameName(t[i].name, face)) return static_cast<LONG>(i);
  return -1;
}

// Recursive because MakeInstance runs under this lock and calls GetGlyph, which takes it again.
std::recursive_mutex& FontMutex() {
  static std::recursive_mutex m;
  return m;
}

// The synth flags ask the back end to embolden or slant when the file lacks that style.
struct FontFile {
  std::string path;
  int index = 0;
  bool synthBold = false, synthItalic = false;
};

// The file of a family in a style, as fontconfig finds it; empty when the
// family is not installed (fontconfig's nearest other family is refused).
FontFile FindFile(const std::string& family, bool bold, bool italic) {
  // Results are kept per family and style, empty paths for missing families included, so each
  // lookup is made once; the map is only reached through MakeInstance, under FontMutex.
  static std::map<std::tuple<std::string, bool, bool>, FontFile> cache;
  auto key = std::make_tuple(family, bold, italic);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  FontFile out;
  // A family starting with / is taken as a font file itself, with any bold or italic synthesised.
  if (!family.empty() && family[0] == '/') {
    out.path = family;
    out.synthBold = bold;
    out.synthItalic = italic;
    return cache[key] = out;
  }
  const Os2GfxBackend* gfx = Gfx();
  Os2GfxFontFile found;
  if (gfx && gfx->findFontFile(family.c_str(), bold, italic, &found)) {
    out.path = found.path;
    out.index = found.index;
    out.synthBold = found.synthBold != 0;
    out.synthItalic = found.synthItalic != 0;
  }
  return cache[key] = out;
}

// 26.6 fixed point to pels, rounded up or to nearest: 853 gives Ceil26 14 and Round26 13.
LONG Ceil26(long v) { return static_cast<LONG>((v + 63) >> 6); }
LONG Round26(long v) { return static_cast<LONG>((v + 32) >> 6); }

// Instances by face index, style and size; never freed (a process uses few).
std::map<std::tuple<LONG, USHORT, LONG>, std::unique_ptr<FontInstance>>& Instances() {
  // The key holds the face index, the bold and italic bits only, and the pixel size in 26.6.
  static std::map<std::tuple<LONG, USHORT, LONG>, std::unique_ptr<FontInstance>> m;
  return m;
}

// Caller holds FontMutex.
FontInstance* MakeInstance(const std::string& faceName, LONG faceIndex, const std::string& family, USHORT style,
                           LONG pointSize, LONG pixelSize26) {
  auto key = std::make_tuple(faceIndex, static_cast<USHORT>(style & (FATTR_SEL_BOLD | FATTR_SEL_ITALIC)), pixelSize26);
  auto& inst = Instances();
  auto it = inst.find(key);
  if (it != inst.end()) return it->second.get();
  FontFile file = FindFile(family, style & FATTR_SEL_BOLD, style & FATTR_SEL_ITALIC);
  const Os2GfxBackend* gfx = Gfx();
  if (file.path.empty() || !gfx) return nullptr;
  // One face per font file, one size object per instance.
  static std::map<std::pair<std::string, int>, void*> faces;
  void*& face = faces[{file.path, file.index}];
  if (!face && !(face = gfx->openFace(file.path.c_str(), file.index))) return nullptr;
  Os2GfxSizeMetrics sm;
  void* size = gfx->newSize(face, pixelSize26, kDpi, &sm);
  if (!size) return nullptr;
  auto f = std::make_unique<FontInstance>();
  f->ftSize = size;
  f->synthItalic = file.synthItalic;
  f->face = faceName;
  f->faceIndex = faceIndex;
  f->style = static_cast<USHORT>(style & (FATTR_SEL_BOLD | FATTR_SEL_ITALIC));
  f->pointSize = pointSize;
  f->pixelSize26 = pixelSize26;
  f->ftFace = face;
  f->synthBold = file.synthBold;
  f->fixedPitch = sm.fixedPitch != 0;
  f->m.ascender = Ceil26(sm.ascender);
  f->m.descender = Ceil26(-sm.descender);
  f->m.emHeight = Round26(pixelSize26);
  // Whatever the ascender and descender hold beyond the em: 12 + 3 - 13 gives 2.
  f->m.internalLeading = std::max<LONG>(0, f->m.ascender + f->m.descender - f->m.emHeight);
  f->m.externalLeading = std::max<LONG>(0, Round26(sm.height) - f->m.ascender - f->m.descender);
  // Synthetic bold adds one pel, as it does to each glyph's advance.
  f->m.maxCharInc = Ceil26(sm.maxAdvance) + (f->synthBold ? 1 : 0);
  f->m.aveCharWidth = sm.avgCharWidthPx;
  f->m.xHeight = sm.xHeightPx;
  FontInstance* raw = f.get();
  // The instance is stored before its first glyph is loaded; raw stays valid after the move
  // because the object itself does not move.
  inst[key] = std::move(f);
  // Without an average width from the back end, the advance of x stands in.
  if (raw->m.aveCharWidth <= 0) raw->m.aveCharWidth = raw->GetGlyph('x').advance;
  return raw;
}

}  // namespace

// Glyphs are cached per byte, and the entry is made before loading, so a character the back end
// cannot load keeps a zero Glyph and is not tried again. Bytes are mapped to Unicode as code page
// 850.
const Glyph& FontInstance::GetGlyph(unsigned char ch) {
  std::lock_guard<std::recursive_mutex> lock(FontMutex());
  auto it = glyphs.find(ch);
  if (it != glyphs.end()) return it->second;
  Glyph& g = glyphs[ch];
  unsigned code = os2layer::UnicodeOf850(ch);
  const Os2GfxBackend* gfx = Gfx();
  Os2GfxGlyph out;
  // The blank and the control characters only advance.
  bool render = code != ' ' && ch >= 0x20;
  if (!gfx || !gfx->loadGlyph(ftFace, ftSize, code, synthBold, synthItalic, render, &out)) return g;
  g.advance = Round26(out.advance26) + (synthBold ? 1 : 0);
  if (!out.rendered) return g;
  g.left = out.left;
  g.top = out.top;
  g.width = out.width;
  g.rows = out.rows;
  // A negative pitch means bottom-up rows; those are copied in reverse, so bits always runs in the
  // order a positive pitch gives.
  g.pitch = std::abs(out.pitch);
  g.bits.resize(static_cast<size_t>(g.pitch) * g.rows);
  for (int r = 0; r < g.rows; ++r) {
    const unsigned char* src =
        out.pitch >= 0 ? out.buffer + r * out.pitch : out.buffer + (g.rows - 1 - r) * g.pitch;
    std::memcpy(g.bits.data() + static_cast<size_t>(r) * g.pitch, src, static_cast<size_t>(g.pitch));
  }
  return g;
}

FontInstance* FindFont(const std::string& face, USHORT style, LONG pointSize, LONG pixelSize26) {
  LONG idx = FaceIndex(face);
  // Unknown faces give null, and the size is limited to 512 pels in 26.6.
  if (idx < 0 || pixelSize26 <= 0 || pixelSize26 > 512 * 64) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(FontMutex());
  const FaceEntry& e = FaceTable()[static_cast<size_t>(idx)];
  return MakeInstance(e.name, idx, e.family, style, pointSize, pixelSize26);
}

// Made once. If the table no longer holds System Proportional, or its font is missing, DejaVu Sans
// is tried under face index -1; the result can still be null.
FontInstance* DefaultFont() {
  static FontInstance* def = [] {
    FontInstance* f = FindFont("System Proportional", 0, 10, 10 * kDpi * 64 / 72);
    if (f) return f;
    std::lock_guard<std::recursive_mutex> lock(FontMutex());
    return MakeInstance("System Proportional", -1, "DejaVu Sans", 0, 10, 10 * kDpi * 64 / 72);
  }();
  return def;
}

void FillMetrics(const FontInstance& f, FONTMETRICS& fm) {
  fm = FONTMETRICS{};
  std::strncpy(fm.szFamilyname, f.face.c_str(), FACESIZE - 1);
  std::strncpy(fm.szFacename, f.face.c_str(), FACESIZE - 1);
  fm.usCodePage = 850;
  fm.lEmHeight = f.m.emHeight;
  fm.lXHeight = f.m.xHeight;
  fm.lMaxAscender = f.m.ascender;
  fm.lMaxDescender = f.m.descender;
  fm.lLowerCaseAscent = f.m.ascender - f.m.internalLeading;
  fm.lLowerCaseDescent = f.m.descender;
  fm.lInternalLeading = f.m.internalLeading;
  fm.lExternalLeading = f.m.externalLeading;
  fm.lAveCharWidth = f.m.aveCharWidth;
  fm.lMaxCharInc = f.m.maxCharInc;
  fm.lEmInc = f.m.emHeight;
  fm.lMaxBaselineExt = f.m.ascender + f.m.descender;
  fm.usWeightClass = (f.style & FATTR_SEL_BOLD) ? 7 : 5;
  fm.usWidthClass = 5;
  fm.sXDeviceRes = fm.sYDeviceRes = kDpi;
  fm.sFirstChar = 32;
  fm.sLastChar = 255;
  fm.sDefaultChar = 0;
  fm.sBreakChar = 0;  // relative to sFirstChar: the blank
  // In decipoints: 10 pt gives 100, and a size known only in pels is converted, so 853 in 26.6
  // gives 853*720/6144, that is 99.
  fm.sNominalPointSize = static_cast<SHORT>(f.pointSize ? f.pointSize * 10 : f.pixelSize26 * 720 / (kDpi * 64));
  fm.sMinimumPointSize = fm.sMaximumPointSize = fm.sNominalPointSize;
  fm.fsType = f.fixedPitch ? FM_TYPE_FIXED : 0;
  fm.fsSelection = f.style;
  fm.lUnderscoreSize = std::max<LONG>(1, f.m.emHeight / 14);
  fm.lUnderscorePosition = std::max<LONG>(1, f.m.descender / 2);
  fm.lStrikeoutSize = fm.lUnderscoreSize;
  fm.lStrikeoutPosition = f.m.xHeight / 2;
  // (face index + 1) << 16 | points, e.g. index 4 at 10 pt gives 327690; zero for fonts sized by
  // the character box or for the fallback font.
  fm.lMatch = f.faceIndex >= 0 && f.pointSize ? ((f.faceIndex + 1) << 16 | f.pointSize) : 0;
}

}  // namespace pmgpi

using namespace pmgpi;

namespace {

// Truncating conversion: 10 points give 853 in 26.6.
LONG PointPixels26(LONG points) { return points * kDpi * 64 / 72; }

}  // namespace

namespace pmgpi {

void ReleasePsFonts(Ps& ps) { ps.fonts.clear(); }

// No entry for the current set, or an entry with neither font nor face, draws with the default
// font; a fixed font is used as stored.
FontInstance* CurrentFont(Ps& ps) {
  auto it = ps.fonts.find(ps.charSet);
  if (it == ps.fonts.end()) return DefaultFont();
  const LogFont& lf = it->second;
  if (lf.font) return lf.font;
  if (lf.face.empty()) return DefaultFont();
  // Sized by the character box: the em height in pels.
  LONG px26 = ps.charBox.cy > 0 ? ps.charBox.cy >> 10 : PointPixels26(10);
  FontInstance* f = FindFont(lf.face, lf.style, 0, px26);
  return f ? f : DefaultFont();
}

}  // namespace pmgpi

extern "C" {

LONG APIENTRY GpiCreateLogFont(HPS hps, PSTR8, LONG lLcid, PFATTRS pfat) {
  Ps* ps = GetPs(hps);
  // Identifiers run 1 to 254 and each may be created only once until it is deleted.
  if (!ps || !pfat || lLcid < 1 || lLcid > 254 || ps->fonts.count(lLcid)) return GPI_ERROR;
  // The face name field need not be terminated, so it is copied into a buffer one byte longer.
  char name[FACESIZE + 1] = {};
  std::memcpy(name, pfat->szFacename, FACESIZE);
  std::string face = name;
  USHORT style = pfat->fsSelection & (FATTR_SEL_BOLD | FATTR_SEL_ITALIC);
  LogFont lf;
  lf.fsSelection = pfat->fsSelection;
  LONG idx = FaceIndex(face);
  if (idx < 0) {
    // An unknown face is still stored, so the identifier can be selected.
    ps->fonts[lLcid] = lf;  // draws with the default font
    return FONT_DEFAULT;
  }
  LONG points = 0;
  // An lMatch is taken only when its face index matches this face.
  if (pfat->lMatch > 0 && (pfat->lMatch >> 16) == idx + 1) {
    points = pfat->lMatch & 0xFFFF;
  } else if (pfat->lMaxBaselineExt > 0) {
    // The listed size with that extent; else the largest below it.
    for (LONG s : kListedSizes) {
      FontInstance* f = FindFont(face, style, s, PointPixels26(s));
      if (!f) continue;
      LONG ext = f->m.ascender + f->m.descender;
      if (ext == pfat->lMaxBaselineExt && (pfat->lAveCharWidth <= 0 || pfat->lAveCharWidth == f->m.aveCharWidth)) {
        points = s;
        break;
      }
      // Sizes ascend, so this keeps the largest size whose extent is at most the wanted one; if
      // none is that small, the first size that loads is kept.
      if (ext <= pfat->lMaxBaselineExt || !points) points = s;
    }
  }
  if (points > 0) {
    lf.font = FindFont(face, style, points, PointPixels26(points));
    if (!lf.font) {
      ps->fonts[lLcid] = LogFont{nullptr, pfat->fsSelection, {}, 0};
      return FONT_DEFAULT;  // in the table, but its font file is not installed
    }
  } else {
    // No size chosen: the face is stored and sized when drawn.
    lf.face = FaceTable()[static_cast<size_t>(idx)].name;  // sized by the character box when drawn
    lf.style = style;
  }
  ps->fonts[lLcid] = lf;
  return FONT_MATCH;
}

BOOL APIENTRY GpiDeleteSetId(HPS hps, LONG lLcid) {
  Ps* ps = GetPs(hps);
  if (!ps || !ps->fonts.erase(lLcid)) return FALSE;
  // Deleting the set in use reverts the PS to the default set.
  if (ps->charSet == lLcid) ps->charSet = LCID_DEFAULT;
  return TRUE;
}

BOOL APIENTRY GpiSetCharSet(HPS hps, LONG llcid) {
  Ps* ps = GetPs(hps);
  if (!ps || (llcid != LCID_DEFAULT && !ps->fonts.count(llcid))) return FALSE;
  ps->charSet = llcid;
  return TRUE;
}

LONG APIENTRY GpiQueryCharSet(HPS hps) {
  Ps* ps = GetPs(hps);
  return ps ? ps->charSet : LCID_ERROR;
}

BOOL APIENTRY GpiSetCharBox(HPS hps, PSIZEF psizfxBox) {
  Ps* ps = GetPs(hps);
  // A zero height is accepted; CurrentFont then uses 10 pt.
  if (!ps || !psizfxBox || psizfxBox->cy < 0) return FALSE;
  ps->charBox = *psizfxBox;
  return TRUE;
}

BOOL APIENTRY GpiQueryCharBox(HPS hps, PSIZEF psizfxSize) {
  Ps* ps = GetPs(hps);
  if (!ps || !psizfxSize) return FALSE;
  *psizfxSize = ps->charBox;
  return TRUE;
}

BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics) {
  Ps* ps = GetPs(hps);
  FontInstance* f = ps ? CurrentFont(*ps) : nullptr;
  if (!f || !pfmMetrics || lMetricsLength < 0) return FALSE;
  FONTMETRICS fm;
  FillMetrics(*f, fm);
  // At most lMetricsLength bytes are copied, so a short buffer gets the leading fields.
  std::memcpy(pfmMetrics, &fm, std::min<size_t>(static_cast<size_t>(lMetricsLength), sizeof fm));
  return TRUE;
}

LONG APIENTRY GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, PLONG plReqFonts, LONG lMetricsLength,
                            PFONTMETRICS afmMetrics) {
  // Only public fonts are listed; asking for none returns 0 and sets the count to 0.
  if (!plReqFonts || *plReqFonts < 0 || (*plReqFonts && !afmMetrics) || lMetricsLength < 0) return GPI_ALTERROR;
  if (!(flOptions & QF_PUBLIC)) {
    *plReqFonts = 0;
    return 0;
  }
  std::vector<FONTMETRICS> all;
  const auto& table = FaceTable();
  for (const auto& e : table) {
    if (pszFacename && *pszFacename && !SameName(e.name, pszFacename)) continue;
    // Each face is listed at every listed size; the first size that fails to load ends that face.
    for (LONG s : kListedSizes) {
      FontInstance* f = FindFont(e.name, 0, s, PointPixels26(s));
      if (!f) break;  // the face's font is not installed: not listed
      FONTMETRICS fm;
      FillMetrics(*f, fm);
      all.push_back(fm);
    }
  }
  LONG n = std::min<LONG>(*plReqFonts, static_cast<LONG>(all.size()));
  size_t each = std::min<size_t>(static_cast<size_t>(lMetricsLength), sizeof(FONTMETRICS));
  // Records are lMetricsLength bytes apart. With 63 records and 10 asked for, 10 are copied and 53
  // returned as left over.
  for (LONG i = 0; i < n; ++i)
    std::memcpy(reinterpret_cast<BYTE*>(afmMetrics) + static_cast<size_t>(i) * lMetricsLength, &all[i], each);
  *plReqFonts = n;
  return static_cast<LONG>(all.size()) - n;
}

BOOL APIENTRY GpiLayerFontAttrs(PCSZ pszFacename, LONG lPointSize, USHORT fsSelection, PFATTRS pfat) {
  // Point sizes must fit the low 16 bits of lMatch.
  if (!pszFacename || !pfat || lPointSize < 1 || lPointSize > 0xFFFF) return FALSE;
  LONG idx = FaceIndex(pszFacename);
  if (idx < 0) return FALSE;
  const std::string& name = FaceTable()[static_cast<size_t>(idx)].name;
  FontInstance* f = FindFont(name, fsSelection, lPointSize, PointPixels26(lPointSize));
  if (!f) return FALSE;
  *pfat = FATTRS{};
  pfat->usRecordLength = sizeof(FATTRS);
  pfat->fsSelection = fsSelection;
  pfat->lMatch = (idx + 1) << 16 | lPointSize;
  // The name copied is the table's spelling, not the caller's.
  std::strncpy(pfat->szFacename, name.c_str(), FACESIZE - 1);
  pfat->usCodePage = 850;
  pfat->lMaxBaselineExt = f->m.ascender + f->m.descender;
  pfat->lAveCharWidth = f->m.aveCharWidth;
  pfat->fsType = 0;
  pfat->fsFontUse = FATTR_FONTUSE_NOMIX;
  return TRUE;
}

BOOL APIENTRY GpiLayerResolveFontName(PCSZ pszFontName, PFATTRS pfat) {
  if (!pszFontName) return FALSE;
  std::string s = pszFontName;
  size_t dot = s.find('.');
  // The form is points, a dot, then the face, e.g. "12.Helv.Bold.Italic" gives 12 pt Helv, bold
  // and italic.
  if (dot == 0 || dot == std::string::npos) return FALSE;
  LONG points = 0;
  for (size_t i = 0; i < dot; ++i) {
    // Only digits before the dot; the check keeps points near four digits, and a zero size is
    // refused later by GpiLayerFontAttrs.
    if (s[i] < '0' || s[i] > '9' || points > 1000) return FALSE;
    points = points * 10 + (s[i] - '0');
  }
  std::string face = s.substr(dot + 1);
  USHORT sel = 0;
  // Attribute suffixes, each after a dot, at the end of the name.
  static const std::pair<const char*, USHORT> kSuffixes[] = {
      {".Bold", FATTR_SEL_BOLD}, {".Italic", FATTR_SEL_ITALIC}, {".Underscore", FATTR_SEL_UNDERSCORE},
      {".Strikeout", FATTR_SEL_STRIKEOUT}};
  // Suffixes are stripped again and again until none matches, so they may come in any order; a
  // suffix that is the whole face name is kept.
  for (bool again = true; again;) {
    again = false;
    for (auto& [suffix, bit] : kSuffixes) {
      size_t n = std::strlen(suffix);
      if (face.size() > n && SameName(face.substr(face.size() - n), suffix)) {
        face.resize(face.size() - n);
        sel |= bit;
        again = true;
      }
    }
  }
  return GpiLayerFontAttrs(face.c_str(), points, sel, pfat);
}

}  // extern "C"
