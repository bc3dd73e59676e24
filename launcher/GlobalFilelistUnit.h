// Reader of the global file list: the block in which every running viewer
// records the help files it shows, read under the file list mutex.
#ifndef GLOBALFILELISTUNIT_H
#define GLOBALFILELISTUNIT_H

#include <memory>

#include "SharedMemoryUnit.h"
#include "Semaphores.h"
#include "ViewerMessages.h"
#include "os2def.h"
#include "rtl.h"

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
  // ASCII letters, or nullptr. The caller holds FMutex. The list is walked
  // as FilelistBlock walks it (ViewerMessages.h): a damaged list ends the
  // search.
  TFilelistEntry* FindEntry(const rtl::ShortString& FilePath);
  // The list's block, for walking it.
  FilelistBlock Block() const;
  // The Window of FilePath's entry, 0 when there is none; one lookup under
  // the file list mutex.
  HWND FindFile(const rtl::ShortString& FilePath);

  std::unique_ptr<TSuballocatedSharedMemory> FMem;
  std::unique_ptr<TMutex> FMutex;
};

#endif
