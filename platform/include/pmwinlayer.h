/* Inside the layer only (and its tests): what the window manager offers the
 * layer's other modules (the shell's program start and the desktop set the
 * caller's last error; the desktop's shutdown finds the programs' windows).
 * What programs above the layer use of it is in os2trace.h. */
#ifndef PMWINLAYER_H
#define PMWINLAYER_H

#include <string>
#include <vector>

#include "gpilayer.h"
#include "os2def.h"
#include "os2trace.h"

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

/* Real input from outside the program's windows (the input script, a
 * display). The event is routed when a message loop of this process next
 * looks for work, after what is already posted, so that a capture or focus
 * set while handling the previous event counts. `time` is in ms of the
 * message clock (0: now); it tells double clicks.
 *
 * A mouse event at a screen position (origin lower left): button 0 only
 * moves the pointer, 1 to 3 press (down) or release that button; `flags`
 * holds KC_SHIFT, KC_CTRL, KC_ALT as held. It goes to the capture window,
 * else to the window under the pointer, as WM_MOUSEMOVE or WM_BUTTONn*, and
 * a press activates the top-level window it lands in. Buttons 4 to 7 down
 * are one notch of a wheel (up, down, left, right): three lines of
 * WM_VSCROLL or WM_HSCROLL for the window there that scrolls that way (the
 * owner of its scroll bar, or a multi-line edit). `within`, when not 0,
 * is the top-level window the event happened in (a display knows which of
 * its windows the pointer is over, whatever covers it in the layer's own
 * order): the window under the pointer is looked for inside it only. */
OS2_API void InjectMouse(LONG x, LONG y, int button, bool down, ULONG flags = 0, ULONG time = 0, HWND within = 0);
/* A key pressed, or released with KC_KEYUP in `flags`; `vk` a VK_*
 * code or 0, `ch` the character or 0, KC_SHIFT, KC_CTRL and KC_ALT as held
 * (Shift+Tab arrives as VK_BACKTAB). It goes to the focus window as WM_CHAR. */
OS2_API void InjectKey(USHORT vk, USHORT ch, ULONG flags = 0, ULONG time = 0);

/* How the message the calling thread's innermost window procedure is
 * handling reached it: sent by this thread (also the messages the layer
 * itself sends, such as WM_CREATE), sent by another thread or process, or
 * taken from the queue and handed over by WinDispatchMsg (posted, and what
 * the loop makes when the queue is empty: WM_PAINT, WM_TIMER). kNone
 * outside any window procedure. For tests that check message sequences. */
enum class Delivery { kNone, kSent, kSentFromOther, kPosted };
OS2_API Delivery CurrentDelivery();

/* The backing surface of a top-level window of the calling process, its
 * pending painting done first: the window as it looks, every child drawn
 * into it (for snapshots and, later, the display). The surface stays valid
 * until the window is resized or destroyed. */
OS2_API BOOL QueryWindowSurface(HWND hwnd, GPISURFACE* surface);

/* A snapshot as a PNG file at a host path: a top-level window of the
 * calling process as it looks, or with hwnd 0 every visible top-level
 * window of the process composed on the screen (SV_CXSCREEN x SV_CYSCREEN,
 * the desktop's colour behind) in z-order. Traced as `Snapshot`. */
OS2_API BOOL WriteSnapshot(HWND hwnd, const char* hostPath);

/* OnDisplay, SomebodyToAnswer, BoxOnTerminal and AnswerOnTerminal: os2trace.h. */

/* Exit codes of a program whose input script (OS2_INPUT) fails: a step
 * whose target did not appear within its time-out, and a script that
 * cannot be read or has a line that is no step. */
constexpr int kInputTimeoutExit = 124;
constexpr int kInputScriptExit = 125;

}  // namespace pmwinlayer

#endif
