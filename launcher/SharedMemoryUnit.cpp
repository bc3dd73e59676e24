#include "SharedMemoryUnit.h"

#include <cstdint>

#include "KelUtility.h"
#include "SharedHeap.h"
#include "doscalls.h"

using rtl::ShortString;

namespace {

// The shared set-up's order: the startup mutex opened first (created only
// when missing), the block created first (opened when it exists). A mutex
// that can be neither opened nor created is not reported: the set-up goes on
// without the lock.
constexpr SharedHeapWay kLauncherWay{NameOrder::OpenFirst, NameOrder::CreateFirst, false};

}  // namespace

TSharedMemory::TSharedMemory(const ShortString& Name, ULONG Size) { CreateBlock(Name, Size); }

void TSharedMemory::CreateBlock(const ShortString& Name, ULONG Size) {
  RTL_ASSERT(Size > 0);
  SharedHeap block{};
  const APIRET rc = GetSharedBlock((ShortString("\\SHAREMEM\\") + Name).c_str(), Size, kLauncherWay.block, &block);
  TakeBlock(block);
  CheckSystemError(rc, "Error getting shared mem");
}

void TSharedMemory::TakeBlock(const SharedHeap& block) {
  FPointer = block.Base;
  FFirst = block.Created;
  FSize = block.Size;
}

TSharedMemory::~TSharedMemory() {
  if (FPointer) DosFreeMem(FPointer);
}

TSuballocatedSharedMemory::TSuballocatedSharedMemory(const ShortString& Name, ULONG Size,
                                                     ULONG ReserveSize) {
  const ULONG ActualSize = Size < 256 ? 256 : Size;
  RTL_ASSERT((static_cast<uint64_t>(ReserveSize) + 7) / 8 * 8 < ActualSize);
  // A set-up that fails holds no access to the block: nothing is left for
  // the destructor.
  SharedHeap heap{};
  const SharedHeapResult result = SetUpSharedHeap(Name.c_str(), ActualSize, ReserveSize, kLauncherWay, &heap);
  TakeBlock(heap);
  FAllocationArea = heap.Heap;
  const bool inBlock = result.step == SharedHeapStep::BlockFailed || result.step == SharedHeapStep::MutexFailed;
  CheckSystemError(result.rc, inBlock ? "Error getting shared mem" : "Error initialising suballocation");
}

TSuballocatedSharedMemory::~TSuballocatedSharedMemory() = default;

void TSuballocatedSharedMemory::Allocate(void*& p, ULONG Size) {
  static const ShortString failed("Error suballocating memory");  // not built per text block
  CheckSystemError(AllocateSharedTextBlock(Heap(), Size, &p), failed);
}

APIRET TSuballocatedSharedMemory::Free(void* p) { return FreeSharedTextBlock(Heap(), p); }

SharedHeap TSuballocatedSharedMemory::Heap() const {
  return SharedHeap{FPointer, static_cast<BOOL>(FFirst), FAllocationArea, FSize};
}
