/* Inside the layer only: what the window manager offers the layer's other
 * modules (the shell's program start sets the caller's last error). */
#ifndef PMWINLAYER_H
#define PMWINLAYER_H

#include "gpilayer.h"
#include "os2def.h"

namespace pmwinlayer {

/* Records an error for WinGetLastError of the calling thread's anchor block. */
OS2_API void SetLastError(ERRORID error);

/* The backing surface of a top-level window of the calling process, its
 * pending painting done first: the window as it looks, every child drawn
 * into it (for snapshots and, later, the display). The surface stays valid
 * until the window is resized or destroyed. */
OS2_API BOOL QueryWindowSurface(HWND hwnd, GPISURFACE* surface);

}  // namespace pmwinlayer

#endif
