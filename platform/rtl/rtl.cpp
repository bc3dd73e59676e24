#include "rtl.h"

#include <cstdlib>
#include <mutex>

namespace rtl {

void AssertFailed(const char* expr, const char* file, int line) {
  std::string unit = file;
  auto slash = unit.find_last_of('/');
  if (slash != std::string::npos) unit = unit.substr(slash + 1);
  auto dot = unit.find_last_of('.');
  if (dot != std::string::npos) unit = unit.substr(0, dot);
  throw EAssertionFailed("Assertion failed (" + std::string(expr) + ") in " + unit + " at line " +
                         std::to_string(line));
}

namespace {
struct Unit {
  std::string name;
  std::function<void()> init;
  std::function<void()> finalize;
  bool initialized = false;
};
std::vector<Unit>& Units() {
  static std::vector<Unit> units;
  return units;
}
std::vector<std::function<void()>>& ExitProcs() {
  static std::vector<std::function<void()>> procs;
  return procs;
}
}  // namespace

void RegisterUnit(const char* name, std::function<void()> init, std::function<void()> finalize) {
  Units().push_back({name, std::move(init), std::move(finalize)});
}

void InitializeUnits() {
  for (auto& u : Units()) {
    if (u.initialized) continue;
    u.initialized = true;
    if (u.init) u.init();
  }
}

void AddExitProc(std::function<void()> proc) { ExitProcs().push_back(std::move(proc)); }

void FinalizeUnits() {
  auto& procs = ExitProcs();
  while (!procs.empty()) {
    auto p = std::move(procs.back());
    procs.pop_back();
    if (p) p();
  }
  auto& units = Units();
  for (auto it = units.rbegin(); it != units.rend(); ++it) {
    if (!it->initialized) continue;
    it->initialized = false;
    if (it->finalize) it->finalize();
  }
}

}  // namespace rtl
