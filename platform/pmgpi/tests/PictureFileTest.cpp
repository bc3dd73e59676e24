// The picture-file reader: both info headers, each depth with its colour
// table, bitmap arrays, colour pointers; truncated and forged files fail
// cleanly (run under the sanitizers, an over-read shows).
#include <cstring>

#include "BitmapFile.h"
#include "GpiTest.h"
#include "PictureFiles.h"

using namespace picfiles;
using pmgpi::PictureEntry;
using pmgpi::ReadPictureFile;
using pmgpi::ReadResult;

namespace {

// Index pattern with every colour of a small table somewhere.
uint32_t Pattern(uint32_t x, uint32_t y) { return (x + 2 * y) % 4; }
// These four colours are the ones the index patterns below use.
const std::vector<uint32_t> kPalette4 = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

// Builds a table of 2^bits entries: the first four are the fixed colours and the rest are grey;
// e.g. 4 bits gives 16 entries, of which indices 0..3 carry colours, and 1 bit gives exactly black
// and red.
std::vector<uint32_t> Palette(uint16_t bits) {
  std::vector<uint32_t> p(1u << bits, 0x777777);
  for (size_t i = 0; i < kPalette4.size() && i < p.size(); ++i) p[i] = kPalette4[i];
  if (bits == 1) p = {0x000000, 0xFF0000};
  return p;
}

TEST(PictureFile, EachHeaderSizeAndDepth) {
  // Header sizes from 12 to 64 bytes, each paired with every depth the reader must accept.
  for (uint32_t cbFix : {12u, 16u, 40u, 64u})
    for (uint16_t bits : {1, 4, 8, 24}) {
      // A 24-bit image stores RGB directly from x and y; the others store a palette index, limited
      // to 0..1 for 1 bit.
      Image im = bits == 24 ? MakeImage(5, 3, 24, {}, [](uint32_t x, uint32_t y) { return x * 0x010203 + y * 0x300000; })
                            : MakeImage(5, 3, bits, Palette(bits), [&](uint32_t x, uint32_t y) { return Pattern(x, y) % (bits == 1 ? 2 : 4); });
      Bytes file = Single(BFT_BMAP, im, cbFix);
      std::vector<PictureEntry> e;
      ASSERT_EQ(ReadPictureFile(file.data(), file.size(), e), ReadResult::Ok) << cbFix << "/" << bits;
      ASSERT_EQ(e.size(), 1u);
      EXPECT_EQ(e[0].image.cx, 5u);
      EXPECT_EQ(e[0].image.cy, 3u);
      EXPECT_EQ(e[0].image.bitCount, bits);
      for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 5; ++x) {
          // The expected colour is derived the same way; e.g. 4 bits at (1,1) gives Pattern 3, so
          // Palette(4)[3] is 0x0000FF.
          uint32_t want = bits == 24 ? x * 0x010203 + y * 0x300000 : Palette(bits)[Pattern(x, y) % (bits == 1 ? 2 : 4)];
          ASSERT_EQ(e[0].image.pels[y * 5 + x], want) << cbFix << "/" << bits << " at " << x << "," << y;
        }
    }
}

TEST(PictureFile, ColourPointerWithMaskAndHotSpot) {
  // The mask is twice as tall as the colour image and holds two halves; here index 1 (white) is
  // set where y >= 8 and x >= 4.
  Image mask = MakeImage(8, 16, 1, {0x000000, 0xFFFFFF}, [](uint32_t x, uint32_t y) { return y >= 8 && x >= 4 ? 1u : 0u; });
  Image color = MakeImage(8, 8, 4, Palette(4), [](uint32_t x, uint32_t) { return x % 4; });
  for (uint32_t cbFix : {12u, 64u}) {
    Bytes file;
    // Builds a colour pointer from the mask and colour images with hot spot (3,7).
    PutColorPointer(file, BFT_COLORPOINTER, mask, color, cbFix, 3, 7);
    std::vector<PictureEntry> e;
    ASSERT_EQ(ReadPictureFile(file.data(), file.size(), e), ReadResult::Ok);
    EXPECT_EQ(e[0].type, BFT_COLORPOINTER);
    EXPECT_EQ(e[0].xHotspot, 3);
    EXPECT_EQ(e[0].yHotspot, 7);
    EXPECT_EQ(e[0].image.cy, 16u);
    // Pel (5,9) lies in the upper half with x >= 4, so it reads as white.
    EXPECT_EQ(e[0].image.pels[9 * 8 + 5], 0xFFFFFFu);  // AND half (top): transparent on the right
    // Colour pel 2 has index 2 % 4 = 2, which is green in kPalette4.
    EXPECT_EQ(e[0].color.pels[2], 0x00FF00u);

    // Through the public call: two bitmaps of the right sizes.
    GPIPICTURE pic{};
    ASSERT_EQ(GpiLayerLoadPicture(NULLHANDLE, file.data(), static_cast<ULONG>(file.size()), 0, 0, &pic), NO_ERROR);
    BITMAPINFOHEADER m{}, c{};
    ASSERT_TRUE(GpiQueryBitmapParameters(pic.hbmMask, &m));
    ASSERT_TRUE(GpiQueryBitmapParameters(pic.hbmColor, &c));
    // The mask bitmap keeps its doubled height and its depth of 1 bit; the colour bitmap is 8 tall
    // at 4 bits.
    EXPECT_EQ(m.cy, 16);
    EXPECT_EQ(m.cBitCount, 1);
    EXPECT_EQ(c.cy, 8);
    EXPECT_EQ(c.cBitCount, 4);
    // The caller owns both bitmaps the load returns.
    GpiDeleteBitmap(pic.hbmMask);
    GpiDeleteBitmap(pic.hbmColor);
  }
}

TEST(PictureFile, BitmapArrayPicksTheWantedSize) {
  Image small = MakeImage(16, 16, 8, Palette(8), [](uint32_t, uint32_t) { return 1u; });
  Image large = MakeImage(32, 32, 8, Palette(8), [](uint32_t, uint32_t) { return 2u; });
  Bytes file = Array({small, large}, 40);
  std::vector<PictureEntry> e;
  ASSERT_EQ(ReadPictureFile(file.data(), file.size(), e), ReadResult::Ok);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[1].cxDisplay, 1024);
  GPIPICTURE pic{};
  // Asking for 32 by 32 must pick the larger element of the array.
  ASSERT_EQ(GpiLayerLoadPicture(NULLHANDLE, file.data(), static_cast<ULONG>(file.size()), 32, 32, &pic), NO_ERROR);
  BITMAPINFOHEADER h{};
  GpiQueryBitmapParameters(pic.hbmColor, &h);
  EXPECT_EQ(h.cx, 32);
  // A plain bitmap has no mask half, so no mask bitmap is made.
  EXPECT_EQ(pic.hbmMask, NULLHANDLE);
  GpiDeleteBitmap(pic.hbmColor);
  // An element pointing back at itself is refused, not followed for ever.
  Bytes loop = file;
  size_t second = 0;
  // The scan starts at offset 1 to skip the first header and finds the second array header by its
  // type bytes.
  for (size_t i = 1; i + 1 < loop.size(); ++i)
    if (loop[i] == 'B' && loop[i + 1] == 'A') {
      second = i;
      break;
    }
  ASSERT_NE(second, 0u);
  // Offset 6 of each array header holds the next element's offset; pointing the first at the
  // second and the second at itself makes a loop.
  Patch32(loop, 6, static_cast<uint32_t>(second));
  Patch32(loop, second + 6, static_cast<uint32_t>(second));
  EXPECT_EQ(ReadPictureFile(loop.data(), loop.size(), e), ReadResult::InvalidData);
}

TEST(PictureFile, TruncatedAndForgedFilesFail) {
  Image im = MakeImage(7, 5, 8, Palette(8), [](uint32_t x, uint32_t y) { return x ^ y; });
  Bytes good = Single(BFT_BMAP, im, 40);
  std::vector<PictureEntry> e;
  // Every truncation: an error, never a read past the end (each shorter
  // copy lives in its own allocation, so the sanitizer sees an over-read).
  for (size_t n = 0; n < good.size(); ++n) {
    Bytes cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(n));
    EXPECT_NE(ReadPictureFile(cut.data(), cut.size(), e), ReadResult::Ok) << n;
  }
  // Each forgery overwrites width bytes at offset at with value, low byte first, and names the
  // result the reader must give.
  struct Forgery {
    const char* what;
    size_t at;
    uint32_t value;
    int width;
    ReadResult expect;
  } forged[] = {
      {"unknown type", 0, 0x5858, 2, ReadResult::BadFormat},
      {"odd header size", 14, 13, 4, ReadResult::BadFormat},
      {"header size past 64", 14, 65, 4, ReadResult::BadFormat},
      {"two planes", 26, 2, 2, ReadResult::BadFormat},
      {"16 bits per pel", 28, 16, 2, ReadResult::BadFormat},
      {"compressed", 30, 1, 4, ReadResult::BadFormat},
      {"huge width", 18, 0x7FFFFFFF, 4, ReadResult::InvalidData},
      {"zero height", 22, 0, 4, ReadResult::InvalidData},
      {"bits past the end", 10, 0xFFFFFFF0, 4, ReadResult::InvalidData},
      {"taller than its bits", 22, 6, 4, ReadResult::InvalidData},
  };
  for (const auto& f : forged) {
    Bytes b = good;
    for (int i = 0; i < f.width; ++i) b[f.at + i] = static_cast<BYTE>(f.value >> (8 * i));
    EXPECT_EQ(ReadPictureFile(b.data(), b.size(), e), f.expect) << f.what;
  }
  // A pointer whose mask is not 1 bit, or whose colour picture does not
  // match the mask's size.
  Bytes notMask = Single(BFT_POINTER, im, 40);
  EXPECT_EQ(ReadPictureFile(notMask.data(), notMask.size(), e), ReadResult::InvalidData);
  Image mask = MakeImage(8, 16, 1, {0, 0xFFFFFF}, [](uint32_t, uint32_t) { return 0u; });
  Image wrong = MakeImage(8, 7, 8, Palette(8), [](uint32_t, uint32_t) { return 0u; });
  Bytes cp;
  // A 16-tall mask needs an 8-tall colour image; 7 tall is a mismatch.
  PutColorPointer(cp, BFT_COLORPOINTER, mask, wrong, 40, 0, 0);
  EXPECT_EQ(ReadPictureFile(cp.data(), cp.size(), e), ReadResult::InvalidData);
  GPIPICTURE pic{};
  // The public call reports the same failure as ERROR_INVALID_DATA.
  EXPECT_EQ(GpiLayerLoadPicture(NULLHANDLE, cp.data(), static_cast<ULONG>(cp.size()), 0, 0, &pic), ERROR_INVALID_DATA);
  BYTE text[] = "just some text";
  // Bytes that are not a picture file at all give ERROR_BAD_FORMAT instead.
  EXPECT_EQ(GpiLayerLoadPicture(NULLHANDLE, text, sizeof text, 0, 0, &pic), ERROR_BAD_FORMAT);
}

}  // namespace
