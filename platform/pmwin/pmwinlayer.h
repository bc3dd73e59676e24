/* Inside the layer only: what the window manager offers the layer's other
 * modules (the shell's program start sets the caller's last error). */
#ifndef PMWINLAYER_H
#define PMWINLAYER_H

#include "os2def.h"

namespace pmwinlayer {

/* Records an error for WinGetLastError of the calling thread's anchor block. */
OS2_API void SetLastError(ERRORID error);

}  // namespace pmwinlayer

#endif
