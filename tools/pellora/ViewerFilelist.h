// The stand-in viewer's side of the shared blocks: writing its entries into
// the global file list, and reading and freeing the text blocks posted to it.
#ifndef VIEWERFILELIST_H
#define VIEWERFILELIST_H

#include <cstdint>
#include <string>
#include <vector>

#include "GlobalFilelistUnit.h"
#include "SharedMemoryUnit.h"
#include "os2def.h"
#include "rtl.h"

// Under the file list mutex: drops entries whose window is gone, then
// appends one entry per file for aWindow.
void AddViewerEntries(TGlobalFilelist& aList, HWND aWindow,
                      const std::vector<rtl::ShortString>& aFiles);
// Under the file list mutex: unlinks and frees every entry of aWindow.
void RemoveViewerEntries(TGlobalFilelist& aList, HWND aWindow);

struct TextBlockView {
  bool valid = false;
  uint32_t lengthWord = 0;
  std::string text;
};
// The text block at aText (the address behind its length word), read only
// when the whole block lies inside the shared text heap.
TextBlockView ReadTextBlock(const TSuballocatedSharedMemory& aHeap, const void* aText);

#endif
