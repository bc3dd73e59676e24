// The folder tree, the drive list, the file list and the filter list over
// the drives of a fresh system: what they list, how they follow each other,
// the Retry box of a drive that cannot be read, and links that survive
// either partner being freed.
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CustomFileControls.h"
#include "doscalls.h"
#include "rtl.h"
#include "os2test.h"
#include "pmwin.h"
#include "pmwinlayer.h"
#include "spcc/FormResource.h"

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
  // A failure here is kept for SetUp to report: a failure of the suite's
  // own set-up would only mark the tests skipped, and a skip passes.
  static void SetUpTestSuite() {
    try {
      MakeSystem();
      // The control units' classes and pictures, as a program registers them.
      rtl::InitializeUnits();
      suiteReady = true;
    } catch (const std::exception& e) {
      suiteError = e.what();
    }
  }
  static void Check(APIRET rc, const char* what) {
    if (rc != NO_ERROR) throw std::runtime_error(std::string(what) + " failed: " + std::to_string(rc));
  }
  static void MakeSystem() {
    root = std::make_unique<os2test::TempRoot>();
    os2test::writeFile(root->dir() + "/drives.ini", kDrives);
    // The network drive's remote name comes from the network module.
    root->copyIn(std::string(OS2_TOOLS_DIR) + "/NETAPI32.DLL", "C:\\OS2\\DLL\\NETAPI32.DLL");
    root->mkdirs("D:\\Music");
    // Host names are UTF-8 (the layer shows them in code page 850).
    root->mkdirs("D:\\Music\\Gr\xC3\xBCn");
    root->mkdirs("D:\\Music\\\xE2\x82\xAC" "uro");
    root->mkdirs("N:\\");
    root->mkdirs("C:\\Data\\Sub\\Deep");
    for (const char* f : {"C:\\Data\\beta", "C:\\Data\\Alpha", "C:\\Data\\gamma", "C:\\Data\\Hidden"})
      root->mkdirs(f);
    root->writeFile("C:\\Data\\zfile.txt", "x");
    Check(DosSetDefaultDisk(3), "DosSetDefaultDisk");
    Check(DosSetCurrentDir("\\Data"), "DosSetCurrentDir");
    SetAttribute("C:\\Data\\Hidden", FILE_HIDDEN);
    // Files for the file list (the tree lists folders only).
    for (const char* f : {"a.txt", "B.TXT", "c.doc", "d.bak", "readme", "h.txt", "s.txt", "r.txt"})
      root->writeFile(std::string("C:\\Data\\Sub\\Deep\\") + f, "x");
    for (auto [f, attr] : {std::pair{"h.txt", FILE_HIDDEN}, std::pair{"s.txt", FILE_SYSTEM},
                           std::pair{"r.txt", FILE_READONLY}})
      SetAttribute(std::string("C:\\Data\\Sub\\Deep\\") + f, attr);
    root->writeFile("C:\\Data\\Sub\\notes.txt", "x");
    root->writeFile("D:\\song.mid", "x");
  }
  static void SetAttribute(const std::string& path, ULONG attr) {
    FILESTATUS3 status;
    Check(DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status), "DosQueryPathInfo");
    status.attrFile |= attr;
    Check(DosSetPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status, 0), "DosSetPathInfo");
  }
  static void TearDownTestSuite() { root.reset(); }
  void SetUp() override {
    ASSERT_TRUE(suiteReady) << "the test system could not be made: " << suiteError;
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
  TCustomFilelistBox* NewFileList(const char* dir = "C:\\Data\\Sub\\Deep", bool withWindow = true) {
    auto* l = Create<TCustomFilelistBox>(form);
    l->SetParent(form);
    l->SetBounds(10, 10, 150, 200);
    if (dir) l->SetDirectory(dir);
    if (withWindow) l->HandleNeeded();
    return l;
  }
  TCustomFilterComboBox* NewFilterBox(bool withWindow = true) {
    auto* f = Create<TCustomFilterComboBox>(form);
    f->SetParent(form);
    f->SetBounds(10, 220, 150, 30);
    if (withWindow) f->HandleNeeded();
    return f;
  }
  static std::vector<std::string> TextsOf(const TListBox* l) {
    std::vector<std::string> out;
    for (int i = 0; i < l->Count(); ++i) out.push_back(l->ItemText(i).str());
    return out;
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
  static inline bool suiteReady = false;
  static inline std::string suiteError;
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
      // Host names in code page 850, "?" for what it lacks (the euro sign).
      {"D:\\Music", "D:\\Music", {{"D:\\", 0}, {"Music", 1}, {"?uro", 0x102}, {"Gr\x81n", 0x102}}, 1},
      {"D:\\Music\\Gr\x81n", "D:\\Music\\Gr\x81n", {{"D:\\", 0}, {"Music", 1}, {"Gr\x81n", 2}}, 2},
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
      {"nobody to answer: one box, Esc's Cancel, never Retry for ever", 'C', 'A', "", 1, 'C'},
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

// The Retry box of a drive chosen by the keyboard belongs to the drive
// list's form: owned by its frame; when it closes (Cancel, or Retry then
// Cancel) the form is active and the focus is back on the list, so the
// keys go on working.
TEST_F(FileControlsFixture, TheRetryBoxIsOwnedByTheFormAndGivesTheFocusBack) {
  auto* drives = NewDriveBox();
  drives->SetDrive('D');
  form->Show();
  drives->SetFocus();
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  ASSERT_NE(focus, 0u);
  size_t seen = os2test::readTrace(root->tracePath()).size();
  for (const char* answers : {"2\n", "4\n2\n"}) {
    SCOPED_TRACE(answers);
    Answers(answers);
    pmwinlayer::InjectKey(VK_DOWN, 0);
    pmwinlayer::InjectKey(VK_DOWN, 0, KC_KEYUP);
    for (int i = 0; i < 4; ++i) Application->ProcessMessages();
    EXPECT_EQ(drives->Drive(), 'D');
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), form->Handle());
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), focus);
  }
  auto trace = os2test::readTrace(root->tracePath());
  int boxes = 0;
  for (size_t i = seen; i < trace.size(); ++i) {
    if (trace[i].call != "WinMessageBox") continue;
    ++boxes;
    EXPECT_EQ(std::stoul(trace[i]["owner"], nullptr, 16), form->Handle()) << trace[i]["text"];
  }
  EXPECT_EQ(boxes, 3);
  form->Hide();
}

TEST_F(FileControlsFixture, CancelOnTheLastAcceptedDriveGoesToTheBootDrive) {
  auto* drives = NewDriveBox();
  auto* tree = NewTree();
  drives->SetDirList(tree);
  drives->SetDrive('D');
  ASSERT_EQ(drives->LastItemIndex(), 2);
  // The accepted drive fails its test again: the field shows a drive whose
  // medium is gone (E:) while D's item, the last accepted, stays selected.
  drives->SetText("E: ");
  ASSERT_EQ(drives->ItemIndex(), drives->LastItemIndex());
  Answers("2\n");
  const int before = Boxes();
  drives->Change();
  EXPECT_EQ(Boxes() - before, 1);
  // Cancel: nowhere to go back to but the boot drive (C:, not D:).
  EXPECT_EQ(drives->Drive(), 'C');
  EXPECT_EQ(drives->LastItemIndex(), 1);
  EXPECT_EQ(tree->Drive(), 'C');
}

TEST_F(FileControlsFixture, ADriveListStartingOnAVanishedDriveShowsTheBootDrive) {
  // The current drive went away (a drive Q: that was there when it was
  // made current): its folder cannot be asked for, and the list starts on
  // the boot drive, asking nothing.
  root->mkdirs("Q:\\");
  ASSERT_EQ(DosSetDefaultDisk(17), 0u);
  ASSERT_EQ(::rmdir((root->dir() + "/drives/q").c_str()), 0);
  const int before = Boxes();
  auto* drives = NewDriveBox();
  ASSERT_EQ(DosSetDefaultDisk(3), 0u);
  EXPECT_EQ(drives->Drive(), 'C');
  EXPECT_EQ(drives->LastItemIndex(), 1);
  EXPECT_EQ(Boxes() - before, 0);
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

// ---- File list and filter list ---------------------------------------------------

using Texts = std::vector<std::string>;

TEST_F(FileControlsFixture, FileListShowsTheFilesThatMatchAndAreNotExcluded) {
  // C:\Data\Sub\Deep: a.txt B.TXT c.doc d.bak readme r.txt (read-only),
  // h.txt (hidden), s.txt (system).
  struct Case {
    const char* name;
    const char* dir;
    const char* mask;
    const char* exclude;
    TFileType type;
    Texts items;
  } cases[] = {
      {"everything plain, read-only included, sorted without case", "C:\\Data\\Sub\\Deep", "", "", ftNormal,
       {"a.txt", "B.TXT", "c.doc", "d.bak", "r.txt", "readme"}},
      {"one extension, either case", "C:\\Data\\Sub\\Deep", "*.txt", "", ftNormal, {"a.txt", "B.TXT", "r.txt"}},
      {"two masks", "C:\\Data\\Sub\\Deep", "*.doc;*.bak", "", ftNormal, {"c.doc", "d.bak"}},
      {"a file two masks find is listed twice", "C:\\Data\\Sub\\Deep", "*.txt;a*", "", ftNormal,
       {"a.txt", "a.txt", "B.TXT", "r.txt"}},
      {"exclusion of one extension", "C:\\Data\\Sub\\Deep", "*.*", "*.bak", ftNormal,
       {"a.txt", "B.TXT", "c.doc", "r.txt", "readme"}},
      {"exclusion ignores case, two exclusion masks", "C:\\Data\\Sub\\Deep", "*", "*.TXT;README", ftNormal,
       {"c.doc", "d.bak"}},
      {"hidden and system kinds", "C:\\Data\\Sub\\Deep", "*.txt", "", ftNormal | ftHidden | ftSystem,
       {"a.txt", "B.TXT", "h.txt", "r.txt", "s.txt"}},
      {"an exclusion finds hidden files only when they are searched", "C:\\Data\\Sub\\Deep", "*.txt", "h*",
       ftNormal | ftHidden, {"a.txt", "B.TXT", "r.txt"}},
      // The list's own order: letters folded to upper case come before "[".
      {"folders in brackets, the folder itself and its parent too", "C:\\Data\\Sub", "*", "",
       ftNormal | ftDirectory, {"notes.txt", "[..]", "[.]", "[Deep]"}},
      {"the root has no entries for itself", "D:\\", "*", "", ftNormal | ftDirectory, {"song.mid", "[Music]"}},
      {"nothing matches", "C:\\Data\\Sub\\Deep", "*.exe;;nothing", "", ftNormal, {}},
      {"a drive without a medium lists nothing", "E:\\", "*", "", ftNormal, {}},
      {"a folder that does not exist lists nothing", "C:\\Nowhere", "*", "", ftNormal, {}},
  };
  const int boxes = Boxes();
  auto* files = NewFileList();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files->SetDirectory(c.dir);
    files->SetFileType(c.type);
    files->SetExcludeMask(c.exclude);
    files->SetMask(c.mask);
    EXPECT_EQ(TextsOf(files), c.items);
  }
  EXPECT_EQ(Boxes(), boxes);
}

TEST_F(FileControlsFixture, FileListDefaultsAndListingWhenTheWindowIsMade) {
  auto* files = NewFileList(nullptr, false);
  EXPECT_EQ(files->Name(), "FileListBox");
  EXPECT_EQ(files->Directory(), "C:\\Data");  // the current folder
  EXPECT_EQ(files->Mask(), "*");
  EXPECT_EQ(files->ExcludeMask(), "");
  EXPECT_EQ(files->FileType(), TFileType(ftNormal));
  EXPECT_TRUE(files->Sorted());
  files->SetDirectory("C:\\Data\\Sub\\Deep");
  files->SetMask("*.doc");
  EXPECT_EQ(files->Count(), 0);  // no window yet
  files->HandleNeeded();
  EXPECT_EQ(TextsOf(files), (Texts{"c.doc"}));
  EXPECT_EQ(GetClass("TCustomFilelistBox"), &TCustomFilelistBox::StaticClass());
  EXPECT_EQ(GetClass("TCustomFilterComboBox"), &TCustomFilterComboBox::StaticClass());
}

TEST_F(FileControlsFixture, FileListWritersChangeOnlyOnANewValue) {
  auto* files = NewFileList();
  files->SetMask("*.txt");
  int changes = 0;
  files->OnChange = TNotifyEvent([&](TObject* s) { EXPECT_EQ(s, files); ++changes; });
  struct Case {
    const char* name;
    std::function<void()> write;
    int changes;
  } cases[] = {
      {"same mask", [&] { files->SetMask("*.txt"); }, 0},
      {"same exclusion", [&] { files->SetExcludeMask(""); }, 0},
      {"same kinds", [&] { files->SetFileType(ftNormal); }, 0},
      {"new mask", [&] { files->SetMask("*.doc"); }, 1},
      {"empty mask is stored as *", [&] { files->SetMask(""); }, 1},
      {"* again after empty", [&] { files->SetMask("*"); }, 0},
      {"empty again", [&] { files->SetMask(""); }, 0},
      {"new exclusion", [&] { files->SetExcludeMask("*.txt"); }, 1},
      {"new kinds", [&] { files->SetFileType(ftNormal | ftHidden); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    changes = 0;
    c.write();
    EXPECT_EQ(changes, c.changes);
  }
  EXPECT_EQ(files->Mask(), "*");
  // An unchanged value does not refill: a file made since stays unlisted.
  root->writeFile("C:\\Data\\Sub\\Deep\\new.doc", "x");
  files->SetMask("*");
  EXPECT_EQ(files->IndexOf("new.doc"), -1);
  files->SetMask("*.doc");
  EXPECT_EQ(TextsOf(files), (Texts{"c.doc", "new.doc"}));
  ASSERT_EQ(DosDelete("C:\\Data\\Sub\\Deep\\new.doc"), 0u);
}

TEST_F(FileControlsFixture, FileListFolderFromAbsoluteRelativeAndEmptyNames) {
  struct Case {
    const char* value;
    std::string directory;
    bool changed;
  } cases[] = {
      {"C:\\Data\\Sub\\", "C:\\Data\\Sub", true},
      {"C:\\Data\\Sub", "C:\\Data\\Sub", false},
      {"c:\\data\\sub", "c:\\data\\sub", true},  // compared exactly
      {"", "C:\\Data", true},                   // the current folder
      // Relative: below the current folder of the list's drive (C:\Data).
      {"Sub\\Deep", "C:\\Data\\Sub\\Deep", true},
      // A leading separator also goes right after that folder.
      {"\\Sub", "C:\\Data\\Sub", true},
      {"/Sub", "C:\\Data/Sub", true},
      {"D:\\", "D:", true},
      {"Music", "D:\\Music", true},  // the current folder of D: is its root
  };
  auto* files = NewFileList("C:\\Data");
  int changes = 0;
  files->OnChange = TNotifyEvent([&](TObject*) { ++changes; });
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("SetDirectory '") + c.value + "'");
    changes = 0;
    files->SetDirectory(c.value);
    EXPECT_EQ(files->Directory(), c.directory);
    EXPECT_EQ(changes, c.changed ? 1 : 0);
  }
}

TEST_F(FileControlsFixture, FileNameOfTheSelectionReachesTheEditField) {
  auto* files = NewFileList();
  auto* edit = Create<TEdit>(form);
  edit->SetParent(form);
  edit->SetBounds(10, 250, 200, 24);
  edit->HandleNeeded();
  files->SetMask("*.doc;*.bak");
  files->SetFileEdit(edit);
  EXPECT_EQ(files->GetFileName(), "");
  EXPECT_EQ(edit->Text(), "*.doc;*.bak");  // no selection: the mask
  std::vector<std::string> log;
  files->OnChange = TNotifyEvent([&](TObject*) { log.push_back(edit->Text().str()); });
  // Selecting through the window moves the focus item: Change at once.
  files->SetItemIndex(1);
  EXPECT_EQ(files->GetFileName(), "C:\\Data\\Sub\\Deep\\d.bak");
  EXPECT_EQ(log, (std::vector<std::string>{"C:\\Data\\Sub\\Deep\\d.bak"}));
  MRESULT sel = WinSendMsg(edit->Handle(), EM_QUERYSEL, nullptr, nullptr);
  EXPECT_EQ(SHORT1FROMMR(sel), 0);
  EXPECT_EQ(SHORT2FROMMR(sel), edit->Text().length());  // all of it selected
  // A folder item keeps its brackets after the folder; a root has no "\\" of its own.
  struct Case {
    const char* dir;
    const char* item;
    std::string name;
  } cases[] = {
      {"C:\\Data\\Sub", "[Deep]", "C:\\Data\\Sub\\[Deep]"},
      {"C:\\Data\\Sub", "[..]", "C:\\Data\\Sub\\[..]"},
      {"D:\\", "song.mid", "D:\\song.mid"},
  };
  files->SetFileType(ftNormal | ftDirectory);
  files->SetMask("*");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    files->SetDirectory(c.dir);
    files->SetItemIndex(files->IndexOf(c.item));
    EXPECT_EQ(files->GetFileName(), c.name);
    EXPECT_EQ(edit->Text(), c.name);
  }
  // A new folder has no selection: the edit field shows the mask again.
  files->SetDirectory("C:\\Data\\Sub\\Deep");
  EXPECT_EQ(files->GetFileName(), "");
  EXPECT_EQ(edit->Text(), "*");
  // Linking shows the state at once; unlinking with nil touches nothing.
  auto* other = Create<TEdit>(form);
  files->SetFileEdit(other);
  EXPECT_EQ(other->Text(), "*");
  files->SetFileEdit(nullptr);
  files->SetMask("*.txt");
  EXPECT_EQ(other->Text(), "*");
}

TEST_F(FileControlsFixture, FilterListBuildsItsItemsAndSetsTheFileListsMask) {
  struct Case {
    const char* filter;
    Texts items;
    Texts masks;
    std::string fileListMask;
  } cases[] = {
      {"Text|*.txt|Documents|*.doc;*.bak", {"Text", "Documents"}, {"*.txt", "*.doc;*.bak"}, "*.txt"},
      {"Text|*.txt|Lone", {"Text"}, {"*.txt"}, "*.txt"},  // a description without a mask is dropped
      {"Any|", {"Any"}, {""}, "*"},                       // an empty mask lists everything
      {"|*.doc", {""}, {"*.doc"}, "*.doc"},
      {"Documents|*.doc|", {"Documents"}, {"*.doc"}, "*.doc"},
      {"", {}, {}, "*.*"},  // no chosen item: "*.*"
  };
  auto* files = NewFileList();
  auto* filter = NewFilterBox();
  filter->SetFileList(files);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    filter->SetFilter(c.filter);
    Texts items, masks;
    for (int i = 0; i < filter->Count(); ++i) items.push_back(filter->ItemText(i).str());
    for (int i = 0; i < filter->Masks()->Count(); ++i) masks.push_back((*filter->Masks())[i].str());
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(masks, c.masks);
    EXPECT_EQ(filter->ItemIndex(), c.items.empty() ? -1 : 0);
    EXPECT_EQ(files->Mask(), c.fileListMask);
  }
  EXPECT_EQ(filter->GetMask(), "*.*");
  // Unlinked with nil: choosing leaves the file list alone.
  filter->SetFileList(nullptr);
  filter->SetFilter("Documents|*.doc");
  EXPECT_EQ(filter->GetMask(), "*.doc");
  EXPECT_EQ(files->Mask(), "*.*");
}

TEST_F(FileControlsFixture, ChoosingAFilterRelistsTheFilesBeforeTheFilterReports) {
  // No parent yet: no window, so no items.
  auto* filter = Create<TCustomFilterComboBox>(form);
  EXPECT_EQ(filter->Name(), "FilterComboBox");
  EXPECT_EQ(filter->Style(), csDropDownList);
  EXPECT_EQ(filter->Filter(), "All Files (*.*)|*.*");
  EXPECT_EQ(filter->Count(), 0);  // built with the window
  EXPECT_EQ(filter->GetMask(), "*.*");
  auto* files = NewFileList();
  filter->SetFileList(files);
  std::vector<std::string> log;
  files->OnChange = TNotifyEvent([&](TObject*) { log.push_back("files " + files->Mask().str()); });
  filter->OnChange = TNotifyEvent([&](TObject* s) {
    EXPECT_EQ(s, filter);
    log.push_back("filter " + filter->Text().str());
  });
  filter->SetParent(form);
  filter->HandleNeeded();
  EXPECT_EQ(filter->Count(), 1);
  EXPECT_EQ(filter->Text(), "All Files (*.*)");
  EXPECT_EQ(log, (std::vector<std::string>{"files *.*", "filter All Files (*.*)"}));
  filter->SetFilter("Text|*.txt|Documents|*.doc");
  log.clear();
  filter->SetItemIndex(1);
  EXPECT_EQ(filter->Text(), "Documents");
  EXPECT_EQ(filter->GetMask(), "*.doc");
  EXPECT_EQ(TextsOf(files), (Texts{"c.doc"}));
  EXPECT_EQ(log, (std::vector<std::string>{"files *.doc", "filter Documents"}));
  // The same filter again changes nothing.
  log.clear();
  filter->SetFilter("Text|*.txt|Documents|*.doc");
  EXPECT_EQ(filter->ItemIndex(), 1);
  EXPECT_TRUE(log.empty());
}

TEST_F(FileControlsFixture, ChangeTravelsDriveListTreeFileListThenEachReports) {
  auto* drives = NewDriveBox();
  auto* tree = NewTree();
  auto* files = NewFileList("C:\\Data");
  drives->SetDirList(tree);
  tree->SetFileList(files);
  EXPECT_EQ(files->LinkedDirList(), tree);
  std::vector<std::string> log;
  drives->OnChange = TNotifyEvent([&](TObject*) { log.push_back("drives"); });
  tree->OnChange = TNotifyEvent([&](TObject*) { log.push_back("tree " + tree->Directory().str()); });
  files->OnChange = TNotifyEvent([&](TObject*) { log.push_back("files " + files->Directory().str()); });
  drives->SetDrive('D');
  EXPECT_EQ(log, (std::vector<std::string>{"files D:", "tree D:", "drives"}));
  EXPECT_EQ(TextsOf(files), (Texts{"song.mid"}));
  // The file list moves the tree (and so the drive list) back.
  log.clear();
  files->SetDirectory("C:\\Data\\Sub\\Deep");
  EXPECT_EQ(tree->Directory(), "C:\\Data\\Sub\\Deep");
  EXPECT_EQ(drives->Drive(), 'C');
  EXPECT_EQ(log, (std::vector<std::string>{"files C:\\Data\\Sub\\Deep", "drives", "tree C:\\Data\\Sub\\Deep"}));
  // A tree folder kept with its "\" and the file list's without it still
  // meet: the exchange stops once both hold the same folder.
  tree->SetDirectory("C:\\Data\\Sub\\Missing");
  EXPECT_EQ(tree->Directory(), "C:\\Data\\Sub");
  EXPECT_EQ(files->Directory(), "C:\\Data\\Sub");
  // Folder names differing only in case do not bounce back.
  files->SetDirectory("c:\\data\\sub");
  EXPECT_EQ(tree->Directory(), "C:\\Data\\Sub");
  // A second file list takes the link over; nil unlinks.
  auto* other = NewFileList();
  tree->SetFileList(other);
  EXPECT_EQ(files->LinkedDirList(), nullptr);
  EXPECT_EQ(other->LinkedDirList(), tree);
  tree->SetFileList(nullptr);
  EXPECT_EQ(other->LinkedDirList(), nullptr);
  tree->SetDirectory("D:\\Music");
  EXPECT_EQ(other->Directory(), "C:\\Data\\Sub\\Deep");
}

TEST_F(FileControlsFixture, FreeingEitherEndOfAFileListLinkLeavesNoReference) {
  // Each case links a pair, frees one side, then works the other side as
  // it would work the freed one (the sanitizer build catches a stale use).
  struct Case {
    const char* name;
    std::function<void()> run;
  } cases[] = {
      {"tree freed, file list moves",
       [&] {
         auto* tree = NewTree();
         auto* files = NewFileList();
         tree->SetFileList(files);
         tree->Free();
         EXPECT_EQ(files->LinkedDirList(), nullptr);
         files->SetDirectory("D:\\");
         files->Free();
       }},
      {"file list freed, tree moves",
       [&] {
         auto* tree = NewTree();
         auto* files = NewFileList();
         tree->SetFileList(files);
         files->Free();
         EXPECT_EQ(tree->FileList(), nullptr);
         tree->SetDirectory("D:\\");
         tree->SetFileList(nullptr);
         tree->Free();
       }},
      {"edit freed, file list changes",
       [&] {
         auto* files = NewFileList();
         auto* edit = Create<TEdit>(form);
         files->SetFileEdit(edit);
         edit->Free();
         EXPECT_EQ(files->FileEdit(), nullptr);
         files->SetMask("*.doc");
         files->Free();
       }},
      {"file list freed before its edit",
       [&] {
         auto* files = NewFileList();
         auto* edit = Create<TEdit>(form);
         files->SetFileEdit(edit);
         files->Free();
         edit->SetText("still here");
         edit->Free();
       }},
      {"file list freed, filter chosen",
       [&] {
         auto* files = NewFileList();
         auto* filter = NewFilterBox();
         filter->SetFilter("A|*.a|B|*.b");
         filter->SetFileList(files);
         files->Free();
         EXPECT_EQ(filter->FileList(), nullptr);
         filter->SetItemIndex(1);
         filter->Free();
       }},
      {"filter freed, file list stays",
       [&] {
         auto* files = NewFileList();
         auto* filter = NewFilterBox();
         filter->SetFileList(files);
         filter->Free();
         files->SetMask("*.doc");
         EXPECT_EQ(TextsOf(files), (Texts{"c.doc"}));
         files->Free();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
  }
}

TEST_F(FileControlsFixture, FileControlsComeFromAFormResourceLinked) {
  const char* text =
      "object F: TForm\n"
      "  object Drives: TCustomDriveComboBox\n"
      "    DirList = Tree\n"
      "  end\n"
      "  object Tree: TCustomDirectoryListBox\n"
      "    FileList = Files\n"
      "  end\n"
      "  object Files: TCustomFilelistBox\n"
      "    FileEdit = Name\n"
      "    FileType = [ftDirectory, ftNormal]\n"
      "    Mask = '*.txt'\n"
      "    ExcludeMask = 'r*'\n"
      "  end\n"
      "  object Filter: TCustomFilterComboBox\n"
      "    FileList = Files\n"
      "    Filter = 'Text|*.txt'\n"
      "  end\n"
      "  object Name: TEdit\n"
      "  end\n"
      "end\n";
  auto* f = Create<TForm>(nullptr);
  ReadComponentResource(*f, ParseFormText(text));
  auto* tree = dynamic_cast<TCustomDirectoryListBox*>(f->FindComponent("Tree"));
  auto* files = dynamic_cast<TCustomFilelistBox*>(f->FindComponent("Files"));
  auto* filter = dynamic_cast<TCustomFilterComboBox*>(f->FindComponent("Filter"));
  auto* edit = dynamic_cast<TEdit*>(f->FindComponent("Name"));
  ASSERT_TRUE(tree && files && filter && edit);
  EXPECT_EQ(tree->FileList(), files);
  EXPECT_EQ(files->LinkedDirList(), tree);
  EXPECT_EQ(files->FileEdit(), edit);
  EXPECT_EQ(filter->FileList(), files);
  EXPECT_EQ(files->FileType(), TFileType(ftDirectory | ftNormal));
  EXPECT_EQ(files->ExcludeMask(), "r*");
  EXPECT_EQ(filter->Filter(), "Text|*.txt");
  // Written back: the links and the values that differ from the defaults.
  const std::string written = PrintFormText(ComponentToFormNode(*f));
  for (const char* want : {"FileList = Files", "FileEdit = Name", "FileType = [ftDirectory, ftNormal]",
                           "Mask = '*.txt'", "Filter = 'Text|*.txt'"})
    EXPECT_NE(written.find(want), std::string::npos) << want << "\n" << written;
  for (const char* hidden : {"Sorted", "Duplicates", "Style"})
    EXPECT_EQ(written.find(hidden), std::string::npos) << hidden;
  f->Free();
}

// A tree whose item drawing can be sent to any canvas.
class DrawnTree : public TCustomDirectoryListBox {
 public:
  void DrawInto(TCanvas* c, int Index, const TRect& R, TOwnerDrawState State) {
    SetCanvas(c);
    DrawItem(Index, R, State);
    SetCanvas(nullptr);
  }
};

TEST_F(FileControlsFixture, PicturesAreDrawnIndentedAndCentred) {
  constexpr TColor kUntouched = 0x123456, kYellow = 0xFFFF00, kOlive = 0x808000, bg = 0x7F000001;
  auto* tree = Create<DrawnTree>(form);
  tree->Clear();
  tree->Add("Data", 1);
  tree->Add("Sub", 0x102);
  tree->Add("[Error reading directories]", 0x201);
  // Item 0 .. 20 high: the fill starts one pixel in; the 12-high folder
  // pictures sit at y = (18 - 12) / 2 + 0 + 1 = 4, x = 3 + 5 per level.
  struct Case {
    const char* name;
    int index;
    TOwnerDrawState state;
    std::vector<std::pair<std::pair<int, int>, TColor>> pixels;  // bg: the item's background
  } cases[] = {
      {"a path folder, level 1: the open picture at x 8", 0, 0,
       {{{8, 4}, bg}, {{7, 5}, bg}, {{8, 5}, clBlack}, {{21, 5}, clBlack}, {{22, 5}, bg}, {{9, 6}, kYellow},
        {{8, 14}, bg}, {{9, 14}, clBlack}, {{9, 15}, bg}}},
      {"a sub-folder, level 2: the closed picture at x 13", 1, 0,
       {{{12, 5}, bg}, {{13, 5}, clBlack}, {{28, 5}, clBlack}, {{29, 5}, bg}, {{14, 6}, kOlive}}},
      {"selected: the highlight behind the same picture", 1, odSelected,
       {{{12, 5}, bg}, {{13, 5}, clBlack}, {{14, 6}, kOlive}}},
      {"the error item has no picture", 2, 0, {{{8, 5}, bg}, {{9, 6}, bg}, {{12, 5}, bg}}},
  };
  TColor plain = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap bmp(300, 20);
    bmp.Canvas()->FillRect(Rect(0, 0, 300, 20), kUntouched);
    tree->DrawInto(bmp.Canvas(), c.index, Rect(0, 0, 300, 20), c.state);
    EXPECT_EQ(bmp.Canvas()->Pixels(0, 10), kUntouched);  // left + 1
    const TColor background = bmp.Canvas()->Pixels(2, 10);
    EXPECT_NE(background, kUntouched);
    if (c.state & odSelected)
      EXPECT_NE(background, plain);
    else
      plain = background;
    for (const auto& [at, colour] : c.pixels)
      EXPECT_EQ(bmp.Canvas()->Pixels(at.first, at.second), colour == bg ? background : colour)
          << at.first << "," << at.second;
  }

  // The drive list: a 16-high picture at x 2, y (19 - 16) / 2 + 1 = 2.
  auto* drives = NewDriveBox();
  for (int kind : {int(dtHard), int(dtNone)}) {
    SCOPED_TRACE(kind);
    TBitmap bmp(200, 20);
    drives->DrawDriveItem(drives, bmp.Canvas(), "C: system", kind, Rect(0, 0, 200, 20), 0);
    const TColor background = bmp.Canvas()->Pixels(0, 10);
    const bool picture = kind == dtHard;
    EXPECT_EQ(bmp.Canvas()->Pixels(3, 6), background);
    EXPECT_EQ(bmp.Canvas()->Pixels(4, 6), picture ? clBlack : background);
    EXPECT_EQ(bmp.Canvas()->Pixels(3, 7), picture ? TColor(0x808080) : background);
    EXPECT_EQ(bmp.Canvas()->Pixels(13, 9), picture ? TColor(0x00FF00) : background);
  }
}

}  // namespace
