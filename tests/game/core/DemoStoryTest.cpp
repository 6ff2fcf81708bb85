// The demo's scenes joined into one game, played headless: each scene's way
// on stays shut (its exit and its door answer with a hint) until the scene's
// tasks are done, then leads to the next scene; every way back is open.
#include "DemoSceneFixture.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/SceneExitRectsHolder.h"
#include "orvex/brisvale/TasksGameObject.h"

using namespace game_test;

namespace {

class DemoStory : public DemoSceneFixture {
protected:
    bool in(const std::string& name) {
        return update_until(*session_, [&] { return !game_->is_loading() && game_->current_scene()->name() == name; });
    }
    // The scene the exit under the point leads to; empty while it is shut.
    // The cursor comes from outside every exit, which tests its conditions anew.
    std::string exit_at(Point at) {
        scene().exit_rects_holder().exit_rect_inside({512, 320});
        const std::string exit = scene().exit_rects_holder().exit_rect_inside(at);
        return exit.empty() ? std::string() : scene().exit_rects_holder().exit_to_scene(exit);
    }
    // A click once the scenes behind the exits are prepared (the scene takes
    // no press while the resource manager loads).
    void click_when_loaded(Point at) {
        ASSERT_TRUE(update_until(*session_, [&] { return game_->preparing_scenes().empty(); }));
        click(at);
    }
    void take(const std::string& name) {
        click(name);
        frames(60);
    }
};

TEST_F(DemoStory, TheHallsGateOpensOnceItsListIsFound) {
    start_demo_scene(0, "hall");
    ASSERT_TRUE(scene().dialog_manager().current_control()) << "the welcome";
    close_dialogs();
    const Point gate{960, 450};
    EXPECT_EQ(exit_at(gate), "") << "shut at first";
    click(gate);
    frames(10);
    EXPECT_EQ(game_->current_scene()->name(), "hall") << "the gate only answers with a hint";

    take("umbrella");
    click("cabinet");
    frames(30);
    take("ring");
    frames(30);
    EXPECT_TRUE(game_->has_global_mark("hall_done"));
    EXPECT_EQ(exit_at(gate), "garden");
    close_dialogs(); // the hint that says so
    click(Point{500, 500}); // a click beside the open cabinet closes it
    frames(30);
    click_when_loaded(gate);
    EXPECT_TRUE(in("garden"));
}

TEST_F(DemoStory, TheStudysDoorLeadsToTheVaultOnceOpenedWithTheKeyAndItsListFound) {
    start_demo_scene(2, "study");
    const Point door{900, 250};
    EXPECT_EQ(exit_at({40, 400}), "garden") << "the way back is open";
    const auto tasks = bv::find_game_object<bv::TasksGameObject>(*game_);
    ASSERT_TRUE(tasks);
    for (const char* item : {"cup", "book", "lamp", "feather", "coin_1", "coin_2", "key_bow", "key_stem"}) take(item);
    frames(30);
    EXPECT_FALSE(game_->has_global_mark("study_done")) << "a piece of the key is left";
    take("key_bit");
    frames(30);
    EXPECT_TRUE(game_->has_global_mark("study_done"));
    EXPECT_TRUE(tasks->is_task_complete("find_objects"));
    EXPECT_EQ(exit_at(door), "") << "the door is still locked";

    // The last piece brought the mended key.
    dispatch_custom(*session_, action("take_from_inventory", {{"name", "key"}}));
    ASSERT_TRUE(mouse().item_in_hand());
    click(door, true);
    frames(50);
    EXPECT_TRUE(tasks->is_task_complete("open_door"));
    EXPECT_EQ(tasks->task_count(), 0u) << "no task left on the list";
    EXPECT_EQ(exit_at(door), "vault");
}

// Each scene plays its own music; a game continued where it was saved plays
// the music of its scene again, after the main menu silenced it.
TEST_F(DemoStory, AContinuedGamePlaysTheMusicOfItsScene) {
    start_demo_scene(2, "study");
    auto& music = session_->music_modes_manager();
    EXPECT_EQ(music.mode(), "study") << "entered on the visit";

    bv::save_game(game_, user_);
    session_->detach_game();
    game_->wait_loading();
    music.set_mode("menu");
    game_ = boost::dynamic_pointer_cast<bv::BrisvaleGame>(bv::load_game(user_));
    ASSERT_TRUE(game_);
    music.set_mode(""); // the main menu, as the game is attached
    session_->attach_game(game_, 1);
    frames(2);
    ASSERT_EQ(game_->current_scene()->name(), "study");
    EXPECT_EQ(music.mode(), "study");
}

// Scenes whose way on opens once their items are taken.
struct WayOnCase {
    const char* scene;
    int index;
    orvex::math::Point2<int> back;
    const char* back_to;
    orvex::math::Point2<int> way_on;
    std::vector<const char*> items;
    bool bats; // the vault's bats are on its list too
    const char* done_mark;
    const char* next;
};

void PrintTo(const WayOnCase& c, std::ostream* out) { *out << c.scene; }

class DemoWayOn : public DemoStory, public ::testing::WithParamInterface<WayOnCase> {};

TEST_P(DemoWayOn, OpensOnceTheScenesItemsAreTakenAndTheWayBackIsOpen) {
    const WayOnCase& c = GetParam();
    start_demo_scene(c.index, c.scene);
    EXPECT_EQ(exit_at(c.back), c.back_to) << "the way back is open";
    EXPECT_EQ(exit_at(c.way_on), "") << "shut at first";
    for (const char* item : c.items) take(item);
    if (c.bats) {
        frames(30);
        EXPECT_FALSE(game_->has_global_mark(c.done_mark)) << "the bats are still to be shooed";
        take_bats();
    }
    frames(30);
    EXPECT_TRUE(game_->has_global_mark(c.done_mark));
    EXPECT_EQ(exit_at(c.way_on), c.next);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, DemoWayOn,
    ::testing::Values(WayOnCase{"garden", 1, {60, 450}, "hall", {960, 450}, {"watering_can", "bird"}, false, "garden_done", "study"},
                      WayOnCase{"vault", 3, {40, 500}, "study", {960, 400}, {"candle"}, true, "vault_done", "cellar"}),
    [](const auto& info) { return std::string(info.param.scene); });

TEST_F(DemoStory, TheCellarsHatchEndsTheGameOnceTheWritingWasSeen) {
    start_demo_scene(4, "cellar");
    EXPECT_EQ(exit_at({980, 500}), "vault") << "the way back is open";
    find_with_camera("lamp");
    click("hatch");
    frames(10);
    const auto hint = scene().dialog_manager().current_control();
    ASSERT_TRUE(hint) << "shut until the violet light showed the writing";
    EXPECT_EQ(hint->name(), "root/scenes/common_scene/dialogs/text_hint_dialog");
    close_dialogs();
    click("uv_lamp");
    click("hatch");
    frames(10);
    const auto farewell = scene().dialog_manager().current_control();
    ASSERT_TRUE(farewell);
    EXPECT_EQ(farewell->name(), "root/scenes/cellar/dialogs/farewell");
}

} // namespace
