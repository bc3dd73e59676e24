// Suballocation (DosSubSetMem, DosSubAllocMem, DosSubFreeMem, DosSubUnsetMem).
//
// All control data lives inside the heap area, so every process that maps a
// shared block sees the one heap: a 64-byte header at the heap's base (magic,
// size, flags, offset of the first free range, a process-shared robust mutex
// for DOSSUB_SERIALIZE), then the ranges. Each free range starts with its size
// and the offset of the next free range; the list is sorted by offset and
// neighbours are merged on free. Sizes are in 8-byte units and a block is
// freed with the size it was allocated with.
//
// The control data may have been damaged by another process, so every offset
// and size read from it is checked before use: a range must lie inside the
// heap, above the previous one, in 8-byte units. A walk therefore ends after
// at most size / 8 steps and never reads outside the heap; a damaged list
// gives ERROR_INVALID_DATA and nothing is changed.
#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

#include "doscalls.h"
#include "namedobjects.h"
#include "os2bytes.h"

namespace {

constexpr uint32_t kMagic = 0x48425553;  // "SUBH"
constexpr uint32_t kUnit = 8;
constexpr uint32_t kFlagsKnown = DOSSUB_INIT | DOSSUB_GROW | DOSSUB_SPARSE_OBJ | DOSSUB_SERIALIZE;

struct HeapHeader {
  uint32_t magic;
  uint32_t size;      // bytes of the heap, header included
  uint32_t flags;
  uint32_t freeHead;  // offset of the first free range, 0 for none
  uint32_t reserved[2];
  pthread_mutex_t mutex;
};
constexpr uint32_t kHeader = 64;
static_assert(sizeof(HeapHeader) <= kHeader);

struct FreeRange {
  uint32_t size;
  uint32_t next;
};

void WriteFreeRange(void* heap, uint32_t heapSize, uint32_t off, const FreeRange& r) {
  os2bytes::ByteWriter range(heap, heapSize, off);
  range.U32(r.size);
  range.U32(r.next);
}

// What this process was told about each heap: its size bounds every
// operation (the header's own size is checked against it).
struct KnownHeap {
  uint32_t size;
  bool serialized;
};
std::mutex g_heapsLock;
std::map<uintptr_t, KnownHeap>& KnownHeaps() {  // used until the process ends
  static auto* heaps = new std::map<uintptr_t, KnownHeap>;
  return *heaps;
}

uint32_t RoundUp(uint32_t n) { return (n + kUnit - 1) / kUnit * kUnit; }

uint32_t RestOfObject(const void* p) {
  return static_cast<uint32_t>(std::min<size_t>(os2layer::named::BytesToObjectEnd(p), UINT32_MAX));
}

class Heap {
 public:
  explicit Heap(void* base) : base_(static_cast<uint8_t*>(base)) {}

  // Finds the heap's bounds: the rest of the layer's memory object it lies
  // in (a size remembered from an earlier DosSubSetMem may belong to a block
  // that was discarded since), else the size this process gave DosSubSetMem.
  APIRET Open() {
    if (!base_ || reinterpret_cast<uintptr_t>(base_) % kUnit != 0) return ERROR_INVALID_PARAMETER;
    uint32_t limit = RestOfObject(base_);
    bool serialized = false;
    {
      std::lock_guard<std::mutex> lock(g_heapsLock);
      auto it = KnownHeaps().find(reinterpret_cast<uintptr_t>(base_));
      if (it != KnownHeaps().end()) {
        if (limit == 0) limit = it->second.size;
        serialized = it->second.serialized;
      }
    }
    if (limit < kHeader + kUnit) return ERROR_INVALID_PARAMETER;
    HeapHeader* h = header();
    if (h->magic != kMagic) return ERROR_INVALID_PARAMETER;
    size_ = h->size;
    if (size_ > limit || size_ < kHeader + kUnit || size_ % kUnit != 0) return ERROR_INVALID_DATA;
    serialized_ = serialized || (h->flags & DOSSUB_SERIALIZE) != 0;
    return NO_ERROR;
  }

  // Holds the heap's mutex (when serialised) for the guard's lifetime.
  class Guard {
   public:
    explicit Guard(Heap& heap) : heap_(heap) {
      if (!heap_.serialized_) return;
      int rc = pthread_mutex_lock(&heap_.header()->mutex);
      // A process died holding it: its change was a few stores, and every
      // walk checks what it reads, so carry on.
      if (rc == EOWNERDEAD) pthread_mutex_consistent(&heap_.header()->mutex);
      locked_ = rc == 0 || rc == EOWNERDEAD;
    }
    ~Guard() {
      if (locked_) pthread_mutex_unlock(&heap_.header()->mutex);
    }
    bool ok() const { return locked_ || !heap_.serialized_; }

   private:
    Heap& heap_;
    bool locked_ = false;
  };

  APIRET Alloc(void** out, uint32_t cb) {
    if (cb == 0) return ERROR_DOSSUB_BADSIZE;
    if (cb > size_ - kHeader) return ERROR_DOSSUB_NOMEM;
    uint32_t need = RoundUp(cb);
    uint32_t prev = 0, lowest = kHeader;
    for (uint32_t cur = header()->freeHead; cur != 0;) {
      FreeRange r;
      if (!Read(cur, lowest, r)) return ERROR_INVALID_DATA;
      if (r.size >= need) {
        if (r.size > need) {
          Write(cur + need, FreeRange{r.size - need, r.next});
          Link(prev, cur + need);
        } else {
          Link(prev, r.next);
        }
        *out = base_ + cur;
        return NO_ERROR;
      }
      prev = cur;
      lowest = cur + r.size;
      cur = r.next;
    }
    return ERROR_DOSSUB_NOMEM;
  }

  APIRET Free(void* p, uint32_t cb) {
    if (cb == 0) return ERROR_DOSSUB_BADSIZE;
    uintptr_t at = reinterpret_cast<uintptr_t>(p), base = reinterpret_cast<uintptr_t>(base_);
    if (at < base + kHeader || at >= base + size_ || (at - base) % kUnit != 0) {
      return ERROR_DOSSUB_OVERLAP;
    }
    uint32_t off = static_cast<uint32_t>(at - base);
    if (cb > size_ - off) return ERROR_DOSSUB_BADSIZE;
    uint32_t len = RoundUp(cb);
    // Find the free ranges on either side; neither may reach into the block.
    uint32_t prev = 0, prevEnd = 0, lowest = kHeader, next = header()->freeHead;
    FreeRange nextRange{0, 0};
    while (next != 0) {
      if (!Read(next, lowest, nextRange)) return ERROR_INVALID_DATA;
      if (next >= off) break;
      prev = next;
      prevEnd = lowest = next + nextRange.size;
      next = nextRange.next;
    }
    if (prev != 0 && prevEnd > off) return ERROR_DOSSUB_OVERLAP;
    if (next != 0 && off + len > next) return ERROR_DOSSUB_OVERLAP;
    FreeRange freed{len, next};
    if (next != 0 && off + len == next) freed = FreeRange{len + nextRange.size, nextRange.next};
    if (prev != 0 && prevEnd == off) {
      FreeRange merged{prevEnd - prev + freed.size, freed.next};
      Write(prev, merged);
    } else {
      Write(off, freed);
      Link(prev, off);
    }
    return NO_ERROR;
  }

  // Adds [old size, cb) to the heap.
  APIRET Grow(uint32_t cb) {
    if (cb < size_) return ERROR_DOSSUB_SHRINK;
    if (cb == size_) return NO_ERROR;
    uint32_t old = size_;
    size_ = cb;
    APIRET rc = Free(base_ + old, cb - old);
    if (rc == NO_ERROR) header()->size = cb;
    return rc;
  }

  HeapHeader* header() const { return reinterpret_cast<HeapHeader*>(base_); }

 private:
  // Reads the free range at off, which must lie at or above `lowest`.
  bool Read(uint32_t off, uint32_t lowest, FreeRange& r) const {
    if (off < lowest || off % kUnit != 0) return false;
    os2bytes::Cursor range(os2bytes::ByteReader(base_, size_), off);
    r.size = range.U32();
    r.next = range.U32();
    return range && r.size >= kUnit && r.size % kUnit == 0 && r.size <= size_ - off &&
           (r.next == 0 || r.next >= off + r.size);
  }
  void Write(uint32_t off, const FreeRange& r) { WriteFreeRange(base_, size_, off, r); }
  void Link(uint32_t prev, uint32_t to) {
    if (prev == 0) {
      header()->freeHead = to;
    } else {
      os2bytes::ByteWriter(base_, size_, prev + offsetof(FreeRange, next)).U32(to);
    }
  }

  uint8_t* base_;
  uint32_t size_ = 0;
  bool serialized_ = false;
};

void Remember(void* base, uint32_t size, bool serialized) {
  std::lock_guard<std::mutex> lock(g_heapsLock);
  KnownHeaps()[reinterpret_cast<uintptr_t>(base)] = KnownHeap{size, serialized};
}

}  // namespace

OS2_API APIRET APIENTRY DosSubSetMem(PVOID pbBase, ULONG flag, ULONG cb) {
  if (!pbBase || reinterpret_cast<uintptr_t>(pbBase) % kUnit != 0) return ERROR_INVALID_PARAMETER;
  if ((flag & ~kFlagsKnown) != 0 || ((flag & DOSSUB_INIT) && (flag & DOSSUB_GROW))) {
    return ERROR_DOSSUB_BADFLAG;
  }
  cb = cb / kUnit * kUnit;
  bool serialized = (flag & DOSSUB_SERIALIZE) != 0;
  uint32_t rest = RestOfObject(pbBase);
  if (rest != 0 && cb > rest) return ERROR_DOSSUB_BADSIZE;  // larger than its memory
  auto* h = static_cast<HeapHeader*>(pbBase);
  if (flag & DOSSUB_INIT) {
    if (cb < kHeader + kUnit) return ERROR_DOSSUB_BADSIZE;
    std::memset(h, 0, kHeader);
    h->size = cb;
    h->flags = flag & ~DOSSUB_INIT;
    h->freeHead = kHeader;
    WriteFreeRange(pbBase, cb, kHeader, FreeRange{cb - kHeader, 0});
    if (os2layer::named::InitSharedMutex(&h->mutex, false) != 0) return ERROR_NOT_ENOUGH_MEMORY;
    h->magic = kMagic;
    Remember(pbBase, cb, serialized);
    return NO_ERROR;
  }
  // Attach to (or grow) a heap that is set up already.
  if (h->magic != kMagic) return ERROR_DOSSUB_BADFLAG;
  Heap heap(pbBase);
  if (!(flag & DOSSUB_GROW)) {
    if (h->size > cb) return ERROR_DOSSUB_BADSIZE;
    if (APIRET rc = heap.Open()) return rc;
    Remember(pbBase, cb, serialized);
    return NO_ERROR;
  }
  if (APIRET rc = heap.Open()) return rc;
  Heap::Guard guard(heap);
  if (!guard.ok()) return ERROR_INVALID_DATA;
  if (APIRET rc = heap.Grow(cb)) return rc;
  Remember(pbBase, cb, serialized);
  return NO_ERROR;
}

OS2_API APIRET APIENTRY DosSubAllocMem(PVOID pbBase, PPVOID ppb, ULONG cb) {
  if (!ppb) return ERROR_INVALID_PARAMETER;
  Heap heap(pbBase);
  if (APIRET rc = heap.Open()) return rc;
  Heap::Guard guard(heap);
  if (!guard.ok()) return ERROR_INVALID_DATA;
  return heap.Alloc(ppb, cb);
}

OS2_API APIRET APIENTRY DosSubFreeMem(PVOID pbBase, PVOID pb, ULONG cb) {
  Heap heap(pbBase);
  if (APIRET rc = heap.Open()) return rc;
  Heap::Guard guard(heap);
  if (!guard.ok()) return ERROR_INVALID_DATA;
  return heap.Free(pb, cb);
}

OS2_API APIRET APIENTRY DosSubUnsetMem(PVOID pbBase) {
  Heap heap(pbBase);
  if (APIRET rc = heap.Open()) return rc;
  // The heap stays in the memory for the other processes; this process
  // only forgets it.
  std::lock_guard<std::mutex> lock(g_heapsLock);
  KnownHeaps().erase(reinterpret_cast<uintptr_t>(pbBase));
  return NO_ERROR;
}
