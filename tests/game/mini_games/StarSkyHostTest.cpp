// The star sky puzzle in a scene: stars and constellations read from the
// star folder, its layer positions and the level, the joins of neighbours,
// the opening fade, hints on incomplete constellations, the completion
// actions run once before the closing fade ends, and a restored game that
// keeps its lines.
#include "HostTestSupport.h"

#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/StarSkyMiniGameSceneObject.h"

#include "stream_test_support.h"

using namespace host_test;

namespace {

class StarSkyHost : public HostFixture {
protected:
    // Stars a, b, c of "leo" and d alone in "lynx" under data/objects/hall/stars.
    void open(const std::string& more = "") {
        // The file names must match the element names in layer_positions.xml, since a star's
        // picture is found as the folder plus its name.
        for (const char* name : {"a", "b", "c", "d"}) write_png(std::string("data/objects/hall/stars/") + name + ".png", 10, 10);
        write_file("data/objects/hall/stars/layer_positions.xml",
                   "<root><a position=\"10; 20\" dimensions=\"12; 14\" type_name=\"leo\"/>"
                   "<b position=\"40; 20\" type_name=\"leo\"/><c position=\"70; 20\" type_name=\"leo\"/>"
                   "<d position=\"5; 5\" type_name=\"lynx\"/></root>");
        load_pictures();
        // The extra XML goes inside the sky element, where a test can add to or override what the
        // star folder gives.
        world("<mini_games><sky><stars folder=\"stars\"/><on_complete actions=\"done\"><done/></on_complete>" + more +
              "</sky></mini_games>");
        hints_ = boost::make_shared<bv::HintGameObject>();
        hints_->set_direct_hint_price(0.5f);
        game_->add_object(hints_);
        // The action puts the puzzle into the scene, but its stars and constellations are read at
        // the first update. Tests that need them call update() after open().
        dispatch(action("start_mini_game", {{"type", "star_sky"}, {"name", "sky"}}));
        sky_ = find();
        ASSERT_TRUE(sky_);
        // Clearing the log here means that whatever a test finds in it came from the puzzle
        // itself.
        log.clear();
    }
    // Searches the scene's live objects, so it gives null once the puzzle has left, even while
    // sky_ still holds it.
    boost::shared_ptr<bv::StarSkyMiniGameSceneObject> find() const {
        for (const auto& object : scene_->objects())
            if (auto sky = boost::dynamic_pointer_cast<bv::StarSkyMiniGameSceneObject>(object)) return sky;
        return nullptr;
    }
    bv::StarSkyConstellation& leo() { return *sky_->constellation(0); }
    // Calls the handler that the puzzle installed on the hint object; the number returned is what
    // the hint costs.
    float hint() { return hints_->custom_hint_handler()(logic::BaseAction(logic::events::custom_action)); }

    boost::shared_ptr<bv::HintGameObject> hints_;
    boost::shared_ptr<bv::StarSkyMiniGameSceneObject> sky_;
};

TEST_F(StarSkyHost, ReadsStarsAndChainsOfAscendingNames) {
    open();
    EXPECT_TRUE(sky_->setup_pending());
    update();
    EXPECT_FALSE(sky_->setup_pending());
    ASSERT_EQ(sky_->star_count(), 4u);
    EXPECT_EQ(sky_->star(0)->name(), "a");
    EXPECT_EQ(sky_->star(0)->position(), (Point{10, 20}));
    EXPECT_EQ(sky_->star(0)->size(), (Size{12, 14}));
    // b has no dimensions in the file and gets 50 by 50, not the 10 by 10 of its picture.
    EXPECT_EQ(sky_->star(1)->size(), (Size{50, 50}));
    // "?" is the fallback, so a missing property would show up here instead of passing as empty.
    EXPECT_EQ(sky_->star_holder(2)->property("image_id", "?"), "stars/c");
    EXPECT_EQ(sky_->find_star("d"), sky_->star(3));
    EXPECT_FALSE(sky_->find_star("e"));
    EXPECT_THROW(sky_->star(4), std::out_of_range);
    ASSERT_EQ(sky_->constellation_count(), 2u);
    EXPECT_EQ(leo().name(), "leo");
    EXPECT_EQ(leo().stars(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(sky_->constellation_properties_name(1), "root/scenes/hall/mini_games/sky/constellations/lynx");
    // A one-star constellation is complete from the start.
    EXPECT_TRUE(sky_->constellation(1)->is_complete());

    EXPECT_FALSE(leo().connect("a", "c"));
    EXPECT_TRUE(leo().connect("b", "a"));
    EXPECT_TRUE(leo().is_connected("a", "b"));
    EXPECT_FALSE(leo().connect("a", "b"));
    std::set<std::string> joined;
    // c has no join yet, so the call reports false and the set stays empty for the next call,
    // which reuses it.
    EXPECT_FALSE(leo().connected_stars("c", joined));
    EXPECT_TRUE(leo().connected_stars("b", joined));
    EXPECT_EQ(joined, (std::set<std::string>{"a"}));
    EXPECT_FALSE(leo().is_complete());
    EXPECT_THROW(leo().star(3), std::out_of_range);
}

TEST_F(StarSkyHost, TheLevelsChainReplacesTheDefault) {
    open("<constellations><leo stars=\"c ;a\"/></constellations>");
    update();
    // The space before the separator is trimmed, and b drops out of the chain. That makes a and c
    // neighbours, a pair the default order refuses.
    EXPECT_EQ(leo().stars(), (std::vector<std::string>{"c", "a"}));
    EXPECT_TRUE(leo().connect("a", "c"));
}

TEST_F(StarSkyHost, FadesInHintsAndCompletesOnce) {
    open();
    update();
    EXPECT_EQ(attaches(), (std::vector<std::string>{"attach_control 1 -1"}));
    ASSERT_TRUE(sky_->opening_fader());
    EXPECT_FLOAT_EQ(sky_->opening_fader()->total_time(), 2.0f);
    EXPECT_EQ(recorder_->only("renderable"), (std::vector<std::string>{"renderable 0 2"}));
    EXPECT_FALSE(sky_->board()->is_visible());
    // Input stays off from the start of the opening fade and is on again after the puzzle has
    // left, as the end of the test checks.
    EXPECT_FALSE(handler().input_enabled());
    sky_->opening_fader()->update(2.0f);
    EXPECT_TRUE(sky_->board()->is_visible());
    update();
    EXPECT_FALSE(sky_->opening_fader());

    // Only leo is incomplete: every hint goes there and costs the price.
    for (int i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(hint(), 0.5f);
    EXPECT_GT(sky_->board()->hint_count(), 0u);
    // The joins are made on the constellation itself, without presses. The board still has to
    // notice and animate them, hence the loop until it is idle.
    leo().connect("a", "b");
    leo().connect("b", "c");
    while (!sky_->board()->is_idle()) update(0.5f);
    // With no incomplete constellation left there is nothing to hint at, so the price is not
    // charged.
    EXPECT_FLOAT_EQ(hint(), 0.0f);
    // This update runs the completion actions and starts the closing fade, so "done" is logged
    // before the fade has played.
    update();
    EXPECT_EQ(log, (std::vector<std::string>{"done"}));
    ASSERT_TRUE(sky_->closing_fader());
    const auto fade = sky_->closing_fader();
    fade->update(2.0f);
    // The end of the fade marks the puzzle finished at once; leaving the scene waits for the next
    // update.
    EXPECT_TRUE(sky_->is_finished());
    update();
    EXPECT_FALSE(find());
    // A further update after the puzzle has gone shows that the actions do not run a second time.
    update();
    EXPECT_EQ(log, (std::vector<std::string>{"done"}));
    EXPECT_TRUE(handler().input_enabled());
    EXPECT_FALSE(hints_->custom_hint_handler());
}

TEST_F(StarSkyHost, ARestoredGameKeepsItsLinesAndOpensUnfaded) {
    open();
    update();
    leo().connect("a", "b");
    const std::string bytes = orvex::test::write_stream([&](orvex::io::OStream& os) { sky_->write(os); });
    scene_->remove_object(sky_.get());

    auto copy = boost::make_shared<bv::StarSkyMiniGameSceneObject>();
    orvex::test::OpenedInput in(bytes);
    copy->read(in.is);
    EXPECT_TRUE(copy->is_restored());
    EXPECT_FALSE(copy->is_finished());
    scene_->add_object(copy);
    update();
    EXPECT_FALSE(copy->opening_fader());
    ASSERT_EQ(copy->constellation_count(), 2u);
    // The join was made as a, b and is asked for as b, a: the order must not matter after loading
    // either.
    EXPECT_TRUE(copy->constellation(0)->is_connected("b", "a"));
    EXPECT_EQ(copy->star_count(), 4u);
    EXPECT_TRUE(log.empty());
}

TEST_F(StarSkyHost, AGameSavedBeforeItsSetUpReadsItsSkyWhenLoaded) {
    open();
    // Without an update between open() and the write, the saved game holds no stars or
    // constellations.
    ASSERT_TRUE(sky_->setup_pending());
    const std::string bytes = orvex::test::write_stream([&](orvex::io::OStream& os) { sky_->write(os); });
    scene_->remove_object(sky_.get());

    auto copy = boost::make_shared<bv::StarSkyMiniGameSceneObject>();
    orvex::test::OpenedInput in(bytes);
    copy->read(in.is);
    // Such a copy must count as new, so that its first update reads the sky from the level and
    // opens with the fade.
    EXPECT_FALSE(copy->is_restored());
    scene_->add_object(copy);
    update();
    EXPECT_EQ(copy->constellation_count(), 2u);
    EXPECT_EQ(copy->scene(), scene_.get());
    EXPECT_TRUE(copy->opening_fader()) << "it opens as the sky never saved does";
    EXPECT_TRUE(log.empty()) << "an empty saved sky would be complete at once";
}

TEST_F(StarSkyHost, LeavingDuringTheClosingFadeRunsNoSecondCompletion) {
    open();
    update();
    leo().connect("a", "b");
    leo().connect("b", "c");
    while (!sky_->board()->is_idle()) update(0.5f);
    // The actions have run by now and the fade has begun, so the save is taken between the two
    // halves of the completion.
    update();
    ASSERT_TRUE(sky_->closing_fader());
    const std::string bytes = orvex::test::write_stream([&](orvex::io::OStream& os) { sky_->write(os); });
    scene_->remove_object(sky_.get());
    // Leaving the scene during the fade counts as finishing, though the fade never reached its
    // end.
    EXPECT_TRUE(sky_->is_finished());

    auto copy = boost::make_shared<bv::StarSkyMiniGameSceneObject>();
    orvex::test::OpenedInput in(bytes);
    copy->read(in.is);
    EXPECT_TRUE(copy->is_finished());
    scene_->add_object(copy);
    update();
    // The finished copy is let go at its first update instead of playing on, and the single "done"
    // in the log is the one from the first object.
    EXPECT_NE(copy->scene(), scene_.get());
    EXPECT_EQ(log, (std::vector<std::string>{"done"}));
}

} // namespace
