// Fuzz target: the picture-file reader over any bytes. Besides running clean
// under the sanitizers, whatever it accepts must be whole: every entry's pels
// exist for its size, masks are 1 bit and twice as high as a colour picture.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "BitmapFile.h"
#include "pmgpi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Copy into an allocation of exactly the input's size, so that any read
  // past its end is seen.
  std::vector<BYTE> file(data, data + size);
  std::vector<pmgpi::PictureEntry> entries;
  if (pmgpi::ReadPictureFile(file.data(), file.size(), entries) != pmgpi::ReadResult::Ok) return 0;
  if (entries.empty() || entries.size() > 64) std::abort();
  for (const auto& e : entries) {
    if (e.image.pels.size() != static_cast<size_t>(e.image.cx) * e.image.cy || e.image.cx == 0) std::abort();
    if (e.type != BFT_BMAP && (e.image.bitCount != 1 || e.image.cy % 2)) std::abort();
    if (!e.color.pels.empty() && (e.color.cx != e.image.cx || e.color.cy * 2 != e.image.cy)) std::abort();
    for (ULONG p : e.image.pels)
      if (p > 0xFFFFFF) std::abort();
  }
  return 0;
}
