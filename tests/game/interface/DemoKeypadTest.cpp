// The demo hall's computer close-up played headless: the printed note in the
// hall gives the scene its code, a click on the computer opens the keypad
// with the demo's pictures, a wrong code shows its picture until a click,
// backspace takes a digit back, and the right code typed on the buttons
// runs the success actions once and leaves no digits to press. Both messages
// lie over the whole keypad with their text, in its font, below the keys.
#include "DemoSceneFixture.h"

#include "orvex/brisvale/ImageWithTextControl.h"
#include "orvex/brisvale/InventoryItemSceneObject.h"
#include "orvex/brisvale/ZoomContentControls.h"
#include "orvex/brisvale/ZoomObjectsManager.h"

#include <orvex/popcap/Events.h>
#include <orvex/popcap/TextSpot.h>
#include <orvex/popcap/Tooltip.h>
#include <orvex/popcap_game/logic/Events.h>

using namespace game_test;

namespace {

class DemoKeypad : public DemoSceneFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        start_demo_scene_as_played(0, "hall");
        if (HasFatalFailure()) return;
        marks_ = boost::make_shared<logic::PacketActionRegistrator>(&session_->action_dispatcher());
        marks_->register_action(logic::events::custom_action, [this](const logic::BaseAction& action) {
            const auto& custom = static_cast<const logic::CustomActionEvent&>(action).properties;
            std::string name;
            if (custom.name() == "set_mark" && custom.get_param("name", name) && name == "computer_unlocked") ++unlocks_;
        });
    }
    void TearDown() override {
        marks_.reset();
        DemoSceneFixture::TearDown();
    }
    void press(orvex::popcap::ImagePushButton& button) {
        const Point at = button.absolute_position();
        input_.set_cursor_position({at.x + 2, at.y + 2});
        button.process_event(orvex::popcap::SelectPressEvent(&input_));
        button.process_event(orvex::popcap::SelectReleaseEvent(&input_));
    }
    // A message of the keypad: over the whole keypad, its text in a font in the strip below the keys.
    static void expect_message(const bv::EnterQuestPasswordControl& keypad, bv::ImageWithTextControl& message,
                               const wchar_t* text, std::int32_t lines) {
        EXPECT_TRUE(message.image());
        EXPECT_EQ(message.position(), (Point{0, 0}));
        EXPECT_EQ(message.dimensions(), keypad.dimensions());
        EXPECT_EQ(message.text(), text);
        EXPECT_TRUE(message.text_spot().font()) << "the text is drawn";
        EXPECT_EQ(message.text_spot().position(), (Point{30, 275}));
        EXPECT_EQ(message.text_spot().dimensions(), (orvex::math::Dimensions2<int>{200, 40}));
        EXPECT_LE(message.text_spot().line_count(), lines) << "the message fits its strip";
    }
    void type(bv::EnterQuestPasswordControl& keypad, const std::string& digits) {
        for (char c : digits) press(*keypad.digit_buttons().at(static_cast<std::size_t>(c - '0')).button);
    }

    boost::shared_ptr<logic::PacketActionRegistrator> marks_;
    int unlocks_ = 0;
    orvex::popcap::Input input_;
};

TEST_F(DemoKeypad, TheRightCodeOnTheButtonsUnlocksTheComputerOnce) {
    const auto holder = bv::find_scene_object<bv::PasswordHolderSceneObject>(scene());
    ASSERT_TRUE(holder) << "the printed note puts the code into the hall";
    const std::string code = holder->code();
    ASSERT_EQ(code.size(), 5u);

    click("computer");
    const auto& zoomed = scene().zoom_objects_manager().zoomed();
    ASSERT_EQ(zoomed.size(), 1u);
    const auto& window = *zoomed.begin()->second->window;
    EXPECT_EQ(window.position(), (Point{382, 200}));
    auto keypad = std::dynamic_pointer_cast<bv::EnterQuestPasswordControl>(window.content());
    ASSERT_TRUE(keypad);
    EXPECT_EQ(keypad->code(), code);
    EXPECT_EQ(keypad->dimensions(), (orvex::math::Dimensions2<int>{260, 320})) << "the demo's keypad picture";
    ASSERT_EQ(keypad->digit_buttons().size(), 10u);
    EXPECT_EQ(keypad->digit_buttons()[5].button->dimensions(), (orvex::math::Dimensions2<int>{40, 40}));
    EXPECT_EQ(keypad->digit_buttons()[5].button->position(), (Point{100, 130}));

    // A wrong code shows its picture until a click on it.
    type(*keypad, "12");
    press(*keypad->backspace_button().button);
    EXPECT_EQ(keypad->typed(), "1");
    press(*keypad->submit_button().button);
    ASSERT_TRUE(keypad->incorrect());
    expect_message(*keypad, *keypad->incorrect(), L"Wrong code: click to try again.", 2);
    ASSERT_TRUE(keypad->dismiss_catcher());
    const Point catcher = keypad->dismiss_catcher()->absolute_position();
    input_.set_cursor_position({catcher.x + 5, catcher.y + 5});
    EXPECT_TRUE(keypad->dismiss_catcher()->process_event(orvex::popcap::SelectPressEvent(&input_)));
    EXPECT_FALSE(keypad->incorrect());
    EXPECT_EQ(keypad->typed(), "");

    // The code from the note: the success actions once, the digits gone.
    type(*keypad, code);
    press(*keypad->submit_button().button);
    ASSERT_TRUE(keypad->done());
    expect_message(*keypad, *keypad->done(), L"Computer unlocked.", 1);
    EXPECT_TRUE(keypad->digit_buttons().empty());
    frames(3);
    EXPECT_TRUE(marked("computer_unlocked"));
    EXPECT_EQ(unlocks_, 1);
}

// The close-up has a fader over the hall and a close button at its top right,
// each of which closes it; every key has a picture for each of its states.
TEST_F(DemoKeypad, TheCloseUpClosesByItsButtonOrItsFaderAndItsKeysKeepTheirPictures) {
    for (const bool by_button : {true, false}) {
        SCOPED_TRACE(by_button ? "the close button" : "the fader");
        click("computer");
        const auto& zoomed = scene().zoom_objects_manager().zoomed();
        ASSERT_EQ(zoomed.size(), 1u);
        const auto& open = *zoomed.begin()->second;
        ASSERT_TRUE(open.close_button && open.fader);
        EXPECT_TRUE(open.close_button->normal_image()) << "its picture";
        EXPECT_GT(open.close_button->position().x, open.window->dimensions().width / 2) << "at the right";
        const auto keypad = std::dynamic_pointer_cast<bv::EnterQuestPasswordControl>(open.window->content());
        ASSERT_TRUE(keypad);
        for (const auto& digit : keypad->digit_buttons())
            EXPECT_TRUE(digit.button->normal_image() && digit.button->active_image() && digit.button->selected_image() &&
                        digit.button->disabled_image());
        if (by_button) {
            press(*open.close_button);
        } else {
            input_.set_cursor_position({5, 5});
            open.fader->process_event(orvex::popcap::SelectPressEvent(&input_));
        }
        frames(3);
        EXPECT_TRUE(scene().zoom_objects_manager().zoomed().empty());
    }
}

} // namespace
