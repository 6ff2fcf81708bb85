// The game info object: its two buttons on the interface control, the key
// the scenario sets, the dialogs their clicks run, and its record.
#include "InterfaceTestSupport.h"

#include "orvex/brisvale/InfoGameObject.h"

#include <orvex/popcap_game/gui/ButtonWithSpots.h>

#include <sstream>

using namespace interface_test;

namespace {

// Tests the info object inside an attached game by sending it custom records and reading back its
// key, its buttons and its saved bytes. SetUp attaches the game and picks the info object out of
// it, and the recorder then logs what the session's dispatcher runs. run() sends a record in
// through that dispatcher, while dialogs() and watch_dialog_keys() read the resulting dialogs out,
// the first by type and the second by text key.
class Info : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        screen_ = attach_game();
        ASSERT_NE(screen_, nullptr);
        info_ = bv::find_game_object<bv::InfoGameObject>(*game_);
        ASSERT_NE(info_, nullptr);
        recorder_ = std::make_unique<Recorder>(dispatcher());
    }
    void TearDown() override {
        // Released before the base teardown, which detaches the game and takes down the screen
        // system whose session lent the dispatcher.
        recorder_.reset();
        AppFixture::TearDown();
    }
    void run(const orvex::popcap_game::NamedProperties& record) { dispatch_custom(session(), record); }
    std::vector<std::string> dialogs() const {
        std::vector<std::string> out;
        for (const auto& c : recorder_->custom())
            if (c.rfind("show_game_info_dialog", 0) == 0) out.push_back(c);
        return out;
    }
    // The text keys of the info dialogs run from now on.
    std::unique_ptr<logic::PacketActionRegistrator> watch_dialog_keys(std::vector<std::string>& keys) {
        auto watch = std::make_unique<logic::PacketActionRegistrator>(&dispatcher());
        // The handler writes through a reference, so the vector has to outlive the registrator;
        // the test declares keys before watch and so destroys it after.
        watch->register_action(logic::events::custom_action, [&keys](const logic::BaseAction& a) {
            const auto& record = static_cast<const logic::CustomActionEvent&>(a).properties;
            std::string key = "-";
            if (record.name() == "show_game_info_dialog" && record.get_param("text_key", key)) keys.push_back(key);
        });
        return watch;
    }

    bv::BrisvaleGameScreen* screen_ = nullptr;
    boost::shared_ptr<bv::InfoGameObject> info_;
    std::unique_ptr<Recorder> recorder_;
};

TEST_F(Info, ExactlyOneButtonShowsOnTheInterfaceControlAndFollowsTheKey) {
    for (const auto& button : {info_->info_button(), info_->disabled_button()}) {
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->parent(), &screen_->interface_control());
        std::int32_t priority = 0;
        ASSERT_TRUE(screen_->priority_of(&screen_->interface_control(), button.get(), priority));
        EXPECT_EQ(priority, 1);
        EXPECT_EQ(button->property_holder()->properties_name(), "root/gui/interface/info");
    }
    EXPECT_FALSE(info_->info_button()->is_visible());
    EXPECT_TRUE(info_->disabled_button()->is_visible());

    run(action("set_game_info", {{"text_key", "root/game_info/@hall"}}));
    EXPECT_EQ(info_->text_key(), "root/game_info/@hall");
    EXPECT_TRUE(info_->info_button()->is_visible());
    EXPECT_FALSE(info_->disabled_button()->is_visible());
    // Same parameter under another record name: the key must stay at @hall.
    run(action("set_other_info", {{"text_key", "root/game_info/@garden"}}));
    EXPECT_EQ(info_->text_key(), "root/game_info/@hall");
    // A set_game_info without a text_key empties the key and so brings the disabled button back.
    run(action("set_game_info"));
    EXPECT_EQ(info_->text_key(), "");
    EXPECT_TRUE(info_->disabled_button()->is_visible());
    EXPECT_FALSE(info_->info_button()->is_visible());
}

TEST_F(Info, EachClickRunsItsDialogOnlyWhileItsButtonIsTheShownOne) {
    std::vector<std::string> keys;
    const auto watch = watch_dialog_keys(keys);
    info_->on_info_click();
    EXPECT_TRUE(dialogs().empty());
    info_->on_disabled_click();
    run(action("set_game_info", {{"text_key", "root/game_info/@hall"}}));
    // With a key set the disabled button is hidden, so this click adds nothing and the total stays
    // at two.
    info_->on_disabled_click();
    info_->on_info_click();
    // The disabled text, then the hall's (the recorder keeps the type and the "name" parameter).
    EXPECT_EQ(dialogs().size(), 2u);
    EXPECT_EQ(keys, (std::vector<std::string>{"root/game_info/@disabled", "root/game_info/@hall"}));
}

TEST_F(Info, ItsRecordIsTheVersionAndTheKeyAndALoadedKeyShowsTheInfoButton) {
    run(action("set_game_info", {{"text_key", "key"}}));
    // Four zero bytes, the key's length 3 in four bytes with the low byte first, then the three
    // letters: 4 + 4 + 3 = 11. The explicit 11 is needed because a plain literal would end at its
    // first zero.
    EXPECT_EQ(saved_bytes(*info_), std::string("\0\0\0\0\3\0\0\0key", 11));
    std::stringbuf buf(saved_bytes(*info_), std::ios_base::in | std::ios_base::binary);
    orvex::io::IStream is(&buf);
    auto loaded = boost::make_shared<bv::InfoGameObject>();
    loaded->read(is);
    EXPECT_FALSE(is.fail());
    EXPECT_EQ(loaded->text_key(), "key");
    // The key was read before the object joined a game; adding it now has to show the button that
    // fits the key.
    game_->remove_object(info_.get());
    game_->add_object(loaded);
    ASSERT_NE(loaded->info_button(), nullptr);
    EXPECT_TRUE(loaded->info_button()->is_visible());
    EXPECT_FALSE(loaded->disabled_button()->is_visible());
}

} // namespace
