// Fitter.exe as a person runs it: a copy of build/dist in a fresh running
// system (C:\INSTALL), driven by an input script, read back through the
// trace and the exit code.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "lxfiles.h"
#include "os2test.h"

namespace {

class FitterProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    os2test::writeFile(root.dir() + "/drives.ini", "C: hard label=SYSTEM\nD: hard label=DATA\n");
    root.mkdirs("D:\\Music");
    // The installer's source folder: everything build/dist holds.
    ASSERT_TRUE(root.copyFolderIn(OS2_DIST_DIR, "C:\\INSTALL"));
    ::chmod(root.host("C:\\INSTALL\\Fitter.exe").c_str(), 0755);
  }
  // `wait`: how long the wizard may take before it is killed (answer -1).
  int Run(const std::string& script, std::vector<std::string> env = {},
          std::chrono::seconds wait = std::chrono::seconds(120)) {
    std::string path = root.dir() + "/script.txt";
    os2test::writeFile(path, script);
    // The test's own entries come last, so they win.
    env.insert(env.begin(), {"OS2_INPUT=" + path, "OS2_INPUT_TIMEOUT=60000", "PATH=C:\\OS2", "PROGRAMS", "OSDIR"});
    pid_t pid = os2test::spawn({root.host("C:\\INSTALL\\Fitter.exe")}, env, errFile);
    return os2test::waitExit(pid, wait);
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
  // The texts an entry field was given while on screen: the one given a
  // text first (the drive list's own field only follows it).
  std::vector<std::string> FolderTexts() const {
    std::vector<std::string> out;
    std::string field;
    for (auto& l : Lines("WinSetWindowText")) {
      if (l["class"] != "#6") continue;
      if (field.empty()) field = l["hwnd"];
      if (l["hwnd"] == field) out.push_back(l["text"]);
    }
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

TEST_F(FitterProgram, CancelOrTheCloseButtonOrAltF4EndsTheWizardBeforeTheInstall) {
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
      {"Alt+F4 on Welcome", "key Alt+F4\n", {}},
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
                "select \"D: data\" in id=260\n"
                "select \"Music\" in id=261\n"
                "key Enter\n"
                "click \"~OK\"\n"
                "wait \"Pellora Installation\"\n"
                "# Cancel leaves the folder text alone\n"
                "click \"~Choose...\"\n"
                "wait \"Choose Folder\"\n"
                "select \"C: system\" in id=260\n"
                "click \"Cancel\"\n"
                "wait \"Pellora Installation\"\n"
                "click \"Cancel\"\n"),
            0)
      << os2test::readFile(errFile);
  EXPECT_EQ(FolderTexts(), (std::vector<std::string>{"C:\\Pellora", "D:\\Music"}));
}

// An install through the wizard, each in a running system of its own.
struct InstallCase {
  const char* name;
  bool platformFiles;   // C: laid out as an installed platform
  bool viewerRunning;   // C:\Pellora\Pellora.exe installed before and running
  const char* missing;  // a file taken out of the source folder
  std::string steps;    // once the Welcome page is up
  std::vector<std::string> pages;
  bool shutdown;
  const char* started;  // the viewer started from the Done page
};

// A fresh system's profile has no association list to add to as default.
const std::string kToStandaloneReady =
    "click \"~Next >\"\nclick \"~Standalone Viewer\"\nuncheck \"As D~efault\"\nclick \"~Next >\"\n"
    "click \"~Next >\"\n";

const InstallCase kInstallCases[] = {
    {"StandaloneCloseStartsTheViewer", false, false, nullptr,
     kToStandaloneReady + "click \"~Install >\"\nclick \"~Close\"\n", {"1", "2", "3", "4", "5"}, false,
     "C:\\PELLORA\\PELLORA.EXE"},
    {"CompleteInstallNeedsARestartAndCloseShutsDown", true, false, nullptr,
     "click \"~Next >\"\nclick \"~Next >\"\nclick \"~Install >\"\n"
     "check \"Restart ~computer now\"\nclick \"~Close\"\n",
     {"1", "3", "4", "5"}, true, nullptr},
    {"ViewerInUseStartsNothing", false, true, nullptr,
     kToStandaloneReady + "click \"~Install >\"\nclick \"~Close\"\n", {"1", "2", "3", "4", "5"}, false,
     nullptr},
    {"FailedInstallClosesWithoutTheDonePage", false, false, "Pellora.dll",
     kToStandaloneReady + "click \"~Install >\"\nwait \"Internal Error\"\nclick \"~OK\"\n",
     {"1", "2", "3", "4"}, false, nullptr},
};

void PrintTo(const InstallCase& c, std::ostream* os) { *os << c.name; }

class FitterInstall : public FitterProgram, public ::testing::WithParamInterface<InstallCase> {};

TEST_P(FitterInstall, EndsOnTheDonePageOrClosesAfterAFailure) {
  const InstallCase& c = GetParam();
  if (c.platformFiles) os2test::LayOutPlatform(root);
  if (c.missing) {
    ASSERT_EQ(::unlink(root.host(std::string("C:\\INSTALL\\") + c.missing).c_str()), 0);
  }
  pid_t viewer = 0;
  if (c.viewerRunning) {
    root.copyIn(std::string(OS2_TOOLS_DIR) + "/Pellora.exe", "C:\\Pellora\\Pellora.exe");
    viewer = os2test::spawn({root.host("C:\\Pellora\\Pellora.exe")}, {"PATH=C:\\OS2"});
    ASSERT_TRUE(os2test::waitFor([&] {
      for (auto& l : Lines("Viewer"))
        if (l.raw.find(" ready ") != std::string::npos) return true;
      return false;
    }));
  }
  int exitCode = Run("wait \"Pellora Installation\"\n" + c.steps);
  if (viewer) {
    ::kill(viewer, SIGTERM);
    os2test::waitExit(viewer);
  }
  // A failed install (no Done page) ends with status 1, so a script can tell.
  ASSERT_EQ(exitCode, c.pages.back() == "5" ? 0 : 1) << os2test::readFile(errFile);
  EXPECT_EQ(Pages(), c.pages);

  // The bar moved while a person watched, up to 100 for a finished install.
  std::vector<int> positions;
  for (auto& l : Lines("ProgressBar")) positions.push_back(std::stoi(l["position"]));
  ASSERT_FALSE(positions.empty());
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  EXPECT_EQ(positions.back() == 100, c.pages.back() == "5");
  EXPECT_EQ(Lines("WinShutdownSystem").size(), c.shutdown ? 1u : 0u);
  auto starts = Lines("DosStartSession");
  if (c.started) {
    ASSERT_EQ(starts.size(), 1u);
    std::string exe = starts[0]["exe"];
    for (char& ch : exe) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(exe, c.started);
    // The installed viewer runs on its own after the installer ended.
    EXPECT_TRUE(os2test::waitFor([&] { return !Lines("Viewer").empty(); }));
  } else {
    EXPECT_TRUE(starts.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Wizard, FitterInstall, ::testing::ValuesIn(kInstallCases),
                         [](const ::testing::TestParamInfo<InstallCase>& i) { return std::string(i.param.name); });

// Each road of the wizard by the keyboard alone, as a person without a
// mouse takes it: Enter presses the default button (or the focused one),
// Alt+letter a control's mnemonic, Tab and Space move on and tick, on every
// page and in the folder chooser. The run box is cleared on the Done page,
// so no road starts the viewer.
struct KeyRoad {
  const char* name;
  bool platformFiles;
  std::vector<const char*> keys;  // after the Welcome page is up
  std::vector<std::string> pages;
  const char* installed;  // a file the install made, nullptr for none
  bool chooser;           // the folder chooser was shown
};

const KeyRoad kKeyRoads[] = {
    {"Complete", true, {"Enter", "Alt+C", "Enter", "Enter", "Alt+R", "Enter"}, {"1", "3", "4", "5"},
     "C:\\OS2\\DLL\\ibmhmgr.dll", false},
    {"IconsOnly", true, {"Enter", "Alt+I", "Enter", "Enter", "Alt+R", "Enter"}, {"1", "3", "4", "5"},
     "C:\\OS2\\ibmview.exe", false},
    // Tab through the option boxes to clear "As Default"; a folder typed over the given one.
    {"StandaloneTypedFolder", false,
     {"Enter", "Alt+S", "Tab", "Tab", "Tab", "Space", "Enter", "End", "Shift+Home", "d", ":", "\\", "v", "w", "Enter",
      "Enter", "Alt+R", "Enter"},
     {"1", "2", "3", "4", "5"}, "D:\\vw\\Pellora.exe", false},
    // The drive list and the folder list by their labels' letters, OK by its own.
    {"FolderChooser", false,
     {"Enter", "Alt+S", "Alt+E", "Enter", "Alt+C", "Alt+D", "Down", "Alt+F", "Down", "Enter", "Alt+O", "Alt+N",
      "Enter", "Alt+R", "Enter"},
     {"1", "2", "3", "4", "5"}, "D:\\Music\\Pellora.exe", true},
    // Esc leaves the chooser, then the wizard.
    {"Cancel", false, {"Enter", "Alt+S", "Enter", "Alt+C", "Esc", "Esc"}, {"1", "2"}, nullptr, true},
};

void PrintTo(const KeyRoad& r, std::ostream* os) { *os << r.name; }

class FitterKeys : public FitterProgram, public ::testing::WithParamInterface<KeyRoad> {};

TEST_P(FitterKeys, EveryRoadByTheKeyboardAlone) {
  const KeyRoad& r = GetParam();
  if (r.platformFiles) os2test::LayOutPlatform(root);
  std::string script = "wait \"Pellora Installation\"\n";
  for (const char* k : r.keys) script += std::string("key ") + k + "\n";
  // A road stuck on a page never ends: killed well within the test's time.
  int status = Run(script, {}, std::chrono::seconds(90));
  std::string reached;
  for (const std::string& p : Pages()) reached += " " + p;
  ASSERT_EQ(status, 0) << "pages shown:" << reached << "\n" << os2test::readFile(errFile);
  EXPECT_EQ(Pages(), r.pages);
  EXPECT_EQ(FrameShown("Choose Folder"), r.chooser);
  if (r.installed) {
    EXPECT_TRUE(os2test::fileExists(root.host(r.installed))) << r.installed;
  } else {
    EXPECT_TRUE(Lines("ProgressBar").empty()) << "nothing installed";
  }
  EXPECT_TRUE(Lines("DosStartSession").empty());
  EXPECT_TRUE(Lines("WinShutdownSystem").empty());
}

INSTANTIATE_TEST_SUITE_P(Wizard, FitterKeys, ::testing::ValuesIn(kKeyRoads),
                         [](const ::testing::TestParamInfo<KeyRoad>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Without a display a message dialog is read on standard error while it
// waits (title, text, buttons), and its answer once given; and a script
// step that times out names the dialog that is open.
TEST_F(FitterProgram, ADialogWithoutADisplayIsReadOnTheTerminalAndNamedByAStepThatTimesOut) {
  ASSERT_EQ(::unlink(root.host("C:\\INSTALL\\Pellora.dll").c_str()), 0);
  ASSERT_EQ(Run("wait \"Pellora Installation\"\n" + kToStandaloneReady +
                "click \"~Install >\"\nwait \"Internal Error\"\nclick \"~OK\"\n"),
            1)
      << os2test::readFile(errFile);
  std::string errors = os2test::readFile(errFile);
  size_t shown = errors.find("Fitter.exe: message dialog \"Internal Error\"\n");
  ASSERT_NE(shown, std::string::npos) << errors;
  EXPECT_TRUE(Has(errors.substr(shown), "Fitter.exe:   buttons: OK\n")) << errors;
  EXPECT_TRUE(Has(errors.substr(shown), "Fitter.exe: message dialog \"Internal Error\": answer: OK (given)\n"))
      << errors;

  // The same dialog, with a step that waits for a button it does not have.
  os2test::writeFile(root.tracePath(), "");
  ASSERT_EQ(Run("wait \"Pellora Installation\"\n" + kToStandaloneReady +
                    "click \"~Install >\"\nwait \"Internal Error\"\nclick \"~Close\"\n",
                {"OS2_INPUT_TIMEOUT=1000"}),
            124);
  errors = os2test::readFile(errFile);
  std::string line = errors.substr(errors.find("input script line"));
  EXPECT_TRUE(Has(line, "click \"~Close\": ")) << line;
  EXPECT_TRUE(Has(line, "; the open dialog is \"Internal Error\": ")) << line;
}

// The wizard, whose only input is a person, started with neither a display
// nor an input script, says how to see it in one line and ends with status
// 1 instead of waiting for nobody; it has installed nothing.
TEST_F(FitterProgram, WithoutADisplayOrAScriptItSaysHowToSeeItsWindowsAndEnds) {
  pid_t pid = os2test::spawn({root.host("C:\\INSTALL\\Fitter.exe")},
                             {"DISPLAY", "OS2_INPUT", "PATH=C:\\OS2", "PROGRAMS", "OSDIR"}, errFile);
  ASSERT_EQ(os2test::waitExit(pid, std::chrono::seconds(30)), 1) << os2test::readFile(errFile);
  EXPECT_EQ(os2test::readFile(errFile),
            "Fitter.exe: no display: with no input script either, nobody can answer its windows, so it ends; to "
            "see them, set DISPLAY to an X server (Xvfb will do), or run the installer with scripts/install-gui.sh; "
            "to drive them without one, give an input script in OS2_INPUT\n");
  EXPECT_TRUE(Lines("WinShowWindow").empty()) << "it ends before its wizard is shown";

  // Driven by a script, it says nothing of the kind.
  ASSERT_EQ(Run("wait \"Pellora Installation\"\nclick \"Cancel\"\n"), 0) << os2test::readFile(errFile);
  EXPECT_FALSE(Has(os2test::readFile(errFile), "no display")) << os2test::readFile(errFile);
}

}  // namespace

// The module it imports, missing or damaged beside it (a DT_NEEDED offset
// far outside the string table, on which the host's loader would die), keeps
// the installer from starting with one line naming the file and status 127:
// no signal, no window.
TEST_F(FitterProgram, ADamagedOrMissingLabelFixEndsItWithALineNamingTheFile) {
  std::string module = root.host("C:\\INSTALL\\LABELFIX.DLL");
  std::string bytes = os2test::elfWithNeededOutsideStrings(os2test::readFile(module));
  ASSERT_FALSE(bytes.empty());
  for (const auto& [content, why] : {std::pair{bytes, "not a valid module (error 193)"},
                                     std::pair{std::string(), "not found (error 126)"}}) {
    if (content.empty()) {
      ASSERT_EQ(::unlink(module.c_str()), 0);
    } else {
      os2test::writeFile(module, content);
    }
    ASSERT_EQ(Run("wait \"Pellora Installation\"\nclick \"Cancel\"\n", {}, std::chrono::seconds(30)), 127)
        << os2test::readFile(errFile);
    EXPECT_EQ(os2test::readFile(errFile),
              std::string("Fitter.exe: C:\\INSTALL\\LABELFIX.DLL: ") + why + ": the installer cannot start\n");
    EXPECT_TRUE(Lines("WinShowWindow").empty());
  }
}
