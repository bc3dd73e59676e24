// Named shared memory "\SHAREMEM\name", the process's table of memory objects
// (DosFreeMem, DosQueryMem), and the files under run/ that carry named objects.
//
// A named block is an object file of run/shm/ (see namedobjects.h): its header
// holds the block's address and the creator's size, and every process maps
// the bytes behind the header at that address (MAP_SHARED |
// MAP_FIXED_NOREPLACE), so 32-bit addresses stored inside a block are valid
// everywhere. The creator picks the address: the lowest 64 KiB-aligned range
// of 0x20000000..0x6FFFFFFF that no live block uses (with a free 64 KiB gap
// between blocks) and that is free in its own address space. The block is
// discarded with its file when its last user frees it or, when its users
// died, by the next process that looks it up.
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "doscalls.h"
#include "dosinternal.h"
#include "namedobjects.h"
#include "os2layer.h"

namespace os2layer::named {

namespace {

constexpr char kMagic[8] = {'O', 'S', '2', 'N', 'O', 'B', 'J', '1'};

// An OFD lock on the header's first byte: shared while a process uses the
// object, exclusive only to find out that nobody else does.
bool OfdLock(int fd, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool ReadHeader(int fd, ObjectHeader& h) {
  return ::pread(fd, &h, sizeof h, 0) == static_cast<ssize_t>(sizeof h) &&
         std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 &&
         h.name[kMaxNameLength] == '\0';
}

// Hash for names whose readable encoding would not fit a file name.
uint64_t Fnv1a(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

}  // namespace

APIRET CanonicalName(const char* name, const char* prefix, std::string& canon) {
  if (!name) return ERROR_INVALID_NAME;
  size_t len = std::strlen(name);
  if (len > kMaxNameLength) return ERROR_FILENAME_EXCED_RANGE;
  canon.assign(name, len);
  for (char& c : canon) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  size_t plen = std::strlen(prefix);
  if (canon.size() <= plen || canon.compare(0, plen, prefix) != 0) return ERROR_INVALID_NAME;
  return NO_ERROR;
}

std::string ObjectDir(const char* kind) { return RunDir() + "/" + kind; }

std::string ObjectFile(const std::string& dir, const std::string& canon) {
  // Readable where possible (letters, digits, "_", "-"; other bytes as %XX);
  // the header keeps the full name, so a hashed name is checked on open.
  std::string enc;
  for (unsigned char c : canon) {
    if (std::isalnum(c) || c == '_' || c == '-') {
      enc += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      enc += buf;
    }
  }
  if (enc.size() > 200) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "#%016llx", static_cast<unsigned long long>(Fnv1a(canon)));
    enc = buf;
  }
  return dir + "/" + enc;
}

// A folder's lock file as this process keeps it open; the mutex lets one
// thread at a time hold it (flock does not tell threads of one process apart).
struct FolderLock {
  std::mutex threads;
  int fd = -1;
  unsigned generation = 0;  // of the process that opened fd (a forked child opens its own)
};

namespace {

// Counts the forks that this process came out of.
std::atomic<unsigned> processGeneration{0};

FolderLock& LockOf(const std::string& dir) {
  static std::mutex tableLock;
  static auto* locks = new std::map<std::string, FolderLock>;  // in use until the end
  static const bool watching = [] {
    return ::pthread_atfork(nullptr, nullptr, [] { ++processGeneration; }) == 0;
  }();
  (void)watching;
  std::lock_guard<std::mutex> lock(tableLock);
  return (*locks)[dir];
}

}  // namespace

DirLock::DirLock(const std::string& dir) : lock_(LockOf(dir)) {
  lock_.threads.lock();
  unsigned generation = processGeneration.load();
  if (lock_.fd >= 0 && lock_.generation != generation) {
    ::close(lock_.fd);  // inherited: shared with the parent, so it would not exclude it
    lock_.fd = -1;
  }
  if (lock_.fd < 0) {
    // Every lookup and creation takes this lock first, so the folder is
    // made here, the first time a running system misses it.
    const std::string lockFile = dir + "/.lock";
    lock_.fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lock_.fd < 0 && errno == ENOENT && (::mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST))
      lock_.fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    lock_.generation = generation;
  }
  if (lock_.fd >= 0) {
    while (::flock(lock_.fd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

DirLock::~DirLock() {
  if (lock_.fd >= 0) ::flock(lock_.fd, LOCK_UN);
  lock_.threads.unlock();
}

int OpenLive(const std::string& file, const std::string& canon, ObjectHeader* header) {
  int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return -1;
  ObjectHeader h;
  // Nobody holds it (its users are gone), or it is not an object of ours.
  if (OfdLock(fd, F_WRLCK) || !ReadHeader(fd, h) || (!canon.empty() && canon != h.name) ||
      !OfdLock(fd, F_RDLCK)) {
    ::close(fd);
    return -1;
  }
  if (header) *header = h;
  return fd;
}

namespace {

// The object file of that name as a creation finds it: the descriptor of a
// dead file, holding the write lock, to be taken over; or -1, with *live
// set when a live object of ours has it (a live file with a damaged header
// is replaced).
int ClaimFile(const std::string& file, bool* live) {
  *live = false;
  int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return -1;
  if (OfdLock(fd, F_WRLCK)) return fd;
  ObjectHeader h;
  *live = ReadHeader(fd, h);
  ::close(fd);
  return -1;
}

// Makes the payload of a dead file read as zeros. A small payload is read
// back and only its pages that are not zero are written over: punching the
// old bytes out costs the file system more, and the new user's first writes
// then allocate the blocks again. A larger one is punched out, never
// truncated to nothing: the file system flushes a file truncated to zero
// length.
bool ClearPayload(int fd, size_t payload) {
  constexpr size_t kReadBackLimit = 256 * 1024;
  constexpr size_t kPage = 4096;
  const off_t start = static_cast<off_t>(kHeaderBytes);
  // Looked at through a mapping of the cached pages (a fault or two), not
  // copied into fresh memory (a fault per page).
  void* map = payload <= kReadBackLimit ? ::mmap(nullptr, payload, PROT_READ, MAP_SHARED, fd, start) : MAP_FAILED;
  if (map != MAP_FAILED) {
    const char* bytes = static_cast<const char*>(map);
    static const char zeros[kPage] = {};
    auto zero = [&](size_t at) { return std::memcmp(bytes + at, zeros, std::min(kPage, payload - at)) == 0; };
    bool cleared = true;
    for (size_t at = 0; cleared && at < payload;) {
      if (zero(at)) {
        at += kPage;
        continue;
      }
      // A run of pages that are not zero, written over at once.
      std::vector<iovec> run;
      size_t end = at;
      for (; end < payload && !zero(end); end += kPage)
        run.push_back({const_cast<char*>(zeros), std::min(kPage, payload - end)});
      end = std::min(end, payload);
      cleared = ::pwritev(fd, run.data(), static_cast<int>(run.size()), start + static_cast<off_t>(at)) ==
                static_cast<ssize_t>(end - at);
      at = end;
    }
    ::munmap(map, payload);
    if (cleared) return true;
  }
  if (::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, start, static_cast<off_t>(payload)) == 0)
    return true;
  return ::ftruncate(fd, start) == 0 && ::ftruncate(fd, start + static_cast<off_t>(payload)) == 0;
}

}  // namespace

int CreateObject(const std::string& file, const std::string& canon, size_t payload,
                 const std::function<APIRET(int fd, ObjectHeader& header)>& init, APIRET* rc,
                 bool* exists, bool initSetsPayload) {
  *rc = ERROR_NOT_ENOUGH_MEMORY;
  const off_t size = static_cast<off_t>(kHeaderBytes + payload);
  ObjectHeader h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  std::memcpy(h.name, canon.data(), std::min(canon.size(), kMaxNameLength));
  int dead = ClaimFile(file, exists);
  if (*exists) return -1;
  // A dead file of the name is built over in place, under its name: no other
  // process looks while the folder lock is held, and one whose creator died
  // half-way is dead again. Its old bytes go unless init writes them all.
  if (dead >= 0) {
    struct stat st {};
    bool ok = ::fstat(dead, &st) == 0 && (st.st_size == size || ::ftruncate(dead, size) == 0);
    if (ok && !initSetsPayload && payload > 0) ok = ClearPayload(dead, payload);
    if (ok) *rc = init(dead, h);
    if (ok && *rc == NO_ERROR &&
        (::pwrite(dead, &h, sizeof h, 0) != static_cast<ssize_t>(sizeof h) || !OfdLock(dead, F_RDLCK))) {
      *rc = ERROR_NOT_ENOUGH_MEMORY;
    }
    if (*rc == NO_ERROR) return dead;
    ::close(dead);
    return -1;
  }
  // A new file is built under a temporary name and renamed when complete (it
  // may also replace a live file whose header names another object).
  std::string tmp = file + ".tmp";
  int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  if (::ftruncate(fd, size) != 0 || !OfdLock(fd, F_RDLCK)) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return -1;
  }
  *rc = init(fd, h);
  if (*rc == NO_ERROR && (::pwrite(fd, &h, sizeof h, 0) != static_cast<ssize_t>(sizeof h) ||
                          ::rename(tmp.c_str(), file.c_str()) != 0)) {
    *rc = ERROR_NOT_ENOUGH_MEMORY;
  }
  if (*rc != NO_ERROR) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return -1;
  }
  return fd;
}

void DropHold(int fd, const std::string&) { ::close(fd); }

void ForEachLive(const std::string& dir, const std::function<void(const ObjectHeader&)>& fn,
                 const std::set<std::string>& skip) {
  std::vector<std::string> names;
  for (const std::string& n : os2layer::dos::FolderNames(dir)) {
    // ".lock", and objects still being built (".tmp": the caller's own, or
    // one left by a creator that died, which the next create of it reuses).
    if (n.empty() || n[0] == '.' || (n.size() > 4 && n.compare(n.size() - 4, 4, ".tmp") == 0)) {
      continue;
    }
    if (!skip.count(dir + "/" + n)) names.push_back(n);
  }
  for (const auto& n : names) {
    ObjectHeader h;
    int fd = OpenLive(dir + "/" + n, "", &h);
    if (fd < 0) continue;
    fn(h);
    ::close(fd);
  }
}

namespace {

// The process's memory objects: named blocks (counted per DosAllocSharedMem /
// DosGetNamedSharedMem) and private memory.
struct MemObject {
  size_t length = 0;  // mapped bytes (whole pages)
  ULONG flags = 0;    // access flags of the mapping
  bool shared = false;
  int fd = -1;        // the hold on the block's file
  std::string canon;
  std::string file;
  int uses = 0;
};

// Never destroyed, like the other tables of the layer: modules' end routines
// may still free memory while the process ends.
std::mutex g_memLock;
std::map<uintptr_t, MemObject>& MemObjects() {
  static auto* objects = new std::map<uintptr_t, MemObject>;
  return *objects;
}

constexpr uintptr_t kSharedLow = 0x20000000;
constexpr uintptr_t kSharedHigh = 0x70000000;
constexpr uintptr_t kGranule = 0x10000;

size_t PageRound(size_t n) { return (n + PageSize() - 1) / PageSize() * PageSize(); }

// The memory object that p lies in, or end(); the caller holds g_memLock.
std::map<uintptr_t, MemObject>::const_iterator ObjectOf(uintptr_t p) {
  const auto& objects = MemObjects();
  auto it = objects.upper_bound(p);
  if (it == objects.begin()) return objects.end();
  --it;
  return p < it->first + it->second.length ? it : objects.end();
}

int Protection(ULONG flag) {
  int prot = PROT_NONE;
  if (flag & (PAG_READ | PAG_EXECUTE)) prot |= PROT_READ;
  if (flag & PAG_WRITE) prot |= PROT_READ | PROT_WRITE;
  if (flag & PAG_EXECUTE) prot |= PROT_EXEC;
  return prot;
}

APIRET CheckFlags(ULONG flag, ULONG allowed) {
  if ((flag & ~allowed) != 0 || (flag & fPERM) == 0) return ERROR_INVALID_PARAMETER;
  return NO_ERROR;
}

void* MapAt(uintptr_t address, size_t length, int prot, int fd) {
  void* p = ::mmap(reinterpret_cast<void*>(address), length, prot, MAP_SHARED | MAP_FIXED_NOREPLACE,
                   fd, static_cast<off_t>(kHeaderBytes));
  if (p == MAP_FAILED) return nullptr;
  if (p != reinterpret_cast<void*>(address)) {  // a kernel that took the address as a hint
    ::munmap(p, length);
    return nullptr;
  }
  return p;
}

// Maps a new block at the lowest free range: free of live blocks in the whole
// system and free in this process. The blocks this process holds are live
// and known, and the block being made (`file`) is no other's: neither file
// is opened again. The caller holds g_memLock.
APIRET PlaceNewBlock(const std::string& dir, const std::string& file, int fd, size_t length, int prot,
                     uintptr_t& address) {
  std::vector<std::pair<uintptr_t, uintptr_t>> used;  // [start, end) with the gap
  auto take = [&](uintptr_t start, size_t bytes) {
    uintptr_t end = start + bytes;
    used.emplace_back(start, (end + kGranule - 1) / kGranule * kGranule + kGranule);
  };
  std::set<std::string> known = {file};
  for (const auto& [start, m] : MemObjects()) {
    if (!m.shared) continue;
    take(start, m.length);
    known.insert(m.file);
  }
  ForEachLive(dir, [&](const ObjectHeader& h) { take(h.address, PageRound(h.size)); }, known);
  std::sort(used.begin(), used.end());
  uintptr_t candidate = kSharedLow;
  while (candidate + length <= kSharedHigh) {
    bool moved = false;
    for (const auto& [start, end] : used) {
      if (candidate < end && candidate + length + kGranule > start) {
        candidate = std::max(candidate, end);
        moved = true;
      }
    }
    if (moved) continue;
    if (MapAt(candidate, length, prot, fd)) {
      address = candidate;
      return NO_ERROR;
    }
    candidate += kGranule;  // taken in this process: try further up
  }
  return ERROR_NOT_ENOUGH_MEMORY;
}

const std::string& ShmDir() {
  static const std::string& dir = *new std::string(ObjectDir("shm"));
  return dir;
}

}  // namespace

size_t PageSize() {
  static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return page;
}

size_t BytesToObjectEnd(const void* p) {
  uintptr_t at = reinterpret_cast<uintptr_t>(p);
  std::lock_guard<std::mutex> lock(g_memLock);
  auto it = ObjectOf(at);
  return it == MemObjects().end() ? 0 : it->first + it->second.length - at;
}

void TrackPrivateMem(void* base, size_t length) {
  std::lock_guard<std::mutex> lock(g_memLock);
  auto& objects = MemObjects();
  MemObject& m = objects[reinterpret_cast<uintptr_t>(base)];
  m = MemObject{};
  m.length = length;
  m.flags = PAG_READ | PAG_WRITE;
  m.uses = 1;
}

}  // namespace os2layer::named

using namespace os2layer::named;

OS2_API APIRET APIENTRY DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag) {
  // Only named blocks: this system never gives memory to another process
  // any other way.
  if (!ppb || cb == 0 || !pszName) return ERROR_INVALID_PARAMETER;
  if (APIRET rc = CheckFlags(flag, fPERM | PAG_GUARD | PAG_COMMIT | OBJ_TILE | OBJ_GETTABLE |
                                       OBJ_GIVEABLE)) {
    return rc;
  }
  std::string canon;
  if (APIRET rc = CanonicalName(pszName, "\\SHAREMEM\\", canon)) return rc;
  std::lock_guard<std::mutex> lock(g_memLock);
  auto& objects = MemObjects();
  const std::string& dir = ShmDir();
  std::string file = ObjectFile(dir, canon);
  DirLock dirLock(dir);
  size_t length = PageRound(cb);
  int prot = Protection(flag);
  uintptr_t address = 0;
  APIRET rc = NO_ERROR;
  bool exists = false;
  int fd = CreateObject(file, canon, length, [&](int f, ObjectHeader& h) {
    APIRET r = PlaceNewBlock(dir, file, f, length, prot, address);
    h.address = address;
    h.size = cb;
    return r;
  }, &rc, &exists);
  if (exists) return ERROR_ALREADY_EXISTS;
  if (fd < 0) {
    if (address) ::munmap(reinterpret_cast<void*>(address), length);
    return rc;
  }
  MemObject& m = objects[address];
  m = MemObject{length, flag & fPERM, true, fd, canon, file, 1};
  *ppb = reinterpret_cast<void*>(address);
  return NO_ERROR;
}

OS2_API APIRET APIENTRY DosGetNamedSharedMem(PPVOID ppb, PCSZ pszName, ULONG flag) {
  if (!ppb || !pszName) return ERROR_INVALID_PARAMETER;
  if (APIRET rc = CheckFlags(flag, fPERM | PAG_GUARD)) return rc;
  std::string canon;
  if (APIRET rc = CanonicalName(pszName, "\\SHAREMEM\\", canon)) return rc;
  std::lock_guard<std::mutex> lock(g_memLock);
  auto& objects = MemObjects();
  for (auto& [address, m] : objects) {
    if (m.shared && m.canon == canon) {
      ++m.uses;
      *ppb = reinterpret_cast<void*>(address);
      return NO_ERROR;
    }
  }
  const std::string& dir = ShmDir();
  std::string file = ObjectFile(dir, canon);
  DirLock dirLock(dir);
  ObjectHeader h;
  int fd = OpenLive(file, canon, &h);
  if (fd < 0) return ERROR_FILE_NOT_FOUND;
  size_t length = PageRound(h.size);
  struct stat st {};
  if (h.address < kSharedLow || h.address + length > kSharedHigh || h.address % kGranule != 0 ||
      ::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) < kHeaderBytes + length ||
      !MapAt(h.address, length, Protection(flag), fd)) {
    ::close(fd);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  MemObject& m = objects[h.address];
  m = MemObject{length, flag & fPERM, true, fd, canon, file, 1};
  *ppb = reinterpret_cast<void*>(h.address);
  return NO_ERROR;
}

OS2_API APIRET APIENTRY DosFreeMem(PVOID pb) {
  std::lock_guard<std::mutex> lock(g_memLock);
  auto& objects = MemObjects();
  auto it = objects.find(reinterpret_cast<uintptr_t>(pb));
  if (it == objects.end()) return ERROR_INVALID_ADDRESS;
  MemObject& m = it->second;
  if (--m.uses > 0) return NO_ERROR;
  ::munmap(pb, m.length);
  // A drop needs no folder lock: closing the descriptor gives the hold up at once.
  if (m.shared) DropHold(m.fd, m.file);
  objects.erase(it);
  return NO_ERROR;
}

OS2_API APIRET APIENTRY DosQueryMem(PVOID pb, PULONG pcb, PULONG pFlag) {
  if (!pcb || !pFlag) return ERROR_INVALID_PARAMETER;
  uintptr_t p = reinterpret_cast<uintptr_t>(pb);
  std::lock_guard<std::mutex> lock(g_memLock);
  auto it = ObjectOf(p);
  if (it == MemObjects().end()) return ERROR_INVALID_ADDRESS;
  const MemObject& m = it->second;
  uintptr_t pageStart = p / PageSize() * PageSize();
  *pcb = static_cast<ULONG>(it->first + m.length - pageStart);
  *pFlag = m.flags | PAG_COMMIT | (m.shared ? PAG_SHARED : 0) | (p == it->first ? PAG_BASE : 0);
  return NO_ERROR;
}
