// Stand-in IBMHMGR.DLL: each entry point appends "IBMHMGR pid=<pid>
// entry="<NAME>" ordinal=<n>" to the running system's trace and returns 0.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "os2module.h"

namespace {

// Appends one line per call to the file named by OS2_TRACE, opening and closing it each time. An
// unset or empty variable, or a file that fails to open, skips the trace, and every path returns
// 0.
ULONG Trace(const char* name, ULONG ordinal) {
  const char* path = std::getenv("OS2_TRACE");
  if (!path || !*path) return 0;
  std::string line = "IBMHMGR pid=" + std::to_string(::getpid()) + " entry=\"" + name +
                     "\" ordinal=" + std::to_string(ordinal) + "\n";
  // O_APPEND puts each write at the file's current end even when other processes append too;
  // O_CREAT makes the file on first use.
  int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return 0;
  ssize_t n = ::write(fd, line.data(), line.size());
  (void)n;
  ::close(fd);
  return 0;
}

// Defines an argument-less entry point that traces its own name (#fn) with the given ordinal, e.g.
// STAND_IN(MSCSTRICMP, 46) writes entry="MSCSTRICMP" ordinal=46.
#define STAND_IN(fn, ordinal) \
  ULONG APIENTRY fn() { return Trace(#fn, ordinal); }
STAND_IN(IOLOADALLTOC, 28)
STAND_IN(IOFREEALLTOC, 30)
STAND_IN(IOFREEIOINFOLIST, 32)
STAND_IN(HMSETHELPDATABASE, 37)
STAND_IN(MSCSTRICMP, 46)
STAND_IN(MSCSTRNICMP, 47)
STAND_IN(SEARCHMINDEX, 89)
STAND_IN(DBMSTRTOK2, 90)
#undef STAND_IN

PFN Entry(ULONG (*fn)()) { return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(fn)); }

}  // namespace

OS2_BEGIN_DECLS
OS2_API extern const char Os2ModuleName[] = "IBMHMGR";
// Each row pairs an ordinal and name with its function; the zero row ends the table. These
// ordinals must match the macro lines, since the trace reports those.
OS2_MODULE_EXPORTS = {
    {28, "IOLOADALLTOC", Entry(IOLOADALLTOC), nullptr},
    {30, "IOFREEALLTOC", Entry(IOFREEALLTOC), nullptr},
    {32, "IOFREEIOINFOLIST", Entry(IOFREEIOINFOLIST), nullptr},
    {37, "HMSETHELPDATABASE", Entry(HMSETHELPDATABASE), nullptr},
    {46, "MSCSTRICMP", Entry(MSCSTRICMP), nullptr},
    {47, "MSCSTRNICMP", Entry(MSCSTRNICMP), nullptr},
    {89, "SEARCHMINDEX", Entry(SEARCHMINDEX), nullptr},
    {90, "DBMSTRTOK2", Entry(DBMSTRTOK2), nullptr},
    {0, nullptr, nullptr, nullptr},
};
OS2_END_DECLS
