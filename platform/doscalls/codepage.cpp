// The platform's code page (850) against the host's UTF-8: file names cross
// here (paths.cpp), text to be drawn takes its characters' code points
// (pmgpi/Fonts.cpp).
#include <string>

#include "os2layer.h"

namespace os2layer {

namespace {

// The upper half of code page 850 in Unicode.
constexpr unsigned short kCp850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC,
    0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00F8,
    0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE,
    0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF,
    0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2,
    0x25A0, 0x00A0,
};

// The code page 850 byte of a code point, 0 when the page lacks it (the
// upper half is searched: names are short and this is no drawing path).
unsigned char ByteOf(unsigned code) {
  if (code < 0x80) return static_cast<unsigned char>(code);
  for (unsigned i = 0; i < 128; ++i)
    if (kCp850High[i] == code) return static_cast<unsigned char>(0x80 + i);
  return 0;
}

// The length of the well-formed UTF-8 sequence at s[i] (its code point in
// `code`), 0 when the bytes there are none: overlong forms, surrogates and
// code points past U+10FFFF are refused as the standard asks.
size_t Utf8At(const std::string& s, size_t i, unsigned& code) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  code = n == 1 ? c : c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b(i + k) & 0x3F);
  }
  static constexpr unsigned kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

unsigned UnicodeOf850(unsigned char ch) { return ch < 0x80 ? ch : kCp850High[ch - 0x80]; }

std::string Utf8Of850(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char ch : text) {
    unsigned code = UnicodeOf850(ch);
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

std::string Cp850OfUtf8(const std::string& text, bool* exact) {
  std::string out;
  out.reserve(text.size());
  bool all = true;
  for (size_t i = 0; i < text.size();) {
    unsigned code = 0;
    size_t n = Utf8At(text, i, code);
    unsigned char ch = n ? ByteOf(code) : 0;
    // NUL never stands in a name: a code point the page lacks, or a byte
    // that starts no UTF-8 character, becomes the stand-in.
    if (ch == 0) {
      ch = kNotIn850;
      all = false;
    }
    out += static_cast<char>(ch);
    i += n ? n : 1;
  }
  if (exact) *exact = all;
  return out;
}

}  // namespace os2layer
