// The stand-in viewer's side of the global file list: its block and the file
// list mutex, and writing its entries into it.
#ifndef VIEWERFILELIST_H
#define VIEWERFILELIST_H

#include <vector>

#include "SharedHeap.h"
#include "os2def.h"
#include "rtl.h"

struct ViewerFilelist {
  SharedHeap mem{};
  HMTX mutex = 0;
};

// Opens (or creates) the list's block and its mutex; the platform's code,
// with nothing held on failure.
APIRET OpenViewerFilelist(ViewerFilelist& aList);
void CloseViewerFilelist(ViewerFilelist& aList);
// Under the file list mutex: drops entries whose window is gone, then
// appends one entry per file for aWindow.
void AddViewerEntries(ViewerFilelist& aList, HWND aWindow, const std::vector<rtl::ShortString>& aFiles);
// Under the file list mutex: unlinks and frees every entry of aWindow.
void RemoveViewerEntries(ViewerFilelist& aList, HWND aWindow);

#endif
