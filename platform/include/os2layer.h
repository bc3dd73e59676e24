/* Inside the layer only: what the layer's modules share with each other
 * (the running system's root, platform paths on the host, the trace).
 * Programs of the system never include this: what they use of it (the
 * trace) is in os2trace.h. Implemented in doscalls. */
#ifndef OS2LAYER_H
#define OS2LAYER_H

#include <string>
#include <vector>

#include "os2def.h"
#include "os2trace.h"

namespace os2layer {

/* Host folder of the running system, found once per process: OS2_ROOT, or
 * without it the default root (DefaultRootDir), laid out on first use. A
 * root that is missing or cannot be used ends the process with a message
 * naming it and exit status 78 (EX_CONFIG). */
OS2_API const std::string& RootDir();
/* Where the default running system lives: $HOME/.os2 ("" without a home
 * folder). Nothing is created. */
OS2_API std::string DefaultRootDir();
/* Host folder of the named objects of the running system (root/run). */
OS2_API const std::string& RunDir();
/* This process's and the calling thread's host ids, asked of the host once
 * and kept; a child that fork makes asks again, so it never sees its
 * parent's. */
OS2_API unsigned ProcessId();
OS2_API unsigned ThreadId();
/* Boot drive letter (upper case). */
OS2_API char BootDrive();
/* A value of the root's configuration file root/system.ini ("Key=Value"
 * lines, keys without regard to case, "#" or ";" starts a comment line);
 * `def` when the key or the file is missing. */
OS2_API std::string ConfigValue(const std::string& key, const std::string& def = "");

/* A platform path ("C:\\OS2\\x.dll", "\\x", "x", "/" also a separator),
 * relative to the current drive and folder, made full ("C:\\OS2\\X.DLL" as
 * written by the caller, components that exist in the case they have). */
OS2_API APIRET FullPlatformPath(const char* path, std::string& full);
/* The host path of a platform path: existing components matched without
 * regard to case, missing ones as written. ERROR_INVALID_DRIVE,
 * ERROR_PATH_NOT_FOUND (a missing folder before the last component),
 * ERROR_FILENAME_EXCED_RANGE. */
OS2_API APIRET HostPath(const char* path, std::string& host);
/* The platform path of a host path inside a drive folder ("" outside). */
OS2_API std::string PlatformPathOfHost(const std::string& host);

/* The platform's code page (850) and the host's UTF-8 (doscalls/codepage.cpp).
 * Names cross between the two in the path mapping only (doscalls/paths.cpp).
 * A character the page lacks, or a byte that starts no UTF-8 character,
 * becomes kNotIn850: a wildcard, which no platform name of a file holds, so
 * the name it stands in cannot be taken for another file's. `exact` tells
 * whether none was needed. */
constexpr char kNotIn850 = '?';
unsigned UnicodeOf850(unsigned char ch);
std::string Utf8Of850(const std::string& text);
std::string Cp850OfUtf8(const std::string& text, bool* exact = nullptr);

/* Finds a file along a ";"-separated list of platform folders, ignoring case;
 * returns the host path ("" when not found). */
OS2_API std::string SearchList(const std::string& list, const std::string& file);

/* The trace: os2trace.h. */

/* The platform's code for the host error `err` met by the platform call
 * `call`: one table names the errors the file calls meet; a missing entry
 * gives `notFound` (a file or a path, as the call says). Any other errno is
 * a general failure (ERROR_GEN_FAILURE) and writes a trace line naming the
 * call and the errno, so that it can be given its own code. */
OS2_API APIRET ErrnoToRc(int err, const char* call, APIRET notFound = ERROR_FILE_NOT_FOUND);

/* A back end of the layer: the shared object of that file name beside the
 * layer library, opened on first use and never unloaded (its state lives as
 * long as the process). Answers the table its entry point gives, when the
 * table's leading version and size fields are the ones asked for; else
 * nullptr with the reason in `error`. `path` is the file's full path. */
OS2_API const void* LoadBackend(const char* fileName, const char* entryName, unsigned version,
                                unsigned size, std::string& path, std::string& error);
template <class Table>
const Table* LoadBackendTable(const char* fileName, const char* entryName, unsigned version,
                              std::string& path, std::string& error) {
  return static_cast<const Table*>(LoadBackend(fileName, entryName, version, sizeof(Table), path, error));
}

/* ---- The platform as installed (platform/pmwp/Layout.cpp) ----
 *
 * A small but real LX executable (an MZ stub, the LX header, the resident
 * name table with the module name, an empty entry table and the import
 * module name table), which the loader recognises and the module renamer
 * reads and changes. */
OS2_API std::string LxExecutable(const std::string& moduleName, const std::vector<std::string>& imports,
                                 bool library);
/* The platform's help viewer and help manager on a boot drive:
 * X:\OS2\VIEW.EXE and X:\OS2\VIEWDOC.EXE (programs importing DOSCALLS,
 * PMWIN and HELPMGR) and X:\OS2\DLL\HELPMGR.DLL (module name HELPMGR). */
struct PlatformFile {
  std::string path;  /* platform path */
  std::string bytes;
};
OS2_API std::vector<PlatformFile> PlatformHelpFiles(char bootDrive);

/* Lays out a running system's root folder (host path) as an installed
 * platform on its boot drive: \OS2 with HELP, BOOK, DLL and APPS, the
 * platform's help files (PlatformHelpFiles), the desktop's folders with a
 * program object for the viewer (kPlatformViewerId) in the tools folder,
 * the user profile \OS2\OS2.INI whose association lists for "*.INF" and
 * "*.HLP" name that object, and last \CONFIG.SYS with LIBPATH, PATH, HELP
 * and BOOKSHELF. A boot drive that has a CONFIG.SYS is laid out already
 * and is left as it is; otherwise only what is missing is made (folders and
 * the root included) and no file is ever replaced, so processes laying out
 * one root at once end with one layout (Made for the one that finished
 * it, Existed for the others). Failed sets `error`. */
enum class Layout { Made, Existed, Failed };
OS2_API Layout LayOutPlatform(const std::string& root, char bootDrive, std::string& error);
inline constexpr char kPlatformViewerId[] = "<WP_VIEW>";

/* What a file holds, from its first bytes: a host program or script, a
 * program or module of the platform's formats (which cannot run here), or
 * anything else. */
enum class ExeFormat { Unreadable, Elf, Script, Lx, OtherPlatform, Other };
OS2_API ExeFormat ExecutableFormat(const std::string& host);

/* The environment variable through which a program started by the layer
 * finds its start gate ("fd:inode" of a pipe's read end): the layer of the
 * started program waits until the pipe's write end is closed, which its
 * starter does once the start is in the trace, so the program's own trace
 * lines always come after it. */
inline constexpr char kStartGateVar[] = "OS2_START_GATE";

/* The whole of a small host file (the layer's own tables, /proc entries,
 * an input script), read without the stream library, whose locale set-up
 * would otherwise run at every program's start; false when it cannot be
 * read. */
OS2_API bool ReadHostFile(const std::string& host, std::string& out);
/* The lines of a text without their "\n" (a "\r" before it stays). */
OS2_API std::vector<std::string> Lines(const std::string& text);

/* Marks/unmarks a host file as in use by this process (a loaded module or
 * a running program): other processes' opens for writing fail with 32. */
OS2_API void MarkInUse(const std::string& host);
OS2_API void UnmarkInUse(const std::string& host);

}  // namespace os2layer

#endif
