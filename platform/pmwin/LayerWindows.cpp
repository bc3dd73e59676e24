// What the layer's other modules ask of the window registry.
#include <vector>

#if __has_include("Registry.h")
// The registry behind named operations (the window tree).
#include "Registry.h"
#include "pmwinlayer.h"

namespace {
std::vector<pmwinlayer::TopWindow> All() {
  std::vector<pmwinlayer::TopWindow> out;
  for (HWND h : pmwin::reg::Children(pmwin::reg::Desktop())) {
    pmwin::reg::Window w;
    if (pmwin::reg::Get(h, w)) out.push_back({w.hwnd, w.pid, w.hmq});
  }
  return out;
}
}  // namespace
#else
#include "PmWinInternal.h"

namespace {
std::vector<pmwinlayer::TopWindow> All() {
  using namespace pmwin;
  std::vector<HWND> top;
  {
    RegLock lock;
    top = ChildrenOf(Reg().desktop);
  }
  std::vector<pmwinlayer::TopWindow> out;
  for (HWND h : top) {
    WindowRecord r;
    if (Snapshot(h, r)) out.push_back({r.hwnd, r.pid, r.hmq});
  }
  return out;
}
}  // namespace
#endif

ULONG pmwinlayer::TopLevelWindows(TopWindow* out, ULONG max) {
  std::vector<TopWindow> all = All();
  for (ULONG i = 0; i < max && i < all.size(); ++i) out[i] = all[i];
  return static_cast<ULONG>(all.size());
}
