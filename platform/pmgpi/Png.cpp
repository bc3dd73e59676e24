// Snapshots: a surface as a PNG file, top row first.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "GpiInternal.h"

extern "C" BOOL APIENTRY GpiLayerWritePng(const GPISURFACE* surface, PCSZ pszPath) {
  if (!surface || !pszPath || !surface->bits || surface->cx <= 0 || surface->cy <= 0 ||
      surface->stride < surface->cx)
    return FALSE;
  FILE* f = std::fopen(pszPath, "wb");
  if (!f) return FALSE;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    return FALSE;
  }
  std::vector<png_byte> row(static_cast<size_t>(surface->cx) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::remove(pszPath);
    return FALSE;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(surface->cx), static_cast<png_uint_32>(surface->cy), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (LONG y = surface->cy - 1; y >= 0; --y) {
    const ULONG* src = surface->bits + static_cast<ptrdiff_t>(y) * surface->stride;
    for (LONG x = 0; x < surface->cx; ++x) {
      row[3 * x] = static_cast<png_byte>(src[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0 ? TRUE : FALSE;
}
