// What the layer's other modules ask of the window registry.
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
