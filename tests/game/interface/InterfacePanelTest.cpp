// The interface panel: its settings in 4:3 and wide screens, the menu and
// inventory buttons, the background, and the menu renderable.
#include "InterfaceTestSupport.h"

#include "orvex/brisvale/GameMenuScreen.h"
#include "orvex/brisvale/OptionsScreen.h"

#include <orvex/popcap/BasicButton.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap_game/logic/Events.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

using namespace interface_test;

namespace {

// Counts the actions of the panel.
class PanelEvents {
public:
    // The handlers capture this, so the object must stay where it is while they are registered.
    explicit PanelEvents(logic::ActionDispatcher& dispatcher) : registrations_(&dispatcher) {
        registrations_.register_action(logic::events::activate_inventory, [this](const logic::BaseAction&) { ++activated; });
        registrations_.register_action(logic::events::want_game_menu, [this](const logic::BaseAction&) { ++menus; });
    }
    int activated = 0;
    int menus = 0;

private:
    logic::PacketActionRegistrator registrations_;
};

class Panel : public AppFixture {
protected:
    // The screen system is made on first use, so pictures written here exist before it looks for
    // them. Sizes and colours differ on purpose: 40 x 30 against 20 x 24 tells the buttons apart,
    // and blue against yellow tells the plain background from the wide one.
    void SetUp() override {
        AppFixture::SetUp();
        write_picture("buttons/menu_button_normal", 40, 30);
        write_picture("buttons/menu_button_active", 40, 30);
        write_picture("buttons/inventory_button_normal", 20, 24, 0xFF00FF00u);
        write_picture("buttons/inventory_button_active", 20, 24, 0xFFFF0000u);
        write_picture("interface/background", 64, 32, 0xFF0000FFu);
        write_picture("interface/background_wide", 64, 32, 0xFFFFFF00u);
    }
    // Hands the event straight to the button with a zero offset, so the point is compared without
    // the screen or the panel in between.
    void move_over(bv::InventoryButton& button, math::Point2<int> at) {
        popcap::Input input;
        input.set_cursor_position(at);
        popcap::PositionEvent event(&input, math::Point2<int>());
        button.process_event(event);
    }
};

TEST_F(Panel, FourThirdsReadsThePlainNodesAndWideScreensTheWideOnes) {
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        // The size has to be set before the panel is made, since the background name is checked
        // right after construction: 1024 x 768 is 4:3 and 1280 x 720 is 16:9.
        app_.mWidth = wide ? 1280 : 1024;
        app_.mHeight = wide ? 720 : 768;
        bv::BVInterfaceControl panel;
        EXPECT_EQ(panel.background_name(), wide ? "interface/background_wide" : "interface/background");
        // The settings document is an empty root, so getting a value here instead of the "-"
        // fallback shows that making the panel stored its defaults in the common properties.
        popcap::PopCapPropertyHolder node("root/gui/interface", popcap::common_property_manager_id);
        EXPECT_EQ(node.property(wide ? "background_wide" : "background", "-"), panel.background_name());
        EXPECT_EQ(node.property(wide ? "background_offset_wide" : "background_offset", "-"), "0; 0");
        system();
        auto game = boost::make_shared<logic::BaseGame>();
        session().attach_game(game, 0);
        panel.set_game(game.get());
        ASSERT_NE(panel.menu_button_holder(), nullptr);
        EXPECT_EQ(panel.menu_button_holder()->properties_name(),
                  wide ? "root/gui/interface/menu_wide" : "root/gui/interface/menu");
        EXPECT_EQ(panel.inventory_button_holder().properties_name(), "root/gui/interface/inventory/button");
        session().detach_game();
        // set_game takes a raw pointer, and the game is declared after the panel and so destroyed
        // before it; the panel must let go of it first.
        panel.set_game(nullptr);
    }
}

TEST_F(Panel, TheMenuButtonIsSizedToItsPictureAndAClickWantsTheMenu) {
    bv::BrisvaleGameScreen* screen = attach_game();
    ASSERT_NE(screen, nullptr);
    PanelEvents events(dispatcher());
    const auto& button = screen->interface_panel()->menu_button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parent(), screen->interface_panel().get());
    EXPECT_EQ(button->dimensions(), math::Dimensions2<int>(40, 30));
    EXPECT_NE(button->normal_image(), nullptr);
    EXPECT_NE(button->active_image(), nullptr);
    EXPECT_EQ(button->selected_image(), nullptr) << "a missing picture leaves the state without one";
    // No sound is set, so this is the default, kept with %state% still unreplaced.
    EXPECT_EQ(button->sound(), "data/sounds/default_button_%state%");
    // Calls the click handler directly. One click has to run one want_game_menu action and leave
    // the screen with its menu made.
    button->on_click();
    EXPECT_EQ(events.menus, 1);
    EXPECT_NE(screen->game_menu(), nullptr);
}

TEST_F(Panel, EnteringTheInventoryButtonActivatesTheInventoryAndLeavingSaysNothing) {
    bv::BrisvaleGameScreen* screen = attach_game();
    ASSERT_NE(screen, nullptr);
    PanelEvents events(dispatcher());
    // The screen hands out the base control; the inventory button is reached through the derived
    // one.
    auto* panel = dynamic_cast<bv::BVInterfaceControl*>(screen->interface_panel().get());
    ASSERT_NE(panel, nullptr);
    bv::InventoryButton& button = panel->inventory_button();
    EXPECT_EQ(button.parent(), panel);
    EXPECT_EQ(button.dimensions(), math::Dimensions2<int>(20, 24));
    EXPECT_EQ(button.current_image(), button.normal_image());
    // 5; 5 and 8; 8 both lie in the 20 x 24 button and 500; 500 lies outside, so the three moves
    // are an entry, a move within and an exit.
    move_over(button, {5, 5});
    EXPECT_EQ(events.activated, 1);
    EXPECT_TRUE(button.is_hovered());
    EXPECT_EQ(button.current_image(), button.hover_image());
    move_over(button, {8, 8});
    EXPECT_EQ(events.activated, 1) << "only entering activates";
    move_over(button, {500, 500});
    EXPECT_EQ(events.activated, 1);
    EXPECT_FALSE(button.is_hovered());
    EXPECT_EQ(button.current_image(), button.normal_image());

    // Without a game the button is bare and off the panel.
    panel->set_game(nullptr);
    EXPECT_EQ(button.parent(), nullptr);
    EXPECT_EQ(button.normal_image(), nullptr);
    EXPECT_EQ(button.hover_image(), nullptr);
    // The callback has to go along with the pictures, so that a later cursor event cannot activate
    // an inventory without a game.
    EXPECT_FALSE(button.has_on_cursor_enter());
    EXPECT_EQ(panel->menu_button(), nullptr);
}

TEST_F(Panel, AnEventAnotherControlProcessedLeavesTheButtonAlone) {
    bv::InventoryButton button;
    button.resize({20, 20});
    int entered = 0;
    button.set_on_cursor_enter([&] { ++entered; });
    popcap::Input input;
    input.set_cursor_position({5, 5});
    popcap::PositionEvent event(&input, math::Point2<int>());
    popcap::Control other;
    // The cursor at 5; 5 is inside the 20 x 20 button, so the mark of another processing control
    // is the one thing that holds the entry back.
    event.set_processing_control(&other);
    EXPECT_FALSE(button.process_event(event));
    EXPECT_EQ(entered, 0);
    EXPECT_FALSE(button.filter_event(popcap::KeyPressEvent(&input, 27)));
}

TEST_F(Panel, TheBackgroundIsDrawnAtItsOffsetAndLookedUpAgainAfterSetGame) {
    // Registered before attach_game, because the panel takes its offset from the settings when it
    // is set up.
    common_properties("<root><gui><interface background_offset=\"10; 20\"/></gui></root>");
    bv::BrisvaleGameScreen* screen = attach_game();
    ASSERT_NE(screen, nullptr);
    bv::InterfaceControl& panel = *screen->interface_panel();
    EXPECT_EQ(panel.background_offset(), (math::Point2<int>{10, 20}));
    Sexy::MemoryImage image(1024, 768);
    Sexy::Graphics g(&image);
    panel.on_draw(&g);
    ASSERT_NE(panel.background_picture(), nullptr);
    // Pixels are indexed as row * width + column, so this is 15; 25. The 64 x 32 picture drawn at
    // 10; 20 covers columns 10 to 73 and rows 20 to 51, which holds this point but not 5; 5 below.
    EXPECT_EQ(image.GetBits()[25 * 1024 + 15], 0xFF0000FFu);
    EXPECT_EQ(image.GetBits()[5 * 1024 + 5], 0u);
    // Even the same game again drops the picture, so the next draw has to look it up.
    panel.set_game(game_.get());
    EXPECT_EQ(panel.background_picture(), nullptr);
}

TEST_F(Panel, AMenuRenderableLoadsItsPictureOnceAndUnloadsIt) {
    system();
    const auto resources = session().resources();
    bv::MenuRenderable picture("interface/background", resources);
    EXPECT_TRUE(picture.is_unloaded());
    EXPECT_TRUE(picture.load());
    EXPECT_NE(picture.picture(), nullptr);
    // Loading a loaded picture again still answers true.
    EXPECT_TRUE(picture.load());
    picture.unload();
    EXPECT_TRUE(picture.is_unloaded());
    EXPECT_EQ(picture.picture(), nullptr);
    bv::MenuRenderable missing("interface/none", resources);
    EXPECT_FALSE(missing.load());
    // The renderable takes the resources as a weak pointer; with an empty one load must answer
    // false although the picture's file exists.
    bv::MenuRenderable expired("interface/background", boost::weak_ptr<orvex::popcap_game::GameResources>());
    EXPECT_FALSE(expired.load());
}

} // namespace
