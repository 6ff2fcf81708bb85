// Texture data of images: piece sizes and layouts, the format choice, the
// upload with its repeated column and row, re-upload and rebuild, the pixel
// read through a piece and the memory count.
#include "framework_test_util.h"

#include <d3d9kit/D3d9Kit.h>

namespace {

using namespace Sexy;
using fwtest::InterfaceTest;

// Power-of-two limits of 2 to 2048 with a free aspect ratio.
void pow2_limits() {
    // texture_limits() hands out one shared object, so these values outlast the calling test until
    // reset_texture_limits() runs in the fixture's clean-up.
    TextureLimits& l = texture_limits();
    l.power_of_two = true;
    l.min_width = l.min_height = 2;
    l.max_width = l.max_height = 2048;
    l.max_aspect = 65536;
}

// The result is the edge of a piece, not the next power of two. 129 gives 128, so that image is
// cut into several pieces, while 193 gives 256 and fits in one. 600 drops to 64, and 0 still gives
// 1.
TEST(GoodSizes, TableOfPieceSizes) {
    const int rows[][2] = {{0, 1},     {1, 1},     {100, 128}, {129, 128}, {191, 128}, {193, 256},
                           {300, 256}, {400, 128}, {600, 64},  {700, 128}, {1100, 64}, {2000, 2048}};
    for (const auto& r : rows) EXPECT_EQ(good_texture_size(r[0]), r[1]) << r[0];
}

// The layout tests need no device, only the shared limits. TearDown resets them even after a
// failed assertion, so that one test's limits don't shape the next one's pieces.
class Layout : public ::testing::Test {
protected:
    void TearDown() override { reset_texture_limits(); }
};

// power_of_two is not set here: the test relies on its reset value, under which a piece takes the
// exact size of the image.
TEST_F(Layout, WithoutPowersOfTwoAnImageIsOnePiece) {
    TextureLimits& l = texture_limits();
    l.min_width = l.min_height = 2;
    l.max_width = l.max_height = 2048;
    l.max_aspect = 65536;
    TextureData d;
    MemoryImage img(300, 200);
    d.create_pieces(&img);
    ASSERT_EQ(d.pieces.size(), 1u);
    EXPECT_EQ(d.pieces[0].width, 300);
    EXPECT_EQ(d.pieces[0].height, 200);
    EXPECT_EQ(d.max_u, 1.0f);
}

TEST_F(Layout, PowerOfTwoPiecesOfAWideImage) {
    pow2_limits();
    TextureData d;
    MemoryImage img(700, 100);
    d.create_pieces(&img);
    // 700 = 5 * 128 + 60, so five full pieces are followed by one for the last 60 columns, whose
    // width is rounded up to 64. The height of 100 fits in one row of 128.
    EXPECT_EQ(d.piece_width, 128);
    EXPECT_EQ(d.piece_height, 128);
    EXPECT_EQ(d.pieces_across, 6);
    EXPECT_EQ(d.pieces_down, 1);
    ASSERT_EQ(d.pieces.size(), 6u);
    EXPECT_EQ(d.pieces[4].width, 128);
    EXPECT_EQ(d.pieces[5].width, 64);
    EXPECT_EQ(d.pieces[5].height, 128);
    // max_u and max_v are counted in whole pieces and can exceed 1: 700 / 128 = 5.46875 and 100 /
    // 128 = 0.78125.
    EXPECT_FLOAT_EQ(d.max_u, 5.46875f);
    EXPECT_FLOAT_EQ(d.max_v, 0.78125f);
    // The part of the last piece from x = 650 on: it holds 64 columns from 640.
    int w = 100, h = 10;
    float u0, v0, u1, v1;
    // w and h go in as the wanted size and come back cut to what the piece holds. Column 650 is
    // the tenth of the piece that starts at 640, so 64 - 10 = 54 columns remain. The cut is at the
    // texture's edge, not at the picture's end at 700, which would leave 50.
    d.piece_at(650, 5, w, h, u0, v0, u1, v1);
    EXPECT_EQ(w, 54);
    EXPECT_EQ(h, 10);
    EXPECT_FLOAT_EQ(u0, 10.0f / 64.0f);
    EXPECT_FLOAT_EQ(u1, 1.0f);
    EXPECT_FLOAT_EQ(v0, 5.0f / 128.0f);
    EXPECT_FLOAT_EQ(v1, 15.0f / 128.0f);
}

TEST_F(Layout, SixtyFourBySixtyFourPiecesWithPowerOfTwoEdges) {
    pow2_limits();
    TextureData d;
    // 150 = 2 * 64 + 22 and 70 = 64 + 6, which makes 3 by 2 pieces. With this flag the last ones
    // also keep 64 by 64 instead of shrinking to their remainders.
    d.image_flags = D3DImageFlag_Use64By64Subdivisions;
    MemoryImage img(150, 70);
    d.create_pieces(&img);
    EXPECT_EQ(d.pieces_across, 3);
    EXPECT_EQ(d.pieces_down, 2);
    for (const TextureData::Piece& p : d.pieces) {
        EXPECT_EQ(p.width, 64);
        EXPECT_EQ(p.height, 64);
    }
    // Without flag 2 the edges are powers of two of the remainders.
    TextureData e;
    // This flag prefers one large piece: 300 goes up to 512, where the plain size table would give
    // 256 and a second piece.
    e.image_flags = D3DImageFlag_MinimizeNumSubdivisions;
    MemoryImage wide(300, 40);
    e.create_pieces(&wide);
    EXPECT_EQ(e.piece_width, 512);
    EXPECT_EQ(e.pieces_across, 1);
    EXPECT_EQ(e.pieces[0].height, 64);
}

TEST_F(Layout, AspectRatioLimitGrowsTheShortSide) {
    pow2_limits();
    texture_limits().max_aspect = 2;
    int w = 512, h = 16;
    // w and h are changed in place. With a limit of 2, a width of 512 needs a height of at least
    // 512 / 2 = 256, so the short side grows and the long one stays.
    best_texture_size(w, h, true, true, 0);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 256);
}

// One zero side is enough to leave the piece list empty, so callers must ask valid() before they
// use pieces[0].
TEST_F(Layout, AZeroSizedImageHasNoPieces) {
    pow2_limits();
    TextureData d;
    MemoryImage img(0, 10);
    d.create_pieces(&img);
    EXPECT_TRUE(d.pieces.empty());
    EXPECT_FALSE(d.valid());
}

TEST(PixelValues, SixteenBitFormats) {
    // The 4-bit format keeps the high half of each channel: FF, 33, 66, 99 become F, 3, 6, 9.
    EXPECT_EQ(texture_pixel_value(0xFF336699, texture_format_a4r4g4b4), 0xF369u);
    // Red 0x33 >> 3 = 6, green 0x66 >> 2 = 25 and blue 0x99 >> 3 = 19 pack to 0x3000 + 0x320 +
    // 0x13 = 0x3333. The alpha is lost.
    EXPECT_EQ(texture_pixel_value(0xFF336699, texture_format_r5g6b5), 0x3333u);
    EXPECT_EQ(texture_pixel_value(0xFF336699, texture_format_a8r8g8b8), 0xFF336699u);
}

// Images made in a test body are destroyed before TearDown clears the removal hook, so the
// interface is still there to drop their textures.
class Upload : public InterfaceTest {};

// Pictures take 32-bit textures where the device has them; an opaque picture
// takes R5G6B5 only on a device without them.
TEST_F(Upload, FormatFollowsContentFlagsAndTheDevicesFormats) {
    ASSERT_TRUE(start());
    struct Row {
        std::uint32_t colour;
        int flags;
        int supported;
        int format;
    };
    constexpr int all = texture_format_a8r8g8b8 | texture_format_a4r4g4b4 | texture_format_r5g6b5;
    constexpr int sixteen = texture_format_a4r4g4b4 | texture_format_r5g6b5;
    // The flags are wishes within what the device has: asking for 32 bits on a 16-bit device gives
    // A4R4G4B4, even for an opaque picture, while asking for A4R4G4B4 wins over an available
    // 32-bit format.
    for (Row r : {Row{0xFF336699, 0, all, texture_format_a8r8g8b8},
                  Row{0xFF336699, 0, sixteen, texture_format_r5g6b5},
                  Row{0xFF336699, D3DImageFlag_UseA8R8G8B8, sixteen, texture_format_a4r4g4b4},
                  Row{0x80336699, 0, all, texture_format_a8r8g8b8},
                  Row{0x80336699, 0, sixteen, texture_format_a4r4g4b4},
                  Row{0x80336699, D3DImageFlag_UseA4R4G4B4, all, texture_format_a4r4g4b4},
                  Row{0x00000000, 0, all, texture_format_a8r8g8b8}}) {
        texture_limits().formats = r.supported;
        auto img = fwtest::solid(8, 8, r.colour);
        img->mD3DFlags = r.flags;
        ASSERT_TRUE(iface().prepare_image(img.get()));
        EXPECT_EQ(img->mTextureData->format, r.format)
            << std::hex << r.colour << " flags " << r.flags << " formats " << r.supported;
        const std::vector<std::uint32_t> texels =
            d3d9kit::read_texture(img->mTextureData->pieces[0].texture, texture_format_bytes(r.format));
        ASSERT_FALSE(texels.empty());
        // The texel is compared in the packing of the chosen format, so this also checks the
        // conversion made during the upload.
        EXPECT_EQ(texels[9], texture_pixel_value(r.colour, r.format));
    }
}

TEST_F(Upload, ChangedPixelsGoIntoTheSameTexturesAndNewSizesRebuildThem) {
    ASSERT_TRUE(start());
    auto img = fwtest::solid(16, 16, 0xFF102030);
    ASSERT_TRUE(iface().prepare_image(img.get()));
    EXPECT_EQ(iface().textured_images().count(img.get()), 1u);
    IDirect3DTexture9* texture = img->mTextureData->pieces[0].texture;
    const std::uint64_t created = d3d9_standin::call_count(d3d9_standin::Method::CreateTexture);
    img->GetBits()[3] = 0xFF405060;
    // A write through GetBits() has to be announced with BitsChanged() for the next
    // prepare_image() to upload it. The size is the same, so the texture object is kept.
    img->BitsChanged();
    ASSERT_TRUE(iface().prepare_image(img.get()));
    EXPECT_EQ(d3d9_standin::call_count(d3d9_standin::Method::CreateTexture), created);
    EXPECT_EQ(img->mTextureData->pieces[0].texture, texture);
    EXPECT_EQ(d3d9kit::read_texture(texture, 4)[3], 0xFF405060u);
    // Unchanged: nothing is uploaded at all.
    d3d9_standin::reset_call_counts();
    ASSERT_TRUE(iface().prepare_image(img.get()));
    EXPECT_EQ(d3d9_standin::call_count(d3d9_standin::Method::TextureLockRect), 0u);
    img->Create(20, 16);
    img->Fill(0xFF102030);
    ASSERT_TRUE(iface().prepare_image(img.get()));
    EXPECT_EQ(d3d9_standin::call_count(d3d9_standin::Method::CreateTexture), 1u);
    EXPECT_EQ(img->mTextureData->pieces[0].width, 20);
    img->mD3DFlags = D3DImageFlag_UseA8R8G8B8;
    ASSERT_TRUE(iface().prepare_image(img.get()));
    EXPECT_EQ(img->mTextureData->format, texture_format_a8r8g8b8) << "new flags rebuild";
    iface().remove_image(img.get());
    EXPECT_EQ(img->mTextureData, nullptr);
    EXPECT_EQ(iface().textured_images().count(img.get()), 0u);
}

TEST_F(Upload, EdgePiecesRepeatOneColumnAndOneRow) {
    ASSERT_TRUE(start());
    pow2_limits();
    // Each pixel carries its own position, x in green and y in blue, so a texel tells which pixel
    // it was copied from: (59, 5) is 0xFF003B05.
    auto img = fwtest::pattern(60, 30, [](int x, int y) { return 0xFF000000u | std::uint32_t(x) << 8 | std::uint32_t(y); });
    img->mD3DFlags = D3DImageFlag_UseA8R8G8B8;
    ASSERT_TRUE(iface().prepare_image(img.get()));
    const TextureData& d = *img->mTextureData;
    ASSERT_EQ(d.pieces.size(), 1u);
    ASSERT_EQ(d.pieces[0].width, 64);
    ASSERT_EQ(d.pieces[0].height, 32);
    EXPECT_EQ(d.format, texture_format_a8r8g8b8);
    const std::vector<std::uint32_t> t = d3d9kit::read_texture(d.pieces[0].texture, 4);
    EXPECT_EQ(t[5 * 64 + 59], 0xFF003B05u);
    // The picture ends at column 59 of a 64-wide texture. The copy in column 60 gives a filtered
    // sample at the edge the same colour to blend with instead of an empty texel.
    EXPECT_EQ(t[5 * 64 + 60], 0xFF003B05u) << "the repeated column";
    EXPECT_EQ(t[5 * 64 + 61], 0u) << "nothing further";
    EXPECT_EQ(t[30 * 64 + 10], t[29 * 64 + 10]) << "the repeated row";
    EXPECT_EQ(t[31 * 64 + 10], 0u);
    // Besides the constant part, the count holds the pixel buffer, 60 * 30 * 4 = 7200 bytes, and
    // the whole texture with its unused edge, 64 * 32 * 4 = 8192.
    EXPECT_EQ(img->GetMemorySize(), 172u + 60 * 30 * 4 + 64 * 32 * 4);
}

TEST_F(Upload, OnePixelIsReadThroughItsPiece) {
    ASSERT_TRUE(start());
    auto img = fwtest::solid(8, 8, 0xFF336699);
    ASSERT_TRUE(iface().prepare_image(img.get()));
    // The pixel buffer changes behind the textures' back.
    img->GetBits()[9] = 0xFFFFFFFF;
    // Index 9 is pixel (1, 1) of the 8-wide image. While textures exist the read comes from the
    // texel, so it still shows the old colour; after remove_image() it falls back to the buffer.
    const Color c = img->do_get_pixel(1, 1);
    EXPECT_EQ(c, Color(0x33, 0x66, 0x99, 255)) << "the texel";
    iface().remove_image(img.get());
    EXPECT_EQ(img->do_get_pixel(1, 1), Color(255, 255, 255, 255));
}

TEST_F(Upload, PurgeFlagPacksThePixelsAfterTheFirstUpload) {
    ASSERT_TRUE(start());
    auto img = fwtest::solid(32, 32, 0xFF336699);
    img->mPurgeBits = true;
    ASSERT_TRUE(iface().prepare_image(img.get()));
    EXPECT_EQ(img->mBits, nullptr);
    EXPECT_NE(img->mPackedBits, nullptr);
    // After the purge mBits is null and GetBits() brings the pixels back from the packed form, so
    // code that runs after an upload must not read mBits directly.
    EXPECT_EQ(img->GetBits()[100], 0xFF336699u);
}

TEST_F(Upload, AZeroSizedImageGetsNoTextures) {
    ASSERT_TRUE(start());
    MemoryImage img(0, 0);
    EXPECT_FALSE(iface().prepare_image(&img));
    // The texture data object is created even though the call fails, so a non-null mTextureData
    // does not prove that there are textures.
    ASSERT_NE(img.mTextureData, nullptr);
    EXPECT_FALSE(img.mTextureData->valid());
}

TEST_F(Upload, AFailedTextureLeavesTheDataInvalidAndIsTriedAgain) {
    ASSERT_TRUE(start());
    auto img = fwtest::solid(8, 8, 0xFF336699);
    // With 0 the very next texture creation fails. The fault is used up by that, which is why the
    // second call succeeds without a reset.
    d3d9_standin::faults().textures_before_failure = 0;
    EXPECT_FALSE(iface().prepare_image(img.get()));
    EXPECT_TRUE(iface().prepare_image(img.get())) << "the next draw tries again";
}

TEST_F(Upload, DeviceLossDropsEveryTexture) {
    ASSERT_TRUE(start());
    auto a = fwtest::solid(8, 8, 0xFF336699);
    auto b = fwtest::solid(8, 8, 0x80336699);
    auto rt = target(8, 8);
    ASSERT_TRUE(iface().prepare_image(a.get()));
    ASSERT_TRUE(iface().prepare_image(b.get()));
    ASSERT_TRUE(iface().prepare_image(rt.get()));
    // A render target shares its texture with its texture data and is listed in rt_images(), not
    // in textured_images(). release_textures() therefore has to clear both lists and both
    // pointers, while the images themselves live on.
    EXPECT_EQ(rt->mTextureData->pieces[0].texture, rt->render_target()) << "a target is its own texture";
    EXPECT_EQ(iface().textured_images().count(rt.get()), 0u);
    iface().release_textures();
    EXPECT_EQ(a->mTextureData, nullptr);
    EXPECT_EQ(b->mTextureData, nullptr);
    EXPECT_EQ(rt->mTextureData, nullptr);
    EXPECT_EQ(rt->render_target(), nullptr);
    EXPECT_TRUE(iface().textured_images().empty());
    EXPECT_TRUE(iface().rt_images().empty());
    rt->begin_draw();
    rt->end_draw();
    EXPECT_NE(rt->render_target(), nullptr) << "made again at the next drawing";
    EXPECT_EQ(iface().rt_images().count(rt.get()), 1u);
}

} // namespace
