// The running system's root folder and the trace, shared by the layer's modules.
#include <dlfcn.h>
#include <fcntl.h>
#include <ftw.h>
#include <link.h>
#include <pwd.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sysexits.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "dosinternal.h"
#include "os2layer.h"

extern char** environ;

// Weak: a program with the C library inside does not take getpwuid (and the
// user data base's machinery behind it) into its link; it asks getent.
#pragma weak getpwuid

namespace os2layer {

namespace {

// A person at a terminal gets a message naming the root and a status that
// scripts can tell apart; the layer's calls above could not report it anyway.
[[noreturn]] void NoRunningSystem(const std::string& why) {
  std::string line = std::string(program_invocation_short_name) + ": " + why +
                     ": no running system to join\n";
  ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
  (void)n;
  // _exit, not exit: the root is first asked for inside calls and static
  // initialisers, where end routines that reach the layer again must not run.
  ::_exit(EX_CONFIG);
}

// A root given by the user, or the default one once it exists: a folder
// where this process can make run/ and a file in it. Found by doing it,
// not by asking access(), which says yes to root on any folder, one on a
// read-only file system (/sys, a read-only mount) included.
void CheckUsable(const std::string& root, const char* namedBy) {
  struct stat st {};
  std::string named = std::string(namedBy) + " \"" + root + "\"";
  if (::stat(root.c_str(), &st) != 0)
    NoRunningSystem(named + (errno == ENOENT ? std::string(" does not exist")
                                             : " cannot be used (" + std::string(std::strerror(errno)) + ")"));
  if (!S_ISDIR(st.st_mode)) NoRunningSystem(named + " is not a folder");
  auto unusable = [&](const std::string& why) { NoRunningSystem(named + " cannot be used (" + why + ")"); };
  std::string run = root + "/run";
  if (::mkdir(run.c_str(), 0777) != 0 && errno != EEXIST) unusable(std::strerror(errno));
  if (::stat(run.c_str(), &st) != 0) unusable(std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) unusable("its run is not a folder");
  std::string probe = run + "/usable-XXXXXX";
  int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) unusable(std::strerror(errno));
  int closed = ::close(fd);
  if (::unlink(probe.c_str()) != 0 || closed != 0) unusable(std::strerror(errno));
}

void Say(const std::string& what) {
  std::string line = std::string(program_invocation_short_name) + ": OS2_ROOT is not set: " + what +
                     " (drive C: as an installed platform: C:\\OS2 with HELP, BOOK, DLL and APPS, the "
                     "platform's viewer and help manager, the desktop, C:\\CONFIG.SYS)\n";
  ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
  (void)n;
}

// One entry of a tree removed deepest first; what cannot go stays, and the
// walk goes on with the rest. (std::filesystem would bring the stream
// library's locale set-up into every program's start.)
int RemoveEntry(const char* path, const struct stat*, int, FTW*) {
  ::remove(path);
  return 0;
}

// Lays out the default running system beside its final place and renames
// it there, so that processes starting together never see half of it; the
// one whose rename wins says so.
void CreateDefaultRoot(const std::string& root) {
  std::string tmp = root + ".new-XXXXXX";
  if (!::mkdtemp(tmp.data()))
    NoRunningSystem("the default root \"" + root + "\" cannot be created (" + std::strerror(errno) + ")");
  std::string why;
  bool ok = LayOutPlatform(tmp, 'C', why) != Layout::Failed;
  int err = errno;
  if (ok && ::rename(tmp.c_str(), root.c_str()) == 0) {
    Say("created the default running system in " + root);
    return;
  }
  if (ok) err = errno;
  ::nftw(tmp.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  // Another process made it first: use theirs.
  if (ok && (err == EEXIST || err == ENOTEMPTY)) return;
  NoRunningSystem("the default root \"" + root + "\" cannot be created (" +
                  (ok ? std::string(std::strerror(err)) : why) + ")");
}

}  // namespace

namespace {

// The user's home folder as the host's user data base gives it, which may
// be more than the password file (a directory service, a user data base
// daemon), or why it could not be asked. Its modules are loaded into the process by
// getpwuid; a program with the C library inside cannot take them and asks
// the host's getent, which looks the user up the same way.
struct HomeFolder {
  std::string dir, why;
};

HomeFolder HomeOfUser(uid_t uid) {
  const std::string id = std::to_string(uid);
  if (&getpwuid && dos::SharedCLibrary()) {
    const passwd* pw = ::getpwuid(uid);
    return {pw && pw->pw_dir ? pw->pw_dir : "", ""};
  }
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {"", std::string("getent cannot be run (") + std::strerror(errno) + ")"};
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string idArg = id;
  char* argv[] = {const_cast<char*>("getent"), const_cast<char*>("passwd"), idArg.data(), nullptr};
  pid_t pid = -1;
  int spawned = ENOENT;
  for (const char* getent : {"/usr/bin/getent", "/bin/getent"})
    if ((spawned = ::posix_spawn(&pid, getent, &actions, nullptr, argv, environ)) == 0) break;
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  char buf[1024];
  for (ssize_t n; spawned == 0 && ((n = ::read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR));)
    if (n > 0) text.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  if (spawned != 0) return {"", std::string("getent cannot be run (") + std::strerror(spawned) + ")"};
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const std::string asked = "getent passwd " + id;
  if (WIFSIGNALED(status)) return {"", asked + " ended with signal " + std::to_string(WTERMSIG(status))};
  // Status 2: no such user in the data base.
  if (WEXITSTATUS(status) != 0) return {"", asked + " failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")"};
  // name:password:uid:gid:comment:home:shell
  std::vector<std::string> lines = Lines(text);
  std::vector<std::string> fields;
  if (!lines.empty()) {
    size_t start = 0;
    for (size_t colon; (colon = lines[0].find(':', start)) != std::string::npos; start = colon + 1)
      fields.push_back(lines[0].substr(start, colon - start));
    fields.push_back(lines[0].substr(start));
  }
  if (fields.size() < 7 || fields[2] != id) return {"", asked + " gave no user entry"};
  return {fields[5], ""};
}

// Asked once per process, whoever asks first (the program's in-use mark at
// its start, then its root).
const HomeFolder& UserHome() {
  static const HomeFolder home = HomeOfUser(::getuid());
  return home;
}

}  // namespace

std::string DefaultRootDir() {
  const char* home = std::getenv("HOME");
  std::string dir = home && *home ? home : UserHome().dir;
  if (dir.empty()) return "";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return (dir == "/" ? "" : dir) + "/.os2";
}

const std::string& RootDir() {
  static const std::string root = [] {
    const char* r = std::getenv("OS2_ROOT");
    if (r && *r) {
      std::string s = r;
      while (s.size() > 1 && s.back() == '/') s.pop_back();
      CheckUsable(s, "OS2_ROOT");
      return s;
    }
    // Without OS2_ROOT, the user's own running system, made on first use.
    std::string s = DefaultRootDir();
    if (s.empty()) {
      const char* home = std::getenv("HOME");
      const std::string& why = home && *home ? std::string() : UserHome().why;
      NoRunningSystem(why.empty() ? "OS2_ROOT is not set and there is no home folder for the default root"
                                  : "OS2_ROOT is not set and the home folder for the default root is not known: " + why);
    }
    struct stat st {};
    if (::lstat(s.c_str(), &st) != 0 && errno == ENOENT) CreateDefaultRoot(s);
    CheckUsable(s, "the default root");
    // A folder made by hand (a drive for the installer's files, say) gets
    // what is missing of the platform; a system laid out stays as it is.
    std::string why;
    switch (LayOutPlatform(s, 'C', why)) {
      case Layout::Made: Say("laid out the default running system in " + s); break;
      case Layout::Failed: NoRunningSystem("the default root \"" + s + "\" cannot be laid out (" + why + ")");
      case Layout::Existed: break;
    }
    // Programs this one starts, even with an environment of their own, join
    // the same running system.
    ::setenv("OS2_ROOT", s.c_str(), 1);
    return s;
  }();
  return root;
}

// Made when the root was found usable.
const std::string& RunDir() {
  static const std::string run = RootDir() + "/run";
  return run;
}

namespace {

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// root/system.ini, read once per process like OS2_ROOT.
const std::map<std::string, std::string>& Config() {
  static const std::map<std::string, std::string> config = [] {
    std::map<std::string, std::string> m;
    std::string text;
    ReadHostFile(RootDir() + "/system.ini", text);
    for (std::string line : Lines(text)) {
      line = Trimmed(line);
      if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') continue;
      size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      m[Upper(Trimmed(line.substr(0, eq)))] = Trimmed(line.substr(eq + 1));
    }
    return m;
  }();
  return config;
}

}  // namespace

std::string ConfigValue(const std::string& key, const std::string& def) {
  auto it = Config().find(Upper(key));
  return it == Config().end() ? def : it->second;
}

char BootDrive() {
  static const char boot = [] {
    std::string v = ConfigValue("BootDrive", "C");
    if (!v.empty() && std::isalpha(static_cast<unsigned char>(v[0])) &&
        (v.size() == 1 || (v.size() == 2 && v[1] == ':')))
      return static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
    return 'C';
  }();
  return boot;
}

bool TraceOn() {
  const char* t = std::getenv("OS2_TRACE");
  return t && *t;
}

namespace {
std::atomic<unsigned> cachedPid{0};
thread_local unsigned cachedTid = 0;
// Set before the first id is kept: fork copies the caches, the child (one
// thread, the one that forked) forgets them.
void ForgetIdsInAChild() {
  static const bool once = [] {
    return ::pthread_atfork(nullptr, nullptr, [] {
      cachedPid.store(0, std::memory_order_relaxed);
      cachedTid = 0;
    }) == 0;
  }();
  (void)once;
}
}  // namespace

unsigned ProcessId() {
  unsigned p = cachedPid.load(std::memory_order_relaxed);
  if (p) return p;
  ForgetIdsInAChild();
  p = static_cast<unsigned>(::getpid());
  cachedPid.store(p, std::memory_order_relaxed);
  return p;
}

unsigned ThreadId() {
  if (cachedTid) return cachedTid;
  ForgetIdsInAChild();
  cachedTid = static_cast<unsigned>(::syscall(SYS_gettid));
  return cachedTid;
}

void Trace(const char* call, const std::string& fields) {
  const char* t = std::getenv("OS2_TRACE");
  if (!t || !*t) return;
  std::string line = std::string(call) + " pid=" + std::to_string(ProcessId());
  if (!fields.empty()) line += " " + fields;
  line += "\n";
  // One write on an O_APPEND descriptor, so lines of processes never interleave.
  int fd = ::open(t, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  ssize_t n = ::write(fd, line.data(), line.size());
  (void)n;
  ::close(fd);
}

std::string TraceStr(const std::string& name, const char* value) {
  std::string out = name + "=\"";
  for (const char* p = value ? value : ""; *p; ++p) {
    // One event, one line: line breaks and tabs as the readers take them.
    if (*p == '\n' || *p == '\r' || *p == '\t') {
      out += *p == '\n' ? "\\n" : *p == '\r' ? "\\r" : "\\t";
      continue;
    }
    if (*p == '"' || *p == '\\') out += '\\';
    out += *p;
  }
  return out + "\"";
}

std::string TraceNum(const std::string& name, long long value) {
  return name + "=" + std::to_string(value);
}

std::string TraceHex(const std::string& name, unsigned long long value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llx", value);
  return name + "=" + buf;
}

const void* LoadBackend(const char* fileName, const char* entryName, unsigned version, unsigned size,
                        std::string& path, std::string& error) {
  Dl_info info{};
  path.clear();
  // A back end needs the host's shared C library and its thread state: in
  // a program with the C library inside, it would bring a second one.
  const dos::HostLoaderCalls* loader = dos::HostLoader();
  if (!dos::SharedCLibrary() || !loader) {
    error = "this program has the C library inside";
    return nullptr;
  }
  if (loader->address(reinterpret_cast<void*>(&LoadBackend), &info, nullptr, 0) && info.dli_fname) {
    std::string self = info.dli_fname;
    size_t slash = self.rfind('/');
    if (slash != std::string::npos) path = self.substr(0, slash + 1);
  }
  path += fileName;
  void* dl = loader->open(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
#ifdef OS2_LIB_DIR
  // A program that has the layer inside finds the back ends where the
  // layer library lives, not beside itself.
  if (!dl) {
    path = std::string(OS2_LIB_DIR) + fileName;
    dl = loader->open(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  }
#endif
  if (!dl) {
    const char* e = loader->error();
    error = e ? e : "cannot be loaded";
    return nullptr;
  }
  // Every table starts with its version and its size.
  struct Head {
    unsigned version;
    unsigned size;
  };
  auto entry = reinterpret_cast<const void* (*)()>(loader->symbol(dl, entryName));
  const auto* table = static_cast<const Head*>(entry ? entry() : nullptr);
  if (!table || table->version != version || table->size != size) {
    error = "not the back end of this layer";
    return nullptr;
  }
  return table;
}

}  // namespace os2layer
