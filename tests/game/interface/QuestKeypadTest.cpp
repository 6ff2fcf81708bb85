// The quest keypad: typing with its buttons, backspace, wrong codes with
// their dismissable picture, and the right code.
#include "InterfaceTestSupport.h"
#include "../SkinTexts.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/ZoomContentControls.h"

#include <orvex/popcap/Events.h>
#include <orvex/popcap/TextSpot.h>

using namespace interface_test;

namespace {

// Every keypad in these tests is built on this property path, and the title test hangs the title's
// own text_key property below it.
const char* const keypad_path = "root/scenes/hall/objects/zoom/computer/enter_password";

// Each test builds its own keypad over the scene resources of one attached game. A correct code is
// seen only through the success callback, which adds to successes_. That callback captures the
// fixture, so a keypad must not outlive its test.
class Keypad : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The pictures are written before any keypad exists because the buttons take their size
        // from them. The two sizes differ, so the size checks can tell submit from digit 7.
        write_picture("buttons/submit_normal", 40, 30);
        write_picture("buttons/number_button_7_normal", 20, 25);
        ASSERT_NE(attach_game(), nullptr);
        resources_ = bv::get_current_scene_resources(*game_);
        ASSERT_NE(resources_, nullptr);
    }
    std::unique_ptr<bv::EnterQuestPasswordControl> make(const std::string& code) {
        auto keypad = std::make_unique<bv::EnterQuestPasswordControl>(keypad_path, code, resources_);
        keypad->set_on_success([this] { ++successes_; });
        return keypad;
    }
    static void type(bv::EnterQuestPasswordControl& keypad, const std::string& digits) {
        // This goes straight to append_digit, past the buttons, so it also works once the digit
        // buttons are gone. The subtraction needs characters from '0' to '9'.
        for (char c : digits) keypad.append_digit(c - '0');
    }
    static bool press(popcap::Control& control, math::Point2<int> at) {
        // The event only points at this local input, so both must stay alive until process_event
        // returns.
        popcap::Input input;
        input.set_cursor_position(at);
        return control.process_event(popcap::SelectPressEvent(&input));
    }
    boost::shared_ptr<bv::SceneResourcesObject> resources_;
    int successes_ = 0;
};

TEST_F(Keypad, ButtonsTypeUpToTenDigitsAndBackspaceErases) {
    auto keypad = make("12345");
    ASSERT_EQ(keypad->digit_buttons().size(), 10u);
    ASSERT_TRUE(keypad->submit_button().button);
    ASSERT_TRUE(keypad->backspace_button().button);
    // Each button takes its normal picture's size.
    EXPECT_EQ(keypad->submit_button().button->dimensions(), (math::Dimensions2<int>{40, 30}));
    EXPECT_EQ(keypad->digit_buttons()[7].button->dimensions(), (math::Dimensions2<int>{20, 25}));
    // Backspace on an empty field must leave it empty.
    keypad->backspace_button().button->on_click();
    EXPECT_EQ(keypad->typed(), "");
    keypad->digit_buttons()[7].button->on_click();
    keypad->digit_buttons()[0].button->on_click();
    EXPECT_EQ(keypad->typed(), "70");
    keypad->backspace_button().button->on_click();
    EXPECT_EQ(keypad->typed(), "7");
    // The field already holds "7", so only nine of these eleven digits fit: 7 and then 123456789.
    // The final 0 and 1 are dropped.
    type(*keypad, "12345678901");
    EXPECT_EQ(keypad->typed(), "7123456789");
    EXPECT_EQ(keypad->field().text(), L"7123456789");
}

TEST_F(Keypad, AWrongCodeShowsAPictureThatAClickDismisses) {
    // The codes are wrong in different ways: the right code plus a digit, only its beginning,
    // nothing at all, and the same digits in another order. Only a full match may pass.
    for (const std::string digits : {"123456", "1234", "", "54321"}) {
        SCOPED_TRACE(digits);
        auto keypad = make("12345");
        type(*keypad, digits);
        keypad->submit_button().button->on_click();
        EXPECT_EQ(successes_, 0);
        ASSERT_TRUE(keypad->incorrect());
        ASSERT_TRUE(keypad->dismiss_catcher());
        EXPECT_EQ(keypad->incorrect()->parent(), keypad.get());
        EXPECT_EQ(keypad->dismiss_catcher()->dimensions(), keypad->incorrect()->dimensions());
        EXPECT_EQ(keypad->typed(), digits) << "the field keeps the digits until dismissed";
        keypad->dismiss_incorrect();
        EXPECT_FALSE(keypad->incorrect());
        EXPECT_FALSE(keypad->dismiss_catcher());
        EXPECT_EQ(keypad->typed(), "");
    }
}

TEST_F(Keypad, AnEmptyFieldIsWrongEvenForAnEmptyCode) {
    // Field and code are both empty here, so comparing the two texts alone would wrongly accept
    // it.
    auto keypad = make("");
    keypad->submit();
    EXPECT_EQ(successes_, 0);
    EXPECT_TRUE(keypad->incorrect());
}

TEST_F(Keypad, APressInsideTheCatcherDismissesASecondWrongSubmitReplacesBoth) {
    auto keypad = make("12345");
    type(*keypad, "9");
    keypad->submit();
    // Copies of the first pair are kept so that the second submit can be compared with them and
    // their parents checked after they are replaced.
    const auto first_picture = keypad->incorrect();
    const auto first_catcher = keypad->dismiss_catcher();
    keypad->submit();
    EXPECT_NE(keypad->incorrect(), first_picture);
    EXPECT_NE(keypad->dismiss_catcher(), first_catcher);
    EXPECT_EQ(first_picture->parent(), nullptr);
    EXPECT_EQ(first_catcher->parent(), nullptr);
    // The catcher covers the picture from the keypad's origin.
    keypad->resize({300, 200});
    keypad->dismiss_catcher()->resize({100, 80});
    // The keypad lets go of its catcher on dismissal, so this copy is needed for the parent check
    // at the end.
    const auto catcher = keypad->dismiss_catcher();
    // x 150 is inside the 300 wide keypad but outside the 100 wide catcher, so the catcher's own
    // size decides.
    EXPECT_FALSE(press(*catcher, {150, 10}));
    EXPECT_TRUE(keypad->incorrect());
    EXPECT_TRUE(press(*catcher, {50, 10}));
    EXPECT_FALSE(keypad->incorrect());
    EXPECT_EQ(keypad->typed(), "");
    EXPECT_EQ(catcher->parent(), nullptr);
}

TEST_F(Keypad, TheRightCodeShowsDoneOnceAndLeavesOnlyBackspace) {
    auto keypad = make("12345");
    type(*keypad, "12345");
    keypad->submit_button().button->on_click();
    EXPECT_EQ(successes_, 1);
    ASSERT_TRUE(keypad->done());
    EXPECT_EQ(keypad->done()->parent(), keypad.get());
    EXPECT_TRUE(keypad->digit_buttons().empty());
    EXPECT_FALSE(keypad->submit_button().button);
    EXPECT_EQ(keypad->typed(), "12345");
    keypad->backspace_button().button->on_click();
    EXPECT_EQ(keypad->typed(), "1234");
    // The submit button is gone by now, so submit is called directly. Once the code was accepted,
    // another submit must neither count again nor show the wrong-code picture.
    type(*keypad, "5");
    keypad->submit();
    EXPECT_EQ(successes_, 1);
    EXPECT_FALSE(keypad->incorrect());
}

TEST_F(Keypad, TheTitleShowsTheLanguageTextOfItsKey) {
    auto skin = game_test_folders::open_text_skin("<keypad title=\"Type the code\"/>");
    set_level_property("hall", std::string(keypad_path) + "/title", "text_key", "root/keypad/@title");
    auto keypad = make("1");
    EXPECT_EQ(keypad->title().text(), L"Type the code");
    EXPECT_EQ(keypad->field().h_align(), 1);
    EXPECT_EQ(keypad->title().rect_alignment_ver(), 1);
    // The keypad is destroyed before the text skin that its title came from is closed.
    keypad.reset();
    game_test_folders::close_text_skin();
}

} // namespace
