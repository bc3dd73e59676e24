// Feeds argument strings of up to 255 characters to the command-line parser.
// The parser reads the environment and asks the window manager for the
// screen size, so the run gets a system root of its own.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "CmdLineParameterUnit.h"
#include "LauncherUnits.h"
#include "rtl.h"

namespace {
std::string rootDir;

void RemoveRoot() {
  std::error_code ec;
  std::filesystem::remove_all(rootDir, ec);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "os2fuzz-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) abort();
  rootDir = tmpl;
  std::filesystem::create_directories(rootDir + "/drives/c/OS2/DLL");
  std::filesystem::create_directories(rootDir + "/run");
  setenv("OS2_ROOT", rootDir.c_str(), 1);
  unsetenv("OS2_TRACE");
  unsetenv("PELLORA_DEBUG");
  atexit(RemoveRoot);
  InitializeLauncherUnits();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 255) size = 255;
  std::string args(reinterpret_cast<const char*>(data), size);
  TCmdLineParameters params;
  params.parseCmdLine(args);
  // What the launch road relies on: the string is kept whole and the file
  // list carries no blanks at its ends.
  if (params.commandLine != args) abort();
  const std::string& f = params.fileNames;
  if (!f.empty() && (f.front() == ' ' || f.back() == ' ')) abort();
  (void)params.getFileNames(false);
  return 0;
}
