// The adventure framework's application and screen system: the game screen
// pushed and popped with the game, the session's updates and the pause
// level, cursors by name, F8 and the destruction order.
#include "GuiTestSupport.h"

#include "../../kit/DeveloperLibraryHook.h"
#include "../../properties/luadebug/LuaDebugScript.h"

#include <orvex/lua_debug_wnd/DebugLuaWndCallback.h>
#include <orvex/popcap/a3d/Animation.h>
#include <orvex/popcap/utils.h>

#include <d3d/framework/CursorImageDrawer.h>
#include <sexy/SexyAppBase.h>
#include <win/loader.h>

using namespace gui_test;
using orvex::popcap_game::gui::BaseGameScreen;
using orvex::popcap_game::gui::GameScreenSystem;

namespace {

// A game screen that subscribes to "attach_game" while it is attached and
// records whether the dispatch that attached it reached it.
class SubscribingScreen : public BaseGameScreen {
public:
    using BaseGameScreen::BaseGameScreen;
    // The base class attaches first, then the screen registers with the dispatcher of the system's
    // session. This runs while "attach_game" is being dispatched, so the handler is added to an
    // action that is already under way.
    void attach_game(GameScreenSystem* system) override {
        BaseGameScreen::attach_game(system);
        own = std::make_unique<logic::PacketActionRegistrator>(&system->session()->action_dispatcher());
        own->register_action(logic::events::attach_game, [this](const logic::BaseAction&) { ++reached; });
    }
    // Undoes attach_game in reverse order: the subscription goes before the base class lets go of
    // the game.
    void detach_game() override {
        own.reset();
        BaseGameScreen::detach_game();
    }
    // Owns the subscription, whose handler captures this screen. It is set from attach_game to
    // detach_game.
    std::unique_ptr<logic::PacketActionRegistrator> own;
    int reached = 0;
};

class Screens : public AppFixture {
protected:
    // The screen system makes subscribing screens and counts drawer requests.
    class System : public GameScreenSystem {
    public:
        using GameScreenSystem::GameScreenSystem;
        // The hook by which the system gets its screen; game_screen() below relies on the type
        // made here.
        std::shared_ptr<BaseGameScreen> create_game_screen() override {
            return std::make_shared<SubscribingScreen>(this);
        }
        // Notes the name and passes the request on, so the real lookup still decides which cursor
        // is shown.
        std::shared_ptr<Sexy::BaseCursorDrawer> custom_cursor_drawer(const std::string& name) override {
            asked.push_back(name);
            return GameScreenSystem::custom_cursor_drawer(name);
        }
        std::vector<std::string> asked;
    };

    // Makes the system at the first call and returns the same one later. A test must call it
    // before anything else fills `screens`, because the cast takes a system that is already there
    // to be of this class.
    System& own_system() {
        if (!screens) {
            auto* made = new System(&app);
            made->initialise();
            screens.reset(made);
            auto resources = boost::make_shared<orvex::popcap_game::GameResources>("data", "data_en", "fonts", "gui",
                                                                                  "sounds");
            // The folders are scanned here, so tests that need a cursor file write it before their
            // first call of own_system().
            resources->scan_folders();
            screens->session()->set_resources(resources);
        }
        return static_cast<System&>(*screens);
    }
    // The cast holds only for a system made by own_system(). With no game screen the result is
    // null.
    SubscribingScreen* game_screen() { return static_cast<SubscribingScreen*>(system().game_screen().get()); }
};

TEST_F(Screens, TheApplicationMakesAGameScreenSystemWithItsSession) {
    GameScreenSystem& s = system();
    EXPECT_EQ(s.app(), &app);
    ASSERT_TRUE(s.session());
    EXPECT_FALSE(s.game_attached());
    EXPECT_FALSE(s.game_screen());
    EXPECT_FLOAT_EQ(s.frame_seconds(), 0.01f); // the logic step of 10 ms
    // A count of exactly 1 shows both that the system subscribed and that it did not subscribe
    // twice.
    for (const char* name :
         {"attach_game", "detach_game", "pause", "resume", "set_cursor", "survey_screen_pushing"})
        EXPECT_EQ(dispatcher().handler_count(logic::ActionId(name)), 1u) << name;
    EXPECT_TRUE(app.has_no_screens()); // the application holds no screen system before its start
}

TEST_F(Screens, AttachingAGamePushesAScreenThatIsReachedByTheSameDispatch) {
    own_system();
    auto game = attach(1);
    ASSERT_TRUE(system().game_attached());
    ASSERT_NE(game_screen(), nullptr);
    EXPECT_EQ(game_screen()->reached, 1); // subscribed inside "attach_game" and reached by it
    EXPECT_TRUE(game_screen()->is_game_attached());
    EXPECT_TRUE(system().is_empty()); // the push waits for the calculation
    system().calculate();
    EXPECT_EQ(system().top(), system().game_screen());
    // The screen's four subscriptions.
    for (const char* name : {"add_renderable", "attach_control", "attach_input_handler", "detach_input_handler"})
        EXPECT_EQ(dispatcher().handler_count(logic::ActionId(name)), 1u) << name;
}

TEST_F(Screens, OnlyTheFlagsLowByteAsksForThePush) {
    own_system();
    // 0x100 is not zero, but its low byte is. The game is attached and a screen is made, yet the
    // screen is neither attached to the game nor queued for the stack.
    attach(0x100);
    EXPECT_TRUE(system().game_attached());
    EXPECT_TRUE(system().screen_not_pushed());
    ASSERT_TRUE(system().game_screen());
    EXPECT_FALSE(game_screen()->is_game_attached());
    system().calculate();
    EXPECT_TRUE(system().is_empty());
    // Its detach pops nothing.
    session().detach_game();
    EXPECT_FALSE(system().screen_not_pushed());
    EXPECT_FALSE(system().game_attached());
    // No pop may be queued for a screen that was never pushed, as it would hit whatever else is on
    // the stack.
    EXPECT_TRUE(system().no_commands_pending());
}

TEST_F(Screens, ADetachedScreenIsPoppedAndLivesUntilTheNextUpdate) {
    own_system();
    attach(1);
    system().calculate();
    // A weak pointer, so that the test does not itself keep the screen alive.
    std::weak_ptr<BaseGameScreen> screen = system().game_screen();
    session().detach_game();
    EXPECT_FALSE(system().game_attached());
    EXPECT_FALSE(screen.lock()->is_game_attached());
    // The subscriptions end with the detach itself, although the screen object is still there
    // until the next calculation.
    EXPECT_EQ(dispatcher().handler_count(logic::events::add_renderable), 0u);
    EXPECT_FALSE(screen.expired()); // still on the stack and held
    system().calculate();           // the pop, then the update releases it
    EXPECT_TRUE(system().is_empty());
    EXPECT_TRUE(screen.expired());
}

TEST_F(Screens, ASecondAttachReplacesTheGameScreen) {
    own_system();
    attach(1);
    std::weak_ptr<BaseGameScreen> first = system().game_screen();
    attach(1); // detaches the first game, then attaches the second
    // Both attaches come before any calculation, so the first screen has not reached the stack
    // when it is replaced. One calculation leaves the second on top and the first released.
    system().calculate();
    ASSERT_TRUE(system().game_screen());
    EXPECT_NE(system().game_screen(), first.lock());
    EXPECT_EQ(system().top(), system().game_screen());
    EXPECT_TRUE(first.expired());
}

TEST_F(Screens, TwoPausesNeedTwoResumesBeforeTheSessionUpdatesAgain) {
    own_system();
    auto game = attach(1);
    system().calculate();
    // One calculation gives the running game one update of one logic step, 0.01 s.
    EXPECT_EQ(game->updates, 1);
    EXPECT_FLOAT_EQ(game->total, 0.01f);
    // The pauses are counted: two pauses and one resume leave one outstanding, so the next
    // calculation does not update the game. The second resume brings the count to zero.
    dispatcher().dispatch(logic::BaseAction(logic::events::pause));
    dispatcher().dispatch(logic::BaseAction(logic::events::pause));
    dispatcher().dispatch(logic::BaseAction(logic::events::resume));
    EXPECT_TRUE(system().is_paused());
    system().calculate();
    EXPECT_EQ(game->updates, 1);
    dispatcher().dispatch(logic::BaseAction(logic::events::resume));
    EXPECT_FALSE(system().is_paused());
    system().calculate();
    EXPECT_EQ(game->updates, 2);
}

TEST_F(Screens, CursorNamesBecomeFrameworkCursorsOrCustomDrawers) {
    write_png("data/gui/cursors/hand.png", 8, 6); // names are found in any case
    System& s = own_system();
    // Sets the cursor through the action, as a game would, and reads back what the application now
    // shows.
    const auto cursor = [&](const std::string& name) {
        dispatcher().dispatch(logic::SetCursorAction(name));
        return app.GetCursor();
    };
    EXPECT_EQ(cursor("hand"), Sexy::CURSOR_HAND);
    EXPECT_EQ(cursor("none"), Sexy::CURSOR_NONE);
    EXPECT_EQ(cursor("normal"), Sexy::CURSOR_POINTER);
    EXPECT_TRUE(s.asked.empty()); // the three standard names ask for no drawer
    // The capital makes this a custom name, because the standard names are compared exactly. The
    // file lookup ignores case and still finds hand.png.
    EXPECT_EQ(cursor("Hand"), Sexy::CURSOR_CUSTOM);
    EXPECT_EQ(s.asked, (std::vector<std::string>{"Hand"}));
    auto* drawer = dynamic_cast<Sexy::CursorImageDrawer*>(app.mCursorDrawers[Sexy::CURSOR_CUSTOM].get());
    ASSERT_NE(drawer, nullptr);
    // The width of 8 is that of the file written above, so the drawer holds that picture.
    EXPECT_EQ(drawer->image()->GetWidth(), 8);
    // A name with no picture and no animation shows the hand.
    EXPECT_EQ(cursor("pointer"), Sexy::CURSOR_HAND);
}

// Hands out one token animation per path; nothing looks inside it.
class TokenBackend : public orvex::popcap::A3dAnimationBackend {
public:
    std::shared_ptr<orvex::popcap::a3d::Animation> load_animation(const std::string&, int) override {
        return std::make_shared<orvex::popcap::a3d::Animation>();
    }
    // Reports that nothing was loaded, which leaves load_animation as the only source of
    // animations here.
    bool load_with_default_loader(orvex::popcap::a3d::Animation&, const std::string&, int) override { return false; }
    std::uint32_t memory_size(const orvex::popcap::a3d::Animation&) override { return 1; }
};

TEST_F(Screens, ACursorWithoutAPictureTakesItsAnimation) {
    // The backend is shared by the whole process, so the earlier one is kept and put back at the
    // end.
    const auto previous = orvex::popcap::a3d_animation_backend();
    orvex::popcap::set_a3d_animation_backend(std::make_shared<TokenBackend>());
    // The content need not be a valid animation, since the token backend never reads it. There is
    // no wand picture, so the animation is the one candidate.
    ScratchFolder::write("data/gui/cursors/wand.a3d", "a3d");
    own_system();
    dispatcher().dispatch(logic::SetCursorAction("wand"));
    EXPECT_EQ(app.GetCursor(), Sexy::CURSOR_CUSTOM);
    EXPECT_NE(dynamic_cast<orvex::popcap::A3DCursorDrawer*>(app.mCursorDrawers[Sexy::CURSOR_CUSTOM].get()), nullptr);
    orvex::popcap::set_a3d_animation_backend(previous);
}

TEST_F(Screens, MapCursorCanTurnACustomNameIntoAStandardCursor) {
    class Mapping : public GameScreenSystem {
    public:
        using GameScreenSystem::GameScreenSystem;
        // The mapping is applied before a drawer is looked up. Turning the custom kind into a
        // standard one therefore skips the lookup, and the override below fails the test if it is
        // called.
        int map_cursor(int cursor) override { return cursor == Sexy::CURSOR_CUSTOM ? Sexy::CURSOR_NONE : cursor; }
        std::shared_ptr<Sexy::BaseCursorDrawer> custom_cursor_drawer(const std::string&) override {
            ADD_FAILURE() << "no drawer is asked for";
            return {};
        }
    };
    // Built by hand because the class differs from System. own_system() and game_screen() must not
    // be used in this test, as their casts would be wrong. The session gets no resources, since no
    // cursor file is needed.
    auto* made = new Mapping(&app);
    made->initialise();
    screens.reset(made);
    screens->session()->action_dispatcher().dispatch(logic::SetCursorAction("anything"));
    EXPECT_EQ(app.GetCursor(), Sexy::CURSOR_NONE);
}

TEST_F(Screens, TheSurveyPushingDetachesTheGame) {
    own_system();
    attach(1);
    system().calculate();
    // The action alone ends the game, in the session as well as in the screen system.
    dispatcher().dispatch(logic::BaseAction(logic::events::survey_screen_pushing));
    EXPECT_FALSE(session().game());
    EXPECT_FALSE(system().game_attached());
}

TEST_F(Screens, F8OutsideDesignModeLoadsNoLibraryAndShowsNothing) {
    win::set_external_libraries_enabled(false);
    // Drops the shared window object, so load_attempted() starts out false and can only be set by
    // the key message below.
    orvex::lua_debug_wnd::DebugLuaWndCallback::release();
    system().on_window_message(256, 119, 0);
    auto& window = orvex::lua_debug_wnd::DebugLuaWndCallback::instance();
    EXPECT_TRUE(window.load_attempted()); // a key-down of F8 asked for the window
    EXPECT_FALSE(window.is_shown());
    // Released again to clear the flag; otherwise the messages that must do nothing could not be
    // told from the first one.
    orvex::lua_debug_wnd::DebugLuaWndCallback::release();
    system().on_window_message(257, 119, 0); // key up
    system().on_window_message(256, 118, 0); // F7
    EXPECT_FALSE(orvex::lua_debug_wnd::DebugLuaWndCallback::instance().load_attempted());
    orvex::lua_debug_wnd::DebugLuaWndCallback::release();
}

TEST_F(Screens, F8ShowsAndHidesTheLuaWindowAskingTheEntryEachTime) {
    // A window left by another test would already have made its load attempt, so it is dropped
    // before the hook is installed.
    orvex::lua_debug_wnd::DebugLuaWndCallback::release();
    devlib_test::Hook hook;
    devlib_test::LuaDebugScript script;
    hook.script("LuaDebug", &script, &script.log);
    system().on_window_message(256, 119, 0);
    EXPECT_TRUE(orvex::lua_debug_wnd::DebugLuaWndCallback::instance().is_shown());
    system().on_window_message(256, 119, 0);
    EXPECT_FALSE(orvex::lua_debug_wnd::DebugLuaWndCallback::instance().is_shown());
    // The entry is asked for three times in two key presses: once before the callback is set, then
    // again before "show" and before "hide".
    EXPECT_EQ(script.log, (std::vector<std::string>{"lua_debug_interface", "set_callback", "lua_debug_interface",
                                                    "show", "lua_debug_interface", "hide"}));
    // Must happen while the hook and the script still exist, because releasing the window calls
    // "free" in the script.
    orvex::lua_debug_wnd::DebugLuaWndCallback::release();
    EXPECT_EQ(script.log.back(), "free");
}

TEST_F(Screens, TheLastPopLeavesTheStackEmpty) {
    own_system();
    attach(1);
    system().calculate();
    // The game stays attached here; only its screen is taken off the stack, at the next
    // calculation.
    system().pop_top();
    system().calculate();
    EXPECT_TRUE(system().is_empty());
}

TEST_F(Screens, DestroyingTheSystemUnsubscribesBeforeTheSessionGoes) {
    own_system();
    attach(1);
    system().calculate();
    // Holding the session keeps its dispatcher alive after the system is gone, so the
    // subscriptions left in it can be counted.
    boost::shared_ptr<logic::BaseGameSession> session = system().session();
    std::weak_ptr<BaseGameScreen> screen = system().game_screen();
    screens.reset(); // the screen is still on the stack here
    EXPECT_TRUE(screen.expired());
    // Zero covers both the system's own subscriptions and those of the screen, which was still
    // attached to the game.
    EXPECT_EQ(session->action_dispatcher().subscription_count(), 0u);
}

} // namespace

namespace {

// Three names have a kind of their own, and the other rows give 12, the custom cursor. "Hand"
// against "hand" shows that case matters.
TEST(CursorKind, NamesAreComparedExactly) {
    using orvex::popcap_game::gui::cursor_kind;
    const std::pair<const char*, int> rows[] = {{"normal", 0}, {"none", 11}, {"hand", 1},
                                                {"Hand", 12},  {"", 12},     {"door", 12}};
    for (const auto& [name, kind] : rows) EXPECT_EQ(cursor_kind(name), kind) << '"' << name << '"';
}

} // namespace
