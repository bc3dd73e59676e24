// The font a form should use and the hand pointer for links.
#ifndef FONTANDPOINTERHELPERS_H
#define FONTANDPOINTERHELPERS_H

#include <cstdint>
#include <vector>

#include "spcc/WindowControls.h"

// The first the screen has of: the font named by KEL_OVERRIDE_FONT_NAME at
// KEL_OVERRIDE_FONT_SIZE points, "WarpSans Combined" 9 (double-byte
// systems only), "WarpSans" 9, "Helv" 8, the screen's default font. The
// screen keeps the font; never nil.
spcc::TFont* SelectDefaultFont();

// Made at start-up: the link pointer and its cursor number.
extern spcc::TPointer* LinkPointerGraphic;
extern spcc::TCursor LinkPointerCursor;
// The built-in pointer resource "LINKPOINTER" (a colour pointer file).
const std::vector<uint8_t>& LinkPointerResource();
// The module's start-up (runs once; the first SelectDefaultFont runs it
// too, since the screen must exist). It makes the screen object, not the
// application's: a program makes that after its units' initialisation.
void InitFontAndPointerHelpers();

#endif
