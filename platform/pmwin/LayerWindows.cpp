// What the layer's other modules ask of the window registry.
#if __has_include("Registry.h")
// The registry behind named operations (the window tree).
#include "Registry.h"
#include "pmwinlayer.h"

std::vector<pmwinlayer::TopWindow> pmwinlayer::TopLevelWindows() {
  std::vector<TopWindow> out;
  for (HWND h : pmwin::reg::Children(pmwin::reg::Desktop())) {
    pmwin::reg::Window w;
    if (pmwin::reg::Get(h, w)) out.push_back({w.hwnd, w.pid, w.hmq});
  }
  return out;
}
#else
#include "PmWinInternal.h"

std::vector<pmwinlayer::TopWindow> pmwinlayer::TopLevelWindows() {
  using namespace pmwin;
  std::vector<HWND> top;
  {
    RegLock lock;
    top = ChildrenOf(Reg().desktop);
  }
  std::vector<TopWindow> out;
  for (HWND h : top) {
    WindowRecord r;
    if (Snapshot(h, r)) out.push_back({r.hwnd, r.pid, r.hmq});
  }
  return out;
}
#endif
