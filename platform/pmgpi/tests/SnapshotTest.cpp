// Snapshots written as PNG (read back with libpng: top row first), and
// bitmaps loaded from the program's resources.
#include <png.h>

#include <cstdio>

#include "GpiTest.h"
#include "PictureFiles.h"
#include "doscalls.h"
#include "os2module.h"
#include "os2test.h"

namespace {

// A 4 x 2 bitmap, 8 bits per pel, in a bitmap array as resource files have it.
const picfiles::Bytes kBitmapFile = [] {
  using namespace picfiles;
  // Every index is black except 1 and 2, so each pel read back shows which index was stored.
  std::vector<uint32_t> palette(256, 0);
  palette[1] = 0x11AA22;
  palette[2] = 0x3344CC;
  // Every pel uses index 1 except (0,1), the top-left of a two-row image because y grows upward.
  Image im = MakeImage(4, 2, 8, palette, [](uint32_t x, uint32_t y) { return x == 0 && y == 1 ? 2u : 1u; });
  return Array({im}, 40);
}();

}  // namespace

// Registers the bitmap array as bitmap resource 3; the zero entry ends the table.
OS2_MODULE_RESOURCES = {{RT_BITMAP, 3, static_cast<ULONG>(kBitmapFile.size()), kBitmapFile.data()},
                        {0, 0, 0, nullptr}};

namespace {

// Holds each row as 3 bytes per pel, in RGB order.
struct Png {
  png_uint_32 cx = 0, cy = 0;
  std::vector<std::vector<png_byte>> rows;
};

// Returns false if the file won't open, on any libpng error, or when the image is not 8-bit RGB;
// all failures after setup longjmp to the same cleanup, which frees the read structures and closes
// the file.
bool ReadPng(const std::string& path, Png& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  out.cx = png_get_image_width(png, info);
  out.cy = png_get_image_height(png, info);
  // Only 8-bit RGB is accepted, so each row is exactly cx*3 bytes.
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8) longjmp(png_jmpbuf(png), 1);
  out.rows.assign(out.cy, std::vector<png_byte>(out.cx * 3));
  for (auto& r : out.rows) png_read_row(png, r.data(), nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

TEST(Snapshot, PngHasTheTopRowFirst) {
  os2test::TempRoot root;
  gpitest::Canvas c(3, 2, 0xFFFFFF);
  // In the canvas y grows upward, so y 1 is the top row of a two-row image.
  c.set(0, 1, 0xFF0000);  // top left
  c.set(2, 0, 0x0000FF);  // bottom right
  std::string path = root.dir() + "/snap.png";
  ASSERT_TRUE(GpiLayerWritePng(&c.surface, path.c_str()));
  Png p;
  ASSERT_TRUE(ReadPng(path, p));
  EXPECT_EQ(p.cx, 3u);
  EXPECT_EQ(p.cy, 2u);
  // PNG row 0 is the top row, so its first three bytes are the top-left red pel.
  EXPECT_EQ(p.rows[0][0], 0xFF);
  EXPECT_EQ(p.rows[0][1], 0x00);
  // In bottom row 1, pel 2 starts at byte 2*3 = 6, so byte 8 is its blue channel.
  EXPECT_EQ(p.rows[1][8], 0xFF);
  EXPECT_EQ(p.rows[1][6], 0x00);
  // A path in a folder that does not exist fails, and so does an empty surface.
  EXPECT_FALSE(GpiLayerWritePng(&c.surface, (root.dir() + "/no/such/folder/x.png").c_str()));
  GPISURFACE empty{};
  EXPECT_FALSE(GpiLayerWritePng(&empty, path.c_str()));
}

TEST(Snapshot, BitmapFromResourcesAtItsOwnOrAGivenSize) {
  HDC hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
  SIZEL page{0, 0};
  HPS hps = GpiCreatePS(0, hdc, &page, PU_PELS | GPIA_ASSOC);
  // Width and height 0 load the bitmap at its own 4 by 2 size.
  HBITMAP hbm = GpiLoadBitmap(hps, NULLHANDLE, 3, 0, 0);
  ASSERT_NE(hbm, NULLHANDLE);
  BITMAPINFOHEADER h{};
  GpiQueryBitmapParameters(hbm, &h);
  EXPECT_EQ(h.cx, 4);
  EXPECT_EQ(h.cy, 2);
  EXPECT_EQ(h.cBitCount, 8);
  GpiSetBitmap(hps, hbm);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  POINTL tl{0, 1}, br{3, 0};
  // After LCOLF_RGB, queries answer RGB; top-left (0,1) holds index 2.
  EXPECT_EQ(GpiQueryPel(hps, &tl), 0x3344CC);
  EXPECT_EQ(GpiQueryPel(hps, &br), 0x11AA22);
  GpiSetBitmap(hps, NULLHANDLE);
  GpiDeleteBitmap(hbm);
  // Asking for 8 by 4 scales the bitmap by 2 in each direction.
  HBITMAP big = GpiLoadBitmap(hps, NULLHANDLE, 3, 8, 4);
  GpiQueryBitmapParameters(big, &h);
  EXPECT_EQ(h.cx, 8);
  EXPECT_EQ(h.cy, 4);
  GpiSetBitmap(hps, big);
  POINTL tl2{1, 3};
  // Pel (1,3) falls in the scaled copy of source pel (0,1), so it keeps that pel's colour.
  EXPECT_EQ(GpiQueryPel(hps, &tl2), 0x3344CC);
  GpiSetBitmap(hps, NULLHANDLE);
  GpiDeleteBitmap(big);
  // Resource 4 is not in the table, so no bitmap is loaded.
  EXPECT_EQ(GpiLoadBitmap(hps, NULLHANDLE, 4, 0, 0), NULLHANDLE);
  GpiDestroyPS(hps);
  DevCloseDC(hdc);
}

}  // namespace
