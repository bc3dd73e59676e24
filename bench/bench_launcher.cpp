// Whole launcher runs that hand a request to a running viewer (open the
// shared blocks, parse, look the file up, focus and post a text block),
// against starting and ending a minimal C program the same way. The
// launcher's own work should add little to the cost of the process start;
// a third run starts a program that loads the layer and does nothing, to
// tell the layer's share of a start from the launcher's own.
//
// HandOffAgainstMinimalProgram starts the launcher and the minimal program
// in turn within one iteration, so both see the same machine load, and
// reports the medians and their ratio as counters (goal: the hand-off costs
// at most 1.5 times the minimal program); MinimalLayerAgainstMinimalProgram
// does the same with the minimal layer program (goal: 1.15), and
// HandOffWithDebugOutputAgainstMinimalProgram with the debug log on through
// a debug-output module (no goal). The other benchmarks time each program
// alone.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "os2test.h"
#include "pmwin.h"

namespace {

std::unique_ptr<os2test::TempRoot> gRoot;
std::vector<std::string> gEnv;
HWND gViewer = 0;

int RunAndWait(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {}) {
  std::vector<std::string> env = gEnv;
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  pid_t pid = os2test::spawn(argv, env);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Launcher() { return gRoot->host("C:\\OS2\\VIEW.EXE"); }

// A running system with one viewer that shows a.inf.
bool SetUpSystem() {
  gRoot = std::make_unique<os2test::TempRoot>();
  gRoot->copyIn(std::string(OS2_DIST_DIR) + "/Trampo.exe", "C:\\OS2\\VIEW.EXE");
  gRoot->copyIn(std::string(OS2_TOOLS_DIR) + "/Pellora.exe", "C:\\OS2\\PELLORA.EXE");
  gRoot->writeFile("C:\\HELP\\a.inf", "help");
  gEnv = {"PATH=C:\\OS2", "HELP=C:\\HELP", "PELLORA_DEBUG="};
  if (RunAndWait({Launcher(), "a.inf"}) != 0) return false;
  bool up = os2test::waitFor([] {
    for (const auto& l : os2test::readTrace(gRoot->tracePath()))
      if (l.call == "Viewer" && l.has("ready")) {
        gViewer = static_cast<HWND>(std::stoul(l["window"], nullptr, 16));
        return true;
      }
    return false;
  });
  // Runs from here on write no layer trace: only the launcher's work counts.
  gEnv.push_back("OS2_TRACE=");
  return up;
}

void TearDownSystem() {
  if (gViewer != 0) {
    WinPostMsg(gViewer, WM_CLOSE, MPVOID, MPVOID);
    os2test::waitFor([] { return !WinIsWindow(0, gViewer); });
  }
  gRoot.reset();
}

const std::vector<std::string> kHandOffArgs = {"a.inf some topic"};

// Milliseconds from the start of the program to its end (reaped).
double TimedRun(const std::string& program, const std::vector<std::string>& extraEnv = {}) {
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), kHandOffArgs.begin(), kHandOffArgs.end());
  auto start = std::chrono::steady_clock::now();
  int rc = RunAndWait(argv, extraEnv);
  auto end = std::chrono::steady_clock::now();
  return rc == 0 ? std::chrono::duration<double, std::milli>(end - start).count() : -1;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Starts the program with the same argument string and waits for its end.
void BM_StartAndEnd(benchmark::State& state, const std::string& program) {
  const std::string path = program.empty() ? Launcher() : program;
  for (auto _ : state) {
    if (TimedRun(path) < 0) {
      state.SkipWithError("program failed");
      break;
    }
  }
}

// A program and the minimal C program, started in turn with the same
// argument string; the medians, their ratio and its goal (0: none) are the
// counters.
void BM_AgainstMinimalProgram(benchmark::State& state, const std::string& program,
                              const char* counter, double goal,
                              const std::vector<std::string>& extraEnv = {}) {
  const std::string path = program.empty() ? Launcher() : program;
  std::vector<double> runs, minimal;
  for (auto _ : state) {
    double l = TimedRun(path, extraEnv);
    double m = TimedRun(MINIMAL_PROGRAM);
    if (l < 0 || m < 0) {
      state.SkipWithError("program failed");
      return;
    }
    runs.push_back(l);
    minimal.push_back(m);
  }
  double l = Median(runs), m = Median(minimal);
  state.counters[counter] = l;
  state.counters["minimal_c_ms"] = m;
  state.counters["ratio"] = m > 0 ? l / m : 0;
  if (goal > 0) state.counters["goal"] = goal;
}

void BM_HandOffAgainstMinimalProgram(benchmark::State& state) {
  BM_AgainstMinimalProgram(state, std::string(), "handoff_ms", 1.5);
}

// The hand-off with a debug-output module built on the layer installed and
// the debug log on: the launcher is refused the module and goes on as its
// twin on the shared layer. Reported against the same baseline, no goal.
void BM_HandOffWithDebugOutputAgainstMinimalProgram(benchmark::State& state) {
  const char* kModule = "C:\\OS2\\DLL\\PMPRINTF.DLL";
  gRoot->copyIn(std::string(OS2_TOOLS_DIR) + "/PMPRINTF.DLL", kModule);
  BM_AgainstMinimalProgram(state, std::string(), "handoff_ms", 0,
                           {"PELLORA_DEBUG=LogStartup", "PMPRINTF_LOG=/dev/null"});
  std::remove(gRoot->host(kModule).c_str());
}

// The layer's own share of every start: a program of the layer that does
// nothing (goal: at most 1.15 times the minimal C program).
void BM_MinimalLayerAgainstMinimalProgram(benchmark::State& state) {
  BM_AgainstMinimalProgram(state, MINIMAL_LAYER_PROGRAM, "minimal_layer_ms", 1.15);
}

// Repetitions within the run, not many runs: CI runs each benchmark once.
BENCHMARK(BM_HandOffAgainstMinimalProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
BENCHMARK(BM_MinimalLayerAgainstMinimalProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
BENCHMARK(BM_HandOffWithDebugOutputAgainstMinimalProgram)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(200);
// The launcher hands the request to the running viewer.
BENCHMARK_CAPTURE(BM_StartAndEnd, LauncherHandsRequestToRunningViewer, std::string())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StartAndEnd, MinimalProgram, std::string(MINIMAL_PROGRAM))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// A program built on the layer (the layer library loaded and bound) that
// does nothing: what every program of the system pays before its own work
// begins.
BENCHMARK_CAPTURE(BM_StartAndEnd, MinimalLayerProgram, std::string(MINIMAL_LAYER_PROGRAM))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!SetUpSystem()) {
    std::fprintf(stderr, "no viewer came up\n");
    TearDownSystem();
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  TearDownSystem();
  return 0;
}
