// A complete install (and a standalone one) killed at any moment: the installer runs under a
// tracer that counts every change it makes to the system's files (each
// write, file made, renamed, removed, attribute set) and kills it on
// entering the n-th one, for every n in turn (split over slices so that each
// test stays short; a build may take a few points spread over the install
// instead, below).
// After each kill every file is as it was or as a whole install leaves it,
// every kept file is absent or as a whole install makes it, and the
// installer run again completes to the same tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <cstdio>
#include <filesystem>
#include <map>
#include <tuple>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "InstallHarness.h"

namespace fs = std::filesystem;

namespace {

using e2e::System;
using e2e::Tree;

const std::vector<std::string> kScript = {
    "wait \"Pellora Installation\"", "click \"~Next >\"", "check \"~Complete Install\"", "click \"~Next >\"",
    "click \"~Install >\"",          "wait \"Pellora Installation\"", "uncheck \"~Run Pellora now\"",
    "click \"~Close\""};

// What a system install keeps of the platform's own files: written once,
// never again, so a kept file that is not whole stays broken for good.
const std::set<std::string> kKept = {"C:\\OS2\\VIEW.BAK", "C:\\OS2\\VIEWDOC.BAK", "C:\\OS2\\IBMVIEW.EXE",
                                     "C:\\OS2\\DLL\\HELPMGR.BAK", "C:\\OS2\\DLL\\IBMHMGR.DLL"};
const char* const kObjects = "C:\\OS2\\WPOBJECTS.DAT";

std::set<std::string> Lines(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.insert(l);
  return lines;
}

// A fresh desktop has no association lists to add to: none are asked for.
const std::vector<std::string> kStandaloneScript = {
    "wait \"Pellora Installation\"",  "click \"~Next >\"",  "check \"~Standalone Viewer\"",
    "uncheck \"~Associate with *.inf, *.hlp files\"", "click \"~Next >\"", "click \"~Next >\"",
    "click \"~Install >\"",          "wait \"Pellora Installation\"", "uncheck \"~Run Pellora now\"",
    "click \"~Close\""};

// The systems the install is killed in: the platform's folders alone, and
// with OSDIR naming a folder of its own (the bridge goes to OSDIR's DLL
// folder and the platform's help manager leaves the system DLL folder); and
// a standalone install, which must leave the platform's files alone.
struct Variant {
  const char* name;
  std::vector<std::string> env;
  std::vector<const char*> folders;
  const std::vector<std::string>* script = &kScript;
};
const Variant kVariants[] = {
    {"Complete", {}, {}},
    {"CompleteWithOsdir", {"OSDIR=C:\\SYS"}, {"C:\\SYS\\HELP", "C:\\SYS\\BIN", "C:\\SYS\\LANG", "C:\\SYS\\DLL"}},
    {"Standalone", {}, {}, &kStandaloneScript},
};
constexpr int kVariantCount = static_cast<int>(std::size(kVariants));

// A fresh system of the variant and the environment of its installer.
std::vector<std::string> LayOut(System& sys, const Variant& v) {
  for (const char* f : v.folders) sys.root().mkdirs(f);
  std::vector<std::string> env = sys.env();
  env.insert(env.end(), v.env.begin(), v.env.end());
  env.push_back("OS2_INPUT=" + e2e::WriteScript(sys, "install", *v.script));
  return env;
}

// The modules that the platform itself provides, which the test systems
// do not hold as files.
const std::set<std::string> kPlatformModules = {"DOSCALLS", "PMWIN", "PMGPI"};

std::string UpperText(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Every LX program in the system folder loads: each module it imports is a
// file of that name in a DLL folder of LIBPATH (C:\CONFIG.SYS), whose module
// name (when it is an LX module) is that name.
void ExpectEveryProgramLoadable(const Tree& tree, const std::string& at) {
  std::vector<std::string> libPath;
  auto config = tree.find("C:\\CONFIG.SYS");
  std::istringstream lines(config == tree.end() ? "" : UpperText(config->second));
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("LIBPATH=")) continue;
    std::istringstream folders(line.substr(8));
    for (std::string f; std::getline(folders, f, ';');) {
      while (!f.empty() && (f.back() == '\r' || f.back() == ' ' || f.back() == '\\')) f.pop_back();
      if (!f.empty()) libPath.push_back(f + "\\");
    }
  }
  if (libPath.empty()) libPath.push_back("C:\\OS2\\DLL\\");  // the platform's LIBPATH without one
  for (const auto& [key, bytes] : tree) {
    if (!key.starts_with("C:\\OS2\\") || key.find('\\', 7) != std::string::npos || !key.ends_with(".EXE")) continue;
    std::string names = e2e::LxNames(bytes);
    if (names.starts_with("not LX")) continue;
    std::istringstream imports(names.substr(names.find(':') + 1));
    for (std::string module; imports >> module;) {
      if (kPlatformModules.count(module)) continue;
      bool found = false;
      for (const auto& folder : libPath) {
        auto file = tree.find(folder + module + ".DLL");
        if (file == tree.end()) continue;
        std::string dll = e2e::LxNames(file->second);
        found = dll.starts_with("not LX") || dll.starts_with(module + ":");
        break;  // the loader takes the first file found along LIBPATH
      }
      EXPECT_TRUE(found) << at << ": " << key << " imports " << module << ", which no DLL folder of LIBPATH holds";
    }
  }
}

// The reference: one whole install, traced, and what it leaves.
struct Reference {
  Tree before, after;
  std::vector<std::string> changes;
};

const Reference& WholeInstall(int variant) {
  static std::map<int, Reference> refs;
  auto it = refs.find(variant);
  if (it != refs.end()) return it->second;
  Reference& r = refs[variant];
  System sys;
  std::vector<std::string> env = LayOut(sys, kVariants[variant]);
  r.before = e2e::ReadTree(sys.dir());
  auto run = e2e::RunTraced({sys.host(std::string(e2e::kInstallDir) + "Fitter.exe")}, env, sys.dir() + "/drives/", 0);
  EXPECT_EQ(run.exitCode, 0);
  r.changes = run.changes;
  r.after = e2e::ReadTree(sys.dir());
  ExpectEveryProgramLoadable(r.before, "before the install");
  ExpectEveryProgramLoadable(r.after, "after the whole install");
  std::printf("A whole install makes %zu file changes\n", r.changes.size());
  return r;
}

// Every file of the killed install as it was, or as the whole install left it.
void ExpectAsItWasOrWhole(const Reference& ref, const Tree& killed, const std::string& at) {
  std::set<std::string> keys;
  for (const Tree* t : {&ref.before, &ref.after, &killed})
    for (const auto& [k, v] : *t) keys.insert(k);
  for (const auto& key : keys) {
    // The layer's work files (a copy in progress, a profile or objects file
    // being written) are no target: the next write removes or replaces them,
    // which the run again shows.
    std::string name = key.substr(key.rfind('\\') + 1);
    if (name.starts_with(".~COPY-") || name.ends_with(".$$$")) continue;
    auto was = ref.before.find(key), whole = ref.after.find(key), now = killed.find(key);
    bool absent = now == killed.end();
    bool asItWas = was == ref.before.end() ? absent : !absent && now->second == was->second;
    bool asWhole = whole == ref.after.end() ? absent : !absent && now->second == whole->second;
    if (key == kObjects && !absent && !asItWas && !asWhole) {
      // Written twice (the object, then its shadow): whole lines of the one or the other.
      // (A desktop never changed has no file yet.)
      auto lines = Lines(now->second), mine = Lines(whole->second);
      auto old = was == ref.before.end() ? std::set<std::string>() : Lines(was->second);
      // The handle counter line moves on with each object made, and the
      // end line counts and checks what is before it.
      for (const auto& l : lines)
        EXPECT_TRUE(mine.count(l) || old.count(l) || l.starts_with("next folder=") || l.starts_with("end objects="))
            << at << ": torn objects file line " << l;
      EXPECT_TRUE(now->second.ends_with("\n")) << at << ": objects file cut";
      continue;
    }
    if (kKept.count(key))
      EXPECT_TRUE(absent || asWhole) << at << ": kept file " << key << " is not what a whole install makes";
    else
      EXPECT_TRUE(asItWas || asWhole) << at << ": " << key << (absent ? " is missing" : " is half made");
  }
  // Whichever folder holds it, the programs that load HELPMGR find one.
  EXPECT_TRUE(killed.count("C:\\OS2\\DLL\\HELPMGR.DLL") || killed.count("C:\\SYS\\DLL\\HELPMGR.DLL"))
      << at << ": no HELPMGR.DLL in the system";
}

// OS2_KILL_POINTS, set by the build: 0 kills the install at every file
// change, the points split over 16 slices; n > 0 kills it at n changes
// spread evenly inside it, one to a slice. The sanitizer build takes a few:
// every run costs several times more there, and the memory errors it looks
// for lie on the roads of a killed install and of its run again, which a few
// points take; the CI build takes them all.
constexpr long kPoints = OS2_KILL_POINTS;
static_assert(kPoints >= 0, "OS2_KILL_POINTS counts kill points");
constexpr int kSlices = kPoints == 0 ? 16 : static_cast<int>(kPoints);

// The kill points of an install of count file changes, in order.
std::vector<long> KillPoints(long count) {
  std::vector<long> points;
  if (kPoints == 0 || kPoints >= count) {
    for (long n = 1; n <= count; ++n) points.push_back(n);
  } else {
    for (long i = 1; i <= kPoints; ++i) points.push_back((i * count + kPoints / 2) / (kPoints + 1));
  }
  return points;
}

class KilledInstall : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(KilledInstall, LeavesEachFileAsItWasOrWholeAndARunAgainCompletes) {
  const auto [variant, slice] = GetParam();
  const Reference& ref = WholeInstall(variant);
  ASSERT_FALSE(ref.changes.empty()) << "the tracer saw no file change";
  const std::vector<long> points = KillPoints(static_cast<long>(ref.changes.size()));
  for (size_t i = slice; i < points.size(); i += kSlices) {
    const long n = points[i];
    const std::string at = "killed at change " + std::to_string(n) + " (" + ref.changes[n - 1] + ")";
    System sys;
    std::vector<std::string> env = LayOut(sys, kVariants[variant]);
    auto run = e2e::RunTraced({sys.host(std::string(e2e::kInstallDir) + "Fitter.exe")}, env,
                              sys.dir() + "/drives/", n);
    ASSERT_TRUE(run.killed) << at << ": the run made only " << run.changes.size() << " changes";
    // The same run up to the kill: the installer does the same in each system.
    ASSERT_EQ(run.changes.size(), static_cast<size_t>(n));
    Tree killed = e2e::ReadTree(sys.dir());
    ExpectAsItWasOrWhole(ref, killed, at);
    ExpectEveryProgramLoadable(killed, at);

    ASSERT_EQ(e2e::RunFitter(sys, sys.dir() + "/install.script", kVariants[variant].env), 0)
        << at << ": the run again failed\n"
                                              << os2test::readFile(sys.dir() + "/fitter.err");
    Tree again = e2e::ReadTree(sys.dir());
    std::set<std::string> keys;
    for (const Tree* t : {&ref.after, static_cast<const Tree*>(&again)})
      for (const auto& [k, v] : *t) keys.insert(k);
    for (const auto& key : keys) {
      Tree::const_iterator a = again.find(key), w = ref.after.find(key);
      if (a == again.end() || w == ref.after.end()) {
        ADD_FAILURE() << at << ": after the run again " << key << (a == again.end() ? " is missing" : " is extra");
      } else if (key == kObjects) {
        EXPECT_EQ(Lines(a->second), Lines(w->second)) << at;
      } else {
        EXPECT_TRUE(a->second == w->second) << at << ": after the run again " << key << " differs";
      }
    }
    if (HasFailure()) return;  // one kill point's failures are enough to read
  }
}

INSTANTIATE_TEST_SUITE_P(Fitter, KilledInstall,
                         ::testing::Combine(::testing::Range(0, kVariantCount), ::testing::Range(0, kSlices)),
                         [](const auto& info) {
                           return std::string(kVariants[std::get<0>(info.param)].name) + "Slice" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
