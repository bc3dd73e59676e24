// Help tables: loading copies from resources (types 18 and 19 of this test
// program), walking them, freeing them, and the panel preference.
#include <cstring>

#include "BridgeFixture.h"
#include "HelpTableUnit.h"
#include "doscalls.h"
#include "os2module.h"

namespace {

// Table 100: 20 bytes, two entries and 4 stray bytes that the copy's end
// entry replaces.
const BYTE Table100[] = {10, 0, 200, 0, 0, 0, 11, 0,  //
                         20, 0, 201, 0, 0, 0, 21, 0,  //
                         0xFF, 0xFF, 0xFF, 0xFF};
// Subtable 200: entry size 2, ends properly.
const USHORT Sub200[] = {2, 5, 50, 9, 90, 10, 100, 0, 0};
// Subtable 201: entry size 3, an entry with id 0 and panel 7, no end entry.
const USHORT Sub201[] = {3, 0, 7, 0xAAAA, 5, 55, 0xBBBB};
// Table 101: an entry whose subtable is missing becomes all zeros in the
// copy; the entries behind it must still be found and freed.
const BYTE Table101[] = {0, 0, 0xE7, 0x03, 0, 0, 0, 0,  //
                         30, 0, 202, 0, 0, 0, 31, 0,    //
                         40, 0, 203, 0, 0, 0, 41, 0,    //
                         50, 0, 200, 0, 0, 0, 51, 0};
// Subtables with entry sizes 0 and 1: nothing in them can be found.
const USHORT Sub202[] = {0, 30, 33, 0, 0};
const USHORT Sub203[] = {1, 40, 44, 0, 0};

}  // namespace

OS2_BEGIN_DECLS
OS2_MODULE_RESOURCES = {
    {RT_HELPTABLE, 100, sizeof Table100, Table100},
    {RT_HELPSUBTABLE, 200, sizeof Sub200, Sub200},
    {RT_HELPSUBTABLE, 201, sizeof Sub201, Sub201},
    {RT_HELPTABLE, 101, sizeof Table101, Table101},
    {RT_HELPSUBTABLE, 202, sizeof Sub202, Sub202},
    {RT_HELPSUBTABLE, 203, sizeof Sub203, Sub203},
    {0, 0, 0, nullptr},
};
OS2_END_DECLS

namespace {

class HelpTableTest : public BridgeTest {
 protected:
  void TearDown() override {
    FreeHelpTables(instance);
    std::free(instance);
  }
  LONG panelFor(USHORT window, USHORT control, USHORT child, USHORT* panel) {
    return FindHelpPanel(instance, window, control, child, panel, HLPM_WINDOW);
  }
  HelpInstance* instance = AllocateHelpInstance();
};

TEST_F(HelpTableTest, LoadedTableEndsAfterWholeEntriesAndCopiesSubtables) {
  LoadHelpTableFromResource(&instance->HelpTable, 0, 100);
  instance->HelpTableFromResource = TRUE;
  ASSERT_NE(instance->HelpTable, nullptr);
  EXPECT_EQ(LoadedTableCount(instance->HelpTable), 2u);
  const HELPTABLE* t = instance->HelpTable;
  EXPECT_EQ(t[0].idAppWindow, 10);
  EXPECT_EQ(t[0].idExtPanel, 11);
  EXPECT_EQ(t[1].idAppWindow, 20);
  // The stray bytes are gone: the entry behind the two is an end entry.
  EXPECT_EQ(t[2].idAppWindow, 0);
  EXPECT_EQ(t[2].phstHelpSubTable, nullptr);
  EXPECT_EQ(t[2].idExtPanel, 0);
  ASSERT_NE(t[0].phstHelpSubTable, nullptr);
  EXPECT_EQ(0, std::memcmp(t[0].phstHelpSubTable, Sub200, sizeof Sub200));
  EXPECT_EQ(LoadedSubTableSize(t[1].phstHelpSubTable), sizeof Sub201 + 4);
  EXPECT_TRUE(InOrder(log(), {"Loading Help Table from Resource 100", "  Resource Size: 20", "    Count: 2",
                              "# Win Panel Sub", "0 10 11 200", "Loading subtable 200", "  Resource Size: 18",
                              "02 00 05 00 32 00 09 00 5a 00 0a 00 64 00 00 00 ", "00 00 ",
                              "  Window: 5 Panel: 50", "  Window: 9 Panel: 90", "  Window: 10 Panel: 100",
                              "1 20 21 201", "Help Table Loaded"}));
}

TEST_F(HelpTableTest, MissingTableResourceLeavesFieldUnchanged) {
  HELPTABLE marker[1] = {};
  instance->HelpTable = marker;
  LoadHelpTableFromResource(&instance->HelpTable, 0, 999);
  EXPECT_EQ(instance->HelpTable, marker);
  instance->HelpTable = nullptr;
  EXPECT_TRUE(InOrder(log(), {"Loading Help Table from Resource 999", "  DosQueryResourceSize Failed, rc = 1814"}));
}

TEST_F(HelpTableTest, PanelPreferenceInLoadedTable) {
  LoadHelpTableFromResource(&instance->HelpTable, 0, 100);
  instance->HelpTableFromResource = TRUE;
  struct Case {
    USHORT window, control, child;
    LONG found;
    USHORT panel;
  } cases[] = {
      {10, 5, 9, 1, 90},         // the child control's panel wins
      {10, 5, 0xFFFF, 1, 50},    // no child control: the control's
      {10, 5, 77, 1, 50},        // an unknown child falls back to the control
      {10, 77, 0xFFFF, 1, 100},  // then the window's own subtable entry
      {10, 77, 78, 1, 100},
      {20, 0, 0xFFFF, 1, 7},     // an entry with id 0 is an ordinary entry
      {20, 5, 0xFFFF, 1, 55},    // found past it, within the copy without end entry
      {20, 66, 0xFFFF, 1, 21},   // nothing in the subtable: the extended panel
      {30, 5, 0xFFFF, 0, 0},     // a window not in the table gets nothing
  };
  for (const auto& c : cases) {
    USHORT panel = 0;
    EXPECT_EQ(panelFor(c.window, c.control, c.child, &panel), c.found)
        << c.window << "/" << c.control << "/" << c.child;
    if (c.found) {
      EXPECT_EQ(panel, c.panel) << c.window << "/" << c.control << "/" << c.child;
    }
  }
}

TEST_F(HelpTableTest, FalseEndEntryHidesNothingAndBadEntrySizesEnd) {
  LoadHelpTableFromResource(&instance->HelpTable, 0, 101);
  instance->HelpTableFromResource = TRUE;
  ASSERT_EQ(LoadedTableCount(instance->HelpTable), 4u);
  USHORT panel = 0;
  // Entries 30 and 40 have subtables of entry size 0 and 1: the walks end and
  // find nothing, so the extended panel serves.
  EXPECT_EQ(panelFor(30, 30, 0xFFFF, &panel), 1);
  EXPECT_EQ(panel, 31);
  EXPECT_EQ(panelFor(40, 40, 0xFFFF, &panel), 1);
  EXPECT_EQ(panel, 41);
  EXPECT_EQ(panelFor(50, 9, 0xFFFF, &panel), 1);
  EXPECT_EQ(panel, 90);
  // Freed by count: every subtable, the ones behind the entry of zeros too
  // (the leak checker of the sanitizer build sees the rest).
  skipLog();
  FreeHelpTables(instance);
  EXPECT_EQ(instance->HelpTable, nullptr);
  EXPECT_TRUE(InOrder(newLog(), {"Freeing subtables", "  Subtable 0", "  Subtable 1", "  Subtable 2",
                                 "  Subtable 3", "Freeing help table", "Done"}));
}

TEST_F(HelpTableTest, ApplicationTablesAreWalkedToTheirEndEntryAndNeverFreed) {
  USHORT sub[] = {2, 3, 33, 0, 0, 4, 44};  // the end entry hides 4
  HELPTABLE table[] = {{0, nullptr, 5}, {7, sub, 70}, {0, nullptr, 0}, {8, nullptr, 80}};
  USHORT ext = 0, panel = 0;
  PHELPSUBTABLE found = nullptr;
  EXPECT_EQ(FindIDInHelpTable(0, table, &ext, &found), 1);  // window id 0, panel 5: an ordinary entry
  EXPECT_EQ(ext, 5);
  EXPECT_EQ(FindIDInHelpTable(7, table, &ext, &found), 1);
  EXPECT_EQ(found, sub);
  EXPECT_EQ(FindIDInHelpTable(8, table, &ext, &found), 0);
  EXPECT_EQ(FindIDInHelpSubTable(3, sub, &panel), 1);
  EXPECT_EQ(panel, 33);
  EXPECT_EQ(FindIDInHelpSubTable(4, sub, &panel), 0);
  EXPECT_EQ(FindIDInHelpTable(7, nullptr, &ext, &found), 0);

  instance->HelpTable = table;
  instance->HelpTableFromResource = FALSE;
  FreeHelpTables(instance);
  EXPECT_EQ(instance->HelpTable, table);
  EXPECT_EQ(table[1].phstHelpSubTable, sub);
  instance->HelpTable = nullptr;
}

TEST_F(HelpTableTest, SubtableWalkStaysWithinItsLimit) {
  // Entries up to the limit only: 4 is past it.
  USHORT sub[] = {2, 3, 33, 4, 44};
  USHORT panel = 0;
  EXPECT_EQ(FindIDInHelpSubTable(3, sub, &panel, 6), 1);
  EXPECT_EQ(FindIDInHelpSubTable(4, sub, &panel, 6), 0);
  EXPECT_EQ(FindIDInHelpSubTable(4, sub, &panel, sizeof sub), 1);
  EXPECT_EQ(panel, 44);
}

}  // namespace
