// Message boxes answered by script or default button; system values.
#include <filesystem>

#include "PmTest.h"

using namespace pmtest;
using os2test::spawnChild;
using os2test::waitExit;

namespace {

OS2TEST_CHILD(boxer) {
  WinInitialize(0);
  return static_cast<int>(WinMessageBox(HWND_DESKTOP, 0, "child", "Child", 0, MB_YESNO));
}

// Two boxes as a program run from a terminal shows them: the first answered
// by the script, the second by its default button.
OS2TEST_CHILD(terminal_boxes) {
  WinInitialize(0);
  WinMessageBox(HWND_DESKTOP, 0, "Disk not ready", "Drive A:", 0, MB_ABORTRETRYIGNORE | MB_ERROR);
  WinMessageBox(HWND_DESKTOP, 0, "Unable to find\r\nthe file \"a.hlp\"", "Help Error", 0,
                MB_OKCANCEL | MB_DEFBUTTON2 | MB_HELP);
  WinMessageBox(HWND_DESKTOP, 0, "", "Odd", 0, MB_YESNO);
  return 0;
}

class MessageBoxes : public PmFixture {};

}  // namespace

// Without a script and a display nobody can answer: the box takes what Esc
// gives, Cancel where it has one (never Retry, which a caller asks again
// on), else its default button.
TEST_F(MessageBoxes, WithoutAScriptNobodyAnswersAndTheBoxTakesWhatEscGives) {
  struct {
    ULONG style;
    ULONG answer;
  } cases[] = {
      {MB_OK, MBID_OK},
      {MB_OKCANCEL, MBID_CANCEL},
      {MB_OKCANCEL | MB_DEFBUTTON2, MBID_CANCEL},
      {MB_RETRYCANCEL, MBID_CANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, MBID_IGNORE},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, MBID_RETRY},
      {MB_YESNO | MB_ICONQUESTION, MBID_YES},
      {MB_YESNO | MB_DEFBUTTON2, MBID_NO},
      {MB_YESNOCANCEL, MBID_CANCEL},
      {MB_OK | MB_DEFBUTTON3, MBID_OK},  // a default the box lacks: the first button
      {MB_CANCEL, MBID_CANCEL},
      {MB_ENTER | MB_MOVEABLE, MBID_ENTER},
      {0x000F, MBID_ERROR},
  };
  for (auto& c : cases)
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, 0, "t", "c", 0, c.style), c.answer) << "style " << c.style;

  WinMessageBox(HWND_DESKTOP, 0x80000005, "Unable to start \"view.exe\"\\", "Help Error", 3,
                MB_OK | MB_WARNING | MB_MOVEABLE);
  auto lines = trace("WinMessageBox");
  ASSERT_EQ(lines.size(), std::size(cases) + 1);
  auto& l = lines.back();
  EXPECT_EQ(l["owner"], "0x80000005");
  EXPECT_EQ(l["title"], "Help Error");
  EXPECT_EQ(l["text"], "Unable to start \"view.exe\"\\");
  EXPECT_NE(l.raw.find(R"(text="Unable to start \"view.exe\"\\")"), std::string::npos) << l.raw;
  EXPECT_EQ(l["style"], "0x4020");
  EXPECT_EQ(l["id"], "3");
  EXPECT_EQ(l["answer"], "1");

  // A text of several lines stays one trace line and reads back whole.
  WinMessageBox(HWND_DESKTOP, 0, "Error 2:\r\nfile \"x\\n\" not found", "Two lines", 0, MB_OK);
  lines = trace("WinMessageBox");
  ASSERT_EQ(lines.size(), std::size(cases) + 2);
  EXPECT_EQ(lines.back()["text"], "Error 2:\r\nfile \"x\\n\" not found");
  EXPECT_EQ(lines.back()["title"], "Two lines");
}

TEST_F(MessageBoxes, ScriptedAnswersAreTakenInOrderByEveryProcess) {
  os2test::writeFile(file("msgbox-answers"), "7\n\n2\n");
  EXPECT_EQ(waitExit(spawnChild("boxer")), 7);
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, 0, "parent", "Parent", 0, MB_OKCANCEL), static_cast<ULONG>(MBID_CANCEL));
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, 0, "parent", "Parent", 0, MB_OKCANCEL), static_cast<ULONG>(MBID_CANCEL))
      << "a spent script leaves nobody to answer: Esc's Cancel";

  auto lines = trace("WinMessageBox");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["title"], "Child");
  EXPECT_EQ(lines[0]["answer"], "7");
  EXPECT_EQ(lines[1]["answer"], "2");
  EXPECT_EQ(lines[2]["answer"], "2");
}

TEST_F(MessageBoxes, WithoutADisplayABoxIsAlsoWrittenToStandardError) {
  os2test::writeFile(file("msgbox-answers"), "5\n\n42\n");
  std::string errors = file("boxes.err");
  ASSERT_EQ(waitExit(spawnChild("terminal_boxes", {}, {}, errors)), 0);
  std::string me = std::filesystem::path(std::filesystem::read_symlink("/proc/self/exe")).filename().string() + ": ";
  EXPECT_EQ(os2test::readFile(errors),
            me + "message box \"Drive A:\"\n" +
            me + "  Disk not ready\n" +
            me + "  buttons: Abort Retry Ignore; answer: Ignore (scripted)\n" +
            me + "message box \"Help Error\"\n" +
            me + "  Unable to find\n" +
            me + "  the file \"a.hlp\"\n" +
            me + "  buttons: OK Cancel Help; answer: 42 (scripted)\n" +
            me + "message box \"Odd\"\n" +
            me + "  buttons: Yes No; answer: Yes (nobody to answer: Esc)\n");
  // The trace keeps its one line per box.
  auto lines = trace("WinMessageBox");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1]["text"], "Unable to find\r\nthe file \"a.hlp\"");
  EXPECT_EQ(lines[1]["answer"], "42");
  EXPECT_EQ(lines[2]["answer"], "6");
}

TEST(SysValues, TheScreenIs1024By768UnlessTheRootSaysOtherwise) {
  os2test::TempRoot root;
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 1024);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 768);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, 9999), 0);
}

TEST(SysValues, AConfiguredScreenSize) {
  os2test::TempRoot root;
  os2test::writeFile(root.dir() + "/screen-size", "1280x1024\n");
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 1280);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 1024);
}
