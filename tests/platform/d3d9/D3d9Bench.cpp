// The Direct3D 9 stand-in against SDL2's own renderer (same GL driver) and
// the images layer's software path, offscreen at 1024 x 768:
// - 5,000 textured, blended 32 x 32 quads per frame with a present;
// - five full-screen alpha layers per frame with a present.
// Every frame ends when the GL driver finished it, on both GL sides.
// Counters: sdl_over_standin (goal: at least 2) and software_over_standin.

#include <d3d9kit/D3d9Kit.h>

#include <BestTime.h>
#include <SdlFrame.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int W = 1024, H = 768, quads = 5000, layers = 5;

// The field order must match the vertex format set in Scene: position with rhw, diffuse colour,
// one texture coordinate pair. That is 28 bytes, passed as the stride when drawing.
struct TLVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};

// Builds an ARGB pixel with alpha from 96 to 255, so each pixel needs blending or is just opaque.
// Both coordinates must be below 32: x * 8 reaches 248 at 31, but at 32 it would spill into the
// alpha byte.
std::uint32_t pattern(int x, int y) {
    return std::uint32_t(96 + (x * 5 + y * 3) % 160) << 24 | std::uint32_t(x * 8) << 16 | std::uint32_t(y * 8) << 8 |
           std::uint32_t((x ^ y) * 4);
}

// Everything one comparison needs, made once.
struct Scene {
    // Declared first and therefore destroyed last, after the destructor body has released the
    // device that draws into it.
    d3d9kit::GLWindow window{W, H};
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DTexture9* sprite = nullptr;
    IDirect3DTexture9* layer = nullptr;
    SDL_Window* sdl_window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* sdl_sprite = nullptr;
    SDL_Texture* sdl_layer = nullptr;
    Sexy::MemoryImage screen{W, H};
    Sexy::MemoryImage soft_sprite{32, 32};
    Sexy::MemoryImage soft_layer{W, H};
    std::vector<std::uint32_t> sprite_pixels, layer_pixels;

    Scene() {
        sprite_pixels.resize(32 * 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) sprite_pixels[y * 32 + x] = pattern(x, y);
        layer_pixels.resize(std::size_t(W) * H);
        // The mask repeats the 32 x 32 tile over the screen and keeps the coordinates in the range
        // that pattern() needs.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) layer_pixels[std::size_t(y) * W + x] = (0x60u << 24) | pattern(x & 31, y & 31);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        // The device has to exist before the textures, because texture() returns null without one.
        device = d3d9kit::make_device(d3d, window.hwnd(), W, H);
        sprite = texture(32, 32, sprite_pixels);
        layer = texture(W, H, layer_pixels);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // Source alpha over inverse source alpha, the same blend that SDL_BLENDMODE_BLEND does for
        // colour, so both sides do equal work.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);

        // Has to come before the renderer is created, as SDL reads the hint at that moment.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        sdl_window = SDL_CreateWindow("sdl", 0, 0, W, H, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        renderer = SDL_CreateRenderer(sdl_window, -1, SDL_RENDERER_ACCELERATED);
        sdl_sprite = sdl_texture(32, 32, sprite_pixels);
        sdl_layer = sdl_texture(W, H, layer_pixels);

        // The pixels are written straight into the image's memory, so BitsChanged has to follow to
        // tell the image about it.
        std::memcpy(soft_sprite.GetBits(), sprite_pixels.data(), sprite_pixels.size() * 4);
        soft_sprite.BitsChanged();
        std::memcpy(soft_layer.GetBits(), layer_pixels.data(), layer_pixels.size() * 4);
        soft_layer.BitsChanged();
    }

    // Textures go before the renderer and device that made them, and those before the window and
    // the Direct3D object. The tests for null cover a setup that stopped halfway.
    ~Scene() {
        if (sdl_sprite) SDL_DestroyTexture(sdl_sprite);
        if (sdl_layer) SDL_DestroyTexture(sdl_layer);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (sdl_window) SDL_DestroyWindow(sdl_window);
        if (sprite) sprite->Release();
        if (layer) layer->Release();
        if (device) device->Release();
        if (d3d) d3d->Release();
    }

    // The Direct3D object and the SDL window are not tested themselves, since device and renderer
    // are made from them.
    bool ok() const { return device && renderer && sprite && layer && sdl_sprite && sdl_layer; }

    IDirect3DTexture9* texture(UINT w, UINT h, const std::vector<std::uint32_t>& pixels) {
        IDirect3DTexture9* t = nullptr;
        if (!device || FAILED(device->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr)))
            return nullptr;
        D3DLOCKED_RECT locked;
        t->LockRect(0, &locked, nullptr, 0);
        // Copies row by row because the locked pitch may be larger than w * 4 bytes.
        for (UINT y = 0; y < h; ++y)
            std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, &pixels[y * w], w * 4);
        t->UnlockRect(0);
        return t;
    }

    // ARGB8888 packs a pixel just as A8R8G8B8 does, so one pixel vector serves both sides without
    // conversion.
    SDL_Texture* sdl_texture(int w, int h, const std::vector<std::uint32_t>& pixels) {
        if (!renderer) return nullptr;
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!t) return nullptr;
        SDL_UpdateTexture(t, nullptr, pixels.data(), w * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    }

    // Waits for the GL work of the context current after a present.
    static void finish() { glFinish(); }

    // Spreads the quads and keeps each wholly on screen, with x up to 991 and y up to 735. For i =
    // 30, 1110 % 992 and 1590 % 736 both give 118. All three sides use it, so they draw the same
    // picture positions.
    static void place(int i, int& x, int& y) {
        x = (i * 37) % (W - 32);
        y = (i * 53) % (H - 32);
    }

    // Direct3D 9 puts pixel centres at whole coordinates, so the shift by half a pixel maps texels
    // one to one onto pixels. A 32-wide quad at 0 runs from -0.5 to 31.5. The four corners form a
    // fan of two triangles.
    void standin_quad(IDirect3DTexture9* t, float x, float y, float w, float h) {
        const TLVertex v[4] = {{x - 0.5f, y - 0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                               {x + w - 0.5f, y - 0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                               {x + w - 0.5f, y + h - 0.5f, 0, 1, 0xFFFFFFFF, 1, 1},
                               {x - 0.5f, y + h - 0.5f, 0, 1, 0xFFFFFFFF, 0, 1}};
        device->SetTexture(0, t);
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TLVertex));
    }

    void standin_quads() {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040, 1, 0);
        device->BeginScene();
        for (int i = 0; i < quads; ++i) {
            int x, y;
            place(i, x, y);
            standin_quad(sprite, float(x), float(y), 32, 32);
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        // Without this wait the time would cover only the queuing of commands, not the drawing.
        finish();
    }

    void sdl_quads() { benchkit::sdl_frame(renderer, nullptr, 0, sdl_sprite, quads, 32, place); }

    // Clears to the same 0x203040 as the hardware side, then draws in the same order at the same
    // places.
    void software_quads() {
        Sexy::Graphics g(&screen);
        g.SetColor(Sexy::Color(0x20, 0x30, 0x40));
        g.FillRect(0, 0, W, H);
        for (int i = 0; i < quads; ++i) {
            int x, y;
            place(i, x, y);
            g.DrawImage(&soft_sprite, x, y);
        }
        // Keeps the compiler from treating the drawn pixels as unused.
        benchmark::DoNotOptimize(screen.GetBits()[0]);
    }

    void standin_layers() {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040, 1, 0);
        device->BeginScene();
        // Five quads cover 5 x 1024 x 768 = 3,932,160 pixels, so this frame is mostly blending,
        // whereas the sprite frame makes 5,000 separate draw calls.
        for (int i = 0; i < layers; ++i) standin_quad(layer, 0, 0, W, H);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        finish();
    }

    void sdl_layers() { benchkit::sdl_frame(renderer, sdl_layer, layers, nullptr, 0, 32, place); }

    void software_layers() {
        Sexy::Graphics g(&screen);
        g.SetColor(Sexy::Color(0x20, 0x30, 0x40));
        g.FillRect(0, 0, W, H);
        for (int i = 0; i < layers; ++i) g.DrawImage(&soft_layer, 0, 0);
        benchmark::DoNotOptimize(screen.GetBits()[0]);
    }
};

// Made on first use and shared by both benchmarks, so setup stays out of the timed loops. It is
// never deleted, so no graphics teardown runs at program exit.
Scene& scene() {
    static Scene* s = new Scene;
    return *s;
}

// Takes the three sides as pointers to Scene methods. The benchmark's own loop times only the
// first; the counters come from separate best-time runs so that all three are measured alike. Each
// counter is the other side's time over ours: 6 ms against 2 ms gives 3, and values above 1 mean
// the first side is faster.
template <class Ours, class Sdl, class Soft>
void compare(benchmark::State& state, Ours ours, Sdl sdl, Soft soft) {
    Scene& s = scene();
    // Without a working device or renderer the benchmark is skipped with a message, and no
    // counters are set.
    if (!s.ok()) {
        state.SkipWithError("no GL 3.3 context or SDL renderer");
        return;
    }
    for (auto _ : state) (s.*ours)();
    const double mine = benchkit::best_seconds([&] { (s.*ours)(); });
    state.counters["sdl_over_standin"] = benchkit::best_seconds([&] { (s.*sdl)(); }) / mine;
    state.counters["software_over_standin"] = benchkit::best_seconds([&] { (s.*soft)(); }) / mine;
}

void BM_Quads5000(benchmark::State& state) {
    compare(state, &Scene::standin_quads, &Scene::sdl_quads, &Scene::software_quads);
}
BENCHMARK(BM_Quads5000)->Unit(benchmark::kMillisecond);

void BM_FullScreenLayers5(benchmark::State& state) {
    compare(state, &Scene::standin_layers, &Scene::sdl_layers, &Scene::software_layers);
}
BENCHMARK(BM_FullScreenLayers5)->Unit(benchmark::kMillisecond);

} // namespace
