// The stand-in viewer's side of the global file list: writing its entries
// into it.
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

#endif
