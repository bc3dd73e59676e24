// A standalone install through the wizard, driven by an input script, with
// a display (a virtual X server, where each step of the progress bar is
// shown at once) against the same install without one, in turn within each
// iteration so that both see the same machine load. Timed from the press of
// "Install >" to the Done page, as the trace tells them. The counters give
// each one's median seconds and their ratio (goal: the install with a
// display takes at most 1.2 times as long).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "XServer.h"
#include "os2test.h"

namespace {

const char* const kScript =
    "wait \"Pellora Installation\"\n"
    "click \"~Next >\"\nclick \"~Standalone Viewer\"\nuncheck \"As D~efault\"\nclick \"~Next >\"\n"
    "click \"~Next >\"\nclick \"~Install >\"\nuncheck \"~Run Pellora now\"\nclick \"~Close\"\n";

std::unique_ptr<xtest::XServer> gServer;

// The trace's lines as the installer writes them, read as they come.
class TraceWatch {
 public:
  explicit TraceWatch(std::string path) : path_(std::move(path)) {}
  // When a line holding all of `words` was written (read within half a
  // millisecond of it); false when none comes within a minute.
  bool Await(std::initializer_list<const char*> words, std::chrono::steady_clock::time_point& at) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
      std::string text = os2test::readFile(path_);
      for (size_t end; (end = text.find('\n', scanned_)) != std::string::npos; scanned_ = end + 1) {
        std::string line = text.substr(scanned_, end - scanned_);
        bool all = true;
        for (const char* w : words) all = all && line.find(w) != std::string::npos;
        if (all) {
          at = std::chrono::steady_clock::now();
          scanned_ = end + 1;
          return true;
        }
      }
      ::usleep(500);
    }
    return false;
  }

 private:
  std::string path_;
  size_t scanned_ = 0;  // complete lines before this are looked at
};

// Seconds of one install (from the press of "Install >" to the Done page on
// screen), in a run of the installer from a fresh copy of its folder (made
// outside the time); -1 when it failed.
double TimedInstall(bool display) {
  os2test::TempRoot root;
  if (!root.copyFolderIn(OS2_DIST_DIR, "C:\\INSTALL")) return -1;
  std::string exe = root.host("C:\\INSTALL\\Fitter.exe");
  ::chmod(exe.c_str(), 0755);
  os2test::writeFile(root.dir() + "/script.txt", kScript);
  std::vector<std::string> env = {"PATH=C:\\OS2", "OS2_INPUT=" + root.dir() + "/script.txt",
                                  "OS2_INPUT_TIMEOUT=60000"};
  env.push_back(display ? "DISPLAY=" + gServer->name() : "DISPLAY");
  pid_t pid = os2test::spawn({exe}, env, root.dir() + "/stderr.txt");
  // The trace is read as it grows, so each moment is taken when its line comes.
  TraceWatch trace(root.tracePath());
  std::chrono::steady_clock::time_point pressed, done;
  bool timed = trace.Await({"InputScript", "Install >"}, pressed) && trace.Await({"Notebook", "page=5"}, done);
  int status = os2test::waitExit(pid, std::chrono::seconds(120));
  bool installed = os2test::fileExists(root.host("C:\\Pellora\\Pellora.exe"));
  return timed && status == 0 && installed ? std::chrono::duration<double>(done - pressed).count() : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_InstallWithDisplayAgainstWithout(benchmark::State& state) {
  if (!gServer) {
    gServer = std::make_unique<xtest::XServer>();
    std::string why;
    if (!gServer->Start(why)) {
      gServer.reset();
      state.SkipWithError(why.c_str());
      return;
    }
  }
  std::vector<double> shown, headless;
  bool shownFirst = true;
  for (auto _ : state) {
    double s, h;
    // Taking turns at going first, so that neither always meets a cold cache.
    if (shownFirst) {
      s = TimedInstall(true);
      h = TimedInstall(false);
    } else {
      h = TimedInstall(false);
      s = TimedInstall(true);
    }
    shownFirst = !shownFirst;
    if (s < 0 || h < 0) {
      state.SkipWithError(s < 0 ? "the install on the display failed" : "the install without a display failed");
      return;
    }
    shown.push_back(s);
    headless.push_back(h);
  }
  double s = Median(shown), h = Median(headless);
  state.counters["display_s"] = s;
  state.counters["headless_s"] = h;
  state.counters["ratio"] = h > 0 ? s / h : 0;  // time with a display over time without
  state.counters["goal"] = 1.2;
}

// Repetitions within the run, not many runs: CI runs each benchmark once.
BENCHMARK(BM_InstallWithDisplayAgainstWithout)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);

}  // namespace
