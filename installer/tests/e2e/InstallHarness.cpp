/*
 * Builds a drive-letter file tree for end-to-end installer tests and runs programs against it.
 * System fills an os2test::TempRoot with help and book directories and copies the distribution
 * files into the install directory. WriteScript and RunFitter then run Fitter.exe from that
 * directory with a scripted input file. ReadTree and NameOnDisk map the root's drives directory
 * back to platform paths, so a test can compare trees and recover on-disk spellings, and LxNames
 * summarizes a module's name and imports. RunTraced runs a host program under ptrace with a
 * seccomp filter that stops it only at calls that may change files, records each change under a
 * given directory, and can kill all its processes at the N-th change or at a time-out.
 */
#include "InstallHarness.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>

#include "LABELFIX.h"
#include "MemoryModuleFile.h"

namespace fs = std::filesystem;
// The host process's own environment, which Environment copies as the base for a traced program.
extern char** environ;

namespace e2e {

// Both the copied distribution files and Fitter.exe's path are built by appending a file name to
// this, so it has to end in a backslash.
const char* const kInstallDir = "D:\\INSTALL\\";

// The install directory is made before anything is copied into it; directory_iterator does not
// recurse, so only regular files at the top of OS2_DIST_DIR are copied and subdirectories are
// skipped.
System::System() : root_(std::make_unique<os2test::TempRoot>()) {
  os2test::WritePlatformHelpFiles(*root_);
  root_->mkdirs("C:\\OS2\\HELP");
  root_->mkdirs("C:\\OS2\\BOOK");
  root_->mkdirs(kInstallDir);
  for (const auto& e : fs::directory_iterator(OS2_DIST_DIR))
    if (e.is_regular_file())
      root_->copyIn(e.path().string(), std::string(kInstallDir) + e.path().filename().string());
}

// Built fresh on each call; RunFitter puts these entries first and appends its own after them.
std::vector<std::string> System::env() const {
  return {"PATH=C:\\OS2", "HELP=C:\\OS2\\HELP", "BOOKSHELF=C:\\OS2\\BOOK", "OSDIR", "PROGRAMS",
          "OS2_INPUT_TIMEOUT=30000", "PELLORA_DEBUG="};
}

namespace {

// Upper-cases byte by byte; the cast to unsigned char keeps bytes above 127 from reaching
// std::toupper as negative values, which is undefined.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// "drives/c/OS2/VIEW.EXE" -> "C:\OS2\VIEW.EXE"
std::string PlatformPath(const fs::path& relToDrives) {
  std::string out;
  bool first = true;
  // The first component becomes the drive with a colon and later ones are joined with backslashes;
  // the letter's case is kept, so "c/OS2/X" gives "c:\OS2\X" and callers upper-case it. An empty
  // path gives an empty string.
  for (const auto& part : relToDrives) {
    if (first) {
      out = part.string() + ":";
      first = false;
    } else {
      out += "\\" + part.string();
    }
  }
  return out;
}

}  // namespace

// Keys are upper-cased platform paths and values are file contents, so lookups ignore case; if two
// files differ only in case, the one visited last wins. Only regular files become entries.
Tree ReadTree(const std::string& rootDir) {
  Tree tree;
  const fs::path drives = fs::path(rootDir) / "drives";
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(drives, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // The error_code overloads do not throw; a missing drives directory or a failed step ends the
    // walk, and the tree gathered so far, possibly empty, is returned.
    if (ec) break;
    if (!it->is_regular_file()) continue;
    tree[Upper(PlatformPath(fs::relative(it->path(), drives)))] = os2test::readFile(it->path().string());
  }
  return tree;
}

// Recovers the on-disk spelling for a key made by ReadTree by walking the same directory and
// comparing upper-cased paths; directories can match too, and an empty result means nothing
// matched.
std::string NameOnDisk(const std::string& rootDir, const std::string& key) {
  const fs::path drives = fs::path(rootDir) / "drives";
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(drives, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (ec) break;
    std::string p = PlatformPath(fs::relative(it->path(), drives));
    if (Upper(p) == key) return p;
  }
  return "";
}

std::string LxNames(const std::string& bytes) {
  TMemoryModuleFile file(bytes);
  char* text = nullptr;
  size_t size = 0;
  // The listing that RenameModuleIn writes under ListNames is collected in memory; text and size
  // hold the final contents only after fclose, which is why the stream is closed before they are
  // read.
  FILE* out = open_memstream(&text, &size);
  ULONG rc = RenameModuleIn(file, "X:\\X", ListNames, nullptr, nullptr, out);
  std::fclose(out);
  std::string listed(text, size);
  std::free(text);
  // A failure is returned as text carrying the code, so it can be compared like any other result.
  if (rc != RenameDone) return "not LX (" + std::to_string(rc) + ")";
  // "Module name: VIEW\n  Import: DOSCALLS\n ..." -> "VIEW: DOSCALLS ..."
  std::string names;
  size_t pos = 0;
  while (pos < listed.size()) {
    size_t end = listed.find('\n', pos);
    if (end == std::string::npos) end = listed.size();
    std::string line = listed.substr(pos, end - pos);
    pos = end + 1;
    // 13 and 10 are the lengths of the two prefixes; a later "Module name: " line starts the
    // result over, and lines of any other form are ignored.
    if (line.rfind("Module name: ", 0) == 0) names = line.substr(13) + ":";
    else if (line.rfind("  Import: ", 0) == 0) names += " " + line.substr(10);
  }
  return names;
}

std::string WriteScript(System& sys, const std::string& name, const std::vector<std::string>& steps) {
  std::string text;
  // Each step becomes one line, the last one newline-terminated as well; an empty step list writes
  // an empty file.
  for (const auto& s : steps) text += s + "\n";
  std::string path = sys.dir() + "/" + name + ".script";
  os2test::writeFile(path, text);
  return path;
}

// The caller's entries come after the system's own and after OS2_INPUT naming the script;
// Fitter.exe is run through the host path of the install directory, spawn also gets fitter.err in
// the system directory, and the result is whatever os2test::waitExit reports within timeout.
int RunFitter(System& sys, const std::string& script, const std::vector<std::string>& env,
              std::chrono::seconds timeout) {
  std::vector<std::string> all = sys.env();
  all.push_back("OS2_INPUT=" + script);
  all.insert(all.end(), env.begin(), env.end());
  pid_t pid = os2test::spawn({sys.host(std::string(kInstallDir) + "Fitter.exe")}, all,
                             sys.dir() + "/fitter.err");
  return os2test::waitExit(pid, timeout);
}

// ---- The tracer ----------------------------------------------------------------

namespace {

// Applies each extra entry in order: variables of the same name are removed, then the entry is
// added if it has an '='. A bare name therefore unsets a variable, and a later entry replaces an
// earlier one; for example {"A=1", "A"} leaves no A.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) envs.emplace_back(*e);
  for (const auto& kv : extra) {
    size_t eq = kv.find('=');
    std::string name = (eq == std::string::npos ? kv : kv.substr(0, eq)) + "=";
    std::erase_if(envs, [&](const std::string& s) { return s.rfind(name, 0) == 0; });
    if (eq != std::string::npos) envs.push_back(kv);
  }
  return envs;
}

std::string ReadLink(const std::string& path) {
  char buf[4096];
  // readlink does not NUL-terminate, so the returned length bounds the string; a failed call gives
  // "" and a target longer than 4095 bytes is cut short.
  ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
  return n < 0 ? "" : std::string(buf, static_cast<size_t>(n));
}

// A NUL-terminated string of the tracee.
std::string PeekString(pid_t tid, uint64_t addr) {
  std::string out;
  if (addr == 0) return out;
  char buf[256];
  // At most 16 chunks of 256 bytes are read, capping the result at 4096 bytes; a failed read ends
  // the string with what was gathered before it.
  for (int chunk = 0; chunk < 16; ++chunk) {
    struct iovec local {buf, sizeof buf};
    struct iovec remote {reinterpret_cast<void*>(addr + chunk * sizeof buf), sizeof buf};
    ssize_t n = ::process_vm_readv(tid, &local, 1, &remote, 1, 0);
    if (n <= 0) break;
    const char* nul = static_cast<const char*>(std::memchr(buf, 0, static_cast<size_t>(n)));
    if (nul) return out + std::string(buf, static_cast<size_t>(nul - buf));
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

std::string FdPath(pid_t tid, long long fd) {
  return ReadLink("/proc/" + std::to_string(tid) + "/fd/" + std::to_string(fd));
}

// Resolves a path argument as the *at calls do: absolute paths stay as they are, and relative ones
// are joined to the cwd or to the directory fd's link, with an empty path giving that base alone.
// Nothing is normalized, so with cwd /r, "drives/c/X" gives "/r/drives/c/X".
std::string AtPath(pid_t tid, long long dirfd, uint64_t addr) {
  std::string p = PeekString(tid, addr);
  if (!p.empty() && p[0] == '/') return p;
  std::string base = static_cast<int>(dirfd) == AT_FDCWD ? ReadLink("/proc/" + std::to_string(tid) + "/cwd")
                                                         : FdPath(tid, dirfd);
  return p.empty() ? base : base + "/" + p;
}

// The file change a system call entry makes under drivesDir, "" for none.
std::string ChangeOf(pid_t tid, uint64_t nr, const uint64_t (&a)[6], const std::string& drivesDir) {
  // A plain textual prefix test, so drivesDir has to be spelled the way /proc and the tracee spell
  // paths.
  auto under = [&](const std::string& p) { return p.rfind(drivesDir, 0) == 0; };
  auto fdChange = [&](const char* what, long long fd) {
    std::string p = FdPath(tid, fd);
    return under(p) ? std::string(what) + " " + p : std::string();
  };
  auto pathChange = [&](const char* what, const std::string& p) {
    return under(p) ? std::string(what) + " " + p : std::string();
  };
  switch (nr) {
    case SYS_write: case SYS_pwrite64: case SYS_writev: case SYS_pwritev: case SYS_pwritev2:
      return fdChange("write", static_cast<long long>(a[0]));
    case SYS_ftruncate: return fdChange("ftruncate", static_cast<long long>(a[0]));
    case SYS_fallocate: return fdChange("fallocate", static_cast<long long>(a[0]));
    case SYS_fchmod: return fdChange("fchmod", static_cast<long long>(a[0]));
    case SYS_fsetxattr: return fdChange("fsetxattr", static_cast<long long>(a[0]));
    case SYS_fremovexattr: return fdChange("fremovexattr", static_cast<long long>(a[0]));
    // copy_file_range and splice write to their third argument, the output fd, so that one is
    // checked.
    case SYS_copy_file_range: return fdChange("copy_file_range", static_cast<long long>(a[2]));
    case SYS_sendfile: return fdChange("sendfile", static_cast<long long>(a[0]));
    case SYS_splice: return fdChange("splice", static_cast<long long>(a[2]));
    case SYS_open:
    case SYS_creat: {
      // creat has no flags argument and always creates or truncates; an open without these flags
      // changes nothing by itself, and any write through it is caught at write.
      long long flags = nr == SYS_creat ? O_CREAT | O_TRUNC : static_cast<long long>(a[1]);
      if (!(flags & (O_CREAT | O_TRUNC))) return "";
      return pathChange("open", AtPath(tid, AT_FDCWD, a[0]));
    }
    case SYS_openat: {
      if (!(a[2] & (O_CREAT | O_TRUNC))) return "";
      return pathChange("open", AtPath(tid, static_cast<long long>(a[0]), a[1]));
    }
    case SYS_mkdir: return pathChange("mkdir", AtPath(tid, AT_FDCWD, a[0]));
    case SYS_mkdirat: return pathChange("mkdir", AtPath(tid, static_cast<long long>(a[0]), a[1]));
    case SYS_rmdir: return pathChange("rmdir", AtPath(tid, AT_FDCWD, a[0]));
    case SYS_unlink: return pathChange("unlink", AtPath(tid, AT_FDCWD, a[0]));
    case SYS_unlinkat: return pathChange("unlink", AtPath(tid, static_cast<long long>(a[0]), a[1]));
    case SYS_truncate: return pathChange("truncate", AtPath(tid, AT_FDCWD, a[0]));
    case SYS_chmod: return pathChange("chmod", AtPath(tid, AT_FDCWD, a[0]));
    case SYS_fchmodat: return pathChange("chmod", AtPath(tid, static_cast<long long>(a[0]), a[1]));
    case SYS_setxattr: case SYS_lsetxattr: case SYS_removexattr: case SYS_lremovexattr:
      return pathChange("xattr", AtPath(tid, AT_FDCWD, a[0]));
    case SYS_utimensat:
      // A null path makes utimensat act on the fd itself, so the fd's link names the file.
      return a[1] == 0 ? fdChange("utimens", static_cast<long long>(a[0]))
                       : pathChange("utimens", AtPath(tid, static_cast<long long>(a[0]), a[1]));
    case SYS_utime: case SYS_utimes: return pathChange("utimens", AtPath(tid, AT_FDCWD, a[0]));
    // Links and symlinks are reported as renames too; a change counts when either end is under
    // drivesDir, so moves into and out of it are both seen.
    case SYS_rename: case SYS_link: case SYS_symlink: {
      std::string from = AtPath(tid, AT_FDCWD, a[0]), to = AtPath(tid, AT_FDCWD, a[1]);
      return under(from) || under(to) ? "rename " + from + " -> " + to : "";
    }
    // These calls share one layout: a dirfd and path pair in a[0] and a[1], and another in a[2]
    // and a[3].
    case SYS_renameat: case SYS_renameat2: case SYS_linkat: {
      std::string from = AtPath(tid, static_cast<long long>(a[0]), a[1]);
      std::string to = AtPath(tid, static_cast<long long>(a[2]), a[3]);
      return under(from) || under(to) ? "rename " + from + " -> " + to : "";
    }
    default: return "";
  }
}

// The calls that may change a file (ChangeOf's), as a seccomp filter that
// stops the program at their entry; an open stops only with O_CREAT or
// O_TRUNC.
std::vector<sock_filter> ChangeFilter() {
  // Every number ChangeOf handles, other than open and openat, has to appear here; a call missing
  // from this list never stops the program, so ChangeOf never sees it.
  static const uint32_t kCalls[] = {
      SYS_write,    SYS_pwrite64,  SYS_writev,   SYS_pwritev,      SYS_pwritev2,  SYS_ftruncate,  SYS_fallocate,
      SYS_fchmod,   SYS_fsetxattr, SYS_fremovexattr, SYS_copy_file_range, SYS_sendfile, SYS_splice, SYS_creat,
      SYS_mkdir,    SYS_mkdirat,   SYS_rmdir,    SYS_unlink,       SYS_unlinkat,  SYS_truncate,   SYS_chmod,
      SYS_fchmodat, SYS_setxattr,  SYS_lsetxattr, SYS_removexattr, SYS_lremovexattr, SYS_utimensat, SYS_utime,
      SYS_utimes,   SYS_rename,    SYS_link,     SYS_symlink,      SYS_renameat,  SYS_renameat2,  SYS_linkat};
  constexpr uint32_t kCalled = offsetof(seccomp_data, nr), kArch = offsetof(seccomp_data, arch);
  // Classic BPF loads 32-bit words, and on little-endian x86_64 the low half of an argument comes
  // first; the open flags tested here fit in it.
  auto arg = [](int n) { return static_cast<uint32_t>(offsetof(seccomp_data, args) + 8 * n); };  // low half
  const uint32_t n = std::size(kCalls);
  // Where the blocks start: the open checks after the call list, the stop last.
  const uint32_t open1 = 7 + n, openat = open1 + 3, stop = openat + 3;
  // Jump offsets count from the next instruction and fit in 8 bits; f.size() is the index the new
  // jump will get, so the first call test, at 4, jumps 48 - 4 - 1 = 43 to reach the stop.
  auto to = [](uint32_t target, uint32_t at) { return static_cast<unsigned char>(target - at - 1); };
  std::vector<sock_filter> f = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kArch),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kCalled),
  };
  for (uint32_t call : kCalls) f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, to(stop, f.size()), 0));
  f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_open, to(open1, f.size()), 0));
  f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, to(openat, f.size()), 0));
  f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  // Flags are argument 1 of open and argument 2 of openat; JSET jumps to the stop when either bit
  // is set.
  for (int flagsArg : {1, 2}) {
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, arg(flagsArg)));
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_CREAT | O_TRUNC, to(stop, f.size()), 0));
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  }
  // With no tracer attached, a RET_TRACE call fails with ENOSYS, which is why every process the
  // program forks has to be traced as well.
  f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
  return f;
}

}  // namespace

// Returns the changes in the order their calls entered, the main process's exit code and whether
// it was killed; a killAt of 0 or less never kills. If the fork or the first stop fails, run is
// returned as constructed.
TracedRun RunTraced(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::string& drivesDir, long killAt, std::chrono::seconds timeout) {
  TracedRun run;
  // The leak checker of a sanitizer build stops the program's threads with
  // ptrace at its end, which a traced program cannot allow.
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> all = env;
  // An existing value "a=1" becomes "a=1:detect_leaks=0"; because it comes last, it replaces any
  // ASAN_OPTIONS the caller passed.
  all.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
  std::vector<std::string> envs = Environment(all);
  // These pointers point into argv and envs, which outlive the fork; they and the filter are built
  // beforehand, so the child only makes system calls.
  std::vector<char*> av, ev;
  for (const auto& s : argv) av.push_back(const_cast<char*>(s.c_str()));
  av.push_back(nullptr);
  for (const auto& s : envs) ev.push_back(const_cast<char*>(s.c_str()));
  ev.push_back(nullptr);
  const std::vector<sock_filter> filter = ChangeFilter();
  const sock_fprog program{static_cast<unsigned short>(filter.size()), const_cast<sock_filter*>(filter.data())};

  pid_t pid = ::fork();
  if (pid < 0) return run;
  // The child stops itself so the parent can set trace options before the filter is installed.
  // NO_NEW_PRIVS allows the filter without privileges; 126 marks a failed install and 127 a failed
  // execve, which takes av[0] as a path without searching PATH.
  if (pid == 0) {
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::raise(SIGSTOP);
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0)
      ::_exit(126);
    ::execve(av[0], av.data(), ev.data());
    ::_exit(127);
  }
  int status = 0;
  if (::waitpid(pid, &status, __WALL) != pid || !WIFSTOPPED(status)) return run;
  // TRACESECCOMP turns the filter's RET_TRACE into event stops; the fork, vfork and clone options
  // attach every new process and thread, which inherit the filter; EXITKILL kills them if this
  // process dies; TRACEEXEC makes execve an event stop that the loop continues without a signal.
  long options = PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL | PTRACE_O_TRACECLONE | PTRACE_O_TRACEFORK |
                 PTRACE_O_TRACEVFORK | PTRACE_O_TRACEEXEC;
  ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(options));
  ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);

  // Processes started by the program (threads are ended with it), killed
  // all together at the change asked for or by the watch at the time-out.
  std::mutex mutex;
  // The mutex guards processes, over and timedOut, which both the loop and the watch thread use.
  std::condition_variable ended;
  bool over = false, timedOut = false;
  std::set<pid_t> processes = {pid};
  auto killAll = [&] {
    for (pid_t p : processes) ::kill(p, SIGKILL);
  };
  std::thread watch([&] {
    std::unique_lock<std::mutex> lock(mutex);
    // This returns false only when timeout passes with over still false; the predicate also covers
    // a notification sent before the wait began.
    if (!ended.wait_for(lock, timeout, [&] { return over; })) {
      timedOut = true;
      killAll();
    }
  });
  // Only the calls of the filter stop the program: everything else runs at
  // full speed, and the wait below sleeps until a stop or an end.
  for (;;) {
    // -1 with __WALL reports any traced child, including threads made by clone.
    pid_t tid = ::waitpid(-1, &status, __WALL);
    if (tid < 0) {
      // Any other error, such as having no children left, ends the loop and leaves exitCode as
      // constructed.
      if (errno == EINTR) continue;
      break;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      if (tid == pid) {
        // A death by signal is reported the way shells do it, so SIGKILL (9) gives 137.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      // Other threads and processes only need reaping, which this waitpid has done.
      continue;
    }
    if (!WIFSTOPPED(status)) continue;
    int sig = WSTOPSIG(status);
    // The ptrace event number sits above the 16 low bits of the status.
    int event = status >> 16;
    int deliver = 0;
    if (sig == SIGTRAP && event == PTRACE_EVENT_SECCOMP) {
      struct __ptrace_syscall_info info {};
      long n = ::ptrace(PTRACE_GET_SYSCALL_INFO, tid, reinterpret_cast<void*>(sizeof info), &info);
      // The call returns the size of the data it could fill, and the op check confirms that this
      // is a seccomp stop with nr and args set.
      if (n > 0 && info.op == PTRACE_SYSCALL_INFO_SECCOMP) {
        std::string change = ChangeOf(tid, info.seccomp.nr, info.seccomp.args, drivesDir);
        if (!change.empty()) {
          run.changes.push_back(change);
          // With killAt = 3, the first two changes are made, and the third is recorded and then
          // killed while its thread is still stopped.
          if (killAt > 0 && static_cast<long>(run.changes.size()) == killAt) {
            run.killed = true;
            std::lock_guard<std::mutex> lock(mutex);
            killAll();
            continue;  // it dies stopped, before the call is made
          }
        }
      }
    } else if (sig == SIGTRAP && event != 0) {
      // A new process is added so a later kill covers it; if killing has already happened, it
      // missed that kill and is killed now. Clone events add nothing, because threads end with
      // their process.
      if (event == PTRACE_EVENT_FORK || event == PTRACE_EVENT_VFORK) {
        unsigned long child = 0;
        ::ptrace(PTRACE_GETEVENTMSG, tid, nullptr, &child);
        std::lock_guard<std::mutex> lock(mutex);
        processes.insert(static_cast<pid_t>(child));
        if (run.killed || timedOut) ::kill(static_cast<pid_t>(child), SIGKILL);
      }
    } else if (sig != SIGSTOP) {
      deliver = sig;  // a new thread's or process's first stop is SIGSTOP: swallowed
    }
    ::ptrace(PTRACE_CONT, tid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Set under the mutex so the watch's predicate sees it.
    over = true;
  }
  // Wakes the watch at once instead of after the full timeout; the join also makes timedOut
  // readable here without the lock.
  ended.notify_all();
  watch.join();
  // A time-out overrides whatever exit code was recorded.
  if (timedOut) run.exitCode = -1;
  // What it started goes with it.
  for (pid_t p : processes)
    if (p != pid && ::kill(p, SIGKILL) == 0) ::waitpid(p, &status, __WALL);
  // Reaps any children still left, without blocking, so none outlive the run.
  while (::waitpid(-1, &status, __WALL | WNOHANG) > 0) {
  }
  return run;
}

}  // namespace e2e
