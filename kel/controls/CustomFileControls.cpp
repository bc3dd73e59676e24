/*
 * Builds the folder tree, drive drop-down, file list and filter drop-down, plus the pictures they
 * draw. At start-up the unit's registrar encodes seven pixel-digit pictures into bitmap resources
 * and registers the classes. The drive pictures are loaded lazily into shared arrays and freed at
 * exit, while each folder tree loads its own two folder pictures. A selection travels by plain
 * calls: the drive box's Change calls the tree's SetDrive, the tree's Change pushes its folder
 * into the label and the file list, and the filter box's Change sets the file list's mask. Links
 * are raw pointers that Notification clears on removal, and the comparisons in the setters end the
 * tree-to-list and tree-to-drive round trips. Listing uses DosFindFirst/DosFindNext with
 * hard-error pop-ups off, and lists fill only once a window handle exists.
 */
#include "CustomFileControls.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>

#include "BitmapMaskHelpers.h"
#include "StringUtilsUnit.h"
#include "doscalls.h"
#include "os2bytes.h"
#include "pmwin.h"
#include "spcc/WindowControls.h"
#include "spcc/SysUtils.h"

using namespace spcc;
using rtl::ShortString;

namespace {

// Palette entry 'd' (255, 0, 255) has this colour, so MakeMaskForColour leaves every 'd' pixel of
// the pictures out of their masks.
constexpr TColor kTransparent = 0xFF00FF;  // background of the unit's pictures
// RefreshDirectoryList treats a search that ends with any other return code as a read failure and
// adds the error item.
constexpr ULONG kNoMoreFiles = 18;

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string UpperCase(const ShortString& s) {
  // Used by the file list's SetDirectory to compare its folder with the tree's without regard to
  // case.
  std::string r = s.str();
  for (char& c : r) c = Upper(c);
  return r;
}

// A missing picture counts as 0 wide and 0 high.
int32_t PicWidth(const TBitmap* b) { return b ? b->Width() : 0; }
int32_t PicHeight(const TBitmap* b) { return b ? b->Height() : 0; }

void SetPointer(TCursor c) {
  // Screen may be null, and the pointer change is then skipped.
  if (Screen) Screen->SetCursor(c);
}

// Links Self's Field to Value and Value's Back to Self, after unlinking
// what Field held. Both ways: whichever of the two goes first, the other
// forgets it.
template <class Self, class Other>
void LinkBothWays(Self* self, Other*& Field, Other* Value, Self* Other::*Back) {
  // Clears the old partner's back pointer first, so it stops pointing at self.
  if (Field) Field->*Back = nullptr;
  Field = Value;
  if (!Value) return;
  Value->*Back = self;
  // FreeNotification makes Value report its removal, so that self's Notification can null Field.
  Value->FreeNotification(self);
}

// What both lists' SetDirectory start from: the name given, or for none
// the current folder ('' where even that cannot be read).
ShortString GivenOrCurrentDir(const ShortString& Value) {
  if (!Value.empty()) return Value;
  try {
    return GetDir(0);
  } catch (const rtl::EInOutError&) {
    return "";
  }
}

// The current folder of the list's drive, which a name without a drive is
// put after ('' where it cannot be read).
ShortString CurrentDirOfDrive(char Drive) {
  try {
    return GetDir(static_cast<uint32_t>(DriveLetterToNumber(Upper(Drive))));
  } catch (const rtl::EInOutError&) {
    return "";
  }
}

// ---- The seven pictures: 16-colour (CDDrive 256-colour) bitmap files with
// the 12-byte information header, drawn here as rows of palette digits, top
// row first. Palette: the 16 standard colours, 'd' magenta (transparent).
const uint8_t kPalette[16][3] = {  // red, green, blue
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

std::vector<uint8_t> EncodeBitmap(const std::vector<const char*>& rows, int bits) {
  const int cy = static_cast<int>(rows.size());
  // The height is the number of rows and the width is the length of the first row; every row is
  // read as having that many digits.
  const int cx = static_cast<int>(std::string(rows[0]).size());
  const int colours = 1 << bits;
  // Each row is padded to a multiple of 4 bytes. For example, 16 pixels at 4 bits give (64 + 31) /
  // 32 * 4 = 8 bytes, and at 8 bits they give 16 bytes.
  const uint32_t rowBytes = ((static_cast<uint32_t>(cx) * bits + 31) / 32) * 4;
  // The 14-byte file header, the 12-byte information header, then 3 bytes per palette colour: 74
  // for 4 bits and 794 for 8 bits.
  const uint32_t offBits = 14 + 12 + 3 * static_cast<uint32_t>(colours);
  // Zero-filled, so 4-bit pixels can be ORed in and unwritten palette entries stay black.
  std::vector<uint8_t> out(offBits + rowBytes * static_cast<uint32_t>(cy), 0);
  os2bytes::ByteWriter header(out.data(), out.size());
  header.U16(0x4D42);  // "BM"
  header.U32(static_cast<uint32_t>(out.size()));
  header.U32(0);  // hot spot
  header.U32(offBits);
  // Starts the 12-byte information header: its size, then width, height, one plane and the bit
  // count.
  header.U32(12);
  header.U16(static_cast<uint16_t>(cx));
  header.U16(static_cast<uint16_t>(cy));
  header.U16(1);
  header.U16(static_cast<uint16_t>(bits));
  // Only 16 entries are written, so in the 8-bit picture the other 240 stay zero.
  for (int i = 0; i < 16; ++i) {  // blue, green, red
    out[26 + 3 * i] = kPalette[i][2];
    out[27 + 3 * i] = kPalette[i][1];
    out[28 + 3 * i] = kPalette[i][0];
  }
  for (int y = 0; y < cy; ++y) {
    const char* row = rows[static_cast<size_t>(cy - 1 - y)];  // bottom row first
    for (int x = 0; x < cx; ++x) {
      char ch = row[x];
      // A digit or lower-case letter becomes a palette index: '0'-'9' give 0-9 and 'a' onwards
      // gives 10 onwards, so 'd' is 13.
      uint8_t v = static_cast<uint8_t>(ch <= '9' ? ch - '0' : ch - 'a' + 10);
      size_t at = offBits + rowBytes * static_cast<uint32_t>(y);
      if (bits == 8) {
        out[at + static_cast<size_t>(x)] = v;
      } else {
        // Two pixels per byte: an even x goes in the high nibble and an odd x in the low one, so
        // the digits "d4" make 0xD4.
        out[at + static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(x % 2 ? v : v << 4);
      }
    }
  }
  return out;
}

void RegisterPictures() {
  struct Pic {
    const char* name;
    int bits;
    std::vector<const char*> rows;
  };
  // Each picture's height is its own row count, so they are not all the same height.
  const Pic pics[] = {
      {"FloppyDrive", 4, {"dddddddddddddddd", "d44444444444444d", "d44ffffffffff44d", "d44ffffffffff44d",
                          "d44f88888888f44d", "d44ffffffffff44d", "d44ffffffffff44d", "d44444444444444d",
                          "d44444444444444d", "d44477777774444d", "d44470077774444d", "d44470077774444d",
                          "d44470077774444d", "d44477777774444d", "dd4444444444444d", "dddddddddddddddd"}},
      {"HardDrive", 4, {"dddddddddddddddd", "dddddddddddddddd", "dddddddddddddddd", "dddddddddddddddd",
                        "dddddddddddddddd", "dfffffffffffff0d", "df7777777777780d", "df7777777777780d",
                        "df777777777a780d", "df7777777777780d", "d88888888888880d", "dd000000000000dd",
                        "dddddddddddddddd", "dddddddddddddddd", "dddddddddddddddd", "dddddddddddddddd"}},
      {"CDDrive", 8, {"dddddd0000dddddd", "dddd00777700dddd", "ddd0777777770ddd", "dd077fff777770dd",
                      "d07ffff77777770d", "d07fff7777777e0d", "07777770077777e0", "0777770dd07777e0",
                      "0777770dd0777770", "07777770077777e0", "d0777777777e770d", "d0777777777e770d",
                      "dd077777777770dd", "ddd0777777770ddd", "dddd00777700dddd", "dddddd0000dddddd"}},
      {"NetworkDrive", 4, {"dddddddddddddddd", "dddddddddddddddd", "ddd0000000000ddd", "ddd0eeeeeeee0ddd",
                           "ddd0e666666e0ddd", "ddd0e666666e0ddd", "ddd0eeeeeeee0ddd", "ddd0000000000ddd",
                           "ddddd000000ddddd", "ddddddd00ddddddd", "ddddddd00ddddddd", "d00000000000000d",
                           "dddd00dddd00dddd", "ddd0000dd0000ddd", "ddd0000dd0000ddd", "dddddddddddddddd"}},
      {"RemovableDrive", 4, {"dddddddddddddddd", "dddddddddddddddd", "dddddddddddddddd", "dddddddddddddddd",
                             "dfffffffffffff0d", "df77777777777780", "df70000000000780", "df77777777777780",
                             "df777777777c7780", "df77777777777780", "d888888888888880", "dd000000000000dd",
                             "dddddddddddddddd", "dddddddddddddddd"}},
      {"FolderOpen", 4, {"dddddddddddddddd", "d00000dddddddddd", "0333330ddddddddd", "03333330000000dd",
                         "0330000000000000", "030bbbbbbbbbbbb0", "030bbbbbbbbbbb0d", "00bbbbbbbbbbbb0d",
                         "00bbbbbbbbbbb0dd", "0bbbbbbbbbbbb0dd", "00000000000000dd", "dddddddddddddddd"}},
      {"FolderClosed", 4, {"dddddddddddddddd", "d00000dddddddddd", "0bbbbb0ddddddddd", "0bbbbbb000000000",
                           "0bbbbbbbbbbbbbb0", "0bbbbbbbbbbbbbb0", "0bbbbbbbbbbbbbb0", "0bbbbbbbbbbbbbb0",
                           "0bbbbbbbbbbbbbb0", "0333333333333330", "0000000000000000", "dddddddddddddddd"}},
  };
  for (const Pic& p : pics) {
    std::vector<uint8_t> bytes = EncodeBitmap(p.rows, p.bits);
    // Registered under p.name, the names that MakeDriveBitmaps and
    // TCustomDirectoryListBox::SetupComponent later load with LoadFromResourceName.
    RegisterBitmapResource(p.name, bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
}

// Indexed by drive kind. Entry 0 stays null, and DriveBitmap/DriveMask return null for it.
TBitmap* driveBitmaps[6] = {};
TBitmap* driveMasks[6] = {};
bool driveBitmapsMade = false;

void FreeDriveBitmaps() {
  for (int k = 0; k < 6; ++k) {
    delete driveBitmaps[k];
    delete driveMasks[k];
    driveBitmaps[k] = driveMasks[k] = nullptr;
  }
}

void MakeDriveBitmaps() {
  if (driveBitmapsMade) return;
  // Set before loading, so the arrays are built at most once per run.
  driveBitmapsMade = true;
  // Each kind from dtFloppy to dtRemovable loads the picture named at the same index of
  // DriveBitmapNames and gets a matching mask in driveMasks.
  for (int k = dtFloppy; k <= dtRemovable; ++k) {
    driveBitmaps[k] = new TBitmap();
    driveBitmaps[k]->LoadFromResourceName(DriveBitmapNames[k]);
    MakeMaskForColour(driveBitmaps[k], driveMasks[k], kTransparent);
  }
  // Freed while the layer still exists: exit handlers run before the
  // statics built earlier are destroyed.
  std::atexit(FreeDriveBitmaps);
}

// The class library's modal message box, owned by the control's form: an
// error box with Retry and Cancel.
bool AskRetry(const std::string& Text, TControl* Within) {
  // True only when Retry is pressed; any other answer gives false.
  return MessageBox(Text, "Error", MB_RETRYCANCEL | MB_ERROR | MB_MOVEABLE, Within) == MBID_RETRY;
}

// Hard-error pop-ups off for the life of the object.
struct HardErrorsOff {
  HardErrorsOff() { DosError(FERR_DISABLEHARDERR); }
  ~HardErrorsOff() { DosError(FERR_ENABLEHARDERR); }
};

// An owner-drawn item's colours: the highlight's when it is selected, else
// the control's own.
void ItemColours(TCanvas* c, TOwnerDrawState State, TColor pen, TColor back) {
  const bool selected = (State & odSelected) != 0;
  c->Pen.Color = selected ? clHighlightText : pen;
  c->Brush.Color = selected ? clHighlight : back;
}

std::vector<uint8_t> PictureBytes(const TBitmap* b) {
  // A null or empty picture stores no bytes, and the matching reader then skips loading and passes
  // an empty bitmap.
  return b && !b->Empty() ? b->SaveToBytes() : std::vector<uint8_t>();
}

}  // namespace

// Index matches the drive kind; entry 0 names no picture.
const char* const DriveBitmapNames[6] = {"", "FloppyDrive", "HardDrive", "CDDrive", "NetworkDrive",
                                         "RemovableDrive"};

TBitmap* DriveBitmap(int Kind) {
  MakeDriveBitmaps();
  // Kinds outside 1-5 give null. The pictures are built on the first call to either function.
  return Kind > 0 && Kind < 6 ? driveBitmaps[Kind] : nullptr;
}
TBitmap* DriveMask(int Kind) {
  MakeDriveBitmaps();
  return Kind > 0 && Kind < 6 ? driveMasks[Kind] : nullptr;
}

// ---- TCustomDirectoryListBox ---------------------------------------------------

SPCC_DEFINE_CLASS(TCustomDirectoryListBox) {
  b.Component<TLabel>("DirLabel", &TCustomDirectoryListBox::DirLabel, &TCustomDirectoryListBox::SetDirLabel);
  // Stored as the picture's bytes. On reading, the setter receives a stack bitmap that is
  // destroyed when the lambda returns.
  b.Binary("PictureClosed", [](const TCustomDirectoryListBox& t) { return PictureBytes(t.PictureClosed()); },
           [](TCustomDirectoryListBox& t, const std::vector<uint8_t>& v) {
             TBitmap pic;
             if (!v.empty()) pic.LoadFromBytes(v.data(), static_cast<uint32_t>(v.size()));
             t.SetPictureClosed(&pic);
           });
  b.Binary("PictureOpen", [](const TCustomDirectoryListBox& t) { return PictureBytes(t.PictureOpen()); },
           [](TCustomDirectoryListBox& t, const std::vector<uint8_t>& v) {
             TBitmap pic;
             if (!v.empty()) pic.LoadFromBytes(v.data(), static_cast<uint32_t>(v.size()));
             t.SetPictureOpen(&pic);
           });
  b.Component<TCustomFilelistBox>("FileList", &TCustomDirectoryListBox::FileList,
                                  &TCustomDirectoryListBox::SetFileList);
  b.Event("OnChange", &TCustomDirectoryListBox::OnChange);
  // Removed from the published properties, since SetupComponent fixes the style and
  // RefreshDirectoryList fills the items itself.
  for (const char* n : {"Duplicates", "ExtendedSelect", "MultiSelect", "Sorted", "Style", "OnDrawItem",
                        "OnMeasureItem", "Items"})
    b.Unpublish(n);
}

// The tree owns its two pictures and their masks.
TCustomDirectoryListBox::~TCustomDirectoryListBox() {
  delete PictureOpen_;
  delete PictureOpenMask_;
  delete PictureClosed_;
  delete PictureClosedMask_;
  PictureOpen_ = PictureOpenMask_ = PictureClosed_ = PictureClosedMask_ = nullptr;
}

void TCustomDirectoryListBox::SetupComponent() {
  inherited::SetupComponent();
  SetName("DirectoryListBox");
  // Runs before any handle exists, so it only records the current folder; CreateWnd fills the list
  // later.
  SetDirectory("");
  SetStyle(lbOwnerdrawFixed);
  LinkedDriveBox_ = nullptr;
  PictureOpen_ = new TBitmap();
  PictureOpen_->LoadFromResourceName("FolderOpen");
  // Each mask leaves out the picture's magenta pixels.
  MakeMaskForColour(PictureOpen_, PictureOpenMask_, kTransparent);
  PictureClosed_ = new TBitmap();
  PictureClosed_->LoadFromResourceName("FolderClosed");
  MakeMaskForColour(PictureClosed_, PictureClosedMask_, kTransparent);
}

void TCustomDirectoryListBox::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Only removals matter. Any link pointing at the removed component is cleared so that none
  // dangles.
  if (Operation != opRemove) return;
  if (AComponent == DirLabel_) DirLabel_ = nullptr;
  if (AComponent == LinkedDriveBox_) LinkedDriveBox_ = nullptr;
  if (AComponent == FileList_) FileList_ = nullptr;
}

void TCustomDirectoryListBox::CreateWnd() {
  inherited::CreateWnd();
  // The list is first filled here, because SetDirectory refreshes only when a handle is allocated.
  RefreshDirectoryList();
}

void TCustomDirectoryListBox::SetDirectory(const ShortString& Value) {
  ShortString s = GivenOrCurrentDir(Value);
  // A name without "X:" is put after the current folder of the tree's present drive, through
  // AddDirectorySeparator.
  if (s.length() < 2 || s[1] != ':') {
    ShortString base = CurrentDirOfDrive(Drive());
    s = AddDirectorySeparator(StripTrailingSeparator(base)).str() + s.str();
  }
  // Stored without a trailing separator.
  Directory_ = StripTrailingSeparator(s);
  if (HandleAllocated()) RefreshDirectoryList();
  // The drive box moves only when the letters differ ignoring case, and its own SetDrive also
  // returns early on the same letter.
  if (LinkedDriveBox_ && Upper(LinkedDriveBox_->Drive()) != Upper(Drive())) LinkedDriveBox_->SetDrive(Drive());
  // Fires on every call, even when the folder is unchanged.
  Change();
}

void TCustomDirectoryListBox::RefreshDirectoryList() {
  SetPointer(crHourGlass);
  BeginUpdate();
  Clear();
  // The root item has value 0: no indent and the open picture.
  Add(ShortString(std::string(1, Drive()) + ":\\"), 0);
  std::vector<std::pair<ShortString, int32_t>> collected;
  {
    HardErrorsOff off;
    const std::string dir = Directory_.str();
    // The prefix is the first three characters, such as "C:\"; the rest is split on backslashes.
    std::string prefix = dir.substr(0, std::min<size_t>(3, dir.size()));
    rtl::TStringList parts;
    // Empty parts (a folder still ending in "\") name no folder: left out.
    if (dir.size() > 3) StrExtractNonEmptyStrings(parts, ShortString(dir.substr(3)), {'\\'}, '\0');
    int32_t level = 0;
    // Each part becomes an item at level i + 1, so "C:\a\b" gives "C:\" at 0, "a" at 1 and "b" at
    // 2, provided both folders exist.
    for (int i = 0; i < parts.Count(); ++i) {
      ++level;
      const std::string part = parts[i].str();
      // The first part that does not exist ends the chain. Directory_ is cut back to the path
      // before it, which still ends in a separator.
      if (!FolderExists(ShortString(prefix + part))) {
        Directory_ = ShortString(prefix);
        break;
      }
      Add(ShortString(part), level);
      prefix += part + "\\";
    }
    // Selects the deepest chain item before the sub-folders are added, so the selection stays on
    // the folder shown.
    SetItemIndex(Count() - 1);
    // Sub-folders sit one level deeper and carry dirSubFolder; for "C:\a\b" their value is 3 |
    // 0x100 = 0x103.
    ++level;
    const std::string pattern = AddDirectorySeparator(Directory_).str() + "*.*";
    HDIR hdir = HDIR_CREATE;
    FILEFINDBUF3 found{};
    ULONG n = 1;
    // Asks for directory entries, one per call (n = 1).
    APIRET rc = DosFindFirst(pattern.c_str(), &hdir, FILE_DIRECTORY, &found, sizeof found, &n, FIL_STANDARD);
    while (rc == NO_ERROR && n > 0) {
      const std::string name(found.achName, found.cchName);
      // Keeps only entries flagged as directories, without "." and "..".
      if ((found.attrFile & FILE_DIRECTORY) && name != "." && name != "..")
        collected.emplace_back(ShortString(name), level + dirSubFolder);
      n = 1;
      rc = DosFindNext(hdir, &found, sizeof found, &n);
    }
    // The error item's value 0x201 is dirNoPicture plus indent level 1.
    if (rc != kNoMoreFiles) collected.emplace_back(ShortString("[Error reading directories]"), 0x201);
    // Closed only when DosFindFirst handed out a handle.
    if (hdir != HDIR_CREATE) DosFindClose(hdir);
  }
  auto lower = [](const ShortString& s) {
    std::string r = s.str();
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
  };
  // Sorted ignoring case, and stable, so names that differ only in case keep their search order.
  std::stable_sort(collected.begin(), collected.end(),
                   [&](const auto& a, const auto& b) { return lower(a.first) < lower(b.first); });
  for (const auto& c : collected) Add(c.first, c.second);
  EndUpdate();
  // Repaints after the batch of updates.
  Refresh();
  SetPointer(crDefault);
}

void TCustomDirectoryListBox::MeasureItem(int Index, int32_t& Height) {
  inherited::MeasureItem(Index, Height);
  // Every row is at least 15 pixels high.
  if (Height < 15) Height = 15;
}

// Coordinates grow upward: Bottom lies below Top, so h = r.Top - y. For Bottom 0 and Top 16 this
// gives r.Top 15, y 1 and h 14.
void TCustomDirectoryListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  TCanvas* c = Canvas();
  if (!c) return;
  ItemColours(c, State, PenColor(), Color());
  TRect r = Rect;
  r.Left += 1;
  r.Top -= 1;
  c->FillRect(r);
  int32_t x = r.Left + 2;
  const int32_t y = r.Bottom + 1;
  const int32_t h = r.Top - y;
  ShortString text;
  int32_t value = 0;
  // An out-of-range index draws empty text with value 0.
  if (Index >= 0 && Index < Count()) {
    text = ItemText(Index);
    value = ItemValue(Index);
  }
  // Indents 5 pixels per level, so level 2 moves x by 10.
  x += 5 * (value & 0xFF);
  // Centres the picture vertically, keeps it above r.Bottom + 1, then raises it one pixel. With a
  // 12-high picture and h 14: (14 - 12) / 2 + 0 = 1, which is not below 1, and adding 1 gives 2.
  int32_t py = (h - PicHeight(PictureOpen_)) / 2 + r.Bottom;
  if (py < r.Bottom + 1) py = r.Bottom + 1;
  py += 1;
  // The error item is drawn without a picture, indented by its level alone.
  if (!(value & dirNoPicture)) {
    // The pen and brush are restored after the bitmap is drawn, so the text uses the item colours.
    const TPen pen = c->Pen;
    const TBrush brush = c->Brush;
    // Sub-folders get the closed picture; the chain from the root gets the open one.
    TBitmap* pic = (value & dirSubFolder) ? PictureClosed_ : PictureOpen_;
    TBitmap* mask = (value & dirSubFolder) ? PictureClosedMask_ : PictureOpenMask_;
    DrawMaskedBitmap(pic, mask, c, x, py);
    x += PicWidth(pic);
    c->Pen = pen;
    c->Brush = brush;
  }
  x += 5;
  // The text is centred vertically and kept at or above r.Bottom.
  int32_t ty = (h - c->TextHeight(text.view())) / 2 + y;
  if (ty < r.Bottom) ty = r.Bottom;
  // Transparent, so the filled background shows behind the text.
  c->SetBrushMode(bmTransparent);
  c->TextOut(x, ty, text.view());
  c->SetBrushMode(bmOpaque);
}

void TCustomDirectoryListBox::ItemSelect(int Index) {
  // Out-of-range indexes and the error item are ignored.
  if (Index < 0 || Index >= Count() || (ItemValue(Index) & dirNoPicture)) return;
  std::string path = ItemText(Index).str();
  // Walks upward and prepends each chain item (those without dirSubFolder), skipping other
  // sub-folders. With "C:\", "a", sub "x" and sub "y", choosing "y" joins "C:\", "a" and "y".
  for (int i = Index - 1; i >= 0; --i)
    if (!(ItemValue(i) & dirSubFolder)) path = AddDirectorySeparator(ItemText(i)).str() + path;
  // SetDirectory rebuilds the items, so the inherited ItemSelect runs on the new list.
  SetDirectory(ShortString(path));
  inherited::ItemSelect(Index);
}

void TCustomDirectoryListBox::SetDrive(char Letter) {
  // The same drive, ignoring case, changes nothing.
  if (Upper(Letter) == Upper(Drive())) return;
  ShortString dir;
  try {
    // Takes that drive's current folder; if it cannot be read, the tree stays as it is.
    dir = GetDir(static_cast<uint32_t>(DriveLetterToNumber(Letter)));
  } catch (const rtl::EInOutError&) {
    return;
  }
  SetDirectory(dir);
}

void TCustomDirectoryListBox::Change() {
  // The label and file list are updated before OnChange, so handlers see them already moved.
  if (DirLabel_) DirLabel_->SetCaption(Directory_);
  if (FileList_) FileList_->SetDirectory(Directory_);
  OnChange(this);
}

void TCustomDirectoryListBox::SetFileList(TCustomFilelistBox* Value) {
  // The file list's LinkedDirList_ points back at this tree.
  LinkBothWays(this, FileList_, Value, &TCustomFilelistBox::LinkedDirList_);
}

void TCustomDirectoryListBox::SetDirLabel(TLabel* Value) {
  // A one-way link: the label gets the folder as its caption at once.
  DirLabel_ = Value;
  if (!Value) return;
  Value->FreeNotification(this);
  Value->SetCaption(Directory_);
}

void TCustomDirectoryListBox::SetPicture(TBitmap*& Picture, TBitmap*& Mask, TBitmap* Value) {
  // Replaces the picture and its mask together, then repaints.
  AssignBitmapWithMask(Picture, Mask, Value);
  Invalidate();
}

void TCustomDirectoryListBox::SetPictureOpen(TBitmap* Value) { SetPicture(PictureOpen_, PictureOpenMask_, Value); }
void TCustomDirectoryListBox::SetPictureClosed(TBitmap* Value) {
  SetPicture(PictureClosed_, PictureClosedMask_, Value);
}

// ---- TCustomDriveComboBox --------------------------------------------------------

SPCC_DEFINE_CLASS(TCustomDriveComboBox) {
  b.Component<TCustomDirectoryListBox>("DirList", &TCustomDriveComboBox::DirList, &TCustomDriveComboBox::SetDirList);
  // Removed from the published properties, since SetupComponent fixes the style and fills the
  // items with drives.
  for (const char* n : {"Duplicates", "MaxLength", "SelLength", "SelStart", "SelText", "Sorted", "Style",
                        "TextExtension", "Items", "Text", "OnDrawItem", "OnItemSelect"})
    b.Unpublish(n);
}

void TCustomDriveComboBox::SetupComponent() {
  inherited::SetupComponent();
  SetName("DriveComboBox");
  // An unsorted drop-down list keeps the items in drive order, and owner drawing hands each item
  // to DrawDriveItem.
  SetStyle(csDropDownList);
  SetSorted(false);
  SetOwnerDraw(true);
  OnDrawItem = TComboDrawItemEvent(this, &TCustomDriveComboBox::DrawDriveItem, "DrawDriveItem");
  MakeDriveBitmaps();
  // Tries drive numbers 1-26. Each item's value is its drive kind, which DrawDriveItem uses to
  // pick the picture.
  for (int number = 1; number <= 26; ++number) {
    const TDriveKind kind = QueryDriveKind(number);
    if (kind == dtNone) continue;
    const char letter = DriveNumberToLetter(number);
    std::string text = std::string(1, letter) + ": ";
    // Hard drives add their volume label, and a failure leaves just "X: ". Network drives add
    // their remote path in lower case, except while designing.
    if (kind == dtHard) {
      try {
        text += QueryVolumeLabel(letter).str();
      } catch (const rtl::Exception&) {
      }
    } else if (kind == dtNetwork && !Designing()) {
      std::string remote = QueryNetworkDrivePath(number).str();
      for (char& ch : remote) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      text += remote;
    }
    Add(ShortString(text), kind);
  }
  char letter;
  try {
    // Starts on the drive of the current folder, or the boot drive if that cannot be read.
    letter = GetDir(0)[0];
  } catch (const rtl::EInOutError&) {
    letter = QueryBootDriveLetter();
  }
  SetDrive(letter);
}

char TCustomDriveComboBox::Drive() const {
  const ShortString t = Text();
  // The first character of the shown text, or '\0' when it is empty.
  return t.length() ? t[0] : '\0';
}

void TCustomDriveComboBox::SetDrive(char Letter) {
  const char l = Upper(Letter);
  // Compared ignoring case. If no item starts with the letter, the selection is unchanged.
  if (l == Upper(Drive())) return;
  for (int i = 0; i < Count(); ++i) {
    const ShortString& t = ItemText(i);
    if (t.length() && Upper(t[0]) == l) {
      SetItemIndex(i);
      return;
    }
  }
}

void TCustomDriveComboBox::ItemSelect(int Index) {
  inherited::ItemSelect(Index);
  Change();
}

void TCustomDriveComboBox::Change() {
  // Without a selection the test is skipped, but LastItemIndex_, the tree and OnChange are still
  // updated.
  if (ItemIndex() >= 0) {
    for (;;) {
      SetPointer(crHourGlass);
      try {
        // Reading the volume label tests that the drive can be read.
        const ShortString label = QueryVolumeLabel(Drive());
        if (ItemValue(ItemIndex()) != dtNetwork) {
          // Rebuilds the item as its first three characters ("X: ") plus the fresh label; network
          // items keep their remote path.
          const std::string text = Text().str().substr(0, 3) + label.str();
          SetItemText(ItemIndex(), ShortString(text));
          SetText(ShortString(text));
        }
        break;
      } catch (const rtl::EInOutError& e) {
        SetPointer(crDefault);
        // Retry runs the test again.
        if (AskRetry(e.what(), this)) continue;
        // Cancelling on the last good index (LastItemIndex_ starts at 0) switches to the boot
        // drive and returns without updating LastItemIndex_, the tree or OnChange.
        if (ItemIndex() == LastItemIndex_) {
          SetDrive(QueryBootDriveLetter());
          SetPointer(crDefault);
          return;
        }
        // Otherwise the previous drive is selected again, and linking goes on with it.
        SetItemIndex(LastItemIndex_);
        break;
      }
    }
  }
  SetPointer(crDefault);
  // The index that a later Cancel returns to.
  LastItemIndex_ = ItemIndex();
  if (DirList_) DirList_->SetDrive(Drive());
  OnChange(this);
}

void TCustomDriveComboBox::DrawDriveItem(TObject*, TCanvas* Canvas, const ShortString& Text, int32_t Value,
                                         const TRect& Rect, TOwnerDrawState State) {
  TCanvas* c = Canvas;
  if (!c) return;
  ItemColours(c, State, PenColor(), Color());
  c->FillRect(Rect);
  int32_t x = Rect.Left + 2;
  const int32_t y = Rect.Bottom + 1;
  const int32_t h = Rect.Top - y;
  const std::string text = Text.str();
  // "X:" is drawn first, and the rest starts at index 3, after the space.
  const std::string letterPart = text.substr(0, 2);
  const std::string rest = text.size() > 3 ? text.substr(3) : std::string();
  TBitmap* pic = Value > 0 && Value < 6 ? DriveBitmap(Value) : nullptr;
  TBitmap* mask = Value > 0 && Value < 6 ? DriveMask(Value) : nullptr;
  // Text is measured on the sample "W: ", and the rest starts after that sample's width, so every
  // row's labels line up.
  int32_t ty = (h - c->TextHeight("W: ")) / 2 + y;
  if (ty < Rect.Bottom) ty = Rect.Bottom;
  // A missing picture counts as 0 high, which puts the picture's position at the row's middle.
  int32_t py = (h - PicHeight(pic)) / 2 + y;
  if (py < Rect.Bottom) py = Rect.Bottom;
  const TPen pen = c->Pen;
  const TBrush brush = c->Brush;
  DrawMaskedBitmap(pic, mask, c, x, py);
  c->Pen = pen;
  c->Brush = brush;
  x += PicWidth(pic) + 5;
  c->SetBrushMode(bmTransparent);
  c->TextOut(x, ty, letterPart);
  x += c->TextWidth("W: ");
  c->TextOut(x, ty, rest);
  c->SetBrushMode(bmOpaque);
}

void TCustomDriveComboBox::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == DirList_) DirList_ = nullptr;
}

void TCustomDriveComboBox::SetDirList(TCustomDirectoryListBox* Value) {
  // The tree's LinkedDriveBox_ points back at this box.
  LinkBothWays(this, DirList_, Value, &TCustomDirectoryListBox::LinkedDriveBox_);
}

// ---- TCustomFilelistBox ----------------------------------------------------------

namespace {

// Calls Part for each ";"-separated part of Masks: the text before the next
// ";", the rest continuing after it, until nothing is left.
template <class F>
void ForEachMask(const std::string& Masks, F&& Part) {
  std::string rest = Masks;
  while (!rest.empty()) {
    const size_t semi = rest.find(';');
    // Empty parts are passed on too: "a;;b" gives "a", "" and "b", while a trailing ";" adds
    // nothing.
    Part(rest.substr(0, semi));
    rest = semi == std::string::npos ? std::string() : rest.substr(semi + 1);
  }
}

// Every entry of one search, in the order the platform returns them; a
// search that fails adds nothing.
template <class F>
void ForEachEntry(const std::string& Pattern, ULONG Attributes, F&& Entry) {
  HDIR hdir = HDIR_CREATE;
  FILEFINDBUF3 found{};
  // Asks for one entry per call.
  ULONG n = 1;
  APIRET rc = DosFindFirst(Pattern.c_str(), &hdir, Attributes, &found, sizeof found, &n, FIL_STANDARD);
  while (rc == NO_ERROR && n > 0) {
    Entry(std::string(found.achName, found.cchName), found.attrFile);
    n = 1;
    rc = DosFindNext(hdir, &found, sizeof found, &n);
  }
  if (hdir != HDIR_CREATE) DosFindClose(hdir);
}

// The search attribute each FileType bit adds (volume label and normal add nothing).
constexpr ULONG kFileTypeAttributes[7] = {FILE_READONLY, FILE_HIDDEN, FILE_SYSTEM, 0, FILE_DIRECTORY, FILE_ARCHIVED, 0};

}  // namespace

SPCC_DEFINE_CLASS(TCustomFilelistBox) {
  b.Component<TEdit>("FileEdit", &TCustomFilelistBox::FileEdit, &TCustomFilelistBox::SetFileEdit);
  // The names follow the bit order. The default is ftNormal alone.
  b.Set("FileType", {"ftReadOnly", "ftHidden", "ftSystem", "ftVolumeID", "ftDirectory", "ftArchive", "ftNormal"},
        &TCustomFilelistBox::FileType, &TCustomFilelistBox::SetFileType)
      .Default(TValue::Set({"ftNormal"}));
  b.String("Mask", &TCustomFilelistBox::Mask, &TCustomFilelistBox::SetMask).Default(TValue::String("*"));
  b.String("ExcludeMask", &TCustomFilelistBox::ExcludeMask, &TCustomFilelistBox::SetExcludeMask);
  b.Event("OnChange", &TCustomFilelistBox::OnChange);
  b.Unpublish("Duplicates");
  b.Unpublish("Sorted");
}

void TCustomFilelistBox::SetupComponent() {
  inherited::SetupComponent();
  SetName("FileListBox");
  // Sorted, so entries show in alphabetical order rather than search order.
  SetSorted(true);
  FileType_ = ftNormal;
  Mask_ = "*";
  // Called before any handle exists, so it only records the folder.
  SetDirectory("");
  ExcludeMask_ = "";
}

void TCustomFilelistBox::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FileEdit_) FileEdit_ = nullptr;
  if (AComponent == LinkedDirList_) LinkedDirList_ = nullptr;
}

void TCustomFilelistBox::CreateWnd() {
  inherited::CreateWnd();
  // The list is first filled here, because the setters refresh only when a handle is allocated.
  RefreshFileList();
}

void TCustomFilelistBox::ItemFocus(int Index) {
  inherited::ItemFocus(Index);
  // Every focus move updates the edit field and fires OnChange.
  Change();
}

void TCustomFilelistBox::SetDirectory(const ShortString& Value) {
  ShortString s = GivenOrCurrentDir(Value);
  if (s.length() < 2 || s[1] != ':') {
    // The current folder of the list's drive, with one trailing backslash dropped.
    std::string base = CurrentDirOfDrive(Drive()).str();
    if (!base.empty() && base.back() == '\\') base.pop_back();
    // A name that starts with a separator is still put directly after the
    // drive's current folder, not at the drive's root.
    if (s.length() && (s[0] == '/' || s[0] == '\\'))
      s = ShortString(base + s.str());
    else
      s = ShortString(base + "\\" + s.str());
  }
  // One trailing backslash is dropped, so "C:\" is stored as "C:"; RefreshFileList adds the
  // separator back.
  std::string t = s.str();
  if (!t.empty() && t.back() == '\\') t.pop_back();
  s = ShortString(t);
  // Compared case-sensitively; the same folder causes no refresh or Change.
  if (s == Directory_) return;
  Directory_ = s;
  if (HandleAllocated()) RefreshFileList();
  Change();
  // Compared ignoring case. The tree's Change calls back into this method, where the equality
  // check ends the round trip.
  if (LinkedDirList_ && UpperCase(LinkedDirList_->Directory()) != UpperCase(Directory_))
    LinkedDirList_->SetDirectory(Directory_);
}

void TCustomFilelistBox::RefreshFileList() {
  BeginUpdate();
  Clear();
  {
    HardErrorsOff off;
    ULONG attributes = 0;
    // ORs each set bit's attribute: ftHidden | ftDirectory gives FILE_HIDDEN | FILE_DIRECTORY, and
    // ftNormal alone gives 0.
    for (int bit = 0; bit < 7; ++bit)
      if (FileType_ & (1u << bit)) attributes |= kFileTypeAttributes[bit];
    rtl::TStringList excluded;
    // Case-insensitive and sorted, so Find matches names ignoring case.
    excluded.SetCaseSensitive(false);
    excluded.SetSorted(true);
    const std::string folder = Directory_.str() + "\\";
    ForEachMask(ExcludeMask_.str(), [&](const std::string& part) {
      // The exclude searches use the same attributes as the listing.
      ForEachEntry(folder + part, attributes, [&](const std::string& name, ULONG) { excluded.Add(ShortString(name)); });
    });
    // An entry that two masks find is listed twice.
    ForEachMask(Mask_.str(), [&](const std::string& part) {
      ForEachEntry(folder + part, attributes, [&](const std::string& name, ULONG attr) {
        int at;
        // Names found by an exclude mask are skipped.
        if (excluded.Find(ShortString(name), at)) return;
        // Entries flagged as directories are shown in brackets.
        Add(ShortString((attr & FILE_DIRECTORY) ? "[" + name + "]" : name));
      });
    });
  }
  EndUpdate();
}

ShortString TCustomFilelistBox::GetFileName() const {
  const int index = ItemIndex();
  // With no selection the name is empty.
  const std::string name = index >= 0 && index < Count() ? ItemText(index).str() : std::string();
  std::string folder = Directory_.str();
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  // A folder item keeps its brackets: "[name]" after the folder.
  if (!folder.empty() && !name.empty()) return ShortString(folder + "\\" + name);
  // An empty folder gives the name alone; with no selection the result is ''.
  return ShortString(name);
}

void TCustomFilelistBox::ShowInEdit() {
  const ShortString name = GetFileName();
  // Needs a non-null FileEdit_, which every caller checks. With no selection the edit field shows
  // the mask.
  FileEdit_->SetText(name.empty() ? Mask_ : name);
}

void TCustomFilelistBox::Change() {
  if (FileEdit_) {
    ShowInEdit();
    // The text is selected, so typing replaces it.
    FileEdit_->SelectAll();
  }
  OnChange(this);
}

void TCustomFilelistBox::SetMask(const ShortString& Value) {
  // '' is stored as "*". An unchanged value causes no refresh and no Change.
  const ShortString v = Value.empty() ? ShortString("*") : Value;
  if (v == Mask_) return;
  Mask_ = v;
  if (HandleAllocated()) RefreshFileList();
  Change();
}

void TCustomFilelistBox::SetExcludeMask(const ShortString& Value) {
  if (Value == ExcludeMask_) return;
  ExcludeMask_ = Value;
  if (HandleAllocated()) RefreshFileList();
  Change();
}

void TCustomFilelistBox::SetFileType(TFileType Value) {
  if (Value == FileType_) return;
  FileType_ = Value;
  if (HandleAllocated()) RefreshFileList();
  Change();
}

void TCustomFilelistBox::SetFileEdit(TEdit* Value) {
  // A one-way link: the edit field is filled at once.
  FileEdit_ = Value;
  if (!Value) return;
  Value->FreeNotification(this);
  ShowInEdit();
}

// ---- TCustomFilterComboBox --------------------------------------------------------

SPCC_DEFINE_CLASS(TCustomFilterComboBox) {
  b.Component<TCustomFilelistBox>("FileList", &TCustomFilterComboBox::FileList, &TCustomFilterComboBox::SetFileList);
  b.String("Filter", &TCustomFilterComboBox::Filter, &TCustomFilterComboBox::SetFilter)
      .Default(TValue::String(LoadNLSStr(SAllFiles).str() + " (*.*)|*.*"));
  for (const char* n : {"Duplicates", "MaxLength", "SelLength", "SelStart", "SelText", "Sorted", "Style",
                        "TextExtension", "Items", "Text", "OnDrawItem", "OnItemSelect"})
    b.Unpublish(n);
}

TCustomFilterComboBox::~TCustomFilterComboBox() {
  // The box owns Masks_.
  delete Masks_;
  Masks_ = nullptr;
}

void TCustomFilterComboBox::SetupComponent() {
  inherited::SetupComponent();
  SetName("FilterComboBox");
  SetStyle(csDropDownList);
  SetSorted(false);
  Filter_ = ShortString(LoadNLSStr(SAllFiles).str() + " (*.*)|*.*");
  // Masks_ must exist before BuildFilterList or GetMask run.
  Masks_ = new rtl::TStringList();
}

void TCustomFilterComboBox::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FileList_) FileList_ = nullptr;
}

void TCustomFilterComboBox::CreateWnd() {
  inherited::CreateWnd();
  // The items are built once the handle exists.
  BuildFilterList();
}

void TCustomFilterComboBox::BuildFilterList() {
  BeginUpdate();
  Clear();
  Masks_->Clear();
  std::string rest = Filter_.str();
  // Reads description-mask pairs: "Text|*.txt|All|*.*" gives the items "Text" and "All" and the
  // masks "*.txt" and "*.*".
  for (size_t bar = rest.find('|'); bar != std::string::npos; bar = rest.find('|')) {
    const std::string description = rest.substr(0, bar);
    rest.erase(0, bar + 1);
    const size_t next = rest.find('|');
    const std::string mask = rest.substr(0, next);
    // A last description with no '|' after it is not added, and "Text|" gets the mask "".
    rest = next == std::string::npos ? std::string() : rest.substr(next + 1);
    Add(ShortString(description));
    // Masks_ runs parallel to the items, index for index.
    Masks_->Add(ShortString(mask));
  }
  EndUpdate();
  // The first item is selected when there is any.
  if (Count() > 0) SetItemIndex(0);
}

ShortString TCustomFilterComboBox::GetMask() const {
  const int index = ItemIndex();
  // An index with no mask gives "*.*".
  if (index < 0 || index >= Masks_->Count()) return ShortString("*.*");
  return (*Masks_)[index];
}

void TCustomFilterComboBox::ItemSelect(int Index) {
  inherited::ItemSelect(Index);
  // The shown text becomes the chosen item's.
  if (Index >= 0 && Index < Count()) SetText(ItemText(Index));
  Change();
}

void TCustomFilterComboBox::Change() {
  // The mask is pushed on every change; the file list's SetMask ignores an unchanged one.
  if (FileList_) FileList_->SetMask(GetMask());
  OnChange(this);
}

void TCustomFilterComboBox::SetFilter(const ShortString& Value) {
  if (Value == Filter_) return;
  Filter_ = Value;
  // Rebuilding reselects the first item, and Change pushes its mask to the file list.
  BuildFilterList();
  Change();
}

void TCustomFilterComboBox::SetFileList(TCustomFilelistBox* Value) {
  // A one-way link: no mask is pushed until the next Change.
  FileList_ = Value;
  if (Value) Value->FreeNotification(this);
}

void RegisterCustomFileControls() {
  // The pictures are registered before the classes, so the resources exist when the controls load
  // them.
  RegisterPictures();
  RegisterClasses<TCustomDriveComboBox, TCustomDirectoryListBox, TCustomFilelistBox, TCustomFilterComboBox>();
}

// The unit's initialisation, run by the program's start-up (never before main).
static rtl::UnitRegistrar unitRegistrar("CustomFileControls", [] { RegisterCustomFileControls(); });
