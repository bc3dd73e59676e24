// The bounded reader of the platform's bitmap, icon and pointer file formats
// and the row decoder that bitmap creation shares with it. Knows nothing of
// handles, so the fuzz target can run it alone.
#ifndef BITMAPFILE_H
#define BITMAPFILE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "os2def.h"

namespace pmgpi {

// Largest picture the reader accepts: bigger ones are refused before any
// allocation, so a forged header cannot ask for gigabytes.
constexpr uint32_t kMaxPictureSide = 16384;
constexpr uint64_t kMaxPicturePels = 1u << 26;

// Bytes of one row: each row is padded to 4 bytes.
inline uint64_t RowBytes(uint32_t cx, uint32_t bitCount) { return ((uint64_t)cx * bitCount + 31) / 32 * 4; }

// Rows of 1, 4, 8, 24 or 32 bits per pel (bottom-up) from data[0, size)
// into xRGB pels. Indices past the end of the table give black. False when
// the data is short or the depth is not one of those.
bool DecodeRows(const BYTE* data, size_t size, uint32_t cx, uint32_t rows, uint32_t bitCount,
                const std::vector<ULONG>& palette, ULONG* out);

struct Picture {
  uint32_t cx = 0, cy = 0;
  uint16_t bitCount = 0;
  std::vector<ULONG> pels;  // bottom-up, stride cx
};

struct PictureEntry {
  uint16_t type = 0;  // BFT_* of this entry
  int32_t xHotspot = 0, yHotspot = 0;
  uint16_t cxDisplay = 0, cyDisplay = 0;  // from a bitmap array header, else 0
  Picture image;  // a bitmap, or the AND/XOR mask (cy = 2 x height) of an icon or pointer
  Picture color;  // the colour picture of a colour icon or pointer (else empty)
};

enum class ReadResult { Ok, BadFormat, InvalidData };

// Every entry of a file: one for a single picture, one per element of a
// bitmap array (at most 64 entries, no element visited twice).
OS2_API ReadResult ReadPictureFile(const BYTE* data, size_t size, std::vector<PictureEntry>& entries);

}  // namespace pmgpi

#endif
