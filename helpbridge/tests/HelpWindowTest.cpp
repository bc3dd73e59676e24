// The help window's messages and the viewer request queue behind them.
#include <cstring>

#include "InstanceFixture.h"

namespace {

using os2test::readTrace;

// One message sent to a help window marked as started, with the log lines, answer and queued
// request the test expects from it.
struct MessageCase {
  const char* name;
  ULONG msg;
  uintptr_t mp1, mp2;
  std::vector<std::string> lines;  // after the window's opening lines; empty: no line at all
  ULONG answer;                    // 0xFFFFFFFF: the help window's handle
  ULONG queued;                    // viewer request it queues, 0 for none
  uintptr_t queuedParam;
};

// gtest prints a parameter through PrintTo; printing only the name keeps the expected lines out of
// failure messages.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

// For HM_QUERY, mp1 carries the message id in its high word and the selection id in its low word.
// So 0x00010007 logs message id 1 and selection id 7 and answers the window's handle, while
// 0x00020000 asks for message id 2, which is only logged as unsupported. HM_DISPLAY_HELP queues a
// panel only when mp2 is HM_RESOURCEID; with 7 it logs just its first line.
const MessageCase MessageCases[] = {
    {"ShowPanelId", HM_SET_SHOW_PANEL_ID, 1, 0, {"  Ignoring unsupported: HM_SET_SHOW_PANEL_ID"}, 0, 0, 0},
    {"ReplaceUsingHelp", HM_REPLACE_USING_HELP, 1, 0, {"  Ignoring unsupported: HM_REPLACE_USING_HELP"}, 0, 0, 0},
    {"ObjcomWindow", HM_SET_OBJCOM_WINDOW, 1, 0, {"  Ignoring unsupported: HM_SET_OBJCOM_WINDOW"}, 0, 0, 0},
    {"ObjcomChain", HM_UPDATE_OBJCOM_WINDOW_CHAIN, 0, 0, {"  Ignoring unsupported: HM_UPDATE_OBJCOM_WINDOW_CHAIN"}, 0, 0, 0},
    {"QueryDdf", HM_QUERY_DDF_DATA, 0, 0, {"  Ignoring unsupported: HM_QUERY_DDF_DATA"}, 0, 0, 0},
    {"InvalidateDdf", HM_INVALIDATE_DDF_DATA, 0, 0, {"  Ignoring unsupported: HM_INVALIDATE_DDF_DATA"}, 0, 0, 0},
    {"Coverpage", HM_SET_COVERPAGE_SIZE, 0, 0, {"  Ignoring unsupported: HM_SET_COVERPAGE_SIZE"}, 0, 0, 0},
    {"QueryHandle", HM_QUERY, 0x00010007, 0xAB, {"  HM_QUERY", "    SelectionID: 7", "    MessageID: 1", "    Param: 000000AB"}, 0xFFFFFFFF, 0, 0},
    {"QueryOther", HM_QUERY, 0x00020000, 0, {"  HM_QUERY", "    MessageID: 2", "    This MessageID not supported"}, 0, 0, 0},
    {"Unrecognised", WM_APPTERMINATENOTIFY, 0, 0, {"  Unrecognised Message: 2e"}, 0, 0, 0},
    {"UserMessage", WM_USER + 10, 0, 0, {}, 0, 0, 0},
    {"Create", WM_CREATE, 0, 0, {}, 0, 0, 0},
    {"AdjustPos", WM_ADJUSTWINDOWPOS, 0, 0, {}, 0, 0, 0},
    {"Forget", VM_FORGET_VIEWER, 0, 0, {"Forget viewer"}, 0, 0, 0},
    {"PanelNumber", HM_DISPLAY_HELP, 42, HM_RESOURCEID, {"  HM_DISPLAY_HELP", "  Resource ID: 42", "PostViewerMessage: 4399", "  Queueing message"}, 0, VM_DISPLAY_PANEL, 42},
    {"OtherKind", HM_DISPLAY_HELP, 42, 7, {"  HM_DISPLAY_HELP"}, 0, 0, 0},
    {"Index", HM_HELP_INDEX, 0, 0, {"HM_HELP_INDEX", "PostViewerMessage: 4398"}, 0, VM_HELP_INDEX, 0},
    {"Contents", HM_HELP_CONTENTS, 0, 0, {"HM_HELP_CONTENTS", "PostViewerMessage: 4397"}, 0, VM_HELP_CONTENTS, 0},
    {"Dismiss", HM_DISMISS_WINDOW, 0, 0, {"HM_DISMISS_WINDOW", "    Close viewer", "      Viewer started, closing"}, 0, WM_CLOSE, 0},
};

class HelpWindowMessages : public InstanceTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(HelpWindowMessages, LogAnswerAndRequest) {
  const MessageCase& c = GetParam();
  HWND handle = create();
  HelpInstance* instance = started(handle);
  // Drops the lines written while the instance was created, so newLog holds only what the message
  // itself wrote.
  skipLog();
  ULONG answer = send(handle, c.msg, MPFROMP(c.mp1), MPFROMP(c.mp2));
  auto lines = newLog();
  EXPECT_EQ(answer, c.answer == 0xFFFFFFFF ? handle : c.answer);
  if (c.lines.empty()) {
    // gtest evaluates the streamed text only when the expectation fails, so lines.front() is read
    // only when lines is not empty.
    EXPECT_TRUE(lines.empty()) << lines.front();
  } else {
    // Every logged message opens with a line of 50 dashes and the window procedure's name, and the
    // case's lines must follow those two in this order.
    std::vector<std::string> wanted = {std::string(50, '-'), "HelpManagerWndProc"};
    wanted.insert(wanted.end(), c.lines.begin(), c.lines.end());
    EXPECT_TRUE(InOrder(lines, wanted));
  }
  if (c.queued) {
    ASSERT_EQ(instance->PendingCount, 1);
    EXPECT_EQ(instance->PendingMessages[0].Message, c.queued);
    EXPECT_EQ(instance->PendingMessages[0].Param1, c.queuedParam);
  } else if (c.msg != VM_FORGET_VIEWER) {
    // VM_FORGET_VIEWER is left out because forgetting clears ViewerStarted. Every other message
    // that queues nothing must leave the queue empty and the viewer still marked as started.
    EXPECT_EQ(instance->PendingCount, 0);
    EXPECT_TRUE(instance->ViewerStarted);
  }
}

// Each row becomes a test named after its name field, for example
// Table/HelpWindowMessages.LogAnswerAndRequest/Dismiss.
INSTANTIATE_TEST_SUITE_P(Table, HelpWindowMessages, ::testing::ValuesIn(MessageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// mp1 here is the address of a USHORT, a value above 0xFFFF, so the handler reads the panel number
// stored there: the queued request holds 77, not the address.
TEST_F(InstanceTest, PanelNumberAboveFFFFIsReadFromThatAddress) {
  HelpInstance* instance = started(create());
  USHORT number = 77;
  send(instance->HelpWindow, HM_DISPLAY_HELP, MPFROMP(&number), MPFROMLONG(HM_RESOURCEID));
  ASSERT_EQ(instance->PendingCount, 1);
  EXPECT_EQ(instance->PendingMessages[0].Param1, 77u);
}

// Each text request queues a pointer to a text block in the shared heap. The four bytes before the
// block hold its length, counting the NUL: "Some Panel" has 10 characters, so its prefix holds 11.
TEST_F(InstanceTest, TextRequestsCarryTextBlocks) {
  HelpInstance* instance = started(create());
  send(instance->HelpWindow, HM_DISPLAY_HELP, MPFROMP("Some Panel"), MPFROMLONG(HM_PANELNAME));
  // A null panel name still queues a block holding only the NUL, so its length prefix is 1.
  send(instance->HelpWindow, HM_DISPLAY_HELP, MPVOID, MPFROMLONG(HM_PANELNAME));  // null name: empty
  send(instance->HelpWindow, HM_SET_HELP_WINDOW_TITLE, MPFROMP("New - Title"));
  // The instance keeps the names as given. The queued list has the single quotes turned into
  // double quotes and the run of spaces between items turned into one plus sign.
  send(instance->HelpWindow, HM_SET_HELP_LIBRARY_NAME, MPFROMP("'x y.hlp'  z.hlp"));
  struct Want {
    ULONG msg;
    const char* text;
  } wanted[] = {{VM_DISPLAY_PANEL_NAME, "Some Panel"},
                {VM_DISPLAY_PANEL_NAME, ""},
                {VM_SET_TITLE, "New - Title"},
                {VM_SET_HELP_FILES, "\"x y.hlp\"+z.hlp"}};
  ASSERT_EQ(instance->PendingCount, 4);
  for (int i = 0; i < 4; ++i) {
    const auto& p = instance->PendingMessages[i];
    EXPECT_EQ(p.Message, wanted[i].msg);
    const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(p.Param1));
    EXPECT_STREQ(text, wanted[i].text);
    ULONG length = 0;
    std::memcpy(&length, text - 4, 4);
    EXPECT_EQ(length, std::strlen(wanted[i].text) + 1);
  }
  EXPECT_STREQ(instance->HelpWindowTitle, "New - Title");
  EXPECT_STREQ(instance->HelpLibraryNames, "'x y.hlp'  z.hlp");
}

// Without a started viewer nothing is queued. The title and names are only kept in the instance,
// where the command line of a later launch takes them from.
TEST_F(InstanceTest, TitleAndNamesBeforeAnyViewerAreOnlyStored) {
  HWND handle = create();
  HelpInstance* instance = InstanceFromHandle(handle);
  skipLog();
  send(handle, HM_SET_HELP_WINDOW_TITLE, MPFROMP("Stored"));
  send(handle, HM_SET_HELP_LIBRARY_NAME, MPVOID);
  EXPECT_STREQ(instance->HelpWindowTitle, "Stored");
  EXPECT_EQ(instance->HelpLibraryNames, nullptr);
  EXPECT_EQ(instance->PendingCount, 0);
  EXPECT_EQ(CountLines(newLog(), "PostViewerMessage: 4399"), 0u);
  // With no names the file list is empty, which leaves two spaces between the /hm: switch and the
  // quoted title.
  EXPECT_EQ(BuildViewerCommandLine(instance->HelpLibraryNames, instance->HelpWindowTitle, handle),
            "/hm:" + std::to_string(handle) + "  \"/title:Stored\"");
}

TEST_F(InstanceTest, ActiveWindowAndKeysHelp) {
  HelpInstance* instance = started(create());
  // There is no active window and no associated window yet, so keys help has no window to ask for
  // its topic and queues nothing.
  send(instance->HelpWindow, HM_KEYS_HELP);  // no application window yet
  EXPECT_EQ(instance->PendingCount, 0);
  send(instance->HelpWindow, HM_SET_ACTIVE_WINDOW, MPFROMHWND(frame));
  EXPECT_EQ(instance->ActiveWindow, frame);
  EXPECT_EQ(AppWindow(instance), frame);
  AssociateWindow(instance, client);
  EXPECT_EQ(AppWindow(instance), frame);  // the active window wins over associations
  // Clearing the active window with a null handle lets the association decide, so the client
  // becomes the application window.
  send(instance->HelpWindow, HM_SET_ACTIVE_WINDOW, MPVOID);
  EXPECT_EQ(AppWindow(instance), client);
  // The client answers HM_QUERY_KEYS_HELP with 321.
  send(instance->HelpWindow, HM_KEYS_HELP);
  ASSERT_EQ(instance->PendingCount, 1);
  EXPECT_EQ(instance->PendingMessages[0].Param1, 321u);
  EXPECT_TRUE(InOrder(log(), {"  No app windows; can't ask for keys help topic", "HM_SET_ACTIVE_WINDOW",
                              "  Window Title: Test App", "  OK", "  Keys help topic: 321"}));
}

TEST_F(InstanceTest, QueueHoldsAHundredPostedInOrderOnReadyThenPostsAtOnce) {
  HelpInstance* instance = started(create());
  for (ULONG panel = 1; panel <= 101; ++panel) PostViewerMessage(instance, VM_DISPLAY_PANEL, panel, 0);
  EXPECT_EQ(instance->PendingCount, 100);
  EXPECT_EQ(CountLines(log(), "    Out of queue space!"), 1u);

  // On VM_VIEWER_READY the queued requests are posted to the announced viewer. pump dispatches
  // them so that RecordingWndProc records each one, in the order they were posted.
  send(instance->HelpWindow, VM_VIEWER_READY, MPFROMHWND(viewer));
  pump();
  auto got = receivedBy(viewer);
  ASSERT_EQ(got.size(), 100u);
  for (ULONG i = 0; i < 100; ++i) EXPECT_EQ(got[i].mp1, i + 1);
  EXPECT_EQ(instance->PendingCount, 0);

  // Once the viewer has announced itself, a request goes straight to it instead of the queue. The
  // count stays 0 and the 101st message received carries 500.
  PostViewerMessage(instance, VM_DISPLAY_PANEL, 500, 0);
  EXPECT_EQ(instance->PendingCount, 0);
  pump();
  got = receivedBy(viewer);
  ASSERT_EQ(got.size(), 101u);
  EXPECT_EQ(got.back().mp1, 500u);
}

// The callback is a plain function pointer, so the help window it should notify is passed through
// this global.
HWND ReadyAgainTarget = 0;
void AnnounceAgain(HWND self, ULONG) {
  // A second announcement while the queue is being sent.
  HWND help = ReadyAgainTarget;
  // Cleared before sending, so only the first message the viewer receives triggers a second
  // announcement.
  ReadyAgainTarget = 0;
  if (help) WinSendMsg(help, VM_VIEWER_READY, MPFROMHWND(self), MPVOID);
}

TEST_F(InstanceTest, SecondAnnouncementDuringFlushSendsNothingTwice) {
  HelpInstance* instance = started(create());
  for (ULONG panel = 1; panel <= 3; ++panel) PostViewerMessage(instance, VM_DISPLAY_PANEL, panel, 0);
  ReadyAgainTarget = instance->HelpWindow;
  OnViewerMessage() = AnnounceAgain;
  send(instance->HelpWindow, VM_VIEWER_READY, MPFROMHWND(viewer));
  pump();
  auto got = receivedBy(viewer);
  // Exactly three arrivals, in order, show that the repeated VM_VIEWER_READY posted none of the
  // requests again.
  ASSERT_EQ(got.size(), 3u);
  for (ULONG i = 0; i < 3; ++i) EXPECT_EQ(got[i].mp1, i + 1);
}

TEST_F(InstanceTest, ForgetKeepsRequestsButDropsAQueuedClose) {
  HelpInstance* instance = started(create());
  PostViewerMessage(instance, VM_DISPLAY_PANEL, 1, 0);
  // CloseViewer on a started viewer queues its WM_CLOSE between the two requests, which makes
  // three.
  CloseViewer(instance);
  PostViewerMessage(instance, VM_DISPLAY_PANEL, 2, 0);
  ASSERT_EQ(instance->PendingCount, 3);
  // Forgetting removes only the queued close, keeps both panel requests and clears ViewerStarted.
  send(instance->HelpWindow, VM_FORGET_VIEWER);
  EXPECT_FALSE(instance->ViewerStarted);
  EXPECT_EQ(instance->PendingCount, 2);
  instance->ViewerStarted = TRUE;  // the next viewer
  send(instance->HelpWindow, VM_VIEWER_READY, MPFROMHWND(viewer));
  pump();
  auto got = receivedBy(viewer);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].msg, static_cast<ULONG>(VM_DISPLAY_PANEL));
  EXPECT_EQ(got[1].mp1, 2u);
}

TEST_F(InstanceTest, ViewerGoneWithoutForgetReturnsToNoViewer) {
  HelpInstance* instance = started(create());
  send(instance->HelpWindow, VM_VIEWER_READY, MPFROMHWND(viewer));
  // The window the viewer announced is destroyed, so the next post fails, and the bridge forgets
  // the viewer instead of keeping the request.
  WinDestroyWindow(viewer);
  PostViewerMessage(instance, VM_DISPLAY_PANEL, 9, 0);
  EXPECT_FALSE(instance->ViewerStarted);
  EXPECT_EQ(instance->ViewerWindow, 0u);
  EXPECT_TRUE(InOrder(log(), {"PostViewerMessage: 4399", "  WinPostMsg failed", "  Viewer window gone, forgetting viewer"}));
}

// Requests dropped in each way give their text blocks back: far more
// requests than the heap could hold all find room.
struct DropCase {
  const char* name;
  int state;  // 0 no viewer, 1 queue full, 2 viewer window gone
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class DroppedTextBlocks : public InstanceTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DroppedTextBlocks, AreGivenBackToTheHeap) {
  HelpInstance* instance = InstanceFromHandle(create());
  if (GetParam().state == 1) {
    // State 1 fills the queue with requests that carry no text, so each VM_SET_TITLE after them is
    // dropped for lack of room.
    instance->ViewerStarted = TRUE;
    for (int i = 0; i < MaxPendingMessages; ++i) PostViewerMessage(instance, VM_HELP_INDEX, 0, 0);
  }
  const std::string title(200, 't');
  // Each of the 400 titles takes a block of 201 bytes, 80,400 bytes of text in all. A dropped
  // block left allocated would soon make AllocateTextBlock return null.
  for (int i = 0; i < 400; ++i) {
    if (GetParam().state == 2) {
      HWND gone = WinCreateWindow(HWND_OBJECT, "TestWindow", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, nullptr, nullptr);
      WinDestroyWindow(gone);
      // Set again each time because a failed post clears ViewerStarted and ViewerWindow.
      instance->ViewerStarted = TRUE;
      instance->ViewerWindow = gone;
    }
    char* block = AllocateTextBlock(&instance->SharedTextHeap, title.c_str());
    ASSERT_NE(block, nullptr) << "heap full after " << i << " dropped requests";
    PostViewerMessage(instance, VM_SET_TITLE, static_cast<ULONG>(reinterpret_cast<uintptr_t>(block)), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, DroppedTextBlocks,
                         ::testing::Values(DropCase{"NoViewer", 0}, DropCase{"QueueFull", 1},
                                           DropCase{"ViewerGone", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstanceTest, FullTextHeapDropsTheRequestWithALogLine) {
  HelpInstance* instance = started(create());
  std::vector<char*> blocks;
  while (char* b = AllocateTextBlock(&instance->SharedTextHeap, std::string(100, 'x').c_str())) blocks.push_back(b);
  skipLog();
  // A 300-character title needs a block of 301 bytes with its NUL, the size the log line names.
  // The request is dropped, but the title is still stored.
  send(instance->HelpWindow, HM_SET_HELP_WINDOW_TITLE, MPFROMP(std::string(300, 'y').c_str()));
  EXPECT_EQ(instance->PendingCount, 0);
  auto lines = newLog();
  bool logged = false;
  for (auto& l : lines) logged |= l.find("No room for a text block of 301 bytes") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_STREQ(instance->HelpWindowTitle, std::string(300, 'y').c_str());
  for (char* b : blocks) FreeTextBlock(&instance->SharedTextHeap, b);
}

// A started viewer that has not announced itself: within the time it may
// take, a request is queued for it; after that, the next request starts the
// viewer again (here the start fails: no view.exe) and the queue is kept.
TEST_F(InstanceTest, AViewerThatNeverAnnouncesItselfIsStartedAgainWithTheQueueKept) {
  HelpInstance* instance = InstanceFromHandle(create());
  instance->ViewerStarted = TRUE;
  // Started just now, so the viewer is still within the time it may take to announce itself, and
  // the request is queued.
  instance->ViewerStartTime = ViewerClockMs();
  send(instance->HelpWindow, HM_DISPLAY_HELP, MPFROMLONG(41), MPFROMLONG(HM_RESOURCEID));
  EXPECT_EQ(instance->PendingCount, 1);
  EXPECT_TRUE(instance->ViewerStarted);
  EXPECT_EQ(CountLines(log(), "  Viewer never announced itself, starting it again"), 0u);

  // Moving the start back by the whole timeout makes the next request find the viewer overdue.
  instance->ViewerStartTime = ViewerClockMs() - ViewerAnnounceTimeoutMs;
  skipLog();
  send(instance->HelpWindow, HM_DISPLAY_HELP, MPFROMLONG(42), MPFROMLONG(HM_RESOURCEID));
  // The relaunch names the help window's handle, the instance's file and its title. When the
  // launch fails, the new request 42 is discarded while 41 stays queued.
  EXPECT_TRUE(InOrder(newLog(), {"  Viewer never announced itself, starting it again", "Launching: view.exe /hm:" +
                                     std::to_string(instance->HelpWindow) + " a.hlp \"/title:Test Help\"",
                                 "  Viewer not started, discarding"}));
  EXPECT_FALSE(instance->ViewerStarted);
  ASSERT_EQ(instance->PendingCount, 1) << "the queue is kept for the next viewer";
  EXPECT_EQ(instance->PendingMessages[0].Param1, 41u);
}

TEST_F(InstanceTest, HelpOnHelpStartsItsOwnViewerAndLeavesTheInstance) {
  HelpInstance* instance = InstanceFromHandle(create());
  send(instance->HelpWindow, VM_VIEWER_READY, MPFROMHWND(viewer));
  instance->ViewerStarted = TRUE;
  // A null mp1 is resource id 0, help on help. view.exe is started with the [PLHELP] argument, and
  // nothing reaches the instance's own viewer.
  send(instance->HelpWindow, HM_DISPLAY_HELP, MPVOID, MPFROMLONG(HM_RESOURCEID));
  EXPECT_TRUE(instance->ViewerStarted);
  EXPECT_EQ(instance->ViewerWindow, viewer);
  EXPECT_TRUE(receivedBy(viewer).empty());
  bool started = false;
  for (auto& t : readTrace(root().tracePath()))
    started |= t.call == "WinStartApp" && t["args"] == "[PLHELP]" && t["exe"] == "view.exe";
  EXPECT_TRUE(started);
  EXPECT_TRUE(InOrder(log(), {"  Resource ID: 0", "    ID is 0: Help on Help/Using Help", "Launching: view.exe [PLHELP]"}));
}

TEST_F(InstanceTest, ExtendedHelpPostsTheFocusFramesExtendedPanel) {
  // Entry size 2 followed at once by an end entry: the subtable holds nothing, so only the
  // extended panel 88 can be found for the frame with id 1000.
  USHORT sub[] = {2, 0, 0};
  HELPTABLE table[] = {{1000, sub, 88}, {0, nullptr, 0}};
  HelpInstance* instance = started(create("a.hlp", "T", table));
  WinSetFocus(HWND_DESKTOP, control5);
  send(instance->HelpWindow, HM_EXT_HELP);
  ASSERT_EQ(instance->PendingCount, 1);
  EXPECT_EQ(instance->PendingMessages[0].Param1, 88u);
  WinSetFocus(HWND_DESKTOP, viewer);
  // The viewer is an object window with no frame in the table, so nothing more is queued and the
  // miss is logged once.
  send(instance->HelpWindow, HM_EXT_HELP);
  EXPECT_EQ(instance->PendingCount, 1);
  EXPECT_EQ(CountLines(log(), "  No helptable entry found"), 1u);
}

}  // namespace
