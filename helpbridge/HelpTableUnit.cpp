/*
 * Holds the bridge's help tables. Tables from resources and from 16-bit memory are copied into
 * heap blocks with a hidden header that holds the entry count, or the byte size for a subtable. A
 * caller's 32-bit table is used in place, and the instance's HelpTableFromResource flag marks
 * which tables the bridge owns and may free. FindHelpPanel looks up a window id in the table, then
 * the control ids in that entry's subtable. For owned tables both walks are bounded by the header
 * values; for a caller's table they stop at the end entries.
 */
#include "HelpTableUnit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "HelpLogUnit.h"
#include "doscalls.h"
#include "os2bytes.h"

namespace {

// A loaded copy carries its entry count (a subtable copy its byte size) in a
// header just before the entries, so that walks and frees never depend on
// an end entry that the resource may lack or hold too early.
constexpr size_t CopyHeaderSize = 16;

// calloc zeroes the block, so the entry after the last one and the bytes after a subtable are zero
// and read as end entries. The value goes at offset 0 with the text "HTCP" after it, and the
// caller gets the address just past the header.
void* AllocateCopy(size_t bytes, ULONG sizeOrCount) {
  auto* block = static_cast<BYTE*>(std::calloc(1, CopyHeaderSize + bytes));
  if (!block) return nullptr;
  os2bytes::ByteWriter header(block, CopyHeaderSize);
  header.U32(sizeOrCount);
  header.Write("HTCP");
  return block + CopyHeaderSize;
}

// Valid only for blocks from AllocateCopy; reads the value stored 16 bytes before the given
// address.
ULONG CopyHeaderValue(const void* copy) {
  ULONG value = 0;
  os2bytes::ByteReader(static_cast<const BYTE*>(copy) - CopyHeaderSize, CopyHeaderSize).U32(0, value);
  return value;
}

void FreeCopy(void* copy) {
  if (copy) std::free(static_cast<BYTE*>(copy) - CopyHeaderSize);
}

bool IsEndEntry(const HELPTABLE& e) { return !e.idAppWindow && !e.phstHelpSubTable && !e.idExtPanel; }

// Loads subtable resource id into a copy (size + 4 zero bytes); 0 on failure.
PHELPSUBTABLE LoadSubTable(HMODULE module, USHORT id) {
  // The copy keeps the resource's layout: a word giving each entry's length in words, then the
  // entries from byte 2, each starting with a window id and a panel.
  WriteLogLine("Loading subtable %hu", id);
  ULONG size = 0;
  APIRET rc = DosQueryResourceSize(module, RT_HELPSUBTABLE, id, &size);
  if (rc != NO_ERROR) {
    WriteLogLine("  DosQueryResourceSize Failed, rc = %d", static_cast<int>(rc));
    return nullptr;
  }
  WriteLogLine("  Resource Size: %u", size);
  PVOID resource = nullptr;
  rc = DosGetResource(module, RT_HELPSUBTABLE, id, &resource);
  if (rc != NO_ERROR) {
    WriteLogLine("  DosGetResource Failed, rc = %d", static_cast<int>(rc));
    return nullptr;
  }
  auto* copy = static_cast<PHELPSUBTABLE>(AllocateCopy(size + 4, size + 4));
  if (!copy) {
    DosFreeResource(resource);
    WriteLogLine("  No memory for the subtable");
    return nullptr;
  }
  std::memcpy(copy, resource, size);
  WriteLogLine("  Subtable: %8lx", LogAddr(copy));
  LogHexDump(resource, size);
  DosFreeResource(resource);

  // The entries of the copy (the resource and its 4 zero bytes), up to its
  // end entry and never past the copy.
  const os2bytes::ByteReader bytes(copy, size + 4);
  USHORT entryWords = 0;
  if (size >= 2) bytes.U16(0, entryWords);
  // An entry length below 2 words would not step past its own window and panel words, and a length
  // of 0 would never step at all, so no walk is made. The walk only logs.
  if (entryWords >= 2) {
    USHORT window = 0, panel = 0;
    for (ULONG off = 2; bytes.U16(off, window) && bytes.U16(off + 2, panel); off += entryWords * 2u) {
      if (!window && !panel) break;
      WriteLogLine("  Window: %hu Panel: %hu", window, panel);
    }
  }
  return copy;
}

}  // namespace

// Copies a 16-bit table given by 16:16 address into an owned flat table. Each 8-byte entry holds
// the window id at 0, the subtable's offset at 2 and selector at 4, and the extended panel at 6.
// Returns null when the address gives no memory or the copy cannot be allocated.
PHELPTABLE ConvertHelpTable16(ULONG address) {
  constexpr ULONG SegmentSize = 0x10000;
  // A 16:16 address reaches no further than the end of its segment.
  const os2bytes::ByteReader entries(DosSelToFlat(address), SegmentSize - LOUSHORT(address));
  if (!entries.data()) return nullptr;
  // The entries up to the end entry (all 8 bytes 0), as far as the segment
  // reaches.
  constexpr size_t EntrySize = HelpTableResourceEntrySize;
  ULONG count = 0, low = 0, high = 0;
  // Counts entries until one whose 8 bytes are all zero, or until the segment ends. That end entry
  // is not counted, because the zeroed copy supplies its own.
  while (entries.U32(count * EntrySize, low) && entries.U32(count * EntrySize + 4, high) && (low || high))
    ++count;
  auto* copy = static_cast<PHELPTABLE>(AllocateCopy((count + 1) * sizeof(HELPTABLE), count));
  if (!copy) return nullptr;
  for (ULONG i = 0; i < count; ++i) {
    const size_t e = i * HelpTableResourceEntrySize;
    USHORT subOffset = 0, subSelector = 0;
    entries.U16(e, copy[i].idAppWindow);
    entries.U16(e + 6, copy[i].idExtPanel);
    entries.U16(e + 2, subOffset);
    entries.U16(e + 4, subSelector);
    ULONG subAddress = static_cast<ULONG>(subOffset) | (static_cast<ULONG>(subSelector) << 16);
    const os2bytes::ByteReader sub(DosSelToFlat(subAddress), SegmentSize - subOffset);
    // An unreachable subtable leaves the entry's subtable null, and FindHelpPanel then uses its
    // extended panel.
    if (!sub.data()) continue;
    // The subtable up to and with its end entry, within its segment.
    USHORT entryWords = 0;
    sub.U16(0, entryWords);
    // Starts at 2, the length word alone, for a subtable that gets no walk.
    ULONG size = 2;
    if (entryWords >= 2) {
      USHORT window = 0, panel = 0;
      for (ULONG off = 2; sub.U16(off, window) && sub.U16(off + 2, panel); off += entryWords * 2u) {
        // Grows to the end of each entry read, through the end entry, capped at the segment's end.
        // With 2-word entries at bytes 2 and 6, and the one at 6 zero, the size is 10.
        size = static_cast<ULONG>(std::min<size_t>(off + entryWords * 2u, sub.size()));
        if (!window && !panel) break;
      }
    }
    // As for a resource subtable, 4 zero bytes follow the copied bytes, and the header holds the
    // size plus 4.
    auto* subCopy = static_cast<PHELPSUBTABLE>(AllocateCopy(size + 4, size + 4));
    // A failed allocation leaves the entry's subtable null.
    if (subCopy) sub.Bytes(0, subCopy, std::min<size_t>(size, sub.size()));
    copy[i].phstHelpSubTable = subCopy;
  }
  return copy;
}

ULONG LoadedTableCount(const HELPTABLE* table) { return table ? CopyHeaderValue(table) : 0; }
ULONG LoadedSubTableSize(const HELPSUBTABLE* subtable) { return subtable ? CopyHeaderValue(subtable) : 0; }

void LoadHelpTableFromResource(PHELPTABLE* table, HMODULE module, USHORT id) {
  WriteLogLine("Loading Help Table from Resource %hu", id);
  ULONG size = 0;
  APIRET rc = DosQueryResourceSize(module, RT_HELPTABLE, id, &size);
  if (rc != NO_ERROR) {
    WriteLogLine("  DosQueryResourceSize Failed, rc = %d", static_cast<int>(rc));
    return;
  }
  WriteLogLine("  Resource Size: %u", size);
  // Trailing bytes that do not fill an entry are dropped: a 42-byte resource gives 5 entries. An
  // end entry inside the resource is counted and copied like any other.
  ULONG count = size / HelpTableResourceEntrySize;
  WriteLogLine("    Count: %d", static_cast<int>(count));
  PVOID resource = nullptr;
  rc = DosGetResource(module, RT_HELPTABLE, id, &resource);
  if (rc != NO_ERROR) {
    WriteLogLine("  DosGetResource Failed, rc = %d", static_cast<int>(rc));
    return;
  }
  // The host form of the N entries and the end entry behind them.
  auto* copy = static_cast<PHELPTABLE>(AllocateCopy((count + 1) * sizeof(HELPTABLE), count));
  if (!copy) {
    DosFreeResource(resource);
    WriteLogLine("  No memory for the help table");
    return;
  }
  const os2bytes::ByteReader bytes(resource, size);
  // The subtable ids are kept apart because the resource is freed before the subtables load. If
  // this allocation fails, every entry asks for subtable 0.
  auto* subtableIds = static_cast<USHORT*>(std::calloc(count + 1, sizeof(USHORT)));
  for (ULONG i = 0; i < count; ++i) {
    const size_t e = i * HelpTableResourceEntrySize;
    bytes.U16(e, copy[i].idAppWindow);
    bytes.U16(e + 6, copy[i].idExtPanel);
    if (subtableIds) bytes.U16(e + 2, subtableIds[i]);
  }
  DosFreeResource(resource);
  *table = copy;
  WriteLogLine("# Win Panel Sub");
  for (ULONG i = 0; i < count; ++i) {
    USHORT subId = subtableIds ? subtableIds[i] : 0;
    WriteLogLine("%d %hu %hu %hu", static_cast<int>(i), copy[i].idAppWindow, copy[i].idExtPanel, subId);
    // A failed subtable load leaves null, so that entry resolves to its extended panel.
    copy[i].phstHelpSubTable = LoadSubTable(module, subId);
  }
  std::free(subtableIds);
  // The end entry after the N copied entries, which the calloc already zeroed.
  copy[count] = HELPTABLE{};
  WriteLogLine("Help Table Loaded");
}

void FreeHelpTable(PHELPTABLE* table) {
  if (!*table) return;
  WriteLogLine("Freeing subtables");
  // The count in the header, not an end entry, decides how many subtables are freed.
  ULONG count = LoadedTableCount(*table);
  for (ULONG i = 0; i < count; ++i) {
    WriteLogLine("  Subtable %d", static_cast<int>(i));
    FreeCopy((*table)[i].phstHelpSubTable);
  }
  WriteLogLine("Freeing help table");
  FreeCopy(*table);
  *table = nullptr;
  WriteLogLine("Done");
}

void FreeHelpTables(HelpInstance* instance) {
  // Only owned tables are freed; a caller's table is left as it is.
  if (instance->HelpTable && instance->HelpTableFromResource) FreeHelpTable(&instance->HelpTable);
}

LONG FindIDInHelpTable(USHORT id, const HELPTABLE* table, USHORT* extPanel,
                       PHELPSUBTABLE* subtable, ULONG count) {
  WriteLogLine("FindIDInHelpTable");
  WriteLogLine("  Search for Window ID: %hu", id);
  WriteLogLine("  In Help Table: %8lx", LogAddr(table));
  if (!table) return 0;
  // With a count, exactly that many entries are walked and any end entries among them are skipped.
  // With 0, as for a caller's table, the walk stops at the first end entry.
  for (ULONG i = 0; count ? i < count : true; ++i) {
    const HELPTABLE& e = table[i];
    if (IsEndEntry(e)) {
      if (count) continue;
      break;
    }
    WriteLogLine("  Window ID: %hu Extended Panel: %hu", e.idAppWindow, e.idExtPanel);
    if (e.idAppWindow == id) {
      WriteLogLine("  Found");
      *extPanel = e.idExtPanel;
      *subtable = e.phstHelpSubTable;
      return 1;
    }
  }
  WriteLogLine("  Not found");
  return 0;
}

LONG FindIDInHelpSubTable(USHORT id, const HELPSUBTABLE* subtable, USHORT* panel, ULONG limit) {
  WriteLogLine("FindIDInHelpSubTable");
  // Word 0 is the entry length in words, and word 1 starts the first entry.
  USHORT entryWords = subtable[0];
  WriteLogLine("  Entry size: %hu", entryWords);
  if (entryWords < 2) {
    WriteLogLine("  Entry size below 2: no entries");
    return 0;
  }
  // The limit is in bytes, and an entry is read only when its window and panel words end within
  // it. With a limit of 10 and 2-word entries, words 1 and 3 are read, but word 5 (bytes 10 to 13)
  // is not. A limit of 0 walks until the end entry.
  for (size_t w = 1; !limit || (w + 2) * 2 <= limit; w += entryWords) {
    USHORT entryId = subtable[w], entryPanel = subtable[w + 1];
    if (!entryId && !entryPanel) break;
    WriteLogLine("  Window: %hu Panel: %hu", entryId, entryPanel);
    if (entryId == id) {
      *panel = entryPanel;
      return 1;
    }
  }
  return 0;
}

LONG FindHelpPanel(HelpInstance* instance, USHORT windowId, USHORT controlId,
                   USHORT childControlId, USHORT* panel, ULONG helpMode) {
  HWND appWindow = AppWindow(instance);
  USHORT extPanel = 0;
  PHELPSUBTABLE subtable = nullptr;
  // Only owned tables carry the header that holds a count.
  ULONG count = instance->HelpTableFromResource ? LoadedTableCount(instance->HelpTable) : 0;
  if (!FindIDInHelpTable(windowId, instance->HelpTable, &extPanel, &subtable, count)) {
    WriteLogLine("  No match found in help table");
    if (appWindow) {
      WriteLogLine("  Informing application: HM_HELPSUBITEM_NOT_FOUND");
      // The application hears of the miss only when there is an application window; the caller
      // gets 0 either way.
      WinSendMsg(appWindow, HM_HELPSUBITEM_NOT_FOUND, MPFROMLONG(helpMode),
                 MPFROM2SHORT(controlId, childControlId));
    }
    return 0;
  }
  WriteLogLine("  Help Subtable found for Window");
  // A window entry with no subtable goes straight to its extended panel.
  if (!subtable) {
    WriteLogLine("  No help subtable");
    WriteLogLine("  Use extended help panel %hu", extPanel);
    *panel = extPanel;
    return 1;
  }
  ULONG limit = instance->HelpTableFromResource ? LoadedSubTableSize(subtable) : 0;
  // The most specific id is tried first: the child control (unless it is 0xFFFF), then the
  // control, then the window id within the subtable, and last the extended panel. So any window
  // found in the table yields a panel.
  if (childControlId != 0xFFFF) {
    if (FindIDInHelpSubTable(childControlId, subtable, panel, limit)) {
      WriteLogLine("  Found Child Control ID, Panel: %hu", *panel);
      return 1;
    }
    WriteLogLine("  Subtopic not found");
  } else {
    WriteLogLine("  Child Control -1: not applicable");
  }
  if (FindIDInHelpSubTable(controlId, subtable, panel, limit)) {
    WriteLogLine("  Found Control ID, Panel: %hu", *panel);
    return 1;
  }
  WriteLogLine("  Control ID not found");
  if (FindIDInHelpSubTable(windowId, subtable, panel, limit)) {
    WriteLogLine("  Found Window ID in subtable, Panel: %hu", *panel);
    return 1;
  }
  WriteLogLine("  Window ID not found in subtable");
  WriteLogLine("  Use extended help panel %hu", extPanel);
  *panel = extPanel;
  return 1;
}

BOOL APIENTRY QHB32LoadHelpTable(HWND hwndHelpInstance, ULONG idHelpTable, HMODULE module) {
  LogSeparator();
  WriteLogLine("QHB32LoadHelpTable");
  HelpInstance* instance = ValidInstance(hwndHelpInstance);
  if (!instance) return FALSE;
  // The old owned table is freed before the load. Setting the field to null means a failed load
  // leaves the instance with no table rather than a freed one.
  FreeHelpTables(instance);
  instance->HelpTable = nullptr;
  LoadHelpTableFromResource(&instance->HelpTable, module, LOUSHORT(idHelpTable));
  // Marked owned even after a failed load; FreeHelpTables passes over a null table.
  instance->HelpTableFromResource = TRUE;
  return TRUE;
}

BOOL APIENTRY QHB32CreateHelpTable(HWND hwndHelpInstance, PHELPTABLE helpTable) {
  LogSeparator();
  WriteLogLine("QHB32CreateHelpTable");
  WriteLogLine("  Help Instance Handle: %8x", hwndHelpInstance);
  WriteLogLine("  Help Table: %8lx", LogAddr(helpTable));
  HelpInstance* instance = ValidInstance(hwndHelpInstance);
  if (!instance) return FALSE;
  WriteLogLine("  Help Instance: %8lx", LogAddr(instance));
  WriteLogLine("  Freeing existing table");
  FreeHelpTables(instance);
  WriteLogLine("  Loading table from memory");
  // The caller's table is used in place, not copied, and the bridge never frees it.
  instance->HelpTable = helpTable;
  instance->HelpTableFromResource = FALSE;
  return TRUE;
}
