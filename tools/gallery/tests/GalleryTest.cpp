// Gallery.exe driven as a separate process by an input script, read back
// through the trace and a snapshot, as a person would check it.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GalleryWindow.h"
#include "PngImage.h"
#include "os2test.h"
#include "pmwin.h"
#include "pmwin_paint.h"
#include "pmwinlayer.h"

namespace {

using Image = os2test::PngImage;
using os2test::ReadPng;

class Gallery : public ::testing::Test, protected os2test::ScriptedProgram {
 protected:
  Gallery() : ScriptedProgram(OS2_TOOLS_DIR "/Gallery.exe") {}
};

TEST_F(Gallery, ScriptDrivesTheControlsAndTheSnapshotShowsTheDrawing) {
  ASSERT_EQ(run("wait \"Gallery\"\n"
                "click id=202\n"
                "type \"hello\"\n"
                "click \"~Push\"\n"
                "check \"~Check box\"\n"
                "# lists by their items' text, one of them a multiple-selection list\n"
                "select \"Complete\" in id=401\n"
                "select \"Tools\" in id=402\n"
                "select \"Deutsch\" in id=501\n"
                "snapshot gallery\n"
                "close \"Gallery\"\n"),
            0)
      << os2test::readFile(errFile);

  // One line per step, in order, then the end of the script.
  std::vector<os2test::TraceLine> steps = lines("InputScript");
  ASSERT_EQ(steps.size(), 11u);
  EXPECT_EQ(steps[0]["step"], "wait \"Gallery\"");
  EXPECT_EQ(steps[3]["step"], "click \"~Push\"");
  EXPECT_EQ(steps[3]["line"], "4");
  EXPECT_TRUE(steps[3].has("x") && steps[3].has("hwnd"));
  EXPECT_EQ(steps[10]["done"], "1");

  // The program saw what a person did.
  std::vector<os2test::TraceLine> gallery = lines("Gallery");
  ASSERT_EQ(gallery.size(), 2u);
  EXPECT_EQ(gallery[0].raw.substr(gallery[0].raw.find("command")), "command id=101");
  EXPECT_EQ(gallery[1]["entry"], "hello");
  EXPECT_EQ(gallery[1]["check"], "1");
  EXPECT_EQ(gallery[1]["list"], "Complete");
  EXPECT_EQ(gallery[1]["multi"], "Help files+Tools");
  EXPECT_EQ(gallery[1]["combo"], "Deutsch");

  // The trace has a line for each change a person saw.
  auto seen = [&](const std::string& call, const std::string& field, const std::string& value) {
    for (auto& l : lines(call))
      if (l.has(field) && l[field] == value) return l;
    return os2test::TraceLine{};
  };
  EXPECT_EQ(seen("WinShowWindow", "text", "Gallery")["visible"], "1");
  EXPECT_EQ(seen("ButtonCheck", "id", std::to_string(gallery::kCheck))["checked"], "1");
  EXPECT_EQ(seen("ListSelect", "itemtext", "Complete")["id"], std::to_string(gallery::kList));
  EXPECT_EQ(seen("ListSelect", "itemtext", "Tools")["selected"], "1");
  EXPECT_EQ(seen("WinSetWindowText", "text", "Deutsch")["class"], "#6");  // the combo box's field

  // The snapshot: the frame's size, and pixels of the client's drawing.
  std::vector<os2test::TraceLine> snaps = lines("Snapshot");
  ASSERT_EQ(snaps.size(), 1u);
  Image png;
  ASSERT_TRUE(ReadPng(snapDir + "/gallery.png", png));
  EXPECT_EQ(std::to_string(png.width), snaps[0]["cx"]);
  EXPECT_EQ(std::to_string(png.height), snaps[0]["cy"]);
  ASSERT_GT(png.width, static_cast<unsigned>(gallery::kClientWidth));
  ASSERT_GT(png.height, static_cast<unsigned>(gallery::kClientHeight) + 10);
  unsigned border = (png.width - gallery::kClientWidth) / 2;
  auto client = [&](unsigned x, unsigned y) { return png.at(border + x, border + y); };
  EXPECT_EQ(client(405, 15), 0xFFFFFFu);  // the drawing area
  EXPECT_EQ(client(590, 318), 0xFF0000u);  // inside the red filled box
  // The masked ball: its middle from the picture (0xEE), a corner of the
  // bitmap outside the ball keeps the yellow stripe (the mask's 0x88 kept it).
  unsigned long ball = client(595, 251);
  EXPECT_TRUE(ball == 0xD02020u || ball == 0xF0C000u) << std::hex << ball;
  EXPECT_EQ(client(581, 237), 0xFFFF00u);
}

// A step whose target is not there in time ends the program at once with its
// own exit code and an error line; so does a script that is no script.
TEST_F(Gallery, StepThatCannotBePlayedEndsTheProgram) {
  struct Case {
    const char* script;
    int exit;
    const char* error;
  } cases[] = {
      {"wait \"Gallery\"\nclick \"Disabled\"\n", 124, "control \"Disabled\" is disabled within 800 ms"},
      {"wait \"No Such Window\"\n", 124, "no visible window \"No Such Window\" within 800 ms"},
      {"wait \"Gallery\"\nselect \"Nothing\" in id=401\n", 124, "no item \"Nothing\" in id=401 within 800 ms"},
      {"wait \"Gallery\"\njump \"Gallery\"\n", 125, "not a step"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::remove(root.tracePath().c_str());
    EXPECT_EQ(run(c.script, "800"), c.exit);
    std::vector<os2test::TraceLine> steps = lines("InputScript");
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back()["error"], c.error);
    EXPECT_EQ(steps.back()["exit"], std::to_string(c.exit));
    EXPECT_NE(os2test::readFile(errFile).find(c.error), std::string::npos) << os2test::readFile(errFile);
    // Nothing reached the disabled button.
    EXPECT_TRUE(lines("Gallery").empty());
  }
}

// Every visible window of the process composed on the screen: the desktop's
// colour around, the frame where it lies, a hidden window left out.
TEST_F(Gallery, SnapshotOfTheWholeProcessComposesItsVisibleWindows) {
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  HWND frame = gallery::Create(hab, nullptr, false);
  ASSERT_NE(frame, 0u);
  // A hidden window above the frame's drawing would cover it if it were drawn.
  HWND hidden = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", SS_FGNDRECT, 0, 0, 1024, 768, 0, HWND_TOP, 9, nullptr,
                                nullptr);
  ASSERT_NE(hidden, 0u);
  std::string path = root.dir() + "/all.png";
  ASSERT_TRUE(pmwinlayer::WriteSnapshot(0, path.c_str()));
  Image png;
  ASSERT_TRUE(ReadPng(path, png));
  EXPECT_EQ(png.width, static_cast<unsigned>(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN)));
  EXPECT_EQ(png.height, static_cast<unsigned>(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)));
  EXPECT_EQ(png.at(0, 0), static_cast<unsigned long>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BACKGROUND, 0)) & 0xFFFFFF);
  SWP swp{};
  ASSERT_TRUE(WinQueryWindowPos(frame, &swp));
  unsigned border = (static_cast<unsigned>(swp.cx) - gallery::kClientWidth) / 2;
  EXPECT_EQ(png.at(static_cast<unsigned>(swp.x) + border + 590, static_cast<unsigned>(swp.y) + border + 318), 0xFF0000u);
  // A window of another kind than top-level cannot be taken alone.
  EXPECT_FALSE(pmwinlayer::WriteSnapshot(WinWindowFromID(frame, FID_CLIENT), path.c_str()));
  WinDestroyWindow(hidden);
  WinDestroyWindow(frame);
}

}  // namespace
