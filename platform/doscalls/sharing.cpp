// Sharing between the processes of the running system.
//
// Every open of a file through DosOpen, and every module or program a process
// has loaded (MarkInUse), holds shared open-file-description locks on marker
// bytes of the file itself, far beyond any data the file can hold: one byte
// each for "open for reading", "open for writing", "denies reading", "denies
// writing" and "in use by a loaded module". A conflicting open asks the
// kernel (F_OFD_GETLK) whether any other description holds the bytes it
// conflicts with. The kernel drops the locks when the description is closed
// or its process ends, however it ends, so nothing is left behind. A check
// and the marks it then takes run under one lock file of the running system
// (run/sharing.lock), so two opens never both pass their checks.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "dosinternal.h"
#include "os2layer.h"

namespace os2layer::dos {

namespace {

constexpr off_t kMarkBase = 0x7fffffff00000000LL;

std::recursive_mutex& GuardMutex() {
  static std::recursive_mutex m;
  return m;
}
int guardDepth = 0;  // guarded by GuardMutex
int guardFd = -1;

struct flock MarkLock(short type, unsigned bit) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kMarkBase + bit;
  fl.l_len = 1;
  return fl;
}

unsigned BitIndex(unsigned mark) {
  unsigned i = 0;
  while (!(mark & 1u)) {
    mark >>= 1;
    ++i;
  }
  return i;
}

}  // namespace

SharingGuard::SharingGuard() {
  GuardMutex().lock();
  if (guardDepth++ == 0) {
    if (guardFd < 0)
      guardFd = ::open((RunDir() + "/sharing.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (guardFd >= 0)
      while (::flock(guardFd, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
}

SharingGuard::~SharingGuard() {
  if (--guardDepth == 0 && guardFd >= 0) ::flock(guardFd, LOCK_UN);
  GuardMutex().unlock();
}

bool MarksHeld(int fd, unsigned marks) {
  for (unsigned m = marks; m; m &= m - 1) {
    struct flock fl = MarkLock(F_WRLCK, BitIndex(m & -m));
    if (::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK) return true;
  }
  return false;
}

bool MarksHeldOnPath(const std::string& host, unsigned marks) {
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) fd = ::open(host.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  bool held = MarksHeld(fd, marks);
  ::close(fd);
  return held;
}

bool TakeMarks(int fd, unsigned marks) {
  for (unsigned m = marks; m; m &= m - 1) {
    struct flock fl = MarkLock(F_RDLCK, BitIndex(m & -m));
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) return false;
  }
  return true;
}

}  // namespace os2layer::dos

namespace os2layer {

namespace {
std::mutex inUseMutex;
std::multimap<std::string, int>& InUse() {
  static std::multimap<std::string, int> m;
  return m;
}
}  // namespace

void MarkInUse(const std::string& host) {
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  if (!dos::TakeMarks(fd, dos::kInUse)) {
    ::close(fd);
    return;
  }
  std::lock_guard<std::mutex> lock(inUseMutex);
  InUse().emplace(host, fd);
}

void UnmarkInUse(const std::string& host) {
  std::lock_guard<std::mutex> lock(inUseMutex);
  auto it = InUse().find(host);
  if (it == InUse().end()) return;
  ::close(it->second);
  InUse().erase(it);
}

}  // namespace os2layer
