// The loading picture: without "loading/loading.a3d" the 200 x 20 bar on
// both drawing paths; with it one animation shared by every instance and
// let go by the last.
#include <gtest/gtest.h>

#include "../GameTestFolders.h"
#include "../hints/GlDrawing.h"

#include "orvex/brisvale/ImageEffectRenderables.h"

#include <orvex/popcap/a3d/Animation.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/utils.h>

#include <A3dWriter.h>

#include <filesystem>

namespace {

namespace bv = orvex::brisvale;

void draw_bar(Sexy::Graphics& g) {
    // A bar is built for every drawing, so the software and GL paths share no state.
    bv::LoadingProgressRenderable bar;
    bar.set_progress(0.5f);
    // The bar fills the window with whatever colour the graphics has, so black has to be set
    // before draw().
    g.SetColor(Sexy::Color(0, 0, 0, 255));
    bar.draw(g);
}

class LoadingPicture : public ::testing::Test {
protected:
    // The animation is looked up by a relative path, so each test works in its own folder and
    // leaves it again at the end.
    void SetUp() override { folder_.enter(game_test_folders::process_home("loading_picture")); }
    void TearDown() override { folder_.leave(); }
    game_test_folders::WorkFolder folder_;
};

TEST_F(LoadingPicture, WithoutTheAnimationAHalfWhiteBarInItsRedFrameOnBothPaths) {
    orvex::popcap::set_content_dimensions(1024, 768);
    {
        bv::LoadingProgressRenderable probe;
        // A found animation would replace the bar and make all pixel checks below pointless, so
        // the test stops here. The inner block ends the probe before any drawing.
        ASSERT_FALSE(probe.animation()) << "no loading/loading.a3d in either data folder";
    }
    Sexy::MemoryImage memory(1024, 768);
    const std::vector<std::uint32_t> soft = gl_drawing::Device::pixels(memory, draw_bar);
    gl_drawing::Device device(1024, 768);
    ASSERT_TRUE(device.ok());
    const std::vector<std::uint32_t> hard = device.draw(1024, 768, draw_bar);
    // The bar is centred in the content: (1024 - 200) / 2 = 412 and (768 - 20) / 2 = 374. The
    // offset then moves content points to window pixels.
    const orvex::math::Point2<int> o = orvex::popcap::content_offset();
    for (const auto* bits : {&soft, &hard}) {
        auto at = [&](int x, int y) { return (*bits)[std::size_t(o.y + y) * 1024 + std::size_t(o.x + x)]; };
        EXPECT_EQ(at(0, 0), 0xFF000000u) << "the window filled in the graphics' colour";
        EXPECT_EQ(at(413, 380), 0xFFFFFFFFu) << "the white part from (412, 374)";
        // At progress 0.5 the white part covers 100 of 200 pixels, x = 412 to 511; 513 is already
        // background.
        EXPECT_EQ(at(511, 380), 0xFFFFFFFFu) << "100 wide";
        EXPECT_EQ(at(513, 380), 0xFF000000u);
        // 412 + 200 = 612: the outline's right line lies one pixel past the last column of the
        // 200. The mask leaves alpha out of the comparison.
        EXPECT_EQ(at(612, 380) & 0xFFFFFFu, 0xFF0000u) << "the red outline of 200 x 20 (its right line at x + 200)";
        EXPECT_EQ(at(560, 374) & 0xFFFFFFu, 0xFF0000u) << "its top edge";
    }
    EXPECT_LE(gl_drawing::largest_difference(soft, hard), 1);
}

TEST_F(LoadingPicture, OneAnimationIsSharedAndTheLastInstanceLetsItGo) {
    std::filesystem::create_directories("data/loading");
    // An animation without content is enough, because the test compares only which object the
    // instances hold.
    orvex::popcap::a3d::Animation empty;
    ASSERT_TRUE(orvex::a3d_tools::save_animation("data/loading/loading.a3d", empty));
    std::weak_ptr<orvex::popcap::a3d::Animation> shared;
    {
        // Both instances end with this block. The weak pointer taken inside owns nothing, so it
        // shows whether anything else kept the animation.
        bv::LoadingProgressRenderable first;
        ASSERT_TRUE(first.animation());
        bv::LoadingProgressRenderable second;
        EXPECT_EQ(second.animation(), first.animation());
        shared = first.animation();
    }
    EXPECT_TRUE(shared.expired());
    // The file is removed before the next instance is built. A null animation then proves a new
    // lookup, where a remembered one would still be found.
    std::filesystem::remove("data/loading/loading.a3d");
    bv::LoadingProgressRenderable after;
    EXPECT_FALSE(after.animation()) << "looked up again by the next first instance";
}

} // namespace
