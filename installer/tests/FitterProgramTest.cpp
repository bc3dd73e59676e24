// Fitter.exe as a person runs it: a copy of build/dist in a fresh running
// system (C:\INSTALL), driven by an input script, read back through the
// trace and the exit code.
#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "os2test.h"

namespace {

class FitterProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    os2test::writeFile(root.dir() + "/drives.ini", "C: hard label=SYSTEM\nD: hard label=DATA\n");
    root.mkdirs("D:\\Music");
    // The installer's source folder: everything build/dist holds.
    DIR* d = ::opendir(OS2_DIST_DIR);
    ASSERT_NE(d, nullptr);
    while (dirent* e = ::readdir(d)) {
      std::string host = std::string(OS2_DIST_DIR) + "/" + e->d_name;
      struct stat st {};
      if (::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        root.copyIn(host, std::string("C:\\INSTALL\\") + e->d_name);
    }
    ::closedir(d);
    ::chmod(root.host("C:\\INSTALL\\Fitter.exe").c_str(), 0755);
  }
  int Run(const std::string& script, std::vector<std::string> env = {}) {
    std::string path = root.dir() + "/script.txt";
    os2test::writeFile(path, script);
    env.insert(env.end(), {"OS2_INPUT=" + path, "OS2_INPUT_TIMEOUT=10000", "PATH=C:\\OS2", "PROGRAMS", "OSDIR"});
    pid_t pid = os2test::spawn({root.host("C:\\INSTALL\\Fitter.exe")}, env, errFile);
    return os2test::waitExit(pid, std::chrono::seconds(90));
  }
  std::vector<os2test::TraceLine> Lines(const std::string& call) const {
    std::vector<os2test::TraceLine> out;
    for (auto& l : os2test::readTrace(root.tracePath()))
      if (l.call == call) out.push_back(l);
    return out;
  }
  std::vector<std::string> Pages() const {
    std::vector<std::string> out;
    for (auto& l : Lines("Notebook")) out.push_back(l["page"]);
    return out;
  }
  // The texts the entry fields were given while on screen.
  std::vector<std::string> EntryTexts() const {
    std::vector<std::string> out;
    for (auto& l : Lines("WinSetWindowText"))
      if (l["class"] == "#6") out.push_back(l["text"]);
    return out;
  }
  bool FrameShown(const std::string& title) const {
    for (auto& l : Lines("WinShowWindow"))
      if (l["class"] == "#1" && l["text"] == title && l["visible"] == "1") return true;
    return false;
  }

  os2test::TempRoot root;
  std::string errFile = root.dir() + "/stderr.txt";
};

TEST_F(FitterProgram, CancelOrTheCloseButtonEndsTheWizardBeforeTheInstall) {
  struct Case {
    const char* name;
    const char* steps;
    std::vector<std::string> pages;
  } cases[] = {
      {"Cancel on Welcome", "click \"Cancel\"\n", {}},
      {"Cancel on Install Type", "click \"~Next >\"\nclick \"Cancel\"\n", {"1"}},
      {"Esc on Ready", "click \"~Next >\"\nclick \"~Next >\"\nkey Esc\n", {"1", "3"}},
      {"Cancel on Install Folder",
       "click \"~Next >\"\nclick \"~Standalone Viewer\"\nclick \"~Next >\"\nclick \"Cancel\"\n", {"1", "2"}},
      {"close button on Install Type", "click \"~Next >\"\nclose \"Pellora Installation\"\n", {"1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    os2test::writeFile(root.tracePath(), "");
    ASSERT_EQ(Run(std::string("wait \"Pellora Installation\"\n") + c.steps), 0) << os2test::readFile(errFile);
    EXPECT_EQ(Pages(), c.pages);
    // The wizard is the main form; the folder chooser was made but never shown.
    EXPECT_TRUE(FrameShown("Pellora Installation"));
    EXPECT_FALSE(FrameShown("Choose Folder"));
    EXPECT_TRUE(Lines("DosStartSession").empty());
  }
}

TEST_F(FitterProgram, FolderChooserGivesBackANewFolderAndFollowsTheDrive) {
  ASSERT_EQ(Run("wait \"Pellora Installation\"\n"
                "click \"~Next >\"\n"
                "click \"~Standalone Viewer\"\n"
                "click \"~Next >\"\n"
                "# C:\\Pellora does not exist yet: OK without moving keeps it\n"
                "click \"~Choose...\"\n"
                "wait \"Choose Folder\"\n"
                "click \"~OK\"\n"
                "wait \"Pellora Installation\"\n"
                "# another drive moves the folder list; a folder chosen there comes back\n"
                "click \"~Choose...\"\n"
                "wait \"Choose Folder\"\n"
                "select \"D:\" in id=261\n"
                "select \"Music\" in id=262\n"
                "key Enter\n"
                "click \"~OK\"\n"
                "wait \"Pellora Installation\"\n"
                "# Cancel leaves the folder text alone\n"
                "click \"~Choose...\"\n"
                "wait \"Choose Folder\"\n"
                "select \"C:\" in id=261\n"
                "click \"Cancel\"\n"
                "wait \"Pellora Installation\"\n"
                "click \"Cancel\"\n"),
            0)
      << os2test::readFile(errFile);
  EXPECT_EQ(EntryTexts(), (std::vector<std::string>{"C:\\Pellora", "D:\\Music"}));
}

}  // namespace
