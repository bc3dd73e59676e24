/* The window manager: window geometry, frames, painting, system colours. Included by pmwin.h. */
#ifndef PMWIN_PAINT_H
#define PMWIN_PAINT_H

#include "os2def.h"

OS2_BEGIN_DECLS

OS2_END_DECLS

#endif
