// Mutex semaphores: named ("\SEM32\name", shared by every process of the
// running system) and unnamed (this process only).
//
// A named mutex is an object file of run/sem/ (see namedobjects.h) whose
// bytes hold a process-shared, robust, recursive pthread mutex; every process
// that opened it maps that page. Ownership is per thread and recursive. When
// the owning thread or its process dies, the next request gets
// ERROR_SEM_OWNER_DIED and owns the mutex (made consistent again): the callers
// of this system ignore the code of a request, so the mutex simply passes on.
// The mutex is discarded with its file when its last user closes it or dies.
//
// A process has one handle per mutex: opening a name it has open already
// returns the same handle and counts the open; each open is closed once.
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "doscalls.h"
#include "namedobjects.h"
#include "os2layer.h"

using namespace os2layer::named;

namespace {

constexpr size_t kMutexBytes = 4096;

const std::string& SemDir() {
  static const std::string& dir = *new std::string(ObjectDir("sem"));  // in use until the end
  return dir;
}

pid_t ThisThread() { return static_cast<pid_t>(os2layer::ThreadId()); }

// One mutex as this process has it. Kept alive by every request in progress,
// so a close by another thread never unmaps a mutex someone waits on.
struct Mutex {
  std::string canon;  // empty for an unnamed mutex
  std::string file;
  int fd = -1;
  pthread_mutex_t* m = nullptr;
  int opens = 1;
  // Which thread of this process owns it, and how often (changed only by
  // the owning thread): a thread may not close a mutex a thread here owns.
  std::atomic<pid_t> owner{0};
  int count = 0;

  ~Mutex() {
    if (m) ::munmap(m, kMutexBytes);
    if (fd >= 0) DropHold(fd, file);
  }
};

std::mutex g_lock;
// Never destroyed: handles still open at exit are given up by the process
// end itself (and their files by the next lookup).
std::map<HMTX, std::shared_ptr<Mutex>>& Handles() {
  static auto* handles = new std::map<HMTX, std::shared_ptr<Mutex>>;
  return *handles;
}
HMTX g_nextHandle = 1;

APIRET InitMutex(pthread_mutex_t* m) {
  return InitSharedMutex(m, true) == 0 ? NO_ERROR : ERROR_NOT_ENOUGH_MEMORY;
}

pthread_mutex_t* MapMutex(int fd) {
  void* p = fd >= 0 ? ::mmap(nullptr, kMutexBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd,
                             static_cast<off_t>(kHeaderBytes))
                    : ::mmap(nullptr, kMutexBytes, PROT_READ | PROT_WRITE,
                             MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<pthread_mutex_t*>(p);
}

HMTX AddHandle(std::shared_ptr<Mutex> mx) {
  HMTX h = g_nextHandle++;
  Handles()[h] = std::move(mx);
  return h;
}

std::shared_ptr<Mutex> FindHandle(HMTX h) {
  std::lock_guard<std::mutex> lock(g_lock);
  auto it = Handles().find(h);
  return it == Handles().end() ? nullptr : it->second;
}

HMTX FindName(const std::string& canon) {
  for (auto& [h, mx] : Handles()) {
    if (mx->canon == canon) return h;
  }
  return 0;
}

}  // namespace

int os2layer::named::InitSharedMutex(pthread_mutex_t* m, bool recursive) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  if (recursive) pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  int rc = pthread_mutex_init(m, &attr);
  pthread_mutexattr_destroy(&attr);
  return rc;
}

OS2_API APIRET APIENTRY DosCreateMutexSem(PCSZ pszName, PHMTX phmtx, ULONG flAttr, BOOL32 fState) {
  if (!phmtx || (flAttr & ~DC_SEM_SHARED) != 0) return ERROR_INVALID_PARAMETER;
  auto mx = std::make_shared<Mutex>();
  std::lock_guard<std::mutex> lock(g_lock);
  if (pszName) {
    if (APIRET rc = CanonicalName(pszName, "\\SEM32\\", mx->canon)) return rc;
    mx->file = ObjectFile(SemDir(), mx->canon);
    DirLock dirLock(SemDir());
    APIRET rc = NO_ERROR;
    bool exists = false;
    mx->fd = CreateObject(mx->file, mx->canon, kMutexBytes, [&](int fd, ObjectHeader&) {
      mx->m = MapMutex(fd);
      return mx->m ? InitMutex(mx->m) : ERROR_NOT_ENOUGH_MEMORY;
    }, &rc, &exists, true);
    if (exists) return ERROR_DUPLICATE_NAME;
    if (mx->fd < 0) return rc;
  } else {
    mx->m = MapMutex(-1);
    if (!mx->m) return ERROR_NOT_ENOUGH_MEMORY;
    if (APIRET rc = InitMutex(mx->m)) return rc;
  }
  if (fState) {
    pthread_mutex_lock(mx->m);
    mx->owner = ThisThread();
    mx->count = 1;
  }
  *phmtx = AddHandle(std::move(mx));
  return NO_ERROR;
}

OS2_API APIRET APIENTRY DosOpenMutexSem(PCSZ pszName, PHMTX phmtx) {
  if (!phmtx) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(g_lock);
  if (!pszName) {  // by handle: one more open of a mutex this process has
    auto it = Handles().find(*phmtx);
    if (it == Handles().end()) return ERROR_INVALID_HANDLE;
    ++it->second->opens;
    return NO_ERROR;
  }
  std::string canon;
  if (APIRET rc = CanonicalName(pszName, "\\SEM32\\", canon)) return rc;
  if (HMTX h = FindName(canon)) {
    ++Handles()[h]->opens;
    *phmtx = h;
    return NO_ERROR;
  }
  auto mx = std::make_shared<Mutex>();
  mx->canon = canon;
  mx->file = ObjectFile(SemDir(), canon);
  DirLock dirLock(SemDir());
  mx->fd = OpenLive(mx->file, canon, nullptr);
  if (mx->fd < 0) return ERROR_SEM_NOT_FOUND;
  mx->m = MapMutex(mx->fd);
  if (!mx->m) {
    ::close(mx->fd);  // not the last user: a live mutex has another
    mx->fd = -1;
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  *phmtx = AddHandle(std::move(mx));
  return NO_ERROR;
}

OS2_API APIRET APIENTRY DosCloseMutexSem(HMTX hmtx) {
  std::shared_ptr<Mutex> last;  // released after g_lock (its drop takes the folder lock)
  std::lock_guard<std::mutex> lock(g_lock);
  auto it = Handles().find(hmtx);
  if (it == Handles().end()) return ERROR_INVALID_HANDLE;
  // Owned by a live thread of this process: unmapping it would break that
  // thread's list of robust mutexes.
  pid_t owner = it->second->owner.load();
  if (owner != 0 && ::syscall(SYS_tgkill, os2layer::ProcessId(), owner, 0) == 0) return ERROR_SEM_BUSY;
  if (--it->second->opens > 0) return NO_ERROR;
  last = std::move(it->second);
  Handles().erase(it);
  return NO_ERROR;
}

OS2_API APIRET APIENTRY DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout) {
  std::shared_ptr<Mutex> mx = FindHandle(hmtx);
  if (!mx) return ERROR_INVALID_HANDLE;
  int rc;
  if (ulTimeout == SEM_IMMEDIATE_RETURN) {
    rc = pthread_mutex_trylock(mx->m);
  } else if (ulTimeout == SEM_INDEFINITE_WAIT) {
    rc = pthread_mutex_lock(mx->m);
  } else {
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += ulTimeout / 1000;
    until.tv_nsec += static_cast<long>(ulTimeout % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
      until.tv_sec += 1;
      until.tv_nsec -= 1000000000L;
    }
    rc = pthread_mutex_clocklock(mx->m, CLOCK_MONOTONIC, &until);
  }
  APIRET result = NO_ERROR;
  switch (rc) {
    case 0:
      break;
    case EOWNERDEAD:
      pthread_mutex_consistent(mx->m);
      mx->count = 0;  // a thread of this process may have been the one that died
      result = ERROR_SEM_OWNER_DIED;
      break;
    case EBUSY:
    case ETIMEDOUT:
      return ERROR_TIMEOUT;
    default:
      return ERROR_INVALID_HANDLE;
  }
  mx->owner = ThisThread();
  ++mx->count;
  return result;
}

OS2_API APIRET APIENTRY DosReleaseMutexSem(HMTX hmtx) {
  std::shared_ptr<Mutex> mx = FindHandle(hmtx);
  if (!mx) return ERROR_INVALID_HANDLE;
  if (mx->owner.load() != ThisThread()) return ERROR_NOT_OWNER;
  if (--mx->count == 0) mx->owner = 0;
  if (pthread_mutex_unlock(mx->m) != 0) {
    mx->owner = ThisThread();
    ++mx->count;
    return ERROR_NOT_OWNER;
  }
  return NO_ERROR;
}
