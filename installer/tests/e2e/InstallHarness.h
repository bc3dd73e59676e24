// Whole-program runs of the installer in fresh running systems: the system
// laid out as the platform has it, the installer run from a copy of the
// dist folder and driven by an input script, and what it left read back
// (the files of the drives, the LX names in them, the trace).
#ifndef INSTALLHARNESS_H
#define INSTALLHARNESS_H

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lxfiles.h"
#include "os2test.h"

namespace e2e {

// Where the installer is run from in every system: a copy of the dist folder.
extern const char* const kInstallDir;  // "D:\\INSTALL\\"

// A fresh running system whose boot drive C: holds the platform's viewer,
// document viewer and help manager (LX files), C:\OS2\HELP and C:\OS2\BOOK,
// and the installer with every file it installs in D:\INSTALL.
class System {
 public:
  System();
  os2test::TempRoot& root() { return *root_; }
  const std::string& dir() const { return root_->dir(); }
  std::string host(const std::string& platformPath) const { return root_->host(platformPath); }
  // The environment of every program of the system: its PATH, HELP and
  // BOOKSHELF in the platform's form, the script's patience.
  std::vector<std::string> env() const;

 private:
  std::unique_ptr<os2test::TempRoot> root_;
};

// Every file of the system's drives: upper-cased platform path -> bytes.
using Tree = std::map<std::string, std::string>;
Tree ReadTree(const std::string& rootDir);
// Platform path of a tree key's file as its name is written on disk
// ("C:\OS2\DLL\HelpMgr.dll"), "" when it is not there.
std::string NameOnDisk(const std::string& rootDir, const std::string& key);

// The LX names of an executable's bytes, read with the module renamer's own
// reader: "VIEW: DOSCALLS PMWIN HELPMGR" (module name, then the imports), or
// "not LX (n)" with the renamer's result.
std::string LxNames(const std::string& bytes);

// Writes an input script into the system's root; answers its host path.
std::string WriteScript(System& sys, const std::string& name, const std::vector<std::string>& steps);

// Runs D:\INSTALL\Fitter.exe with the script and the extra environment until
// it ends; answers its exit code (128 + signal, -1 after the time-out).
int RunFitter(System& sys, const std::string& script, const std::vector<std::string>& env = {},
              std::chrono::seconds timeout = std::chrono::seconds(60));

// ---- Runs stopped at a file change ------------------------------------------

// A run of a program under the tracer: its file changes inside the
// system's drives (a write, a file made, renamed, removed or its attributes
// changed), in the order the program entered them.
struct TracedRun {
  int exitCode = -1;                 // exit code, 128 + signal, -1 after the time-out
  std::vector<std::string> changes;  // "renameat2 /.../.~copy-1 -> /.../VIEW.EXE" ...
  bool killed = false;               // killed at the change asked for
};

// Runs argv (argv[0] a host path) with the extra environment; with killAt
// n > 0 the program is killed (SIGKILL) on entering its n-th file change
// under drivesDir, before that change is made.
TracedRun RunTraced(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::string& drivesDir, long killAt,
                    std::chrono::seconds timeout = std::chrono::seconds(120));

}  // namespace e2e

#endif
