// String helpers on short strings: splitting at separator characters with an
// escape character, trimming, left part, comparing without regard to case
// (ASCII letters only), and the hex digit table.
#ifndef STRINGUTILSUNIT_H
#define STRINGUTILSUNIT_H

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "rtl.h"

// A set of characters: bit n for the character with code n.
class TSetOfChars {
 public:
  TSetOfChars() = default;
  TSetOfChars(std::initializer_list<char> chars) {
    for (char c : chars) Include(c);
  }
  void Include(char c) { bits_.set(static_cast<unsigned char>(c)); }
  bool Contains(char c) const { return bits_.test(static_cast<unsigned char>(c)); }

 private:
  std::bitset<256> bits_;
};

// Digit value of a character: 0..9 for "0".."9", 10..15 for "A".."F" and
// "a".."f", -1 for every other character. Filled when the unit initialises.
extern int32_t MapHexDigitToInt[256];
void InitHexDigitMap();

// Appends the parts of aReceiver, split at the characters of aSetOfChars, to
// aResult (not cleared first). anEscapeChar doubled stands for itself, before
// a separator makes the separator part of the text; pass '\0' for no escape.
// An empty aReceiver has no parts.
void PrivateStrExtractStrings(rtl::TStringList& aResult, const rtl::ShortString& aReceiver,
                              const TSetOfChars& aSetOfChars, char anEscapeChar,
                              bool anIgnoreEmptyFlag);
void StrExtractStrings(rtl::TStringList& aResult, const rtl::ShortString& aReceiver,
                       const TSetOfChars& aSetOfChars, char anEscapeChar);
void StrExtractNonEmptyStrings(rtl::TStringList& aResult, const rtl::ShortString& aReceiver,
                               const TSetOfChars& aSetOfChars, char anEscapeChar);

// Trailing characters of the set removed; 0 or 1 characters stay unchanged.
rtl::ShortString StrTrimTrailingChars(const rtl::ShortString& aReceiver,
                                      const TSetOfChars& aSetOfChars);
// Leading and trailing characters of the set removed; 0 or 1 characters stay.
rtl::ShortString StrTrimChars(const rtl::ShortString& aReceiver, const TSetOfChars& aSetOfChars);
// The first aCount characters ('' for 0 or below, all when aCount >= length).
rtl::ShortString StrLeftPart(const rtl::ShortString& aReceiver, int16_t aCount);
bool StrEqualIgnoringCase(const rtl::ShortString& aReceiver, const rtl::ShortString& aSecondString);
bool StrEndsWithIgnoringCase(const rtl::ShortString& aReceiver, const rtl::ShortString& anEndString);
rtl::ShortString LongWordToStr(uint32_t aLongWord);
rtl::ShortString BoolToStr(bool aBoolean);

// As PrivateStrExtractStrings, for strings longer than 255 characters (such
// as a folder list from the environment); each part is cut to 255.
void AnsiStrExtractStrings(rtl::TStringList& aResult, std::string_view aReceiver,
                           const TSetOfChars& aSetOfChars, char anEscapeChar,
                           bool anIgnoreEmptyFlag);

// As StrTrimChars, for strings longer than 255 characters.
std::string AnsiStrTrimChars(std::string_view aReceiver, const TSetOfChars& aSetOfChars);
// AnsiStrTrimChars with blanks only.
std::string AnsiStrTrim(std::string_view aReceiver);

#endif
