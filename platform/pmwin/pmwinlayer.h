/* Inside the layer only: what the window manager offers the layer's other
 * modules (the shell's program start sets the caller's last error). */
#ifndef PMWINLAYER_H
#define PMWINLAYER_H

#include "os2def.h"

namespace pmwinlayer {

/* Records an error for WinGetLastError of the calling thread's anchor block. */
OS2_API void SetLastError(ERRORID error);

/* Real input from outside the program's windows (the input script, a
 * display): a key pressed, or released with KC_KEYUP in `flags`; `vk` a VK_*
 * code or 0, `ch` the character or 0, KC_SHIFT, KC_CTRL and KC_ALT as held
 * (Shift+Tab arrives as VK_BACKTAB); `time` in ms of the message clock (0:
 * now). It goes to the focus window as WM_CHAR when a message loop of this
 * process next looks for work, after what is already posted. */
OS2_API void InjectKey(USHORT vk, USHORT ch, ULONG flags = 0, ULONG time = 0);

}  // namespace pmwinlayer

#endif
