// The one Direct3D device: its state cache, resource bookkeeping and loss
// recovery.
#pragma once

#include "d3d/DeviceMode.h"
#include "d3d/d3d.h"
#include "d3d/resources.h"

#include <array>
#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace orvex::g::d3d {

// These types are only declared here, yet Device holds Font and ShadersDictionary through
// std::unique_ptr. The constructor and destructor therefore have to be defined in a source file
// that sees the full types; an inline destructor here would not compile.
class Font;
class ShadersProcessor;
class ShadersDictionary;

// Two kinds of ownership meet here: resources holds plain pointers and keeps nothing alive, while
// the four lists hold shared_ptr, so a buffer lives at least as long as its list entry.
struct TextureContext {
    std::vector<Resource*> resources;
    std::list<std::shared_ptr<VertexBuffer>> shared_vertex_buffers;
    std::list<std::shared_ptr<Resource>> shared_index_buffers;
    std::list<std::shared_ptr<VertexBuffer>> dynamic_vertex_buffers;
    std::list<std::shared_ptr<Resource>> dynamic_index_buffers;
    std::vector<bool> palettes_in_use;
    // Each palette has its own allocation, so the address of its 256 entries stays the same when
    // the vector grows.
    std::vector<std::unique_ptr<std::array<PALETTEENTRY, 256>>> palettes;
    // Empty until set, and calling an empty std::function throws std::bad_function_call, so test
    // it before calling.
    std::function<void()> lost_handler;
};

// Fills the present parameters and behaviour flags of a mode (a windowed
// mode takes the adapter's display format and refresh rate 0).
void make_present_parameters(int device_type, HWND window, DeviceMode& mode, D3DPRESENT_PARAMETERS& pp,
                             DWORD& flags);

// The state getters answer from the cache arrays and never ask Direct3D. A state changed directly
// through device_p() is not recorded, and the getters then return the old value.
class Device {
public:
    // States index the cache directly, so the count must exceed the highest one.
    // D3DRS_BLENDOPALPHA is 209, which needs 210 slots.
    static constexpr int render_state_count = 210;
    // Sizes the texture, stage state and sampler caches alike, so valid stage numbers are 0 to 7
    // for all three.
    static constexpr int stage_count = 8;
    static constexpr int stage_state_count = 48;
    static constexpr int sampler_state_count = 16;
    static constexpr int stream_count = 16;
    static constexpr int max_palettes = 0x4000;

    // The buffer pointer is not owned. A default Stream describes an unbound stream: no buffer,
    // stride 0, offset 0.
    struct Stream {
        VertexBuffer* buffer = nullptr;
        int stride = 0;
        int offset = 0;
    };

    Device();
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The mode is const here, while make_present_parameters takes one it can modify, so a copy is
    // needed to pass it on.
    void create(const DeviceMode& mode);
    // D3DERR_DEVICELOST when the device is still lost and nothing was done.
    HRESULT restore();
    void free();
    void free_all_video_mem();
    HRESULT present(const RECT* source, const RECT* dest, HWND window);
    // One handler is kept: a second call replaces the first, and an empty function removes it.
    void set_lost_handler(std::function<void()> handler) { context_.lost_handler = std::move(handler); }
    // Borrowed pointer: no reference is added, so the caller must not release it.
    IDirect3DDevice9* device_p() const { return m_device_p; }

    // Cached setters: each calls the device, then records the value.
    void set_render_state(D3DRENDERSTATETYPE state, DWORD value);
    void set_texture_stage_state(int stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    void set_sampler_state(int stage, D3DSAMPLERSTATETYPE type, DWORD value);
    void set_texture(int stage, IDirect3DTexture9* texture);
    void set_fvf(DWORD fvf);
    void set_pixel_shader(IDirect3DPixelShader9* shader, DWORD value);
    void set_vertex_shader(IDirect3DVertexShader9* shader, DWORD version);
    void set_stream_source(int stream, VertexBuffer* buffer, int stride, int offset);
    void set_stream_source_if_changed(int stream, VertexBuffer* buffer, int stride, int offset);
    // Nothing when all four edges equal the cached ones.
    void set_scissor_rect(const RECT& rect);
    void reapply_states();
    DWORD hw_vertex_shader_version() const;

    // No range check: state must be below render_state_count, so a value such as D3DRS_FORCE_DWORD
    // would read outside the array.
    DWORD render_state(D3DRENDERSTATETYPE state) const { return render_states_[state]; }
    DWORD texture_stage_state(int stage, D3DTEXTURESTAGESTATETYPE type) const { return stage_states_[stage][type]; }
    // Vertex texture samplers start at 257 in Direct3D 9 and so cannot be looked up here; stage
    // has to stay below stage_count.
    DWORD sampler_state(int stage, D3DSAMPLERSTATETYPE type) const { return sampler_states_[stage][type]; }
    IDirect3DTexture9* texture(int stage) const { return textures_[stage]; }
    // Refers to the live cache entry, so copy it if the old binding is needed after the stream
    // changes.
    const Stream& stream(int index) const { return streams_[index]; }
    DWORD fvf() const { return fvf_; }
    const RECT& scissor_rect() const { return scissor_; }

    void begin_scene();
    void end_scene();
    void draw_primitive(D3DPRIMITIVETYPE type, int start, int count);
    void draw_primitive_up(D3DPRIMITIVETYPE type, int count, const void* vertices, int stride);
    void clear(int count, const RECT* rects, DWORD flags, D3DCOLOR colour, DWORD stencil, float z);
    void set_viewport(const D3DVIEWPORT9& viewport);
    D3DVIEWPORT9 get_viewport();
    void set_transform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX& matrix);
    void set_render_target(Surface* target, Surface* depth);
    std::shared_ptr<Surface> get_render_target(int index);
    std::shared_ptr<Surface> get_depth_stencil();

    // The caller owns the reference.
    IDirect3DTexture9* create_direct3d_texture(int width, int height, int levels, DWORD usage, D3DFORMAT format,
                                               D3DPOOL pool);
    IDirect3DVertexBuffer9* create_vertex_buffer(int size, DWORD usage, DWORD fvf, D3DPOOL pool);
    std::shared_ptr<VertexBuffer> dynamic_vertex_buffer(DWORD fvf, int vertex_size, int vertex_count, DWORD usage);

    int pal_add(const PALETTEENTRY* entries);
    void pal_release(int number);
    void set_palette_entries(int number, const PALETTEENTRY* entries);
    void set_current_palette(int number);

    void adjust_texture_size(int& width, int& height) const;
    D3DFORMAT format_equivalent(D3DFORMAT format, DWORD usage);
    void update_pel_equs();

    TextureContext& context() { return context_; }
    // May be null, unlike the two shader accessors below, which return references.
    Font* font() const { return font_.get(); }
    AdapterCaps* adapter_record() const { return adapter_; }
    DeviceCaps* device_record() const { return device_caps_; }
    BackBufferCaps* back_buffer_record() const { return back_buffer_; }
    const D3DPRESENT_PARAMETERS& present_parameters() const { return pp_; }
    int device_type() const { return device_type_; }
    // Dereferences the pointer without a test, as shaders_dictionary() does, so both may be called
    // only once the objects exist.
    ShadersProcessor& shaders_processor() { return *shaders_processor_; }
    ShadersDictionary& shaders_dictionary() { return *shaders_dictionary_; }

private:
    void set_initial_cache();
    int stage_limit() const;
    int stream_limit() const;
    // The three "update_*_vals" steps: states sent directly from the cache.
    void update_render_state_vals();
    void update_texture_stage_state_vals();
    void update_texture_vals();

    // Declared first and so destroyed last: the font and the shader objects below are gone before
    // these lists drop their buffers.
    TextureContext context_;
    // A plain COM pointer: destroying the member releases nothing, so the reference has to be
    // released explicitly.
    IDirect3DDevice9* m_device_p = nullptr;
    D3DPRESENT_PARAMETERS pp_{};
    HWND focus_window_ = nullptr;
    int device_type_ = 0;
    AdapterCaps* adapter_ = nullptr;
    DeviceCaps* device_caps_ = nullptr;
    BackBufferCaps* back_buffer_ = nullptr;
    // Starts as all zeros, which is not the Direct3D default state; D3DRS_ZFUNC, for example,
    // defaults to D3DCMP_LESSEQUAL, which is 4. The cache describes a device only after it has
    // been filled to match.
    std::array<DWORD, render_state_count> render_states_{};
    std::array<std::array<DWORD, stage_state_count>, stage_count> stage_states_{};
    std::array<std::array<DWORD, sampler_state_count>, stage_count> sampler_states_{};
    // Not owned: the cache entry alone does not keep a texture alive.
    std::array<IDirect3DTexture9*, stage_count> textures_{};
    std::array<Stream, stream_count> streams_{};
    std::unique_ptr<Font> font_;
    IDirect3DVertexShader9* vertex_shader_ = nullptr;
    IDirect3DPixelShader9* pixel_shader_ = nullptr;
    DWORD vertex_shader_version_ = 0;
    DWORD pixel_shader_value_ = 0;
    DWORD fvf_ = 0;
    // While this starting value stands, a request for the rectangle 0, 0, 0, 0 counts as
    // unchanged.
    RECT scissor_{0, 0, 0, 0};
    // Places for state blocks; the layer creates none.
    std::array<IUnknown*, 8> state_blocks_{};
    std::shared_ptr<ShadersProcessor> shaders_processor_;
    std::unique_ptr<ShadersDictionary> shaders_dictionary_;
};

} // namespace orvex::g::d3d
