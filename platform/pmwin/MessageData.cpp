// The table of window messages that carry data behind a pointer. A module
// that defines such a message adds its entry here; a system message with a
// host pointer and no entry is refused between processes.
#include "MessageData.h"

namespace pmwin {

namespace {

const MessageData kTable[] = {
    // The position the frame is about to take; the receiver may change it.
    {WM_ADJUSTWINDOWPOS, 1, true, sizeof(SWP), nullptr},
};

}  // namespace

const MessageData* FindMessageData(ULONG msg) {
  if (msg >= WM_USER) return nullptr;
  for (const MessageData& e : kTable)
    if (e.msg == msg) return &e;
  return nullptr;
}

}  // namespace pmwin
