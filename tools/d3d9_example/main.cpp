// A 640 x 480 window with a checkered backdrop and a turning, half-
// transparent textured quad drawn through the Direct3D device layer.
// "-frames=<n>" quits after n frames (for headless runs); "-shot=<file>"
// then writes the last frame as a binary PPM.

#include "d3d/Device.h"
#include "d3d/DeviceMode.h"
#include "d3d/d3d.h"

#include <d3d9/standin.h>
#include <sexy/Window.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using namespace orvex::g::d3d;

// The field order must follow tl_fvf (position with rhw, then diffuse, then one texture coordinate
// pair), because quad passes the array raw with sizeof(TLVertex) as its stride.
struct TLVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};
constexpr DWORD tl_fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr int W = 640, H = 480;

// Writes the texels of level 0 as 32-bit values, which suits both formats main creates. The branch
// without checker is tied to a 128 x 128 texture by its constants.
void fill(Texture& texture, bool checker) {
    auto surface = texture.surface(0);
    orvex::g::Image::Lock lock(*surface, orvex::g::lock_write_all);
    surface->lock(lock, nullptr, orvex::g::lock_write_all);
    for (int y = 0; y < surface->height(); ++y) {
        // A row starts at a multiple of the pitch, not of the width, since a surface may pad its
        // rows.
        auto* row = reinterpret_cast<std::uint32_t*>(lock.bits + y * lock.pitch);
        for (int x = 0; x < surface->width(); ++x) {
            if (checker) {
                // Tiles are 32 texels wide: x = 40, y = 10 gives 1 + 0, which is odd and takes the
                // first colour.
                row[x] = ((x / 32 + y / 32) & 1) ? 0xFF303848u : 0xFF505868u;
            } else {
                const float dx = x - 63.5f, dy = y - 63.5f;
                const float d = std::sqrt(dx * dx + dy * dy) / 64.0f;
                // Alpha fades from the centre to the rim: d = 0.5 gives 255 * 0.75, cut to 191.
                // From d = 1 outwards it is 0, as a negative float must not be converted to
                // unsigned.
                const auto a = std::uint32_t(d < 1 ? 255 * (1 - d * d) : 0);
                // At 127, the last column and row, x * 2 is 254 and 255 - y * 2 is 1, so each
                // channel stays within its 8 bits.
                row[x] = a << 24 | std::uint32_t(x * 2) << 16 | std::uint32_t(255 - y * 2) << 8 | 0xC0u;
            }
        }
    }
}

// Half is the distance from the centre to a corner, not half a side: 400 gives sides of about 566
// pixels. At an angle of a quarter pi the sides lie parallel to the screen's.
void quad(Device& device, Texture& texture, float cx, float cy, float half, float angle, D3DCOLOR colour) {
    texture.bind(0);
    TLVertex v[4];
    for (int i = 0; i < 4; ++i) {
        const float a = angle + float(i) * 1.5707963f;
        // Direct3D 9 puts pixel centres on whole coordinates, hence the shift by 0.5. With rhw 1
        // the positions are already screen pixels.
        v[i] = {cx + half * std::cos(a) - 0.5f, cy + half * std::sin(a) - 0.5f, 0, 1, colour,
                i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f};
    }
    // The fan shares corner 0: its triangles are 0, 1, 2 and 0, 2, 3.
    device.draw_primitive_up(D3DPT_TRIANGLEFAN, 2, v, sizeof(TLVertex));
}

} // namespace

int main(int argc, char** argv) {
    // The frame counter starts at 0 and counts up, so -1 means run until the window is closed.
    int frames = -1;
    std::string shot;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-frames=", 8) == 0) frames = std::atoi(argv[i] + 8);
        if (std::strncmp(argv[i], "-shot=", 6) == 0) shot = argv[i] + 6;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    // SDL reads these attributes when it makes the window and the context, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    HWND__ window;
    window.sdl = SDL_CreateWindow("Direct3D 9 stand-in", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, W, H,
                                  SDL_WINDOW_OPENGL);
    window.gl = window.sdl ? SDL_GL_CreateContext(window.sdl) : nullptr;
    if (!window.gl) {
        std::fprintf(stderr, "no OpenGL 3.3 context: %s\n", SDL_GetError());
        return 1;
    }
    int status = 0;
    try {
        init();
        DeviceModeRequest request;
        request.window = &window;
        request.width = W;
        request.height = H;
        request.pixel_format_class = 3;
        request.full_screen = 0;
        request.depth_kind = 0;
        DeviceMode mode;
        mode.create(request);
        Device device;
        device.create(mode);
        Texture backdrop(&device), sprite(&device);
        backdrop.create(256, 256, D3DFMT_X8R8G8B8, 1, D3DPOOL_MANAGED, 0, 0, nullptr);
        sprite.create(128, 128, D3DFMT_A8R8G8B8, 1, D3DPOOL_MANAGED, 0, 1, nullptr);
        fill(backdrop, true);
        fill(sprite, false);
        backdrop.mark_dirty();
        sprite.mark_dirty();
        device.set_fvf(tl_fvf);
        device.set_render_state(D3DRS_CULLMODE, D3DCULL_NONE);
        device.set_render_state(D3DRS_LIGHTING, FALSE);
        // Modulating multiplies the texel's alpha by the vertex's, which lets the sprite's 0xC0
        // diffuse alpha thin the whole quad.
        device.set_texture_stage_state(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device.set_sampler_state(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device.set_sampler_state(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        bool running = true;
        for (int frame = 0; running && frame != frames; ++frame) {
            SDL_Event e;
            while (SDL_PollEvent(&e))
                if (e.type == SDL_QUIT) running = false;
            device.clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0, 1.0f);
            device.begin_scene();
            // The backdrop goes first and unblended; the sprite then blends over it, so the order
            // of the two draws matters.
            device.set_render_state(D3DRS_ALPHABLENDENABLE, FALSE);
            quad(device, backdrop, W / 2.0f, H / 2.0f, 400, 0.7853982f, 0xFFFFFFFF);
            device.set_render_state(D3DRS_ALPHABLENDENABLE, TRUE);
            device.set_render_state(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device.set_render_state(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            quad(device, sprite, W / 2.0f, H / 2.0f, 180, float(frame) * 0.02f, 0xC0FFFFFF);
            device.end_scene();
            // The frame is read before present, after which the back buffer need not hold it any
            // more.
            if (!shot.empty() && frame + 1 == frames) {
                std::vector<std::uint32_t> px;
                int w = 0, h = 0;
                if (d3d9_standin::debug_read_back_buffer(device.device_p(), px, w, h)) {
                    std::ofstream out(shot, std::ios::binary);
                    out << "P6\n" << w << " " << h << "\n255\n";
                    for (std::uint32_t p : px) out << char(p >> 16) << char(p >> 8) << char(p);
                }
            }
            device.present(nullptr, nullptr, nullptr);
            // Only endless runs pause; counted runs go as fast as they can.
            if (frames < 0) SDL_Delay(15);
        }
        device.free();
        // This is the exit of the d3d namespace, without a status argument, not the C library's.
        exit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    SDL_GL_DeleteContext(window.gl);
    SDL_DestroyWindow(window.sdl);
    SDL_Quit();
    return status;
}
