#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

using namespace Sexy;

namespace {

constexpr int kW = 1024, kH = 768;

std::unique_ptr<MemoryImage> picture(bool alpha) {
    auto img = std::make_unique<MemoryImage>(kW, kH);
    uint32_t* bits = img->GetBits();
    for (int i = 0; i < kW * kH; ++i) {
        uint32_t a = alpha ? uint32_t(i * 7) & 0xFF : 0xFF;
        bits[i] = (a << 24) | (uint32_t(i * 2654435761u) & 0xFFFFFF);
    }
    return img;
}

void BM_Memcpy(benchmark::State& state) {
    auto src = picture(false);
    MemoryImage dest(kW, kH);
    for (auto _ : state) {
        std::memcpy(dest.GetBits(), src->GetBits(), size_t(kW) * kH * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}
BENCHMARK(BM_Memcpy);

void blit(benchmark::State& state, bool alpha) {
    auto src = picture(alpha);
    MemoryImage dest(kW, kH);
    dest.Fill(0xFF336699);
    Graphics g(&dest);
    for (auto _ : state) {
        g.DrawImage(src.get(), 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}

void BM_BlitOpaque(benchmark::State& state) { blit(state, false); }
BENCHMARK(BM_BlitOpaque);

void BM_BlitAlpha(benchmark::State& state) { blit(state, true); }
BENCHMARK(BM_BlitAlpha);

void BM_TexturedQuad(benchmark::State& state) {
    auto src = picture(false);
    MemoryImage dest(kW, kH);
    Graphics g(&dest);
    const float r = kW - 0.5f, b = kH - 0.5f;
    TriVertex tl{-0.5f, -0.5f, 0, 1, 0, 0, 0, 0, 0}, tr{r, -0.5f, 0, 1, 1, 0, 1, 0, 0};
    TriVertex br{r, b, 0, 1, 1, 1, 1, 1, 0}, bl{-0.5f, b, 0, 1, 0, 1, 0, 1, 0};
    TriVertex tris[2][3] = {{tl, tr, br}, {tl, br, bl}};
    for (auto _ : state) {
        g.DrawTrianglesTex(src.get(), tris, 2);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}
BENCHMARK(BM_TexturedQuad);

} // namespace
