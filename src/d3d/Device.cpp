/*
 * Wraps a Direct3D 9 device and keeps copies of the states, textures, streams and shaders set on
 * it. create writes the copies of states and textures to the new device, and restore writes them
 * again after a reset, so a change made around the setters would be lost. context_ lists the
 * resources, shared buffers and palettes that must be let go before a reset or at the end. present
 * notices a lost device and starts restore once a reset is possible.
 */
#include "d3d/Device.h"

#include "d3d/font.h"
#include "d3d/shaders.h"

#include <d3d9/standin.h>

#include <algorithm>
#include <cstring>

namespace orvex::g::d3d {

Device::Device()
    : shaders_processor_(std::make_shared<ShadersProcessor>(this)),
      shaders_dictionary_(std::make_unique<ShadersDictionary>()) {
    set_initial_cache();
}

Device::~Device() { free(); }

// Fills the copies without calling Direct3D; create sends the states and textures to the device
// later.
void Device::set_initial_cache() {
    for (int s = 0; s < render_state_count; ++s) render_states_[s] = d3d9_standin::default_render_state(DWORD(s));
    // Set after the table's default, so this value wins; the coordinate index and border colour
    // below work the same way.
    render_states_[D3DRS_ZENABLE] = 1;
    for (int st = 0; st < stage_count; ++st) {
        for (int t = 0; t < stage_state_count; ++t)
            stage_states_[st][t] = d3d9_standin::default_stage_state(DWORD(st), DWORD(t));
        stage_states_[st][D3DTSS_TEXCOORDINDEX] = 0;
        for (int t = 0; t < sampler_state_count; ++t)
            sampler_states_[st][t] = d3d9_standin::default_sampler_state(DWORD(t));
        sampler_states_[st][D3DSAMP_BORDERCOLOR] = 0x0000000F;
    }
    textures_.fill(nullptr);
    streams_.fill(Stream{});
    vertex_shader_ = nullptr;
    pixel_shader_ = nullptr;
    vertex_shader_version_ = pixel_shader_value_ = 0;
    fvf_ = 0;
}

// The smaller of the device's number and the array's size, so loops neither ask for stages the
// device lacks nor run past the copies. Without capabilities the array size alone decides.
int Device::stage_limit() const {
    return device_caps_ ? std::min<int>(int(device_caps_->caps.MaxTextureBlendStages), stage_count) : stage_count;
}

int Device::stream_limit() const {
    return device_caps_ ? std::min<int>(int(device_caps_->caps.MaxStreams), stream_count) : stream_count;
}

// ---- Lifecycle ----

void make_present_parameters(int device_type, HWND window, DeviceMode& mode, D3DPRESENT_PARAMETERS& pp,
                             DWORD& flags) {
    // A window shares the desktop's display mode, so it takes over the current format, and
    // Direct3D wants a refresh rate of 0 there. The change is made in the caller's mode, and
    // create looks up the back buffer by that format afterwards.
    if (mode.full_screen) {
        trace("starting in full screen mode");
    } else {
        trace("starting in window");
        if (AdapterCaps* a = adapter_caps(mode.adapter)) mode.pixel_format = a->current_mode.format;
        mode.refresh_rate = 0;
    }
    if (mode.lockable_back_buffer) trace("need lockable backbuffer");
    // Software vertex processing stays in force for device types other than the two tested below.
    flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    if (device_type == device_hal_mixed_vp) flags = D3DCREATE_MIXED_VERTEXPROCESSING;
    if (device_type == device_hal_hardware_vp) flags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    if (mode.multithreaded) flags |= D3DCREATE_MULTITHREADED;
    if (mode.pure_device) flags |= D3DCREATE_PUREDEVICE;
    std::memset(&pp, 0, sizeof pp);
    pp.BackBufferWidth = UINT(mode.width);
    pp.BackBufferHeight = UINT(mode.height);
    pp.BackBufferFormat = mode.pixel_format;
    // A window gets one back buffer, whatever the mode asks for.
    pp.BackBufferCount = mode.full_screen ? UINT(mode.back_buffer_count) : 1;
    pp.MultiSampleType = mode.multisampling;
    pp.MultiSampleQuality = 0;
    pp.SwapEffect = D3DSWAPEFFECT_FLIP;
    pp.hDeviceWindow = window;
    pp.Windowed = mode.full_screen ? FALSE : TRUE;
    pp.EnableAutoDepthStencil = mode.depth_stencil_format != D3DFMT_UNKNOWN ? TRUE : FALSE;
    pp.AutoDepthStencilFormat = mode.depth_stencil_format;
    pp.Flags = mode.lockable_back_buffer ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
    pp.FullScreen_RefreshRateInHz = UINT(mode.refresh_rate);
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
}

void Device::create(const DeviceMode& mode_in) {
    trace("--- begin Device::create() ---");
    // A copy, because make_present_parameters changes the mode.
    DeviceMode mode = mode_in;
    focus_window_ = mode.window;
    device_type_ = mode.device_type;
    DWORD flags = 0;
    // The parameters go into a member because restore hands the same ones to Reset.
    make_present_parameters(device_type_, focus_window_, mode, pp_, flags);
    trace("calling d3d_p->CreateDevice()...");
    IDirect3D9* d3d = direct3d();
    if (!d3d) ORVEX_THROW(Exception, "d3d::Device::create. Direct3D is not started.");
    HRESULT hr = d3d->CreateDevice(UINT(mode.adapter), d3d::device_type(device_type_), focus_window_, flags, &pp_,
                                   &m_device_p);
    // A failed CreateDevice may write a back buffer count it can support into pp_, so a second
    // call with the same arguments can succeed.
    if (FAILED(hr))
        hr = d3d->CreateDevice(UINT(mode.adapter), d3d::device_type(device_type_), focus_window_, flags, &pp_,
                               &m_device_p);
    check_res(hr);
    trace("initializing pointer to adapter capabilities...");
    adapter_ = adapter_caps(mode.adapter);
    trace("initializing pointer to device capabilities...");
    device_caps_ = adapter_ ? adapter_->device(device_type_) : nullptr;
    trace("initializing pointer to back buffer capabilities...");
    back_buffer_ = device_caps_ ? device_caps_->back_buffer(mode.pixel_format) : nullptr;
    // The stored capabilities are replaced by those of the device just made. This comes before the
    // updates below, whose loops are bounded by them.
    if (device_caps_) check_res(m_device_p->GetDeviceCaps(&device_caps_->caps));
    trace("calling Device::update_pel_equs()...");
    update_pel_equs();
    trace("calling Device::update_render_state_vals()...");
    update_render_state_vals();
    trace("calling Device::update_texture_stage_state_vals()...");
    update_texture_stage_state_vals();
    trace("calling Device::update_texture_vals()...");
    update_texture_vals();
    for (int i = 0; i < stream_limit(); ++i) set_stream_source_if_changed(i, nullptr, 0, 0);
    // The font gets this device, so it is made once the states are in place.
    font_ = std::make_unique<Font>();
    font_->create(this, "Arial", 11, true, false, 32, 128);
    trace("--- end Device::create() ---");
}

// Writes the copies to the device and leaves them unchanged; create and restore both rely on it.
void Device::update_render_state_vals() {
    for (D3DRENDERSTATETYPE s : d3d9_standin::render_states) check_res(m_device_p->SetRenderState(s, render_states_[s]));
}

void Device::update_texture_stage_state_vals() {
    for (int st = 0; st < stage_limit(); ++st) {
        for (D3DTEXTURESTAGESTATETYPE t : d3d9_standin::stage_states)
            check_res(m_device_p->SetTextureStageState(DWORD(st), t, stage_states_[st][t]));
        for (D3DSAMPLERSTATETYPE t : d3d9_standin::sampler_states)
            check_res(m_device_p->SetSamplerState(DWORD(st), t, sampler_states_[st][t]));
    }
}

void Device::update_texture_vals() {
    for (int st = 0; st < stage_limit(); ++st) check_res(m_device_p->SetTexture(DWORD(st), textures_[st]));
}

// A return of D3DERR_DEVICELOST means that the device cannot be reset yet and that the caller
// should try again later. Once a reset is possible, restore runs at once and its result is
// returned.
HRESULT Device::present(const RECT* source, const RECT* dest, HWND window) {
    RECT s{}, d{};
    if (source) s = *source;
    if (dest) d = *dest;
    HRESULT hr = m_device_p->Present(source ? &s : nullptr, dest ? &d : nullptr, window, nullptr);
    if (hr == D3DERR_DEVICELOST) {
        trace("WARNING: Device lost!");
        hr = m_device_p->TestCooperativeLevel();
        if (hr == D3DERR_DEVICELOST) return hr;
        if (hr == D3DERR_DEVICENOTRESET) {
            trace("WARNING: Device cannot reset!");
            return restore();
        }
    }
    check_res(hr);
    for (auto& b : context_.dynamic_vertex_buffers) b->mark_full();
    return hr;
}

// The order matters: Reset fails while resources in the default pool still exist, so they are
// released first. Reset also puts the states back to Direct3D's defaults, so the copies are
// written afterwards.
HRESULT Device::restore() {
    trace("--- begin Device::restore() ---");
    HRESULT hr = m_device_p->TestCooperativeLevel();
    // Still lost: nothing has been released yet, so the call can simply be repeated.
    if (hr == D3DERR_DEVICELOST) return hr;
    trace("caling Device::free_all_video_mem()...");
    free_all_video_mem();
    trace("caling m_device_p->Reset()...");
    hr = m_device_p->Reset(&pp_);
    check_res(hr);
    trace("caling Device::update_texture_stage_state_vals()...");
    update_texture_stage_state_vals();
    trace("caling Device::update_texture_vals()...");
    update_texture_vals();
    trace("update render states...");
    update_render_state_vals();
    trace("restoring palettes...");
    // The index is the palette number, so numbers given out by pal_add stay valid after the reset.
    for (std::size_t i = 0; i < context_.palettes.size(); ++i)
        if (context_.palettes[i]) check_res(m_device_p->SetPaletteEntries(UINT(i), context_.palettes[i]->data()));
    // Reset also resets the scissor rectangle. Clearing the copy lets the next set_scissor_rect
    // reach the device even with the rectangle used before.
    scissor_ = {0, 0, 0, 0};
    trace("--- end Device::restore() ---");
    return hr;
}

// Unbinds shaders, streams and textures before the resources are released, since Direct3D keeps a
// reference to what is bound.
void Device::free_all_video_mem() {
    if (m_device_p) {
        fvf_ = 0;
        if (vertex_shader_ || vertex_shader_version_) {
            set_vertex_shader(nullptr, 0);
            set_fvf(0);
        }
        if (pixel_shader_ || pixel_shader_value_) set_pixel_shader(nullptr, 0);
    }
    if (device_caps_ && m_device_p) {
        for (int i = 0; i < stream_limit(); ++i) set_stream_source_if_changed(i, nullptr, 0, 0);
        for (int st = 0; st < stage_limit(); ++st)
            if (textures_[st]) set_texture(st, nullptr);
    }
    // Called before the listed resources are released, while they are all still in place.
    if (context_.lost_handler) context_.lost_handler();
    // release may change the list, so the walk uses a copy. A pointer no longer in the real list
    // may belong to a deleted object and is not touched.
    const std::vector<Resource*> resources = context_.resources;
    for (Resource* r : resources)
        if (std::find(context_.resources.begin(), context_.resources.end(), r) != context_.resources.end())
            r->release();
}

// Lets go of everything made from the device before the device itself. The device calls are
// skipped when there is none, so it also works without create or after an earlier free.
void Device::free() {
    trace("--- begin Device::free() ---");
    font_.reset();
    free_all_video_mem();
    trace("deleting shared index buffers...");
    context_.shared_index_buffers.clear();
    trace("deleting shared vertex buffers...");
    context_.shared_vertex_buffers.clear();
    trace("deleting shared dynamic index buffers...");
    context_.dynamic_index_buffers.clear();
    trace("deleting shared dynamic vertex buffers...");
    context_.dynamic_vertex_buffers.clear();
    trace("deleting palettes...");
    for (auto& p : context_.palettes) p.reset();
    trace("deleting state blocks...");
    // Each pointer is cleared after its Release, so a second free does not release it twice.
    for (auto& b : state_blocks_)
        if (b) b->Release(), b = nullptr;
    if (m_device_p) {
        trace("caling m_device_p->Release()...");
        m_device_p->Release();
        m_device_p = nullptr;
    }
    trace("--- end Device::free() ---");
    vertex_shader_ = nullptr;
    pixel_shader_ = nullptr;
    vertex_shader_version_ = pixel_shader_value_ = 0;
    // The list holds plain pointers: the resources are told to let go of the device but are not
    // deleted here.
    for (Resource* r : context_.resources) r->detach();
    context_.resources.clear();
}

// ---- Cached setters ----

void Device::set_render_state(D3DRENDERSTATETYPE state, DWORD value) {
    // Goes to the device even when the value is unchanged. The copy is what restore and
    // reapply_states write back later.
    check_res(m_device_p->SetRenderState(state, value));
    render_states_[state] = value;
}

void Device::set_texture_stage_state(int stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    check_res(m_device_p->SetTextureStageState(DWORD(stage), type, value));
    stage_states_[stage][type] = value;
}

void Device::set_sampler_state(int stage, D3DSAMPLERSTATETYPE type, DWORD value) {
    check_res(m_device_p->SetSamplerState(DWORD(stage), type, value));
    sampler_states_[stage][type] = value;
}

void Device::set_texture(int stage, IDirect3DTexture9* texture) {
    check_res(m_device_p->SetTexture(DWORD(stage), texture));
    // The copy adds no reference of its own; Direct3D holds one while the texture is bound.
    textures_[stage] = texture;
}

void Device::set_fvf(DWORD fvf) {
    check_res(m_device_p->SetFVF(fvf));
    fvf_ = fvf;
}

void Device::set_pixel_shader(IDirect3DPixelShader9* shader, DWORD value) {
    check_res(m_device_p->SetPixelShader(shader));
    pixel_shader_ = shader;
    pixel_shader_value_ = value;
}

// Only device types with hardware vertex processing report the card's version; the others get the
// fixed value below.
DWORD Device::hw_vertex_shader_version() const {
    if (device_caps_ && (device_type_ == device_hal_hardware_vp || device_type_ == device_hal_mixed_vp))
        return device_caps_->caps.VertexShaderVersion;
    return 0xFFFE0000u;
}

// On a mixed device this also chooses the vertex processing: a shader newer than the hardware
// supports runs in software. Version 0, passed for no shader, is never above the hardware's, so it
// selects hardware. A switch unbinds the vertex streams, so streams have to be bound after the
// shader.
void Device::set_vertex_shader(IDirect3DVertexShader9* shader, DWORD version) {
    if (device_type_ == device_hal_mixed_vp) {
        const bool software = hw_vertex_shader_version() < version;
        // Switches only on a real change, because each switch writes every state again.
        if ((m_device_p->GetSoftwareVertexProcessing() != FALSE) != software) {
            check_res(m_device_p->SetSoftwareVertexProcessing(software ? TRUE : FALSE));
            reapply_states();
        }
    }
    vertex_shader_ = shader;
    vertex_shader_version_ = version;
    check_res(m_device_p->SetVertexShader(shader));
}

void Device::set_stream_source(int stream, VertexBuffer* buffer, int stride, int offset) {
    check_res(m_device_p->SetStreamSource(UINT(stream), buffer ? buffer->buffer() : nullptr, UINT(offset),
                                          UINT(stride)));
    streams_[stream] = {buffer, stride, offset};
}

// Saves the device call when buffer, stride and offset all match the copy; a new offset in the
// same buffer still goes through.
void Device::set_stream_source_if_changed(int stream, VertexBuffer* buffer, int stride, int offset) {
    const Stream& s = streams_[stream];
    if (s.buffer == buffer && s.stride == stride && s.offset == offset) return;
    set_stream_source(stream, buffer, stride, offset);
}

void Device::set_scissor_rect(const RECT& r) {
    if (r.left == scissor_.left && r.top == scissor_.top && r.right == scissor_.right && r.bottom == scissor_.bottom)
        return;
    check_res(m_device_p->SetScissorRect(&r));
    scissor_ = r;
}

// Passes each copy through its own setter, so the copies of states and textures end up unchanged.
// The streams are not put back but unbound, and the caller has to bind them again.
void Device::reapply_states() {
    for (int st = 0; st < stage_limit(); ++st) {
        for (D3DTEXTURESTAGESTATETYPE t : d3d9_standin::stage_states)
            set_texture_stage_state(st, t, stage_states_[st][t]);
        for (D3DSAMPLERSTATETYPE t : d3d9_standin::sampler_states) set_sampler_state(st, t, sampler_states_[st][t]);
    }
    for (int st = 0; st < stage_limit(); ++st) set_texture(st, textures_[st]);
    for (D3DRENDERSTATETYPE s : d3d9_standin::render_states) set_render_state(s, render_states_[s]);
    for (int i = 0; i < stream_limit(); ++i) set_stream_source_if_changed(i, nullptr, 0, 0);
}

// ---- Other device calls ----

void Device::begin_scene() { check_res(m_device_p->BeginScene()); }

void Device::end_scene() { check_res(m_device_p->EndScene()); }

void Device::draw_primitive(D3DPRIMITIVETYPE type, int start, int count) {
    check_res(m_device_p->DrawPrimitive(type, UINT(start), UINT(count)));
}

// count is the number of primitives, not of vertices: two separate triangles are a count of 2 and
// read six vertices.
void Device::draw_primitive_up(D3DPRIMITIVETYPE type, int count, const void* vertices, int stride) {
    check_res(m_device_p->DrawPrimitiveUP(type, UINT(count), vertices, UINT(stride)));
    // Direct3D unbinds stream 0 after a draw from user memory.
    for (int i = 0; i < stream_limit(); ++i) set_stream_source_if_changed(i, nullptr, 0, 0);
}

void Device::clear(int count, const RECT* rects, DWORD flags, D3DCOLOR colour, DWORD stencil, float z) {
    // A negative count is treated as none, and without rectangles Direct3D clears the whole
    // viewport.
    std::vector<D3DRECT> r(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) r[i] = {rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
    // Direct3D takes the depth before the stencil value, the reverse of this method's parameters.
    check_res(m_device_p->Clear(DWORD(r.size()), r.empty() ? nullptr : r.data(), flags, colour, z, stencil));
}

void Device::set_viewport(const D3DVIEWPORT9& viewport) { check_res(m_device_p->SetViewport(&viewport)); }

D3DVIEWPORT9 Device::get_viewport() {
    D3DVIEWPORT9 v{};
    check_res(m_device_p->GetViewport(&v));
    return v;
}

void Device::set_transform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX& matrix) {
    check_res(m_device_p->SetTransform(state, &matrix));
}

// Direct3D sets the viewport to the whole of a new target, so a smaller viewport has to be set
// after this call.
void Device::set_render_target(Surface* target, Surface* depth) {
    check_res(m_device_p->SetRenderTarget(0, target ? target->surface() : nullptr));
    check_res(m_device_p->SetDepthStencilSurface(depth ? depth->surface() : nullptr));
    // Without a depth surface, depth test and depth writes are switched off. A later call with a
    // surface does not switch them on again; that is left to the caller.
    if (!depth) {
        if (render_states_[D3DRS_ZENABLE]) set_render_state(D3DRS_ZENABLE, 0);
        if (render_states_[D3DRS_ZWRITEENABLE]) set_render_state(D3DRS_ZWRITEENABLE, 0);
    }
}

std::shared_ptr<Surface> Device::get_render_target(int index) {
    IDirect3DSurface9* s = nullptr;
    m_device_p->GetRenderTarget(DWORD(index), &s);
    return std::make_shared<Surface>(s, nullptr);
}

std::shared_ptr<Surface> Device::get_depth_stencil() {
    IDirect3DSurface9* s = nullptr;
    // Direct3D answers with an error code when no depth surface is set, so the result is not
    // checked. The caller then gets a Surface built from a null pointer, not a null shared_ptr.
    m_device_p->GetDepthStencilSurface(&s);
    return std::make_shared<Surface>(s, nullptr);
}

// The returned texture carries one reference, which the caller has to release.
IDirect3DTexture9* Device::create_direct3d_texture(int width, int height, int levels, DWORD usage, D3DFORMAT format,
                                                   D3DPOOL pool) {
    trace("texture size is %dx%d", width, height);
    trace("texture D3DFORMAT is %s", format_name(format).c_str());
    trace("texture D3DPOOL is %d", int(pool));
    trace("texture usage is %d", int(usage));
    trace("calling m_device_p->CreateTexture()...");
    IDirect3DTexture9* texture = nullptr;
    check_res(m_device_p->CreateTexture(UINT(width), UINT(height), UINT(levels), usage, format, pool, &texture,
                                        nullptr));
    trace("--- end Device::create_direct3d_texture() ---");
    return texture;
}

IDirect3DVertexBuffer9* Device::create_vertex_buffer(int size, DWORD usage, DWORD fvf, D3DPOOL pool) {
    trace("--- begin Device::create_vertex_buffer() ---");
    trace("calling m_device_p->CreateVertexBuffer()");
    trace("size  = %d", size);
    trace("usage = 0x0%08X", unsigned(usage));
    trace("fvf   = 0x0%08X", unsigned(fvf));
    trace("pool  = 0x0%08X", unsigned(pool));
    IDirect3DVertexBuffer9* buffer = nullptr;
    check_res(m_device_p->CreateVertexBuffer(UINT(size), usage, fvf, pool, &buffer, nullptr));
    trace("--- end Device::create_vertex_buffer() ---");
    return buffer;
}

// Hands out the first pooled buffer that is not locked, makes a larger one in its place if it is
// too small, and adds a new one when all are locked. The first parameter is not used.
std::shared_ptr<VertexBuffer> Device::dynamic_vertex_buffer(DWORD, int vertex_size, int vertex_count, DWORD usage) {
    // Small requests are raised to 10000 vertices so that they can share a buffer: vertices of 24
    // bytes need at least 240000 bytes.
    vertex_count = std::max(vertex_count, 10000);
    const int needed = vertex_size * vertex_count;
    const DWORD buffer_usage = usage | D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
    auto summary = [this] {
        int total = 0;
        for (auto& b : context_.dynamic_vertex_buffers) total += b->size();
        trace("Summary size of dynamic vertex buffers = %d in %d buffers", total,
              int(context_.dynamic_vertex_buffers.size()));
    };
    for (auto& entry : context_.dynamic_vertex_buffers) {
        if (entry->lock_count() != 0) continue;
        if (entry->size() < needed) {
            // Only the pool's entry is replaced; a caller still holding the old buffer keeps it
            // alive.
            entry = std::make_shared<VertexBuffer>(this);
            entry->create(needed, buffer_usage, D3DPOOL_DEFAULT);
            summary();
        }
        return entry;
    }
    auto buffer = std::make_shared<VertexBuffer>(this);
    // The spare 500 bytes let a slightly larger request reuse the buffer: made for 240000 bytes,
    // it still takes 10020 vertices of 24 bytes, which is 240480.
    buffer->create(needed + 500, buffer_usage, D3DPOOL_DEFAULT);
    context_.dynamic_vertex_buffers.push_back(buffer);
    summary();
    return buffer;
}

int Device::pal_add(const PALETTEENTRY* entries) {
    auto& in_use = context_.palettes_in_use;
    // Takes the lowest free number. If none is free, find gives the end, the number equals the
    // size, and a new slot is added up to max_palettes.
    std::size_t number = std::find(in_use.begin(), in_use.end(), false) - in_use.begin();
    if (number == in_use.size()) {
        if (in_use.size() >= std::size_t(max_palettes))
            ORVEX_THROW(Exception, "d3d::TextureContext::pal_add. No more space for palette.");
        in_use.push_back(false);
        context_.palettes.push_back(std::make_unique<std::array<PALETTEENTRY, 256>>());
    }
    // free drops the arrays but keeps the slots, so a reused slot may need a new array.
    if (!context_.palettes[number]) context_.palettes[number] = std::make_unique<std::array<PALETTEENTRY, 256>>();
    in_use[number] = true;
    // The caller must supply all 256 entries.
    std::memcpy(context_.palettes[number]->data(), entries, sizeof(PALETTEENTRY) * 256);
    set_palette_entries(int(number), context_.palettes[number]->data());
    return int(number);
}

// Only marks the number as free and ignores one out of range. The colours stay until pal_add
// reuses the slot.
void Device::pal_release(int number) {
    if (number >= 0 && std::size_t(number) < context_.palettes_in_use.size()) context_.palettes_in_use[number] = false;
}

void Device::set_palette_entries(int number, const PALETTEENTRY* entries) {
    check_res(m_device_p->SetPaletteEntries(UINT(number), entries));
}

void Device::set_current_palette(int number) { check_res(m_device_p->SetCurrentTexturePalette(UINT(number))); }

// Changes the size in steps: zero sides become 4, then come the device's maximum, powers of two, a
// square and the aspect ratio. Without capabilities only the first step applies.
void Device::adjust_texture_size(int& width, int& height) const {
    if (width == 0) width = 4;
    if (height == 0) height = 4;
    if (!device_caps_) return;
    const D3DCAPS9& caps = device_caps_->caps;
    const int max_w = int(caps.MaxTextureWidth), max_h = int(caps.MaxTextureHeight);
    width = std::min(width, max_w);
    height = std::min(height, max_h);
    if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) {
        // Rounds up to a power of two but stops before passing max: 300 with a max of 2048 gives
        // 512, while 900 with a max of 1000 also stops at 512.
        auto pow2 = [](int side, int max) {
            int p = 1;
            while (p < side && p <= max / 2) p *= 2;
            return p;
        };
        width = pow2(width, max_w);
        height = pow2(height, max_h);
    }
    if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) {
        // The longer side wins if it fits: 256 by 64 becomes 256 by 256. A width above the height
        // limit shrinks to the height instead.
        if (width > height && width <= max_h) height = width;
        else width = height;
    }
    const int aspect = int(caps.MaxTextureAspectRatio);
    // Halving the longer side keeps powers of two intact: 1024 by 64 with a limit of 8 has a ratio
    // of 16 and becomes 512 by 64.
    if (aspect > 1) {
        while (height > 0 && width / height > aspect) width /= 2;
        while (width > 0 && height / width > aspect) height /= 2;
    }
}

// Looks the format up in the table for its usage; a render target goes before depth stencil if
// both bits are set. D3DFMT_UNKNOWN comes back for dynamic textures and when there is no back
// buffer entry.
D3DFORMAT Device::format_equivalent(D3DFORMAT format, DWORD usage) {
    if (usage & D3DUSAGE_DYNAMIC) return D3DFMT_UNKNOWN;
    if (!back_buffer_) return D3DFMT_UNKNOWN;
    int table = equs_texture;
    if (usage & D3DUSAGE_RENDERTARGET) table = equs_texture_render_target;
    else if (usage & D3DUSAGE_DEPTHSTENCIL) table = equs_texture_depth_stencil;
    return back_buffer_->pel_equs[table][format];
}

// Needs back_buffer_, so create calls it after the capabilities are found; without one the tables
// stay as they are.
void Device::update_pel_equs() {
    if (!back_buffer_) return;
    struct Table {
        int index;
        D3DRESOURCETYPE type;
        DWORD usage;
    };
    // Each row pairs a table with the resource type and usage it is filled for. format_equivalent
    // reads the first three.
    const Table tables[] = {
        {equs_texture, D3DRTYPE_TEXTURE, 0},
        {equs_texture_render_target, D3DRTYPE_TEXTURE, D3DUSAGE_RENDERTARGET},
        {equs_texture_depth_stencil, D3DRTYPE_TEXTURE, D3DUSAGE_DEPTHSTENCIL},
        {equs_cube, D3DRTYPE_CUBETEXTURE, 0},
        {equs_cube_render_target, D3DRTYPE_CUBETEXTURE, D3DUSAGE_RENDERTARGET},
        {equs_cube_depth_stencil, D3DRTYPE_CUBETEXTURE, D3DUSAGE_DEPTHSTENCIL},
        {equs_volume, D3DRTYPE_VOLUMETEXTURE, 0},
    };
    for (const Table& t : tables) back_buffer_->fill_pel_equs(back_buffer_->pel_equs[t.index], t.type, t.usage);
}

} // namespace orvex::g::d3d
