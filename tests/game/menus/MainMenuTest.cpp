// The main menu: the player screens it opens at start, the menu music, the
// scenario-complete results, the version line, the preload thread and the
// game start, and the black fade.
#include "MenusTestSupport.h"

#include "orvex/brisvale/HighScoresScreen.h"
#include "orvex/brisvale/ImageFaderScreen.h"
#include "orvex/brisvale/MainMenuScreen.h"
#include "orvex/brisvale/MusicModesManager.h"
#include "orvex/brisvale/NewOrContinueGameScreen.h"
#include "orvex/brisvale/NewPlayerScreen.h"
#include "orvex/brisvale/SelectPlayerScreen.h"

#include <orvex/popcap/AppValues.h>
#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/Startup.h>
#include <win/shell.h>
#include <win/user.h>
#include <m/error_report.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/popcap_game/gui/StringPushButtonProp.h>

#include <sexy/Font.h>
#include <sexy/SysFont.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/WidgetManager.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace menus_test;
using bv::FadeScreen;
using bv::MainMenuScreen;
using bv::MenuMusicPlayer;

namespace {

namespace cv = orvex::popcap::config_values;

// Sets a config text and reloads both cached values, whichever of the two was changed. Without the
// reload, code that reads the cached values would keep seeing the old ones. Call it before the
// menu is made.
void set_debug(const char* path, const std::string& value) {
    orvex::popcap::app_config().set_text(path, value);
    cv::debug_fast_start.load();
    cv::debug_start_level.load();
}

// Songs by file name; a played song plays until the test ends it.
class FakeMusic : public bv::MusicBackEnd {
public:
    // The files set alone decides which songs exist, so tests fill it before show().
    bool exists(const std::string& path) override { return files.count(path) != 0; }
    // Each path gets the same handle. A later "play 7" therefore shows that a loaded handle was
    // used, while the loaded list tells which file it came from.
    int load(const std::string& path) override {
        loaded.push_back(path);
        return 7;
    }
    void play(int song) override {
        calls.push_back("play " + std::to_string(song));
        playing = true;
    }
    // One flag serves for all handles, which is enough while a single song is in use.
    bool is_playing(int) override { return playing; }
    void fade_out(int song, double speed) override {
        // std::to_string prints a double with six decimals, so a speed of 0.004 is recorded as
        // "0.004000".
        calls.push_back("fade_out " + std::to_string(song) + " " + std::to_string(speed));
        playing = false;
    }
    void fade_in(int song, int offset, double speed) override {
        calls.push_back("fade_in " + std::to_string(song) + " " + std::to_string(offset) + " " + std::to_string(speed));
        playing = true;
    }
    void stop(int song) override {
        calls.push_back("stop " + std::to_string(song));
        playing = false;
    }
    std::set<std::string> files;
    std::vector<std::string> loaded, calls;
    // A test sets this to false to let the song end by itself, without a stop or fade call in the
    // list.
    bool playing = false;
};

// Steps that take a while (far longer than a game start, 200 s in all) and
// count themselves.
class SlowResources : public bv::SceneResourcesObject {
public:
    static constexpr int end = 100000;
    // Returns true while steps remain: step 99999 still gives true, step 100000 gives false.
    bool load_next() override {
        // The sleep stays outside the lock, so that a waiting test can get the mutex between
        // steps.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        bool more;
        {
            // The counter is atomic, yet it is raised under the mutex. Otherwise a step could fall
            // between a waiter's check and its sleep, and its notification would be lost.
            std::lock_guard<std::mutex> lock(mutex_);
            more = ++steps < end;
        }
        stepped_.notify_all();
        return more;
    }
    // Waits (at most 10 s) until n steps are done.
    bool wait_for_steps(int n) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate guards against spurious wake-ups, and its value is the result: false means
        // that the time ran out first.
        return stepped_.wait_for(lock, std::chrono::seconds(10), [&] { return steps >= n; });
    }
    // Atomic so that tests can read it without the lock while the preload thread is counting.
    std::atomic<int> steps{0};

private:
    std::mutex mutex_;
    std::condition_variable stepped_;
};

// The real menu with its two factory members replaced. It keeps what it hands out, so tests can
// look at the preload and the game. A null game means that create_game() was never called, for
// instance because a saved game was continued.
class TestMenu : public MainMenuScreen {
public:
    using MainMenuScreen::MainMenuScreen;
    boost::shared_ptr<bv::SceneResourcesObject> create_scene_resources() override {
        // Remembers the calling thread, so a test can check that this overridable member runs on
        // the main thread and not on the preload thread.
        made_on = std::this_thread::get_id();
        auto made = boost::make_shared<SlowResources>();
        resources = made;
        return made;
    }
    boost::shared_ptr<bv::BrisvaleGame> create_game() override {
        game = boost::make_shared<StepGame>(false);
        return game;
    }
    // Shared with the menu: a test that copies this pointer can still read the step count after
    // the menu is destroyed.
    boost::shared_ptr<SlowResources> resources;
    boost::shared_ptr<StepGame> game;
    std::thread::id made_on;
};

class MainMenu : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        music = std::make_shared<FakeMusic>();
        // The back end is static state of the menu class, so it is set before any menu exists and
        // taken back in TearDown.
        MainMenuScreen::set_music_back_end(music);
        // The scenario has two scenes: index 0 is "hall", index 1 is "garden".
        write_scenes({"hall", "garden"});
    }
    void TearDown() override {
        // The order matters. The preload result is taken and the game's loading is waited for
        // while the menu still exists; then the game is detached, the screens are cleared, and the
        // last reference to the menu is dropped. Tests that never made a menu, or already dropped
        // it, skip the first part.
        if (menu) {
            menu->take_preloaded();
            if (menu->game) menu->game->wait_loading();
        }
        if (screens && screens->session()) screens->session()->detach_game();
        if (screens) screens->clear();
        menu.reset();
        // The back end and the debug values outlive the fixture, so they are put back here for the
        // next test.
        MainMenuScreen::set_music_back_end(nullptr);
        set_debug("debug/@fast_start", "false");
        set_debug("debug/@start_level", "");
        MenuFixture::TearDown();
    }
    // The system made, with Ann as the one profile and the last logged user.
    void log_in_ann() {
        system();
        make_profiles({L"Ann"});
        users().set_last_logged_user(L"Ann");
    }
    // The menu pushed and run until it shows.
    std::shared_ptr<TestMenu> show(bool expect_shown = true) {
        menu = std::make_shared<TestMenu>(&system(), &app);
        screens->push(menu);
        // Runs up to 200 frames and stops early when the menu shows or a game is attached. The
        // second case is the fast start, where the menu never shows and callers pass false.
        for (int i = 0; i < 200 && !menu->menu_shown() && !session().game(); ++i) frame();
        EXPECT_EQ(menu->menu_shown(), expect_shown);
        return menu;
    }
    // Draws the widgets into an off-screen image, so work that depends on drawing gets its turn
    // without a window.
    void draw_frame() {
        Sexy::MemoryImage image(1024, 768);
        Sexy::Graphics g(&image);
        app.mWidgetManager->DrawWidgetsTo(&g);
    }
    // Null when the top screen is of another class, so one check covers both the presence and the
    // kind of a screen.
    template <class S>
    std::shared_ptr<S> top_as() const {
        return std::dynamic_pointer_cast<S>(screens->top());
    }

    std::shared_ptr<FakeMusic> music;
    std::shared_ptr<TestMenu> menu;
};

TEST_F(MainMenu, AtStartItAsksForAPlayerOnlyWhenNoneCanBeRestored) {
    enum Expect { new_player, select_player, neither };
    struct Row {
        const char* what;
        std::vector<std::wstring> profiles;
        std::wstring last;
        // Removes the last user's profile after it was recorded as last, leaving a remembered name
        // with nothing behind it.
        bool drop_last_profile;
        Expect expect;
    };
    for (const Row& row : std::vector<Row>{{"no profiles", {}, L"", false, new_player},
                                           {"no last user", {L"Ann"}, L"", false, select_player},
                                           {"a last user", {L"Ann", L"Bob"}, L"Bob", false, neither},
                                           {"its profile gone", {L"Ann", L"Bob"}, L"Bob", true, select_player}}) {
        SCOPED_TRACE(row.what);
        system();
        make_profiles(row.profiles);
        if (!row.last.empty()) users().set_last_logged_user(row.last);
        if (row.drop_last_profile) users().remove_user(row.last);
        show();
        // One more frame after the menu shows lets the player screen, if one is due, reach the top
        // of the stack.
        frame();
        switch (row.expect) {
        case new_player:
            ASSERT_TRUE(top_as<bv::NewPlayerScreen>());
            // With no profile at all the player cannot back out of this screen.
            EXPECT_FALSE(top_as<bv::NewPlayerScreen>()->cancellable());
            break;
        case select_player:
            ASSERT_TRUE(top_as<bv::SelectPlayerScreen>());
            // Opened at the start, this screen comes without a fade; after a logoff the same
            // screen fades.
            EXPECT_FALSE(top_as<bv::SelectPlayerScreen>()->fades());
            break;
        case neither:
            EXPECT_EQ(screens->top(), menu);
            ASSERT_TRUE(session().user());
            EXPECT_EQ(session().user()->name(), row.last);
            EXPECT_TRUE(menu->logoff_button()->is_visible());
            break;
        }
        EXPECT_TRUE(menu->has_preload_thread());
        // Each row gets a fresh fixture by hand. The loop ends with a SetUp(), which the
        // framework's own TearDown() then matches.
        TearDown();
        SetUp();
    }
}

TEST_F(MainMenu, FastStartWithAUserStartsANewGameWithoutAPreload) {
    // The debug value is set before show() makes the menu.
    set_debug("debug/@fast_start", "true");
    log_in_ann();
    // The menu is expected not to show: the loop in show() ends because a game is attached.
    show(false);
    EXPECT_FALSE(menu->has_preload_thread());
    ASSERT_TRUE(menu->game);
    EXPECT_EQ(session().game(), menu->game);
}

TEST_F(MainMenu, LogoffClearsTheUserAndOpensTheFadingSelectPlayerScreen) {
    log_in_ann();
    show();
    // The user and the button change at once, but the select screen is on top only after the next
    // frame.
    menu->on_logoff();
    EXPECT_FALSE(session().user());
    EXPECT_FALSE(menu->logoff_button()->is_visible());
    frame();
    ASSERT_TRUE(top_as<bv::SelectPlayerScreen>());
    EXPECT_TRUE(top_as<bv::SelectPlayerScreen>()->fades());
}

TEST_F(MainMenu, TheMenuSongIsTheOggElseTheWavAndTheTitleSoundOnlyWithATime) {
    // Only the wav exists in this half, so the ogg has to be looked for and passed over.
    music->files = {"data/intro_sound/main_menu_music.wav"};
    show();
    EXPECT_EQ(music->loaded, std::vector<std::string>{"data/intro_sound/main_menu_music.wav"});
    EXPECT_EQ(menu->song(), 7);
    // No title time is given, and -1 stands for that in the countdown as in the property; the
    // title sound's handle is -1 as well.
    EXPECT_EQ(menu->title_countdown(), -1.0f);
    EXPECT_EQ(get_property("root/gui/main_menu", "intro_show_title_time", pc::lang_property_manager_id), "-1");
    EXPECT_EQ(menu->title_sound(), -1) << "no title sound is loaded";
    EXPECT_EQ(menu->music().state(), MenuMusicPlayer::playing) << "the menu is ready";
    TearDown();
    SetUp();
    music->files = {"data/intro_sound/main_menu_music.wav", "data/intro_sound/main_menu_music.ogg"};
    show();
    // With both files present the ogg wins, and the wav is not loaded as well.
    EXPECT_EQ(music->loaded, std::vector<std::string>{"data/intro_sound/main_menu_music.ogg"});
}

TEST_F(MainMenu, CursorDrawersAreInstalledEvenWhileCustomCursorsAreOff) {
    write_png("data/gui/cursors/normal.png", 8, 8);
    write_png("data/gui/cursors/hand.png", 8, 8);
    // Switched off before the menu is made, so the drawers can only come from an installation that
    // ignores the option.
    pc::set_option_custom_cursor(false);
    show();
    EXPECT_FALSE(app.mCustomCursorsEnabled);
    for (int cursor = 0; cursor < 3; ++cursor) EXPECT_TRUE(app.mCursorDrawers[cursor]) << cursor;
    // Switching the option on later has to work with the drawers already there, without a new
    // menu.
    app.EnableCustomCursors(true); // as the options' box does
    app.SetCursor(0);
    EXPECT_TRUE(app.CustomCursorDrawn());
    // Puts the application's flag back, since the test changed it directly.
    app.EnableCustomCursors(false);
}

// In design mode the menu adds the scene design entries to the property
// window's context menu while it lives.
TEST_F(MainMenu, DesignModeAddsTheSceneEntriesToThePropertyWindowMenu) {
    pc::PropertyWnd& window = pc::PropertyWnd::instance();
    for (const bool design : {false, true}) {
        SCOPED_TRACE(design);
        // The config value and its cached copy are both set before the menu is built, because the
        // constructor decides whether to add its entries.
        pc::app_config().set(cv::debug_design_mode.path(), design);
        cv::debug_design_mode.load();
        auto screen = std::make_shared<TestMenu>(&system(), &app);
        // A negative handler number means that none was added. The menu is never shown here, so
        // the constructor alone does the work.
        EXPECT_EQ(screen->menu_handler() >= 0, design);
        EXPECT_EQ(window.context_menu_entries("root/scenes/common_scene/objects/key"),
                  design ? std::vector<std::string>{"Add to inventory"} : std::vector<std::string>{});
        // Dropping the only reference destroys the menu, which has to take its handler out of the
        // window's menu again.
        screen.reset();
        EXPECT_EQ(window.context_menu_handler_count(), 0u);
    }
    pc::app_config().set(cv::debug_design_mode.path(), false);
    cv::debug_design_mode.load();
    // Design mode is off again and the shared window is released, so no later test inherits
    // either.
    pc::PropertyWnd::release_instance();
}

TEST(MenuMusic, PlaysOnceThenAfterAMinuteOfSilenceAndAtOnceForHalfAMinuteAfterAGame) {
    auto back_end = std::make_shared<FakeMusic>();
    {
        // The inner scope ends the player before the last check, while the back end lives on
        // through the test's own pointer.
        MenuMusicPlayer player(back_end);
        player.play(7);
        player.play(7);
        EXPECT_EQ(back_end->calls, std::vector<std::string>{"play 7"}) << "the same song does nothing";
        back_end->playing = false;
        // Silence adds up over updates: 30 + 29 = 59 s is still too short, and one more second
        // reaches the 60 at which the song plays again.
        player.update(30.0f);
        EXPECT_EQ(player.state(), MenuMusicPlayer::waiting);
        player.update(29.0f);
        EXPECT_EQ(back_end->calls.size(), 1u);
        player.update(1.0f);
        EXPECT_EQ(back_end->calls.back(), "play 7") << "60 s of silence";
        EXPECT_EQ(player.state(), MenuMusicPlayer::playing);

        player.fade_out();
        EXPECT_EQ(back_end->calls.back(), "fade_out 7 0.004000");
        EXPECT_EQ(player.state(), MenuMusicPlayer::faded_out);
        // Fading in starts a guard of 30 s. A song that ends within it restarts at the next update
        // instead of after a minute.
        player.fade_in();
        EXPECT_EQ(back_end->calls.back(), "fade_in 7 -1 0.002000");
        EXPECT_EQ(player.guard(), 30.0f);
        back_end->playing = false;
        back_end->calls.clear();
        player.update(0.5f);
        EXPECT_EQ(back_end->calls, std::vector<std::string>{"play 7"}) << "within the guard it restarts at once";
        // The song is playing here, so this update only uses up the guard: 0.5 + 30 s is more than
        // its 30.
        player.update(30.0f);
        back_end->playing = false;
        back_end->calls.clear();
        player.update(0.5f);
        EXPECT_TRUE(back_end->calls.empty()) << "after the guard it waits again";
        // Emptied just before the player goes, so the single "stop 7" checked below can come only
        // from its destructor.
        back_end->calls.clear();
    }
    EXPECT_EQ(back_end->calls, std::vector<std::string>{"stop 7"});
}

TEST_F(MainMenu, AttachingAGameFadesTheMusicAndReturningFadesItBackIn) {
    music->files = {"data/intro_sound/main_menu_music.ogg"};
    log_in_ann();
    show();
    // Attaching the game is what fades the song out; the menu makes no separate call for it in
    // this test.
    ASSERT_TRUE(menu->start_new_game());
    EXPECT_EQ(menu->music().state(), MenuMusicPlayer::faded_out);
    EXPECT_TRUE(menu->release_on_hide());
    EXPECT_EQ(session().music_modes_manager().mode(), "");
    // Detaching brings back both things that the game took away: the song and the "menu" music
    // mode.
    session().detach_game();
    EXPECT_EQ(menu->music().state(), MenuMusicPlayer::playing);
    EXPECT_EQ(session().music_modes_manager().mode(), "menu");

    // With a survey announced, the same round trip must leave the mode empty instead of setting
    // "menu".
    session().action_dispatcher().dispatch(logic::BaseAction(logic::events::survey));
    ASSERT_TRUE(menu->start_new_game());
    session().detach_game();
    EXPECT_EQ(session().music_modes_manager().mode(), "") << "a survey is due: the mode is left as it is";
}

// Starts from a shown menu with Ann logged in, so a completed scenario has a player name for the
// table.
class Completed : public MainMenu {
protected:
    void SetUp() override {
        MainMenu::SetUp();
        log_in_ann();
        show();
    }
    // Plays the end of a scenario in order: the result is announced, the menu becomes active
    // again, and one frame lets the result screens settle on the stack.
    void complete(float time, std::shared_ptr<Sexy::Image> picture = nullptr) {
        session().action_dispatcher().dispatch(bv::ScenarioCompleteAction(time, std::move(picture), nullptr));
        menu->on_activate();
        frame();
    }
};

TEST_F(Completed, AFastTimeIsHighlightedInTheHighScoresUnderTheFadingPicture) {
    // Loaded before the scenario completes, so the new time is entered into the loaded table.
    session().high_scores().load();
    complete(1.0f, std::make_shared<Sexy::MemoryImage>(200, 100));
    auto fader = top_as<bv::ImageFaderScreen>();
    ASSERT_TRUE(fader);
    EXPECT_EQ(fader->dimensions(), (orvex::math::Dimensions2<int>(200, 100)));
    const auto& stack = screens->screens();
    ASSERT_GE(stack.size(), 2u);
    // The screen second from the top, since the fader has to cover the high scores and not replace
    // them.
    auto scores = std::dynamic_pointer_cast<bv::HighScoresScreen>(stack[stack.size() - 2]);
    ASSERT_TRUE(scores) << "the fader lies above the high scores";
    EXPECT_EQ(scores->highlight_row(), 0);
    EXPECT_FALSE(scores->out_of_board_record());
    EXPECT_EQ(session().high_scores().at(0).name, L"Ann");
    // The menu gives its row to the scores screen and falls back to -1, so the row is not
    // highlighted again on a later visit.
    EXPECT_EQ(menu->highlight_row(), -1) << "handed over";
}

TEST_F(Completed, AWorseTimeOnAFullTableIsTheOutOfBoardRowAndNoPictureNoFader) {
    session().high_scores().load();
    // Fills the table with ten times from 10 to 19 s. The 99999 s below is worse than all of them,
    // so it gets no row and travels as a separate record.
    for (int i = 0; i < 10; ++i) session().high_scores().insert({L"x", 10.0f + i});
    complete(99999.0f);
    auto scores = top_as<bv::HighScoresScreen>();
    ASSERT_TRUE(scores);
    EXPECT_EQ(scores->highlight_row(), -1);
    ASSERT_TRUE(scores->out_of_board_record());
    EXPECT_EQ(scores->out_of_board_record()->time, 99999.0f);
    EXPECT_FALSE(menu->image_fader_screen());
}

TEST(ProductVersion, SystemFontNamesGiveTheirClampedSize) {
    struct Row {
        const char* name;
        int size; // 0: no font
    };
    // A size above the limit is cut, 80 to 50; a missing, zero or unreadable size becomes 12.
    // Spaces around the parts are allowed. A name without the sys(...) form gives no font at all,
    // marked by 0 in the table.
    for (const Row& row : std::vector<Row>{{"sys(Mono, 80)", 50},
                                           {"sys(Mono)", 12},
                                           {"sys( Mono , 14 )", 14},
                                           {"sys(Mono, 0)", 12},
                                           {"sys(Mono, big)", 12},
                                           {"Mono", 0},
                                           {"", 0}}) {
        SCOPED_TRACE(row.name);
        MainMenuScreen::ProductVersion version("root/gui/main_menu/version", "1.000", {});
        version.select_font(row.name);
        if (row.size == 0) {
            EXPECT_FALSE(version.font());
            continue;
        }
        ASSERT_TRUE(version.font());
        auto* sys = dynamic_cast<Sexy::SysFont*>(version.font().get());
        ASSERT_NE(sys, nullptr);
        EXPECT_EQ(sys->GetPointSize(), row.size);
    }
}

TEST_F(MainMenu, TheLogoOpensOnlyTheLinkBesideTheProgram) {
    std::vector<std::string> opened;
    // The question is answered with yes and the opener only records, so nothing except the place
    // of the link file can keep the list empty.
    win::set_open_url_question([](const std::string&) { return true; });
    win::set_url_opener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    write_file("website.url", "[InternetShortcut]\nURL=https://example.org/x\n");
    show();
    // A link file beside the program would make the check below meaningless, so the test stops if
    // there is one.
    ASSERT_FALSE(fs::exists(orvex::popcap::program_folder() + "/website.url"));
    menu->open_website();
    // Both hooks are global and the opener refers to a local list, so they are removed before the
    // test can return.
    win::set_open_url_question(nullptr);
    win::set_url_opener(nullptr);
    EXPECT_TRUE(opened.empty()) << "a link only in the current folder is not the program's";
}

class Preload : public MainMenu {
protected:
    void SetUp() override {
        MainMenu::SetUp();
        log_in_ann();
    }
    // False as well when the menu has not created its resources, so it can be asserted right after
    // show().
    bool wait_for_steps(int n) { return menu->resources && menu->resources->wait_for_steps(n); }
};

TEST_F(Preload, AStartLevelMissingFromTheScenarioIsPreloadedWhileTheGameStartsAtTheFirstScene) {
    // "cellar" is not one of the scenario's two scenes. The preload still follows the setting,
    // while the game falls back to scene 0.
    set_debug("debug/@start_level", "cellar");
    // Two pictures, which the total count of 2 below refers to.
    write_png("data/objects/cellar/floor.png", 4, 4);
    write_png("data/objects/cellar/wall.png", 4, 4);
    show();
    EXPECT_EQ(menu->made_on, std::this_thread::get_id()) << "the thread calls no overridable member";
    // Three finished steps prove that the thread is at work before the game start has to interrupt
    // it.
    ASSERT_TRUE(wait_for_steps(3));
    EXPECT_EQ(menu->resources->total_count(), 2) << "the cellar's files";
    ASSERT_TRUE(menu->start_new_game());
    EXPECT_FALSE(menu->has_preload_thread());
    EXPECT_LT(menu->resources->steps, SlowResources::end) << "stopped part-way, not walked to the end";
    EXPECT_EQ(menu->game->scene_index(), 0);
    // The same object and not a copy, so the game can go on from what is already loaded.
    EXPECT_EQ(menu->game->preloaded_scene_resources(), menu->resources) << "the partial object is handed over";
}

// The thread waits for the menu's next frame to be on the screen before it
// loads; where no frame is presented it goes ahead on its own.
TEST_F(Preload, NothingIsPreloadedBeforeTheNextPresentOrItsWaitRunsOut) {
    show();
    ASSERT_TRUE(menu->has_preload_thread());
    // No frame is presented during this sleep, so the step count has to stay 0. The preload's own
    // waiting time must be longer than these 100 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(menu->resources->steps, 0);
    // Still no frame, so the step seen here comes from the wait running out.
    EXPECT_TRUE(wait_for_steps(1));
}

TEST_F(Preload, TheFirstSceneOfTheScenarioIsPreloadedAndContinuingStopsIt) {
    show();
    ASSERT_TRUE(wait_for_steps(1));
    ASSERT_TRUE(menu->has_preload_thread());
    // A saved game of the user, of a kind that loads back.
    auto game = boost::make_shared<bv::BrisvaleGame>();
    ASSERT_TRUE(game->set_scenario_path("root/brisvale/scenario"));
    // The save is made in scene 1.
    ASSERT_TRUE(game->start_scene(1));
    bv::save_game(game, session().user());
    // A check on the test's own data: if the save did not load, continuing would take the path of
    // the unreadable save instead.
    ASSERT_TRUE(bv::load_game(session().user()));
    EXPECT_TRUE(menu->continue_saved_game());
    EXPECT_FALSE(menu->game) << "the saved game, not a new one";
    EXPECT_FALSE(menu->has_preload_thread()) << "continuing stops the preload";
    EXPECT_TRUE(session().game());
    // The preload was dropped when the saved game was continued, so there is nothing left to hand
    // over.
    EXPECT_FALSE(menu->take_preloaded());
}

TEST_F(Preload, WithoutASavedGameContinuingStartsANewOne) {
    show();
    EXPECT_TRUE(menu->continue_saved_game());
    ASSERT_TRUE(menu->game);
    EXPECT_EQ(session().game(), menu->game);
}

// Continuing over a save that cannot be read: the player is told and plays
// the newest backup that reads; with none that reads, a new game starts only
// when the player says so.
TEST_F(Preload, ContinuingOverADamagedSaveTellsThePlayerWhichSaveIsPlayed) {
    show();
    auto game = boost::make_shared<bv::BrisvaleGame>();
    ASSERT_TRUE(game->set_scenario_path("root/brisvale/scenario"));
    ASSERT_TRUE(game->start_scene(1));
    bv::save_game(game, session().user());
    // The second save moves the first into backup 1, so slot 0 and one backup both exist.
    bv::save_game(game, session().user());
    const std::string save = bv::saved_game_file_name(*session().user(), 0);
    write_file(save, "damaged");
    std::vector<std::string> texts;
    // The hook below captures this by reference, so changing it later changes the reply without
    // installing a new hook.
    int answer = IDNO;
    orvex::MessageBoxFunction previous =
        orvex::set_message_box_function([&](const std::string&, const std::string& text, int) {
            texts.push_back(text);
            return answer;
        });
    // Slot 0 is damaged and backup 1 reads, so the call succeeds after a single message that names
    // the backup.
    EXPECT_TRUE(menu->continue_saved_game());
    EXPECT_FALSE(menu->game) << "the backup, not a new game";
    EXPECT_TRUE(session().game());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("Your last saved game cannot be read"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("(backup 1 of 10)"), std::string::npos) << texts[0];

    session().detach_game();
    // Now no slot reads. The menu asks before it starts afresh, and IDNO must leave the session
    // without a game.
    write_file(bv::saved_game_file_name(*session().user(), 1), "damaged too");
    texts.clear();
    EXPECT_FALSE(menu->continue_saved_game());
    EXPECT_FALSE(menu->game) << "no new game without the player's yes";
    EXPECT_FALSE(session().game());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("No saved game of this player can be read"), std::string::npos) << texts[0];
    answer = IDYES;
    EXPECT_TRUE(menu->continue_saved_game());
    EXPECT_TRUE(menu->game);
    // The hook refers to locals of this test, so the former one is put back before they go.
    orvex::set_message_box_function(previous);
    // The new game started above has left the damaged file as it was.
    EXPECT_EQ(read_file(save), "damaged");
}

// A high-score table that cannot be read is told once, as the menu first
// shows; the damaged file is kept.
TEST_F(MainMenu, UnreadableHighScoresAreToldOnceAndKept) {
    log_in_ann();
    const std::string file = orvex::popcap_game::high_scores_file();
    write_file(file, "damaged");
    // The failed load comes before the menu exists; the message is due only when the menu first
    // shows.
    session().high_scores().load();
    std::vector<std::string> boxes;
    orvex::MessageBoxFunction previous =
        orvex::set_message_box_function([&](const std::string& caption, const std::string& text, int) {
            boxes.push_back(caption + ": " + text);
            return IDOK;
        });
    show();
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests the beginning and leaves
    // the rest of the text free.
    EXPECT_EQ(boxes[0].rfind("High scores: The high scores cannot be read", 0), 0u) << boxes[0];
    EXPECT_EQ(read_file(file + ".bak"), "damaged");
    screens->clear();
    menu.reset();
    // A second menu in the same session finds the problem already told and stays silent.
    show();
    orvex::set_message_box_function(previous);
    EXPECT_EQ(boxes.size(), 1u) << "told once";
}

TEST_F(Preload, TheMenuJoinsItsThreadWhenDestroyed) {
    show();
    ASSERT_TRUE(wait_for_steps(1));
    // The test's own reference keeps the step counter readable after the menu is gone.
    auto resources = menu->resources;
    // The screen stack and the fixture each hold the menu, so both have to let go before its
    // destructor runs.
    screens->clear();
    menu.reset();
    const int steps = resources->steps;
    // A step takes about 2 ms, so a thread still running would add several in this time.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(resources->steps, steps) << "no step after the menu is gone";
}

TEST_F(Preload, StartWithASavedGameAsksNewOrContinueAndItsAnswerFades) {
    show();
    auto game = boost::make_shared<StepGame>(false);
    ASSERT_TRUE(game->set_scenario_path("root/brisvale/scenario"));
    ASSERT_TRUE(game->start_scene(0));
    // The saved game is what makes the start button ask; nothing is attached to the session yet.
    bv::save_game(game, session().user());
    menu->on_start_clicked();
    frame();
    auto question = top_as<bv::NewOrContinueGameScreen>();
    ASSERT_TRUE(question);
    question->answer(bv::NewOrContinueGameScreen::new_game);
    frame();
    // The menu forgets the question once it is answered, and the fade takes its place on top.
    EXPECT_FALSE(menu->new_or_continue_screen());
    auto fade = top_as<FadeScreen>();
    ASSERT_TRUE(fade);
    EXPECT_TRUE(fade->fades_out());
    // The tolerance leaves room for the little time that the frame above may already have taken
    // off the 0.5 s.
    EXPECT_NEAR(fade->time_left(), 0.5f, 0.011f);
}

class Fade : public MainMenu {};

TEST_F(Fade, TheCallbackRunsAtFullBlackWithLoadingModeOffThenTheFadeInFollows) {
    show();
    // Switched on beforehand, so that both the switch to off during the callback and the return to
    // on can be seen.
    app.SetLoadingMode(true);
    float alpha_then = -1;
    bool loading_then = true;
    // Declared before it is made, because the callback captures it by reference and reads its
    // alpha once it is assigned.
    std::shared_ptr<FadeScreen> fade;
    fade = std::make_shared<FadeScreen>(menu.get(), 0.05f,
                                        [&] {
                                            alpha_then = fade->alpha();
                                            loading_then = app.mLoadingMode;
                                            // The exception must not escape through frame() or
                                            // draw_frame(), nor stop the loading mode's return and
                                            // the fade-in.
                                            throw std::runtime_error("no game");
                                        },
                                        true);
    screens->push_popup(fade);
    // An alpha of -1 means that the callback has not run. The limit of 50 frames keeps a fade that
    // never finishes from hanging the test.
    for (int i = 0; i < 50 && alpha_then < 0; ++i) {
        frame();
        draw_frame();
    }
    EXPECT_EQ(alpha_then, 1.0f);
    EXPECT_FALSE(loading_then);
    EXPECT_TRUE(app.mLoadingMode) << "restored";
    // The fade-in takes the place of the finished fade in the next frame.
    frame();
    auto fade_in = top_as<FadeScreen>();
    ASSERT_TRUE(fade_in) << "a failing callback still gets its fade-in";
    EXPECT_FALSE(fade_in->fades_out());
    EXPECT_GT(fade_in->time_left(), 0.0f);
    EXPECT_GT(fade_in->alpha(), 0.0f);
    app.SetLoadingMode(false);
}

TEST_F(Fade, APopupOpenedOverTheFadeStaysUntilClosedThenTheFadeGoes) {
    log_in_ann();
    show();
    int runs = 0;
    // The last argument is false here, a fade-in; the test above passes true to fade out.
    auto fade = std::make_shared<FadeScreen>(menu.get(), 0.05f, [&] { ++runs; }, false);
    screens->push_popup(fade);
    frame();
    auto over = std::make_shared<orvex::popcap::BasicScreen>(std::string());
    screens->push_popup(over);
    // Enough frames for the 0.05 s fade to finish under the pop-up. Its callback must wait all the
    // same, as the fade is not on top.
    for (int i = 0; i < 20; ++i) {
        frame();
        draw_frame();
    }
    EXPECT_EQ(screens->top(), over) << "the pop-up over the finished fade stays";
    EXPECT_EQ(runs, 0);
    over->close();
    // Two frames after the close: by then the pop-up is gone and the fade, on top again, has run
    // its callback and left.
    frame();
    frame();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(screens->top(), menu) << "the fade goes once it is on top";
    EXPECT_TRUE(menu->is_active());
}

TEST_F(Fade, ADurationOfZeroIsDoneAtOnce) {
    log_in_ann();
    show();
    int runs = 0;
    auto fade = std::make_shared<FadeScreen>(menu.get(), 0.0f, [&] { ++runs; }, false);
    // Already done before it is pushed, but the callback still waits until the fade is on the
    // stack and frames run, and then runs exactly once.
    EXPECT_TRUE(fade->is_done());
    EXPECT_EQ(fade->alpha(), 0.0f) << "a fade-in of no time uncovers at once";
    screens->push_popup(fade);
    frame();
    frame();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(screens->top(), menu);
}

} // namespace
