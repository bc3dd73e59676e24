// The 32-bit and 16-bit help-instance entries, the instance table and the
// window search behind the query.
#include <cstring>

#include "HelpLogUnit.h"
#include "InstanceFixture.h"
#include "doscalls.h"

namespace {

// The return code starts at 77 so that reading back 0 proves the create wrote it. The library
// names are kept as the one space-separated string they were given in.
TEST_F(InstanceTest, CreateMakesTheHelpWindowAndWritesTheHeapHeader) {
  HELPINIT init{};
  init.ulReturnCode = 77;
  init.pszHelpLibraryName = const_cast<PSZ>("a.hlp b.hlp");
  init.pszHelpWindowTitle = const_cast<PSZ>("Reader Help");
  HWND handle = QHB32CreateHelpInstance(hab, &init);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(init.ulReturnCode, 0u);
  char name[32] = {};
  // The same buffer is read twice. The help window's class name and its window text are both
  // expected to be the fixed text below.
  WinQueryClassName(handle, sizeof name, name);
  EXPECT_STREQ(name, "Halvane");
  WinQueryWindowText(handle, sizeof name, name);
  EXPECT_STREQ(name, "Halvane");
  // The help window is parented to the desktop's object window, not to any application window.
  EXPECT_EQ(WinQueryWindow(handle, QW_PARENT), WinQueryObjectWindow(HWND_DESKTOP));
  // InstanceFromHandle maps a help window back to its instance. For an ordinary frame it gives
  // null, as checked further down.
  HelpInstance* instance = InstanceFromHandle(handle);
  ASSERT_NE(instance, nullptr);
  // With an empty table, the first instance takes slot 0.
  EXPECT_EQ(InstanceTable[0], instance);
  EXPECT_EQ(instance->HelpWindow, handle);
  EXPECT_STREQ(instance->HelpLibraryNames, "a.hlp b.hlp");
  // The shared heap starts with a header: the product text at offset 0 and the version text at
  // offset 32.
  const char* base = static_cast<const char*>(instance->SharedTextHeap.Base);
  EXPECT_STREQ(base, "Pellora Help Manager");
  EXPECT_STREQ(base + 32, "V1.9.1");
  EXPECT_EQ(InstanceFromHandle(frame), nullptr);
  // The log must hold these lines in this sequence: class and window, the stored instance pointer,
  // the hook, a help table of 0 because none was given, then the shared memory named PELLORA with
  // its semaphore name and full name, and finally the success line.
  EXPECT_TRUE(InOrder(log(), {std::string(50, '-'), "QHB32CreateHelpInstance", "  Help Manager Version: V1.9.1",
                              "  Filename(s): a.hlp b.hlp", "  Title: Reader Help", "Registered Window Class OK",
                              "Created Help Window OK", "Stored magic number and instance ptr OK", "Setting hook",
                              "HelpTable:        0", "  Allocating shared memory: PELLORA",
                              "GetSubAllocatedSharedMemory", "  semaphore name: \\SEM32\\PELLORA",
                              "Full shared mem name: \\SHAREMEM\\PELLORA", "  Suballocation initialised OK",
                              "Success!"}));
}

// The first create builds the heap. The test then marks the heap's reserved header, fills the heap
// and wipes its texts, so a second create can pass only by opening the existing heap without
// making it anew.
TEST_F(InstanceTest, FirstInstanceMakesTheHeapALaterOneOpensItAsItIs) {
  HelpInstance* first = InstanceFromHandle(create());
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->SharedTextHeap.Created);
  auto* base = static_cast<BYTE*>(first->SharedTextHeap.Base);
  // The product text takes bytes 0 to 20 (20 characters and a NUL) and the version text takes
  // bytes 32 to 38 (6 characters and a NUL). Every other byte up to 255 must be zero after a fresh
  // create.
  for (int i = 21; i < 256; ++i) {
    if (i >= 32 && i <= 38) continue;  // the version text
    ASSERT_EQ(base[i], 0) << "reserved byte " << i;
  }
  // This puts a marker in the reserved area. A second create that rewrote the whole header block
  // would clear it, and the check after that create would catch it.
  base[200] = 0x5A;
  std::vector<char*> blocks;
  while (char* b = AllocateTextBlock(&first->SharedTextHeap, "x")) blocks.push_back(b);
  ASSERT_FALSE(blocks.empty());
  // Both header texts are wiped, so finding them again shows that the second create rewrites the
  // texts while keeping the marker and the allocations.
  std::memset(base, 0, 64);
  // The log so far is dropped, so that newLog below sees only the second create's lines.
  skipLog();

  HelpInstance* second = InstanceFromHandle(create());
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->SharedTextHeap.Created);
  // Both instances use the same base, so the second maps the heap the first one made.
  EXPECT_EQ(second->SharedTextHeap.Base, first->SharedTextHeap.Base);
  EXPECT_EQ(base[200], 0x5A);
  // The heap is still full: the open did not make it anew.
  EXPECT_EQ(AllocateTextBlock(&second->SharedTextHeap, "y"), nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(base), "Pellora Help Manager");
  EXPECT_STREQ(reinterpret_cast<const char*>(base + 32), "V1.9.1");
  // Creating the shared memory fails with the logged code, and the create then falls back to
  // opening the existing memory.
  EXPECT_TRUE(InOrder(newLog(), {"  Unable to create shared mem: 183", "  - Already exists, open", "    rc = 0",
                                 "  GetSharedMemory success", "  Suballocation initialised OK", "Success!"}));
  // The blocks were taken through the first instance's view, so they are given back through it;
  // both views address one heap.
  for (char* b : blocks) FreeTextBlock(&first->SharedTextHeap, b);
}

// A null HELPINIT is refused with handle 0 and takes no slot. A null library name and a null title
// are logged as empty texts, and that create still succeeds.
TEST_F(InstanceTest, NullInitAndNullTextsDoNotCrash) {
  EXPECT_EQ(QHB32CreateHelpInstance(hab, nullptr), 0u);
  EXPECT_EQ(InstanceCount, 0);
  HWND handle = create(nullptr, nullptr);
  ASSERT_NE(handle, 0u);
  EXPECT_TRUE(InOrder(log(), {"  Null init structure pointer, fail", "  Filename(s): ", "  Title: ", "Success!"}));
}

// All MaxHelpInstances slots (100) are filled. The next create must be refused without touching
// the caller's return code, and destroying the instance in slot 0 must let a later create reuse
// it.
TEST_F(InstanceTest, HundredSlotsThenRefusedAndAFreedSlotIsTakenAgain) {
  std::vector<HWND> handles;
  for (int i = 0; i < MaxHelpInstances; ++i) handles.push_back(create());
  for (HWND h : handles) ASSERT_NE(h, 0u);
  EXPECT_EQ(InstanceCount, 100);
  HELPINIT init{};
  init.ulReturnCode = 5;
  EXPECT_EQ(QHB32CreateHelpInstance(hab, &init), 0u);
  // A refusal for lack of slots leaves the return code at the caller's 5.
  EXPECT_EQ(init.ulReturnCode, 5u);
  EXPECT_EQ(InstanceCount, 100);
  EXPECT_EQ(CountLines(log(), "Too many help instances, out of slots"), 1u);
  EXPECT_TRUE(QHB32DestroyHelpInstance(handles[0]));
  // A destroyed handle is no longer a help window, so the second destroy fails.
  EXPECT_FALSE(QHB32DestroyHelpInstance(handles[0]));
  HWND again = create();
  ASSERT_NE(again, 0u);
  // Slot 0 is the only free slot, so the new instance must land there.
  EXPECT_EQ(InstanceTable[0], InstanceFromHandle(again));
}

TEST_F(InstanceTest, FailedCreateUndoesEverything) {
  // Without a message queue the window cannot be made: the slot taken before
  // must be free again and nothing of the instance left.
  WinDestroyMsgQueue(hmq);
  HELPINIT init{};
  init.ulReturnCode = 9;
  EXPECT_EQ(QHB32CreateHelpInstance(hab, &init), 0u);
  // On failure, the caller's code 9 is left as it was.
  EXPECT_EQ(init.ulReturnCode, 9u);
  EXPECT_EQ(InstanceCount, 0);
  // FirstInstance finds no instance in any slot.
  EXPECT_EQ(FirstInstance(), nullptr);
  EXPECT_EQ(CountLines(log(), "  Create failed, undoing it"), 1u);
  // With the queue back, the next create must get slot 0 and a count of 1, which shows the failed
  // attempt released what it took.
  hmq = WinCreateMsgQueue(hab, 0);
  HWND handle = create();
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(InstanceTable[0], InstanceFromHandle(handle));
  EXPECT_EQ(InstanceCount, 1);
}

// A designator whose high word is 0xFFFF is a resource id in its low word: 0xFFFF0000 | 100 loads
// resource 100, and 0xFFFF0000 loads resource 0. 65536 is 0x00010000, whose high word is 1, so it
// is taken as the address of a table in memory and stored unchanged.
TEST_F(InstanceTest, TableDesignators) {
  struct Case {
    uintptr_t designator;
    const char* line;
    bool fromResource;
  } cases[] = {
      {0xFFFF0000u | 100, "Loading Help Table from Resource 100", true},
      {0xFFFF0000u, "Loading Help Table from Resource 0", true},
      {65536, "  Loading from memory", false},
  };
  for (const auto& c : cases) {
    skipLog();
    HWND handle = create("a.hlp", "T", reinterpret_cast<PHELPTABLE>(c.designator));
    HelpInstance* instance = InstanceFromHandle(handle);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(CountLines(newLog(), c.line), 1u) << c.line;
    // HelpTableFromResource records which of the two paths was taken.
    EXPECT_EQ(instance->HelpTableFromResource, c.fromResource ? TRUE : FALSE);
    if (!c.fromResource) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(instance->HelpTable), c.designator);
    }
    // Destroying leaves an application's table alone (65536 is never touched).
    EXPECT_TRUE(QHB32DestroyHelpInstance(handle));
  }
}

// CreateHelpTable stores the caller's array as given. LoadHelpTable then replaces it, and when
// there is nothing to load it leaves no table yet still returns TRUE.
TEST_F(InstanceTest, LoadAndCreateTableEntries) {
  HWND handle = create();
  HelpInstance* instance = InstanceFromHandle(handle);
  // One entry, followed by the all-zero entry that ends the table.
  HELPTABLE mine[] = {{1, nullptr, 2}, {0, nullptr, 0}};
  EXPECT_TRUE(QHB32CreateHelpTable(handle, mine));
  EXPECT_EQ(instance->HelpTable, mine);
  EXPECT_TRUE(QHB32LoadHelpTable(handle, 0x12340000u | 999, 0));  // nothing to load: still TRUE
  EXPECT_EQ(instance->HelpTable, nullptr);
  // Only the low word of 0x12340000 | 999 is used as the resource id.
  EXPECT_TRUE(InOrder(log(), {"QHB32LoadHelpTable", "Loading Help Table from Resource 999"}));
  EXPECT_FALSE(QHB32LoadHelpTable(frame, 100, 0));
  EXPECT_FALSE(QHB32CreateHelpTable(0, mine));
  // Both the frame and handle 0 fail the help-window check, with one log line each.
  EXPECT_EQ(CountLines(log(), "  Not a valid help manager window"), 2u);
}

// A second association with the same instance does not raise AssociatedCount. Associating the same
// window with b keeps it counted in a, and the query still returns a.
TEST_F(InstanceTest, AssociateQueryAndClear) {
  HWND a = create(), b = create();
  ReceivedMessages().clear();
  EXPECT_TRUE(QHB32AssociateHelpInstance(a, client));
  EXPECT_TRUE(QHB32AssociateHelpInstance(a, client));
  EXPECT_TRUE(QHB32AssociateHelpInstance(b, client));
  EXPECT_EQ(InstanceFromHandle(a)->AssociatedCount, 1);
  // The frame is found through its client; a control through its parents.
  EXPECT_EQ(QHB32QueryHelpInstance(frame), a);
  EXPECT_EQ(QHB32QueryHelpInstance(control6), a);
  // The viewer window leads to no associated instance, so the query gives 0.
  EXPECT_EQ(QHB32QueryHelpInstance(viewer), 0u);
  // An invalid handle fails but the window has still been told.
  EXPECT_FALSE(QHB32AssociateHelpInstance(frame, control5));
  auto told = receivedBy(control5);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].msg, static_cast<ULONG>(WM_SETHELPINFO));
  // mp1 carries the handle that was passed in, even though that handle is not a help window.
  EXPECT_EQ(told[0].mp1, frame);
  // Handle 0 removes the window from every instance.
  EXPECT_TRUE(QHB32AssociateHelpInstance(0, client));
  // After clearing, the frame finds no instance and b's count falls back to 0.
  EXPECT_EQ(QHB32QueryHelpInstance(frame), 0u);
  EXPECT_EQ(InstanceFromHandle(b)->AssociatedCount, 0);
  EXPECT_TRUE(InOrder(log(), {"  Window Title: Blank/invalid", "  Help Instance NULLHANDLE, clearing"}));
}

// The dialog is a top-level window owned by frame, the group is a child of the dialog, and the
// button is a child of the group. From the button, the search climbs parents up to the dialog,
// then follows the dialog's owner to the frame, whose client is associated.
TEST_F(InstanceTest, QueryClimbsFromADialogControlToItsOwnerFramesClient) {
  HWND handle = create();
  QHB32AssociateHelpInstance(handle, client);
  HWND dialog = WinCreateWindow(HWND_DESKTOP, "TestWindow", "Dialog", 0, 0, 0, 10, 10, frame, HWND_TOP, 77,
                                nullptr, nullptr);
  HWND group = WinCreateWindow(dialog, "TestWindow", "", 0, 0, 0, 5, 5, dialog, HWND_TOP, 78, nullptr, nullptr);
  HWND button = WinCreateWindow(group, "TestWindow", "", 0, 0, 0, 5, 5, group, HWND_TOP, 79, nullptr, nullptr);
  skipLog();
  EXPECT_EQ(QHB32QueryHelpInstance(button), handle);
  // The found line prints LogAddr of the instance in hex, space-padded to eight characters.
  EXPECT_TRUE(InOrder(newLog(), {"  No help instance", "  Search by owner", "    Check if frame",
                                 "      This is a frame window", "        Found help instance: " +
                                     [&] { char b[32]; std::snprintf(b, sizeof b, "%8lx", LogAddr(InstanceFromHandle(handle))); return std::string(b); }()}));
}

// a is owned by b and b is owned by a, so following owners never leaves the pair. The search gives
// up after MaxQuerySteps windows and returns 0.
TEST_F(InstanceTest, QueryEndsWhenOwnersFormARing) {
  create();
  HWND a = WinCreateWindow(HWND_DESKTOP, "TestWindow", "A", 0, 0, 0, 10, 10, 0, HWND_TOP, 81, nullptr, nullptr);
  HWND b = WinCreateWindow(HWND_DESKTOP, "TestWindow", "B", 0, 0, 0, 10, 10, a, HWND_TOP, 82, nullptr, nullptr);
  ASSERT_TRUE(WinSetOwner(a, b));
  skipLog();
  EXPECT_EQ(QHB32QueryHelpInstance(a), 0u);
  EXPECT_TRUE(InOrder(newLog(), {"  Search by owner", "  Search stopped after " + std::to_string(MaxQuerySteps) +
                                                           " windows: owners or parents form a ring"}));
}

// Every Ddf entry returns 0. The log must equal exactly their names in call order, so each entry
// logs one line and nothing more.
TEST_F(InstanceTest, DdfEntriesReturnZeroAndLogTheirNames) {
  ULONG (*entries[])() = {DdfInitialize, DdfPara, DdfSetFormat, DdfSetTextAlign, DdfSetColor,
                          DdfInform, DdfSetFontStyle, DdfHyperText, DdfBeginList, DdfListItem,
                          DdfEndList, DdfText, DdfMetafile, DdfSetFont, DdfBitmap};
  for (auto entry : entries) EXPECT_EQ(entry(), 0u);
  EXPECT_EQ(log(), (std::vector<std::string>{"DdfInitialize", "DdfPara", "DdfSetFormat", "DdfSetTextAlign",
                                             "DdfSetColor", "DdfInform", "DdfSetFontStyle", "DdfHyperText",
                                             "DdfBeginList", "DdfListItem", "DdfEndList", "DdfText",
                                             "DdfMetafile", "DdfSetFont", "DdfBitmap"}));
}

// 16-bit entries: the HELPINIT and its texts in the tiled area, the
// arguments as the 16-bit caller pushes them (last argument first).
class Entry16Test : public InstanceTest {
 protected:
  // This adds a zeroed 4096-byte tiled block, whose addresses DosFlatToSel can turn into the 16:16
  // form a 16-bit caller passes.
  void SetUp() override {
    InstanceTest::SetUp();
    ASSERT_EQ(DosAllocMem(reinterpret_cast<PPVOID>(&tiled), 4096, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_TILE), 0u);
    std::memset(tiled, 0, 4096);
  }
  // Copies text into the tiled block at the given offset and returns its 16:16 address, ready for
  // a HELPINIT field.
  ULONG place(size_t offset, const char* text) {
    std::strcpy(reinterpret_cast<char*>(tiled + offset), text);
    return DosFlatToSel(tiled + offset);
  }
  // Writing through memcpy means fields at odd offsets need no alignment.
  void put32(BYTE* p, ULONG v) { std::memcpy(p, &v, 4); }
  void put16(BYTE* p, USHORT v) { std::memcpy(p, &v, 2); }
  ULONG get32(const BYTE* p) { ULONG v; std::memcpy(&v, p, 4); return v; }
  // The 16-bit create with the HELPINIT at init (in the tiled area).
  HWND create16(BYTE* init) {
    // The HELPINIT address goes at offset 0 and hab at offset 4, in the order the caller pushes
    // them.
    BYTE args[8];
    // A null init becomes a 0 far pointer.
    put32(args, init ? DosFlatToSel(init) : 0);
    put32(args + 4, hab);
    return QHB16CreateHelpInstance(args);
  }
  BYTE* tiled = nullptr;
};

// Fills a 16-bit HELPINIT by its field offsets: a return code of 0xDEAD, the names as 16:16
// pointers into the tiled block, and the table designator 0xFFFF0000 | 100, which is logged as
// ffff0064 and copied as a resource id.
TEST_F(Entry16Test, CreateConvertsTheStructureAndCopiesTheCodeOnSuccessOnly) {
  BYTE* init = tiled;
  put16(init + HelpInit16::cb, HelpInit16::Size);
  put32(init + HelpInit16::ulReturnCode, 0xDEAD);
  put32(init + HelpInit16::pszHelpLibraryName, place(100, "old.hlp"));
  put32(init + HelpInit16::pszHelpWindowTitle, place(200, "Old Title"));
  put32(init + HelpInit16::phtHelpTable, 0xFFFF0000u | 100);
  HWND handle = create16(init);
  ASSERT_NE(handle, 0u);
  HelpInstance* instance = InstanceFromHandle(handle);
  EXPECT_STREQ(instance->HelpLibraryNames, "old.hlp");
  EXPECT_STREQ(instance->HelpWindowTitle, "Old Title");
  EXPECT_TRUE(instance->HelpTableFromResource);
  // On success, the 32-bit result code 0 is copied back over 0xDEAD.
  EXPECT_EQ(get32(init + HelpInit16::ulReturnCode), 0u);
  EXPECT_TRUE(InOrder(log(), {"QHB16CreateHelpInstance", "  Copying structure to 32 bit", "    Help Table: ffff0064",
                              "    Copying as ID", "  Conversions done, calling 32 bit", "QHB32CreateHelpInstance",
                              "  32 bit returned, copying result code", "  rc: 0", "  Done"}));

  // A failed create leaves the caller's code as it was.
  WinDestroyMsgQueue(hmq);
  put32(init + HelpInit16::ulReturnCode, 0xBEEF);
  EXPECT_EQ(create16(init), 0u);
  EXPECT_EQ(get32(init + HelpInit16::ulReturnCode), 0xBEEFu);
  hmq = WinCreateMsgQueue(hab, 0);

  // A null 16:16 pointer is refused before any conversion.
  EXPECT_EQ(create16(nullptr), 0u);
  EXPECT_EQ(CountLines(log(), "  Null init structure pointer, fail"), 1u);
}

// Each 16-bit table entry is 8 bytes: the window id, a 16:16 subtable address and the extended
// panel. The zeroed bytes after the two entries end the table. The subtable at offset 512 holds 2,
// the pair (5, 55) and a zero end. The one at the segment's end holds 2 and (6, 66) with no end,
// so its copy must stop at the segment boundary.
TEST_F(Entry16Test, TableBy1616AddressBecomesACopyTheInstanceOwns) {
  // A subtable at the very end of the segment, without an end entry.
  BYTE* segment = tiled;
  ASSERT_EQ(DosAllocMem(reinterpret_cast<PPVOID>(&segment), 0x10000, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_TILE), 0u);
  const USHORT lastSub[] = {2, 6, 66};
  BYTE* last = segment + 0x10000 - sizeof lastSub;
  std::memcpy(last, lastSub, sizeof lastSub);
  const USHORT sub[] = {2, 5, 55, 0, 0};
  std::memcpy(tiled + 512, sub, sizeof sub);
  BYTE* table = tiled + 256;
  put16(table, 1000);
  put32(table + 2, DosFlatToSel(tiled + 512));
  put16(table + 6, 11);
  put16(table + 8, 2000);
  put32(table + 10, DosFlatToSel(last));
  put16(table + 14, 22);
  BYTE* init = tiled;
  put32(init + HelpInit16::phtHelpTable, DosFlatToSel(table));
  HWND handle = create16(init);
  ASSERT_NE(handle, 0u);
  HelpInstance* instance = InstanceFromHandle(handle);
  ASSERT_TRUE(instance->HelpTableFromResource);
  // Two entries were copied into a table that the instance owns.
  EXPECT_EQ(LoadedTableCount(instance->HelpTable), 2u);
  // The application's memory is not needed any more.
  std::memset(tiled, 0xEE, 1024);
  struct Case {
    USHORT window, control;
    USHORT panel;
  } cases[] = {{1000, 5, 55}, {1000, 9, 11}, {2000, 6, 66}, {2000, 9, 22}};
  for (const auto& c : cases) {
    USHORT panel = 0;
    // FindHelpPanel returns 1 when it has written a panel.
    EXPECT_EQ(FindHelpPanel(instance, c.window, c.control, 0xFFFF, &panel, HLPM_WINDOW), 1);
    EXPECT_EQ(panel, c.panel) << c.window << "/" << c.control;
  }
  EXPECT_TRUE(InOrder(log(), {"    Converting pointer", "Success!"}));
}

TEST_F(Entry16Test, NothingIsReadPastTheEndOfASegment) {
  BYTE* segment = nullptr;
  ASSERT_EQ(DosAllocMem(reinterpret_cast<PPVOID>(&segment), 0x10000, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_TILE), 0u);
  std::memset(segment, 0, 0x10000);
  // A HELPINIT whose last bytes would lie beyond its segment is refused.
  EXPECT_EQ(create16(segment + 0x10000 - HelpInit16::Size + 2), 0u);
  EXPECT_EQ(CountLines(log(), "  Init structure runs past its segment, fail"), 1u);

  // Two entries filling the segment to its last byte, without an end entry;
  // the first names a subtable of which only one byte is inside its segment.
  BYTE* table = segment + 0x10000 - 2 * HelpTableResourceEntrySize;
  put16(table, 1000);
  put32(table + 2, DosFlatToSel(segment + 0xFFFF));
  put16(table + 6, 11);
  put16(table + 8, 2000);
  put16(table + 14, 22);
  BYTE* init = tiled;
  put32(init + HelpInit16::phtHelpTable, DosFlatToSel(table));
  HWND handle = create16(init);
  ASSERT_NE(handle, 0u);
  HelpInstance* instance = InstanceFromHandle(handle);
  ASSERT_EQ(LoadedTableCount(instance->HelpTable), 2u);
  // The one-byte subtable still gives a copy, measured by LoadedSubTableSize as 2 + 4, with no
  // entries in it.
  EXPECT_EQ(LoadedSubTableSize(instance->HelpTable[0].phstHelpSubTable), 2u + 4u);
  // A 0 16:16 address becomes a null subtable.
  EXPECT_EQ(instance->HelpTable[1].phstHelpSubTable, nullptr);
  USHORT panel = 0;
  EXPECT_EQ(FindHelpPanel(instance, 1000, 5, 0xFFFF, &panel, HLPM_WINDOW), 1);
  EXPECT_EQ(panel, 11) << "a subtable without entries leaves the extended panel";
  EXPECT_EQ(FindHelpPanel(instance, 2000, 5, 0xFFFF, &panel, HLPM_WINDOW), 1);
  EXPECT_EQ(panel, 22);
}

// Each 16-bit entry reads its arguments from the block at the offsets set below. The 16-bit load
// is logged under the 32-bit load's name, and the 16-bit create-table entry fails with 0 after
// logging that it is not supported.
TEST_F(Entry16Test, OtherEntriesPassTheirArgumentsOn) {
  HWND handle = create();
  BYTE args[8];
  put32(args, client);  // hwndApp pushed last
  // The help instance handle, the first argument, lies above hwndApp.
  put32(args + 4, handle);
  EXPECT_EQ(QHB16AssociateHelpInstance(args), 1u);
  put32(args, frame);
  EXPECT_EQ(QHB16QueryHelpInstance(args), handle);
  put16(args, 0);       // module
  put16(args + 2, 100); // table id
  // The handle keeps offset 4, above the two 16-bit words.
  put32(args + 4, handle);
  EXPECT_EQ(QHB16LoadHelpTable(args), 1u);
  // Resource 100 gives a two-entry table.
  EXPECT_EQ(LoadedTableCount(InstanceFromHandle(handle)->HelpTable), 2u);
  // The same block passed to the 16-bit create-table entry is refused.
  EXPECT_EQ(QHB16CreateHelpTable(args), 0u);
  put32(args, handle);
  EXPECT_EQ(QHB16DestroyHelpInstance(args), 1u);
  EXPECT_EQ(InstanceCount, 0);
  EXPECT_TRUE(InOrder(log(), {"QHB16AssociateHelpInstance", "QHB16QueryHelpInstance", "QHB32LoadHelpTable",
                              "  Not supported. Fail", "QHB16DestroyHelpInstance", "QHB32DestroyHelpInstance"}));
}

// One instance learns its viewer through VM_VIEWER_READY. The other is only marked started and has
// no viewer window. Ending the process destroys both, and after pumping, the viewer holds exactly
// one message, WM_CLOSE.
TEST_F(InstanceTest, ProcessEndDestroysEveryInstanceAndClosesKnownViewers) {
  HelpInstance* known = InstanceFromHandle(create());
  HelpInstance* waiting = InstanceFromHandle(create());
  send(known->HelpWindow, VM_VIEWER_READY, MPFROMHWND(viewer));
  known->ViewerStarted = TRUE;
  waiting->ViewerStarted = TRUE;
  p_dll_terminate();
  EXPECT_EQ(InstanceCount, 0);
  pump();
  auto got = receivedBy(viewer);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].msg, static_cast<ULONG>(WM_CLOSE));
  EXPECT_TRUE(InOrder(log(), {std::string(50, '-'), "CloseAllInstances", "  Closing viewer", "  Done"}));
}

}  // namespace
