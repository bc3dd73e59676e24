// Fonts: the table of the platform's faces, FreeType rendering.
#include "GpiInternal.h"

namespace pmgpi {

void ReleasePsFonts(Ps& ps) { ps.fonts.clear(); }

}  // namespace pmgpi
