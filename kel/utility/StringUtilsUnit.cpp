/*
 * String helpers on short and long strings: splitting at a character set with an escape character,
 * trimming, case-insensitive comparison, number and boolean text, and a hex-digit table. The
 * short-string versions hand their view to the same code the long-string versions use.
 */
#include "StringUtilsUnit.h"

// Zero until InitHexDigitMap has run; afterwards '0'..'9' give 0..9, 'A'..'F' and 'a'..'f' give
// 10..15 (so 'c' gives 12), and every other byte -1.
int32_t MapHexDigitToInt[256];

void InitHexDigitMap() {
  for (int c = 0; c < 256; ++c) {
    int upper = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
    if (c >= '0' && c <= '9')
      MapHexDigitToInt[c] = c - '0';
    else if (upper >= 'A' && upper <= 'F')
      MapHexDigitToInt[c] = 10 + (upper - 'A');
    else
      MapHexDigitToInt[c] = -1;
  }
}

namespace {

char UpCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Leading and trailing set characters removed from s (shared by the short
// and the long trim).
std::string_view TrimChars(std::string_view s, const TSetOfChars& set) {
  size_t j = s.size();
  // A string of one character is returned as it is even when that character is in the set.
  if (j <= 1) return s;
  size_t i = 1;
  while (i < j && set.Contains(s[i - 1])) ++i;
  while (j >= i && set.Contains(s[j - 1])) --j;
  if (j < i) return {};
  return s.substr(i - 1, j - i + 1);
}

}  // namespace

void AnsiStrExtractStrings(rtl::TStringList& aResult, std::string_view aReceiver,
                           const TSetOfChars& aSetOfChars, char anEscapeChar,
                           bool anIgnoreEmptyFlag) {
  // An empty input adds no part, not even an empty one.
  if (aReceiver.empty()) return;
  std::string tmpPart;
  auto flush = [&] {
    if (!(anIgnoreEmptyFlag && tmpPart.empty())) aResult.Add(tmpPart);
    tmpPart.clear();
  };
  const size_t n = aReceiver.size();
  size_t i = 0;
  while (i < n) {
    char tmpChar = aReceiver[i];
    // At the last position there is no next character (the NUL behind the
    // string is neither an escape nor a separator).
    bool hasNext = i + 1 < n;
    char tmpNextChar = hasNext ? aReceiver[i + 1] : '\0';
    if (hasNext && tmpChar == anEscapeChar && tmpNextChar == anEscapeChar) {
      tmpPart += anEscapeChar;
      i += 2;
    } else if (hasNext && tmpChar == anEscapeChar && aSetOfChars.Contains(tmpNextChar)) {
      tmpPart += tmpNextChar;
      i += 2;
    } else if (aSetOfChars.Contains(tmpChar)) {
      flush();
      i += 1;
    } else {
      tmpPart += tmpChar;
      i += 1;
    }
  }
  // The last part is added here, so "a;" gives "a" and "" unless empty parts are ignored.
  flush();
}

void PrivateStrExtractStrings(rtl::TStringList& aResult, const rtl::ShortString& aReceiver,
                              const TSetOfChars& aSetOfChars, char anEscapeChar,
                              bool anIgnoreEmptyFlag) {
  AnsiStrExtractStrings(aResult, aReceiver.view(), aSetOfChars, anEscapeChar, anIgnoreEmptyFlag);
}

void StrExtractStrings(rtl::TStringList& aResult, const rtl::ShortString& aReceiver,
                       const TSetOfChars& aSetOfChars, char anEscapeChar) {
  PrivateStrExtractStrings(aResult, aReceiver, aSetOfChars, anEscapeChar, false);
}

void StrExtractNonEmptyStrings(rtl::TStringList& aResult, const rtl::ShortString& aReceiver,
                               const TSetOfChars& aSetOfChars, char anEscapeChar) {
  PrivateStrExtractStrings(aResult, aReceiver, aSetOfChars, anEscapeChar, true);
}

rtl::ShortString StrTrimTrailingChars(const rtl::ShortString& aReceiver,
                                      const TSetOfChars& aSetOfChars) {
  size_t n = aReceiver.length();
  // As in the trim, a single character is never removed; "ab  " with a blank set gives "ab".
  if (n <= 1) return aReceiver;
  while (n > 0 && aSetOfChars.Contains(aReceiver.at1(n))) --n;
  return aReceiver.view().substr(0, n);
}

rtl::ShortString StrTrimChars(const rtl::ShortString& aReceiver, const TSetOfChars& aSetOfChars) {
  return TrimChars(aReceiver.view(), aSetOfChars);
}

rtl::ShortString StrLeftPart(const rtl::ShortString& aReceiver, int16_t aCount) {
  if (aCount <= 0) return {};
  // A count past the length gives the whole string.
  return aReceiver.view().substr(0, static_cast<size_t>(aCount));
}

bool StrEqualIgnoringCase(const rtl::ShortString& aReceiver,
                          const rtl::ShortString& aSecondString) {
  if (aReceiver.length() != aSecondString.length()) return false;
  for (size_t i = 0; i < aReceiver.length(); ++i)
    if (UpCase(aReceiver[i]) != UpCase(aSecondString[i])) return false;
  return true;
}

bool StrEndsWithIgnoringCase(const rtl::ShortString& aReceiver,
                             const rtl::ShortString& anEndString) {
  size_t n = aReceiver.length();
  size_t m = anEndString.length();
  // An empty end string matches any string.
  if (m > n) return false;
  for (size_t k = 1; k <= m; ++k)
    if (UpCase(aReceiver.at1(n - k + 1)) != UpCase(anEndString.at1(m - k + 1))) return false;
  return true;
}

rtl::ShortString LongWordToStr(uint32_t aLongWord) {
  if (aLongWord == 0) return "0";
  std::string digits;
  while (aLongWord > 0) {
    // Digits are produced lowest first and inserted at the front; 4294967295 gives ten digits.
    digits.insert(digits.begin(), static_cast<char>('0' + aLongWord % 10));
    aLongWord /= 10;
  }
  return digits;
}

rtl::ShortString BoolToStr(bool aBoolean) { return aBoolean ? "True" : "False"; }

std::string AnsiStrTrimChars(std::string_view aReceiver, const TSetOfChars& aSetOfChars) {
  return std::string(TrimChars(aReceiver, aSetOfChars));
}

std::string AnsiStrTrim(std::string_view aReceiver) { return AnsiStrTrimChars(aReceiver, {' '}); }
