/* Inside the layer only: what the window manager offers the layer's other
 * modules (the shell's program start and the desktop set the caller's last
 * error; the desktop's shutdown finds the programs' windows). */
#ifndef PMWINLAYER_H
#define PMWINLAYER_H

#include <vector>

#include "os2def.h"

namespace pmwinlayer {

/* The live top-level windows (children of the desktop) of the whole
 * running system, with their process and queue. */
struct TopWindow {
  HWND hwnd;
  ULONG pid;
  HMQ hmq;
};
OS2_API std::vector<TopWindow> TopLevelWindows();

/* Records an error for WinGetLastError of the calling thread's anchor block. */
OS2_API void SetLastError(ERRORID error);

}  // namespace pmwinlayer

#endif
