// Posts and sends within a thread, between threads and between processes.
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "MessageSequence.h"

using namespace pmtest;
using os2test::spawnChild;
using os2test::waitExit;

namespace {

constexpr ULONG kNumbered = WM_USER + 1;
constexpr ULONG kDone = WM_USER + 2;
constexpr ULONG kAsk = WM_USER + 10;
constexpr ULONG kAskBack = WM_USER + 11;
constexpr ULONG kGo = WM_USER + 12;
constexpr ULONG kWho = WM_USER + 13;

// Reads the kernel thread id so that the thread running a window procedure can be compared with
// the thread that owns the window.
pid_t Tid() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// Registers the class and creates an object window with id 1. The result of the registration is
// ignored, so registering the same class name twice, as twowindows does, still creates the window.
HWND ObjectWindow(HAB hab, PCSZ cls, PFNWP proc) {
  WinRegisterClass(hab, cls, proc, 0, 0);
  return WinCreateWindow(HWND_OBJECT, cls, "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 1, nullptr, nullptr);
}

// ---- 10,000 posts -----------------------------------------------------------

MRESULT EXPENTRY Collector(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Records only the numbered posts and the final one, so the log holds exactly the 10,001 entries
  // the test expects.
  if (msg == kNumbered || msg == kDone) msgseq::Record(hwnd, msg, mp1, mp2);
  // Sleeps 1 ms after every 250th recorded post, which is 40 pauses over 10,000 posts.
  if (msg == kNumbered && msgseq::Log().size() % 250 == 0) ::usleep(1000);  // a receiver slower than its sender
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Takes the target handle as a decimal string (args[0]) and the number of posts (args[1]).
OS2TEST_CHILD(poster) {
  HWND target = std::stoul(args.at(0));
  int count = std::stoi(args.at(1));
  WinInitialize(0);  // posting needs no queue of its own
  // A post that finds the queue full answers FALSE: this sender tries again
  // for as long as the window lives.
  auto post = [&](ULONG msg, MPARAM mp1) {
    // Spins on a full queue without any pause. It gives up only once the target window no longer
    // exists.
    while (!WinPostMsg(target, msg, mp1, nullptr))
      if (!WinIsWindow(0, target)) return false;
    return true;
  };
  int failed = 0;
  for (int i = 0; i < count; ++i)
    if (!post(kNumbered, MPFROMLONG(i))) ++failed;
  if (!post(kDone, nullptr)) ++failed;
  // Exits 1 if any post was given up, and the parent checks for exit code 0.
  return failed ? 1 : 0;
}

// ---- sends in both directions -----------------------------------------------

MRESULT EXPENTRY Answerer(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Answers the value in mp1 plus one.
  if (msg == kAskBack) return MRFROMLONG(LONGFROMMP(mp1) + 1);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The child asks the window in mp2 while it is itself being asked (kAsk), or
// asks it on its own (kGo, posted) while the parent is sending to it.
ULONG childAnswer = 0;
MRESULT EXPENTRY Asker(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // For an mp1 of 20, the inner send returns 21 and this answers 42. The trace results 0x15 and
  // 0x2a are these two values.
  if (msg == kAsk) return MRFROMLONG(LONGFROMMR(WinSendMsg(HWNDFROMMP(mp2), kAskBack, mp1, nullptr)) * 2);
  // Saves the answer to its own send, 8 for an mp1 of 7, for a later kWho to read.
  if (msg == kGo) childAnswer = LONGFROMMR(WinSendMsg(HWNDFROMMP(mp2), kAskBack, mp1, nullptr));
  // Reports 0 until a kGo has received its answer.
  if (msg == kWho) return MRFROMLONG(childAnswer);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Publishes its window's handle through args[0] and runs its loop until the WM_CLOSE the parent
// posts ends it with exit code 0.
OS2TEST_CHILD(asker) {
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  HWND w = ObjectWindow(hab, "Asker", Asker);
  Publish(args.at(0), {w});
  RunLoop(hab);
  return 0;
}

// ---- windows that are gone ------------------------------------------------------

OS2TEST_CHILD(twowindows) {
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  HWND kept = ObjectWindow(hab, "Kept", WinDefWindowProc);
  // Creates a second window of the same class and destroys it before publishing. Its handle then
  // names a window that is gone while its process still runs.
  HWND destroyed = ObjectWindow(hab, "Kept", WinDefWindowProc);
  WinDestroyWindow(destroyed);
  Publish(args.at(0), {kept, destroyed});
  RunLoop(hab);
  return 0;
}

// A window whose process ends while it is being asked.
MRESULT EXPENTRY Quitter(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Ends the process inside the window procedure, so the send never gets an answer. The parent
  // sees exit code 3.
  if (msg == kAsk) ::_exit(3);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

OS2TEST_CHILD(quitter) {
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  Publish(args.at(0), {ObjectWindow(hab, "Quitter", Quitter)});
  RunLoop(hab);
  return 0;
}

// ---- threads ------------------------------------------------------------------

std::atomic<pid_t> procTid{0};
// Records in procTid the thread that ran the procedure, so the tests can check which thread
// handled a send. Answers mp1 plus one.
MRESULT EXPENTRY Who(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == kWho) {
    procTid = Tid();
    return MRFROMLONG(LONGFROMMP(mp1) + 1);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class Messages : public msgseq::SequenceFixture {};

}  // namespace

TEST_F(Messages, TenThousandPostsFromAnotherProcessArriveInOrderWhenTheReceiverIsSlower) {
  HWND w = ObjectWindow(hab, "Collector", Collector);
  // Passes the handle in decimal, which the poster reads back with stoul.
  pid_t child = spawnChild("poster", {std::to_string(w), "10000"});
  // Read nothing until the poster has filled the queue.
  ASSERT_TRUE(os2test::waitFor([&] { return trace("WinPostMsg").size() >= 5; }));
  // Dispatches until kDone is recorded. kDone is posted last, so all numbered posts have been
  // handled by then.
  ASSERT_TRUE(PumpUntil(hab, [] { return !msgseq::Only(kDone).empty(); }));
  EXPECT_EQ(waitExit(child), 0) << "a post failed in the sender";
  std::vector<msgseq::Entry> expected;
  // Builds one posted entry per number, in order, with mp1 equal to i and mp2 equal to 0.
  for (unsigned long i = 0; i < 10000; ++i) expected.push_back(msgseq::P(w, kNumbered, i, 0));
  expected.push_back(msgseq::P(w, kDone, 0, 0));
  EXPECT_SEQ(msgseq::Log(), (expected));

  std::vector<os2test::TraceLine> lines;
  for (auto& l : trace("WinPostMsg"))
    if (l["ok"] == "1") lines.push_back(l);
  // 10,000 numbered posts plus the single kDone.
  ASSERT_EQ(lines.size(), 10001u);
  // Accepted posts are in order, so index 7 is the post that carried 7 in mp1.
  EXPECT_EQ(lines[7]["pid"], std::to_string(child));
  EXPECT_EQ(lines[7]["hwnd"], Hex(w));
  EXPECT_EQ(lines[7]["msg"], "0x1001");
  EXPECT_EQ(lines[7]["mp1"], "0x7");
  EXPECT_EQ(lines[7]["mp2"], "0x0");
  EXPECT_EQ(lines[7]["ok"], "1");
}

TEST_F(Messages, SendsCrossBetweenTwoProcessesWithoutDeadlock) {
  HWND mine = ObjectWindow(hab, "Answerer", Answerer);
  pid_t child;
  // Spawns the child, sets child to its process id, and returns the handles the child published.
  auto h = startPublisher("asker", child);
  ASSERT_EQ(h.size(), 1u);
  HWND theirs = h[0];

  // Nested: the child answers only after asking us back while we wait.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(theirs, kAsk, MPFROMLONG(20), MPFROMHWND(mine))), 42u);

  // Crossed: the child starts a send to us while we send to it.
  WinPostMsg(theirs, kGo, MPFROMLONG(7), MPFROMHWND(mine));
  // kWho may run before the posted kGo (answer 0) or after kGo's send to us has been answered
  // (answer 8). Both are accepted.
  ULONG crossed = LONGFROMMR(WinSendMsg(theirs, kWho, nullptr, nullptr));
  EXPECT_TRUE(crossed == 0 || crossed == 8) << crossed;
  // Pumping our own queue lets the child's kAskBack send to us be answered. The loop then waits
  // for 8.
  EXPECT_TRUE(PumpUntil(hab, [&] { return LONGFROMMR(WinSendMsg(theirs, kWho, nullptr, nullptr)) == 8; }));

  WinPostMsg(theirs, WM_CLOSE, nullptr, nullptr);
  EXPECT_EQ(waitExit(child), 0);

  // Only sends between processes leave trace lines. Within a process a send leaves none, as the
  // thread test below checks.
  auto sends = trace("WinSendMsg");
  ASSERT_FALSE(sends.empty());
  // Lines are ordered by when the send ended. The child's kAskBack (21) therefore comes before our
  // kAsk (42), which enclosed it.
  EXPECT_EQ(sends[0]["pid"], std::to_string(child)) << "the inner send ends first";
  EXPECT_EQ(sends[0]["hwnd"], Hex(mine));
  EXPECT_EQ(sends[0]["result"], "0x15");
  EXPECT_EQ(sends[1]["pid"], std::to_string(getpid()));
  // 0x100a is kAsk, WM_USER + 10.
  EXPECT_EQ(sends[1]["msg"], "0x100a");
  EXPECT_EQ(sends[1]["result"], "0x2a");
  EXPECT_EQ(sends[1]["ok"], "1");
}

TEST_F(Messages, WindowsThatAreGoneRefusePostsAndSends) {
  pid_t child;
  auto h = startPublisher("twowindows", child);
  ASSERT_EQ(h.size(), 2u);
  HWND kept = h[0], destroyed = h[1];

  // The destroyed window's handle is refused even though its process is still alive.
  EXPECT_FALSE(WinPostMsg(destroyed, WM_USER, nullptr, nullptr)) << "destroyed, process alive";
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_INVALID_HWND));
  EXPECT_TRUE(WinIsWindow(hab, kept));
  EXPECT_TRUE(WinPostMsg(kept, WM_USER, nullptr, nullptr));

  // A process that ends without any clean-up: its windows are gone for everyone.
  ::kill(child, SIGKILL);
  // waitExit reports a child killed by a signal as 128 plus the signal number.
  EXPECT_EQ(waitExit(child), 128 + SIGKILL);
  EXPECT_FALSE(WinIsWindow(hab, kept));
  EXPECT_FALSE(WinPostMsg(kept, WM_USER, MPFROMLONG(5), nullptr));
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_INVALID_HWND));
  // A send to the window of a killed process returns 0 rather than blocking.
  EXPECT_EQ(WinSendMsg(kept, WM_USER, nullptr, nullptr), nullptr);
  EXPECT_EQ(WinQueryWindowTextLength(kept), 0);

  auto posts = trace("WinPostMsg");
  // Only the three WinPostMsg calls are traced: refused to destroyed, accepted to kept, and
  // refused to kept after the kill (mp1 5).
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0]["ok"], "0");
  EXPECT_EQ(posts[1]["ok"], "1");
  EXPECT_EQ(posts[2]["hwnd"], Hex(kept));
  EXPECT_EQ(posts[2]["mp1"], "0x5");
  EXPECT_EQ(posts[2]["ok"], "0");
}

TEST_F(Messages, ASendToAProcessThatEndsBeforeAnsweringReturnsZero) {
  pid_t child;
  auto h = startPublisher("quitter", child);
  ASSERT_EQ(h.size(), 1u);
  // The send returns 0 and sets PMERR_INVALID_HWND once the receiving process has ended, instead
  // of waiting forever.
  EXPECT_EQ(WinSendMsg(h[0], kAsk, MPFROMLONG(1), nullptr), nullptr);
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_INVALID_HWND));
  EXPECT_EQ(waitExit(child), 3);
  auto sends = trace("WinSendMsg");
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0]["ok"], "0");
}

TEST_F(Messages, SendsRunOnTheThreadThatOwnsTheWindow) {
  // The class is registered once on this thread and then used for windows on both threads.
  WinRegisterClass(hab, "Who", Who, 0, 0);
  std::atomic<HWND> other{0};
  std::atomic<pid_t> otherTid{0};
  // The thread creates its own queue, so the window it creates is owned by that thread and is
  // served by its loop.
  std::thread t([&] {
    HAB h = WinInitialize(0);
    WinCreateMsgQueue(h, 0);
    otherTid = Tid();
    other = WinCreateWindow(HWND_OBJECT, "Who", "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 1, nullptr, nullptr);
    RunLoop(h);
    // The queue handle is read from the window before the queue is destroyed.
    WinDestroyMsgQueue(WinQueryWindowULong(other, QWL_HMQ));
    WinTerminate(h);
  });
  // Waits until the thread has created its window; until then, other still holds 0.
  ASSERT_TRUE(os2test::waitFor([&] { return other != 0u; }));

  // 41 comes back as 42, and the recorded thread is the owning thread, not this one.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(other, kWho, MPFROMLONG(41), nullptr)), 42u);
  EXPECT_EQ(procTid.load(), otherTid.load());

  // The calling thread's own window: called directly, no message loop needed.
  HWND mine = WinCreateWindow(HWND_OBJECT, "Who", "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 2, nullptr, nullptr);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(mine, kWho, MPFROMLONG(1), nullptr)), 2u);
  EXPECT_EQ(procTid.load(), Tid());

  // WM_QUIT ends the thread's loop, after which it destroys its queue.
  WinPostMsg(other, WM_QUIT, nullptr, nullptr);
  t.join();
  EXPECT_FALSE(WinIsWindow(hab, other)) << "a window dies with its queue";
  EXPECT_TRUE(trace("WinSendMsg").empty()) << "sends within a process leave no trace line";
}

TEST_F(Messages, QueueOrderFiltersAndTheEndOfTheLoop) {
  HWND w = ObjectWindow(hab, "Plain", WinDefWindowProc);
  // WinPostQueueMsg puts a message on the queue with no window, so q.hwnd is 0 when it is read.
  ASSERT_TRUE(WinPostQueueMsg(hmq, WM_USER + 1, MPFROMLONG(1), nullptr));
  ASSERT_TRUE(WinPostMsg(w, WM_USER + 2, MPFROMLONG(2), nullptr));
  ASSERT_TRUE(WinPostMsg(w, WM_CLOSE, nullptr, nullptr));

  QMSG q;
  // A range filter takes the later message first.
  ASSERT_TRUE(WinGetMsg(hab, &q, 0, WM_USER + 2, WM_USER + 2));
  EXPECT_EQ(q.msg, WM_USER + 2);
  EXPECT_EQ(q.hwnd, w);
  // PM_NOREMOVE leaves the message in place, so the next get returns it.
  ASSERT_TRUE(WinPeekMsg(hab, &q, 0, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(q.msg, WM_USER + 1);
  ASSERT_TRUE(WinGetMsg(hab, &q, 0, 0, 0));
  EXPECT_EQ(q.hwnd, 0u) << "a queue message has no window";
  ASSERT_TRUE(WinGetMsg(hab, &q, 0, 0, 0));
  EXPECT_EQ(q.msg, static_cast<ULONG>(WM_CLOSE));
  WinDispatchMsg(hab, &q);  // the default procedure posts WM_QUIT
  // WinGetMsg returns FALSE for WM_QUIT but still fills q with it.
  EXPECT_FALSE(WinGetMsg(hab, &q, 0, 0, 0));
  EXPECT_EQ(q.msg, static_cast<ULONG>(WM_QUIT));
  // The quit message was removed by the get, so the queue is now empty.
  EXPECT_FALSE(WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE));

  // A thread can have only one queue, so a second creation is refused.
  EXPECT_EQ(WinCreateMsgQueue(hab, 0), 0u);
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_MSG_QUEUE_ALREADY_EXISTS));
  // On a thread that never created a queue, both reading messages and creating a window fail.
  std::thread([] {
    HAB h = WinInitialize(0);
    QMSG m;
    EXPECT_FALSE(WinGetMsg(h, &m, 0, 0, 0));
    EXPECT_EQ(WinGetLastError(h), static_cast<ERRORID>(PMERR_NO_MSG_QUEUE));
    EXPECT_EQ(WinCreateWindow(HWND_OBJECT, "Plain", "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 1, nullptr, nullptr),
              0u);
    WinTerminate(h);
  }).join();
}
