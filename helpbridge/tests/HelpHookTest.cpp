// The help hook: which instance serves a request, which window id is looked
// up, and one hook per queue however many instances the thread has.
#include "InstanceFixture.h"

namespace {

// Frame 1000: control 5 -> panel 55, control 6 not listed; frame 2000:
// extended panel only.
USHORT Sub1000[] = {2, 5, 55, 1000, 99, 0, 0};
// The first word of each subtable is 2, and pairs follow it. The pair 1000 -> 99 is the panel the
// frame, menu and unknown-mode cases below reach, since 99 appears nowhere else. Frame 2000 has no
// subtable, and the all-zero entry ends the table.
HELPTABLE Table[] = {{1000, Sub1000, 11}, {2000, nullptr, 22}, {0, nullptr, 0}};

class HelpHookTest : public InstanceTest {
 protected:
  // Puts the focus on the given window, drops the log so far and calls the hook directly. The
  // defaults ask for window-mode help on control 5 with sub id 0xFFFF.
  BOOL f1(HWND focus, USHORT mode = HLPM_WINDOW, USHORT topic = 5, USHORT sub = 0xFFFF) {
    WinSetFocus(HWND_DESKTOP, focus);
    skipLog();
    return HelpHook(hab, mode, topic, sub, nullptr);
  }
};

// With no instance, the hook returns TRUE and logs its header exactly once.
TEST_F(HelpHookTest, NoInstanceAnswersTrueAfterItsOpeningLines) {
  EXPECT_EQ(f1(control5), TRUE);
  auto lines = newLog();
  EXPECT_TRUE(InOrder(lines, {std::string(50, '-'), "HelpHook", "  No matching help instance found",
                              "  Picking first one", "    No instances present"}));
  EXPECT_EQ(CountLines(lines, "HelpHook"), 1u);
}

TEST_F(HelpHookTest, AssociatedFrameMapsControlToPanel) {
  HWND handle = create("a.hlp", "T", Table);
  HelpInstance* instance = started(handle);
  QHB32AssociateHelpInstance(handle, frame);
  // A served request returns FALSE and queues VM_DISPLAY_PANEL, with the panel as Param1, on the
  // started instance.
  EXPECT_EQ(f1(control5), FALSE);
  ASSERT_EQ(instance->PendingCount, 1);
  EXPECT_EQ(instance->PendingMessages[0].Message, static_cast<ULONG>(VM_DISPLAY_PANEL));
  EXPECT_EQ(instance->PendingMessages[0].Param1, 55u);
  EXPECT_TRUE(InOrder(newLog(), {"  Focus Frame ID: 1000", "  Window Mode", "  Control ID:    5",
                                 "  Child Control ID: 65535", "  Found Control ID, Panel: 55",
                                 "Displaying panel: 55"}));
}

// Frame mode looks up the topic, 1000. Window mode takes the focus frame, 1000, unless an active
// window is set; frame2 is such a window, and its frame 2000 has only the extended panel 22. Menu
// and unknown modes use the focus frame even when frame2 is active.
TEST_F(HelpHookTest, ModesChooseTheWindowId) {
  HWND frame2 = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Other", WS_VISIBLE, 0, 0, 10, 10, 0, HWND_TOP, 2000,
                                nullptr, nullptr);
  HelpInstance* instance = started(create("a.hlp", "T", Table));
  struct Case {
    const char* name;
    HWND focus, active;
    USHORT mode, topic;
    ULONG panel;
  } cases[] = {
      {"frame mode looks the topic up", frame2, 0, HLPM_FRAME, 1000, 99},
      {"window mode: the focus frame", control5, 0, HLPM_WINDOW, 5, 55},
      {"window mode: the active window overrides", control5, frame2, HLPM_WINDOW, 5, 22},
      {"menu mode: the focus frame", control5, frame2, HLPM_MENU, 6, 99},
      {"unknown mode: the focus frame", control5, 0, 0x1234, 6, 99},
  };
  for (const auto& c : cases) {
    // Each case resets the active window and the queue, so exactly one pending message is counted.
    instance->ActiveWindow = c.active;
    instance->PendingCount = 0;
    EXPECT_EQ(f1(c.focus, c.mode, c.topic), FALSE) << c.name;
    ASSERT_EQ(instance->PendingCount, 1) << c.name;
    EXPECT_EQ(instance->PendingMessages[0].Param1, c.panel) << c.name;
  }
}

TEST_F(HelpHookTest, FirstOccupiedSlotServesUnassociatedWindows) {
  HWND first = create("a.hlp", "T", Table);
  HWND second = create("b.hlp", "T", Table);
  started(first);
  HelpInstance* other = started(second);
  // Destroying the first instance frees slot 0, so the hook picks the instance in slot 1.
  QHB32DestroyHelpInstance(first);
  EXPECT_EQ(f1(control5), FALSE);
  EXPECT_EQ(other->PendingCount, 1);
  EXPECT_TRUE(InOrder(newLog(), {"  No matching help instance found", "  Picking first one"}));
}

TEST_F(HelpHookTest, WindowNotInTableTellsTheApplication) {
  HWND frame2 = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Other", WS_VISIBLE, 0, 0, 10, 10, 0, HWND_TOP, 3000,
                                nullptr, nullptr);
  HWND handle = create("a.hlp", "T", Table);
  HelpInstance* instance = started(handle);
  QHB32AssociateHelpInstance(handle, client);
  ReceivedMessages().clear();
  // Frame id 3000 is not in the table. Nothing is queued, and the associated client gets
  // HM_HELPSUBITEM_NOT_FOUND with the mode in mp1 and, in mp2, topic 7 in the low word and sub 9
  // in the high word.
  EXPECT_EQ(f1(frame2, HLPM_WINDOW, 7, 9), TRUE);
  EXPECT_EQ(instance->PendingCount, 0);
  auto got = receivedBy(client);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].msg, static_cast<ULONG>(HM_HELPSUBITEM_NOT_FOUND));
  EXPECT_EQ(got[0].mp1, static_cast<uintptr_t>(HLPM_WINDOW));
  EXPECT_EQ(got[0].mp2, static_cast<uintptr_t>(0x00090007));
}

TEST_F(HelpHookTest, NoTableAnswersTrue) {
  started(create());
  // Without a table, the hook returns TRUE.
  EXPECT_EQ(f1(control5), TRUE);
  EXPECT_EQ(CountLines(newLog(), "  No Help Table loaded for instance"), 1u);
}

// Through the layer: a help request that reaches the frame raises the
// queue's help hooks.
TEST_F(HelpHookTest, TwoInstancesOnOneThreadShareOneHookReleasedWithTheLast) {
  HWND a = create("a.hlp", "T", Table);
  HWND b = create("b.hlp", "T", Table);
  started(a);
  started(b);
  QHB32AssociateHelpInstance(a, frame);
  WinSetFocus(HWND_DESKTOP, control5);
  // Counts the HelpHook lines caused by one WM_HELP sent to the frame. The count is one while any
  // instance lives, even with two instances on the thread, and none after the last one is
  // destroyed.
  auto helpRequest = [&] {
    skipLog();
    WinSendMsg(frame, WM_HELP, MPFROM2SHORT(5, 0xFFFF), MPFROMLONG(HLPM_WINDOW));
    return CountLines(newLog(), "HelpHook");
  };
  EXPECT_EQ(helpRequest(), 1u);
  EXPECT_EQ(InstanceFromHandle(a)->PendingCount, 1);
  QHB32DestroyHelpInstance(a);
  EXPECT_EQ(helpRequest(), 1u);
  QHB32DestroyHelpInstance(b);
  EXPECT_EQ(helpRequest(), 0u);
}

}  // namespace
