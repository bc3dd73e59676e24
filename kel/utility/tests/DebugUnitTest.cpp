// Debug output loader with the stand-in PMPRINTF, and the log by aspect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DebugUnit.h"
#include "doscalls.h"
#include "os2test.h"

namespace {

// The folder of the built test modules, given at build time by OS2_TOOLS_DIR; InstallPmPrintf
// copies a module from it into the system root.
const std::string kToolsDir = OS2_TOOLS_DIR;
// The unit's initialisation as a program's table runs it.
const rtl::UnitInitialization kDebugUnit[] = {{"DebugUnit", InitDebugUnit}};

// SetLogAspects splits the value at commas and enables a part only when it equals an aspect name
// exactly, case included; a blank before a name makes it unknown, and empty or partial parts
// enable nothing.
TEST(SetLogAspects, MatchesNamesExactly) {
  struct Case {
    const char* value;
    std::vector<TLogAspect> enabled;
  };
  const Case cases[] = {
      {"LogStartup,LogTrampo", {LogStartup, LogTrampo}},
      {"LogStartup, LogTrampo", {LogStartup}},  // the blank stays part of the name
      {"logstartup", {}},
      {"LOGSTARTUP", {}},
      {"", {}},
      {"Startup,Log,LogStartupX,,", {}},
      {"LogQHB,LogObjConstDest,LogDebug", {LogQHB, LogObjConstDest, LogDebug}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("PELLORA_DEBUG=") + c.value);
    // activeLogAspects is shared by every test and SetLogAspects only adds bits, so each case
    // starts from 0 to compare just what its own value enabled.
    activeLogAspects = 0;
    SetLogAspects(c.value);
    uint32_t expected = 0;
    // Bit n stands for the aspect whose value is n, so the expected mask is the OR of 1 shifted by
    // each listed aspect.
    for (TLogAspect a : c.enabled) expected |= 1u << a;
    EXPECT_EQ(activeLogAspects, expected);
  }
}

// A second call keeps the aspects of the first; aspect 31, the top bit of the 32-bit mask, is
// named by no value here and stays off.
TEST(SetLogAspects, OnlyAddsAspects) {
  activeLogAspects = 0;
  SetLogAspects("LogParse");
  SetLogAspects("LogMem");
  EXPECT_TRUE(IsLogAspectsEnabled(LogParse));
  EXPECT_TRUE(IsLogAspectsEnabled(LogMem));
  EXPECT_FALSE(IsLogAspectsEnabled(LogSearch));
  EXPECT_FALSE(IsLogAspectsEnabled(static_cast<TLogAspect>(31)));
}

TEST(GetAspectPrefix, GivesEachAspectsPrefixAndUnknownOtherwise) {
  const std::vector<std::string> prefixes = {"Startup", "Shutdown", "Settings", "I18n",
                                             "Parse",   "Display",  "Search",   "Halvane",
                                             "Trampo",  "ObjConstDest", "Mem",  "Debug"};
  // prefixes is indexed by the aspect's value, so it must list the names in TLogAspect order from
  // 0 up to LogDebug; the next value, 12, and -1 lie outside and give Unknown.
  for (int a = 0; a <= LogDebug; ++a)
    EXPECT_EQ(GetAspectPrefix(static_cast<TLogAspect>(a)), prefixes[a]) << "aspect " << a;
  EXPECT_EQ(GetAspectPrefix(static_cast<TLogAspect>(12)), "Unknown");
  EXPECT_EQ(GetAspectPrefix(static_cast<TLogAspect>(-1)), "Unknown");
}

// A fresh system root with PMPRINTF's output going to a file of the root.
class DebugOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    logPath = root.dir() + "/pmprintf.log";
    // The log file lies inside this test's fresh root, so no test sees the lines of another.
    setenv("PMPRINTF_LOG", logPath.c_str(), 1);
    activeLogAspects = 0;
  }
  void InstallPmPrintf(const std::string& builtModule) {
    // The chosen build always goes in as PMPRINTF.DLL, so a test can install a module that lacks
    // the entry under the name the unit loads.
    root.copyIn(kToolsDir + "/" + builtModule, "C:\\OS2\\DLL\\PMPRINTF.DLL");
  }
  std::vector<std::string> Lines() const {
    return os2test::fileExists(logPath) ? os2test::readLines(logPath) : std::vector<std::string>{};
  }

  os2test::TempRoot root;
  std::string logPath;
};

TEST_F(DebugOutput, UnitInitialisationLoadsPmPrintfAndLogLinesReachIt) {
  InstallPmPrintf("PMPRINTF.DLL");
  rtl::InitializeUnits(kDebugUnit);
  EXPECT_NE(PMPrintfModuleHandle, 0u);
  EXPECT_NE(PMPrintfString, nullptr);
  EXPECT_EQ(infoMessage1, "DosLoadModule PMPRINTF rc: 0");
  EXPECT_EQ(infoMessage2, "DosQueryProcAddr PmPrintfString rc: 0");

  LogEvent(LogTrampo, "Starting");  // before any aspect is enabled: nothing
  SetLogAspects("LogStartup,LogTrampo");
  LogEvent(LogStartup, "text");
  LogEvent(LogParse, "not enabled");
  LogEvent(LogTrampo, "Finished");
  // The prefix "Log[Startup]  " is 14 characters, so of the 300 x's only 241 remain in the
  // expected line.
  LogEvent(LogStartup, std::string(300, 'x'));
  const std::vector<std::string> expected = {
      "Log[Startup]  text",
      "Log[Trampo]  Finished",
      "Log[Startup]  " + std::string(255 - 14, 'x'),  // cut at 255 in total
  };
  EXPECT_EQ(Lines(), expected);
}

TEST_F(DebugOutput, WithoutPmPrintfNothingIsLoadedOrWritten) {
  // With no module in the root the load fails: infoMessage1 holds its nonzero code, the entry is
  // never looked up so infoMessage2 stays empty, and nothing reaches the log.
  LoadPMPrinfFLib();
  EXPECT_EQ(PMPrintfModuleHandle, 0u);
  EXPECT_EQ(PMPrintfString, nullptr);
  const std::string prefix = "DosLoadModule PMPRINTF rc: ";
  // Asserted first, so stoul below only parses what follows the prefix.
  ASSERT_EQ(infoMessage1.str().substr(0, prefix.size()), prefix);
  EXPECT_NE(std::stoul(infoMessage1.str().substr(prefix.size())), 0u);
  EXPECT_EQ(infoMessage2, "");

  SetLogAspects("LogStartup");
  LogEvent(LogStartup, "text");
  PMPrintf("direct");
  EXPECT_FALSE(os2test::fileExists(logPath));
}

TEST_F(DebugOutput, PmPrintfWithoutTheEntryIsFreedAgain) {
  InstallPmPrintf("PMPRINTF_NOENTRY.DLL");
  // This module loads (rc 0) but lacks PmPrintfString; the failed lookup frees it again and leaves
  // the handle 0, so DosQueryModuleHandle no longer finds PMPRINTF.
  LoadPMPrinfFLib();
  EXPECT_EQ(PMPrintfModuleHandle, 0u);
  EXPECT_EQ(PMPrintfString, nullptr);
  EXPECT_EQ(infoMessage1, "DosLoadModule PMPRINTF rc: 0");
  const std::string prefix = "DosQueryProcAddr PmPrintfString rc: ";
  ASSERT_EQ(infoMessage2.str().substr(0, prefix.size()), prefix);
  EXPECT_NE(std::stoul(infoMessage2.str().substr(prefix.size())), 0u);
  HMODULE stillLoaded = 0;
  EXPECT_NE(DosQueryModuleHandle("PMPRINTF", &stillLoaded), 0u);

  SetLogAspects("LogStartup");
  LogEvent(LogStartup, "text");
  EXPECT_FALSE(os2test::fileExists(logPath));
}

OS2TEST_CHILD(pmprintf_writer) {
  rtl::InitializeUnits(kDebugUnit);
  // Exit code 2 tells the parent the module was not loaded in this child.
  if (PMPrintfModuleHandle == 0) return 2;
  SetLogAspects("LogDebug");
  // Each line is the writer's name, 100 dots and the count 0..199.
  for (int i = 0; i < 200; ++i)
    LogEvent(LogDebug, args.at(0) + std::string(100, '.') + std::to_string(i));
  return 0;
}

TEST_F(DebugOutput, LinesOfSeveralProcessesDoNotInterleave) {
  InstallPmPrintf("PMPRINTF.DLL");
  std::vector<pid_t> writers;
  for (const char* name : {"first", "second", "third"})
    writers.push_back(os2test::spawnChild("pmprintf_writer", {name}));
  for (pid_t p : writers) ASSERT_EQ(os2test::waitExit(p), 0);
  auto lines = Lines();
  // Three writers of 200 lines each; a lost or split line changes the count.
  ASSERT_EQ(lines.size(), 600u);
  for (const auto& line : lines) {
    bool whole = false;
    for (const char* name : {"first", "second", "third"}) {
      // A whole line is the prefix, one writer's name and its dots, followed only by digits; a
      // line mixing parts of two writers matches none of the three.
      std::string start = std::string("Log[Debug]  ") + name + std::string(100, '.');
      if (line.compare(0, start.size(), start) == 0 &&
          line.find_first_not_of("0123456789", start.size()) == std::string::npos)
        whole = true;
    }
    EXPECT_TRUE(whole) << line;
  }
}

}  // namespace
