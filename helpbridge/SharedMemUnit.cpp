#include "SharedMemUnit.h"

#include <cstring>
#include <string>

#include "HelpLogUnit.h"
#include "ViewerMessages.h"
#include "doscalls.h"

APIRET GetSharedMemory(const char* name, ULONG size, SubAllocatedSharedMemory* mem) {
  std::string fullName = std::string("\\SHAREMEM\\") + name;
  WriteLogLine("Full shared mem name: %s", fullName.c_str());
  APIRET rc = NO_ERROR;
  // The last other user may free the block between "already exists" and the
  // open; the name is then free again, so try creating it once more.
  for (int attempt = 0; attempt < 100; ++attempt) {
    mem->Created = TRUE;
    rc = DosAllocSharedMem(&mem->Base, fullName.c_str(), size, PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (rc == NO_ERROR) break;
    WriteLogLine("  Unable to create shared mem: %d", static_cast<int>(rc));
    if (rc != ERROR_ALREADY_EXISTS) break;
    WriteLogLine("  - Already exists, open");
    mem->Created = FALSE;
    rc = DosGetNamedSharedMem(&mem->Base, fullName.c_str(), PAG_READ | PAG_WRITE);
    WriteLogLine("    rc = %d", static_cast<int>(rc));
    if (rc != ERROR_FILE_NOT_FOUND) break;
  }
  if (rc != NO_ERROR) {
    mem->Base = nullptr;
    return rc;
  }
  // An opened block is its creator's size, which may be smaller.
  mem->Size = size;
  ULONG mapped = 0, flags = 0;
  if (DosQueryMem(mem->Base, &mapped, &flags) == NO_ERROR && mapped < size) mem->Size = mapped;
  return rc;
}

APIRET OpenOrCreateMutex(const char* fullName, HMTX* handle) {
  APIRET rc = NO_ERROR;
  for (int attempts = 0;;) {
    rc = DosOpenMutexSem(fullName, handle);
    if (rc != ERROR_SEM_NOT_FOUND) return rc;
    rc = DosCreateMutexSem(fullName, handle, 0, FALSE);
    if (rc != ERROR_DUPLICATE_NAME) return rc;
    // Another process created it in between: open it on the next round.
    if (++attempts > 100) return rc;
    DosSleep(1);
  }
}

APIRET GetSubAllocatedSharedMemory(const char* name, ULONG size, ULONG reserve,
                                   SubAllocatedSharedMemory* mem) {
  WriteLogLine("GetSubAllocatedSharedMemory");
  if (size < 256) size = 256;
  std::string mutexName = std::string("\\SEM32\\") + name;
  WriteLogLine("  semaphore name: %s", mutexName.c_str());
  HMTX mutex = 0;
  APIRET rc = OpenOrCreateMutex(mutexName.c_str(), &mutex);
  if (rc != NO_ERROR) {
    WriteLogLine("  Semaphore failure: %d", static_cast<int>(rc));
    return rc;
  }
  WriteLogLine("  Semaphore opened OK");
  DosRequestMutexSem(mutex, SEM_INDEFINITE_WAIT);

  rc = GetSharedMemory(name, size, mem);
  if (rc != NO_ERROR) {
    WriteLogLine("  GetSharedMemory failed: %d", static_cast<int>(rc));
  } else {
    WriteLogLine("  GetSharedMemory success");
    ULONG actualReserve = (reserve + 7) & ~7u;
    if (actualReserve >= size) {
      WriteLogLine("Assertion failure: reserve size larger than total shared mem size!");
      rc = ERROR_INVALID_PARAMETER;
    } else {
      mem->Heap = static_cast<BYTE*>(mem->Base) + actualReserve;
      ULONG flags = DOSSUB_SERIALIZE;
      if (mem->Created) {
        std::memset(mem->Base, 0, actualReserve);
        flags |= DOSSUB_INIT;
      }
      rc = DosSubSetMem(mem->Heap, flags, size - actualReserve);
      if (rc == NO_ERROR)
        WriteLogLine("  Suballocation initialised OK");
      else
        WriteLogLine("  Error initialising Suballocation: ");
    }
    // A record that failed half-way holds no access to the block.
    if (rc != NO_ERROR) ReleaseSharedMemory(mem);
  }
  DosReleaseMutexSem(mutex);
  DosCloseMutexSem(mutex);
  return rc;
}

APIRET SubAllocate(SubAllocatedSharedMemory* mem, ULONG size, PVOID* address) {
  PVOID block = nullptr;
  const ULONG allocation = TextBlock::AllocationFor(size);
  APIRET rc = allocation ? DosSubAllocMem(mem->Heap, &block, allocation) : static_cast<APIRET>(ERROR_DOSSUB_NOMEM);
  if (rc == NO_ERROR) *address = TextBlock::Start(block, size);
  return rc;
}

char* AllocateTextBlock(SubAllocatedSharedMemory* mem, const char* text) {
  text = LogText(text);
  ULONG size = static_cast<ULONG>(std::strlen(text)) + 1;
  PVOID block = nullptr;
  APIRET rc = mem->Heap ? SubAllocate(mem, size, &block) : ERROR_INVALID_ADDRESS;
  if (rc != NO_ERROR) {
    WriteLogLine("  No room for a text block of %u bytes, rc = %d: request dropped", size,
                 static_cast<int>(rc));
    return nullptr;
  }
  TextBlock::PutText(static_cast<char*>(block), size, std::string_view(text, size - 1));
  return static_cast<char*>(block);
}

void FreeTextBlock(SubAllocatedSharedMemory* mem, PVOID text) {
  if (!text || !mem->Heap) return;
  const TextBlock block = TextBlock::Find(mem->Heap, static_cast<BYTE*>(mem->Base) + mem->Size, text);
  if (block.Valid()) DosSubFreeMem(mem->Heap, block.allocation, block.allocationSize);
}

void ReleaseSharedMemory(SubAllocatedSharedMemory* mem) {
  mem->Heap = nullptr;
  mem->Size = 0;
  if (mem->Base) DosFreeMem(mem->Base);
  mem->Base = nullptr;
}
