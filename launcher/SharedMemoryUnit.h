// Named shared blocks: "\SHAREMEM\" + a name, created by the first process
// and opened by the others, mapped at the same address in every process;
// and blocks with a reserved area and a suballocation heap for text blocks.
#ifndef SHAREDMEMORYUNIT_H
#define SHAREDMEMORYUNIT_H

#include <cstdint>

#include "os2bytes.h"
#include "os2def.h"
#include "rtl.h"

struct SharedHeap;

class TSharedMemory : public rtl::TObject {
 public:
  // Create: the block "\SHAREMEM\" + Name of Size bytes (greater than 0),
  // created or opened; raises "Error getting shared mem: [code] text".
  TSharedMemory(const rtl::ShortString& Name, ULONG Size);
  // Destroy: frees this process's access; the system discards the block
  // when the last process has freed it.
  ~TSharedMemory() override;

  void* FPointer = nullptr;
  bool FFirst = false;
  // Bytes of the block this process may use: the size asked for, or less
  // when the creator made a smaller block.
  ULONG FSize = 0;
  // The bytes of this process's view of the block.
  os2bytes::ByteReader Bytes() const { return os2bytes::ByteReader(FPointer, FSize); }

 protected:
  TSharedMemory() = default;
  void CreateBlock(const rtl::ShortString& Name, ULONG Size);
  void TakeBlock(const SharedHeap& block);
};

class TSuballocatedSharedMemory : public TSharedMemory {
 public:
  // Create: the block of at least 256 bytes with its reserved area
  // (ReserveSize rounded up to a multiple of 8, zero-filled by the creator)
  // and the heap over the rest, made or opened while holding the startup
  // mutex of the same name. Raises "Error getting shared mem" or "Error
  // initialising suballocation"; the startup mutex is released and closed
  // on every path.
  TSuballocatedSharedMemory(const rtl::ShortString& Name, ULONG Size, ULONG ReserveSize);
  // Destroy: as TSharedMemory's; the heap lives on for the other processes.
  ~TSuballocatedSharedMemory() override;

  // A text block (ViewerMessages.h) for Size bytes of text (text length +
  // 1): p receives the address behind the length word. Raises "Error
  // suballocating memory".
  void Allocate(void*& p, ULONG Size);
  // Gives back the text block whose text is at p (as its receiver does).
  // Returns the platform's code; a block that does not lie inside the heap
  // is refused (ERROR_DOSSUB_OVERLAP when its length word is outside,
  // ERROR_DOSSUB_BADSIZE when its length is 0 or reaches past the heap).
  APIRET Free(void* p);

  void* FAllocationArea = nullptr;

 private:
  SharedHeap Heap() const;
};

#endif
