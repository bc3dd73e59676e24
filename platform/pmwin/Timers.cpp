// Timers: WM_TIMER is made by the message loop of the timer's queue when
// nothing posted waits (never by a thread of its own that would call window
// procedures behind the program's back), always for the timer that fell due
// first.
#include <time.h>

#include <algorithm>
#include <mutex>

#include "PmWinInternal.h"

namespace pmwin {

namespace {

struct Timer {
  HWND hwnd;
  ULONG id;
  ULONG timeout;
  uint64_t due;  // ms of the monotonic clock
  uint64_t seq;  // order of starting, for timers due at the same moment
};

struct TimerTable {
  std::mutex mutex;
  std::map<HMQ, std::vector<Timer>> byQueue;
  uint64_t nextSeq = 1;
  ULONG nextSystemId = TID_USERMAX + 1;  // ids of timers without a window
};

TimerTable& Timers() {
  static TimerTable* t = new TimerTable;  // never destroyed: exit handlers may still run loops
  return *t;
}

uint64_t NowMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

// The queue a timer of `hwnd` belongs to: the window's (of this process), or
// the calling thread's for no window; 0 with the error set otherwise.
HMQ TimerQueue(HWND hwnd) {
  if (!hwnd) {
    Queue* q = Thread().queue;
    if (!q) SetError(PMERR_NO_MSG_QUEUE);
    return q ? q->hmq : 0;
  }
  HMQ hmq = 0;
  if (!LocalProc(hwnd, &hmq)) {
    SetError(PMERR_INVALID_HWND);
    return 0;
  }
  return hmq;
}

bool InFilter(HWND hwnd, HWND filter, ULONG first, ULONG last) {
  if (filter && hwnd != filter) return false;
  return (first == 0 && last == 0) || (WM_TIMER >= first && WM_TIMER <= last);
}

}  // namespace

namespace {

// Under the table's lock: the timer of the queue that falls due first among
// those the filter lets through; a timer of a window that is gone goes with it.
Timer* NextTimer(TimerTable& t, HMQ hmq, HWND filter, ULONG first, ULONG last) {
  auto it = t.byQueue.find(hmq);
  if (it == t.byQueue.end()) return nullptr;
  auto& list = it->second;
  list.erase(std::remove_if(list.begin(), list.end(), [](const Timer& x) { return x.hwnd && !LocalProc(x.hwnd); }),
             list.end());
  Timer* next = nullptr;
  for (Timer& x : list) {
    if (!InFilter(x.hwnd, filter, first, last)) continue;
    if (!next || x.due < next->due || (x.due == next->due && x.seq < next->seq)) next = &x;
  }
  return next;
}

}  // namespace

bool TimerMessage(Queue& q, PQMSG out, HWND filter, ULONG first, ULONG last, bool remove) {
  TimerTable& t = Timers();
  std::lock_guard<std::mutex> g(t.mutex);
  Timer* next = NextTimer(t, q.hmq, filter, first, last);
  uint64_t now = NowMs();
  if (!next || next->due > now) return false;
  if (out) *out = QMSG{next->hwnd, WM_TIMER, MPFROMSHORT(next->id), nullptr, static_cast<ULONG>(now), {0, 0}, 0};
  if (remove) {
    // The next turn counts from when this one was due; a loop that fell
    // behind gets one message, not a burst of the missed ones.
    next->due += next->timeout;
    if (next->due <= now) next->due = now + next->timeout;
    next->seq = t.nextSeq++;
  }
  return true;
}

int TimerWait(Queue& q, HWND filter, ULONG first, ULONG last) {
  TimerTable& t = Timers();
  std::lock_guard<std::mutex> g(t.mutex);
  Timer* next = NextTimer(t, q.hmq, filter, first, last);
  if (!next) return -1;
  uint64_t now = NowMs();
  return next->due <= now ? 0 : static_cast<int>(std::min<uint64_t>(next->due - now, 60000));
}

}  // namespace pmwin

using namespace pmwin;

ULONG APIENTRY WinStartTimer(HAB, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
  HMQ hmq = TimerQueue(hwnd);
  if (!hmq) return 0;
  TimerTable& t = Timers();
  {
    std::lock_guard<std::mutex> g(t.mutex);
    auto& list = t.byQueue[hmq];
    if (!hwnd) idTimer = t.nextSystemId++;
    Timer fresh{hwnd, idTimer, dtTimeout, NowMs() + dtTimeout, t.nextSeq++};
    auto same = std::find_if(list.begin(), list.end(), [&](const Timer& x) { return x.hwnd == hwnd && x.id == idTimer; });
    if (same != list.end())
      *same = fresh;  // starting a running timer again starts its time afresh
    else
      list.push_back(fresh);
  }
  // A loop of another thread may be asleep without a deadline: wake it.
  Queue* mine = Thread().queue;
  if (!mine || mine->hmq != hmq) WinPostQueueMsg(hmq, WM_NULL, nullptr, nullptr);
  return idTimer;
}

BOOL APIENTRY WinStopTimer(HAB, HWND hwnd, ULONG idTimer) {
  HMQ hmq = TimerQueue(hwnd);
  if (!hmq) return FALSE;
  TimerTable& t = Timers();
  std::lock_guard<std::mutex> g(t.mutex);
  auto& list = t.byQueue[hmq];
  auto it = std::find_if(list.begin(), list.end(), [&](const Timer& x) { return x.hwnd == hwnd && x.id == idTimer; });
  if (it == list.end()) return FALSE;
  list.erase(it);
  return TRUE;
}
