/*
 * Gives the bridge the shared text heap set up in SharedHeap.h. GetSubAllocatedSharedMemory runs
 * the common set-up with the bridge's way and LogStep as its logger, so each step writes one log
 * line. The text-block routines then allocate, fill and free blocks in that heap, and
 * ReleaseSharedMemory ends it. Allocation and freeing check Heap first, so with a null Heap they
 * log or do nothing instead of touching the heap.
 */
#include "SharedMemUnit.h"

#include <cstring>
#include <string>

#include "HelpLogUnit.h"
#include "ViewerMessages.h"
#include "doscalls.h"

namespace {

// The log lines of the set-up's steps.
void LogStep(SharedHeapStep step, APIRET rc, const char* text) {
  // The code is converted once so that each failing step prints the platform's code with %d; the
  // name steps print text instead.
  const int code = static_cast<int>(rc);
  switch (step) {
    case SharedHeapStep::MutexName: WriteLogLine("  semaphore name: %s", text); break;
    case SharedHeapStep::MutexFailed: WriteLogLine("  Semaphore failure: %d", code); break;
    case SharedHeapStep::MutexOpened: WriteLogLine("  Semaphore opened OK"); break;
    case SharedHeapStep::BlockName: WriteLogLine("Full shared mem name: %s", text); break;
    case SharedHeapStep::CreateFailed: WriteLogLine("  Unable to create shared mem: %d", code); break;
    case SharedHeapStep::Opening: WriteLogLine("  - Already exists, open"); break;
    case SharedHeapStep::Opened: WriteLogLine("    rc = %d", code); break;
    case SharedHeapStep::BlockFailed: WriteLogLine("  GetSharedMemory failed: %d", code); break;
    case SharedHeapStep::BlockReady: WriteLogLine("  GetSharedMemory success"); break;
    case SharedHeapStep::ReserveTooLarge:
      WriteLogLine("Assertion failure: reserve size larger than total shared mem size!");
      break;
    case SharedHeapStep::HeapFailed: WriteLogLine("  Error initialising Suballocation: "); break;
    case SharedHeapStep::HeapReady: WriteLogLine("  Suballocation initialised OK"); break;
  }
}

}  // namespace

APIRET GetSubAllocatedSharedMemory(const char* name, ULONG size, ULONG reserve,
                                   SubAllocatedSharedMemory* mem) {
  WriteLogLine("GetSubAllocatedSharedMemory");
  // Only the return code of the set-up's result reaches the caller; the heap's state is left in
  // *mem.
  return SetUpSharedHeap(name, size, reserve, kBridgeWay, mem, LogStep).rc;
}

APIRET SubAllocate(SubAllocatedSharedMemory* mem, ULONG size, PVOID* address) {
  return AllocateSharedTextBlock(*mem, size, address);
}

char* AllocateTextBlock(SubAllocatedSharedMemory* mem, const char* text) {
  text = LogText(text);
  // The size counts the NUL: "abc" gives 4, which SubAllocate stores as the block's length word.
  ULONG size = static_cast<ULONG>(std::strlen(text)) + 1;
  PVOID block = nullptr;
  // Without a heap, ERROR_INVALID_ADDRESS takes the same logged, dropped path as a heap with no
  // room.
  APIRET rc = mem->Heap ? SubAllocate(mem, size, &block) : ERROR_INVALID_ADDRESS;
  if (rc != NO_ERROR) {
    WriteLogLine("  No room for a text block of %u bytes, rc = %d: request dropped", size,
                 static_cast<int>(rc));
    return nullptr;
  }
  // The view passes size - 1 characters, without the NUL, into a block of size bytes.
  TextBlock::PutText(static_cast<char*>(block), size, std::string_view(text, size - 1));
  return static_cast<char*>(block);
}

void FreeTextBlock(SubAllocatedSharedMemory* mem, PVOID text) {
  // A null text or a null Heap does nothing.
  if (text && mem->Heap) FreeSharedTextBlock(*mem, text);
}

void ReleaseSharedMemory(SubAllocatedSharedMemory* mem) { ReleaseSharedHeap(mem); }
