// Files and folders: DosOpen and the calls on file handles, path
// information and attributes, creating, deleting, moving and copying, and
// DosReplaceModule. Sharing between processes is in sharing.cpp.
//
// Attributes on the host: read-only is the owner-write bit (checked here, so
// it holds also for root); hidden, system and archived are the bits of the
// extended attribute user.os2.attr (one byte).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>

#include "doscalls.h"
#include "dosinternal.h"
#include "os2layer.h"

namespace os2layer {

namespace {

// The platform's code for each host error the file calls meet. ENOENT is
// missing here: the caller says whether a missing entry is a file or a path.
struct ErrnoCode {
  int err;
  APIRET rc;
};
// ErrnoToRc walks this table from the top and takes the first entry whose err matches, so an errno
// of 0 gives NO_ERROR and each host error needs only one row here.
const ErrnoCode kErrnoCodes[] = {
    {0, NO_ERROR},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {ELOOP, ERROR_PATH_NOT_FOUND},  // links that lead round in a circle lead nowhere
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENOSPC, ERROR_DISK_FULL},
    {EFBIG, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {EBUSY, ERROR_SHARING_VIOLATION},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EIO, ERROR_WRITE_FAULT},
    // The access errors: the entry is there but this call may not do that
    // to it (no permission, a read-only file system, a folder where a file
    // was meant or one that is not empty, a name that is taken, a move into
    // itself).
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {ENOTEMPTY, ERROR_ACCESS_DENIED},
    {EEXIST, ERROR_ACCESS_DENIED},
    {EINVAL, ERROR_ACCESS_DENIED},
};

}  // namespace

// Turns a host errno into the platform's code in three steps: ENOENT becomes the caller's notFound
// (a file call and a folder call want different codes), then the table gives its code (EXDEV
// becomes ERROR_NOT_SAME_DEVICE), and any other error becomes ERROR_GEN_FAILURE after a trace
// line.
APIRET ErrnoToRc(int err, const char* call, APIRET notFound) {
  if (err == ENOENT) return notFound;
  for (const ErrnoCode& e : kErrnoCodes)
    if (e.err == err) return e.rc;
  // A host error nobody expected: a general failure, and the trace says
  // which, so that it can be given its own code.
  Trace("HostError", TraceStr("call", call) + " " + TraceNum("errno", err) + " " +
                                   TraceStr("text", std::strerror(err)) + " " +
                                   TraceNum("rc", ERROR_GEN_FAILURE));
  return ERROR_GEN_FAILURE;
}

// Reads the whole file in 4096-byte pieces, retrying reads cut short by a signal; true only when
// the loop stopped at end of file (n == 0), so a read error gives false with out holding what came
// before it, and a file that cannot be opened gives false with out empty.
bool ReadHostFile(const std::string& host, std::string& out) {
  out.clear();
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return n == 0;
}

// Splits on '\n' only, so a '\r' stays at the end of its line; a final newline adds no empty last
// line, "a\n\nb" gives "a", "" and "b", and empty text gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace os2layer

namespace os2layer::dos {

namespace {

const char kAttrName[] = "user.os2.attr";
// Only these three attributes live in the extended-attribute byte; read-only and directory always
// come from the mode, so they are never stored twice.
constexpr ULONG kXattrBits = FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED;

// Looks only at the owner's write bit, whoever runs the process, so a file is read-only here even
// for root or for a user whose group may write it.
bool ReadOnlyMode(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

}  // namespace

ULONG HostAttributes(const std::string& host, const struct stat& st) {
  ULONG attr = 0;
  if (ReadOnlyMode(st)) attr |= FILE_READONLY;
  if (S_ISDIR(st.st_mode)) attr |= FILE_DIRECTORY;
  unsigned char bits = 0;
  // Only a result of exactly one byte counts; an absent attribute, a file system without extended
  // attributes or a larger value all give no hidden, system or archived bits, and stored bits
  // outside kXattrBits are dropped.
  if (::getxattr(host.c_str(), kAttrName, &bits, 1) == 1) attr |= bits & kXattrBits;
  return attr;
}

namespace {

APIRET SetXattrBits(const std::string& host, ULONG bits, const char* call) {
  // No bits means removing the attribute instead of storing a zero byte, and a file that has none,
  // or a file system without them, counts as success there; setting bits where extended attributes
  // are not supported gives ERROR_NOT_SUPPORTED.
  unsigned char b = static_cast<unsigned char>(bits & kXattrBits);
  if (b == 0) {
    if (::removexattr(host.c_str(), kAttrName) != 0 && errno != ENODATA && errno != ENOTSUP)
      return ErrnoToRc(errno, call);
    return NO_ERROR;
  }
  if (::setxattr(host.c_str(), kAttrName, &b, 1, 0) != 0)
    return errno == ENOTSUP ? ERROR_NOT_SUPPORTED : ErrnoToRc(errno, call);
  return NO_ERROR;
}

// Writes keep going after a partial write until all n bytes are out; a signal retries, any other
// error returns false with errno still set for the caller.
bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Appends the whole of `in` to `out`; false with errno set on failure. The
// kernel copies between the files itself where it can (no round trip of the
// bytes through this process, or shared extents on file systems that have
// them); file systems that refuse take the plain read and write loop.
bool CopyData(int in, int out) {
  // first is true only for the first pass; a continue runs the loop step, so after a signal or a
  // piece already copied it is false and a 0 result means the end of the data; a 0 on the first
  // pass, as from an empty file, goes to the read loop, which then finds end of file and returns
  // true.
  for (bool first = true;; first = false) {
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
    if (n > 0) continue;
    if (n == 0) {
      // Some special files report nothing to copy: read them the plain way.
      if (!first) return true;
      break;
    }
    if (errno == EINTR) continue;
    // On the first call these errors mean the kernel cannot copy between these two files, so the
    // read and write loop takes over; any other error, or any error after the first call, is
    // returned as a failure.
    if (!first || (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
                   errno != EBADF && errno != EPERM))
      return false;
    break;
  }
  char buf[65536];
  for (;;) {
    ssize_t r = ::read(in, buf, sizeof buf);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) return true;
    if (!WriteAll(out, buf, static_cast<size_t>(r))) return false;
  }
}

// Gives the folder of a host path: "/a/b" gives "/a", "/a" gives "/", and a name without a slash
// also gives "/".
std::string FolderOf(const std::string& host) {
  size_t slash = host.rfind('/');
  return slash == std::string::npos || slash == 0 ? "/" : host.substr(0, slash);
}

// A copy's temporary file is named after its process: one left in the
// folder by a process that died while copying is removed by the next copy
// into that folder, so a crash leaves no lasting trace beside the target.
void RemoveDeadCopies(const std::string& folder) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  while (struct dirent* e = ::readdir(d)) {
    int pid = 0;
    unsigned n = 0;
    char end = 0;
    // The pattern accepts a name only when pid and counter both parse and nothing follows them: a
    // trailing character fills end and makes the count 3, so names like ".~copy-12-3x" are left
    // alone.
    if (std::sscanf(e->d_name, ".~copy-%d-%u%c", &pid, &n, &end) != 2 || pid <= 0) continue;
    // A process counts as dead only when the check reports ESRCH; one that exists but may not be
    // signalled (EPERM) keeps its file.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

}  // namespace

// Writes the result into a temporary file beside the target and renames it over the target only at
// the end, so the target holds either its old contents or the whole new ones; the atomic counter
// gives each copy of this process its own name, and O_EXCL refuses a name that is already there.
APIRET CopyHostFile(const std::string& source, const std::string& target, bool append, const char* call) {
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return ErrnoToRc(errno, call);
  struct stat sst {};
  ::fstat(in, &sst);
  static std::atomic<unsigned> counter{0};
  char name[64];
  std::snprintf(name, sizeof name, "/.~copy-%d-%u", static_cast<int>(::getpid()), counter++);
  RemoveDeadCopies(FolderOf(target));
  std::string temp = FolderOf(target) + name;
  int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    int err = errno;
    ::close(in);
    // The temporary file is the first thing made in the target's folder, so a missing entry here
    // means the target's folder is missing.
    return ErrnoToRc(err, call, ERROR_PATH_NOT_FOUND);
  }
  bool ok = true;
  // The copy takes the source's permission bits, and when appending the existing target's instead;
  // the temporary file is 0600 until fchmod at the end.
  mode_t mode = sst.st_mode & 07777;
  if (append) {
    // Appending to a target that cannot be opened goes on as a plain copy of the source with the
    // source's mode.
    int old = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (old >= 0) {
      struct stat tst {};
      ::fstat(old, &tst);
      mode = tst.st_mode & 07777;
      ok = CopyData(old, out);
      ::close(old);
    }
  }
  ok = ok && CopyData(in, out);
  // errno is taken before the close calls below, which may change it.
  int err = ok ? 0 : errno;
  ::close(in);
  if (ok && !append) {
    // Only a plain copy keeps the source's access and write times; an appended file keeps the
    // times of this write.
    struct timespec times[2] = {sst.st_atim, sst.st_mtim};
    ::futimens(out, times);
  }
  if (ok && ::fchmod(out, mode) != 0) ok = false, err = errno;
  // Close can report a write error that the earlier writes did not, so its failure fails the copy.
  if (::close(out) != 0 && ok) ok = false, err = errno;
  if (ok) {
    struct stat tmp {};
    // The hidden, system and archived bits come from the source's attribute byte; a failure to set
    // them does not stop the copy.
    if (::stat(temp.c_str(), &tmp) == 0) SetXattrBits(temp, HostAttributes(source, sst), call);
    if (::rename(temp.c_str(), target.c_str()) != 0) ok = false, err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return ErrnoToRc(err, call);
  }
  return NO_ERROR;
}

// ---- File handles ------------------------------------------------------------

namespace {

// One open handle: fd is the host descriptor (-1 for a device), access is the platform access
// code, host is the path kept for the attribute byte, and device with deviceKind marks handles
// opened by device name.
struct OpenFile {
  int fd = -1;
  int lockFd = -1;  // a second descriptor holding the marks, when fd cannot
  ULONG access = OPEN_ACCESS_READONLY;
  bool device = false;
  DeviceKind deviceKind = DeviceKind::CdRom;
  std::string host;
};

std::mutex filesMutex;
// Handles 0, 1 and 2 are present from the first use and map to host descriptors 0 to 2, the first
// one read-only and the others write-only; their host path is empty.
std::map<HFILE, OpenFile>& Files() {
  static std::map<HFILE, OpenFile> files = [] {
    std::map<HFILE, OpenFile> m;
    for (HFILE h = 0; h < 3; ++h) {
      OpenFile f;
      f.fd = static_cast<int>(h);
      f.access = h == 0 ? OPEN_ACCESS_READONLY : OPEN_ACCESS_WRITEONLY;
      m[h] = f;
    }
    return m;
  }();
  return files;
}

// Takes the lowest free number from 3 upward under the lock, so a closed number is given out
// again: with 3 and 4 open and 3 closed, the next open gets 3.
HFILE AddFile(const OpenFile& f) {
  std::lock_guard<std::mutex> lock(filesMutex);
  auto& files = Files();
  HFILE h = 3;
  while (files.count(h)) ++h;
  files[h] = f;
  return h;
}

// Returns a copy of the entry, so the caller works with it after the lock is released.
std::optional<OpenFile> FileOf(HFILE h) {
  std::lock_guard<std::mutex> lock(filesMutex);
  auto it = Files().find(h);
  if (it == Files().end()) return std::nullopt;
  return it->second;
}

// Only the read-only and read-write codes may read and only the write-only and read-write codes
// may write; DosOpen rejects every other access code.
bool CanRead(ULONG access) { return access == OPEN_ACCESS_READONLY || access == OPEN_ACCESS_READWRITE; }
bool CanWrite(ULONG access) { return access == OPEN_ACCESS_WRITEONLY || access == OPEN_ACCESS_READWRITE; }

// "CD-ROM1$", also written "\DEV\CD-ROM1$".
std::optional<DeviceKind> DeviceName(const std::string& name) {
  std::string n = name;
  // The "\DEV\" prefix is removed when the name is longer than it; CD-ROM1$ is the only device
  // name recognised.
  if (n.size() > 5 && SameText(n.substr(0, 5), "\\DEV\\")) n = n.substr(5);
  if (SameText(n, "CD-ROM1$")) return DeviceKind::CdRom;
  return std::nullopt;
}

// Packs a host time into the platform's date and time fields: the year counts from 1980 and stops
// at 127, seconds are halved (59 seconds give 29), and any time before 1980 becomes 1 January 1980
// at midnight; 2024 gives a year field of 44.
void StatToDateTime(time_t t, FDATE& d, FTIME& tm) {
  struct tm lt {};
  ::localtime_r(&t, &lt);
  int year = lt.tm_year + 1900 - 1980;
  if (year < 0) {
    d = FDATE{1, 1, 0};
    tm = FTIME{0, 0, 0};
    return;
  }
  d.day = static_cast<USHORT>(lt.tm_mday);
  d.month = static_cast<USHORT>(lt.tm_mon + 1);
  d.year = static_cast<USHORT>(year > 127 ? 127 : year);
  tm.twosecs = static_cast<USHORT>(lt.tm_sec / 2);
  tm.minutes = static_cast<USHORT>(lt.tm_min);
  tm.hours = static_cast<USHORT>(lt.tm_hour);
}

}  // namespace

void FillStatus(const std::string& host, const struct stat& st, FILESTATUS3& fs) {
  fs = {};
  // The host's stat gives no creation time, so the last-write time is reported in its place.
  StatToDateTime(st.st_mtime, fs.fdateCreation, fs.ftimeCreation);
  StatToDateTime(st.st_atime, fs.fdateLastAccess, fs.ftimeLastAccess);
  StatToDateTime(st.st_mtime, fs.fdateLastWrite, fs.ftimeLastWrite);
  bool dir = S_ISDIR(st.st_mode);
  // Folders report no size and no allocation; allocation is the count of 512-byte blocks.
  fs.cbFile = dir ? 0 : static_cast<ULONG>(st.st_size);
  fs.cbFileAlloc = dir ? 0 : static_cast<ULONG>(st.st_blocks * 512);
  fs.attrFile = HostAttributes(host, st);
}

std::optional<DeviceKind> DeviceOfHandle(HFILE h) {
  auto f = FileOf(h);
  // Unknown handles and handles on plain files both give no device.
  if (!f || !f->device) return std::nullopt;
  return f->deviceKind;
}

}  // namespace os2layer::dos

using namespace os2layer::dos;

APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile,
                        ULONG ulAttribute, ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2 peaop2) {
  if (!pszFileName || !phf || !pulAction) return ERROR_INVALID_PARAMETER;
  // The access code is the low three bits of the mode and the sharing code bits 4 to 6; the open
  // flags keep the if-exists action in the low nibble and the if-new action in the next one.
  ULONG access = fsOpenMode & 0x7;
  ULONG share = fsOpenMode & 0x70;
  ULONG ifExists = fsOpenFlags & 0x0F, ifNew = fsOpenFlags & 0xF0;
  if (access > OPEN_ACCESS_READWRITE) return ERROR_INVALID_ACCESS;
  if (share < OPEN_SHARE_DENYREADWRITE || share > OPEN_SHARE_DENYNONE) return ERROR_INVALID_PARAMETER;
  if (ifExists > OPEN_ACTION_REPLACE_IF_EXISTS || (ifNew != 0 && ifNew != OPEN_ACTION_CREATE_IF_NEW))
    return ERROR_INVALID_PARAMETER;
  if (fsOpenMode & OPEN_FLAGS_DASD) return ERROR_NOT_SUPPORTED;

  if (auto dev = DeviceName(pszFileName)) {
    if (*dev == DeviceKind::CdRom && !CdRomDeviceExists()) return ERROR_FILE_NOT_FOUND;
    OpenFile f;
    f.device = true;
    f.deviceKind = *dev;
    f.access = access;
    *phf = AddFile(f);
    *pulAction = FILE_EXISTED;
    return NO_ERROR;
  }

  Resolved r;
  if (APIRET rc = ResolvePath(pszFileName, r)) return rc;
  // A folder cannot be opened as a file, and an empty component list is a drive's root, which
  // cannot be either.
  if (r.exists && S_ISDIR(r.st.st_mode)) return ERROR_ACCESS_DENIED;
  if (r.actual.comps.empty()) return ERROR_ACCESS_DENIED;
  bool wantsWrite = CanWrite(access);
  if (r.exists) {
    if (ifExists == OPEN_ACTION_FAIL_IF_EXISTS) return ERROR_OPEN_FAILED;
    // The read-only attribute refuses writing and replacing even where the host would allow it, as
    // for root.
    if ((wantsWrite || ifExists == OPEN_ACTION_REPLACE_IF_EXISTS) && ReadOnlyMode(r.st))
      return ERROR_ACCESS_DENIED;
  } else {
    if (ifNew != OPEN_ACTION_CREATE_IF_NEW) return ERROR_OPEN_FAILED;
    if (!ValidName(r.actual.comps.back())) return ERROR_INVALID_NAME;
  }

  int flags = O_CLOEXEC | (access == OPEN_ACCESS_READONLY ? O_RDONLY
                           : access == OPEN_ACCESS_WRITEONLY ? O_WRONLY : O_RDWR);
  bool replacing = r.exists && ifExists == OPEN_ACTION_REPLACE_IF_EXISTS;
  // O_EXCL makes the create fail if another process made the file after it was resolved; that
  // EEXIST comes back as ERROR_ACCESS_DENIED.
  if (!r.exists) flags |= O_CREAT | O_EXCL;
  // Replacing needs write access on the host even for a read-only handle.
  if (replacing && access == OPEN_ACCESS_READONLY) flags = (flags & ~O_ACCMODE) | O_RDWR;
  // The mode matters only when the file is created, and the host's umask still applies to it; the
  // descriptor returned may write even when the new file is 0444.
  int fd = ::open(r.host.c_str(), flags, (ulAttribute & FILE_READONLY) ? 0444 : 0666);
  if (fd < 0) return os2layer::ErrnoToRc(errno, "DosOpen", ERROR_OPEN_FAILED);

  // mine are the marks this handle puts on the file and conflicts are the marks of other opens
  // that forbid it: a read-only deny-write open takes kOpenRead and kDenyWrite and fails if any
  // open holds kDenyRead or kOpenWrite.
  unsigned mine = 0, conflicts = 0;
  if (CanRead(access)) mine |= kOpenRead, conflicts |= kDenyRead;
  if (wantsWrite || replacing) mine |= kOpenWrite, conflicts |= kDenyWrite | kInUse;
  if (share == OPEN_SHARE_DENYREADWRITE || share == OPEN_SHARE_DENYREAD)
    mine |= kDenyRead, conflicts |= kOpenRead;
  if (share == OPEN_SHARE_DENYREADWRITE || share == OPEN_SHARE_DENYWRITE)
    mine |= kDenyWrite, conflicts |= kOpenWrite;

  OpenFile f;
  f.fd = fd;
  f.access = access;
  f.host = r.host;
  // Marks are shared locks, which need a descriptor open for reading.
  int lockFd = (flags & O_ACCMODE) == O_WRONLY
                   ? ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC)
                   : fd;
  if (lockFd != fd) f.lockFd = lockFd;
  {
    SharingGuard guard;
    // The check for conflicting marks and the taking of this handle's own marks happen inside one
    // SharingGuard.
    if (lockFd >= 0 && MarksHeld(lockFd, conflicts)) {
      ::close(fd);
      if (f.lockFd >= 0) ::close(f.lockFd);
      return ERROR_SHARING_VIOLATION;
    }
    if (lockFd >= 0) TakeMarks(lockFd, mine);
  }

  ULONG action = FILE_EXISTED;
  if (!r.exists) {
    action = FILE_CREATED;
    // A new file gets its hidden, system and archived bits from ulAttribute; a failure to store
    // them does not fail the open.
    if (ulAttribute & kXattrBits) SetXattrBits(r.host, ulAttribute, "DosOpen");
  } else if (replacing) {
    action = FILE_TRUNCATED;
  }
  if (!r.exists || replacing) {
    // Replaced contents go; the new file has cbFile bytes of zeros.
    if ((replacing && ::ftruncate(fd, 0) != 0) || ::ftruncate(fd, cbFile) != 0) {
      int err = errno;
      ::close(fd);
      if (f.lockFd >= 0) ::close(f.lockFd);
      return os2layer::ErrnoToRc(err, "DosOpen");
    }
  }
  *phf = AddFile(f);
  *pulAction = action;
  return NO_ERROR;
}

// The entry leaves the map under the lock and the descriptors are closed after it; descriptors 0
// to 2 stay open, and AddFile never gives handles 0 to 2 out again.
APIRET APIENTRY DosClose(HFILE hFile) {
  OpenFile f;
  {
    std::lock_guard<std::mutex> lock(filesMutex);
    auto it = Files().find(hFile);
    if (it == Files().end()) return ERROR_INVALID_HANDLE;
    f = it->second;
    Files().erase(it);
  }
  if (f.fd > 2) ::close(f.fd);
  if (f.lockFd >= 0) ::close(f.lockFd);
  return NO_ERROR;
}

APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
  if (!pcbActual || (!pBuffer && cbRead)) return ERROR_INVALID_PARAMETER;
  *pcbActual = 0;
  auto f = FileOf(hFile);
  if (!f) return ERROR_INVALID_HANDLE;
  if (f->device || !CanRead(f->access)) return ERROR_ACCESS_DENIED;
  auto* p = static_cast<char*>(pBuffer);
  ULONG done = 0;
  // Reads until cbRead bytes are in or the file ends; a read error after some bytes still returns
  // NO_ERROR with the count, and only an error before any byte gives ERROR_READ_FAULT.
  while (done < cbRead) {
    ssize_t r = ::read(f->fd, p + done, cbRead - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      *pcbActual = done;
      return done ? NO_ERROR : ERROR_READ_FAULT;
    }
    if (r == 0) break;
    done += static_cast<ULONG>(r);
    if (f->fd <= 2) break;  // standard input: what is there
  }
  *pcbActual = done;
  return NO_ERROR;
}

APIRET APIENTRY DosWrite(HFILE hFile, const void* pBuffer, ULONG cbWrite, PULONG pcbActual) {
  if (!pcbActual || (!pBuffer && cbWrite)) return ERROR_INVALID_PARAMETER;
  *pcbActual = 0;
  auto f = FileOf(hFile);
  if (!f) return ERROR_INVALID_HANDLE;
  if (f->device || !CanWrite(f->access)) return ERROR_ACCESS_DENIED;
  const auto* p = static_cast<const char*>(pBuffer);
  ULONG done = 0;
  // Writes until every byte is out; on a host error the count written so far is stored before the
  // mapped code is returned.
  while (done < cbWrite) {
    ssize_t w = ::write(f->fd, p + done, cbWrite - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      *pcbActual = done;
      return os2layer::ErrnoToRc(errno, "DosWrite");
    }
    done += static_cast<ULONG>(w);
  }
  *pcbActual = done;
  return NO_ERROR;
}

APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual) {
  auto f = FileOf(hFile);
  if (!f || f->device) return ERROR_INVALID_HANDLE;
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR
               : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) return ERROR_INVALID_FUNCTION;
  // The target is worked out here as an absolute offset, so a negative result is refused before
  // the host sees it: at position 100, FILE_CURRENT with -150 gives -50 and ERROR_NEGATIVE_SEEK.
  off_t base = whence == SEEK_SET ? 0 : ::lseek(f->fd, 0, whence);
  if (base < 0) return ERROR_INVALID_HANDLE;
  off_t target = base + ib;
  if (target < 0) return ERROR_NEGATIVE_SEEK;
  // Positions must fit the ULONG that reports them, so nothing past 0xFFFFFFFF is accepted.
  if (target > 0xFFFFFFFFLL) return ERROR_INVALID_PARAMETER;
  off_t pos = ::lseek(f->fd, target, SEEK_SET);
  if (pos < 0) return os2layer::ErrnoToRc(errno, "DosSetFilePtr");
  if (ibActual) *ibActual = static_cast<ULONG>(pos);
  return NO_ERROR;
}

APIRET APIENTRY DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf) {
  auto f = FileOf(hf);
  if (!f || f->device) return ERROR_INVALID_HANDLE;
  if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
  if (!pInfo || cbInfoBuf < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
  struct stat st {};
  // The status comes from the open descriptor, while the attribute byte is read through the path
  // kept when the file was opened.
  if (::fstat(f->fd, &st) != 0) return os2layer::ErrnoToRc(errno, "DosQueryFileInfo");
  FillStatus(f->host, st, *static_cast<FILESTATUS3*>(pInfo));
  return NO_ERROR;
}

APIRET APIENTRY DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf,
                                 ULONG cbInfoBuf) {
  // The full name is built from the path alone, so the file need not exist; the buffer must hold
  // the name and its terminating zero.
  if (ulInfoLevel == FIL_QUERYFULLNAME) {
    std::string full;
    if (APIRET rc = os2layer::FullPlatformPath(pszPathName, full)) return rc;
    if (!pInfoBuf || cbInfoBuf < full.size() + 1) return ERROR_BUFFER_OVERFLOW;
    std::memcpy(pInfoBuf, full.c_str(), full.size() + 1);
    return NO_ERROR;
  }
  if (ulInfoLevel != FIL_STANDARD && ulInfoLevel != FIL_QUERYFILEID) return ERROR_INVALID_LEVEL;
  LookupScope scope;
  Resolved r;
  if (APIRET rc = ResolvePath(pszPathName, r)) return rc;
  if (!r.exists) return ERROR_FILE_NOT_FOUND;
  if (ulInfoLevel == FIL_QUERYFILEID) {
    // The host file's device and inode, as DosCopy and DosMove compare them.
    if (!pInfoBuf || cbInfoBuf < sizeof(FILEID)) return ERROR_BUFFER_OVERFLOW;
    auto& id = *static_cast<FILEID*>(pInfoBuf);
    uint64_t dev = r.st.st_dev, ino = r.st.st_ino;
    // Each 64-bit number is split low word first: a device of 0x100000002 gives aulId[0] = 2 and
    // aulId[1] = 1.
    id.aulId[0] = static_cast<ULONG>(dev);
    id.aulId[1] = static_cast<ULONG>(dev >> 32);
    id.aulId[2] = static_cast<ULONG>(ino);
    id.aulId[3] = static_cast<ULONG>(ino >> 32);
    return NO_ERROR;
  }
  if (!pInfoBuf || cbInfoBuf < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
  FillStatus(r.host, r.st, *static_cast<FILESTATUS3*>(pInfoBuf));
  return NO_ERROR;
}

APIRET APIENTRY DosSetPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf,
                               ULONG cbInfoBuf, ULONG flOptions) {
  if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
  if (!pInfoBuf || cbInfoBuf < sizeof(FILESTATUS3)) return ERROR_INSUFFICIENT_BUFFER;
  const auto& fs = *static_cast<const FILESTATUS3*>(pInfoBuf);
  Resolved r;
  if (APIRET rc = ResolvePath(pszPathName, r)) return rc;
  if (!r.exists) return ERROR_FILE_NOT_FOUND;
  mode_t mode = r.st.st_mode & 07777;
  // Setting read-only clears every write bit but clearing it restores only the owner's: mode 0664
  // becomes 0444, and 0444 becomes 0644.
  mode = (fs.attrFile & FILE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
  if (::chmod(r.host.c_str(), mode) != 0) return os2layer::ErrnoToRc(errno, "DosSetPathInfo");
  // The steps run in order and the first failure returns, so the mode may already be changed when
  // the attribute byte or the time fails.
  if (APIRET rc = SetXattrBits(r.host, fs.attrFile, "DosSetPathInfo")) return rc;
  // A last-write date and time of zero leaves it unchanged.
  FDATE d = fs.fdateLastWrite;
  FTIME t = fs.ftimeLastWrite;
  if (d.day || d.month || d.year) {
    struct tm lt {};
    // tm_year counts from 1900 and the platform year from 1980, hence the 80; tm_isdst of -1 lets
    // mktime decide about summer time, and UTIME_OMIT leaves the access time as it is.
    lt.tm_year = d.year + 80;
    lt.tm_mon = d.month - 1;
    lt.tm_mday = d.day;
    lt.tm_hour = t.hours;
    lt.tm_min = t.minutes;
    lt.tm_sec = t.twosecs * 2;
    lt.tm_isdst = -1;
    struct timespec times[2] = {{0, UTIME_OMIT}, {::mktime(&lt), 0}};
    if (::utimensat(AT_FDCWD, r.host.c_str(), times, 0) != 0) return os2layer::ErrnoToRc(errno, "DosSetPathInfo");
  }
  return NO_ERROR;
}

APIRET APIENTRY DosCreateDir(PCSZ pszDirName, PEAOP2 peaop2) {
  Resolved r;
  if (APIRET rc = ResolvePath(pszDirName, r)) return rc;
  // An existing entry, whether file or folder, and a drive's root both give ERROR_ACCESS_DENIED; a
  // missing parent folder comes back from mkdir as ERROR_PATH_NOT_FOUND.
  if (r.exists || r.actual.comps.empty()) return ERROR_ACCESS_DENIED;
  if (!ValidName(r.actual.comps.back())) return ERROR_INVALID_NAME;
  if (::mkdir(r.host.c_str(), 0777) != 0) return os2layer::ErrnoToRc(errno, "DosCreateDir", ERROR_PATH_NOT_FOUND);
  return NO_ERROR;
}

APIRET APIENTRY DosDeleteDir(PCSZ pszDir) {
  Resolved r;
  if (APIRET rc = ResolvePath(pszDir, r)) return rc;
  if (!r.exists || !S_ISDIR(r.st.st_mode)) return ERROR_PATH_NOT_FOUND;
  // A folder whose owner-write bit is clear counts as read-only and is not removed.
  if (r.actual.comps.empty() || ReadOnlyMode(r.st)) return ERROR_ACCESS_DENIED;
  if (IsCurrentDir(r.actual)) return ERROR_CURRENT_DIRECTORY;
  if (::rmdir(r.host.c_str()) != 0) return os2layer::ErrnoToRc(errno, "DosDeleteDir", ERROR_PATH_NOT_FOUND);
  return NO_ERROR;
}

APIRET APIENTRY DosDelete(PCSZ pszFile) {
  Resolved r;
  if (APIRET rc = ResolvePath(pszFile, r)) return rc;
  if (!r.exists) return ERROR_FILE_NOT_FOUND;
  if (S_ISDIR(r.st.st_mode) || ReadOnlyMode(r.st)) return ERROR_ACCESS_DENIED;
  SharingGuard guard;
  // The check under the guard refuses the delete when any open on this path holds any mark.
  if (MarksHeldOnPath(r.host, kAnyMark)) return ERROR_SHARING_VIOLATION;
  if (::unlink(r.host.c_str()) != 0) return os2layer::ErrnoToRc(errno, "DosDelete");
  return NO_ERROR;
}

APIRET APIENTRY DosMove(PCSZ pszOld, PCSZ pszNew) {
  Resolved from, to;
  if (APIRET rc = ResolvePath(pszOld, from)) return rc;
  if (!from.exists) return ERROR_FILE_NOT_FOUND;
  if (from.actual.comps.empty()) return ERROR_ACCESS_DENIED;
  if (APIRET rc = ResolvePath(pszNew, to)) return rc;
  if (from.actual.drive != to.actual.drive) return ERROR_NOT_SAME_DEVICE;
  if (to.actual.comps.empty()) return ERROR_ACCESS_DENIED;
  // An existing target is allowed only when it is the same host file as the source, compared by
  // device and inode.
  bool sameFile = to.exists && to.st.st_ino == from.st.st_ino && to.st.st_dev == from.st.st_dev;
  if (to.exists && !sameFile) return ERROR_ACCESS_DENIED;
  std::string name = to.actual.comps.back();
  if (sameFile && to.host == from.host) {
    // Only the case of the name changes: take the name as the caller wrote it.
    PlatformPath p;
    // The name's case comes from the caller's own spelling of the new path, and HostNameOf turns
    // it into the host name; if that host name is unchanged there is nothing to do.
    ParsePath(pszNew, p);
    name = p.comps.back();
    to.host = to.host.substr(0, to.host.rfind('/') + 1) + HostNameOf(name);
    if (to.host == from.host) return NO_ERROR;
  }
  if (!ValidName(name)) return ERROR_INVALID_NAME;
  SharingGuard guard;
  if (!S_ISDIR(from.st.st_mode) && MarksHeldOnPath(from.host, kAnyMark))
    return ERROR_SHARING_VIOLATION;
  // RENAME_NOREPLACE makes the move fail with EEXIST, and so ERROR_ACCESS_DENIED, if an entry
  // appeared at the target after it was resolved; folders skip the mark check above.
  if (::renameat2(AT_FDCWD, from.host.c_str(), AT_FDCWD, to.host.c_str(), RENAME_NOREPLACE) != 0)
    return os2layer::ErrnoToRc(errno, "DosMove");
  return NO_ERROR;
}

APIRET APIENTRY DosCopy(PCSZ pszOld, PCSZ pszNew, ULONG ulOptions) {
  Resolved from, to;
  if (APIRET rc = ResolvePath(pszOld, from)) return rc;
  if (!from.exists) return ERROR_FILE_NOT_FOUND;
  if (S_ISDIR(from.st.st_mode)) return ERROR_ACCESS_DENIED;
  if (APIRET rc = ResolvePath(pszNew, to)) return rc;
  if (to.actual.comps.empty()) return ERROR_ACCESS_DENIED;
  if (to.exists) {
    // Copying a file onto itself is refused, and an existing target must be a writable file and
    // needs DCPY_EXISTING or DCPY_APPEND.
    if (to.st.st_ino == from.st.st_ino && to.st.st_dev == from.st.st_dev) return ERROR_ACCESS_DENIED;
    if (S_ISDIR(to.st.st_mode) || ReadOnlyMode(to.st)) return ERROR_ACCESS_DENIED;
    if (!(ulOptions & (DCPY_EXISTING | DCPY_APPEND))) return ERROR_ACCESS_DENIED;
  } else if (!ValidName(to.actual.comps.back())) {
    return ERROR_INVALID_NAME;
  }
  {
    SharingGuard guard;
    // The source must not be held deny-read, and an existing target must not be held deny-write or
    // carry kInUse.
    if (MarksHeldOnPath(from.host, kDenyRead)) return ERROR_SHARING_VIOLATION;
    if (to.exists && MarksHeldOnPath(to.host, kDenyWrite | kInUse)) return ERROR_SHARING_VIOLATION;
  }
  // Appending happens only when the target already exists; otherwise DCPY_APPEND makes a plain
  // copy.
  return CopyHostFile(from.host, to.host, to.exists && (ulOptions & DCPY_APPEND), "DosCopy");
}

APIRET APIENTRY DosReplaceModule(PCSZ pszOldModule, PCSZ pszNewModule, PCSZ pszBackupModule) {
  if (!pszOldModule) return ERROR_INVALID_PARAMETER;
  Resolved old;
  if (APIRET rc = ResolvePath(pszOldModule, old)) return rc;
  if (!old.exists) return ERROR_FILE_NOT_FOUND;
  if (S_ISDIR(old.st.st_mode) || ReadOnlyMode(old.st)) return ERROR_ACCESS_DENIED;
  if (pszBackupModule) {
    Resolved backup;
    if (APIRET rc = ResolvePath(pszBackupModule, backup)) return rc;
    // The backup is written before anything changes; its path need not exist, and a failed backup
    // stops the call with the old module untouched.
    if (APIRET rc = CopyHostFile(old.host, backup.host, false, "DosReplaceModule")) return rc;
  }
  // Without a new module the old file is copied onto its own path, which still gives the path a
  // new host file.
  std::string source = old.host;
  if (pszNewModule) {
    Resolved fresh;
    if (APIRET rc = ResolvePath(pszNewModule, fresh)) return rc;
    if (!fresh.exists) return ERROR_FILE_NOT_FOUND;
    source = fresh.host;
  }
  // The path gets a file of its own; the processes that loaded the old one
  // keep running with it, and their marks stay on it.
  return CopyHostFile(source, old.host, false, "DosReplaceModule");
}
