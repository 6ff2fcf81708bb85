// A demo scene played headless: the demo copied into the work folder, a
// session with a user, the game started at one scene with its resources
// loaded; a frame also advances the pictures in the air as the game screen
// would. With built data, what the build makes of the demo (its fonts and
// animations) is copied in too, and the session gets the game resources and
// the language's looks, as the start-up hands them over.
#pragma once

#include <DemoCopy.h>
#include "GameTestSupport.h"
#include "../SkinTexts.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/CameraSceneObject.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/HintRenderables.h"
#include "orvex/brisvale/KeyHolderSceneObject.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByNameControl.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/gui/DialogControl.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <orvex/popcap/Skin.h>
#include <resources/GroupResourceManager.h>
#include <resources/ResourceManager.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

namespace game_test {

class DemoSceneFixture : public GameFixture {
protected:
    using Point = orvex::math::Point2<int>;

    // The scenario's scene of that index, which has that name.
    void start_demo_scene(int index, const std::string& name) {
        test_kit::copy_demo(BV_DEMO_DIR, BV_DEMO_PICTURES_DIR, work_);
#ifdef BV_DEMO_MADE_DIR
        // The fonts are made at build and every text of the demo needs them.
        copy_built_demo_fonts(work_);
#endif
        if (with_built_data_) {
#ifdef BV_DEMO_MADE_DIR
            copy_built_demo_data(work_);
#else
            FAIL() << "the test program has no BV_DEMO_MADE_DIR";
#endif
        }
        use_data_resources(grm_);
        session_ = std::make_unique<bv::BrisvaleGameSession>();
        if (with_built_data_) {
            use_language();
            use_game_resources();
        }
        user_ = boost::shared_ptr<logic::User>(new logic::User(L"Ann", "1"));
        session_->set_user(user_);
        drawn_ = std::make_unique<DrawnPictures>(session_->action_dispatcher());
        game_ = boost::shared_ptr<bv::BrisvaleGame>(new bv::BrisvaleGame());
        ASSERT_TRUE(game_->set_scenario_path("root/brisvale/scenario"));
        ASSERT_TRUE(game_->start_scene(index));
        session_->attach_game(game_, 0);
        frames(3);
        ASSERT_EQ(game_->current_scene()->name(), name);
        const auto resources = bv::get_scene_resources(scene());
        ASSERT_TRUE(resources);
        ASSERT_TRUE(update_until(*session_, [&] { return resources->all_loaded() && !game_->is_loading(); }));
    }
    // The same on a 1024 x 768 screen, as the game sets it (reset at tear-down).
    void start_demo_scene_on_screen(int index, const std::string& name) {
        orvex::popcap::set_content_dimensions(1024, 768);
        on_screen_ = true;
        start_demo_scene(index, name);
    }
    // The game's own pictures, as the application hands them over.
    void use_game_resources() {
        auto resources = boost::make_shared<orvex::popcap_game::GameResources>("data", "data_en", "fonts", "gui", "sounds");
        resources->scan_folders();
        session_->set_resources(resources);
    }
    // The language's looks and texts (English), as the start-up reads them.
    void use_language() {
        orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager(
            orvex::popcap::lang_property_manager_id, "xml_en/properties_en.xml");
        skin_ = game_test_folders::open_skin("xml_en/properties_en.xml", "xml_en/en.xml");
    }
    // On the screen with the game's pictures and the language, as the game plays it.
    void start_demo_scene_as_played(int index, const std::string& name) {
        start_demo_scene_on_screen(index, name);
        if (::testing::Test::HasFatalFailure()) return;
        use_game_resources();
        use_language();
    }
    void TearDown() override {
        if (session_) session_->set_resources(nullptr);
        if (skin_) game_test_folders::close_text_skin();
        skin_.reset();
        drawn_.reset();
        if (session_) session_->detach_game();
        if (game_) game_->wait_loading();
        game_.reset();
        session_.reset();
        orvex::resources::set_resource_manager(nullptr);
        grm_.stop();
        if (on_screen_) orvex::popcap::set_content_dimensions(0, 0);
        GameFixture::TearDown();
    }
    bv::BrisvaleScene& scene() { return static_cast<bv::BrisvaleScene&>(*game_->current_scene()); }
    bv::BrisvaleSceneInputHandler& mouse() {
        return *boost::dynamic_pointer_cast<bv::BrisvaleSceneInputHandler>(scene().input_handler());
    }
    template <class T = bv::MaterialSceneObject>
    boost::shared_ptr<T> object(const std::string& name) {
        return bv::find_scene_object<T>(scene(), name);
    }
    // Whether the scene's key holder has that mark set.
    bool marked(const std::string& name) {
        const auto marks = bv::find_scene_object<bv::KeyHolderSceneObject>(scene());
        return marks && marks->has_mark(name);
    }
    // One frame: the session's update, then the pictures in the air.
    void frame(float seconds = 0.02f) {
        session_->update(seconds);
        auto& drawn = drawn_->pictures;
        const auto pictures = drawn;
        for (const auto& picture : pictures)
            if (picture && !picture->is_removed()) picture->update(seconds);
        drawn.erase(std::remove_if(drawn.begin(), drawn.end(), [](const auto& p) { return !p || p->is_removed(); }),
                    drawn.end());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Where a player aims at the object: the point of its picture nearest
    // the picture's middle that hits it (objects are hit on their opaque
    // pixels); 10 pixels into it when it shows no picture.
    static Point centre(const bv::RenderableSceneObject& o) {
        const auto& shown = o.renderable();
        const orvex::popcap_game::ImagePtr image = shown ? shown->hit_image() : nullptr;
        if (!image || image->mWidth <= 0 || image->mHeight <= 0) return {o.position().x + 10, o.position().y + 10};
        const Point at = shown->position();
        const Point middle{at.x + image->mWidth / 2, at.y + image->mHeight / 2};
        Point best{o.position().x + 10, o.position().y + 10};
        long nearest = -1;
        for (int y = at.y; y < at.y + image->mHeight; ++y)
            for (int x = at.x; x < at.x + image->mWidth; ++x) {
                const long d = long(x - middle.x) * (x - middle.x) + long(y - middle.y) * (y - middle.y);
                if ((nearest < 0 || d < nearest) && shown->inside({x, y})) {
                    nearest = d;
                    best = {x, y};
                }
            }
        return best;
    }
    // A click as the player makes it, then a few frames; an item in hand
    // finds its target while the cursor rests first.
    void click(Point at, bool rest_first = false) {
        mouse().set_position(at, false);
        if (rest_first) frame();
        mouse().on_select_press(false);
        mouse().on_select_release(false);
        frames(3);
    }
    void click(const std::string& name, bool rest_first = false) {
        const auto o = object<bv::RenderableSceneObject>(name);
        ASSERT_TRUE(o) << name;
        click(centre(*o), rest_first);
    }
    // A click on the object a camera episode asks for: its stand-in takes
    // the clicks until then. The tutorial's task panel step, which a new
    // player meets in the first scene, is not done here, and the found camera
    // holds the scene's clicks until it is: they are given back as the step
    // would.
    void find_with_camera(const std::string& name) {
        const auto camera = bv::find_scene_object<bv::CameraInputHandler>(scene());
        const auto o = object<bv::RenderableSceneObject>(name);
        ASSERT_TRUE(camera && o) << "a camera episode asks for " << name;
        camera->set_position(centre(*o), false);
        camera->on_select_press(false);
        frames(3);
        ASSERT_FALSE(object(name)) << name << " is found";
        ASSERT_EQ(mouse().scene(), &scene()) << "the scene's handler is back";
        while (!mouse().input_enabled()) mouse().enable_input(true, false);
    }
    // The vault's bats taken as the shooting game takes each one once its
    // flight ends (the vault walkthrough shoots them: here their animations
    // have no box to hit).
    void take_bats() {
        for (const char* name : {"bat_1", "bat_2", "bat_3"}) {
            ASSERT_TRUE(object<bv::RenderableSceneObject>(name)) << name;
            dispatch_custom(*session_, action("take_object", {{"name", name}, {"instantly", "true"}}));
            frames(3);
        }
        frames(30);
    }
    // The scene's find-by-name panel; the test knows the scene has one.
    bv::NecessaryObjectsByNameControl& by_name_panel() {
        return *bv::find_scene_object<bv::NecessaryObjectsByNameSceneObject>(scene())->control();
    }
    // A frame of the game screen: the update, then the find-by-name panel
    // drawn (its layout runs at a draw).
    void frame_with_by_name_panel() {
        frame();
        const auto task = bv::find_scene_object<bv::NecessaryObjectsByNameSceneObject>(scene());
        ASSERT_TRUE(task && task->control());
        Sexy::MemoryImage picture(600, 40);
        Sexy::Graphics g(&picture);
        task->control()->on_draw(&g);
    }
    // The hint rings handed to the render layers and not yet removed.
    std::vector<boost::shared_ptr<bv::RenderableSceneObjectHintRenderable>> live_rings() const {
        std::vector<boost::shared_ptr<bv::RenderableSceneObjectHintRenderable>> out;
        for (const auto& picture : drawn_->pictures)
            if (auto ring = boost::dynamic_pointer_cast<bv::RenderableSceneObjectHintRenderable>(picture))
                if (!ring->is_removed()) out.push_back(ring);
        return out;
    }
    // The dialogs shown and queued, each left page by page as the player clicks them away.
    void close_dialogs() {
        for (int i = 0; i < 10 && !scene().dialog_manager().current_control(); ++i) frame();
        for (int i = 0; i < 10; ++i) {
            const auto shown = scene().dialog_manager().current_control();
            if (!shown) return;
            shown->next_page();
            frames(3);
        }
    }
    std::string saved_file() const { return read_file(bv::saved_game_file_name(*user_, 0)); }
    // A save taken now, loaded and saved again, gives the same bytes.
    void expect_save_reads_back() {
        bv::save_game(game_, user_);
        const std::string saved = saved_file();
        auto loaded = bv::load_game(user_);
        ASSERT_TRUE(loaded);
        bv::save_game(loaded, user_);
        const std::string again = saved_file();
        EXPECT_EQ(again.size(), saved.size());
        const auto differ = std::mismatch(saved.begin(), saved.end(), again.begin(), again.end());
        EXPECT_TRUE(differ.first == saved.end()) << "first difference at byte " << (differ.first - saved.begin());
    }

    // The game saved now, loaded and played on in its place.
    void save_and_play_the_loaded_game() {
        bv::save_game(game_, user_);
        session_->detach_game();
        game_->wait_loading();
        game_ = boost::dynamic_pointer_cast<bv::BrisvaleGame>(bv::load_game(user_));
        ASSERT_TRUE(game_);
        session_->attach_game(game_, 1);
        ASSERT_TRUE(game_->current_scene());
        frames(2);
    }


    orvex::resources::GroupResourceManager grm_;
    bool with_built_data_ = false; // set before start_demo_scene
    std::unique_ptr<bv::BrisvaleGameSession> session_;
    logic::UserPtr user_;
    std::unique_ptr<DrawnPictures> drawn_;
    boost::shared_ptr<bv::BrisvaleGame> game_;
    bool on_screen_ = false;
    std::unique_ptr<Sexy::ResourceManager> skin_;
};

} // namespace game_test
