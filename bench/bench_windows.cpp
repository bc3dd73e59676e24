// The window tree's queries as a control library asks them: WinWindowFromID
// among the children of one parent (goal: under 5 us with 50 children), and
// the walk of a parent's children through QW_TOP / QW_NEXT.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pmwin.h"

namespace {

HAB hab = 0;

// A parent with n children of ids 1..n; the search is for the bottom one,
// the last a search in z-order reaches.
void BM_WindowFromID(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  HWND parent = WinCreateWindow(HWND_OBJECT, "#1", "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 0, nullptr, nullptr);
  for (int i = 1; i <= n; ++i)
    WinCreateWindow(parent, "#1", "", 0, 0, 0, 0, 0, 0, HWND_TOP, static_cast<ULONG>(i), nullptr, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(WinWindowFromID(parent, 1));
  if (!WinWindowFromID(parent, 1)) state.SkipWithError("child not found");
  WinDestroyWindow(parent);
}
BENCHMARK(BM_WindowFromID)->Arg(50)->Arg(1000);

void BM_WalkChildren(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  HWND parent = WinCreateWindow(HWND_OBJECT, "#1", "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 0, nullptr, nullptr);
  for (int i = 1; i <= n; ++i)
    WinCreateWindow(parent, "#1", "", 0, 0, 0, 0, 0, 0, HWND_TOP, static_cast<ULONG>(i), nullptr, nullptr);
  for (auto _ : state) {
    int count = 0;
    for (HWND h = WinQueryWindow(parent, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) ++count;
    benchmark::DoNotOptimize(count);
  }
  WinDestroyWindow(parent);
}
BENCHMARK(BM_WalkChildren)->Arg(50);

}  // namespace

int main(int argc, char** argv) {
  std::string root = (std::filesystem::temp_directory_path() / "os2bench-XXXXXX").string();
  if (!::mkdtemp(root.data())) return 1;
  std::filesystem::create_directories(root + "/run");
  ::setenv("OS2_ROOT", root.c_str(), 1);
  ::unsetenv("OS2_TRACE");
  hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(root);
  return 0;
}
