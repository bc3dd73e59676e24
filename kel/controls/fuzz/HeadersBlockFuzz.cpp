// The "rnHeaders" and "rnCoolHeaders" readers under libFuzzer. The input is
// split in two blocks (the first two bytes give the first block's length);
// each reader gives only records that lie wholly inside its block, and
// nothing is read past it. What is read writes back to the same records.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "coolbar2.h"
#include "spcc/HeaderCtrls.h"

namespace {

// Fields outside the write rules' ranges are changed by them: only records
// that pass through unchanged can be compared after a round trip.
bool PassesUnchanged(const spcc::THeaderRecord& r) {
  return r.MaxWidth <= 10000 && r.MinWidth >= 0 && r.MinWidth <= r.MaxWidth && r.Width >= r.MinWidth &&
         r.Width <= r.MaxWidth;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t split = size >= 2 ? std::min<size_t>(size_t(data[0]) | size_t(data[1]) << 8, size - 2) : 0;
  const uint8_t* rest = size >= 2 ? data + 2 : data;
  // Copies of exactly each block's size, so that the sanitizer sees any over-read.
  std::vector<uint8_t> headers(rest, rest + split);
  std::vector<uint8_t> cool(rest + split, data + size);

  std::vector<spcc::THeaderRecord> recs =
      spcc::DecodeHeadersBlock(headers.empty() ? nullptr : headers.data(), static_cast<uint32_t>(headers.size()));
  size_t used = recs.empty() ? 0 : 4;
  for (const spcc::THeaderRecord& r : recs) used += 23 + r.Text.size();
  if (used > headers.size()) __builtin_trap();

  std::vector<TCoolRecord> coolRecs =
      DecodeCoolHeadersBlock(cool.empty() ? nullptr : cool.data(), static_cast<uint32_t>(cool.size()));
  if (!coolRecs.empty() && 4 + 13 * coolRecs.size() > cool.size()) __builtin_trap();

  // Through a cool bar's sections and back, as a form read gives them.
  auto* sections = spcc::Create<TCoolSections2>(nullptr);
  std::vector<spcc::THeaderRecord> plain;
  std::copy_if(recs.begin(), recs.end(), std::back_inserter(plain), PassesUnchanged);
  spcc::AddHeaderRecords(*sections, plain);
  ApplyCoolRecords(*sections, coolRecs);

  std::vector<uint8_t> out = spcc::EncodeHeadersBlock(*sections);
  if (spcc::DecodeHeadersBlock(out.data(), static_cast<uint32_t>(out.size())) != plain) __builtin_trap();
  std::vector<uint8_t> coolOut = EncodeCoolHeadersBlock(*sections);
  std::vector<TCoolRecord> again = DecodeCoolHeadersBlock(coolOut.data(), static_cast<uint32_t>(coolOut.size()));
  if (again.size() != plain.size()) __builtin_trap();
  for (size_t i = 0; i < again.size(); ++i) {
    // Records beyond the sections are not applied; sections beyond the records keep their defaults.
    TCoolRecord want = i < coolRecs.size() ? coolRecs[i] : TCoolRecord{};
    if (!(again[i] == want)) __builtin_trap();
  }
  delete sections;
  return 0;
}
