// ControlSample.exe driven as a separate process by input scripts: the
// section editors opened from the sample form, OK keeping what was done in
// them and Cancel restoring the sections, read back through the trace; a
// snapshot of the form and of each editor for a person to judge.

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PngImage.h"
#include "os2test.h"

namespace {

// Window ids of the editors' controls (made in this order).
constexpr int kHeaderList = 0x101, kHeaderText = 0x104, kHeaderWidth = 0x105;
constexpr int kCoolList = 0x101, kCoolText = 0x106, kCoolWidth = 0x107, kCoolImage = 0x10A;

class ControlSample : public ::testing::Test, protected os2test::ScriptedProgram {
 protected:
  ControlSample() : ScriptedProgram(OS2_TOOLS_DIR "/ControlSample.exe") {}
  void SetUp() override {
    root.mkdirs("C:\\Docs");
    for (const char* f : {"C:\\readme.txt", "C:\\notes.txt", "C:\\logo.bmp"}) root.writeFile(f, "x");
  }
  // The sample's lines for each editor run, in order.
  std::vector<os2test::TraceLine> EditorLines() {
    std::vector<os2test::TraceLine> out;
    for (auto& l : os2test::readTrace(root.tracePath()))
      if (l.call == "ControlSample" && !l["editor"].empty()) out.push_back(l);
    return out;
  }
  // The script's error line, if a step failed.
  std::string ScriptErrors() {
    std::string out;
    for (auto& l : os2test::readTrace(root.tracePath()))
      if (l.call == "InputScript" && !l["error"].empty()) out += l["step"] + ": " + l["error"] + "\n";
    return out;
  }
  void ExpectSnapshots(std::initializer_list<const char*> names) {
    for (const char* n : names) EXPECT_TRUE(os2test::fileExists(snapDir + "/" + n + ".png")) << n;
    std::printf("snapshots in %s (kept with OS2_KEEP_ROOT=1)\n", snapDir.c_str());
  }
  // The size of a snapshot's window, "cx x cy".
  std::string SnapshotSize(const std::string& name) {
    for (auto& l : os2test::readTrace(root.tracePath()))
      if (l.call == "Snapshot" && l["file"] == snapDir + "/" + name + ".png") return l["cx"] + " x " + l["cy"];
    return "none";
  }
  static std::string Id(int id) { return "id=" + std::to_string(id); }
  // A pixel of a snapshot (lower-left origin); 0xDEADBEEF when unreadable.
  unsigned long Pel(const std::string& name, unsigned x, unsigned y) {
    os2test::PngImage png;
    if (!os2test::ReadPng(snapDir + "/" + name + ".png", png) || x >= png.width || y >= png.height) return 0xDEADBEEF;
    return png.at(x, y);
  }
};

TEST_F(ControlSample, HeaderEditorOkKeepsTheEditsAndCancelRestores) {
  ASSERT_EQ(run("wait \"Control sample\"\n"
                "snapshot sample\n"
                "click \"Edit header sections...\"\n"
                "wait \"Header sections\"\n"
                "snapshot header-editor\n"
                "# the Size column 95 wide, typed over its width\n"
                "select \"2 - Size\" in " + Id(kHeaderList) + "\n"
                "click " + Id(kHeaderWidth) + "\n"
                "key End\nkey Backspace\nkey Backspace\n"
                "type \"95\"\n"
                "# a new section with a text, then OK\n"
                "click \"New\"\n"
                "click " + Id(kHeaderText) + "\n"
                "type \"Date\"\n"
                "snapshot header-editor-edited\n"
                "click \"OK\"\n"
                "# again: delete the Name column and add one, then Cancel\n"
                "click \"Edit header sections...\"\n"
                "wait \"Header sections\"\n"
                "select \"1 - Name\" in " + Id(kHeaderList) + "\n"
                "click \"Delete\"\n"
                "click \"New\"\n"
                "click \"Cancel\"\n"
                "snapshot sample-after\n"
                "close \"Control sample\"\n"),
            0)
      << os2test::readFile(errFile) << ScriptErrors();
  std::vector<os2test::TraceLine> runs = EditorLines();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0]["editor"], "header");
  EXPECT_EQ(runs[0]["result"], "0");
  // (The list has stretched its Kind column to its right edge before.)
  std::string kept = runs[0]["sections"];
  EXPECT_EQ(kept.rfind(":26|Name:140|Size:95|Kind:", 0), 0u) << kept;
  EXPECT_TRUE(kept.ends_with("|Date:100")) << kept;
  EXPECT_EQ(runs[1]["result"], "1");
  EXPECT_EQ(runs[1]["sections"], kept);
  ExpectSnapshots({"sample", "header-editor", "header-editor-edited", "sample-after"});
  EXPECT_EQ(SnapshotSize("header-editor"), "435 x 350");
}

TEST_F(ControlSample, CoolBarEditorOkKeepsTheEditsAndCancelRestores) {
  ASSERT_EQ(run("wait \"Control sample\"\n"
                "# the pointer over Save lights it up\n"
                "hover 100,410\n"
                "snapshot sample-hot\n"
                "click \"Edit cool bar sections...\"\n"
                "wait \"CoolBar sections editor\"\n"
                "snapshot coolbar-editor\n"
                "# Open 80 wide: applied when the next line is chosen\n"
                "click " + Id(kCoolWidth) + "\n"
                "key End\nkey Backspace\nkey Backspace\n"
                "type \"80\"\n"
                "select \"1 - Save\" in " + Id(kCoolList) + "\n"
                "click \"Do&wn\"\n"
                "# Find without a picture\n"
                "select \"3 - Find\" in " + Id(kCoolList) + "\n"
                "click " + Id(kCoolImage) + "\n"
                "key End\nkey Backspace\n"
                "click \"Update\"\n"
                "click \"&New\"\n"
                "click " + Id(kCoolText) + "\n"
                "type \"Exit\"\n"
                "snapshot coolbar-editor-edited\n"
                "click \"~Ok\"\n"
                "snapshot sample-coolbar\n"
                "# again: delete two buttons, then Cancel\n"
                "click \"Edit cool bar sections...\"\n"
                "wait \"CoolBar sections editor\"\n"
                "click \"&Delete\"\n"
                "click \"&Delete\"\n"
                "click \"~Cancel\"\n"
                "close \"Control sample\"\n"),
            0)
      << os2test::readFile(errFile) << ScriptErrors();
  std::vector<os2test::TraceLine> runs = EditorLines();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0]["editor"], "coolbar");
  EXPECT_EQ(runs[0]["result"], "0");
  // text:width:picture; a new button has no picture (-1), a cleared field gives 10000.
  EXPECT_EQ(runs[0]["sections"], "Open:80:0|Print:64:2|Save:64:1|Find:64:10000|Help:64:4|Exit:60:-1");
  EXPECT_EQ(runs[1]["result"], "1");
  EXPECT_EQ(runs[1]["sections"], runs[0]["sections"]);
  ExpectSnapshots({"sample-hot", "coolbar-editor", "coolbar-editor-edited", "sample-coolbar"});
  EXPECT_EQ(SnapshotSize("coolbar-editor"), "445 x 380");
}

// A press held while a snapshot is taken, then released: the cool-bar
// button and the column heading show sunken while held and raised after,
// and each press and release makes one click. A right click is no click.
// (The form lies at the screen's origin: snapshot and screen points agree.)
TEST_F(ControlSample, HeldSectionsShowPressedUntilReleased) {
  ASSERT_EQ(run("wait \"Control sample\"\n"
                "click 100,410 right\n"
                "# Save on the cool bar\n"
                "press 100,410\n"
                "snapshot coolbar-held\n"
                "release 100,410\n"
                "snapshot coolbar-released\n"
                "# the Name column's heading (the pointer leaves the bar, whose\n"
                "# hot button goes flat when its timer notices)\n"
                "press 100,353\n"
                "snapshot header-held\n"
                "release 100,353\n"
                "snapshot header-released\n"
                "close \"Control sample\"\n"),
            0)
      << os2test::readFile(errFile) << ScriptErrors();
  std::vector<std::string> clicks;
  for (auto& l : os2test::readTrace(root.tracePath()))
    if (l.call == "ControlSample" && l.has("bar")) clicks.push_back(l["bar"] + " " + l["section"]);
  EXPECT_EQ(clicks, (std::vector<std::string>{"coolbar Save", "header Name"}));
  ExpectSnapshots({"coolbar-held", "coolbar-released", "header-held", "header-released"});
  constexpr unsigned long kLight = 0xFFFFFF, kDark = 0x808080;
  struct Edge { const char* what; unsigned x, y; };
  // Inside the black outline of Save (x 68..132), still under the pointer:
  // its left column and top row.
  for (Edge e : {Edge{"Save's left", 70, 410}, {"Save's top", 100, 427}}) {
    EXPECT_EQ(Pel("coolbar-held", e.x, e.y), kDark) << e.what << " while held";
    EXPECT_EQ(Pel("coolbar-released", e.x, e.y), kLight) << e.what << " after the release";
  }
  // The Name heading (x 39..178): its left and top edges.
  for (Edge e : {Edge{"Name's left", 39, 353}, {"Name's top", 100, 362}}) {
    EXPECT_EQ(Pel("header-held", e.x, e.y), kDark) << e.what << " while held";
    EXPECT_EQ(Pel("header-released", e.x, e.y), kLight) << e.what << " after the release";
  }
}

}  // namespace
