// The demo hall's trial and monolith played headless. The trial (the
// default board) starts from its box, is left by its leave button and run
// again from the same host, saved and loaded while shown, then completed by
// its complete button. The monolith shows its two plates, counts a click
// during the show, replays after a wrong plate, is saved and loaded after
// the first right plate and completes after the second. Each completion's
// actions run once.
#include "DemoSceneFixture.h"

#include "orvex/brisvale/LibraryMiniGameSceneObjects.h"
#include "orvex/brisvale/MonolithMiniGameSceneObject.h"

#include <orvex/popcap/Events.h>
#include <orvex/popcap/WinPushButton.h>
#include <orvex/popcap_game/logic/Events.h>

using namespace game_test;

namespace {

class DemoMiniGames : public DemoSceneFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        start_demo_scene_on_screen(0, "hall");
        close_dialogs(); // the hall's welcome, clicked away first
        if (HasFatalFailure()) return;
        count_marks();
    }
    void TearDown() override {
        marks_.reset();
        DemoSceneFixture::TearDown();
    }
    // Every "set_mark" the game's actions dispatch, by name.
    void count_marks() {
        marks_ = boost::make_shared<logic::PacketActionRegistrator>(&session_->action_dispatcher());
        marks_->register_action(logic::events::custom_action, [this](const logic::BaseAction& action) {
            const auto& custom = static_cast<const logic::CustomActionEvent&>(action).properties;
            std::string name;
            if (custom.name() == "set_mark" && custom.get_param("name", name)) ++set_marks_[name];
        });
    }
    void press(orvex::popcap::ImagePushButton& button) {
        const Point at = button.absolute_position();
        input_.set_cursor_position({at.x + 1, at.y + 1});
        button.process_event(orvex::popcap::SelectPressEvent(&input_));
        button.process_event(orvex::popcap::SelectReleaseEvent(&input_));
    }
    // Frames with the host's fade played as the screen plays it.
    void play(const bv::BaseMiniGameSceneObject& host, int n) {
        for (int i = 0; i < n; ++i) {
            if (const auto picture = host.control_renderable()) picture->on_update(0.02f);
            frame();
        }
    }
    boost::shared_ptr<logic::PacketActionRegistrator> marks_;
    std::map<std::string, int> set_marks_;
    orvex::popcap::Input input_;
};

TEST_F(DemoMiniGames, TheTrialIsLeftRestartedSavedLoadedAndCompletedOnce) {
    click("default_box", true);
    const auto trial = boost::dynamic_pointer_cast<bv::DefaultMiniGameSceneObject>(scene().active_mini_game());
    ASSERT_TRUE(trial);
    ASSERT_TRUE(trial->board());
    play(*trial, 30); // past the opening fade
    ASSERT_TRUE(trial->board()->is_visible());

    // Left by its button: the closing fade, then the leave actions.
    press(trial->board()->leave_button());
    play(*trial, 40);
    EXPECT_FALSE(scene().active_mini_game());
    EXPECT_TRUE(marked("trial_left"));
    EXPECT_FALSE(marked("trial_done"));

    // Started again: the same host, shown anew.
    click("default_box", true);
    ASSERT_EQ(scene().active_mini_game(), trial);
    play(*trial, 30);
    ASSERT_TRUE(trial->board() && trial->board()->is_visible());

    // Saved while shown; the loaded game opens it at once.
    save_and_play_the_loaded_game();
    const auto loaded = boost::dynamic_pointer_cast<bv::DefaultMiniGameSceneObject>(scene().active_mini_game());
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loaded->board());
    EXPECT_TRUE(loaded->board()->is_visible()) << "a shown host opens unfaded";
    press(loaded->board()->complete_button());
    play(*loaded, 40);
    EXPECT_FALSE(scene().active_mini_game());
    EXPECT_TRUE(marked("trial_done"));
    frames(10);
    EXPECT_EQ(set_marks_["trial_done"], 1);
    EXPECT_EQ(set_marks_["trial_left"], 1);
}

TEST_F(DemoMiniGames, TheMonolithReplaysAfterAMissAndCompletesOnceAfterALoad) {
    const Point plate_a{330, 230}, plate_b{450, 230};
    click("monolith_box", true);
    const auto monolith = bv::find_scene_object<bv::MonolithMiniGameSceneObject>(scene());
    ASSERT_TRUE(monolith);
    ASSERT_EQ(monolith->phases().size(), 1u);
    EXPECT_EQ(monolith->phases()[0].plates, (std::vector<std::string>{"plate_a", "plate_b"}));
    EXPECT_FLOAT_EQ(monolith->show_timer(), 3.5f - 3 * 0.02f) << "two plates of 1.5 s, 0.5 s apart";
    frames(40);
    EXPECT_TRUE(object("plate_a_shine")->is_visible()) << "the first plate lights at 0.5 s";
    click(plate_a);
    EXPECT_TRUE(marked("monolith_watched"));
    EXPECT_EQ(monolith->clicks(), 0);
    frames(170); // the show ends

    // The second plate first: a miss shows the sequence again.
    click(plate_b);
    EXPECT_EQ(monolith->clicks(), 0);
    EXPECT_GT(monolith->show_timer(), 3.0f);
    frames(210);
    click(plate_a);
    EXPECT_EQ(monolith->clicks(), 1);

    // Saved and loaded after the first plate: no new show, the second completes.
    // Once the lights have faded (a save finishes a running fade).
    frames(15);
    expect_save_reads_back();
    save_and_play_the_loaded_game();
    const auto loaded = bv::find_scene_object<bv::MonolithMiniGameSceneObject>(scene());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->clicks(), 1);
    EXPECT_LE(loaded->show_timer(), 0.0f);
    click(plate_b);
    EXPECT_FLOAT_EQ(loaded->finish_timer(), 0.75f - 3 * 0.02f);
    frames(40);
    EXPECT_FALSE(bv::find_scene_object<bv::MonolithMiniGameSceneObject>(scene()));
    EXPECT_TRUE(marked("monolith_solved"));
    frames(10);
    EXPECT_EQ(set_marks_["monolith_solved"], 1);
}

} // namespace
