// Private memory (DosAllocMem) and 16:16 addresses over the tiled area.
//
// The tiled area is 128 MiB at 0x10000000, below the named blocks and below
// 512 MiB. Its 64 KiB segments are mapped only when allocated: an OBJ_TILE
// object starts on a segment boundary at the lowest free segment, so each of
// its segments has the selector (index << 3) | 7 and
// flat = base + (selector >> 3) * 65536 + offset.
#include <sys/mman.h>

#include <atomic>
#include <cstdint>

#include "doscalls.h"
#include "namedobjects.h"

namespace {

constexpr uintptr_t kTileBase = 0x10000000;
constexpr uintptr_t kTileSize = 0x08000000;
constexpr uintptr_t kSegment = 0x10000;

// The lowest segment that may be free: objects freed below it are found
// again only after a full turn, which keeps allocation cheap.
std::atomic<uintptr_t> g_nextSegment{0};

void* MapTiled(size_t length, int prot) {
  const uintptr_t segments = kTileSize / kSegment;
  const uintptr_t needed = (length + kSegment - 1) / kSegment;
  uintptr_t start = g_nextSegment.load();
  for (uintptr_t tried = 0; tried < segments; ++tried) {
    uintptr_t seg = (start + tried) % segments;
    if (seg + needed > segments) continue;
    void* want = reinterpret_cast<void*>(kTileBase + seg * kSegment);
    void* p = ::mmap(want, length, prot, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (p == want) {
      g_nextSegment.store(seg + needed);
      return p;
    }
    if (p != MAP_FAILED) ::munmap(p, length);  // a kernel that took the address as a hint
  }
  return nullptr;
}

}  // namespace

OS2_API APIRET APIENTRY DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag) {
  if (!ppb || cb == 0) return ERROR_INVALID_PARAMETER;
  if ((flag & ~(fPERM | PAG_GUARD | PAG_COMMIT | OBJ_TILE)) != 0 || (flag & fPERM) == 0) {
    return ERROR_INVALID_PARAMETER;
  }
  // Committed at once: the host gives the pages on first touch anyway.
  int prot = PROT_READ;
  if (flag & PAG_WRITE) prot |= PROT_WRITE;
  if (flag & PAG_EXECUTE) prot |= PROT_EXEC;
  const size_t page = os2layer::named::PageSize();
  size_t length = (static_cast<size_t>(cb) + page - 1) / page * page;
  void* p = nullptr;
  if (flag & OBJ_TILE) {
    p = MapTiled(length, prot);
  } else {
    p = ::mmap(nullptr, length, prot, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) p = nullptr;
  }
  if (!p) return ERROR_NOT_ENOUGH_MEMORY;
  os2layer::named::TrackPrivateMem(p, length);
  *ppb = p;
  return NO_ERROR;
}

OS2_API PVOID APIENTRY DosSelToFlat(ULONG ul1616) {
  if (ul1616 == 0) return nullptr;
  uintptr_t selector = ul1616 >> 16;
  return reinterpret_cast<PVOID>(kTileBase + (selector >> 3) * kSegment + (ul1616 & 0xFFFF));
}

OS2_API ULONG APIENTRY DosFlatToSel(PVOID pFlat) {
  uintptr_t p = reinterpret_cast<uintptr_t>(pFlat);
  // Null stays null; an address outside the tiled area has no 16:16 form.
  if (p < kTileBase || p >= kTileBase + kTileSize) return 0;
  uintptr_t index = (p - kTileBase) / kSegment;
  return static_cast<ULONG>(((index << 3) | 7) << 16 | (p & 0xFFFF));
}
