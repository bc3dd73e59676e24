// Anchor blocks, message queues and the messages between them. Every queue
// has a port under run/ (QueuePort.h) that other threads and processes write
// frames into; the queue's own thread reads it (no receiving thread), so a
// post costs a few stores and, when the receiver sleeps, one wake-up. Posts
// from the queue's own thread go straight into its in-process list.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>

#include "MessageData.h"
#include "PmWinInternal.h"
#include "os2layer.h"

namespace pmwin {

namespace {

// What a queue holds when its creator gives no size, and the most it may ask.
constexpr uint32_t kDefaultQueueSize = 100;
constexpr uint32_t kMaxQueueSize = 65536;
// How long a post waits for room in a full queue before it answers FALSE.
constexpr auto kFullQueueWait = std::chrono::milliseconds(50);
// How often a thread waiting for an answer asks whether the window still lives.
constexpr int kAliveCheckMs = 100;

thread_local ThreadState* tls = nullptr;

void ReleaseThread(void* p) {
  auto* t = static_cast<ThreadState*>(p);
  tls = t;
  if (t->queue) DestroyQueue(t->queue);
  for (auto& [key, port] : t->peers) delete port;
  delete t->replyPort;
  delete t;
  tls = nullptr;
}

pthread_key_t ThreadKey() {
  static const pthread_key_t key = [] {
    pthread_key_t k;
    pthread_key_create(&k, ReleaseThread);
    return k;
  }();
  return key;
}

std::atomic<uint64_t> nextSendId{1};

// Where frames go: a queue's port (key = the HMQ) or the reply port of a
// thread without a queue (key with the top bit set, the pid and the tid).
constexpr uint64_t kReplyKey = 1ull << 63;
uint64_t ReplyKey(uint32_t pid, uint32_t tid) { return kReplyKey | (uint64_t{pid} << 32) | tid; }

std::string ReplyPath(uint32_t pid, uint32_t tid) {
  char b[48];
  std::snprintf(b, sizeof b, "/pmr-%u-%u", pid, tid);
  return os2layer::RunDir() + b;
}

std::string TargetPath(uint64_t key) {
  if (key & kReplyKey) return ReplyPath(static_cast<uint32_t>((key >> 32) & 0x7FFFFFFF), static_cast<uint32_t>(key));
  return QueuePath(static_cast<HMQ>(key));
}

// Another queue's port, mapped once per thread. A port found closed is
// mapped afresh once: a thread id used again has a new reply port there.
Port* PeerPort(uint64_t key) {
  ThreadState& t = Thread();
  auto it = t.peers.find(key);
  if (it != t.peers.end()) {
    if (it->second->OwnerAlive()) return it->second;
    delete it->second;
    t.peers.erase(it);
  }
  Port* p = Port::Open(TargetPath(key));
  if (p) t.peers[key] = p;
  return p;
}

void ForgetPeer(uint64_t key) {
  ThreadState& t = Thread();
  auto it = t.peers.find(key);
  if (it == t.peers.end()) return;
  delete it->second;
  t.peers.erase(it);
}

ULONG NowMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<ULONG>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

QMSG ToQmsg(const Frame& f) {
  QMSG m{};
  m.hwnd = f.hwnd;
  m.msg = f.msg;
  m.mp1 = reinterpret_cast<MPARAM>(static_cast<uintptr_t>(f.mp1));
  m.mp2 = reinterpret_cast<MPARAM>(static_cast<uintptr_t>(f.mp2));
  m.time = NowMs();
  return m;
}

// The queue's count of held messages follows its list.
void Held(Queue& q) { q.port->SetHeld(static_cast<uint32_t>(q.posted.size())); }

enum class Delivery { Ok, Full, Gone };
Delivery Deliver(uint64_t key, const Frame& f, const std::string* data, bool bounded);

// Runs a send from another thread on this (the window's) thread and answers
// it. A structure that came with the message is handed to the procedure as
// this process's copy, and goes back with the answer when it is in/out.
void DeliverSend(Queue& q, const Frame& f, const std::string& data) {
  MRESULT r = nullptr;
  std::string back;
  HMQ hmq = 0;
  if (LocalProc(f.hwnd, &hmq) && hmq == q.hmq) {
    QMSG m = ToQmsg(f);
    const MessageData* md = data.empty() ? nullptr : FindMessageData(f.msg);
    std::vector<uint64_t> copy;
    if (md) {
      copy.resize((data.size() + 7) / 8);
      std::memcpy(copy.data(), data.data(), data.size());
      (md->param == 1 ? m.mp1 : m.mp2) = copy.data();
    }
    r = CallWindowProc(f.hwnd, f.msg, m.mp1, m.mp2, pmwinlayer::Delivery::kSentFromOther);
    if (md && md->inOut) back.assign(reinterpret_cast<const char*>(copy.data()), data.size());
  }
  Frame rep{};
  rep.kind = kReply;
  rep.hwnd = f.hwnd;
  rep.msg = f.msg;
  rep.mp1 = reinterpret_cast<uintptr_t>(r);
  rep.id = f.id;
  rep.pid = Pid();
  rep.tid = static_cast<uint32_t>(CurrentTid());
  Deliver(f.replyQueue ? f.replyQueue : ReplyKey(f.pid, f.tid), rep, back.empty() ? nullptr : &back, false);
}

void HandleControl(Queue* q, const Frame& f, std::string& data, bool dispatchSends) {
  if (f.kind == kSend && q) {
    if (dispatchSends)
      DeliverSend(*q, f, data);
    else
      q->sends.emplace_back(f, std::move(data));
  } else if (f.kind == kReply) {
    Thread().replies[f.id] = Reply{f.mp1, std::move(data)};
  }
}

// Moves what has arrived at the queue's port into the queue: answers, sends
// (run at once, or kept for later), posts into the list. True when anything came.
bool TakeIn(Queue& q, bool dispatchSends) {
  bool any = false;
  Frame f;
  std::string data;
  while (q.port->ReadControl(f, &data)) {
    any = true;
    HandleControl(&q, f, data, dispatchSends);
  }
  bool posts = false;
  while (q.port->ReadPost(f, nullptr)) {
    posts = true;
    q.posted.push_back(ToQmsg(f));
  }
  if (posts) Held(q);
  return any || posts;
}

// The same for a thread without a queue: only answers reach it.
bool TakeReplies(ThreadState& t) {
  bool any = false;
  Frame f;
  std::string data;
  while (t.replyPort && t.replyPort->ReadControl(f, &data)) {
    any = true;
    HandleControl(nullptr, f, data, false);
  }
  return any;
}

void RunDeferredSends(Queue& q) {
  while (!q.sends.empty()) {
    auto s = std::move(q.sends.front());
    q.sends.pop_front();
    DeliverSend(q, s.first, s.second);
  }
}

// A full receiver: wait a little for room, meanwhile taking in what arrives
// for our own queue (without running sends), so that two threads writing to
// each other never wait on each other.
void WaitForRoom() {
  ThreadState& t = Thread();
  if (t.queue) {
    TakeIn(*t.queue, false);
    t.queue->port->Wait(1);
  } else if (t.replyPort) {
    TakeReplies(t);
    t.replyPort->Wait(1);
  } else {
    ::usleep(1000);
  }
}

// Writes a frame to a queue's port. A post (bounded) gives up when the
// queue stays full; sends and answers wait for room as long as the receiver
// lives, as the platform's sends do.
Delivery Deliver(uint64_t key, const Frame& f, const std::string* data, bool bounded) {
  const auto until = std::chrono::steady_clock::now() + kFullQueueWait;
  for (;;) {
    Port* p = PeerPort(key);
    if (!p) return Delivery::Gone;
    Port::Put r = data ? p->Write(f, data->data(), data->size()) : p->Write(f);
    if (r == Port::Put::Ok) return Delivery::Ok;
    if (r == Port::Put::Gone) {
      ForgetPeer(key);
      return Delivery::Gone;
    }
    if (bounded && std::chrono::steady_clock::now() >= until) return Delivery::Full;
    WaitForRoom();
  }
}

// Waits for the answer to a send, running the sends that reach this thread
// meanwhile; gives up when the target window is gone.
std::optional<Reply> WaitForReply(uint64_t id, HWND target) {
  ThreadState& t = Thread();
  auto lastCheck = std::chrono::steady_clock::now();
  for (;;) {
    if (t.queue) RunDeferredSends(*t.queue);
    auto it = t.replies.find(id);
    if (it != t.replies.end()) {
      Reply r = std::move(it->second);
      t.replies.erase(it);
      return r;
    }
    bool any = t.queue ? TakeIn(*t.queue, true) : TakeReplies(t);
    if (any) continue;
    auto now = std::chrono::steady_clock::now();
    if (now - lastCheck >= std::chrono::milliseconds(kAliveCheckMs)) {
      lastCheck = now;
      if (!reg::IsLive(target)) return std::nullopt;
    }
    (t.queue ? t.queue->port : t.replyPort)->Wait(kAliveCheckMs);
  }
}

bool EnsureReplyPort(ThreadState& t) {
  if (!t.replyPort) t.replyPort = Port::Create(ReplyPath(Pid(), static_cast<uint32_t>(t.tid)), 0);
  return t.replyPort != nullptr;
}

bool Matches(const QMSG& m, HWND filter, ULONG first, ULONG last) {
  if (m.msg == WM_QUIT) return true;
  if (filter && m.hwnd != filter) return false;
  if (first == 0 && last == 0) return true;
  return m.msg >= first && m.msg <= last;
}

bool Take(Queue& q, PQMSG out, HWND filter, ULONG first, ULONG last, bool remove) {
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!Matches(*it, filter, first, last)) continue;
    if (out) *out = *it;
    if (remove) {
      q.posted.erase(it);
      Held(q);
    }
    return true;
  }
  return false;
}

// A post into the calling thread's own queue: FALSE when it is full (the
// loop's end, WM_QUIT, always finds room).
bool PostOwn(Queue& q, const QMSG& m) {
  if (m.msg != WM_QUIT && q.posted.size() >= q.size) return false;
  q.posted.push_back(m);
  Held(q);
  return true;
}

// Why a message cannot go to a window of another process as it stands
// (nullptr: it can). Posts carry no data: the bytes could not outlive them.
const char* CannotCarry(ULONG msg, MPARAM mp1, MPARAM mp2, bool post, const MessageData** data) {
  *data = nullptr;
  if (msg >= WM_USER) return nullptr;
  const MessageData* md = FindMessageData(msg);
  if (!md) return IsHostPointer(mp1) || IsHostPointer(mp2) ? "a pointer without a data entry" : nullptr;
  MPARAM ptr = md->param == 1 ? mp1 : mp2;
  if (IsHostPointer(md->param == 1 ? mp2 : mp1)) return "a pointer without a data entry";
  if (!ptr) return nullptr;
  if (post) return "posted data";
  *data = md;
  return nullptr;
}

std::string Refused(const char* why) { return why ? " " + os2layer::TraceStr("refused", why) : ""; }

Queue* CallersQueue(HAB hab) {
  (void)hab;
  ThreadState& t = Thread();
  if (!t.queue) {
    SetError(PMERR_NO_MSG_QUEUE);
    return nullptr;
  }
  return t.queue;
}

}  // namespace

ProcessState& Proc() {
  static ProcessState* p = new ProcessState;  // never destroyed: exit handlers may still post
  return *p;
}

pid_t CurrentTid() { return static_cast<pid_t>(os2layer::ThreadId()); }

uint32_t Pid() { return os2layer::ProcessId(); }

ThreadState& Thread() {
  if (!tls) {
    tls = new ThreadState;
    tls->tid = CurrentTid();
    pthread_setspecific(ThreadKey(), tls);
  }
  return *tls;
}

void SetError(ERRORID e) {
  HAB hab = Thread().hab;
  std::lock_guard<std::mutex> g(Proc().errorMutex);
  Proc().errors[hab] = e;
}

std::string QueuePath(HMQ hmq) {
  char b[32];
  std::snprintf(b, sizeof b, "/pmq-%x", hmq);
  return os2layer::RunDir() + b;
}

std::string HexField(const char* name, unsigned long long v) { return os2layer::TraceHex(name, v); }

std::string MsgFields(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return HexField("hwnd", hwnd) + " " + HexField("msg", msg) + " " +
         HexField("mp1", reinterpret_cast<uintptr_t>(mp1)) + " " +
         HexField("mp2", reinterpret_cast<uintptr_t>(mp2));
}

void DestroyQueue(Queue* q) {
  // The queue's windows that the program left are destroyed as if it had
  // destroyed them (WM_DESTROY, children first), so what they hold is freed.
  std::set<HWND> left;
  {
    std::lock_guard<std::mutex> g(Proc().mutex);
    for (auto& [h, w] : Proc().windows)
      if (w.hmq == q->hmq && !w.destroying) left.insert(h);
  }
  for (HWND h : left) {
    reg::Window rec;
    if (reg::Get(h, rec, false) && !left.count(rec.parent)) WinDestroyWindow(h);
  }
  std::vector<HWND> dead;
  {
    std::lock_guard<std::mutex> g(Proc().mutex);
    for (auto it = Proc().windows.begin(); it != Proc().windows.end();) {
      if (it->second.hmq == q->hmq) {
        dead.push_back(it->first);
        it = Proc().windows.erase(it);
      } else {
        ++it;
      }
    }
    Proc().queues.erase(q->hmq);
  }
  for (HWND h : dead) reg::Kill(h);
  delete q->port;
  if (Thread().queue == q) Thread().queue = nullptr;
  delete q;
}

}  // namespace pmwin

using namespace pmwin;

void pmwinlayer::SetLastError(ERRORID error) { pmwin::SetError(error); }

HAB APIENTRY WinInitialize(ULONG) {
  reg::Open();
  ThreadState& t = Thread();
  if (!t.hab) {
    std::lock_guard<std::mutex> g(Proc().mutex);
    t.hab = Proc().nextHab++;
  }
  return t.hab;
}

BOOL APIENTRY WinTerminate(HAB hab) {
  ThreadState& t = Thread();
  if (!hab || hab != t.hab) {
    SetError(PMERR_INVALID_HAB);
    return FALSE;
  }
  if (t.queue) DestroyQueue(t.queue);
  {
    std::lock_guard<std::mutex> g(Proc().errorMutex);
    Proc().errors.erase(hab);
  }
  t.hab = 0;
  return TRUE;
}

HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG cmsg) {
  ThreadState& t = Thread();
  if (!t.hab || hab != t.hab) {
    SetError(PMERR_INVALID_HAB);
    return 0;
  }
  if (t.queue) {
    SetError(PMERR_MSG_QUEUE_ALREADY_EXISTS);
    return 0;
  }
  HMQ hmq = reg::NewQueue();
  auto* q = new Queue;
  q->hmq = hmq;
  q->hab = hab;
  q->tid = t.tid;
  q->size = cmsg > 0 ? std::min<uint32_t>(static_cast<uint32_t>(cmsg), kMaxQueueSize) : kDefaultQueueSize;
  q->port = Port::Create(QueuePath(hmq), q->size);
  if (!q->port) {
    delete q;
    SetError(PMERR_DOS_ERROR);
    return 0;
  }
  t.queue = q;
  std::lock_guard<std::mutex> g(Proc().mutex);
  Proc().queues[hmq] = q;
  return hmq;
}

BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq) {
  ThreadState& t = Thread();
  if (!t.queue || (hmq != t.queue->hmq && hmq != HMQ_CURRENT)) {
    SetError(PMERR_INVALID_HMQ);
    return FALSE;
  }
  DestroyQueue(t.queue);
  return TRUE;
}

ERRORID APIENTRY WinGetLastError(HAB hab) {
  std::lock_guard<std::mutex> g(Proc().errorMutex);
  auto it = Proc().errors.find(hab);
  if (it == Proc().errors.end()) return 0;
  ERRORID e = it->second;
  it->second = 0;
  return e;
}

BOOL APIENTRY WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last) {
  Queue* q = CallersQueue(hab);
  if (!q || !pqmsg) return FALSE;
  for (;;) {
    RunDeferredSends(*q);
    if (Take(*q, pqmsg, hwndFilter, first, last, true)) {
      if (pqmsg->msg != WM_QUIT && RaiseInputHooks(pqmsg, PM_REMOVE)) continue;
      return pqmsg->msg != WM_QUIT;
    }
    if (TakeIn(*q, true)) continue;
    if (RouteInput(*q)) continue;
    if (IdleMessage(*q, pqmsg, hwndFilter, first, last, true)) return TRUE;
    q->port->Wait(IdleWait(*q, hwndFilter, first, last));
  }
}

BOOL APIENTRY WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last, ULONG fl) {
  Queue* q = CallersQueue(hab);
  if (!q) return FALSE;
  RunDeferredSends(*q);
  TakeIn(*q, true);
  RunDeferredSends(*q);
  bool remove = (fl & PM_REMOVE) != 0;
  QMSG m;
  do {
    while (Take(*q, &m, hwndFilter, first, last, remove)) {
      if (m.msg != WM_QUIT && RaiseInputHooks(&m, remove ? PM_REMOVE : PM_NOREMOVE)) {
        if (!remove) Take(*q, nullptr, hwndFilter, first, last, true);  // swallowed all the same
        continue;
      }
      if (pqmsg) *pqmsg = m;
      return TRUE;
    }
  } while (RouteInput(*q));
  return IdleMessage(*q, pqmsg, hwndFilter, first, last, remove);
}

MRESULT APIENTRY WinDispatchMsg(HAB, PQMSG pqmsg) {
  if (!pqmsg || !pqmsg->hwnd) return nullptr;
  return CallWindowProc(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2, pmwinlayer::Delivery::kPosted);
}

BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return pmwin::PostMsg(hwnd, msg, mp1, mp2, true) ? TRUE : FALSE;
}

bool pmwin::PostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool trace) {
  reg::Window rec;
  // An ended process needs no check here: its port says so.
  bool known = reg::Get(hwnd, rec, false) && rec.pid != 0;
  BOOL ok = FALSE;
  bool gone = false;
  const char* refused = nullptr;
  if (known) {
    ThreadState& t = Thread();
    const MessageData* data = nullptr;
    if (t.queue && rec.hmq == t.queue->hmq) {
      ok = PostOwn(*t.queue, QMSG{rec.hwnd, msg, mp1, mp2, NowMs(), {0, 0}, 0});
    } else if (rec.pid != Pid() && (refused = CannotCarry(msg, mp1, mp2, true, &data)) != nullptr) {
      SetError(PMERR_INVALID_PARAMETER);
    } else {
      Frame f{};
      f.kind = kPost;
      f.hwnd = rec.hwnd;
      f.msg = msg;
      f.mp1 = reinterpret_cast<uintptr_t>(mp1);
      f.mp2 = reinterpret_cast<uintptr_t>(mp2);
      f.pid = Pid();
      f.tid = static_cast<uint32_t>(t.tid);
      Delivery d = Deliver(rec.hmq, f, nullptr, true);
      ok = d == Delivery::Ok;
      gone = d == Delivery::Gone;
    }
  }
  if (!known || gone) SetError(PMERR_INVALID_HWND);
  if (trace && (!known || rec.pid != Pid()) && os2layer::TraceOn())
    os2layer::Trace("WinPostMsg", MsgFields(hwnd, msg, mp1, mp2) + " " + os2layer::TraceNum("ok", ok) + Refused(refused));
  return ok;
}

MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  reg::Window rec;
  bool known = reg::Get(hwnd, rec, false) && rec.pid != 0;
  ThreadState& t = Thread();
  bool local = known && t.queue && rec.hmq == t.queue->hmq;
  if (known) RaiseSendHooks(rec.hwnd, msg, mp1, mp2, !local);
  if (local) return CallWindowProc(rec.hwnd, msg, mp1, mp2);
  bool ok = false;
  uint64_t result = 0;
  const char* refused = nullptr;
  const MessageData* md = nullptr;
  if (known && rec.pid != Pid()) refused = CannotCarry(msg, mp1, mp2, false, &md);
  std::string data;
  void* ptr = md ? (md->param == 1 ? mp1 : mp2) : nullptr;
  if (md) {
    size_t bytes = md->sizeOf ? md->sizeOf(ptr) : md->bytes;
    if (bytes > Port::MaxData())
      refused = "data too large";
    else
      data.assign(static_cast<const char*>(ptr), bytes);
  }
  if (refused) {
    SetError(PMERR_INVALID_PARAMETER);
  } else if (known && (t.queue || EnsureReplyPort(t))) {
    Frame f{};
    f.kind = kSend;
    f.hwnd = rec.hwnd;
    f.msg = msg;
    f.replyQueue = t.queue ? t.queue->hmq : 0;
    f.mp1 = reinterpret_cast<uintptr_t>(mp1);
    f.mp2 = reinterpret_cast<uintptr_t>(mp2);
    f.id = nextSendId++;
    f.pid = Pid();
    f.tid = static_cast<uint32_t>(t.tid);
    if (Deliver(rec.hmq, f, md ? &data : nullptr, false) == Delivery::Ok) {
      auto r = WaitForReply(f.id, rec.hwnd);
      ok = r.has_value();
      if (ok) {
        result = r->result;
        if (md && md->inOut) std::memcpy(ptr, r->data.data(), std::min(r->data.size(), data.size()));
      }
    }
    if (!ok) SetError(PMERR_INVALID_HWND);
  } else {
    SetError(PMERR_INVALID_HWND);
  }
  if ((!known || rec.pid != Pid()) && os2layer::TraceOn())
    os2layer::Trace("WinSendMsg", MsgFields(hwnd, msg, mp1, mp2) + " " + HexField("result", result) + " " +
                                      os2layer::TraceNum("ok", ok) + Refused(refused));
  return reinterpret_cast<MRESULT>(static_cast<uintptr_t>(result));
}

BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ThreadState& t = Thread();
  if (hmq == HMQ_CURRENT && t.queue) hmq = t.queue->hmq;
  if (t.queue && hmq == t.queue->hmq) return PostOwn(*t.queue, QMSG{0, msg, mp1, mp2, NowMs(), {0, 0}, 0}) ? TRUE : FALSE;
  bool local;
  {
    std::lock_guard<std::mutex> g(Proc().mutex);
    local = Proc().queues.count(hmq) != 0;
  }
  BOOL ok = FALSE;
  bool gone = hmq < kFirstQueue;
  const MessageData* md = nullptr;
  const char* refused = local ? nullptr : CannotCarry(msg, mp1, mp2, true, &md);
  if (refused) {
    SetError(PMERR_INVALID_PARAMETER);
  } else if (!gone) {
    Frame f{};
    f.kind = kPost;
    f.msg = msg;
    f.mp1 = reinterpret_cast<uintptr_t>(mp1);
    f.mp2 = reinterpret_cast<uintptr_t>(mp2);
    f.pid = Pid();
    f.tid = static_cast<uint32_t>(t.tid);
    Delivery d = Deliver(hmq, f, nullptr, true);
    ok = d == Delivery::Ok;
    gone = d == Delivery::Gone;
  }
  if (gone) SetError(PMERR_INVALID_HMQ);
  if (!local && os2layer::TraceOn())
    os2layer::Trace("WinPostQueueMsg", HexField("hmq", hmq) + " " + HexField("msg", msg) + " " +
                                           HexField("mp1", reinterpret_cast<uintptr_t>(mp1)) + " " +
                                           HexField("mp2", reinterpret_cast<uintptr_t>(mp2)) + " " +
                                           os2layer::TraceNum("ok", ok) + Refused(refused));
  return ok;
}
