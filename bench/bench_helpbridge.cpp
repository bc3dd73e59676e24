// F1 in an application to VM_DISPLAY_PANEL arriving at the viewer: the bench
// is the application (it loads HELPMGR from C:\OS2\DLL as applications do);
// the stand-in viewer stamps each request's arrival with the monotonic clock
// (PELLORA_STANDIN_STAMPS), so the time is the road alone, without the
// viewer's trace and without this bench's polling.
//  - ViewerKnown: the instance's viewer has announced itself; the bridge
//    posts the request at once.
//  - KnownAgainstPostRoundTrip: the same, in turn with a post round trip to
//    a window of another process (post, post back), so that both see the
//    same load; the counters give the ratio (goal: at most 2).
//  - KeyAgainstF1Word: the F1 key pressed (the layer's key input, as the
//    input script and a display give it) in turn with the help request that
//    HelpApp's `f1` word sends (WM_HELP to the focus window), both to the
//    known viewer; the counters give the ratio key / word (goal: at most 1.1).
//  - Cold: a new instance without a viewer; the bridge starts view.exe (the
//    launcher), which starts the viewer, which announces itself and gets the
//    queued request.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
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
#include "pmwinlayer.h"

namespace {

std::unique_ptr<os2test::TempRoot> Root;
HAB Hab = 0;
HWND Frame = 0, Control = 0, Mine = 0, EchoWindow = 0;
pid_t EchoPid = 0;
HWND(APIENTRY* CreateHelpInstance)(HAB, PHELPINIT) = nullptr;
BOOL(APIENTRY* DestroyHelpInstance)(HWND) = nullptr;
BOOL(APIENTRY* AssociateHelpInstance)(HWND, HWND) = nullptr;

constexpr ULONG kPing = WM_USER + 1;  // mp1: the window to answer, mp2: a number
constexpr ULONG kPong = WM_USER + 2;  // mp1: the number back

// Panel 7 for control 5 of frame 1000.
USHORT SubTable[] = {2, 5, 7, 0, 0};
HELPTABLE Table[] = {{1000, SubTable, 1}, {0, nullptr, 0}};

// The stand-in viewer's arrival stamps (its layout).
struct ArrivalStamps {
  std::atomic<uint64_t> count;
  uint64_t msg;
  uint64_t mp1;
  uint64_t monotonicNs;
};
ArrivalStamps* Stamps = nullptr;

uint64_t NowNs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ts.tv_nsec);
}

void Pump() {
  QMSG q;
  while (WinPeekMsg(Hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(Hab, &q);
}

// F1 on the control, then waits (serving the queue) for the panel request
// to arrive; the nanoseconds from the key press to the viewer's stamp, 0
// when nothing arrived. key: the F1 key itself; else the help request it
// makes, sent as HelpApp's `f1` word sends it.
uint64_t F1ToPanel(bool key = false) {
  // F1 is pressed in the application: a viewer that came up since took the
  // system's focus.
  if (WinQueryFocus(HWND_DESKTOP) != Control) {
    WinSetFocus(HWND_DESKTOP, Control);
    Pump();
  }
  uint64_t before = Stamps->count.load(std::memory_order_acquire);
  uint64_t start = NowNs();
  if (key)
    pmwinlayer::InjectKey(VK_F1, 0, 0);
  else
    WinSendMsg(Control, WM_HELP, MPFROM2SHORT(5, 0xFFFF), MPFROMLONG(HLPM_WINDOW));
  uint64_t arrived = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!arrived && std::chrono::steady_clock::now() < deadline) {
    Pump();
    if (Stamps->count.load(std::memory_order_acquire) > before && Stamps->msg == 0x112F)
      arrived = Stamps->monotonicNs - start;
    else
      std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
  if (key) {
    pmwinlayer::InjectKey(VK_F1, 0, KC_KEYUP);
    Pump();
  }
  return arrived;
}

MRESULT EXPENTRY Echo(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == kPing) WinPostMsg(HWNDFROMMP(mp1), kPong, mp2, nullptr);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A process with a window that posts every ping back: the other end of the
// post round trip. Started before this process uses the window manager.
bool StartEcho() {
  int p[2];
  if (::pipe(p) != 0) return false;
  EchoPid = ::fork();
  if (EchoPid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    HAB h = WinInitialize(0);
    WinCreateMsgQueue(h, 0);
    WinRegisterClass(h, "Echo", Echo, 0, 0);
    HWND w = WinCreateWindow(HWND_OBJECT, "Echo", "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 1, nullptr, nullptr);
    if (::write(p[1], &w, sizeof w) != sizeof w) ::_exit(1);
    QMSG q;
    while (WinGetMsg(h, &q, 0, 0, 0)) WinDispatchMsg(h, &q);
    ::_exit(0);
  }
  ::close(p[1]);
  bool ok = ::read(p[0], &EchoWindow, sizeof EchoWindow) == sizeof EchoWindow;
  ::close(p[0]);
  return ok;
}

// One post round trip to the echo process, in nanoseconds (0: lost).
uint64_t PostRoundTrip() {
  static ULONG n = 0;
  QMSG q;
  uint64_t start = NowNs();
  WinPostMsg(EchoWindow, kPing, MPFROMHWND(Mine), MPFROMLONG(++n));
  if (!WinGetMsg(Hab, &q, 0, kPong, kPong) || LONGFROMMP(q.mp1) != n) return 0;
  return NowNs() - start;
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
  unsetenv("OS2_TRACE");  // a trace line per post would be measured too
  std::string stamps = Root->dir() + "/stamps";
  setenv("PELLORA_STANDIN_STAMPS", stamps.c_str(), 1);
  int fd = ::open(stamps.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0 || ::ftruncate(fd, 4096) != 0) return false;
  void* map = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) return false;
  Stamps = static_cast<ArrivalStamps*>(map);
  if (!StartEcho()) return false;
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
  Mine = WinCreateWindow(HWND_OBJECT, "#1", "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 1, nullptr, nullptr);
  WinSetFocus(HWND_DESKTOP, Control);
  return Control != 0 && Mine != 0;
}

// A new instance whose viewer has announced itself (false when none did).
bool KnownViewer(HWND& instance) {
  instance = NewInstance("a.hlp");
  auto* record = static_cast<const HelpInstance*>(WinQueryWindowPtr(instance, QWP_HELPINSTANCE));
  return F1ToPanel() != 0 && os2test::waitFor([&] {
    Pump();
    return record && record->ViewerWindow != 0;
  });
}

void BM_F1ToPanel_ViewerKnown(benchmark::State& state) {
  HWND instance = 0;
  if (!KnownViewer(instance)) {
    state.SkipWithError("no viewer announced itself");
    return;
  }
  for (auto _ : state) {
    uint64_t ns = F1ToPanel();
    if (!ns) state.SkipWithError("the panel request did not arrive");
    state.SetIterationTime(static_cast<double>(ns) / 1e9);
  }
  DestroyHelpInstance(instance);
}

// Two roads in turn with the viewer known, so that both see the same load:
// their mean times in nanoseconds as the counters `first` and `second`
// name them, and their ratio first / second (against `goal` when given).
void InTurn(benchmark::State& state, uint64_t (*first)(), uint64_t (*second)(), const char* firstName,
            const char* secondName, double goal = 0) {
  HWND instance = 0;
  if (!KnownViewer(instance)) {
    state.SkipWithError("no viewer announced itself");
    return;
  }
  uint64_t a = 0, b = 0;
  for (auto _ : state) {
    uint64_t x = first(), y = second();
    if (!x || !y) state.SkipWithError("a request or an answer did not arrive");
    a += x;
    b += y;
    state.SetIterationTime(static_cast<double>(x + y) / 1e9);
  }
  double n = static_cast<double>(state.iterations());
  state.counters[firstName] = static_cast<double>(a) / n;
  state.counters[secondName] = static_cast<double>(b) / n;
  state.counters["ratio"] = b ? static_cast<double>(a) / static_cast<double>(b) : 0;
  if (goal > 0) state.counters["goal"] = goal;
  DestroyHelpInstance(instance);
}

void BM_F1KnownAgainstPostRoundTrip(benchmark::State& state) {
  InTurn(state, [] { return F1ToPanel(); }, PostRoundTrip, "f1_ns", "post_round_trip_ns");
}

void BM_KeyAgainstF1Word(benchmark::State& state) {
  InTurn(state, [] { return F1ToPanel(true); }, [] { return F1ToPanel(false); }, "key_ns", "f1_word_ns", 1.1);
}

void BM_F1ToPanel_Cold(benchmark::State& state) {
  for (auto _ : state) {
    // Without help files the launcher never reuses a viewer: every round
    // starts the launcher and a viewer.
    HWND instance = NewInstance(nullptr);
    uint64_t ns = F1ToPanel();
    if (!ns) state.SkipWithError("the panel request did not arrive");
    state.SetIterationTime(static_cast<double>(ns) / 1e9);
    DestroyHelpInstance(instance);  // closes that viewer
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

// A cold F1 and two starts of a minimal layer program, one linked as the
// launcher is and one as the viewer is (the launcher and the viewer are two
// programs of the layer), in turn within one iteration so that both see the
// same machine load; the medians and their ratio are the counters (goal: at
// most 1.3).
void BM_F1ToPanel_ColdAgainstTwoLayerStarts(benchmark::State& state) {
  std::vector<double> cold, twoStarts;
  for (auto _ : state) {
    HWND instance = NewInstance(nullptr);
    auto start = std::chrono::steady_clock::now();
    bool arrived = F1ToPanel();
    auto end = std::chrono::steady_clock::now();
    DestroyHelpInstance(instance);  // closes that viewer
    double first = TimedStart(MINIMAL_LAYER_PROGRAM);
    double second = TimedStart(MINIMAL_VIEWER_PROGRAM);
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

BENCHMARK(BM_F1ToPanel_ViewerKnown)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_F1KnownAgainstPostRoundTrip)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_KeyAgainstF1Word)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_F1ToPanel_Cold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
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
  WinPostMsg(EchoWindow, WM_QUIT, nullptr, nullptr);
  ::waitpid(EchoPid, nullptr, 0);
  Root.reset();
  return 0;
}
