// Shared by the control program's tests: a fresh running system per test.
#ifndef DOSCALLS_TESTS_DOSTEST_H
#define DOSCALLS_TESTS_DOSTEST_H

#include <gtest/gtest.h>

#include <string>

#include "doscalls.h"
#include "os2test.h"

class DosTest : public ::testing::Test {
 protected:
  os2test::TempRoot root;  // made before any layer call of the test

  // Opens with the given access and share mode, opening an existing file or
  // creating it; returns the code, the handle in `h`.
  APIRET Open(const std::string& path, ULONG mode, HFILE& h,
              ULONG flags = OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW) {
    ULONG action = 0;
    return DosOpen(path.c_str(), &h, &action, 0, FILE_NORMAL, flags, mode, nullptr);
  }
  // The code of opening for writing (closed again at once).
  APIRET WriteProbe(const std::string& path) {
    HFILE h = 0;
    APIRET rc = Open(path, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, h, OPEN_ACTION_OPEN_IF_EXISTS);
    if (rc == NO_ERROR) DosClose(h);
    return rc;
  }
  void SetAttributes(const std::string& path, ULONG attr) {
    FILESTATUS3 fs{};
    ASSERT_EQ(DosQueryPathInfo(path.c_str(), FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
    fs.fdateLastWrite = FDATE{};
    fs.ftimeLastWrite = FTIME{};
    fs.attrFile = attr;
    ASSERT_EQ(DosSetPathInfo(path.c_str(), FIL_STANDARD, &fs, sizeof fs, 0), NO_ERROR);
  }
  ULONG Attributes(const std::string& path) {
    FILESTATUS3 fs{};
    EXPECT_EQ(DosQueryPathInfo(path.c_str(), FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
    return fs.attrFile;
  }
  // A signal file for child processes: they wait for it to appear.
  std::string SignalPath() const { return root.dir() + "/go"; }
  void Signal() const { os2test::writeFile(SignalPath(), "go"); }
};

// In a child: waits until the test writes the signal file.
inline bool WaitForSignal(const std::string& path) {
  return os2test::waitFor([&] { return os2test::fileExists(path); }, std::chrono::seconds(60));
}

#endif
