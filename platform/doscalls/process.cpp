// The process: information blocks, environment, exit, sleeping, the beep
// and the hard-error setting. A program whose executable lies in a drive
// folder of the running system marks it in use while it runs.
#include <limits.h>
#include <pthread.h>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "doscalls.h"
#include "dosinternal.h"
#include "os2layer.h"

extern char** environ;

using namespace os2layer::dos;

namespace {

// Only for a process that belongs to a running system that exists: the root
// is looked up without RootDir(), which would end a process that has none
// and lay out the default root for every program linked to the layer.
__attribute__((constructor)) void MarkProgramInUse() {
  const char* given = std::getenv("OS2_ROOT");
  std::string root = given && *given ? given : os2layer::DefaultRootDir();
  if (root.empty()) return;
  const std::string& exe = ProgramHostPath();
  if (InDrivesFolder(root, exe)) os2layer::MarkInUse(exe);
}

// A program started by the layer waits at its start gate before anything
// else of the layer runs (see os2layer::kStartGateVar). The variable goes
// at once, so that programs this one starts never see it; a descriptor that
// is not that pipe (the variable came through some other start) is left alone.
__attribute__((constructor)) void PassStartGate() {
  const char* v = std::getenv(os2layer::kStartGateVar);
  if (!v) return;
  char* end = nullptr;
  long fd = std::strtol(v, &end, 10);
  unsigned long long inode = (end && *end == ':') ? std::strtoull(end + 1, nullptr, 10) : 0;
  ::unsetenv(os2layer::kStartGateVar);
  struct stat st {};
  if (fd < 0 || fd > INT_MAX || ::fstat(static_cast<int>(fd), &st) != 0 || !S_ISFIFO(st.st_mode) ||
      st.st_ino != inode)
    return;
  // The starter closes the write end right after its trace line; the time
  // limit only guards against a starter that hangs in between.
  pollfd p{static_cast<int>(fd), POLLIN, 0};
  while (::poll(&p, 1, 10000) < 0 && errno == EINTR) {
  }
  ::close(static_cast<int>(fd));
}

// The argument string: the arguments joined by blanks (the layer's program
// start passes it as one argument, which then comes through unchanged).
std::string ArgumentString() {
  std::string all;
  os2layer::ReadHostFile("/proc/self/cmdline", all);
  std::string args;
  size_t start = all.find('\0');
  bool first = true;
  while (start != std::string::npos && start + 1 < all.size()) {
    size_t end = all.find('\0', start + 1);
    if (!first) args += ' ';
    args += all.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    first = false;
    start = end;
  }
  return args;
}

PIB* ProcessBlock() {
  static PIB* pib = [] {
    static std::string cmd, env;
    char name[CCHMAXPATH * 4];
    if (DosQueryModuleName(ProgramModule(), sizeof name, name) != NO_ERROR) name[0] = 0;
    cmd = std::string(name) + '\0' + ArgumentString() + '\0' + '\0';
    for (char** e = environ; e && *e; ++e) env += std::string(*e) + '\0';
    env += '\0';
    static PIB block{};
    block.pib_ulpid = os2layer::ProcessId();
    block.pib_ulppid = static_cast<ULONG>(::getppid());
    block.pib_hmte = ProgramModule();
    block.pib_pchcmd = cmd.data();
    block.pib_pchenv = env.data();
    return &block;
  }();
  return pib;
}

std::atomic<ULONG> hardErrors{FERR_ENABLEHARDERR};

}  // namespace

APIRET APIENTRY DosGetInfoBlocks(PTIB* pptib, PPIB* pppib) {
  if (pptib) {
    thread_local TIB2 tib2{};
    thread_local TIB tib{};
    tib2.tib2_ultid = os2layer::ThreadId();
    tib.tib_ptib2 = &tib2;
    tib.tib_ordinal = tib2.tib2_ultid;
    *pptib = &tib;
  }
  if (pppib) {
    PIB* pib = ProcessBlock();
    // A child that fork made has its own ids, not the ones kept for the parent.
    if (pib->pib_ulpid != os2layer::ProcessId()) {
      pib->pib_ulpid = os2layer::ProcessId();
      pib->pib_ulppid = static_cast<ULONG>(::getppid());
    }
    *pppib = pib;
  }
  return NO_ERROR;
}

VOID APIENTRY DosExit(ULONG action, ULONG result) {
  if (action == EXIT_THREAD && os2layer::ProcessId() != os2layer::ThreadId())
    ::pthread_exit(nullptr);
  std::exit(static_cast<int>(result));
}

APIRET APIENTRY DosScanEnv(PCSZ pszName, PCSZ* ppszValue) {
  if (!pszName || !ppszValue) return ERROR_INVALID_PARAMETER;
  const char* v = std::getenv(pszName);
  if (!v) return ERROR_ENVVAR_NOT_FOUND;
  *ppszValue = v;
  return NO_ERROR;
}

APIRET APIENTRY DosSleep(ULONG msec) {
  if (msec == 0) {
    ::sched_yield();
    return NO_ERROR;
  }
  struct timespec ts {static_cast<time_t>(msec / 1000), static_cast<long>(msec % 1000) * 1000000L};
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
  return NO_ERROR;
}

APIRET APIENTRY DosBeep(ULONG freq, ULONG dur) {
  os2layer::Trace("DosBeep", os2layer::TraceNum("freq", freq) + " " + os2layer::TraceNum("dur", dur));
  return NO_ERROR;
}

APIRET APIENTRY DosError(ULONG error) {
  hardErrors = error;
  return NO_ERROR;
}
