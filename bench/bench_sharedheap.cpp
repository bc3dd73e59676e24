// Allocating and freeing text blocks in the shared text heap (16000 bytes,
// 256 reserved), as the launcher and the help bridge post them and the
// viewer frees them. Every call takes the heap's process-shared mutex and
// walks the checked free list, so the cost grows with the number of free
// ranges before the first one that fits.
#include <benchmark/benchmark.h>

#include <vector>

#include "SharedMemoryUnit.h"
#include "ViewerMessages.h"
#include "os2test.h"

namespace {

// One running system and one shared text heap for the whole run; the heap
// goes before its running system, and the running system's folder with it.
struct Run {
  os2test::TempRoot root;
  TSuballocatedSharedMemory heap{SHARED_TEXT_HEAP_NAME, SHARED_TEXT_HEAP_SIZE, SHARED_TEXT_HEAP_RESERVE};
};

TSuballocatedSharedMemory& TextHeap() {
  static Run run;
  return run.heap;
}

// Text length + 1, as posted: an empty text and the longest one.
void BM_AllocateFree(benchmark::State& state) {
  TSuballocatedSharedMemory& heap = TextHeap();
  const ULONG size = static_cast<ULONG>(state.range(0));
  for (auto _ : state) {
    void* p = nullptr;
    heap.Allocate(p, size);
    benchmark::DoNotOptimize(p);
    heap.Free(p);
  }
}
BENCHMARK(BM_AllocateFree)->Arg(1)->Arg(256);

// A heap holding range(0) small blocks with every other one freed: the
// walk passes that many free ranges too small for a 256-character text.
void BM_AllocateFreeFragmented(benchmark::State& state) {
  TSuballocatedSharedMemory& heap = TextHeap();
  std::vector<void*> blocks(static_cast<size_t>(state.range(0)));
  for (void*& p : blocks) heap.Allocate(p, 8);
  for (size_t i = 0; i < blocks.size(); i += 2) heap.Free(blocks[i]);
  for (auto _ : state) {
    void* p = nullptr;
    heap.Allocate(p, 256);
    benchmark::DoNotOptimize(p);
    heap.Free(p);
  }
  for (size_t i = 1; i < blocks.size(); i += 2) heap.Free(blocks[i]);
  state.counters["free_ranges"] = static_cast<double>(blocks.size() / 2);
}
BENCHMARK(BM_AllocateFreeFragmented)->Arg(16)->Arg(128)->Arg(512);

// Several threads posting at once: they queue on the heap's mutex.
void BM_AllocateFreeContended(benchmark::State& state) {
  TSuballocatedSharedMemory& heap = TextHeap();
  for (auto _ : state) {
    void* p = nullptr;
    heap.Allocate(p, 64);
    benchmark::DoNotOptimize(p);
    heap.Free(p);
  }
}
BENCHMARK(BM_AllocateFreeContended)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
