// Fixed character arrays and NUL-terminated copies of short strings.
#ifndef CHARARRAYHELPERS_H
#define CHARARRAYHELPERS_H

#include <cstdint>

#include "rtl.h"

// The characters before the first NUL, at most aMaxCount of them (and at most
// 255); nothing beyond aMaxCount is read. A maximum of 0 or below gives ''.
rtl::ShortString CharArrayToStr(const char* aCharArray, int16_t aMaxCount);
// aFirst minus aSecond, as a signed 32-bit number.
int32_t PointerDistance(const void* aFirst, const void* aSecond);
// A new heap buffer with the string and a NUL; the caller frees it with StrDispose.
char* StrToNewPChar(const rtl::ShortString& aString);
void StrDispose(char* aPChar);

#endif
