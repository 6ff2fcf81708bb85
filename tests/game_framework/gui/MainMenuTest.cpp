// The loading and survey screens and the main menu base: the progress bar,
// the survey's renderables and its click, the intro loader on its worker,
// the background control that plays the intro, and the menu shown once
// everything is idle.
#include "GuiTestSupport.h"

#include <orvex/popcap/Events.h>
#include <orvex/popcap_game/gui/BaseMainMenuScreen.h>
#include <orvex/popcap_game/gui/LoadingScreen.h>
#include <orvex/popcap/resources/A3dResources.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/SignatureImage.h>

#include <m/log.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

using namespace gui_test;
using namespace orvex;
using gui::BaseIntro;
using gui::BaseMainMenuScreen;
using gui::DefaultLoadProgressRenderable;
using gui::MainIntroSimpleLoader;
using gui::MenuIntroBackgoundControl;

namespace {

// Rows are stored one after another, so the index is y times the width plus x. Nothing checks the
// range: the point must lie inside the image.
std::uint32_t pixel(Sexy::MemoryImage& image, int x, int y) { return image.GetBits()[y * image.GetWidth() + x]; }

// An intro of a fixed length that counts its skip questions.
class FixedIntro : public BaseIntro {
public:
    // The length may be shorter than a single update, since the end is judged from the accumulated
    // time and not from a count of frames.
    explicit FixedIntro(float length) : length_(length) {}
    void update(float seconds) override { time += seconds; }
    void draw(Sexy::Graphics&) override { ++draws; }
    // The overshoot is negative while the intro still plays and tells from zero on how far it ran
    // past its end: a length of 0.25 after 0.3 seconds gives 0.05.
    bool is_finished(float& overshoot) override {
        overshoot = time - length_;
        return overshoot >= 0;
    }
    // Grants just what it is offered, so the caller's permission alone decides. The list keeps one
    // entry for each question, which lets a test check both their number and their order.
    bool skip(bool allowed) override {
        asked.push_back(allowed);
        return allowed;
    }
    float time = 0;
    int draws = 0;
    std::vector<bool> asked;

private:
    float length_;
};

// Counts its updates and draws.
class CountingRenderable : public orvex::popcap_game::BaseRenderable {
public:
    void on_update(float seconds) override { total += seconds; }
    void on_draw(Sexy::Graphics&) override { ++draws; }
    float total = 0;
    int draws = 0;
};

// A menu that writes its callbacks into one list, so that a test compares their order and also
// catches a callback that comes twice.
class Menu : public BaseMainMenuScreen {
public:
    using BaseMainMenuScreen::BaseMainMenuScreen;
    void build_content(popcap::Control&) override { ++builds; }
    void on_intro_started() override { log.push_back("intro started"); }
    void on_intro_end() override { log.push_back("intro end"); }
    void on_menu_shown() override { log.push_back("menu shown"); }
    int builds = 0;
    std::vector<std::string> log;
};

class MainMenu : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The size is set before a test first calls system(), which makes the screen system on
        // demand, so the screens are built over a 1024 x 768 application.
        app.mWidth = 1024;
        app.mHeight = 768;
    }
    // A press event at a point, unprocessed by anyone.
    static void press(popcap::Control& control) {
        // The event is given the address of the input, so the input is declared first and outlives
        // it. Each call makes a new event, because one that a control has already processed would
        // be treated differently.
        popcap::Input input;
        popcap::SelectPressEvent event(&input);
        control.process_event(event);
    }
};

// The probed points fit a bar 200 pixels wide around the middle of the window: 1024 / 2 = 512,
// from 412 to 612. At progress 0.5 the white part covers 100 pixels and ends at 512, hence white
// at 511 and black at 513.
TEST_F(MainMenu, TheBarAtHalfIsAWhiteHalfInARedFrameInTheMiddle) {
    DefaultLoadProgressRenderable bar;
    bar.set_progress(0.5f);
    Sexy::MemoryImage target(1024, 768);
    // White ground makes the later black corner meaningful: it can come only from the bar filling
    // the window.
    target.Fill(0xFFFFFFFFu);
    Sexy::Graphics g(&target);
    // Black is the fill the bar is expected to use, and also the colour that must be back on the
    // graphics after the bar has drawn in white and red.
    g.SetColor(Sexy::Color(0, 0, 0));
    bar.draw(g);
    EXPECT_EQ(g.GetColor(), Sexy::Color(0, 0, 0));
    EXPECT_EQ(pixel(target, 0, 0), 0xFF000000u) << "the window filled with the current colour";
    EXPECT_EQ(pixel(target, 413, 375), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(target, 511, 392), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(target, 513, 380), 0xFF000000u) << "past the half";
    EXPECT_EQ(pixel(target, 560, 374), 0xFFFF0000u) << "the frame's top edge";
    EXPECT_EQ(pixel(target, 612, 380), 0xFFFF0000u) << "the right edge";
    EXPECT_EQ(pixel(target, 300, 380), 0xFF000000u);
}

TEST_F(MainMenu, TheLoadingScreenShowsItsRenderableAtTheShownProgress) {
    auto bar = boost::make_shared<DefaultLoadProgressRenderable>();
    gui::LoadingScreen loading(bar);
    // The screen takes the size that the fixture gave the application.
    EXPECT_EQ(loading.control()->dimensions(), (math::Dimensions2<int>{1024, 768}));
    loading.calculate();
    EXPECT_EQ(loading.progress(), bar);
}

// Follows one control through the three ways an intro meets a press or its end: a refused skip, a
// granted skip and running out. The counter must rise once for each intro that ends, and not when
// a background arrives while an intro plays.
TEST_F(MainMenu, TheBackgroundEndsTheIntroWaitAndSkipsOnlyWithABackground) {
    MenuIntroBackgoundControl control;
    int done = 0;
    control.set_on_intro_done([&] { ++done; });
    auto intro = std::make_shared<FixedIntro>(1.0f);
    control.set_intro(intro);
    // Without a background there would be nothing to show after the intro, so the control asks the
    // intro with false and keeps it.
    press(control);
    EXPECT_EQ(intro->asked, (std::vector<bool>{false}));
    EXPECT_EQ(control.intro(), intro) << "no skip without a background";
    auto background = boost::make_shared<CountingRenderable>();
    control.set_background(background);
    EXPECT_EQ(done, 0) << "an intro still plays";
    EXPECT_FALSE(control.is_ready());
    Sexy::MemoryImage target(8, 8);
    Sexy::Graphics g(&target);
    // The second draw tells the two apart: the intro is drawn in each frame, the background only
    // under the first.
    control.on_draw(&g);
    control.on_draw(&g);
    EXPECT_EQ(background->draws, 1) << "drawn once under the first intro frame";
    EXPECT_EQ(intro->draws, 2);
    // Now the question carries true, the intro agrees, and the control drops it, reports the end
    // and becomes ready within the same press.
    press(control);
    EXPECT_EQ(intro->asked, (std::vector<bool>{false, true}));
    EXPECT_EQ(control.intro(), nullptr);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(control.is_ready());

    // An intro that runs out advances the background by its overshoot.
    control.set_intro(std::make_shared<FixedIntro>(0.25f));
    // 0.1 + 0.2 = 0.3 seconds against a length of 0.25 leaves 0.05 for the background. The next
    // 0.5 seconds find no intro and go to the background whole, which makes 0.55.
    control.update(0.1f);
    control.update(0.2f);
    EXPECT_EQ(control.intro(), nullptr);
    EXPECT_NEAR(background->total, 0.05f, 1e-5f);
    EXPECT_EQ(done, 2);
    control.update(0.5f);
    EXPECT_NEAR(background->total, 0.55f, 1e-5f);
}

TEST_F(MainMenu, APressAnotherControlProcessedIsNeitherClaimedNorASkip) {
    MenuIntroBackgoundControl control;
    int done = 0;
    control.set_on_intro_done([&] { ++done; });
    control.set_background(boost::make_shared<CountingRenderable>());
    // Setting a background while no intro plays reports the end by itself, so the counter is
    // cleared to leave only what the presses cause.
    done = 0;
    auto intro = std::make_shared<FixedIntro>(1.0f);
    control.set_intro(intro);
    popcap::Control button;
    popcap::Input input;
    popcap::SelectPressEvent event(&input);
    // Naming another control as the one that processed the press, before the background control
    // sees it, is the whole difference from the press that follows below.
    event.set_processing_control(&button);
    EXPECT_FALSE(control.process_event(event));
    EXPECT_TRUE(intro->asked.empty());
    EXPECT_EQ(control.intro(), intro);
    EXPECT_EQ(done, 0);
    press(control); // the same press unprocessed skips
    EXPECT_EQ(control.intro(), nullptr);
    EXPECT_EQ(done, 1);
}

TEST_F(MainMenu, WithoutAnIntroTheEndIsReportedOnceWhenTheBackgroundIsSet) {
    Menu menu(&system());
    EXPECT_FALSE(menu.content().is_visible());
    EXPECT_EQ(menu.resource_group(), "main_menu");
    std::set<std::string> groups;
    menu.collect_resource_groups(groups);
    EXPECT_EQ(groups, (std::set<std::string>{"main_menu"}));
    // Activating builds the content and sets the background. With no intro to wait for, that
    // already reports the intro's end, but the menu itself is shown only by the following
    // calculate.
    menu.activate_control();
    EXPECT_EQ(menu.builds, 1);
    EXPECT_TRUE(menu.menu_built());
    EXPECT_EQ(menu.log, (std::vector<std::string>{"intro end"}));
    EXPECT_NE(menu.background()->background(), nullptr);
    menu.calculate();
    EXPECT_TRUE(menu.menu_shown());
    EXPECT_TRUE(menu.content().is_visible());
    // Neither another calculate nor a replaced background may repeat a callback, so the log still
    // holds two entries after both.
    menu.calculate();
    menu.background()->set_background(menu.create_background_renderable());
    EXPECT_EQ(menu.log, (std::vector<std::string>{"intro end", "menu shown"}));
}

// The menu is shown by its first drawing on the screen, not by the signature
// a frame is weighed with before it is drawn.
TEST_F(MainMenu, OnlyADrawingOnTheScreenShowsTheMenu) {
    Menu menu(&system());
    // The showing is observed through the line it writes to the default log, so the test reads
    // that log's file back.
    const std::string log_file = orvex::default_log_stream()->file_buf().file_name();
    // Reads the whole file anew at each call. The count therefore includes lines from before this
    // test, and the check for zero needs a log in which no menu has been drawn yet.
    const auto shown_lines = [&] {
        std::ifstream in(log_file);
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        int count = 0;
        for (auto at = all.find("Main menu shown"); at != std::string::npos; at = all.find("Main menu shown", at + 1))
            ++count;
        return count;
    };
    // Without a file name the count would stay zero and the first check would pass without having
    // looked at anything.
    ASSERT_FALSE(log_file.empty());
    Sexy::SignatureImage signature;
    // The signature image stands in for the weighing of a frame: the content is drawn through the
    // same on_draw, and only the kind of target differs.
    signature.Begin(64, 64);
    {
        Sexy::Graphics g(&signature);
        menu.content().on_draw(&g);
    }
    EXPECT_EQ(shown_lines(), 0);
    Sexy::MemoryImage screen(64, 64);
    // Two frames, one line: the first drawing on a real image shows the menu and the second must
    // not report it again.
    for (int frame = 0; frame < 2; ++frame) {
        Sexy::Graphics g(&screen);
        menu.content().on_draw(&g);
    }
    EXPECT_EQ(shown_lines(), 1);
}

TEST_F(MainMenu, TheBackgroundPictureIsTheMenusBlue) {
    Menu menu(&system());
    auto background = boost::dynamic_pointer_cast<orvex::popcap_game::ImageRenderable>(menu.create_background_renderable());
    ASSERT_TRUE(background);
    // The renderable holds a general image, and only a memory image has bits to read. The local
    // background keeps its renderable alive while the raw pointer is in use.
    auto* image = dynamic_cast<Sexy::MemoryImage*>(background->image().get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 1024);
    EXPECT_EQ(image->GetHeight(), 768);
    EXPECT_EQ(pixel(*image, 5, 5), 0xFF2075B6u);
}

// A loader whose intro takes a while to make.
class SlowLoader : public MainIntroSimpleLoader {
public:
    using MainIntroSimpleLoader::MainIntroSimpleLoader;
    // Runs on the worker, or on the caller's thread through load(). The sleep holds the load open
    // long enough for a test to interfere, and the animation is ignored, so a missing file still
    // yields an intro.
    gui::BaseIntroPtr create_intro(std::shared_ptr<popcap::a3d::Animation>) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        ++made;
        return std::make_shared<FixedIntro>(1.0f);
    }
    // The worker may be inside create_intro: stopped before this part goes.
    ~SlowLoader() override { abort(); }
    // A plain integer that the worker reads: set it before start().
    int delay_ms = 0;
    // Atomic because the worker may raise it while the test's thread reads it.
    std::atomic<int> made{0};
};

TEST_F(MainMenu, TheIntroLoadsOnItsWorkerAndAnAbandonedLoadHandsNothingOut) {
    SlowLoader loader("intro/missing.a3d");
    loader.start();
    // Waits at most 500 rounds of 2 ms, about a second, so a worker that hangs fails the assertion
    // below instead of stopping the test run.
    for (int i = 0; i < 500 && !loader.is_loaded(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(loader.is_loaded());
    EXPECT_NE(loader.intro(), nullptr);
    // Finishing returns the loader to its unused state: no intro, no path, no thread. An intro
    // that is wanted has to be taken before this call.
    loader.finish();
    EXPECT_FALSE(loader.is_loaded());
    EXPECT_EQ(loader.intro(), nullptr);
    EXPECT_EQ(loader.path(), "");
    EXPECT_FALSE(loader.has_thread());

    SlowLoader slow("intro/missing.a3d");
    // With 50 ms to make the intro, finish() comes while the load is under way. It must wait for
    // the worker and still discard what the worker made.
    slow.delay_ms = 50;
    slow.start();
    slow.finish();
    EXPECT_FALSE(slow.has_thread()) << "joined, not left running";
    EXPECT_EQ(slow.intro(), nullptr);

    // A load on the main thread while the worker runs waits for it: one intro.
    SlowLoader waited("intro/missing.a3d");
    // The 5 ms pause lets the worker enter its 30 ms load, so load() meets it halfway. A count of
    // two would mean that both threads had made an intro.
    waited.delay_ms = 30;
    waited.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    waited.load();
    EXPECT_TRUE(waited.is_loaded());
    EXPECT_EQ(waited.made.load(), 1);
    {
        auto released = std::make_unique<SlowLoader>("intro/missing.a3d");
        released->delay_ms = 30;
        released->start();
    } // destroyed while its worker loads: cancelled and joined
}

TEST_F(MainMenu, AMenuReleasedWhileItsIntroLoadsStopsAndJoinsTheWorker) {
    class SlowMenu : public Menu {
    public:
        using Menu::Menu;
        // Keeps a second reference to the loader it hands to the menu, so that the loader can
        // still be examined after the menu has gone.
        gui::MainIntroLoaderPtr create_intro_loader(const std::string& path) override {
            auto made = std::make_shared<SlowLoader>(path);
            made->delay_ms = 40;
            loader = made;
            return made;
        }
        std::shared_ptr<SlowLoader> loader;
    };
    // Declared outside the inner block because the menu, and its own reference with it, is
    // destroyed at the end of that block.
    std::shared_ptr<SlowLoader> loader;
    {
        SlowMenu menu(&system());
        menu.start_intro("intro/missing.a3d");
        loader = menu.loader;
        ASSERT_NE(loader, nullptr);
        // 5 ms into a load of 40 ms, so the menu is released while its worker is busy.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } // released mid-load
    EXPECT_FALSE(loader->has_thread()) << "the worker was joined with the screen";
    EXPECT_FALSE(loader->is_loaded());
    EXPECT_EQ(loader->intro(), nullptr);
}

TEST_F(MainMenu, AnIntroLoadedInTimeIsPlayedAndEndsTheWait) {
    Menu menu(&system());
    menu.start_intro("intro/missing.a3d");
    ASSERT_NE(menu.intro_loader(), nullptr);
    std::set<std::string> groups;
    menu.collect_resource_groups(groups);
    // A pending intro adds its own resource group to the menu's, so both are loaded while it
    // waits.
    EXPECT_EQ(groups, (std::set<std::string>{"main_menu", "main_menu_intro"}));
    for (int i = 0; i < 500 && !menu.intro_loader()->is_loaded(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Activation takes the finished intro over to the background and drops the loader. The log
    // holds no end yet, since that waits for the intro to play out.
    menu.activate_control();
    EXPECT_EQ(menu.intro_loader(), nullptr);
    EXPECT_EQ(menu.log, (std::vector<std::string>{"intro started"}));
    ASSERT_NE(menu.background()->intro(), nullptr);
    menu.calculate(); // a missing animation plays for no time
    EXPECT_EQ(menu.log, (std::vector<std::string>{"intro started", "intro end", "menu shown"}));
}

// Hands out a token animation for each file that exists; nothing looks inside it.
class TokenBackend : public popcap::A3dAnimationBackend {
public:
    std::shared_ptr<popcap::a3d::Animation> load_animation(const std::string& path, int) override {
        // Relative paths are looked up in the scratch folder, the current one. A null result for a
        // missing file is what lets the survey notice a gap in its numbers.
        if (!std::filesystem::is_regular_file(path)) return nullptr;
        return std::make_shared<popcap::a3d::Animation>();
    }
    bool load_with_default_loader(popcap::a3d::Animation&, const std::string&, int) override { return false; }
    std::uint32_t memory_size(const popcap::a3d::Animation&) override { return 1; }
};

// The enabled flag, the survey screen and the animation backend belong to the process and not to a
// test, so this fixture puts all three back.
class Survey : public MainMenu {
protected:
    void SetUp() override {
        MainMenu::SetUp();
        previous_ = popcap::a3d_animation_backend();
        popcap::set_a3d_animation_backend(std::make_shared<TokenBackend>());
    }
    void TearDown() override {
        // The survey is switched off and released while the token backend and the application
        // still exist. Only then is the earlier backend restored and the base fixture taken down.
        gui::survey_enabled() = false;
        gui::release_survey_screen();
        popcap::set_a3d_animation_backend(previous_);
        MainMenu::TearDown();
    }
    std::shared_ptr<popcap::A3dAnimationBackend> previous_;
};

TEST_F(Survey, ItIsOffUnlessEnabledAndNeedsSomethingToShow) {
    EXPECT_FALSE(gui::survey_enabled());
    EXPECT_FALSE(gui::show_survey_screen(&system()));
    EXPECT_EQ(gui::survey_screen(), nullptr);
    // Enabling is not enough: with an empty folder there is no renderable to show, so the call
    // still fails and leaves no screen behind.
    gui::survey_enabled() = true;
    EXPECT_FALSE(gui::show_survey_screen(&system())) << "no picture, no animation";
    EXPECT_EQ(gui::survey_screen(), nullptr);
    EXPECT_FALSE(gui::make_survey_renderable("survey/nothing.a3d"));
}

TEST_F(Survey, NumberedAnimationsUpToTheFirstGapAreShownInTurnAndAClickCloses) {
    // Numbers 1, 2 and 4 exist. The search stops at the missing 3, so survey_4 is left out and two
    // renderables remain.
    for (const char* name : {"survey/survey.a3d", "survey/survey_2.a3d", "survey/survey_4.a3d"})
        ScratchFolder::write(name, "a3d");
    system().push(std::make_shared<popcap::BasicScreen>("")); // under the game screen
    auto game = attach();
    gui::survey_enabled() = true;
    ASSERT_TRUE(gui::show_survey_screen(&system()));
    const std::shared_ptr<gui::SurveyScreen> survey = gui::survey_screen();
    ASSERT_NE(survey, nullptr);
    EXPECT_EQ(survey->renderables().size(), 2u);
    EXPECT_FALSE(gui::show_survey_screen(&system())) << "one survey a process";
    // One calculate does the whole takeover: it puts the survey on top, pops the plain screen and
    // detaches the game.
    system().calculate();
    EXPECT_EQ(system().top(), survey);
    EXPECT_EQ(system().screens().size(), 1u) << "every other screen popped";
    EXPECT_FALSE(system().game_attached()) << "the game was detached";

    // Token animations play for no time: that frame finished the front one.
    EXPECT_EQ(survey->renderables().size(), 1u);
    popcap::Input input;
    popcap::SelectPressEvent click(&input);
    // The click goes straight to the survey's own input. One renderable is still waiting, so an
    // empty system after the next calculate shows that a click closes the survey and does not just
    // move it on.
    survey->input()->process_event(click);
    system().calculate();
    EXPECT_TRUE(system().is_empty()) << "closed at once, whatever was left";
}

} // namespace
