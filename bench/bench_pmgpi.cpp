// A 1024 x 768 surface: GpiBitBlt with ROP_SRCCOPY against memcpy of the
// same bytes, GpiBox DRO_FILL against a plain loop filling the same pels.
// Goals: each at most 1.5 times its baseline.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "gpilayer.h"
#include "pmgpi.h"

namespace {

constexpr LONG kCx = 1024, kCy = 768;

struct Screen {
  std::vector<ULONG> pels = std::vector<ULONG>(static_cast<size_t>(kCx) * kCy, 0x336699);
  GPISURFACE surface{pels.data(), kCx, kCy, kCx};
  HPS hps;
  Screen() {
    RECTL all{0, 0, kCx, kCy};
    hps = GpiLayerCreateSurfacePS(&surface, POINTL{0, 0}, &all, 1);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  }
  ~Screen() { GpiLayerDestroySurfacePS(hps); }
};

void BM_BitBltCopy(benchmark::State& state) {
  Screen src, dst;
  POINTL pts[] = {{0, 0}, {kCx, kCy}, {0, 0}};
  for (auto _ : state) {
    GpiBitBlt(dst.hps, src.hps, 3, pts, ROP_SRCCOPY, BBO_IGNORE);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kCx * kCy * 4);
}
BENCHMARK(BM_BitBltCopy);

void BM_MemcpySameBytes(benchmark::State& state) {
  Screen src, dst;
  for (auto _ : state) {
    std::memcpy(dst.pels.data(), src.pels.data(), dst.pels.size() * sizeof(ULONG));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kCx * kCy * 4);
}
BENCHMARK(BM_MemcpySameBytes);

void BM_FilledBox(benchmark::State& state) {
  Screen s;
  POINTL a{0, 0}, b{kCx - 1, kCy - 1};
  LONG color = 0;
  for (auto _ : state) {
    GpiSetColor(s.hps, color++ & 0xFFFFFF);
    GpiMove(s.hps, &a);
    GpiBox(s.hps, DRO_FILL, &b, 0, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kCx * kCy * 4);
}
BENCHMARK(BM_FilledBox);

void BM_PlainFillLoop(benchmark::State& state) {
  Screen s;
  ULONG color = 0;
  for (auto _ : state) {
    ULONG c = color++ & 0xFFFFFF;
    ULONG* p = s.pels.data();
    for (size_t i = 0, n = s.pels.size(); i < n; ++i) p[i] = c;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kCx * kCy * 4);
}
BENCHMARK(BM_PlainFillLoop);

}  // namespace
