#pragma once
// Test kit of the Direct3D 9 stand-in.

#include <d3d9.h>
#include <d3d9/standin.h>

#include <sexy/Window.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace d3d9kit {

// A hidden offscreen SDL window with an OpenGL 3.3 core context, as the
// application base makes them.
class GLWindow {
public:
    explicit GLWindow(int width = 64, int height = 64);
    ~GLWindow();
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;
    HWND hwnd() { return &record_; }
    bool ok() const { return record_.gl != nullptr; }

private:
    HWND__ record_;
};

// A folder of this process under the temporary folder, removed at the end.
class Scratch {
public:
    explicit Scratch(const std::string& name);
    ~Scratch();
    const std::filesystem::path& path() const { return path_; }

    // A folder the process keeps to its end (its logs may be written while
    // statics are torn down): never destroyed, removed when the process exits.
    static Scratch& for_process(const std::string& name);

private:
    std::filesystem::path path_;
};

// Writes an adapter script and points BV_D3D9_ADAPTERS at it until destroyed.
class AdapterScript {
public:
    AdapterScript(const Scratch& scratch, const std::string& text);
    ~AdapterScript();
};

// Present parameters of a windowed device of the window's size.
D3DPRESENT_PARAMETERS windowed_parameters(HWND window, UINT width, UINT height,
                                          D3DFORMAT format = D3DFMT_X8R8G8B8);

// A device on the default adapter for the window; null on failure.
IDirect3DDevice9* make_device(IDirect3D9* d3d, HWND window, UINT width, UINT height,
                              D3DFORMAT format = D3DFMT_X8R8G8B8);

// Level 0 of a lockable texture, one value per texel (bytes 2 or 4).
std::vector<std::uint32_t> read_texture(IDirect3DTexture9* texture, int bytes = 4);

// What the current context's window shows after its last swap, rows from
// the top, as 0xAARRGGBB with the alpha set.
std::vector<std::uint32_t> read_window(int width, int height);

} // namespace d3d9kit
