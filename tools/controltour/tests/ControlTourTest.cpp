// ControlTour.exe driven as a separate process by an input script over a fresh
// system's drives: into a folder, onto a drive that cannot be read (Retry,
// then Cancel), a refill of the custom list; a snapshot of each state.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os2test.h"

namespace {

class ControlsProgram : public ::testing::Test, protected os2test::ScriptedProgram {
 protected:
  ControlsProgram() : ScriptedProgram(OS2_TOOLS_DIR "/ControlTour.exe") {}
  void SetUp() override {
    os2test::writeFile(root.dir() + "/drives.ini",
                       "A: floppy notready\n"
                       "C: hard label=SYSTEM\n"
                       "D: hard label=DATA\n"
                       "E: cd label=DEMO notready\n"
                       "N: network remote=\\\\SERVER\\SHARE\n");
    root.copyIn(std::string(OS2_TOOLS_DIR) + "/NETAPI32.DLL", "C:\\OS2\\DLL\\NETAPI32.DLL");
    for (const char* d : {"C:\\Programs\\Editor", "C:\\Programs\\Games", "C:\\Data\\Letters", "D:\\Music",
                          "N:\\Shared"})
      root.mkdirs(d);
  }
};

TEST_F(ControlsProgram, ScriptBrowsesFoldersAndAnswersTheRetryBox) {
  // The unreadable drive's box: Retry (4), then Cancel (2).
  os2test::writeFile(root.dir() + "/msgbox-answers", "4\n2\n");
  ASSERT_EQ(run("wait \"Controls\"\n"
                "snapshot start\n"
                "# the drive list open: each drive with its picture\n"
                "# (its button: the frame's client starts at 3,3 of the screen)\n"
                "click 225,341\n"
                "snapshot drives\n"
                "key Esc\n"
                "# into a folder: choose it in the tree\n"
                "select \"Programs\" in id=258\n"
                "key Enter\n"
                "# apart from the first press, so that it is no double click\n"
                "sleep 800\n"
                "select \"Games\" in id=258\n"
                "key Enter\n"
                "snapshot folder\n"
                "# a drive whose test fails: Retry, then Cancel returns to C:\n"
                "select \"E: \" in id=257\n"
                "snapshot drive\n"
                "click \"~Refill\"\n"
                "snapshot refill\n"
                "# the message form with a list, closed without an answer\n"
                "click \"~Message\"\n"
                "wait \"Folders\"\n"
                "snapshot message\n"
                "close \"Folders\"\n"
                "close \"Controls\"\n"),
            0)
      << os2test::readFile(errFile);
  std::vector<os2test::TraceLine> boxes;
  for (auto& l : lines("WinMessageBox"))
    if (l["title"] == "Error") boxes.push_back(l);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0]["text"], "Cannot read drive E:");
  EXPECT_EQ(boxes[0]["answer"], "4");
  EXPECT_EQ(boxes[1]["answer"], "2");
  // The label followed the folder; after Cancel the drive list is back on
  // C: and the tree still in the folder it showed.
  std::vector<std::string> labels;
  for (auto& l : lines("WinSetWindowText")) labels.push_back(l["text"]);
  auto has = [&](const std::string& t) { return std::find(labels.begin(), labels.end(), t) != labels.end(); };
  EXPECT_TRUE(has("C:\\Programs\\Games"));
  std::vector<os2test::TraceLine> changes = lines("Controls");
  std::vector<std::string> drives;
  for (auto& l : changes)
    if (l.has("drive")) drives.push_back(l["drive"] + " " + l["folder"]);
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives.back(), "C C:\\Programs\\Games") << "after Cancel";
  EXPECT_EQ(std::count_if(drives.begin(), drives.end(), [](const std::string& d) { return d[0] == 'E'; }), 0)
      << "E: was never accepted";
  // The refill reversed the list: Bravo and Delta came back selected by
  // their texts, and Bravo, the first of them, became the current item,
  // which in a multiple-selection list leaves it alone selected.
  std::vector<os2test::TraceLine> refills;
  for (auto& l : changes)
    if (l.raw.find(" refill ") != std::string::npos) refills.push_back(l);
  ASSERT_EQ(refills.size(), 1u);
  EXPECT_EQ(refills[0]["selected"], "Bravo");
  EXPECT_EQ(refills[0]["current"], "8");
  // Alpha, on top before, is last now; all ten rows fit, so the list keeps
  // its first row on top.
  EXPECT_EQ(refills[0]["top"], "Juliett");
  EXPECT_EQ(lines("Snapshot").size(), 6u);
  for (const char* n : {"start", "drives", "folder", "drive", "refill", "message"})
    EXPECT_TRUE(os2test::fileExists(snapDir + "/" + n + ".png")) << n;
}

}  // namespace
