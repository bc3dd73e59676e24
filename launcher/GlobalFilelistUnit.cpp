#include "GlobalFilelistUnit.h"

#include <cstring>

#include "DebugUnit.h"
#include "StringUtilsUnit.h"
#include "ViewerMessages.h"

using rtl::ShortString;

TGlobalFilelist::TGlobalFilelist() {
  LogEvent(LogObjConstDest, "+ TGlobalFilelist.Create");
  FMem = std::make_unique<TSuballocatedSharedMemory>(GLOBAL_FILELIST_NAME, GLOBAL_FILELIST_SIZE,
                                                     GLOBAL_FILELIST_RESERVE);
  FMutex = std::make_unique<TMutex>(GLOBAL_FILELIST_MUTEX);
}

TGlobalFilelist::~TGlobalFilelist() {
  LogEvent(LogObjConstDest, "- TGlobalFilelist.Destroy");
  FMem.reset();
  FMutex.reset();
}

TFilelistEntry* TGlobalFilelist::GetHead() {
  return reinterpret_cast<TFilelistEntry*>(static_cast<uintptr_t>(ReadULong(FMem->FPointer, 0)));
}

TFilelistEntry* TGlobalFilelist::FindEntry(const ShortString& FilePath) {
  // The links were written by other processes: trust none of them.
  const uintptr_t heapStart = reinterpret_cast<uintptr_t>(FMem->FAllocationArea);
  const uintptr_t blockEnd = reinterpret_cast<uintptr_t>(FMem->FPointer) + FMem->FSize;
  const size_t maxEntries = (blockEnd - heapStart) / sizeof(TFilelistEntry);
  uintptr_t entry = reinterpret_cast<uintptr_t>(GetHead());
  for (size_t visited = 0; entry != 0 && visited < maxEntries; ++visited) {
    if (entry < heapStart || entry > blockEnd - sizeof(TFilelistEntry)) return nullptr;
    const char* path = reinterpret_cast<const char*>(entry + offsetof(TFilelistEntry, FilePath));
    const size_t length = strnlen(path, sizeof(TFilelistEntry::FilePath));
    // A path without its NUL inside the field is damaged and matches nothing.
    if (length < sizeof(TFilelistEntry::FilePath) &&
        StrEqualIgnoringCase(ShortString(std::string_view(path, length)), FilePath)) {
      return reinterpret_cast<TFilelistEntry*>(entry);
    }
    entry = ReadULong(reinterpret_cast<const void*>(entry), offsetof(TFilelistEntry, Next));
  }
  return nullptr;
}

HWND TGlobalFilelist::FindFile(const ShortString& FilePath) {
  TMutexHolding holding(*FMutex);
  const TFilelistEntry* entry = FindEntry(FilePath);
  return entry ? ReadULong(entry, offsetof(TFilelistEntry, Window)) : 0;
}
