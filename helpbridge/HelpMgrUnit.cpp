/*
 * Implements the help-instance entry points. A create fills a new record in steps: a slot, the
 * window class, and an object window whose window words carry the marker and the record's address.
 * It then copies the names, sets the help hook, installs the help table and attaches the shared
 * text heap. Any step that fails after the slot is taken hands the half-built record to
 * DestroyInstance. The 16-bit entries read their arguments from the caller's bytes, turn 16:16
 * addresses into flat ones and call the 32-bit entries. Destroy, query and associate find the
 * record through the help window's handle, and the process end destroys every record left in the
 * table.
 */
#include "HelpMgrUnit.h"

#include <cstdlib>
#include <cstring>

#include "HelpHookUnit.h"
#include "HelpLogUnit.h"
#include "HelpTableUnit.h"
#include "ViewerMessages.h"
#include "ViewerUnit.h"
#include "doscalls.h"
#include "os2bytes.h"

namespace {

// The argument bytes a 16-bit caller pushed for an entry point: the words
// it takes, read little-endian, 0 for an argument block that is missing.
class TArgs16 {
 public:
  TArgs16(const BYTE* args, size_t size) : in_(args, size) {}
  // A read outside the block leaves v at 0, and that is the value the entry gets.
  ULONG U32(size_t offset) const { ULONG v = 0; in_.U32(offset, v); return v; }
  USHORT U16(size_t offset) const { USHORT v = 0; in_.U16(offset, v); return v; }

 private:
  os2bytes::ByteReader in_;
};

// A value whose high 16 bits are all ones names a resource: 0xFFFF0064 is table id 100, taken from
// its low word. The first test keeps wider pointers out.
bool IsTableDesignator(uintptr_t value) { return value <= 0xFFFFFFFFu && (value >> 16) == 0xFFFF; }

// Writes the header of the shared text heap into its reserved area.
void WriteHeapHeader(SubAllocatedSharedMemory* heap) {
  auto* base = static_cast<char*>(heap->Base);
  std::strcpy(base, "Pellora Help Manager");
  std::strcpy(base + 32, HelpManagerVersion);
}

// Returns 0 so that a create can return its result directly.
HWND FailCreate(HelpInstance* instance) {
  WriteLogLine("  Create failed, undoing it");
  DestroyInstance(instance);
  return 0;
}

}  // namespace

HWND APIENTRY QHB32CreateHelpInstance(HAB hab, PHELPINIT init) {
  LogSeparator();
  WriteLogLine("QHB32CreateHelpInstance");
  if (!init) {
    WriteLogLine("  Null init structure pointer, fail");
    return 0;
  }
  WriteLogLine("  Help Manager Version: %s", HelpManagerVersion);
  WriteLogLine("  Filename(s): %s", LogText(init->pszHelpLibraryName));
  WriteLogLine("  Title: %s", LogText(init->pszHelpWindowTitle));

  HelpInstance* instance = AllocateHelpInstance();
  if (!instance) return 0;
  // Only the bare record exists at this point, so it is freed directly; once the slot is held,
  // failures go through DestroyInstance, which also empties the slot.
  if (TakeInstanceSlot(instance) < 0) {
    WriteLogLine("Too many help instances, out of slots");
    std::free(instance);
    return 0;
  }
  instance->AnchorBlock = hab;

  // The window words hold the record's address and the 4-byte marker.
  if (!WinRegisterClass(hab, HelpWindowClass, HelpManagerWndProc, 0, HelpWindowWordsSize)) {
    WriteLogLine("WinRegisterClass failed, error=%d", static_cast<int>(WinGetLastError(hab)));
    return FailCreate(instance);
  }
  WriteLogLine("Registered Window Class OK");
  // An object window, not shown on screen, stands for the instance, and its handle is what the
  // caller gets back.
  instance->HelpWindow = WinCreateWindow(HWND_OBJECT, HelpWindowClass, HelpWindowClass, 0, 0, 0, 10, 10,
                                         HWND_OBJECT, HWND_BOTTOM, 1, nullptr, nullptr);
  if (!instance->HelpWindow) {
    WriteLogLine("WinCreateWindow failed, error=%d", static_cast<int>(WinGetLastError(hab)));
    return FailCreate(instance);
  }
  WriteLogLine("Created Help Window OK");
  WinSetWindowULong(instance->HelpWindow, QWL_HELPMARKER, HelpWindowMarker);
  WinSetWindowPtr(instance->HelpWindow, QWP_HELPINSTANCE, instance);
  WriteLogLine("Stored magic number and instance ptr OK");

  // Both strings are freed in DestroyInstance.
  ReplaceString(&instance->HelpLibraryNames, init->pszHelpLibraryName);
  ReplaceString(&instance->HelpWindowTitle, init->pszHelpWindowTitle);

  WriteLogLine("Setting hook");
  if (!SetHelpHook(instance)) {
    WriteLogLine("WinSetHook failed, error=%d", static_cast<int>(WinGetLastError(hab)));
    return FailCreate(instance);
  }

  uintptr_t designator = reinterpret_cast<uintptr_t>(init->phtHelpTable);
  WriteLogLine("HelpTable: %8lx", static_cast<unsigned long>(designator));
  instance->HelpTableFromResource = FALSE;
  // A designator loads the table from the given module, and the instance owns that copy. Any other
  // nonzero value is the caller's table, used in place and never freed by the bridge; 0 leaves no
  // table.
  if (IsTableDesignator(designator)) {
    WriteLogLine("  Loading from resource");
    LoadHelpTableFromResource(&instance->HelpTable, init->hmodHelpTableModule, LOUSHORT(designator));
    instance->HelpTableFromResource = TRUE;
  } else if (designator) {
    WriteLogLine("  Loading from memory");
    instance->HelpTable = init->phtHelpTable;
  }

  instance->ViewerStarted = FALSE;
  instance->ViewerWindow = 0;
  instance->PendingCount = 0;

  WriteLogLine("  Allocating shared memory: %s", SHARED_TEXT_HEAP_NAME);
  APIRET rc = GetSubAllocatedSharedMemory(SHARED_TEXT_HEAP_NAME, SHARED_TEXT_HEAP_SIZE,
                                          SHARED_TEXT_HEAP_RESERVE, &instance->SharedTextHeap);
  if (rc != NO_ERROR) {
    WriteLogLine("Could not allocate shared mem, rc = %d", static_cast<int>(rc));
    return FailCreate(instance);
  }
  WriteHeapHeader(&instance->SharedTextHeap);

  // The return code is set only on success; every failure path leaves it as the caller set it.
  init->ulReturnCode = 0;
  WriteLogLine("Success!");
  WriteLogLine("  Instance: %8lx", LogAddr(instance));
  WriteLogLine("  Handle: %8x", instance->HelpWindow);
  return instance->HelpWindow;
}

BOOL APIENTRY QHB32DestroyHelpInstance(HWND hwndHelpInstance) {
  LogSeparator();
  WriteLogLine("QHB32DestroyHelpInstance");
  WriteLogLine("  Help Instance Handle: %8x", hwndHelpInstance);
  HelpInstance* instance = ValidInstance(hwndHelpInstance);
  if (!instance) return FALSE;
  WriteLogLine("  Help Instance: %8lx", LogAddr(instance));
  DestroyInstance(instance);
  return TRUE;
}

HWND APIENTRY QHB32QueryHelpInstance(HWND hwndApp) {
  LogSeparator();
  WriteLogLine("QHB32QueryHelpInstance");
  HelpInstance* instance = QueryHelpInstance(hwndApp);
  // A window served by no instance gives 0.
  return instance ? instance->HelpWindow : 0;
}

BOOL APIENTRY QHB32AssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp) {
  LogSeparator();
  WriteLogLine("QHB32AssociateHelpInstance");
  WriteLogLine("  Help Instance Handle: %8x", hwndHelpInstance);
  WriteLogLine("  Window: %8x", hwndApp);
  // The window is told of the new help instance, or of none, before the handle is checked, so it
  // gets the message even when the handle is not valid.
  WinSendMsg(hwndApp, WM_SETHELPINFO, MPFROMHWND(hwndHelpInstance), MPVOID);
  // A null handle removes the window from every instance in the table, whether or not any of them
  // held it.
  if (!hwndHelpInstance) {
    WriteLogLine("  Help Instance NULLHANDLE, clearing");
    for (auto* instance : InstanceTable)
      if (instance) DisassociateWindow(instance, hwndApp);
    return TRUE;
  }
  // 33 bytes take a title of up to 32 characters and its null; the title is read only for the log.
  char title[33] = {};
  if (WinQueryWindowText(hwndApp, sizeof title, title) > 0)
    WriteLogLine("  Window Title: %s", title);
  else
    WriteLogLine("  Window Title: Blank/invalid");
  HelpInstance* instance = ValidInstance(hwndHelpInstance);
  if (!instance) return FALSE;
  WriteLogLine("  Help Instance: %8lx", LogAddr(instance));
  WriteLogLine("  OK");
  AssociateWindow(instance, hwndApp);
  return TRUE;
}

ULONG APIENTRY QHB16CreateHelpInstance(const BYTE* args) {
  // Eight bytes, last argument first: the HELPINIT's 16:16 address at offset 0 and the anchor
  // block at offset 4.
  const TArgs16 in(args, 8);
  ULONG initAddress = in.U32(0);
  HAB hab = in.U32(4);
  WriteLogLine("QHB16CreateHelpInstance");
  auto* init16 = static_cast<BYTE*>(DosSelToFlat(initAddress));
  if (!init16) {
    WriteLogLine("  Null init structure pointer, fail");
    return 0;
  }
  // The structure lies within its segment, as a 16:16 address reaches.
  const os2bytes::ByteReader fields(init16, 0x10000 - LOUSHORT(initAddress));
  if (!fields.Has(0, HelpInit16::Size)) {
    WriteLogLine("  Init structure runs past its segment, fail");
    return 0;
  }
  // Reads a 16:16 string address from the structure and converts it to a flat pointer.
  auto flat = [&fields](size_t offset) {
    ULONG address = 0;
    fields.U32(offset, address);
    return static_cast<PSZ>(DosSelToFlat(address));
  };
  WriteLogLine("  Copying structure to 32 bit");
  // Fields not copied stay zero, so the 32-bit create sees no table when the 16-bit table is given
  // by address.
  HELPINIT init{};
  init.pszTutorialName = flat(HelpInit16::pszTutorialName);
  init.pszHelpWindowTitle = flat(HelpInit16::pszHelpWindowTitle);
  init.pszHelpLibraryName = flat(HelpInit16::pszHelpLibraryName);
  fields.U16(HelpInit16::hmodHelpTableModule, init.hmodHelpTableModule);
  ULONG table = 0;
  fields.U32(HelpInit16::phtHelpTable, table);
  WriteLogLine("    Help Table: %8x", table);
  if (table && IsTableDesignator(table)) {
    WriteLogLine("    Copying as ID");
    init.phtHelpTable = PHELPTABLEFROMID(LOUSHORT(table));
  }
  // A table by 16:16 address holds 16:16 subtable addresses: the instance
  // gets a flat copy of it that it owns, installed once the create succeeded.
  PHELPTABLE converted = nullptr;
  if (table && !IsTableDesignator(table)) {
    WriteLogLine("    Converting pointer");
    converted = ConvertHelpTable16(table);
  }
  WriteLogLine("  Conversions done, calling 32 bit");
  HWND handle = QHB32CreateHelpInstance(hab, &init);
  // Installed as owned, so the flag lets FreeHelpTables free it later; freed at once when the
  // create failed.
  if (converted) {
    HelpInstance* instance = handle ? InstanceFromHandle(handle) : nullptr;
    if (instance) {
      instance->HelpTable = converted;
      instance->HelpTableFromResource = TRUE;
    } else {
      FreeHelpTable(&converted);
    }
  }
  WriteLogLine("  32 bit returned, copying result code");
  // A failed create leaves the caller's code as it was.
  if (handle) os2bytes::ByteWriter(init16, fields.size(), HelpInit16::ulReturnCode).U32(init.ulReturnCode);
  ULONG rc = 0;
  fields.U32(HelpInit16::ulReturnCode, rc);
  WriteLogLine("  rc: %u", rc);
  WriteLogLine("  Done");
  return handle;
}

ULONG APIENTRY QHB16DestroyHelpInstance(const BYTE* args) {
  WriteLogLine("QHB16DestroyHelpInstance");
  // The 4 bytes hold the 32-bit help instance handle.
  return QHB32DestroyHelpInstance(TArgs16(args, 4).U32(0));
}

ULONG APIENTRY QHB16QueryHelpInstance(const BYTE* args) {
  WriteLogLine("QHB16QueryHelpInstance");
  return QHB32QueryHelpInstance(TArgs16(args, 4).U32(0));
}

ULONG APIENTRY QHB16AssociateHelpInstance(const BYTE* args) {
  WriteLogLine("QHB16AssociateHelpInstance");
  const TArgs16 in(args, 8);
  // Last argument first: the application window at offset 0 and the help instance handle at offset
  // 4.
  return QHB32AssociateHelpInstance(in.U32(4), in.U32(0));
}

ULONG APIENTRY QHB16LoadHelpTable(const BYTE* args) {
  const TArgs16 in(args, 8);
  // The 16-bit module handle is at offset 0, the table id at 2 and the help instance handle at 4.
  return QHB32LoadHelpTable(in.U32(4), in.U16(2), in.U16(0));
}

ULONG APIENTRY QHB16CreateHelpTable(const BYTE* args) {
  // Creates nothing and reads no arguments; the caller gets 0.
  WriteLogLine("  Not supported. Fail");
  return 0;
}

// Each DDF entry only logs its name and returns 0.
#define DDF_ENTRY(name)        \
  ULONG APIENTRY name() {      \
    WriteLogLine("%s", #name); \
    return 0;                  \
  }
DDF_ENTRY(DdfInitialize)
DDF_ENTRY(DdfPara)
DDF_ENTRY(DdfSetFormat)
DDF_ENTRY(DdfSetTextAlign)
DDF_ENTRY(DdfSetColor)
DDF_ENTRY(DdfInform)
DDF_ENTRY(DdfSetFontStyle)
DDF_ENTRY(DdfHyperText)
DDF_ENTRY(DdfBeginList)
DDF_ENTRY(DdfListItem)
DDF_ENTRY(DdfEndList)
DDF_ENTRY(DdfText)
DDF_ENTRY(DdfMetafile)
DDF_ENTRY(DdfSetFont)
DDF_ENTRY(DdfBitmap)
#undef DDF_ENTRY

void DestroyInstance(HelpInstance* instance) {
  // Also receives half-built records from FailCreate, so each step can meet fields that the create
  // never reached; the window is destroyed only if one was made. The viewer is closed first, and
  // the hook is released before the window goes.
  WriteLogLine("  Closing viewer");
  CloseViewer(instance);
  WriteLogLine("  Destroying help window");
  ReleaseHelpHook(instance);
  if (instance->HelpWindow) WinDestroyWindow(instance->HelpWindow);
  WriteLogLine("  Freeing help tables");
  FreeHelpTables(instance);
  WriteLogLine("  Releasing shared memory");
  DropPendingMessages(instance);
  ReleaseSharedMemory(&instance->SharedTextHeap);
  // The slots are emptied before the record is freed, so the table never holds a freed record.
  EmptyInstanceSlots(instance);
  std::free(instance->AssociatedWindows);
  std::free(instance->HelpLibraryNames);
  std::free(instance->HelpWindowTitle);
  std::free(instance);
  WriteLogLine("  Done");
}

void CloseAllInstances() {
  WriteLogLine("CloseAllInstances");
  // DestroyInstance empties every slot that holds the record, so a record sitting in several slots
  // is destroyed once and the later slots read null.
  for (auto* instance : InstanceTable) {
    if (!instance) continue;
    WriteLogLine("    %8lx (handle: %8x) active, destroying", LogAddr(instance), instance->HelpWindow);
    DestroyInstance(instance);
  }
}

void GetExeName(char* buffer, ULONG size) {
  // Left empty when the information blocks or the module name cannot be obtained.
  buffer[0] = '\0';
  PTIB tib = nullptr;
  PPIB pib = nullptr;
  if (DosGetInfoBlocks(&tib, &pib) == NO_ERROR && pib)
    if (DosQueryModuleName(pib->pib_hmte, size, buffer) != NO_ERROR) buffer[0] = '\0';
}

ULONG __dll_initialize() {
  char exe[257];
  GetExeName(exe, sizeof exe);
  LogSeparator();
  WriteLogLine("__dll_initialize: %s", exe);
  return 1;
}

void p_dll_terminate() {
  char exe[257];
  GetExeName(exe, sizeof exe);
  LogSeparator();
  WriteLogLine("p_dll_terminate: %s", exe);
  // Destroys the records that the process did not destroy itself.
  CloseAllInstances();
}
