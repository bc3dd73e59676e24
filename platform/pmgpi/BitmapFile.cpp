// Reading the platform's picture files: BITMAPFILEHEADER(2) with the 12-byte
// or the longer info header, colour tables, bitmap arrays, and icons and
// pointers as a 1-bit AND/XOR mask followed, for colour ones, by the picture.
#include "BitmapFile.h"

#include <set>

#include "os2bytes.h"
#include "pmgpi.h"

namespace pmgpi {

namespace {

using os2bytes::ByteReader;
using os2bytes::Cursor;

constexpr size_t kArrayHeaderFix = 14;  // usType, cbSize, offNext, cxDisplay, cyDisplay

bool IsPictureType(uint16_t t) {
  return t == BFT_BMAP || t == BFT_ICON || t == BFT_POINTER || t == BFT_COLORICON || t == BFT_COLORPOINTER;
}

// One BITMAPFILEHEADER(2) at `off`: its info header, colour table and bits.
// The size of the header with its table goes to *headerEnd.
ReadResult ReadOne(const ByteReader& r, size_t off, uint16_t& type, int32_t& xHot, int32_t& yHot, Picture& pic,
                   size_t* headerEnd, bool isMask) {
  Cursor head(r, off);
  const uint16_t usType = head.U16();
  head.Skip(4);  // cbSize
  const uint16_t hx = head.U16(), hy = head.U16();
  const uint32_t offBits = head.U32();
  if (!head) return ReadResult::InvalidData;
  if (!IsPictureType(usType)) return ReadResult::BadFormat;
  type = usType;
  xHot = static_cast<int16_t>(hx);
  yHot = static_cast<int16_t>(hy);
  const uint32_t cbFix = head.U32();
  if (!head) return ReadResult::InvalidData;
  uint32_t cx = 0, cy = 0, compression = 0, clrUsed = 0;
  uint16_t planes = 0, bits = 0;
  size_t entrySize;
  if (cbFix == 12) {
    cx = head.U16();
    cy = head.U16();
    planes = head.U16();
    bits = head.U16();
    if (!head) return ReadResult::InvalidData;
    entrySize = 3;
  } else if (cbFix >= 16 && cbFix <= 64) {
    // The fields this long a header holds; the rest of it is skipped.
    Cursor fields = head.Sub(cbFix - 4);
    if (!head) return ReadResult::InvalidData;
    cx = fields.U32();
    cy = fields.U32();
    planes = fields.U16();
    bits = fields.U16();
    if (cbFix >= 20) compression = fields.U32();
    if (cbFix >= 36) {
      fields.Skip(12);  // cbImage, cxResolution, cyResolution
      clrUsed = fields.U32();
    }
    entrySize = 4;
  } else {
    return ReadResult::BadFormat;
  }
  if (planes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 24)) return ReadResult::BadFormat;
  if (compression != BCA_UNCOMP) return ReadResult::BadFormat;
  if (cx == 0 || cy == 0 || cx > kMaxPictureSide || cy > kMaxPictureSide ||
      static_cast<uint64_t>(cx) * cy > kMaxPicturePels)
    return ReadResult::InvalidData;

  std::vector<ULONG> palette;
  if (bits <= 8) {
    uint32_t n = 1u << bits;
    if (clrUsed && clrUsed < n) n = clrUsed;
    Cursor table = head.Sub(static_cast<size_t>(n) * entrySize);
    if (!head) return ReadResult::InvalidData;
    for (uint32_t i = 0; i < n; ++i) {
      // Blue, green, red, and in the longer header's table one byte more.
      const ULONG blue = table.U8(), green = table.U8(), red = table.U8();
      table.Skip(entrySize - 3);
      palette.push_back(red << 16 | green << 8 | blue);
    }
  }
  if (headerEnd) *headerEnd = head.Offset();
  // A mask's bits matter, not the colours its table happens to give them.
  if (isMask && bits == 1) palette = {0x000000, 0xFFFFFF};

  ByteReader rows;
  if (offBits > r.size() || !r.Sub(offBits, r.size() - offBits, rows)) return ReadResult::InvalidData;
  if (RowBytes(cx, bits) * cy > rows.size()) return ReadResult::InvalidData;
  pic.cx = cx;
  pic.cy = cy;
  pic.bitCount = bits;
  pic.pels.assign(static_cast<size_t>(cx) * cy, 0);
  if (!DecodeRows(rows.data(), rows.size(), cx, cy, bits, palette, pic.pels.data()))
    return ReadResult::InvalidData;
  return ReadResult::Ok;
}

// A single picture (no array header) at `off`.
ReadResult ReadEntry(const ByteReader& r, size_t off, PictureEntry& e) {
  size_t end = 0;
  uint16_t t = 0;
  r.U16(off, t);
  bool pointerLike = t == BFT_ICON || t == BFT_POINTER || t == BFT_COLORICON || t == BFT_COLORPOINTER;
  ReadResult rr = ReadOne(r, off, e.type, e.xHotspot, e.yHotspot, e.image, &end, pointerLike);
  if (rr != ReadResult::Ok) return rr;
  if (e.type == BFT_ICON || e.type == BFT_POINTER || e.type == BFT_COLORICON || e.type == BFT_COLORPOINTER) {
    // The mask holds the AND half on top of the XOR half.
    if (e.image.bitCount != 1 || e.image.cy % 2) return ReadResult::InvalidData;
  }
  if (e.type == BFT_COLORICON || e.type == BFT_COLORPOINTER) {
    // The colour picture's file header follows the mask's header and table.
    uint16_t t2;
    int32_t hx2, hy2;
    rr = ReadOne(r, end, t2, hx2, hy2, e.color, nullptr, false);
    if (rr != ReadResult::Ok) return rr;
    if (e.color.cx != e.image.cx || e.color.cy * 2 != e.image.cy) return ReadResult::InvalidData;
  }
  return ReadResult::Ok;
}

}  // namespace

bool DecodeRows(const BYTE* data, size_t size, uint32_t cx, uint32_t rows, uint32_t bitCount,
                const std::vector<ULONG>& palette, ULONG* out) {
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) return false;
  uint64_t stride = RowBytes(cx, bitCount);
  if (stride * rows > size) return false;
  auto color = [&](uint32_t i) -> ULONG { return i < palette.size() ? palette[i] & 0xFFFFFF : 0; };
  for (uint32_t y = 0; y < rows; ++y) {
    const BYTE* row = data + y * stride;
    ULONG* o = out + static_cast<size_t>(y) * cx;
    for (uint32_t x = 0; x < cx; ++x) {
      switch (bitCount) {
        case 1: o[x] = color((row[x >> 3] >> (7 - (x & 7))) & 1); break;
        case 4: o[x] = color((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF); break;
        case 8: o[x] = color(row[x]); break;
        case 24: o[x] = static_cast<ULONG>(row[3 * x + 2]) << 16 | static_cast<ULONG>(row[3 * x + 1]) << 8 | row[3 * x]; break;
        default: o[x] = (static_cast<ULONG>(row[4 * x + 2]) << 16 | static_cast<ULONG>(row[4 * x + 1]) << 8 | row[4 * x]); break;
      }
    }
  }
  return true;
}

ReadResult ReadPictureFile(const BYTE* data, size_t size, std::vector<PictureEntry>& entries) {
  entries.clear();
  const ByteReader r(data, size);
  uint16_t type;
  if (!r.U16(0, type)) return ReadResult::InvalidData;
  if (type != BFT_BITMAPARRAY) {
    PictureEntry e;
    ReadResult rr = ReadEntry(r, 0, e);
    if (rr == ReadResult::Ok) entries.push_back(std::move(e));
    return rr;
  }
  std::set<size_t> seen;
  size_t off = 0;
  for (;;) {
    Cursor head(r, off);
    const uint16_t t = head.U16();
    head.Skip(4);  // cbSize
    const uint32_t next = head.U32();
    const uint16_t cxd = head.U16(), cyd = head.U16();
    if (!head) return ReadResult::InvalidData;
    if (t != BFT_BITMAPARRAY) return ReadResult::InvalidData;
    if (entries.size() >= 64) return ReadResult::InvalidData;
    seen.insert(off);
    PictureEntry e;
    ReadResult rr = ReadEntry(r, off + kArrayHeaderFix, e);
    if (rr != ReadResult::Ok) return rr;
    e.cxDisplay = cxd;
    e.cyDisplay = cyd;
    entries.push_back(std::move(e));
    if (next == 0) break;
    if (seen.count(next)) return ReadResult::InvalidData;  // a loop
    off = next;
  }
  return ReadResult::Ok;
}

}  // namespace pmgpi
