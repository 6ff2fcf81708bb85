// The demo's first scene played headless by a new player, with the fonts the
// build makes: the tutorial's dialogs (the task panel once its names rest,
// the container hint over a veil with a hole at the cabinet, the battery once
// it lies in its slot), and a hint asked by the name of the ring in the closed
// cabinet ringing the cabinet, then gliding out to the ring once it opens;
// each after the hall's welcome.
#include "ByNameSlots.h"
#include "DemoSceneFixture.h"

#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/HintRenderables.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventoryShowController.h"
#include "orvex/brisvale/NecessaryObjectsByNameControl.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"
#include "orvex/brisvale/TakeableSceneObject.h"
#include "orvex/brisvale/TutorialProfileObject.h"

#include <m/stream.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap_game/gui/DialogControl.h>
#include <orvex/popcap_game/gui/DialogPage.h>
#include <orvex/popcap_game/gui/DialogPageSpot.h>
#include <orvex/popcap/resources/ImageResources.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <sstream>

using namespace game_test;

namespace {

namespace gui = orvex::popcap_game::gui;

constexpr const char* dialogs = "root/scenes/hall/dialogs/";

class DemoTutorial : public DemoSceneFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        with_built_data_ = true;
        start_demo_scene_on_screen(0, "hall");
        if (HasFatalFailure()) return;
        tutorial_ = boost::dynamic_pointer_cast<bv::TutorialProfileObject>(user_->find_profile_object("tutorial"));
        // The hall greets every player first; the tutorial follows once the greeting is clicked through.
        ASSERT_TRUE(wait_for("welcome")) << shown();
        for (int page = 0; page < 2 && shown() == std::string(dialogs) + "welcome"; ++page) {
            scene().dialog_manager().current_control()->next_page();
            for (int i = 0; i < 3; ++i) screen_frame();
        }
        ASSERT_NE(shown(), std::string(dialogs) + "welcome");
        seen_.clear();
    }
    void TearDown() override {
        tutorial_.reset();
        DemoSceneFixture::TearDown();
    }
    bv::NecessaryObjectsByNameControl& panel() { return by_name_panel(); }
    // A frame of the game screen, noting the dialog it shows.
    void screen_frame() {
        frame_with_by_name_panel();
        const std::string now = shown();
        if (!now.empty() && (seen_.empty() || seen_.back() != now)) seen_.push_back(now);
    }
    std::string shown() {
        const auto& control = scene().dialog_manager().current_control();
        return control ? control->name() : std::string();
    }
    // Frames until that dialog shows (at most five seconds).
    bool wait_for(const std::string& dialog) {
        for (int i = 0; i < 250 && shown() != dialogs + dialog; ++i) screen_frame();
        return shown() == dialogs + dialog;
    }
    // The player clicks the dialog once its skip delay is over; it closes.
    void close_dialog() {
        for (int i = 0; i < 30; ++i) screen_frame();
        const auto control = scene().dialog_manager().current_control();
        ASSERT_TRUE(control);
        input_.set_cursor_position({control->position().x + 5, control->position().y + 5});
        orvex::popcap::SelectPressEvent press(&input_);
        control->process_event(press);
        for (int i = 0; i < 3; ++i) screen_frame();
    }
    template <class T>
    T* spot(const std::string& name) {
        const auto& spots = scene().dialog_manager().current_control()->pages().front()->spots();
        const auto found = spots.find(name);
        return found == spots.end() ? nullptr : dynamic_cast<T*>(found->second.get());
    }
    // The press on a name of the panel, as the player makes it.
    void press_name(const boost::shared_ptr<bv::ItemByNameSceneObject>& item) {
        const std::uint32_t index = panel().find_slot(item.get());
        ASSERT_LT(index, panel().slots_count()) << item->name();
        EXPECT_TRUE(panel_test::press_slot(panel(), input_, index));
    }
    static Point hint_point(const bv::RenderableSceneObject& o) {
        return {o.position().x + o.dimensions().width / 2 + o.hint_offset().x,
                o.position().y + o.dimensions().height / 2 + o.hint_offset().y};
    }

    boost::shared_ptr<bv::TutorialProfileObject> tutorial_;
    orvex::popcap::Input input_;
    std::vector<std::string> seen_; // the dialogs shown, in order
};

TEST_F(DemoTutorial, ANewPlayerSeesTheTutorialDialogsAndAHintGlidesOutOfTheOpenedCabinet) {
    ASSERT_TRUE(tutorial_) << "a new player's profile";
    const auto hints = bv::find_game_object<bv::HintGameObject>(*game_);
    ASSERT_TRUE(hints);

    // The names slide into the panel; once they rest the task panel is explained.
    ASSERT_TRUE(wait_for("tutorial_task_panel")) << shown() << ", " << panel().slots_count() << " slots";
    EXPECT_TRUE(tutorial_->task_panel_done());
    // The hall has no camera: the step leaves the scene's input as it was, so
    // that a mini-game's board that disables it keeps the scene's clicks.
    EXPECT_TRUE(mouse().input_enabled());
    mouse().enable_input(false, false);
    EXPECT_FALSE(mouse().input_enabled());
    mouse().enable_input(true, false);
    EXPECT_EQ(panel().slots_count(), 2u);
    for (std::uint32_t i = 0; i < panel().slots_count(); ++i)
        EXPECT_EQ(panel().slot(i)->position().x, panel().slot_target(i).target_x) << "at rest";
    close_dialog();
    EXPECT_EQ(shown(), "");
    EXPECT_TRUE(tutorial_->intro_seen());

    // The ring's name: it lies in the closed cabinet, so the cabinet is ringed at the indirect price.
    const auto cabinet = object<bv::ContainerSceneObject>("cabinet");
    const auto ring = object<bv::ItemByNameSceneObject>("ring");
    ASSERT_TRUE(cabinet && ring);
    ASSERT_FALSE(ring->is_visible());
    press_name(ring);
    ASSERT_EQ(live_rings().size(), 1u);
    const auto marker = live_rings()[0];
    EXPECT_EQ(marker->target().lock(), cabinet);
    EXPECT_EQ(marker->position(), hint_point(*cabinet));
    EXPECT_NEAR(hints->charge(), 0.67f, 1e-4f);

    // The container hint's dialog: the veil cut open around the cabinet.
    ASSERT_TRUE(wait_for("tutorial_container_hint")) << shown();
    EXPECT_TRUE(tutorial_->container_hint_done());
    auto* veil = spot<gui::DialogPageImageSpot>("image");
    ASSERT_TRUE(veil && veil->loaded_image());
    auto* pixels = dynamic_cast<Sexy::MemoryImage*>(veil->loaded_image().get());
    ASSERT_TRUE(pixels);
    const Point hole = hint_point(*cabinet);
    EXPECT_EQ(pixels->GetBits()[hole.y * pixels->GetWidth() + hole.x] >> 24, 0u) << "open at the cabinet";
    const auto black = Sexy::decode_memory_image("data/gui/tutorial/black.png");
    ASSERT_TRUE(black && black->GetBits());
    const std::uint32_t veiled = black->GetBits()[700 * black->mWidth + 900] >> 24;
    EXPECT_GT(veiled, 128u) << "the demo's veil darkens the scene";
    EXPECT_EQ(pixels->GetBits()[700 * pixels->GetWidth() + 900] >> 24, veiled) << "the demo's veil elsewhere";
    // The player reads it while the ring comes in.
    for (int i = 0; i < 100; ++i) screen_frame();
    close_dialog();
    EXPECT_EQ(shown(), "");

    // The cabinet opened: the marker glides out to the ring and the rest of the price is paid.
    const float charge = hints->charge();
    click("cabinet", true);
    ASSERT_TRUE(cabinet->is_open());
    ASSERT_TRUE(ring->is_visible());
    EXPECT_EQ(marker->target().lock(), ring);
    EXPECT_NEAR(hints->charge(), charge - (1.0f - 0.33f), 0.005f) << "direct less indirect";
    const Point to{ring->position().x + ring->dimensions().width / 2, ring->position().y + ring->dimensions().height / 2};
    const Point from = marker->position();
    EXPECT_NE(from, to);
    for (int i = 0; i < 10; ++i) screen_frame();
    EXPECT_NE(marker->position(), from) << "on its way";
    EXPECT_NE(marker->position(), to);
    for (int i = 0; i < 20; ++i) screen_frame();
    EXPECT_FALSE(marker->is_removed()) << "still fading out";
    EXPECT_EQ(marker->position(), to) << "on the ring";

    // The ring taken out of the cabinet, which closes at a press beside it.
    click("ring", true);
    for (int i = 0; i < 90; ++i) screen_frame();
    EXPECT_FALSE(object("ring"));
    click(Point{900, 60}, true);
    for (int i = 0; i < 40; ++i) screen_frame();
    EXPECT_FALSE(cabinet->is_open());

    // The battery taken: its dialog once it lies in its slot (a new player has the inventory step done).
    const auto inventory = bv::find_game_object<bv::InventoryGameObject>(*game_);
    ASSERT_TRUE(inventory);
    EXPECT_TRUE(tutorial_->inventory_done());
    EXPECT_FALSE(tutorial_->battery_done());
    // The battery sits in the computer until its code is typed; the keypad's
    // success lets it go.
    EXPECT_FALSE(inventory->takeable("battery"));
    orvex::popcap_game::NamedProperties release("inventory_item_takeable");
    release.set_param("name", "battery");
    release.set_param("takeable", "true");
    game_test::dispatch_custom(*session_, release);
    ASSERT_TRUE(inventory->takeable("battery"));
    click("battery", true);
    ASSERT_TRUE(wait_for("tutorial_battery")) << shown();
    EXPECT_GE(inventory->find_item("battery"), 0);
    EXPECT_TRUE(tutorial_->battery_done());
    close_dialog();
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(seen_, (std::vector<std::string>{std::string(dialogs) + "tutorial_task_panel",
                                               std::string(dialogs) + "tutorial_container_hint",
                                               std::string(dialogs) + "tutorial_battery"}))
        << "each once";
}

// A profile whose tutorial still has its inventory step open (a new player's
// starts with it done): the first opening of the inventory brings its dialog
// and holds the panel open until the dialog closes.
TEST_F(DemoTutorial, AnOpenInventoryStepShowsItsDialogWhenTheInventoryOpens) {
    ASSERT_TRUE(tutorial_);
    std::istringstream record(std::string("\0\0\0\0" "\1\1\0\1\0" "\0\0\0\0", 13), std::ios_base::binary);
    orvex::io::IStream is(record.rdbuf());
    tutorial_->read(is);
    ASSERT_FALSE(tutorial_->inventory_done());
    const auto inventory = bv::find_game_object<bv::InventoryGameObject>(*game_);
    ASSERT_TRUE(inventory && inventory->show_controller());
    session_->action_dispatcher().dispatch(logic::BaseAction(logic::events::activate_inventory));
    ASSERT_TRUE(wait_for("tutorial_inventory")) << shown();
    EXPECT_TRUE(tutorial_->inventory_done());
    EXPECT_TRUE(inventory->show_controller()->is_held()) << "open while the dialog shows";
    close_dialog();
    EXPECT_EQ(shown(), "");
    EXPECT_FALSE(inventory->show_controller()->is_held());
}

} // namespace
