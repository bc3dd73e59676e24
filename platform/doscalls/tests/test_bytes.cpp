// The bounded little-endian reader: fields inside the bytes are read in the
// platform's byte order; any field that would reach past the end, also by
// an offset or length that wraps round, fails and leaves its output alone.
// The cursor reads in order and keeps its first error; the writer is its
// counterpart.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "os2bytes.h"

using os2bytes::ByteReader;
using os2bytes::ByteWriter;
using os2bytes::Cursor;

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

TEST(CursorTest, ReadsInOrderAndKeepsTheFirstErrorWithItsRange) {
  Cursor c(kBytes, sizeof kBytes);
  EXPECT_EQ(c.U16(), 0x584Cu);
  EXPECT_EQ(c.U32(), 0x04030201u);
  EXPECT_EQ(c.Left(), 2u);
  EXPECT_EQ(c.U32(), 0u) << "reaches 2 bytes past the end";
  ASSERT_FALSE(c.Ok());
  EXPECT_EQ(c.Error().offset, 6u);
  EXPECT_EQ(c.Error().wanted, 4u);
  EXPECT_EQ(c.Error().size, 8u);
  EXPECT_EQ(c.Error().Describe(), "4 bytes wanted at offset 6 of 8");
  // Every later read fails without moving, and the first error stays.
  EXPECT_EQ(c.U8(), 0u);
  EXPECT_EQ(c.Take(0), nullptr);
  EXPECT_FALSE(c.Fail("bad name"));
  EXPECT_EQ(c.Error().offset, 6u);
  EXPECT_EQ(c.Error().reason, nullptr);
  EXPECT_EQ(c.Offset(), 6u);
  EXPECT_FALSE(c.AtEnd());

  // A length that wraps round, a seek past the end, and a fault the decoder
  // names are first errors too.
  Cursor wrap(kBytes, sizeof kBytes);
  wrap.Skip(1);
  EXPECT_EQ(wrap.Take(kMax), nullptr);
  EXPECT_EQ(wrap.Error().offset, 1u);
  EXPECT_EQ(wrap.Error().wanted, kMax);
  Cursor seek(kBytes, sizeof kBytes);
  EXPECT_TRUE(seek.Seek(8));
  EXPECT_TRUE(seek.AtEnd());
  EXPECT_FALSE(seek.Seek(9));
  EXPECT_EQ(seek.Error().offset, 9u);
  Cursor named(kBytes, sizeof kBytes);
  named.U8();
  named.Fail("bad name");
  named.U8();
  EXPECT_EQ(named.Error().Describe(), "bad name at offset 1");
  EXPECT_EQ(Cursor(ByteReader(kBytes, 4), 5).Error().offset, 5u) << "a start past the end";
}

TEST(CursorTest, PartsCharactersAndCopiesStayInside) {
  Cursor c(kBytes, sizeof kBytes);
  EXPECT_EQ(c.Chars(2), "LX");
  Cursor part = c.Sub(4);
  EXPECT_EQ(c.Offset(), 6u);
  EXPECT_EQ(part.U16(), 0x0201u);
  EXPECT_EQ(part.U32(), 0u) << "the part ends where it ends, the whole goes on";
  EXPECT_EQ(part.Error().offset, 2u);
  EXPECT_EQ(part.Error().size, 4u);
  EXPECT_TRUE(c.Ok());
  uint8_t out[3] = {9, 9, 9};
  EXPECT_FALSE(c.Read(out, 3));
  EXPECT_EQ(out[0], 9);
  EXPECT_FALSE(c.Sub(1).Ok()) << "a part of a failed cursor";
  Cursor none(nullptr, 100);
  EXPECT_TRUE(none.AtEnd());
  EXPECT_EQ(none.Chars(1), "");
  EXPECT_FALSE(none.Ok());
}

TEST(ByteWriterTest, WritesWhatTheCursorReadsAndAFixedAreaKeepsItsFirstError) {
  ByteWriter w;
  w.U8(0x4C);
  w.U16(0x0258);
  w.I32(-2);
  w.Write("ok");
  EXPECT_EQ(w.Bytes(), (std::vector<uint8_t>{0x4C, 0x58, 0x02, 0xFE, 0xFF, 0xFF, 0xFF, 'o', 'k'}));
  Cursor back(w.Bytes().data(), w.Bytes().size());
  EXPECT_EQ(back.U8(), 0x4Cu);
  EXPECT_EQ(back.U16(), 0x0258u);
  EXPECT_EQ(back.I32(), -2);
  EXPECT_EQ(back.Chars(2), "ok");
  EXPECT_TRUE(back.AtEnd());

  uint8_t area[6] = {};
  ByteWriter fixed(area, sizeof area, 1);
  EXPECT_TRUE(fixed.U32(0x04030201));
  EXPECT_FALSE(fixed.U16(0xFFFF)) << "one byte would fall outside";
  EXPECT_EQ(area[5], 0) << "nothing of it was written";
  EXPECT_FALSE(fixed.U8(1));
  EXPECT_EQ(fixed.Error().Describe(), "2 bytes wanted at offset 5 of 6");
  EXPECT_EQ((std::vector<uint8_t>(area, area + 6)), (std::vector<uint8_t>{0, 1, 2, 3, 4, 0}));
}
