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
  uint32_t head = 0;
  FMem->Bytes().U32(0, head);
  return reinterpret_cast<TFilelistEntry*>(static_cast<uintptr_t>(head));
}

TFilelistEntry* TGlobalFilelist::FindEntry(const ShortString& FilePath) {
  // The links were written by other processes: trust none of them. Each is
  // read as an offset into the block, and only entries wholly inside its
  // heap are read.
  const os2bytes::ByteReader block = FMem->Bytes();
  const uintptr_t base = reinterpret_cast<uintptr_t>(block.data());
  const uintptr_t heapStart = reinterpret_cast<uintptr_t>(FMem->FAllocationArea) - base;
  const size_t maxEntries = (block.size() - heapStart) / sizeof(TFilelistEntry);
  uintptr_t entry = reinterpret_cast<uintptr_t>(GetHead());
  for (size_t visited = 0; entry != 0 && visited < maxEntries; ++visited) {
    if (entry < base + heapStart) return nullptr;
    os2bytes::Cursor fields(block, entry - base);
    const uint32_t next = fields.U32();
    fields.Skip(sizeof(TFilelistEntry::Next));  // Window
    const std::string_view path = fields.Chars(sizeof(TFilelistEntry::FilePath));
    if (!fields) return nullptr;
    const size_t length = path.find('\0');
    // A path without its NUL inside the field is damaged and matches nothing.
    if (length != std::string_view::npos &&
        StrEqualIgnoringCase(ShortString(path.substr(0, length)), FilePath)) {
      return reinterpret_cast<TFilelistEntry*>(entry);
    }
    entry = next;
  }
  return nullptr;
}

HWND TGlobalFilelist::FindFile(const ShortString& FilePath) {
  TMutexHolding holding(*FMutex);
  const TFilelistEntry* entry = FindEntry(FilePath);
  uint32_t window = 0;
  if (entry) os2bytes::ByteReader(entry, sizeof(TFilelistEntry)).U32(offsetof(TFilelistEntry, Window), window);
  return window;
}
