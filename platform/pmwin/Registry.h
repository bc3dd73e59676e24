// Inside the window manager only: the system-wide window registry
// (run/pmwin.registry, shared by every process of a running system) behind
// named operations. Only Registry.cpp sees the mapped file; every call here
// takes the registry's lock for itself, so none may be called while a
// window procedure could run with the lock held (none is).
//
// The tree is kept as linked lists in z-order: each window knows its first
// (top) and last (bottom) child and its next (below) and previous (above)
// sibling, so sibling queries and searches among children never scan the
// whole table.
#ifndef PMWIN_REGISTRY_H
#define PMWIN_REGISTRY_H

#include <cstdint>
#include <string>
#include <vector>

#include "pmwin.h"

namespace pmwin::reg {

constexpr uint32_t kFirstHandle = 0x80000000u;
constexpr uint32_t kFirstQueue = 0x00000100u;
constexpr int kClassMax = 64;
constexpr int kTextMax = 512;  // NUL included

// A copy of one window's record as other processes see it. Positions are
// relative to the parent, lower-left origin.
struct Window {
  HWND hwnd = 0;
  uint32_t pid = 0;  // 0: the desktop and object windows, which belong to no process
  uint32_t tid = 0;
  HMQ hmq = 0;
  HAB hab = 0;
  HWND parent = 0;
  HWND owner = 0;
  ULONG id = 0;
  ULONG style = 0;
  LONG x = 0, y = 0, cx = 0, cy = 0;
  char cls[kClassMax] = {};
};

// The desktop's and the object window's real handles; HWND_DESKTOP and
// HWND_OBJECT to them (other handles unchanged).
HWND Desktop();
HWND ObjectWindow();
HWND Real(HWND hwnd);

// True for the calling process's own pid (without a system call).
bool IsOwnPid(uint32_t pid);

// A new window linked under w.parent behind `behind` (HWND_TOP, HWND_BOTTOM
// or a sibling); w.hwnd is set. Fails with PMERR_INVALID_HWND (parent or
// owner gone) or PMERR_PARAMETER_OUT_OF_RANGE (the registry is full).
bool Create(Window& w, const char* text, HWND behind, ERRORID& error);

// A live window's record; checkProcess=false skips asking whether the owning
// process still lives (its socket answers that for a post).
bool Get(HWND hwnd, Window& out, bool checkProcess = true);
bool IsLive(HWND hwnd);

// The window leaves the tree and is dead for everyone (focus and activation
// that it held are dropped). Its children stay linked under it until they
// are destroyed in turn.
void Kill(HWND hwnd);

// Moves a window in its parent's z-order: behind HWND_TOP, HWND_BOTTOM or a
// sibling. False when the window or the sibling is gone or not a sibling.
bool Restack(HWND hwnd, HWND behind);

// Position and size relative to the parent.
bool SetPos(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy);
// style = (style & ~mask) | bits; *old gets the style before.
bool SetStyle(HWND hwnd, ULONG mask, ULONG bits, ULONG* old = nullptr);
bool SetId(HWND hwnd, ULONG id);
// Owner 0 or a live window; PMERR_INVALID_HWND otherwise.
bool SetOwner(HWND hwnd, HWND owner);
bool SetText(HWND hwnd, const char* text);
bool GetText(HWND hwnd, std::string& out);

// The live children of a window, top first.
std::vector<HWND> Children(HWND parent);
// The topmost child with this id (0 when none); false when the parent is gone.
bool ChildWithId(HWND parent, ULONG id, HWND& found);
// QW_NEXT, QW_PREV, QW_TOP, QW_BOTTOM, QW_PARENT, QW_OWNER, QW_FRAMEOWNER.
bool Relative(HWND hwnd, LONG cmd, HWND& out, ERRORID& error);

// The window and all its live descendants in painting order (a parent
// before its children, children bottom first), each with its depth.
struct TreeEntry {
  Window w;
  int depth;
};
std::vector<TreeEntry> Subtree(HWND root);

// The chain from the window up to (not including) the desktop or object
// window: the window first, its top-level ancestor last.
bool Ancestors(HWND hwnd, std::vector<Window>& out);

// What decides the visible part of a window, read under one hold of the
// lock, so that no other process restacks, moves or hides a window between
// the reads. `listShown` tells, for a drop-down combination box, whether its
// list child is shown (it then covers the list's area too).
struct Stacked {
  Window w;
  bool listShown = false;
};
struct VisibleStack {
  std::vector<Stacked> chain;               // the window first, its top-level ancestor last
  std::vector<std::vector<Stacked>> above;  // above[i]: chain[i]'s visible siblings above it, top first
  std::vector<Stacked> children;            // the window's visible children (when asked for)
  bool onDesktop = false;                   // the top-level ancestor is the desktop's child
};
bool Stack(HWND hwnd, bool withChildren, VisibleStack& out);

// The system-wide focus and active window (0: none).
HWND Focus();
// Sets the focus (0 for none); false when the window is gone. *old gets the
// window that had it.
bool SetFocus(HWND hwnd, HWND* old);
// With `activations`, also how many times a window became the active one
// or, with `again`, was asked to be while it was: a screen tells from it
// that a window must come to the front again.
HWND Active(uint32_t* activations = nullptr);
bool SetActive(HWND hwnd, HWND* old, bool again = false);

// A fresh queue number.
HMQ NewQueue();

// Maps the registry and takes this process's liveness lock (done on first
// use of any call; WinInitialize calls it early).
void Open();

}  // namespace pmwin::reg

#endif
