/*
 * Keeps this process's entries in a linked list of fixed-size records inside a shared heap, the
 * list that other processes look up. Open sets up the heap and its named mutex, and Close releases
 * both. Add and Remove hold the mutex while they walk the list from its head, cut any link that
 * points outside the heap, and unlink or append records. Each record holds a next link, a window
 * handle and a path field padded with zeros. Add also drops records whose window no longer exists.
 */
#include "ViewerFilelist.h"

#include <cstddef>

#include "ViewerMessages.h"
#include "doscalls.h"
#include "os2bytes.h"
#include "pmwin.h"

namespace {

FilelistBlock Block(const ViewerFilelist& aList) {
  return FilelistBlock(aList.mem.Base, aList.mem.Size, aList.mem.Heap);
}

// Holds the file list mutex from here to the end of the scope.
class ListLock {
 public:
  // A zero handle, as after Close, skips both the request and the release, so the caller runs
  // without the lock.
  explicit ListLock(HMTX m) : mutex_(m) {
    if (mutex_) DosRequestMutexSem(mutex_, SEM_INDEFINITE_WAIT);
  }
  ~ListLock() {
    if (mutex_) DosReleaseMutexSem(mutex_);
  }
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;

 private:
  HMTX mutex_;
};

// Walks the list; a link to an address outside the heap is cut off, since
// no process could read what it names.
template <typename F>
void WalkAndMend(const FilelistBlock& list, F visit) {
  // Walk returns the offset of the link whose target is out of range, or kNoEntry; zeroing that
  // word ends the list there.
  const size_t bad = list.Walk(visit);
  if (bad != FilelistBlock::kNoEntry) list.SetWord(bad, 0);
}

// link is the word that points at entry. It takes entry's own next link before the record goes
// back to the heap, so nothing in the list points at freed memory.
void Unlink(const ViewerFilelist& aList, const FilelistBlock& list, size_t link, size_t entry) {
  list.SetWord(link, list.Word(FilelistBlock::NextOf(entry)));
  DosSubFreeMem(aList.mem.Heap, static_cast<BYTE*>(list.Block()) + entry, FilelistBlock::kEntrySize);
}

}  // namespace

APIRET OpenViewerFilelist(ViewerFilelist& aList) {
  const SharedHeapResult result =
      SetUpSharedHeap(GLOBAL_FILELIST_NAME, GLOBAL_FILELIST_SIZE, GLOBAL_FILELIST_RESERVE, kBridgeWay, &aList.mem);
  if (result.rc != NO_ERROR) return result.rc;
  const APIRET rc = OpenOrCreateMutexSem("\\SEM32\\" GLOBAL_FILELIST_MUTEX, NameOrder::OpenFirst, &aList.mutex);
  // A mutex that fails to open gives the heap back, so nothing stays held.
  if (rc != NO_ERROR) ReleaseSharedHeap(&aList.mem);
  return rc;
}

void CloseViewerFilelist(ViewerFilelist& aList) {
  ReleaseSharedHeap(&aList.mem);
  if (aList.mutex) DosCloseMutexSem(aList.mutex);
  aList.mutex = 0;
}

void AddViewerEntries(ViewerFilelist& aList, HWND aWindow, const std::vector<rtl::ShortString>& aFiles) {
  ListLock lock(aList.mutex);
  const FilelistBlock list = Block(aList);
  // Ends as the next-link word of the last surviving record, or the head when none remain; new
  // records are chained from there.
  size_t tail = FilelistBlock::kHead;
  WalkAndMend(list, [&](size_t link, size_t entry) {
    if (!WinIsWindow(0, list.WindowOf(entry))) {
      Unlink(aList, list, link, entry);
      return FilelistBlock::Step::Unlinked;
    }
    tail = FilelistBlock::NextOf(entry);
    return FilelistBlock::Step::Next;
  });
  for (const rtl::ShortString& file : aFiles) {
    void* p = nullptr;
    if (DosSubAllocMem(aList.mem.Heap, &p, FilelistBlock::kEntrySize) != NO_ERROR) return;
    const size_t entry = static_cast<size_t>(static_cast<BYTE*>(p) - static_cast<BYTE*>(list.Block()));
    os2bytes::ByteWriter fields(list.Block(), list.Size(), entry);
    fields.U32(0);  // Next
    fields.U32(static_cast<uint32_t>(aWindow));
    fields.Write(file.c_str(), file.length());
    // The path's NUL and the rest of its field.
    while (fields && fields.Offset() < entry + FilelistBlock::kEntrySize) fields.U8(0);
    // The record was never linked, so freeing it leaves the list as it was.
    if (!fields) {  // the heap handed out room past the block
      DosSubFreeMem(aList.mem.Heap, p, FilelistBlock::kEntrySize);
      return;
    }
    // The record is linked in only after its fields are written.
    list.SetWord(tail, list.AddressOf(entry));
    tail = FilelistBlock::NextOf(entry);
  }
}

void RemoveViewerEntries(ViewerFilelist& aList, HWND aWindow) {
  ListLock lock(aList.mutex);
  const FilelistBlock list = Block(aList);
  WalkAndMend(list, [&](size_t link, size_t entry) {
    if (list.WindowOf(entry) != aWindow) return FilelistBlock::Step::Next;
    Unlink(aList, list, link, entry);
    return FilelistBlock::Step::Unlinked;
  });
}
