// Directory search: wildcards without regard to case, attribute masks,
// return codes, several entries per call.
#include <vector>

#include "dostest.h"

// Seven files and one folder in C:\F are shared by every test here; the hidden, system and
// read-only marks let attribute masks tell the files apart.
class FindTest : public DosTest {
 protected:
  void SetUp() override {
    for (const char* f : {"Alpha.TXT", "beta.txt", "Gamma.doc", "noext", "Hid.txt", "Sys.txt", "Ro.txt"})
      root.writeFile(std::string("C:\\F\\") + f, "x");
    root.mkdirs("C:\\F\\Sub");
    SetAttributes("C:\\F\\Hid.txt", FILE_HIDDEN);
    SetAttributes("C:\\F\\Sys.txt", FILE_SYSTEM);
    SetAttributes("C:\\F\\Ro.txt", FILE_READONLY);
  }
  // Every name a search returns, one entry per call; the code of the first call.
  std::vector<std::string> Names(const char* pattern, ULONG mask, APIRET* first = nullptr) {
    std::vector<std::string> out;
    FILEFINDBUF3 buf{};
    HDIR h = HDIR_CREATE;
    // A count of 1 asks for one entry per call, so the loop can expect exactly one name each time.
    ULONG count = 1;
    APIRET rc = DosFindFirst(pattern, &h, mask, &buf, sizeof buf, &count, FIL_STANDARD);
    if (first) *first = rc;
    while (rc == NO_ERROR) {
      EXPECT_EQ(count, 1u);
      // cchName must equal the length of the NUL-terminated achName.
      EXPECT_EQ(buf.cchName, std::string(buf.achName).size());
      out.push_back(buf.achName);
      rc = DosFindNext(h, &buf, sizeof buf, &count);
    }
    // The handle is closed and checked only if something was found; a non-empty search must end
    // with ERROR_NO_MORE_FILES.
    if (!out.empty()) {
      EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
      EXPECT_EQ(DosFindClose(h), NO_ERROR);
    }
    return out;
  }
};

TEST_F(FindTest, PatternsAndAttributeMasks) {
  using V = std::vector<std::string>;
  // With a MUST_HAVE_ bit, only entries that carry that attribute come back, for example only ".",
  // ".." and "Sub" for the directory bit.
  const ULONG all = FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY | FILE_ARCHIVED;
  struct Case {
    const char* pattern;
    ULONG mask;
    V names;
  } cases[] = {
      {"C:\\F\\*.txt", FILE_NORMAL, V{"Alpha.TXT", "beta.txt", "Ro.txt"}},
      {"c:/f/*.TXT", 0x37, V{"Alpha.TXT", "beta.txt", "Hid.txt", "Ro.txt", "Sys.txt"}},
      {"C:\\F\\*.TXT", FILE_HIDDEN, V{"Alpha.TXT", "beta.txt", "Hid.txt", "Ro.txt"}},
      {"C:\\F\\?ETA.*", FILE_NORMAL, V{"beta.txt"}},
      {"C:\\F\\*.*", FILE_NORMAL, V{"Alpha.TXT", "beta.txt", "Gamma.doc", "noext", "Ro.txt"}},
      {"C:\\F\\NoExt.*", FILE_NORMAL, V{"noext"}},
      {"C:\\F\\*", FILE_DIRECTORY, V{".", "..", "Alpha.TXT", "beta.txt", "Gamma.doc", "noext", "Ro.txt", "Sub"}},
      {"C:\\F\\*", MUST_HAVE_DIRECTORY | all, V{".", "..", "Sub"}},
      {"C:\\F\\*", MUST_HAVE_READONLY | all, V{"Ro.txt"}},
      {"C:\\F\\GAMMA.DOC", FILE_NORMAL, V{"Gamma.doc"}},
      {"C:\\F\\sub", 0x37, V{"Sub"}},
      {"C:\\F\\sub", FILE_NORMAL, V{}},
      {"C:\\*", FILE_DIRECTORY, V{"F", "OS2"}},  // a root has no "." and ".."
  };
  // Names are compared in the order returned. FILE_NORMAL with "*.txt" gives Ro.txt but not
  // Hid.txt or Sys.txt, so read-only files need no mask bit.
  for (const auto& c : cases) EXPECT_EQ(Names(c.pattern, c.mask), c.names) << c.pattern << " " << std::hex << c.mask;
}

TEST_F(FindTest, ReturnCodes) {
  APIRET rc = 0;
  // A pattern that matches nothing in an existing folder gives ERROR_NO_MORE_FILES, while a
  // missing exact name gives ERROR_FILE_NOT_FOUND.
  EXPECT_TRUE(Names("C:\\F\\*.xyz", 0x37, &rc).empty());
  EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
  Names("C:\\F\\none.txt", 0x37, &rc);
  EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
  Names("C:\\Nowhere\\*", 0x37, &rc);
  EXPECT_EQ(rc, ERROR_PATH_NOT_FOUND);
  Names("Q:\\*", 0x37, &rc);
  EXPECT_EQ(rc, ERROR_INVALID_DRIVE);
  // The parameters are checked before the handle: 77 is never opened, yet null arguments give
  // ERROR_INVALID_PARAMETER.
  EXPECT_EQ(DosFindNext(77, nullptr, 0, nullptr), ERROR_INVALID_PARAMETER);
  FILEFINDBUF3 buf{};
  ULONG count = 1;
  EXPECT_EQ(DosFindNext(77, &buf, sizeof buf, &count), ERROR_INVALID_HANDLE);
  HDIR h = HDIR_CREATE;
  // A buffer of 20 bytes cannot hold even one entry.
  EXPECT_EQ(DosFindFirst("C:\\F\\*", &h, 0, &buf, 20, &count, FIL_STANDARD), ERROR_BUFFER_OVERFLOW);
}

TEST_F(FindTest, SeveralEntriesPerCallLinkedByOffsets) {
  alignas(4) BYTE buf[4096];
  HDIR h = HDIR_SYSTEM;
  ULONG count = 3;
  ASSERT_EQ(DosFindFirst("C:\\F\\*.txt", &h, FILE_NORMAL, buf, sizeof buf, &count, FIL_STANDARD), NO_ERROR);
  ASSERT_EQ(count, 3u);
  std::vector<std::string> names;
  // Each entry's oNextEntryOffset counts bytes from that entry's start and is a multiple of 4; the
  // last entry holds 0.
  auto* e = reinterpret_cast<FILEFINDBUF3*>(buf);
  for (ULONG i = 0; i < count; ++i) {
    names.push_back(e->achName);
    if (i + 1 < count) {
      ASSERT_EQ(e->oNextEntryOffset % 4, 0u);
      e = reinterpret_cast<FILEFINDBUF3*>(reinterpret_cast<BYTE*>(e) + e->oNextEntryOffset);
    }
  }
  EXPECT_EQ(e->oNextEntryOffset, 0u);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha.TXT", "beta.txt", "Ro.txt"}));
  // count is reset because the first call wrote to it; all three matches were already returned, so
  // nothing is left.
  count = 3;
  EXPECT_EQ(DosFindNext(h, buf, sizeof buf, &count), ERROR_NO_MORE_FILES);
  EXPECT_EQ(DosFindClose(h), NO_ERROR);
}
