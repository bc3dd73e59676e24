// Platform paths on the host: drive letters map to root/drives/<letter>,
// names are matched without regard to case and created as written, each
// process has a current drive and a current folder per drive. Also the path
// searches (DosSearchPath, os2layer::SearchList). Names are the platform's
// in code page 850 and the host's in UTF-8: they cross here and nowhere
// else, in FindEntry, Resolve, FolderEntries and the platform names of host
// paths.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <strings.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "doscalls.h"
#include "dosinternal.h"
#include "os2layer.h"

namespace os2layer::dos {

namespace {

constexpr size_t kMaxComponent = CCHMAXPATHCOMP - 1;  // 255
constexpr size_t kMaxPath = CCHMAXPATH - 1;           // 259 without the NUL
const char kHostServer[] = "HOST";

bool IsSep(char c) { return c == '\\' || c == '/'; }

// The platform form of a host name or path: code page 850, "/" as "\". A
// "\" inside a host name, which the platform would take for a separator,
// becomes the stand-in for what the platform cannot say.
std::string PlatformFormOf(const std::string& host) {
  std::string out = Cp850OfUtf8(host);
  for (char& c : out) c = c == '\\' ? kNotIn850 : c == '/' ? '\\' : c;
  return out;
}

std::string DrivePathOfHost(const std::string& host, bool canonical);

// The process's current drive and current folder of each drive.
struct CurrentState {
  std::mutex m;
  bool ready = false;
  char drive = 'C';
  std::array<std::vector<std::string>, 26> dirs;
};

CurrentState& Current() {
  static CurrentState s;
  std::lock_guard<std::mutex> lock(s.m);
  if (!s.ready) {
    s.ready = true;
    s.drive = BootDrive();
    // A program started in a folder of a drive starts there. The kernel
    // gives the working folder in canonical form (no link, "." or ".."),
    // so it is not made canonical again.
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf)) {
      std::string p = DrivePathOfHost(buf, true);
      if (p.size() >= 3) {
        s.drive = p[0];
        std::string rest = p.substr(3), comp;
        for (char c : rest + "\\") {
          if (c == '\\') {
            if (!comp.empty()) s.dirs[s.drive - 'A'].push_back(comp);
            comp.clear();
          } else {
            comp += c;
          }
        }
      }
    }
  }
  return s;
}

std::string Join(const std::vector<std::string>& comps, char sep) {
  std::string out;
  for (size_t i = 0; i < comps.size(); ++i) {
    if (i) out += sep;
    out += comps[i];
  }
  return out;
}

std::string Canonical(const std::string& host) {
  char buf[PATH_MAX];
  if (::realpath(host.c_str(), buf)) return buf;
  return host;
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

namespace {

std::mutex g_drivesLock;
// Root (without trailing slashes) -> its canonical drives folder ("" when
// it has none); in use until the end.
std::map<std::string, std::string>& KnownDrivesFolders() {
  static auto* known = new std::map<std::string, std::string>;
  return *known;
}

}  // namespace

std::string CanonicalDrivesFolder(const std::string& root) {
  std::string wanted = WithoutTrailingSlashes(root);
  std::lock_guard<std::mutex> guard(g_drivesLock);
  auto& known = KnownDrivesFolders();
  auto it = known.find(wanted);
  if (it == known.end()) {
    char buf[PATH_MAX];
    it = known.emplace(wanted, ::realpath((wanted + "/drives").c_str(), buf) ? buf : "").first;
  }
  return it->second;
}

bool InDrivesFolder(const std::string& root, const std::string& canonicalPath) {
  std::string wanted = WithoutTrailingSlashes(root);
  // A canonical path that runs through <root>/drives as written proves that
  // folder canonical (no link, no "." or ".." on the way): no realpath.
  std::string literal = wanted + "/drives";
  if (canonicalPath.compare(0, literal.size() + 1, literal + "/") == 0) {
    std::lock_guard<std::mutex> guard(g_drivesLock);
    KnownDrivesFolders().emplace(wanted, literal);
    return true;
  }
  std::string drives = CanonicalDrivesFolder(root);
  return !drives.empty() && canonicalPath.compare(0, drives.size() + 1, drives + "/") == 0;
}

namespace {

// "X:\..." for a host path inside a drive folder, "" otherwise.
// A host path already in canonical form (realpath, /proc/self/exe) is taken
// as it is.
std::string DrivePathOfHost(const std::string& host, bool canonical = false) {
  static const std::string drives = [] {
    std::string found = CanonicalDrivesFolder(RootDir());
    return found.empty() ? RootDir() + "/drives" : found;
  }();
  std::string abs = host;
  if (abs.empty()) return "";
  if (!canonical && abs[0] != '/') {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return "";
    abs = std::string(cwd) + "/" + abs;
  }
  // Canonical form of the longest existing head, so that symbolic links in
  // the root's own path do not hide it.
  if (!canonical) {
    std::string head = abs, tail;
    while (!head.empty() && ::access(head.c_str(), F_OK) != 0) {
      size_t slash = head.rfind('/');
      if (slash == std::string::npos || slash == 0) break;
      tail = head.substr(slash) + tail;
      head = head.substr(0, slash);
    }
    abs = Canonical(head) + tail;
  }
  if (abs.compare(0, drives.size() + 1, drives + "/") != 0) return "";
  std::string rest = abs.substr(drives.size() + 1);
  size_t slash = rest.find('/');
  std::string letter = rest.substr(0, slash);
  if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0]))) return "";
  std::string out = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])))) + ":\\";
  if (slash != std::string::npos) {
    out += PlatformFormOf(rest.substr(slash + 1));
    while (out.size() > 3 && out.back() == '\\') out.pop_back();
  }
  return out;
}

}  // namespace

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > kMaxComponent) return false;
  for (unsigned char c : name)
    if (c < 0x20 || std::strchr("<>:\"|*?\\/", c)) return false;
  return true;
}

namespace {

// What the thread's open lookup scopes have found so far: made by the
// outermost scope and gone with it. A plain pointer: a thread's object with
// a destructor would have the C library register it at the thread's end,
// which brings the C library's loader into a program that has the C
// library inside.
struct ScopeCache {
  int depth = 0;
  std::map<std::string, std::vector<std::string>> listings;  // host folder -> entry names
  std::array<std::string, 26> driveFolders;
};
thread_local ScopeCache* tScope = nullptr;

// A folder's names as listed, with the folder's identity and modification
// time at the listing.
struct Listing {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  timespec ctime{};  // moves with every change, also one that sets mtime back
  std::vector<std::string> names;
};

bool SameStamp(const struct stat& st, const Listing& l) {
  return st.st_dev == l.dev && st.st_ino == l.ino && st.st_mtim.tv_sec == l.mtime.tv_sec &&
         st.st_mtim.tv_nsec == l.mtime.tv_nsec && st.st_ctim.tv_sec == l.ctime.tv_sec &&
         st.st_ctim.tv_nsec == l.ctime.tv_nsec;
}

// The listing is kept only when no later change of the folder can carry the
// stamp it had: its change time must lie before `before` (the coarse clock,
// which the file system stamps with, read ahead of the listing) by more than
// the file system's granularity. A stamp without nanoseconds may come from
// a file system that counts 2 s steps; one in whole 10 ms, 10 ms steps.
bool StampSettled(const timespec& stamp, const timespec& before) {
  int64_t slack = stamp.tv_nsec == 0 ? 2'000'000'000 : stamp.tv_nsec % 10'000'000 == 0 ? 10'000'000 : 0;
  int64_t s = static_cast<int64_t>(stamp.tv_sec) * 1'000'000'000 + stamp.tv_nsec;
  int64_t b = static_cast<int64_t>(before.tv_sec) * 1'000'000'000 + before.tv_nsec;
  return s + slack < b;
}

// Listings of this process that stay true while their folder's stamp does
// not change: one stat tells whether a kept listing still holds.
struct KeptListings {
  std::mutex m;
  std::map<std::string, Listing> folders;
  std::map<dev_t, bool> local;  // per device: a local file system, whose stamps stat tells at once
};
KeptListings& Kept() {
  static auto* kept = [] {
    auto* k = new KeptListings;  // in use until the end, like the layer's other tables
    // A fork while another thread holds the lock must not leave it held in the child.
    ::pthread_atfork([] { Kept().m.lock(); }, [] { Kept().m.unlock(); }, [] { Kept().m.unlock(); });
    return k;
  }();
  return *kept;
}
constexpr size_t kKeptFolders = 64;

// Whether the folder open as fd lies on a local file system of the kind
// whose folder stamps move with every change and are never answered from a
// cache (a network file system's may be): asked once per device.
bool LocalStamps(int fd, dev_t dev) {
  KeptListings& kept = Kept();
  {
    std::lock_guard<std::mutex> lock(kept.m);
    auto it = kept.local.find(dev);
    if (it != kept.local.end()) return it->second;
  }
  struct statfs fs {};
  bool local = false;
  if (::fstatfs(fd, &fs) == 0) {
    switch (static_cast<unsigned long>(fs.f_type)) {
      case 0xEF53:      // ext2, ext3, ext4
      case 0x58465342:  // xfs
      case 0x9123683E:  // btrfs
      case 0x01021994:  // tmpfs
      case 0xF2F52010:  // f2fs
      case 0x794C7630:  // overlay
        local = true;
        break;
      default: break;
    }
  }
  std::lock_guard<std::mutex> lock(kept.m);
  kept.local[dev] = local;
  return local;
}

// Lists a folder; *stable tells whether the listing may be kept. Read with
// getdents64 so that the folder's status comes from the same descriptor
// without a second call.
Listing ListFolder(const std::string& folder, bool* stable) {
  Listing l;
  *stable = false;
  timespec before{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &before);
  // Reading a folder changed since its last read would write its access
  // time (relatime): a journal entry for nothing. Only the owner may ask not to.
  const char* path = folder.empty() ? "/" : folder.c_str();
  int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOATIME);
  if (fd < 0 && errno == EPERM) fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return l;
  struct stat st {};
  bool known = ::fstat(fd, &st) == 0;
  alignas(8) char buf[4096];  // a page: a folder of the system is read in one or two calls
  bool complete = false;
  for (;;) {
    long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
    if (n <= 0) {
      complete = n == 0;
      break;
    }
    for (long at = 0; at < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(buf + at);
      l.names.emplace_back(e->d_name);
      at += e->d_reclen;
    }
  }
  if (known && complete) {
    l.dev = st.st_dev;
    l.ino = st.st_ino;
    l.mtime = st.st_mtim;
    l.ctime = st.st_ctim;
    *stable = StampSettled(st.st_ctim, before) && LocalStamps(fd, st.st_dev);
  }
  ::close(fd);
  return l;
}

// The names of a folder: a kept listing whose folder has not changed since,
// else a new listing (kept when it is settled).
std::vector<std::string> KeptFolderNames(const std::string& folder) {
  KeptListings& kept = Kept();
  bool have = false;
  {
    std::lock_guard<std::mutex> lock(kept.m);
    have = kept.folders.count(folder) != 0;
  }
  if (have) {
    struct stat st {};
    bool known = ::stat(folder.empty() ? "/" : folder.c_str(), &st) == 0;
    std::lock_guard<std::mutex> lock(kept.m);
    auto it = kept.folders.find(folder);
    if (it != kept.folders.end()) {
      if (known && SameStamp(st, it->second)) return it->second.names;
      kept.folders.erase(it);
    }
  }
  bool stable = false;
  Listing l = ListFolder(folder, &stable);
  if (stable) {
    std::lock_guard<std::mutex> lock(kept.m);
    if (kept.folders.size() >= kKeptFolders) kept.folders.clear();
    kept.folders[folder] = l;
  }
  return std::move(l.names);
}

}  // namespace

LookupScope::LookupScope() {
  if (!tScope) tScope = new ScopeCache;
  ++tScope->depth;
}

LookupScope::~LookupScope() {
  if (--tScope->depth == 0) {
    delete tScope;
    tScope = nullptr;
  }
}

std::string* ScopedDriveFolder(char letter) {
  if (!tScope || letter < 'A' || letter > 'Z') return nullptr;
  return &tScope->driveFolders[letter - 'A'];
}

std::string HostNameOf(const std::string& name) { return Utf8Of850(name); }

std::optional<std::string> FindEntry(const std::string& folder, const std::string& name, struct stat* found) {
  if (found) found->st_nlink = 0;
  // The stand-in for what code page 850 cannot say names no entry: a name
  // shown with it is never taken for the entry whose name it spells.
  if (name.empty() || name.find_first_of(std::string("/") + kNotIn850) != std::string::npos) return std::nullopt;
  std::string host = HostNameOf(name);
  struct stat st {};
  if (::lstat((folder + "/" + host).c_str(), &st) == 0) {
    if (found && !S_ISLNK(st.st_mode)) *found = st;  // what stat would say too
    return host;
  }
  // Not under that name: the entry whose name differs only in case.
  for (const FolderEntry& e : FolderEntries(folder))
    if (SameText(e.name, name)) return e.host;
  return std::nullopt;
}

std::vector<FolderEntry> FolderEntries(const std::string& folder) {
  std::vector<FolderEntry> out;
  for (std::string& host : FolderNames(folder)) {
    if (host == "." || host == "..") continue;
    std::string name = PlatformFormOf(host);
    out.push_back({std::move(name), std::move(host)});
  }
  return out;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  if (!tScope) return KeptFolderNames(folder);
  auto it = tScope->listings.find(folder);
  if (it == tScope->listings.end()) it = tScope->listings.emplace(folder, KeptFolderNames(folder)).first;
  return it->second;
}

APIRET ParsePath(const char* path, PlatformPath& out) {
  if (!path) return ERROR_INVALID_PARAMETER;
  std::string s = path;
  if (s.empty()) return ERROR_PATH_NOT_FOUND;
  out = {};
  size_t i = 0;
  bool absolute = false;
  if (s.size() >= 2 && IsSep(s[0]) && IsSep(s[1])) {
    size_t end = 2;
    while (end < s.size() && !IsSep(s[end])) ++end;
    if (!SameText(s.substr(2, end - 2), kHostServer)) return ERROR_BAD_NETPATH;
    out.drive = 0;
    i = end;
    absolute = true;
  } else if (s.size() >= 2 && s[1] == ':') {
    if (!std::isalpha(static_cast<unsigned char>(s[0]))) return ERROR_INVALID_DRIVE;
    out.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    i = 2;
  } else {
    CurrentState& cur = Current();
    std::lock_guard<std::mutex> lock(cur.m);
    out.drive = cur.drive;
  }
  if (out.drive) {
    DriveInfo d = QueryDrive(out.drive);
    if (d.kind == DriveKind::None) return ERROR_INVALID_DRIVE;
    if (d.notReady) return ERROR_NOT_READY;
  }
  if (i < s.size() && IsSep(s[i])) absolute = true;
  if (!absolute) {
    CurrentState& cur = Current();
    std::lock_guard<std::mutex> lock(cur.m);
    out.comps = cur.dirs[out.drive - 'A'];
  }
  std::string comp;
  for (size_t k = i; k <= s.size(); ++k) {
    if (k == s.size() || IsSep(s[k])) {
      if (comp == "..") {
        if (!out.comps.empty()) out.comps.pop_back();
      } else if (!comp.empty() && comp != ".") {
        if (comp.size() > kMaxComponent) return ERROR_FILENAME_EXCED_RANGE;
        out.comps.push_back(comp);
      }
      comp.clear();
    } else {
      comp += s[k];
    }
  }
  if (JoinPlatform(out).size() > kMaxPath) return ERROR_FILENAME_EXCED_RANGE;
  return NO_ERROR;
}

std::string JoinPlatform(const PlatformPath& p) {
  if (!p.drive) return std::string("\\\\") + kHostServer + "\\" + Join(p.comps, '\\');
  return std::string(1, p.drive) + ":\\" + Join(p.comps, '\\');
}

APIRET Resolve(const PlatformPath& p, Resolved& out) {
  out = {};
  std::string host;
  if (p.drive) {
    host = DriveFolder(p.drive);
    if (host.empty()) return ERROR_PATH_NOT_FOUND;
  }
  out.actual.drive = p.drive;
  // What the search learnt of each entry (st_nlink 0: nothing, ask stat).
  struct stat st {};
  bool missing = false;
  for (size_t k = 0; k < p.comps.size(); ++k) {
    bool last = k + 1 == p.comps.size();
    auto name = FindEntry(host, p.comps[k], &st);
    if (name) {
      out.actual.comps.push_back(PlatformFormOf(*name));
    } else {
      if (!last) return ERROR_PATH_NOT_FOUND;
      out.actual.comps.push_back(p.comps[k]);
      name = HostNameOf(p.comps[k]);
      missing = true;
    }
    host += "/" + *name;
    if (!last && ((st.st_nlink == 0 && ::stat(host.c_str(), &st) != 0) || !S_ISDIR(st.st_mode)))
      return ERROR_PATH_NOT_FOUND;
  }
  if (host.empty()) host = "/";
  out.host = host;
  out.platform = JoinPlatform(out.actual);
  if (missing) {
    out.exists = false;
  } else if (!p.comps.empty() && st.st_nlink != 0) {
    out.st = st;
    out.exists = true;
  } else {
    out.exists = ::stat(host.c_str(), &out.st) == 0;
  }
  return NO_ERROR;
}

APIRET ResolvePath(const char* path, Resolved& out) {
  PlatformPath p;
  if (APIRET rc = ParsePath(path, p)) return rc;
  return Resolve(p, out);
}

std::string PlatformNameOfHost(const std::string& host, bool canonical) {
  std::string p = DrivePathOfHost(host, canonical);
  if (!p.empty()) return p;
  std::string out = std::string("\\\\") + kHostServer;
  out += PlatformFormOf(canonical ? host : Canonical(host));
  return out;
}

APIRET SearchAlong(const std::string& list, const std::string& file, bool curDirFirst,
                   Resolved& found) {
  if (file.empty()) return ERROR_FILE_NOT_FOUND;
  // A name with a folder part is looked for only there.
  if (file.find_first_of("\\/:") != std::string::npos) {
    APIRET rc = ResolvePath(file.c_str(), found);
    if (rc) return rc;
    return found.exists ? NO_ERROR : ERROR_FILE_NOT_FOUND;
  }
  std::vector<std::string> folders;
  if (curDirFirst) folders.push_back(".");
  std::string item;
  for (size_t k = 0; k <= list.size(); ++k) {
    if (k == list.size() || list[k] == ';') {
      size_t b = item.find_first_not_of(' '), e = item.find_last_not_of(' ');
      if (b != std::string::npos) folders.push_back(item.substr(b, e - b + 1));
      item.clear();
    } else {
      item += list[k];
    }
  }
  for (const auto& folder : folders) {
    std::string candidate = folder;
    if (!IsSep(candidate.back())) candidate += '\\';
    candidate += file;
    if (ResolvePath(candidate.c_str(), found) == NO_ERROR && found.exists) return NO_ERROR;
  }
  return ERROR_FILE_NOT_FOUND;
}

bool IsCurrentDir(const PlatformPath& p) {
  if (!p.drive) return false;
  CurrentState& cur = Current();
  std::lock_guard<std::mutex> lock(cur.m);
  const auto& dir = cur.dirs[p.drive - 'A'];
  if (dir.size() != p.comps.size()) return false;
  for (size_t i = 0; i < dir.size(); ++i)
    if (!SameText(dir[i], p.comps[i])) return false;
  return true;
}

}  // namespace os2layer::dos

namespace os2layer {

using namespace dos;

APIRET FullPlatformPath(const char* path, std::string& full) {
  LookupScope scope;
  Resolved r;
  PlatformPath p;
  if (APIRET rc = ParsePath(path, p)) return rc;
  // Components that do not exist (or whose folder does not) stay as written.
  if (Resolve(p, r) == NO_ERROR) {
    full = r.platform;
  } else {
    full = JoinPlatform(p);
  }
  return NO_ERROR;
}

APIRET HostPath(const char* path, std::string& host) {
  LookupScope scope;
  Resolved r;
  if (APIRET rc = ResolvePath(path, r)) return rc;
  host = r.host;
  return NO_ERROR;
}

std::string PlatformPathOfHost(const std::string& host) { return DrivePathOfHost(host); }

std::string SearchList(const std::string& list, const std::string& file) {
  LookupScope scope;
  Resolved r;
  if (SearchAlong(list, file, false, r) != NO_ERROR) return "";
  return r.host;
}

}  // namespace os2layer

using namespace os2layer::dos;

APIRET APIENTRY DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical) {
  if (!pdisknum || !plogical) return ERROR_INVALID_PARAMETER;
  CurrentState& cur = Current();
  {
    std::lock_guard<std::mutex> lock(cur.m);
    *pdisknum = static_cast<ULONG>(cur.drive - 'A' + 1);
  }
  *plogical = LogicalDriveMap();
  return NO_ERROR;
}

namespace {

// Keeps the host's working folder on the current folder, so that host-level
// relative names (a log file opened with fopen) land where the program is.
void FollowOnHost(char drive) {
  CurrentState& cur = Current();
  PlatformPath p;
  {
    std::lock_guard<std::mutex> lock(cur.m);
    if (drive != cur.drive) return;
    p.drive = drive;
    p.comps = cur.dirs[drive - 'A'];
  }
  Resolved r;
  if (Resolve(p, r) == NO_ERROR && r.exists) {
    int ignored = ::chdir(r.host.c_str());
    (void)ignored;
  }
}

}  // namespace

APIRET APIENTRY DosSetDefaultDisk(ULONG disknum) {
  if (disknum < 1 || disknum > 26) return ERROR_INVALID_DRIVE;
  char letter = static_cast<char>('A' + disknum - 1);
  if (QueryDrive(letter).kind == DriveKind::None) return ERROR_INVALID_DRIVE;
  CurrentState& cur = Current();
  {
    std::lock_guard<std::mutex> lock(cur.m);
    cur.drive = letter;
  }
  FollowOnHost(letter);
  return NO_ERROR;
}

APIRET APIENTRY DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf) {
  if (!pcbBuf) return ERROR_INVALID_PARAMETER;
  CurrentState& cur = Current();
  std::string dir;
  {
    std::lock_guard<std::mutex> lock(cur.m);
    if (disknum == 0) disknum = static_cast<ULONG>(cur.drive - 'A' + 1);
    if (disknum > 26) return ERROR_INVALID_DRIVE;
    dir = Join(cur.dirs[disknum - 1], '\\');
  }
  if (QueryDrive(static_cast<char>('A' + disknum - 1)).kind == DriveKind::None)
    return ERROR_INVALID_DRIVE;
  if (!pBuf || *pcbBuf < dir.size() + 1) {
    *pcbBuf = static_cast<ULONG>(dir.size() + 1);
    return ERROR_BUFFER_OVERFLOW;
  }
  std::memcpy(pBuf, dir.c_str(), dir.size() + 1);
  *pcbBuf = static_cast<ULONG>(dir.size() + 1);
  return NO_ERROR;
}

APIRET APIENTRY DosSetCurrentDir(PCSZ pszDir) {
  Resolved r;
  if (APIRET rc = ResolvePath(pszDir, r)) return rc;
  if (!r.actual.drive || !r.exists || !S_ISDIR(r.st.st_mode)) return ERROR_PATH_NOT_FOUND;
  CurrentState& cur = Current();
  {
    std::lock_guard<std::mutex> lock(cur.m);
    cur.dirs[r.actual.drive - 'A'] = r.actual.comps;
  }
  FollowOnHost(r.actual.drive);
  return NO_ERROR;
}

APIRET APIENTRY DosSearchPath(ULONG flag, PCSZ pszPathOrName, PCSZ pszFilename, PBYTE pBuf,
                              ULONG cbBuf) {
  if (!pszFilename || !pBuf) return ERROR_INVALID_PARAMETER;
  std::string list;
  if (flag & SEARCH_ENVIRONMENT) {
    const char* v = pszPathOrName ? std::getenv(pszPathOrName) : nullptr;
    if (!v) return ERROR_ENVVAR_NOT_FOUND;
    list = v;
  } else if (pszPathOrName) {
    list = pszPathOrName;
  }
  LookupScope scope;
  Resolved r;
  if (APIRET rc = SearchAlong(list, pszFilename, (flag & SEARCH_CUR_DIRECTORY) != 0, r)) return rc;
  if (cbBuf < r.platform.size() + 1) return ERROR_BUFFER_OVERFLOW;
  std::memcpy(pBuf, r.platform.c_str(), r.platform.size() + 1);
  return NO_ERROR;
}
