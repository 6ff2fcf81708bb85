// The find-the-differences puzzle in a scene: the draw of the differences
// and the order of the spots, the board's fades, finds and hints, the
// completion actions after the closing fade, the scene's input while
// attached, and a game saved during the closing fade.
#include "HostTestSupport.h"

#include "orvex/brisvale/FindDifferenciesMiniGameSceneObject.h"
#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/HintRenderables.h"
#include "orvex/brisvale/PacketRenderables.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include "stream_test_support.h"

#include "../SkinTexts.h"

#include <win/crt.h>

#include <set>

using namespace host_test;

namespace {

// Plays a find-the-differences puzzle inside a test scene, driving it from outside as the game
// would. A test calls open() first: it writes the pictures, builds the level from the two name
// lists, starts the puzzle through the scene's action and keeps the object in spot_. From then on
// tests report finds with on_found() or find_all(), ask for hints through hint(), and advance time
// with update(). Results are read from spot_, from the scene's objects, and from log and
// recorder_, which the base fixture shares. The board does not exist until the first update()
// after open().
class DifferencesHost : public HostFixture {
protected:
    // Pictures of the plain objects and the differences, and the level.
    void open(const std::vector<std::string>& plain, const std::vector<std::string>& differences,
              const std::string& settings) {
        std::string objects;
        for (const auto& name : plain) {
            write_png("data/objects/hall/mini_games/spot/" + name + ".png", 10, 10);
            objects += "<" + name + " deep_level=\"3\"/>";
        }
        for (const auto& name : differences) {
            write_png("data/objects/hall/mini_games/spot/" + name + ".png", 10, 10);
            objects += "<" + name + " diff=\"true\" deep_level=\"2\" position=\"20; 30\"/>";
        }
        // Just the first plain object gets a shadow picture, so the other objects go through
        // loading without one. front() needs at least one plain name.
        write_png("data/objects/hall/mini_games/spot/shadows/" + plain.front() + "_shadow.png", 10, 10);
        load_pictures();
        world("<mini_games><spot " + settings + "><actions actions=\"done\"><done/></actions><objects>" + objects +
              "</objects></spot></mini_games>");
        hints_ = boost::make_shared<bv::HintGameObject>();
        // hint() returns this price when a hint was given and 0 when there was nothing left to
        // show.
        hints_->set_direct_hint_price(0.5f);
        game_->add_object(hints_);
        // The differences are drawn while the start action runs, so the seed has to be set before
        // the dispatch for the draw to repeat from run to run.
        win::crt::srand(7);
        dispatch(action("start_mini_game", {{"type", "find_differencies"}, {"name", "spot"}}));
        spot_ = find();
        ASSERT_TRUE(spot_);
        // Starting the puzzle logs its own action; clearing here leaves tests with what happens
        // afterwards.
        log.clear();
        resources_->set_loaded(1, 1);
    }
    boost::shared_ptr<bv::FindDifferenciesMiniGameSceneObject> find() const {
        // Gives null once the puzzle has left the scene, which is how a test sees that it
        // finished; spot_ still keeps the object alive then.
        for (const auto& object : scene_->objects())
            if (auto game = boost::dynamic_pointer_cast<bv::FindDifferenciesMiniGameSceneObject>(object)) return game;
        return nullptr;
    }
    std::vector<std::string> spot_names() const {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < spot_->spot_count(); ++i) names.push_back(spot_->spot(i)->name());
        return names;
    }
    int spots_in_scene() const {
        int n = 0;
        for (const auto& object : scene_->objects())
            n += boost::dynamic_pointer_cast<bv::FindDifferenciesSpotSceneObject>(object) != nullptr;
        return n;
    }
    // Calls the handler directly, so it is valid while the puzzle has one installed; the handler
    // is empty after the puzzle has gone.
    float hint() { return hints_->custom_hint_handler()(logic::BaseAction(logic::events::custom_action)); }
    void find_all() {
        // spot_names() returns a copy, so the loop is not upset when on_found() takes spots out of
        // the puzzle's list. Differences are told apart by their names starting with 'd'.
        for (const std::string& name : spot_names())
            if (name[0] == 'd') spot_->on_found(name);
    }

    boost::shared_ptr<bv::HintGameObject> hints_;
    boost::shared_ptr<bv::FindDifferenciesMiniGameSceneObject> spot_;
};

TEST_F(DifferencesHost, DrawsTheDifferencesAndOrdersTheSpotsByDeepLevel) {
    // Three of the five differences are drawn and both plain objects stay: 3 + 2 = 5 spots.
    open({"p1", "p2"}, {"d1", "d2", "d3", "d4", "d5"}, "diff_count=\"3\"");
    EXPECT_EQ(spot_->total_count(), 3u);
    EXPECT_EQ(spot_->found_count(), 0u);
    EXPECT_EQ(spots_in_scene(), 5);
    const auto names = spot_names();
    ASSERT_EQ(names.size(), 5u);
    // Differences (deep 2) in the order drawn, then the plain ones (deep 3) in resource order.
    EXPECT_EQ(std::set<char>({names[0][0], names[1][0], names[2][0]}), std::set<char>{'d'});
    // Three distinct names among the first three show that no difference was drawn twice.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.begin() + 3).size(), 3u);
    EXPECT_EQ(names[3], "p1");
    EXPECT_EQ(names[4], "p2");
    EXPECT_TRUE(spot_->spot(0)->is_difference());
    EXPECT_FALSE(spot_->spot(3)->is_difference());
    EXPECT_THROW(spot_->spot(5), std::out_of_range);
    // The spot reads its node: a difference stands where its "position" says.
    ASSERT_TRUE(spot_->spot(0)->renderable());
    EXPECT_EQ(spot_->spot(0)->renderable()->rounded_position(), (Point{20, 30}));
}

TEST_F(DifferencesHost, NoCountANegativeOneOrTooManyTakeEveryDifference) {
    for (const char* settings : {"", "diff_count=\"0\"", "diff_count=\"-2\"", "diff_count=\"9\""}) {
        SCOPED_TRACE(settings);
        // The test framework calls SetUp() once per test, so the loop rebuilds the world by hand
        // for each setting. The framework's own TearDown() then matches the last SetUp().
        TearDown();
        SetUp();
        open({"p1"}, {"d1", "d2", "d3"}, settings);
        // With three differences at hand, a count of 9 is cut to 3; adding the one plain object
        // makes 4 spots.
        EXPECT_EQ(spot_->total_count(), 3u);
        EXPECT_EQ(spots_in_scene(), 4);
    }
}

TEST_F(DifferencesHost, FindsHintsAndTheClosingFadeBeforeTheActionsRunOnce) {
    open({"p1"}, {"d1", "d2"}, "");
    // The scene's input is already off when the puzzle is attached, before a board exists.
    EXPECT_FALSE(handler().input_enabled());
    update();
    ASSERT_TRUE(spot_->board());
    EXPECT_EQ(attaches(), (std::vector<std::string>{"attach_control 1 -1"}));
    EXPECT_EQ(recorder_->only("renderable"), (std::vector<std::string>{"renderable 0 2"}));
    // The board is attached but stays hidden while its picture fades in.
    EXPECT_FALSE(spot_->board()->is_visible());
    EXPECT_EQ(spot_->board_objects().size(), 3u);

    // A name outside the play changes nothing; a difference counts once.
    spot_->on_found("zz");
    EXPECT_EQ(spot_->found_count(), 0u);
    spot_->on_found("d1");
    spot_->on_found("d1");
    EXPECT_EQ(spot_->found_count(), 1u);
    // The found spot leaves both the puzzle's list and the scene: of d1, d2 and p1, two remain.
    EXPECT_EQ(spot_names(), (std::vector<std::string>{"d2", "p1"}));
    EXPECT_EQ(spots_in_scene(), 2);

    // Two hints on the last difference: the second marker replaces the first.
    EXPECT_FLOAT_EQ(hint(), 0.5f);
    ASSERT_EQ(spot_->hints().count("d2"), 1u);
    const auto first = spot_->hints().at("d2");
    // The marker sits at the centre of the difference: position 20, 30 plus half of the 10 x 10
    // picture gives 25, 35.
    EXPECT_EQ(first->position(), (Point{25, 35}));
    EXPECT_FLOAT_EQ(hint(), 0.5f);
    EXPECT_TRUE(first->is_removed());
    const auto second = spot_->hints().at("d2");
    EXPECT_NE(first, second);
    spot_->on_found("d2");
    // Finding the hinted difference ends its marker as well; with no difference left, the next
    // hint costs 0.
    EXPECT_TRUE(second->is_finished());
    EXPECT_FLOAT_EQ(hint(), 0.0f);

    // This update notices the last find and drops the board, but the empty log shows that the
    // completion actions wait for the fade.
    update();
    EXPECT_TRUE(spot_->is_complete());
    EXPECT_FALSE(spot_->board());
    EXPECT_TRUE(log.empty());
    // The faders are advanced by hand, up to 3 x 0.75 = 2.25 s, with a game update after each step
    // so the puzzle can react. They are collected anew each round, since the set shown may change.
    // A single "done" in the log proves the actions did not repeat.
    for (int i = 0; i < 3; ++i) {
        std::list<orvex::popcap_game::BaseRenderablePtr> shown;
        spot_->packets()->collect_all(shown);
        for (const auto& r : shown)
            if (auto fader = boost::dynamic_pointer_cast<bv::AlphaFaderImageRenderable>(r)) fader->update(0.75f);
        update();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"done"}));
    EXPECT_FALSE(find());
    EXPECT_TRUE(handler().input_enabled());
    EXPECT_FALSE(hints_->custom_hint_handler());
}

TEST_F(DifferencesHost, AGameSavedDuringTheClosingFadeRunsItsActionsAtOnce) {
    open({"p1"}, {"d1"}, "");
    update();
    find_all();
    update();
    ASSERT_TRUE(spot_->is_complete());
    const std::string bytes = orvex::test::write_stream([&](orvex::io::OStream& os) { spot_->write(os); });
    // Removing the puzzle leaves its plain spot p1 in the scene, which is the one spot counted
    // after the copy is added.
    scene_->remove_object(spot_.get());

    auto copy = boost::make_shared<bv::FindDifferenciesMiniGameSceneObject>();
    orvex::test::OpenedInput in(bytes);
    copy->read(in.is);
    EXPECT_TRUE(copy->is_restored());
    EXPECT_EQ(copy->total_count(), 1u);
    EXPECT_EQ(copy->found_count(), 1u);
    scene_->add_object(copy);
    EXPECT_EQ(spots_in_scene(), 1); // the restored play adds no spots
    update();
    EXPECT_EQ(log, (std::vector<std::string>{"done"}));
    EXPECT_NE(copy->scene(), scene_.get());
}

// Saved before its first update (the game saves at every scene change, also
// while the scene still loads): the board has never shown, and it opens with
// its fade as the never-saved puzzle does.
TEST_F(DifferencesHost, AGameSavedBeforeItsBoardShowedOpensWithItsFade) {
    open({"p1"}, {"d1"}, "");
    ASSERT_FALSE(spot_->board());
    const std::string bytes = orvex::test::write_stream([&](orvex::io::OStream& os) { spot_->write(os); });
    scene_->remove_object(spot_.get());

    auto copy = boost::make_shared<bv::FindDifferenciesMiniGameSceneObject>();
    orvex::test::OpenedInput in(bytes);
    copy->read(in.is);
    ASSERT_FALSE(in.is.fail());
    EXPECT_EQ(copy->total_count(), 1u);
    // Events from the first puzzle are dropped, so the renderable seen below belongs to the copy.
    recorder_->events.clear();
    scene_->add_object(copy);
    update();
    ASSERT_TRUE(copy->board());
    EXPECT_FALSE(copy->board()->is_visible()) << "it shows when its fade ends";
    EXPECT_EQ(recorder_->only("renderable"), (std::vector<std::string>{"renderable 0 2"}));
    EXPECT_FALSE(copy->is_complete());
}

TEST_F(DifferencesHost, TheTaskTitleCountsTheFindsOfThePuzzleOfItsGroup) {
    const auto skin = game_test_folders::open_text_skin(
        "<object_names><hall spots=\"%found% of %total%\"/></object_names>");
    // The destructor closes the skin however the test ends, so its texts do not leak into later
    // tests.
    struct Close {
        ~Close() { game_test_folders::close_text_skin(); }
    } close;
    auto title = boost::make_shared<bv::FindDifferenciesSceneObject>("spots", 0);
    open({"p1"}, {"d1", "d2", "d3", "d4", "d5"}, "");
    title->set_group("spot");
    scene_->add_object(title);
    EXPECT_EQ(title->task_title(), L"0 of 5");
    // Differences come first in the list and a found one is removed, so index 0 names a new
    // difference in the second call.
    spot_->on_found(spot_->spot(0)->name());
    spot_->on_found(spot_->spot(0)->name());
    EXPECT_EQ(title->task_title(), L"2 of 5");
    // Another group's item sees no puzzle: both counts 0.
    title->set_group("other");
    EXPECT_EQ(title->task_title(), L"0 of 0");
}

} // namespace
