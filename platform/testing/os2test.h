// Test support: a fresh running system (OS2_ROOT) per test process, file and
// trace helpers, child processes, and waiting for effects with a time-out.
#ifndef OS2TEST_H
#define OS2TEST_H

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace os2test {

// A fresh folder of a test under the build tree (test-roots/), named
// "<prefix>-<pid>-<start time>-XXXXXX" after the process that made it, and
// removed with everything in it on destruction unless OS2_KEEP_ROOT is set.
// A test that is killed or crashes cannot remove its folders: the next
// test program that makes one removes every folder whose process is gone.
class TestFolder {
 public:
  explicit TestFolder(const std::string& prefix);
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// A fresh system root in a test folder: drives/c with C:\OS2 and
// C:\OS2\DLL, run/, and OS2_ROOT and OS2_TRACE (root/trace.log) set in this
// process's environment.
class TempRoot {
 public:
  TempRoot();
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  const std::string& dir() const { return folder_.dir(); }
  std::string tracePath() const { return dir() + "/trace.log"; }
  // Host path of a platform path, components as written ("C:\\A\\b" ->
  // root/drives/c/A/b). Only for setting up and checking tests.
  std::string host(const std::string& platformPath) const;
  // Creates the folders of a platform path.
  void mkdirs(const std::string& platformPath) const;
  // Writes a file (creating its folders) at a platform path.
  void writeFile(const std::string& platformPath, const std::string& content) const;
  // Copies a host file to a platform path (creating its folders).
  void copyIn(const std::string& hostFile, const std::string& platformPath) const;
  // Copies the files of a host folder (not its subfolders) into a platform
  // folder, as a person copies a program's folder; false when the host
  // folder cannot be read.
  bool copyFolderIn(const std::string& hostDir, const std::string& platformDir) const;

 private:
  TestFolder folder_;
};

// One trace line: the call name and its fields (strings unescaped).
struct TraceLine {
  std::string call;
  std::map<std::string, std::string> fields;
  std::string raw;
  const std::string& operator[](const std::string& k) const;
  bool has(const std::string& k) const { return fields.count(k) != 0; }
};
TraceLine parseTraceLine(const std::string& line);
std::vector<TraceLine> readTrace(const std::string& path);

std::string readFile(const std::string& path);
// The bytes of a 64-bit ELF object with its first DT_NEEDED naming a string
// at 0x7ffffff0, far outside its string table (the host's loader dies on
// it); "" when it has none.
std::string elfWithNeededOutsideStrings(std::string bytes);
std::vector<std::string> readLines(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
bool fileExists(const std::string& path);

// Polls until pred() is true or the time-out passes; returns pred()'s last
// value. The time-out only ends a wait for what never comes: it is generous,
// for machines with few and busy cores.
bool waitFor(const std::function<bool()>& pred,
             std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Starts a program directly (no shell) with the given argv (argv[0] is the
// program path) and extra environment entries "NAME=value" ("NAME" alone
// removes the variable); with errorFile, its standard error goes there.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
            const std::string& errorFile = "");
// Waits for a child; returns its exit code, 128+signal, or -1 on time-out
// (the child is then killed).
int waitExit(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(60));

// A program of the build driven as a separate process by an input script
// over a fresh running system (root), as a person would use it: its
// snapshots go to snapDir, its standard error to errFile. The programs'
// test fixtures derive from it.
class ScriptedProgram {
 public:
  explicit ScriptedProgram(std::string program) : program_(std::move(program)) {}

  // Runs the program with the script (the input time-out in ms as given);
  // answers its exit code.
  int run(const std::string& script, const std::string& timeoutMs = "60000");
  // The trace lines of one call, in order.
  std::vector<TraceLine> lines(const std::string& call) const;

  TempRoot root;
  std::string snapDir = root.dir() + "/snap";
  std::string errFile = root.dir() + "/stderr.txt";

 private:
  std::string program_;
};

// Child processes from the test program itself: a test file registers a
// child routine with OS2TEST_CHILD(name) { ... return exitCode; }, and a test
// starts it with spawnChild("name", {args}). The test program's main (from
// this library) runs the routine instead of the tests when started so.
using ChildFn = int (*)(const std::vector<std::string>& args);
bool registerChild(const char* name, ChildFn fn);
pid_t spawnChild(const std::string& name, const std::vector<std::string>& args = {},
                 const std::vector<std::string>& env = {}, const std::string& errorFile = "");

}  // namespace os2test

#define OS2TEST_CHILD(name)                                                          \
  static int os2test_child_##name(const std::vector<std::string>& args);             \
  static const bool os2test_child_reg_##name =                                       \
      ::os2test::registerChild(#name, &os2test_child_##name);                        \
  static int os2test_child_##name([[maybe_unused]] const std::vector<std::string>& args)

#endif
