// The bridge's access to named shared memory with a suballocation heap (the
// shared text heap), as plain routines that return the platform's codes and
// log each step. The set-up itself is the one the launcher and the viewer
// share (SharedHeap.h).
#ifndef SHAREDMEMUNIT_H
#define SHAREDMEMUNIT_H

#include "SharedHeap.h"
#include "os2def.h"

// Base, Created, Heap and the bytes of the block this process sees.
using SubAllocatedSharedMemory = SharedHeap;

APIRET GetSubAllocatedSharedMemory(const char* name, ULONG size, ULONG reserve,
                                   SubAllocatedSharedMemory* mem);
// A text block (ViewerMessages.h) for size bytes (text length + 1): the
// length word holds size, *address receives the address behind it.
APIRET SubAllocate(SubAllocatedSharedMemory* mem, ULONG size, PVOID* address);
// A text block holding text (null counts as empty) with its NUL; 0 when the
// heap has no room (logged).
char* AllocateTextBlock(SubAllocatedSharedMemory* mem, const char* text);
// Gives a text block that was never handed to a viewer back to the heap; a
// text address that names no block of the heap is left alone.
void FreeTextBlock(SubAllocatedSharedMemory* mem, PVOID text);
void ReleaseSharedMemory(SubAllocatedSharedMemory* mem);

#endif
