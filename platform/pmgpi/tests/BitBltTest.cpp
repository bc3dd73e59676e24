// Block transfer: the named raster operations on known pels, the rest of
// the 256 by their bit rule, memory PSs with bitmaps, masked pictures.
#include "GpiTest.h"

using gpitest::Canvas;

namespace {

// A memory PS with a bitmap of cx x cy pels selected, taking RGB colours.
struct Memory {
  HDC hdc = NULLHANDLE;
  HPS hps = NULLHANDLE;
  HBITMAP hbm = NULLHANDLE;
  Memory(LONG cx, LONG cy, ULONG fill) {
    hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
    SIZEL page{0, 0};
    hps = GpiCreatePS(0, hdc, &page, PU_PELS | GPIA_ASSOC);
    BITMAPINFOHEADER2 h{};
    h.cbFix = sizeof h;
    h.cx = static_cast<ULONG>(cx);
    h.cy = static_cast<ULONG>(cy);
    h.cPlanes = 1;
    h.cBitCount = 24;
    hbm = GpiCreateBitmap(hps, &h, 0, nullptr, nullptr);
    GpiSetBitmap(hps, hbm);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    GpiSetColor(hps, static_cast<LONG>(fill));
    POINTL a{0, 0}, b{cx - 1, cy - 1};
    GpiMove(hps, &a);
    GpiBox(hps, DRO_FILL, &b, 0, 0);
  }
  ~Memory() {
    GpiSetBitmap(hps, NULLHANDLE);
    GpiDeleteBitmap(hbm);
    GpiDestroyPS(hps);
    DevCloseDC(hdc);
  }
  ULONG at(LONG x, LONG y) {
    POINTL p{x, y};
    return static_cast<ULONG>(GpiQueryPel(hps, &p));
  }
  void set(LONG x, LONG y, ULONG v) {
    GpiSetColor(hps, static_cast<LONG>(v));
    POINTL p{x, y};
    GpiSetPel(hps, &p);
  }
};

TEST(BitBlt, NamedRasterOperationsOnKnownPels) {
  constexpr ULONG kSrc = 0xF0CC0F, kDst = 0x3C5AA5;
  struct Case {
    LONG rop;
    ULONG expect;
  } cases[] = {
      {ROP_SRCCOPY, kSrc},          {ROP_SRCAND, kSrc & kDst},           {ROP_SRCPAINT, kSrc | kDst},
      {ROP_SRCINVERT, kSrc ^ kDst}, {ROP_NOTSRCCOPY, ~kSrc & 0xFFFFFF},  {ROP_DSTINVERT, ~kDst & 0xFFFFFF},
      {ROP_ZERO, 0},                {ROP_ONE, 0xFFFFFF},                 {ROP_SRCERASE, kSrc & ~kDst & 0xFFFFFF},
      {ROP_PATCOPY, 0x00FF00},      {ROP_PATINVERT, 0x00FF00 ^ kDst},    {ROP_MERGECOPY, 0x00FF00 & kSrc},
      {0x96, 0x00FF00 ^ kSrc ^ kDst}, {0xE2, (0x00FF00 & kSrc) | (kDst & ~kSrc & 0xFFFFFF)},  // S chooses P or D
  };
  for (const auto& k : cases) {
    Memory src(4, 4, kSrc);
    Canvas dst(6, 6, kDst);
    GpiSetColor(dst.hps, 0x00FF00);  // the pattern
    POINTL pts[] = {{1, 1}, {3, 3}, {0, 0}};  // target exclusive at right and top
    EXPECT_EQ(GpiBitBlt(dst.hps, src.hps, 3, pts, k.rop, BBO_IGNORE), GPI_OK);
    EXPECT_EQ(dst.at(1, 1), k.expect) << std::hex << k.rop;
    EXPECT_EQ(dst.at(2, 2), k.expect) << std::hex << k.rop;
    EXPECT_EQ(dst.at(3, 3), kDst) << std::hex << k.rop;
    EXPECT_EQ(dst.at(0, 0), kDst) << std::hex << k.rop;
  }
}

TEST(BitBlt, EveryRopCodeFollowsItsTruthTable) {
  // With all-ones and all-zeros pels each of P, S and D, the result is bit i
  // of the code for i = P<<2 | S<<1 | D.
  for (LONG rop = 0; rop < 256; ++rop)
    for (int i = 0; i < 8; ++i) {
      ULONG p = (i & 4) ? 0xFFFFFF : 0, s = (i & 2) ? 0xFFFFFF : 0, d = (i & 1) ? 0xFFFFFF : 0;
      Memory src(1, 1, s);
      Canvas dst(1, 1, d);
      GpiSetColor(dst.hps, static_cast<LONG>(p));
      POINTL pts[] = {{0, 0}, {1, 1}, {0, 0}};
      GpiBitBlt(dst.hps, src.hps, 3, pts, rop, BBO_IGNORE);
      ASSERT_EQ(dst.at(0, 0), ((rop >> i) & 1) ? 0xFFFFFFu : 0u) << "rop " << rop << " case " << i;
    }
}

TEST(BitBlt, SourcePositionClippingAndStretch) {
  Memory src(4, 2, 0);
  src.set(0, 0, 0x111111);
  src.set(3, 1, 0x222222);
  Canvas dst(8, 4, 0xFFFFFF);
  // Source (3,1) lands on target (5,2); the part past the source's right
  // edge is left alone.
  POINTL pts[] = {{2, 1}, {7, 3}, {0, 0}};
  GpiBitBlt(dst.hps, src.hps, 3, pts, ROP_SRCCOPY, BBO_IGNORE);
  EXPECT_EQ(dst.at(2, 1), 0x111111u);
  EXPECT_EQ(dst.at(5, 2), 0x222222u);
  EXPECT_EQ(dst.at(6, 1), 0xFFFFFFu);
  // Doubled in both directions.
  Canvas big(8, 4, 0xFFFFFF);
  POINTL st[] = {{0, 0}, {8, 4}, {0, 0}, {4, 2}};
  GpiBitBlt(big.hps, src.hps, 4, st, ROP_SRCCOPY, BBO_IGNORE);
  EXPECT_EQ(big.at(0, 0), 0x111111u);
  EXPECT_EQ(big.at(1, 1), 0x111111u);
  EXPECT_EQ(big.at(2, 0), 0u);
  EXPECT_EQ(big.at(6, 2), 0x222222u);
  EXPECT_EQ(big.at(7, 3), 0x222222u);
  // A source operation without a source PS fails; a pattern one needs none.
  EXPECT_EQ(GpiBitBlt(dst.hps, NULLHANDLE, 3, pts, ROP_SRCCOPY, 0), GPI_ERROR);
  EXPECT_EQ(GpiBitBlt(dst.hps, NULLHANDLE, 2, pts, ROP_DSTINVERT, 0), GPI_OK);
  EXPECT_EQ(dst.at(2, 1), ~0x111111u & 0xFFFFFF);
}

TEST(BitBlt, OverlappingCopyOnOneSurfaceScrolls) {
  Canvas c(5, 1, 0);
  for (LONG x = 0; x < 5; ++x) c.set(x, 0, static_cast<ULONG>(x + 1));
  POINTL pts[] = {{1, 0}, {5, 1}, {0, 0}};
  GpiBitBlt(c.hps, c.hps, 3, pts, ROP_SRCCOPY, 0);
  EXPECT_EQ(c.pels, (std::vector<ULONG>{1, 1, 2, 3, 4}));
}

// A 16 x 16 picture with a magenta background drawn through its mask: the
// mask with AND, then the picture (background made black) with OR.
TEST(BitBlt, MaskedPictureKeepsTheBackgroundUnderTransparentPels) {
  Memory pic(16, 16, 0xFF00FF);
  Memory mask(16, 16, 0x000000);
  pic.set(5, 6, 0x0000FF);
  for (LONG y = 0; y < 16; ++y)
    for (LONG x = 0; x < 16; ++x)
      if (pic.at(x, y) == 0xFF00FF) {
        pic.set(x, y, 0);
        mask.set(x, y, 0xFFFFFF);
      }
  Canvas grey(20, 20, 0x808080);
  POINTL pts[] = {{2, 2}, {18, 18}, {0, 0}, {16, 16}};
  GpiBitBlt(grey.hps, mask.hps, 4, pts, ROP_SRCAND, BBO_IGNORE);
  GpiBitBlt(grey.hps, pic.hps, 4, pts, ROP_SRCPAINT, BBO_IGNORE);
  EXPECT_EQ(grey.at(7, 8), 0x0000FFu);
  EXPECT_EQ(grey.at(2, 2), 0x808080u);
  EXPECT_EQ(grey.at(17, 17), 0x808080u);
}

TEST(Bitmaps, CreateWithColourTableQueryAndSelect) {
  HDC hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
  SIZEL page{0, 0};
  HPS hps = GpiCreatePS(0, hdc, &page, PU_PELS | GPIA_ASSOC);
  // 4 bits per pel, 3 x 2, rows bottom-up padded to 4 bytes.
  struct {
    BITMAPINFOHEADER2 h;
    RGB2 table[16];
  } info{};
  info.h.cbFix = sizeof(BITMAPINFOHEADER2);  // the table follows the whole header
  info.h.cx = 3;
  info.h.cy = 2;
  info.h.cPlanes = 1;
  info.h.cBitCount = 4;
  info.table[1] = RGB2{0x30, 0x20, 0x10, 0};
  info.table[2] = RGB2{0xFF, 0, 0, 0};
  BYTE rows[] = {0x12, 0x00, 0, 0, 0x21, 0x10, 0, 0};
  HBITMAP hbm = GpiCreateBitmap(hps, &info.h, CBM_INIT, rows, reinterpret_cast<PBITMAPINFO2>(&info));
  ASSERT_NE(hbm, NULLHANDLE);
  BITMAPINFOHEADER p{};
  ASSERT_TRUE(GpiQueryBitmapParameters(hbm, &p));
  EXPECT_EQ(p.cx, 3);
  EXPECT_EQ(p.cy, 2);
  EXPECT_EQ(p.cBitCount, 4);
  EXPECT_EQ(GpiSetBitmap(hps, hbm), NULLHANDLE);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  POINTL a{0, 0}, b{1, 0}, c{0, 1}, d{1, 1};
  EXPECT_EQ(GpiQueryPel(hps, &a), 0x102030);
  EXPECT_EQ(GpiQueryPel(hps, &b), 0x0000FF);
  EXPECT_EQ(GpiQueryPel(hps, &c), 0x0000FF);
  EXPECT_EQ(GpiQueryPel(hps, &d), 0x102030);
  // Selected bitmaps are not deleted and not selected a second time.
  EXPECT_FALSE(GpiDeleteBitmap(hbm));
  HDC hdc2 = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
  HPS hps2 = GpiCreatePS(0, hdc2, &page, PU_PELS | GPIA_ASSOC);
  EXPECT_EQ(GpiSetBitmap(hps2, hbm), HBM_ERROR);
  // Rows back as 24 bits.
  struct {
    BITMAPINFOHEADER2 h;
  } q{};
  q.h.cbFix = 16;
  q.h.cPlanes = 1;
  q.h.cBitCount = 24;
  BYTE out[2 * 12] = {};
  EXPECT_EQ(GpiQueryBitmapBits(hps, 0, 2, out, reinterpret_cast<PBITMAPINFO2>(&q)), 2);
  EXPECT_EQ(out[0], 0x30);
  EXPECT_EQ(out[2], 0x10);
  EXPECT_EQ(out[3], 0xFF);
  EXPECT_EQ(GpiSetBitmap(hps, NULLHANDLE), hbm);
  EXPECT_TRUE(GpiDeleteBitmap(hbm));
  // Sizes and depths that cannot be.
  BITMAPINFOHEADER2 bad{};
  bad.cbFix = 16;
  bad.cx = 4;
  bad.cy = 4;
  bad.cPlanes = 1;
  bad.cBitCount = 7;
  EXPECT_EQ(GpiCreateBitmap(hps, &bad, 0, nullptr, nullptr), NULLHANDLE);
  bad.cBitCount = 8;
  bad.cx = 0;
  EXPECT_EQ(GpiCreateBitmap(hps, &bad, 0, nullptr, nullptr), NULLHANDLE);
  GpiDestroyPS(hps2);
  DevCloseDC(hdc2);
  GpiDestroyPS(hps);
  DevCloseDC(hdc);
}

TEST(Bitmaps, RowsSetAndQueriedAsOneBitPerPel) {
  HDC hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
  SIZEL page{0, 0};
  HPS hps = GpiCreatePS(0, hdc, &page, PU_PELS | GPIA_ASSOC);
  BITMAPINFOHEADER2 h{};
  h.cbFix = sizeof h;
  h.cx = 10;
  h.cy = 2;
  h.cPlanes = 1;
  h.cBitCount = 1;
  HBITMAP hbm = GpiCreateBitmap(hps, &h, 0, nullptr, nullptr);
  GpiSetBitmap(hps, hbm);
  struct {
    BITMAPINFOHEADER2 h;
    RGB2 t[2];
  } info{h, {{0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0}}};
  BYTE in[8] = {0xA5, 0x40, 0, 0, 0x01, 0x80, 0, 0};  // 10 pels a row, padded to 4 bytes
  EXPECT_EQ(GpiSetBitmapBits(hps, 0, 2, in, reinterpret_cast<PBITMAPINFO2>(&info)), 2);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  POINTL p0{0, 0}, p1{1, 0}, p9{9, 0}, q8{8, 1};
  EXPECT_EQ(GpiQueryPel(hps, &p0), 0xFFFFFF);
  EXPECT_EQ(GpiQueryPel(hps, &p1), 0x000000);
  EXPECT_EQ(GpiQueryPel(hps, &p9), 0xFFFFFF);
  EXPECT_EQ(GpiQueryPel(hps, &q8), 0xFFFFFF);
  BYTE out[8] = {};
  EXPECT_EQ(GpiQueryBitmapBits(hps, 0, 2, out, reinterpret_cast<PBITMAPINFO2>(&info)), 2);
  EXPECT_EQ(std::vector<BYTE>(out, out + 8), std::vector<BYTE>(in, in + 8));
  // Rows past the bitmap are not moved.
  EXPECT_EQ(GpiSetBitmapBits(hps, 1, 5, in, reinterpret_cast<PBITMAPINFO2>(&info)), 1);
  GpiSetBitmap(hps, NULLHANDLE);
  EXPECT_EQ(GpiSetBitmapBits(hps, 0, 2, in, reinterpret_cast<PBITMAPINFO2>(&info)), GPI_ALTERROR);
  GpiDeleteBitmap(hbm);
  GpiDestroyPS(hps);
  DevCloseDC(hdc);
}

}  // namespace
