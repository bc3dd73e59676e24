// The messages the message loop makes itself when nothing posted waits, in
// the platform's order: input first, then timers. (Painting belongs between
// the two.)
#include "PmWinInternal.h"

namespace pmwin {

bool LayerMessage(Queue& q, HWND filter, ULONG first, ULONG last, int& waitMs) {
  waitMs = -1;
  if (RouteInput(q)) return true;
  return TimerMessage(q, filter, first, last, waitMs);
}

}  // namespace pmwin
