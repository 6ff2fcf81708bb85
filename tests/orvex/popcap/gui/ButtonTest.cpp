/*
 * Sends mouse input through a widget manager to buttons and compares the notifications, clicks and
 * opens they produce, in order. Most tests place a logging button on a shared root control, act
 * with the cursor and then take the log, which also empties it for the next check. From the same
 * input the other tests follow the sound template, input masks, tooltip, hand cursor and the image
 * shown for a state. The last test builds a button from a skin and checks what it picked up there.
 */
#include "GuiTestSupport.h"

#include "orvex/popcap/BasicButton.h"
#include "orvex/popcap/resources/Sounds.h"

#include <RecordingGraphics.h>
#include <CopyingImageCoder.h>
#include <appkit/AppKit.h>
#include <sexy/Graphics.h>
#include <sexy/SoundManager.h>

#include <gtest/gtest.h>

namespace {

using namespace orvex::popcap;
using Log = std::vector<std::string>;
namespace fs = std::filesystem;

// A button whose notifications, clicks and opens land in one log.
struct LoggedButton {
    explicit LoggedButton(Control& parent, orvex::math::Point2<int> at = {100, 100}) {
        parent.add_child(&button);
        button.move(at);
        button.resize({50, 50});
        // Without a sound template the player receives the bare notification name. The handlers
        // capture this, so the object must stay where it was built.
        button.set_sound_player([this](const std::string& name) { log.push_back(name); });
        button.set_on_click([this] { log.push_back("click"); });
        button.set_on_open([this] { log.push_back("open"); });
    }
    // Swapping leaves the log empty, so the next check sees only what happened since this one.
    Log take() {
        Log out;
        out.swap(log);
        return out;
    }
    ImagePushButton button;
    Log log;
};

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Large enough that (300, 300) still lies on the root but off the buttons.
        root.resize({400, 400});
        screen.manager.AddWidget(root.widget());
    }
    void TearDown() override { screen.manager.RemoveWidget(root.widget()); }

    guitest::Screen screen;
    Control root;
};

TEST_F(ButtonTest, APressMovedOffAndReleasedOutsideGivesNoClick) {
    LoggedButton b(root);
    screen.move(120, 120);
    screen.press(120, 120);
    EXPECT_EQ(b.button.state(), BasicButton::selected);
    screen.move(300, 300);
    screen.release(300, 300);
    // Leaving ends the hover first, and the release then only deselects; no click stands between
    // the two.
    EXPECT_EQ(b.take(), (Log{"activated", "selected", "deactivated", "deselected"}));
    EXPECT_FALSE(b.button.is_pressed());
    EXPECT_EQ(b.button.state(), BasicButton::normal);
}

TEST_F(ButtonTest, MovingOutAndBackBeforeTheReleaseClicksOnce) {
    LoggedButton b(root);
    screen.move(120, 120);
    screen.press(120, 120);
    screen.move(300, 300);
    screen.move(121, 121);
    screen.release(121, 121);
    // Coming back restores the hover but does not select again, since the press was never given
    // up; the click comes before the deselection.
    EXPECT_EQ(b.take(), (Log{"activated", "selected", "deactivated", "activated", "click", "deselected"}));
}

TEST_F(ButtonTest, OfTwoOverlappingButtonsOnlyTheFirstOfferedIsHovered) {
    // The buttons cover x from 100 to 149 and from 130 to 179, so 110 meets only the first and 140
    // meets both. The one added later is offered the event first.
    LoggedButton lower(root, {100, 100}), upper(root, {130, 100});
    screen.move(110, 110); // the lower one only
    EXPECT_TRUE(lower.button.is_hovered());
    screen.move(140, 110); // both: the upper one is offered first and takes the move
    EXPECT_TRUE(upper.button.is_hovered());
    EXPECT_FALSE(lower.button.is_hovered());
    EXPECT_EQ(lower.take(), (Log{"activated", "deactivated"}));
    EXPECT_EQ(upper.take(), (Log{"activated"}));
}

TEST_F(ButtonTest, DisabledWhilePressedItStaysPressedUntilAPressClearsIt) {
    LoggedButton b(root);
    screen.move(120, 120);
    screen.press(120, 120);
    b.button.disable();
    EXPECT_EQ(b.button.state(), BasicButton::disabled);
    // Disabling ends the hover, with its notification, but keeps the press.
    EXPECT_TRUE(b.button.is_pressed());
    EXPECT_FALSE(b.button.is_hovered());
    screen.release(120, 120); // not offered while disabled
    b.button.set_enabled(true);
    // The missed release left the press in place, so enabling the button brings it back as
    // selected.
    EXPECT_EQ(b.button.state(), BasicButton::selected);
    screen.move(121, 121);
    // A press on a button that is still pressed clears it instead of pressing again, and the log
    // shows a deselection without a click.
    screen.press(121, 121);
    EXPECT_FALSE(b.button.is_pressed());
    EXPECT_EQ(b.take(), (Log{"activated", "selected", "deactivated", "activated", "deselected"}));
}

TEST_F(ButtonTest, ADoubleClickClicksThenOpens) {
    LoggedButton b(root);
    screen.move(120, 120);
    // Drops the "activated" from the move, so the log below starts with the first press.
    b.take();
    screen.press(120, 120);
    screen.release(120, 120);
    screen.double_press(120, 120);
    screen.manager.MouseUp(120, 120, 2);
    // The second press opens; neither it nor its release adds another selection or click.
    EXPECT_EQ(b.take(), (Log{"selected", "click", "deselected", "open"}));
}

TEST_F(ButtonTest, AClickHandlerThatReplacesItselfRunsToItsEnd) {
    LoggedButton b(root);
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watched = token;
    bool held = false;
    // The handler holds its own copy of the token, so watched tells whether the handler still
    // exists. Replacing it from inside must not destroy it before its last line has run.
    b.button.set_on_click([&b, token, &held, watched] {
        b.button.set_on_click([&b] { b.log.push_back("second"); });
        held = !watched.expired(); // the running handler's own state
    });
    // From here on only the handler's copy keeps the token alive.
    token.reset();
    screen.move(120, 120);
    screen.press(120, 120);
    screen.release(120, 120);
    EXPECT_TRUE(held) << "the handler was destroyed while it ran";
    EXPECT_TRUE(watched.expired()) << "and is gone once it returned";
    b.take();
    screen.press(120, 120);
    screen.release(120, 120);
    EXPECT_EQ(b.take(), (Log{"selected", "second", "deselected"}));
}

TEST_F(ButtonTest, TheSoundTemplateHasEveryPlaceholderReplaced) {
    LoggedButton b(root);
    b.button.set_sound("sounds/%state%/%state%.ogg");
    screen.move(120, 120);
    screen.press(120, 120);
    // The placeholder occurs twice in the template, and both places must be filled.
    EXPECT_EQ(b.take(), (Log{"sounds/activated/activated.ogg", "sounds/selected/selected.ogg"}));
}

TEST_F(ButtonTest, WithoutAPlayerTheSoundServicePlaysAMissingSoundSilently) {
    std::shared_ptr<Sexy::AudioDevice> device = Sexy::AudioDevice::Open(Sexy::NullSinkConfig());
    Sexy::SoundManager sounds{device};
    detail::reset_sounds();
    bind_sound_system({&sounds, nullptr, {}, {}});
    ImagePushButton button;
    root.add_child(&button);
    button.resize({50, 50});
    button.set_sound("sfx/button_%state%");
    screen.move(10, 10);
    const int id = load_sound("sfx/button_activated", false);
    // There is no such sound file, yet the hover has already registered this name, so asking for
    // it again gives a valid id.
    EXPECT_NE(id, -1);
    EXPECT_GE(sound_ref_count(id), 2); // the button's load and this one
    // The button was never pressed, so this name was not registered and the load fails with -1.
    EXPECT_EQ(load_sound("sfx/button_selected", false), -1);
    EXPECT_FALSE(fs::exists("sfx"));
    button.remove_from_parent();
    // The sound manager is local to the test, so the service is reset and unbound before the
    // manager is destroyed.
    detail::reset_sounds();
    bind_sound_system({});
}

TEST_F(ButtonTest, ATransparentMaskPixelNeitherHoversNorPresses) {
    LoggedButton b(root);
    auto mask = std::make_shared<Sexy::MemoryImage>(50, 50);
    mask->Fill(0xFF000000u);
    // Pixel (10, 10) of the mask, row times width plus column, lies under (110, 110) on the root.
    // Its colour stays white, so alpha alone decides.
    mask->GetBits()[10 * 50 + 10] = 0x00FFFFFFu;
    b.button.set_input_mask(mask);
    EXPECT_TRUE(b.button.has_own_hand_cursor());
    screen.move(110, 110);
    screen.press(110, 110);
    EXPECT_FALSE(b.button.is_hovered());
    EXPECT_FALSE(b.button.is_pressed());
    EXPECT_TRUE(b.take().empty());
    screen.move(111, 110);
    EXPECT_TRUE(b.button.is_hovered());
    // Beyond the mask's size (a point left of the control compares as a huge unsigned number).
    auto small = std::make_shared<Sexy::MemoryImage>(20, 20);
    small->Fill(0xFF000000u);
    b.button.set_input_mask(small);
    // (125, 125) is (25, 25) within the button, inside its 50 by 50 area but beyond the 20 by 20
    // mask, and so counts as outside. (119, 119) meets the mask's last pixel.
    EXPECT_FALSE(b.button.inside({125, 125}));
    EXPECT_TRUE(b.button.inside({119, 119}));
}

TEST_F(ButtonTest, AMaskCutFromAPictureOrPurgedTakesTheSameClicks) {
    const test_kit::CopyingImageCoder coder;
    auto sheet = std::make_shared<Sexy::MemoryImage>(80, 60);
    sheet->Fill(0xFF000000u);
    // The view starts at (20, 5) in the sheet, so its pixel (10, 10) is the sheet's (30, 15),
    // index 15 * 80 + 30 = 1230.
    sheet->GetBits()[(5 + 10) * 80 + (20 + 10)] = 0x00FFFFFFu; // (10, 10) of the view below
    sheet->BitsChanged();
    auto view = std::make_shared<Sexy::MemoryImage>();
    view->SetParent(sheet, 20, 5);
    view->mWidth = 50;
    view->mHeight = 50;
    LoggedButton b(root);
    for (const bool purged : {false, true}) {
        SCOPED_TRACE(purged ? "purged" : "in memory");
        if (purged) sheet->PurgeBits();
        ASSERT_EQ(sheet->HasBits(), !purged);
        // Set again in each round, so the mask is also taken from the sheet once its pixels are
        // purged.
        b.button.set_input_mask(view);
        EXPECT_FALSE(b.button.inside({110, 110}));
        EXPECT_TRUE(b.button.inside({111, 110}));
        EXPECT_TRUE(b.button.inside({149, 149}));
        EXPECT_EQ(sheet->HasBits(), !purged) << "a purged picture stays purged";
    }
    b.button.set_input_mask(sheet); // the purged picture itself
    // With the whole sheet as mask there is no view offset, and the same transparent pixel now
    // lies at (30, 15) from the button's corner.
    EXPECT_FALSE(b.button.inside({130, 115}));
    EXPECT_TRUE(b.button.inside({131, 115}));
    EXPECT_FALSE(sheet->HasBits()) << "read without unpacking it for good";
}

TEST_F(ButtonTest, HidingClearsHoverAndPressSilently) {
    LoggedButton b(root);
    screen.move(120, 120);
    screen.press(120, 120);
    b.take();
    b.button.hide();
    EXPECT_FALSE(b.button.is_hovered());
    EXPECT_FALSE(b.button.is_pressed());
    EXPECT_FALSE(b.button.is_highlighted());
    // Unlike disabling, which reports "deactivated", hiding sends no notification at all.
    EXPECT_TRUE(b.take().empty());
}

TEST_F(ButtonTest, TheHoverHandlerAndTheTooltipFollowTheHover) {
    LoggedButton b(root);
    std::vector<bool> hovers;
    b.button.set_on_hover([&](bool on) { hovers.push_back(on); });
    auto tip = std::make_shared<Control>();
    b.button.set_tooltip(tip);
    // The tooltip is set but handed out only while the button is hovered.
    EXPECT_EQ(b.button.tooltip(), nullptr);
    screen.move(120, 120);
    EXPECT_EQ(b.button.tooltip(), tip);
    EXPECT_TRUE(b.button.is_highlighted());
    screen.move(300, 300);
    EXPECT_EQ(b.button.tooltip(), nullptr);
    EXPECT_EQ(hovers, (std::vector<bool>{true, false}));
}

TEST(ButtonStates, NamesAndSetPressed) {
    EXPECT_EQ(BasicButton::state_name(0), "normal");
    EXPECT_EQ(BasicButton::state_name(1), "active");
    EXPECT_EQ(BasicButton::state_name(2), "selected");
    EXPECT_EQ(BasicButton::state_name(3), "disabled");
    // Numbers outside the four states, negative ones included, give an empty name.
    EXPECT_EQ(BasicButton::state_name(7), "");
    EXPECT_EQ(BasicButton::state_name(-1), "");
    BasicButton button;
    Log log;
    button.set_sound_player([&](const std::string& name) { log.push_back(name); });
    button.set_on_click([&] { log.push_back("click"); });
    button.set_pressed(true);
    // Repeating a press or a release changes nothing, so the log holds each step once. release()
    // clicks here although the cursor never touched the button.
    button.set_pressed(true);
    button.release();
    button.release();
    EXPECT_EQ(log, (Log{"selected", "click", "deselected"}));
}

TEST_F(ButtonTest, TheOwnHandCursorFollowsTheCursorAndIsRestored) {
    appkit::FakeApp app;
    // Allocated by hand so that it can be deleted in the middle of the test, while it is hovered
    // and its cursor is showing.
    auto* b = new LoggedButton(root);
    b->button.enable_hand_cursor();
    // The button's own hand cursor replaces the framework's, so the widget's flag goes off;
    // disabling the own cursor turns the flag back on.
    EXPECT_FALSE(b->button.widget()->mDoFinger);
    screen.move(120, 120);
    EXPECT_EQ(app.GetCursor(), 1);
    screen.move(300, 300);
    EXPECT_EQ(app.GetCursor(), 0);
    screen.move(120, 120);
    b->button.disable();
    // Disabling under the cursor must restore it at once, without waiting for a mouse move.
    EXPECT_EQ(app.GetCursor(), 0);
    b->button.set_enabled(true);
    screen.move(121, 121);
    EXPECT_EQ(app.GetCursor(), 1);
    delete b;
    EXPECT_EQ(app.GetCursor(), 0);
    BasicButton framework_finger;
    EXPECT_TRUE(framework_finger.widget()->mDoFinger);
    framework_finger.enable_hand_cursor();
    framework_finger.disable_hand_cursor();
    EXPECT_TRUE(framework_finger.widget()->mDoFinger);
    EXPECT_FALSE(framework_finger.has_own_hand_cursor());
}

TEST_F(ButtonTest, ImagesFollowTheNotificationsAndAreStretched) {
    LoggedButton b(root);
    auto normal = test_kit::make_named_image("normal.png", 10, 10);
    auto active = test_kit::make_named_image("active.png", 10, 10);
    auto selected = test_kit::make_named_image("selected.png", 10, 10);
    b.button.set_normal_image(normal);
    b.button.set_active_image(active);
    b.button.set_selected_image(selected);
    EXPECT_TRUE(b.button.content_flag());
    auto drawn = [&] {
        test_kit::RecordingGraphics g;
        b.button.on_draw(&g.graphics());
        return g.drawn_images();
    };
    EXPECT_EQ(drawn(), (std::vector<std::string>{"normal.png"}));
    screen.move(120, 120);
    EXPECT_EQ(b.button.current_image(), active);
    screen.press(120, 120);
    EXPECT_EQ(b.button.current_image(), selected);
    screen.move(300, 300);
    // Leaving while still pressed shows the normal image; coming back shows the selected one, not
    // the active one, because the press is still held.
    EXPECT_EQ(b.button.current_image(), normal);
    screen.move(120, 120);
    EXPECT_EQ(b.button.current_image(), selected);
    screen.release(120, 120);
    EXPECT_EQ(b.button.current_image(), active);
    test_kit::RecordingGraphics g;
    b.button.on_draw(&g.graphics());
    ASSERT_EQ(g.calls().size(), 1u);
    EXPECT_NE(g.calls()[0].find("StretchBlt active.png"), std::string::npos) << g.calls()[0];
    // The 10 by 10 image is stretched over the button's full 50 by 50 area, starting at its own
    // origin.
    EXPECT_NE(g.calls()[0].find("(0,0,50,50)"), std::string::npos) << g.calls()[0];
    // Disabled without a disabled image: the current image stays.
    b.button.disable();
    // Disabling ended the hover, and that put the normal image back, so this is the one that
    // stays.
    EXPECT_EQ(drawn(), (std::vector<std::string>{"normal.png"}));
    b.button.set_disabled_image(test_kit::make_named_image("disabled.png", 10, 10));
    EXPECT_EQ(drawn(), (std::vector<std::string>{"disabled.png"}));
}

class SkinnedButtonTest : public guitest::SkinTest {};

TEST_F(SkinnedButtonTest, TheSkinGivesImagesTheInputMaskAndTheSound) {
    add_image("root/menu/play/normal", 20, 10, 0xFF102030u);
    add_image("root/menu/play/active", 20, 10, 0xFF405060u);
    std::vector<std::uint32_t> mask(20 * 10, 0xFF000000u);
    // One transparent pixel in the corner makes the mask recognisable in the button's copy.
    mask[0] = 0;
    add_image("root/menu/play/input_mask", 20, 10, mask);
    make_skin("<menu><play><sound path=\"sfx/play_%state%\"/></play></menu>");
    ImagePushButton button(nullptr, "root/menu/play", lang_property_manager_id);
    EXPECT_EQ(button.normal_image(), skin()->find_image("root/menu/play/normal"));
    EXPECT_EQ(button.current_image(), button.normal_image());
    EXPECT_NE(button.active_image(), nullptr);
    EXPECT_EQ(button.selected_image(), nullptr);
    ASSERT_NE(button.input_mask(), nullptr);
    EXPECT_NE(button.input_mask(), skin()->find_image("root/menu/play/input_mask")); // a copy
    // The shift leaves only the alpha byte, which is what the mask is read for.
    EXPECT_EQ(button.input_mask()->GetBits()[0] >> 24, 0u);
    // The skin's mask leaves the hand cursor to the framework.
    EXPECT_FALSE(button.has_own_hand_cursor());
    // The path gets the skin's data folder in front, and the placeholder stays in the stored
    // template.
    EXPECT_EQ(button.sound(), skin_data_folder() + "sfx/play_%state%");
}

} // namespace
