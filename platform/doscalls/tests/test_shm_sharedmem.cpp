// Named shared blocks across real processes, private and tiled memory.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "doscalls.h"
#include "os2test.h"

namespace {

constexpr uintptr_t kSharedLow = 0x20000000;
constexpr uintptr_t kSharedHigh = 0x70000000;

class ShmTest : public ::testing::Test {
 protected:
  os2test::TempRoot root;
  std::string readyFile() const { return root.dir() + "/ready"; }
};

uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

// Opens the block args[0], expects it at address args[1] with the creator's
// size and bytes, and marks it.
OS2TEST_CHILD(shm_open_check_mark) {
  PVOID p = nullptr;
  if (DosGetNamedSharedMem(&p, args[0].c_str(), PAG_READ | PAG_WRITE) != NO_ERROR) return 2;
  if (Addr(p) != std::stoull(args[1], nullptr, 16)) return 3;
  ULONG cb = 0, flags = 0;
  if (DosQueryMem(p, &cb, &flags) != NO_ERROR || cb != 8192 || !(flags & PAG_SHARED)) return 4;
  auto* b = static_cast<unsigned char*>(p);
  if (b[0] != 0xA5 || b[6000] != 0x5A) return 5;
  b[7000] = 0x77;
  return DosFreeMem(p) == NO_ERROR ? 0 : 6;
}

// Creates the block args[0], fills it, says so in the file args[1] and waits
// to be killed.
OS2TEST_CHILD(shm_create_and_wait) {
  PVOID p = nullptr;
  if (DosAllocSharedMem(&p, args[0].c_str(), 4096, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR) {
    return 2;
  }
  std::memset(p, 0x42, 4096);
  os2test::writeFile(args[1], "ready");
  for (;;) pause();
}

TEST_F(ShmTest, BlockIsSharedAtOneAddressWithTheCreatorsSize) {
  PVOID p = nullptr;
  ASSERT_EQ(DosAllocSharedMem(&p, "\\SHAREMEM\\Cross", 6001, PAG_COMMIT | PAG_READ | PAG_WRITE),
            NO_ERROR);
  ASSERT_GE(Addr(p), kSharedLow);
  ASSERT_LE(Addr(p) + 8192, kSharedHigh);
  auto* b = static_cast<unsigned char*>(p);
  EXPECT_EQ(b[0], 0);  // a new block is zero
  b[0] = 0xA5;
  b[6000] = 0x5A;
  char addr[32];
  std::snprintf(addr, sizeof addr, "%lx", static_cast<unsigned long>(Addr(p)));
  pid_t child = os2test::spawnChild("shm_open_check_mark", {"\\sharemem\\CROSS", addr});
  EXPECT_EQ(os2test::waitExit(child), 0);
  EXPECT_EQ(b[7000], 0x77);
  EXPECT_EQ(DosFreeMem(p), NO_ERROR);
}

TEST_F(ShmTest, BlockGoesWithItsLastUserAlsoWhenThatUserIsKilled) {
  pid_t child = os2test::spawnChild("shm_create_and_wait", {"\\SHAREMEM\\Orphan", readyFile()});
  ASSERT_TRUE(os2test::waitFor([&] { return os2test::fileExists(readyFile()); }));
  PVOID p = nullptr;
  ASSERT_EQ(DosGetNamedSharedMem(&p, "\\SHAREMEM\\ORPHAN", PAG_READ | PAG_WRITE), NO_ERROR);
  EXPECT_EQ(static_cast<unsigned char*>(p)[4095], 0x42);
  ASSERT_EQ(DosFreeMem(p), NO_ERROR);  // the child still has it

  kill(child, SIGKILL);
  EXPECT_EQ(os2test::waitExit(child), 128 + SIGKILL);
  EXPECT_EQ(DosGetNamedSharedMem(&p, "\\SHAREMEM\\ORPHAN", PAG_READ | PAG_WRITE),
            ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(DosAllocSharedMem(&p, "\\SHAREMEM\\ORPHAN", 4096, PAG_COMMIT | PAG_READ | PAG_WRITE),
            NO_ERROR);
  EXPECT_EQ(static_cast<unsigned char*>(p)[4095], 0);  // a new block, not the old one
  EXPECT_EQ(DosFreeMem(p), NO_ERROR);
}

// Creates the block args[0] of args[1] bytes, writes into every other page
// and its last byte, and ends.
OS2TEST_CHILD(shm_fill_and_end) {
  PVOID p = nullptr;
  const ULONG size = static_cast<ULONG>(std::stoul(args[1]));
  if (DosAllocSharedMem(&p, args[0].c_str(), size, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR) return 2;
  auto* b = static_cast<unsigned char*>(p);
  for (ULONG at = 0; at < size; at += 8192) std::memset(b + at, 0x42, std::min<ULONG>(4096, size - at));
  b[size - 1] = 0x42;
  return 0;
}

// A block made again under the name of one whose users are gone reads as
// zeros, small (read back) or large (punched out), whole pages or not.
TEST_F(ShmTest, ABlockMadeOverADeadOneReadsAsZeros) {
  for (ULONG size : {10000u, 65536u, 300000u}) {
    const std::string name = "\\SHAREMEM\\Again" + std::to_string(size);
    EXPECT_EQ(os2test::waitExit(os2test::spawnChild("shm_fill_and_end", {name, std::to_string(size)})), 0);
    PVOID p = nullptr;
    ASSERT_EQ(DosAllocSharedMem(&p, name.c_str(), size, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR) << size;
    const auto* b = static_cast<const unsigned char*>(p);
    EXPECT_TRUE(std::all_of(b, b + size, [](unsigned char c) { return c == 0; })) << size;
    EXPECT_EQ(DosFreeMem(p), NO_ERROR);
  }
}

TEST_F(ShmTest, NamesAndCodes) {
  const ULONG rw = PAG_COMMIT | PAG_READ | PAG_WRITE;
  PVOID a = nullptr, b = nullptr;
  ASSERT_EQ(DosAllocSharedMem(&a, "\\SHAREMEM\\Name.1", 100, rw), NO_ERROR);
  EXPECT_EQ(DosAllocSharedMem(&b, "\\sharemem\\NAME.1", 100, rw), ERROR_ALREADY_EXISTS);
  ASSERT_EQ(DosGetNamedSharedMem(&b, "/SHAREMEM/name.1", PAG_READ | PAG_WRITE), NO_ERROR);
  EXPECT_EQ(a, b);
  EXPECT_EQ(DosGetNamedSharedMem(&b, "\\SHAREMEM\\Name.2", PAG_READ), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DosAllocSharedMem(&b, "\\SEM32\\Name.1", 100, rw), ERROR_INVALID_NAME);
  EXPECT_EQ(DosAllocSharedMem(&b, "\\SHAREMEM\\", 100, rw), ERROR_INVALID_NAME);
  EXPECT_EQ(DosAllocSharedMem(&b, "\\SHAREMEM\\x", 0, rw), ERROR_INVALID_PARAMETER);

  std::string longest = "\\SHAREMEM\\" + std::string(245, 'L');  // 255 characters
  ASSERT_EQ(DosAllocSharedMem(&b, longest.c_str(), 100, rw), NO_ERROR);
  EXPECT_EQ(DosFreeMem(b), NO_ERROR);
  EXPECT_EQ(DosAllocSharedMem(&b, (longest + "L").c_str(), 100, rw), ERROR_FILENAME_EXCED_RANGE);

  // Each allocation or open is freed once; the last free discards the block.
  EXPECT_EQ(DosFreeMem(a), NO_ERROR);
  static_cast<char*>(a)[0] = 1;  // still mapped: the open is still there
  EXPECT_EQ(DosFreeMem(a), NO_ERROR);
  EXPECT_EQ(DosGetNamedSharedMem(&b, "\\SHAREMEM\\Name.1", PAG_READ), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DosFreeMem(a), ERROR_INVALID_ADDRESS);
}

TEST_F(ShmTest, BlocksGetSeparateRanges) {
  const ULONG rw = PAG_COMMIT | PAG_READ | PAG_WRITE;
  PVOID a = nullptr, b = nullptr, c = nullptr;
  ASSERT_EQ(DosAllocSharedMem(&a, "\\SHAREMEM\\A", 70000, rw), NO_ERROR);
  ASSERT_EQ(DosAllocSharedMem(&b, "\\SHAREMEM\\B", 16000, rw), NO_ERROR);
  EXPECT_GE(Addr(b), Addr(a) + 70000);
  // A freed range is used again.
  ASSERT_EQ(DosFreeMem(a), NO_ERROR);
  ASSERT_EQ(DosAllocSharedMem(&c, "\\SHAREMEM\\C", 4096, rw), NO_ERROR);
  EXPECT_EQ(c, a);
  std::memset(b, 1, 16000);
  std::memset(c, 2, 4096);
  EXPECT_EQ(static_cast<char*>(b)[0], 1);
}

// Creates the block args[0] of 100000 bytes, writes its address (hex) to
// the file args[1] and waits to be killed.
OS2TEST_CHILD(shm_create_tell_wait) {
  PVOID p = nullptr;
  if (DosAllocSharedMem(&p, args[0].c_str(), 100000, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR) return 2;
  char text[32];
  std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(Addr(p)));
  os2test::writeFile(args[1], text);
  for (;;) pause();
}

// A new block keeps clear, with a free 64 KiB between, of the blocks this
// process holds and of a block only another process holds.
TEST_F(ShmTest, NewBlocksKeepClearOfBlocksHeldHereAndElsewhere) {
  constexpr uintptr_t kGap = 0x10000;
  struct Child {
    pid_t pid;
    ~Child() {
      kill(pid, SIGKILL);
      os2test::waitExit(pid);
    }
  } other{os2test::spawnChild("shm_create_tell_wait", {"\\SHAREMEM\\Elsewhere", readyFile()})};
  // The file is there before its text: wait for the address itself.
  ASSERT_TRUE(os2test::waitFor(
      [&] { return os2test::fileExists(readyFile()) && !os2test::readFile(readyFile()).empty(); }));
  const uintptr_t elsewhere = std::stoull(os2test::readFile(readyFile()), nullptr, 16);
  const ULONG rw = PAG_COMMIT | PAG_READ | PAG_WRITE;
  std::vector<std::pair<uintptr_t, uintptr_t>> taken = {{elsewhere, elsewhere + 100000}};
  for (const char* name : {"\\SHAREMEM\\Here1", "\\SHAREMEM\\Here2", "\\SHAREMEM\\Here3"}) {
    PVOID p = nullptr;
    ASSERT_EQ(DosAllocSharedMem(&p, name, 70000, rw), NO_ERROR) << name;
    const uintptr_t start = Addr(p), end = start + 70000;
    for (const auto& [s, e] : taken) EXPECT_TRUE(end + kGap <= s || start >= e + kGap) << name;
    taken.emplace_back(start, end);
  }
}

TEST_F(ShmTest, TiledMemoryHas1616Addresses) {
  PVOID p = nullptr;
  ASSERT_EQ(DosAllocMem(&p, 0x18000, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_TILE), NO_ERROR);
  ASSERT_LT(Addr(p), 0x20000000u);
  ULONG sel = DosFlatToSel(p);
  EXPECT_EQ(sel & 0xFFFF, Addr(p) & 0xFFFF);
  EXPECT_EQ((sel >> 16) & 7, 7u);
  EXPECT_EQ(DosSelToFlat(sel + 0x1234), static_cast<char*>(p) + 0x1234);
  // The next 64 KiB of the object is the next selector.
  ULONG sel2 = DosFlatToSel(static_cast<char*>(p) + 0x10000);
  EXPECT_EQ(sel2 >> 16, (sel >> 16) + 8);
  EXPECT_EQ(DosSelToFlat(sel2 + 0x10), static_cast<char*>(p) + 0x10010);
  static_cast<char*>(p)[0x17FFF] = 1;

  EXPECT_EQ(DosSelToFlat(0), nullptr);
  EXPECT_EQ(DosFlatToSel(nullptr), 0u);
  PVOID priv = nullptr;
  ASSERT_EQ(DosAllocMem(&priv, 100, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
  EXPECT_EQ(DosFlatToSel(priv), 0u);  // not in the tiled area

  EXPECT_EQ(DosFreeMem(p), NO_ERROR);
  EXPECT_EQ(DosFreeMem(p), ERROR_INVALID_ADDRESS);
  EXPECT_EQ(DosFreeMem(priv), NO_ERROR);
  EXPECT_EQ(DosAllocMem(&p, 0, PAG_COMMIT | PAG_READ), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosAllocMem(&p, 10, PAG_COMMIT), ERROR_INVALID_PARAMETER);
}
