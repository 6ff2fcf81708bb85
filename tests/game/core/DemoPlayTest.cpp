// The demo's two scenes played headless: start in the hall, go to the garden
// by its gate once the hall is done (on the loading thread, the garden prepared meanwhile), back by
// the garden door and once more to a fresh garden
// (synchronously), a save after each switch, and the last game loaded again.
#include <DemoCopy.h>
#include "GameTestSupport.h"

#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/MusicModesManager.h"

#include <orvex/popcap/resources/ImageResources.h>
#include <resources/GroupResourceManager.h>
#include <resources/ResourceManager.h>

using namespace game_test;

namespace {

class DemoPlay : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        test_kit::copy_demo(BV_DEMO_DIR, BV_DEMO_PICTURES_DIR, work_);
        copy_built_demo_data(work_);
        use_data_resources(grm_, loader_threads_);
    }
    void TearDown() override {
        orvex::resources::set_resource_manager(nullptr);
        grm_.stop();
        GameFixture::TearDown();
    }
    int saves(const logic::User& user) const {
        int n = 0;
        for (int i = 0; i <= 10; ++i) n += fs::exists(bv::saved_game_file_name(user, i)) ? 1 : 0;
        return n;
    }
    orvex::resources::GroupResourceManager grm_;
    bool loader_threads_ = false;
};

TEST_F(DemoPlay, TwoScenesByExitAndActionWithSavesAndALoad) {
    auto session = std::make_unique<bv::BrisvaleGameSession>();
    // The language's default high scores, fastest first.
    ASSERT_EQ(session->high_scores().size(), 5u);
    EXPECT_EQ(session->high_scores().at(0).name, L"Margaret");
    // Songs for the menu and the garden's mode, made by the build.
    bv::MusicBackEnd files;
    for (const auto& [mode, n] : std::vector<std::pair<std::string, int>>{{"menu", 0}, {"menu", 1}, {"garden", 0}})
        EXPECT_TRUE(files.exists(bv::music_file_name(mode, n))) << mode << n;

    auto user = boost::shared_ptr<logic::User>(new logic::User(L"Ann", "1"));
    session->set_user(user);
    Recorder recorder(session->action_dispatcher());
    auto game = boost::shared_ptr<bv::BrisvaleGame>(new bv::BrisvaleGame());
    ASSERT_TRUE(game->set_scenario_path("root/brisvale/scenario"));
    ASSERT_EQ(game->scenario()->scene_count(), 5u);
    ASSERT_TRUE(game->start_scene(0));
    session->attach_game(game, 0);
    session->update(0.02f);
    ASSERT_EQ(game->current_scene()->name(), "hall");
    EXPECT_EQ(saves(*user), 1);

    // The garden, behind the hall's exit, is prepared in the background.
    ASSERT_TRUE(update_until(*session, [&] { return game->scene_cache().count("garden") == 1; }));
    auto* hall = static_cast<bv::BrisvaleScene*>(game->current_scene().get());
    const std::string target = hall->exit_rects_holder().exit_to_scene("to_garden");
    ASSERT_EQ(target, "garden");
    // The gate drawn over the exit leads there too, by its click actions,
    // once the hall's list is found; before, it stays shut.
    const auto gate_object = bv::find_scene_object<bv::MaterialSceneObject>(*hall, "garden_gate");
    ASSERT_TRUE(gate_object);
    ASSERT_TRUE(gate_object->inside({960, 450}));
    gate_object->on_lb_down({960, 450});
    for (int i = 0; i < 10; ++i) session->update(0.02f);
    EXPECT_EQ(game->current_scene()->name(), "hall");
    EXPECT_FALSE(game->is_loading());
    dispatch_custom(*session, action("set_global_mark", {{"name", "hall_done"}}));
    recorder.clear();
    gate_object->on_lb_down({960, 450});
    session->update(0.02f);
    ASSERT_TRUE(update_until(*session, [&] { return !game->is_loading(); }));
    ASSERT_EQ(game->current_scene()->name(), "garden");
    // Threaded: the control layers were hidden and shown again.
    const auto threaded = recorder.flow();
    EXPECT_EQ(std::count(threaded.begin(), threaded.end(), "show 0 false"), 1);
    EXPECT_EQ(std::count(threaded.begin(), threaded.end(), "show 0 true"), 1);
    EXPECT_EQ(saves(*user), 2);

    // Back by clicking the garden's door, drawn over its exit.
    auto* garden = static_cast<bv::BrisvaleScene*>(game->current_scene().get());
    const auto door_object = bv::find_scene_object<bv::MaterialSceneObject>(*garden, "hall_door");
    ASSERT_TRUE(door_object);
    ASSERT_TRUE(door_object->inside({60, 450}));
    EXPECT_FALSE(door_object->inside({300, 450}));
    door_object->on_lb_down({60, 450});
    session->update(0.02f);
    ASSERT_TRUE(update_until(*session, [&] { return !game->is_loading() && game->current_scene()->name() == "hall"; }));
    EXPECT_EQ(saves(*user), 3);

    // A fresh garden: its resources are not loaded, so the switch blocks the frame.
    ASSERT_TRUE(update_until(*session, [&] { return game->preparing_scenes().empty(); }));
    recorder.clear();
    dispatch_custom(*session, action("change_scene", {{"name", "garden"}, {"start_new", "true"}}));
    session->update(0.02f);
    EXPECT_FALSE(game->is_loading());
    EXPECT_EQ(game->current_scene()->name(), "garden");
    const auto flow = recorder.flow();
    EXPECT_EQ(std::count(flow.begin(), flow.end(), "show 0 false"), 0);
    EXPECT_EQ(saves(*user), 4);
    dispatch_custom(*session, action("set_global_mark", {{"name", "visited_garden"}}));
    session->action_dispatcher().dispatch(logic::BaseAction(logic::events::save_game));
    session->update(0.02f);

    // Loaded again: the garden with the mark, playing on.
    session->detach_game();
    game->wait_loading();
    auto loaded = boost::dynamic_pointer_cast<bv::BrisvaleGame>(bv::load_game(user));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->has_global_mark("visited_garden"));
    ASSERT_TRUE(loaded->current_scene());
    EXPECT_EQ(loaded->current_scene()->name(), "garden");
    session->attach_game(loaded, 1);
    dispatch_custom(*session, action("change_scene", {{"name", "hall"}, {"start_new", "false"}}));
    ASSERT_TRUE(update_until(*session, [&] { return !loaded->is_loading() && loaded->current_scene()->name() == "hall"; }));
    session->detach_game();
    loaded->wait_loading();
}

// The program's own resource manager, with its loader threads: a continued
// game waits for them to load its scene's groups.
class DemoContinue : public DemoPlay {
protected:
    DemoContinue() { loader_threads_ = true; }
};

// A close saves the game as it stands, also between a scene change and the
// scene's entering, and the program ends; the game continued from that save
// enters the garden whole.
TEST_F(DemoContinue, AGameSavedWhileChangingSceneContinuesIntoAWholeScene) {
    struct Case {
        const char* what;
        const char* start_new;
        bool loading; // saved while the loading thread loads the garden
    };
    for (const Case& c : {Case{"a fresh garden, not yet entered", "true", false},
                          Case{"the prepared garden, on the loading thread", "false", true}}) {
        SCOPED_TRACE(c.what);
        auto session = std::make_unique<bv::BrisvaleGameSession>();
        auto user = boost::shared_ptr<logic::User>(new logic::User(L"Ann", "1"));
        session->set_user(user);
        auto game = boost::shared_ptr<bv::BrisvaleGame>(new bv::BrisvaleGame());
        ASSERT_TRUE(game->set_scenario_path("root/brisvale/scenario"));
        ASSERT_TRUE(game->start_scene(0));
        session->attach_game(game, 0);
        session->update(0.02f);
        ASSERT_TRUE(update_until(*session, [&] { return game->preparing_scenes().empty(); }));
        dispatch_custom(*session, action("change_scene", {{"name", "garden"}, {"start_new", c.start_new}}));
        if (c.loading) {
            ASSERT_TRUE(update_until(*session, [&] { return game->is_loading(); }));
        }
        ASSERT_TRUE(game->pending_scene());
        ASSERT_TRUE(bv::save_game(session->game(), user));
        // The program ends: the game goes with the session, its switch dropped.
        session->detach_game();
        game.reset();

        auto loaded = boost::dynamic_pointer_cast<bv::BrisvaleGame>(bv::load_game(user));
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(loaded->pending_scene());
        EXPECT_EQ(loaded->pending_scene()->name(), "garden");
        session->attach_game(loaded, 1);
        ASSERT_TRUE(update_until(*session, [&] {
            return !loaded->is_loading() && loaded->current_scene() && loaded->current_scene()->name() == "garden" &&
                   grm_.is_loaded();
        }));
        for (int i = 0; i < 5; ++i) session->update(0.02f);
        const auto& garden = *loaded->current_scene();
        const auto resources = bv::get_scene_resources(garden);
        ASSERT_TRUE(resources);
        EXPECT_GT(resources->total_count(), 0);
        EXPECT_TRUE(resources->all_loaded());
        for (const char* name : {"watering_can", "bird", "study_door"}) {
            const auto object = bv::find_scene_object<bv::MaterialSceneObject>(garden, name);
            ASSERT_TRUE(object) << name;
            EXPECT_TRUE(object->renderable()) << name;
            EXPECT_GT(object->dimensions().width, 0) << name;
        }
        session->detach_game();
        loaded->wait_loading();
        loaded.reset();
        std::error_code ec;
        fs::remove_all(user->folder(), ec);
    }
}

} // namespace
