// The demo hall's welcome dialog shown headless: dimmed by a colour spot,
// a balloon, a question of two answers and a button on page 1; the button
// moves it to page 2, and a save made there loads back into page 2.
#include "DemoSceneFixture.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/BrisvaleGameSession.h"

#include "orvex/brisvale/BrisvaleGame.h"

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap_game/gui/ButtonWithSpots.h>
#include <orvex/popcap_game/gui/DialogPage.h>
#include <orvex/popcap_game/gui/DialogPageButtonSpot.h>
#include <orvex/popcap_game/gui/DialogPageQuestionSpot.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

using namespace game_test;

namespace {

namespace gui = orvex::popcap_game::gui;

constexpr const char* welcome = "root/scenes/hall/dialogs/welcome";

class DemoDialog : public DemoSceneFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        start_demo_scene(0, "hall");
        // The demo's language looks, as the start-up registers them.
        orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager(
            orvex::popcap::lang_property_manager_id, "xml_en/properties_en.xml");
    }
    gui::DialogControlPtr shown() { return scene().dialog_manager().current_control(); }
    template <class T>
    T* spot(const std::string& name) {
        const auto& spots = shown()->pages().front()->spots();
        const auto found = spots.find(name);
        return found == spots.end() ? nullptr : dynamic_cast<T*>(found->second.get());
    }
};

TEST_F(DemoDialog, TheWelcomeDialogShowsItsSpotsAndASaveOnPageTwoLoadsBackThere) {
    dispatch_custom(*session_, action("show_dialog", {{"name", "welcome"}}));
    frames(3);
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->name(), welcome);
    auto* dim = spot<gui::DialogPageColorSpot>("color");
    auto* balloon = spot<gui::DialogPageBaloonSpot>("baloon");
    auto* question = spot<gui::DialogPageQuestionSpot>("question");
    auto* button = spot<gui::DialogPageButtonSpot>("button");
    ASSERT_TRUE(dim && balloon && question && button);
    EXPECT_EQ(dim->alpha(), 1.0f);
    EXPECT_EQ(dim->color(), Sexy::Color(0, 0, 0, 150));
    ASSERT_TRUE(balloon->picture()) << "the frame around the greeting";
    ASSERT_EQ(question->answers().size(), 2u);
    // Without the start-up's skin the key stands for its text.
    EXPECT_EQ(question->answers()[0]->text, L"root/dialogs/welcome/answers/@look");
    EXPECT_EQ(button->button().parent(), shown().get()) << "live at full alpha";

    Sexy::MemoryImage screen(1024, 768);
    screen.Fill(0xFFFFFFFFu);
    Sexy::Graphics g(&screen);
    shown()->draw_to(g, 0, 0);
    const std::uint32_t corner = screen.GetBits()[5 * 1024 + 5];
    EXPECT_LT(corner & 0xFFu, 0xFFu) << "the hall behind is dimmed";

    // The button's click runs its actions on the scene: the next page.
    button->button().set_pressed(true);
    frames(2);
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->page_index(), 1) << "page 2";

    bv::save_game(game_, user_);
    auto loaded = bv::load_game(user_);
    ASSERT_TRUE(loaded);
    auto* game = dynamic_cast<bv::BrisvaleGame*>(loaded.get());
    ASSERT_TRUE(game);
    auto* hall = dynamic_cast<bv::BrisvaleScene*>(game->current_scene().get());
    ASSERT_TRUE(hall);
    const auto& queue = hall->dialog_manager().queue();
    ASSERT_FALSE(queue.empty());
    EXPECT_EQ(queue.front().name, welcome);
    EXPECT_EQ(queue.front().start_page, 1) << "loads into page 2";
}

// A load puts the shown dialog back at the front of the queue, to be shown
// at the next update; a save taken before that update writes it there, so
// its record differs from the first save's while the game it gives is the
// same: the welcome on page 2, with the queue behind it.
TEST_F(DemoDialog, ASaveTakenRightAfterALoadKeepsTheShownDialogOnItsPage) {
    frames(3);
    ASSERT_TRUE(shown()) << "the welcome the hall shows at its start";
    spot<gui::DialogPageButtonSpot>("button")->button().set_pressed(true);
    frames(2);
    ASSERT_EQ(shown()->page_index(), 1);
    const auto queued_before = scene().dialog_manager().queue().size();

    bv::save_game(game_, user_);
    auto first = bv::load_game(user_);
    ASSERT_TRUE(first);
    bv::save_game(first, user_);
    auto second = bv::load_game(user_);
    ASSERT_TRUE(second);
    auto* game = dynamic_cast<bv::BrisvaleGame*>(second.get());
    ASSERT_TRUE(game);
    auto* hall = dynamic_cast<bv::BrisvaleScene*>(game->current_scene().get());
    ASSERT_TRUE(hall);
    const auto& queue = hall->dialog_manager().queue();
    ASSERT_EQ(queue.size(), queued_before + 1) << "the welcome, then what was queued behind it";
    EXPECT_EQ(queue.front().name, welcome);
    EXPECT_EQ(queue.front().start_page, 1) << "still page 2";
    EXPECT_FALSE(hall->dialog_manager().current_control()) << "shown at the next update";
}

} // namespace
