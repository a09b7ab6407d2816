// The fast blit of a 320 x 240 screen, side by side with a plain memcpy of the same rows,
// in 16 and 32 bits, with and without a colour key; a screen of 16 x 16 chips copied one
// chip at a time (the chip map's rows, too short for memmove); and a fill of the screen.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/surface/surface_copy.h"

namespace {

constexpr int kW = 320, kH = 240;

struct Screens {
  explicit Screens(int bpp) : bpp(bpp), pitch(kW * bpp), src(static_cast<size_t>(pitch) * kH), dst(src.size()) {
    // One pixel in four is the key value 0, as in a sprite sheet with holes.
    for (size_t i = 0; i < src.size(); ++i) src[i] = (i / bpp) % 4 == 0 ? 0 : static_cast<uint8_t>(i | 1);
  }
  int bpp;
  int32_t pitch;
  std::vector<uint8_t> src, dst;
};

void BM_Memcpy(benchmark::State& state) {
  Screens s(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y) {
      std::memcpy(s.dst.data() + y * s.pitch, s.src.data() + y * s.pitch, kW * s.bpp);
    }
    benchmark::DoNotOptimize(s.dst.data());
  }
  state.SetBytesProcessed(state.iterations() * kW * kH * s.bpp);
}

void BM_FastBlit(benchmark::State& state) {
  Screens s(static_cast<int>(state.range(0)));
  const uint32_t key = 0;
  const uint32_t* k = state.range(1) != 0 ? &key : nullptr;
  for (auto _ : state) {
    plat::surface::CopyPixels(s.dst.data(), s.pitch, s.src.data(), s.pitch, kW, kH, s.bpp, k);
    benchmark::DoNotOptimize(s.dst.data());
  }
  state.SetBytesProcessed(state.iterations() * kW * kH * s.bpp);
}

// The 300 chips of a 320 x 240 screen, each from its own place of a chip sheet.
void BM_ChipBlit(benchmark::State& state) {
  Screens s(static_cast<int>(state.range(0)));
  const uint32_t key = 0;
  const uint32_t* k = state.range(1) != 0 ? &key : nullptr;
  constexpr int kChip = 16;
  for (auto _ : state) {
    for (int cy = 0; cy < kH; cy += kChip)
      for (int cx = 0; cx < kW; cx += kChip) {
        const ptrdiff_t at = static_cast<ptrdiff_t>(cy) * s.pitch + cx * s.bpp;
        const ptrdiff_t from = static_cast<ptrdiff_t>(kH - kChip - cy) * s.pitch + (kW - kChip - cx) * s.bpp;
        plat::surface::CopyPixels(s.dst.data() + at, s.pitch, s.src.data() + from, s.pitch, kChip, kChip, s.bpp, k);
      }
    benchmark::DoNotOptimize(s.dst.data());
  }
  state.SetBytesProcessed(state.iterations() * kW * kH * s.bpp);
}

// A box one pixel narrower than the screen, so that its rows are not one block.
void BM_Fill(benchmark::State& state) {
  Screens s(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    plat::surface::FillPixels(s.dst.data() + s.bpp, s.pitch, kW - 1, kH, s.bpp, 0x12345678);
    benchmark::DoNotOptimize(s.dst.data());
  }
  state.SetBytesProcessed(state.iterations() * (kW - 1) * kH * s.bpp);
}

}  // namespace

BENCHMARK(BM_Memcpy)->Arg(2)->Arg(4);
BENCHMARK(BM_FastBlit)->Args({2, 0})->Args({2, 1})->Args({4, 0})->Args({4, 1});
BENCHMARK(BM_ChipBlit)->Args({2, 0})->Args({2, 1})->Args({4, 0})->Args({4, 1});
BENCHMARK(BM_Fill)->Arg(2)->Arg(4);
