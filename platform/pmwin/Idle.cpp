// The message loop's idle point: what a queue's thread receives when
// nothing was posted or sent to it. Messages made up here are never queued,
// so they always come after everything that was.
#include <algorithm>

#include "PmWinInternal.h"

namespace pmwin {

bool IdleMessage(Queue& q, PQMSG out, HWND filter, ULONG first, ULONG last, bool remove) {
  // The platform's order: painting before timers. WM_PAINT stays due until
  // the window validates its update region, so taking it (remove) and
  // peeking at it are the same here.
  if (PaintMessage(q, out, filter, first, last)) return true;
  // The screen shows what was painted before anything else happens.
  if (!filter && !first && !last) SyncDisplay(q);
  if (TimerMessage(q, out, filter, first, last, remove)) return true;
  // The input script plays a step only for a loop that takes any message,
  // so a loop waiting for one reply does not act for the person.
  if (remove && !filter && !first && !last) PlayScript(q);
  return false;
}

int IdleWait(Queue& q, HWND filter, ULONG first, ULONG last) {
  int timer = TimerWait(q, filter, first, last);
  int script = filter || first || last ? -1 : ScriptWait();
  if (timer < 0) return script;
  return script < 0 ? timer : std::min(timer, script);
}

}  // namespace pmwin
