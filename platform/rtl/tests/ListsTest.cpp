// String list rules (sorting, case, duplicates, Find), object lists, memory
// streams and StrToInt, as the class library's users rely on them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl.h"

using rtl::ShortString;
using rtl::TStringList;

namespace {

// Copies the strings out as std::string so they can be compared with, and printed as, vector
// literals.
std::vector<std::string> Strings(const TStringList& l) {
  std::vector<std::string> out;
  for (const auto& s : l.Items()) out.push_back(s.str());
  return out;
}

// Each object has its own address, so the tests can check which object travelled with which
// string.
struct Obj : rtl::TObject {
  explicit Obj(int v) : v(v) {}
  int v;
};

// Equal strings under dupIgnore are dropped, so d is never stored, and each object stays with its
// string through sorted insertion.
TEST(StringList, SortedInsertKeepsOrderIgnoringAsciiCaseAndObjectsFollow) {
  TStringList l;
  l.SetSorted(true);
  Obj a(1), b(2), c(3), d(4);
  l.AddObject("beta", &b);
  l.AddObject("Alpha", &a);
  l.AddObject("gamma", &c);
  l.AddObject("ALPHA", &d);  // dupIgnore: equal without regard to case
  EXPECT_EQ(Strings(l), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  EXPECT_EQ(l.GetObject(0), &a);
  EXPECT_EQ(l.GetObject(1), &b);
  // Letters fold to upper case, so '_' (0x5F) sorts after every letter.
  l.Add("_x");
  EXPECT_EQ(l[3], "_x");
}

TEST(StringList, FindTable) {
  struct Case {
    bool caseSensitive;
    const char* key;
    bool found;
    int index;
  };
  // Without case the four strings sort to A, B, b, C; b follows B because equal strings keep their
  // arrival order. With case they sort to A, B, C, b, since upper-case letters come first. So "bb"
  // lands at 3, and case-sensitive "a" lands at 3, between C and b.
  const Case cases[] = {
      {false, "b", true, 1},  {false, "B", true, 1}, {false, "bb", false, 3},
      {false, "", false, 0},  {false, "Z", false, 4}, {true, "B", true, 1},
      {true, "b", true, 3},   {true, "a", false, 3},  {true, "A", true, 0},
  };
  for (const auto& c : cases) {
    TStringList l;
    l.SetCaseSensitive(c.caseSensitive);
    // dupAccept is set before the adds; otherwise "b" would be dropped as equal to "B" in the
    // case-blind runs.
    l.SetDuplicates(rtl::dupAccept);
    l.SetSorted(true);
    for (const char* s : {"A", "B", "C", "b"}) l.Add(s);
    int index = -1;
    EXPECT_EQ(l.Find(c.key, index), c.found) << c.key << " cs=" << c.caseSensitive;
    EXPECT_EQ(index, c.index) << c.key << " cs=" << c.caseSensitive;
  }
}

TEST(StringList, FindGivesFirstOfEqualStringsAndDuplicatesRules) {
  TStringList l;
  l.SetDuplicates(rtl::dupAccept);
  l.SetSorted(true);
  Obj o1(1), o2(2), o3(3);
  l.AddObject("x", &o1);
  l.AddObject("X", &o2);
  l.AddObject("x", &o3);
  int i = -1;
  // All three strings are equal without case, so Find reports the first, index 0.
  ASSERT_TRUE(l.Find("X", i));
  EXPECT_EQ(i, 0);
  // Equal strings keep the order in which they came.
  EXPECT_EQ(l.GetObject(0), &o1);
  EXPECT_EQ(l.GetObject(1), &o2);
  EXPECT_EQ(l.GetObject(2), &o3);

  TStringList e;
  e.SetDuplicates(rtl::dupError);
  e.SetSorted(true);
  e.Add("a");
  // dupError raises instead of dropping, and the list keeps its single entry.
  EXPECT_THROW(e.Add("A"), rtl::EListError);
  EXPECT_EQ(e.Count(), 1);
}

TEST(StringList, SortedListRefusesPositionalChangesAndBadIndexRaises) {
  TStringList l;
  l.SetSorted(true);
  l.Add("a");
  // Insert and Put are positional and so are refused on a sorted list. Get(1) and Get(-1) are out
  // of bounds.
  EXPECT_THROW(l.Insert(0, "b"), rtl::EListError);
  EXPECT_THROW(l.Put(0, "b"), rtl::EListError);
  EXPECT_THROW(l.Get(1), rtl::EListError);
  EXPECT_THROW(l.Get(-1), rtl::EListError);
  EXPECT_THROW(l.Delete(5), rtl::EListError);
  l.SetSorted(false);
  l.Insert(0, "b");
  EXPECT_EQ(Strings(l), (std::vector<std::string>{"b", "a"}));
  // An unsorted list searches linearly.
  EXPECT_EQ(l.IndexOf("A"), 1);
  EXPECT_EQ(l.IndexOf("c"), -1);
  // Turning sorting on sorts at once.
  l.SetSorted(true);
  EXPECT_EQ(Strings(l), (std::vector<std::string>{"a", "b"}));
}

TEST(StringList, AssignCopiesStringsAndObjectsUnderTheTargetsOwnRules) {
  TStringList src;
  Obj o1(1), o2(2), o3(3);
  src.AddObject("b", &o1);
  src.AddObject("a", &o2);
  src.AddObject("B", &o3);

  TStringList plain;
  plain.Add("old");
  plain.Assign(src);
  // Assign replaces "old" rather than appending to it.
  EXPECT_EQ(Strings(plain), (std::vector<std::string>{"b", "a", "B"}));
  EXPECT_EQ(plain.GetObject(2), &o3);

  TStringList sorted;
  sorted.SetSorted(true);
  sorted.Assign(src);  // dupIgnore drops "B" as equal to "b"
  EXPECT_EQ(Strings(sorted), (std::vector<std::string>{"a", "b"}));
  // o1 came with "b", which arrived before "B" and so is the one kept.
  EXPECT_EQ(sorted.GetObject(1), &o1);

  plain.Assign(plain);  // itself: unchanged
  EXPECT_EQ(plain.Count(), 3);
  // Each of the original three strings is added once, not the entries being added: 3 becomes 6.
  plain.AddStrings(plain);
  EXPECT_EQ(plain.Count(), 6);
}

TEST(StringList, TextSplitsAtEveryLineBreakKindAndJoinsWithCrLf) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  // "\r\n" counts as one break. In "a\n\nb\r" the two LFs leave one empty line and the final CR
  // ends "b" without adding a line. In "a\rb\n\r\nc" the only empty line lies between the LF and
  // the CR LF.
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\n", {"a"}},
      {"a\n\nb\r", {"a", "", "b"}},
      {"a\rb\n\r\nc", {"a", "b", "", "c"}},
  };
  for (const auto& c : cases) {
    TStringList l;
    // The old line proves SetText replaces the lines; it does not append.
    l.Add("old");
    l.SetText(c.text);
    EXPECT_EQ(Strings(l), c.lines) << c.text;
  }
  TStringList l;
  // The 300-character line is cut to 255, and Text puts CR LF after every line, the last included.
  l.SetText(std::string(300, 'x') + "\nshort");
  EXPECT_EQ(l[0].length(), 255u);
  EXPECT_EQ(l.Text(), std::string(255, 'x') + "\r\nshort\r\n");
}

TEST(List, IndexedAccessRemoveMoveAndErrors) {
  rtl::TList l;
  Obj a(1), b(2), c(3);
  l.Add(&a);
  l.Add(&b);
  l.Add(nullptr);
  l.Add(&c);
  // A nil slot can be stored and searched like any other reference.
  EXPECT_EQ(l.IndexOf(nullptr), 2);
  // After the first removal the list is a, nil, c.
  EXPECT_EQ(l.Remove(&b), 1);
  EXPECT_EQ(l.Remove(&b), -1);
  l.Move(0, 2);  // a to the end: nil, c, a
  EXPECT_EQ(l.Get(0), nullptr);
  EXPECT_EQ(l.Get(2), &a);
  // The list is now c, nil, a.
  l.Exchange(0, 1);
  EXPECT_EQ(l.First(), &c);
  EXPECT_THROW(l.Get(3), rtl::EListError);
  // Insert accepts an index up to Count (3, an append); 4 raises.
  EXPECT_THROW(l.Insert(4, &a), rtl::EListError);
  l.Insert(3, &b);
  EXPECT_EQ(l.Last(), &b);
}

TEST(MemoryStream, ReadWriteSeekAndShortReads) {
  rtl::TMemoryStream m;
  m.WriteBuffer("abcdef", 6);
  EXPECT_EQ(m.Size(), 6u);
  // 6 - 2 puts the position at 4, so a read of 8 returns only the 2 remaining bytes.
  m.Seek(-2, rtl::soFromEnd);
  char buf[8] = {};
  EXPECT_EQ(m.Read(buf, 8), 2u);
  EXPECT_EQ(std::string(buf, 2), "ef");
  // At the end not even one byte is available, so ReadBuffer raises.
  EXPECT_THROW(m.ReadBuffer(buf, 1), rtl::EStreamError);
  EXPECT_THROW(m.Seek(-1, rtl::soFromBeginning), rtl::EStreamError);
  // Writing past the end fills the gap with zeros.
  m.SetPosition(8);
  m.WriteBuffer("z", 1);
  ASSERT_EQ(m.Size(), 9u);
  EXPECT_EQ(m.Memory()[6], 0);
  EXPECT_EQ(m.Memory()[8], 'z');
  // The position was 9 and is clamped to the new end, 3.
  m.SetSize(3);
  EXPECT_EQ(m.Position(), 3u);

  rtl::TMemoryStream copy;
  // A count of 0 copies all of m from its start, whatever m's position was.
  EXPECT_EQ(copy.CopyFrom(m, 0), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy.Memory()), 3), "abc");
}

TEST(StrToInt, Table) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  // "$80000000" is read as a 32-bit pattern and gives INT32_MIN, while decimal 2147483648 is out
  // of range. "$1FFFFFFFF" needs more than 32 bits and fails.
  const Case cases[] = {
      {"0", true, 0},           {" 42 ", true, 42},       {"-17", true, -17},
      {"+5", true, 5},          {"$FF", true, 255},       {"0x10", true, 16},
      {"2147483647", true, 2147483647}, {"-2147483648", true, INT32_MIN},
      {"$80000000", true, INT32_MIN}, {"2147483648", false, 0}, {"", false, 0},
      {" ", false, 0},          {"12a", false, 0},        {"1 2", false, 0},
      {"-", false, 0},          {"$", false, 0},          {"$1FFFFFFFF", false, 0},
  };
  for (const auto& c : cases) {
    if (c.ok) {
      EXPECT_EQ(rtl::StrToInt(c.text), c.value) << c.text;
    } else {
      EXPECT_THROW(rtl::StrToInt(c.text), rtl::EConvertError) << c.text;
      EXPECT_EQ(rtl::StrToIntDef(c.text, -9), -9) << c.text;
    }
  }
  // Checks the exact message text, with the input quoted.
  try {
    rtl::StrToInt("x1");
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.Message(), "'x1' is not a valid integer value");
  }
}

}  // namespace
