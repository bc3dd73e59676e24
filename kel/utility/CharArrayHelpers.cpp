/*
 * Copies between fixed character arrays, short strings and heap NUL-terminated buffers;
 * StrToNewPChar and StrDispose are paired.
 */
#include "CharArrayHelpers.h"

#include <cstring>

rtl::ShortString CharArrayToStr(const char* aCharArray, int16_t aMaxCount) {
  if (aMaxCount <= 0 || aCharArray == nullptr) return {};
  size_t limit = static_cast<size_t>(aMaxCount);
  // The cap keeps n within what a ShortString holds: a limit of 300 reads at most 255 characters.
  if (limit > rtl::ShortString::MaxLength) limit = rtl::ShortString::MaxLength;
  size_t n = 0;
  while (n < limit && aCharArray[n] != '\0') ++n;
  return std::string_view(aCharArray, n);
}

int32_t PointerDistance(const void* aFirst, const void* aSecond) {
  // The difference is taken as integers and then cut to 32 bits.
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(aFirst) -
                              reinterpret_cast<intptr_t>(aSecond));
}

char* StrToNewPChar(const rtl::ShortString& aString) {
  char* p = new char[aString.length() + 1];
  std::memcpy(p, aString.c_str(), aString.length() + 1);
  return p;
}

void StrDispose(char* aPChar) { delete[] aPChar; }
