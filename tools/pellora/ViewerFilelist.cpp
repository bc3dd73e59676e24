#include "ViewerFilelist.h"

#include <cstddef>

#include "Semaphores.h"
#include "doscalls.h"
#include "os2bytes.h"
#include "pmwin.h"

namespace {

constexpr uint32_t kEntrySize = sizeof(TFilelistEntry);
constexpr size_t kNoEntry = ~size_t{0};

// The list's words are read and written at offsets into its block: the head
// word at 0, each entry's link at its own offset. Addresses stored in the
// list are 32-bit: the block is mapped below 4 GiB at the same address in
// every process.
struct ListBlock {
  explicit ListBlock(const TGlobalFilelist& aList)
      : bytes(aList.FMem->Bytes()),
        base(reinterpret_cast<uintptr_t>(bytes.data())),
        heapStart(reinterpret_cast<uintptr_t>(aList.FMem->FAllocationArea) - base),
        mem(aList.FMem->FPointer) {}

  uint32_t Word(size_t offset) const {
    uint32_t v = 0;
    bytes.U32(offset, v);
    return v;
  }
  void SetWord(size_t offset, uint32_t v) const { os2bytes::ByteWriter(mem, bytes.size(), offset).U32(v); }

  // The offset of the entry at a 32-bit address written by some process, or
  // kNoEntry when it does not lie wholly inside the list's heap.
  size_t EntryAt(uint32_t anAddress) const {
    uintptr_t a = anAddress;
    if (a < base + heapStart || !bytes.Has(a - base, kEntrySize)) return kNoEntry;
    return a - base;
  }
  uint32_t AddressOf(size_t offset) const { return static_cast<uint32_t>(base + offset); }
  size_t MaxEntries() const { return (bytes.size() - heapStart) / kEntrySize; }

  os2bytes::ByteReader bytes;
  uintptr_t base;
  size_t heapStart;
  void* mem;
};

// Walks the list with the offset of the link to each entry (the head word or
// the previous entry's Next); the walk ends at 0, at an address outside the
// heap, or after as many entries as the heap can hold (a list with a loop).
// `visit(link, entry)` returns true when it unlinked the entry.
template <typename F>
void WalkLinks(const ListBlock& list, F visit) {
  size_t link = 0;
  for (size_t n = 0; n < list.MaxEntries() && list.Word(link) != 0; ++n) {
    size_t entry = list.EntryAt(list.Word(link));
    if (entry == kNoEntry) {
      list.SetWord(link, 0);  // cut off what no process could read
      return;
    }
    if (!visit(link, entry)) link = entry + offsetof(TFilelistEntry, Next);
  }
}

void Unlink(const TGlobalFilelist& aList, const ListBlock& list, size_t link, size_t entry) {
  list.SetWord(link, list.Word(entry + offsetof(TFilelistEntry, Next)));
  DosSubFreeMem(aList.FMem->FAllocationArea, static_cast<BYTE*>(list.mem) + entry, kEntrySize);
}

HWND WindowOf(const ListBlock& list, size_t entry) { return list.Word(entry + offsetof(TFilelistEntry, Window)); }

}  // namespace

void AddViewerEntries(TGlobalFilelist& aList, HWND aWindow,
                      const std::vector<rtl::ShortString>& aFiles) {
  TMutexHolding lock(*aList.FMutex);
  const ListBlock list(aList);
  size_t tail = 0;
  WalkLinks(list, [&](size_t link, size_t entry) {
    if (!WinIsWindow(0, WindowOf(list, entry))) {
      Unlink(aList, list, link, entry);
      return true;
    }
    tail = entry + offsetof(TFilelistEntry, Next);
    return false;
  });
  for (const rtl::ShortString& file : aFiles) {
    void* p = nullptr;
    if (DosSubAllocMem(aList.FMem->FAllocationArea, &p, kEntrySize) != NO_ERROR) return;
    const size_t entry = static_cast<size_t>(reinterpret_cast<uintptr_t>(p) - list.base);
    os2bytes::ByteWriter fields(list.mem, list.bytes.size(), entry);
    fields.U32(0);  // Next
    fields.U32(static_cast<uint32_t>(aWindow));
    fields.Write(file.c_str(), file.length());
    while (fields && fields.Offset() < entry + kEntrySize) fields.U8(0);  // the path's NUL and the rest of its field
    if (!fields) {  // the heap handed out room past the block
      DosSubFreeMem(aList.FMem->FAllocationArea, p, kEntrySize);
      return;
    }
    list.SetWord(tail, list.AddressOf(entry));
    tail = entry + offsetof(TFilelistEntry, Next);
  }
}

void RemoveViewerEntries(TGlobalFilelist& aList, HWND aWindow) {
  TMutexHolding lock(*aList.FMutex);
  const ListBlock list(aList);
  WalkLinks(list, [&](size_t link, size_t entry) {
    if (WindowOf(list, entry) != aWindow) return false;
    Unlink(aList, list, link, entry);
    return true;
  });
}
