// The device's state cache on the stand-in's counters, loss recovery, the
// resource pools and the small services of the layer.

#include "d3d_test_util.h"

#include "d3d/font.h"
#include "d3d/shaders.h"

#include <m/exception.h>
#include <m/stream_file.h>

#include <memory>
#include <sstream>

namespace {

using namespace orvex::g::d3d;
using d3d9_standin::call_count;
using d3d9_standin::Method;

// Adds to the shared fixture only a way to the raw Direct3D device, so that a test can hold what
// the layer caches against what the device itself has. Tests call start() before they use device_;
// faults that must strike device creation are set before it.
class D3dDevice : public d3dtest::LayerTest {
protected:
    IDirect3DDevice9* d3d() { return device_->device_p(); }
};

TEST_F(D3dDevice, RedundantCallsMakeNoDeviceCall) {
    start();
    VertexBuffer buffer(device_.get());
    buffer.create(1000, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED);
    // Cleared after the buffer is made, so that setup adds nothing. The counts below run on from
    // here: an unchanged total means that the second call was stopped by the cache.
    d3d9_standin::reset_call_counts();
    buffer.bind(40, 0);
    buffer.bind(40, 0);
    EXPECT_EQ(call_count(Method::SetStreamSource), 1u);
    // Only the second argument differs from the bind before, and that alone must bring another
    // SetStreamSource.
    buffer.bind(40, 40);
    EXPECT_EQ(call_count(Method::SetStreamSource), 2u);

    const RECT r{1, 2, 30, 40};
    device_->set_scissor_rect(r);
    device_->set_scissor_rect(r);
    EXPECT_EQ(call_count(Method::SetScissorRect), 1u);

    Texture texture(device_.get());
    texture.create(8, 8, D3DFMT_A8R8G8B8, 1, D3DPOOL_MANAGED, 0, 0, nullptr);
    texture.bind(0);
    texture.bind(0);
    EXPECT_EQ(call_count(Method::SetTexture), 1u);
    // The cache is kept per stage: the same texture, already bound at 0, must still be sent for 1.
    texture.bind(1);
    EXPECT_EQ(call_count(Method::SetTexture), 2u);

    // After a restore the first scissor always reaches the device.
    d3d9_standin::faults().lost_frames = 1;
    // With one lost frame the loss and the recovery both fall within this present, which therefore
    // returns D3D_OK.
    ASSERT_EQ(device_->present(nullptr, nullptr, nullptr), D3D_OK);
    // The rectangle equals the one cached before the loss, so a cache that survived the restore
    // would swallow this call. The total of 2 also shows that the restore sent no scissor of its
    // own.
    device_->set_scissor_rect(r);
    EXPECT_EQ(call_count(Method::SetScissorRect), 2u);
}

TEST_F(D3dDevice, LossRestoresTheCacheAndThePalettes) {
    start();
    auto dynamic = device_->dynamic_vertex_buffer(0, 40, 100, 0);
    // Locks all 40 x 100 bytes, which moves the used offset to the 4000 checked after the first
    // failed present.
    dynamic->lock(0, 4000, D3DLOCK_DISCARD);
    dynamic->unlock();
    Texture target(device_.get());
    target.create(16, 16, D3DFMT_A8R8G8B8, 1, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, 0, nullptr);
    // Makes the device texture now, so that a live default-pool object stands in the way of Reset
    // and has to be released by the loss handling.
    target.restore();
    ASSERT_NE(target.device_texture(), nullptr);
    // These four values differ from Direct3D's defaults. Had the layer left the device at its
    // defaults after Reset, the comparisons below would fail.
    device_->set_render_state(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->set_render_state(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->set_texture_stage_state(1, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->set_sampler_state(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    PALETTEENTRY table[256];
    // Each entry is different, with red rising as green falls: entry 10 is {10, 245, 7, 255}. A
    // shifted or reordered palette therefore shows in the memcmp.
    for (int i = 0; i < 256; ++i) table[i] = {BYTE(i), BYTE(255 - i), 7, 0xFF};
    const int palette = device_->pal_add(table);
    // The count outlives the test body: the device calls its handler again when
    // the fixture frees it.
    auto lost_handler_calls = std::make_shared<int>(0);
    device_->set_lost_handler([calls = lost_handler_calls] { ++*calls; });
    d3d9_standin::reset_call_counts();

    // Three lost frames give two presents that report the loss without trying a Reset, and a third
    // that recovers.
    d3d9_standin::faults().lost_frames = 3;
    EXPECT_EQ(device_->present(nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(dynamic->used(), 4000) << "a loss still lost marks no buffer";
    EXPECT_EQ(device_->present(nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(call_count(Method::Reset), 0u);
    EXPECT_EQ(device_->present(nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(call_count(Method::Reset), 1u);
    // The handler runs once for the whole loss, not once for each present that failed.
    EXPECT_EQ(*lost_handler_calls, 1);
    EXPECT_EQ(d3d()->TestCooperativeLevel(), D3D_OK) << "Reset succeeded: every default-pool object was gone";
    // Recovery drops the device texture and leaves the target dirty; it is not made again until
    // restore() is called at the end of the test.
    EXPECT_EQ(target.device_texture(), nullptr);
    EXPECT_TRUE(target.dirty());
    EXPECT_EQ(d3d9_standin::live_default_pool_objects(d3d()), 0);

    // Reset puts the device's states back to their defaults, so the device agrees with the cache
    // only if the layer has written the cached values again. The loops below check the same for
    // the stage and sampler states of all eight stages.
    for (D3DRENDERSTATETYPE s : d3d9_standin::render_states) {
        DWORD v = 0;
        d3d()->GetRenderState(s, &v);
        EXPECT_EQ(v, device_->render_state(s)) << "render state " << s;
    }
    for (int st = 0; st < 8; ++st) {
        for (D3DTEXTURESTAGESTATETYPE t : d3d9_standin::stage_states) {
            DWORD v = 0;
            d3d()->GetTextureStageState(DWORD(st), t, &v);
            EXPECT_EQ(v, device_->texture_stage_state(st, t)) << "stage " << st << " state " << t;
        }
        for (D3DSAMPLERSTATETYPE t : d3d9_standin::sampler_states) {
            DWORD v = 0;
            d3d()->GetSamplerState(DWORD(st), t, &v);
            EXPECT_EQ(v, device_->sampler_state(st, t)) << "sampler " << st << " state " << t;
        }
    }
    PALETTEENTRY sent[256];
    // The number given by pal_add is also the palette's number on the device.
    ASSERT_EQ(d3d()->GetPaletteEntries(UINT(palette), sent), D3D_OK);
    EXPECT_EQ(std::memcmp(sent, table, sizeof table), 0);

    // The restored resource makes its texture again on its next use.
    target.restore();
    EXPECT_NE(target.device_texture(), nullptr);
}

TEST_F(D3dDevice, ResetFailuresLeaveTheDeviceLostUntilOneSucceeds) {
    start();
    // The first present finds the device ready for a Reset, but that Reset fails, so the loss is
    // still reported. The second present tries again and succeeds, which makes two Reset calls.
    d3d9_standin::faults().lost_frames = 1;
    d3d9_standin::faults().reset_failures = 1;
    EXPECT_EQ(device_->present(nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->present(nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(call_count(Method::Reset), 2u);
    EXPECT_EQ(d3d()->TestCooperativeLevel(), D3D_OK);
}

TEST_F(D3dDevice, CreateRetriesOnceAndCacheStartsFromDirect3dDefaults) {
    // Set before start(), since that is where the device is created. The first CreateDevice fails
    // and the second succeeds, hence the count of 2.
    d3d9_standin::faults().create_device_fails = true;
    start();
    EXPECT_EQ(call_count(Method::CreateDevice), 2u);
    EXPECT_EQ(device_->render_state(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(device_->render_state(D3DRS_CULLMODE), DWORD(D3DCULL_CCW));
    // Render states are DWORDs, and float ones carry the bits of the float: 0x3F800000 is 1.0f.
    EXPECT_EQ(device_->render_state(D3DRS_FOGDENSITY), 0x3F800000u);
    for (int st = 0; st < 8; ++st) {
        EXPECT_EQ(device_->texture_stage_state(st, D3DTSS_TEXCOORDINDEX), 0u);
        EXPECT_EQ(device_->sampler_state(st, D3DSAMP_BORDERCOLOR), 0x0000000Fu);
        EXPECT_EQ(device_->texture_stage_state(st, D3DTSS_COLOROP), DWORD(st == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE));
    }
    // The device's default font: "Arial" 11 bold, characters 32 to 128.
    ASSERT_NE(device_->font(), nullptr);
    EXPECT_EQ(device_->font()->glyphs().first_char, 32);
    EXPECT_EQ(device_->font()->glyphs().last_char, 128);
    EXPECT_EQ(device_->font()->texture()->width(), 256);
    // A failure other than a loss throws ExcD3d naming the code.
    try {
        // Stages run from 0 to 7, so 9 is refused with an error code that is not a loss.
        device_->set_texture_stage_state(9, D3DTSS_COLOROP, 1);
        FAIL() << "no exception";
    } catch (const ExcD3d& e) {
        EXPECT_EQ(e.code(), D3DERR_INVALIDCALL);
        EXPECT_STREQ(e.what(), "D3DERR_INVALIDCALL");
    }
}

TEST_F(D3dDevice, AdjustTextureSize) {
    start();
    // A reference into the device's own record, so that each case below changes the limits
    // adjust_texture_size works with, without a new device.
    D3DCAPS9& caps = device_->device_record()->caps;
    struct Case {
        DWORD texture_caps, aspect;
        int w, h, want_w, want_h;
    };
    // A zero side becomes 4. With POW2, 100x3 rounds up to 128x4, while 5000 is held to the 2048
    // maximum. With SQUAREONLY the longer side sets both. An aspect limit of 8 cuts the longer
    // side to eight times the shorter, so 1024x16 becomes 128x16; limits of 0 and 1 change
    // nothing.
    const Case cases[] = {
        {D3DPTEXTURECAPS_POW2, 0, 0, 0, 4, 4},
        {D3DPTEXTURECAPS_POW2, 0, 100, 3, 128, 4},
        {D3DPTEXTURECAPS_POW2, 0, 5000, 1, 2048, 1},
        {0, 0, 100, 3, 100, 3},
        {0, 0, 0, 7, 4, 7},
        {D3DPTEXTURECAPS_SQUAREONLY, 0, 64, 16, 64, 64},
        {D3DPTEXTURECAPS_SQUAREONLY, 0, 16, 64, 64, 64},
        {D3DPTEXTURECAPS_SQUAREONLY, 0, 4000, 16, 2048, 2048},
        {0, 8, 1024, 16, 128, 16},
        {0, 8, 16, 1024, 16, 128},
        {0, 1, 1024, 16, 1024, 16},
    };
    for (const Case& c : cases) {
        // Every limit is set anew for each case, so none carries over from the one before.
        caps.TextureCaps = c.texture_caps;
        caps.MaxTextureAspectRatio = c.aspect;
        caps.MaxTextureWidth = caps.MaxTextureHeight = 2048;
        int w = c.w, h = c.h;
        device_->adjust_texture_size(w, h);
        // The sizes are adjusted in place, so the message prints the size asked for from the case.
        EXPECT_EQ(w, c.want_w) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.want_h) << c.w << "x" << c.h;
    }
}

TEST_F(D3dDevice, MipChainOfNineLevels) {
    start();
    Texture texture(device_.get());
    texture.create(256, 64, D3DFMT_A8R8G8B8, 9, D3DPOOL_MANAGED, 0, 1, nullptr);
    ASSERT_EQ(texture.levels(), 9);
    {
        auto top = texture.surface(0);
        top->fill(0xFF204060u, nullptr);
    }
    texture.generate_mips();
    // Each side halves until it reaches 1 and then stays there: the height is 1 from level 6 on,
    // while the width needs all nine levels.
    const int sizes[9][2] = {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
    for (int level = 0; level < 9; ++level) {
        D3DSURFACE_DESC desc;
        texture.system_copy()->GetLevelDesc(UINT(level), &desc);
        EXPECT_EQ(int(desc.Width), sizes[level][0]);
        EXPECT_EQ(int(desc.Height), sizes[level][1]);
        auto s = texture.surface(level);
        // The top level has a single colour, so averaging its pixels must give exactly that colour
        // at every level.
        EXPECT_EQ(s->pixel(0, 0), 0xFF204060u) << "level " << level;
    }
    EXPECT_TRUE(texture.dirty());
    // Four bytes a pixel over the whole chain: 21,847 pixels make 87,388 bytes.
    EXPECT_EQ(texture.memory_size(), 4 * (256 * 64 + 128 * 32 + 64 * 16 + 32 * 8 + 16 * 4 + 8 * 2 + 4 + 2 + 1));
}

TEST_F(D3dDevice, DefaultPoolTextures) {
    start();
    Texture depth(device_.get());
    // Four levels are asked for but a depth-stencil texture keeps one. It has no system copy, and
    // create() alone makes no device texture.
    depth.create(32, 32, D3DFMT_D24S8, 4, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, 0, nullptr);
    EXPECT_EQ(depth.system_copy(), nullptr);
    EXPECT_EQ(depth.levels(), 1);
    EXPECT_EQ(depth.device_texture(), nullptr);

    // A default-pool texture uploads its system copy when first bound.
    Texture plain(device_.get());
    plain.create(4, 4, D3DFMT_A8R8G8B8, 1, D3DPOOL_DEFAULT, 0, 0, nullptr);
    ASSERT_NE(plain.system_copy(), nullptr);
    plain.surface(0)->fill(0xFF00FF00u, nullptr);
    // Marks the filled system copy as newer than the device's. The first bind uploads it and the
    // second finds nothing to send.
    plain.mark_dirty();
    d3d9_standin::reset_call_counts();
    plain.bind(0);
    EXPECT_NE(plain.device_texture(), nullptr);
    EXPECT_EQ(call_count(Method::UpdateTexture), 1u);
    plain.bind(0);
    EXPECT_EQ(call_count(Method::UpdateTexture), 1u);
}

TEST_F(D3dDevice, PalettesAreReusedLowestFirstUpToTheLimit) {
    start();
    PALETTEENTRY table[256] = {};
    EXPECT_EQ(device_->pal_add(table), 0);
    EXPECT_EQ(device_->pal_add(table), 1);
    EXPECT_EQ(device_->pal_add(table), 2);
    // Released in the order 1, 0 and handed out as 0, 1: the lowest free number wins, whatever the
    // order of release.
    device_->pal_release(1);
    device_->pal_release(0);
    EXPECT_EQ(device_->pal_add(table), 0);
    EXPECT_EQ(device_->pal_add(table), 1);
    // Numbers 0 to 2 are taken, so this fills the rest, up to max_palettes - 1.
    for (int i = 3; i < Device::max_palettes; ++i) ASSERT_EQ(device_->pal_add(table), i);
    try {
        device_->pal_add(table);
        FAIL() << "the 16,385th palette was accepted";
    } catch (const orvex::Exception& e) {
        EXPECT_STREQ(e.what(), "d3d::TextureContext::pal_add. No more space for palette.");
    }
    // The refused call has left the pool usable: a number freed in the middle of a full pool is
    // the next one given.
    device_->pal_release(77);
    EXPECT_EQ(device_->pal_add(table), 77);
}

TEST_F(D3dDevice, DynamicVertexBufferPool) {
    start();
    auto first = device_->dynamic_vertex_buffer(0, 40, 100, 0);
    EXPECT_EQ(first->size(), 400512); // 40 x 10,000 + 500, rounded up to 32
    EXPECT_EQ(first->usage(), DWORD(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
    EXPECT_EQ(device_->dynamic_vertex_buffer(0, 40, 100, 0), first) << "an unlocked buffer is handed out again";
    // The lock is held until after the larger request below. While it lasts, the pool must pass
    // this buffer over, both for handing out and for replacing.
    first->lock(0, 400, D3DLOCK_DISCARD);
    auto second = device_->dynamic_vertex_buffer(0, 40, 100, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->size(), 400512);
    second->lock(0, 40, 0);
    EXPECT_EQ(second->used(), 0) << "a plain lock leaves the used offset";
    second->unlock();
    // A larger request replaces the first unlocked buffer in its place.
    auto larger = device_->dynamic_vertex_buffer(0, 40, 20000, 0);
    // 40 x 20,000 is already a multiple of 32, and the 500 spare bytes of the smaller size are not
    // added here.
    EXPECT_EQ(larger->size(), 800000);
    EXPECT_EQ(device_->context().dynamic_vertex_buffers.size(), 2u);
    EXPECT_EQ(device_->context().dynamic_vertex_buffers.front(), first);
    first->unlock();
    // The sum is 400,512 for the first buffer and 800,000 for the one that replaced the second.
    EXPECT_NE(d3dtest::d3d_log().find("Summary size of dynamic vertex buffers = 1200512 in 2 buffers"),
              std::string::npos);
    // After a present every pooled buffer starts again with a discard.
    larger->lock(0, 40, D3DLOCK_NOOVERWRITE);
    larger->unlock();
    EXPECT_EQ(larger->used(), 40);
    device_->present(nullptr, nullptr, nullptr);
    EXPECT_EQ(larger->used(), larger->size());
}

TEST(D3dValues, VertexBufferSizesRoundUpTo32) {
    VertexBuffer b(nullptr);
    // The buffer has no device, so the size must be recorded without one. 400,500 lies between
    // 12,515 and 12,516 blocks of 32 and goes up to 400,512; an exact 32 stays as it is.
    for (auto [asked, recorded] : {std::pair{400500, 400512}, {32, 32}, {33, 64}, {1, 32}}) {
        b.create(asked, 0, D3DPOOL_DEFAULT);
        EXPECT_EQ(b.size(), recorded);
    }
}

TEST(D3dValues, FormatNamesAndSizes) {
    // The space at the end is part of the name that format_name returns.
    EXPECT_EQ(format_name(D3DFORMAT(28)), "D3DFMT_A8 ");
    EXPECT_EQ(format_name(D3DFMT_P8), "D3DFMT_P8 ");
    EXPECT_EQ(format_name(D3DFMT_L8), "D3DFMT_L8 ");
    EXPECT_EQ(format_name(D3DFMT_A8R8G8B8), "D3DFMT_A8R8G8B8");
    EXPECT_EQ(format_name(D3DFMT_UNKNOWN), "D3DFMT_UNKNOWN");
    EXPECT_EQ(format_name(D3DFMT_DXT5), "D3DFMT_DXT5");
    EXPECT_EQ(format_name(D3DFMT_MULTI2_ARGB8), "D3DFMT_MULTI2_ARGB8");
    const std::string a = format_name(D3DFORMAT(999));
    const std::string b = format_name(D3DFORMAT(1000));
    EXPECT_EQ(a, "999") << "an earlier name is not changed by a later call";
    EXPECT_EQ(b, "1000");
    EXPECT_EQ(n_bytes(D3DFMT_DXT1), 1);
    EXPECT_EQ(n_bytes(D3DFMT_R8G8B8), 3);
    EXPECT_EQ(n_bytes(D3DFMT_D16), 2);
    EXPECT_EQ(n_bytes(D3DFMT_INDEX32), 4);
    // A format the function has no size for throws instead of returning a number.
    EXPECT_THROW(n_bytes(D3DFMT_A8B8G8R8), orvex::Exception);
    // These four calls pass by not throwing: success codes and the two loss codes are let through,
    // so that present can handle a loss, while other failures throw ExcD3d.
    check_res(0);
    check_res(1);
    check_res(D3DERR_DEVICELOST);
    check_res(D3DERR_DEVICENOTRESET);
    EXPECT_THROW(check_res(D3DERR_INVALIDCALL), ExcD3d);
    EXPECT_EQ(device_type(0), D3DDEVTYPE_REF);
    EXPECT_EQ(device_type(2), D3DDEVTYPE_HAL);
    EXPECT_EQ(device_type(7), D3DDEVTYPE_REF);
}

TEST(D3dValues, TraceReplacesTooLongTexts) {
    d3dtest::scratch();
    // The log may already hold text, so only what is added after this point is compared.
    const std::size_t before = d3dtest::d3d_log().size();
    // 1023 characters is the longest text written whole; one more and the notice takes its place.
    trace("%s", std::string(1023, 'x').c_str());
    trace("%s", std::string(1024, 'y').c_str());
    trace("line %d\n", 7);
    EXPECT_EQ(d3dtest::d3d_log().substr(before), std::string(1023, 'x') + "\ntoo long message\nline 7\n");
}

TEST(D3dValues, ShaderConstantTable) {
    const auto& table = shader_constants();
    ASSERT_EQ(table.size(), 20u);
    EXPECT_EQ(table[1].hlsl_name, "pvl_position");
    EXPECT_EQ(table[17].name, "world_view_projection");
    EXPECT_EQ(table[17].register_index, 0);
    EXPECT_EQ(table[19].hlsl_name, "bones[48]");
    EXPECT_TRUE(table[19].array);
    // Each of the 48 bones takes four registers, 192 in all, so the array starts at 64 and ends at
    // 255. A longer array or a later start would pass register 255.
    EXPECT_EQ(table[19].register_index + 48 * 4 - 1, 255);
}

TEST(D3dValues, ShaderKeysOrderLexicographically) {
    ShaderType a, b;
    b.final_values[1] = 1;
    EXPECT_TRUE(a < b);
    // The leading values are compared before the final ones, so this outweighs the 1 in
    // b.final_values.
    a.leading[4] = 1;
    EXPECT_TRUE(b < a);
    // Read as signed this would be -1 and sort below a's 1.
    b.leading[4] = 0xFFFFFFFFu; // unsigned
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(a == b);
}

TEST(D3dValues, DictionaryBytesShareOnePairUnderTwoKeys) {
    ShadersDictionary dictionary;
    auto pair = boost::shared_ptr<ShaderPair>(new ShaderPair);
    ShaderType one, two;
    one.leading[0] = 1;
    // Four different bytes, so that the stored order shows: 04 03 02 01, lowest first.
    two.further[7] = 0x01020304;
    dictionary.pairs[one] = pair;
    dictionary.pairs[two] = pair;
    std::stringbuf buffer;
    {
        orvex::io::OStream os(&buffer);
        dictionary.write(os);
        ASSERT_TRUE(os.good());
    }
    const std::string bytes = buffer.str();
    // Version, count, then per key its version and fifteen values.
    std::string want("\0\2\0\0\0", 5);
    // Builds the expected bytes of one key by hand: one version byte and fifteen values of four
    // bytes, 61 in all.
    auto key = [](const ShaderType& k) {
        std::string s(1, '\0');
        auto put = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
        };
        for (auto v : k.leading) put(v);
        for (auto v : k.further) put(v);
        for (auto v : k.final_values) put(v);
        return s;
    };
    // Comes before the substr calls so that they stay within the text: 5 bytes of header and 61 of
    // the first key, with more to follow.
    ASSERT_GT(bytes.size(), want.size() + 61);
    EXPECT_EQ(bytes.substr(0, 5), want);
    EXPECT_EQ(bytes.substr(5, 61), key(two)) << "keys in order: two sorts first";
    std::stringbuf in_buffer(bytes);
    orvex::io::IStream is(&in_buffer);
    ShadersDictionary read;
    read.read(is);
    // Checked before the lookups, because operator[] adds an empty pair for a key that is not
    // there.
    ASSERT_EQ(read.pairs.size(), 2u);
    EXPECT_EQ(read.pairs[one], read.pairs[two]) << "one pair shared under both keys";
    // Two null pairs would also compare equal, so the shared pair must be shown to exist.
    EXPECT_NE(read.pairs[one], nullptr);
    // The stored form is stable: writing what was read gives the same bytes.
    std::stringbuf again;
    {
        orvex::io::OStream os(&again);
        read.write(os);
    }
    EXPECT_EQ(again.str(), bytes);
}

} // namespace
