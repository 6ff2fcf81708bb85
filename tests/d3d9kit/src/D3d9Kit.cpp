#include "d3d9kit/D3d9Kit.h"

#include "../../kit/ScratchFolder.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace d3d9kit {

GLWindow::GLWindow(int width, int height) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    record_.sdl = SDL_CreateWindow("d3d9", 0, 0, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    // SDL also makes the new context current on this thread, so GL calls can follow at once.
    if (record_.sdl) record_.gl = SDL_GL_CreateContext(record_.sdl);
}

GLWindow::~GLWindow() {
    if (record_.gl) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(record_.gl));
    if (record_.sdl) SDL_DestroyWindow(record_.sdl);
}

Scratch::Scratch(const std::string& name)
    : path_(std::filesystem::temp_directory_path() / ("bv_" + name + "_" + std::to_string(::getpid()))) {
    // Process ids get reused, so whatever an earlier run left under the same path is cleared
    // first.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

Scratch::~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

Scratch& Scratch::for_process(const std::string& name) {
    // Each call builds a new Scratch, so a second call with the same name empties the folder of
    // the first.
    auto* folder = new Scratch(name);
    test_kit::remove_at_exit(folder->path().string());
    return *folder;
}

AdapterScript::AdapterScript(const Scratch& scratch, const std::string& text) {
    const auto file = scratch.path() / "adapters.txt";
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the variable names the file.
    std::ofstream(file, std::ios::binary) << text;
    ::setenv("BV_D3D9_ADAPTERS", file.c_str(), 1);
}

AdapterScript::~AdapterScript() { ::unsetenv("BV_D3D9_ADAPTERS"); }

D3DPRESENT_PARAMETERS windowed_parameters(HWND window, UINT width, UINT height, D3DFORMAT format) {
    D3DPRESENT_PARAMETERS pp;
    std::memset(&pp, 0, sizeof pp);
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = format;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_FLIP;
    pp.hDeviceWindow = window;
    pp.Windowed = TRUE;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return pp;
}

IDirect3DDevice9* make_device(IDirect3D9* d3d, HWND window, UINT width, UINT height, D3DFORMAT format) {
    D3DPRESENT_PARAMETERS pp = windowed_parameters(window, width, height, format);
    IDirect3DDevice9* device = nullptr;
    if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device)))
        return nullptr;
    return device;
}

std::vector<std::uint32_t> read_texture(IDirect3DTexture9* texture, int bytes) {
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    // The values start at zero, so with 2 bytes per texel the upper half stays 0: on a
    // little-endian machine the bytes 34 12 give 0x1234.
    std::vector<std::uint32_t> out(std::size_t(desc.Width) * desc.Height);
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return {};
    // Rows are stepped by Pitch, which may be larger than Width * bytes.
    for (UINT y = 0; y < desc.Height; ++y)
        for (UINT x = 0; x < desc.Width; ++x)
            std::memcpy(&out[std::size_t(y) * desc.Width + x],
                        static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * bytes, std::size_t(bytes));
    texture->UnlockRect(0);
    return out;
}

std::vector<std::uint32_t> read_window(int width, int height) {
    std::vector<std::uint32_t> rows(std::size_t(width) * height), out(rows.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    // OpenGL returns the bottom row first: with a height of 64, output row 0 comes from row 63.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[std::size_t(y) * width + x] = rows[std::size_t(height - 1 - y) * width + x] | 0xFF000000u;
    return out;
}

} // namespace d3d9kit
