// The exit shine: it follows the hovered exit of the attached scene's input
// handler, places its picture by the exit's settings node with exact-case
// alignments, fades in over a quarter second and writes an empty record.
#include "SceneTestSupport.h"

#include "orvex/brisvale/SceneGameObjects.h"

#include <sexy/SexyAppBase.h>

#include <sstream>

using namespace scene_test;

namespace {

// Exits "door" (a 101 x 21 shine) and "gate" (no picture); the shine object
// lives in the game and is told of the attached scene.
class Shine : public SceneFixture {
protected:
    // Only the door gets a picture, so hovering the gate takes the path where an exit is found but
    // nothing can be shown.
    void SetUp() override {
        SceneFixture::SetUp();
        write_png("data/gui/game/scene_exits_shine/door.png", 101, 21);
        load_pictures();
    }
    // The door's settings node for the 4:3 screen, inside <door>.
    void make(const std::string& door_shine = "") {
        // The argument is spliced in as raw attributes of the 4:3 node. Left empty, the node has
        // neither offset nor alignment and the picture lands at 0, 0.
        write_common("<exit_rects><door><shine><mode_3_4 " + door_shine + "/></shine></door></exit_rects>");
        make_world("<params><exit_rects rects=\"door;gate\"><door position=\"0; 0\" dimensions=\"100; 100\"/>"
                   "<gate position=\"200; 0\" dimensions=\"100; 100\"/></exit_rects></params>");
        give_game_resources();
        shine_ = boost::make_shared<bv::SceneExitsShineGameObject>();
        game_->add_object(shine_);
        // The object takes its scene from this event, so it has to be in the game before the
        // dispatch.
        session_->action_dispatcher().dispatch(bv::SceneAction(logic::events::attach_scene, scene_));
    }
    // Moving the cursor alone changes nothing in the shine; it looks at the hovered exit during
    // the game update. That update does not advance the picture's own fade, so tests that need a
    // later alpha call update on the picture itself.
    void hover(int x, int y) {
        handler().set_position({x, y}, false);
        game_->update(0.1f);
    }
    // The picture is dereferenced without a check, so call this only while a shine is shown.
    Point shine_at() const {
        const auto p = shine_->shine()->position();
        return {static_cast<int>(p.x), static_cast<int>(p.y)};
    }

    boost::shared_ptr<bv::SceneExitsShineGameObject> shine_;
};

TEST_F(Shine, TheHoveredExitShinesAndLeavingItRemovesTheShineAtOnce) {
    make();
    hover(10, 10);
    EXPECT_EQ(shine_->shown_exit(), "door");
    const auto shown = shine_->shine();
    ASSERT_TRUE(shown);
    EXPECT_EQ(recorder_->only("renderable"), (std::vector<std::string>{"renderable 0 3"}));
    EXPECT_EQ(shine_at(), (Point{0, 0}));
    EXPECT_FLOAT_EQ(shown->start_alpha(), 0.0f);
    EXPECT_FLOAT_EQ(shown->end_alpha(), 1.0f);
    EXPECT_FLOAT_EQ(shown->total_time(), 0.25f);
    // The same exit: nothing new.
    hover(11, 11);
    // The same pointer means that the fade was not restarted by a move inside the exit.
    EXPECT_EQ(shine_->shine(), shown);
    // An exit without a picture: none, and the old one goes.
    hover(210, 10);
    // The exit's name and its picture are separate state: the gate is remembered as shown although
    // it has no shine.
    EXPECT_EQ(shine_->shown_exit(), "gate");
    EXPECT_FALSE(shine_->shine());
    EXPECT_TRUE(shown->is_removed());
    hover(500, 500);
    EXPECT_EQ(shine_->shown_exit(), "");
    EXPECT_EQ(recorder_->only("renderable").size(), 1u);
}

TEST_F(Shine, ComingBackWithinTheFadeStartsFromTransparentAgain) {
    make();
    hover(10, 10);
    // Holding the first picture keeps its address in use, so the comparison of pointers below
    // cannot be fooled by a new picture placed at the same address.
    const auto first = shine_->shine();
    first->update(0.1f);
    // 0.1 of the 0.25 seconds have run, which gives 0.1 / 0.25 = 0.4.
    EXPECT_NEAR(first->alpha(), 0.4f, 0.01f);
    hover(500, 500);
    hover(10, 10);
    ASSERT_TRUE(shine_->shine());
    EXPECT_NE(shine_->shine(), first);
    EXPECT_FLOAT_EQ(shine_->shine()->time_left(), 0.25f);
    // From transparent, 0.05 / 0.25 gives 0.2. A fade resumed at the 0.4 reached before would
    // stand at 0.6 here.
    shine_->shine()->update(0.05f);
    EXPECT_NEAR(shine_->shine()->alpha(), 0.2f, 0.01f);
}

TEST_F(Shine, AlignmentsMatchExactlyAndCentreMovesHalfTheSizeRoundedDown) {
    struct Row {
        std::string settings;
        Point at;
    };
    // The odd picture size of 101 x 21 makes the rounding visible: integer halves are 50 and 10,
    // so the centred picture lies at -40, 10. Right and bottom take off the full size, giving -91,
    // -1. In the last row the other letter case matches no alignment, so the offset stands as it
    // is.
    const std::vector<Row> rows = {
        {"", {0, 0}},
        {"offset=\"10; 20\"", {10, 20}},
        {"offset=\"10; 20\" h_align=\"center\" v_align=\"center\"", {10 - 50, 20 - 10}},
        {"offset=\"10; 20\" h_align=\"right\" v_align=\"bottom\"", {10 - 101, 20 - 21}},
        {"offset=\"10; 20\" h_align=\"Center\" v_align=\"BOTTOM\"", {10, 20}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.settings);
        make(row.settings);
        hover(10, 10);
        ASSERT_TRUE(shine_->shine());
        EXPECT_EQ(shine_at(), row.at);
        // Each row needs fresh settings and a fresh world, so the fixture is rebuilt by hand.
        // SetUp comes last to leave a live fixture for the framework's own TearDown after the
        // test.
        TearDown();
        SetUp();
    }
}

TEST_F(Shine, AWideScreenReadsTheWideNode) {
    make("offset=\"10; 20\"");
    // The settings written by make hold only the 4:3 node, so the wide one is created here,
    // directly in the property tree.
    orvex::popcap::PopCapPropertyHolder("root/common/exit_rects/door/shine/mode_wide",
                                        orvex::popcap::common_property_manager_id)
        .find_or_create_property("offset", "")
        ->set_value("30; 40");
    Sexy::SexyAppBase app;
    app.mWidth = 1280;
    app.mHeight = 720;
    hover(10, 10);
    EXPECT_EQ(shine_at(), (Point{30, 40}));
    // Leaving the door is needed before the second size can count, because the node is read when
    // an exit becomes the hovered one and not while it stays so.
    hover(500, 500);
    app.mWidth = 1024;
    app.mHeight = 768;
    hover(10, 10);
    EXPECT_EQ(shine_at(), (Point{10, 20}));
}

TEST_F(Shine, SettingsEditsFollowAndADetachedSceneShowsNothing) {
    make("h_align=\"left\"");
    hover(10, 10);
    // This edits the loaded property after the door has already shone once, so the next hover must
    // read the value again and not a remembered one. Right alignment then gives 0 - 101 = -101.
    orvex::popcap::PopCapPropertyHolder("root/common/exit_rects/door/shine/mode_3_4",
                                        orvex::popcap::common_property_manager_id)
        .find_or_create_property("h_align", "")
        ->set_value("right");
    hover(500, 500);
    hover(10, 10);
    EXPECT_EQ(shine_at(), (Point{-101, 0}));
    const auto shown = shine_->shine();
    // The shine goes during the dispatch itself, with no game update in between.
    session_->action_dispatcher().dispatch(bv::SceneAction(logic::events::detach_scene, scene_));
    EXPECT_TRUE(shown->is_removed());
    EXPECT_EQ(shine_->shown_exit(), "");
    hover(11, 11);
    EXPECT_FALSE(shine_->shine());
}

TEST_F(Shine, TheRecordIsItsVersionAlone) {
    bv::SceneExitsShineGameObject object;
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    orvex::io::OStream os(&buf);
    object.write(os);
    // Four zero bytes are a 32-bit version of 0. The string is built by count because a literal
    // would end at its first zero byte.
    EXPECT_EQ(buf.str(), std::string(4, '\0'));
}

} // namespace
