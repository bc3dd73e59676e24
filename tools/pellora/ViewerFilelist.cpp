#include "ViewerFilelist.h"

#include <cstring>

#include "Semaphores.h"
#include "doscalls.h"
#include "pmwin.h"

namespace {

constexpr uint32_t kEntrySize = sizeof(TFilelistEntry);

// Addresses stored in the list are 32-bit: the block is mapped below 4 GiB
// at the same address in every process.
uintptr_t HeapStart(const TGlobalFilelist& aList) {
  return reinterpret_cast<uintptr_t>(aList.FMem->FAllocationArea);
}
uintptr_t BlockEnd(const TGlobalFilelist& aList) {
  return reinterpret_cast<uintptr_t>(aList.FMem->FPointer) + aList.FMem->FSize;
}

// The entry at a 32-bit address written by some process, or nullptr when it
// does not lie wholly inside the list's heap.
TFilelistEntry* EntryAt(const TGlobalFilelist& aList, uint32_t anAddress) {
  uintptr_t a = anAddress;
  if (a < HeapStart(aList) || a + kEntrySize > BlockEnd(aList)) return nullptr;
  return reinterpret_cast<TFilelistEntry*>(a);
}

uint32_t& HeadWord(const TGlobalFilelist& aList) {
  return *static_cast<uint32_t*>(aList.FMem->FPointer);
}

// Walks the list with a link to each entry (the head word or the previous
// entry's Next); the walk ends at 0, at an address outside the heap, or after
// as many entries as the heap can hold (a list with a loop). `visit` returns
// true when it unlinked the entry.
template <typename F>
void WalkLinks(TGlobalFilelist& aList, F visit) {
  const size_t maxEntries = (BlockEnd(aList) - HeapStart(aList)) / kEntrySize;
  uint32_t* link = &HeadWord(aList);
  for (size_t n = 0; n < maxEntries && *link != 0; ++n) {
    TFilelistEntry* entry = EntryAt(aList, *link);
    if (entry == nullptr) {
      *link = 0;  // cut off what no process could read
      return;
    }
    if (!visit(link, entry)) link = &entry->Next;
  }
}

void Unlink(TGlobalFilelist& aList, uint32_t* link, TFilelistEntry* entry) {
  *link = entry->Next;
  DosSubFreeMem(aList.FMem->FAllocationArea, entry, kEntrySize);
}

}  // namespace

void AddViewerEntries(TGlobalFilelist& aList, HWND aWindow,
                      const std::vector<rtl::ShortString>& aFiles) {
  TMutexHolding lock(*aList.FMutex);
  uint32_t* tail = &HeadWord(aList);
  WalkLinks(aList, [&](uint32_t* link, TFilelistEntry* entry) {
    if (!WinIsWindow(0, entry->Window)) {
      Unlink(aList, link, entry);
      return true;
    }
    tail = &entry->Next;
    return false;
  });
  for (const rtl::ShortString& file : aFiles) {
    void* p = nullptr;
    if (DosSubAllocMem(aList.FMem->FAllocationArea, &p, kEntrySize) != NO_ERROR) return;
    auto* entry = static_cast<TFilelistEntry*>(p);
    std::memset(entry, 0, kEntrySize);
    entry->Window = aWindow;
    std::memcpy(entry->FilePath, file.c_str(), file.length());  // NUL from the memset
    *tail = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(entry));
    tail = &entry->Next;
  }
}

void RemoveViewerEntries(TGlobalFilelist& aList, HWND aWindow) {
  TMutexHolding lock(*aList.FMutex);
  WalkLinks(aList, [&](uint32_t* link, TFilelistEntry* entry) {
    if (entry->Window != aWindow) return false;
    Unlink(aList, link, entry);
    return true;
  });
}
