// A running system with the platform's help files on drive C:, the
// installer's files in C:\INST\, and a wizard form whose option controls are
// made in code. Message dialogs are answered by a timer (OK unless a test
// queues other answers) and read back from the trace.
#ifndef INSTALLER_TESTS_INSTALLERFIXTURE_H
#define INSTALLER_TESTS_INSTALLERFIXTURE_H

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "MainFormUnit.h"
#include "os2test.h"
#include "pmwplayer.h"
#include "rtl.h"
#include "spcc/WindowControls.h"
#include "spcc/StdCtrls.h"

struct Dialog {
  std::string title, text, list, answer;
};

class InstallerTest : public ::testing::Test {
 public:
  static inline os2test::TempRoot* root_ = nullptr;

  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;
  // A fresh drive and form, for tables of cases that each need one.
  void Reset() {
    TearDown();
    SetUp();
  }

  // Dialog answers in the order the dialogs come (spcc::mrOK, mrCancel);
  // OK for every dialog beyond them.
  void Answer(std::initializer_list<spcc::TModalResult> Results);
  // The message dialogs shown since the test began.
  std::vector<Dialog> Dialogs() const;
  // The progress bar's positions as set since the test began.
  std::vector<int> Progress() const { return progress_; }

  // Files at platform paths, names matched without regard to case as the
  // platform does.
  std::string Host(const std::string& PlatformPath) const;
  std::string Read(const std::string& PlatformPath) const { return os2test::readFile(Host(PlatformPath)); }
  bool Exists(const std::string& PlatformPath) const { return os2test::fileExists(Host(PlatformPath)); }
  void Write(const std::string& PlatformPath, const std::string& Content) const {
    root_->writeFile(PlatformPath, Content);
  }
  void SetReadOnly(const std::string& PlatformPath) const;
  // Every file under a platform folder: relative host path -> bytes.
  std::map<std::string, std::string> Tree(const std::string& PlatformFolder) const;

  // An LX file's module name and imports as the renamer reads them.
  struct LxNames {
    std::string module;
    std::vector<std::string> imports;
  };
  LxNames ReadLxNames(const std::string& PlatformPath) const;

  // The user profile's association list of a filter ("<none>" without one).
  static void WriteList(const char* Filter, const std::string& Data);
  static std::string ReadList(const char* Filter);
  // The desktop's program objects.
  static std::vector<pmwplayer::DesktopObject> Programs();

  TMainForm* form = nullptr;
  std::string platformView, platformViewDoc, platformHelpMgr;  // the original bytes

 private:
  spcc::TTimer* answerer_ = nullptr;
  std::deque<spcc::TModalResult> answers_;
  std::vector<int> progress_;
  size_t traceStart_ = 0;
};

// Holds a file open with a deny mode, as another program would: the
// in-use probe then answers 32.
class HeldOpen {
 public:
  explicit HeldOpen(const std::string& PlatformPath);
  ~HeldOpen();

 private:
  unsigned long file_ = 0;
};

// Holds a file as a loaded module, as a running program holds its modules:
// the file is in use until DosReplaceModule releases it.
class LoadedModule {
 public:
  explicit LoadedModule(const std::string& PlatformPath);
  ~LoadedModule();

 private:
  unsigned long module_ = 0;
};

#endif
