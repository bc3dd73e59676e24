/*
 * Builds a black-and-white mask for a transparent colour and draws a picture through it.
 * MakeMaskForColour copies the picture into a new mask, then in one pass turns each transparent
 * pixel black in the picture and white in the mask. DrawMaskedBitmap then ANDs the mask onto the
 * canvas, keeping the background only under white, and ORs the picture, whose transparent pixels
 * are now black and change nothing.
 */
#include "BitmapMaskHelpers.h"

using namespace spcc;

namespace {
void FreeBitmap(TBitmap*& b) {
  delete b;
  b = nullptr;
}
}  // namespace

void MakeMaskForColour(TBitmap*& Bitmap, TBitmap*& Mask, TColor Colour) {
  // Freed first, so an empty or null picture leaves Mask null.
  FreeBitmap(Mask);
  // An empty picture has no pixel to test: it is drawn plainly.
  if (!Bitmap || Bitmap->Empty() || Bitmap->Width() <= 0 || Bitmap->Height() <= 0) return;
  Mask = new TBitmap;
  // The copy gives the mask the picture's size, which DrawMaskedBitmap requires.
  Mask->Assign(Bitmap);
  TCanvas* picture = Bitmap->Canvas();
  TCanvas* mask = Mask->Canvas();
  for (int32_t y = 0; y < Bitmap->Height(); ++y) {
    for (int32_t x = 0; x < Bitmap->Width(); ++x) {
      if (picture->Pixels(x, y) == Colour) {
        picture->SetPixel(x, y, clBlack);
        mask->SetPixel(x, y, clWhite);
      } else {
        mask->SetPixel(x, y, clBlack);
      }
    }
  }
}

void MakeMaskFromCornerPixel(TBitmap*& Bitmap, TBitmap*& Mask) {
  if (!Bitmap || Bitmap->Empty() || Bitmap->Width() <= 0 || Bitmap->Height() <= 0) {
    FreeBitmap(Mask);
    return;
  }
  MakeMaskForColour(Bitmap, Mask, Bitmap->Canvas()->Pixels(0, 0));
}

void AssignBitmapWithMask(TBitmap*& Bitmap, TBitmap*& Mask, TBitmap* Source) {
  if (!Source) {
    FreeBitmap(Bitmap);
    FreeBitmap(Mask);
    return;
  }
  // An existing Bitmap is reused and overwritten rather than replaced.
  if (!Bitmap) Bitmap = new TBitmap;
  Bitmap->Assign(Source);
  MakeMaskFromCornerPixel(Bitmap, Mask);
}

void DrawMaskedBitmap(TBitmap* Bitmap, TBitmap* Mask, TCanvas* Canvas, int32_t X, int32_t Y) {
  if (!Bitmap) return;
  int32_t w = Bitmap->Width(), h = Bitmap->Height();
  if (Mask && (Mask->Width() != w || Mask->Height() != h))
    throw rtl::Exception("DrawMaskedBitmap: mask dimensions do not match bitmap");
  TRect src = Rect(0, 0, w, h);
  TRect dest = Rect(X, Y, X + w, Y + h);
  if (Mask) {
    // Under a white mask pixel AND keeps the background and OR with black leaves it; under black
    // AND clears it and OR paints the picture's pixel.
    Canvas->BitBlt(Mask->Canvas(), dest, src, ROP_SRCAND, BBO_IGNORE);
    Canvas->BitBlt(Bitmap->Canvas(), dest, src, ROP_SRCPAINT, BBO_IGNORE);
  } else {
    Canvas->BitBlt(Bitmap->Canvas(), dest, src, ROP_SRCCOPY, BBO_IGNORE);
  }
}
