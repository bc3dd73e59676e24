// The message loop's idle point: what a queue's thread receives when
// nothing was posted or sent to it. Messages made up here are never queued,
// so they always come after everything that was.
#include "PmWinInternal.h"

namespace pmwin {

bool IdleMessage(Queue& q, PQMSG out, HWND filter, ULONG first, ULONG last, bool remove) {
  // The platform's order: painting before timers. WM_PAINT stays due until
  // the window validates its update region, so taking it (remove) and
  // peeking at it are the same here.
  if (PaintMessage(q, out, filter, first, last)) return true;
  return TimerMessage(q, out, filter, first, last, remove);
}

}  // namespace pmwin
