// Pictures with a transparent colour drawn without the platform's help: a
// black-and-white mask beside the picture, drawn with AND, then the
// picture with OR.
#ifndef BITMAPMASKHELPERS_H
#define BITMAPMASKHELPERS_H

#include <cstdint>

#include "spcc/Graphics.h"

// Mask := a new copy of Bitmap (the old one freed); then pixels of Colour
// become black in the picture and white in the mask, all others black in
// the mask. An empty or nil picture gets no mask (Mask nil).
void MakeMaskForColour(spcc::TBitmap*& Bitmap, spcc::TBitmap*& Mask, spcc::TColor Colour);
// The colour of the lower-left pixel is the transparent one.
void MakeMaskFromCornerPixel(spcc::TBitmap*& Bitmap, spcc::TBitmap*& Mask);
// Source nil: both freed and nil. Otherwise Bitmap (created when nil)
// becomes a copy of Source, masked by its lower-left pixel.
void AssignBitmapWithMask(spcc::TBitmap*& Bitmap, spcc::TBitmap*& Mask, spcc::TBitmap* Source);
// Lower-left corner at (X, Y); nothing for a nil picture. A mask of
// another size raises rtl::Exception.
void DrawMaskedBitmap(spcc::TBitmap* Bitmap, spcc::TBitmap* Mask, spcc::TCanvas* Canvas, int32_t X, int32_t Y);

#endif
