// Pixels drawn by the Direct3D 9 stand-in.

#include <d3d9kit/D3d9Kit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// FVF 0x2C4: pre-transformed, diffuse, specular, two texture sets.
struct TLVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float u, v, u2, v2;
};
static_assert(sizeof(TLVertex) == 40);
constexpr DWORD tl_fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;
static_assert(tl_fvf == 0x2C4);

// FVF 0x2C2: untransformed.
struct Vertex {
    float x, y, z;
    D3DCOLOR diffuse, specular;
    float u, v, u2, v2;
};
static_assert(sizeof(Vertex) == 36);
constexpr DWORD fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;
static_assert(fvf == 0x2C2);

int channel(std::uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

[[maybe_unused]] bool near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int s = 0; s < 32; s += 8)
        if (std::abs(channel(a, s) - channel(b, s)) > tolerance) return false;
    return true;
}

[[maybe_unused]] std::uint32_t expand(std::uint32_t v, int bits) { return (v * 255 * 2 + ((1u << bits) - 1)) / (2 * ((1u << bits) - 1)); }

class D3d9Draw : public ::testing::Test {
protected:
    static constexpr UINT size = 32;

    void SetUp() override {
        d3d9_standin::reset_faults();
        ASSERT_TRUE(window_.ok());
        d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d_, nullptr);
        device_ = d3d9kit::make_device(d3d_, window_.hwnd(), size, size);
        ASSERT_NE(device_, nullptr);
        use_target(D3DFMT_A8R8G8B8);
        device_->SetFVF(tl_fvf);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        clear(0);
    }

    void TearDown() override {
        for (auto* t : textures_) t->Release();
        if (readback_) readback_->Release();
        if (target_) target_->Release();
        if (device_) {
            EXPECT_EQ(device_->Release(), 0u);
        }
        if (d3d_) {
            EXPECT_EQ(d3d_->Release(), 0u);
        }
    }

    // Renders into a new target of the format, read back in that format.
    void use_target(D3DFORMAT format) {
        if (readback_) readback_->Release();
        if (target_) target_->Release();
        target_format_ = format;
        ASSERT_EQ(device_->CreateTexture(size, size, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &target_,
                                         nullptr),
                  D3D_OK);
        ASSERT_EQ(device_->CreateTexture(size, size, 1, 0, format, D3DPOOL_SYSTEMMEM, &readback_, nullptr), D3D_OK);
        IDirect3DSurface9* surface = nullptr;
        target_->GetSurfaceLevel(0, &surface);
        ASSERT_EQ(device_->SetRenderTarget(0, surface), D3D_OK);
        surface->Release();
    }

    void clear(D3DCOLOR colour) { ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0), D3D_OK); }

    // A managed texture of a format filled from 16- or 32-bit texels.
    IDirect3DTexture9* texture(UINT w, UINT h, D3DFORMAT format, const std::vector<std::uint32_t>& texels) {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(device_->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
        const int bytes = d3d9_standin::stored_format_bytes(format);
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < w; ++x)
                std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * bytes,
                            &texels[y * w + x], std::size_t(bytes));
        EXPECT_EQ(t->UnlockRect(0), D3D_OK);
        textures_.push_back(t);
        return t;
    }

    void quad(float x0, float y0, float x1, float y1, D3DCOLOR colour, float u0 = 0, float v0 = 0, float u1 = 1,
              float v1 = 1) {
        TLVertex v[4] = {
            {x0, y0, 0, 1, colour, 0, u0, v0, u0, v0},
            {x1, y0, 0, 1, colour, 0, u1, v0, u1, v0},
            {x1, y1, 0, 1, colour, 0, u1, v1, u1, v1},
            {x0, y1, 0, 1, colour, 0, u0, v1, u0, v1},
        };
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TLVertex)), D3D_OK);
    }

    std::vector<std::uint32_t> pixels() {
        IDirect3DSurface9* rt = nullptr;
        IDirect3DSurface9* dst = nullptr;
        target_->GetSurfaceLevel(0, &rt);
        readback_->GetSurfaceLevel(0, &dst);
        EXPECT_EQ(device_->GetRenderTargetData(rt, dst), D3D_OK);
        rt->Release();
        dst->Release();
        return d3d9kit::read_texture(readback_, d3d9_standin::stored_format_bytes(target_format_));
    }

    std::uint32_t pixel(int x, int y) { return pixels()[std::size_t(y) * size + x]; }

    d3d9kit::GLWindow window_;
    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    IDirect3DTexture9* target_ = nullptr;
    IDirect3DTexture9* readback_ = nullptr;
    D3DFORMAT target_format_ = D3DFMT_A8R8G8B8;
    std::vector<IDirect3DTexture9*> textures_;
};


// A quad with corners at -0.5 covers whole pixels: point sampling copies the
// texture exactly (R5G6B5 into a target of its own format, A4R4G4B4 widened).
TEST_F(D3d9Draw, HalfPixelQuadCopiesEveryStoredFormat) {
    struct Case {
        D3DFORMAT format, target;
        std::uint32_t (*texel)(UINT x, UINT y);
        std::uint32_t (*expected)(std::uint32_t texel);
    };
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8,
         [](UINT x, UINT y) { return (x * 8 + 1) << 24 | (x * 7) << 16 | (y * 5) << 8 | (x ^ y); },
         [](std::uint32_t t) { return t; }},
        {D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8,
         [](UINT x, UINT y) { return ((x & 15) << 12) | ((y & 15) << 8) | (((x + y) & 15) << 4) | 9u; },
         [](std::uint32_t t) {
             return expand(t >> 12 & 15, 4) << 24 | expand(t >> 8 & 15, 4) << 16 | expand(t >> 4 & 15, 4) << 8 |
                    expand(t & 15, 4);
         }},
        {D3DFMT_R5G6B5, D3DFMT_R5G6B5,
         [](UINT x, UINT y) { return ((x & 31) << 11) | (((x + 2 * y) & 63) << 5) | (y & 31); },
         [](std::uint32_t t) { return t; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(d3d9_standin::format_short_name(c.format));
        use_target(c.target);
        std::vector<std::uint32_t> texels(size * size);
        for (UINT y = 0; y < size; ++y)
            for (UINT x = 0; x < size; ++x) texels[y * size + x] = c.texel(x, y);
        device_->SetTexture(0, texture(size, size, c.format, texels));
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        clear(0);
        quad(-0.5f, -0.5f, size - 0.5f, size - 0.5f, 0xFFFFFFFF);
        const auto out = pixels();
        int wrong = 0;
        for (UINT i = 0; i < size * size; ++i)
            if (out[i] != c.expected(texels[i])) ++wrong;
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
