// The table of window messages that carry data behind a pointer. A module
// that defines such a message adds its entry here; a system message with a
// host pointer and no entry is refused between processes.
#include "MessageData.h"

#include <cstring>

namespace pmwin {

namespace {

size_t TextSize(const void* data) { return std::strlen(static_cast<const char*>(data)) + 1; }

const MessageData kTable[] = {
    // The position the frame is about to take; the receiver may change it.
    {WM_ADJUSTWINDOWPOS, 1, true, sizeof(SWP), nullptr},
    // The standard controls: an owner-drawn item (its presentation space
    // draws only in the control's process), and texts given to lists and
    // multi-line edits.
    {WM_DRAWITEM, 2, true, sizeof(OWNERITEM), nullptr},
    {LM_INSERTITEM, 2, false, 0, TextSize},
    {LM_SETITEMTEXT, 2, false, 0, TextSize},
    {LM_SEARCHSTRING, 2, false, 0, TextSize},
    {MLM_INSERT, 1, false, 0, TextSize},
};

}  // namespace

const MessageData* FindMessageData(ULONG msg) {
  if (msg >= WM_USER) return nullptr;
  for (const MessageData& e : kTable)
    if (e.msg == msg) return &e;
  return nullptr;
}

}  // namespace pmwin
