// The bounded little-endian reader: fields inside the bytes are read in the
// platform's byte order; any field that would reach past the end, also by
// an offset or length that wraps round, fails and leaves its output alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "os2bytes.h"

using os2bytes::ByteReader;

namespace {

const uint8_t kBytes[] = {0x4C, 0x58, 0x01, 0x02, 0x03, 0x04, 0xFE, 0xFF};
constexpr size_t kMax = std::numeric_limits<size_t>::max();

}  // namespace

TEST(ByteReaderTest, FieldsInsideAreLittleEndianAndFieldsReachingPastTheEndFail) {
  const ByteReader in(kBytes, sizeof kBytes);
  struct Case {
    int width;
    size_t offset;
    bool ok;
    uint32_t value;
  } cases[] = {
      {1, 0, true, 0x4C},        {1, 7, true, 0xFF},        {1, 8, false, 0},
      {2, 0, true, 0x584C},      {2, 6, true, 0xFFFE},      {2, 7, false, 0},
      {4, 2, true, 0x04030201},  {4, 4, true, 0xFFFE0403},  {4, 5, false, 0},
      {4, 8, false, 0},          {2, kMax, false, 0},       {4, kMax - 1, false, 0},
  };
  for (const auto& c : cases) {
    uint32_t value = 0xAAAAAAAA;
    bool ok = c.width == 1 ? in.U8(c.offset, value) : c.width == 2 ? in.U16(c.offset, value) : in.U32(c.offset, value);
    EXPECT_EQ(ok, c.ok) << c.width << " bytes at " << c.offset;
    EXPECT_EQ(value, c.ok ? c.value : 0xAAAAAAAAu) << c.width << " bytes at " << c.offset;
  }
  uint16_t narrow = 0;
  EXPECT_TRUE(in.U16(6, narrow));
  EXPECT_EQ(narrow, 0xFFFE);
}

TEST(ByteReaderTest, RangesSignaturesAndCopiesStayInside) {
  const ByteReader in(kBytes, sizeof kBytes);
  EXPECT_TRUE(in.Has(0, 8));
  EXPECT_TRUE(in.Has(8, 0));
  EXPECT_FALSE(in.Has(9, 0));
  EXPECT_FALSE(in.Has(1, kMax)) << "a length that wraps round";
  EXPECT_FALSE(in.Has(kMax, 2));

  EXPECT_TRUE(in.Matches(0, "LX"));
  EXPECT_FALSE(in.Matches(0, "LE"));
  EXPECT_TRUE(in.Matches(7, "\xFF"));
  EXPECT_FALSE(in.Matches(7, std::string_view("\xFF\x00", 2)));  // one byte is beyond the end

  uint8_t out[4] = {9, 9, 9, 9};
  EXPECT_TRUE(in.Bytes(6, out, 2));
  EXPECT_EQ(out[0], 0xFE);
  EXPECT_EQ(out[1], 0xFF);
  EXPECT_FALSE(in.Bytes(6, out + 2, 3));
  EXPECT_EQ(out[2], 9);

  // A part is a reader of its own: its offsets start at 0 and it ends where
  // the part ends, even though the whole goes on.
  ByteReader part;
  ASSERT_TRUE(in.Sub(2, 4, part));
  uint32_t v = 0;
  EXPECT_TRUE(part.U32(0, v));
  EXPECT_EQ(v, 0x04030201u);
  EXPECT_FALSE(part.U16(3, v));
  EXPECT_FALSE(in.Sub(6, 3, part));
  EXPECT_EQ(part.size(), 4u) << "a failed Sub leaves the part as it was";
}

TEST(ByteReaderTest, NoBytesAtAllReadNothing) {
  const ByteReader none(nullptr, 100);
  uint8_t b = 7;
  EXPECT_EQ(none.size(), 0u);
  EXPECT_FALSE(none.U8(0, b));
  EXPECT_EQ(b, 7);
  EXPECT_TRUE(none.Matches(0, ""));
  EXPECT_FALSE(ByteReader().Has(0, 1));
}
