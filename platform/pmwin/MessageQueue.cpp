// Anchor blocks, message queues and the messages between them. Every queue
// has a datagram socket under run/; the queue's own thread reads it (no
// receiving thread), so a post costs one datagram and one wake-up. Posts
// from the queue's own thread go straight into its in-process list.
#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>

#include "PmWinInternal.h"
#include "os2layer.h"

namespace pmwin {

namespace {

thread_local ThreadState* tls = nullptr;

void ReleaseThread(void* p) {
  auto* t = static_cast<ThreadState*>(p);
  tls = t;
  if (t->queue) DestroyQueue(t->queue);
  for (auto& [key, fd] : t->peers) ::close(fd);
  if (t->replyFd >= 0) {
    ::close(t->replyFd);
    ::unlink(t->replyPath.c_str());
  }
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

bool FillAddr(sockaddr_un& a, const std::string& path) {
  std::memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  if (path.size() >= sizeof a.sun_path) return false;
  std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
  return true;
}

int BindSocket(const std::string& path) {
  sockaddr_un a;
  if (!FillAddr(a, path)) {
    std::fprintf(stderr, "pmwin: socket path too long: %s\n", path.c_str());
    return -1;
  }
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  ::unlink(path.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Where frames go: a queue's socket (key = the HMQ) or the reply socket of a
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

// A connected, non-blocking socket to another queue, kept per thread.
int PeerFd(uint64_t key) {
  ThreadState& t = Thread();
  auto it = t.peers.find(key);
  if (it != t.peers.end()) return it->second;
  sockaddr_un a;
  if (!FillAddr(a, TargetPath(key))) return -1;
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  t.peers[key] = fd;
  return fd;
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

bool SendFrame(uint64_t key, const Frame& f);

// Runs a send from another thread on this (the window's) thread and answers it.
void DeliverSend(Queue& q, const Frame& f) {
  MRESULT r = nullptr;
  HMQ hmq = 0;
  if (LocalProc(f.hwnd, &hmq) && hmq == q.hmq) {
    QMSG m = ToQmsg(f);
    r = CallWindowProc(f.hwnd, f.msg, m.mp1, m.mp2);
  }
  Frame rep{};
  rep.kind = kReply;
  rep.hwnd = f.hwnd;
  rep.msg = f.msg;
  rep.mp1 = reinterpret_cast<uintptr_t>(r);
  rep.id = f.id;
  rep.pid = Pid();
  rep.tid = static_cast<uint32_t>(CurrentTid());
  SendFrame(f.replyQueue ? f.replyQueue : ReplyKey(f.pid, f.tid), rep);
}

void HandleFrame(Queue& q, const Frame& f, bool dispatchSends) {
  switch (f.kind) {
    case kPost:
      q.posted.push_back(ToQmsg(f));
      break;
    case kSend:
      if (dispatchSends)
        DeliverSend(q, f);
      else
        q.sends.push_back(f);
      break;
    case kReply:
      Thread().replies[f.id] = f.mp1;
      break;
    default:
      break;
  }
}

bool ReadFrame(int fd, Frame& f, int flags) {
  for (;;) {
    ssize_t n = ::recv(fd, &f, sizeof f, flags);
    if (n == static_cast<ssize_t>(sizeof f)) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n >= 0) continue;  // a stray datagram of the wrong size is dropped
    return false;
  }
}

// Moves what has arrived on the queue's socket into the queue.
void DrainSocket(Queue& q, bool dispatchSends) {
  Frame f;
  while (ReadFrame(q.fd, f, MSG_DONTWAIT)) HandleFrame(q, f, dispatchSends);
}

void RunDeferredSends(Queue& q) {
  while (!q.sends.empty()) {
    Frame f = q.sends.front();
    q.sends.pop_front();
    DeliverSend(q, f);
  }
}

// A full receiver: wait for room, meanwhile taking in what arrives for our own
// queue (without running sends), so that two threads posting to each other
// never wait on each other.
void WaitForRoom(int fd) {
  Queue* q = Thread().queue;
  pollfd p[2] = {{fd, POLLOUT, 0}, {q ? q->fd : -1, POLLIN, 0}};
  if (::poll(p, q ? 2 : 1, 100) > 0 && q && (p[1].revents & POLLIN)) DrainSocket(*q, false);
}

bool SendFrame(uint64_t key, const Frame& f) {
  int fd = PeerFd(key);
  if (fd < 0) return false;
  for (;;) {
    ssize_t n = ::send(fd, &f, sizeof f, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n == static_cast<ssize_t>(sizeof f)) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      WaitForRoom(fd);
      continue;
    }
    break;
  }
  // The receiving queue is gone (destroyed, or its process ended).
  ::close(fd);
  Thread().peers.erase(key);
  return false;
}

// Waits for the answer to a send, running the sends that reach this thread
// meanwhile; gives up when the target window is gone.
std::optional<uint64_t> WaitForReply(uint64_t id, HWND target) {
  ThreadState& t = Thread();
  for (;;) {
    if (t.queue) RunDeferredSends(*t.queue);
    auto it = t.replies.find(id);
    if (it != t.replies.end()) {
      uint64_t v = it->second;
      t.replies.erase(it);
      return v;
    }
    int fd = t.queue ? t.queue->fd : t.replyFd;
    pollfd p{fd, POLLIN, 0};
    int n = ::poll(&p, 1, 100);
    if (n > 0) {
      Frame f;
      while (ReadFrame(fd, f, MSG_DONTWAIT)) {
        if (t.queue)
          HandleFrame(*t.queue, f, true);
        else if (f.kind == kReply)
          t.replies[f.id] = f.mp1;
      }
    } else if (n == 0) {
      if (!reg::IsLive(target)) return std::nullopt;
    }
  }
}

bool EnsureReplySocket(ThreadState& t) {
  if (t.replyFd >= 0) return true;
  t.replyPath = ReplyPath(Pid(), static_cast<uint32_t>(t.tid));
  t.replyFd = BindSocket(t.replyPath);
  return t.replyFd >= 0;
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
    if (remove) q.posted.erase(it);
    return true;
  }
  return false;
}

Queue* CallersQueue(HAB hab) {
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

pid_t CurrentTid() {
  thread_local const pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
  return tid;
}

uint32_t Pid() { return static_cast<uint32_t>(::getpid()); }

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
  ::close(q->fd);
  ::unlink(q->path.c_str());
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

HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG) {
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
  q->path = QueuePath(hmq);
  q->fd = BindSocket(q->path);
  if (q->fd < 0) {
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
    if (IdleMessage(*q, pqmsg, hwndFilter, first, last, true)) return TRUE;
    Frame f;
    if (!ReadFrame(q->fd, f, 0)) {
      SetError(PMERR_DOS_ERROR);
      return FALSE;
    }
    HandleFrame(*q, f, true);
  }
}

BOOL APIENTRY WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last, ULONG fl) {
  Queue* q = CallersQueue(hab);
  if (!q) return FALSE;
  RunDeferredSends(*q);
  DrainSocket(*q, true);
  RunDeferredSends(*q);
  bool remove = (fl & PM_REMOVE) != 0;
  QMSG m;
  while (Take(*q, &m, hwndFilter, first, last, remove)) {
    if (m.msg != WM_QUIT && RaiseInputHooks(&m, remove ? PM_REMOVE : PM_NOREMOVE)) {
      if (!remove) Take(*q, nullptr, hwndFilter, first, last, true);  // swallowed all the same
      continue;
    }
    if (pqmsg) *pqmsg = m;
    return TRUE;
  }
  return IdleMessage(*q, pqmsg, hwndFilter, first, last, remove);
}

MRESULT APIENTRY WinDispatchMsg(HAB, PQMSG pqmsg) {
  if (!pqmsg || !pqmsg->hwnd) return nullptr;
  return CallWindowProc(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return pmwin::PostMsg(hwnd, msg, mp1, mp2, true) ? TRUE : FALSE;
}

bool pmwin::PostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool trace) {
  reg::Window rec;
  // An ended process needs no check here: its socket refuses the frame.
  bool known = reg::Get(hwnd, rec, false) && rec.pid != 0;
  BOOL ok = FALSE;
  if (known) {
    ThreadState& t = Thread();
    if (t.queue && rec.hmq == t.queue->hmq) {
      QMSG m{rec.hwnd, msg, mp1, mp2, NowMs(), {0, 0}, 0};
      t.queue->posted.push_back(m);
      ok = TRUE;
    } else {
      Frame f{};
      f.kind = kPost;
      f.hwnd = rec.hwnd;
      f.msg = msg;
      f.mp1 = reinterpret_cast<uintptr_t>(mp1);
      f.mp2 = reinterpret_cast<uintptr_t>(mp2);
      f.pid = Pid();
      f.tid = static_cast<uint32_t>(t.tid);
      ok = SendFrame(rec.hmq, f) ? TRUE : FALSE;
    }
  }
  if (!ok) SetError(PMERR_INVALID_HWND);
  if (trace && (!known || rec.pid != Pid()) && os2layer::TraceOn())
    os2layer::Trace("WinPostMsg", MsgFields(hwnd, msg, mp1, mp2) + " " + os2layer::TraceNum("ok", ok));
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
  if (known && (t.queue || EnsureReplySocket(t))) {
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
    if (SendFrame(rec.hmq, f)) {
      auto r = WaitForReply(f.id, rec.hwnd);
      ok = r.has_value();
      result = r.value_or(0);
    }
  }
  if (!ok) SetError(PMERR_INVALID_HWND);
  if ((!known || rec.pid != Pid()) && os2layer::TraceOn())
    os2layer::Trace("WinSendMsg", MsgFields(hwnd, msg, mp1, mp2) + " " + HexField("result", result) +
                                      " " + os2layer::TraceNum("ok", ok));
  return reinterpret_cast<MRESULT>(static_cast<uintptr_t>(result));
}

BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ThreadState& t = Thread();
  if (hmq == HMQ_CURRENT && t.queue) hmq = t.queue->hmq;
  if (t.queue && hmq == t.queue->hmq) {
    t.queue->posted.push_back(QMSG{0, msg, mp1, mp2, NowMs(), {0, 0}, 0});
    return TRUE;
  }
  bool local;
  {
    std::lock_guard<std::mutex> g(Proc().mutex);
    local = Proc().queues.count(hmq) != 0;
  }
  BOOL ok = FALSE;
  if (hmq >= kFirstQueue) {
    Frame f{};
    f.kind = kPost;
    f.msg = msg;
    f.mp1 = reinterpret_cast<uintptr_t>(mp1);
    f.mp2 = reinterpret_cast<uintptr_t>(mp2);
    f.pid = Pid();
    f.tid = static_cast<uint32_t>(t.tid);
    ok = SendFrame(hmq, f) ? TRUE : FALSE;
  }
  if (!ok) SetError(PMERR_INVALID_HMQ);
  if (!local && os2layer::TraceOn())
    os2layer::Trace("WinPostQueueMsg", HexField("hmq", hmq) + " " + HexField("msg", msg) + " " +
                                           HexField("mp1", reinterpret_cast<uintptr_t>(mp1)) + " " +
                                           HexField("mp2", reinterpret_cast<uintptr_t>(mp2)) + " " +
                                           os2layer::TraceNum("ok", ok));
  return ok;
}
