// Inside the window manager only: which window messages carry data behind a
// pointer parameter. A message of the table sent to a window of another
// process carries the bytes the pointer names, and the receiver's procedure
// gets a pointer to its own copy; an in/out structure travels back with the
// answer. Messages from WM_USER on pass their parameters as values (the
// system's own messages carry shared-memory addresses, valid everywhere).
#ifndef MESSAGEDATA_H
#define MESSAGEDATA_H

#include <cstddef>

#include "pmwin.h"

namespace pmwin {

struct MessageData {
  ULONG msg;
  int param;       // 1: mp1 is the pointer, 2: mp2
  bool inOut;      // the receiver may change the structure; the sender sees it
  size_t bytes;    // the size of what the pointer names
  // For data whose size depends on its content: the size, read from the
  // structure itself (nullptr: `bytes`).
  size_t (*sizeOf)(const void* data);
};

// The entry of a message, nullptr when it carries no data.
const MessageData* FindMessageData(ULONG msg);

// True when a parameter of a system message (below WM_USER) cannot be a
// value of the platform: the platform's parameters are 32 bits, so anything
// wider is an address of the sending process, meaningless in another.
inline bool IsHostPointer(MPARAM mp) { return reinterpret_cast<uintptr_t>(mp) > 0xFFFFFFFFu; }

}  // namespace pmwin

#endif
