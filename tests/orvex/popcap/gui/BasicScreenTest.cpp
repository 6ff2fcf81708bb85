/*
 * Runs screens through a real screen system and widget manager to check how their root controls
 * enter and leave the manager, receive input, wait for loading and play effects. Test screens
 * count their hook calls, while effects and loading screens are held open until a test ends them.
 * After a push or a close, the tests call calculate() before they look at the stack. Further tests
 * cover the fader behind pop-ups, the debug outline, the grey conversion and the drawer for
 * inactive screens, which is configured by a skin document.
 */
#include "orvex/popcap/BasicScreen.h"
#include "orvex/popcap/GrmLoadingScreen.h"
#include "orvex/popcap/ScreenEffect.h"
#include "orvex/popcap/ScreenSystem.h"
#include "orvex/popcap/Skin.h"

#include <appkit/AppKit.h>
#include <m/exception.h>
#include <sexy/MemoryImage.h>
#include <sexy/Graphics.h>
#include <sexy/WidgetManager.h>
#include <sexy/WidgetsFaderEffect.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

using namespace orvex::popcap;
using orvex::math::Point2;

// The empty on_start keeps loading from beginning, so the screen stays up until the test calls
// finish().
class HeldLoading : public GrmLoadingScreen {
public:
    void on_start() override {}
    void finish() { close_screen(); }
};

// Counts the hooks a screen receives. The two effects are plain pointers to objects owned by the
// test, and null means that the screen has no effect.
class TestScreen : public BasicScreen {
public:
    using BasicScreen::BasicScreen;
    void on_escape() override { ++escapes; }
    void on_enter() override { ++enters; }
    void on_background_press() override { ++presses; }
    ScreenEffect* show_effect() override { return show; }
    ScreenEffect* hide_effect() override { return hide_fx; }
    void on_show_effect_finished() override { ++show_finished; }
    void on_hide_effect_finished() override { ++hide_finished; }
    std::shared_ptr<GrmLoadingScreen> create_loading_screen() override {
        // A reference is kept here so that the test can end the loading itself.
        loading = std::make_shared<HeldLoading>();
        return loading;
    }
    int escapes = 0, enters = 0, presses = 0, show_finished = 0, hide_finished = 0;
    ScreenEffect* show = nullptr;
    ScreenEffect* hide_fx = nullptr;
    std::shared_ptr<HeldLoading> loading;
};

// Plays until the test clears running, and counts how often it is cut off through stop().
class RunningEffect : public ScreenEffect {
public:
    bool running = true;
    int stops = 0;
    bool is_running() override { return running; }
    void stop() override { ++stops; }
};

// Answers true to both filtering and processing, so an event that reaches it counts as processed.
class Button : public Control {
public:
    EventFilterResult filter_event(const events::Event&) override { return true; }
    EventProcessResult process_event(const events::Event&) override { return true; }
};

class BasicScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The centred positions expected below follow from this size.
        set_content_dimensions(1024, 768);
        // One UpdateFrame() stands for 0.1 seconds, which the drawer's fade steps are computed
        // from.
        manager.mFrameTimeMs = 100;
    }
    void TearDown() override { system.clear(); }
    Sexy::WidgetManager manager;
    // Declared after the manager whose address it takes, and therefore destroyed before it.
    ScreenSystem system{&manager, nullptr};
};

TEST_F(BasicScreenTest, TheRootIsInTheWidgetManagerExactlyWhileOnTheStackAndActivatesAtOnceWithoutGroups) {
    auto screen = std::make_shared<TestScreen>("");
    Sexy::Widget* root = screen->control()->widget();
    EXPECT_NE(root->mWidgetFlagsMod.mRemoveFlags, 0); // inert until shown
    system.push(screen);
    system.calculate();
    EXPECT_TRUE(manager.HasWidget(root));
    EXPECT_TRUE(screen->control()->is_active());
    EXPECT_EQ(root->mWidgetFlagsMod.mRemoveFlags, 0);
    screen->close();
    system.calculate();
    EXPECT_FALSE(manager.HasWidget(root));
    EXPECT_FALSE(screen->is_in_system());
}

TEST_F(BasicScreenTest, AScreenPushedAgainComesOnTopOfTheWidgets) {
    auto a = std::make_shared<TestScreen>(""), b = std::make_shared<TestScreen>("");
    system.push(a);
    system.push(b);
    system.calculate();
    // Pushing a screen that is already on the stack moves it to the top; its root must follow to
    // the end of the manager's list, where the topmost widget is.
    system.push(a);
    system.calculate();
    EXPECT_EQ(manager.GetWidgets().back(), a->control()->widget());
}

TEST_F(BasicScreenTest, AScreenWithAGroupWaitsForTheLoadingScreen) {
    auto screen = std::make_shared<TestScreen>("");
    screen->set_resource_group("menu");
    system.push(screen);
    system.calculate();
    // Stops the test here if no loading screen was made, since the lines below dereference it.
    ASSERT_NE(screen->loading, nullptr);
    EXPECT_EQ(screen->loading->groups(), std::set<std::string>{"menu"});
    EXPECT_EQ(system.top(), screen->loading);
    EXPECT_FALSE(screen->control()->is_active());
    screen->loading->finish();
    // Closing the loading screen activates the waiting one at once; the top of the stack is looked
    // at only after the next calculate().
    EXPECT_TRUE(screen->control()->is_active());
    system.calculate();
    EXPECT_EQ(system.top(), screen);
}

TEST_F(BasicScreenTest, PopUpsAreCentredAndOtherScreensSitAtMinusTheContentOffset) {
    auto base = std::make_shared<TestScreen>("");
    auto popup = std::make_shared<TestScreen>("");
    popup->control()->resize({200, 100});
    system.push(base);
    system.push_popup(popup);
    system.calculate();
    // Centred in 1024 by 768: (1024 - 200) / 2 = 412 and (768 - 100) / 2 = 334.
    EXPECT_EQ(popup->control()->position(), Point2<int>(412, 334));
    // Moved away on purpose, so that the same position afterwards can only come from
    // place_screens().
    popup->control()->move({0, 0});
    system.place_screens();
    EXPECT_EQ(popup->control()->position(), Point2<int>(412, 334));
    EXPECT_EQ(base->control()->position(), Point2<int>(0, 0));
}

TEST_F(BasicScreenTest, EscapeEnterAndPressReachTheScreenOnlyWhenNothingProcessedThem) {
    auto screen = std::make_shared<TestScreen>("");
    screen->control()->resize({1024, 768});
    system.push(screen);
    system.calculate();
    manager.KeyDown(Sexy::KEYCODE_ESCAPE);
    manager.KeyDown(Sexy::KEYCODE_RETURN);
    manager.MouseDown(5, 5, 1);
    EXPECT_EQ(screen->escapes, 1);
    EXPECT_EQ(screen->enters, 1);
    EXPECT_EQ(screen->presses, 1);
    // A child that takes everything: the second Escape is processed there and the screen's count
    // stays at 1.
    Button button;
    screen->control()->add_child(&button);
    manager.KeyUp(Sexy::KEYCODE_ESCAPE);
    manager.KeyDown(Sexy::KEYCODE_ESCAPE);
    EXPECT_EQ(screen->escapes, 1);
    // The button is local to the test while the system still holds the screen, so it has to leave
    // its parent before it is destroyed.
    button.remove_from_parent();
}

TEST_F(BasicScreenTest, AScreenUnderAPopUpProcessesNothingAndThePopUpTakesEverything) {
    auto base = std::make_shared<TestScreen>(""), popup = std::make_shared<TestScreen>("");
    system.push(base);
    system.push_popup(popup);
    system.calculate();
    Control* processor = nullptr;
    Button probe;
    // The probe only observes: it sits behind the base screen and answers false. By the time the
    // key arrives there, the event already names the control that processed it, and that must be
    // the pop-up.
    probe.set_process_handler([&](const events::Event& e, Control*) {
        processor = e.processing_control();
        return EventProcessResult(false);
    });
    manager.AddWidget(probe.widget());
    manager.PutBehind(probe.widget(), base->control()->widget());
    manager.KeyDown(Sexy::KEYCODE_ESCAPE);
    EXPECT_EQ(base->escapes, 0);
    EXPECT_EQ(popup->escapes, 1);
    EXPECT_EQ(processor, popup->control());
    manager.RemoveWidget(probe.widget());
}

TEST_F(BasicScreenTest, AShowEffectThatOverridesNothingEndsInTheFirstCalculate) {
    auto screen = std::make_shared<TestScreen>("");
    // The base class is used as it is and does not keep running, so one calculate() both starts
    // and finishes it, and the effect layer is out of the manager again.
    ScreenEffect nothing;
    screen->show = &nothing;
    system.push(screen);
    system.calculate();
    EXPECT_EQ(screen->show_finished, 1);
    EXPECT_TRUE(screen->control()->is_visible());
    EXPECT_FALSE(manager.HasWidget(screen->effect_layer()->widget()));
}

TEST_F(BasicScreenTest, TheEffectLayerTakesEveryEventWhileAnEffectPlays) {
    auto screen = std::make_shared<TestScreen>("");
    RunningEffect effect;
    screen->show = &effect;
    system.push(screen);
    system.calculate();
    EXPECT_TRUE(manager.HasWidget(screen->effect_layer()->widget()));
    // The root is hidden while the effect plays, and the layer in the manager swallows the Escape
    // that follows.
    EXPECT_FALSE(screen->control()->is_visible());
    manager.KeyDown(Sexy::KEYCODE_ESCAPE);
    EXPECT_EQ(screen->escapes, 0);
    // Hiding the screen cuts the playing effect off.
    system.push(std::make_shared<TestScreen>(""));
    system.calculate();
    EXPECT_EQ(effect.stops, 1);
    EXPECT_FALSE(effect.is_active());
    // An effect that is cut short must still give the root its visibility back, or the screen
    // would stay invisible when it returns to the top.
    EXPECT_TRUE(screen->control()->is_visible());
    EXPECT_FALSE(manager.HasWidget(screen->effect_layer()->widget()));
}

TEST_F(BasicScreenTest, TheHideEffectEndsWithAPopOfTheTopScreen) {
    auto screen = std::make_shared<TestScreen>("");
    RunningEffect effect;
    screen->hide_fx = &effect;
    system.push(screen);
    system.calculate();
    screen->close_with_effect(true);
    system.calculate();
    // The closing screen keeps its place at the top for as long as its effect runs.
    EXPECT_EQ(system.top(), screen);
    effect.running = false;
    // Two rounds are allowed between the end of the effect and the empty stack.
    system.calculate();
    system.calculate();
    EXPECT_EQ(screen->hide_finished, 1);
    EXPECT_TRUE(system.is_empty());
}

TEST_F(BasicScreenTest, ARootIsRequired) {
    auto screen = std::make_shared<TestScreen>("");
    EXPECT_NO_THROW(screen->control());
    try {
        // With one argument the screen makes its own root; an explicit null throws from the
        // constructor, so the next line is reached only if nothing was thrown.
        TestScreen none("", nullptr);
        ADD_FAILURE();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "There is no control installed.");
    }
}

// Reports itself active and does nothing else; the test only looks at which effect and target the
// manager holds.
class RecordingFader : public Sexy::WidgetsFaderEffect {
public:
    bool is_active() override { return true; }
    void finish(Sexy::Graphics*) override {}
    void draw_widget(Sexy::Widget*) override {}
    void start() override {}
    void update(float) override {}
};

TEST_F(BasicScreenTest, APopUpOnTopDarkensTheScreensBelowIt) {
    auto base = std::make_shared<TestScreen>(""), popup = std::make_shared<TestScreen>("");
    popup->control()->resize({100, 100});
    int made = 0;
    // Counts how many faders are made, which shows that a second draw reuses the first one.
    popup->control()->set_fader_factory([&] {
        ++made;
        return std::make_shared<RecordingFader>();
    });
    system.push(base);
    system.push_popup(popup);
    system.calculate();
    Sexy::MemoryImage target(1024, 768);
    Sexy::Graphics g(&target);
    manager.DrawWidgetsTo(&g);
    EXPECT_EQ(manager.GetFaderTarget(), popup->control()->widget());
    ASSERT_NE(manager.GetFaderEffect(), nullptr);
    manager.DrawWidgetsTo(&g);
    EXPECT_EQ(made, 1); // installed once
    // A screen without the fader clears another screen's target once the top is no pop-up.
    popup->close();
    system.calculate();
    // With its own fader off, the base screen has none to install, yet drawing it must still clear
    // the target that the closed pop-up left behind.
    base->control()->disable_background_fader();
    base->control()->resize({10, 10});
    manager.DrawWidgetsTo(&g);
    EXPECT_EQ(manager.GetFaderTarget(), nullptr);
}

TEST(ScreenOutline, TheDebugSwitchOutlinesTheScreen) {
    appkit::FakeApp app;
    auto screen = std::make_shared<TestScreen>("");
    screen->control()->resize({20, 10});
    Sexy::MemoryImage target(20, 10);
    target.Clear();
    {
        // The inner block destroys the graphics object before the pixels are read.
        Sexy::Graphics g(&target);
        screen->control()->draw_to(g, 0, 0);
    }
    EXPECT_EQ(target.GetBits()[0], 0u);
    app.mDebugOutline = true;
    {
        Sexy::Graphics g(&target);
        screen->control()->draw_to(g, 0, 0);
    }
    // The corner lies on the outline, an opaque grey of 100 per channel. The pixel in row 5,
    // column 10 is inside and stays clear, so the screen is framed and not filled.
    EXPECT_EQ(target.GetBits()[0], 0xFF646464u);
    EXPECT_EQ(target.GetBits()[5 * 20 + 10], 0u);
}

TEST(Grey, PureColoursBecomeTheirGreys) {
    Sexy::MemoryImage image(3, 1);
    image.GetBits()[0] = 0xFFFF0000u;
    image.GetBits()[1] = 0x8000FF00u;
    image.GetBits()[2] = 0xFF0000FFu;
    convert_to_grey(&image);
    // The three results fit weights of 0.3, 0.6 and 0.1 with the fraction dropped: 76.5 becomes
    // 76, 153 is exact and 25.5 becomes 25. Alpha is kept, as the 0x80 of the second pixel shows.
    EXPECT_EQ(image.GetBits()[0], 0xFF4C4C4Cu); // 76
    EXPECT_EQ(image.GetBits()[1], 0x80999999u); // 153
    EXPECT_EQ(image.GetBits()[2], 0xFF191919u); // 25
}

class DrawerTest : public BasicScreenTest {
protected:
    void SetUp() override {
        BasicScreenTest::SetUp();
        char pattern[] = "/tmp/popcap_drawer_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::ofstream(folder_ + "/skin.xml")
            << "<root><s><InactiveScreenDrawer><BlackAndWhite enabled=\"true\" alpha_inc_time=\"0.5\"/>"
               "</InactiveScreenDrawer></s><off><InactiveScreenDrawer><BlackAndWhite enabled=\"false\"/>"
               "</InactiveScreenDrawer></off></root>";
        // The path has to be set before the skin is created from it.
        set_common_skin_document_path(folder_ + "/skin.xml");
        create_common_skin(nullptr);
    }
    void TearDown() override {
        // The base class empties the stack first, so the system lets go of its screens while the
        // skin still exists.
        BasicScreenTest::TearDown();
        destroy_common_skin();
        set_common_skin_document_path("");
        std::filesystem::remove_all(folder_);
    }
    std::string folder_;
};

TEST_F(DrawerTest, TheBlackAndWhiteDrawerFadesInUnderEachPopUpFromZero) {
    auto screen = std::make_shared<TestScreen>("root/s");
    screen->control()->resize({64, 48});
    system.push(screen);
    system.calculate();
    manager.UpdateFrame();
    auto* drawer = dynamic_cast<InactiveScreenDrawer_BlackAndWhite*>(screen->control()->inactive_screen_drawer().get());
    ASSERT_NE(drawer, nullptr);
    EXPECT_FLOAT_EQ(drawer->fade_in_time(), 0.5f);
    // No picture is held while the screen is the top one.
    EXPECT_EQ(drawer->picture(), nullptr);
    auto popup = std::make_shared<TestScreen>("");
    system.push_popup(popup);
    system.calculate();
    manager.UpdateFrame();
    ASSERT_NE(drawer->picture(), nullptr);
    // One frame is 0.1 of the 0.5 seconds, so alpha reaches 255 * 0.2 = 51; four more frames bring
    // it to 255.
    EXPECT_FLOAT_EQ(drawer->alpha(), 51.0f);
    for (int i = 0; i < 4; ++i) manager.UpdateFrame();
    EXPECT_FLOAT_EQ(drawer->alpha(), 255.0f);
    popup->close();
    system.calculate();
    manager.UpdateFrame();
    EXPECT_EQ(drawer->picture(), nullptr);
    system.push_popup(popup);
    system.calculate();
    manager.UpdateFrame();
    // The same pop-up shown again starts a new fade: 51 after one frame, not the 255 reached
    // before.
    EXPECT_FLOAT_EQ(drawer->alpha(), 51.0f);
}

TEST_F(DrawerTest, NoDrawerWithoutTheNodeOrWhenItIsOff) {
    auto none = std::make_shared<TestScreen>("root/none");
    auto off = std::make_shared<TestScreen>("root/off");
    // The document has no such node at all, while the other screen's node exists with enabled set
    // to false; both give null.
    EXPECT_EQ(create_inactive_screen_drawer(none.get()), nullptr);
    EXPECT_EQ(create_inactive_screen_drawer(off.get()), nullptr);
}

} // namespace
