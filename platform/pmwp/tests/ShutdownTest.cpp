// WinShutdownSystem: the other programs' queues hear WM_QUIT and their
// windows go; one that does not listen holds the caller only a bounded time;
// the caller's own windows stay; the trace records it.
#include <unistd.h>

#include "PmTest.h"
#include "pmwp.h"

using namespace pmtest;

namespace {

MRESULT EXPENTRY Plain(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

HWND TopWindow(HAB hab) {
  WinRegisterClass(hab, "ShutdownTest", Plain, 0, 0);
  return WinCreateWindow(HWND_DESKTOP, "ShutdownTest", "w", 0, 0, 0, 10, 10, 0, 0, 1, nullptr, nullptr);
}

// A program with a window and a message loop; it reports how its loop ended.
OS2TEST_CHILD(listening_program) {
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  HWND w = TopWindow(hab);
  Publish(args[0], {w});
  QMSG q;
  while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
  os2test::writeFile(args[0] + ".quit", q.msg == WM_QUIT ? "WM_QUIT" : "other");
  WinDestroyWindow(w);
  return 0;
}

// A program with a window that never reads its queue, until told by a file.
OS2TEST_CHILD(deaf_program) {
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  Publish(args[0], {TopWindow(hab)});
  return os2test::waitFor([&] { return os2test::fileExists(args[0] + ".end"); }, std::chrono::seconds(60)) ? 0 : 3;
}

class Shutdown : public PmFixture {};

}  // namespace

TEST_F(Shutdown, TheOtherProgramsAreToldToQuitAndTheCallerStays) {
  // The wait ends when the window goes; the limit only bounds a program that never listens.
  os2test::writeFile(root->dir() + "/system.ini", "ShutdownWait=60000\n");
  pid_t a = 0;
  HWND wa = static_cast<HWND>(startPublisher("listening_program", a).at(0));
  HWND own = TopWindow(hab);
  ASSERT_NE(own, 0u);

  EXPECT_TRUE(WinShutdownSystem(hab, HMQ_CURRENT));
  EXPECT_EQ(os2test::waitExit(a), 0);
  EXPECT_EQ(os2test::readFile(file("listening_program.quit")), "WM_QUIT");
  EXPECT_FALSE(WinIsWindow(hab, wa));
  EXPECT_TRUE(WinIsWindow(hab, own)) << "the caller closes itself";

  auto lines = trace("WinShutdownSystem");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["pid"], std::to_string(::getpid()));
  EXPECT_EQ(lines[0]["hmq"], "0x1");
  EXPECT_EQ(lines[0]["queues"], "1");
  EXPECT_EQ(lines[0]["open"], "0") << "it waited for the window to go";
  auto posts = trace("WinPostQueueMsg");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0]["msg"], "0x2a");
  EXPECT_EQ(posts[0]["ok"], "1");
}

TEST_F(Shutdown, AProgramThatDoesNotListenHoldsItOnlyABoundedTime) {
  os2test::writeFile(root->dir() + "/system.ini", "ShutdownWait=300\n");
  pid_t deaf = 0;
  HWND w = static_cast<HWND>(startPublisher("deaf_program", deaf).at(0));
  EXPECT_TRUE(WinShutdownSystem(hab, HMQ_CURRENT));  // returns at all: the wait is bounded
  EXPECT_TRUE(WinIsWindow(hab, w));
  auto lines = trace("WinShutdownSystem");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["windows"], "1");
  EXPECT_EQ(lines[0]["open"], "1");
  os2test::writeFile(file("deaf_program.end"), "");
  EXPECT_EQ(os2test::waitExit(deaf), 0);
}
