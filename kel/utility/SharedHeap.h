// A named shared block with a reserved area and a suballocation heap, set up
// the one way the launcher, the help bridge and the viewer share: under the
// block's startup mutex, the creator zero-fills the reserved area and makes
// the heap, an opener attaches to the heap as it is. Plain routines that
// return the platform's codes; the launcher raises on them, the bridge logs
// them. A header alone (target viewerprotocol), so the bridge links no
// library of kel.
#ifndef SHAREDHEAP_H
#define SHAREDHEAP_H

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ViewerMessages.h"
#include "doscalls.h"

// One process's access to a shared heap.
struct SharedHeap {
  PVOID Base;    // the block's address, 0 when released
  BOOL Created;  // this process created the block
  PVOID Heap;    // start of the suballocation heap, 0 when released
  ULONG Size;    // bytes of the block this process sees (an opened block is its creator's size)
};

// Which way round a name is tried: the open first (the name usually
// exists), or the creation first (it usually does not).
enum class NameOrder { OpenFirst, CreateFirst };

struct SharedHeapWay {
  NameOrder mutex;
  NameOrder block;
  // Whether a startup mutex that can be neither opened nor created ends the
  // set-up; otherwise it goes on without the lock.
  bool mutexRequired;
};
// The help bridge's way, the one the viewer takes too: the startup mutex
// opened first, the block created first, and a mutex that fails ends it.
inline constexpr SharedHeapWay kBridgeWay{NameOrder::OpenFirst, NameOrder::CreateFirst, true};

// The steps of a set-up, for a caller that logs them. `rc` is the step's
// code, `text` a full name for the *Name steps.
enum class SharedHeapStep {
  MutexName,
  MutexFailed,
  MutexOpened,
  BlockName,
  CreateFailed,  // the creation of the block failed (183: it exists)
  Opening,
  Opened,
  BlockFailed,
  BlockReady,
  ReserveTooLarge,
  HeapFailed,
  HeapReady,
};
using SharedHeapNote = void (*)(SharedHeapStep step, APIRET rc, const char* text);

namespace sharedheap {

// Rounds of open and create when the name comes and goes in between.
inline constexpr int kMaxRounds = 100;
// "\SHAREMEM\" or "\SEM32\" and a name of at most 255 characters.
inline constexpr size_t kFullNameSize = 256;

inline void Note(SharedHeapNote note, SharedHeapStep step, APIRET rc = NO_ERROR, const char* text = nullptr) {
  if (note) note(step, rc, text);
}

// prefix + name into out; false when the full name is longer than 255.
inline bool FullName(char (&out)[kFullNameSize], const char* prefix, const char* name) {
  const int n = std::snprintf(out, sizeof out, "%s%s", prefix, name);
  return n >= 0 && static_cast<size_t>(n) < sizeof out;
}

}  // namespace sharedheap

// Opens or creates the mutex of this full name (unowned, no attribute
// flags). Another process may create it between a failed open and the
// creation (285), or close the last handle between a failed creation and
// the open (187): then the other way is tried again, up to 100 rounds; the
// open-first way sleeps 1 ms between rounds. Returns the last code.
inline APIRET OpenOrCreateMutexSem(const char* fullName, NameOrder order, HMTX* handle) {
  for (int rounds = 0;;) {
    APIRET rc = NO_ERROR;
    if (order == NameOrder::OpenFirst) {
      rc = DosOpenMutexSem(fullName, handle);
      if (rc != ERROR_SEM_NOT_FOUND) return rc;
    }
    rc = DosCreateMutexSem(fullName, handle, 0, FALSE);
    if (rc != ERROR_DUPLICATE_NAME || ++rounds > sharedheap::kMaxRounds) return rc;
    if (order == NameOrder::CreateFirst) {
      rc = DosOpenMutexSem(fullName, handle);
      if (rc != ERROR_SEM_NOT_FOUND) return rc;
      continue;
    }
    DosSleep(1);
  }
}

// The block of this full name ("\SHAREMEM\" + name): created with size
// bytes, committed, readable and writable, or opened for reading and
// writing when it exists; Created says which. The last other user may free
// the block between "exists" and the open, or another process create it
// between "not found" and the creation: then the other way is tried again.
// On failure Base is 0.
inline APIRET GetSharedBlock(const char* fullName, ULONG size, NameOrder order, SharedHeap* mem,
                             SharedHeapNote note = nullptr) {
  using sharedheap::Note;
  APIRET rc = NO_ERROR;
  // Each returns true when the other way need not be tried.
  auto create = [&] {
    mem->Created = TRUE;
    rc = DosAllocSharedMem(&mem->Base, fullName, size, PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (rc != NO_ERROR) Note(note, SharedHeapStep::CreateFailed, rc);
    return rc != ERROR_ALREADY_EXISTS;
  };
  auto open = [&] {
    Note(note, SharedHeapStep::Opening);
    mem->Created = FALSE;
    rc = DosGetNamedSharedMem(&mem->Base, fullName, PAG_READ | PAG_WRITE);
    Note(note, SharedHeapStep::Opened, rc);
    return rc != ERROR_FILE_NOT_FOUND;
  };
  for (int round = 0; round < sharedheap::kMaxRounds; ++round) {
    const bool done = order == NameOrder::OpenFirst ? open() || create() : create() || open();
    if (done) break;
  }
  if (rc != NO_ERROR) {
    mem->Base = nullptr;
    return rc;
  }
  mem->Size = size;
  ULONG mapped = 0, flags = 0;
  if (DosQueryMem(mem->Base, &mapped, &flags) == NO_ERROR && mapped < size) mem->Size = mapped;
  return rc;
}

// Frees this process's access to the block; the heap lives on in it for the
// other processes.
inline void ReleaseSharedHeap(SharedHeap* mem) {
  mem->Heap = nullptr;
  mem->Size = 0;
  if (mem->Base) DosFreeMem(mem->Base);
  mem->Base = nullptr;
}

// The set-up: under the startup mutex (the block's own name, "\SEM32\" +
// name), the block of at least 256 bytes, its reserved area (reserve rounded
// up to a multiple of 8, zero-filled by the creator) and the heap over the
// rest (DOSSUB_SERIALIZE, with DOSSUB_INIT for the creator). The mutex is
// released and closed on every path. Returns the code and the step that
// ended the set-up (HeapReady on success); a set-up that failed half-way
// holds no access to the block.
struct SharedHeapResult {
  APIRET rc;
  SharedHeapStep step;
};
inline SharedHeapResult SetUpSharedHeap(const char* name, ULONG size, ULONG reserve, SharedHeapWay way,
                                        SharedHeap* mem, SharedHeapNote note = nullptr) {
  using sharedheap::Note;
  *mem = SharedHeap{};
  if (size < 256) size = 256;
  char mutexName[sharedheap::kFullNameSize];
  char blockName[sharedheap::kFullNameSize];
  if (!sharedheap::FullName(mutexName, "\\SEM32\\", name) || !sharedheap::FullName(blockName, "\\SHAREMEM\\", name))
    return {ERROR_FILENAME_EXCED_RANGE, SharedHeapStep::BlockFailed};

  Note(note, SharedHeapStep::MutexName, NO_ERROR, mutexName);
  HMTX mutex = 0;
  APIRET rc = OpenOrCreateMutexSem(mutexName, way.mutex, &mutex);
  if (rc != NO_ERROR) {
    Note(note, SharedHeapStep::MutexFailed, rc);
    if (way.mutexRequired) return {rc, SharedHeapStep::MutexFailed};
    mutex = 0;  // on without the lock
  } else {
    Note(note, SharedHeapStep::MutexOpened);
    DosRequestMutexSem(mutex, SEM_INDEFINITE_WAIT);
  }

  SharedHeapStep step = SharedHeapStep::BlockFailed;
  Note(note, SharedHeapStep::BlockName, NO_ERROR, blockName);
  rc = GetSharedBlock(blockName, size, way.block, mem, note);
  if (rc != NO_ERROR) {
    Note(note, SharedHeapStep::BlockFailed, rc);
  } else {
    Note(note, SharedHeapStep::BlockReady);
    // In 64 bits: a reserve near 4 GiB must not round up to 0.
    const uint64_t actualReserve = (static_cast<uint64_t>(reserve) + 7) / 8 * 8;
    if (actualReserve >= size) {
      step = SharedHeapStep::ReserveTooLarge;
      rc = ERROR_INVALID_PARAMETER;
    } else {
      mem->Heap = static_cast<BYTE*>(mem->Base) + actualReserve;
      ULONG flags = DOSSUB_SERIALIZE;
      if (mem->Created) {
        std::memset(mem->Base, 0, static_cast<size_t>(actualReserve));
        flags |= DOSSUB_INIT;
      }
      rc = DosSubSetMem(mem->Heap, flags, size - static_cast<ULONG>(actualReserve));
      step = rc == NO_ERROR ? SharedHeapStep::HeapReady : SharedHeapStep::HeapFailed;
    }
    Note(note, step, rc);
    if (rc != NO_ERROR) ReleaseSharedHeap(mem);
  }
  if (mutex != 0) {
    DosReleaseMutexSem(mutex);
    DosCloseMutexSem(mutex);
  }
  return {rc, step};
}

// A text block (ViewerMessages.h) for lengthWord bytes of text (its length
// + 1) in the heap: *text receives the address behind the length word.
inline APIRET AllocateSharedTextBlock(const SharedHeap& mem, ULONG lengthWord, PVOID* text) {
  PVOID block = nullptr;
  // A size whose length word would not fit in 32 bits can never be given.
  const ULONG allocation = TextBlock::AllocationFor(lengthWord);
  const APIRET rc =
      allocation == 0 ? static_cast<APIRET>(ERROR_DOSSUB_NOMEM) : DosSubAllocMem(mem.Heap, &block, allocation);
  if (rc == NO_ERROR) *text = TextBlock::Start(block, lengthWord);
  return rc;
}

// Gives the text block whose text is at `text` back to the heap. A block
// that does not lie inside the heap is refused: ERROR_DOSSUB_OVERLAP when
// its length word is outside, ERROR_DOSSUB_BADSIZE when its length is 0 or
// reaches past the heap.
inline APIRET FreeSharedTextBlock(const SharedHeap& mem, PVOID text) {
  const TextBlock block = TextBlock::Find(mem.Heap, static_cast<BYTE*>(mem.Base) + mem.Size, text);
  if (block.fault == TextBlock::Fault::Outside) return ERROR_DOSSUB_OVERLAP;
  if (!block.Valid()) return ERROR_DOSSUB_BADSIZE;
  return DosSubFreeMem(mem.Heap, block.allocation, block.allocationSize);
}

#endif
