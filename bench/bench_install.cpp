// Installing a 256 MiB help file through the installer's copy road against
// `cp` of the same file, in turn within each iteration so that both see the
// same machine load and the same page cache. The counters give each one's
// median throughput and their ratio (goal: the install copies at least 0.9
// times as fast as cp).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MainFormUnit.h"
#include "rtl.h"
#include "spcc/WindowControls.h"
#include "os2test.h"

namespace {

constexpr size_t kSize = size_t(256) << 20;

std::unique_ptr<os2test::TempRoot> gRoot;

const char* const kSource = "C:\\INSTALL\\BIG.HLP";
const char* const kTarget = "C:\\PELLORA\\HELP\\BIG.HLP";

// Real bytes throughout (no holes), so both copies move every block.
bool SetUp() {
  gRoot = std::make_unique<os2test::TempRoot>();
  gRoot->mkdirs("C:\\INSTALL");
  gRoot->mkdirs("C:\\PELLORA\\HELP");
  std::string block(1 << 20, '\0');
  FILE* f = std::fopen(gRoot->host(kSource).c_str(), "wb");
  if (!f) return false;
  unsigned x = 12345;
  for (size_t done = 0; done < kSize; done += block.size()) {
    for (size_t i = 0; i < block.size(); i += 4) {
      x = x * 1103515245u + 12345u;
      std::memcpy(&block[i], &x, 4);
    }
    if (std::fwrite(block.data(), 1, block.size(), f) != block.size()) {
      std::fclose(f);
      return false;
    }
  }
  return std::fclose(f) == 0;
}

// The installer's own copy of one file: the wizard form's InstallFile (the
// checks of the target, then the layer's copy), as the install sequences
// call it for the help files.
TMainForm* gForm = nullptr;

bool InstallOneFile(const char* source, const char* target) {
  if (!gForm) {
    rtl::InitializeUnits();
    spcc::InitApplication();
    gForm = spcc::Create<TMainForm>(nullptr);
  }
  std::string s = source;
  gForm->SourceDir = s.substr(0, s.rfind('\\') + 1);
  bool inUse = false;
  return gForm->InstallFile(s.substr(s.rfind('\\') + 1), target, "", false, inUse);
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Before each copy (outside the time): the last copy's target removed and
// the dirty pages written back, so that neither copy pays for the other's.
void Settle(const std::string& target) {
  ::unlink(target.c_str());
  int fd = ::open(gRoot->dir().c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  }
}

// Seconds for one copy.
double TimedInstall() {
  Settle(gRoot->host(kTarget));
  auto start = std::chrono::steady_clock::now();
  bool ok = InstallOneFile(kSource, kTarget);
  auto end = std::chrono::steady_clock::now();
  return ok ? Seconds(start, end) : -1;
}

double TimedCp() {
  const std::string target = gRoot->host("C:\\PELLORA\\HELP\\CP.HLP");
  Settle(target);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = os2test::spawn({"/bin/cp", "--", gRoot->host(kSource), target});
  int status = 0;
  waitpid(pid, &status, 0);
  auto end = std::chrono::steady_clock::now();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Seconds(start, end) : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_InstallHelpFileAgainstCp(benchmark::State& state) {
  if (!gRoot && !SetUp()) {
    state.SkipWithError("cannot write the source file");
    return;
  }
  std::vector<double> install, cp;
  bool installFirst = true;
  for (auto _ : state) {
    double i, c;
    // Taking turns at going first, so neither always inherits the other's
    // write-back.
    if (installFirst) {
      i = TimedInstall();
      c = TimedCp();
    } else {
      c = TimedCp();
      i = TimedInstall();
    }
    installFirst = !installFirst;
    if (i < 0 || c < 0) {
      state.SkipWithError(i < 0 ? "the install's copy failed" : "cp failed");
      return;
    }
    install.push_back(i);
    cp.push_back(c);
  }
  if (os2test::readFile(gRoot->host(kTarget)) != os2test::readFile(gRoot->host(kSource))) {
    state.SkipWithError("the installed file differs from its source");
    return;
  }
  const double mib = double(kSize) / (1 << 20);
  double i = Median(install), c = Median(cp);
  state.counters["install_MiB_s"] = i > 0 ? mib / i : 0;
  state.counters["cp_MiB_s"] = c > 0 ? mib / c : 0;
  state.counters["ratio"] = i > 0 ? c / i : 0;  // throughput of the install over cp's
  state.counters["goal"] = 0.9;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

// Repetitions within the run, not many runs: CI runs each benchmark once.
BENCHMARK(BM_InstallHelpFileAgainstCp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
