// The Direct3D 9 stand-in: values, the adapter description and script,
// faults, checks of sizes and threads, counters and presentation.

#include <d3d9kit/D3d9Kit.h>
#include <dxerr.h>

#include <sexy/Graphics.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <cstring>
#include <thread>

namespace {

using namespace d3d9_standin;

// The drawing state of the images layer carries Direct3D's own values.
static_assert(Sexy::d3d9::BLEND_ZERO == D3DBLEND_ZERO && Sexy::d3d9::BLEND_ONE == D3DBLEND_ONE &&
              Sexy::d3d9::BLEND_SRCCOLOR == D3DBLEND_SRCCOLOR && Sexy::d3d9::BLEND_INVSRCCOLOR == D3DBLEND_INVSRCCOLOR &&
              Sexy::d3d9::BLEND_SRCALPHA == D3DBLEND_SRCALPHA && Sexy::d3d9::BLEND_INVSRCALPHA == D3DBLEND_INVSRCALPHA &&
              Sexy::d3d9::BLEND_DESTALPHA == D3DBLEND_DESTALPHA &&
              Sexy::d3d9::BLEND_INVDESTALPHA == D3DBLEND_INVDESTALPHA &&
              Sexy::d3d9::BLEND_DESTCOLOR == D3DBLEND_DESTCOLOR &&
              Sexy::d3d9::BLEND_INVDESTCOLOR == D3DBLEND_INVDESTCOLOR);
// All of these comparisons run at compile time, so a value changed on either side stops the build
// instead of showing up as wrong texture blending.
static_assert(Sexy::d3d9::TOP_DISABLE == D3DTOP_DISABLE && Sexy::d3d9::TOP_SELECTARG1 == D3DTOP_SELECTARG1 &&
              Sexy::d3d9::TOP_SELECTARG2 == D3DTOP_SELECTARG2 && Sexy::d3d9::TOP_MODULATE == D3DTOP_MODULATE &&
              Sexy::d3d9::TOP_MODULATE2X == D3DTOP_MODULATE2X && Sexy::d3d9::TOP_MODULATE4X == D3DTOP_MODULATE4X &&
              Sexy::d3d9::TOP_ADD == D3DTOP_ADD);
static_assert(Sexy::d3d9::CMP_NEVER == D3DCMP_NEVER && Sexy::d3d9::CMP_LESS == D3DCMP_LESS &&
              Sexy::d3d9::CMP_EQUAL == D3DCMP_EQUAL && Sexy::d3d9::CMP_LESSEQUAL == D3DCMP_LESSEQUAL &&
              Sexy::d3d9::CMP_GREATER == D3DCMP_GREATER && Sexy::d3d9::CMP_NOTEQUAL == D3DCMP_NOTEQUAL &&
              Sexy::d3d9::CMP_GREATEREQUAL == D3DCMP_GREATEREQUAL && Sexy::d3d9::CMP_ALWAYS == D3DCMP_ALWAYS);

// Direct3D 9's documented values and layouts.
static_assert(D3DERR_DEVICELOST == HRESULT(0x88760868) && D3DERR_DEVICENOTRESET == HRESULT(0x88760869) &&
              D3DERR_INVALIDCALL == HRESULT(0x8876086C) && D3DERR_OUTOFVIDEOMEMORY == HRESULT(0x8876017C));
// The DXT1 value is a four-character code stored little-endian: 0x44, 0x58, 0x54, 0x31 are the
// letters D, X, T, 1.
static_assert(D3DFMT_A8R8G8B8 == 21 && D3DFMT_R5G6B5 == 23 && D3DFMT_A4R4G4B4 == 26 && D3DFMT_A8 == 28 &&
              D3DFMT_DXT1 == 0x31545844);
// Four 4-byte members, starting with VertexProcessingCaps itself, lie before
// MaxVertexBlendMatrixIndex, which makes 16; one missing or added between them would shift
// everything behind.
static_assert(offsetof(D3DCAPS9, MaxVertexBlendMatrixIndex) - offsetof(D3DCAPS9, VertexProcessingCaps) == 16);
// DriverVersion follows text arrays of 512, 512 and 32 bytes, which gives 1056. The 52 holds only
// with 8-byte window handles: seven 4-byte members end at 28, padding moves hDeviceWindow to 32,
// and three more 4-byte members follow it at 40.
static_assert(offsetof(D3DADAPTER_IDENTIFIER9, DriverVersion) == 1056 && offsetof(D3DPRESENT_PARAMETERS, Flags) == 52);
// D3DLOCKED_RECT takes 16 bytes because the 4-byte pitch is padded so that the 8-byte pointer is
// aligned.
static_assert(sizeof(D3DLOCKED_RECT) == 16 && sizeof(D3DVIEWPORT9) == 24 && sizeof(PALETTEENTRY) == 4);

TEST(D3d9Values, StatesDefaultsAndNames) {
    // The first and last states together with the sort check pin down the table's order and its
    // range, so an entry inserted in the wrong place or dropped is noticed here.
    EXPECT_EQ(render_states[0], D3DRS_ZENABLE);
    EXPECT_EQ(render_states[102], D3DRS_BLENDOPALPHA);
    EXPECT_TRUE(std::is_sorted(std::begin(render_states), std::end(render_states)));
    EXPECT_EQ(default_render_state(D3DRS_CULLMODE), DWORD(D3DCULL_CCW));
    EXPECT_EQ(default_render_state(D3DRS_ALPHAFUNC), DWORD(D3DCMP_ALWAYS));
    // One bit for each of red, green, blue and alpha: all four channels are written by default.
    EXPECT_EQ(default_render_state(D3DRS_COLORWRITEENABLE), 0x0Fu);
    EXPECT_EQ(default_render_state(D3DRS_SRCBLENDALPHA), DWORD(D3DBLEND_ONE));
    // Stage defaults depend on the stage number: stage 0 is active, later ones start disabled, and
    // each stage's coordinate index is its own number, hence 3 for stage 3.
    EXPECT_EQ(default_stage_state(0, D3DTSS_ALPHAOP), DWORD(D3DTOP_SELECTARG1));
    EXPECT_EQ(default_stage_state(3, D3DTSS_COLOROP), DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(default_stage_state(3, D3DTSS_TEXCOORDINDEX), 3u);
    EXPECT_EQ(default_sampler_state(D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(default_sampler_state(D3DSAMP_MAXANISOTROPY), 1u);
    EXPECT_STREQ(format_short_name(D3DFMT_DXT3), "DXT3");
    // An unknown format gives a null pointer, not a placeholder text, so callers have to check
    // before they print the name.
    EXPECT_EQ(format_short_name(D3DFORMAT(999)), nullptr);
    // The lookup takes the full D3DFMT_ spelling too, although the short names handed out lack
    // that prefix.
    EXPECT_EQ(format_from_short_name("D3DFMT_A4R4G4B4"), D3DFMT_A4R4G4B4);
    EXPECT_STREQ(DXGetErrorString(D3DERR_DEVICELOST), "D3DERR_DEVICELOST");
    EXPECT_STREQ(DXGetErrorString(S_OK), "S_OK");
    EXPECT_STREQ(DXGetErrorString(HRESULT(0x80001234)), "Unknown");
    // The version must match D3D_SDK_VERSION, which the fixture passes with success; another
    // number yields no interface.
    EXPECT_EQ(Direct3DCreate9(32), nullptr);
}

// Gives each test a 16 by 16 window with a GL context and cleared global fault and call counters.
// The Direct3D objects are not made here, so that a test can set faults or a script before it
// creates them.
class D3d9 : public ::testing::Test {
protected:
    void SetUp() override {
        // Faults and counters live outside the fixture, so values from an earlier test would
        // otherwise carry over into this one.
        reset_faults();
        reset_call_counts();
        // A fatal failure here skips the test body, but TearDown still runs, which is one reason
        // why it checks both pointers for null.
        ASSERT_TRUE(window_.ok());
    }
    // Runs before the members are destroyed, so the window and its GL context still exist while
    // the device lets go of its resources. The device goes first, then the interface that created
    // it.
    void TearDown() override {
        if (device_) device_->Release();
        if (d3d_) d3d_->Release();
        reset_faults();
    }
    // Has to return void because the ASSERT macros leave it with a plain return. Tests that need
    // an interface without a device, or want creation to fail, make their objects themselves.
    void make() {
        d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d_, nullptr);
        device_ = d3d9kit::make_device(d3d_, window_.hwnd(), 16, 16);
        ASSERT_NE(device_, nullptr);
    }

    // The size equals the back buffer that make() asks for; the pixel indexes of the form y * 16 +
    // x rely on it.
    d3d9kit::GLWindow window_{16, 16};
    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
};

TEST_F(D3d9, DefaultAdapter) {
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_EQ(d3d_->GetAdapterCount(), 1u);
    D3DDISPLAYMODE current;
    ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &current), D3D_OK);
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    EXPECT_EQ(int(current.Width), desktop.w);
    // SDL reports a refresh rate of 0 when it does not know one; the adapter then has to say 60.
    EXPECT_EQ(current.RefreshRate, desktop.refresh_rate ? UINT(desktop.refresh_rate) : 60u);
    for (D3DFORMAT f : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
        std::vector<std::pair<UINT, UINT>> sizes;
        // Mode indexes count separately for each format, so the loop bound must come from the same
        // format that is enumerated.
        for (UINT i = 0; i < d3d_->GetAdapterModeCount(0, f); ++i) {
            D3DDISPLAYMODE m;
            ASSERT_EQ(d3d_->EnumAdapterModes(0, f, i, &m), D3D_OK);
            sizes.emplace_back(m.Width, m.Height);
        }
        // The desktop's own size must be listed in both formats as well, even when it is none of
        // the usual three.
        for (auto s : {std::pair<UINT, UINT>{640, 480}, {800, 600}, {1024, 768}, {current.Width, current.Height}})
            EXPECT_NE(std::find(sizes.begin(), sizes.end(), s), sizes.end()) << s.first << "x" << s.second;
        EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, f, f, FALSE), D3D_OK);
    }
    // A format with alpha is no display format: it yields zero modes, not an error code.
    EXPECT_EQ(d3d_->GetAdapterModeCount(0, D3DFMT_A8R8G8B8), 0u);
    EXPECT_NE(d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, FALSE), D3D_OK);
    D3DCAPS9 hal, ref;
    ASSERT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &hal), D3D_OK);
    ASSERT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_REF, &ref), D3D_OK);
    EXPECT_TRUE(hal.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_TRUE(hal.DevCaps & D3DDEVCAPS_PUREDEVICE);
    // The mask tests both bits at once: either one set would mean that textures are limited to
    // certain sizes.
    EXPECT_FALSE(hal.TextureCaps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY));
    EXPECT_EQ(hal.MaxTextureAspectRatio, 0u);
    EXPECT_EQ(hal.MaxTextureBlendStages, 8u);
    EXPECT_EQ(hal.MaxStreams, 16u);
    // glGetIntegerv needs a current context. The caps are fetched again afterwards, so both
    // numbers come from the same context.
    SDL_GL_MakeCurrent(window_.hwnd()->sdl, static_cast<SDL_GLContext>(window_.hwnd()->gl));
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    ASSERT_EQ(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &hal), D3D_OK);
    EXPECT_EQ(hal.MaxTextureWidth, DWORD(side));
    for (D3DFORMAT f : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_R5G6B5})
        EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, f), D3D_OK);
    // EXPECT_NE accepts any failure code; only the refusal matters here. The paletted and
    // compressed formats are refused again when a texture is created.
    for (D3DFORMAT f : {D3DFMT_P8, D3DFMT_DXT1, D3DFMT_X1R5G5B5, D3DFMT_A8})
        EXPECT_NE(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, f), D3D_OK);
    EXPECT_NE(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                      D3DFMT_D16),
              D3D_OK);
    EXPECT_EQ(d3d_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, FALSE, D3DMULTISAMPLE_NONE, nullptr),
              D3D_OK);
    EXPECT_NE(d3d_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, FALSE, D3DMULTISAMPLE_2_SAMPLES,
                                               nullptr),
              D3D_OK);
    D3DADAPTER_IDENTIFIER9 id;
    ASSERT_EQ(d3d_->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    EXPECT_NE(std::string(id.Description), "");
    // There is one adapter, so index 1 is the first one out of range.
    EXPECT_EQ(d3d_->GetAdapterIdentifier(1, 0, &id), D3DERR_INVALIDCALL);
}

TEST(D3d9Script, ParsesEveryDirective) {
    std::vector<AdapterDescription> a;
    std::string error;
    // Each "adapter" line opens a new block, and the directives after it apply to that block. The
    // second block is left empty to show that it gets defaults and inherits nothing from the
    // first.
    ASSERT_TRUE(parse_adapter_script(R"(# two adapters
adapter
description  Fancy card  # trailing comment
driver fancy.dll
device_id 0x10
vendor_id 4318
driver_version 0x0006000E000A0001
current 1280 1024 75 X8R8G8B8
mode X8R8G8B8 1280 1024 75
mode R5G6B5 640 480 60
devices HAL
hardware_tnl 0
pure_device 0
pow2 1
squareonly 1
nonpow2conditional 1
max_texture 1024 512
aspect 8
stages 4
streams 2
texture_formats A8R8G8B8 D3DFMT_R5G6B5
render_target_formats A8R8G8B8
back_buffer_formats X8R8G8B8 A8R8G8B8
depth_formats D24S8 D16
multisample 0 2 4
adapter
)",
                                     a, error))
        << error;
    ASSERT_EQ(a.size(), 2u);
    // Both the comment behind the text and the blanks around the text are dropped, while the blank
    // between the two words stays.
    EXPECT_EQ(a[0].description, "Fancy card");
    // Numbers may be written in hexadecimal or decimal: 0x10 reads as 16, and 4318 stands for
    // itself.
    EXPECT_EQ(a[0].device_id, 16u);
    EXPECT_EQ(a[0].vendor_id, 4318u);
    // Needs all 64 bits; its four 16-bit parts, from the top, are 6, 14, 10 and 1.
    EXPECT_EQ(a[0].driver_version, 0x0006000E000A0001ull);
    EXPECT_EQ(a[0].current.refresh, 75u);
    EXPECT_EQ(a[0].modes.size(), 2u);
    // Only HAL is named in "devices", so naming one device type leaves the other switched off.
    EXPECT_TRUE(a[0].hal);
    EXPECT_FALSE(a[0].ref);
    EXPECT_FALSE(a[0].hardware_tnl);
    EXPECT_TRUE(a[0].pow2 && a[0].square_only && a[0].nonpow2_conditional);
    // "max_texture" takes the width first, then the height.
    EXPECT_EQ(a[0].max_texture_height, 512u);
    EXPECT_EQ(a[0].aspect, 8u);
    EXPECT_EQ(a[0].stages, 4u);
    // Names with and without the D3DFMT_ prefix can be mixed in one list.
    EXPECT_EQ(a[0].texture_formats, (std::vector<D3DFORMAT>{D3DFMT_A8R8G8B8, D3DFMT_R5G6B5}));
    EXPECT_EQ(a[0].depth_formats.size(), 2u);
    EXPECT_EQ(a[0].multisample, (std::vector<int>{0, 2, 4}));
    EXPECT_TRUE(a[1].modes.empty());
    // The first block set X8R8G8B8 and A8R8G8B8; this one shows the default pair.
    EXPECT_EQ(a[1].back_buffer_formats, (std::vector<D3DFORMAT>{D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}));
    // The list still holds two adapters at this point, so the check for an empty one shows that
    // parsing replaces the list and does not append to it.
    EXPECT_TRUE(parse_adapter_script("# nothing\n", a, error));
    EXPECT_TRUE(a.empty());
    struct Bad {
        const char* text;
        const char* error;
    };
    for (const Bad& b : {Bad{"mode X8R8G8B8 1 1 1\n", "line 1: \"mode\" before the first \"adapter\""},
                         Bad{"adapter\nmode BOGUS 1 1 1\n", "line 2: bad value for \"mode\""},
                         Bad{"adapter\n\nstages 9\n", "line 3: bad value for \"stages\""},
                         Bad{"adapter\npow2 yes\n", "line 2: bad value for \"pow2\""},
                         Bad{"adapter\nwarp 9\n", "line 2: unknown directive \"warp\""}}) {
        EXPECT_FALSE(parse_adapter_script(b.text, a, error));
        EXPECT_EQ(error, b.error);
        // Four of the five scripts have a good "adapter" line before the bad one, yet nothing of
        // it may remain: a failed parse leaves the list empty.
        EXPECT_TRUE(a.empty());
    }
}

TEST_F(D3d9, ScriptFileIsReadAndDamageFallsBack) {
    d3d9kit::Scratch scratch("d3d9_script");
    {
        // Each script sits in its own block, so its object is destroyed before the next one is
        // made. The changing results also show that current_adapters() does not hold on to the
        // first script it read.
        d3d9kit::AdapterScript script(scratch, "adapter\ndescription One\nadapter\ndescription Two\n");
        EXPECT_EQ(current_adapters().size(), 2u);
        EXPECT_EQ(current_adapters()[1].description, "Two");
    }
    {
        // One bad value discards the whole script. The default also has a single adapter, so the
        // count alone would not tell them apart; the description does.
        d3d9kit::AdapterScript script(scratch, "adapter\nstreams lots\n");
        ASSERT_EQ(current_adapters().size(), 1u);
        EXPECT_EQ(current_adapters()[0].description, default_adapters()[0].description);
    }
    ::setenv("BV_D3D9_ADAPTERS", (scratch.path() / "missing.txt").c_str(), 1);
    // A file that does not exist counts like a damaged one. The variable is removed afterwards
    // because the environment outlives this test.
    EXPECT_EQ(current_adapters().size(), 1u);
    ::unsetenv("BV_D3D9_ADAPTERS");
}

TEST_F(D3d9, FaultsAreInjected) {
    faults().display_mode_unknown = true;
    faults().create_device_fails = true;
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    D3DDISPLAYMODE m;
    d3d_->GetAdapterDisplayMode(0, &m);
    EXPECT_EQ(m.Format, D3DFMT_UNKNOWN);
    D3DPRESENT_PARAMETERS pp = d3d9kit::windowed_parameters(window_.hwnd(), 16, 16);
    // This fault is used up by one failure: the same call with the same parameters succeeds right
    // after it.
    EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_.hwnd(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_),
              D3DERR_NOTAVAILABLE);
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_.hwnd(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_),
              D3D_OK);
    // Counts the creations that still succeed. With 1, the first texture is made, the second
    // fails, and the fault is then spent, so the third is made again.
    faults().textures_before_failure = 1;
    IDirect3DTexture9* t[3] = {};
    EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t[0], nullptr), D3D_OK);
    EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t[1], nullptr),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t[2], nullptr), D3D_OK);
    // The second slot has nothing to release, since its creation failed.
    t[0]->Release();
    t[2]->Release();
    // Creation rules: vertex processing and pure devices need the hardware.
    IDirect3DDevice9* other = nullptr;
    EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_.hwnd(), D3DCREATE_PUREDEVICE | D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                 &pp, &other),
              D3DERR_INVALIDCALL);
    // Flags of 0 choose no kind of vertex processing, which is refused like the contradictory pair
    // above.
    EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_.hwnd(), 0, &pp, &other), D3DERR_INVALIDCALL);
    // The device can take its window from the parameters or from the focus window argument, so
    // both must be null to leave it without one.
    pp.hDeviceWindow = nullptr;
    EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &other),
              D3DERR_NOTAVAILABLE)
        << "no window with a GL context";
    EXPECT_EQ(other, nullptr);
}

TEST_F(D3d9, LossResetAndDefaultPoolObjects) {
    make();
    IDirect3DVertexBuffer9* vb = nullptr;
    // Reset refuses to run while an object in the default pool is alive; this buffer provides that
    // case.
    ASSERT_EQ(device_->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
    // Each Present uses up one lost frame. With 2, the device is still lost after the first, and
    // after the second it reports that it can be reset.
    faults().lost_frames = 2;
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // While lost, drawing does nothing and succeeds.
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1, 0), D3D_OK);
    D3DPRESENT_PARAMETERS pp = d3d9kit::windowed_parameters(window_.hwnd(), 16, 16);
    EXPECT_EQ(device_->Reset(&pp), D3DERR_INVALIDCALL) << "a default-pool buffer lives";
    EXPECT_EQ(live_default_pool_objects(device_), 1);
    vb->Release();
    // Set to a value other than the default, so that the check after Reset can see it change back.
    device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
    EXPECT_EQ(device_->Reset(&pp), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    // Starts at 1, so a call that wrote nothing would fail the check below.
    DWORD fog = 1;
    device_->GetRenderState(D3DRS_FOGENABLE, &fog);
    EXPECT_EQ(fog, 0u) << "Reset puts every state back to its default";
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(debug_read_back_buffer(device_, px, w, h));
    EXPECT_EQ(px[0], 0xFF000000u) << "the clear while lost did nothing";
}

TEST_F(D3d9, SizesAndReleasedObjectsAreChecked) {
    make();
    IDirect3DTexture9* t = nullptr;
    // A level count of 0 asks for the full chain: 8, 4, 2 and 1 pixels make four levels, numbered
    // 0 to 3.
    ASSERT_EQ(device_->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    EXPECT_EQ(t->GetLevelCount(), 4u);
    D3DLOCKED_RECT locked;
    // The right edge of 9 lies one past the width of 8; right and bottom edges are exclusive, so
    // the 8s in the other rectangle are allowed.
    const RECT outside{4, 4, 9, 8};
    EXPECT_EQ(t->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->LockRect(4, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    const RECT inside{4, 4, 8, 8};
    ASSERT_EQ(t->LockRect(0, &locked, &inside, D3DLOCK_DISCARD), D3D_OK);
    // The pitch is that of the whole row, 8 pixels of 4 bytes, although the locked part is only 4
    // pixels wide.
    EXPECT_EQ(locked.Pitch, 32);
    EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL) << "already locked";
    EXPECT_EQ(t->UnlockRect(0), D3D_OK);
    EXPECT_EQ(t->UnlockRect(0), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->AddDirtyRect(nullptr), D3D_OK);
    IDirect3DTexture9* plain = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &plain, nullptr), D3D_OK);
    EXPECT_EQ(plain->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL) << "default pool, not dynamic";
    plain->Release();
    EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, &plain, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &plain, nullptr), D3DERR_INVALIDCALL);

    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(100, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    void* data = nullptr;
    // 90 + 20 = 110 runs past the 100 bytes. An empty range exactly at the end is still accepted.
    EXPECT_EQ(vb->Lock(90, 20, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Lock(100, 0, &data, 0), D3D_OK);
    vb->Unlock();
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
    // Three 28-byte vertices fit in 84 bytes; four do not.
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    // The stride of 28 is 16 bytes of position, 4 of colour and 8 of texture coordinates.
    device_->SetStreamSource(0, vb, 0, 28);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    // Starting at vertex 1 it would read vertices 1 to 3 and end at byte 112, past the 100. The
    // strip fails in the same way, as two triangles need four vertices.
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
    device_->SetFVF(0);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "no vertex format";
    // Unbinding comes first, so the device no longer refers to the buffer when it is released. The
    // variable keeps the old address, which the next call has to refuse.
    device_->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
    EXPECT_EQ(device_->SetStreamSource(0, vb, 0, 28), D3DERR_INVALIDCALL) << "released buffer";
    t->Release();
    EXPECT_EQ(device_->SetTexture(0, t), D3DERR_INVALIDCALL) << "released texture";
    // Any non-null pointer would do here. Null, which selects the fixed pipeline, is accepted.
    EXPECT_EQ(device_->SetVertexShader(reinterpret_cast<IDirect3DVertexShader9*>(t)), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetVertexShader(nullptr), D3D_OK);
    EXPECT_EQ(device_->SetDepthStencilSurface(nullptr), D3D_OK);
    // Starts non-null to show that the failing call writes null into it.
    IDirect3DSurface9* depth = reinterpret_cast<IDirect3DSurface9*>(1);
    EXPECT_EQ(device_->GetDepthStencilSurface(&depth), D3DERR_NOTFOUND);
    EXPECT_EQ(depth, nullptr);
}

TEST_F(D3d9, OtherThreadsFailExceptReferenceCounting) {
    make();
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    // A draw with it gives the texture its GL storage.
    struct V {
        // The member order must follow the vertex format set below: the transformed position, then
        // one pair of texture coordinates.
        float x, y, z, rhw;
        float u, v;
    } v[3] = {{0, 0, 0, 1, 0, 0}, {8, 0, 0, 1, 1, 0}, {0, 8, 0, 1, 0, 1}};
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    device_->SetTexture(0, t);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(V));
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    // Unbinds the texture so that the test's own reference is the only one the thread has to drop.
    device_->SetTexture(0, nullptr);
    HRESULT from_thread = S_OK;
    std::thread([&] {
        from_thread = device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
        // The count goes from 1 to 2, back to 1 and then to 0, so the object ends its life on the
        // other thread.
        t->AddRef();
        t->Release();
        t->Release(); // the last reference: its GL texture waits for the main thread
    }).join();
    // Reading the result is free of races because join() has already waited for the thread.
    EXPECT_EQ(from_thread, D3DERR_INVALIDCALL);
    DWORD fog = 1;
    device_->GetRenderState(D3DRS_FOGENABLE, &fog);
    EXPECT_EQ(fog, 0u);
    // The first device call on the main thread after the texture's end must still work.
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0), D3D_OK);
}

TEST_F(D3d9, PresentCountsAndReadsBack) {
    make();
    std::vector<std::string> log;
    // The log is a local vector, so it has to be detached before the test returns. Detaching right
    // after Present also keeps Present as its last entry.
    set_call_log(&log);
    device_->BeginScene();
    // Right and bottom edges are exclusive: the second rectangle covers pixels 8 to 15 both ways.
    const D3DRECT rects[2] = {{0, 0, 4, 4}, {8, 8, 16, 16}};
    device_->Clear(2, rects, D3DCLEAR_TARGET, 0xFF00FF00, 1, 0);
    struct V {
        float x, y, z, rhw;
        D3DCOLOR c;
    } v[3] = {{10, 0, 0, 1, 0xFFFF0000}, {15, 0, 0, 1, 0xFFFF0000}, {10, 5, 0, 1, 0xFFFF0000}};
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    // By default the second argument of stage 0 is the vertex colour, so the triangle needs no
    // texture.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(V));
    device_->EndScene();
    EXPECT_EQ(current_frame_stats(device_).triangles, 1);
    EXPECT_EQ(current_frame_stats(device_).draw_calls, 1);
    EXPECT_GE(current_frame_stats(device_).state_changes, 2);
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(debug_read_back_buffer(device_, px, w, h));
    ASSERT_EQ(w, 16);
    EXPECT_EQ(px[0], 0xFF00FF00u);
    // Pixel (5, 5) lies between the two cleared rectangles and outside the triangle, so it keeps
    // the opaque black of a new back buffer.
    EXPECT_EQ(px[5 * 16 + 5], 0xFF000000u);
    EXPECT_EQ(px[15 * 16 + 15], 0xFF00FF00u);
    EXPECT_EQ(px[0 * 16 + 11], 0xFFFF0000u);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    set_call_log(nullptr);
    // Present moves the running counts to the last frame and starts the current ones from zero.
    EXPECT_EQ(last_frame_stats(device_).triangles, 1);
    EXPECT_EQ(current_frame_stats(device_).triangles, 0);
    EXPECT_EQ(call_count(Method::Present), 1u);
    EXPECT_EQ(call_count(Method::Clear), 1u);
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(log.front(), "BeginScene");
    EXPECT_EQ(log.back(), "Present");
    // After the swap the window shows the frame (bottom-up rows in GL).
    std::uint32_t shown = 0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_FRONT);
    // GL counts rows from the bottom, so row 15 of 16 is the top one and matches px[0]. This
    // format and type pack the pixel as 0xAARRGGBB, the same as D3DCOLOR.
    glReadPixels(0, 15, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &shown);
    // The window's alpha is not part of the check, so it is forced to opaque.
    EXPECT_EQ(shown | 0xFF000000u, 0xFF00FF00u);
}

// The window shows the back buffer pixel for pixel, rows the right way up:
// after a whole present, and after presents of a frame region once the
// window was copied whole (whether it keeps its picture or not).
TEST_F(D3d9, TheWindowShowsTheBackBufferAfterEachPresent) {
    make();
    struct V {
        float x, y, z, rhw;
        D3DCOLOR c;
    };
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    // Alpha is taken from the vertex as well, so no texture influences either part of the pixel.
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // A pixel of its own colour at each place, then regions drawn over.
    auto point = [&](int x, int y, D3DCOLOR c) {
        // Direct3D 9 puts pixel centres on whole coordinates, so a square from half a pixel before
        // to half a pixel after covers exactly one pixel.
        const V v[4] = {{float(x) - 0.5f, float(y) - 0.5f, 0, 1, c}, {float(x) + 0.5f, float(y) - 0.5f, 0, 1, c},
                        {float(x) + 0.5f, float(y) + 0.5f, 0, 1, c}, {float(x) - 0.5f, float(y) + 0.5f, 0, 1, c}};
        device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(V));
    };
    struct Frame {
        std::optional<RECT> region;
        D3DCOLOR tint;
    };
    // The whole frame has to come first, so that the window is complete before parts of it are
    // presented. Each later frame flips one bit in a different channel, so an old picture cannot
    // pass for the new one.
    const Frame frames[] = {{std::nullopt, 0}, {RECT{3, 2, 9, 5}, 0x00400000}, {RECT{0, 11, 16, 16}, 0x00004000},
                            {RECT{12, 0, 13, 16}, 0x00000040}};
    for (const Frame& frame : frames) {
        if (frame.region) set_frame_region(device_, &*frame.region);
        device_->BeginScene();
        // Red carries x, green y and blue x ^ y, so all 256 colours differ and a shifted or
        // flipped picture is noticed. Pixel (3, 2) is 0xFF302001; with the tint 0x00400000 it
        // becomes 0xFF702001.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                point(x, y, (0xFF000000u | D3DCOLOR(x * 16) << 16 | D3DCOLOR(y * 16) << 8 | D3DCOLOR(x ^ y)) ^ frame.tint);
        device_->EndScene();
        std::vector<std::uint32_t> back;
        int w = 0, h = 0;
        // Read before Present, so the comparison does not depend on what presenting leaves in the
        // back buffer.
        ASSERT_TRUE(debug_read_back_buffer(device_, back, w, h));
        ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        const std::vector<std::uint32_t> shown = d3d9kit::read_window(16, 16);
        // Compares all of the window, also outside the region, and stops at the first pixel that
        // differs.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(shown[std::size_t(y) * 16 + x], back[std::size_t(y) * 16 + x] | 0xFF000000u)
                    << x << "," << y << " after the frame tinted " << frame.tint;
    }
}

} // namespace
