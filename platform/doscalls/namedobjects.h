// Inside doscalls only: the files under run/ that carry the system's named
// objects (shared blocks, mutexes), and how a process holds one.
//
// An object is one file run/<kind>/<encoded name>: a header page (magic, the
// full name, an address and a size for the kind's own use) followed by the
// object's bytes. A process that uses the object keeps an O_CLOEXEC
// descriptor with an OFD read lock on the file. The kernel drops that lock
// when the descriptor is closed or the process ends, however it ends, so an
// object exists exactly while some descriptor holds its lock: a file that
// nobody holds (its users closed it or died) is a dead object, found by a
// lookup whose write lock succeeds. Dead files stay under their name and the
// next creation of that name takes the file over, since creating, renaming
// and removing files costs the file system far more than rewriting one.
// Every lookup and creation runs under the folder's lock file (DirLock), so
// these checks never race with each other. Implemented in sharedmem.cpp
// unless said otherwise.
#ifndef DOSCALLS_NAMEDOBJECTS_H
#define DOSCALLS_NAMEDOBJECTS_H

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "os2def.h"

namespace os2layer::named {

constexpr size_t kHeaderBytes = 4096;  // the object's bytes start here
constexpr size_t kMaxNameLength = 255;

struct ObjectHeader {
  char magic[8];
  uint64_t address;
  uint64_t size;
  char name[kMaxNameLength + 1];
};
static_assert(sizeof(ObjectHeader) <= kHeaderBytes);

// Checks a platform object name against its prefix ("\\SHAREMEM\\",
// "\\SEM32\\"; "/" counts as "\\", case does not count) and gives its
// canonical form (upper case, "\\" only). ERROR_INVALID_NAME for a wrong
// prefix or an empty name after it, ERROR_FILENAME_EXCED_RANGE above 255.
APIRET CanonicalName(const char* name, const char* prefix, std::string& canon);

// The folder run/<kind>/ of one kind of object (made by its first DirLock).
std::string ObjectDir(const char* kind);
// The file of an object in that folder.
std::string ObjectFile(const std::string& dir, const std::string& canon);

struct FolderLock;
// Holds the folder's lock file for its lifetime (flock, released also when
// the process dies). A process opens each folder's lock file once and keeps
// it; its threads take turns on it.
class DirLock {
 public:
  explicit DirLock(const std::string& dir);
  ~DirLock();
  DirLock(const DirLock&) = delete;
  DirLock& operator=(const DirLock&) = delete;

 private:
  FolderLock& lock_;
};

// Opens a live object and takes a hold on it: the descriptor, or -1 when
// there is none (a file nobody holds counts as none). The header is read
// into *header when given; a header that does not carry canon (a damaged
// file) also counts as none.
int OpenLive(const std::string& file, const std::string& canon, ObjectHeader* header);
// Creates an object with `payload` bytes behind the header and takes a hold,
// unless a live object of that file exists (then -1 with *exists true):
// init(fd, header) fills the header's address and size and sets up the
// payload before the object becomes visible under its name. The payload
// reads as zeros unless `initSetsPayload` (init then writes all of it).
// Returns the descriptor, or -1 with *rc set (init's code, or
// ERROR_NOT_ENOUGH_MEMORY).
int CreateObject(const std::string& file, const std::string& canon, size_t payload,
                 const std::function<APIRET(int fd, ObjectHeader& header)>& init, APIRET* rc,
                 bool* exists, bool initSetsPayload = false);
// Gives a hold up; after the last user's drop the object is dead.
void DropHold(int fd, const std::string& file);
// Calls fn for the header of every live object in the folder but the files
// named in `skip` (objects the caller knows already).
void ForEachLive(const std::string& dir, const std::function<void(const ObjectHeader&)>& fn,
                 const std::set<std::string>& skip = {});

// Sets up a process-shared robust mutex (recursive when asked) in shared
// memory; 0 or the pthread error. Implemented in mutex.cpp.
int InitSharedMutex(pthread_mutex_t* m, bool recursive);

// Private memory (DosAllocMem) in the process's table of memory objects, so
// that DosFreeMem and DosQueryMem know it.
void TrackPrivateMem(void* base, size_t length);
// Bytes from p to the end of the memory object it lies in; 0 outside any.
size_t BytesToObjectEnd(const void* p);
// The host's page size.
size_t PageSize();

}  // namespace os2layer::named

#endif
