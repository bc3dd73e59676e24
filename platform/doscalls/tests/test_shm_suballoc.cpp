// Suballocation: set-up and attach, 8-byte units, full heaps, merging of
// freed blocks, bad frees, and control data damaged by someone else.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "doscalls.h"
#include "os2test.h"

namespace {

constexpr ULONG kHeap = 0x10000;

class SubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The heap fills its memory object to the last byte, so a read past the
    // heap would fault.
    ASSERT_EQ(DosAllocMem(&mem, kHeap, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    ASSERT_EQ(DosSubSetMem(mem, DOSSUB_INIT | DOSSUB_SERIALIZE, kHeap), NO_ERROR);
    whole = Largest();
  }
  void TearDown() override { DosFreeMem(mem); }

  PVOID Alloc(ULONG cb) {
    PVOID p = nullptr;
    EXPECT_EQ(DosSubAllocMem(mem, &p, cb), NO_ERROR);
    return p;
  }
  // The largest block the heap gives now (and takes back).
  ULONG Largest() {
    ULONG lo = 0, hi = kHeap;
    while (lo < hi) {
      ULONG mid = (lo + hi + 1) / 2;
      PVOID p = nullptr;
      if (DosSubAllocMem(mem, &p, mid) == NO_ERROR) {
        EXPECT_EQ(DosSubFreeMem(mem, p, mid), NO_ERROR);
        lo = mid;
      } else {
        hi = mid - 1;
      }
    }
    return lo;
  }
  std::vector<char> Snapshot() const {
    return std::vector<char>(static_cast<char*>(mem), static_cast<char*>(mem) + kHeap);
  }

  os2test::TempRoot root;
  PVOID mem = nullptr;
  ULONG whole = 0;
};

}  // namespace

TEST_F(SubTest, SetUpAndAttach) {
  EXPECT_GT(whole, kHeap - 128);
  EXPECT_EQ(whole % 8, 0u);
  EXPECT_EQ(DosSubSetMem(mem, DOSSUB_SERIALIZE, kHeap), NO_ERROR);  // attach
  EXPECT_EQ(DosSubSetMem(mem, DOSSUB_SERIALIZE, kHeap / 2), ERROR_DOSSUB_BADSIZE);
  EXPECT_EQ(DosSubSetMem(mem, DOSSUB_INIT, kHeap * 2), ERROR_DOSSUB_BADSIZE);
  EXPECT_EQ(DosSubSetMem(mem, 0x100, kHeap), ERROR_DOSSUB_BADFLAG);

  PVOID other = nullptr;
  ASSERT_EQ(DosAllocMem(&other, 4096, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
  EXPECT_EQ(DosSubSetMem(other, DOSSUB_SERIALIZE, 4096), ERROR_DOSSUB_BADFLAG);  // no heap there
  PVOID p = nullptr;
  EXPECT_EQ(DosSubAllocMem(other, &p, 8), ERROR_INVALID_PARAMETER);
  DosFreeMem(other);
}

TEST_F(SubTest, EightByteUnitsAndMergingInEveryFreeOrder) {
  std::array<int, 3> order = {0, 1, 2};
  do {
    std::array<ULONG, 3> sizes = {1, 9, 8};
    std::array<PVOID, 3> blocks{};
    for (int i = 0; i < 3; ++i) blocks[i] = Alloc(sizes[i]);
    EXPECT_EQ(static_cast<char*>(blocks[1]), static_cast<char*>(blocks[0]) + 8);
    EXPECT_EQ(static_cast<char*>(blocks[2]), static_cast<char*>(blocks[1]) + 16);
    for (int i : order) EXPECT_EQ(DosSubFreeMem(mem, blocks[i], sizes[i]), NO_ERROR);
    EXPECT_EQ(Largest(), whole) << order[0] << order[1] << order[2];
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(SubTest, FullHeapSaysNoMemoryAndStaysWhole) {
  PVOID p = nullptr;
  EXPECT_EQ(DosSubAllocMem(mem, &p, whole + 1), ERROR_DOSSUB_NOMEM);
  EXPECT_EQ(DosSubAllocMem(mem, &p, 0xFFFFFFFF), ERROR_DOSSUB_NOMEM);
  std::vector<PVOID> blocks;
  while (DosSubAllocMem(mem, &p, 260) == NO_ERROR) {
    std::memset(p, 0xEE, 260);
    blocks.push_back(p);
  }
  EXPECT_EQ(blocks.size(), whole / 264);
  EXPECT_EQ(DosSubAllocMem(mem, &p, 260), ERROR_DOSSUB_NOMEM);
  // Free every other block first, so that the rest merges from both sides.
  for (size_t i = 0; i < blocks.size(); i += 2) EXPECT_EQ(DosSubFreeMem(mem, blocks[i], 260), NO_ERROR);
  for (size_t i = 1; i < blocks.size(); i += 2) EXPECT_EQ(DosSubFreeMem(mem, blocks[i], 260), NO_ERROR);
  EXPECT_EQ(Largest(), whole);
}

TEST_F(SubTest, BadFreesChangeNothing) {
  char* a = static_cast<char*>(Alloc(16));
  char* b = static_cast<char*>(Alloc(16));
  char* c = static_cast<char*>(Alloc(16));
  ASSERT_EQ(DosSubFreeMem(mem, b, 16), NO_ERROR);
  char* base = static_cast<char*>(mem);
  struct Case {
    const char* what;
    char* p;
    ULONG cb;
    APIRET rc;
  } cases[] = {
      {"below the heap", base - 8, 8, ERROR_DOSSUB_OVERLAP},
      {"the heap's control data", base, 8, ERROR_DOSSUB_OVERLAP},
      {"past the heap", base + kHeap, 8, ERROR_DOSSUB_OVERLAP},
      {"not on an 8-byte unit", a + 4, 8, ERROR_DOSSUB_OVERLAP},
      {"a free block again", b, 16, ERROR_DOSSUB_OVERLAP},
      {"reaching into a free block", a, 24, ERROR_DOSSUB_OVERLAP},
      {"starting inside a free block", b + 8, 8, ERROR_DOSSUB_OVERLAP},
      {"into the free rest", c, 64, ERROR_DOSSUB_OVERLAP},
      {"past the end", c, kHeap, ERROR_DOSSUB_BADSIZE},
      {"size 0", a, 0, ERROR_DOSSUB_BADSIZE},
  };
  for (const Case& k : cases) {
    auto before = Snapshot();
    EXPECT_EQ(DosSubFreeMem(mem, k.p, k.cb), k.rc) << k.what;
    EXPECT_TRUE(before == Snapshot()) << k.what;
  }
  EXPECT_EQ(DosSubFreeMem(mem, a, 16), NO_ERROR);
  EXPECT_EQ(DosSubFreeMem(mem, c, 16), NO_ERROR);
  EXPECT_EQ(Largest(), whole);
}

TEST_F(SubTest, DamagedControlDataIsRefusedWithoutHangOrStrayRead) {
  // Two free blocks and the free rest: a | b(free) | c | d(free) | e | rest.
  std::array<char*, 5> blk{};
  for (auto& p : blk) p = static_cast<char*>(Alloc(32));
  ASSERT_EQ(DosSubFreeMem(mem, blk[1], 32), NO_ERROR);
  ASSERT_EQ(DosSubFreeMem(mem, blk[3], 32), NO_ERROR);
  const uint32_t offB = static_cast<uint32_t>(blk[1] - static_cast<char*>(mem));
  // A free block starts with its size and the offset of the next free block.
  struct Damage {
    const char* what;
    uint32_t size, next;
  } damages[] = {
      {"a loop back to itself", 32, offB},
      {"a link backwards", 32, 8},
      {"a link outside the heap", 32, 0xFFFFFFF0},
      {"a link past the end", 32, kHeap},
      {"a size past the end", 0xFFFFFFF8, 0},
      {"a size of 0", 0, 0},
      {"an odd size", 12, 0},
  };
  for (const Damage& d : damages) {
    auto good = Snapshot();
    std::memcpy(blk[1], &d.size, 4);
    std::memcpy(blk[1] + 4, &d.next, 4);
    auto before = Snapshot();
    PVOID p = nullptr;
    // Does not fit in b: the walk must go past the damaged block.
    EXPECT_EQ(DosSubAllocMem(mem, &p, 40), ERROR_INVALID_DATA) << d.what;
    EXPECT_EQ(DosSubFreeMem(mem, blk[4], 32), ERROR_INVALID_DATA) << d.what;
    EXPECT_TRUE(before == Snapshot()) << d.what;
    std::memcpy(mem, good.data(), kHeap);
  }
  EXPECT_EQ(DosSubFreeMem(mem, blk[4], 32), NO_ERROR);

  // Random damage anywhere past the heap's header (whose mutex no lock
  // survives): every call returns, whatever it answers.
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    for (int i = 0; i < 8; ++i) {
      uint32_t at = 64 + rng() % ((kHeap - 64) / 4) * 4;
      uint32_t value = rng() % 4 == 0 ? rng() : rng() % (kHeap + 64);
      std::memcpy(static_cast<char*>(mem) + at, &value, 4);
    }
    PVOID p = nullptr;
    if (DosSubAllocMem(mem, &p, 8 + rng() % 512) == NO_ERROR) {
      EXPECT_GE(static_cast<char*>(p), static_cast<char*>(mem));
      EXPECT_LT(static_cast<char*>(p), static_cast<char*>(mem) + kHeap);
    }
    DosSubFreeMem(mem, static_cast<char*>(mem) + rng() % kHeap / 8 * 8, 8 + rng() % 64);
  }
}

TEST_F(SubTest, GrowAddsTheNewRangeAndMergesIt) {
  ASSERT_EQ(DosSubSetMem(mem, DOSSUB_INIT | DOSSUB_SERIALIZE, kHeap / 2), NO_ERROR);
  PVOID kept = Alloc(kHeap / 2 - 200);
  EXPECT_EQ(DosSubSetMem(mem, DOSSUB_GROW, kHeap / 4), ERROR_DOSSUB_SHRINK);
  ASSERT_EQ(DosSubSetMem(mem, DOSSUB_GROW | DOSSUB_SERIALIZE, kHeap), NO_ERROR);
  // The free end of the old heap and the new range are one free block.
  ULONG tail = Largest();
  EXPECT_GT(tail, kHeap / 2);
  EXPECT_EQ(DosSubFreeMem(mem, kept, kHeap / 2 - 200), NO_ERROR);
  EXPECT_EQ(Largest(), whole);
}
