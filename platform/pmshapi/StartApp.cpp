// Program start (WinStartApp): finds the program along PATH in the
// platform's form, starts it without a shell and without waiting (posix_spawn),
// passes the argument string as one argument, and tells a notify window when
// it ends.
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "os2layer.h"
#include "pmshapi.h"
#include "pmwinlayer.h"
#include "shapilayer.h"

extern char** environ;

namespace {

// The call that starts the program (WinStartApp, DosStartSession) names the
// trace line and takes the reason of a failure.
thread_local const char* tCall = "WinStartApp";
thread_local ERRORID tError = 0;

bool HasFolderPart(const std::string& name) {
  return name.find_first_of("\\/:") != std::string::npos;
}

// The host file of the program: a name with a folder or drive is taken as
// written, a bare name is looked for along PATH (ignoring case).
std::string FindProgram(const std::string& name) {
  std::string host;
  if (HasFolderPart(name)) {
    if (os2layer::HostPath(name.c_str(), host) != NO_ERROR) return "";
  } else {
    const char* path = std::getenv("PATH");
    host = os2layer::SearchList(path ? path : "", name);
  }
  struct stat st{};
  if (host.empty() || ::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  return host;
}

// A host program or script runs; the platform's own formats cannot run here.
enum class Kind { Runnable, Platform, Other };

Kind ProgramKind(const std::string& host) {
  switch (os2layer::ExecutableFormat(host)) {
    case os2layer::ExeFormat::Elf:
    case os2layer::ExeFormat::Script: return Kind::Runnable;
    case os2layer::ExeFormat::Lx:
    case os2layer::ExeFormat::OtherPlatform: return Kind::Platform;
    default: return Kind::Other;
  }
}

// The environment block "NAME=value\0...\0\0", or the process's own. The
// layer's own variables are kept, so the program joins this running system;
// an input script is not: it drives the program it was given to, and a
// program that one starts (the viewer from the installer's Done page) would
// otherwise take its steps for its own and end when they do not fit it.
std::vector<std::string> Environment(PCSZ block) {
  std::vector<std::string> env;
  if (!block) {
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
  } else {
    for (const char* p = block; *p; p += std::strlen(p) + 1) env.emplace_back(p);
  }
  std::erase_if(env, [](const std::string& e) {
    return e.starts_with("OS2_INPUT=") || e.starts_with("OS2_INPUT_TIMEOUT=");
  });
  if (!block) return env;
  for (const char* name : {"OS2_ROOT", "OS2_TRACE"}) {
    const char* v = std::getenv(name);
    std::string prefix = std::string(name) + "=";
    bool given = false;
    for (auto& e : env) given = given || e.compare(0, prefix.size(), prefix) == 0;
    if (v && !given) env.push_back(prefix + v);
  }
  return env;
}

void TraceStart(const std::string& exe, const char* args, HWND notify, HAPP happ, ERRORID error) {
  if (!os2layer::TraceOn()) return;
  std::string fields = os2layer::TraceStr("exe", exe.c_str()) + " " + os2layer::TraceStr("args", args) +
                       " " + os2layer::TraceHex("notify", notify) + " " + os2layer::TraceNum("happ", happ);
  if (error) fields += " " + os2layer::TraceHex("error", error);
  os2layer::Trace(tCall, fields);
}

HAPP Fail(const std::string& exe, const char* args, HWND notify, ERRORID error) {
  tError = error;
  TraceStart(exe, args, notify, 0, error);
  return 0;
}

// Reaps the program and, with a notify window, posts the termination notice.
void Watch(pid_t pid, HWND notify) {
  std::thread([pid, notify] {
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    ULONG code = 0;
    if (r == pid) code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (notify) WinPostMsg(notify, WM_APPTERMINATENOTIFY, MPFROMLONG(pid), MPFROMLONG(code));
  }).detach();
}

}  // namespace

static HAPP Start(HWND hwndNotify, PPROGDETAILS pDetails, PCSZ pszParams, ULONG fbOptions) {
  const char* args = (fbOptions & SAF_INSTALLEDCMDLINE) ? (pDetails ? pDetails->pszParameters : nullptr)
                                                        : pszParams;
  if (!args) args = "";
  if (!pDetails || !pDetails->pszExecutable || !*pDetails->pszExecutable)
    return Fail("", args, hwndNotify, PMERR_INVALID_PARAMETER);
  std::string name = pDetails->pszExecutable;
  if (hwndNotify && !WinIsWindow(0, hwndNotify)) return Fail(name, args, hwndNotify, PMERR_INVALID_HWND);

  std::string host = FindProgram(name);
  if (host.empty()) return Fail(name, args, hwndNotify, PMERR_START_APP_FAILED);
  // The platform path of the folder, then the file's own name: a file that
  // is a link stays the name it was found under. Only the trace and the
  // failures name it, so it is found only for them (it costs a realpath).
  auto exe = [&] {
    size_t slash = host.rfind('/');
    std::string folder = os2layer::PlatformPathOfHost(host.substr(0, slash));
    return folder.empty() ? name : folder + (folder.back() == '\\' ? "" : "\\") + host.substr(slash + 1);
  };
  if (ProgramKind(host) != Kind::Runnable || ::access(host.c_str(), X_OK) != 0)
    return Fail(exe(), args, hwndNotify, PMERR_INVALID_PROGRAM);

  std::string folder;
  if (pDetails->pszStartupDir && *pDetails->pszStartupDir) {
    struct stat st{};
    if (os2layer::HostPath(pDetails->pszStartupDir, folder) != NO_ERROR || ::stat(folder.c_str(), &st) != 0 ||
        !S_ISDIR(st.st_mode))
      return Fail(exe(), args, hwndNotify, PMERR_START_APP_FAILED);
  }

  // The argument string travels as one argument, unchanged; an empty one as none.
  std::vector<std::string> env = Environment(pDetails->pszEnvironment);
  std::vector<char*> argv = {host.data()};
  std::string argString = args;
  if (!argString.empty()) argv.push_back(argString.data());
  argv.push_back(nullptr);

  // The program is started with vfork semantics (posix_spawn: no copy of this
  // process's page tables; back as soon as the exec is done or has failed).
  // Its start reaches the trace before its own lines: the program's layer
  // waits at a gate, the read end of a pipe that it inherits and finds named
  // in its environment, until the write end closes after the trace line.
  int gate[2];
  struct stat gateStat{};
  if (::pipe2(gate, O_CLOEXEC) != 0) return Fail(exe(), args, hwndNotify, PMERR_START_APP_FAILED);
  if (::fstat(gate[0], &gateStat) != 0) {
    ::close(gate[0]);
    ::close(gate[1]);
    return Fail(exe(), args, hwndNotify, PMERR_START_APP_FAILED);
  }
  std::erase_if(env, [](const std::string& e) { return e.rfind(os2layer::kStartGateVar + std::string("="), 0) == 0; });
  env.push_back(std::string(os2layer::kStartGateVar) + "=" + std::to_string(gate[0]) + ":" +
                std::to_string(gateStat.st_ino));
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, gate[0], gate[0]);  // the same number: kept open across the exec
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  int err = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(gate[0]);
  if (err != 0) {
    ::close(gate[1]);
    return Fail(exe(), args, hwndNotify, PMERR_START_APP_FAILED);
  }
  if (os2layer::TraceOn()) TraceStart(exe(), args, hwndNotify, static_cast<HAPP>(pid), 0);
  ::close(gate[1]);
  Watch(pid, hwndNotify);
  return static_cast<HAPP>(pid);
}

HAPP pmshapilayer::StartProgram(const char* call, HWND hwndNotify, PPROGDETAILS pDetails, PCSZ pszParams,
                                ULONG fbOptions, ERRORID& error) {
  tCall = call;
  tError = 0;
  HAPP happ = Start(hwndNotify, pDetails, pszParams, fbOptions);
  error = tError;
  tCall = "WinStartApp";
  return happ;
}

HAPP APIENTRY WinStartApp(HWND hwndNotify, PPROGDETAILS pDetails, PCSZ pszParams, PVOID, ULONG fbOptions) {
  ERRORID error = 0;
  HAPP happ = pmshapilayer::StartProgram("WinStartApp", hwndNotify, pDetails, pszParams, fbOptions, error);
  if (!happ) pmwinlayer::SetLastError(error);
  return happ;
}
