// F1 in an application to VM_DISPLAY_PANEL arriving at the viewer: the bench
// is the application (it loads HELPMGR from C:\OS2\DLL as applications do)
// and counts the viewer's trace lines for the panel request.
//  - ViewerKnown: the instance's viewer has announced itself; the bridge
//    posts the request at once.
//  - Cold: a new instance without a viewer; the bridge starts view.exe (the
//    launcher), which starts the viewer, which announces itself and gets the
//    queued request.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HelpInstanceUnit.h"
#include "doscalls.h"
#include "os2test.h"
#include "pmhelp.h"
#include "pmwin.h"

namespace {

std::unique_ptr<os2test::TempRoot> Root;
HAB Hab = 0;
HWND Frame = 0, Control = 0;
HWND(APIENTRY* CreateHelpInstance)(HAB, PHELPINIT) = nullptr;
BOOL(APIENTRY* DestroyHelpInstance)(HWND) = nullptr;
BOOL(APIENTRY* AssociateHelpInstance)(HWND, HWND) = nullptr;

// Panel 7 for control 5 of frame 1000.
USHORT SubTable[] = {2, 5, 7, 0, 0};
HELPTABLE Table[] = {{1000, SubTable, 1}, {0, nullptr, 0}};

// Counts the viewer's panel requests in the trace, reading only what was
// appended since the last look.
class PanelCounter {
 public:
  size_t count() {
    int fd = ::open(Root->tracePath().c_str(), O_RDONLY);
    if (fd < 0) return found_;
    char buf[65536];
    ssize_t n;
    while ((n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(offset_))) > 0) {
      offset_ += static_cast<size_t>(n);
      pending_.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    size_t end;
    while ((end = pending_.find('\n')) != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (line.rfind("Viewer ", 0) == 0 && line.find(" msg=0x112f ") != std::string::npos) ++found_;
    }
    return found_;
  }

 private:
  size_t offset_ = 0, found_ = 0;
  std::string pending_;
};
PanelCounter Panels;

void Pump() {
  QMSG q;
  while (WinPeekMsg(Hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(Hab, &q);
}

// F1 on the control, then waits (serving the queue) for the panel to arrive.
bool F1ToPanel() {
  size_t before = Panels.count();
  WinSendMsg(Control, WM_HELP, MPFROM2SHORT(5, 0xFFFF), MPFROMLONG(HLPM_WINDOW));
  // A tight wait: the time measured is the road, not a polling interval.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    Pump();
    if (Panels.count() > before) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
  return false;
}

HWND NewInstance(const char* names) {
  HELPINIT init{};
  init.cb = sizeof init;
  init.pszHelpLibraryName = const_cast<PSZ>(names);
  init.phtHelpTable = Table;
  HWND instance = CreateHelpInstance(Hab, &init);
  AssociateHelpInstance(instance, Frame);
  return instance;
}

bool SetUpSystem() {
  Root = std::make_unique<os2test::TempRoot>();
  Root->copyIn(OS2_DIST_DIR "/Trampo.exe", "C:\\OS2\\VIEW.EXE");
  Root->copyIn(OS2_DIST_DIR "/HelpMgr.dll", "C:\\OS2\\DLL\\HELPMGR.DLL");
  Root->copyIn(OS2_TOOLS_DIR "/Pellora.exe", "C:\\OS2\\PELLORA.EXE");
  Root->writeFile("C:\\HELP\\a.hlp", "help");
  setenv("PATH", "C:\\OS2", 1);
  setenv("HELP", "C:\\HELP", 1);
  unsetenv("HELPMGR_LOG_DIR");
  char failed[64];
  HMODULE module = 0;
  const ULONG ordinals[3] = {51, 52, 54};
  PFN pfn[3] = {};
  if (DosLoadModule(failed, sizeof failed, "HELPMGR", &module) != NO_ERROR) return false;
  for (ULONG i = 0; i < 3; ++i)
    if (DosQueryProcAddr(module, ordinals[i], nullptr, &pfn[i]) != NO_ERROR) return false;
  CreateHelpInstance = reinterpret_cast<decltype(CreateHelpInstance)>(reinterpret_cast<void (*)()>(pfn[0]));
  DestroyHelpInstance = reinterpret_cast<decltype(DestroyHelpInstance)>(reinterpret_cast<void (*)()>(pfn[1]));
  AssociateHelpInstance = reinterpret_cast<decltype(AssociateHelpInstance)>(reinterpret_cast<void (*)()>(pfn[2]));
  Hab = WinInitialize(0);
  WinCreateMsgQueue(Hab, 0);
  WinRegisterClass(Hab, "BenchWindow", WinDefWindowProc, 0, 0);
  Frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Bench", WS_VISIBLE, 0, 0, 100, 100, 0, HWND_TOP, 1000, nullptr,
                          nullptr);
  Control = WinCreateWindow(Frame, "BenchWindow", "", WS_VISIBLE, 0, 0, 10, 10, Frame, HWND_TOP, 5, nullptr, nullptr);
  WinSetFocus(HWND_DESKTOP, Control);
  return Control != 0;
}

void BM_F1ToPanel_ViewerKnown(benchmark::State& state) {
  HWND instance = NewInstance("a.hlp");
  auto* record = static_cast<const HelpInstance*>(WinQueryWindowPtr(instance, QWP_HELPINSTANCE));
  if (!F1ToPanel() || !os2test::waitFor([&] { Pump(); return record && record->ViewerWindow != 0; })) {
    state.SkipWithError("no viewer announced itself");
    return;
  }
  for (auto _ : state)
    if (!F1ToPanel()) state.SkipWithError("the panel request did not arrive");
  DestroyHelpInstance(instance);
}

void BM_F1ToPanel_Cold(benchmark::State& state) {
  for (auto _ : state) {
    // Without help files the launcher never reuses a viewer: every round
    // starts the launcher and a viewer.
    state.PauseTiming();
    HWND instance = NewInstance(nullptr);
    state.ResumeTiming();
    if (!F1ToPanel()) state.SkipWithError("the panel request did not arrive");
    state.PauseTiming();
    DestroyHelpInstance(instance);  // closes that viewer
    state.ResumeTiming();
  }
}

// Starts the program and waits for its end, in milliseconds (-1 when it failed).
double TimedStart(const char* program) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = os2test::spawn({program});
  int status = 0;
  ::waitpid(pid, &status, 0);
  auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// A cold F1 and two starts of the minimal layer program (the launcher and
// the viewer are two programs of the layer), in turn within one iteration so
// that both see the same machine load; the medians and their ratio are the
// counters (goal: at most 1.3).
void BM_F1ToPanel_ColdAgainstTwoLayerStarts(benchmark::State& state) {
  std::vector<double> cold, twoStarts;
  for (auto _ : state) {
    HWND instance = NewInstance(nullptr);
    auto start = std::chrono::steady_clock::now();
    bool arrived = F1ToPanel();
    auto end = std::chrono::steady_clock::now();
    DestroyHelpInstance(instance);  // closes that viewer
    double first = TimedStart(MINIMAL_LAYER_PROGRAM);
    double second = TimedStart(MINIMAL_LAYER_PROGRAM);
    if (!arrived || first < 0 || second < 0) {
      state.SkipWithError("the panel request did not arrive, or the minimal program failed");
      return;
    }
    cold.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    twoStarts.push_back(first + second);
  }
  double c = Median(cold), t = Median(twoStarts);
  state.counters["cold_f1_ms"] = c;
  state.counters["two_layer_starts_ms"] = t;
  state.counters["ratio"] = t > 0 ? c / t : 0;
  state.counters["goal"] = 1.3;
}

BENCHMARK(BM_F1ToPanel_ViewerKnown)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_F1ToPanel_Cold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_F1ToPanel_ColdAgainstTwoLayerStarts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!SetUpSystem()) {
    std::fprintf(stderr, "bench_helpbridge: cannot set up the running system\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Root.reset();
  return 0;
}
