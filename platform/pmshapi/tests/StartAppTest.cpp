// Program start: the test program itself, linked into a drive of the running
// system, serves as the started program (see ArgDump below).
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "PmTest.h"
#include "doscalls.h"
#include "pmshapi.h"

using namespace pmtest;

namespace {

// Started with PMSHAPI_DUMP set, the program writes what it was given (its
// arguments, folder and two environment variables) into that file and ends
// with the code PMSHAPI_EXIT, before any test runs.
const bool argDump = [] {
  // Runs during static initialisation, before any test, in every start of this binary; only a copy
  // started with PMSHAPI_DUMP in its environment acts as the dump program.
  const char* out = std::getenv("PMSHAPI_DUMP");
  if (!out) return false;
  // DosBeep leaves a trace line with this process's pid, which the trace-order test looks for.
  if (std::getenv("PMSHAPI_BEEP")) DosBeep(440, 1);  // a trace line of the started program
  // The arguments come from /proc/self/cmdline, since main has not run yet; each argument ends
  // with a NUL.
  std::ifstream cmd("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> argv;
  for (std::string a; std::getline(cmd, a, '\0');) argv.push_back(a);
  // Written under a .tmp name and renamed, so the parent, which waits only for the file to exist,
  // never reads half a report.
  std::ofstream f(std::string(out) + ".tmp");
  // argc leaves out argv[0], the program's own path.
  f << "argc=" << argv.size() - 1 << "\n";
  for (size_t i = 1; i < argv.size(); ++i) f << "arg=" << argv[i] << "\n";
  f << "cwd=" << std::filesystem::current_path().string() << "\n";
  // With argc and cwd these make 7 lines when no argument is passed, as the environment test
  // expects.
  for (const char* name : {"FOO", "OS2_ROOT", "ONLY_PARENT", "OS2_START_GATE", "OS2_INPUT"})
    f << name << "=" << (std::getenv(name) ? std::getenv(name) : "(none)") << "\n";
  f.close();
  std::rename((std::string(out) + ".tmp").c_str(), out);
  const char* code = std::getenv("PMSHAPI_EXIT");
  // _Exit skips the test run and static destructors; the exit code is the one the notify test
  // checks.
  std::_Exit(code ? std::atoi(code) : 0);
}();

struct Notice {
  HAPP happ;
  ULONG code;
};
// Filled by the window procedure below, with mp1 as the started process's id and mp2 as its exit
// code.
std::vector<Notice> notices;
MRESULT EXPENTRY Notified(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_APPTERMINATENOTIFY) notices.push_back({LONGFROMMP(mp1), LONGFROMMP(mp2)});
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class StartApp : public PmFixture {
 protected:
  void SetUp() override {
    PmFixture::SetUp();
    root->mkdirs("C:\\Apps");
    // The test binary itself, linked as C:\Apps\ArgDump.exe; the link target is read from
    // /proc/self/exe.
    std::filesystem::create_symlink(std::filesystem::read_symlink("/proc/self/exe"),
                                    root->host("C:\\Apps\\ArgDump.exe"));
    // C:\APPS in uppercase while the folder was made as C:\Apps: the search along PATH ignores
    // case.
    setenv("PATH", "C:\\OS2;C:\\APPS", 1);
  }
  // Starts the dump program and returns its report ("" when none came).
  std::vector<std::string> run(PROGDETAILS d, PCSZ params, ULONG options, const std::string& out,
                               HWND notify = 0) {
    // Set in this process so the started program inherits it through the process's own
    // environment, and removed again so later starts do not dump.
    setenv("PMSHAPI_DUMP", file(out).c_str(), 1);
    last = WinStartApp(notify, &d, params, nullptr, options);
    unsetenv("PMSHAPI_DUMP");
    // An empty report means the start failed or no report appeared within waitFor's time.
    if (!last || !os2test::waitFor([&] { return os2test::fileExists(file(out)); })) return {};
    return os2test::readLines(file(out));
  }
  static PROGDETAILS details(PCSZ exe) {
    PROGDETAILS d{};
    d.Length = sizeof d;
    d.progt.progc = PROG_PM;
    d.pszTitle = const_cast<PSZ>("Help Viewer");
    d.pszExecutable = const_cast<PSZ>(exe);
    // An empty start folder keeps the caller's current folder.
    d.pszStartupDir = const_cast<PSZ>("");
    return d;
  }
  HAPP last = 0;
};

}  // namespace

TEST_F(StartApp, TheArgumentStringArrivesAsOneUnchangedArgument) {
  struct {
    const char* args;
    std::vector<std::string> expected;
  } cases[] = {
      {"/hm:2147483649 a.hlp+b.hlp \"/title:Reader - Help\"",
       {"argc=1", "arg=/hm:2147483649 a.hlp+b.hlp \"/title:Reader - Help\""}},
      {"  two  blanks 'single' \\back\\ ", {"argc=1", "arg=  two  blanks 'single' \\back\\ "}},
      {"", {"argc=0"}},
  };
  int n = 0;
  for (auto& c : cases) {
    // The name is looked for along PATH, not as written, so its case does not matter.
    auto lines = run(details("argdump.EXE"), c.args, 0, "dump" + std::to_string(n++));
    ASSERT_GE(lines.size(), c.expected.size()) << "not started: [" << c.args << "]";
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + c.expected.size()), c.expected);
  }

  // SAF_INSTALLEDCMDLINE takes the details' parameters, not the separate string.
  PROGDETAILS d = details("ArgDump.exe");
  d.pszParameters = const_cast<PSZ>("/hm:123 ");
  auto lines = run(d, "ignored", SAF_INSTALLEDCMDLINE, "installed");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "arg=/hm:123 ");

  auto starts = trace("WinStartApp");
  // The three cases and the SAF_INSTALLEDCMDLINE start, each traced once.
  ASSERT_EQ(starts.size(), 4u);
  // The trace names the file as it is in the folder, ArgDump.exe, not as it was asked for.
  EXPECT_EQ(starts[0]["exe"], "C:\\Apps\\ArgDump.exe") << "as found, in the platform's form";
  EXPECT_EQ(starts[0]["args"], cases[0].args);
  EXPECT_EQ(starts[0]["notify"], "0x0");
  EXPECT_NE(starts[0]["happ"], "0");
  // The empty string case passes no argument at all, yet is still traced with empty args.
  EXPECT_EQ(starts[2]["args"], "");
  EXPECT_EQ(starts[3]["args"], "/hm:123 ");
  EXPECT_EQ(starts[3]["happ"], std::to_string(last));
}

TEST_F(StartApp, ProgramsThatCannotRunHereAreRefused) {
  root->copyIn(OS2_FIXTURES_DIR "/lx/hello.exe", "C:\\Apps\\hello.exe");
  root->copyIn(OS2_FIXTURES_DIR "/lx/hello16.exe", "C:\\Apps\\hello16.exe");
  struct {
    const char* exe;
    ERRORID error;
  } cases[] = {
      {"NoSuch.exe", PMERR_START_APP_FAILED},
      {"HELLO.EXE", PMERR_INVALID_PROGRAM},  // LX
      {"hello16.exe", PMERR_INVALID_PROGRAM},  // NE
      {"C:\\Apps", PMERR_START_APP_FAILED},  // a folder
      {"D:\\ArgDump.exe", PMERR_START_APP_FAILED},
  };
  for (auto& c : cases) {
    PROGDETAILS d = details(c.exe);
    EXPECT_EQ(WinStartApp(0, &d, "x", nullptr, 0), 0u) << c.exe;
    EXPECT_EQ(WinGetLastError(hab), c.error) << c.exe;
  }
  // No details at all: invalid parameter, and still a trace line with an empty exe.
  EXPECT_EQ(WinStartApp(0, nullptr, "x", nullptr, 0), 0u);
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_INVALID_PARAMETER));

  auto starts = trace("WinStartApp");
  // Every failed start is traced too: five cases plus the null details.
  ASSERT_EQ(starts.size(), 6u);
  EXPECT_EQ(starts[1]["exe"], "C:\\Apps\\hello.exe");
  EXPECT_EQ(starts[1]["happ"], "0");
  EXPECT_EQ(starts[1]["error"], "0x1602");

  // A full platform path, matched without regard to case, needs no search.
  EXPECT_FALSE(run(details("c:\\APPS\\argdump.exe"), "full", 0, "full").empty());
}

TEST_F(StartApp, EnvironmentAndStartFolderAreTheDetailsOnes) {
  root->mkdirs("C:\\Work");
  setenv("ONLY_PARENT", "1", 1);
  PROGDETAILS d = details("ArgDump.exe");
  d.pszStartupDir = const_cast<PSZ>("c:\\work");
  // Two NULs end the block. PMSHAPI_DUMP comes from the block here, so run() is not used;
  // OS2_INPUT in it is dropped and OS2_ROOT is added from this process.
  std::string block = "FOO=bar" + std::string(1, '\0') + "OS2_INPUT=/steps.txt" + std::string(1, '\0') +
                      "PMSHAPI_DUMP=" + file("env") + std::string(2, '\0');
  d.pszEnvironment = block.data();
  WinStartApp(0, &d, "", nullptr, 0);
  auto lines = AwaitLines(file("env"));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], "cwd=" + root->host("C:\\Work"));
  EXPECT_EQ(lines[2], "FOO=bar");
  EXPECT_EQ(lines[3], "OS2_ROOT=" + root->dir()) << "the program stays in this running system";
  // A given block replaces this process's environment, so ONLY_PARENT does not reach the program.
  EXPECT_EQ(lines[4], "ONLY_PARENT=(none)");
  EXPECT_EQ(lines[5], "OS2_START_GATE=(none)") << "the start gate is the layer's, gone before main";
  EXPECT_EQ(lines[6], "OS2_INPUT=(none)") << "an input script drives the program it was given to only";

  // Nor is it inherited with the caller's environment.
  setenv("OS2_INPUT", "/steps.txt", 1);
  // Without a block the program inherits this process's environment, which then holds OS2_INPUT;
  // it is dropped all the same.
  lines = run(details("ArgDump.exe"), "", 0, "inherited");
  unsetenv("OS2_INPUT");
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[6], "OS2_INPUT=(none)");

  // A start folder that does not exist fails the start.
  d.pszStartupDir = const_cast<PSZ>("C:\\Missing");
  EXPECT_EQ(WinStartApp(0, &d, "", nullptr, 0), 0u);
}

TEST_F(StartApp, TheNotifyWindowHearsWhenTheProgramEnds) {
  WinRegisterClass(hab, "Notified", Notified, 0, 0);
  // An object window only receives the termination notice; it is never shown.
  HWND w = WinCreateWindow(HWND_OBJECT, "Notified", "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 1, nullptr, nullptr);
  setenv("PMSHAPI_EXIT", "7", 1);
  auto lines = run(details("ArgDump.exe"), "bye", 0, "ends", w);
  unsetenv("PMSHAPI_EXIT");
  ASSERT_FALSE(lines.empty());
  // The notice is posted from the reaping thread, so messages must be pumped until it arrives.
  ASSERT_TRUE(PumpUntil(hab, [] { return !notices.empty(); }));
  // The notice carries the same process id WinStartApp returned.
  EXPECT_EQ(notices[0].happ, last);
  EXPECT_EQ(notices[0].code, 7u);
  EXPECT_EQ(trace("WinStartApp").at(0)["notify"], Hex(w));

  PROGDETAILS d = details("ArgDump.exe");
  WinDestroyWindow(w);
  // A destroyed window is refused before the program is even looked for.
  EXPECT_EQ(WinStartApp(w, &d, "", nullptr, 0), 0u) << "a notify window that is gone";
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_INVALID_HWND));
}

TEST_F(StartApp, TheStartedProgramsTraceLinesFollowItsStart) {
  setenv("PMSHAPI_BEEP", "1", 1);
  std::vector<HAPP> started;
  // Five starts, so a program that got ahead of its start line would show in at least one of them.
  for (int i = 0; i < 5; ++i) {
    ASSERT_FALSE(run(details("ArgDump.exe"), "x", 0, "beep" + std::to_string(i)).empty());
    started.push_back(last);
  }
  unsetenv("PMSHAPI_BEEP");
  std::vector<std::string> order;  // "start <pid>" and "beep <pid>" as the trace has them
  for (auto& l : os2test::readTrace(root->tracePath())) {
    if (l.call == "WinStartApp") order.push_back("start " + l["happ"]);
    if (l.call == "DosBeep") order.push_back("beep " + l["pid"]);
  }
  for (HAPP happ : started) {
    auto start = std::find(order.begin(), order.end(), "start " + std::to_string(happ));
    auto beep = std::find(order.begin(), order.end(), "beep " + std::to_string(happ));
    ASSERT_NE(beep, order.end()) << happ;
    // The start line must come before the program's beep: the started program waits on the gate
    // until the parent has written its trace line.
    EXPECT_LT(start, beep) << "program " << happ << " traced before its start";
  }
}
