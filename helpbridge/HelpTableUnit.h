// Help tables and subtables: copies loaded from a module's resources (types
// 18 and 19) that the instance owns, tables the application keeps in its own
// memory, the lookups on them and the mapping of a help request to a panel.
#ifndef HELPTABLEUNIT_H
#define HELPTABLEUNIT_H

#include "HelpInstanceUnit.h"

// Byte size of one help table entry in a resource.
constexpr ULONG HelpTableResourceEntrySize = 8;

// Loads the table resource id of module into *table (left unchanged when the
// resource cannot be sized or read).
void LoadHelpTableFromResource(PHELPTABLE* table, HMODULE module, USHORT id);
// A copy of a 16-bit caller's help table (16:16 address) and of the
// subtables it names, in the form of a loaded table (owned by the instance);
// 0 when the address is null. Walks stay within the 64 KiB of a segment.
PHELPTABLE ConvertHelpTable16(ULONG address);
// Frees a loaded table with every subtable copy; sets *table to 0.
void FreeHelpTable(PHELPTABLE* table);
void FreeHelpTables(HelpInstance* instance);

// Entries of a loaded copy (0 for a table that is not a loaded copy), and
// the byte size of a loaded subtable copy.
ULONG LoadedTableCount(const HELPTABLE* table);
ULONG LoadedSubTableSize(const HELPSUBTABLE* subtable);

// count: entries of a loaded copy, which the walk visits all of (an entry of
// zeros in it ends nothing); 0 walks to the end entry.
LONG FindIDInHelpTable(USHORT id, const HELPTABLE* table, USHORT* extPanel,
                       PHELPSUBTABLE* subtable, ULONG count = 0);
// limit: byte size of a loaded subtable copy, which the walk stays within;
// 0 walks to the end entry. An entry size below 2 words has no entries.
LONG FindIDInHelpSubTable(USHORT id, const HELPSUBTABLE* subtable, USHORT* panel, ULONG limit = 0);
LONG FindHelpPanel(HelpInstance* instance, USHORT windowId, USHORT controlId,
                   USHORT childControlId, USHORT* panel, ULONG helpMode);

// The bodies of ordinals 55 and 56.
BOOL APIENTRY QHB32LoadHelpTable(HWND hwndHelpInstance, ULONG idHelpTable, HMODULE module);
BOOL APIENTRY QHB32CreateHelpTable(HWND hwndHelpInstance, PHELPTABLE helpTable);

#endif
