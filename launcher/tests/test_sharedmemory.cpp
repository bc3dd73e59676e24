// Shared blocks with reserved area and heap, text blocks and the startup
// mutex, across real processes.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "KelUtility.h"
#include "Semaphores.h"
#include "SharedMemoryUnit.h"
#include "ViewerMessages.h"
#include "doscalls.h"
#include "os2test.h"

using rtl::ShortString;

namespace {

class SharedMemoryTest : public ::testing::Test {
 protected:
  os2test::TempRoot root;
  std::string path(const char* name) const { return root.dir() + "/" + name; }
};

// The words of the block and the length word of a text block, read and
// written as every process does.
uint32_t Word(const TSharedMemory& mem, size_t offset) {
  uint32_t v = 0xDEADBEEF;
  mem.Bytes().U32(offset, v);
  return v;
}
void SetWord(TSharedMemory& mem, size_t offset, uint32_t v) {
  os2bytes::ByteWriter(mem.FPointer, mem.FSize, offset).U32(v);
}
uint32_t LengthWord(const TSuballocatedSharedMemory& mem, const void* text) {
  return TextBlock::Find(mem.FAllocationArea, static_cast<const char*>(mem.FPointer) + mem.FSize, text).lengthWord;
}

std::string Hex(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
  return buf;
}
void* FromHex(const std::string& s) { return reinterpret_cast<void*>(std::stoull(s, nullptr, 16)); }

// The largest allocation the heap gives now (taken back at once).
ULONG LargestAllocation(void* heap) {
  ULONG lo = 0, hi = 0x10000;
  while (lo < hi) {
    ULONG mid = (lo + hi + 1) / 2;
    void* p = nullptr;
    if (DosSubAllocMem(heap, &p, mid) == NO_ERROR) {
      DosSubFreeMem(heap, p, mid);
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return lo;
}

bool MutexExists(const std::string& name) {
  HMTX h = 0;
  if (DosOpenMutexSem(("\\SEM32\\" + name).c_str(), &h) != NO_ERROR) return false;
  DosCloseMutexSem(h);
  return true;
}

}  // namespace

// Opens "LIST" (64000, reserve 4) and checks what its creator left: the
// address args[0], the reserved area untouched, the text block at args[1].
// Frees that block, allocates its own text "from the child" and writes its
// address to the file args[2].
OS2TEST_CHILD(shmem_open_list) {
  try {
    TSuballocatedSharedMemory mem("list", 64000, 4);
    if (mem.FFirst || mem.FPointer != FromHex(args[0])) return 2;
    if (Word(mem, 0) != 0x12345678 || Word(mem, 4) != 0x9ABCDEF0) return 3;
    char* text = static_cast<char*>(FromHex(args[1]));
    if (LengthWord(mem, text) != 6 || std::strcmp(text, "hello") != 0) return 4;
    if (mem.Free(text) != NO_ERROR) return 5;
    void* mine = nullptr;
    mem.Allocate(mine, 15);
    std::memcpy(mine, "from the child", 15);
    os2test::writeFile(args[2], Hex(mine));
    return 0;
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "%s\n", e.Message().c_str());
    return 9;
  }
}

// Allocates and frees text blocks in "STRESS" args[0] times, keeping up to
// four at once and checking that nobody wrote into them meanwhile.
OS2TEST_CHILD(shmem_stress) {
  try {
    TSuballocatedSharedMemory mem("STRESS", 16000, 256);
    std::mt19937 rng(static_cast<unsigned>(getpid()));
    struct Held {
      char* text;
      ULONG size;
      char fill;
    };
    std::vector<Held> held;
    const int rounds = std::stoi(args[0]);
    for (int i = 0; i < rounds; ++i) {
      if (held.size() < 4 && (held.empty() || rng() % 2)) {
        void* p = nullptr;
        ULONG size = 1 + rng() % 256;  // texts of 0 to 255 characters
        mem.Allocate(p, size);
        char fill = static_cast<char>('A' + rng() % 26);
        std::memset(p, fill, size);
        held.push_back({static_cast<char*>(p), size, fill});
      } else {
        size_t k = rng() % held.size();
        const Held& h = held[k];
        if (LengthWord(mem, h.text) != h.size) return 3;
        for (ULONG j = 0; j < h.size; ++j) {
          if (h.text[j] != h.fill) return 4;
        }
        if (mem.Free(h.text) != NO_ERROR) return 5;
        held.erase(held.begin() + static_cast<long>(k));
      }
    }
    for (const Held& h : held) {
      if (mem.Free(h.text) != NO_ERROR) return 5;
    }
    return 0;
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "%s\n", e.Message().c_str());
    return 9;
  }
}

// Takes the mutex named args[0], says so in the file args[1], waits to be killed.
OS2TEST_CHILD(shmem_hold_mutex) {
  TMutex mutex(args[0].c_str());
  mutex.Get();
  os2test::writeFile(args[1], "owned");
  for (;;) pause();
}

// Opens the shared text heap (under its startup mutex) and allocates a text.
OS2TEST_CHILD(shmem_open_text_heap) {
  try {
    TSuballocatedSharedMemory mem("PELLORA", 16000, 256);
    void* p = nullptr;
    mem.Allocate(p, 1);
    return 0;
  } catch (const rtl::Exception&) {
    return 9;
  }
}

// Opens and frees the block "CHURN" args[0] times, as launchers that come
// and go do; any raise fails the child.
OS2TEST_CHILD(shmem_churn) {
  try {
    for (int i = 0, n = std::stoi(args[0]); i < n; ++i) TSharedMemory mem("CHURN", 4096);
    return 0;
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "%s\n", e.Message().c_str());
    return 9;
  }
}

TEST_F(SharedMemoryTest, CreatedHereOpenedThereAtTheSameAddress) {
  TSuballocatedSharedMemory mem("LIST", 64000, 4);
  ASSERT_TRUE(mem.FFirst);
  // Reserve 4: a reserved area of 8 zero bytes, then the heap.
  EXPECT_EQ(Word(mem, 0), 0u);
  EXPECT_EQ(Word(mem, 4), 0u);
  EXPECT_EQ(mem.FAllocationArea, static_cast<char*>(mem.FPointer) + 8);
  // The heap of 64000 - 8 bytes ends exactly at the block's end.
  void* all = nullptr;
  ULONG largest = LargestAllocation(mem.FAllocationArea);
  ASSERT_EQ(DosSubAllocMem(mem.FAllocationArea, &all, largest), NO_ERROR);
  EXPECT_EQ(static_cast<char*>(all) + (largest + 7) / 8 * 8, static_cast<char*>(mem.FPointer) + 64000);
  ASSERT_EQ(DosSubFreeMem(mem.FAllocationArea, all, largest), NO_ERROR);

  SetWord(mem, 0, 0x12345678);
  SetWord(mem, 4, 0x9ABCDEF0);
  void* text = nullptr;
  mem.Allocate(text, 6);
  std::memcpy(text, "hello", 6);
  pid_t child = os2test::spawnChild("shmem_open_list", {Hex(mem.FPointer), Hex(text), path("out")});
  ASSERT_EQ(os2test::waitExit(child), 0);
  // The child's text block is ours to read and free; the child freed ours.
  char* theirs = static_cast<char*>(FromHex(os2test::readFile(path("out"))));
  EXPECT_STREQ(theirs, "from the child");
  EXPECT_EQ(LengthWord(mem, theirs), 15u);
  EXPECT_EQ(mem.Free(theirs), NO_ERROR);
  EXPECT_EQ(LargestAllocation(mem.FAllocationArea), largest);
}

TEST_F(SharedMemoryTest, TextBlockLengthWordAndAllocation) {
  TSuballocatedSharedMemory mem("TEXTS", 16000, 256);
  const ULONG whole = LargestAllocation(mem.FAllocationArea);
  struct Case {
    size_t textLength;
    ULONG lengthWord, allocation;
  } cases[] = {{255, 256, 260}, {0, 1, 5}};
  for (const Case& c : cases) {
    void* p = nullptr;
    mem.Allocate(p, static_cast<ULONG>(c.textLength + 1));
    char* block = static_cast<char*>(p) - 4;
    EXPECT_EQ(LengthWord(mem, p), c.lengthWord);
    // The allocation is exactly length word + 4 bytes: the next one follows
    // in the next 8-byte unit, and the size frees it whole.
    void* next = nullptr;
    mem.Allocate(next, 1);
    EXPECT_EQ(static_cast<char*>(next) - 4, block + (c.allocation + 7) / 8 * 8);
    EXPECT_EQ(mem.Free(next), NO_ERROR);
    EXPECT_EQ(DosSubFreeMem(mem.FAllocationArea, block, c.allocation), NO_ERROR);
    EXPECT_EQ(LargestAllocation(mem.FAllocationArea), whole) << c.textLength;
  }
  EXPECT_NE(mem.Free(static_cast<char*>(mem.FPointer) + 2), NO_ERROR);  // in the reserved area
}

TEST_F(SharedMemoryTest, SmallSizeIsRaisedTo256) {
  TSuballocatedSharedMemory mem("SMALL", 100, 0);
  EXPECT_EQ(mem.FSize, 256u);
  void* p = nullptr;
  mem.Allocate(p, 150);  // more than a heap of 100 bytes could hold
  std::memset(p, 'x', 150);
}

TEST_F(SharedMemoryTest, FullHeapRaisesThroughCheckSystemError) {
  TSuballocatedSharedMemory mem("FULL", 1024, 0);
  void* p = nullptr;
  int given = 0;
  try {
    for (;; ++given) mem.Allocate(p, 100);
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(),
              "Error suballocating memory: [310] " + SysErrorMessage(ERROR_DOSSUB_NOMEM).str());
  }
  EXPECT_GT(given, 5);
  EXPECT_THROW(mem.Allocate(p, 0xFFFFFFFF), rtl::Exception);
}

TEST_F(SharedMemoryTest, FailedCreateReleasesAndClosesTheStartupMutex) {
  // A block without a heap: opening it as a suballocated block fails.
  TSharedMemory raw("RAW", 4096);
  try {
    TSuballocatedSharedMemory mem("RAW", 4096, 8);
    ADD_FAILURE() << "no exception";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message().rfind("Error initialising suballocation: [313] ", 0), 0u) << e.Message();
  }
  // Released and closed: it was the only user, so the name is gone.
  EXPECT_FALSE(MutexExists("RAW"));

  struct Case {
    const char* name;
    ULONG size, reserve;
  } asserting[] = {{"EQUAL", 256, 256}, {"ROUNDS", 256, 250}, {"WRAPS", 4096, 0xFFFFFFFF}};
  for (const Case& c : asserting) {
    EXPECT_THROW(TSuballocatedSharedMemory(c.name, c.size, c.reserve), rtl::EAssertionFailed) << c.name;
    EXPECT_FALSE(MutexExists(c.name)) << c.name;
    void* p = nullptr;  // and the block's access was freed with it
    EXPECT_EQ(DosGetNamedSharedMem(&p, (std::string("\\SHAREMEM\\") + c.name).c_str(), PAG_READ),
              ERROR_FILE_NOT_FOUND)
        << c.name;
  }
  EXPECT_THROW(TSharedMemory("ZERO", 0), rtl::EAssertionFailed);
}

TEST_F(SharedMemoryTest, EightProcessesShareTheHeapAndLeaveItWhole) {
  TSuballocatedSharedMemory mem("STRESS", 16000, 256);
  const ULONG whole = LargestAllocation(mem.FAllocationArea);
  std::vector<pid_t> children;
  for (int i = 0; i < 8; ++i) children.push_back(os2test::spawnChild("shmem_stress", {"20000"}));
  for (pid_t c : children) EXPECT_EQ(os2test::waitExit(c, std::chrono::seconds(90)), 0);
  void* all = nullptr;
  EXPECT_EQ(DosSubAllocMem(mem.FAllocationArea, &all, whole), NO_ERROR);
}

TEST_F(SharedMemoryTest, StartupMutexOfAKilledProcessPassesOn) {
  TMutex startup("PELLORA");  // keeps the mutex alive across the owner's death
  pid_t owner = os2test::spawnChild("shmem_hold_mutex", {"PELLORA", path("owned")});
  ASSERT_TRUE(os2test::waitFor([&] { return os2test::fileExists(path("owned")); }));
  kill(owner, SIGKILL);
  EXPECT_EQ(os2test::waitExit(owner), 128 + SIGKILL);
  pid_t next = os2test::spawnChild("shmem_open_text_heap");
  EXPECT_EQ(os2test::waitExit(next, std::chrono::seconds(30)), 0);
}

// A block freed by its last other user between "already exists" and the open
// is created afresh instead of failing with "not found".
TEST_F(SharedMemoryTest, BlocksThatComeAndGoNeverFailToOpen) {
  std::vector<pid_t> children;
  for (int i = 0; i < 6; ++i) children.push_back(os2test::spawnChild("shmem_churn", {"3000"}));
  for (pid_t c : children) EXPECT_EQ(os2test::waitExit(c, std::chrono::seconds(90)), 0);
}
