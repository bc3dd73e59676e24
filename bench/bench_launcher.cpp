// Whole launcher runs that hand a request to a running viewer (open the
// shared blocks, parse, look the file up, focus and post a text block),
// against starting and ending a minimal C program the same way. The
// launcher's own work should add little to the cost of the process start;
// a third run starts a program that loads the layer and does nothing, to
// tell the layer's share of a start from the launcher's own.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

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

int RunAndWait(const std::vector<std::string>& argv) {
  pid_t pid = os2test::spawn(argv, gEnv);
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

// Starts the program with the same argument string and waits for its end.
void BM_StartAndEnd(benchmark::State& state, const std::string& program) {
  const std::string path = program.empty() ? Launcher() : program;
  for (auto _ : state) {
    if (RunAndWait({path, "a.inf some topic"}) != 0) {
      state.SkipWithError("program failed");
      break;
    }
  }
}
// The launcher hands the request to the running viewer.
BENCHMARK_CAPTURE(BM_StartAndEnd, LauncherHandsRequestToRunningViewer, std::string())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StartAndEnd, MinimalProgram, std::string(MINIMAL_PROGRAM))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// A program built on the layer (its modules and the C++ runtime loaded and
// bound) that does nothing: what every program of the system pays before
// its own work begins.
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
