// Reader of the global file list: the block in which every running viewer
// records the help files it shows, read under the file list mutex.
#ifndef GLOBALFILELISTUNIT_H
#define GLOBALFILELISTUNIT_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "SharedMemoryUnit.h"
#include "Semaphores.h"
#include "os2def.h"
#include "rtl.h"

// One entry of the list, written by a viewer inside the list's heap.
struct TFilelistEntry {
  uint32_t Next;       // address of the next entry, 0 at the end
  uint32_t Window;     // the viewer window that shows the file
  char FilePath[256];  // full path, NUL-terminated
};
static_assert(sizeof(TFilelistEntry) == 264);
static_assert(offsetof(TFilelistEntry, Next) == 0);
static_assert(offsetof(TFilelistEntry, Window) == 4);
static_assert(offsetof(TFilelistEntry, FilePath) == 8);

class TGlobalFilelist : public rtl::TObject {
 public:
  // Create: opens the list (creating the block with an empty list when no
  // viewer has made it yet) and its mutex.
  TGlobalFilelist();
  // Destroy: frees FMem, then FMutex.
  ~TGlobalFilelist() override;

  // The first entry's address as stored (0 for an empty list); not checked.
  TFilelistEntry* GetHead();
  // The first entry whose path equals FilePath without regard to the case of
  // ASCII letters, or nullptr. The caller holds FMutex. Only entries that lie
  // wholly inside the list's heap are read, and the walk stops after as many
  // entries as the heap can hold, so a damaged list ends the search.
  TFilelistEntry* FindEntry(const rtl::ShortString& FilePath);
  // The Window of FilePath's entry, 0 when there is none; one lookup under
  // the file list mutex.
  HWND FindFile(const rtl::ShortString& FilePath);

  std::unique_ptr<TSuballocatedSharedMemory> FMem;
  std::unique_ptr<TMutex> FMutex;
};

#endif
