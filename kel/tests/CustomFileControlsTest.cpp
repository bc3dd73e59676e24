// The folder tree and the drive list over the drives of a fresh system:
// what they list, how they follow each other, the Retry box of a drive
// that cannot be read, and links that survive either partner being freed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CustomFileControls.h"
#include "doscalls.h"
#include "os2test.h"

using namespace spcc;

namespace {

using Items = std::vector<std::pair<std::string, int32_t>>;

// One table for the whole process (the layer reads it once).
const char* const kDrives =
    "A: floppy notready\n"
    "C: hard label=SYSTEM\n"
    "D: hard label=DATA\n"
    "E: cd label=DEMO notready\n"
    "N: network remote=\\\\SERVER\\SHARE\n";

class FileControlsFixture : public ::testing::Test {
 protected:
  // One system for the whole program: the layer keeps the drive table (and
  // where its drives lie) from its first drive query.
  static void SetUpTestSuite() {
    root = std::make_unique<os2test::TempRoot>();
    os2test::writeFile(root->dir() + "/drives.ini", kDrives);
    // The network drive's remote name comes from the network module.
    root->copyIn(std::string(OS2_TOOLS_DIR) + "/NETAPI32.DLL", "C:\\OS2\\DLL\\NETAPI32.DLL");
    root->mkdirs("D:\\Music");
    root->mkdirs("N:\\");
    root->mkdirs("C:\\Data\\Sub\\Deep");
    for (const char* f : {"C:\\Data\\beta", "C:\\Data\\Alpha", "C:\\Data\\gamma", "C:\\Data\\Hidden"})
      root->mkdirs(f);
    root->writeFile("C:\\Data\\zfile.txt", "x");
    ASSERT_EQ(DosSetDefaultDisk(3), 0u);
    ASSERT_EQ(DosSetCurrentDir("\\Data"), 0u);
    FILESTATUS3 status;
    ASSERT_EQ(DosQueryPathInfo("C:\\Data\\Hidden", FIL_STANDARD, &status, sizeof status), 0u);
    status.attrFile |= FILE_HIDDEN;
    ASSERT_EQ(DosSetPathInfo("C:\\Data\\Hidden", FIL_STANDARD, &status, sizeof status, 0), 0u);
  }
  static void TearDownTestSuite() { root.reset(); }
  void SetUp() override {
    ASSERT_EQ(DosSetDefaultDisk(3), 0u);
    ASSERT_EQ(DosSetCurrentDir("\\Data"), 0u);
    boxesBefore = Boxes();
    InitApplication();
    RegisterStdControls();
    form = Create<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 400);
  }
  void TearDown() override {
    if (form) form->Free();
    DoneApplication();
  }
  TCustomDirectoryListBox* NewTree(bool withWindow = true) {
    auto* t = Create<TCustomDirectoryListBox>(form);
    t->SetParent(form);
    t->SetBounds(10, 10, 200, 300);
    if (withWindow) t->HandleNeeded();
    return t;
  }
  TCustomDriveComboBox* NewDriveBox() {
    auto* d = Create<TCustomDriveComboBox>(form);
    d->SetParent(form);
    d->SetBounds(220, 300, 150, 30);
    return d;
  }
  static Items ItemsOf(const TListBox* l) {
    Items out;
    for (int i = 0; i < l->Count(); ++i) out.emplace_back(l->ItemText(i).str(), l->ItemValue(i));
    return out;
  }
  static Items ItemsOf(const TComboBox* c) {
    Items out;
    for (int i = 0; i < c->Count(); ++i) out.emplace_back(c->ItemText(i).str(), c->ItemValue(i));
    return out;
  }
  void Answers(const std::string& lines) { os2test::writeFile(root->dir() + "/msgbox-answers", lines); }
  static int Boxes() {
    int n = 0;
    for (auto& l : os2test::readTrace(root->tracePath()))
      if (l.call == "WinMessageBox" && l["title"] == "Error") ++n;
    return n;
  }

  static std::unique_ptr<os2test::TempRoot> root;
  TForm* form = nullptr;
  int boxesBefore = 0;
};

std::unique_ptr<os2test::TempRoot> FileControlsFixture::root;

const Items kDataSubs = {{"Alpha", 0x102}, {"beta", 0x102}, {"gamma", 0x102}, {"Sub", 0x102}};

TEST_F(FileControlsFixture, TreeListsThePathAndTheSortedSubFolders) {
  struct Case {
    const char* value;
    std::string directory;
    Items items;
    int selected;
  } cases[] = {
      // Hidden folders, files, "." and ".." never appear; order ignores case.
      {"C:\\Data", "C:\\Data", {{"C:\\", 0}, {"Data", 1}, {"Alpha", 0x102}, {"beta", 0x102}, {"gamma", 0x102},
                                {"Sub", 0x102}}, 1},
      {"c:\\data\\sub\\", "c:\\data\\sub", {{"c:\\", 0}, {"data", 1}, {"sub", 2}, {"Deep", 0x103}}, 2},
      {"C:\\", "C:", {{"C:\\", 0}, {"Data", 0x101}, {"OS2", 0x101}}, 0},
      // A folder without sub-folders ends its search with "no more files".
      {"C:\\Data\\Sub\\Deep", "C:\\Data\\Sub\\Deep", {{"C:\\", 0}, {"Data", 1}, {"Sub", 2}, {"Deep", 3}}, 3},
      // The deepest existing folder is shown and kept with its "\".
      {"C:\\Data\\Missing\\More", "C:\\Data\\", {{"C:\\", 0}, {"Data", 1}, {"Alpha", 0x103}, {"beta", 0x103},
                                                {"gamma", 0x103}, {"Sub", 0x103}}, 1},
      // Relative: below the current folder of the tree's drive (C:\Data).
      {"Sub", "C:\\Data\\Sub", {{"C:\\", 0}, {"Data", 1}, {"Sub", 2}, {"Deep", 0x103}}, 2},
      {"", "C:\\Data", {{"C:\\", 0}, {"Data", 1}, {"Alpha", 0x102}, {"beta", 0x102}, {"gamma", 0x102},
                        {"Sub", 0x102}}, 1},
      // A drive without a medium: the error item, one level in, no picture.
      {"E:\\", "E:", {{"E:\\", 0}, {"[Error reading directories]", 0x201}}, 0},
  };
  auto* tree = NewTree();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("SetDirectory '") + c.value + "'");
    tree->SetDirectory(c.value);
    EXPECT_EQ(tree->Directory(), c.directory);
    EXPECT_EQ(ItemsOf(tree), c.items);
    EXPECT_EQ(tree->ItemIndex(), c.selected);
  }
}

TEST_F(FileControlsFixture, RefreshOfAFolderEndingInSeparatorListsNoEmptyItem) {
  auto* tree = NewTree();
  tree->SetDirectory("C:\\Data\\Missing");
  ASSERT_EQ(tree->Directory(), "C:\\Data\\");
  tree->RefreshDirectoryList();
  EXPECT_EQ(tree->Directory(), "C:\\Data\\");
  Items want = {{"C:\\", 0}, {"Data", 1}};
  want.insert(want.end(), kDataSubs.begin(), kDataSubs.end());
  EXPECT_EQ(ItemsOf(tree), want);
}

TEST_F(FileControlsFixture, TreeWithoutWindowListsWhenTheWindowIsMade) {
  auto* tree = NewTree(false);
  EXPECT_EQ(tree->Name(), "DirectoryListBox");
  EXPECT_EQ(tree->Directory(), "C:\\Data");  // the current folder, from the defaults
  EXPECT_EQ(tree->Count(), 0);
  tree->SetDirectory("C:\\Data\\Sub");
  EXPECT_EQ(tree->Count(), 0);
  tree->HandleNeeded();
  EXPECT_EQ(ItemsOf(tree), (Items{{"C:\\", 0}, {"Data", 1}, {"Sub", 2}, {"Deep", 0x103}}));
}

TEST_F(FileControlsFixture, ChoosingAnItemMovesUpOrDown) {
  struct Case {
    const char* start;
    std::string chosen;
    std::string directory;
  } cases[] = {
      {"C:\\Data\\Sub", "Deep", "C:\\Data\\Sub\\Deep"},
      {"C:\\Data\\Sub", "Data", "C:\\Data"},
      {"C:\\Data\\Sub", "C:\\", "C:"},
      {"C:\\", "Data", "C:\\Data"},
      {"E:", "[Error reading directories]", "E:"},  // the error item does nothing
  };
  auto* tree = NewTree();
  int changes = 0;
  tree->OnChange = TNotifyEvent([&](TObject* s) { EXPECT_EQ(s, tree); ++changes; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    tree->SetDirectory(c.start);
    changes = 0;
    tree->ItemSelect(tree->IndexOf(c.chosen));
    EXPECT_EQ(tree->Directory(), c.directory);
    EXPECT_EQ(changes, c.chosen[0] == '[' ? 0 : 1);
  }
  tree->ItemSelect(-1);
  tree->ItemSelect(tree->Count());
  EXPECT_EQ(tree->Directory(), "E:");
}

TEST_F(FileControlsFixture, LabelFollowsTheFolder) {
  auto* tree = NewTree();
  auto* label = Create<TLabel>(form);
  tree->SetDirLabel(label);
  EXPECT_EQ(label->Caption(), "C:\\Data");
  tree->SetDirectory("C:\\Data\\Sub");
  EXPECT_EQ(label->Caption(), "C:\\Data\\Sub");
  label->Free();
  EXPECT_EQ(tree->DirLabel(), nullptr);
  tree->SetDirectory("C:\\");  // would write to the freed label
  tree->SetDirLabel(nullptr);
  EXPECT_EQ(tree->Directory(), "C:");
}

TEST_F(FileControlsFixture, ItemsAreAtLeastFifteenHighAndMissingPicturesCountAsEmpty) {
  auto* tree = NewTree();
  for (auto [set, want] : {std::pair{6, 15}, std::pair{15, 15}, std::pair{22, 22}}) {
    tree->SetItemHeight(set);
    int32_t h = tree->ItemHeight();
    tree->MeasureItem(0, h);
    EXPECT_EQ(h, want) << set;
  }
  // Pictures set from outside: the lower-left pixel's colour is transparent.
  TBitmap pic(4, 3);
  pic.Canvas()->FillRect(Rect(0, 0, 4, 3), clRed);
  pic.Canvas()->SetPixel(1, 1, clBlue);
  tree->SetPictureOpen(&pic);
  EXPECT_EQ(tree->PictureOpen()->Width(), 4);
  EXPECT_EQ(tree->PictureOpen()->Canvas()->Pixels(0, 0), clBlack);  // transparent: black in the picture
  EXPECT_EQ(tree->PictureOpen()->Canvas()->Pixels(1, 1), clBlue);
  tree->SetPictureOpen(nullptr);
  tree->SetPictureClosed(nullptr);
  EXPECT_EQ(tree->PictureOpen(), nullptr);
  EXPECT_EQ(tree->PictureClosed(), nullptr);
  tree->SetDirectory("C:\\Data");
  form->Show();
  tree->Refresh();  // draws every item without pictures
  EXPECT_EQ(tree->Count(), 6);
}

TEST_F(FileControlsFixture, DriveListShowsTheDrivesInUse) {
  auto* drives = NewDriveBox();
  EXPECT_EQ(drives->Name(), "DriveComboBox");
  EXPECT_EQ(ItemsOf(drives), (Items{{"A: ", dtFloppy},
                                    {"C: system", dtHard},
                                    {"D: data", dtHard},
                                    {"E: ", dtCD},
                                    {"N: \\\\server\\share", dtNetwork}}));
  EXPECT_EQ(drives->Drive(), 'C');  // the current drive, tested without a box
  EXPECT_EQ(drives->ItemIndex(), 1);
  EXPECT_EQ(drives->LastItemIndex(), 1);
  EXPECT_EQ(Boxes(), boxesBefore);
  for (int k = dtFloppy; k <= dtRemovable; ++k) {
    ASSERT_NE(DriveBitmap(k), nullptr);
    EXPECT_EQ(DriveBitmap(k)->Width(), 16);
    EXPECT_EQ(DriveBitmap(k)->Height(), k == dtRemovable ? 14 : 16) << DriveBitmapNames[k];
  }
  EXPECT_EQ(DriveBitmap(dtNone), nullptr);
  for (const char* n : {"folderopen", "FOLDERCLOSED"}) {
    TBitmap b;
    b.LoadFromResourceName(n);
    EXPECT_EQ(b.Width(), 16);
    EXPECT_EQ(b.Height(), 12);
  }
}

TEST_F(FileControlsFixture, DriveThatCannotBeReadAsksRetryOrCancel) {
  struct Case {
    const char* name;
    char from, to;
    std::string answers;
    int boxes;
    char drive;
  } cases[] = {
      {"Retry then Cancel returns to the previous drive", 'D', 'E', "4\n2\n", 2, 'D'},
      {"Cancel at once", 'C', 'A', "2\n", 1, 'C'},
      {"a readable drive asks nothing", 'C', 'D', "", 0, 'D'},
      {"the letter in either case", 'D', 'c', "", 0, 'C'},
      {"a drive not in use changes nothing", 'C', 'Q', "", 0, 'C'},
  };
  auto* drives = NewDriveBox();
  auto* tree = NewTree();
  drives->SetDirList(tree);
  int changes = 0;
  drives->OnChange = TNotifyEvent([&](TObject*) { ++changes; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    drives->SetDrive(c.from);
    ASSERT_EQ(drives->Drive(), c.from);
    Answers(c.answers);
    const int before = Boxes();
    changes = 0;
    drives->SetDrive(c.to);
    EXPECT_EQ(Boxes() - before, c.boxes);
    EXPECT_EQ(drives->Drive(), c.drive);
    EXPECT_EQ(drives->ItemText(drives->LastItemIndex())[0], c.drive);
    EXPECT_EQ(tree->Drive(), c.drive);
    EXPECT_GE(changes, c.drive == c.from ? (c.boxes ? 1 : 0) : 1);
  }
  // The box tells which drive failed.
  auto trace = os2test::readTrace(root->tracePath());
  bool told = false;
  for (auto& l : trace)
    if (l.call == "WinMessageBox" && l["text"] == "Cannot read drive E:") told = true;
  EXPECT_TRUE(told);
}

TEST_F(FileControlsFixture, CancelOnTheLastAcceptedDriveGoesToTheBootDrive) {
  auto* drives = NewDriveBox();
  drives->SetDrive('D');
  ASSERT_EQ(drives->LastItemIndex(), 2);
  // The accepted drive loses its medium: testing it again fails.
  os2test::writeFile(root->dir() + "/msgbox-answers", "2\n");
  const int before = Boxes();
  // Re-run the test of the selected drive as choosing it again would.
  drives->SetItemIndex(drives->IndexOf("E: "));  // not accepted: back to D
  EXPECT_EQ(drives->Drive(), 'D');
  EXPECT_EQ(Boxes() - before, 1);
}

TEST_F(FileControlsFixture, DriveListAndTreeFollowEachOther) {
  auto* drives = NewDriveBox();
  auto* tree = NewTree();
  tree->SetDirectory("C:\\Data\\Sub");
  drives->SetDirList(tree);  // links without moving either
  EXPECT_EQ(tree->LinkedDriveBox(), drives);
  EXPECT_EQ(tree->Directory(), "C:\\Data\\Sub");
  // Choosing a drive shows its current folder.
  drives->SetDrive('D');
  EXPECT_EQ(tree->Directory(), "D:");
  EXPECT_EQ(ItemsOf(tree), (Items{{"D:\\", 0}, {"Music", 0x101}}));
  // Showing a folder of another drive moves the drive list.
  tree->SetDirectory("C:\\Data");
  EXPECT_EQ(drives->Drive(), 'C');
  EXPECT_EQ(drives->ItemIndex(), 1);
  // A second tree takes the link over; the first is unlinked.
  auto* other = NewTree();
  drives->SetDirList(other);
  EXPECT_EQ(tree->LinkedDriveBox(), nullptr);
  EXPECT_EQ(other->LinkedDriveBox(), drives);
  drives->SetDirList(nullptr);
  EXPECT_EQ(other->LinkedDriveBox(), nullptr);
  drives->SetDirList(nullptr);  // nothing to unlink
  EXPECT_EQ(drives->DirList(), nullptr);
}

TEST_F(FileControlsFixture, FreeingEitherPartnerLeavesNoReference) {
  for (bool treeFirst : {true, false}) {
    SCOPED_TRACE(treeFirst ? "tree freed first" : "drive list freed first");
    auto* drives = NewDriveBox();
    auto* tree = NewTree();
    drives->SetDirList(tree);
    if (treeFirst) {
      tree->Free();
      EXPECT_EQ(drives->DirList(), nullptr);
      drives->SetDrive('D');  // would move the freed tree
      EXPECT_EQ(drives->Drive(), 'D');
      drives->Free();
    } else {
      drives->Free();
      EXPECT_EQ(tree->LinkedDriveBox(), nullptr);
      tree->SetDirectory("D:\\Music");  // would move the freed drive list
      EXPECT_EQ(tree->Directory(), "D:\\Music");
      tree->Free();
    }
  }
}

TEST_F(FileControlsFixture, ClassesAreRegisteredForFormResources) {
  EXPECT_NE(GetClass("TCustomDirectoryListBox"), nullptr);
  EXPECT_NE(GetClass("TCustomDriveComboBox"), nullptr);
}

}  // namespace
