// A full repaint of the gallery frame (tools/gallery): the whole frame
// invalidated, then painted as the message loop would (every control and
// the client's text and drawing) into its backing surface.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "GalleryWindow.h"
#include "pmwin.h"
#include "pmwin_paint.h"
#include "pmwinlayer.h"

namespace {

HAB hab = 0;

void BM_GalleryFullRepaint(benchmark::State& state) {
  HWND frame = gallery::Create(hab, nullptr, false);
  GPISURFACE s{};
  if (!frame || !pmwinlayer::QueryWindowSurface(frame, &s)) {
    state.SkipWithError("no gallery");
    return;
  }
  for (auto _ : state) {
    WinInvalidateRect(frame, nullptr, TRUE);
    pmwinlayer::QueryWindowSurface(frame, &s);
    benchmark::DoNotOptimize(s.bits[0]);
  }
  state.counters["pixels"] = static_cast<double>(s.cx) * s.cy;
  WinDestroyWindow(frame);
}
BENCHMARK(BM_GalleryFullRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string root = (std::filesystem::temp_directory_path() / "os2bench-XXXXXX").string();
  if (!::mkdtemp(root.data())) return 1;
  std::filesystem::create_directories(root + "/run");
  ::setenv("OS2_ROOT", root.c_str(), 1);
  ::unsetenv("OS2_TRACE");
  ::unsetenv("OS2_INPUT");
  hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(root);
  return 0;
}
