/* The window manager: the standard control classes: their messages, styles and notifications. Included by pmwin.h. */
#ifndef PMWIN_CONTROLS_H
#define PMWIN_CONTROLS_H

#include "os2def.h"

OS2_BEGIN_DECLS

OS2_END_DECLS

#endif
