// The global file list as a viewer writes it: lookups, an empty list, a list
// written by another process, and damaged lists.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <string>
#include <thread>

#include "GlobalFilelistUnit.h"
#include "doscalls.h"
#include "os2test.h"

namespace {

class GlobalFilelistTest : public ::testing::Test {
 protected:
  os2test::TempRoot root;
};

uint32_t Addr32(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// Appends an entry at the end of the list, as a viewer does.
TFilelistEntry* AddEntry(TGlobalFilelist& list, HWND window, const char* path) {
  void* p = nullptr;
  if (DosSubAllocMem(list.FMem->FAllocationArea, &p, sizeof(TFilelistEntry)) != NO_ERROR) return nullptr;
  auto* entry = static_cast<TFilelistEntry*>(p);
  std::memset(entry, 0, sizeof *entry);
  entry->Window = window;
  std::strncpy(entry->FilePath, path, sizeof entry->FilePath - 1);
  uint32_t* link = static_cast<uint32_t*>(list.FMem->FPointer);
  while (*link != 0) link = &reinterpret_cast<TFilelistEntry*>(static_cast<uintptr_t>(*link))->Next;
  *link = Addr32(entry);
  return entry;
}

}  // namespace

// A viewer in another process: lists two files under window 0x80000007, says
// so in the file args[0] and waits to be killed.
OS2TEST_CHILD(filelist_viewer) {
  TGlobalFilelist list;
  list.FMutex->Get();
  AddEntry(list, 0x80000007, "D:\\Docs\\Guide.inf");
  AddEntry(list, 0x80000007, "D:\\Docs\\Ref.hlp");
  list.FMutex->Release();
  os2test::writeFile(args[0], "listed");
  for (;;) pause();
}

TEST_F(GlobalFilelistTest, NoViewerGivesAnEmptyList) {
  TGlobalFilelist list;
  EXPECT_TRUE(list.FMem->FFirst);
  EXPECT_EQ(list.GetHead(), nullptr);
  EXPECT_EQ(list.FindFile("C:\\HELP\\A.INF"), 0u);
  EXPECT_EQ(list.FindFile(""), 0u);
}

TEST_F(GlobalFilelistTest, PathsMatchIgnoringTheCaseOfAsciiLettersOnly) {
  TGlobalFilelist list;
  TFilelistEntry* first = AddEntry(list, 0x80000001, "C:\\Help\\App.inf");
  AddEntry(list, 0x80000002, "C:\\Help\\Other.hlp");
  AddEntry(list, 0x80000003, "C:\\HELP\\APP.INF");  // the same file in a second viewer
  AddEntry(list, 0x80000004, "C:\\Help\\\xC4nderung.inf");
  EXPECT_EQ(list.GetHead(), first);
  struct Case {
    const char* path;
    HWND window;
  } cases[] = {
      {"c:\\help\\APP.INF", 0x80000001},  // the first entry wins
      {"C:\\Help\\Other.hlp", 0x80000002},
      {"C:\\HELPS\\Other.hlp", 0},        // another folder
      {"Help\\Other.hlp", 0},             // a relative path
      {"C:\\Help\\Other.hlp ", 0},        // a trailing blank
      {"C:/Help/Other.hlp", 0},           // other separators
      {"C:\\Help\\\xC4nderung.inf", 0x80000004},
      {"C:\\Help\\\xE4nderung.inf", 0},   // not an ASCII letter: case counts
  };
  for (const Case& c : cases) EXPECT_EQ(list.FindFile(c.path), c.window) << c.path;
  // FindFile gives the mutex back: another thread takes it at once.
  APIRET rc = 1;
  std::thread([&] { rc = DosRequestMutexSem(list.FMutex->_Handle, SEM_IMMEDIATE_RETURN);
                    DosReleaseMutexSem(list.FMutex->_Handle); }).join();
  EXPECT_EQ(rc, NO_ERROR);
}

TEST_F(GlobalFilelistTest, ListWrittenByAnotherProcess) {
  const std::string ready = root.dir() + "/listed";
  pid_t viewer = os2test::spawnChild("filelist_viewer", {ready});
  ASSERT_TRUE(os2test::waitFor([&] { return os2test::fileExists(ready); }));
  {
    TGlobalFilelist list;
    EXPECT_FALSE(list.FMem->FFirst);
    EXPECT_EQ(list.FindFile("d:\\docs\\ref.HLP"), 0x80000007u);
    EXPECT_EQ(list.FindFile("D:\\Docs\\Missing.inf"), 0u);
  }
  kill(viewer, SIGKILL);
  os2test::waitExit(viewer);
}

TEST_F(GlobalFilelistTest, DamagedListsFindNothingAndEnd) {
  TGlobalFilelist list;
  char* blockEnd = static_cast<char*>(list.FMem->FPointer) + 64000;
  TFilelistEntry* a = AddEntry(list, 0x80000001, "C:\\A.INF");
  TFilelistEntry* b = AddEntry(list, 0x80000002, "C:\\B.INF");
  struct Case {
    const char* what;
    uint32_t bNext;
  } cases[] = {
      {"a loop back to the first entry", Addr32(a)},
      {"a loop to itself", Addr32(b)},
      {"an address outside the block", 0x10},
      {"an address in the reserved area", Addr32(list.FMem->FPointer)},
      {"an entry that crosses the block's end", Addr32(blockEnd - 100)},
      {"an address past the block", Addr32(blockEnd + 4096)},
  };
  for (const Case& c : cases) {
    b->Next = c.bNext;
    EXPECT_EQ(list.FindFile("C:\\MISSING.INF"), 0u) << c.what;
    EXPECT_EQ(list.FindFile("c:\\b.inf"), 0x80000002u) << c.what;  // before the damage
  }
  b->Next = 0;
  os2bytes::ByteWriter(list.FMem->FPointer, list.FMem->FSize).U32(0xFFFFFFF0);  // a head outside the block
  EXPECT_EQ(list.FindFile("C:\\A.INF"), 0u);

  // A path without its NUL in its 256 bytes matches nothing, not even its
  // first 255 characters.
  os2bytes::ByteWriter(list.FMem->FPointer, list.FMem->FSize).U32(Addr32(a));
  std::memset(a->FilePath, 'X', sizeof a->FilePath);
  EXPECT_EQ(list.FindFile(std::string(255, 'x').c_str()), 0u);
  a->FilePath[255] = '\0';
  EXPECT_EQ(list.FindFile(std::string(255, 'x').c_str()), 0x80000001u);
}

// The walk the viewer writes with: an entry unlinked during the walk is not
// visited twice and the walk goes on from the same link; a link to an
// address outside the heap ends the walk and is reported, so the writer can
// cut it off.
TEST_F(GlobalFilelistTest, TheWalkGoesOnAfterAnUnlinkAndReportsALinkOutsideTheHeap) {
  TGlobalFilelist list;
  TFilelistEntry* a = AddEntry(list, 0x80000001, "C:\\A.INF");
  TFilelistEntry* b = AddEntry(list, 0x80000002, "C:\\B.INF");
  TFilelistEntry* c = AddEntry(list, 0x80000003, "C:\\C.INF");
  const FilelistBlock block = list.Block();
  std::string visited;
  const size_t bad = block.Walk([&](size_t link, size_t entry) {
    visited += std::to_string(block.WindowOf(entry) & 0xF);
    if (block.WindowOf(entry) != 0x80000002) return FilelistBlock::Step::Next;
    block.SetWord(link, block.Word(FilelistBlock::NextOf(entry)));
    return FilelistBlock::Step::Unlinked;
  });
  EXPECT_EQ(visited, "123");
  EXPECT_EQ(bad, FilelistBlock::kNoEntry);
  EXPECT_EQ(a->Next, Addr32(c));
  EXPECT_EQ(list.FindFile("C:\\B.INF"), 0u);

  c->Next = 0x10;
  visited.clear();
  const size_t cut = block.Walk([&](size_t, size_t entry) {
    visited += std::to_string(block.WindowOf(entry) & 0xF);
    return FilelistBlock::Step::Next;
  });
  EXPECT_EQ(visited, "13");
  EXPECT_EQ(cut, static_cast<size_t>(reinterpret_cast<char*>(&c->Next) - static_cast<char*>(list.FMem->FPointer)));
  (void)b;
}
