// Timers: WM_TIMER from the message loop of the timer's own thread, in the
// order the timers fall due, after what is posted.
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "MessageSequence.h"

using namespace msgseq;

namespace {

constexpr ULONG kPosted = WM_USER + 1;

class Timers : public SequenceFixture {
 protected:
  void SetUp() override {
    SequenceFixture::SetUp();
    Watched().insert(kPosted);
  }
  // The window stops each of its timers when it first fires.
  HWND oneShot() {
    HWND w = make(0, 0);
    Behaviours()[w] = [this](HWND h, ULONG msg, MPARAM mp1, MPARAM, MRESULT&) {
      if (msg == WM_TIMER) WinStopTimer(hab, h, SHORT1FROMMP(mp1));
      return false;
    };
    return w;
  }
};

TEST_F(Timers, FireInTheOrderTheyFallDue) {
  HWND a = oneShot(), b = oneShot();
  ASSERT_EQ(WinStartTimer(hab, a, 1, 60), 1u);
  ASSERT_EQ(WinStartTimer(hab, b, 2, 20), 2u);
  ASSERT_EQ(WinStartTimer(hab, a, 3, 40), 3u);
  ASSERT_EQ(WinStartTimer(hab, b, 4, 40), 4u);  // due with 3: started later, fires later
  ASSERT_TRUE(pumpUntil([] { return Log().size() >= 4; }));
  EXPECT_SEQ(Log(), {E(b, WM_TIMER, 2), E(a, WM_TIMER, 3), E(b, WM_TIMER, 4), E(a, WM_TIMER, 1)});
}

TEST_F(Timers, RepeatUntilStoppedAndAStoppedTimerStaysSilent) {
  HWND w = make(0, 0), late = oneShot();
  int fired = 0;
  Behaviours()[w] = [&](HWND h, ULONG msg, MPARAM mp1, MPARAM, MRESULT&) {
    if (msg == WM_TIMER && ++fired == 3) {
      EXPECT_TRUE(WinStopTimer(hab, h, SHORT1FROMMP(mp1)));
      WinStartTimer(hab, late, 9, 50);  // a witness that fires well after another turn of 5 ms
    }
    return false;
  };
  ASSERT_EQ(WinStartTimer(hab, w, 7, 5), 7u);
  ASSERT_TRUE(pumpUntil([&] { return !Only(WM_TIMER).empty() && Only(WM_TIMER).back().hwnd == late; }));
  EXPECT_SEQ(Only(WM_TIMER), {E(w, WM_TIMER, 7), E(w, WM_TIMER, 7), E(w, WM_TIMER, 7), E(late, WM_TIMER, 9)});
  EXPECT_FALSE(WinStopTimer(hab, w, 7)) << "already stopped";
}

TEST_F(Timers, ComeOnlyWhenNothingPostedWaits) {
  HWND w = oneShot();
  // Posted before and while the timer is due: all of them come first.
  for (int i = 1; i <= 3; ++i) WinPostMsg(w, kPosted, MPFROMLONG(i), nullptr);
  ASSERT_EQ(WinStartTimer(hab, w, 5, 0), 5u);
  Behaviours()[w] = [this, inner = Behaviours()[w]](HWND h, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT& r) {
    if (msg == kPosted && LONGFROMMP(mp1) == 3) WinPostMsg(h, kPosted, MPFROMLONG(4), nullptr);
    return inner(h, msg, mp1, mp2, r);
  };
  ASSERT_TRUE(pumpUntil([] { return !Only(WM_TIMER).empty(); }));
  EXPECT_SEQ(Log(), {E(w, kPosted, 1), E(w, kPosted, 2), E(w, kPosted, 3), E(w, kPosted, 4),
                     E(w, WM_TIMER, 5)});
}

TEST_F(Timers, AFilteredLoopGetsOnlyTheTimersItAsksFor) {
  HWND a = oneShot(), b = oneShot();
  WinStartTimer(hab, a, 1, 0);
  WinStartTimer(hab, b, 2, 0);
  QMSG q;
  ASSERT_TRUE(WinGetMsg(hab, &q, b, 0, 0));
  EXPECT_EQ(E(q.hwnd, q.msg, U(q.mp1)), E(b, WM_TIMER, 2));
  EXPECT_FALSE(WinPeekMsg(hab, &q, 0, WM_USER, WM_USER + 10, PM_REMOVE)) << "no timer outside the range";
  ASSERT_TRUE(WinPeekMsg(hab, &q, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(q.hwnd, a);
}

TEST_F(Timers, WithoutAWindowTheQueueGetsThemAndTheIdIsChosen) {
  ULONG id = WinStartTimer(hab, 0, 7, 1);
  ASSERT_NE(id, 0u);
  ULONG other = WinStartTimer(hab, 0, 7, 1);
  EXPECT_NE(other, id) << "each timer without a window has an id of its own";
  EXPECT_TRUE(WinStopTimer(hab, 0, other));
  QMSG q;
  ASSERT_TRUE(WinGetMsg(hab, &q, 0, 0, 0));
  EXPECT_EQ(E(q.hwnd, q.msg, U(q.mp1)), E(0, WM_TIMER, id));
  EXPECT_TRUE(WinStopTimer(hab, 0, id));
  EXPECT_FALSE(WinStopTimer(hab, 0, id));
}

TEST_F(Timers, AWindowThatIsGoneTakesItsTimersWithIt) {
  HWND gone = oneShot(), witness = oneShot();
  WinStartTimer(hab, gone, 1, 10);
  WinDestroyWindow(gone);
  WinStartTimer(hab, witness, 2, 40);
  ASSERT_TRUE(pumpUntil([] { return !Log().empty(); }));
  EXPECT_SEQ(Log(), {E(witness, WM_TIMER, 2)});
  EXPECT_EQ(WinStartTimer(hab, gone, 1, 10), 0u);
  EXPECT_EQ(WinGetLastError(hab), static_cast<ERRORID>(PMERR_INVALID_HWND));
  EXPECT_FALSE(WinStopTimer(hab, gone, 1));
}

// A timer started by another thread for a window of this one: the window's
// own loop, asleep in WinGetMsg, makes the message on its own thread.
TEST_F(Timers, StartedFromAnotherThreadFireOnTheWindowsThread) {
  HWND w = make(0, 0);
  long procTid = 0;
  Behaviours()[w] = [&](HWND h, ULONG msg, MPARAM mp1, MPARAM, MRESULT&) {
    if (msg == WM_TIMER) {
      procTid = ::syscall(SYS_gettid);
      WinStopTimer(hab, h, SHORT1FROMMP(mp1));
      WinPostMsg(h, WM_QUIT, nullptr, nullptr);
    }
    return false;
  };
  std::atomic<ULONG> started{0};
  std::thread starter([&] {
    HAB other = WinInitialize(0);
    started = WinStartTimer(other, w, 3, 10);
    WinTerminate(other);
  });
  pmtest::RunLoop(hab);
  starter.join();
  EXPECT_EQ(started.load(), 3u);
  EXPECT_EQ(procTid, ::syscall(SYS_gettid));
  EXPECT_SEQ(Only(WM_TIMER), {E(w, WM_TIMER, 3)});
}

}  // namespace
