// What the layer's other modules ask of the window registry.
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
