// The new-player and new-or-continue screens: the name offered and its
// rules, the profile an accepted name makes, and the answers.
#include "MenusTestSupport.h"

#include "orvex/brisvale/NewOrContinueGameScreen.h"
#include "orvex/brisvale/NewPlayerScreen.h"

#include <orvex/popcap/EditBox.h>
#include <orvex/popcap_game/gui/ButtonWithSpots.h>
#include <orvex/popcap_game/gui/StringPushButtonProp.h>

#include <m/error_report.h>

#include <sexy/WidgetManager.h>

using namespace menus_test;
using bv::NewOrContinueGameScreen;
using bv::NewPlayerScreen;

namespace {

// Drives both screens through real frames against the profile store and session. A test sets
// login, builds a screen, changes the text or calls an answer method, runs frame(), and then looks
// at the profiles, the session user and the screen stack. The order matters: the name box is
// filled in the constructor, so login has to be set before that, and the Ok button follows the
// text only when a frame runs. Tests keep their own shared pointer to a screen, so it can still be
// asked after it has left the stack.
class NewPlayer : public MenuFixture {
protected:
    // The screen pushed as a popup over an empty stack and run one frame.
    std::shared_ptr<NewPlayerScreen> open(bool cancellable) {
        auto screen = std::make_shared<NewPlayerScreen>(&system(), cancellable);
        screens->push_popup(screen);
        frame();
        return screen;
    }
    // Replaces the whole text and then runs a frame, because the Ok button is brought up to date
    // once a frame; checked straight after set_text it would still answer for the previous text.
    void type(NewPlayerScreen& screen, const std::wstring& text) {
        screen.edit_box().set_text(text);
        frame();
    }
};

TEST_F(NewPlayer, TheLoginNameIsCutToMaxCharsWithTheCaretAfterIt) {
    struct Row {
        std::wstring login;
        std::wstring shown;
    };
    // Where wchar_t has 32 bits the face is one element of the string, though it takes two UTF-16
    // units. Eleven letters and the face therefore make exactly 12, and only the z behind them is
    // cut.
    const std::wstring face(1, static_cast<wchar_t>(0x1F600));
    for (const Row& row : std::vector<Row>{{L"abcdefghijklm", L"abcdefghijkl"},
                                           {L"abcdefghijk" + face + L"z", L"abcdefghijk" + face},
                                           {L"ann", L"ann"},
                                           {L"", L""}}) {
        // The login must be in place before the constructor runs. The screen is neither pushed nor
        // run for a frame, so the checks see what construction alone did.
        login = row.login;
        NewPlayerScreen screen(&system(), true);
        EXPECT_EQ(screen.edit_box().text(), row.shown);
        EXPECT_EQ(screen.edit_box().mCursorPos, static_cast<int>(row.shown.size()));
        EXPECT_FALSE(screen.edit_box().HasSelection());
        EXPECT_EQ(screen.edit_box().mMaxChars, 12);
    }
    // The test writes neither property itself; both can be read from the tree once a screen has
    // been built.
    EXPECT_EQ(get_property("root/gui/new_player/edit", "max_chars"), "12");
    EXPECT_EQ(get_property("root/gui/new_player/edit", "dimensions"), "50; 50");
}

TEST_F(NewPlayer, OkFollowsTheTextAndTheProfilesOnceAFrame) {
    // The system is made ahead of open() so that Ann's profile exists before the screen's first
    // frame.
    system();
    make_profiles({L"Ann"});
    login = L"Ann";
    auto screen = open(true);
    EXPECT_FALSE(screen->ok_button().is_enabled()) << "the prefill is taken";
    // Calling accept() directly goes round the disabled button, so the count of one shows that
    // accept() checks the name itself.
    screen->accept();
    EXPECT_EQ(users().names().size(), 1u);
    type(*screen, L"");
    EXPECT_FALSE(screen->ok_button().is_enabled());
    type(*screen, L"ann");
    EXPECT_TRUE(screen->ok_button().is_enabled()) << "names differing in case are different profiles";
    // A single space is a name like any other: it is not trimmed to an empty one, and it is stored
    // as typed.
    type(*screen, L" ");
    EXPECT_TRUE(screen->ok_button().is_enabled());
    screen->accept();
    EXPECT_TRUE(users().exists(L" "));
    ASSERT_TRUE(session().user());
    EXPECT_EQ(session().user()->name(), L" ");
    EXPECT_EQ(users().last_logged_user(), L" ");
    EXPECT_TRUE(fs::exists(users().user_file_path(session().user()->folder())));
    frame();
    EXPECT_TRUE(screens->is_empty());
}

// No frame runs between the three answers, so the screen has had no chance to close. The second
// accept() and the Enter key must find the first answer and do nothing; names and records are both
// counted, so a second record under the same name would show too.
TEST_F(NewPlayer, TwoAcceptsInOneFrameMakeOneProfile) {
    login = L"Bea";
    auto screen = open(true);
    EXPECT_EQ(app.mWidgetManager->GetFocusWidget(), &screen->edit_box()) << "the name box takes the keys";
    ASSERT_TRUE(screen->ok_button().is_enabled());
    screen->accept();
    screen->accept();
    screen->on_enter();
    EXPECT_EQ(users().names().size(), 1u);
    EXPECT_EQ(users().records().size(), 1u);
}

TEST_F(NewPlayer, OnlyACancellableScreenLeavesWithoutAName) {
    for (bool cancellable : {false, true}) {
        auto screen = open(cancellable);
        EXPECT_EQ(screen->cancel_button().is_enabled(), cancellable);
        screen->on_escape();
        frame();
        EXPECT_EQ(screens->is_empty(), cancellable);
        // In the cancellable round the escape has already closed the screen, and this click
        // reaches one that is off the stack and lives only through the local pointer.
        screen->cancel_button().on_click();
        frame();
        EXPECT_TRUE(screens->is_empty() || !cancellable);
        // The round that cannot be cancelled leaves its screen on the stack; clearing it gives the
        // next round an empty one.
        screens->clear();
    }
    EXPECT_TRUE(users().names().empty());
}

TEST_F(NewPlayer, AProfileThatCannotBeSavedIsTakenBackAndTheScreenStays) {
    system();
    // The profiles folder becomes a file: nothing below it can be written.
    const std::string folder = orvex::popcap_game::profiles_folder();
    fs::remove_all(folder);
    write_file(folder, "not a folder");
    std::vector<std::string> boxes;
    // The function is installed for the whole process and holds a reference to boxes, so the
    // previous one is put back before boxes goes out of scope.
    orvex::MessageBoxFunction previous =
        orvex::set_message_box_function([&boxes](const std::string& caption, const std::string&, int) {
            boxes.push_back(caption);
            return 1;
        });
    login = L"Cid";
    auto screen = open(false);
    ASSERT_TRUE(screen->ok_button().is_enabled());
    // The name itself is acceptable, so the failure comes at saving. One box is expected, the new
    // profile is gone again, nobody is logged in and the screen waits for another try.
    screen->accept();
    frame();
    orvex::set_message_box_function(previous);
    EXPECT_EQ(boxes, std::vector<std::string>{"Error"});
    EXPECT_FALSE(users().exists(L"Cid"));
    EXPECT_FALSE(session().user());
    EXPECT_TRUE(on_top(screen));
    // Frees the path so that a folder can be made there again.
    fs::remove(folder);
}

class NewOrContinue : public MenuFixture {};

TEST_F(NewOrContinue, EachButtonAndEscapeAnswerOnceAndClose) {
    using Result = NewOrContinueGameScreen::Result;
    using Press = std::function<void(NewOrContinueGameScreen&)>;
    const std::vector<std::pair<Press, Result>> rows{
        {[](NewOrContinueGameScreen& s) { s.new_button()->on_click(); }, NewOrContinueGameScreen::new_game},
        {[](NewOrContinueGameScreen& s) { s.continue_button()->on_click(); }, NewOrContinueGameScreen::continue_game},
        {[](NewOrContinueGameScreen& s) { s.cancel_button()->on_click(); }, NewOrContinueGameScreen::cancel},
        {[](NewOrContinueGameScreen& s) { s.on_escape(); }, NewOrContinueGameScreen::cancel},
    };
    for (const auto& [press, expected] : rows) {
        auto screen = std::make_shared<NewOrContinueGameScreen>(&system());
        screens->push_popup(screen);
        frame();
        EXPECT_EQ(screen->result(), NewOrContinueGameScreen::none);
        press(*screen);
        screen->new_button()->on_click(); // a second answer does not count
        // In the two cancel rows a second answer that counted would turn cancel into new_game.
        EXPECT_EQ(screen->result(), expected);
        frame();
        EXPECT_TRUE(screens->is_empty());
    }
}

TEST_F(NewOrContinue, ThePictureGivesItsSizeAndAPopByTheOpenerAnswersNone) {
    write_png("data/gui/continue_back.png", 300, 200);
    system("<gui><new_or_continue_game background=\"continue_back\"/></gui>");
    auto screen = std::make_shared<NewOrContinueGameScreen>(&system());
    EXPECT_EQ(screen->dimensions(), (orvex::math::Dimensions2<int>(300, 200)));
    EXPECT_EQ(get_property("root/gui/new_or_continue_game", "dimensions"), "300; 200");
    screens->push_popup(screen);
    frame();
    // Popping is not an answer, so an opener that reads none knows that no button was chosen.
    screens->pop_top();
    frame();
    EXPECT_EQ(screen->result(), NewOrContinueGameScreen::none);

    // With no picture to measure, the size has to come from the dimensions property, which still
    // holds the 300; 200 of the first screen.
    set_property("root/gui/new_or_continue_game", "background", "missing");
    NewOrContinueGameScreen plain(&system());
    EXPECT_EQ(plain.dimensions(), (orvex::math::Dimensions2<int>(300, 200)));
}

} // namespace
