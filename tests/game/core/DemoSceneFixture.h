// A demo scene played headless: the demo copied into the work folder, a
// session with a user, the game started at one scene with its resources
// loaded; a frame also advances the pictures in the air as the game screen
// would.
#pragma once

#include "GameTestSupport.h"

#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <algorithm>
#include <orvex/popcap/Skin.h>
#include <resources/GroupResourceManager.h>
#include <resources/ResourceManager.h>

namespace game_test {

class DemoSceneFixture : public GameFixture {
protected:
    using Point = orvex::math::Point2<int>;

    // The scenario's scene of that index, which has that name.
    void start_demo_scene(int index, const std::string& name) {
        fs::copy(BV_DEMO_DIR, work_, fs::copy_options::recursive);
        use_data_resources(grm_);
        session_ = std::make_unique<bv::BrisvaleGameSession>();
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
    void TearDown() override {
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
    // A point well inside the object's picture (every demo picture is at least 24 pixels wide).
    static Point centre(const bv::RenderableSceneObject& o) { return {o.position().x + 10, o.position().y + 10}; }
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

    orvex::resources::GroupResourceManager grm_;
    std::unique_ptr<bv::BrisvaleGameSession> session_;
    logic::UserPtr user_;
    std::unique_ptr<DrawnPictures> drawn_;
    boost::shared_ptr<bv::BrisvaleGame> game_;
    bool on_screen_ = false;
};

} // namespace game_test
