// Pixels drawn by the Direct3D 9 stand-in.

#include <d3d9kit/D3d9Kit.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// FVF 0x2C4: pre-transformed, diffuse, specular, two texture sets.
struct TLVertex {
    // The device reads vertices as raw bytes, so the members follow the order the FVF fixes:
    // position, diffuse, specular, then the texture sets. x and y are in target pixels, and rhw is
    // 1/w, so 1 means no perspective.
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float u, v, u2, v2;
};
// 16 bytes of position, 8 of colours and 16 of coordinates. sizeof(TLVertex) is handed to the
// draws as the stride, so padding or a new member would shift each vertex after the first.
static_assert(sizeof(TLVertex) == 40);
// The flags are 0x004, 0x040, 0x080 and 0x200, together 0x2C4. A change of TLVertex needs the
// matching change here, since the device learns the layout from this word.
constexpr DWORD tl_fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;
static_assert(tl_fvf == 0x2C4);

// FVF 0x2C2: untransformed.
struct Vertex {
    // Here the position goes through the transforms, and there is no rhw, so the colours start at
    // byte 12 instead of 16.
    float x, y, z;
    D3DCOLOR diffuse, specular;
    float u, v, u2, v2;
};
// 12 + 8 + 16 bytes. Draws from this struct need this stride together with fvf. With tl_fvf the
// device would take the diffuse colour for rhw.
static_assert(sizeof(Vertex) == 36);
constexpr DWORD fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;
static_assert(fvf == 0x2C2);

// In an A8R8G8B8 word shift 24 is alpha, 16 red, 8 green and 0 blue. The result is signed so that
// callers can subtract two channels and get a negative difference.
int channel(std::uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

// Compares byte by byte, with the tolerance included. Comparing the whole words would mislead:
// 0x00FF and 0x0100 are 1 apart as numbers, but 255 apart in the lowest channel.
[[maybe_unused]] bool near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int s = 0; s < 32; s += 8)
        if (std::abs(channel(a, s) - channel(b, s)) > tolerance) return false;
    return true;
}

// Widens a channel of the given number of bits to 8, rounding v * 255 / (2^bits - 1) to the
// nearest. Doubling both sides keeps the half in integers: for 9 in 4 bits, (4590 + 15) / 30 gives
// 153, which is 9 * 17.
[[maybe_unused]] std::uint32_t expand(std::uint32_t v, int bits) { return (v * 255 * 2 + ((1u << bits) - 1)) / (2 * ((1u << bits) - 1)); }

class D3d9Draw : public ::testing::Test {
protected:
    // Side of the back buffer and of the targets the fixture makes. The tests use 31 and 31.5 for
    // the last pixel and its outer edge, so those numbers change along with it.
    static constexpr UINT size = 32;

    // A fatal failure here skips the test body but still runs TearDown, which is why the pointers
    // start as null and are checked there.
    void SetUp() override {
        d3d9_standin::reset_faults();
        ASSERT_TRUE(window_.ok());
        d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d_, nullptr);
        device_ = d3d9kit::make_device(d3d_, window_.hwnd(), size, size);
        ASSERT_NE(device_, nullptr);
        // Needs the device, and has to come before the clear below, which goes to whatever target
        // is current.
        use_target(D3DFMT_A8R8G8B8);
        device_->SetFVF(tl_fvf);
        // Lets a test give its corners in either winding. The Direct3D default would drop
        // counter-clockwise triangles.
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // Vertex has no normal, and with lighting on, its diffuse colour would not reach the pixel
        // unchanged. Pre-transformed vertices are not lit anyway.
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        clear(0);
    }

    // Resources go before the device and the device before the Direct3D object, because the last
    // two releases must return 0. A test that forgets to release something holding a reference on
    // the device therefore fails here.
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
        // The old target may still be the current one at this point. The device keeps its own
        // reference to it until render_into_new sets the next.
        if (readback_) readback_->Release();
        if (target_) target_->Release();
        // pixels() takes the texel size from this, so it has to change together with target_ and
        // readback_.
        target_format_ = format;
        target_ = render_into_new(format);
        ASSERT_TRUE(target_);
        // GetRenderTargetData copies without converting or scaling, so the copy must be in system
        // memory and have the target's size and format.
        ASSERT_EQ(device_->CreateTexture(size, size, 1, 0, format, D3DPOOL_SYSTEMMEM, &readback_, nullptr), D3D_OK);
    }

    // A new size x size target of the format, drawn into from now on; null
    // (and a failure) when it can't be made or set. The caller releases it.
    IDirect3DTexture9* render_into_new(D3DFORMAT format) {
        IDirect3DTexture9* texture = nullptr;
        // EXPECT instead of ASSERT, since a fatal assertion can't return from a function with a
        // result. The null check below does the early exit.
        EXPECT_EQ(device_->CreateTexture(size, size, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture,
                                         nullptr),
                  D3D_OK);
        if (!texture) return nullptr;
        IDirect3DSurface9* surface = nullptr;
        texture->GetSurfaceLevel(0, &surface);
        // The device takes its own reference to the surface, so the one from GetSurfaceLevel can
        // go at once. The caller is left with a single reference, on the texture.
        const HRESULT set = device_->SetRenderTarget(0, surface);
        surface->Release();
        EXPECT_EQ(set, D3D_OK);
        return texture;
    }

    // Writes one 32-bit texel over a part of level 0 (all of it when null)
    // through a lock.
    void fill_locked(IDirect3DTexture9* texture, const RECT* part, std::uint32_t texel) {
        // With a part given, pBits points at the part's top left texel, so the loops below count
        // from 0 and not from part->left and part->top.
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, part, 0), D3D_OK);
        // Null means size x size, so a texture of other dimensions needs an explicit rectangle.
        // RECT's right and bottom are exclusive: {4, 2, 12, 7} is 8 wide and 5 high.
        const LONG w = part ? part->right - part->left : LONG(size), h = part ? part->bottom - part->top : LONG(size);
        // Rows are stepped by Pitch, which may be more than the width times 4. The fixed 4
        // restricts the helper to 32-bit formats.
        for (LONG y = 0; y < h; ++y)
            for (LONG x = 0; x < w; ++x)
                std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &texel, 4);
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    }

    // With no rectangles the clear covers the viewport. The depth and stencil values have no
    // effect, as D3DCLEAR_TARGET alone is asked for.
    void clear(D3DCOLOR colour) { ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0), D3D_OK); }

    // A managed texture of a format filled from 16- or 32-bit texels.
    IDirect3DTexture9* texture(UINT w, UINT h, D3DFORMAT format, const std::vector<std::uint32_t>& texels) {
        IDirect3DTexture9* t = nullptr;
        // The managed pool can be both locked and sampled, so the texels are written straight in,
        // without a staging texture.
        EXPECT_EQ(device_->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // Bytes per texel in the texture. For a 16-bit format the copy below takes the low two
        // bytes of each word, so callers put such texels in the low half.
        const int bytes = d3d9_standin::stored_format_bytes(format);
        // texels is read row by row without padding and must hold at least w * h entries. The
        // texture's own rows may be longer, hence the Pitch on the writing side.
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < w; ++x)
                std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * bytes,
                            &texels[y * w + x], std::size_t(bytes));
        EXPECT_EQ(t->UnlockRect(0), D3D_OK);
        // The fixture owns the texture and releases it in TearDown, so tests can pass the result
        // straight to SetTexture without keeping it.
        textures_.push_back(t);
        return t;
    }

    // Draws an axis-aligned rectangle as a fan of two triangles, clockwise on the y-down screen.
    // Direct3D 9 has pixel centres at whole coordinates, so -0.5 to 7.5 covers pixels 0 to 7 and,
    // with u from 0 to 1, pixel x samples at (x + 0.5) / 8.
    void quad(float x0, float y0, float x1, float y1, D3DCOLOR colour, float u0 = 0, float v0 = 0, float u1 = 1,
              float v1 = 1) {
        // Both texture sets get the same coordinates. A test that needs them to differ builds its
        // own vertices, as the mask test does.
        TLVertex v[4] = {
            {x0, y0, 0, 1, colour, 0, u0, v0, u0, v0},
            {x1, y0, 0, 1, colour, 0, u1, v0, u1, v0},
            {x1, y1, 0, 1, colour, 0, u1, v1, u1, v1},
            {x0, y1, 0, 1, colour, 0, u0, v1, u0, v1},
        };
        // The UP draw passes the vertices with the call, so the local array need not outlive it.
        // The FVF must be tl_fvf at this time.
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TLVertex)), D3D_OK);
    }

    // A render target's stored texels, through a system-memory copy of its format.
    std::vector<std::uint32_t> read_back(IDirect3DTexture9* target, IDirect3DTexture9* copy, D3DFORMAT format) {
        IDirect3DSurface9* rt = nullptr;
        IDirect3DSurface9* dst = nullptr;
        // GetSurfaceLevel adds a reference on each call, matched by the two releases after the
        // copy. Left out, they would show up as a nonzero count in TearDown.
        target->GetSurfaceLevel(0, &rt);
        copy->GetSurfaceLevel(0, &dst);
        EXPECT_EQ(device_->GetRenderTargetData(rt, dst), D3D_OK);
        rt->Release();
        dst->Release();
        // The texels come back unconverted, one word each: an R5G6B5 texel is a 16-bit value in
        // the low half, not an ARGB colour.
        return d3d9kit::read_texture(copy, d3d9_standin::stored_format_bytes(format));
    }

    // Reads target_, whatever is being drawn into at the time. After another target is set, this
    // still gives the fixture's own one.
    std::vector<std::uint32_t> pixels() { return read_back(target_, readback_, target_format_); }

    // Copies the whole target for a single pixel, so loops over many pixels call pixels() once and
    // index the result. x and y must be within 0 to size - 1, as nothing checks them.
    std::uint32_t pixel(int x, int y) { return pixels()[std::size_t(y) * size + x]; }

    // As a member it is destroyed after TearDown has run, so the window outlives the device made
    // on it.
    d3d9kit::GLWindow window_;
    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    IDirect3DTexture9* target_ = nullptr;
    // System-memory partner of target_, replaced along with it by use_target.
    IDirect3DTexture9* readback_ = nullptr;
    D3DFORMAT target_format_ = D3DFMT_A8R8G8B8;
    // The textures made by texture(), one reference each. Targets from render_into_new are not in
    // here, and their callers release them.
    std::vector<IDirect3DTexture9*> textures_;
};


// A quad with corners at -0.5 covers whole pixels: point sampling copies the
// texture exactly (R5G6B5 into a target of its own format, A4R4G4B4 widened).
TEST_F(D3d9Draw, HalfPixelQuadCopiesEveryStoredFormat) {
    struct Case {
        D3DFORMAT format, target;
        // Gives the texel in the bit layout of the format, in the low bits of the word.
        std::uint32_t (*texel)(UINT x, UINT y);
        // Turns a stored texel into the word read back from the target, so it describes both the
        // widening and the target's layout.
        std::uint32_t (*expected)(std::uint32_t texel);
    };
    // The patterns change with x and y, so a shifted, flipped or transposed copy shows up. In the
    // first, the largest values, 249, 217, 155 and 31, each fit their byte and don't spill into
    // the next channel.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8,
         [](UINT x, UINT y) { return (x * 8 + 1) << 24 | (x * 7) << 16 | (y * 5) << 8 | (x ^ y); },
         [](std::uint32_t t) { return t; }},
        {D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8,
         [](UINT x, UINT y) { return ((x & 15) << 12) | ((y & 15) << 8) | (((x + y) & 15) << 4) | 9u; },
         [](std::uint32_t t) {
             // The format holds alpha in the top four bits, then red, green and blue. 0x1239
             // becomes 0x11223399, each digit times 17.
             return expand(t >> 12 & 15, 4) << 24 | expand(t >> 8 & 15, 4) << 16 | expand(t >> 4 & 15, 4) << 8 |
                    expand(t & 15, 4);
         }},
        {D3DFMT_R5G6B5, D3DFMT_R5G6B5,
         [](UINT x, UINT y) { return ((x & 31) << 11) | (((x + 2 * y) & 63) << 5) | (y & 31); },
         [](std::uint32_t t) { return t; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(d3d9_standin::format_short_name(c.format));
        // A new target for each case, since the 16-bit texels come back exactly only from a target
        // of their own format.
        use_target(c.target);
        std::vector<std::uint32_t> texels(size * size);
        for (UINT y = 0; y < size; ++y)
            for (UINT x = 0; x < size; ++x) texels[y * size + x] = c.texel(x, y);
        device_->SetTexture(0, texture(size, size, c.format, texels));
        // Colour is modulated by default while alpha is taken from the texture alone. With the
        // white, opaque diffuse colour below, both products leave the texel as it is.
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        clear(0);
        // Texture and quad are both 32 wide, so pixel 5 samples at u = 5.5 / 32, the centre of
        // texel 5. A corner at 0 would put the samples on the borders between texels.
        quad(-0.5f, -0.5f, size - 0.5f, size - 0.5f, 0xFFFFFFFF);
        const auto out = pixels();
        int wrong = 0;
        // The mismatches are counted, so a broken format gives one failure with a number instead
        // of up to 1024 messages.
        for (UINT i = 0; i < size * size; ++i)
            if (out[i] != c.expected(texels[i])) ++wrong;
        EXPECT_EQ(wrong, 0);
    }
}


// Each part must be 0 to 255, as nothing is masked. Alpha is made unsigned before its shift
// because 128 << 24 does not fit an int.
std::uint32_t argb(int a, int r, int g, int b) { return std::uint32_t(a) << 24 | r << 16 | g << 8 | b; }

TEST_F(D3d9Draw, BlendPairsMatchTheirFormulas) {
    struct Case {
        DWORD src, dst, op;
        // The expected result for one channel, with values from 0 to 1: source, destination,
        // source alpha, destination alpha.
        double (*mix)(double s, double d, double sa, double da);
    };
    // Sums are capped at 1 and the reversed subtraction at 0, as the target holds nothing outside
    // that range. MAX ignores both factors, and BOTHSRCALPHA sets the destination factor as well,
    // so the ZERO beside it has no effect.
    const Case cases[] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, [](double s, double d, double sa, double) { return s * sa + d * (1 - sa); }},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, [](double s, double d, double, double) { return std::min(1.0, s + d); }},
        {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD, [](double s, double d, double, double) { return d * s; }},
        {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, [](double s, double d, double, double) { return s * d; }},
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD, [](double s, double d, double sa, double) { return std::min(1.0, s * sa + d); }},
        {D3DBLEND_INVDESTALPHA, D3DBLEND_DESTALPHA, D3DBLENDOP_ADD, [](double s, double d, double, double da) { return s * (1 - da) + d * da; }},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, [](double s, double d, double, double) { return std::max(0.0, d - s); }},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MAX, [](double s, double d, double, double) { return std::max(s, d); }},
        {D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, [](double s, double d, double sa, double) { return s * sa + d * (1 - sa); }},
    };
    // The colours reach both limits: green 50 + 220 overflows to 255 in the additive case, and 50
    // - 220 falls to 0 in the reversed subtraction. The two alphas differ, so a mixed-up factor
    // shows.
    const std::uint32_t dest = argb(100, 200, 50, 120), source = argb(160, 30, 220, 90);
    // The second argument of stage 0 is by default the current colour, which at the first stage is
    // the diffuse one. The quad's colour thus goes to the blender unchanged, with no texture
    // needed.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.src << "/" << c.dst << " op " << c.op);
        // Each case blends over the same destination, not over the result of the case before.
        clear(dest);
        device_->SetRenderState(D3DRS_SRCBLEND, c.src);
        device_->SetRenderState(D3DRS_DESTBLEND, c.dst);
        device_->SetRenderState(D3DRS_BLENDOP, c.op);
        quad(-0.5f, -0.5f, 7.5f, 7.5f, source);
        const std::uint32_t got = pixel(3, 3);
        const double sa = channel(source, 24) / 255.0, da = channel(dest, 24) / 255.0;
        // Alpha is checked too: with separate alpha off, it blends by the same pair. For the first
        // case, red is 30 * 160 / 255 + 200 * 95 / 255, about 93.3.
        for (int shift : {0, 8, 16, 24}) {
            const double want = c.mix(channel(source, shift) / 255.0, channel(dest, shift) / 255.0, sa, da) * 255.0;
            // One step of tolerance leaves room for how the blender rounds to 8 bits.
            EXPECT_NEAR(channel(got, shift), want, 1.0) << "channel " << shift;
        }
        EXPECT_EQ(pixel(20, 20), dest) << "outside the quad";
    }
}

TEST_F(D3d9Draw, SeparateAlphaMaxKeepsTheLargerAlpha) {
    clear(0);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // From here the colour uses the SRCALPHA pair and the alpha its own factors and operation. MAX
    // takes the larger of 128 and the cleared 0, whatever the factors.
    device_->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ONE);
    device_->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);
    device_->SetRenderState(D3DRS_BLENDOPALPHA, D3DBLENDOP_MAX);
    quad(-0.5f, -0.5f, 7.5f, 7.5f, argb(128, 255, 255, 255));
    const std::uint32_t p = pixel(2, 2);
    EXPECT_EQ(channel(p, 24), 128);
    // White at alpha 128 over black: 255 * 128 / 255 + 0.
    EXPECT_NEAR(channel(p, 16), 128, 1);
    // Without the separate alpha the alpha blends like the colour.
    device_->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    clear(0);
    quad(-0.5f, -0.5f, 7.5f, 7.5f, argb(128, 255, 255, 255));
    // Alpha times itself: 128 * 128 / 255 is about 64.3, so the coverage halves instead of staying
    // at 128.
    EXPECT_NEAR(channel(pixel(2, 2), 24), 64, 1);
}

TEST_F(D3d9Draw, AlphaTestScissorAndCulling) {
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    // Alpha test GREATER 128: 128 is dropped, 129 drawn.
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device_->SetRenderState(D3DRS_ALPHAREF, 128);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    clear(0);
    // The quads share the edge at 3.5, between pixels 3 and 4, so they cover columns 0 to 3 and 4
    // to 7 with no overlap.
    quad(-0.5f, -0.5f, 3.5f, 3.5f, argb(128, 255, 0, 0));
    quad(3.5f, -0.5f, 7.5f, 3.5f, argb(129, 0, 255, 0));
    // A dropped pixel leaves the cleared 0, in alpha as well as in colour.
    EXPECT_EQ(pixel(1, 1), 0u);
    EXPECT_EQ(pixel(5, 1), argb(129, 0, 255, 0));
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);

    // Scissor maps directly: pixels 10..13 x 20..21.
    clear(0);
    const RECT scissor{10, 20, 14, 22};
    // The right and bottom edges are exclusive, so 14 and 22 are the first column and row outside.
    device_->SetScissorRect(&scissor);
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    quad(-0.5f, -0.5f, size - 0.5f, size - 0.5f, 0xFFFFFFFF);
    // Switched off at once, so that the culling checks below draw without the limit.
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    const auto px = pixels();
    int inside = 0;
    for (int y = 0; y < int(size); ++y)
        for (int x = 0; x < int(size); ++x) {
            const bool in = x >= 10 && x < 14 && y >= 20 && y < 22;
            EXPECT_EQ(px[std::size_t(y) * size + x], in ? 0xFFFFFFFFu : 0u) << x << "," << y;
            inside += in;
        }
    // 4 x 2 pixels. It confirms that the loop did meet the lit area.
    EXPECT_EQ(inside, 8);

    // CCW culls triangles counter-clockwise on the y-down screen.
    const TLVertex clockwise[3] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                                   {10, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                                   {0, 10, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0}};
    // Swapping two corners turns the winding round while the triangle covers the same area, so
    // culling alone can tell the two apart.
    const TLVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
    // Each entry is a cull mode, then whether the clockwise and the counter-clockwise triangle are
    // drawn. D3DCULL names the winding that is dropped, not the one that is kept.
    for (auto [cull, cw_drawn, ccw_drawn] : {std::tuple{D3DCULL_NONE, true, true}, {D3DCULL_CCW, true, false},
                                             {D3DCULL_CW, false, true}}) {
        device_->SetRenderState(D3DRS_CULLMODE, cull);
        clear(0);
        device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(TLVertex));
        // Pixel (2, 2) is well inside the long edge from (10, 0) to (0, 10), so edge rules don't
        // decide the result.
        EXPECT_EQ(pixel(2, 2) != 0, cw_drawn) << "cull " << cull;
        clear(0);
        device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(TLVertex));
        EXPECT_EQ(pixel(2, 2) != 0, ccw_drawn) << "cull " << cull;
    }
}

// Until the next present, clears and draws into the back buffer stay inside
// the frame region; drawing into a texture is not limited.
TEST_F(D3d9Draw, TheFrameRegionLimitsTheBackBufferUntilThePresent) {
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, back), D3D_OK);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    // Clears the whole back buffer before the region is set. These are the black pixels later
    // expected around it.
    clear(0);
    const RECT region{4, 6, 12, 10};
    d3d9_standin::set_frame_region(device_, &region);
    clear(argb(255, 255, 0, 0));
    // Starts at column 8, the middle of the region, and runs past it to the right and at both
    // ends, so one draw shows the cut on three sides while columns 4 to 7 keep the clear's red.
    quad(7.5f, -0.5f, size - 0.5f, size - 0.5f, argb(255, 0, 255, 0));
    // pixels() reads target_, so the back buffer needs a way of its own. The width is checked
    // because the indexing below relies on rows of size pixels.
    auto back_buffer = [&] {
        std::vector<std::uint32_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(d3d9_standin::debug_read_back_buffer(device_, px, w, h));
        EXPECT_EQ(w, int(size));
        return px;
    };
    std::vector<std::uint32_t> px = back_buffer();
    for (int y = 0; y < int(size); ++y)
        for (int x = 0; x < int(size); ++x) {
            const bool in = x >= 4 && x < 12 && y >= 6 && y < 10;
            // Outside the region the first clear remains. It was made with alpha 0, but the back
            // buffer reads back opaque.
            const std::uint32_t expected = !in ? 0xFF000000u : x < 8 ? 0xFFFF0000u : 0xFF00FF00u;
            EXPECT_EQ(px[std::size_t(y) * size + x], expected) << x << "," << y;
        }
    // A texture target takes the whole clear.
    IDirect3DSurface9* surface = nullptr;
    target_->GetSurfaceLevel(0, &surface);
    ASSERT_EQ(device_->SetRenderTarget(0, surface), D3D_OK);
    surface->Release();
    clear(argb(255, 0, 0, 255));
    EXPECT_EQ(pixel(0, 0), argb(255, 0, 0, 255));
    // Both corners lie outside the region of columns 4 to 11 and rows 6 to 9, so they would have
    // stayed unpainted had the limit applied to the texture.
    EXPECT_EQ(pixel(31, 31), argb(255, 0, 0, 255));
    // After the present the whole back buffer takes it again.
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, back), D3D_OK);
    // The device holds the back buffer while it is the current target, so the test's reference can
    // go before the last clear.
    back->Release();
    clear(argb(255, 255, 255, 255));
    px = back_buffer();
    EXPECT_EQ(px[0], 0xFFFFFFFFu);
    EXPECT_EQ(px[std::size_t(size) * size - 1], 0xFFFFFFFFu);
}

// The present puts the back buffer's source rectangle onto the window's
// destination, rows the right way up: one to one where the sizes match,
// filtered where they differ (the pixels whose texels around agree keep
// their colour), black around it.
TEST_F(D3d9Draw, ThePresentPutsTheSourceOntoTheDestination) {
    // Twice the back buffer's side, so the case without rectangles is a scaling by two.
    constexpr int window = 64;
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, back), D3D_OK);
    back->Release();
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    // Blocks of 4 x 4 pixels, each of its own colour.
    for (int by = 0; by < int(size) / 4; ++by)
        for (int bx = 0; bx < int(size) / 4; ++bx)
            quad(float(bx * 4) - 0.5f, float(by * 4) - 0.5f, float(bx * 4 + 4) - 0.5f, float(by * 4 + 4) - 0.5f,
                 argb(255, bx * 32 + 16, by * 32 + 16, (bx + by) * 8));
    std::vector<std::uint32_t> picture;
    int w = 0, h = 0;
    // Read before the first present. The picture is drawn once and presented in each case, so the
    // back buffer has to keep its content from one present to the next.
    ASSERT_TRUE(d3d9_standin::debug_read_back_buffer(device_, picture, w, h));
    ASSERT_EQ(w, int(size));
    struct Case {
        // Empty stands for a null pointer in the Present call, which means the whole back buffer
        // or the whole window.
        std::optional<RECT> source, dest;
    };
    const Case cases[] = {
        {std::nullopt, RECT{16, 8, 48, 40}},        // the whole back buffer, one to one, moved
        {RECT{4, 6, 20, 30}, RECT{10, 20, 26, 44}}, // a part of it, one to one
        {std::nullopt, std::nullopt},               // the whole back buffer over the whole window
        {RECT{8, 4, 24, 12}, RECT{2, 2, 50, 34}},   // a part, stretched three and four times
    };
    for (const Case& c : cases) {
        // The empty rectangles are written out, so the arithmetic below is the same for each case.
        const RECT s = c.source.value_or(RECT{0, 0, LONG(size), LONG(size)});
        const RECT d = c.dest.value_or(RECT{0, 0, window, window});
        ASSERT_EQ(device_->Present(c.source ? &*c.source : nullptr, c.dest ? &*c.dest : nullptr, nullptr, nullptr),
                  D3D_OK);
        const std::vector<std::uint32_t> shown = d3d9kit::read_window(window, window);
        // Equal sizes mean a plain copy, even when the place differs. The stretched cases fail
        // this test and take the filtered path below.
        const bool same = s.right - s.left == d.right - d.left && s.bottom - s.top == d.bottom - d.top;
        int compared = 0, blended = 0;
        for (int y = 0; y < window; ++y)
            for (int x = 0; x < window; ++x) {
                const std::uint32_t got = shown[std::size_t(y) * window + x];
                const std::string at = std::to_string(x) + "," + std::to_string(y) + " of the case to " +
                                       std::to_string(d.left) + "," + std::to_string(d.top);
                if (x < d.left || x >= d.right || y < d.top || y >= d.bottom) {
                    ASSERT_EQ(got, 0xFF000000u) << at;
                    continue;
                }
                // The texels the pixel's centre falls between.
                const double fx = s.left + (x + 0.5 - d.left) * double(s.right - s.left) / double(d.right - d.left);
                // Maps the pixel's centre back into the source. In the last case the height goes
                // from 8 to 32, so row 2 gives 4 + 0.5 / 4 = 4.125.
                const double fy = s.top + (y + 0.5 - d.top) * double(s.bottom - s.top) / double(d.bottom - d.top);
                // Texel centres lie at a half, so the neighbours start at floor(f - 0.5). Column 0
                // of the whole-window case has fx = 0.25, which gives -1. A plain conversion to
                // int would round that to 0 and lose the left neighbour.
                const int x0 = same ? int(fx) : int(std::floor(fx - 0.5)), y0 = same ? int(fy) : int(std::floor(fy - 0.5));
                const int x1 = same ? x0 : x0 + 1, y1 = same ? y0 : y0 + 1;
                // Holds neighbours beyond the back buffer at its edge. Alpha is forced to 255
                // because the window's pixels are compared as opaque ones.
                auto texel = [&](int tx, int ty) {
                    tx = std::clamp(tx, 0, int(size) - 1);
                    ty = std::clamp(ty, 0, int(size) - 1);
                    return picture[std::size_t(ty) * size + tx] | 0xFF000000u;
                };
                const std::uint32_t t = texel(x0, y0);
                const std::uint32_t around[4] = {t, texel(x1, y0), texel(x0, y1), texel(x1, y1)};
                // A weighted mean of four equal colours is that colour, so no weight needs to be
                // known for an exact comparison.
                if (std::all_of(around, around + 4, [t](std::uint32_t a) { return a == t; })) {
                    ASSERT_EQ(got, t) << at;
                    ++compared;
                    continue;
                }
                // Between blocks a filtered pixel lies within the texels around it.
                for (int shift = 0; shift < 24; shift += 8) {
                    int low = 255, high = 0;
                    for (std::uint32_t a : around) low = std::min(low, channel(a, shift)), high = std::max(high, channel(a, shift));
                    ASSERT_GE(channel(got, shift), low) << at;
                    ASSERT_LE(channel(got, shift), high) << at;
                }
                // Counts the pixels that match none of the four texels, which can come only from
                // mixing them.
                blended += std::find(around, around + 4, got) == around + 4;
            }
        // At least a third of the destination must have been compared exactly, so the looser
        // bounds can't carry the test alone.
        EXPECT_GT(compared, (d.right - d.left) * (d.bottom - d.top) / 3);
        // With equal sizes the four texels are one and the same, so no pixel gets as far as the
        // count. A stretch must mix at least one.
        EXPECT_EQ(blended > 0, !same) << "filtered only where the sizes differ";
    }
}

// Triangles that no pixel of the viewport, the scissor rectangle or the
// frame region would take make no batch; every one that might, does, and
// the observer hears of each.
TEST_F(D3d9Draw, TrianglesOutsideTheDrawnAreaMakeNoBatch) {
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    int reported = 0;
    // The observer keeps a reference to the local counter, so it is taken away again at the end of
    // the test.
    d3d9_standin::set_draw_observer([&reported](const d3d9_standin::DrawnPicture&) { ++reported; });
    // A running count for the frame. The checks use the difference across a draw, and no present
    // comes between to start a new frame.
    auto batches = [&] { return d3d9_standin::current_frame_stats(device_).batches; };
    struct Case {
        float x0, y0, x1, y1;
        // Whether the quad is expected to reach the device. It may be true with nothing lit: the
        // quad ending at 9.5 touches the edge of pixel 10 without covering its centre, and such a
        // near miss still makes a batch.
        bool batch;
        int lit_x, lit_y; // a pixel it draws; -1: none
    };
    // The scissor lets pixels 10..13 x 20..21 through.
    const Case cases[] = {
        {-0.5f, -0.5f, 8.4f, 31.5f, false, -1, -1}, {14.5f, -0.5f, 31.5f, 31.5f, false, -1, -1},
        {-0.5f, -0.5f, 31.5f, 18.4f, false, -1, -1}, {-0.5f, 22.5f, 31.5f, 31.5f, false, -1, -1},
        {-0.5f, -0.5f, 9.5f, 31.5f, true, -1, -1},   {9.6f, 19.6f, 10.4f, 20.4f, true, 10, 20},
        {12.6f, 20.6f, 13.4f, 21.4f, true, 13, 21},  {-0.5f, -0.5f, 31.5f, 31.5f, true, 12, 21},
    };
    const RECT scissor{10, 20, 14, 22};
    device_->SetScissorRect(&scissor);
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    // The first four quads each miss the scissor on one side: left, right, above and below. The
    // quads of 0.8 pixels around (10, 20) and (13, 21) then show that the first and last pixels
    // inside are not thrown away.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1);
        clear(0);
        const int before = batches(), heard = reported;
        quad(c.x0, c.y0, c.x1, c.y1, 0xFFFFFFFF);
        // Read before the batches are counted, since the readback makes the draws ahead of it
        // complete.
        const auto px = pixels();
        EXPECT_EQ(batches() - before, c.batch ? 1 : 0);
        // Reported once whether or not a batch was made, so the observer's list doesn't depend on
        // what is cut away.
        EXPECT_EQ(reported - heard, 1);
        for (int y = 0; y < int(size); ++y)
            for (int x = 0; x < int(size); ++x) {
                if (x == c.lit_x && y == c.lit_y) {
                    EXPECT_EQ(px[std::size_t(y) * size + x], 0xFFFFFFFFu);
                } else if (c.lit_x < 0) {
                    // Where a pixel is expected lit, only that one is checked. Where none is, the
                    // whole target must be black.
                    EXPECT_EQ(px[std::size_t(y) * size + x], 0u) << x << "," << y;
                }
            }
    }
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    // A smaller viewport and the frame region of the back buffer cut too.
    const D3DVIEWPORT9 left_half{0, 0, size / 2, size, 0.0f, 1.0f};
    device_->SetViewport(&left_half);
    int before = batches();
    // Columns 17 to 31, beyond the viewport's 0 to 15.
    quad(16.5f, -0.5f, 31.5f, 31.5f, 0xFFFFFFFF);
    // The result is dropped. The call is there to have the draw carried out before the count.
    pixels();
    EXPECT_EQ(batches(), before);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, back), D3D_OK);
    back->Release();
    const RECT region{4, 6, 12, 10};
    d3d9_standin::set_frame_region(device_, &region);
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    // The region ends before column 12. From 13.5 the quad misses it, while from 10.5 it covers
    // column 11.
    for (auto [x0, batch] : {std::pair{13.5f, false}, std::pair{10.5f, true}}) {
        before = batches();
        quad(x0, -0.5f, 31.5f, 31.5f, 0xFFFFFFFF);
        ASSERT_TRUE(d3d9_standin::debug_read_back_buffer(device_, px, w, h));
        EXPECT_EQ(batches() - before, batch ? 1 : 0) << x0;
    }
    // px holds the last round's picture. Column 11 is the one column of the region that quad
    // covers, and row 7 is inside rows 6 to 9.
    EXPECT_EQ(px[std::size_t(7) * size + 11], 0xFFFFFFFFu);
    // Removed while the counter it refers to still exists, so no later draw can call it.
    d3d9_standin::set_draw_observer(nullptr);
}

TEST_F(D3d9Draw, AddressingAndFiltering) {
    // A 2 x 2 checker: black and white.
    const std::uint32_t b = 0xFF000000u, w = 0xFFFFFFFFu;
    // The rows are black, white and then white, black, so a move by one texel in either direction
    // inverts the colour.
    device_->SetTexture(0, texture(2, 2, D3DFMT_A8R8G8B8, {b, w, w, b}));
    // u, v from 0 to 2 over 8 pixels: wrap repeats, clamp holds the edge.
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    clear(0);
    // Pixel x samples at u = (x + 0.5) / 4. Pixel 2 is at 0.625, the second texel, and pixel 4 is
    // at 1.125, which wraps to 0.125 and the first.
    quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF, 0, 0, 2, 2);
    EXPECT_EQ(pixel(0, 0), b);
    EXPECT_EQ(pixel(2, 0), w);
    EXPECT_EQ(pixel(4, 0), b) << "wrapped";
    EXPECT_EQ(pixel(6, 0), w);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    clear(0);
    quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF, 0, 0, 2, 2);
    // u is again 1.125, but now held at the edge, so the second texel of row 0 is used.
    EXPECT_EQ(pixel(4, 0), w) << "clamped to the right column";
    EXPECT_EQ(pixel(7, 0), w);
    // Clamped both ways, the corner takes the last texel of the last row, which is black.
    EXPECT_EQ(pixel(7, 7), b);

    // Point sampling keeps the texels; linear blends neighbours.
    clear(0);
    quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF, 0, 0, 1, 1);
    EXPECT_EQ(pixel(3, 0), b);
    EXPECT_EQ(pixel(4, 0), w);
    // Point is the default for both filters, so the checks above ran without blending.
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    clear(0);
    quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF, 0, 0, 1, 1);
    // Pixel 3 is 0.375 of the way to the second texel on both axes. White gets 2 * 0.375 * 0.625
    // of the weight, about 120 of 255. The wide limits tell a mix from either pure colour without
    // fixing the precision.
    const int mid = channel(pixel(3, 3), 16);
    EXPECT_GT(mid, 20);
    EXPECT_LT(mid, 235);
}

TEST_F(D3d9Draw, MaskStageMultipliesAlpha) {
    // A single texel, so the picture's coordinates can stay at 0.5 and just the mask varies across
    // the quad.
    device_->SetTexture(0, texture(1, 1, D3DFMT_A8R8G8B8, {argb(200, 10, 20, 30)}));
    device_->SetTexture(1, texture(2, 1, D3DFMT_A8R8G8B8, {argb(255, 0, 0, 0), argb(64, 0, 0, 0)}));
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    // Stage 1 passes the colour of stage 0 on and multiplies the alpha, so the mask's own black
    // must not appear in the result.
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    device_->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    // Makes the mask follow the second coordinate set. With the first, all its samples would be at
    // 0.5.
    device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    clear(0);
    // The mask's coordinates (second set) cover it once across 8 pixels.
    TLVertex v[4] = {
        {-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0.5f, 0.5f, 0, 0},
        {7.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0.5f, 0.5f, 1, 0},
        {7.5f, 7.5f, 0, 1, 0xFFFFFFFF, 0, 0.5f, 0.5f, 1, 1},
        {-0.5f, 7.5f, 0, 1, 0xFFFFFFFF, 0, 0.5f, 0.5f, 0, 1},
    };
    device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TLVertex));
    // Pixel 1 is at u = 0.1875 in the mask, its first texel, whose alpha of 255 changes nothing.
    EXPECT_EQ(pixel(1, 1), argb(200, 10, 20, 30));
    // Pixel 6 is at u = 0.8125, the second texel: 200 * 64 / 255 is about 50.
    EXPECT_NEAR(channel(pixel(6, 1), 24), 200 * 64 / 255.0, 1);
    // 0x0A, 0x14 and 0x1E are 10, 20 and 30, the picture's colour untouched by the mask.
    EXPECT_EQ(pixel(6, 1) & 0xFFFFFF, 0x0A141Eu);
    // Stage 1 disabled: the mask is ignored.
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    clear(0);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TLVertex));
    EXPECT_EQ(pixel(6, 1), argb(200, 10, 20, 30));
}

TEST_F(D3d9Draw, ExponentialFogOverDistance) {
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP);
    device_->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    const float density = 0.5f;
    // Render states are DWORDs, so a float is passed as its bit pattern. A conversion would turn
    // 0.5 into 0 and switch the fog's effect off.
    DWORD bits;
    std::memcpy(&bits, &density, 4);
    device_->SetRenderState(D3DRS_FOGDENSITY, bits);
    clear(0);
    // rhw 0.5: distance 2, f = exp(-1).
    TLVertex v[4] = {
        {-0.5f, -0.5f, 0, 0.5f, 0xFFFF0000, 0, 0, 0, 0, 0},
        {7.5f, -0.5f, 0, 0.5f, 0xFFFF0000, 0, 0, 0, 0, 0},
        {7.5f, 7.5f, 0, 0.5f, 0xFFFF0000, 0, 0, 0, 0, 0},
        {-0.5f, 7.5f, 0, 0.5f, 0xFFFF0000, 0, 0, 0, 0, 0},
    };
    // z is 0 at each corner, so the fog can come only from 1 / rhw. Fog taken from z would leave
    // the quad pure red.
    device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TLVertex));
    const double f = std::exp(-1.0);
    const std::uint32_t p = pixel(3, 3);
    // f is about 0.368, so red falls to about 94 and the fog's blue rises to about 161.
    EXPECT_NEAR(channel(p, 16), 255 * f, 1);
    EXPECT_NEAR(channel(p, 0), 255 * (1 - f), 1);
}

TEST_F(D3d9Draw, UntransformedTriangleEqualsItsPretransformedTwin) {
    std::vector<std::uint32_t> texels(16 * 16);
    // The multiplication wraps in 32 bits and spreads neighbouring indices over very different
    // colours, so a sample from the wrong texel is seen. The shift by 8 keeps the top byte free
    // for alpha.
    for (UINT i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | (i * 2654435761u >> 8);
    device_->SetTexture(0, texture(16, 16, D3DFMT_A8R8G8B8, texels));
    // The corners avoid regular pixel positions, so a small offset between the two ways of drawing
    // changes the covered pixels or the texels chosen.
    const TLVertex pre[3] = {{2.25f, 1.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                             {29.0f, 6.75f, 0.5f, 1, 0xFFFFFFFF, 0, 1, 0.2f, 0, 0},
                             {8.5f, 27.25f, 0.5f, 1, 0xFFFFFFFF, 0, 0.3f, 1, 0, 0}};
    clear(0);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, pre, sizeof(TLVertex));
    const auto twin = pixels();
    // An orthographic projection onto the 32 x 32 viewport: x in -16..16, y up.
    D3DMATRIX proj;
    std::memset(&proj, 0, sizeof proj);
    // x and y of -16 to 16 become -1 to 1. World and view stay at their identity defaults, and _44
    // keeps w at 1, so there is no perspective.
    proj._11 = 2.0f / size;
    proj._22 = 2.0f / size;
    proj._33 = 1.0f;
    proj._44 = 1.0f;
    device_->SetTransform(D3DTS_PROJECTION, &proj);
    Vertex un[3];
    // Undoes the viewport's mapping: screen x 2.25 becomes -13.75, which projects to -0.859 and
    // lands at (-0.859 + 1) * 16 = 2.25 again. y is turned round because it points up before the
    // projection.
    for (int i = 0; i < 3; ++i)
        un[i] = {pre[i].x - size / 2.0f, size / 2.0f - pre[i].y, 0.5f, 0xFFFFFFFF, 0, pre[i].u, pre[i].v, 0, 0};
    // Has to change before the draw, together with the stride of 36 bytes.
    device_->SetFVF(fvf);
    clear(0);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, un, sizeof(Vertex));
    const auto out = pixels();
    int drawn = 0, differ = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        drawn += twin[i] != 0;
        differ += !near(out[i], twin[i], 1);
    }
    // The triangle has an area of about 328 pixels. Without this check two empty pictures would
    // count as equal.
    EXPECT_GT(drawn, 200);
    EXPECT_EQ(differ, 0);
}

// A new render target reads black in every format, also when a draw first
// needs it as a texture (it is made in the middle of setting up the draw):
// the draw keeps its own target, scissor and colour mask. A filled target
// released just before leaves its memory to the new one.
TEST_F(D3d9Draw, ANewRenderTargetStartsBlackAndLeavesTheDrawAsItWas) {
    struct Case {
        D3DFORMAT format;
        std::uint32_t drawn; // what the black texture gives through the quad
    };
    const Case cases[] = {{D3DFMT_A8R8G8B8, 0x00000000u}, {D3DFMT_X8R8G8B8, 0xFF000000u},
                          {D3DFMT_R5G6B5, 0xFF000000u}};
    const RECT scissor{0, 0, LONG(size / 2), LONG(size)};
    // Set once, before the loop. The targets made and set in each round have to leave the
    // rectangle as it is.
    device_->SetScissorRect(&scissor);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        // Filled with white and then given up, so that a new target which took over its memory
        // without a clear would show white instead of black.
        IDirect3DTexture9* spoiler = render_into_new(c.format);
        ASSERT_TRUE(spoiler);
        clear(0xFFFFFFFF);
        // Moves the device off the spoiler, after which the release below gives up the last
        // reference.
        use_target(D3DFMT_A8R8G8B8);
        spoiler->Release();
        // Opaque blue marks the pixels the draw must leave alone and supplies the alpha it must
        // not overwrite.
        clear(0xFF0000FF);
        pixels(); // the driver lets the spoiler's memory go once its drawing is done

        IDirect3DTexture9* fresh = nullptr;
        ASSERT_EQ(device_->CreateTexture(size, size, 1, D3DUSAGE_RENDERTARGET, c.format, D3DPOOL_DEFAULT, &fresh,
                                         nullptr),
                  D3D_OK);
        // The new target has been neither cleared nor drawn into, so its first use is as the
        // texture of the quad below.
        device_->SetTexture(0, fresh);
        // Scissor and colour mask are set before the quad. If preparing the new texture disturbed
        // either, the right half or the alpha would come out wrong.
        device_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
        device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0x7); // no alpha
        quad(-0.5f, -0.5f, size - 0.5f, size - 0.5f, 0xFFFFFFFF);
        device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
        device_->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
        // Unbinds the texture, so the device no longer holds it when it is released at the end of
        // the round.
        device_->SetTexture(0, nullptr);
        const auto px = pixels();
        for (int y = 0; y < int(size); y += 3)
            for (int x = 0; x < int(size); x += 3) {
                // Left of column 16 the texture's black colour replaces the blue, and alpha stays
                // at 255 because it was masked. From 16 on, the scissor keeps the blue.
                const std::uint32_t want = x < int(size / 2) ? (0xFF000000u | (c.drawn & 0x00FFFFFFu)) : 0xFF0000FFu;
                ASSERT_EQ(px[std::size_t(y) * size + x], want) << x << "," << y;
            }

        IDirect3DTexture9* copy = nullptr;
        ASSERT_EQ(device_->CreateTexture(size, size, 1, 0, c.format, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
        const auto stored = read_back(fresh, copy, c.format);
        // Selects the bits that mean something in the format. The spare byte of X8R8G8B8 may hold
        // anything, while the alpha of A8R8G8B8 must be 0 as well.
        const std::uint32_t mask = d3d9_standin::stored_format_bytes(c.format) == 2 ? 0xFFFFu
                                   : c.format == D3DFMT_X8R8G8B8                   ? 0x00FFFFFFu
                                                                                   : 0xFFFFFFFFu;
        EXPECT_TRUE(std::all_of(stored.begin(), stored.end(), [&](std::uint32_t v) { return (v & mask) == 0; }));
        copy->Release();
        fresh->Release();
    }
}

// An X8R8G8B8 target's alpha reads as 1 whatever brought other alpha in, and
// blends as 1; sampled, the format gives alpha 1 too.
TEST_F(D3d9Draw, AnX8R8G8B8TargetKeepsAlphaOne) {
    IDirect3DTexture9* source = render_into_new(D3DFMT_A8R8G8B8);
    ASSERT_TRUE(source);
    IDirect3DSurface9* from = nullptr;
    source->GetSurfaceLevel(0, &from);
    // Goes into source, still the current target. It lays down the alpha of 0x40 that a later step
    // copies.
    clear(0x40A0B0C0);
    // Makes the X8R8G8B8 target the current one and target_. source stays alive through the test's
    // own reference.
    use_target(D3DFMT_X8R8G8B8);
    EXPECT_EQ(pixel(20, 20), 0xFF000000u) << "new";
    IDirect3DSurface9* to = nullptr;
    target_->GetSurfaceLevel(0, &to);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    // Each step brings other alpha into a part of the target holding (5, 3).
    struct Step {
        const char* name;
        // Runs inside the loop below, so the locals it refers to are still there.
        std::function<void()> bring;
        std::uint32_t colour; // at (5, 3) afterwards, alpha 1
    };
    // Both rectangles hold (5, 3) and leave out (20, 20), so one pixel sees the change and the
    // other shows that the rest of the target keeps its alpha.
    const RECT copied{2, 1, 10, 6}, locked_part{4, 2, 12, 7};
    // The steps build on each other on one target and run in this order. The four colours differ,
    // so a step without effect fails on the colour and not just on the alpha.
    const Step steps[] = {
        {"a clear with alpha 0", [&] { clear(0x00204060); }, 0xFF204060u},
        {"an unblended draw with alpha 0x10", [&] { quad(-0.5f, -0.5f, 7.5f, 7.5f, 0x10306090); }, 0xFF306090u},
        {"a copy from a target of alpha 0x40",
         [&] { ASSERT_EQ(device_->StretchRect(from, &copied, to, &copied, D3DTEXF_POINT), D3D_OK); }, 0xFFA0B0C0u},
        {"a write of alpha 0 through a lock", [&] { fill_locked(target_, &locked_part, 0x00ABCDEFu); },
         0xFFABCDEFu},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.bring();
        EXPECT_EQ(pixel(5, 3), step.colour);
        EXPECT_EQ(channel(pixel(20, 20), 24), 0xFF);
        // Destination alpha 1: the source's factor 0, the destination's 1.
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        // With destination alpha 1 the result is s * 0 + d * 1, so the white quad must change
        // nothing. Had the target kept the step's alpha, white would come through.
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVDESTALPHA);
        device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_DESTALPHA);
        quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);
        // Off again before the next step, whose draw is meant to be unblended.
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        EXPECT_EQ(pixel(5, 3), step.colour);
    }
    // Drawn from, the X8R8G8B8 target gives alpha 1.
    ASSERT_EQ(device_->SetRenderTarget(0, from), D3D_OK);
    // Transparent black in source, so an alpha of 255 found there later can only have come from
    // the quad.
    clear(0);
    device_->SetTexture(0, target_);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    quad(-0.5f, -0.5f, size - 0.5f, size - 0.5f, 0xFFFFFFFF);
    device_->SetTexture(0, nullptr);
    IDirect3DTexture9* copy = nullptr;
    ASSERT_EQ(device_->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
    // (5, 3) holds the colour of the last step, the locked write.
    EXPECT_EQ(read_back(source, copy, D3DFMT_A8R8G8B8)[3 * size + 5], 0xFFABCDEFu);
    // So does a texture of the format whose unused byte holds 0.
    device_->SetTexture(0, texture(2, 2, D3DFMT_X8R8G8B8, std::vector<std::uint32_t>(4, 0x00123456u)));
    quad(-0.5f, -0.5f, size - 0.5f, size - 0.5f, 0xFFFFFFFF);
    device_->SetTexture(0, nullptr);
    // Drawn over the same target, so the colour shows that this texture was sampled and not the
    // one before.
    EXPECT_EQ(read_back(source, copy, D3DFMT_A8R8G8B8)[3 * size + 3], 0xFF123456u);
    // Copied from a texture of the format that is no target, too.
    IDirect3DTexture9* dynamic = nullptr;
    ASSERT_EQ(device_->CreateTexture(size, size, 1, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &dynamic,
                                     nullptr),
              D3D_OK);
    // Null fills the texture, which is allowed because it is size x size.
    fill_locked(dynamic, nullptr, 0x00654321u);
    IDirect3DSurface9* plain = nullptr;
    dynamic->GetSurfaceLevel(0, &plain);
    // No draw is involved here: the copy itself has to supply the alpha when it goes from X8R8G8B8
    // to A8R8G8B8.
    ASSERT_EQ(device_->StretchRect(plain, &copied, from, &copied, D3DTEXF_POINT), D3D_OK);
    const auto copied_pixels = read_back(source, copy, D3DFMT_A8R8G8B8);
    EXPECT_EQ(copied_pixels[3 * size + 5], 0xFF654321u);
    EXPECT_EQ(copied_pixels[20 * size + 20], 0xFF123456u) << "outside the copy";
    plain->Release();
    dynamic->Release();
    copy->Release();
    to->Release();
    from->Release();
    source->Release();
}

TEST_F(D3d9Draw, StretchRectFillsA1080pTarget) {
    IDirect3DTexture9* big = nullptr;
    ASSERT_EQ(device_->CreateTexture(1920, 1080, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &big,
                                     nullptr),
              D3D_OK);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    clear(0xFF000000);
    // size / 2 is an integer 16, so the red covers columns 0 to 15.
    quad(-0.5f, -0.5f, size / 2 - 0.5f, size - 0.5f, 0xFFFF0000); // left half red
    IDirect3DSurface9* src = nullptr;
    IDirect3DSurface9* dst = nullptr;
    target_->GetSurfaceLevel(0, &src);
    big->GetSurfaceLevel(0, &dst);
    // Null rectangles stretch the whole source over the whole destination, 60 times in width and
    // 33.75 times in height.
    ASSERT_EQ(device_->StretchRect(src, nullptr, dst, nullptr, D3DTEXF_LINEAR), D3D_OK);
    const RECT outside{0, 0, 2000, 10};
    // The right edge of 2000 is beyond the 1920 columns. The call must refuse, not clip, and the
    // pixels read below must still be those of the stretch before it.
    EXPECT_EQ(device_->StretchRect(src, nullptr, dst, &outside, D3DTEXF_LINEAR), D3DERR_INVALIDCALL);
    IDirect3DTexture9* sys = nullptr;
    ASSERT_EQ(device_->CreateTexture(1920, 1080, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &sys, nullptr), D3D_OK);
    IDirect3DSurface9* sys_surface = nullptr;
    sys->GetSurfaceLevel(0, &sys_surface);
    ASSERT_EQ(device_->GetRenderTargetData(dst, sys_surface), D3D_OK);
    const auto px = d3d9kit::read_texture(sys);
    // Column 100 comes from source column 1 and column 1800 from 30, both far from the border at
    // 960 where the filter mixes. The two corners show that the picture reaches the target's
    // edges.
    EXPECT_EQ(px[540u * 1920 + 100], 0xFFFF0000u);
    EXPECT_EQ(px[540u * 1920 + 1800], 0xFF000000u);
    EXPECT_EQ(px[0], 0xFFFF0000u);
    EXPECT_EQ(px[1079u * 1920 + 1919], 0xFF000000u);
    sys_surface->Release();
    sys->Release();
    src->Release();
    dst->Release();
    big->Release();
}

// The images layer's software triangles and the stand-in agree.
TEST_F(D3d9Draw, SoftwareTrianglesAgree) {
    constexpr int n = 16;
    Sexy::MemoryImage tex(n, n);
    std::vector<std::uint32_t> texels(n * n);
    // Alpha runs from 40 to 239, so each texel is blended and none simply replaces or leaves the
    // background.
    for (int i = 0; i < n * n; ++i) texels[i] = (std::uint32_t(40 + (i * 7) % 200) << 24) | (i * 2654435761u >> 8);
    std::copy(texels.begin(), texels.end(), tex.GetBits());
    // The bits were written through the pointer, so the image is told of the change before it is
    // drawn from.
    tex.BitsChanged();
    Sexy::MemoryImage dest(size, size);
    std::fill_n(dest.GetBits(), size * size, argb(255, 30, 60, 90));
    dest.BitsChanged();
    // Two triangles that do not overlap: each pixel is blended once.
    Sexy::TriVertex tris[2][3] = {
        {{2.25f, 1.5f, 0, 1, 0, 0, 0, 0, 0xFFFFFFFF}, {29.0f, 6.75f, 0, 1, 1, 0.2f, 0, 0, 0xFFFFFFFF},
         {8.5f, 27.25f, 0, 1, 0.3f, 1, 0, 0, 0xFFFFFFFF}},
        {{31.f, 31.f, 0, 1, 1, 1, 0, 0, 0xC0FF8040}, {19.5f, 31.f, 0, 1, 0, 1, 0, 0, 0xC0FF8040},
         {31.f, 14.25f, 0, 1, 1, 0.3f, 0, 0, 0xC0FF8040}},
    };
    Sexy::Graphics g(&dest);
    g.DrawTrianglesTex(&tex, tris, 2);
    const std::uint32_t* soft = dest.GetBits();

    device_->SetTexture(0, texture(n, n, D3DFMT_A8R8G8B8, texels));
    // The second triangle's diffuse alpha is 0xC0. It has to be multiplied with the texel's alpha,
    // where the default would take the texture's alone.
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    // The same background as in the software image, since blending carries it into the result.
    clear(argb(255, 30, 60, 90));
    TLVertex v[6];
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k) {
            const auto& s = tris[t][k];
            // Copied member by member because the two layouts differ: TLVertex has its colours
            // before the coordinates, and the triangle vertex has its colour last.
            v[t * 3 + k] = {s.x, s.y, s.z, s.rhw, s.color, 0, s.u, s.v, s.u2, s.v2};
        }
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(TLVertex));
    const auto hard = pixels();
    int differ = 0, covered = 0;
    for (std::size_t i = 0; i < hard.size(); ++i) {
        covered += hard[i] != argb(255, 30, 60, 90);
        // Alpha is set to 255 on both sides, so only the colours are compared, with one step left
        // for rounding.
        if (!near(hard[i] | 0xFF000000u, soft[i] | 0xFF000000u, 1)) {
            ++differ;
            ADD_FAILURE() << "pixel " << i % size << "," << i / size << std::hex << " stand-in " << hard[i] << " software "
                          << soft[i];
        }
    }
    // The two triangles have about 424 pixels of area. The limit guards against a comparison of
    // two plain backgrounds.
    EXPECT_GT(covered, 300);
    EXPECT_EQ(differ, 0);
}

TEST_F(D3d9Draw, StageOperationsTextureMatricesAndWireframe) {
    // The first texel serves the stage operations. The second is there for the texture matrix to
    // find.
    device_->SetTexture(0, texture(2, 1, D3DFMT_A8R8G8B8, {argb(255, 100, 40, 10), argb(255, 200, 80, 20)}));
    struct Case {
        DWORD op;
        std::uint32_t want;
    };
    // Texture (100, 40, 10) against diffuse (60, 100, 250).
    for (const Case& c : {Case{D3DTOP_MODULATE, argb(255, 24, 16, 10)}, Case{D3DTOP_MODULATE2X, argb(255, 47, 31, 20)},
                          Case{D3DTOP_ADD, argb(255, 160, 140, 255)}, Case{D3DTOP_SELECTARG1, argb(255, 100, 40, 10)},
                          Case{D3DTOP_SUBTRACT, argb(255, 24, 16, 10)}}) {
        device_->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
        clear(0);
        // u stays below 0.25, inside the first of the two texels, so the colour is the same across
        // the quad.
        quad(-0.5f, -0.5f, 7.5f, 7.5f, argb(255, 60, 100, 250), 0, 0, 0.25f, 1);
        // MODULATE gives red 100 * 60 / 255, about 23.5, and ADD caps blue 10 + 250 at 255.
        // Results between two steps may round either way, hence the tolerance.
        EXPECT_TRUE(near(pixel(2, 2), c.want, 1)) << "op " << c.op << std::hex << " got " << pixel(2, 2);
    }
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // COUNT3 texture matrix on (u, v, 1, 1): u' = u + 0.5 picks the second texel.
    D3DMATRIX m;
    std::memset(&m, 0, sizeof m);
    m._11 = m._22 = m._33 = m._44 = 1;
    // Coordinates are row vectors, so the third row is multiplied by the constant 1 and added.
    // Pixel 2 goes from u = 0.078 to 0.578, past the middle of the texture.
    m._31 = 0.5f;
    device_->SetTransform(D3DTS_TEXTURE0, &m);
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
    clear(0);
    quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF, 0, 0, 0.25f, 1);
    EXPECT_EQ(pixel(2, 2), argb(255, 200, 80, 20));
    // The matrix stays set. Turning the flag off is enough to bring back the first texel.
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    clear(0);
    quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF, 0, 0, 0.25f, 1);
    EXPECT_EQ(pixel(2, 2), argb(255, 100, 40, 10));
    // Wireframe draws the outline only.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    clear(0);
    quad(2, 2, 20, 20, 0xFFFFFFFF);
    // Not on the diagonal from (2, 2) to (20, 20) that the two triangles share and wireframe draws
    // as well.
    EXPECT_EQ(pixel(14, 8), 0u) << "inside stays empty";
    EXPECT_NE(pixel(11, 2), 0u) << "the top edge is drawn";
    device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    clear(0);
    quad(2, 2, 20, 20, 0xFFFFFFFF);
    EXPECT_NE(pixel(11, 11), 0u);
}

} // namespace

// The draw observer sees each quad on the target with the part of the
// texture it shows and its blend; a strip of two quads is two pictures.
TEST_F(D3d9Draw, DrawObserverReportsEachQuad) {
    std::vector<d3d9_standin::DrawnPicture> seen;
    // Copies each picture into a local vector, so the observer has to be removed before the test
    // returns.
    d3d9_standin::set_draw_observer([&seen](const d3d9_standin::DrawnPicture& p) { seen.push_back(p); });
    device_->SetTexture(0, texture(16, 8, D3DFMT_A8R8G8B8, std::vector<std::uint32_t>(16 * 8, 0xFF102030u)));
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // 8 x 4 pixels showing half of the texture each way, so 8 x 4 of its 16 x 8 texels.
    quad(2, 3, 10, 7, 0xFFFFFFFFu, 0, 0, 0.5f, 0.5f);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // Two quads side by side, sharing the edge at x = 4. u is 1 at both ends of the second, so its
    // source is 0 texels wide.
    TLVertex strip[6] = {
        {0, 0, 0, 1, 0xFFFFFFFFu, 0, 0, 0, 0, 0},  {0, 4, 0, 1, 0xFFFFFFFFu, 0, 0, 1, 0, 0},
        {4, 0, 0, 1, 0xFFFFFFFFu, 0, 1, 0, 0, 0},  {4, 4, 0, 1, 0xFFFFFFFFu, 0, 1, 1, 0, 0},
        {12, 0, 0, 1, 0xFFFFFFFFu, 0, 1, 0, 0, 0}, {12, 4, 0, 1, 0xFFFFFFFFu, 0, 1, 1, 0, 0},
    };
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 4, strip, sizeof(TLVertex)), D3D_OK);
    // The last observed quad has neither texture nor blending, which is reported as zeros for the
    // texture fields and the blend.
    device_->SetTexture(0, nullptr);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    quad(1, 1, 31, 31, 0xFF00FF00u);
    d3d9_standin::set_draw_observer(nullptr);
    // Drawn after the observer is gone. It must not appear, so the count below stays at four.
    quad(0, 0, 1, 1, 0xFF00FF00u);

    struct Expected {
        // Position and size on the target, size of the part shown in texels, size of the texture,
        // blend. The blend is 0 when off, 1 with INVSRCALPHA as destination factor and 2 with ONE.
        int x, y, w, h, sw, sh, tw, th, blend;
    };
    const Expected expected[] = {
        {2, 3, 8, 4, 8, 4, 16, 8, 1},
        {0, 0, 4, 4, 16, 8, 16, 8, 2},
        {4, 0, 8, 4, 0, 8, 16, 8, 2},
        {1, 1, 30, 30, 0, 0, 0, 0, 0},
    };
    // Fatal, because the loop indexes expected by the number of pictures seen.
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const auto& s = seen[i];
        const Expected& e = expected[i];
        EXPECT_EQ((std::vector<int>{s.x, s.y, s.width, s.height, s.source_width, s.source_height, s.texture_width,
                                    s.texture_height, s.blend}),
                  (std::vector<int>{e.x, e.y, e.w, e.h, e.sw, e.sh, e.tw, e.th, e.blend}))
            << "picture " << i;
    }
}

// A linearly filtered quad that copies whole texels one to one samples
// nearest: its pixels are the filtered drawing's and the texels themselves;
// a quad off by half a pixel, scaled or mirrored is still filtered.
TEST_F(D3d9Draw, WholeTexelCopiesKeepTheFilteredPixels) {
    std::vector<std::uint32_t> texels(8 * 8);
    // The product is cut to 32 bits before the shift, as size_t may be wider and would let higher
    // bits into the alpha byte.
    for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | std::uint32_t(i * 2654435761u) >> 8;
    device_->SetTexture(0, texture(8, 8, D3DFMT_A8R8G8B8, texels));
    // All three filters are linear, so nearest sampling can come only from the whole-texel rule.
    for (DWORD f : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER})
        device_->SetSamplerState(0, D3DSAMPLERSTATETYPE(f), D3DTEXF_LINEAR);
    struct Case {
        const char* name;
        // Only u varies between the cases. v runs from 0 to 1 throughout.
        float x0, y0, x1, y1, u0, u1;
        // Whether the pixels must also equal the texels, on top of both drawings being alike.
        bool copies;
    };
    // From 2.5 to 10.5, pixels 3 to 10 each hit a texel's centre. From 3.0 the samples fall on the
    // borders between texels. The scaled quad spreads 8 texels over 16 pixels, and the mirrored
    // one runs u backwards.
    const Case cases[] = {
        {"whole pixels", 2.5f, 2.5f, 10.5f, 10.5f, 0, 1, true},
        {"half a pixel off", 3.0f, 4.0f, 11.0f, 12.0f, 0, 1, false},
        {"scaled", 2.5f, 3.5f, 18.5f, 19.5f, 0, 1, false},
        {"mirrored", 2.5f, 3.5f, 10.5f, 11.5f, 1, 0, false},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> drawn[2];
        for (int filtered = 0; filtered < 2; ++filtered) {
            // The first drawing may use the nearest texel and the second has to filter, so the
            // second is the reference.
            d3d9_standin::set_nearest_for_whole_texels(filtered == 0);
            clear(0);
            quad(c.x0, c.y0, c.x1, c.y1, 0xFFFFFFFFu, c.u0, 0, c.u1, 1);
            drawn[filtered] = pixels();
        }
        // The switch takes no device, so it is put back on before the checks and doesn't stay off
        // for later tests.
        d3d9_standin::set_nearest_for_whole_texels(true);
        EXPECT_EQ(drawn[0], drawn[1]) << c.name;
        if (!c.copies) continue;
        // Pixel (3, 3) is the first the quad covers and shows texel (0, 0).
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(drawn[0][std::size_t(y + 3) * size + std::size_t(x + 3)], texels[std::size_t(y) * 8 + x])
                    << c.name << " at " << x << ", " << y;
    }
}
