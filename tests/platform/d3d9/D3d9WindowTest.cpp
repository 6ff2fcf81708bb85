// Presents of the Direct3D 9 stand-in into a window on an X server of its
// own, read back from the server: frames drawn in a region alone show what
// the whole frame shows; where GLX copies parts of the window only the
// region reaches the screen, until the window loses its pixels. Each case
// runs with the region's pixels put on the window straight and copied
// through the window's GL buffer, and with a 16-bit back buffer (whose
// pixels only GL can widen for the window).

#include <d3d9kit/D3d9Kit.h>

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ScratchFolder.h"

// Last: Xlib's macros would clash with the others.
#include "OwnXServer.h"
#include <epoxy/glx.h>

namespace {

constexpr int kWidth = 256, kHeight = 192;
bool put_pixels = true;
D3DFORMAT back_format = D3DFMT_X8R8G8B8;
// How far a channel on the screen may be from the back buffer's: 16-bit
// channels widened by GL round where the read-back truncates.
int slack() { return back_format == D3DFMT_R5G6B5 ? 1 : 0; }

bool near(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > slack()) return false;
    return true;
}

std::vector<std::uint32_t> window_pixels(SDL_Window* window) {
    return test_kit::x_window_pixels(window, kWidth, kHeight);
}

void spoil(SDL_Window* window, const RECT& r, bool told) {
    test_kit::spoil_x_window(window, int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top), told);
}

std::vector<std::uint32_t> back_buffer(IDirect3DDevice9* device) {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(d3d9_standin::debug_read_back_buffer(device, pixels, w, h));
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    for (auto& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

// The first pixel where the window differs from the picture, or "".
std::string differs(const std::vector<std::uint32_t>& window, const std::vector<std::uint32_t>& picture) {
    if (window.size() != picture.size()) return "no picture";
    for (std::size_t i = 0; i < window.size(); ++i)
        if (!near(window[i], picture[i])) {
            char text[96];
            std::snprintf(text, sizeof text, "(%zu, %zu): %06X, not %06X", i % kWidth, i / kWidth, window[i],
                          picture[i]);
            return text;
        }
    return "";
}

void clear(IDirect3DDevice9* device, const RECT& r, D3DCOLOR colour) {
    const D3DRECT d{r.left, r.top, r.right, r.bottom};
    ASSERT_EQ(device->Clear(1, &d, D3DCLEAR_TARGET, colour, 1.0f, 0), D3D_OK);
}

// Tiles of their own colours over the window.
void draw_tiles(IDirect3DDevice9* device, int shade) {
    for (int y = 0; y < kHeight; y += 16)
        for (int x = 0; x < kWidth; x += 16)
            clear(device, RECT{x, y, x + 16, y + 16},
                  D3DCOLOR(0xFF000000u | ((std::uint32_t(x * 251 + shade) & 0xFFu) << 16) |
                           ((std::uint32_t(y * 7 + shade) & 0xFFu) << 8) | (std::uint32_t(x ^ y ^ shade) & 0xFFu)));
}

void run_case() {
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) std::_Exit(test_kit::kCannotRunOnX);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    HWND__ record;
    record.sdl = SDL_CreateWindow("d3d9", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
    if (record.sdl) record.gl = SDL_GL_CreateContext(record.sdl);
    if (!record.gl) std::_Exit(test_kit::kCannotRunOnX);
    for (int i = 0; i < 20; ++i) {
        SDL_PumpEvents();
        SDL_Delay(10);
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(record.sdl, &info) && info.subsystem == SDL_SYSWM_X11);
    Display* display = info.info.x11.display;
    const bool parts = epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer");
    // This server's windows are 24-bit 0xRRGGBB and Xlib is loaded.
    const bool put = parts && put_pixels && back_format == D3DFMT_X8R8G8B8;
    d3d9_standin::set_region_pixels_to_window(put_pixels);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    IDirect3DDevice9* device = d3d9kit::make_device(d3d, &record, kWidth, kHeight, back_format);
    ASSERT_NE(device, nullptr);

    draw_tiles(device, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(differs(window_pixels(record.sdl), back_buffer(device)), "") << "the whole frame";

    // Regions near the top and the bottom (GL counts rows from the bottom),
    // on the right edge and reaching past it, and one of no pixels.
    const RECT regions[] = {{8, 4, 72, 30}, {100, 150, 180, 192}, {230, 60, 256, 100},
                            {200, 170, 300, 260}, {40, 40, 40, 60}};
    int shade = 1;
    for (const RECT& r : regions) {
        SCOPED_TRACE(testing::Message() << "region " << r.left << "," << r.top << " - " << r.right << ","
                                        << r.bottom);
        d3d9_standin::set_frame_region(device, &r);
        draw_tiles(device, shade * 40);
        clear(device, RECT{r.left + 3, r.top + 2, r.left + 9, r.top + 5}, 0xFFFFFFFFu);
        ++shade;
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        EXPECT_EQ(differs(window_pixels(record.sdl), back_buffer(device)), "");
        const long area = (std::min(r.right, LONG(kWidth)) - r.left) * (std::min(r.bottom, LONG(kHeight)) - r.top);
        EXPECT_EQ(d3d9_standin::last_frame_stats(device).pixels_put, put ? area : 0);
    }
    // A whole present of that picture shows what the regions left.
    const std::vector<std::uint32_t> after_regions = window_pixels(record.sdl);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(differs(window_pixels(record.sdl), after_regions), "");

    // Pixels spoiled outside the next region: the region alone reaches the
    // screen where GLX copies parts, the swap repairs them elsewhere.
    const RECT spot{150, 20, 170, 40}, region{10, 100, 60, 140};
    spoil(record.sdl, spot, false);
    d3d9_standin::set_frame_region(device, &region);
    draw_tiles(device, 7);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    std::vector<std::uint32_t> window = window_pixels(record.sdl), picture = back_buffer(device);
    ASSERT_EQ(window.size(), picture.size());
    const std::size_t in_spot = std::size_t(30) * kWidth + 160, in_region = std::size_t(120) * kWidth + 30;
    EXPECT_TRUE(near(window[in_spot], parts ? 0u : picture[in_spot])) << (parts ? "swapped" : "not swapped");
    EXPECT_TRUE(near(window[in_region], picture[in_region]));

    // Told that the window lost pixels, the next present repairs them all
    // (SDL hears of it when it reads the window's events), also where the
    // last region went to the screen without the window's GL buffer.
    spoil(record.sdl, RECT{0, 0, kWidth, 50}, true);
    const RECT other{120, 60, 200, 90};
    for (int frame = 0; frame < 20; ++frame) {
        SDL_PumpEvents();
        d3d9_standin::set_frame_region(device, &other);
        draw_tiles(device, 9 + frame);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        if (differs(window_pixels(record.sdl), back_buffer(device)).empty()) break;
        SDL_Delay(10);
    }
    EXPECT_EQ(differs(window_pixels(record.sdl), back_buffer(device)), "") << "repaired after the exposure";

    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(record.gl));
    SDL_DestroyWindow(record.sdl);
}

TEST(D3d9Window, FramesDrawnInARegionShowTheWholeFrameOnTheScreen) {
    const struct {
        bool put;
        D3DFORMAT format;
    } cases[] = {{true, D3DFMT_X8R8G8B8}, {false, D3DFMT_X8R8G8B8}, {true, D3DFMT_R5G6B5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.put ? "pixels put on the window" : "pixels copied through GL")
                                        << ", back buffer format " << c.format);
        put_pixels = c.put;
        back_format = c.format;
        test_kit::ScratchFolder scratch("d3d9_window");
        std::string why;
        const test_kit::OnX ran =
            test_kit::run_on_own_x_server(scratch.path(), kWidth + 64, kHeight + 64, {}, run_case, &why);
        if (ran == test_kit::OnX::no_server) GTEST_SKIP() << why;
        if (ran == test_kit::OnX::cannot_run) GTEST_SKIP() << "no GL 3.3 core window on this display";
    }
}

} // namespace
