/* Inside the layer only: what the window manager offers the layer's other
 * modules (the shell's program start sets the caller's last error). */
#ifndef PMWINLAYER_H
#define PMWINLAYER_H

#include "os2def.h"

namespace pmwinlayer {

/* The live top-level windows (children of the desktop) of the whole
 * running system, with their process and queue (for the desktop's
 * shutdown): at most `max` into `out`; answers how many there are. */
struct TopWindow {
  HWND hwnd;
  ULONG pid;
  HMQ hmq;
};
OS2_API ULONG TopLevelWindows(TopWindow* out, ULONG max);

/* Records an error for WinGetLastError of the calling thread's anchor block. */
OS2_API void SetLastError(ERRORID error);

}  // namespace pmwinlayer

#endif
