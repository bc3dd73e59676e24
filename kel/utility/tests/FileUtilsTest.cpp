// Path strings, folders and files, drives and the launcher's searches, with
// real files in a fresh system root.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FileUtilsUnit.h"
#include "StringUtilsUnit.h"
#include "doscalls.h"
#include "netapi32.h"
#include "os2test.h"

namespace {

// The folder of the built modules, from OS2_TOOLS_DIR; NETAPI32.DLL is copied from it into the
// root.
const std::string kToolsDir = OS2_TOOLS_DIR;

// The list's items as std::string, so gtest can compare and print them.
std::vector<std::string> Items(const rtl::TStringList& list) {
  std::vector<std::string> out;
  for (const auto& s : list.Items()) out.push_back(s.str());
  return out;
}

// ---- Path strings and drive letters (no system needed) ---------------------

TEST(PathStrings, SeparatorsAddedAndStripped) {
  struct Case {
    std::string path, added, addedUnlessEmpty, stripped;
  };
  // AddDirectorySeparator appends a backslash unless one ends the path ('/' does not count, so
  // "a/" gets one); the UnlessEmpty form leaves "" empty; StripTrailingSeparator drops every
  // trailing backslash, also the one after a drive, but keeps a path of one backslash while two
  // give "".
  const Case cases[] = {
      {"", "\\", "", ""},
      {"\\", "\\", "\\", "\\"},
      {"C:", "C:\\", "C:\\", "C:"},
      {"C:\\", "C:\\", "C:\\", "C:"},
      {"C:\\Os2\\", "C:\\Os2\\", "C:\\Os2\\", "C:\\Os2"},
      {"C:\\Os2", "C:\\Os2\\", "C:\\Os2\\", "C:\\Os2"},
      {"\\\\", "\\\\", "\\\\", ""},
      {"a\\\\\\", "a\\\\\\", "a\\\\\\", "a"},
      {"a/", "a/\\", "a/\\", "a/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("path '" + c.path + "'");
    EXPECT_EQ(AddDirectorySeparator(c.path), c.added);
    EXPECT_EQ(AddDirectorySeparatorUnlessEmpty(c.path), c.addedUnlessEmpty);
    EXPECT_EQ(StripTrailingSeparator(c.path), c.stripped);
  }
  // A 255-character path stays at 255 characters: a short string has no room for the separator.
  EXPECT_EQ(AddDirectorySeparator(std::string(255, 'x')).length(), 255u);
}

TEST(DriveLetters, MapToNumbersOneToTwentySix) {
  EXPECT_EQ(DriveLetterToNumber('A'), 1);
  EXPECT_EQ(DriveLetterToNumber('a'), 1);
  EXPECT_EQ(DriveLetterToNumber('z'), 26);
  EXPECT_EQ(DriveLetterToNumber('Z'), 26);
  // '@', '[', '`' and '{' lie just before and after A..Z and a..z; they, digits, ':' and NUL all
  // give 0.
  for (char c : {'@', '[', '`', '{', '1', ':', '\0'}) EXPECT_EQ(DriveLetterToNumber(c), 0) << c;
  EXPECT_EQ(DriveNumberToLetter(1), 'A');
  EXPECT_EQ(DriveNumberToLetter(26), 'Z');
}

TEST(VolumeLabelOf, NeverReadsBeyondTheLabelField) {
  struct Case {
    int length;
    const char* field;  // 12 characters
    std::string label;
  };
  // The label is the field's first min(length byte, 12) characters, ended early by a NUL and
  // folded to lower case: length 200 gives all 12, length 5 with a NUL at index 2 gives "ab".
  const Case cases[] = {
      {200, "ABCDEFGHIJKL", "abcdefghijkl"},  // a length byte beyond the field
      {12, "ABCDEFGHIJKL", "abcdefghijkl"},
      {3, "ABCDEFGHIJKL", "abc"},
      {5, "AB\0CDEFGHIJK", "ab"},
      {0, "ABCDEFGHIJKL", ""},
      {4, "Ab1\xC4" "EFGHIJKL", "ab1\xC4"},  // only ASCII letters are folded
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("length byte " + std::to_string(c.length));
    // The record sits at the end of a buffer, so that reading past the field
    // would leave it.
    std::vector<BYTE> storage(sizeof(FSINFO));
    FSINFO info;
    std::memset(&info, 0, sizeof info);
    // cch is the length byte that VolumeLabelOf has to clamp to the 12-byte field.
    info.vol.cch = static_cast<BYTE>(c.length);
    std::memcpy(info.vol.szVolLabel, c.field, 12);
    std::memcpy(storage.data(), &info, sizeof info);
    EXPECT_EQ(VolumeLabelOf(*reinterpret_cast<const FSINFO*>(storage.data())), c.label);
  }
}

TEST(RemoteNameOfUseInfo, TakesOnlyANameThatLiesInsideTheBuffer) {
  struct Case {
    const char* what;
    ULONG offset;
    std::string name;     // written at offset 14
    bool terminated;      // a NUL behind the name inside the buffer
    std::string expected;
  };
  // ui0_remote is an offset into the 45-byte answer; the name is taken only when the offset is
  // nonzero, points inside the buffer and a NUL follows inside it, and "" otherwise.
  const Case cases[] = {
      {"name behind the record", 14, "\\\\SERVER\\SHARE", true, "\\\\SERVER\\SHARE"},
      {"longest name that fits", 14, std::string(30, 'n'), true, std::string(30, 'n')},
      {"no name", 0, "\\\\SERVER\\SHARE", true, ""},
      {"offset at the end", 45, "x", true, ""},
      {"offset far outside", 0x7FFFFFF0u, "x", true, ""},
      {"name without NUL", 14, std::string(31, 'n'), false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BYTE buffer[45];
    // Filled with 'z', so no NUL but the one a case writes can end a name.
    std::memset(buffer, 'z', sizeof buffer);
    USE_INFO_0 info;
    std::memset(&info, 0, sizeof info);
    std::memcpy(info.ui0_local, "N:", 3);
    info.ui0_remote = c.offset;
    std::memcpy(buffer, &info, sizeof info);
    // At most 31 characters fit: 14 + 31 = 45 reaches the end of the buffer.
    std::memcpy(buffer + 14, c.name.data(), std::min<size_t>(c.name.size(), 31));
    // For 30 characters the NUL lands at index 44, the last byte; the 31-character case writes
    // none and runs to the end, so it gives "".
    if (c.terminated) buffer[14 + c.name.size()] = '\0';
    EXPECT_EQ(RemoteNameOfUseInfo(buffer, sizeof buffer), c.expected);
  }
  BYTE tooShort[10] = {};
  // A buffer shorter than the 14-byte record holds no usable offset, so the answer is "".
  EXPECT_EQ(RemoteNameOfUseInfo(tooShort, sizeof tooShort), "");
}

// ---- On a running system ------------------------------------------------------

class FileUtilsOnSystem : public ::testing::Test {
 protected:
  void SetReadOnly(const std::string& path) {
    FILESTATUS3 status;
    ASSERT_EQ(DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status), 0u);
    // Only the read-only bit is added; SetAttributes below replaces all attributes instead.
    status.attrFile |= FILE_READONLY;
    ASSERT_EQ(DosSetPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status, 0), 0u);
  }
  void SetAttributes(const std::string& path, ULONG attributes) {
    FILESTATUS3 status;
    ASSERT_EQ(DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status), 0u);
    status.attrFile = attributes;
    ASSERT_EQ(DosSetPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status, 0), 0u);
  }
  void WriteDriveTable(const std::string& table) {
    // The drive table lives in the root's drives.ini; each line gives a letter, a kind and
    // optional flags such as notready, label= and remote=.
    os2test::writeFile(root.dir() + "/drives.ini", table);
  }
  // Makes a folder of drive C: and this process's current drive and folder.
  void EnterFolder(const std::string& path) {
    root.mkdirs(path);
    // Drive numbers start at 1 for A:, so 3 selects C: before the folder is entered.
    ASSERT_EQ(DosSetDefaultDisk(3), 0u);
    ASSERT_EQ(DosSetCurrentDir(path.c_str()), 0u);
  }
  bool HostFolder(const std::string& platformPath) {
    // Looks at the host's copy of the path, not through the code under test.
    return os2test::fileExists(root.host(platformPath));
  }

  os2test::TempRoot root;
};

TEST_F(FileUtilsOnSystem, FolderExistsForFoldersAndDrivesOnly) {
  root.mkdirs("C:\\Data\\Sub");
  root.writeFile("C:\\Data\\file.txt", "x");
  struct Case {
    const char* path;
    bool exists;
  };
  // An empty path and a bare drive count as existing folders; case is ignored and '/' separates; a
  // wildcard counts when it matches a folder (C:\Da*) but not when it matches only files, and a
  // file is never a folder.
  const Case cases[] = {
      {"", true},           {"C:", true},           {"c:", true},
      {"C:\\", true},       {"c:\\", true},         {"Q:", false},
      {"Q:\\", false},      {"1:", false},          {"C:\\Data", true},
      {"c:\\DATA\\sub", true}, {"C:/Data/Sub", true}, {"C:\\Data\\Sub\\", true},
      {"C:\\Data\\file.txt", false}, {"C:\\Data\\Missing", false},
      {"C:\\Da*", true},    {"C:\\Data\\*.txt", false}, {"C:\\Missing\\Sub", false},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderExists(c.path), c.exists) << "'" << c.path << "'";
}

TEST_F(FileUtilsOnSystem, CreateFolderPathCreatesEveryMissingLevelOnce) {
  // The trailing backslash is dropped from the result and both missing levels are created.
  EXPECT_EQ(CreateFolderPath("C:\\New\\Deep\\"), "C:\\New\\Deep");
  EXPECT_TRUE(HostFolder("C:\\New\\Deep"));
  // A second call finds everything and returns the same path.
  EXPECT_EQ(CreateFolderPath("C:\\New\\Deep\\"), "C:\\New\\Deep");
  // Existing folders are matched whatever their case; "/" separates too;
  // doubled separators count as one and blanks around a part are dropped.
  EXPECT_EQ(CreateFolderPath("c:\\new//Deeper\\\\ Third \\"), "c:\\new\\Deeper\\Third");
  EXPECT_TRUE(HostFolder("C:\\New\\Deeper\\Third"));
}

TEST_F(FileUtilsOnSystem, CreateFolderPathKeepsALeadingBackslash) {
  EnterFolder("C:\\Work");
  EXPECT_EQ(CreateFolderPath("\\Top\\Sub"), "\\Top\\Sub");
  EXPECT_TRUE(HostFolder("C:\\Top\\Sub"));
  EXPECT_FALSE(HostFolder("C:\\Work\\Top"));
  // Without the backslash the path is relative to the current folder.
  EXPECT_EQ(CreateFolderPath("Rel\\Sub"), "Rel\\Sub");
  EXPECT_TRUE(HostFolder("C:\\Work\\Rel\\Sub"));
}

TEST_F(FileUtilsOnSystem, CreateFolderPathOfAShareNeverCreatesItUnderTheCurrentFolder) {
  EnterFolder("C:\\Work");
  // A UNC path raises instead of being read as folders named server and share under the current
  // folder or the drive root.
  EXPECT_THROW(CreateFolderPath("\\\\server\\share\\dir"), rtl::EInOutError);
  EXPECT_FALSE(HostFolder("C:\\Work\\server"));
  EXPECT_FALSE(HostFolder("C:\\server"));
}

TEST_F(FileUtilsOnSystem, CreateFolderPathRaisesWithThePlatformCodeAndKeepsWhatItMade) {
  try {
    // '|' is not allowed in a name, so that level fails after C:\Made was made; the exception
    // carries the platform's nonzero code.
    CreateFolderPath("C:\\Made\\bad|name\\Below");
    FAIL() << "no exception";
  } catch (const rtl::EInOutError& e) {
    EXPECT_NE(e.ErrorCode, 0u);
  }
  EXPECT_TRUE(HostFolder("C:\\Made"));
  // An unknown drive raises too.
  EXPECT_THROW(CreateFolderPath("Q:\\Nowhere"), rtl::EInOutError);
}

TEST_F(FileUtilsOnSystem, ListFilesInFolderListsMatchingFilesNotFolders) {
  // Masks are split at ';' and searched one after another, appending to the list; hidden, system
  // and read-only files all match, and the folder named folder.txt does not.
  for (const char* name : {"a.txt", "B.TXT", "c.doc", "hidden.txt", "system.txt", "ro.txt", "d.bin"})
    root.writeFile(std::string("C:\\Data\\") + name, "x");
  root.mkdirs("C:\\Data\\folder.txt");
  SetAttributes("C:\\Data\\hidden.txt", FILE_HIDDEN);
  SetAttributes("C:\\Data\\system.txt", FILE_SYSTEM);
  SetReadOnly("C:\\Data\\ro.txt");

  rtl::TStringList files;
  files.Add("kept");
  ListFilesInFolder("c:\\data", "*.txt;*.DOC", false, files);
  auto names = Items(files);
  // "kept", which was there before, the five .txt files and c.doc: seven in all.
  ASSERT_EQ(names.size(), 7u);
  EXPECT_EQ(names[0], "kept");
  // The first mask's files come first (in the platform's order), then the second's.
  std::vector<std::string> txt(names.begin() + 1, names.end() - 1);
  // Sorted by byte value, so "B.TXT" comes before "a.txt".
  std::sort(txt.begin(), txt.end());
  EXPECT_EQ(txt, (std::vector<std::string>{"B.TXT", "a.txt", "hidden.txt", "ro.txt", "system.txt"}));
  EXPECT_EQ(names.back(), "c.doc");

  files.Clear();
  // With the path flag true each name gets the folder as given plus a backslash, and a folder
  // already ending in one does not get a second.
  ListFilesInFolder("C:\\Data\\", "a.*;*.txt;nothing.*", true, files);
  names = Items(files);
  EXPECT_EQ(std::count(names.begin(), names.end(), "C:\\Data\\a.txt"), 2);  // two masks match it
  for (const auto& n : names) EXPECT_EQ(n.rfind("C:\\Data\\", 0), 0u) << n;

  files.Clear();
  ListFilesInFolder("C:/Data", "d.bin", true, files);
  // The '/' stays as given; only a backslash is appended.
  EXPECT_EQ(Items(files), std::vector<std::string>{"C:/Data\\d.bin"});

  files.Clear();
  ListFilesInFolder("C:\\Missing", "*", true, files);
  // A missing folder adds nothing and raises nothing.
  EXPECT_EQ(files.Count(), 0);
}

TEST_F(FileUtilsOnSystem, IsFileReadOnlyReadsTheAttribute) {
  root.writeFile("C:\\Data\\plain.txt", "x");
  root.writeFile("C:\\Data\\locked.txt", "x");
  SetReadOnly("C:\\Data\\locked.txt");
  // The name is matched without regard to case; a missing file counts as not read-only.
  EXPECT_TRUE(IsFileReadOnly("c:\\data\\LOCKED.TXT"));
  EXPECT_FALSE(IsFileReadOnly("C:\\Data\\plain.txt"));
  EXPECT_FALSE(IsFileReadOnly("C:\\Data\\missing.txt"));
}

TEST_F(FileUtilsOnSystem, FolderListsFromTheEnvironment) {
  rtl::TStringList list;
  list.Add("old");
  // The empty parts, ";;" and the trailing ';', are dropped.
  setenv("KEL_DIRS", "C:\\A;;C:\\B;", 1);
  SplitPathVariable("KEL_DIRS", list);
  // "old" is gone: SplitPathVariable clears the list before adding.
  EXPECT_EQ(Items(list), (std::vector<std::string>{"C:\\A", "C:\\B"}));

  unsetenv("KEL_UNSET");
  SplitPathVariable("KEL_UNSET", list);
  EXPECT_EQ(list.Count(), 0);

  // A list longer than 255 characters loses no folder.
  std::string longList;
  // "C:\Folder" is 9 characters; with one digit and ';' an entry takes 11, with two 12, so the
  // list is 10 × 11 + 20 × 12 = 350 characters.
  for (int i = 0; i < 30; ++i) longList += "C:\\Folder" + std::to_string(i) + ";";
  setenv("KEL_LONG", longList.c_str(), 1);
  SplitPathVariable("KEL_LONG", list);
  ASSERT_EQ(list.Count(), 30);
  EXPECT_EQ(list[29], "C:\\Folder29");

  root.writeFile("C:\\A\\one.hlp", "x");
  root.writeFile("C:\\B\\two.hlp", "x");
  root.writeFile("C:\\B\\skip.txt", "x");
  rtl::TStringList files;
  // The folders are searched in the variable's order and only files matching the mask are listed,
  // each with its full path.
  ListFilesOnPathVariable("KEL_DIRS", "*.hlp", files);
  EXPECT_EQ(Items(files), (std::vector<std::string>{"C:\\A\\one.hlp", "C:\\B\\two.hlp"}));
}

// ---- Drives -------------------------------------------------------------------------

const char kDriveTable[] =
    "A floppy\n"
    "D cd notready\n"
    "E cd label=DISC\n"
    "L hard label=MixedCase\n"
    "N network remote=\\\\SERVER\\SHARE\n"
    "M network remote=\\\\SERVERWITHALONGNAME\\SHAREWITHALONGNAME\n"
    "R removable\n"
    "S: NETWORK REMOTE=\"\\\\HOST\\MY SHARE\"\n";

TEST_F(FileUtilsOnSystem, DriveKindsFromTheDriveTable) {
  WriteDriveTable(kDriveTable);
  root.mkdirs("L:\\");
  struct Case {
    char letter;
    TDriveKind kind;
  };
  // Letters in the table take its kind; C: is a hard drive without a line; B:, Z: and F: have no
  // line and give none.
  const Case cases[] = {
      {'A', dtFloppy}, {'B', dtNone},    {'C', dtHard},  {'D', dtCD},      {'E', dtCD},
      {'L', dtHard},   {'N', dtNetwork}, {'R', dtRemovable}, {'Z', dtNone}, {'F', dtNone},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QueryDriveKind(DriveLetterToNumber(c.letter)), c.kind) << c.letter;
  // The device-parameter query fails for these: nothing read, nothing told.
  EXPECT_EQ(QueryLocalDriveKind(DriveLetterToNumber('Z')), dtNone);
  EXPECT_EQ(QueryLocalDriveKind(DriveLetterToNumber('N')), dtNone);
  EXPECT_TRUE(IsFloppyDriveNumber(1));
  EXPECT_FALSE(IsFloppyDriveNumber(2));
  // Started at -1 so a value left unwritten would show.
  int count = -1, first = -1;
  QueryCDROMDrives(count, first);
  // D: and E: are the table's CD drives: two of them, the first being drive 4.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(first, 4);
}

TEST_F(FileUtilsOnSystem, DriveQueriesWithoutAnyTable) {
  int count = -1, first = -1;
  QueryCDROMDrives(count, first);
  // With no table there is no CD drive and both results are 0; A: has no drive, C: is hard and is
  // the boot drive.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(QueryDriveKind(1), dtNone);
  EXPECT_EQ(QueryDriveKind(3), dtHard);
  EXPECT_EQ(QueryBootDriveLetter(), 'C');
  // Drive numbers outside 1..26 fail an assertion whose message names the unit.
  for (int bad : {0, 27, -1}) {
    try {
      QueryDriveKind(bad);
      ADD_FAILURE() << "no assertion for " << bad;
    } catch (const rtl::EAssertionFailed& e) {
      EXPECT_NE(e.Message().find("FileUtilsUnit"), std::string::npos) << e.Message();
    }
  }
}

TEST_F(FileUtilsOnSystem, VolumeLabelsInLowerCaseOrAnError) {
  WriteDriveTable(kDriveTable);
  root.mkdirs("L:\\");
  // Labels come back in lower case; C: has none and gives "".
  EXPECT_EQ(QueryVolumeLabel('L'), "mixedcase");
  EXPECT_EQ(QueryVolumeLabel('e'), "disc");
  EXPECT_EQ(QueryVolumeLabel('C'), "");
  struct Case {
    char letter;
    ULONG code;
  };
  // D: is marked notready, Z: has no drive and '1' is no drive letter; each raises with its
  // platform code.
  const Case failures[] = {{'d', ERROR_NOT_READY}, {'Z', ERROR_INVALID_DRIVE}, {'1', ERROR_INVALID_DRIVE}};
  for (const auto& c : failures) {
    try {
      QueryVolumeLabel(c.letter);
      ADD_FAILURE() << "no exception for " << c.letter;
    } catch (const rtl::EInOutError& e) {
      // The message holds the letter as passed, so 'd' stays lower case.
      EXPECT_EQ(e.Message(), std::string("Cannot read drive ") + c.letter + ":");
      EXPECT_EQ(e.ErrorCode, c.code) << c.letter;
    }
  }
}

TEST_F(FileUtilsOnSystem, NetworkDrivePathFromTheLanRequester) {
  WriteDriveTable(kDriveTable);
  // Queries go through NETAPI32.DLL, copied into the root's DLL folder.
  root.copyIn(kToolsDir + "/NETAPI32.DLL", "C:\\OS2\\DLL\\NETAPI32.DLL");
  // N: gives its remote name; C: and Z: have none and give "".
  EXPECT_EQ(QueryNetworkDrivePath(DriveLetterToNumber('N')), "\\\\SERVER\\SHARE");
  // The share as the drive table gives it: quoted, with a blank.
  EXPECT_EQ(QueryNetworkDrivePath(DriveLetterToNumber('S')), "\\\\HOST\\MY SHARE");
  EXPECT_EQ(QueryNetworkDrivePath(DriveLetterToNumber('C')), "");
  EXPECT_EQ(QueryNetworkDrivePath(DriveLetterToNumber('Z')), "");
  // A name that does not fit the 45-byte answer.
  EXPECT_EQ(QueryNetworkDrivePath(DriveLetterToNumber('M')), "");
}

TEST_F(FileUtilsOnSystem, NetworkDrivePathWithoutTheLibraryIsEmptyAndNotLookedForAgain) {
  WriteDriveTable(kDriveTable);
  EXPECT_EQ(QueryNetworkDrivePath(DriveLetterToNumber('N')), "");
  root.copyIn(kToolsDir + "/NETAPI32.DLL", "C:\\OS2\\DLL\\NETAPI32.DLL");
  // Copying the library in after the first failed query changes nothing: the load is not tried
  // again in this process.
  EXPECT_EQ(QueryNetworkDrivePath(DriveLetterToNumber('N')), "");
}

// ---- The launcher's searches ----------------------------------------------------------

class HelpSearch : public FileUtilsOnSystem {
 protected:
  void SetUp() override {
    // Every search test starts in C:\Cur, with two HELP folders and one BOOKSHELF folder.
    EnterFolder("C:\\Cur");
    setenv("HELP", "C:\\Help1;C:\\Help2", 1);
    setenv("BOOKSHELF", "C:\\Books", 1);
  }
  // The found path, compared without regard to case as the platform does.
  static std::string Upper(std::string s) {
    // Cast to unsigned char, as toupper takes no negative value other than EOF.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
};

TEST_F(HelpSearch, CurrentFolderThenHelpThenBookshelf) {
  root.writeFile("C:\\Help2\\both.hlp", "x");
  root.writeFile("C:\\Books\\both.hlp", "x");
  root.writeFile("C:\\Books\\book.inf", "x");
  root.writeFile("C:\\Cur\\here.hlp", "x");
  root.writeFile("C:\\Help1\\here.hlp", "x");
  struct Case {
    const char* file;
    const char* found;  // "" when not found
  };
  // The current folder comes first, then the HELP folders in order, then BOOKSHELF: both.hlp is
  // found in C:\Help2 before C:\Books, here.hlp in C:\Cur before C:\Help1.
  const Case cases[] = {
      {"both.hlp", "C:\\HELP2\\BOTH.HLP"},
      {"BOOK.INF", "C:\\BOOKS\\BOOK.INF"},
      {"here.hlp", "C:\\CUR\\HERE.HLP"},
      {"missing.hlp", ""},
  };
  for (const auto& c : cases) {
    // Starts as "stale" to show the result is cleared when nothing is found.
    rtl::ShortString result = "stale";
    EXPECT_EQ(SearchHelpPaths(c.file, result, false), *c.found != '\0') << c.file;
    EXPECT_EQ(Upper(result.str()), c.found) << c.file;
  }
  rtl::ShortString result = "stale";
  // A variable that is not set gives no folders to search: false and an empty result.
  EXPECT_FALSE(SearchPath("KEL_NO_SUCH_VARIABLE", "both.hlp", result));
  EXPECT_EQ(result, "");
}

// A caller that has looked at the current folder itself leaves it out; the
// BOOKSHELF search looks there when HELP is not set.
TEST_F(HelpSearch, CurrentFolderOnlyWhenAskedAlsoWithoutHelp) {
  root.writeFile("C:\\Cur\\here.hlp", "x");
  root.writeFile("C:\\Books\\book.inf", "x");
  struct Case {
    const char* help;  // nullptr: HELP not set
    bool currentFolder;
    const char* file;
    const char* found;
  };
  // Without HELP the current folder is still searched when asked, and so is BOOKSHELF.
  const Case cases[] = {
      {"C:\\Help1", true, "here.hlp", "C:\\CUR\\HERE.HLP"},
      {nullptr, true, "here.hlp", "C:\\CUR\\HERE.HLP"},
      {"C:\\Help1", false, "here.hlp", ""},
      {nullptr, false, "here.hlp", ""},
      {nullptr, false, "book.inf", "C:\\BOOKS\\BOOK.INF"},
  };
  for (const auto& c : cases) {
    if (c.help)
      setenv("HELP", c.help, 1);
    else
      unsetenv("HELP");
    rtl::ShortString result = "stale";
    EXPECT_EQ(SearchHelpPaths(c.file, result, false, c.currentFolder), *c.found != '\0')
        << c.file << " HELP " << (c.help ? c.help : "unset") << " current " << c.currentFolder;
    EXPECT_EQ(Upper(result.str()), c.found) << c.file;
  }
}

TEST_F(HelpSearch, DefaultLanguageHelpFileFromMostToLeastSpecific) {
  struct Case {
    std::vector<std::string> files;  // in C:\Help1
    const char* language;
    const char* found;
  };
  // Names are tried from the most specific, base_language_COUNTRY, through base_language to base;
  // an empty language tries EN_US and then EN, "fr" and "de_" find the name without a trailing
  // '_', "de_AT_x" finds de_AT, and with no match the result is "".
  const Case cases[] = {
      {{"Pellora_de_DE.hlp", "Pellora_de.hlp", "Pellora.hlp"}, "de_DE", "PELLORA_DE_DE.HLP"},
      {{"Pellora_de.hlp", "Pellora.hlp"}, "de_DE", "PELLORA_DE.HLP"},
      {{"Pellora.hlp"}, "de_DE", "PELLORA.HLP"},
      {{"Pellora_EN_US.hlp", "Pellora.hlp"}, "", "PELLORA_EN_US.HLP"},
      {{"Pellora_EN.hlp", "Pellora.hlp"}, "", "PELLORA_EN.HLP"},
      {{"Pellora_fr_.hlp", "Pellora_fr.hlp"}, "fr", "PELLORA_FR.HLP"},
      {{"Pellora_de_.hlp", "Pellora_de.hlp"}, "de_", "PELLORA_DE.HLP"},
      {{"Pellora_de_AT.hlp", "Pellora.hlp"}, "de_AT_x", "PELLORA_DE_AT.HLP"},
      {{"Other.hlp"}, "de_DE", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case in a folder of its own along HELP.
    std::string folder = "C:\\Lang" + std::to_string(n++);
    setenv("HELP", folder.c_str(), 1);
    for (const auto& f : c.files) root.writeFile(folder + "\\" + f, "x");
    // Upper(folder) because the result is compared in upper case; "" when nothing should be found.
    std::string expected = *c.found ? Upper(folder) + "\\" + c.found : "";
    EXPECT_EQ(Upper(FindDefaultLanguageHelpFile("Pellora", c.language).str()), expected)
        << "language '" << c.language << "'";
  }
}

// Runs from a copy of the test program inside the system: searches with the
// program's own folder and writes the result to the host file args[1].
OS2TEST_CHILD(search_with_app_dir) {
  rtl::ShortString result;
  // true asks for the program's own folder to be searched as well.
  bool found = SearchHelpPaths(args.at(0), result, true);
  os2test::writeFile(args.at(1), std::string(found ? "1 " : "0 ") + result.str());
  return 0;
}

TEST_F(HelpSearch, OwnFolderIsSearchedLastWhenAsked) {
  // The test program is copied into C:\App, so the child's own folder is C:\App.
  root.copyIn("/proc/self/exe", "C:\\App\\kel_tests");
  root.writeFile("C:\\App\\own.hlp", "x");
  root.mkdirs("C:\\App\\folder.hlp");
  root.writeFile("C:\\Help1\\both.hlp", "x");
  root.writeFile("C:\\App\\both.hlp", "x");
  const std::string program = root.host("C:\\App\\kel_tests");
  struct Case {
    const char* file;
    const char* expected;
  };
  // The own folder comes after HELP: both.hlp is found in C:\Help1 although C:\App holds one too;
  // not found gives "0 " with an empty path.
  const Case cases[] = {
      {"own.hlp", "1 C:\\APP\\OWN.HLP"},
      {"folder.hlp", "1 C:\\APP\\FOLDER.HLP"},  // a folder of that name counts
      {"both.hlp", "1 C:\\HELP1\\BOTH.HLP"},
      {"none.hlp", "0 "},
  };
  for (const auto& c : cases) {
    std::string out = root.dir() + "/search.out";
    // The copied program runs the child named search_with_app_dir, with the file and the host
    // output path as its args 0 and 1.
    pid_t child = os2test::spawn({program, "--os2test-child", "search_with_app_dir", c.file, out});
    ASSERT_EQ(os2test::waitExit(child), 0);
    EXPECT_EQ(Upper(os2test::readFile(out)), c.expected) << c.file;
  }
  // From the test program itself, the own folder is not searched unless asked.
  rtl::ShortString result;
  // This process does not run from C:\App, and false leaves the own folder out, so own.hlp is not
  // found.
  EXPECT_FALSE(SearchHelpPaths("own.hlp", result, false));
  EXPECT_EQ(result, "");
}

}  // namespace
