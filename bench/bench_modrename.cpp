// RenameModule on an LX file of 64 KiB and of 256 MiB (sparse): each round
// repoints HELPMGR to IBMHMGR and back, through the layer's file calls.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "LABELFIX.h"
#include "LxImage.h"
#include "os2test.h"

namespace {

// One running system for the whole run: the layer reads OS2_ROOT once.
os2test::TempRoot& Root() {
  static os2test::TempRoot root;
  return root;
}

void BM_RenameImport(benchmark::State& state) {
  const off_t size = off_t(state.range(0));
  const std::string path = "C:\\BENCH\\APP" + std::to_string(size) + ".EXE";
  Root().writeFile(path, TLxImage{}.build().bytes);
  // The rest of the file is a hole: only what the renamer touches is real.
  if (truncate(Root().host(path).c_str(), size) != 0) {
    state.SkipWithError("cannot size the file");
    return;
  }

  // Its progress lines would drown the report.
  std::fflush(stdout);
  int saved = dup(1);
  int devNull = open("/dev/null", O_WRONLY);
  dup2(devNull, 1);
  ULONG failed = 0;
  for (auto _ : state) {
    failed |= RenameModule(path.c_str(), ChangeImportNames, "HELPMGR", "IBMHMGR");
    failed |= RenameModule(path.c_str(), ChangeImportNames, "IBMHMGR", "HELPMGR");
  }
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  close(devNull);
  if (failed) state.SkipWithError("RenameModule failed");
  state.SetLabel(std::to_string(size >> 10) + " KiB");
}

BENCHMARK(BM_RenameImport)->Arg(64 << 10)->Arg(256 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
