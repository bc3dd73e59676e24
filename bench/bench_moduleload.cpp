// What the ELF reader's check costs a program that loads a module, on the
// help bridge (HELPMGR.DLL in C:\OS2\DLL) that the sample application loads:
//  - ElfCheck: the reader alone on the file, as DosLoadModule runs it.
//  - LoadInAFreshProcess: a child of this program loads HELPMGR with
//    DosLoadModule (the check, then the host's loader) and ends, as an
//    application's first load does; its counter check_share_pct is the
//    check's part of it, from the two times of the same iterations.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "doscalls.h"
#include "elfimage.h"
#include "os2test.h"

namespace {

std::unique_ptr<os2test::TempRoot> Root;
std::string Module;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double CheckOnce() {
  auto start = std::chrono::steady_clock::now();
  os2layer::ElfObject object;
  if (!os2layer::ReadElfFile(Module, object).empty()) return -1;
  return Seconds(std::chrono::steady_clock::now() - start);
}

void BM_ElfCheck(benchmark::State& state) {
  for (auto _ : state) {
    double s = CheckOnce();
    if (s < 0) {
      state.SkipWithError("the help bridge does not pass the check");
      return;
    }
    state.SetIterationTime(s);
  }
}

void BM_LoadInAFreshProcess(benchmark::State& state) {
  double check = 0, load = 0;
  for (auto _ : state) {
    check += CheckOnce();
    auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
      char failed[64];
      HMODULE h = 0;
      ::_exit(DosLoadModule(failed, sizeof failed, "HELPMGR", &h) == NO_ERROR ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    double s = Seconds(std::chrono::steady_clock::now() - start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("HELPMGR did not load");
      return;
    }
    load += s;
    state.SetIterationTime(s);
  }
  if (load > 0) state.counters["check_share_pct"] = 100.0 * check / load;
}

}  // namespace

BENCHMARK(BM_ElfCheck)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_LoadInAFreshProcess)->Unit(benchmark::kMicrosecond)->UseManualTime();

int main(int argc, char** argv) {
  Root = std::make_unique<os2test::TempRoot>();
  Root->copyIn(OS2_DIST_DIR "/HelpMgr.dll", "C:\\OS2\\DLL\\HELPMGR.DLL");
  Module = Root->host("C:\\OS2\\DLL\\HELPMGR.DLL");
  unsetenv("OS2_TRACE");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Root.reset();
  return 0;
}
