// Software drawing on a 1,024 x 768 frame, each operation beside its SDL2
// peer on the same pixels. Counters: x_peer is the peer's time over ours
// (above 1: we are faster), x_memcpy is memcpy of the frame's bytes over ours;
// both from the best of several runs of each, taken in the same benchmark.
#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"
#include "sexy/PixelPath.h"

#include "BestTime.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <memory>

using namespace Sexy;

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kSmallW = 640, kSmallH = 480; // source of the stretched draws
constexpr size_t kFrameBytes = size_t(kW) * kH * 4;

std::unique_ptr<MemoryImage> picture(bool alpha, int w = kW, int h = kH) {
    auto img = std::make_unique<MemoryImage>(w, h);
    uint32_t* bits = img->GetBits();
    for (int i = 0; i < w * h; ++i) {
        uint32_t a = alpha ? uint32_t(i * 7) & 0xFF : 0xFF;
        bits[i] = (a << 24) | (uint32_t(i * 2654435761u) & 0xFFFFFF);
    }
    return img;
}

using benchkit::best_seconds;

double memcpy_seconds() {
    static const double s = [] {
        auto src = picture(false);
        MemoryImage dest(kW, kH);
        return best_seconds([&] { std::memcpy(dest.GetBits(), src->GetBits(), kFrameBytes); });
    }();
    return s;
}

SDL_Surface* surface_of(MemoryImage& img) {
    return SDL_CreateRGBSurfaceWithFormatFrom(img.GetBits(), img.mWidth, img.mHeight, 32, img.mWidth * 4,
                                              SDL_PIXELFORMAT_ARGB8888);
}

// Runs ours in the benchmark loop and sets the ratio counters.
void run(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& peer) {
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
    const double mine = best_seconds(ours);
    state.counters["x_memcpy"] = memcpy_seconds() / mine;
    if (peer)
        state.counters["x_peer"] = best_seconds(peer) / mine;
}

void BM_Memcpy(benchmark::State& state) {
    auto src = picture(false);
    MemoryImage dest(kW, kH);
    for (auto _ : state) {
        std::memcpy(dest.GetBits(), src->GetBits(), kFrameBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}
BENCHMARK(BM_Memcpy);

// A whole-picture blit in draw mode `mode`, against SDL_BlitSurface with
// `sdlMode`. A colour other than white colourises. With alphaMax the target
// keeps the larger alpha, as a render target drawn in software does; x_over
// is then the plain "over" blit's time over ours.
void blit(benchmark::State& state, bool alpha, int mode, SDL_BlendMode sdlMode, Color color = Color::White,
          bool alphaMax = false) {
    auto src = picture(alpha);
    MemoryImage dest(kW, kH);
    dest.Fill(0xFF336699);
    dest.mAlphaMax = alphaMax;
    Graphics g(&dest);
    g.SetDrawMode(mode);
    if (color != Color::White) {
        g.SetColorizeImages(true);
        g.SetColor(color);
    }
    MemoryImage peerDest(kW, kH);
    peerDest.Fill(0xFF336699);
    SDL_Surface* s = surface_of(*src);
    SDL_Surface* d = surface_of(peerDest);
    SDL_SetSurfaceBlendMode(s, sdlMode);
    run(state, [&] { g.DrawImage(src.get(), 0, 0); }, [&] { SDL_BlitSurface(s, nullptr, d, nullptr); });
    if (alphaMax) {
        MemoryImage plainDest(kW, kH);
        plainDest.Fill(0xFF336699);
        Graphics plain(&plainDest);
        const double mine = best_seconds([&] { g.DrawImage(src.get(), 0, 0); });
        state.counters["x_over"] = best_seconds([&] { plain.DrawImage(src.get(), 0, 0); }) / mine;
        // The per-pixel blender, as every such blit drew before it had row loops.
        const PixelPath path = GetPixelPath();
        SetPixelPath(PixelPath::Plain);
        state.counters["x_per_pixel"] = best_seconds([&] { g.DrawImage(src.get(), 0, 0); }) / mine;
        SetPixelPath(path);
    }
    SDL_FreeSurface(s);
    SDL_FreeSurface(d);
}

void BM_BlitOpaque(benchmark::State& state) { blit(state, false, DRAWMODE_NORMAL, SDL_BLENDMODE_NONE); }
BENCHMARK(BM_BlitOpaque);

void BM_BlitAlpha(benchmark::State& state) { blit(state, true, DRAWMODE_NORMAL, SDL_BLENDMODE_BLEND); }
BENCHMARK(BM_BlitAlpha);

void BM_BlitAlphaMax(benchmark::State& state) {
    blit(state, true, DRAWMODE_NORMAL, SDL_BLENDMODE_BLEND, Color::White, true);
}
BENCHMARK(BM_BlitAlphaMax);

void BM_BlitAdditive(benchmark::State& state) { blit(state, true, DRAWMODE_ADDITIVE, SDL_BLENDMODE_ADD); }
BENCHMARK(BM_BlitAdditive);

void BM_BlitColourised(benchmark::State& state) {
    blit(state, true, DRAWMODE_NORMAL, SDL_BLENDMODE_ADD, Color(200, 150, 100, 220));
}
BENCHMARK(BM_BlitColourised);

// An opaque fill of the whole frame, as the screen is cleared before each
// frame, against SDL_FillRect.
void BM_FillOpaque(benchmark::State& state) {
    MemoryImage dest(kW, kH);
    Graphics g(&dest);
    g.SetColor(Color(0, 0, 0));
    MemoryImage peerDest(kW, kH);
    SDL_Surface* d = surface_of(peerDest);
    run(state, [&] { g.FillRect(0, 0, kW, kH); }, [&] { SDL_FillRect(d, nullptr, 0xFF000000u); });
    SDL_FreeSurface(d);
}
BENCHMARK(BM_FillOpaque);

// A 640 x 480 picture drawn over the whole frame: smooth (the default) or
// fast (nearest pixel), against SDL_BlitScaled of the same sizes.
void stretch(benchmark::State& state, bool fast) {
    auto src = picture(false, kSmallW, kSmallH);
    MemoryImage dest(kW, kH);
    Graphics g(&dest);
    g.SetFastStretch(fast);
    MemoryImage peerDest(kW, kH);
    SDL_Surface* s = surface_of(*src);
    SDL_Surface* d = surface_of(peerDest);
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    SDL_Rect whole{0, 0, kW, kH};
    run(state, [&] { g.DrawImage(src.get(), Rect(0, 0, kW, kH), Rect(0, 0, kSmallW, kSmallH)); },
        [&] { SDL_BlitScaled(s, nullptr, d, &whole); });
    if (!fast) {
        const double mine = best_seconds([&] {
            g.DrawImage(src.get(), Rect(0, 0, kW, kH), Rect(0, 0, kSmallW, kSmallH));
        });
        state.counters["x_sdl_linear"] =
            best_seconds([&] { SDL_SoftStretchLinear(s, nullptr, d, &whole); }) / mine;
    }
    SDL_FreeSurface(s);
    SDL_FreeSurface(d);
}

void BM_StretchSmooth(benchmark::State& state) { stretch(state, false); }
BENCHMARK(BM_StretchSmooth);

void BM_StretchFast(benchmark::State& state) { stretch(state, true); }
BENCHMARK(BM_StretchFast);

// Two triangles covering the frame, texels landing on pixels one to one,
// or (shift) a third of a texel right and down of them, where every sample
// filters four texels.
void textured_quad(benchmark::State& state, bool bilinear, float shift = 0) {
    auto src = picture(false);
    MemoryImage dest(kW, kH);
    Graphics g(&dest);
    g.SetLinearBlend(bilinear);
    const float r = kW - 0.5f, b = kH - 0.5f, u = shift / kW, v = shift / kH;
    TriVertex tl{-0.5f, -0.5f, 0, 1, u, v, 0, 0, 0}, tr{r, -0.5f, 0, 1, 1 + u, v, 1, 0, 0};
    TriVertex br{r, b, 0, 1, 1 + u, 1 + v, 1, 1, 0}, bl{-0.5f, b, 0, 1, u, 1 + v, 0, 1, 0};
    TriVertex tris[2][3] = {{tl, tr, br}, {tl, br, bl}};
    run(state, [&] { g.DrawTrianglesTex(src.get(), tris, 2); }, nullptr);
}

void BM_TexturedQuad(benchmark::State& state) { textured_quad(state, false); }
BENCHMARK(BM_TexturedQuad);

void BM_TexturedQuadBilinear(benchmark::State& state) { textured_quad(state, true); }
BENCHMARK(BM_TexturedQuadBilinear);

void BM_TexturedQuadBilinearBetweenTexels(benchmark::State& state) { textured_quad(state, true, 1.0f / 3); }
BENCHMARK(BM_TexturedQuadBilinearBetweenTexels);

} // namespace
