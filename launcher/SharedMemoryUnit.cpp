#include "SharedMemoryUnit.h"

#include <cstdint>

#include "KelUtility.h"
#include "Semaphores.h"
#include "ViewerMessages.h"
#include "doscalls.h"

using rtl::ShortString;

TSharedMemory::TSharedMemory(const ShortString& Name, ULONG Size) { CreateBlock(Name, Size); }

void TSharedMemory::CreateBlock(const ShortString& Name, ULONG Size) {
  RTL_ASSERT(Size > 0);
  FFirst = true;
  const ShortString fullName = ShortString("\\SHAREMEM\\") + Name;
  APIRET rc = NO_ERROR;
  // Opened first: the block usually exists (a viewer runs), and a create
  // that finds it costs a whole lookup more. Another process may create the
  // block between "not found" and the create, or its last user free it
  // between "already exists" and the open: then try again.
  for (int attempt = 0; attempt < MaxOpenAttempts; ++attempt) {
    FFirst = false;
    rc = DosGetNamedSharedMem(&FPointer, fullName.c_str(), PAG_READ | PAG_WRITE);
    if (rc != ERROR_FILE_NOT_FOUND) break;
    FFirst = true;
    rc = DosAllocSharedMem(&FPointer, fullName.c_str(), Size, PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (rc != ERROR_ALREADY_EXISTS) break;
  }
  if (rc != NO_ERROR) FPointer = nullptr;
  CheckSystemError(rc, "Error getting shared mem");
  // The size of an opened block is its creator's.
  FSize = Size;
  ULONG mapped = 0, flags = 0;
  if (DosQueryMem(FPointer, &mapped, &flags) == NO_ERROR && mapped < FSize) FSize = mapped;
}

TSharedMemory::~TSharedMemory() {
  if (FPointer) DosFreeMem(FPointer);
}

TSuballocatedSharedMemory::TSuballocatedSharedMemory(const ShortString& Name, ULONG Size,
                                                     ULONG ReserveSize) {
  const ULONG ActualSize = Size < 256 ? 256 : Size;
  // Creation, zero fill and heap set-up happen under the startup mutex, so an
  // opener always finds the heap made. It is released and then closed on
  // every path, also when something below raises (the block's access is then
  // freed by the base class's destructor).
  // Held only while a process sets a block up: usually nobody else has it.
  TMutex startupMutex(Name, true);
  TMutexHolding holding(startupMutex);

  CreateBlock(Name, ActualSize);
  // In 64 bits: a reserve near 4 GiB must not round up to 0.
  const uint64_t ActualReserveSize = (static_cast<uint64_t>(ReserveSize) + 7) / 8 * 8;
  RTL_ASSERT(ActualReserveSize < ActualSize);
  if (FFirst) FillMem(FPointer, static_cast<int32_t>(ActualReserveSize), 0);
  FAllocationArea = static_cast<char*>(FPointer) + ActualReserveSize;
  const ULONG flags = DOSSUB_SERIALIZE | (FFirst ? DOSSUB_INIT : 0);
  CheckSystemError(DosSubSetMem(FAllocationArea, flags, ActualSize - static_cast<ULONG>(ActualReserveSize)),
                   "Error initialising suballocation");
}

TSuballocatedSharedMemory::~TSuballocatedSharedMemory() = default;

void TSuballocatedSharedMemory::Allocate(void*& p, ULONG Size) {
  void* block = nullptr;
  // A size whose length word would not fit in 32 bits can never be given.
  const ULONG allocation = TextBlock::AllocationFor(Size);
  APIRET rc = allocation == 0 ? static_cast<APIRET>(ERROR_DOSSUB_NOMEM)
                              : DosSubAllocMem(FAllocationArea, &block, allocation);
  static const ShortString failed("Error suballocating memory");  // not built per text block
  CheckSystemError(rc, failed);
  p = TextBlock::Start(block, Size);
}

APIRET TSuballocatedSharedMemory::Free(void* p) {
  const TextBlock block = TextBlock::Find(FAllocationArea, static_cast<char*>(FPointer) + FSize, p);
  if (block.fault == TextBlock::Fault::Outside) return ERROR_DOSSUB_OVERLAP;
  if (!block.Valid()) return ERROR_DOSSUB_BADSIZE;
  return DosSubFreeMem(FAllocationArea, block.allocation, block.allocationSize);
}
