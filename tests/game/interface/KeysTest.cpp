// The game screen's keys: Esc for the menu, the developer keys under the
// design and cheat switches, and the save mailer.
#include "InterfaceTestSupport.h"

#include "orvex/brisvale/LuaState.h"
#include "orvex/brisvale/SaveMailer.h"

#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/Events.h>
#include <sexy/MemoryImage.h>
#include <win/shell.h>
#include <win/user.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

using namespace interface_test;

namespace {

// The developer actions seen, by name (with the flag of those that carry one).
class KeyActions {
public:
    // The callbacks capture this, so the object must stay where it was built; the fixture keeps it
    // behind a unique_ptr.
    explicit KeyActions(logic::ActionDispatcher& dispatcher) : registrations_(&dispatcher) {
        namespace ev = logic::events;
        for (const logic::ActionId* id :
             {&ev::want_game_menu, &ev::user_defined, &ev::draw_input_masks, &ev::load_game, &ev::reread_layer_positions,
              &ev::make_scene_objects_name_html, &ev::glue_scene_objects, &ev::make_psd_from_scene,
              &ev::restart_current_scene, &ev::save_game, &ev::cheat_start_next_scene})
            registrations_.register_action(*id, [this](const logic::BaseAction& a) { record(a); });
    }
    std::vector<std::string> seen;

private:
    void record(const logic::BaseAction& a) {
        std::string text = a.id.name();
        // The id decides which action type is behind the reference, so the static casts are made
        // only after comparing it. The suffix lets the tests compare name and flag as one string.
        if (a.id == logic::events::glue_scene_objects)
            text += static_cast<const bv::GlueSceneObjectsAction&>(a).alt ? " alt" : " -";
        if (a.id == logic::events::restart_current_scene)
            text += static_cast<const bv::RestartCurrentSceneAction&>(a).ask_conditions ? " ctrl" : " -";
        seen.push_back(text);
    }
    // Declared after seen and so destroyed before it: the list the callbacks write to outlives the
    // registrations.
    logic::PacketActionRegistrator registrations_;
};

class Keys : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        screen_ = attach_game();
        ASSERT_NE(screen_, nullptr);
        actions_ = std::make_unique<KeyActions>(dispatcher());
    }
    void TearDown() override {
        // The simulated key states are not part of the fixture, so a held Ctrl or Alt would
        // otherwise carry over into the next test.
        win::release_all_async_keys();
        // The recorder is registered with the game's dispatcher and has to go before the base
        // fixture takes the game down.
        actions_.reset();
        AppFixture::TearDown();
    }
    // The key press as the screen's root offers it; true when it was processed.
    bool press(int code, bool ctrl = false, bool alt = false, bool processed_elsewhere = false) {
        // The modifiers are not part of the key event; they are set as asynchronous key states.
        // Both are written on every press, so one left from an earlier press is released.
        win::set_async_key_state(0x11, ctrl);
        win::set_async_key_state(0x12, alt);
        popcap::Input input;
        popcap::KeyPressEvent event(&input, code);
        // Stands for some other control that has already taken the event. It is declared here so
        // that it lives until the event has been offered.
        popcap::Control other;
        if (processed_elsewhere) event.set_processing_control(&other);
        // A false result covers both cases, an event refused by the filter and one offered but not
        // processed.
        if (!screen_->key_control()->filter_event(event)) return false;
        return screen_->key_control()->process_event(event);
    }
    // Hands over the recorded names and leaves the list empty, so every check sees just what
    // happened since the previous one.
    std::vector<std::string> take() { return std::exchange(actions_->seen, {}); }

    // A plain pointer to the screen that attach_game returned; the fixture does not own it.
    bv::BrisvaleGameScreen* screen_ = nullptr;
    std::unique_ptr<KeyActions> actions_;
};

TEST_F(Keys, EachKeyActsUnderItsSwitchesOnly) {
    using V = std::vector<std::string>;
    // The four lists are the expected actions with no switch, design alone, cheat alone and both
    // together.
    struct Case {
        int code;
        bool ctrl, alt;
        V plain, design, cheat, both;
    };
    const V none;
    // Code 27 acts in all modes, 85 needs design, 77 needs both switches, 65 does nothing, and the
    // rest need cheat whatever design is. Code 80 has three rows because its modifiers choose the
    // action: Ctrl with Alt, Ctrl alone, or neither.
    const std::vector<Case> cases = {
        {27, false, false, V{"want_game_menu"}, V{"want_game_menu"}, V{"want_game_menu"}, V{"want_game_menu"}},
        {85, false, false, none, V{"user_defined"}, none, V{"user_defined"}},
        {77, false, false, none, none, none, V{"reread_layer_positions"}},
        {80, true, true, none, none, V{"glue_scene_objects alt"}, V{"glue_scene_objects alt"}},
        {80, true, false, none, none, V{"glue_scene_objects -"}, V{"glue_scene_objects -"}},
        {80, false, false, none, none, V{"make_psd_from_scene"}, V{"make_psd_from_scene"}},
        {82, true, false, none, none, V{"restart_current_scene ctrl"}, V{"restart_current_scene ctrl"}},
        {82, false, false, none, none, V{"restart_current_scene -"}, V{"restart_current_scene -"}},
        {83, false, false, none, none, V{"save_game"}, V{"save_game"}},
        {73, false, false, none, none, V{"draw_input_masks"}, V{"draw_input_masks"}},
        {76, false, false, none, none, V{"load_game"}, V{"load_game"}},
        {78, false, false, none, none, V{"make_scene_objects_name_html"}, V{"make_scene_objects_name_html"}},
        {122, false, false, none, none, V{"cheat_start_next_scene"}, V{"cheat_start_next_scene"}},
        {65, false, false, none, none, none, none},
    };
    for (const Case& c : cases) {
        // The mode is a pair of bits, 1 for design and 2 for cheat, so mode 3 turns both on. Both
        // switches are written in every round, and nothing remains from the previous one.
        for (const int mode : {0, 1, 2, 3}) {
            SCOPED_TRACE(std::to_string(c.code) + " mode " + std::to_string(mode));
            set_config(cv::debug_design_mode, mode & 1);
            set_config(cv::debug_cheat_enabled, mode & 2);
            // The screen sends its action but still reports the key as not processed, so the
            // return value says nothing about whether the key had an effect; the recorded actions
            // do.
            EXPECT_FALSE(press(c.code, c.ctrl, c.alt)) << "keys are never processed";
            const V& expected = mode == 0 ? c.plain : mode == 1 ? c.design : mode == 2 ? c.cheat : c.both;
            EXPECT_EQ(take(), expected);
        }
    }
}

TEST_F(Keys, KeysProcessedElsewhereOrWhileASceneLoadsAreDropped) {
    set_config(cv::debug_cheat_enabled, true);
    // Code 27 needs no switch and 83 has its cheat switch on, so both would act if the event were
    // not already taken by another control.
    press(27, false, false, true);
    press(83, false, false, true);
    EXPECT_TRUE(take().empty());
    // With the manager closed the attached scene cannot finish loading, which holds the screen in
    // the loading state for the press below.
    close_manager();
    auto scene = boost::make_shared<logic::BaseScene>("cellar");
    scene->add_object(boost::make_shared<StepResources>(3));
    dispatcher().dispatch(bv::SceneAction(logic::events::attach_scene, scene));
    ASSERT_TRUE(screen_->is_loading());
    press(27);
    EXPECT_TRUE(take().empty());
    // Opening the manager and running one calculation lets the load complete. The same key then
    // acts, which shows that the loading state had blocked it.
    open_manager();
    system().calculate();
    press(27);
    EXPECT_EQ(take(), std::vector<std::string>{"want_game_menu"});
}

TEST_F(Keys, FWritesTheProfileReportOnlyUnderTheCheatSwitch) {
    const fs::path report = fs::current_path() / "profile.log";
    // Design mode is on for the first press, so the absent report shows that this switch alone is
    // not enough.
    set_config(cv::debug_design_mode, true);
    press(70);
    EXPECT_FALSE(fs::exists(report));
    set_config(cv::debug_cheat_enabled, true);
    press(70);
    EXPECT_TRUE(fs::exists(report));
}

TEST_F(Keys, GCollectsTheScriptsGarbageOnlyUnderTheCheatSwitch) {
    lua_State* lua = bv::lua_state();
    // The automatic collector is stopped, so the 20000 tables made by the script stay in memory
    // until someone asks for a collection.
    lua_gc(lua, LUA_GCSTOP, 0);
    ASSERT_EQ(luaL_dostring(lua, "for i = 1, 20000 do local t = {i} end"), 0);
    // The count is in kilobytes. With the collector stopped, an ignored key must leave it exactly
    // equal, while a full collection is expected to bring it below half.
    const int with_garbage = lua_gc(lua, LUA_GCCOUNT, 0);
    press(71);
    EXPECT_EQ(lua_gc(lua, LUA_GCCOUNT, 0), with_garbage);
    set_config(cv::debug_cheat_enabled, true);
    press(71);
    EXPECT_LT(lua_gc(lua, LUA_GCCOUNT, 0), with_garbage / 2);
    // Closes the state whose automatic collector this test stopped, so that setting does not stay
    // behind.
    bv::close_lua_state();
}

TEST_F(Keys, F1MailsTheSaveOnlyInAWindowUnderTheMailerSwitchWithoutDesignOrCheatMode) {
    // Points the user folder into the test's working folder, so the outbox is created there and
    // not in the real user's profile.
    win::set_per_user_folder((work_ / "user").string());
    const fs::path outbox = work_ / "user" / "outbox";
    set_config(cv::debug_saved_game_mailer, true);
    set_config(cv::debug_cheat_enabled, true);
    app_.mIsWindowed = false;
    press(112);
    EXPECT_FALSE(fs::exists(outbox)) << "full screen";
    app_.mIsWindowed = true;
    set_config(cv::debug_saved_game_mailer, false);
    press(112);
    EXPECT_FALSE(fs::exists(outbox)) << "without the mailer";
    // A tester's build: neither design nor cheat mode.
    set_config(cv::debug_cheat_enabled, false);
    // This test never sets design mode, so its being off is checked before the press that is
    // expected to mail.
    ASSERT_FALSE(orvex::popcap::debug_design_mode());
    set_config(cv::debug_saved_game_mailer, true);
    press(112);
    // Fatal, because the directory iterator below throws when the folder does not exist.
    ASSERT_TRUE(fs::exists(outbox));
    int mails = 0;
    for (const auto& mail : fs::directory_iterator(outbox)) {
        ++mails;
        int saves = 0;
        // Counts the files whose name starts with "dbg_game-" and ends in .sav: rfind with
        // position 0 matches at the start only, and the true or false result is added as 1 or 0.
        for (const auto& file : fs::directory_iterator(mail.path()))
            saves += file.path().filename().string().rfind("dbg_game-", 0) == 0 && file.path().extension() == ".sav";
        EXPECT_EQ(saves, 1) << mail.path();
    }
    // One press, one mail: the presses before it must not have left any in the outbox.
    EXPECT_EQ(mails, 1);
}

} // namespace
