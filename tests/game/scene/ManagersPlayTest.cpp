// A headless play of a small scene through its actions: an object drops, a
// lamp fades out, a block is entered and skipped, the night sub-scene comes
// and goes, a close-up opens and closes, an ambient plays and a default
// mini-game starts and completes; a save taken in the middle of the flight,
// the fade, the block and the sub-scene reads back with each finished or
// kept as it should be.
#include "GameTestSupport.h"
#include "SceneRecords.h"

#include "orvex/brisvale/AmbientSoundsManager.h"
#include "orvex/brisvale/BaseMiniGameSceneObject.h"
#include "orvex/brisvale/LibraryMiniGameSceneObjects.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/SkipableBlocksManager.h"
#include "orvex/brisvale/SceneGameObjects.h"
#include "orvex/brisvale/SoundsSceneObject.h"
#include "orvex/brisvale/ZoomObjectsManager.h"

#include "stream_test_support.h"

#include <m/ptr.h>
#include <m/stream_file.h>
#include <orvex/popcap/Skin.h>
#include <sexy/MemoryImage.h>

using namespace game_test;
namespace io = orvex::io;

namespace {

using Point = orvex::math::Point2<int>;

std::shared_ptr<Sexy::MemoryImage> solid_image(int w, int h) {
    auto image = std::make_shared<Sexy::MemoryImage>(w, h);
    image->Fill(0xFFFFFFFF);
    return image;
}

boost::shared_ptr<bv::MaterialSceneObject> placed(const std::string& name, std::int32_t deep, Point at,
                                                   const std::string& sub_scene = "") {
    auto object = boost::make_shared<bv::MaterialSceneObject>(name, deep);
    object->set_objects_folder(sub_scene);
    object->set_position(at);
    object->set_renderable(boost::make_shared<bv::SceneObjectRenderable>(
        solid_image(20, 20), nullptr, std::weak_ptr<orvex::properties::PropertyHolder>(), deep));
    return object;
}

using scene_records::save;
const auto read = scene_records::load;

template <class T>
boost::shared_ptr<T> named(const bv::BrisvaleScene& scene, const std::string& name) {
    for (const auto& o : scene.objects())
        if (auto typed = boost::dynamic_pointer_cast<T>(o); typed && typed->name() == name) return typed;
    return {};
}

struct Ambient : bv::AmbientSoundsManager::Ambient {
    explicit Ambient(float* played) : played(played) {}
    void update(float seconds) override { *played += seconds; }
    bool start(bool) override { return true; }
    void set_volume(float) override {}
    void fade_out(float) override {}
    bool is_playing() const override { return true; }
    float* played;
};

class ManagersPlay : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // Boards take the content's size; a board of no area would close at once.
        orvex::popcap::set_content_dimensions(1024, 768);
    }
    void TearDown() override {
        registrations_.reset();
        SessionFixture::TearDown();
        orvex::popcap::set_content_dimensions(0, 0);
    }
    void run(const std::string& type, const std::map<std::string, std::string>& params = {}) {
        dispatch_custom(*session_, action(type, params));
    }
    void update(float seconds) { session_->update(seconds); }
    std::unique_ptr<logic::PacketActionRegistrator> registrations_;
    std::vector<std::string> skipped_;
};

TEST_F(ManagersPlay, DropFadeBlockSubSceneCloseUpAmbientAndMiniGame) {
    start_step_game({"hall"}, {{"hall", level_xml("hall", {}, "<note content_type=\"probe\"/>")}});
    const auto scene = boost::dynamic_pointer_cast<bv::BrisvaleScene>(game_->current_scene());
    ASSERT_TRUE(scene);
    // Resources of the saved kind, which the step game's are not.
    scene->remove_object(step_resources(*scene).get());
    auto scene_resources = boost::make_shared<bv::SceneResourcesObject>();
    scene->insert_object(scene_resources, 0);
    scene_resources->load_all();
    registrations_ = std::make_unique<logic::PacketActionRegistrator>(&session_->action_dispatcher());
    registrations_->register_action(logic::events::skipable_block_skipped, [this](const logic::BaseAction& a) {
        skipped_.push_back(static_cast<const bv::SkipableBlockAction&>(a).name);
    });
    auto factory = bv::find_game_object<bv::ZoomedContentFactory>(*game_);
    ASSERT_TRUE(factory);
    factory->register_creator("probe", [](orvex::popcap::PopCapPropertyHolder&) {
        auto content = std::make_shared<orvex::popcap::Control>();
        content->resize({80, 40});
        return content;
    });
    auto crate = placed("crate", 1, {0, 0});
    auto lamp = placed("lamp", 2, {200, 0});
    auto sun = placed("sun", 3, {300, 0});
    auto moon = placed("moon", 3, {300, 0}, "night");
    auto sounds = boost::make_shared<bv::SoundsSceneObject>();
    for (const auto& o : std::vector<logic::BaseSceneObjectPtr>{crate, lamp, sun, moon, sounds}) scene->add_object(o);
    update(0.01f);
    ASSERT_TRUE(sun->is_visible());
    ASSERT_FALSE(moon->is_visible());

    run("drop_object", {{"name", "crate"}, {"position", "100; 0"}, {"click_enabled", "false"}, {"time", "1"},
                        {"x_ra", "0"}, {"x_rb", "0"}, {"y_ra", "0"}, {"y_rb", "0"}});
    run("hide_object", {{"name", "lamp"}, {"hide_time", "2"}});
    run("enter_skipable_block", {{"name", "wait"}, {"time", "60"}});
    run("show_sub_scene", {{"name", "night"}});
    update(0.5f);
    EXPECT_EQ(crate->position(), (Point{50, 0}));
    EXPECT_TRUE(scene->drop_objects_manager().is_dropping(crate.get()));
    EXPECT_TRUE(scene->fade_objects_manager().is_fading(lamp.get()));
    EXPECT_TRUE(moon->is_visible());
    EXPECT_FALSE(sun->is_visible());

    // Saved mid-flight, mid-fade, inside the block and in the sub-scene.
    const std::string bytes = save(scene);
    const auto copy = read(bytes);
    ASSERT_TRUE(copy);
    const auto crate_copy = named<bv::MaterialSceneObject>(*copy, "crate");
    const auto lamp_copy = named<bv::MaterialSceneObject>(*copy, "lamp");
    ASSERT_TRUE(crate_copy && lamp_copy);
    EXPECT_EQ(crate_copy->position(), (Point{100, 0}));
    EXPECT_FALSE(copy->drop_objects_manager().is_dropping(crate_copy.get()));
    EXPECT_FALSE(copy->fade_objects_manager().is_fading(lamp_copy.get()));
    EXPECT_FALSE(lamp_copy->visible_flag());
    EXPECT_EQ(copy->current_sub_scene(), "night");
    ASSERT_EQ(copy->skipable_blocks().blocks().count("wait"), 1u);
    EXPECT_FLOAT_EQ(copy->skipable_blocks().blocks().at("wait").elapsed,
                    scene->skipable_blocks().blocks().at("wait").elapsed);
    // What was read saves to the same record again.
    const std::string again = save(copy);
    EXPECT_EQ(save(read(again)), again);

    // The original plays on: the crate lands, the lamp goes out.
    update(0.5f);
    update(0.01f);
    EXPECT_EQ(crate->position(), (Point{100, 0}));
    EXPECT_FALSE(scene->drop_objects_manager().is_dropping(crate.get()));
    update(1.5f);
    EXPECT_FALSE(scene->fade_objects_manager().is_fading(lamp.get()));
    EXPECT_FALSE(lamp->is_visible());

    // Back to the main sub-scene.
    run("show_sub_scene", {{"name", ""}});
    EXPECT_TRUE(sun->is_visible());
    EXPECT_FALSE(moon->is_visible());

    // A close-up of the main scene opens and closes at the next update.
    run("zoom_object", {{"object", "note"}});
    EXPECT_EQ(scene->zoom_objects_manager().zoomed().size(), 1u);
    run("hide_all_zoomed");
    update(0.01f);
    EXPECT_TRUE(scene->zoom_objects_manager().zoomed().empty());

    // An ambient plays with the scene's updates.
    float played = 0.0f;
    ASSERT_EQ(sounds->ambients()->add(std::make_unique<Ambient>(&played), true), 0);
    update(0.25f);
    EXPECT_GT(played, 0.0f);

    // The block is skipped: its name goes out.
    run("skip_block", {{"name", "wait"}, {"forced", "true"}});
    update(0.01f);
    EXPECT_EQ(skipped_, (std::vector<std::string>{"wait"}));

    // A default mini-game starts and completes.
    run("start_mini_game", {{"type", "riddle"}, {"name", "puzzle"}});
    const auto puzzle = boost::dynamic_pointer_cast<bv::DefaultMiniGameSceneObject>(scene->active_mini_game());
    ASSERT_TRUE(puzzle);
    for (int i = 0; i < 3; ++i) {
        if (const auto picture = puzzle->control_renderable()) picture->on_update(1.0f);
        update(0.1f);
    }
    puzzle->set_complete(true);
    for (int i = 0; i < 3; ++i) {
        if (const auto picture = puzzle->control_renderable()) picture->on_update(1.0f);
        update(0.1f);
    }
    EXPECT_FALSE(scene->active_mini_game());
    EXPECT_NE(puzzle->scene(), scene.get());

}

} // namespace
