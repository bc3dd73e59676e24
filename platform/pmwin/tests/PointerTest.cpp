// Pointers: the system set, drawing through the AND/XOR mask in each mode,
// pointers made from bitmaps and loaded from this program's resources.
#include <gtest/gtest.h>

#include "GpiTest.h"
#include "PictureFiles.h"
#include "doscalls.h"
#include "os2module.h"
#include "pmwin.h"

using gpitest::Canvas;

namespace {

// A 32 x 32 colour pointer, 16 colours, 12-byte headers, hot spot (4, 30):
// a red square in the middle, transparent around it, and one pel that
// inverts the screen.
const picfiles::Bytes kPointerFile = [] {
  using namespace picfiles;
  Image mask = MakeImage(32, 64, 1, {0x000000, 0xFFFFFF}, [](uint32_t x, uint32_t y) {
    if (y >= 32) return (x >= 8 && x < 24 && y - 32 >= 8 && y - 32 < 24) ? 0u : 1u;  // AND
    return (x == 2 && y == 2) ? 1u : 0u;                                              // XOR
  });
  std::vector<uint32_t> pal(16, 0);
  pal[9] = 0xFF0000;
  Image color = MakeImage(32, 32, 4, pal, [](uint32_t, uint32_t) { return 9u; });
  Bytes b;
  PutColorPointer(b, BFT_COLORPOINTER, mask, color, 12, 4, 30);
  return b;
}();

}  // namespace

OS2_MODULE_RESOURCES = {{RT_POINTER, 7, static_cast<ULONG>(kPointerFile.size()), kPointerFile.data()},
                        {0, 0, 0, nullptr}};

namespace {

constexpr ULONG kScreen = 0x406080;

TEST(Pointer, SystemSetIsDrawnPicturesOf32By32) {
  const LONG ids[] = {SPTR_ARROW, SPTR_TEXT, SPTR_WAIT, SPTR_SIZE, SPTR_MOVE, SPTR_SIZENWSE, SPTR_SIZENESW,
                      SPTR_SIZEWE, SPTR_SIZENS, SPTR_APPICON, SPTR_ICONINFORMATION, SPTR_ICONQUESTION,
                      SPTR_ICONERROR, SPTR_ICONWARNING, SPTR_ILLEGAL, SPTR_FILE, SPTR_FOLDER, SPTR_MULTFILE,
                      SPTR_PROGRAM};
  std::vector<std::vector<ULONG>> seen;
  for (LONG id : ids) {
    HPOINTER h = WinQuerySysPointer(HWND_DESKTOP, id, FALSE);
    ASSERT_NE(h, NULLHANDLE) << id;
    EXPECT_EQ(WinQuerySysPointer(HWND_DESKTOP, id, FALSE), h);
    POINTERINFO pi{};
    ASSERT_TRUE(WinQueryPointerInfo(h, &pi));
    EXPECT_EQ(pi.fPointer != 0, id < SPTR_APPICON) << id;
    BITMAPINFOHEADER color{}, mask{};
    ASSERT_TRUE(GpiQueryBitmapParameters(pi.hbmColor, &color));
    ASSERT_TRUE(GpiQueryBitmapParameters(pi.hbmPointer, &mask));
    EXPECT_EQ(color.cx, 32);
    EXPECT_EQ(color.cy, 32);
    EXPECT_EQ(mask.cy, 64);
    EXPECT_EQ(mask.cBitCount, 1);
    // Each is a picture of its own: something drawn, the screen showing
    // around it, and no two alike.
    Canvas c(32, 32, kScreen);
    ASSERT_TRUE(WinDrawPointer(c.hps, 0, 0, h, DP_NORMAL));
    long drawn = 32 * 32 - std::count(c.pels.begin(), c.pels.end(), kScreen);
    EXPECT_GT(drawn, 40) << id;
    EXPECT_LT(drawn, 32 * 32) << id;
    for (const auto& other : seen) EXPECT_NE(other, c.pels) << id;
    seen.push_back(c.pels);
    EXPECT_FALSE(WinDestroyPointer(h));
  }
  EXPECT_EQ(WinQuerySysPointer(HWND_DESKTOP, 15, FALSE), NULLHANDLE);
  POINTERINFO arrow{};
  WinQueryPointerInfo(WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE), &arrow);
  EXPECT_EQ(arrow.xHotspot, 1);
  EXPECT_EQ(arrow.yHotspot, 30);
}

TEST(Pointer, LoadedFromResourceDrawsThroughItsMaskInEachMode) {
  // The layout the platform's tools write: such a pointer has 874 bytes.
  EXPECT_EQ(kPointerFile.size(), 874u);
  HPOINTER h = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, 7);
  ASSERT_NE(h, NULLHANDLE);
  POINTERINFO pi{};
  ASSERT_TRUE(WinQueryPointerInfo(h, &pi));
  EXPECT_TRUE(pi.fPointer);
  EXPECT_EQ(pi.xHotspot, 4);
  EXPECT_EQ(pi.yHotspot, 30);
  BITMAPINFOHEADER color{};
  GpiQueryBitmapParameters(pi.hbmColor, &color);
  EXPECT_EQ(color.cBitCount, 4);

  Canvas n(40, 40, kScreen);
  ASSERT_TRUE(WinDrawPointer(n.hps, 3, 5, h, DP_NORMAL));
  EXPECT_EQ(n.at(3 + 8, 5 + 8), 0xFF0000u);      // the square: the colour picture
  EXPECT_EQ(n.at(3 + 23, 5 + 23), 0xFF0000u);
  EXPECT_EQ(n.at(3 + 24, 5 + 23), kScreen);      // outside it: the screen
  EXPECT_EQ(n.at(3 + 2, 5 + 2), ~kScreen & 0xFFFFFF);  // AND 1, XOR 1: inverted
  EXPECT_EQ(n.at(2, 5), kScreen);                // nothing left of the pointer

  Canvas inv(40, 40, kScreen);
  WinDrawPointer(inv.hps, 3, 5, h, DP_INVERTED);
  EXPECT_EQ(inv.at(3 + 8, 5 + 8), 0x00FFFFu);
  EXPECT_EQ(inv.at(3 + 24, 5 + 23), kScreen);

  Canvas half(40, 40, kScreen);
  WinDrawPointer(half.hps, 3, 5, h, DP_HALFTONED);
  EXPECT_EQ(half.at(3 + 10, 5 + 10), 0xFF0000u);  // every other pel of the picture
  EXPECT_EQ(half.at(3 + 11, 5 + 10), kScreen);
  EXPECT_EQ(half.at(3 + 25, 5 + 25), kScreen);

  EXPECT_TRUE(WinDestroyPointer(h));
  EXPECT_FALSE(WinQueryPointerInfo(h, &pi));
  EXPECT_EQ(WinLoadPointer(HWND_DESKTOP, NULLHANDLE, 8), NULLHANDLE);
}

TEST(Pointer, MonochromeFromBitmapsAndThePointerShown) {
  // 2 x 2, mask 2 x 4: AND row 3 = 0 0, row 2 = 1 1; XOR row 1 = 1 0, row 0 = 1 0.
  BYTE rows[] = {0x80, 0, 0, 0, 0x80, 0, 0, 0, 0xC0, 0, 0, 0, 0x00, 0, 0, 0};
  struct {
    BITMAPINFOHEADER2 h;
    RGB2 t[2];
  } info{};
  info.h.cbFix = sizeof info.h;
  info.h.cx = 2;
  info.h.cy = 4;
  info.h.cPlanes = 1;
  info.h.cBitCount = 1;
  info.t[1] = RGB2{0xFF, 0xFF, 0xFF, 0};
  HBITMAP mask = GpiCreateBitmap(NULLHANDLE, &info.h, CBM_INIT, rows, reinterpret_cast<PBITMAPINFO2>(&info));
  ASSERT_NE(mask, NULLHANDLE);
  HPOINTER h = WinCreatePointer(HWND_DESKTOP, mask, TRUE, 0, 1);
  ASSERT_NE(h, NULLHANDLE);
  Canvas c(2, 2, kScreen);
  WinDrawPointer(c.hps, 0, 0, h, DP_NORMAL);
  EXPECT_EQ(c.at(0, 0), ~kScreen & 0xFFFFFF);  // AND 1 XOR 1
  EXPECT_EQ(c.at(1, 0), kScreen);              // AND 1 XOR 0
  EXPECT_EQ(c.at(0, 1), 0xFFFFFFu);            // AND 0 XOR 1: white
  EXPECT_EQ(c.at(1, 1), 0x000000u);            // AND 0 XOR 0: black

  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
  EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, h));
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), h);
  EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, NULLHANDLE));
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), NULLHANDLE);
  EXPECT_FALSE(WinSetPointer(HWND_DESKTOP, 0x1234));
  EXPECT_TRUE(WinDestroyPointer(h));
  EXPECT_TRUE(GpiDeleteBitmap(mask));  // the caller's bitmap stays the caller's
  // A copy of a system pointer is the caller's to destroy.
  HPOINTER copy = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, TRUE);
  EXPECT_NE(copy, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
  EXPECT_TRUE(WinDestroyPointer(copy));
}

}  // namespace
