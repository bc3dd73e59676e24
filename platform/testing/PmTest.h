// Shared by the window manager's tests: a fresh running system with an
// anchor block and a queue for the test's thread, handles passed between
// processes through small files, and pumping messages while waiting.
#ifndef PMTEST_H
#define PMTEST_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "os2test.h"
#include "pmwin.h"

namespace pmtest {

class PmFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::make_unique<os2test::TempRoot>();
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hab, 0u);
    ASSERT_NE(hmq, 0u);
  }
  void TearDown() override {
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }
  std::string file(const std::string& name) const { return root->dir() + "/" + name; }
  // Starts a child routine that publishes numbers into the file of its name
  // (its first argument) and returns them once they are there.
  std::vector<unsigned long> startPublisher(const std::string& child, pid_t& pid);
  std::vector<os2test::TraceLine> trace(const std::string& call) const {
    std::vector<os2test::TraceLine> out;
    for (auto& l : os2test::readTrace(root->tracePath()))
      if (l.call == call) out.push_back(l);
    return out;
  }

  std::unique_ptr<os2test::TempRoot> root;
  HAB hab = 0;
  HMQ hmq = 0;
};

// A child hands numbers (window handles) to the test: written whole, then
// renamed, so the reader never sees half a file.
inline void Publish(const std::string& path, const std::vector<unsigned long>& values) {
  std::ostringstream ss;
  for (auto v : values) ss << v << "\n";
  os2test::writeFile(path + ".tmp", ss.str());
  std::rename((path + ".tmp").c_str(), path.c_str());
}

// The lines of a file written whole by another process (none after the time-out).
inline std::vector<std::string> AwaitLines(const std::string& path) {
  if (!os2test::waitFor([&] { return os2test::fileExists(path); })) return {};
  return os2test::readLines(path);
}

inline std::vector<unsigned long> AwaitPublished(const std::string& path) {
  std::vector<unsigned long> out;
  for (auto& l : AwaitLines(path)) out.push_back(std::stoul(l));
  return out;
}

// Dispatches what arrives for the calling thread until pred() holds (false
// after the time-out).
inline bool PumpUntil(HAB hab, const std::function<bool()>& pred,
                      std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    bool got = false;
    QMSG q;
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) {
      WinDispatchMsg(hab, &q);
      got = true;
    }
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!got) ::usleep(1000);
  }
}

inline std::vector<unsigned long> PmFixture::startPublisher(const std::string& child, pid_t& pid) {
  pid = os2test::spawnChild(child, {file(child)});
  return AwaitPublished(file(child));
}

// A child's message loop until WM_QUIT.
inline void RunLoop(HAB hab) {
  QMSG q;
  while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
}

inline std::string Hex(unsigned long v) {
  char b[32];
  std::snprintf(b, sizeof b, "0x%lx", v);
  return b;
}

}  // namespace pmtest

#endif
