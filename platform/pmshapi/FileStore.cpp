// Files that several processes of a running system update (the profile, the
// desktop's objects): read whole without a lock, updated under a lock in
// run/, replaced by a rename so that a crash never leaves half a file.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "os2layer.h"
#include "shapilayer.h"

namespace {

// The lock of a file: run/filelock-<hash of its host path>. The lock file
// lives as long as the running system; the lock itself goes with the
// descriptor, so a writer that dies releases it.
std::string LockPath(const std::string& host) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : host) h = (h ^ c) * 1099511628211ull;
  char name[40];
  std::snprintf(name, sizeof name, "/filelock-%016llx", static_cast<unsigned long long>(h));
  return os2layer::RunDir() + name;
}

class FileLock {
 public:
  explicit FileLock(const std::string& host) {
    fd_ = ::open(LockPath(host).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return;
    int r;
    while ((r = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (r != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

namespace pmshapilayer {

bool ReadWholeFile(const std::string& host, std::string& bytes, bool& missing) {
  bytes.clear();
  missing = false;
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    missing = errno == ENOENT;
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (ok && done < bytes.size()) {
      ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // shorter than it was: what is there is what counts
      done += static_cast<size_t>(n);
    }
    bytes.resize(done);
  }
  ::close(fd);
  return ok;
}

bool UpdateFile(const std::string& host, const std::function<bool(std::string& bytes, bool missing)>& update) {
  FileLock lock(host);
  if (!lock.held()) return false;
  std::string bytes;
  bool missing = false;
  if (!ReadWholeFile(host, bytes, missing) && !missing) return false;
  struct stat st {};
  if (!missing && ::stat(host.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) return false;  // read-only
  if (!update(bytes, missing)) return false;

  // One temporary name per file: the lock keeps writers apart, and one that
  // died mid-write leaves it to be overwritten by the next.
  std::string tmp = host + ".$$$";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(tmp.c_str(), host.c_str()) == 0) return true;
  ::unlink(tmp.c_str());
  return false;
}

}  // namespace pmshapilayer
