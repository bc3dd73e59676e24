// Reading the platform's picture files: BITMAPFILEHEADER(2) with the 12-byte
// or the longer info header, colour tables, bitmap arrays, and icons and
// pointers as a 1-bit AND/XOR mask followed, for colour ones, by the picture.
#include "BitmapFile.h"

#include <set>

#include "pmgpi.h"

namespace pmgpi {

namespace {

// Little-endian reads that fail instead of reading past the buffer.
class Reader {
 public:
  Reader(const BYTE* data, size_t size) : data_(data), size_(size) {}
  bool Has(size_t off, size_t n) const { return off <= size_ && n <= size_ - off; }
  bool U16(size_t off, uint16_t& v) const {
    if (!Has(off, 2)) return false;
    v = static_cast<uint16_t>(data_[off] | data_[off + 1] << 8);
    return true;
  }
  bool U32(size_t off, uint32_t& v) const {
    if (!Has(off, 4)) return false;
    v = static_cast<uint32_t>(data_[off]) | static_cast<uint32_t>(data_[off + 1]) << 8 |
        static_cast<uint32_t>(data_[off + 2]) << 16 | static_cast<uint32_t>(data_[off + 3]) << 24;
    return true;
  }
  const BYTE* At(size_t off) const { return data_ + off; }
  size_t Size() const { return size_; }

 private:
  const BYTE* data_;
  size_t size_;
};

constexpr size_t kFileHeaderFix = 14;  // usType, cbSize, xHotspot, yHotspot, offBits
constexpr size_t kArrayHeaderFix = 14;  // usType, cbSize, offNext, cxDisplay, cyDisplay

bool IsPictureType(uint16_t t) {
  return t == BFT_BMAP || t == BFT_ICON || t == BFT_POINTER || t == BFT_COLORICON || t == BFT_COLORPOINTER;
}

// One BITMAPFILEHEADER(2) at `off`: its info header, colour table and bits.
// The size of the header with its table goes to *headerEnd.
ReadResult ReadOne(const Reader& r, size_t off, uint16_t& type, int32_t& xHot, int32_t& yHot, Picture& pic,
                   size_t* headerEnd, bool isMask) {
  uint16_t usType, hx, hy;
  uint32_t offBits, cbFix;
  if (!r.U16(off, usType) || !r.U16(off + 6, hx) || !r.U16(off + 8, hy) || !r.U32(off + 10, offBits))
    return ReadResult::InvalidData;
  if (!IsPictureType(usType)) return ReadResult::BadFormat;
  type = usType;
  xHot = static_cast<int16_t>(hx);
  yHot = static_cast<int16_t>(hy);
  size_t info = off + kFileHeaderFix;
  if (!r.U32(info, cbFix)) return ReadResult::InvalidData;
  uint32_t cx = 0, cy = 0, compression = 0, clrUsed = 0;
  uint16_t planes = 0, bits = 0;
  size_t entrySize;
  if (cbFix == 12) {
    uint16_t w, h;
    if (!r.U16(info + 4, w) || !r.U16(info + 6, h) || !r.U16(info + 8, planes) || !r.U16(info + 10, bits))
      return ReadResult::InvalidData;
    cx = w;
    cy = h;
    entrySize = 3;
  } else if (cbFix >= 16 && cbFix <= 64) {
    if (!r.Has(info, cbFix)) return ReadResult::InvalidData;
    r.U32(info + 4, cx);
    r.U32(info + 8, cy);
    r.U16(info + 12, planes);
    r.U16(info + 14, bits);
    if (cbFix >= 20) r.U32(info + 16, compression);
    if (cbFix >= 36) r.U32(info + 32, clrUsed);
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
  size_t table = info + cbFix;
  if (bits <= 8) {
    uint32_t n = 1u << bits;
    if (clrUsed && clrUsed < n) n = clrUsed;
    if (!r.Has(table, static_cast<size_t>(n) * entrySize)) return ReadResult::InvalidData;
    for (uint32_t i = 0; i < n; ++i) {
      const BYTE* e = r.At(table + i * entrySize);
      palette.push_back(static_cast<ULONG>(e[2]) << 16 | static_cast<ULONG>(e[1]) << 8 | e[0]);
    }
    table += static_cast<size_t>(n) * entrySize;
  }
  if (headerEnd) *headerEnd = table;
  // A mask's bits matter, not the colours its table happens to give them.
  if (isMask && bits == 1) palette = {0x000000, 0xFFFFFF};

  uint64_t need = RowBytes(cx, bits) * cy;
  if (!r.Has(offBits, 0) || need > r.Size() - offBits) return ReadResult::InvalidData;
  pic.cx = cx;
  pic.cy = cy;
  pic.bitCount = bits;
  pic.pels.assign(static_cast<size_t>(cx) * cy, 0);
  if (!DecodeRows(r.At(offBits), r.Size() - offBits, cx, cy, bits, palette, pic.pels.data()))
    return ReadResult::InvalidData;
  return ReadResult::Ok;
}

// A single picture (no array header) at `off`.
ReadResult ReadEntry(const Reader& r, size_t off, PictureEntry& e) {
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
  Reader r(data, size);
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
    uint16_t t, cxd, cyd;
    uint32_t next;
    if (!r.U16(off, t) || !r.U32(off + 6, next) || !r.U16(off + 10, cxd) || !r.U16(off + 12, cyd))
      return ReadResult::InvalidData;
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
