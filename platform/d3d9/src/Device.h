#pragma once
// The device: Direct3D 9 state, a batch of converted vertices and its GL
// drawing on the window's context.

#include "Internal.h"
#include "WindowCopy.h"

#include <array>
#include <map>
#include <optional>

namespace d3d9_standin {
void release_direct3d(IDirect3D9* d3d);
}

namespace d3d9_standin::detail {

void fill_caps(const AdapterDescription& a, UINT ordinal, D3DDEVTYPE type, D3DCAPS9& caps);
DWORD max_texture_side_of_context();

// A vertex as the GL program reads it.
struct GLVertex {
    float x, y, z, w;
    std::uint32_t diffuse;
    float u0, v0, u1, v1;
};

class DeviceImpl final : public RefCounted<IDirect3DDevice9> {
public:
    DeviceImpl(IDirect3D9* d3d, const AdapterDescription& adapter, UINT ordinal, D3DDEVTYPE type, HWND window,
               DWORD flags, const D3DPRESENT_PARAMETERS& pp);
    static HRESULT check_parameters(const AdapterDescription& adapter, const D3DPRESENT_PARAMETERS& pp);
    bool ready() const { return ready_; }

    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND dest_window, const RGNDATA* dirty) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    BOOL GetSoftwareVertexProcessing() override;
    HRESULT SetSoftwareVertexProcessing(BOOL software) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* vertices,
                            UINT stride) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT GetScissorRect(RECT* rect) override;
    HRESULT SetPaletteEntries(UINT palette, const PALETTEENTRY* entries) override;
    HRESULT GetPaletteEntries(UINT palette, PALETTEENTRY* entries) override;
    HRESULT SetCurrentTexturePalette(UINT palette) override;
    HRESULT GetCurrentTexturePalette(UINT* palette) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* target) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** target) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* shared) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               HANDLE* shared) override;
    HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) override;
    HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                          const POINT* dest_point) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* render_target, IDirect3DSurface9* dest) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                        const RECT* dest_rect, D3DTEXTUREFILTERTYPE filter) override;

    // For resources: the context is current and alive (false: skip GL).
    bool make_current();
    // Draws what the batch holds with the current state.
    void flush();
    std::thread::id owner() const { return owner_; }
    bool on_owner_thread(Method method);
    // Deletes the GL names other threads left.
    void collect_dead();

    FrameStats current_stats() const { return frame_; }
    FrameStats last_stats() const { return last_frame_; }
    bool read_back_buffer(std::vector<std::uint32_t>& pixels, int& width, int& height);
    void set_frame_region(const RECT* region);
    int default_pool_objects();

private:
    ~DeviceImpl() override;

    struct Stream {
        VertexBufferImpl* buffer = nullptr;
        UINT offset = 0, stride = 0;
    };

    void reset_state();
    void create_back_buffer();
    bool is_live(const void* object);
    TextureImpl* live_texture(Method method, IDirect3DBaseTexture9* texture);
    SurfaceImpl* live_surface(Method method, IDirect3DSurface9* surface);
    void set_render_target_object(SurfaceImpl* surface);
    void changed() {
        if (!batch_.empty()) flush();
    }
    // Appends converted vertices of a draw (strips and fans become lists).
    HRESULT append(Method method, D3DPRIMITIVETYPE type, UINT primitive_count, const std::uint8_t* data,
                   std::size_t available, UINT stride);
    // Whether the triangles appended from first on copy texels of stage 0's
    // texture one to one onto whole pixels (sampled at texel centres).
    bool copies_whole_texels(std::size_t first);
    // Tells the draw observer what was appended from first on.
    void observe(std::size_t first);
    // Whether the pre-transformed triangles appended from first on may cover
    // a pixel that the viewport, the scissor test and the frame region let
    // through.
    bool may_reach_pixels(std::size_t first) const;
    // False when no program could be built for the state.
    bool apply_state();
    void target_size(int& width, int& height);
    void present_to_window(const RECT* source, const RECT* dest, HWND window);
    // Copies the back buffer's rectangle source onto the window's dest (both
    // y-down, dh the window's height), filtered when the sizes differ.
    void copy_to_window(const RECT& source, const RECT& dest, int dh, bool linear);
    // The frame region inside a window of the size given.
    RECT clipped_region(int width, int height) const;
    bool build_copy_program();
    // Whether the window's back buffer still holds its picture after a swap.
    bool window_keeps_picture();
    // The frame region, when drawing goes into the back buffer.
    const RECT* limit() const {
        return frame_region_ && render_target_ && render_target_->texture() == back_buffer_ ? &*frame_region_
                                                                                           : nullptr;
    }

    IDirect3D9* d3d_;
    AdapterDescription adapter_;
    UINT ordinal_;
    D3DDEVTYPE type_;
    HWND window_;
    void* context_ = nullptr;
    DWORD flags_;
    D3DPRESENT_PARAMETERS pp_;
    std::thread::id owner_;
    std::shared_ptr<DeviceShared> shared_;
    bool ready_ = false;
    bool software_vp_ = false;

    // Direct3D state.
    std::array<DWORD, 256> render_{};
    std::array<std::array<DWORD, 33>, 8> stage_{};
    std::array<std::array<DWORD, 14>, 8> sampler_{};
    std::array<TextureImpl*, 8> textures_{};
    std::array<Stream, 16> streams_{};
    std::map<DWORD, D3DMATRIX> transforms_;
    D3DVIEWPORT9 viewport_{};
    RECT scissor_{};
    DWORD fvf_ = 0;
    std::map<UINT, std::array<PALETTEENTRY, 256>> palettes_;
    UINT current_palette_ = 0xFFFF;
    TextureImpl* back_buffer_ = nullptr;
    SurfaceImpl* render_target_ = nullptr;
    bool in_scene_ = false;
    // Until the next present, drawing into the back buffer stays inside it
    // and the present copies only it to the window, when the window keeps
    // its picture and was last copied whole at its size.
    std::optional<RECT> frame_region_;
    // The back buffer was written outside a frame region since the last
    // present: the next copies it whole.
    bool outside_region_ = true;
    bool keeps_picture_ = false;
    int copied_width_ = 0, copied_height_ = 0;
    // Where offered, a frame region goes to the window alone, without a swap.
    std::unique_ptr<WindowCopy> window_copy_;
    // Parts went to the screen without the window's GL buffer, which must be
    // given the whole back buffer before its next swap; their pixels.
    bool window_behind_ = false;
    std::vector<std::uint32_t> put_pixels_;

    // Loss.
    bool lost_ = false;

    // GL objects.
    unsigned vao_ = 0, vbo_ = 0, samplers_[2] = {0, 0};
    // The present's copy: its program (built with the device), vertex array,
    // sampler and source uniform.
    unsigned copy_program_ = 0, copy_vao_ = 0, copy_sampler_ = 0;
    int copy_source_ = -1;
    std::size_t vbo_capacity_ = 0;
    struct Uniforms {
        int pretransformed, viewport, wvp, wv, tex_matrix[2], tex_transform[2], coord_index[2], alpha_ref,
            fog_density, fog_color;
    };
    // The values a program's uniforms were last given: a flush sends only
    // those that differ.
    struct SentUniforms {
        bool known = false;
        int pretransformed = 0, coord_index[2] = {0, 0}, tex_transform[2] = {0, 0}, alpha_ref = 0;
        float viewport[4] = {0, 0, 0, 0}, fog_density = 0, fog_color[3] = {0, 0, 0};
        D3DMATRIX wvp{}, wv{}, tex_matrix[2]{};
    };
    // One program per combination of the states its fragments depend on.
    using ProgramKey = std::array<int, 17>;
    struct Program {
        unsigned id = 0;
        Uniforms u{};
        SentUniforms sent;
    };
    std::map<ProgramKey, Program> programs_;
    Program* program_for(const ProgramKey& key);
    // What each sampler object was last set to (-1: not yet).
    struct SentSampler {
        int wrap_s = -1, wrap_t = -1, mag = -1, min = -1;
        float border[4] = {-1, -1, -1, -1};
    };
    SentSampler sent_samplers_[2];

    // The batch: vertices drawn with one state, as triangles, lines or points.
    std::vector<GLVertex> batch_;
    unsigned batch_mode_ = 0;
    bool batch_pretransformed_ = true;
    // Every triangle of the batch copies whole texels: linear sampling gives
    // the texels themselves, so it samples nearest.
    bool batch_whole_texels_ = false;

    FrameStats frame_, last_frame_;
};

} // namespace d3d9_standin::detail
