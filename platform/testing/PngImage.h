// A PNG file read back as RGB, for tests that look at snapshots.
#ifndef OS2TEST_PNGIMAGE_H
#define OS2TEST_PNGIMAGE_H

#include <string>
#include <vector>

namespace os2test {

struct PngImage {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // The colour (0xRRGGBB) at (x, y) with the platform's lower-left origin.
  unsigned long at(unsigned x, unsigned y) const {
    size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 3;
    return (static_cast<unsigned long>(rgb[i]) << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
  }
};

// False when the file cannot be read as a PNG picture.
bool ReadPng(const std::string& path, PngImage& out);

}  // namespace os2test

#endif
