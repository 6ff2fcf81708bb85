/*
 * Checks how an animated sprite advances, draws, clones itself and loads from a skin, and how
 * image details are registered for a property window. The fixture saves a frame table and then
 * gives the spot the image that brings it in, so a test starts with a four-frame spot that has not
 * been played. Tests move it with play(), set_time() and update(), then read its frame or compare
 * the log of a recording graphics target. The two property-window tests use no fixture, and one of
 * them creates and releases a global holder.
 */
#include <orvex/popcap/AnimationSpot.h>
#include <orvex/popcap/PropertyWndImageInfoContext.h>

#include "../../orvex/popcap/gui/GuiTestSupport.h"

#include <RecordingGraphics.h>

#include <m/exception.h>
#include <orvex/popcap/AnimationData.h>
#include <orvex/popcap/ConfigValues.h>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using orvex::math::Dimensions2;
using orvex::math::Point2;
using orvex::math::Rect2;
using namespace orvex::popcap;

namespace {

// A sheet of four 10 x 8 frames, laid out by its frame table: frame i at
// (10 i, 0), offset (i, 1) in a 16 x 12 box.
class AnimationSpotTest : public guitest::SkinTest {
protected:
    void SetUp() override {
        guitest::SkinTest::SetUp();
        // The table has to be on disk before set_image() below, because the spot picks up its
        // frames when it is given the image.
        AnimationOptimizedData table;
        table.set_frame_size({16, 12});
        for (int i = 0; i < 4; ++i) table.add_frame({{i, 1}, Rect2(10 * i, 0, 10 * i + 10, 8)});
        ASSERT_TRUE(table.save("sheet_anim.dat"));
        make_skin("<walker position=\"30; 40\" play_time=\"0.8\" loop=\"true\" additive=\"true\"/>");
        spot.set_image(sheet);
        // 0.4 s over four frames gives 100 ms a frame, so a time of 0.25 s is frame 2; the tests
        // below count on these numbers.
        spot.set_play_time(0.4f);
        spot.set_position({50, 60});
    }
    std::vector<std::string> draw() {
        target.clear();
        spot.draw(&target.graphics());
        return target.calls();
    }

    std::shared_ptr<Sexy::Image> sheet = test_kit::make_named_image("sheet.png", 40, 8);
    AnimationSpot spot;
    test_kit::RecordingGraphics target;
};

TEST_F(AnimationSpotTest, AnImageBringsItsFrameTableAndSizesTheSpotToAFrame) {
    EXPECT_EQ(spot.frame_count(), 4);
    EXPECT_EQ(spot.frame_size(), (Dimensions2<int>{16, 12}));
    EXPECT_EQ(spot.dimensions(), (Dimensions2<int>{16, 12}));
    // -1 stands for no frame before the first play(); it is distinct from frame 0, on which a
    // finished play rests.
    EXPECT_EQ(spot.current_frame(), -1);
    EXPECT_EQ(spot.frame_duration(), 100);
    EXPECT_TRUE(draw().empty()); // not played yet
    spot.set_play_time(0.8f);
    EXPECT_EQ(spot.frame_duration(), 200);
    // A duration that rounds to 0 is replaced by 100 ms; the earlier 200 ms is not kept.
    spot.set_play_time(0.001f); // 1 ms over four frames rounds to 0
    EXPECT_EQ(spot.frame_duration(), 100);
}

TEST_F(AnimationSpotTest, AForwardPlayEndsStoppedOnItsFirstFrameAndHidden) {
    spot.play();
    EXPECT_TRUE(spot.is_playing());
    EXPECT_EQ(spot.current_frame(), 0);
    // update() tells whether the frame changed: 0.25 s moves from frame 0 to 2, while 0.26 s is
    // still frame 2 and gives false.
    EXPECT_TRUE(spot.update(0.25f));
    EXPECT_EQ(spot.current_frame(), 2);
    EXPECT_FALSE(spot.update(0.01f)); // the same frame
    // Frame 2 starts at x 20 of the sheet, and its offset (2, 1) added to the position (50, 60)
    // gives the destination (52, 61).
    EXPECT_EQ(draw(), (std::vector<std::string>{
                          "Blt sheet.png 52 61 src(20,0,10,8) color(255,255,255,255) mode 0"}));
    // The total of 0.46 s passes the 0.4 s play time, so the play stops and both time and frame go
    // back to 0. Nothing is drawn then, because a stopped spot stays hidden until
    // set_hide_when_stopped(false).
    EXPECT_TRUE(spot.update(0.2f));
    EXPECT_FALSE(spot.is_playing());
    EXPECT_TRUE(spot.is_stopped());
    EXPECT_EQ(spot.current_frame(), 0);
    EXPECT_FLOAT_EQ(spot.time(), 0.0f);
    EXPECT_TRUE(draw().empty());
    spot.set_hide_when_stopped(false);
    EXPECT_EQ(draw().size(), 1u);
    EXPECT_FALSE(spot.update(0.1f)); // a stopped spot does not advance
}

TEST_F(AnimationSpotTest, LoopingForwardRestartsAndBackwardRestartsOnTheLastFrame) {
    spot.set_loop(true);
    spot.play();
    spot.update(0.39f);
    EXPECT_EQ(spot.current_frame(), 3);
    spot.update(0.02f);
    EXPECT_EQ(spot.current_frame(), 0);
    EXPECT_TRUE(spot.is_playing());
    // Direction 1 plays backward. Stepping 0.05 s back from time 0 wraps to the full 0.4 s and not
    // to 0.35 s, so the part beyond the edge is dropped. That time still shows frame 3, although
    // 400 ms / 100 ms would be 4.
    spot.set_direction(1);
    spot.set_time(0);
    spot.update(0.05f);
    EXPECT_EQ(spot.current_frame(), 3);
    EXPECT_FLOAT_EQ(spot.time(), 0.4f);
    spot.update(0.15f);
    EXPECT_EQ(spot.current_frame(), 2);
    // Paused: nothing moves.
    spot.pause();
    EXPECT_FALSE(spot.is_playing());
    EXPECT_FALSE(spot.update(0.2f));
    EXPECT_EQ(spot.current_frame(), 2);
    spot.resume();
    // Backward without loop ends at time 0, stopped.
    spot.set_loop(false);
    // The pause left the time at 0.25 s, so a step of 0.5 s goes below 0 and ends the play.
    EXPECT_TRUE(spot.update(0.5f));
    EXPECT_TRUE(spot.is_stopped());
    EXPECT_EQ(spot.current_frame(), 0);
}

TEST_F(AnimationSpotTest, AnotherDirectionIsNotImplemented) {
    spot.set_direction(2);
    spot.play();
    try {
        // set_direction() and play() accept the unknown value; the exception comes from the first
        // update().
        spot.update(0.1f);
        FAIL() << "no exception";
    } catch (const orvex::Exception& e) {
        EXPECT_STREQ(e.what(), "NOT IMPLEMENTED");
    }
}

TEST_F(AnimationSpotTest, DrawingMirroredTintedAdditiveRotatedOrTransformed) {
    spot.play();
    spot.set_time(0.15f); // frame 1: source (10, 0, 10, 8), offset (1, 1)
    // Mirroring also flips the offset inside the 16-pixel box: 16 - 1 - 10 = 5, so x is 50 + 5 =
    // 55. The y offset stays 1.
    spot.set_mirrored(true);
    EXPECT_EQ(draw(), (std::vector<std::string>{
                          "BltMirror sheet.png 55 61 src(10,0,10,8) color(255,255,255,255) mode 0"}));
    spot.set_mirrored(false);
    // Opaque white draws without colourising; another tint with it, additive too.
    target.graphics().SetColor(Sexy::Color(1, 2, 3, 4));
    spot.set_color(Sexy::Color(255, 255, 255, 255));
    EXPECT_NE(draw().at(0).find("color(255,255,255,255)"), std::string::npos);
    spot.set_color(Sexy::Color(200, 100, 50, 255));
    spot.set_additive(true);
    EXPECT_NE(draw().at(0).find("color(200,100,50,255) mode 1"), std::string::npos) << target.log();
    EXPECT_EQ(target.graphics().GetColor(), Sexy::Color(1, 2, 3, 4)); // restored
    EXPECT_FALSE(target.graphics().GetColorizeImages());
    EXPECT_EQ(target.graphics().GetDrawMode(), 0);
    spot.set_additive(false);
    spot.set_color(Sexy::Color(255, 255, 255, 255));
    // A rotation goes through the framework's transformation.
    spot.set_rotation(0.5f);
    EXPECT_EQ(draw().at(0).rfind("BltMatrix sheet.png", 0), 0u) << target.log();
    spot.set_rotation(0);
    // A sub-pixel place too.
    spot.set_position_f({50.25f, 60.5f});
    EXPECT_EQ(spot.position(), (Point2<int>{50, 60}));
    EXPECT_EQ(spot.position_f(), (Point2<float>{50.25f, 60.5f}));
    EXPECT_EQ(draw().at(0).rfind("BltMatrix", 0), 0u);
    spot.set_position({50, 60}); // drops the fractions
    EXPECT_EQ(spot.position_f(), (Point2<float>{50, 60}));
    // A user transformation draws triangles.
    orvex::math::Matrix4 moved = orvex::math::Matrix4::identity();
    moved(3, 0) = 5;
    spot.set_transform(moved);
    EXPECT_FALSE(spot.transform_is_identity());
    EXPECT_EQ(draw().at(0).rfind("BltTrianglesTex sheet.png", 0), 0u) << target.log();
    spot.set_transform(orvex::math::Matrix4::identity());
    EXPECT_TRUE(spot.transform_is_identity());
}

TEST_F(AnimationSpotTest, AlphaAndACloneWithoutTheMirror) {
    spot.set_alpha(0.5f);
    // 0.5 * 255 = 127.5 is rounded up to 128, so alpha() reads back 128 / 255 and not exactly 0.5.
    // A value above 1 is limited to 1.
    EXPECT_EQ(spot.color().mAlpha, 128);
    EXPECT_FLOAT_EQ(spot.alpha(), 128.0f / 255.0f);
    spot.set_alpha(2.0f);
    EXPECT_EQ(spot.alpha(), 1.0f);
    spot.set_alpha(0.5f);
    spot.set_color(Sexy::Color(10, 20, 30, 128));
    spot.set_mirrored(true);
    spot.set_loop(true);
    spot.set_additive(true);
    spot.set_direction(1);
    spot.set_scale(2);
    spot.set_rotation(0.25f);
    spot.set_hide_when_stopped(false);
    spot.set_position_f({7.5f, 8.25f});
    spot.play();
    // The original is played and advanced here, so the checks below show that a clone starts
    // unplayed at time 0 while the settings around it are carried over.
    spot.update(0.2f);
    const AnimationSpotPtr copy = spot.clone();
    EXPECT_FALSE(copy->mirrored());
    EXPECT_FALSE(copy->is_playing());
    EXPECT_FALSE(copy->is_stopped());
    EXPECT_FLOAT_EQ(copy->time(), 0.0f);
    EXPECT_EQ(copy->image(), sheet);
    EXPECT_FLOAT_EQ(copy->play_time(), 0.4f);
    EXPECT_TRUE(copy->loop());
    EXPECT_TRUE(copy->additive());
    EXPECT_EQ(copy->color(), Sexy::Color(255, 255, 255, 128)); // the alpha, not the tint
    EXPECT_EQ(copy->direction(), 1);
    EXPECT_FLOAT_EQ(copy->scale(), 2);
    EXPECT_FLOAT_EQ(copy->rotation(), 0.25f);
    EXPECT_FALSE(copy->hide_when_stopped());
    EXPECT_EQ(copy->position_f(), (Point2<float>{7.5f, 8.25f}));
    EXPECT_EQ(copy->dimensions(), spot.dimensions());
}

TEST_F(AnimationSpotTest, ReadFromTheSkin) {
    add_image("root/walker", 40, 8, 0xFF00FF00u);
    make_skin("<walker position=\"30; 40\" play_time=\"0.8\" loop=\"true\" additive=\"true\"/>");
    AnimationSpot walker;
    walker.read_skin("root/walker");
    EXPECT_EQ(walker.position(), (Point2<int>{30, 40}));
    EXPECT_EQ(walker.image(), skin()->find_image("root/walker"));
    EXPECT_FLOAT_EQ(walker.play_time(), 0.8f);
    EXPECT_TRUE(walker.loop());
    EXPECT_TRUE(walker.additive());
}

// A play time or a time that is not a number is 0; one beyond what the
// milliseconds hold stops at a million seconds, from the skin as well.
TEST_F(AnimationSpotTest, TimesThatAreNotANumberOrEnormous) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // A million seconds is 1e9 ms, which still fits a signed 32-bit integer (at most 2147483647).
    // Negative infinity stops at the same size below zero.
    const std::vector<std::pair<float, float>> rows{{nan, 0.0f}, {1e30f, 1e6f}, {inf, 1e6f}, {-inf, -1e6f}};
    for (const auto& [given, kept] : rows) {
        SCOPED_TRACE(given);
        spot.set_play_time(given);
        EXPECT_FLOAT_EQ(spot.play_time(), kept);
    }
    spot.set_play_time(0.4f);
    spot.play();
    spot.set_time(0.25f);
    ASSERT_EQ(spot.current_frame(), 2);
    spot.set_time(nan);
    EXPECT_EQ(spot.current_frame(), 0);

    add_image("root/walker", 40, 8, 0xFF00FF00u);
    make_skin("<walker play_time=\"1e30\"/>");
    AnimationSpot walker;
    walker.read_skin("root/walker");
    EXPECT_FLOAT_EQ(walker.play_time(), 1e6f);
}

TEST(PropertyWndImageInfoContext, SizeAndDrawingOfTheImageOrNothing) {
    PropertyWndImageInfoContext none(nullptr);
    EXPECT_EQ(none.size(), (Dimensions2<int>{0, 0}));
    EXPECT_EQ(none.point(), (Point2<int>{0, 0}));
    test_kit::RecordingGraphics target;
    none.draw(&target.graphics());
    EXPECT_TRUE(target.calls().empty());
    PropertyWndImageInfoContext icon(test_kit::make_named_image("icon.png", 12, 9), {3, 4});
    EXPECT_EQ(icon.size(), (Dimensions2<int>{12, 9}));
    EXPECT_EQ(icon.point(), (Point2<int>{3, 4}));
    // The icon is drawn at the target's origin; its point (3, 4) is reported by point() but does
    // not move the drawing.
    icon.draw(&target.graphics());
    ASSERT_EQ(target.calls().size(), 1u);
    EXPECT_EQ(target.calls()[0].rfind("Blt icon.png 0 0", 0), 0u);
}

TEST(PropertyWndImageInfoContext, RegisteredOnlyWhenTheHolderExistsAndReplacedEachTime) {
    EXPECT_EQ(property_wnd_info(), nullptr); // the game never creates it
    register_property_image_info("root/button", "normal_image", lang_property_manager_id,
                                 test_kit::make_named_image("normal.png", 5, 5));
    create_property_wnd_info();
    PropertyWndInfoHolder* info = property_wnd_info();
    ASSERT_NE(info, nullptr);
    const auto image = test_kit::make_named_image("normal.png", 5, 5);
    register_property_image_info("root/button", "normal_image", lang_property_manager_id, image);
    const PropertyWndInfoHolder::Key key("root/button", "normal_image", lang_property_manager_id);
    ASSERT_EQ(info->entries().count(key), 1u);
    EXPECT_EQ(info->entries().at(key).kind, 3);
    // A null image takes the earlier entry out and puts no new one in, so the key is gone.
    register_property_image_info("root/button", "normal_image", lang_property_manager_id, nullptr);
    EXPECT_EQ(info->entries().count(key), 0u);
    // The holder is global state; releasing it here keeps it from reaching later tests in the same
    // process.
    release_property_wnd_info();
    EXPECT_EQ(property_wnd_info(), nullptr);
}

} // namespace
