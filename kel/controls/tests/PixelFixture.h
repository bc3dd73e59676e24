// Painting a control on a bitmap instead of a window, and finding what was
// drawn there by colour, for the controls' pixel tests.
#ifndef KEL_PIXELFIXTURE_H
#define KEL_PIXELFIXTURE_H

#include <algorithm>

#include "spcc/WindowControls.h"

// Control, painted on a bitmap so that its pixels can be read.
template <class Control>
class TPaintedOnBitmap : public Control {
 public:
  void UseCanvas(spcc::TCanvas* c) { this->SetCanvas(c); }
  void PaintOn(spcc::TBitmap& b) {
    this->SetCanvas(b.Canvas());
    this->Paint(spcc::Rect(0, 0, b.Width(), b.Height()));
    this->SetCanvas(nullptr);
  }
};

// Bounding box of the pixels of one colour; Right is -1 where there are none.
inline spcc::TRect BoxOf(spcc::TBitmap& b, spcc::TColor c) {
  spcc::TRect r{b.Width(), b.Height(), -1, -1};
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      if (b.Canvas()->Pixels(x, y) == c) {
        r.Left = std::min(r.Left, x);
        r.Bottom = std::min(r.Bottom, y);
        r.Right = std::max(r.Right, x);
        r.Top = std::max(r.Top, y);
      }
  return r;
}

#endif
