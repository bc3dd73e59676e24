/*
 * Implements assertion failures and the bookkeeping for unit start-up and clean-up. Units are kept
 * in one process-wide list in the order they registered. Either InitializeUnits runs each unit
 * that has not run yet exactly once and appends its index to a run order. FinalizeUnits first
 * drains the exit procedures, newest first, then walks the run order backwards, calling each
 * unit's clean-up and marking it uninitialised. The lists are function-local statics, so
 * registrars in other files' static objects find them built whatever the construction order.
 */
#include "rtl.h"

#include <cstdlib>
#include <mutex>

namespace rtl {

// Reduces the path to a unit name: the text after the last '/', cut before its last '.'. So
// "src/Lists.cpp" gives "Lists" in the message.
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
// initialized is set by Run before the unit's routine is called, and cleared again by
// FinalizeUnits.
struct Unit {
  std::string name;
  std::function<void()> init;
  std::function<void()> finalize;
  bool initialized = false;
};
// Built on first use, so a registrar running during another file's static initialisation still
// finds a constructed vector.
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

namespace {
// Indexes into Units() in the order the units were initialised; their
// clean-up runs in the reverse order.
std::vector<size_t>& RunOrder() {
  static std::vector<size_t> order;
  return order;
}
// The unit is marked and recorded before init runs. A unit whose init throws therefore counts as
// initialised, is not retried, and still gets its clean-up in FinalizeUnits.
void Run(size_t index, std::function<void()> init) {
  Units()[index].initialized = true;
  RunOrder().push_back(index);
  if (init) init();
}
}  // namespace

// The size is read again on every pass, so units that an init registers are run in this same call.
void InitializeUnits() {
  for (size_t i = 0; i < Units().size(); ++i) {
    if (Units()[i].initialized) continue;
    Run(i, Units()[i].init);
  }
}

// Each table name is looked up by exact, case-sensitive comparison, and a name not yet registered
// is added with no routines. The table's routine runs, not the registered one. For example, with
// C, B, D registered and the table A, B, Empty, C, the run order is A, B, Empty, C and D stays
// pending.
void InitializeUnits(const UnitInitialization* table, size_t count) {
  for (size_t t = 0; t < count; ++t) {
    auto& units = Units();
    size_t i = 0;
    while (i < units.size() && units[i].name != table[t].name) ++i;
    // The new entry sits at the old size, so i already indexes it.
    if (i == units.size()) RegisterUnit(table[t].name, {});
    if (Units()[i].initialized) continue;
    // A null table routine becomes an empty function, which Run skips.
    Run(i, table[t].init ? std::function<void()>(table[t].init) : std::function<void()>());
  }
}

std::vector<std::string> InitializedUnits() {
  std::vector<std::string> names;
  for (size_t i : RunOrder()) names.push_back(Units()[i].name);
  return names;
}

std::vector<std::string> UninitializedUnits() {
  std::vector<std::string> names;
  for (const auto& u : Units())
    if (!u.initialized) names.push_back(u.name);
  return names;
}

void AddExitProc(std::function<void()> proc) { ExitProcs().push_back(std::move(proc)); }

// Exit procedures are popped one at a time rather than iterated, so a procedure added by another
// exit procedure is still run.
void FinalizeUnits() {
  auto& procs = ExitProcs();
  while (!procs.empty()) {
    auto p = std::move(procs.back());
    procs.pop_back();
    if (p) p();
  }
  auto& order = RunOrder();
  while (!order.empty()) {
    Unit& u = Units()[order.back()];
    order.pop_back();
    // Clearing the flag lets a later InitializeUnits run the unit again.
    u.initialized = false;
    if (u.finalize) u.finalize();
  }
}

}  // namespace rtl
