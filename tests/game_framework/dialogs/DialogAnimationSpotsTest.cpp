// The animated spots: a frame animation cut from an image's grid, made again
// when a key that defines it changes, and an a3d animation hit where its
// pixels are not clear.
#include "DialogTestSupport.h"

#include "A3dTestSupport.h"

#include <orvex/popcap/AnimationSpot.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/a3d/AnimationRender.h>
#include <orvex/popcap_game/gui/DialogPageAnimationSpots.h>

#include <RecordingGraphics.h>

using namespace dialog_test;

namespace {

// Tests two kinds of animated spot straight from a level node, with no dialog or page around them.
// The fixture puts one node, s, on page_1 of scene "hall", and a test then builds the spot from
// that node's path. Results are read from the frame player or the a3d render, from the node
// itself, and from the fixture's record of image requests and unloads. A skin has to exist while
// the spots run, so it is made in SetUp and destroyed before the base fixture is torn down.
constexpr const char* spot_path = "root/scenes/hall/dialogs/d/page_1/s";

class DialogAnimationSpotsTest : public DialogFixture {
protected:
    void SetUp() override {
        // The skin document must be on disk and its path set before create_skin.
        orvex::test::write_file("skin.xml", "<root/>");
        popcap::set_skin_document_path("skin.xml");
        popcap::create_skin(nullptr);
    }
    // Undoes SetUp in reverse and empties the path, so that a later test does not pick up this
    // skin document.
    void TearDown() override {
        popcap::destroy_skin();
        popcap::set_skin_document_path("");
        DialogFixture::TearDown();
    }
    // Splices the attributes unchanged into the element s, which is the node spot_path names. It
    // must run before the spot is constructed.
    void spot(const std::string& attributes) {
        level("", "<page_1><s " + attributes + "/></page_1>");
    }
    // A 20 x 10 textured quad at (0, 0) whose right half is clear.
    std::shared_ptr<popcap::a3d::Animation> quad() {
        // The quad has the size of its texture, so screen pixels and texture pixels match one to
        // one: columns 0 to 9 are opaque green, 10 to 19 have zero alpha.
        auto texture = std::make_shared<Sexy::MemoryImage>(20, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) texture->GetBits()[y * 20 + x] = x < 10 ? 0xFF00FF00u : 0u;
        // The pixels were written through the raw pointer, so the image has to be told that they
        // changed.
        texture->BitsChanged();
        auto animation = std::make_shared<popcap::a3d::Animation>();
        animation->objects.push_back(a3dtest::screen_quad(texture, 0, 0, 20, 10));
        return animation;
    }
};

TEST_F(DialogAnimationSpotsTest, AFrameAnimationIsCutFromTheImageGridAndHitOnTheWholeImage) {
    // The grid is 4 columns by 1 row on a 40 x 8 sheet, which makes each frame 10 x 8.
    spot("image=\"sheet\" cols=\"4\" rows=\"0\" position=\"100; 50\" play_time=\"0.4\" loop=\"true\"");
    auto sheet = resources_->add("sheet", 40, 8);
    gui::DialogPageAnimationSpot a(resources_.get(), nullptr, spot_path, "hall", false);
    EXPECT_EQ(a.rows(), 1) << "0 acts as 1";
    ASSERT_TRUE(a.player());
    EXPECT_EQ(sheet->mNumCols, 4) << "set on the shared image";
    EXPECT_EQ(a.player()->frame_count(), 4);
    EXPECT_EQ(a.rect().dimensions(), (orvex::math::Dimensions2<int>{10, 8}));
    // The level gave no dimensions; the spot writes the size of one frame back to its node.
    EXPECT_EQ(value("hall", spot_path, "dimensions"), "10; 8");
    EXPECT_TRUE(a.player()->loop());
    // x = 35 lies past the 10 pixel frame but within the 40 pixel sheet; x = 40 is the first
    // column outside.
    EXPECT_TRUE(a.hit_test({100 + 35, 50 + 4})) << "beyond the frame, inside the image";
    EXPECT_FALSE(a.hit_test({100 + 40, 50}));
    test_kit::RecordingGraphics g;
    a.set_alpha(0.5f);
    // The player's position and colour are read only after this draw.
    a.draw(g.graphics());
    EXPECT_EQ(a.player()->position(), (Point2<int>{100, 50}));
    EXPECT_EQ(a.player()->color().mAlpha, 128) << "0.5 x 255 + 0.5 truncated";
    ASSERT_FALSE(g.calls_starting_with("Blt").empty()) << g.log();
}

TEST_F(DialogAnimationSpotsTest, ChangingLoopRestartsTheAnimationFromItsFirstFrame) {
    spot("image=\"sheet\" cols=\"4\" play_time=\"0.4\"");
    resources_->add("sheet", 40, 8);
    gui::DialogPageAnimationSpot a(resources_.get(), nullptr, spot_path, "hall", false);
    const auto first = a.player();
    // Four frames in 0.4 s last 0.1 s each, so 0.25 s falls in the third frame, index 2.
    a.update(0.25f);
    EXPECT_EQ(first->current_frame(), 2);
    // The edit alone must replace the player; no update or draw comes between it and the checks.
    edit("hall", spot_path, "loop", "true");
    ASSERT_TRUE(a.player());
    EXPECT_NE(a.player(), first);
    EXPECT_EQ(a.player()->current_frame(), 0);
    EXPECT_TRUE(a.player()->loop());
}

TEST_F(DialogAnimationSpotsTest, AMissingImageIsLookedForAtEveryDraw) {
    spot("image=\"later\"");
    gui::DialogPageAnimationSpot a(resources_.get(), nullptr, spot_path, "hall", false);
    test_kit::RecordingGraphics g;
    a.draw(g.graphics());
    EXPECT_FALSE(a.hit_test({0, 0}));
    EXPECT_TRUE(g.calls_starting_with("Blt").empty());
    // The image turns up after the spot was built, and the next draw has to find it without an
    // edit of the node.
    resources_->add("later", 8, 8);
    a.draw(g.graphics());
    EXPECT_TRUE(a.player());
    // The exact count covers construction, two draws and one hit test, so an added or dropped
    // lookup in any of them shows here.
    EXPECT_EQ(resources_->requests["later"], 3);
}

TEST_F(DialogAnimationSpotsTest, A3dAnimationIsHitWhereItsPixelIsNotClear) {
    spot("animation=\"walk\" position=\"30; 40\" unload_resource_on_die=\"true\" common_resource=\"true\"");
    // With common_resource set, the node's plain name "walk" is looked up under the "common:"
    // prefix.
    resources_->animations["common:walk"] = quad();
    design_ = true;
    gui::DialogPageAnimation3dSpot a(resources_.get(), nullptr, spot_path, "hall", design_);
    // Relative to the spot at 30; 40, x = 5 is in the green half, 15 in the clear half and 25
    // beyond the 20 pixel width.
    EXPECT_TRUE(a.hit_test({30 + 5, 40 + 5}));
    EXPECT_FALSE(a.hit_test({30 + 15, 40 + 5})) << "a clear pixel";
    EXPECT_FALSE(a.hit_test({30 + 25, 40 + 5})) << "outside";
    EXPECT_EQ(a.rect().dimensions(), (orvex::math::Dimensions2<int>{20, 10})) << "design mode sizes to the animation";
    a.set_alpha(0.5f);
    Sexy::MemoryImage target(100, 100);
    Sexy::Graphics g(&target);
    a.draw(g);
    EXPECT_EQ(a.render()->position(), (popcap::a3d::FloatPoint{30, 40}));
    EXPECT_EQ(a.render()->color(), popcap::white_with_alpha(0.5f));
    a.update(0.5f);
    EXPECT_FLOAT_EQ(a.render()->time(), 0.5f);
    // The unload asks for the same prefixed name that the load used.
    a.on_die();
    EXPECT_EQ(resources_->unloaded, (std::vector<std::string>{"common:walk"}));
}

TEST_F(DialogAnimationSpotsTest, TheFactoryMakesBothAnimationKinds) {
    // Neither an image nor an animation is named, and the spots must still be made.
    spot("");
    for (const char* kind : {"animation", "animation_3d"}) {
        auto made = gui::create_dialog_page_spot(kind, spot_path, "hall", nullptr, resources_.get(), nullptr,
                                                 dispatcher_, page_reader(), false);
        // The rect spot is the base that both kinds share.
        EXPECT_TRUE(dynamic_cast<gui::DialogPageRectSpot*>(made.get())) << kind;
        gui::DialogPageAnimation3dSpot kept(resources_.get(), nullptr, spot_path, "hall", false);
        kept.on_die();
    }
    EXPECT_TRUE(resources_->unloaded.empty()) << "without unload_resource_on_die";
}

} // namespace
