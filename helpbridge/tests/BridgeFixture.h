// A fresh running system per test with the bridge's log switched on, and
// helpers to read the log.
#ifndef BRIDGEFIXTURE_H
#define BRIDGEFIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "os2test.h"

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<os2test::TempRoot>();
    root_->mkdirs("C:\\LOGS");
    setenv("HELPMGR_LOG_DIR", "C:\\LOGS", 1);
  }
  os2test::TempRoot& root() const { return *root_; }
  std::string logPath() const { return root_->host("C:\\LOGS\\helpmgr.log"); }
  std::vector<std::string> log() const { return os2test::readLines(logPath()); }
  // Lines written since the last call.
  std::vector<std::string> newLog() {
    auto all = log();
    std::vector<std::string> out(all.begin() + static_cast<long>(std::min(seen_, all.size())), all.end());
    seen_ = all.size();
    return out;
  }
  void skipLog() { newLog(); }

 private:
  std::unique_ptr<os2test::TempRoot> root_;
  size_t seen_ = 0;
};

// True when `wanted` occurs in `lines` in this order (other lines between).
inline ::testing::AssertionResult InOrder(const std::vector<std::string>& lines,
                                          const std::vector<std::string>& wanted) {
  size_t i = 0;
  for (const auto& l : lines)
    if (i < wanted.size() && l == wanted[i]) ++i;
  if (i == wanted.size()) return ::testing::AssertionSuccess();
  std::string all;
  for (const auto& l : lines) all += "  |" + l + "\n";
  return ::testing::AssertionFailure() << "missing \"" << wanted[i] << "\" in order; log:\n" << all;
}

inline size_t CountLines(const std::vector<std::string>& lines, const std::string& line) {
  size_t n = 0;
  for (const auto& l : lines) n += l == line;
  return n;
}

#endif
