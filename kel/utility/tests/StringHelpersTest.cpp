// String, character-array and quoting helpers: tables of cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharArrayHelpers.h"
#include "QuotingHelpers.h"
#include "StringUtilsUnit.h"
#include "os2test.h"

namespace {

// Copies the list's items into std::string so EXPECT_EQ can compare them with a vector and print
// both sides on failure.
std::vector<std::string> Parts(const rtl::TStringList& list) {
  std::vector<std::string> out;
  for (const auto& s : list.Items()) out.push_back(s.str());
  return out;
}

// An escape of '\0' means no escape character. dropEmpty selects StrExtractNonEmptyStrings instead
// of StrExtractStrings.
struct SplitCase {
  std::string input;
  char separator;
  char escape;
  bool dropEmpty;
  std::vector<std::string> parts;
};

TEST(StrExtractStrings, SplitsAtSeparatorsWithEscapesAndEmptyParts) {
  // An empty input gives no parts, yet a lone separator gives two empty ones. The escape only acts
  // before a separator or another escape. A backslash before 'b', or at the very end, stays as it
  // is. A doubled backslash becomes one backslash, and the comma after it still splits.
  const SplitCase cases[] = {
      {"", '+', '\0', false, {}},
      {"a", '+', '\0', false, {"a"}},
      {"a+", '+', '\0', false, {"a", ""}},
      {"+a", '+', '\0', false, {"", "a"}},
      {"a++b", '+', '\0', false, {"a", "", "b"}},
      {"+", '+', '\0', false, {"", ""}},
      {"a++b+", '+', '\0', true, {"a", "b"}},
      {"++", '+', '\0', true, {}},
      {"1\\,5,2", ',', '\\', false, {"1,5", "2"}},
      {"a\\\\b", ',', '\\', false, {"a\\b"}},
      {"a\\b", ',', '\\', false, {"a\\b"}},
      {"ab\\", ',', '\\', false, {"ab\\"}},
      {"a\\\\,b", ',', '\\', false, {"a\\", "b"}},
      {"\\,", ',', '\\', false, {","}},
      // Without an escape character a backslash is an ordinary character.
      {"1\\,5", ',', '\0', false, {"1\\", "5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("input '" + c.input + "'");
    rtl::TStringList list;
    if (c.dropEmpty)
      StrExtractNonEmptyStrings(list, c.input, {c.separator}, c.escape);
    else
      StrExtractStrings(list, c.input, {c.separator}, c.escape);
    EXPECT_EQ(Parts(list), c.parts);
  }
}

// The list is appended to, not cleared, and every character of the separator set splits.
TEST(StrExtractStrings, AppendsToTheListAndSplitsAtEverySeparatorOfTheSet) {
  rtl::TStringList list;
  list.Add("kept");
  StrExtractStrings(list, "a;b c", {';', ' '}, '\0');
  EXPECT_EQ(Parts(list), (std::vector<std::string>{"kept", "a", "b", "c"}));
}

struct TrimCase {
  std::string input;
  std::string expected;
};

// A one-character input comes back unchanged. A longer one loses every trailing set character, so
// two backslashes become empty and "d:" plus a backslash becomes "d:".
TEST(StrTrimTrailingChars, RemovesTrailingSetCharactersButKeepsOneCharacter) {
  const TrimCase cases[] = {
      {"", ""},        {"\\", "\\"},     {"d:\\", "d:"},   {"\\\\", ""},
      {"a\\b", "a\\b"}, {"a\\\\\\", "a"}, {"\\a", "\\a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("input '" + c.input + "'");
    EXPECT_EQ(StrTrimTrailingChars(c.input, {'\\'}), c.expected);
  }
}

// As with the trailing trim, a single quote is kept, while two or three quotes become empty.
// Quotes inside the text are never touched.
TEST(StrTrimChars, RemovesLeadingAndTrailingSetCharacters) {
  const TrimCase cases[] = {
      {"'", "'"},     {"''", ""},       {"'a'", "a"},   {"a'b", "a'b"}, {"'''", ""},
      {"'ab", "ab"},  {"ab'", "ab"},    {"", ""},       {"x", "x"},     {"''a''", "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("input '" + c.input + "'");
    EXPECT_EQ(StrTrimChars(c.input, {'\''}), c.expected);
    // The long form trims the same way.
    EXPECT_EQ(AnsiStrTrimChars(c.input, {'\''}), c.expected);
  }
}

// The trimmed text is 302 characters long, so a cut at 255 would show. The blank inside the text
// stays.
TEST(AnsiStrTrim, TrimsBlanksOfStringsLongerThan255Characters) {
  std::string inner = std::string(300, 'x') + " y";
  EXPECT_EQ(AnsiStrTrim("  " + inner + "   "), inner);
  EXPECT_EQ(AnsiStrTrim("\t a \t"), "\t a \t");  // blanks only
}

// A count past the length returns the whole text. Zero and negative counts give an empty string.
TEST(StrLeftPart, TakesAtMostCountCharacters) {
  EXPECT_EQ(StrLeftPart("abc", 5), "abc");
  EXPECT_EQ(StrLeftPart("abc", 3), "abc");
  EXPECT_EQ(StrLeftPart("abc", 2), "ab");
  EXPECT_EQ(StrLeftPart("abc", 0), "");
  EXPECT_EQ(StrLeftPart("abc", -1), "");
}

struct CompareCase {
  std::string a;
  std::string b;
  bool equal;
};

// Every unequal row pairs byte values that differ only in bit 0x20. Only pairs of ASCII letters
// may compare equal.
TEST(StrEqualIgnoringCase, FoldsOnlyAsciiLetters) {
  const CompareCase cases[] = {
      {"ABC", "abc", true},
      {"ab", "abc", false},
      {"", "", true},
      {"C:\\Os2\\X.hlp", "c:\\OS2\\x.HLP", true},
      {"\xC4", "\xE4", false},  // letters outside ASCII are compared exactly
      {"[", "{", false},        // differ by the case bit but are not letters
      {"@", "`", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.a + "' vs '" + c.b + "'");
    EXPECT_EQ(StrEqualIgnoringCase(c.a, c.b), c.equal);
  }
}

// An empty suffix always matches, and a suffix longer than the text never does.
TEST(StrEndsWithIgnoringCase, ComparesTheEndWithoutRegardToCase) {
  const CompareCase cases[] = {
      {"50p", "P", true}, {"p", "xp", false}, {"abc", "", true},
      {"", "", true},     {"abc", "aBC", true}, {"abc", "ab", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.a + "' ends with '" + c.b + "'");
    EXPECT_EQ(StrEndsWithIgnoringCase(c.a, c.b), c.equal);
  }
}

// 4294967295 is 2^32 - 1, so the text must be unsigned decimal, not a wrap to -1.
TEST(NumberAndTruthTexts, AreUnsignedDecimalAndTrueFalse) {
  EXPECT_EQ(LongWordToStr(0), "0");
  EXPECT_EQ(LongWordToStr(7), "7");
  EXPECT_EQ(LongWordToStr(1000), "1000");
  EXPECT_EQ(LongWordToStr(4294967295u), "4294967295");
  EXPECT_EQ(BoolToStr(true), "True");
  EXPECT_EQ(BoolToStr(false), "False");
}

TEST(MapHexDigitToInt, GivesDigitValuesAndMinusOneElsewhere) {
  // Filled by the unit's initialisation, as a program's table runs it.
  const rtl::UnitInitialization units[] = {{"StringUtilsUnit", InitHexDigitMap}};
  rtl::InitializeUnits(units);
  int digits = 0;
  for (int c = 0; c < 256; ++c)
    if (MapHexDigitToInt[c] >= 0) ++digits;
  // 22 is ten decimal digits plus 'A' to 'F' and 'a' to 'f'. Every other one of the 256 bytes maps
  // to -1.
  EXPECT_EQ(digits, 22);
  EXPECT_EQ(MapHexDigitToInt[static_cast<unsigned char>('0')], 0);
  EXPECT_EQ(MapHexDigitToInt[static_cast<unsigned char>('9')], 9);
  EXPECT_EQ(MapHexDigitToInt[static_cast<unsigned char>('A')], 10);
  EXPECT_EQ(MapHexDigitToInt[static_cast<unsigned char>('f')], 15);
  EXPECT_EQ(MapHexDigitToInt[static_cast<unsigned char>('G')], -1);
  EXPECT_EQ(MapHexDigitToInt[static_cast<unsigned char>('g')], -1);
  EXPECT_EQ(MapHexDigitToInt[0xC1], -1);  // 'A' + 128
}

// The text is wrapped in quotes without doubling the inner ones, then cut at 255. 253 characters
// fit with both quotes; one more loses the closing quote.
TEST(StrQuoteDouble, SurroundsWithQuotesAndCutsAt255) {
  EXPECT_EQ(StrQuoteDouble(""), "\"\"");
  EXPECT_EQ(StrQuoteDouble("a\"b"), "\"a\"b\"");
  std::string s253(253, 'x'), s254(254, 'x'), s255(255, 'x');
  EXPECT_EQ(StrQuoteDouble(s253), "\"" + s253 + "\"");
  EXPECT_EQ(StrQuoteDouble(s254), "\"" + s254);                 // loses the closing quote
  EXPECT_EQ(StrQuoteDouble(s255), "\"" + std::string(254, 'x'));  // and the last character
}

// 200 quotes double to 400 characters, which are cut to 255.
TEST(StrDoubleCharacter, DoublesEveryOccurrenceAndCutsAt255) {
  EXPECT_EQ(StrDoubleCharacter("a\"b\"", '"'), "a\"\"b\"\"");
  EXPECT_EQ(StrDoubleCharacter("abc", '"'), "abc");
  EXPECT_EQ(StrDoubleCharacter(std::string(200, '"'), '"'), std::string(255, '"'));
}

// The copy stops at the first NUL, at the given maximum or at 255 characters, whichever comes
// first. A negative maximum gives an empty string.
TEST(CharArrayToStr, StopsAtNulAtTheMaximumAnd255) {
  const char noNul[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(CharArrayToStr(noNul, 4), "abcd");  // never reads past the array
  EXPECT_EQ(CharArrayToStr(noNul, 2), "ab");
  EXPECT_EQ(CharArrayToStr(noNul, 0), "");
  EXPECT_EQ(CharArrayToStr(noNul, -5), "");
  const char startsWithNul[3] = {'\0', 'x', 'y'};
  EXPECT_EQ(CharArrayToStr(startsWithNul, 3), "");
  const char inner[5] = {'a', '\0', 'b', 'c', 'd'};
  EXPECT_EQ(CharArrayToStr(inner, 5), "a");
  std::string big(400, 'z');
  EXPECT_EQ(CharArrayToStr(big.data(), 400), std::string(255, 'z'));
}

// PointerDistance is the first pointer minus the second, in bytes, so it is negative when the
// first lies lower. Each StrToNewPChar result, even for an empty string, is a NUL-terminated copy
// that is released with StrDispose.
TEST(CharArrayHelpers, PointerDistanceAndNewPChar) {
  char buffer[64] = {};
  EXPECT_EQ(PointerDistance(buffer + 40, buffer + 8), 32);
  EXPECT_EQ(PointerDistance(buffer, buffer + 8), -8);
  char* p = StrToNewPChar("abc");
  EXPECT_STREQ(p, "abc");
  StrDispose(p);
  p = StrToNewPChar("");
  EXPECT_STREQ(p, "");
  StrDispose(p);
}

}  // namespace
