// The window manager's side of a real display: at the message loop's idle
// point, once the queue's windows are painted, the server is told how this
// queue's top-level windows stand now (shown, place and size, title, owner,
// the active one, the pointer's shape) and is handed what was drawn since.
// What the server reports comes back as the layer's own input (InjectMouse,
// InjectKey), as WM_SYSCOMMAND SC_CLOSE for a close request, and, for a
// move or size by the window manager, as WinSetWindowPos made on the
// window's own thread at its next idle point.
//
// Without DISPLAY nothing here loads or costs more than one flag test.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "DisplayBackend.h"
#include "PmWinInternal.h"

namespace pmwin {

namespace {

std::atomic<bool> topShown{false}, saidMemoryOnly{false};

bool InputScriptGiven() {
  const char* input = std::getenv("OS2_INPUT");
  return input && *input;
}

// One line on standard error, after the program's name, ending with how to
// see its windows or drive them.
void SayNoDisplay(const char* what) {
  std::string line = std::string(program_invocation_short_name) + ": no display: " + what +
                     "; to see them, set DISPLAY to an X server (Xvfb will do), or run the installer with "
                     "scripts/install-gui.sh; to drive them without one, give an input script in OS2_INPUT\n";
  ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
  (void)n;
}

// A person who started a program with windows from a terminal and sees
// nothing learns why, and how to see them; an input script or a test that
// drives the windows needs no word.
void SayMemoryOnly() {
  if (!topShown.load(std::memory_order_relaxed) || saidMemoryOnly.exchange(true)) return;
  if (InputScriptGiven()) return;
  SayNoDisplay("its windows are drawn in memory only");
}

// What the server was last told of a window.
struct Told {
  bool visible = false;
  bool presented = false;  // the whole picture was handed over once
  LONG x = 0, y = 0, cx = -1, cy = -1;
  std::string title;
  bool titled = false;
  HWND owner = 0;
};

// A wish of the server, applied by the window's own thread.
struct Wish {
  bool place = false;
  LONG x = 0, y = 0, cx = 0, cy = 0;
  bool focus = false;
};

struct SyncState {
  std::mutex mutex;  // guards wishes
  std::map<HWND, Wish> wishes;
  // Guards the rest: one thread talks to the server at a time. Never held
  // while a window procedure runs.
  std::mutex told_mutex;
  const Os2DisplayBackend* display = nullptr;
  bool tried = false;
  std::map<HWND, Told> told;
  HWND active = 0;
  uint32_t activations = 0;  // the registry's count when `active` was last told
  HPOINTER pointer = 0;
};

SyncState& Sync() {
  static SyncState* s = new SyncState;  // never destroyed: the server's thread may still call in
  return *s;
}

// Wakes the loop of the window's queue so that it looks at the wish.
void WakeOwner(HWND hwnd) {
  HMQ hmq = 0;
  if (LocalProc(hwnd, &hmq) && hmq) WinPostQueueMsg(hmq, WM_NULL, nullptr, nullptr);
}

// The window the server saw the pointer over decides, not the layer's own
// order of top-level windows (the server may stack them otherwise).
void HostMouse(unsigned long window, long x, long y, int button, int down, unsigned flags) {
  pmwinlayer::InjectMouse(x, y, button, down != 0, flags, 0, static_cast<HWND>(window));
}

void HostKey(unsigned vk, unsigned ch, unsigned flags) {
  pmwinlayer::InjectKey(static_cast<USHORT>(vk), static_cast<USHORT>(ch), flags);
}

// The same road as the close button: the frame turns it into WM_CLOSE.
void HostClose(unsigned long window) {
  WinPostMsg(static_cast<HWND>(window), WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

void HostPlaced(unsigned long window, long x, long y, long cx, long cy) {
  HWND hwnd = static_cast<HWND>(window);
  {
    std::lock_guard<std::mutex> g(Sync().mutex);
    Wish& w = Sync().wishes[hwnd];
    w.place = true;
    w.x = x;
    w.y = y;
    w.cx = cx;
    w.cy = cy;
  }
  WakeOwner(hwnd);
}

void HostFocused(unsigned long window) {
  HWND hwnd = static_cast<HWND>(window);
  {
    std::lock_guard<std::mutex> g(Sync().mutex);
    Sync().wishes[hwnd].focus = true;
  }
  WakeOwner(hwnd);
}

void HostAway(long x, long y) { PointerAway(x, y); }

const Os2DisplayHost kHost = {HostMouse, HostKey, HostClose, HostPlaced, HostFocused, HostAway, os2display::Lost};

// The platform's system pointer that `hptr` is, for the server's cursors;
// a pointer of the program's own shows as the arrow.
int PointerShape(HPOINTER hptr) {
  static const LONG ids[] = {SPTR_ARROW,    SPTR_TEXT,     SPTR_WAIT,   SPTR_SIZE,   SPTR_MOVE,
                             SPTR_SIZENWSE, SPTR_SIZENESW, SPTR_SIZEWE, SPTR_SIZENS, SPTR_ILLEGAL};
  for (LONG id : ids)
    if (WinQuerySysPointer(HWND_DESKTOP, id, FALSE) == hptr) return static_cast<int>(id);
  return SPTR_ARROW;
}

// This queue's top-level windows, live.
std::vector<reg::Window> QueueTops(const Queue& q) {
  std::vector<HWND> mine;
  {
    std::lock_guard<std::mutex> g(Proc().mutex);
    for (auto& [h, w] : Proc().windows)
      if (w.hmq == q.hmq && !w.destroying) mine.push_back(h);
  }
  std::vector<reg::Window> out;
  HWND desktop = reg::Desktop();
  for (HWND h : mine) {
    reg::Window w;
    if (reg::Get(h, w) && w.parent == desktop) out.push_back(w);
  }
  return out;
}

// The top-level window that a window's owner belongs to (a dialog's frame).
HWND OwnerTop(const reg::Window& w) {
  if (!w.owner) return 0;
  HWND top = TopLevelOf(w.owner);
  return top == w.hwnd ? 0 : top;
}

void ApplyWishes(const std::vector<reg::Window>& tops) {
  for (const reg::Window& w : tops) {
    Wish wish;
    {
      std::lock_guard<std::mutex> g(Sync().mutex);
      auto it = Sync().wishes.find(w.hwnd);
      if (it == Sync().wishes.end()) continue;
      wish = it->second;
      Sync().wishes.erase(it);
    }
    if (wish.place) {
      // Told first: the server is already there, nothing to send back.
      {
        std::lock_guard<std::mutex> g(Sync().told_mutex);
        Told& t = Sync().told[w.hwnd];
        t.x = wish.x;
        t.y = wish.y;
        t.cx = wish.cx;
        t.cy = wish.cy;
      }
      WinSetWindowPos(w.hwnd, 0, wish.x, wish.y, wish.cx, wish.cy, SWP_MOVE | SWP_SIZE);
    }
    // The window manager's focus activates the window, unless a modal
    // dialog keeps it disabled.
    if (wish.focus && ReceivesInput(w.hwnd) && reg::Active() != w.hwnd) WinSetActiveWindow(HWND_DESKTOP, w.hwnd);
  }
}

// The back end, loaded at the first call (caller holds told_mutex).
const Os2DisplayBackend* LoadDisplay(SyncState& sync) {
  if (!sync.display && !sync.tried) {
    sync.tried = true;
    sync.display = os2display::Display(&kHost);
  }
  return sync.display;
}

}  // namespace

void TopLevelShown() { topShown.store(true, std::memory_order_relaxed); }

bool DisplayPresent() {
  if (!os2display::Wanted()) return false;
  std::lock_guard<std::mutex> g(Sync().told_mutex);
  return LoadDisplay(Sync()) != nullptr;
}

void SyncDisplay(Queue& q) {
  if (!os2display::Wanted()) {
    SayMemoryOnly();
    return;
  }
  std::vector<reg::Window> tops = QueueTops(q);
  SyncState& sync = Sync();
  {
    std::lock_guard<std::mutex> g(sync.told_mutex);
    if (!sync.display) {
      // Loaded by the first process that shows a window, never by one that only sends messages.
      bool shows = false;
      for (const reg::Window& w : tops) shows = shows || WinIsWindowVisible(w.hwnd);
      if (!shows) return;
      if (!LoadDisplay(sync)) {
        SayMemoryOnly();
        return;
      }
    }
  }
  // Window procedures may run here (WM_SIZE ...): no lock of ours is held.
  ApplyWishes(tops);
  std::lock_guard<std::mutex> g(sync.told_mutex);
  // Only a sync that told the server something flushes (and wakes its reader).
  bool sent = false;
  auto tell = [&] {
    sent = true;
    return sync.display;
  };
  // Windows gone since the last look.
  {
    std::map<HWND, bool> live;
    for (const reg::Window& w : tops) live[w.hwnd] = true;
    for (auto it = sync.told.begin(); it != sync.told.end();) {
      HMQ hmq = 0;
      bool ours = LocalProc(it->first, &hmq) && hmq == q.hmq;
      if (!reg::IsLive(it->first) || (ours && !live.count(it->first))) {
        tell()->destroy(it->first);
        it = sync.told.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const reg::Window& before : tops) {
    reg::Window w;
    if (!reg::Get(before.hwnd, w)) continue;  // a wish applied above may have ended it
    Told& t = sync.told[w.hwnd];
    bool visible = WinIsWindowVisible(w.hwnd) != FALSE;
    if (!visible && !t.visible) continue;  // never shown: the server needs to know nothing yet
    std::string title;
    reg::GetText(w.hwnd, title);
    if (!t.titled || title != t.title) {
      tell()->setTitle(w.hwnd, title.c_str());
      t.title = title;
      t.titled = true;
    }
    HWND owner = OwnerTop(w);
    if (owner != t.owner) {
      tell()->setOwner(w.hwnd, owner);
      t.owner = owner;
    }
    if (w.x != t.x || w.y != t.y || w.cx != t.cx || w.cy != t.cy) {
      tell()->place(w.hwnd, w.x, w.y, w.cx, w.cy);
      t.x = w.x;
      t.y = w.y;
      t.cx = w.cx;
      t.cy = w.cy;
    }
    if (visible) {
      bool whole = !t.presented;
      TakeDrawn(w.hwnd, whole, [&](const GPISURFACE& s, const RECTL& r) {
        tell()->present(w.hwnd, s.bits, s.stride, s.cx, s.cy, r.xLeft, r.yBottom, r.xRight, r.yTop);
      });
      t.presented = true;
    }
    if (visible != t.visible) {
      tell()->show(w.hwnd, visible ? 1 : 0);
      t.visible = visible;
      if (!visible && sync.active == w.hwnd) sync.active = 0;
    }
  }
  // Keyboard focus follows activation: each activation of one of these
  // windows brings it to the front, also when this process last saw it
  // active (others were active in between), or when another process asked
  // for it again (something else of the server's may have the keyboard).
  uint32_t activations = 0;
  HWND active = reg::Active(&activations);
  if (active != sync.active || activations != sync.activations) {
    auto it = sync.told.find(active);
    if (it != sync.told.end() && it->second.visible) {
      tell()->activate(active);
      sync.active = active;
    }
    sync.activations = activations;
  }
  HPOINTER pointer = WinQueryPointer(HWND_DESKTOP);
  if (pointer != sync.pointer) {
    tell()->setPointer(PointerShape(pointer));
    sync.pointer = pointer;
  }
  if (sent) sync.display->flush();
}

void PresentDrawn(HWND top) {
  if (!os2display::Wanted()) return;
  SyncState& sync = Sync();
  std::lock_guard<std::mutex> g(sync.told_mutex);
  // Only a window the server shows whole, at the size it has: anything
  // else waits for the idle point, which tells the rest first.
  auto it = sync.told.find(top);
  reg::Window w;
  if (!sync.display || it == sync.told.end() || !reg::Get(top, w)) return;
  const Told& t = it->second;
  if (!t.visible || !t.presented || t.cx != w.cx || t.cy != w.cy) return;
  bool sent = TakeDrawn(top, false, [&](const GPISURFACE& s, const RECTL& r) {
    sync.display->present(top, s.bits, s.stride, s.cx, s.cy, r.xLeft, r.yBottom, r.xRight, r.yTop);
  });
  if (sent) sync.display->flush();
}

}  // namespace pmwin

namespace pmwinlayer {

bool SomebodyToAnswer() {
  if (os2display::Wanted() || pmwin::InputScriptGiven()) return true;
  pmwin::SayNoDisplay("with no input script either, nobody can answer its windows, so it ends");
  return false;
}

}  // namespace pmwinlayer
