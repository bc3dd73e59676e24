// Pels, boxes, lines, polygons, mixes and clipping, read back pel by pel.
#include "GpiTest.h"

using gpitest::Canvas;

namespace {

constexpr ULONG kInk = 0x123456;

TEST(Draw, BoxIsInclusiveAtBothCornersAndOriginIsLowerLeft) {
  Canvas c(6, 5);
  GpiSetColor(c.hps, kInk);
  c.box(DRO_FILL, {1, 0}, {3, 2});
  EXPECT_EQ(c.picture(kInk),
            "......\n"
            "......\n"
            ".###..\n"
            ".###..\n"
            ".###..\n");
}

TEST(Draw, BoxOutlineLeavesInsideAndCornersOrderDoesNotMatter) {
  Canvas c(6, 5);
  GpiSetColor(c.hps, kInk);
  c.box(DRO_OUTLINE, {4, 4}, {0, 0});
  EXPECT_EQ(c.picture(kInk),
            "#####.\n"
            "#...#.\n"
            "#...#.\n"
            "#...#.\n"
            "#####.\n");
  // Outline drawn with XOR touches every pel once: corners are not undone.
  Canvas x(4, 3, 0);
  GpiSetColor(x.hps, kInk);
  GpiSetMix(x.hps, FM_XOR);
  x.box(DRO_OUTLINE, {0, 0}, {2, 2});
  EXPECT_EQ(x.picture(kInk), "###.\n#.#.\n###.\n");
}

TEST(Draw, SinglePelBoxAndSetQueryPel) {
  Canvas c(3, 3);
  GpiSetColor(c.hps, kInk);
  c.box(DRO_OUTLINEFILL, {1, 1}, {1, 1});
  EXPECT_EQ(c.picture(kInk), "...\n.#.\n...\n");
  POINTL p{2, 0};
  GpiSetColor(c.hps, 0xABCDEF);
  EXPECT_EQ(GpiSetPel(c.hps, &p), GPI_OK);
  EXPECT_EQ(c.at(2, 0), 0xABCDEFu);
  EXPECT_EQ(GpiQueryPel(c.hps, &p), 0xABCDEF);
  POINTL out{3, 0};
  EXPECT_EQ(GpiQueryPel(c.hps, &out), CLR_NOINDEX);
}

TEST(Draw, WindowOriginShiftsDrawingAndClipKeepsItInside) {
  std::vector<ULONG> pels(8 * 6, 0xFFFFFF);
  GPISURFACE s{pels.data(), 8, 6, 8};
  RECTL visible{2, 1, 5, 4};  // the window's visible part, surface pels
  HPS hps = GpiLayerCreateSurfacePS(&s, POINTL{2, 1}, &visible, 1);
  ASSERT_NE(hps, NULLHANDLE);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  GpiSetColor(hps, kInk);
  POINTL a{-5, -5}, b{10, 10};
  GpiMove(hps, &a);
  GpiBox(hps, DRO_FILL, &b, 0, 0);
  for (LONG y = 0; y < 6; ++y)
    for (LONG x = 0; x < 8; ++x)
      EXPECT_EQ(pels[y * 8 + x] == kInk, x >= 2 && x < 5 && y >= 1 && y < 4) << x << "," << y;
  POINTL zero{0, 0};
  EXPECT_EQ(GpiQueryPel(hps, &zero), kInk);
  // A new visible part and origin (the window moved).
  RECTL none{0, 0, 0, 0};
  EXPECT_TRUE(GpiLayerSetSurfaceClip(hps, POINTL{0, 0}, &none, 0));
  GpiSetColor(hps, 0x0000FF);
  GpiBox(hps, DRO_FILL, &a, 0, 0);
  EXPECT_EQ(std::count(pels.begin(), pels.end(), 0x0000FFu), 0);
  EXPECT_TRUE(GpiLayerDestroySurfacePS(hps));
  EXPECT_FALSE(GpiLayerDestroySurfacePS(hps));
}

TEST(Draw, IndexColoursAndDefaults) {
  Canvas c(2, 1, 0x777777);
  GpiCreateLogColorTable(c.hps, 0, LCOLF_DEFAULT, 0, 0, nullptr);
  POINTL p{0, 0}, q{1, 0};
  GpiSetColor(c.hps, CLR_RED);
  GpiSetPel(c.hps, &p);
  EXPECT_EQ(c.at(0, 0), 0xFF0000u);
  EXPECT_EQ(GpiQueryPel(c.hps, &p), CLR_RED);
  GpiSetColor(c.hps, CLR_DEFAULT);
  GpiSetPel(c.hps, &q);
  EXPECT_EQ(c.at(1, 0), 0x000000u);
  LONG redefine[] = {CLR_RED, 0x00AA00};
  EXPECT_TRUE(GpiCreateLogColorTable(c.hps, 0, LCOLF_INDRGB, 0, 2, redefine));
  GpiSetColor(c.hps, CLR_RED);
  GpiSetPel(c.hps, &p);
  EXPECT_EQ(c.at(0, 0), 0x00AA00u);
}

}  // namespace
