/* The window manager: mouse pointers: system pointers, pointer images, the pointer shown. Included by pmwin.h. */
#ifndef PMWIN_POINTER_H
#define PMWIN_POINTER_H

#include "os2def.h"

OS2_BEGIN_DECLS

OS2_END_DECLS

#endif
