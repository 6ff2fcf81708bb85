#pragma once
// What the Direct3D 9 stand-in offers beyond Direct3D 9 itself: the adapter
// description (default or scripted), injected faults, call counters, frame
// statistics, Direct3D's documented state defaults and format names, and a
// read-back of the back buffer for tests.
//
// Adapter script: a text file named by the environment variable
// BV_D3D9_ADAPTERS, read by every Direct3DCreate9. One directive a line,
// '#' starts a comment; "adapter" opens the next adapter, the other lines
// describe the one opened last:
//   description TEXT         driver TEXT          device_name TEXT
//   vendor_id N              device_id N          driver_version N
//   current W H RATE FORMAT  the adapter's display mode
//   mode FORMAT W H RATE     one display mode of a display format
//   devices HAL REF          device types offered (either or both)
//   hardware_tnl 0|1         pure_device 0|1
//   pow2 0|1   squareonly 0|1   nonpow2conditional 0|1
//   max_texture W H          aspect N             stages N      streams N
//   texture_formats F...     CheckDeviceFormat answers (plain textures)
//   render_target_formats F...
//   back_buffer_formats F... CheckDeviceType answers
//   depth_formats F...       multisample N...
// Numbers are decimal or 0x hexadecimal; formats are Direct3D names without
// "D3DFMT_" (X8R8G8B8). A script without "adapter" describes a machine
// without adapters. A damaged script is logged and the default used.

#include <d3d9.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace d3d9_standin {

// ---- Direct3D 9's documented defaults ----

// Every render state Direct3D 9 defines (103 values, 7 to 209, ascending).
extern const D3DRENDERSTATETYPE render_states[103];
// Every texture-stage state (18 values) and sampler state (13 values).
extern const D3DTEXTURESTAGESTATETYPE stage_states[18];
extern const D3DSAMPLERSTATETYPE sampler_states[13];

DWORD default_render_state(DWORD state);
DWORD default_stage_state(DWORD stage, DWORD type);
DWORD default_sampler_state(DWORD type);

// "A8R8G8B8" for D3DFMT_A8R8G8B8; null for values Direct3D 9 does not name.
const char* format_short_name(D3DFORMAT format);
// The format of a short name; D3DFMT_UNKNOWN when none has it.
D3DFORMAT format_from_short_name(std::string_view name);
// Bytes per pixel of the formats a texture can store; 0 for the others.
int stored_format_bytes(D3DFORMAT format);

// ---- Adapter description ----

struct AdapterMode {
    UINT width = 0, height = 0, refresh = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
};

struct AdapterDescription {
    std::string description = "Brisvale OpenGL 3.3 adapter";
    std::string driver = "d3d9_standin";
    std::string device_name = "\\\\.\\DISPLAY1";
    DWORD vendor_id = 0, device_id = 0;
    std::uint64_t driver_version = 0x0009000000000000ull;
    AdapterMode current{1024, 768, 60, D3DFMT_X8R8G8B8};
    std::vector<AdapterMode> modes;
    bool hal = true, ref = true;
    bool hardware_tnl = true, pure_device = true;
    bool pow2 = false, square_only = false, nonpow2_conditional = false;
    // 0: GL_MAX_TEXTURE_SIZE of the current context.
    DWORD max_texture_width = 0, max_texture_height = 0;
    DWORD aspect = 0;
    DWORD stages = 8, streams = 16;
    std::vector<D3DFORMAT> texture_formats{D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_R5G6B5};
    std::vector<D3DFORMAT> render_target_formats{D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
    std::vector<D3DFORMAT> back_buffer_formats{D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
    std::vector<D3DFORMAT> depth_formats;
    std::vector<int> multisample{0};
};

// The default: one adapter with HAL (hardware T&L, pure device) and REF;
// modes 640 x 480, 800 x 600, 1024 x 768 and the desktop's in X8R8G8B8 and
// R5G6B5; the desktop as the current mode.
std::vector<AdapterDescription> default_adapters();
// Parses a script; false with a message naming the line on damage.
bool parse_adapter_script(std::string_view text, std::vector<AdapterDescription>& out, std::string& error);
// The adapters the next Direct3DCreate9 uses: the script of BV_D3D9_ADAPTERS
// when set and sound, else the default.
std::vector<AdapterDescription> current_adapters();

// ---- Faults (process-wide, main thread) ----

struct Faults {
    // Direct3DCreate9 answers null.
    bool direct3d_unavailable = false;
    // Present answers DEVICELOST for this many frames, then the device waits
    // for a Reset (TestCooperativeLevel: DEVICELOST, then DEVICENOTRESET).
    int lost_frames = 0;
    // Reset answers DEVICELOST this many times.
    int reset_failures = 0;
    // The next CreateDevice fails (once).
    bool create_device_fails = false;
    // CreateTexture fails with OUTOFVIDEOMEMORY (once) when this many more
    // calls have succeeded; negative: never.
    int textures_before_failure = -1;
    // GetAdapterDisplayMode reports D3DFMT_UNKNOWN.
    bool display_mode_unknown = false;
};
Faults& faults();
void reset_faults();

// ---- Counters ----

enum class Method : int {
    AddRef, Release,
    GetAdapterCount, GetAdapterIdentifier, GetAdapterModeCount, EnumAdapterModes, GetAdapterDisplayMode,
    CheckDeviceType, CheckDeviceFormat, CheckDeviceMultiSampleType, CheckDepthStencilMatch,
    GetAdapterCaps, CreateDevice,
    TestCooperativeLevel, Reset, Present, GetDeviceCaps, BeginScene, EndScene, Clear, SetViewport,
    GetViewport, SetTransform, GetTransform, SetRenderState, GetRenderState, SetTextureStageState,
    GetTextureStageState, SetSamplerState, GetSamplerState, SetTexture, GetTexture, SetFVF, GetFVF,
    SetVertexShader, SetPixelShader, GetSoftwareVertexProcessing, SetSoftwareVertexProcessing,
    SetStreamSource, GetStreamSource, DrawPrimitive, DrawPrimitiveUP, SetScissorRect, GetScissorRect,
    SetPaletteEntries, GetPaletteEntries, SetCurrentTexturePalette, GetCurrentTexturePalette,
    SetRenderTarget, GetRenderTarget, SetDepthStencilSurface, GetDepthStencilSurface, GetBackBuffer,
    CreateTexture, CreateVertexBuffer, UpdateTexture, UpdateSurface, GetRenderTargetData, StretchRect,
    GetLevelCount, GetLevelDesc, GetSurfaceLevel, TextureLockRect, TextureUnlockRect, AddDirtyRect,
    GetDesc, SurfaceLockRect, SurfaceUnlockRect, Lock, Unlock, GetDevice, GetType,
    Count
};
const char* method_name(Method method);

// Calls made since the last reset, per method (any thread).
std::uint64_t call_count(Method method);
void reset_call_counts();
// While set, every call on the main thread appends its method name.
void set_call_log(std::vector<std::string>* log);

// Per frame: what the device drew between two presents.
struct FrameStats {
    int triangles = 0;
    int draw_calls = 0;
    int state_changes = 0;
    // Batches handed to GL.
    int batches = 0;
    // Pixels of the frame region put on the window straight, read back from
    // the back buffer, instead of copied through the window's GL buffer.
    int pixels_put = 0;
};
// The frame in progress and the last presented one.
FrameStats current_frame_stats(IDirect3DDevice9* device);
FrameStats last_frame_stats(IDirect3DDevice9* device);

// Draws that copy whole texels one to one sample nearest even when the
// sampler asks for linear filtering (the same pixels); tests compare with
// the filtered drawing by switching it off.
void set_nearest_for_whole_texels(bool on);

// A picture the device draws on the main thread: each pair of triangles
// (a quad) with its bounding rectangle on the target, the part of stage 0's
// texture it shows and that texture's size (0 x 0: untextured), and its blend
// (0 none, 1 alpha, 2 additive).
struct DrawnPicture {
    int x = 0, y = 0, width = 0, height = 0;
    int source_width = 0, source_height = 0;
    int texture_width = 0, texture_height = 0;
    int blend = 0;
};
// While set, every drawn picture is reported to it (empty: none).
void set_draw_observer(std::function<void(const DrawnPicture&)> observer);

// Until the next present, drawing into the back buffer (draws and clears)
// stays inside the region, and the present copies only the region to the
// window when the window's back buffer keeps its picture from one swap to
// the next (tried when the device is made) and was last copied whole: the
// caller redraws only what changed, everything else stays as presented.
// On an X window drawn through GLX that offers GLX_MESA_copy_sub_buffer only
// the region goes to the screen, instead of a swap of the whole window,
// unless the X server exposed the window since the last present.
// Where the window takes 32-bit 0x..RRGGBB pixels and SDL's X driver has
// Xlib loaded, the region is read back and put on the window straight,
// without a second draw into the window's GL buffer (that buffer gets the
// whole picture before its next swap); tests compare with the copy through
// GL by switching it off.
// Null: the whole back buffer.
void set_frame_region(IDirect3DDevice9* device, const RECT* region);
void set_region_pixels_to_window(bool on);

// The back buffer as 0xAARRGGBB rows, top row first; false without pixels.
bool debug_read_back_buffer(IDirect3DDevice9* device, std::vector<std::uint32_t>& pixels, int& width,
                            int& height);

// Default-pool objects of the device still alive (Reset fails while any is).
int live_default_pool_objects(IDirect3DDevice9* device);

} // namespace d3d9_standin
