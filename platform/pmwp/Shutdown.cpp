// WinShutdownSystem: the running system's programs are told to end as the
// platform's shutdown tells them (WM_QUIT on their queues); the host is
// never touched.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "os2layer.h"
#include "pmwinlayer.h"
#include "pmwp.h"

namespace {

// How long the shutdown waits for the programs to go (system.ini
// ShutdownWait, in milliseconds): a program that does not read its queue
// must not hold the caller for ever.
std::chrono::milliseconds WaitLimit() {
  std::string v = os2layer::ConfigValue("ShutdownWait", "5000");
  char* end = nullptr;
  long ms = std::strtol(v.c_str(), &end, 10);
  if (end == v.c_str() || ms < 0) ms = 5000;
  return std::chrono::milliseconds(ms);
}

}  // namespace

BOOL APIENTRY WinShutdownSystem(HAB hab, HMQ hmq) {
  // Every program with a window on the desktop, except the caller's own
  // process, which goes on to end by itself.
  ULONG self = static_cast<ULONG>(::getpid());
  std::set<HMQ> told;
  std::vector<HWND> windows;
  for (const auto& w : pmwinlayer::TopLevelWindows()) {
    if (w.pid == 0 || w.pid == self) continue;
    windows.push_back(w.hwnd);
    if (told.insert(w.hmq).second) WinPostQueueMsg(w.hmq, WM_QUIT, MPVOID, MPVOID);
  }

  auto deadline = std::chrono::steady_clock::now() + WaitLimit();
  size_t open = windows.size();
  for (;;) {
    open = 0;
    for (HWND w : windows) open += WinIsWindow(0, w) ? 1 : 0;
    if (!open || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (os2layer::TraceOn())
    os2layer::Trace("WinShutdownSystem",
                    os2layer::TraceHex("hab", hab) + " " + os2layer::TraceHex("hmq", hmq) + " " +
                        os2layer::TraceNum("queues", static_cast<long long>(told.size())) + " " +
                        os2layer::TraceNum("windows", static_cast<long long>(windows.size())) + " " +
                        os2layer::TraceNum("open", static_cast<long long>(open)));
  return TRUE;
}
