// One message from this process to a window of another and back, through
// the window manager (post and post back; send and answer), against the same
// round trip over a bare Unix-domain socket pair between two processes.
#include <benchmark/benchmark.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pmwin.h"

namespace {

constexpr ULONG kPing = WM_USER + 1;  // mp1: the window to answer, mp2: a number
constexpr ULONG kPong = WM_USER + 2;  // mp1: the number back
constexpr ULONG kAsk = WM_USER + 3;   // sent: answered with mp1 + 1

struct Frame {  // the size of the layer's own frame, for a fair comparison
  char bytes[48];
};

int socketPeer = -1;
HAB hab = 0;
HWND echoWindow = 0;
HWND myWindow = 0;
pid_t echoPids[2] = {0, 0};

MRESULT EXPENTRY Echo(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == kPing) WinPostMsg(HWNDFROMMP(mp1), kPong, mp2, nullptr);
  if (msg == kAsk) return MRFROMLONG(LONGFROMMP(mp1) + 1);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

pid_t StartSocketEcho() {
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, sv) != 0) std::abort();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::close(sv[0]);
    Frame f;
    while (::read(sv[1], &f, sizeof f) == static_cast<ssize_t>(sizeof f))
      if (::write(sv[1], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) break;
    ::_exit(0);
  }
  ::close(sv[1]);
  socketPeer = sv[0];
  return pid;
}

pid_t StartWindowEcho() {
  int p[2];
  if (::pipe(p) != 0) std::abort();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    HAB h = WinInitialize(0);
    WinCreateMsgQueue(h, 0);
    WinRegisterClass(h, "Echo", Echo, 0, 0);
    HWND w = WinCreateWindow(HWND_OBJECT, "Echo", "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 1, nullptr, nullptr);
    if (::write(p[1], &w, sizeof w) != sizeof w) ::_exit(1);
    QMSG q;
    while (WinGetMsg(h, &q, 0, 0, 0)) WinDispatchMsg(h, &q);
    ::_exit(0);
  }
  ::close(p[1]);
  if (::read(p[0], &echoWindow, sizeof echoWindow) != sizeof echoWindow) std::abort();
  ::close(p[0]);
  return pid;
}

void BM_BareSocketPairRoundTrip(benchmark::State& state) {
  Frame f{};
  for (auto _ : state) {
    if (::write(socketPeer, &f, sizeof f) != sizeof f || ::read(socketPeer, &f, sizeof f) != sizeof f)
      state.SkipWithError("socket echo failed");
  }
}
BENCHMARK(BM_BareSocketPairRoundTrip)->UseRealTime();

void BM_PostRoundTrip(benchmark::State& state) {
  ULONG n = 0;
  QMSG q;
  for (auto _ : state) {
    WinPostMsg(echoWindow, kPing, MPFROMHWND(myWindow), MPFROMLONG(++n));
    if (!WinGetMsg(hab, &q, 0, kPong, kPong) || LONGFROMMP(q.mp1) != n) state.SkipWithError("lost answer");
  }
}
BENCHMARK(BM_PostRoundTrip)->UseRealTime();

// The two round trips taken in turn, so that both see the same load on the
// machine; the counters give each one's mean and their ratio (the goal: a
// post round trip at most 1.2 times the bare socket's).
void BM_PostAgainstSocketInTurn(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Clock::duration post{}, bare{};
  ULONG n = 0;
  QMSG q;
  Frame f{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    WinPostMsg(echoWindow, kPing, MPFROMHWND(myWindow), MPFROMLONG(++n));
    if (!WinGetMsg(hab, &q, 0, kPong, kPong) || LONGFROMMP(q.mp1) != n) state.SkipWithError("lost answer");
    auto t1 = Clock::now();
    if (::write(socketPeer, &f, sizeof f) != sizeof f || ::read(socketPeer, &f, sizeof f) != sizeof f)
      state.SkipWithError("socket echo failed");
    auto t2 = Clock::now();
    post += t1 - t0;
    bare += t2 - t1;
  }
  double iterations = static_cast<double>(state.iterations());
  double postNs = std::chrono::duration<double, std::nano>(post).count() / iterations;
  double bareNs = std::chrono::duration<double, std::nano>(bare).count() / iterations;
  state.counters["post_ns"] = postNs;
  state.counters["socket_ns"] = bareNs;
  state.counters["ratio"] = postNs / bareNs;
}
BENCHMARK(BM_PostAgainstSocketInTurn)->UseRealTime();

void BM_SendRoundTrip(benchmark::State& state) {
  ULONG n = 0;
  for (auto _ : state) {
    if (LONGFROMMR(WinSendMsg(echoWindow, kAsk, MPFROMLONG(n), nullptr)) != n + 1) state.SkipWithError("wrong answer");
    ++n;
  }
}
BENCHMARK(BM_SendRoundTrip)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // A running system of its own, without a trace (a trace line per post
  // would be measured too).
  std::string root = (std::filesystem::temp_directory_path() / "os2bench-XXXXXX").string();
  if (!::mkdtemp(root.data())) return 1;
  std::filesystem::create_directories(root + "/run");
  ::setenv("OS2_ROOT", root.c_str(), 1);
  ::unsetenv("OS2_TRACE");

  echoPids[0] = StartSocketEcho();
  echoPids[1] = StartWindowEcho();
  hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  myWindow = WinCreateWindow(HWND_OBJECT, "#1", "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 1, nullptr, nullptr);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  ::close(socketPeer);
  ::kill(echoPids[0], SIGTERM);  // a datagram socket has no end of file to tell it
  WinPostMsg(echoWindow, WM_QUIT, nullptr, nullptr);
  for (pid_t pid : echoPids) ::waitpid(pid, nullptr, 0);
  std::filesystem::remove_all(root);
  return 0;
}
