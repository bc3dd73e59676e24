// Text: placed by its baseline, its box from GpiQueryTextBox, the face
// table (a face not in it does not exist), the running system's changes to
// the table. Widths and heights always come from the layer's metrics.
#include <algorithm>
#include <cstring>

#include "GpiTest.h"
#include "os2test.h"

using gpitest::Canvas;

namespace {

constexpr ULONG kInk = 0x000080;

// Turns a "size.face[.style]" name into attributes, creates a logical font under lcid and selects
// it; a name that won't resolve returns GPI_ERROR without touching the presentation space.
LONG UseFont(HPS hps, const char* name, LONG lcid = 1) {
  FATTRS fat{};
  if (!GpiLayerResolveFontName(name, &fat)) return GPI_ERROR;
  LONG rc = GpiCreateLogFont(hps, nullptr, lcid, &fat);
  GpiSetCharSet(hps, lcid);
  return rc;
}

struct InkBox {
  // The starting values make the first ink pel set all four edges; if no pel is ink, count stays 0
  // and the edges keep these values.
  LONG left = 1 << 20, bottom = 1 << 20, right = -1, top = -1;  // inclusive
  LONG count = 0;
};
// Scans every pel and widens the box over each one equal to ink.
InkBox Ink(const Canvas& c, ULONG ink) {
  InkBox b;
  for (LONG y = 0; y < c.surface.cy; ++y)
    for (LONG x = 0; x < c.surface.cx; ++x)
      if (c.at(x, y) == ink) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.bottom = std::min(b.bottom, y);
        b.top = std::max(b.top, y);
        ++b.count;
      }
  return b;
}

TEST(Text, DrawnOnItsBaselineInsideItsTextBox) {
  for (const char* font : {"8.Helv", "9.WarpSans", "10.System Proportional", "12.Times New Roman.Bold.Italic"}) {
    Canvas c(120, 50);
    ASSERT_EQ(UseFont(c.hps, font), FONT_MATCH) << font;
    GpiSetColor(c.hps, kInk);
    char text[] = "HEH";
    POINTL box[TXTBOX_COUNT];
    // Text-box points are relative to the start point on the baseline: the top is at +ascender,
    // the bottom at -descender, and the concatenation point is on the baseline.
    ASSERT_TRUE(GpiQueryTextBox(c.hps, 3, text, TXTBOX_COUNT, box));
    FONTMETRICS fm{};
    ASSERT_TRUE(GpiQueryFontMetrics(c.hps, sizeof fm, &fm));
    EXPECT_EQ(box[TXTBOX_TOPLEFT].y, fm.lMaxAscender) << font;
    EXPECT_EQ(box[TXTBOX_BOTTOMLEFT].y, -fm.lMaxDescender) << font;
    EXPECT_EQ(fm.lMaxBaselineExt, fm.lMaxAscender + fm.lMaxDescender) << font;
    EXPECT_EQ(box[TXTBOX_CONCAT].y, 0);
    LONG widths[256];
    ASSERT_TRUE(GpiQueryWidthTable(c.hps, 0, 256, widths));
    // The advance is the sum of the widths, e.g. for "HEH" it is 2*w('H') + w('E').
    EXPECT_EQ(box[TXTBOX_CONCAT].x, 2 * widths['H'] + widths['E']) << font;
    EXPECT_EQ(box[TXTBOX_TOPRIGHT].x, box[TXTBOX_CONCAT].x);

    POINTL at{7, 15};
    ASSERT_EQ(GpiCharStringAt(c.hps, &at, 3, text), GPI_OK);
    InkBox ink = Ink(c, kInk);
    ASSERT_GT(ink.count, 0) << font;
    // Capitals stand on the baseline and stay inside the box.
    EXPECT_EQ(ink.bottom, at.y) << font;
    EXPECT_LT(ink.top, at.y + box[TXTBOX_TOPLEFT].y) << font;
    EXPECT_GE(ink.left, at.x) << font;
    // The 2 extra pels allow for the italic face leaning past its advance.
    EXPECT_LT(ink.right, at.x + box[TXTBOX_CONCAT].x + 2) << font;  // an italic may lean past
    // The pen ends at the concatenation point.
    POINTL pos{};
    GpiQueryCurrentPosition(c.hps, &pos);
    EXPECT_EQ(pos.x, at.x + box[TXTBOX_CONCAT].x);
    EXPECT_EQ(pos.y, at.y);
    // No anti-aliasing: every pel is ink or background.
    EXPECT_EQ(ink.count + std::count(c.pels.begin(), c.pels.end(), 0xFFFFFFu),
              static_cast<long>(c.pels.size())) << font;
  }
}

TEST(Text, DescendersGoBelowAndBackgroundMixFillsTheBox) {
  Canvas c(80, 40, 0xFFFFFF);
  ASSERT_EQ(UseFont(c.hps, "10.Helv"), FONT_MATCH);
  char text[] = "gyp";
  POINTL box[TXTBOX_COUNT];
  GpiQueryTextBox(c.hps, 3, text, TXTBOX_COUNT, box);
  GpiSetColor(c.hps, kInk);
  GpiSetBackColor(c.hps, 0x00FF00);
  // BM_OVERPAINT fills the whole text box with the back colour before drawing the glyphs.
  GpiSetBackMix(c.hps, BM_OVERPAINT);
  POINTL at{3, 12};
  GpiCharStringAt(c.hps, &at, 3, text);
  InkBox ink = Ink(c, kInk);
  // Descenders reach below the baseline but not below the text box's bottom.
  EXPECT_LT(ink.bottom, at.y);
  EXPECT_GE(ink.bottom, at.y + box[TXTBOX_BOTTOMLEFT].y);
  // The box, exclusive at right and top, is background where not ink.
  LONG w = box[TXTBOX_CONCAT].x;
  // The pels just inside the top-left and bottom-right corners are background green, while the
  // pels one past the right, at the top edge and left of the start stay white, so the box is
  // exclusive at right and top.
  EXPECT_EQ(c.at(at.x, at.y + box[TXTBOX_TOPLEFT].y - 1), 0x00FF00u);
  EXPECT_EQ(c.at(at.x + w - 1, at.y + box[TXTBOX_BOTTOMLEFT].y), 0x00FF00u);
  EXPECT_EQ(c.at(at.x + w, at.y), 0xFFFFFFu);
  EXPECT_EQ(c.at(at.x, at.y + box[TXTBOX_TOPLEFT].y), 0xFFFFFFu);
  EXPECT_EQ(c.at(at.x - 1, at.y), 0xFFFFFFu);
}

TEST(Text, BoldIsHeavierThanRegularAndSizesGrow) {
  char text[] = "Installation";
  // Draws the text on its own canvas and returns the ink pel count and the advance width.
  auto measure = [&](const char* font) {
    Canvas c(200, 60);
    EXPECT_EQ(UseFont(c.hps, font), FONT_MATCH) << font;
    GpiSetColor(c.hps, kInk);
    POINTL at{2, 20};
    GpiCharStringAt(c.hps, &at, static_cast<LONG>(std::strlen(text)), text);
    POINTL box[TXTBOX_COUNT];
    GpiQueryTextBox(c.hps, static_cast<LONG>(std::strlen(text)), text, TXTBOX_COUNT, box);
    return std::make_pair(Ink(c, kInk).count, box[TXTBOX_CONCAT].x);
  };
  auto regular = measure("9.WarpSans"), bold = measure("9.WarpSans.Bold"), big = measure("14.WarpSans");
  EXPECT_GT(bold.first, regular.first);
  EXPECT_GT(big.second, regular.second);
}

TEST(Text, AFaceNotInTheTableDoesNotExist) {
  FATTRS fat{};
  EXPECT_FALSE(GpiLayerResolveFontName("9.Arial", &fat));
  EXPECT_FALSE(GpiLayerResolveFontName("9.WarpSans Combined", &fat));
  // A name without a size, or with a size that is not a number, does not resolve.
  EXPECT_FALSE(GpiLayerResolveFontName("Helv", &fat));
  EXPECT_FALSE(GpiLayerResolveFontName("x.Helv", &fat));
  EXPECT_TRUE(GpiLayerResolveFontName("8.helv", &fat));  // case does not matter
  // The face is stored with the table's own spelling, not the spelling asked for.
  EXPECT_STREQ(fat.szFacename, "Helv");
  LONG n = 0;
  // With no buffer the call answers how many fonts match, so 0 means no Arial face exists.
  EXPECT_EQ(GpiQueryFonts(NULLHANDLE, QF_PUBLIC, "Arial", &n, sizeof(FONTMETRICS), nullptr), 0);
  // The platform's answer to a face it does not have: the default font.
  Canvas c(10, 10);
  FATTRS arial{};
  arial.usRecordLength = sizeof arial;
  std::strcpy(arial.szFacename, "Arial");
  arial.lMaxBaselineExt = 16;
  // A face the system lacks still gets a logical font, but one marked FONT_DEFAULT.
  EXPECT_EQ(GpiCreateLogFont(c.hps, nullptr, 1, &arial), FONT_DEFAULT);
  // Identifier 1 stays taken until GpiDeleteSetId frees it, and 0 is never accepted.
  EXPECT_EQ(GpiCreateLogFont(c.hps, nullptr, 1, &arial), GPI_ERROR);  // identifier in use
  EXPECT_TRUE(GpiDeleteSetId(c.hps, 1));
  EXPECT_EQ(GpiCreateLogFont(c.hps, nullptr, 0, &arial), GPI_ERROR);
}

TEST(Text, QueryFontsListsFacesAndTheirMetricsSelectThem) {
  LONG n = 0;
  // The first call, with no buffer, counts the Courier fonts; the second copies that many and
  // returns 0, meaning none were left uncopied.
  LONG total = GpiQueryFonts(NULLHANDLE, QF_PUBLIC, "Courier", &n, sizeof(FONTMETRICS), nullptr);
  ASSERT_GT(total, 0);
  std::vector<FONTMETRICS> fm(static_cast<size_t>(total));
  n = total;
  EXPECT_EQ(GpiQueryFonts(NULLHANDLE, QF_PUBLIC, "Courier", &n, sizeof(FONTMETRICS), fm.data()), 0);
  EXPECT_EQ(n, total);
  for (const auto& m : fm) {
    EXPECT_STREQ(m.szFacename, "Courier");
    EXPECT_TRUE(m.fsType & FM_TYPE_FIXED);
    // Selected by its extent and width, the font answers the same metrics.
    Canvas c(4, 4);
    FATTRS fat{};
    fat.usRecordLength = sizeof fat;
    std::strcpy(fat.szFacename, "Courier");
    fat.lMaxBaselineExt = m.lMaxBaselineExt;
    fat.lAveCharWidth = m.lAveCharWidth;
    // Asking by baseline extent and average width must find the very font that was listed.
    ASSERT_EQ(GpiCreateLogFont(c.hps, nullptr, 5, &fat), FONT_MATCH);
    GpiSetCharSet(c.hps, 5);
    FONTMETRICS got{};
    GpiQueryFontMetrics(c.hps, sizeof got, &got);
    EXPECT_EQ(got.sNominalPointSize, m.sNominalPointSize);
    EXPECT_EQ(got.lAveCharWidth, m.lAveCharWidth);
  }
  n = 0;
  // A null face name lists every face, which is more than Courier alone.
  LONG all = GpiQueryFonts(NULLHANDLE, QF_PUBLIC, nullptr, &n, sizeof(FONTMETRICS), nullptr);
  EXPECT_GT(all, total);
}

TEST(Text, RunningSystemAddsAndRemovesFaces) {
  os2test::TempRoot root;
  // Each line maps a face to a family or a font file; an empty value removes the face, and a
  // family that is not installed leaves the face absent.
  os2test::writeFile(root.dir() + "/fonts.ini",
                     "# faces of this system\n"
                     "WarpSans Combined = DejaVu Sans\n"
                     "Helv =\n"
                     "Nowhere = No Such Family Installed\n"
                     "Plain Sans = /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\n");
  FATTRS fat{};
  EXPECT_TRUE(GpiLayerResolveFontName("9.WarpSans Combined", &fat));
  EXPECT_FALSE(GpiLayerResolveFontName("8.Helv", &fat));
  EXPECT_FALSE(GpiLayerResolveFontName("8.Nowhere", &fat));  // fontconfig's nearest family does not stand in
  // A face the file does not name still resolves.
  EXPECT_TRUE(GpiLayerResolveFontName("8.Helvetica", &fat));
  EXPECT_TRUE(GpiLayerResolveFontName("10.Plain Sans.Bold", &fat));  // a font file of its own, made bold
  LONG n = 0;
  // The removed face is also gone from the font list.
  EXPECT_EQ(GpiQueryFonts(NULLHANDLE, QF_PUBLIC, "Helv", &n, sizeof(FONTMETRICS), nullptr), 0);
}

TEST(Text, DefaultFontDrawsWithoutAnyLogicalFont) {
  Canvas c(60, 30);
  GpiSetColor(c.hps, kInk);
  FONTMETRICS fm{};
  ASSERT_TRUE(GpiQueryFontMetrics(c.hps, sizeof fm, &fm));
  EXPECT_STREQ(fm.szFacename, "System Proportional");
  // The nominal size is in tenths of a point, so 100 is 10 points.
  EXPECT_EQ(fm.sNominalPointSize, 100);
  POINTL at{1, 10};
  char t[] = "Ab";
  GpiCharStringAt(c.hps, &at, 2, t);
  EXPECT_GT(Ink(c, kInk).count, 0);
}

TEST(Text, CharacterPositionsAndOutlineFontsSizedByTheCharacterBox) {
  Canvas c(10, 10);
  ASSERT_EQ(UseFont(c.hps, "10.Courier"), FONT_MATCH);
  char t[] = "Wil";
  POINTL pos[4];
  // pos has one entry more than the text: pos[i] is where character i starts and pos[3] is where
  // the string ends.
  ASSERT_TRUE(GpiQueryCharStringPos(c.hps, 0, 3, t, nullptr, pos));
  LONG w[256];
  GpiQueryWidthTable(c.hps, 0, 256, w);
  EXPECT_EQ(pos[0].x, 0);
  EXPECT_EQ(pos[1].x, w['W']);
  EXPECT_EQ(pos[3].x, w['W'] + w['i'] + w['l']);
  EXPECT_EQ(w['W'], w['i']);  // a fixed-pitch face
  LONG inc[] = {5, 6, 7};
  GpiQueryCharStringPos(c.hps, CHS_VECTOR, 3, t, inc, pos);
  // CHS_VECTOR uses the given increments, so the end is 5+6+7 = 18.
  EXPECT_EQ(pos[3].x, 18);

  FATTRS fat{};
  fat.usRecordLength = sizeof fat;
  std::strcpy(fat.szFacename, "Helv");
  fat.fsFontUse = FATTR_FONTUSE_OUTLINE;
  ASSERT_EQ(GpiCreateLogFont(c.hps, nullptr, 2, &fat), FONT_MATCH);
  GpiSetCharSet(c.hps, 2);
  FONTMETRICS small{}, large{};
  // MAKEFIXED(20,0) is 20.0 in fixed point; for an outline font the character box sets the em
  // height in pels.
  SIZEF box{MAKEFIXED(20, 0), MAKEFIXED(20, 0)};
  GpiSetCharBox(c.hps, &box);
  GpiQueryFontMetrics(c.hps, sizeof small, &small);
  EXPECT_EQ(small.lEmHeight, 20);
  box.cy = MAKEFIXED(40, 0);
  GpiSetCharBox(c.hps, &box);
  GpiQueryFontMetrics(c.hps, sizeof large, &large);
  EXPECT_EQ(large.lEmHeight, 40);
  EXPECT_GT(large.lMaxBaselineExt, small.lMaxBaselineExt);
}

TEST(Draw, EraseFillsWithTheBackgroundIndex) {
  Canvas c(3, 2, 0x123456);
  // With the default table the background is white, so all 3*2 pels become 0xFFFFFF.
  EXPECT_TRUE(GpiErase(c.hps));
  EXPECT_EQ(std::count(c.pels.begin(), c.pels.end(), 0xFFFFFFu), 6);
  LONG pale[] = {CLR_BACKGROUND, 0xCCCCCC};
  // Mapping CLR_BACKGROUND to 0xCCCCCC changes the colour the next erase uses.
  GpiCreateLogColorTable(c.hps, 0, LCOLF_INDRGB, 0, 2, pale);
  GpiErase(c.hps);
  EXPECT_EQ(c.at(2, 1), 0xCCCCCCu);
}

}  // namespace
