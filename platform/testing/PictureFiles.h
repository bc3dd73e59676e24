// Picture files of the platform's formats built in memory for tests.
#ifndef PICTUREFILES_H
#define PICTUREFILES_H

#include <cstdint>
#include <vector>

#include "pmgpi.h"

namespace picfiles {

using Bytes = std::vector<BYTE>;

inline void PutLe(Bytes& b, uint32_t v, int n) {
  BYTE tmp[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 24)};
  b.insert(b.end(), tmp, tmp + n);
}
inline void Put16(Bytes& b, uint32_t v) { PutLe(b, v, 2); }
inline void Put32(Bytes& b, uint32_t v) { PutLe(b, v, 4); }
inline void Patch32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
}

struct Image {
  uint32_t cx, cy;
  uint16_t bits;
  std::vector<uint32_t> palette;  // 0xRRGGBB
  Bytes rows;                     // bottom-up, each padded to 4 bytes
};

// Rows of an image whose pel (x, y) has colour index / value f(x, y).
template <typename F>
Image MakeImage(uint32_t cx, uint32_t cy, uint16_t bits, std::vector<uint32_t> palette, F f) {
  Image im{cx, cy, bits, std::move(palette), {}};
  size_t stride = (static_cast<size_t>(cx) * bits + 31) / 32 * 4;
  im.rows.assign(stride * cy, 0);
  for (uint32_t y = 0; y < cy; ++y)
    for (uint32_t x = 0; x < cx; ++x) {
      uint32_t v = f(x, y);
      BYTE* row = im.rows.data() + y * stride;
      switch (bits) {
        case 1: row[x / 8] |= static_cast<BYTE>((v & 1) << (7 - x % 8)); break;
        case 4: row[x / 2] |= static_cast<BYTE>((v & 15) << (x % 2 ? 0 : 4)); break;
        case 8: row[x] = static_cast<BYTE>(v); break;
        default: row[3 * x] = static_cast<BYTE>(v); row[3 * x + 1] = static_cast<BYTE>(v >> 8); row[3 * x + 2] = static_cast<BYTE>(v >> 16);
      }
    }
  return im;
}

// File header and info header (12 bytes or cbFix of the longer one) with
// its colour table; offBits patched later at headerAt + 10.
inline void PutHeader(Bytes& b, uint16_t type, const Image& im, uint32_t cbFix, int16_t hx = 0, int16_t hy = 0) {
  Put16(b, type);
  Put32(b, 0);  // cbSize
  Put16(b, static_cast<uint16_t>(hx));
  Put16(b, static_cast<uint16_t>(hy));
  Put32(b, 0);  // offBits
  Put32(b, cbFix);
  if (cbFix == 12) {
    Put16(b, im.cx);
    Put16(b, im.cy);
    Put16(b, 1);
    Put16(b, im.bits);
  } else {
    size_t start = b.size() - 4;
    Put32(b, im.cx);
    Put32(b, im.cy);
    Put16(b, 1);
    Put16(b, im.bits);
    while (b.size() < start + cbFix) b.push_back(0);
  }
  for (uint32_t c : im.palette) {
    b.push_back(static_cast<BYTE>(c));
    b.push_back(static_cast<BYTE>(c >> 8));
    b.push_back(static_cast<BYTE>(c >> 16));
    if (cbFix != 12) b.push_back(0);
  }
}

inline Bytes Single(uint16_t type, const Image& im, uint32_t cbFix, int16_t hx = 0, int16_t hy = 0) {
  Bytes b;
  PutHeader(b, type, im, cbFix, hx, hy);
  Patch32(b, 10, static_cast<uint32_t>(b.size()));
  b.insert(b.end(), im.rows.begin(), im.rows.end());
  Patch32(b, 2, static_cast<uint32_t>(b.size()));
  return b;
}

// A colour pointer or icon: the mask's header and table, the colour
// picture's header and table, then the two sets of bits. `at` is where the
// file starts inside b (an array element).
inline void PutColorPointer(Bytes& b, uint16_t type, const Image& mask, const Image& color, uint32_t cbFix,
                            int16_t hx, int16_t hy) {
  size_t first = b.size();
  PutHeader(b, type, mask, cbFix, hx, hy);
  size_t second = b.size();
  PutHeader(b, type, color, cbFix, hx, hy);
  Patch32(b, first + 10, static_cast<uint32_t>(b.size()));
  b.insert(b.end(), mask.rows.begin(), mask.rows.end());
  Patch32(b, second + 10, static_cast<uint32_t>(b.size()));
  b.insert(b.end(), color.rows.begin(), color.rows.end());
}

// A bitmap array of single bitmaps, each element with its display size.
inline Bytes Array(const std::vector<Image>& images, uint32_t cbFix) {
  Bytes b;
  std::vector<size_t> offBitsAt;
  std::vector<size_t> nextAt;
  for (const auto& im : images) {
    size_t start = b.size();
    if (!nextAt.empty()) Patch32(b, nextAt.back(), static_cast<uint32_t>(start));
    Put16(b, BFT_BITMAPARRAY);
    Put32(b, 0);
    nextAt.push_back(b.size());
    Put32(b, 0);  // offNext
    Put16(b, 1024);
    Put16(b, 768);
    offBitsAt.push_back(b.size() + 10);
    PutHeader(b, BFT_BMAP, im, cbFix);
  }
  for (size_t i = 0; i < images.size(); ++i) {
    Patch32(b, offBitsAt[i], static_cast<uint32_t>(b.size()));
    b.insert(b.end(), images[i].rows.begin(), images[i].rows.end());
  }
  return b;
}

}  // namespace picfiles

#endif
