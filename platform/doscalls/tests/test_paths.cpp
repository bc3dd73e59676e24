// Platform paths on the host: case, separators, drives, current folders,
// length limits, searches along lists.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <vector>

#include "dostest.h"
#include "os2layer.h"

using os2test::writeFile;

class PathTest : public DosTest {
 protected:
  void SetUp() override {
    root.writeFile("C:\\Apps\\Tools\\Foo.Dll", "x");
    root.mkdirs("D:\\Work\\Deep");
  }
  std::string Full(const std::string& p) {
    std::string out;
    EXPECT_EQ(os2layer::FullPlatformPath(p.c_str(), out), NO_ERROR) << p;
    return out;
  }
};

// Writes the current drive and folder the program started with to args[0].
OS2TEST_CHILD(start_folder) {
  ULONG disk = 0, map = 0;
  BYTE dir[CCHMAXPATH];
  ULONG cb = sizeof dir;
  if (DosQueryCurrentDisk(&disk, &map) || DosQueryCurrentDir(0, dir, &cb)) return 2;
  writeFile(args.at(0), std::string(1, static_cast<char>('A' + disk - 1)) + ":\\" +
                            reinterpret_cast<const char*>(dir));
  return 0;
}

// A program whose host working folder lies in a drive starts in that folder,
// also when the folder or the root is named through a link; elsewhere it
// starts at the boot drive's root.
TEST_F(PathTest, AProgramStartsInTheDriveFolderItIsStartedIn) {
  const std::string self = root.dir() + "/self";  // a link to the root
  std::filesystem::create_directory_symlink(root.dir(), self);
  struct BackTo {
    std::filesystem::path folder;
    ~BackTo() {
      std::error_code ec;
      std::filesystem::current_path(folder, ec);
    }
  } back{std::filesystem::current_path()};
  struct Case {
    std::string folder;
    std::string osRoot;
    const char* expected;
  };
  const Case cases[] = {
      {root.host("D:\\Work\\Deep"), root.dir(), "D:\\Work\\Deep"},
      {self + "/drives/c/Apps/Tools", root.dir(), "C:\\Apps\\Tools"},
      {root.host("C:\\Apps"), self, "C:\\Apps"},
      {root.dir(), root.dir(), "C:\\"},
  };
  const std::string out = root.dir() + "/start.out";
  for (const auto& c : cases) {
    std::filesystem::current_path(c.folder);
    pid_t child = os2test::spawnChild("start_folder", {out}, {"OS2_ROOT=" + c.osRoot});
    ASSERT_EQ(os2test::waitExit(child), 0) << c.folder;
    EXPECT_EQ(os2test::readFile(out), c.expected) << c.folder << " root " << c.osRoot;
  }
}

TEST_F(PathTest, HostPathMatchesExistingComponentsWithoutRegardToCase) {
  struct Case {
    const char* path;
    APIRET rc;
    std::string host;
  } cases[] = {
      {"c:/APPS\\tools/FOO.DLL", NO_ERROR, root.host("C:\\Apps\\Tools\\Foo.Dll")},
      {"C:\\apps\\TOOLS\\New.Txt", NO_ERROR, root.host("C:\\Apps\\Tools\\New.Txt")},  // missing last: as written
      {"\\APPS\\.\\tools\\..\\Tools\\foo.dll", NO_ERROR, root.host("C:\\Apps\\Tools\\Foo.Dll")},
      {"d:work\\DEEP", NO_ERROR, root.host("D:\\Work\\Deep")},
      {"C:\\Missing\\Foo.Dll", ERROR_PATH_NOT_FOUND, ""},
      {"C:\\Apps\\Tools\\Foo.Dll\\x", ERROR_PATH_NOT_FOUND, ""},  // a file is no folder
      {"Q:\\x", ERROR_INVALID_DRIVE, ""},
      {"\\\\SERVER\\share\\x", ERROR_BAD_NETPATH, ""},
  };
  for (const auto& c : cases) {
    std::string host;
    EXPECT_EQ(os2layer::HostPath(c.path, host), c.rc) << c.path;
    if (c.rc == NO_ERROR) {
      EXPECT_EQ(host, c.host) << c.path;
    }
  }
}

// Folder listings are kept for one call only: an entry made between two
// calls, or a drive folder made after a call, is found by the next call
// under any case.
TEST_F(PathTest, EntriesMadeBetweenCallsAreFound) {
  FILESTATUS3 fs;
  EXPECT_EQ(DosQueryPathInfo("c:\\apps\\NEW.TXT", FIL_STANDARD, &fs, sizeof fs), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DosQueryPathInfo("e:\\New.txt", FIL_STANDARD, &fs, sizeof fs), ERROR_INVALID_DRIVE);
  root.writeFile("C:\\Apps\\New.txt", "x");
  root.writeFile("E:\\New.txt", "x");
  EXPECT_EQ(DosQueryPathInfo("c:\\apps\\NEW.TXT", FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
  EXPECT_EQ(DosQueryPathInfo("E:\\NEW.TXT", FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
  char found[CCHMAXPATH];
  EXPECT_EQ(DosSearchPath(0, "D:\\WORK;C:\\APPS", "new.TXT", reinterpret_cast<PBYTE>(found), sizeof found),
            NO_ERROR);
  EXPECT_STREQ(found, "C:\\Apps\\New.txt");
}

// A process keeps a folder's listing while the folder's stamps stay as they
// were: every entry made, removed or renamed after a kept listing is seen by
// the next lookup under any case.
TEST_F(PathTest, AKeptListingFollowsEveryChangeOfItsFolder) {
  const std::string apps = root.host("C:\\Apps");
  // Until the folder's last change lies in the past of the file system's
  // clock by more than its stamps' step, so that a listing taken now is kept.
  auto settled = [&] {
    return os2test::waitFor([&] {
      struct stat st {};
      timespec now{};
      ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
      if (::stat(apps.c_str(), &st) != 0) return false;
      const int64_t step = st.st_ctim.tv_nsec == 0 ? 2'000'000'000 : 10'000'000;
      return (now.tv_sec - st.st_ctim.tv_sec) * 1'000'000'000 + (now.tv_nsec - st.st_ctim.tv_nsec) > step;
    });
  };
  struct Step {
    std::function<void()> change;
    bool settle;
    const char* path;
    APIRET rc;
  };
  const Step steps[] = {
      {[] {}, true, "c:\\apps\\LATE.TXT", ERROR_FILE_NOT_FOUND},
      {[&] { writeFile(apps + "/Late.txt", "x"); }, true, "c:\\apps\\LATE.TXT", NO_ERROR},
      {[&] { std::filesystem::rename(apps + "/Late.txt", apps + "/Later.txt"); }, true, "C:\\APPS\\late.txt",
       ERROR_FILE_NOT_FOUND},
      {[] {}, true, "C:\\APPS\\LATER.txt", NO_ERROR},
      {[&] { std::filesystem::remove(apps + "/Later.txt"); }, true, "C:\\APPS\\LATER.txt", ERROR_FILE_NOT_FOUND},
      // A change and the lookups around it within one step of the clock: the
      // first lookup's listing must not be kept, the stamp would not move.
      {[&] { writeFile(apps + "/Early.txt", "x"); }, false, "C:\\APPS\\QUICK.TXT", ERROR_FILE_NOT_FOUND},
      {[&] { writeFile(apps + "/Quick.txt", "x"); }, false, "C:\\APPS\\QUICK.TXT", NO_ERROR},
  };
  for (const auto& step : steps) {
    step.change();
    if (step.settle) {
      ASSERT_TRUE(settled());
    }
    FILESTATUS3 fs;
    EXPECT_EQ(DosQueryPathInfo(step.path, FIL_STANDARD, &fs, sizeof fs), step.rc) << step.path;
  }
}

TEST_F(PathTest, LengthLimits) {
  std::string comp255(255, 'a'), comp256(256, 'a');
  std::string host;
  EXPECT_EQ(os2layer::HostPath(("C:\\" + comp255).c_str(), host), NO_ERROR);
  EXPECT_EQ(os2layer::HostPath(("C:\\" + comp256).c_str(), host), ERROR_FILENAME_EXCED_RANGE);
  root.mkdirs("C:\\" + std::string(200, 'b'));
  // "C:\" + 256 characters is 259, the longest full path.
  std::string p259 = "C:\\" + std::string(200, 'b') + "\\" + std::string(55, 'c');
  ASSERT_EQ(p259.size(), 259u);
  EXPECT_EQ(os2layer::HostPath(p259.c_str(), host), NO_ERROR);
  EXPECT_EQ(os2layer::HostPath((p259 + "d").c_str(), host), ERROR_FILENAME_EXCED_RANGE);
  // Relative names count with the current folder they are added to.
  ASSERT_EQ(DosSetCurrentDir("C:\\APPS"), NO_ERROR);
  EXPECT_EQ(os2layer::HostPath(std::string(252, 'e').c_str(), host), ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(PathTest, CurrentDriveAndFoldersPerDrive) {
  ULONG disk = 0, map = 0;
  ASSERT_EQ(DosQueryCurrentDisk(&disk, &map), NO_ERROR);
  EXPECT_EQ(disk, 3u);                             // the boot drive
  EXPECT_EQ(map, (1u << 2) | (1u << 3));           // C and D have folders

  ASSERT_EQ(DosSetCurrentDir("c:\\apps\\tools"), NO_ERROR);
  ASSERT_EQ(DosSetCurrentDir("D:\\WORK"), NO_ERROR);  // another drive's folder, drive unchanged
  BYTE buf[CCHMAXPATH];
  ULONG cb = sizeof buf;
  ASSERT_EQ(DosQueryCurrentDir(0, buf, &cb), NO_ERROR);
  EXPECT_STREQ(reinterpret_cast<char*>(buf), "Apps\\Tools");  // in the case the folders have
  cb = sizeof buf;
  ASSERT_EQ(DosQueryCurrentDir(4, buf, &cb), NO_ERROR);
  EXPECT_STREQ(reinterpret_cast<char*>(buf), "Work");
  EXPECT_EQ(Full("x.txt"), "C:\\Apps\\Tools\\x.txt");
  EXPECT_EQ(Full("d:Deep\\..\\y"), "D:\\Work\\y");
  EXPECT_EQ(Full("\\"), "C:\\");

  cb = 3;  // too small: the size needed comes back
  EXPECT_EQ(DosQueryCurrentDir(0, buf, &cb), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(cb, 11u);

  ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
  ASSERT_EQ(DosQueryCurrentDisk(&disk, &map), NO_ERROR);
  EXPECT_EQ(disk, 4u);
  EXPECT_EQ(Full("Deep"), "D:\\Work\\Deep");

  EXPECT_EQ(DosSetDefaultDisk(17), ERROR_INVALID_DRIVE);
  EXPECT_EQ(DosSetDefaultDisk(0), ERROR_INVALID_DRIVE);
  EXPECT_EQ(DosSetCurrentDir("C:\\Apps\\Tools\\Foo.Dll"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(DosSetCurrentDir("C:\\Nowhere"), ERROR_PATH_NOT_FOUND);
}

TEST_F(PathTest, PlatformPathOfHost) {
  EXPECT_EQ(os2layer::PlatformPathOfHost(root.host("C:\\Apps\\Tools\\Foo.Dll")), "C:\\Apps\\Tools\\Foo.Dll");
  EXPECT_EQ(os2layer::PlatformPathOfHost(root.host("D:\\")), "D:\\");
  EXPECT_EQ(os2layer::PlatformPathOfHost("/usr/bin"), "");
  EXPECT_EQ(os2layer::PlatformPathOfHost(root.dir() + "/run"), "");
}

TEST_F(PathTest, HostFormReachesFoldersOutsideTheDrives) {
  std::string outside = root.dir() + "/Outside";
  root.mkdirs("C:\\x");  // keeps the root in use
  std::filesystem::create_directories(outside);
  writeFile(outside + "/Tool.Exe", "t");
  std::string host;
  ASSERT_EQ(os2layer::HostPath(("\\\\host" + outside + "/TOOL.EXE").c_str(), host), NO_ERROR);
  EXPECT_EQ(host, outside + "/Tool.Exe");
}

TEST_F(PathTest, SearchAlongListsAndVariables) {
  root.writeFile("D:\\Work\\Deep\\Help.Inf", "h");
  root.writeFile("C:\\Apps\\Here.txt", "h");
  setenv("MYPATH", "Q:\\gone;;d:\\work ;D:\\WORK\\deep;", 1);
  BYTE buf[CCHMAXPATH];
  EXPECT_EQ(DosSearchPath(SEARCH_ENVIRONMENT, "MYPATH", "HELP.INF", buf, sizeof buf), NO_ERROR);
  EXPECT_STREQ(reinterpret_cast<char*>(buf), "D:\\Work\\Deep\\Help.Inf");
  EXPECT_EQ(os2layer::SearchList("d:\\work\\deep", "help.INF"), root.host("D:\\Work\\Deep\\Help.Inf"));
  EXPECT_EQ(os2layer::SearchList("d:\\work", "help.INF"), "");

  // The current folder first only when asked.
  ASSERT_EQ(DosSetCurrentDir("C:\\APPS"), NO_ERROR);
  EXPECT_EQ(DosSearchPath(SEARCH_ENVIRONMENT, "MYPATH", "here.txt", buf, sizeof buf), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DosSearchPath(SEARCH_ENVIRONMENT | SEARCH_CUR_DIRECTORY | SEARCH_IGNORENETERRS, "MYPATH",
                          "here.txt", buf, sizeof buf),
            NO_ERROR);
  EXPECT_STREQ(reinterpret_cast<char*>(buf), "C:\\Apps\\Here.txt");

  EXPECT_EQ(DosSearchPath(SEARCH_PATH, "D:\\work\\DEEP", "help.inf", buf, sizeof buf), NO_ERROR);
  EXPECT_EQ(DosSearchPath(SEARCH_PATH, "D:\\work\\DEEP", "help.inf", buf, 10), ERROR_BUFFER_OVERFLOW);
  unsetenv("NOSUCHVAR");
  EXPECT_EQ(DosSearchPath(SEARCH_ENVIRONMENT, "NOSUCHVAR", "x", buf, sizeof buf), ERROR_ENVVAR_NOT_FOUND);
}

TEST_F(PathTest, BootDriveFromTheRootsConfiguration) {
  writeFile(root.dir() + "/system.ini", "# boot from D\n[system]\nBootDrive = d:\n");
  EXPECT_EQ(os2layer::BootDrive(), 'D');
  ULONG v[1] = {};
  ASSERT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, v, sizeof v), NO_ERROR);
  EXPECT_EQ(v[0], 4u);
  ULONG disk = 0, map = 0;
  ASSERT_EQ(DosQueryCurrentDisk(&disk, &map), NO_ERROR);
  EXPECT_EQ(disk, 4u);
}

// Names are the platform's in code page 850 and the host's in UTF-8, both
// ways, in every call that takes or gives one. A host name that code page
// 850 cannot spell is listed with "?" in the place of what it lacks, and no
// name reaches it: not even a host file that "?" spells as written.
TEST_F(PathTest, NamesCrossBetweenCodePage850AndTheHostsUtf8) {
  struct Case {
    const char* host;
    const char* platform;  // as a search lists it
    bool reached;          // by that name
  } cases[] = {
      {"\xC3\xBCmlaut", "\x81mlaut", true},       // ü
      {"caf\xC3\xA9", "caf\x82", true},           // é
      {"Stra\xC3\x9F" "e", "Stra\xE1" "e", true},  // ß
      {"\xE2\x82\xAC" "uro", "?uro", false},      // €: not in code page 850
      {"bad\xFF" "byte", "bad?byte", false},      // a byte that is no UTF-8
      {"back\\slash", "back?slash", false},      // a separator on the platform
  };
  const std::string names = root.host("C:\\Names"), made = root.host("C:\\Made");
  std::filesystem::create_directories(made);
  std::filesystem::create_directories(names);
  std::vector<std::string> expected{"?uro"};
  writeFile(names + "/?uro", "literal");
  for (const Case& c : cases) {
    writeFile(names + "/" + c.host, c.host);
    expected.push_back(c.platform);
  }

  std::vector<std::string> listed;
  FILEFINDBUF3 buf{};
  HDIR h = HDIR_CREATE;
  ULONG count = 1;
  for (APIRET rc = DosFindFirst("C:\\Names\\*", &h, FILE_NORMAL, &buf, sizeof buf, &count, FIL_STANDARD);
       rc == NO_ERROR; rc = DosFindNext(h, &buf, sizeof buf, &count))
    listed.push_back(buf.achName);
  DosFindClose(h);
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);

  for (const Case& c : cases) {
    const std::string path = std::string("C:\\Names\\") + c.platform, fresh = std::string("C:\\Made\\") + c.platform;
    HFILE f = 0, g = 0;
    APIRET opened = Open(path, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, f, OPEN_ACTION_OPEN_IF_EXISTS);
    APIRET created = Open(fresh, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, g, OPEN_ACTION_CREATE_IF_NEW);
    if (!c.reached) {
      EXPECT_EQ(opened, ERROR_OPEN_FAILED) << c.platform;
      EXPECT_EQ(created, ERROR_INVALID_NAME) << c.platform;
      continue;
    }
    ASSERT_EQ(opened, NO_ERROR) << c.platform;
    char got[32] = {};
    ULONG n = 0;
    EXPECT_EQ(DosRead(f, got, sizeof got - 1, &n), NO_ERROR);
    EXPECT_STREQ(got, c.host);
    DosClose(f);
    ASSERT_EQ(created, NO_ERROR) << c.platform;
    DosClose(g);
    EXPECT_TRUE(os2test::fileExists(made + "/" + c.host)) << c.platform;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(made), {}), 3);
  for (const char* what : {"C:\\Names\\?uro", "C:\\Names\\bad?byte"}) {
    FILESTATUS3 fs{};
    EXPECT_EQ(DosQueryPathInfo(what, FIL_STANDARD, &fs, sizeof fs), ERROR_FILE_NOT_FOUND) << what;
    EXPECT_EQ(DosDelete(what), ERROR_FILE_NOT_FOUND) << what;
  }

  // Folders, the current folder, a rename, and the platform name of a
  // module found in such a folder.
  ASSERT_EQ(DosCreateDir("C:\\Made\\Gr\x81n", nullptr), NO_ERROR);
  ASSERT_EQ(DosSetCurrentDir("C:\\MADE\\GR\x81N"), NO_ERROR);
  BYTE dir[CCHMAXPATH];
  ULONG cb = sizeof dir;
  ASSERT_EQ(DosQueryCurrentDir(0, dir, &cb), NO_ERROR);
  EXPECT_STREQ(reinterpret_cast<char*>(dir), "Made\\Gr\x81n");
  EXPECT_EQ(std::filesystem::current_path(), made + "/Gr\xC3\xBCn");
  ASSERT_EQ(DosMove("..\\caf\x82", "\x82t\x82"), NO_ERROR);
  EXPECT_TRUE(os2test::fileExists(made + "/Gr\xC3\xBCn/\xC3\xA9t\xC3\xA9"));
  std::filesystem::copy_file(DOSCALLS_TEST_MODULE_DIR "/ALPHA.DLL", made + "/Gr\xC3\xBCn/ALPHA.DLL");
  HMODULE alpha = 0;
  char fail[64];
  ASSERT_EQ(DosLoadModule(fail, sizeof fail, "C:\\Made\\Gr\x81n\\ALPHA.DLL", &alpha), NO_ERROR);
  char name[CCHMAXPATH];
  ASSERT_EQ(DosQueryModuleName(alpha, sizeof name, name), NO_ERROR);
  EXPECT_STREQ(name, "C:\\Made\\Gr\x81n\\ALPHA.DLL");
  DosFreeModule(alpha);
  EXPECT_EQ(os2layer::PlatformPathOfHost(names + "/\xE2\x82\xAC" "uro"), "C:\\Names\\?uro");
  ASSERT_EQ(DosSetCurrentDir("C:\\"), NO_ERROR);
}
