// Small surfaces and memory presentation spaces for pel tests.
#ifndef GPITEST_H
#define GPITEST_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpilayer.h"
#include "pmgpi.h"

namespace gpitest {

// A surface of cx x cy pels, filled with one colour, with a PS over all of it
// taking RGB colours.
struct Canvas {
  std::vector<ULONG> pels;
  GPISURFACE surface{};
  HPS hps = NULLHANDLE;

  Canvas(LONG cx, LONG cy, ULONG fill = 0xFFFFFF, POINTL origin = {0, 0}) : pels(static_cast<size_t>(cx) * cy, fill) {
    surface = GPISURFACE{pels.data(), cx, cy, cx};
    RECTL all{0, 0, cx, cy};
    hps = GpiLayerCreateSurfacePS(&surface, origin, &all, 1);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  }
  ~Canvas() { GpiLayerDestroySurfacePS(hps); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  ULONG at(LONG x, LONG y) const { return pels[static_cast<size_t>(y) * surface.stride + x]; }
  void set(LONG x, LONG y, ULONG v) { pels[static_cast<size_t>(y) * surface.stride + x] = v; }
  // The pels as rows of characters, top row first: '#' where the pel is
  // `ink`, '.' elsewhere; easy to read in a failing test.
  std::string picture(ULONG ink) const {
    std::string s;
    for (LONG y = surface.cy - 1; y >= 0; --y) {
      for (LONG x = 0; x < surface.cx; ++x) s += at(x, y) == ink ? '#' : '.';
      s += '\n';
    }
    return s;
  }
  void box(LONG control, POINTL a, POINTL b) {
    GpiMove(hps, &a);
    GpiBox(hps, control, &b, 0, 0);
  }
};

}  // namespace gpitest

#endif
