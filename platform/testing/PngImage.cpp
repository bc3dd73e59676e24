/*
 * Decodes the PNG with libpng's simplified API into packed 8-bit RGB, top row first, which
 * PngImage::at turns round to the lower-left origin.
 */
#include "PngImage.h"

#include <png.h>

#include <cstring>

namespace os2test {

bool ReadPng(const std::string& path, PngImage& out) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  // Set before PNG_IMAGE_SIZE, so the buffer is sized for three bytes per pel.
  img.format = PNG_FORMAT_RGB;
  out.width = img.width;
  out.height = img.height;
  out.rgb.resize(PNG_IMAGE_SIZE(img));
  bool ok = png_image_finish_read(&img, nullptr, out.rgb.data(), 0, nullptr) != 0;
  png_image_free(&img);
  return ok;
}

}  // namespace os2test
