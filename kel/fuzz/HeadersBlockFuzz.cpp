// The "rnHeaders" reader under libFuzzer: any bytes give the whole records
// they hold and nothing read past the block; what is read writes back to the
// same records.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CustomHeaderControl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto len = static_cast<uint32_t>(size);
  // A copy of exactly the block's size, so that the sanitizer sees any over-read.
  std::vector<uint8_t> block(data, data + size);
  std::vector<THeaderRecord> recs = DecodeHeadersBlock(block.empty() ? nullptr : block.data(), len);
  size_t used = recs.empty() ? 0 : 4;
  for (const THeaderRecord& r : recs) used += 23 + r.Text.size();
  if (used > size) __builtin_trap();

  // Through sections and back: the writer gives the block the reader took.
  auto* sections = spcc::Create<TCustomHeaderSections>(nullptr);
  std::vector<THeaderRecord> plain;
  for (THeaderRecord r : recs) {
    // Fields outside the write rules' ranges are changed by them: keep the
    // ones that pass through unchanged.
    if (r.MaxWidth > 10000 || r.MinWidth < 0 || r.MinWidth > r.MaxWidth || r.Width < r.MinWidth ||
        r.Width > r.MaxWidth)
      continue;
    plain.push_back(r);
  }
  LoadHeaderRecords(*sections, plain);
  std::vector<uint8_t> out = EncodeHeadersBlock(*sections);
  std::vector<THeaderRecord> again = DecodeHeadersBlock(out.data(), static_cast<uint32_t>(out.size()));
  if (again != plain) __builtin_trap();
  delete sections;
  return 0;
}
