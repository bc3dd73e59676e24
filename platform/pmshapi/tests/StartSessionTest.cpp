// DosStartSession: the test program itself, linked into a drive, is the
// started program; with SESSION_DUMP set it waits for the file SESSION_HOLD
// names, then writes its arguments, so a test sees that the start did not
// wait for it.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "PmTest.h"
#include "lxfiles.h"
#include "pmshapi.h"

using namespace pmtest;

namespace {

const bool sessionDump = [] {
  const char* out = std::getenv("SESSION_DUMP");
  const char* hold = std::getenv("SESSION_HOLD");
  if (!out || !hold) return false;
  if (!os2test::waitFor([&] { return os2test::fileExists(hold); })) std::_Exit(3);
  std::ifstream cmd("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(cmd)), std::istreambuf_iterator<char>());
  os2test::writeFile(std::string(out) + ".tmp", all);
  std::rename((std::string(out) + ".tmp").c_str(), out);
  std::_Exit(0);
}();

class StartSession : public PmFixture {
 protected:
  void SetUp() override {
    PmFixture::SetUp();
    root->mkdirs("C:\\Apps");
    // Session.exe is a link to this very test binary, so the started program runs the sessionDump
    // step above.
    std::filesystem::create_symlink(std::filesystem::read_symlink("/proc/self/exe"),
                                    root->host("C:\\Apps\\Session.exe"));
    // The test expects "session.EXE" to be found through this PATH as C:\Apps\Session.exe, so the
    // lookup must ignore case.
    setenv("PATH", "C:\\OS2;C:\\APPS", 1);
  }
  // Casts drop const only because the STARTDATA fields are non-const pointers.
  static STARTDATA Data(PCSZ program, PCSZ inputs) {
    STARTDATA sd{};
    sd.Length = sizeof sd;
    sd.Related = SSF_RELATED_INDEPENDENT;
    sd.FgBg = SSF_FGBG_FORE;
    sd.PgmName = const_cast<PSZ>(program);
    sd.PgmInputs = reinterpret_cast<PBYTE>(const_cast<char*>(inputs));
    sd.SessionType = SSF_TYPE_PM;
    return sd;
  }
};

}  // namespace

TEST_F(StartSession, StartsAnIndependentProgramWithoutWaitingForIt) {
  // Both variables are set only around the start so the child inherits them; they are cleared
  // right after.
  setenv("SESSION_DUMP", file("dump").c_str(), 1);
  setenv("SESSION_HOLD", file("hold").c_str(), 1);
  STARTDATA sd = Data("session.EXE", "/x \"C:\\My Files\\a.hlp\"  ");
  ULONG session = 0;
  PID pid = 0;
  ASSERT_EQ(DosStartSession(&sd, &session, &pid), NO_ERROR);
  unsetenv("SESSION_DUMP");
  unsetenv("SESSION_HOLD");
  EXPECT_NE(pid, 0u);
  EXPECT_EQ(session, pid);
  // Signal 0 only checks that the pid exists.
  EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), 0) << "still running: the start did not wait";
  EXPECT_FALSE(os2test::fileExists(file("dump")));

  // The hold file releases the waiting child.
  os2test::writeFile(file("hold"), "");
  ASSERT_TRUE(os2test::waitFor([&] { return os2test::fileExists(file("dump")); }));
  std::string all = os2test::readFile(file("dump"));
  // cmdline is NUL-separated, so skipping past the first NUL drops argv[0]. The inputs must then
  // be one argument, quotes and two trailing spaces intact.
  std::string args = all.substr(all.find('\0') + 1);
  EXPECT_EQ(args, std::string("/x \"C:\\My Files\\a.hlp\"  ") + '\0') << "one argument, unchanged";

  auto starts = trace("DosStartSession");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0]["exe"], "C:\\Apps\\Session.exe");
  EXPECT_EQ(starts[0]["happ"], std::to_string(pid));
  EXPECT_TRUE(trace("WinStartApp").empty());
}

TEST_F(StartSession, ProgramsThatCannotRunHereAreRefused) {
  os2test::WritePlatformHelpFiles(*root);
  struct {
    const char* program;
    APIRET rc;
  } cases[] = {
      {"C:\\OS2\\VIEW.EXE", ERROR_BAD_EXE_FORMAT},  // the platform's own LX program
      {"VIEWDOC.EXE", ERROR_BAD_EXE_FORMAT},        // found along PATH
      {"NoSuch.exe", ERROR_FILE_NOT_FOUND},
      {nullptr, ERROR_FILE_NOT_FOUND},  // no command processor here
  };
  for (auto& c : cases) {
    STARTDATA sd = Data(c.program, "");
    // The pid is preset to 77 so the test can check that a refused start leaves it unchanged.
    PID pid = 77;
    EXPECT_EQ(DosStartSession(&sd, nullptr, &pid), c.rc) << (c.program ? c.program : "(null)");
    EXPECT_EQ(pid, 77u);
  }
  STARTDATA sd = Data("Session.exe", "");
  sd.Related = 2;
  EXPECT_EQ(DosStartSession(&sd, nullptr, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosStartSession(nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
  auto starts = trace("DosStartSession");
  // Only the four refused programs are traced; the two invalid-parameter calls add no entry.
  ASSERT_EQ(starts.size(), 4u);
  EXPECT_EQ(starts[0]["happ"], "0");
  EXPECT_EQ(starts[0]["error"], "0x1602");
}
