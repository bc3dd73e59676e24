// Inside doscalls only: what the control program's source modules share —
// the drive table, platform paths resolved to host paths, the sharing marks
// on host files, and the per-process module list.
#ifndef DOSCALLS_DOSINTERNAL_H
#define DOSCALLS_DOSINTERNAL_H

#include <dlfcn.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "doscalls.h"
#include "os2module.h"

namespace os2layer::dos {

// ---- Drives (drives.cpp) -------------------------------------------------
enum class DriveKind { None, Hard, CD, Floppy, Removable, Network };

struct DriveInfo {
  char letter = 0;  // 'A'..'Z'
  DriveKind kind = DriveKind::None;
  std::string label;
  ULONG serial = 0;
  bool notReady = false;
  std::string remote;  // network drives: "\\SERVER\SHARE"
};

// The drive as the table (root/drives.ini) or, without an entry, its folder
// drives/<letter> describes it; kind None for a letter not in use.
DriveInfo QueryDrive(char letter);
// Bit 0 = A: every drive whose kind is not None.
ULONG LogicalDriveMap();
// Host folder of a drive ("" when the letter has no folder).
std::string DriveFolder(char letter);
// Inside a LookupScope: the scope's record of a drive's folder ("" not looked
// up yet, "-" none), else nullptr (paths.cpp).
std::string* ScopedDriveFolder(char letter);

// ---- Paths (paths.cpp) ----------------------------------------------------
// A platform path taken apart: a drive letter, or 0 for a host path written
// "\\HOST\dir\file" (a program or folder outside every drive), and its
// components from the root.
struct PlatformPath {
  char drive = 0;
  std::vector<std::string> comps;
};

// Makes a path full (current drive and folder), resolving "." and "..";
// checks the drive and the platform's length limits.
APIRET ParsePath(const char* path, PlatformPath& out);

struct Resolved {
  std::string host;      // host path (missing last component as written)
  std::string platform;  // full platform path, existing components in their case
  PlatformPath actual;   // the same, taken apart
  bool exists = false;
  struct stat st {};
};
// Resolves a parsed path: every component but the last must be an existing
// folder (ERROR_PATH_NOT_FOUND); the last may be missing.
APIRET Resolve(const PlatformPath& p, Resolved& out);
APIRET ResolvePath(const char* path, Resolved& out);

// The platform form of a path: "X:\A\B", "X:\" for a root, "\\HOST\..." for host paths.
std::string JoinPlatform(const PlatformPath& p);
// The platform name of any host path: inside a drive "X:\...", else
// "\\HOST\...". A host path known to be canonical is not resolved again.
std::string PlatformNameOfHost(const std::string& host, bool canonical = false);
// The host (UTF-8) name of a platform (code page 850) name.
std::string HostNameOf(const std::string& name);
// The host name of the entry of a host folder whose platform name equals
// `name` without regard to case (the exact name first); nullopt when there
// is none, and for a name holding os2layer::kNotIn850. With `found`, the
// entry's status when the exact name was found and is no symbolic link
// (else found->st_nlink is 0).
std::optional<std::string> FindEntry(const std::string& folder, const std::string& name,
                                     struct stat* found = nullptr);
// The entries of a host folder ("." and ".." left out) by their platform
// names: a character that code page 850 lacks, or a byte that is no UTF-8,
// shown as os2layer::kNotIn850.
struct FolderEntry {
  std::string name;  // platform
  std::string host;
};
std::vector<FolderEntry> FolderEntries(const std::string& folder);
// The entry names of a host folder ("." and ".." among them; none when it
// cannot be read). A listing is kept in the process while the folder's
// stamps stay as they were, and taken only once the file system's clock has
// moved past them, so that no change can hide behind an unchanged stamp.
std::vector<std::string> FolderNames(const std::string& folder);
// Case-insensitive (ASCII) equality.
bool SameText(const std::string& a, const std::string& b);
// Characters the platform's file systems do not accept in a name.
bool ValidName(const std::string& name);
// Whether a folder is the current folder of its drive in this process.
bool IsCurrentDir(const PlatformPath& p);
// Folder listings and drive folders looked up while a scope is open on the
// thread are kept until the outermost scope of the thread ends: one call of
// the layer that resolves several paths lists each folder once. Only calls
// that change nothing on disk open a scope.
class LookupScope {
 public:
  LookupScope();
  ~LookupScope();
  LookupScope(const LookupScope&) = delete;
  LookupScope& operator=(const LookupScope&) = delete;
};
// Platform path search along a ";" list (the current folder first when asked).
APIRET SearchAlong(const std::string& list, const std::string& file, bool curDirFirst,
                   Resolved& found);

// ---- Sharing marks (sharing.cpp) -------------------------------------------
// Marker bytes far beyond any file data that opens hold shared OFD locks on.
enum Mark : unsigned {
  kOpenRead = 1u << 0,
  kOpenWrite = 1u << 1,
  kDenyRead = 1u << 2,
  kDenyWrite = 1u << 3,
  kInUse = 1u << 4,
};
constexpr unsigned kAnyMark = kOpenRead | kOpenWrite | kDenyRead | kDenyWrite | kInUse;

// Holds the sharing lock of the running system (one check-and-take at a time).
class SharingGuard {
 public:
  SharingGuard();
  ~SharingGuard();
  SharingGuard(const SharingGuard&) = delete;
  SharingGuard& operator=(const SharingGuard&) = delete;
};
// Whether any other open file description holds one of `marks` on the file.
bool MarksHeld(int fd, unsigned marks);
bool MarksHeldOnPath(const std::string& host, unsigned marks);
// Takes `marks` on a descriptor open for reading.
bool TakeMarks(int fd, unsigned marks);

// ---- Files (files.cpp) -------------------------------------------------------
// Attribute bits of a host entry (read-only from the owner-write bit, the
// others from the user.os2.attr extended attribute).
ULONG HostAttributes(const std::string& host, const struct stat& st);
// Copies a host file to `target` through a temporary file in the target's
// folder, so that the target is never half-written. `call` names the
// platform call for the trace of an unexpected host error.
APIRET CopyHostFile(const std::string& source, const std::string& target, bool append, const char* call);
// FILESTATUS3 of a host entry.
void FillStatus(const std::string& host, const struct stat& st, FILESTATUS3& fs);

// Devices that DosOpen opens by name.
enum class DeviceKind { CdRom };
std::optional<DeviceKind> DeviceOfHandle(HFILE h);
// "CD-ROM1$" exists when the drive table has CD-ROM drives (drives.cpp).
bool CdRomDeviceExists();

// The canonical host path (realpath) of <root>/drives, "" when it cannot be
// had: found once per process for the root the process runs in, since the
// program's start and every path search ask for it (paths.cpp).
std::string CanonicalDrivesFolder(const std::string& root);
// Whether a canonical host path (realpath, /proc/self/exe) lies in a drive
// folder of root.
bool InDrivesFolder(const std::string& root, const std::string& canonicalPath);

// ---- Modules (modules.cpp) -----------------------------------------------------
// The host path of the running program.
const std::string& ProgramHostPath();
constexpr HMODULE kProgramModule = 1;
HMODULE ProgramModule();

// The tables of os2module.h that one object defines (nullptr where it has
// none).
struct ModuleTables {
  const OS2EXPORT* exports = nullptr;
  const OS2RESOURCE* resources = nullptr;
  PFNOS2INITTERM initTerm = nullptr;
  const char* name = nullptr;
};
// Those of a loaded object (a dlopen handle), not of its dependencies.
ModuleTables TablesOfLoadedObject(void* dl);
// Whether the C library the layer calls is a shared object of the process
// (the host's), not linked into the program: what a module or a back end,
// each linked to the host's shared C library, needs of the process that
// loads it.
bool SharedCLibrary();
// Those of the running program. How they are found depends on where the
// layer lives (program/): the shared library asks the dynamic loader, a
// program with the layer inside has them resolved by its link.
ModuleTables ProgramTables();
// The host's dynamic loader, which loads modules and back ends; nullptr in
// a program with the C library inside, whose link takes none of it (each
// of them would bring a second C library). Which of the two a program gets
// is chosen by its link (program/HostLoader.cpp, program/NoHostLoader.cpp).
struct HostLoaderCalls {
  void* (*open)(const char* file, int mode);
  void* (*symbol)(void* handle, const char* name);
  char* (*error)();
  int (*info)(void* handle, int request, void* arg);
  int (*address)(const void* address, Dl_info* info, void** extra, int flags);
};
const HostLoaderCalls* HostLoader();

}  // namespace os2layer::dos

#endif
