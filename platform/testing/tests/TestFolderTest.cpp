// Test folders as test programs leave them: a program killed in the middle
// of its test, and one told to keep its folder, leave it for the next test
// program to remove; a folder whose program still runs is left alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "os2test.h"

namespace fs = std::filesystem;

namespace {

// Makes a test folder, names it in the file args[0], then ends ("end") or
// waits to be killed ("wait").
OS2TEST_CHILD(folderMaker) {
  os2test::TestFolder folder("left");
  os2test::writeFile(args.at(0) + ".new", folder.dir() + "\n");
  std::rename((args.at(0) + ".new").c_str(), args.at(0).c_str());
  if (args.at(1) == "wait")
    for (;;) ::pause();
  return 0;
}

class LeftFolders : public ::testing::Test {
 protected:
  // Starts a test program that makes its folder; returns the folder once
  // named.
  std::string MakeFolder(const std::string& how, pid_t& pid, const std::vector<std::string>& env = {}) {
    const std::string answer = own_.dir() + "/folder-" + std::to_string(++made_);
    pid = os2test::spawnChild("folderMaker", {answer, how}, env);
    EXPECT_TRUE(os2test::waitFor([&] { return os2test::fileExists(answer); })) << "no folder named";
    std::string dir = os2test::readFile(answer);
    if (!dir.empty()) dir.pop_back();
    return dir;
  }
  // The next test program: its first folder removes those that were left.
  void RunNextTestProgram() {
    pid_t pid = 0;
    std::string dir = MakeFolder("end", pid, {"OS2_KEEP_ROOT"});
    ASSERT_EQ(os2test::waitExit(pid), 0);
    EXPECT_FALSE(fs::exists(dir)) << "its own folder goes when it ends";
  }

  os2test::TestFolder own_{"leftfolders"};
  int made_ = 0;
};

TEST_F(LeftFolders, AKilledTestProgramsFolderGoesWithTheNextTestProgram) {
  pid_t killed = 0;
  const std::string dir = MakeFolder("wait", killed, {"OS2_KEEP_ROOT"});
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  RunNextTestProgram();
  EXPECT_TRUE(fs::is_directory(dir)) << "its program still runs";

  ASSERT_EQ(::kill(killed, SIGKILL), 0);
  ASSERT_EQ(os2test::waitExit(killed), 128 + SIGKILL);
  RunNextTestProgram();
  EXPECT_FALSE(fs::exists(dir)) << "left by a killed program";
  EXPECT_TRUE(fs::is_directory(own_.dir())) << "this program's own folder stays";
}

TEST_F(LeftFolders, AKeptFolderStaysUntilTheNextTestProgram) {
  pid_t pid = 0;
  const std::string dir = MakeFolder("end", pid, {"OS2_KEEP_ROOT=1"});
  ASSERT_EQ(os2test::waitExit(pid), 0);
  EXPECT_TRUE(fs::is_directory(dir)) << "OS2_KEEP_ROOT=1 keeps it past its program's end";
  RunNextTestProgram();
  EXPECT_FALSE(fs::exists(dir));
}

}  // namespace
