// The system-wide window registry: one mapped file under run/ with a robust
// process-shared mutex, and the per-process liveness locks that tell whether
// the process owning a window has ended.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PmWinInternal.h"
#include "os2layer.h"

namespace pmwin {

namespace {

constexpr char kMagic[16] = "pmwin registry1";

[[noreturn]] void Fatal(const char* what) {
  std::fprintf(stderr, "pmwin: %s: %s\n", what, std::strerror(errno));
  std::abort();
}

// The liveness file: each process holds a write lock on the byte at its pid
// for as long as it lives (open file description locks, released by the
// kernel when the process ends, also when it crashes).
int LiveFd() {
  static const int fd = [] {
    std::string path = os2layer::RunDir() + "/pmwin.live";
    int f = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (f < 0) Fatal("cannot open the liveness file");
    struct flock fl{};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = ::getpid();
    fl.l_len = 1;
    if (::fcntl(f, F_OFD_SETLK, &fl) != 0) Fatal("cannot take the liveness lock");
    return f;
  }();
  return fd;
}

RegistryFile* MapRegistry() {
  std::string path = os2layer::RunDir() + "/pmwin.registry";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) Fatal("cannot open the window registry");
  // The first process initialises the file under an exclusive file lock.
  if (::flock(fd, LOCK_EX) != 0) Fatal("cannot lock the window registry");
  struct stat st{};
  if (::fstat(fd, &st) != 0) Fatal("cannot stat the window registry");
  bool fresh = st.st_size < static_cast<off_t>(sizeof(RegistryFile));
  if (fresh && ::ftruncate(fd, sizeof(RegistryFile)) != 0) Fatal("cannot size the window registry");
  void* p = ::mmap(nullptr, sizeof(RegistryFile), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) Fatal("cannot map the window registry");
  auto* r = static_cast<RegistryFile*>(p);
  if (fresh || std::memcmp(r->magic, kMagic, sizeof kMagic) != 0) {
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_setpshared(&a, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&a, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&r->mutex, &a);
    pthread_mutexattr_destroy(&a);
    r->nextHandle = kFirstHandle;
    r->nextQueue = kFirstQueue;
    r->focus = 0;
    // The desktop and object windows take the first two handles.
    auto place = [r](const char* cls) {
      uint32_t h = r->nextHandle++;
      WindowRecord& w = r->rec[h % kSlots];
      std::memset(&w, 0, sizeof w);
      w.hwnd = h;
      w.alive = 1;
      std::snprintf(w.cls, sizeof w.cls, "%s", cls);
      return h;
    };
    r->desktop = place("#32766");
    r->object = place("#32767");
    std::memcpy(r->magic, kMagic, sizeof kMagic);
  }
  ::flock(fd, LOCK_UN);
  ::close(fd);
  return r;
}

}  // namespace

RegistryFile& Reg() {
  static RegistryFile* r = [] {
    LiveFd();
    return MapRegistry();
  }();
  return *r;
}

RegLock::RegLock() {
  int rc = pthread_mutex_lock(&Reg().mutex);
  if (rc == EOWNERDEAD) {
    // Every update under the lock is a few stores; the records stay usable.
    pthread_mutex_consistent(&Reg().mutex);
  } else if (rc != 0) {
    errno = rc;
    Fatal("cannot lock the window registry");
  }
}

RegLock::~RegLock() { pthread_mutex_unlock(&Reg().mutex); }

bool ProcessAlive(uint32_t pid) {
  if (pid == 0 || pid == Pid()) return true;
  struct flock fl{};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = pid;
  fl.l_len = 1;
  if (::fcntl(LiveFd(), F_OFD_GETLK, &fl) != 0) return true;
  return fl.l_type != F_UNLCK;
}

HWND RealHandle(HWND hwnd) {
  if (hwnd == HWND_DESKTOP) return Reg().desktop;
  if (hwnd == HWND_OBJECT) return Reg().object;
  return hwnd;
}

WindowRecord* LiveRecord(HWND hwnd) {
  hwnd = RealHandle(hwnd);
  if (hwnd < kFirstHandle) return nullptr;
  WindowRecord* r = &Reg().rec[hwnd % kSlots];
  if (r->hwnd != hwnd || !r->alive) return nullptr;
  if (!ProcessAlive(r->pid)) {
    r->alive = 0;
    return nullptr;
  }
  return r;
}

WindowRecord* NewRecord() {
  RegistryFile& g = Reg();
  // A handle's slot is its number modulo the table size; handles whose slot
  // is still taken are skipped, so handles are never reused.
  for (int tries = 0; tries < kSlots; ++tries) {
    uint32_t h = g.nextHandle++;
    if (g.nextHandle < kFirstHandle) return nullptr;  // the handle space is spent
    WindowRecord* r = &g.rec[h % kSlots];
    if (r->alive && (r->pid == 0 || ProcessAlive(r->pid))) continue;
    std::memset(r, 0, sizeof *r);
    g.text[r - g.rec][0] = '\0';
    r->hwnd = h;
    return r;
  }
  return nullptr;
}

std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> out;
  for (auto& r : Reg().rec)
    if (r.alive && r.parent == parent && r.hwnd != parent && ProcessAlive(r.pid)) out.push_back(r.hwnd);
  std::sort(out.begin(), out.end());
  return out;
}

bool Snapshot(HWND hwnd, WindowRecord& out, bool checkProcess) {
  RegLock lock;
  if (!checkProcess) {
    hwnd = RealHandle(hwnd);
    WindowRecord* r = &Reg().rec[hwnd % kSlots];
    if (hwnd < kFirstHandle || r->hwnd != hwnd || !r->alive) return false;
    out = *r;
    return true;
  }
  WindowRecord* r = LiveRecord(hwnd);
  if (!r) return false;
  out = *r;
  return true;
}

}  // namespace pmwin
