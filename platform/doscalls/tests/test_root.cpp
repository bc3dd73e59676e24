// The running system's root as a person at a terminal meets it: without
// OS2_ROOT the default root in the home folder, laid out on first use; a
// root that is given but cannot be used ends the program with a message
// naming it. Real programs of the system run as child processes.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sysexits.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "os2test.h"

namespace fs = std::filesystem;

namespace {

const std::string kLauncher = std::string(OS2_DIST_DIR) + "/Trampo.exe";

// A temporary home folder, removed with everything in it.
class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<os2test::TestFolder>("os2home");
    home_ = folder_->dir();
  }
  void TearDown() override {
    for (pid_t pid : viewers_) ::kill(pid, SIGKILL);
    folder_.reset();
  }

  // Runs the launcher with one argument and the environment of a terminal
  // session: no OS2_ROOT unless one is given. Returns its exit status and
  // what it wrote on standard error.
  int RunLauncher(const std::vector<std::string>& env, std::string& errors, const std::string& tag = "run") {
    std::vector<std::string> all = {"OS2_ROOT", "HOME=" + home_, "OS2_TRACE=" + trace(), "PATH=C:\\OS2"};
    all.insert(all.end(), env.begin(), env.end());
    std::string errFile = home_ + "/" + tag + ".err";
    int rc = os2test::waitExit(os2test::spawn({kLauncher, "guide"}, all, errFile));
    errors = os2test::readFile(errFile);
    return rc;
  }

  std::string root() const { return home_ + "/.os2"; }
  std::string trace() const { return home_ + "/trace.log"; }

  std::unique_ptr<os2test::TestFolder> folder_;
  std::string home_;
  std::vector<pid_t> viewers_;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(TerminalTest, WithoutOs2RootTheDefaultRootIsLaidOutOnceAndUsed) {
  std::string errors;
  ASSERT_EQ(RunLauncher({}, errors), 0) << errors;
  EXPECT_EQ(errors, "Trampo.exe: OS2_ROOT is not set: created the default running system in " + root() +
                        " (drive C: as an installed platform: C:\\OS2 with HELP, BOOK, DLL and APPS, the "
                        "platform's viewer and help manager, the desktop, C:\\CONFIG.SYS)\n");
  for (const char* file : {"OS2/VIEW.EXE", "OS2/VIEWDOC.EXE", "OS2/DLL/HELPMGR.DLL", "OS2/OS2.INI", "OS2/WPOBJECTS.DAT"})
    EXPECT_TRUE(fs::is_regular_file(root() + "/drives/c/" + file)) << file;
  EXPECT_TRUE(fs::is_directory(root() + "/run"));
  EXPECT_TRUE(Contains(os2test::readFile(root() + "/drives/c/CONFIG.SYS"), "LIBPATH=C:\\OS2\\DLL\r\n"));
  // Nothing is left of the folder it was laid out in.
  for (auto& e : fs::directory_iterator(home_))
    EXPECT_FALSE(Contains(e.path().filename().string(), ".os2.new")) << e.path();

  // Used, silently, by the next program: the launcher finds the viewer along
  // PATH on drive C: of the default root and starts it there.
  fs::copy_file(std::string(OS2_TOOLS_DIR) + "/Pellora.exe", root() + "/drives/c/OS2/PELLORA.EXE");
  ASSERT_EQ(RunLauncher({}, errors, "second"), 0) << errors;
  // (The viewer it started shares its standard error and may say that it
  // has no display.)
  EXPECT_FALSE(Contains(errors, "OS2_ROOT")) << errors;
  std::vector<os2test::TraceLine> started;
  ASSERT_TRUE(os2test::waitFor([&] {
    started.clear();
    for (auto& l : os2test::readTrace(trace()))
      if (l.call == "Viewer" && l.raw.find(" ready ") != std::string::npos) started.push_back(l);
    return !started.empty();
  })) << os2test::readFile(trace());
  viewers_.push_back(static_cast<pid_t>(std::stol(started[0]["pid"])));
  auto lines = os2test::readTrace(trace());
  auto start = std::find_if(lines.begin(), lines.end(),
                            [](auto& l) { return l.call == "WinStartApp" && l["happ"] != "0"; });
  ASSERT_NE(start, lines.end());
  EXPECT_EQ((*start)["exe"], "C:\\OS2\\PELLORA.EXE");
}

// The default root made by hand (a drive for the installer's files, as a
// person copies them in first) gets the platform laid out beside what is
// there; a laid-out system is then left alone, whatever happens to it.
TEST_F(TerminalTest, ADefaultRootMadeByHandIsLaidOutOnceAndThenLeftAlone) {
  fs::create_directories(root() + "/drives/c/INSTALL");
  os2test::writeFile(root() + "/drives/c/INSTALL/Fitter.exe", "the installer");
  std::string errors;
  ASSERT_EQ(RunLauncher({}, errors), 0) << errors;
  EXPECT_TRUE(Contains(errors, "Trampo.exe: OS2_ROOT is not set: laid out the default running system in " + root()))
      << errors;
  EXPECT_EQ(os2test::readFile(root() + "/drives/c/INSTALL/Fitter.exe"), "the installer");
  EXPECT_TRUE(fs::is_regular_file(root() + "/drives/c/OS2/DLL/HELPMGR.DLL"));
  EXPECT_TRUE(fs::is_regular_file(root() + "/drives/c/CONFIG.SYS"));

  fs::remove(root() + "/drives/c/OS2/VIEWDOC.EXE");
  ASSERT_EQ(RunLauncher({}, errors, "again"), 0) << errors;
  EXPECT_EQ(errors, "");
  EXPECT_FALSE(fs::exists(root() + "/drives/c/OS2/VIEWDOC.EXE")) << "a laid-out system is not changed";
}

TEST_F(TerminalTest, ProgramsStartingTogetherShareOneDefaultRoot) {
  // A missing root, then one made by hand: one layout, said once.
  for (const char* said : {"created the default running system", "laid out the default running system"}) {
    SCOPED_TRACE(said);
    if (std::string(said).rfind("laid", 0) == 0) {
      fs::remove_all(root());
      fs::create_directories(root() + "/drives/c/INSTALL");
    }
    std::vector<pid_t> pids;
    for (int i = 0; i < 4; ++i)
      pids.push_back(os2test::spawn({kLauncher, "guide"}, {"OS2_ROOT", "HOME=" + home_, "OS2_TRACE"},
                                    home_ + "/" + std::to_string(i) + ".err"));
    int saying = 0;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(os2test::waitExit(pids[static_cast<size_t>(i)]), 0);
      std::string errors = os2test::readFile(home_ + "/" + std::to_string(i) + ".err");
      if (!errors.empty()) {
        EXPECT_TRUE(Contains(errors, said)) << errors;
        ++saying;
      }
    }
    EXPECT_EQ(saying, 1);
    EXPECT_TRUE(fs::is_regular_file(root() + "/drives/c/CONFIG.SYS"));
    size_t entries = 0;
    for (auto& e : fs::directory_iterator(home_)) entries += e.path().extension() != ".err";
    EXPECT_EQ(entries, 1u) << "only .os2 besides the error files";
    for (auto& e : fs::recursive_directory_iterator(root()))
      EXPECT_EQ(e.path().filename().string().find(".new-"), std::string::npos) << e.path();
  }
}

TEST_F(TerminalTest, ARootThatCannotBeUsedEndsTheProgramNamingIt) {
  std::string file = home_ + "/plain-file";
  os2test::writeFile(file, "not a folder");
  std::string locked = home_ + "/locked";
  fs::create_directories(locked);
  ::chmod(locked.c_str(), 0500);
  std::string runIsAFile = home_ + "/run-is-a-file";
  fs::create_directories(runIsAFile);
  os2test::writeFile(runIsAFile + "/run", "not a folder");
  struct Case {
    std::vector<std::string> env;
    std::string message;
    bool needsUnprivileged = false;
  } cases[] = {
      {{"OS2_ROOT=" + home_ + "/missing"}, "OS2_ROOT \"" + home_ + "/missing\" does not exist"},
      {{"OS2_ROOT=" + home_ + "/missing/"}, "OS2_ROOT \"" + home_ + "/missing\" does not exist"},
      {{"OS2_ROOT=" + file}, "OS2_ROOT \"" + file + "\" is not a folder"},
      {{"OS2_ROOT=" + locked}, "OS2_ROOT \"" + locked + "\" cannot be used (Permission denied)", true},
      {{"HOME=" + file}, "the default root \"" + file + "/.os2\" cannot be used (Not a directory)"},
      {{"OS2_ROOT=" + runIsAFile}, "OS2_ROOT \"" + runIsAFile + "\" cannot be used (its run is not a folder)"},
  };
  for (auto& c : cases) {
    if (c.needsUnprivileged && ::geteuid() == 0) continue;  // root may write anywhere
    std::string errors;
    EXPECT_EQ(RunLauncher(c.env, errors), EX_CONFIG) << c.message;
    EXPECT_EQ(errors, "Trampo.exe: " + c.message + ": no running system to join\n");
  }
  // A folder nobody may write in, root included (a read-only file system):
  // its reason is the host's, root's and another user's differ.
  std::string errors;
  EXPECT_EQ(RunLauncher({"OS2_ROOT=/sys"}, errors), EX_CONFIG) << errors;
  const std::string head = "Trampo.exe: OS2_ROOT \"/sys\" cannot be used (", tail = "): no running system to join\n";
  EXPECT_TRUE(errors.starts_with(head) && errors.ends_with(tail) && errors.size() > head.size() + tail.size())
      << errors;
  EXPECT_FALSE(fs::exists(home_ + "/missing")) << "a missing root is not made";
  EXPECT_EQ(os2test::readFile(runIsAFile + "/run"), "not a folder");
  EXPECT_FALSE(fs::exists(trace())) << "nothing ran";
  ::chmod(locked.c_str(), 0700);
}

// Without HOME every program finds the home folder where the host's user
// data base has it, whether the C library is in the program or shared: the
// launcher's link and the shared layer's give the same default root.
TEST_F(TerminalTest, WithoutHomeEveryProgramAsksTheUserDataBase) {
  const passwd* pw = ::getpwuid(::getuid());
  ASSERT_NE(pw, nullptr);
  std::string home = pw->pw_dir;
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  const std::string expected = home == "/" ? "" : home + "/.os2";
  for (const char* program : {LAYER_INSIDE_PROGRAM, LAYER_SHARED_PROGRAM}) {
    const std::string answer = home_ + "/root.txt";
    ASSERT_EQ(os2test::waitExit(os2test::spawn({program, "root", answer}, {"OS2_ROOT", "HOME"})), 0) << program;
    auto lines = os2test::readLines(answer);
    ASSERT_EQ(lines.size(), 1u) << program;
    EXPECT_EQ(lines[0], expected) << program;
  }
}

// Runs a program as a user that the host's user data base does not know:
// the user id, then the program and its arguments.
OS2TEST_CHILD(as_unknown_user) {
  const auto id = static_cast<uid_t>(std::stoul(args[0]));
  if (::setgid(id) != 0 || ::setuid(id) != 0) return 90;
  std::vector<char*> argv;
  for (size_t i = 1; i < args.size(); ++i) argv.push_back(const_cast<char*>(args[i].c_str()));
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  return 91;
}

// Without HOME the launcher, which has the C library inside and asks the
// host's getent, says that getent failed for a user it does not know,
// rather than only that there is no home folder.
TEST_F(TerminalTest, WithoutHomeAGetentThatFailsIsNamed) {
  if (!C_LIBRARY_INSIDE || ::geteuid() != 0) GTEST_SKIP() << "needs the C library inside and a user to become";
  uid_t id = 54321;
  while (::getpwuid(id)) ++id;
  ::chmod(home_.c_str(), 0777);
  const std::string errFile = home_ + "/unknown.err";
  pid_t pid = os2test::spawnChild("as_unknown_user", {std::to_string(id), kLauncher, "guide"},
                                  {"OS2_ROOT", "HOME", "OS2_TRACE", "PATH=C:\\OS2"}, errFile);
  EXPECT_EQ(os2test::waitExit(pid), EX_CONFIG);
  EXPECT_EQ(os2test::readFile(errFile),
            "Trampo.exe: OS2_ROOT is not set and the home folder for the default root is not known: getent "
            "passwd " + std::to_string(id) + " failed (exit status 2): no running system to join\n");
}
