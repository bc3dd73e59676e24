// The port of a message queue: two rings in a shared file, a robust lock for
// writers, a futex bell for the one reader, and the owner's life mutex.
#include "QueuePort.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>

#include "os2layer.h"

namespace pmwin {

namespace {

constexpr char kMagic[8] = "pmport1";
// Sends and answers waiting at once; a send with bytes takes more slots.
constexpr uint32_t kControlSlots = 512;
constexpr uint32_t kMaxDataSlots = 128;
// Longest time a writer waits for the lock of a port (its holder is inside
// a few stores, unless it was stopped right there).
constexpr long kLockWaitNs = 2'000'000;
// How long a reader watches its rings before it sleeps.
constexpr long kSpinNs = 30'000;

pid_t ThisTid() { return static_cast<pid_t>(os2layer::ThreadId()); }

long Futex(std::atomic<uint32_t>* word, int op, uint32_t val, const timespec* timeout) {
  // Not FUTEX_PRIVATE: the word lives in memory shared between processes.
  return ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), op, val, timeout, nullptr, 0);
}

void InitRobust(pthread_mutex_t* m) {
  pthread_mutexattr_t a;
  pthread_mutexattr_init(&a);
  pthread_mutexattr_setpshared(&a, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&a, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(m, &a);
  pthread_mutexattr_destroy(&a);
}

uint32_t SlotsFor(size_t len) { return static_cast<uint32_t>((len + sizeof(Frame) - 1) / sizeof(Frame)); }

}  // namespace

struct PortShared {
  char magic[8];
  uint32_t postCapacity;
  uint32_t controlCapacity;
  uint32_t pid;
  uint32_t tid;
  pthread_mutex_t life;  // held by the owning thread while the port lives
  pthread_mutex_t lock;  // writers
  // Written by the reader.
  alignas(64) std::atomic<uint32_t> postHead;
  std::atomic<uint32_t> controlHead;
  std::atomic<uint32_t> held;
  // Written by writers under the lock.
  alignas(64) std::atomic<uint32_t> postTail;
  std::atomic<uint32_t> controlTail;
  // The bell: bumped by every write; the reader sleeps on it.
  alignas(64) std::atomic<uint32_t> bell;
  std::atomic<uint32_t> sleeping;
  std::atomic<uint32_t> closed;
  alignas(64) char end[1];

  Frame* PostSlots() { return reinterpret_cast<Frame*>(reinterpret_cast<char*>(this) + offsetof(PortShared, end)); }
  Frame* ControlSlots() { return PostSlots() + postCapacity; }
};
static_assert(std::atomic<uint32_t>::is_always_lock_free, "the rings need lock-free words");

size_t Port::MaxData() { return kMaxDataSlots * sizeof(Frame); }

Port* Port::Create(const std::string& path, uint32_t postCapacity) {
  size_t size = offsetof(PortShared, end) + (size_t{postCapacity} + kControlSlots) * sizeof(Frame);
  // Made whole under a temporary name, then renamed into place, so a writer
  // never maps a port that is not ready (or that its owner does not hold yet).
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".new-%d", static_cast<int>(ThisTid()));
  std::string tmp = path + suffix;
  int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return nullptr;
  }
  void* mem = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (mem == MAP_FAILED) {
    ::unlink(tmp.c_str());
    return nullptr;
  }
  auto* h = static_cast<PortShared*>(mem);
  h->postCapacity = postCapacity;
  h->controlCapacity = kControlSlots;
  h->pid = os2layer::ProcessId();
  h->tid = static_cast<uint32_t>(ThisTid());
  InitRobust(&h->life);
  InitRobust(&h->lock);
  pthread_mutex_lock(&h->life);
  std::memcpy(h->magic, kMagic, sizeof kMagic);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    pthread_mutex_unlock(&h->life);
    ::munmap(mem, size);
    ::unlink(tmp.c_str());
    return nullptr;
  }
  auto* p = new Port;
  p->h_ = h;
  p->size_ = size;
  p->owner_ = true;
  p->path_ = path;
  return p;
}

Port* Port::Open(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(offsetof(PortShared, end))) {
    ::close(fd);
    return nullptr;
  }
  size_t size = static_cast<size_t>(st.st_size);
  void* mem = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (mem == MAP_FAILED) return nullptr;
  auto* h = static_cast<PortShared*>(mem);
  size_t want = offsetof(PortShared, end) + (size_t{h->postCapacity} + h->controlCapacity) * sizeof(Frame);
  if (std::memcmp(h->magic, kMagic, sizeof kMagic) != 0 || want != size || h->controlCapacity == 0) {
    ::munmap(mem, size);
    return nullptr;
  }
  auto* p = new Port;
  p->h_ = h;
  p->size_ = size;
  return p;
}

Port::~Port() {
  if (owner_) {
    h_->closed.store(1, std::memory_order_seq_cst);
    ::unlink(path_.c_str());
    pthread_mutex_unlock(&h_->life);
  }
  ::munmap(h_, size_);
}

bool Port::OwnerAlive() {
  if (h_->closed.load(std::memory_order_acquire)) return false;
  if (owner_) return true;
  int rc = pthread_mutex_trylock(&h_->life);
  if (rc == EBUSY || rc == EDEADLK) return true;
  if (rc == EOWNERDEAD) pthread_mutex_consistent(&h_->life);
  if (rc == 0 || rc == EOWNERDEAD) {
    // Nobody holds the life mutex: the owner closed the port or ended.
    h_->closed.store(1, std::memory_order_release);
    pthread_mutex_unlock(&h_->life);
    return false;
  }
  return true;
}

Port::Put Port::Write(const Frame& frame, const void* data, size_t len) {
  if (!OwnerAlive()) return Put::Gone;
  if (len > MaxData()) return Put::Full;
  Frame f = frame;
  f.slots = static_cast<uint16_t>(SlotsFor(len));
  const bool post = f.kind == kPost;
  const uint32_t need = 1u + f.slots;
  int rc = pthread_mutex_trylock(&h_->lock);
  if (rc == EBUSY) {
    timespec until{};
    ::clock_gettime(CLOCK_REALTIME, &until);
    until.tv_nsec += kLockWaitNs;
    if (until.tv_nsec >= 1'000'000'000) {
      until.tv_sec += 1;
      until.tv_nsec -= 1'000'000'000;
    }
    rc = pthread_mutex_timedlock(&h_->lock, &until);
  }
  // A writer that died inside the lock never moved the tail: its half-written
  // slots are not part of the ring.
  if (rc == EOWNERDEAD) {
    pthread_mutex_consistent(&h_->lock);
    rc = 0;
  }
  if (rc != 0) return Put::Full;
  std::atomic<uint32_t>& tail = post ? h_->postTail : h_->controlTail;
  std::atomic<uint32_t>& head = post ? h_->postHead : h_->controlHead;
  const uint32_t cap = post ? h_->postCapacity : h_->controlCapacity;
  Frame* slots = post ? h_->PostSlots() : h_->ControlSlots();
  uint32_t t = tail.load(std::memory_order_relaxed);
  uint32_t used = t - head.load(std::memory_order_acquire);
  if (post) used += h_->held.load(std::memory_order_acquire);
  if (cap == 0 || used + need > cap) {
    pthread_mutex_unlock(&h_->lock);
    return Put::Full;
  }
  slots[t % cap] = f;
  const char* bytes = static_cast<const char*>(data);
  for (uint32_t i = 0; i < f.slots; ++i) {
    Frame chunk{};
    size_t off = size_t{i} * sizeof(Frame);
    std::memcpy(&chunk, bytes + off, std::min(sizeof(Frame), len - off));
    slots[(t + 1 + i) % cap] = chunk;
  }
  tail.store(t + need, std::memory_order_seq_cst);
  pthread_mutex_unlock(&h_->lock);
  h_->bell.fetch_add(1, std::memory_order_seq_cst);
  if (h_->sleeping.load(std::memory_order_seq_cst)) Futex(&h_->bell, FUTEX_WAKE, 1, nullptr);
  return Put::Ok;
}

bool Port::Read(bool control, Frame& f, std::string* data) {
  std::atomic<uint32_t>& tail = control ? h_->controlTail : h_->postTail;
  std::atomic<uint32_t>& head = control ? h_->controlHead : h_->postHead;
  const uint32_t cap = control ? h_->controlCapacity : h_->postCapacity;
  Frame* slots = control ? h_->ControlSlots() : h_->PostSlots();
  uint32_t hd = head.load(std::memory_order_relaxed);
  uint32_t t = tail.load(std::memory_order_acquire);
  if (hd == t || cap == 0) return false;
  f = slots[hd % cap];
  uint32_t n = f.slots;
  if (n > t - hd - 1) n = t - hd - 1;  // never past what was written
  if (data) {
    data->resize(size_t{n} * sizeof(Frame));
    for (uint32_t i = 0; i < n; ++i)
      std::memcpy(&(*data)[size_t{i} * sizeof(Frame)], &slots[(hd + 1 + i) % cap], sizeof(Frame));
  }
  // A post taken in counts as held until the owner takes it out of its list;
  // raising that count first never shows the writers more room than there is.
  if (!control) h_->held.fetch_add(1, std::memory_order_seq_cst);
  head.store(hd + 1 + n, std::memory_order_release);
  return true;
}

bool Port::ReadControl(Frame& f, std::string* data) { return Read(true, f, data); }
bool Port::ReadPost(Frame& f, std::string* data) { return Read(false, f, data); }

bool Port::Empty() const {
  return h_->controlTail.load(std::memory_order_seq_cst) == h_->controlHead.load(std::memory_order_relaxed) &&
         h_->postTail.load(std::memory_order_seq_cst) == h_->postHead.load(std::memory_order_relaxed);
}

void Port::SetHeld(uint32_t n) { h_->held.store(n, std::memory_order_seq_cst); }

uint32_t Port::Capacity() const { return h_->postCapacity; }

void Port::Wait(int timeoutMs) {
  // A frame often follows within microseconds (the answer to what this
  // thread just wrote): watching the rings that long saves two wake-ups.
  if (timeoutMs != 0) {
    timespec start{}, now{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (int i = 1;; ++i) {
      if (!Empty()) return;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
      if (i % 64 == 0) {
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        long spent = (now.tv_sec - start.tv_sec) * 1'000'000'000L + (now.tv_nsec - start.tv_nsec);
        if (spent > kSpinNs) break;
        // On a busy machine the writer may be waiting for this very CPU.
        if (spent > kSpinNs / 4) ::sched_yield();
      }
    }
  }
  uint32_t b = h_->bell.load(std::memory_order_seq_cst);
  h_->sleeping.store(1, std::memory_order_seq_cst);
  if (Empty()) {
    timespec ts{timeoutMs / 1000, (timeoutMs % 1000) * 1'000'000L};
    Futex(&h_->bell, FUTEX_WAIT, b, timeoutMs < 0 ? nullptr : &ts);
  }
  h_->sleeping.store(0, std::memory_order_seq_cst);
}

}  // namespace pmwin
