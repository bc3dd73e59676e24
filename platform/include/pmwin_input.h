/* The window manager: mouse and keyboard input, capture, activation, dialog navigation, timers and modal loops. Included by pmwin.h. */
#ifndef PMWIN_INPUT_H
#define PMWIN_INPUT_H

#include "os2def.h"

OS2_BEGIN_DECLS

OS2_END_DECLS

#endif
