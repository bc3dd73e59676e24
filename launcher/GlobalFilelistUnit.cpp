/*
 * Opens the global file list's shared block and its mutex, and looks up help file paths in it.
 * FindFile holds the mutex while FindEntry walks the block and WindowOf reads the window of the
 * entry found.
 */
#include "GlobalFilelistUnit.h"

#include "DebugUnit.h"
#include "StringUtilsUnit.h"
#include "ViewerMessages.h"

using rtl::ShortString;

TGlobalFilelist::TGlobalFilelist() {
  LogEvent(LogObjConstDest, "+ TGlobalFilelist.Create");
  FMem = std::make_unique<TSuballocatedSharedMemory>(GLOBAL_FILELIST_NAME, GLOBAL_FILELIST_SIZE,
                                                     GLOBAL_FILELIST_RESERVE);
  FMutex = std::make_unique<TMutex>(GLOBAL_FILELIST_MUTEX);
}

TGlobalFilelist::~TGlobalFilelist() {
  LogEvent(LogObjConstDest, "- TGlobalFilelist.Destroy");
  FMem.reset();
  FMutex.reset();
}

TFilelistEntry* TGlobalFilelist::GetHead() {
  // The head word is used directly as an address, because the block sits at the same address in
  // every process.
  return reinterpret_cast<TFilelistEntry*>(static_cast<uintptr_t>(Block().Word(FilelistBlock::kHead)));
}

FilelistBlock TGlobalFilelist::Block() const {
  return FilelistBlock(FMem->FPointer, FMem->FSize, FMem->FAllocationArea);
}

TFilelistEntry* TGlobalFilelist::FindEntry(const ShortString& FilePath) {
  const FilelistBlock list = Block();
  TFilelistEntry* found = nullptr;
  list.Walk([&](size_t, size_t entry) {
    std::string_view path;
    // An entry whose path cannot be read is skipped; the walk goes on.
    if (!list.PathOf(entry, path) || !StrEqualIgnoringCase(ShortString(path), FilePath))
      return FilelistBlock::Step::Next;
    // The walk gives offsets; adding the block base turns one into the entry's address.
    found = reinterpret_cast<TFilelistEntry*>(static_cast<char*>(list.Block()) + entry);
    return FilelistBlock::Step::Stop;
  });
  return found;
}

HWND TGlobalFilelist::FindFile(const ShortString& FilePath) {
  TMutexHolding holding(*FMutex);
  const TFilelistEntry* entry = FindEntry(FilePath);
  if (!entry) return 0;
  const FilelistBlock list = Block();
  // WindowOf takes an offset, so the entry's address is turned back into one.
  return list.WindowOf(static_cast<size_t>(reinterpret_cast<const char*>(entry) - static_cast<char*>(list.Block())));
}
