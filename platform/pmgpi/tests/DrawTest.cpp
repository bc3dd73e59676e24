// Pels, boxes, lines, polygons, mixes and clipping, read back pel by pel.
#include "GpiTest.h"

using gpitest::Canvas;

namespace {

constexpr ULONG kInk = 0x123456;

// Picture rows are printed top row first, so a box from y 0 to y 2 fills the bottom three text
// lines, and x 1..3 gives three '#' per row: both corners are included and y grows upward.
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
  // The corners are given top-right first, yet the outline still covers x 0..4 and y 0..4, a 5 by
  // 5 ring with column 5 untouched.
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
  // On a canvas filled with 0, XOR with kInk leaves kInk on a pel drawn once but 0 on a pel drawn
  // twice, so the four '#' corners show each corner was drawn only once.
  x.box(DRO_OUTLINE, {0, 0}, {2, 2});
  EXPECT_EQ(x.picture(kInk), "###.\n#.#.\n###.\n");
}

TEST(Draw, SinglePelBoxAndSetQueryPel) {
  Canvas c(3, 3);
  GpiSetColor(c.hps, kInk);
  // With equal corners the box is one pel, and outline plus fill still paints it once.
  c.box(DRO_OUTLINEFILL, {1, 1}, {1, 1});
  EXPECT_EQ(c.picture(kInk), "...\n.#.\n...\n");
  POINTL p{2, 0};
  GpiSetColor(c.hps, 0xABCDEF);
  // GpiSetPel writes the current colour, here an RGB value, straight into the surface pel.
  EXPECT_EQ(GpiSetPel(c.hps, &p), GPI_OK);
  EXPECT_EQ(c.at(2, 0), 0xABCDEFu);
  EXPECT_EQ(GpiQueryPel(c.hps, &p), 0xABCDEF);
  POINTL out{3, 0};
  // x 3 lies past the 3-pel width, so the query answers CLR_NOINDEX and no colour is read.
  EXPECT_EQ(GpiQueryPel(c.hps, &out), CLR_NOINDEX);
}

TEST(Draw, WindowOriginShiftsDrawingAndClipKeepsItInside) {
  std::vector<ULONG> pels(8 * 6, 0xFFFFFF);
  GPISURFACE s{pels.data(), 8, 6, 8};
  RECTL visible{2, 1, 5, 4};  // the window's visible part, surface pels
  // Origin {2,1} puts presentation-space point (0,0) at surface pel (2,1), and the visible
  // rectangle is exclusive at right and top, so only pels x 2..4, y 1..3 may ever change.
  HPS hps = GpiLayerCreateSurfacePS(&s, POINTL{2, 1}, &visible, 1);
  ASSERT_NE(hps, NULLHANDLE);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  GpiSetColor(hps, kInk);
  POINTL a{-5, -5}, b{10, 10};
  GpiMove(hps, &a);
  // The box runs from (-5,-5) to (10,10), far beyond the surface, and is cut down to the 3 by 3
  // visible pels; the loop checks that every other pel stays white.
  GpiBox(hps, DRO_FILL, &b, 0, 0);
  for (LONG y = 0; y < 6; ++y)
    for (LONG x = 0; x < 8; ++x)
      EXPECT_EQ(pels[y * 8 + x] == kInk, x >= 2 && x < 5 && y >= 1 && y < 4) << x << "," << y;
  POINTL zero{0, 0};
  // Point (0,0) maps through the origin to surface pel (2,1), which lies inside the clip and was
  // painted.
  EXPECT_EQ(GpiQueryPel(hps, &zero), kInk);
  // A new visible part and origin (the window moved).
  RECTL none{0, 0, 0, 0};
  // An empty visible part clips everything away, so the blue box below must leave no pel.
  EXPECT_TRUE(GpiLayerSetSurfaceClip(hps, POINTL{0, 0}, &none, 0));
  GpiSetColor(hps, 0x0000FF);
  GpiBox(hps, DRO_FILL, &a, 0, 0);
  EXPECT_EQ(std::count(pels.begin(), pels.end(), 0x0000FFu), 0);
  EXPECT_TRUE(GpiLayerDestroySurfacePS(hps));
  // The handle is gone after the first destroy, so a second destroy fails.
  EXPECT_FALSE(GpiLayerDestroySurfacePS(hps));
}

TEST(Draw, IndexColoursAndDefaults) {
  Canvas c(2, 1, 0x777777);
  // LCOLF_DEFAULT switches to index mode, where colours are table indices and queries answer
  // indices, not RGB.
  GpiCreateLogColorTable(c.hps, 0, LCOLF_DEFAULT, 0, 0, nullptr);
  POINTL p{0, 0}, q{1, 0};
  GpiSetColor(c.hps, CLR_RED);
  GpiSetPel(c.hps, &p);
  EXPECT_EQ(c.at(0, 0), 0xFF0000u);
  EXPECT_EQ(GpiQueryPel(c.hps, &p), CLR_RED);
  GpiSetColor(c.hps, CLR_DEFAULT);
  GpiSetPel(c.hps, &q);
  // CLR_DEFAULT draws black in this table.
  EXPECT_EQ(c.at(1, 0), 0x000000u);
  LONG redefine[] = {CLR_RED, 0x00AA00};
  // LCOLF_INDRGB takes (index, RGB) pairs, so a count of 2 is one pair, and it maps CLR_RED to
  // 0x00AA00 for later drawing.
  EXPECT_TRUE(GpiCreateLogColorTable(c.hps, 0, LCOLF_INDRGB, 0, 2, redefine));
  GpiSetColor(c.hps, CLR_RED);
  GpiSetPel(c.hps, &p);
  EXPECT_EQ(c.at(0, 0), 0x00AA00u);
}

}  // namespace

namespace {

TEST(Draw, LinesIncludeBothEndPointsAndLeaveTheCurrentPositionAtTheEnd) {
  // Each case draws one line on a fresh 5 by 4 canvas; e.g. (4,3) to (0,0) puts one pel in each of
  // rows y 3 and 2 but two pels (x 1 and 2) in row y 1, because the run of 4 is longer than the
  // rise of 3.
  struct Case {
    POINTL from, to;
    const char* picture;
  } cases[] = {
      {{0, 0}, {4, 0}, ".....\n.....\n.....\n#####\n"},
      {{4, 3}, {0, 0}, "....#\n...#.\n.##..\n#....\n"},
      {{2, 3}, {2, 1}, "..#..\n..#..\n..#..\n.....\n"},
      {{1, 1}, {1, 1}, ".....\n.....\n.#...\n.....\n"},
  };
  for (const auto& k : cases) {
    Canvas c(5, 4);
    GpiSetColor(c.hps, kInk);
    POINTL from = k.from, to = k.to;
    GpiMove(c.hps, &from);
    EXPECT_EQ(GpiLine(c.hps, &to), GPI_OK);
    // The single-pel case (1,1) to (1,1) shows that a zero-length line still paints its point.
    EXPECT_EQ(c.picture(kInk), k.picture) << from.x << "," << from.y << " -> " << to.x << "," << to.y;
    POINTL pos{};
    GpiQueryCurrentPosition(c.hps, &pos);
    EXPECT_EQ(pos.x, to.x);
    // After GpiLine the current position is the end point, whichever way the line ran.
    EXPECT_EQ(pos.y, to.y);
  }
}

TEST(Draw, PolygonEdgesBelongToTheAreaUnlessExcluded) {
  POINTL start{0, 0};
  POINTL rest[] = {{6, 0}, {0, 6}};
  POLYGON tri{2, rest};
  Canvas c(8, 7);
  GpiSetColor(c.hps, kInk);
  GpiMove(c.hps, &start);
  // The current position (0,0) is the first vertex, followed by the two points in tri;
  // POLYGON_INCL counts pels on the edges as inside, so the legs and the hypotenuse x+y=6 are
  // inked even though no boundary is drawn.
  EXPECT_EQ(GpiPolygons(c.hps, 1, &tri, POLYGON_NOBOUNDARY, POLYGON_INCL), GPI_OK);
  EXPECT_EQ(c.picture(kInk),
            "#.......\n"
            "##......\n"
            "###.....\n"
            "####....\n"
            "#####...\n"
            "######..\n"
            "#######.\n");
  // Without its boundary the hypotenuse and the two legs stay white.
  Canvas e(8, 7);
  GpiSetColor(e.hps, kInk);
  GpiMove(e.hps, &start);
  // With POLYGON_EXCL only pels strictly inside are filled; e.g. row y 1 keeps x 1..4, because x 5
  // lies on the hypotenuse, and rows y 0, 5 and 6 stay empty.
  GpiPolygons(e.hps, 1, &tri, POLYGON_NOBOUNDARY, POLYGON_EXCL);
  EXPECT_EQ(e.picture(kInk),
            "........\n"
            "........\n"
            ".#......\n"
            ".##.....\n"
            ".###....\n"
            ".####...\n"
            "........\n");
  // Two squares, one inside the other: alternate leaves a hole, winding
  // (both drawn the same way round) fills it.
  POINTL outer[] = {{0, 0}, {6, 0}, {6, 6}, {0, 6}}, inner[] = {{2, 2}, {4, 2}, {4, 4}, {2, 4}};
  POLYGON two[] = {{4, outer}, {4, inner}};
  for (ULONG rule : {POLYGON_ALTERNATE, POLYGON_WINDING}) {
    Canvas d(7, 7);
    GpiSetColor(d.hps, kInk);
    POINTL far{0, 0};
    GpiMove(d.hps, &far);
    // Pel (3,3) lies in both squares: alternate counts two crossings and leaves it empty, while
    // winding sums +2 and fills it; (1,1) lies only in the outer square and is filled under both
    // rules.
    GpiPolygons(d.hps, 2, two, rule, POLYGON_EXCL);
    EXPECT_EQ(d.at(3, 3) == kInk, rule == POLYGON_WINDING) << rule;
    EXPECT_EQ(d.at(1, 1), kInk);
  }
}

}  // namespace

namespace {

TEST(Draw, InvertMixDrawnTwiceRestoresAndXorUsesTheColour) {
  Canvas c(6, 6);
  for (LONG y = 0; y < 6; ++y)
    for (LONG x = 0; x < 6; ++x) c.set(x, y, static_cast<ULONG>(x * 0x102030 + y * 0x030201) & 0xFFFFFF);
  std::vector<ULONG> before = c.pels;
  GpiSetMix(c.hps, FM_INVERT);
  c.box(DRO_FILL, {1, 1}, {4, 3});
  // Invert complements the destination whatever the colour; the mask keeps only the 24 RGB bits.
  EXPECT_EQ(c.at(1, 1), ~before[1 * 6 + 1] & 0xFFFFFF);
  EXPECT_EQ(c.at(0, 0), before[0]);
  c.box(DRO_FILL, {1, 1}, {4, 3});
  // Inverting the same box a second time gives back the starting pels exactly.
  EXPECT_EQ(c.pels, before);
  GpiSetMix(c.hps, FM_XOR);
  GpiSetColor(c.hps, 0x0F0F0F);
  POINTL p{5, 5};
  GpiSetPel(c.hps, &p);
  // Index 35 is pel (5,5) in a 6-wide row (5*6+5), and XOR combines it with the current colour.
  EXPECT_EQ(c.at(5, 5), before[35] ^ 0x0F0F0Fu);
  EXPECT_FALSE(GpiSetMix(c.hps, 99));
  // An unknown mix value is refused and the previous mix stays in force.
  EXPECT_EQ(GpiQueryMix(c.hps), FM_XOR);
}

TEST(Draw, ExcludedRectangleIsNotPaintedAndIntersectNarrows) {
  Canvas c(6, 4);
  GpiSetColor(c.hps, kInk);
  RECTL hole{1, 1, 3, 3};  // exclusive at right and top: pels 1..2
  EXPECT_NE(GpiExcludeClipRectangle(c.hps, &hole), RGN_ERROR);
  // The excluded pels x 1..2, y 1..2 stay white, and the rest of the 6 by 4 box is painted.
  c.box(DRO_FILL, {0, 0}, {5, 3});
  EXPECT_EQ(c.picture(kInk),
            "######\n"
            "#..###\n"
            "#..###\n"
            "######\n");
  Canvas d(6, 4);
  GpiSetColor(d.hps, kInk);
  RECTL keep{2, 0, 5, 2};
  GpiIntersectClipRectangle(d.hps, &keep);
  // Intersecting keeps x 2..4, y 0..1, and excluding the hole then removes pel (2,1), so row y 1
  // keeps only x 3..4.
  GpiExcludeClipRectangle(d.hps, &hole);
  d.box(DRO_FILL, {0, 0}, {5, 3});
  EXPECT_EQ(d.picture(kInk),
            "......\n"
            "......\n"
            "...##.\n"
            "..###.\n");
  RECTL box{};
  // The clip is no longer one rectangle, so it is complex, and its bounding box is the kept
  // rectangle.
  EXPECT_EQ(GpiQueryClipBox(d.hps, &box), RGN_COMPLEX);
  EXPECT_EQ(box.xLeft, 2);
  EXPECT_EQ(box.xRight, 5);
  EXPECT_EQ(box.yTop, 2);
  // Dropping the clip region paints everything again.
  HRGN old = NULLHANDLE;
  // Passing NULLHANDLE drops the clip and hands the old region back to the caller, who must
  // destroy it.
  GpiSetClipRegion(d.hps, NULLHANDLE, &old);
  EXPECT_NE(old, NULLHANDLE);
  EXPECT_TRUE(GpiDestroyRegion(d.hps, old));
  d.box(DRO_FILL, {0, 0}, {5, 3});
  // With no clip, all 6*4 = 24 pels are painted.
  EXPECT_EQ(std::count(d.pels.begin(), d.pels.end(), kInk), 24);
}

TEST(Regions, CombineAndQuery) {
  RECTL a{0, 0, 4, 4}, b{2, 2, 6, 6};
  // The rectangles are exclusive at right and top, so a covers x,y 0..3 and b covers 2..5,
  // overlapping in 4 pels.
  HRGN ra = GpiCreateRegion(NULLHANDLE, 1, &a), rb = GpiCreateRegion(NULLHANDLE, 1, &b);
  HRGN d = GpiCreateRegion(NULLHANDLE, 0, nullptr);
  struct Case {
    LONG mode;
    LONG complexity;
    POINTL in, out;
  } cases[] = {
      {CRGN_OR, RGN_COMPLEX, {5, 5}, {5, 0}},
      {CRGN_AND, RGN_RECT, {3, 3}, {1, 1}},
      {CRGN_DIFF, RGN_COMPLEX, {1, 1}, {3, 3}},
      {CRGN_XOR, RGN_COMPLEX, {5, 5}, {3, 3}},
  };
  for (auto& k : cases) {
    EXPECT_EQ(GpiCombineRegion(NULLHANDLE, d, ra, rb, k.mode), k.complexity) << k.mode;
    EXPECT_EQ(GpiPtInRegion(NULLHANDLE, d, &k.in), PRGN_INSIDE) << k.mode;
    EXPECT_EQ(GpiPtInRegion(NULLHANDLE, d, &k.out), PRGN_OUTSIDE) << k.mode;
  }
  GpiCombineRegion(NULLHANDLE, d, ra, rb, CRGN_OR);
  RECTL bound{};
  GpiQueryRegionBox(NULLHANDLE, d, &bound);
  EXPECT_EQ(bound.xLeft, 0);
  EXPECT_EQ(bound.yTop, 6);
  // The union's rectangles cover 16 + 16 - 4 pels without overlap.
  RGNRECT ctl{1, 16, 0, RECTDIR_LFRT_TOPBOT};
  RECTL rects[16];
  ASSERT_TRUE(GpiQueryRegionRects(NULLHANDLE, d, nullptr, &ctl, rects));
  LONG area = 0;
  for (ULONG i = 0; i < ctl.crcReturned; ++i) area += (rects[i].xRight - rects[i].xLeft) * (rects[i].yTop - rects[i].yBottom);
  // The rectangles must not overlap, so their areas add up to exactly 16 + 16 - 4 = 28.
  EXPECT_EQ(area, 28);
  // 12345 is not a region handle, so the combine fails.
  EXPECT_EQ(GpiCombineRegion(NULLHANDLE, d, ra, 12345, CRGN_OR), RGN_ERROR);
  for (HRGN h : {ra, rb, d}) EXPECT_TRUE(GpiDestroyRegion(NULLHANDLE, h));
  EXPECT_FALSE(GpiDestroyRegion(NULLHANDLE, ra));
}

}  // namespace

namespace {

TEST(Draw, RoundedBoxCutsItsCornersSymmetrically) {
  Canvas f(9, 7);
  GpiSetColor(f.hps, kInk);
  POINTL a{0, 0}, b{8, 6};
  GpiMove(f.hps, &a);
  // The two rounding values equal the box's width and height less one, and the expected fill cuts
  // every corner the same way, mirrored left to right and top to bottom.
  EXPECT_EQ(GpiBox(f.hps, DRO_FILL, &b, 8, 6), GPI_OK);
  EXPECT_EQ(f.picture(kInk),
            "..#####..\n"
            ".#######.\n"
            "#########\n"
            "#########\n"
            "#########\n"
            ".#######.\n"
            "..#####..\n");
  Canvas o(9, 7);
  GpiSetColor(o.hps, kInk);
  GpiMove(o.hps, &a);
  // The outline traces the same rounded edge, one pel wide, and leaves the inside white.
  GpiBox(o.hps, DRO_OUTLINE, &b, 8, 6);
  EXPECT_EQ(o.picture(kInk),
            "..#####..\n"
            ".#.....#.\n"
            "#.......#\n"
            "#.......#\n"
            "#.......#\n"
            ".#.....#.\n"
            "..#####..\n");
}

}  // namespace
