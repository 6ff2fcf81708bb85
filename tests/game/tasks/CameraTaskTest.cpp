// The camera task: the interface put away while one object is searched,
// misses and the hint, the take bringing everything back, and a save made
// during the episode.
#include "../actions/ActionsTestSupport.h"
#include "../scene_objects/SceneObjectsTestSupport.h"

#include "orvex/brisvale/BrisvaleGameScreen.h"
#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/CameraSceneObject.h"
#include "orvex/brisvale/ImageEffectRenderables.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/SceneObjectAction.h"

#include <orvex/popcap_game/logic/Events.h>
#include <sexy/Graphics.h>
#include <sexy/SysFont.h>

using namespace actions_test;

namespace {

namespace ev = logic::events;

// cam0 and cam3 differ in how many misses they stand before the hint: cam0 allows none, while cam3
// leaves the attribute out and so shows the default of three. cam has a one-second hint clock, a
// banner height and a take list. The lists run set_mark with different names, so the recorded
// order tells a miss from a take.
const char* const kObjects = R"(
<cam0 miss_clicks_to_hint="0"><miss_click_actions actions="set_mark"><set_mark name="missed"/></miss_click_actions></cam0>
<cam3><miss_click_actions actions="set_mark"><set_mark name="missed"/></miss_click_actions></cam3>
<cam time_to_hint="1.0" task_text_rect_height="30">
  <miss_click_actions actions="set_mark"><set_mark name="missed"/></miss_click_actions>
  <take_actions actions="set_mark"><set_mark name="found"/></take_actions>
</cam>
)";

// Runs the hall with the objects above and writes camera takes and custom actions into one list,
// order_, so a test can check their order relative to each other. Tests drive a camera either with
// click(), which skips hit testing, or with press(), which goes through the input handler the
// camera puts in the scene.
class CameraTask : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        start(level_xml("hall", {}, kObjects));
        // Needs start() to have run, since it registers on the dispatcher of the session.
        takes_ = boost::make_shared<logic::PacketActionRegistrator>(&session_->action_dispatcher());
        takes_->register_action(ev::take_camera, [this](const logic::BaseAction& a) {
            // An action without an object, or with one of another class, is recorded as "-" and
            // does not crash the handler.
            const auto* object = dynamic_cast<const bv::MaterialSceneObject*>(
                static_cast<const bv::TakeCameraAction&>(a).object);
            order_.push_back("take_camera " + (object ? object->name() : std::string("-")));
        });
        // Gives entries such as "set_mark missed" or "hint_object cam", the action's type followed
        // by its name parameter.
        takes_->register_action(ev::custom_action, [this](const logic::BaseAction& a) {
            const auto& p = static_cast<const logic::CustomActionEvent&>(a).properties;
            order_.push_back(p.name() + " " + param(p, "name"));
        });
    }
    void TearDown() override {
        // The handlers capture this and are registered on the session's dispatcher, so they are
        // released before the base fixture is torn down.
        takes_.reset();
        PlayFixture::TearDown();
    }
    // An object of the hall showing a 20 x 20 picture at (x, y).
    template <class T>
    boost::shared_ptr<T> drawn(const std::string& name, int x, int y, int deep_level) {
        // The object joins the scene before it gets its picture, so whatever joining the scene
        // triggers is recorded ahead of the picture's own entries.
        boost::shared_ptr<T> object(new T(name, deep_level));
        hall().add_object(object);
        object->set_renderable(boost::make_shared<bv::SceneObjectRenderable>(
            grey_picture(20, 20), nullptr, std::weak_ptr<orvex::properties::PropertyHolder>(), deep_level));
        object->set_position({x, y});
        return object;
    }
    void click(const boost::shared_ptr<bv::MaterialSceneObject>& object) {
        // Sends the event a hit would produce, so the object's position and depth play no part.
        session_->action_dispatcher().dispatch(bv::SceneObjectAction(ev::find_camera_mode_click_material_object, object));
    }
    void press(bv::CameraInputHandler& handler, int x, int y) {
        // The press carries no coordinates, so the position has to be set first.
        handler.set_position({x, y}, false);
        handler.on_select_press(false);
    }
    // This lookup and the two below give null when the object is absent, which is how the tests
    // see that part of the interface was put away.
    boost::shared_ptr<bv::InventoryGameObject> inventory() const { return bv::find_game_object<bv::InventoryGameObject>(*game_); }
    boost::shared_ptr<bv::BrisvaleSceneInputHandler> scene_handler() {
        return bv::find_scene_object<bv::BrisvaleSceneInputHandler>(hall());
    }
    boost::shared_ptr<bv::CameraInputHandler> camera_handler() {
        return bv::find_scene_object<bv::CameraInputHandler>(hall());
    }

    logic::PacketActionRegistratorPtr takes_;
    std::vector<std::string> order_;
};

// The click that brings the hint does not run the miss list. With cam3, clicks 1 to 3 run the
// list, click 4 gives the hint, and clicks 5 and 6 run the list again without a second hint.
TEST_F(CameraTask, MissesRunTheirListUntilTheHintAndAgainAfterIt) {
    struct Row {
        const char* camera;
        std::vector<std::string> six_misses;
    };
    const std::string miss = "set_mark missed";
    const std::vector<Row> rows = {
        {"cam0", {"hint_object cam0", miss, miss, miss, miss, miss}},
        {"cam3", {miss, miss, miss, "hint_object cam3", miss, miss}},
    };
    auto vase = drawn<bv::MaterialSceneObject>("vase", 100, 100, 5);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.camera);
        auto camera = drawn<bv::CameraSceneObject>(row.camera, 0, 0, 5);
        order_.clear();
        // No update runs between the clicks, so the hint here comes from the count of misses and
        // not from the clock.
        for (int i = 0; i < 6; ++i) click(vase);
        EXPECT_EQ(order_, row.six_misses);
        EXPECT_TRUE(camera->hint_shown());
        EXPECT_FALSE(camera->taken());
        // Otherwise cam0 would still be in the hall while cam3 gets its clicks.
        hall().remove_object(camera.get());
    }
}

TEST_F(CameraTask, TheEpisodePutsTheInterfaceAwayAndTheTakeBringsItBack) {
    // Held through the episode so that the end of the test can tell the same objects coming back
    // from new ones being made.
    const auto kept_inventory = inventory();
    const auto kept_handler = scene_handler();
    ASSERT_TRUE(kept_inventory && kept_handler);
    recorder_->clear();
    auto camera = drawn<bv::CameraSceneObject>("cam", 0, 0, 5);
    const std::vector<std::string> flow = recorder_->flow();
    // The picture given by drawn() may add entries after these two, so just the beginning of the
    // flow is compared.
    ASSERT_GE(flow.size(), 2u);
    EXPECT_EQ(flow[0], "show 1 false");
    EXPECT_EQ(flow[1], "renderable 0 1") << "the banner";
    ASSERT_TRUE(camera->task_renderable());
    EXPECT_EQ(camera->task_renderable()->banner_height(), 30);
    EXPECT_EQ(camera->task_renderable()->color(), Sexy::Color(255, 255, 255));
    // Adding the camera already hides the layer and shows the banner, but the episode itself
    // starts with the next update.
    EXPECT_FALSE(camera->started());
    // A vase in front of the camera's right half.
    drawn<bv::MaterialSceneObject>("vase", 10, 0, 9);

    session_->update(0.02f);
    EXPECT_TRUE(camera->started());
    EXPECT_FALSE(inventory()) << "the inventory is out of the game";
    EXPECT_FALSE(scene_handler());
    const auto handler = camera_handler();
    ASSERT_TRUE(handler);

    order_.clear();
    // Outside both 20 x 20 pictures, so no object is hit.
    press(*handler, 500, 500);
    EXPECT_TRUE(order_.empty()) << "a press on the background is no miss";
    EXPECT_EQ(camera->miss_count(), 0u);
    // x = 15 lies in both pictures, the camera's 0 to 20 and the vase's 10 to 30. The vase has
    // depth 9 against 5 and takes the press.
    press(*handler, 15, 5);
    EXPECT_EQ(order_, (std::vector<std::string>{"set_mark missed"})) << "the vase in front is hit";
    EXPECT_FALSE(camera->taken());
    // x = 5 is left of the vase, so the press reaches the camera.
    press(*handler, 5, 5);
    EXPECT_TRUE(camera->taken());
    // Cleared after the press, so what follows must come from the update: the press marks the
    // camera as taken, and the next update sends the take, runs the take list and restores the
    // interface.
    order_.clear();
    recorder_->clear();
    session_->update(0.02f);
    EXPECT_EQ(order_, (std::vector<std::string>{"take_camera cam", "set_mark found"}));
    EXPECT_EQ(inventory(), kept_inventory);
    EXPECT_EQ(scene_handler(), kept_handler);
    EXPECT_FALSE(camera_handler());
    EXPECT_FALSE(camera->scene()) << "the camera left its scene";
    EXPECT_TRUE(camera->task_renderable() == nullptr);
    for (const std::string& e : recorder_->flow()) EXPECT_NE(e, "show 1 true") << "the game screen shows the layer";
}

TEST_F(CameraTask, TheHintClockWaitsWhileADialogIsShown) {
    auto camera = drawn<bv::CameraSceneObject>("cam", 0, 0, 5);
    hall().dialog_manager().push_dialog("talk", "hall");
    // One update lets the pushed dialog become the current one, which the next line requires.
    session_->update(0.1f);
    ASSERT_TRUE(hall().dialog_manager().current());
    // Five seconds pass, far beyond the one second of time_to_hint.
    for (int i = 0; i < 10; ++i) session_->update(0.5f);
    EXPECT_FALSE(camera->hint_shown());
    const auto banner = camera->task_renderable();
    banner->on_update(1.0f);
    EXPECT_EQ(banner->alpha(), 0.0f) << "the banner waits for the dialog too";
    hall().dialog_manager().clear();
    order_.clear();
    // Three steps make 1.2 seconds and pass the limit of 1.0; two would make 0.8.
    for (int i = 0; i < 3; ++i) session_->update(0.4f);
    EXPECT_TRUE(camera->hint_shown());
    EXPECT_EQ(order_, (std::vector<std::string>{"hint_object cam"}));
    banner->on_update(1.0f);
    // Half the alpha after one second means a full fade-in takes two, none of it used up while the
    // dialog was shown.
    EXPECT_FLOAT_EQ(banner->alpha(), 0.5f);
}

TEST_F(CameraTask, ASaveDuringTheEpisodeKeepsTheInterfaceOutUntilTheTake) {
    const auto kept_inventory = inventory();
    drawn<bv::CameraSceneObject>("cam", 0, 0, 5);
    // Starts the episode, so the save is made with the interface already out.
    session_->update(0.02f);
    ASSERT_FALSE(inventory());
    const std::string bytes = scene_objects_test::saved_bytes(hall());
    ASSERT_TRUE(scene_objects_test::read_bytes(hall(), bytes));
    session_->update(0.02f);
    // Looked up by name after the load, because the scene now holds the camera that was read.
    const auto camera = bv::find_scene_object<bv::CameraSceneObject>(hall(), "cam");
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->started());
    EXPECT_FALSE(inventory()) << "still out after the load";
    EXPECT_FALSE(scene_handler());
    ASSERT_TRUE(camera_handler());
    EXPECT_EQ(camera->miss_count(), 0u);
    // One update has run since the load, giving 0.98. Had the 0.02 before the save been carried
    // over, it would be 0.96.
    EXPECT_FLOAT_EQ(camera->time_to_hint(), 1.0f - 0.02f) << "the time comes again from the property";
    click(camera);
    session_->update(0.02f);
    const auto back = inventory();
    ASSERT_TRUE(back);
    // The interface put away has to travel in the save, so a different inventory object comes back
    // after the take.
    EXPECT_NE(back, kept_inventory) << "the inventory read with the camera";
    EXPECT_TRUE(scene_handler());
    EXPECT_FALSE(camera_handler());
}

TEST_F(CameraTask, TheBannerFadesInOnceLoadedAndIsDrawnAgainOnlyForTextFontOrColour) {
    auto scene = boost::dynamic_pointer_cast<bv::BrisvaleScene>(game_->current_scene());
    bv::FindCameraTaskRenderable banner{scene};
    banner.set_font(std::make_shared<Sexy::SysFont>("DejaVu Sans", 20));
    banner.set_text(L"Find the camera");
    banner.on_update(1.0f);
    EXPECT_FLOAT_EQ(banner.alpha(), 0.5f);
    Sexy::MemoryImage screen(64, 64);
    Sexy::Graphics g(&screen);
    banner.draw(g);
    const auto drawn = banner.banner();
    ASSERT_TRUE(drawn);
    // The height used when none has been set.
    EXPECT_EQ(drawn->GetHeight(), 50);
    banner.set_banner_height(80);
    banner.draw(g);
    EXPECT_EQ(banner.banner(), drawn) << "the height alone draws nothing again";
    // A new colour drops the kept picture at once, and the next draw makes another, which also
    // picks up the height of 80 set earlier.
    banner.set_color(Sexy::Color(255, 0, 0));
    EXPECT_FALSE(banner.banner());
    banner.draw(g);
    ASSERT_TRUE(banner.banner());
    EXPECT_EQ(banner.banner()->GetHeight(), 80);
    // 0.5 plus two seconds at 0.5 a second would be 1.5, so this also checks that alpha stops at
    // 1.
    banner.on_update(2.0f);
    EXPECT_FLOAT_EQ(banner.alpha(), 1.0f);
    banner.finish();
    // Fading out runs at 2 a second: 0.25 seconds take alpha from 1 to 0.5, and the 0.3 seconds
    // below would take off 0.6, which ends the fade and removes the banner.
    banner.on_update(0.25f);
    EXPECT_FLOAT_EQ(banner.alpha(), 0.5f) << "it fades out four times faster";
    EXPECT_FALSE(banner.is_removed());
    banner.on_update(0.3f);
    EXPECT_TRUE(banner.is_removed());
    // Without its scene it leaves at once.
    bv::FindCameraTaskRenderable orphan{boost::weak_ptr<bv::BrisvaleScene>()};
    orphan.on_update(0.1f);
    EXPECT_TRUE(orphan.is_removed());
}

} // namespace
