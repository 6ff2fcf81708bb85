// F9 in design mode with the property window library beside the program:
// hiding saves the window position and fits the window into the work area,
// then saves the property files; showing switches to a window first and
// restores the saved position.
#include "WindowTestSupport.h"

#include "../../../kit/DeveloperLibraryHook.h"
#include "../../../properties/property_wnd/PropertyWndScript.h"

#include "orvex/popcap/Config.h"
#include "orvex/popcap/ConfigValues.h"
#include "orvex/popcap/DesignMode.h"
#include "orvex/popcap/PopCapPropertyHolder.h"
#include "orvex/popcap/PropertyManagerSelecter.h"
#include "orvex/popcap/VisualHoldersOverlay.h"
#include "orvex/properties/Properties.h"

#include <sexy/KeyCodes.h>
#include <sexy/WidgetManager.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orvex::popcap;
namespace cv = orvex::popcap::config_values;

using TestApp = ScreenlessApp;

// Runs each test in design mode with a scripted property window in place of the library. The
// script logs the calls it receives, which is how the tests see showing and hiding. It builds on
// RegistryTest, so window positions go to a registry file in the scratch folder.
class PropertyWindowKey : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        hook_.script("property_wnd", &window_, nullptr);
        set(cv::debug_design_mode, true);
        // Drops an instance left from before, so that the test's first PropertyWnd::instance() is
        // made with the hook in place.
        PropertyWnd::release_instance();
    }
    // Releases the property window while the script it talks to still exists, then puts the shared
    // settings back to false, since the configuration outlives the fixture. The registry goes
    // last, in the reverse order of SetUp.
    void TearDown() override {
        PropertyWnd::release_instance();
        PropertyManagerSelecter::set_instance(nullptr);
        set(cv::debug_design_mode, false);
        set(cv::app_save_window_pos, false);
        RegistryTest::TearDown();
    }
    // Writes the setting into the configuration and then has the value object load it; the write
    // alone is not relied on to reach the object.
    static void set(ConfigValueReadOnly<bool>& value, bool on) {
        app_config().set(value.path(), on);
        value.load();
    }
    // Compares whole log entries, so it suits calls logged without arguments, such as "hide".
    bool logged(const std::string& call) const {
        return std::find(window_.log.begin(), window_.log.end(), call) != window_.log.end();
    }

    devlib_test::Hook hook_;
    devlib_test::PropertyWndScript window_;
};

} // namespace

TEST_F(PropertyWindowKey, HidesSavesAndFitsOrSwitchesRestoresAndShows) {
    struct Case {
        bool shown, windowed, save_pos;
    };
    // All eight combinations. Each round begins with the window at 40; 30 and the registry holding
    // 200; 150, so the two places tell afterwards whether the position was saved, restored or left
    // alone.
    const Case cases[] = {{true, true, true},   {true, true, false},   {true, false, true},   {true, false, false},
                          {false, true, true},  {false, true, false},  {false, false, true},  {false, false, false}};
    const std::string key = window_position_key(1024, 768);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shown) + std::to_string(c.windowed) + std::to_string(c.save_pos));
        set(cv::app_save_window_pos, c.save_pos);
        // Written anew each round, because a round that hides the property window saves x="5" into
        // this file.
        ScratchFolder::write("common.xml", "<root><a x=\"1\"/></root>");
        auto selecter = std::make_shared<PropertyManagerSelecter>();
        PropertyManagerSelecter::set_instance(selecter);
        selecter->register_property_manager(common_property_manager_id, "common.xml");
        ScratchFolder::write("lang.xml", "<root><a t=\"hello\"/></root>");
        selecter->register_property_manager(lang_property_manager_id, "lang.xml");
        TestApp app;
        app.MakeWindow();
        // Without a video driver there is no real window to move, so the whole test is skipped,
        // not just this round.
        if (!app.GetWindow() || !app.GetWindow()->sdl) GTEST_SKIP() << "no video driver";
        RECT rect{};
        ASSERT_TRUE(GetWindowRect(app.GetWindow(), &rect));
        const int w = rect.right - rect.left, h = rect.bottom - rect.top;
        MoveWindow(app.GetWindow(), 40, 30, w, h, TRUE);
        store(key, "200; 150");
        PropertyWnd& wnd = PropertyWnd::instance();
        ASSERT_TRUE(wnd.is_available());
        if (c.shown) wnd.show();
        // Sets only the flag; the screen mode itself is not switched here.
        app.mIsWindowed = c.windowed;
        // Changed in memory only. Whether the files hold the new values later shows if the key
        // saved them.
        common_property_manager()->find_properties("root/a")->property("x")->set_value("5");
        lang_property_manager()->find_properties("root/a")->property("t")->set_value("bye");
        // Forgets the show call made while preparing the round, so that the checks below see only
        // what the key caused.
        window_.log.clear();

        EXPECT_TRUE(app.developer_key(Sexy::KEYCODE_F9, false));

        ASSERT_TRUE(GetWindowRect(app.GetWindow(), &rect));
        if (c.shown) {
            EXPECT_FALSE(wnd.is_shown());
            EXPECT_TRUE(logged("hide"));
            // Saving needs both the setting and a window: a full screen position is not stored,
            // and the registry keeps 200; 150.
            const bool saved = c.save_pos && c.windowed;
            EXPECT_EQ(stored(key), saved ? "40; 30" : "200; 150");
            if (saved) {
                RECT work{};
                ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
                const int fitted_w = rect.right - rect.left, fitted_h = rect.bottom - rect.top;
                EXPECT_LE(fitted_w, work.right - work.left);
                EXPECT_LE(fitted_h, work.bottom - work.top);
                // The fitted window is centered in the work area: with a work area 1920 wide
                // starting at 0 and a window 1024 wide, left would be (1920 - 1024) / 2 = 448. The
                // stored 40; 30 is thus the position from before the fitting.
                EXPECT_EQ(rect.left, work.left + (work.right - work.left - fitted_w) / 2);
                EXPECT_EQ(rect.top, work.top + (work.bottom - work.top - fitted_h) / 2);
            } else if (c.windowed) {
                // With saving switched off the window is not fitted either and stays where it was.
                EXPECT_EQ(rect.left, 40);
                EXPECT_EQ(rect.top, 30);
            }
            EXPECT_NE(ScratchFolder::read("common.xml").find("x=\"5\""), std::string::npos);
            EXPECT_NE(ScratchFolder::read("lang.xml").find("t=\"bye\""), std::string::npos);
        } else {
            // Holds for the full screen rounds too: the key leaves full screen before showing the
            // property window.
            EXPECT_TRUE(app.mIsWindowed);
            EXPECT_TRUE(wnd.is_shown());
            // The logged show call carries arguments after its name, so only the beginning is
            // compared.
            EXPECT_TRUE(std::any_of(window_.log.begin(), window_.log.end(),
                                    [](const std::string& s) { return s.rfind("show ", 0) == 0; }));
            if (c.save_pos) {
                // Applies whatever the mode was before, since the application is in a window by
                // now.
                EXPECT_EQ(rect.left, 200);
                EXPECT_EQ(rect.top, 150);
            } else if (c.windowed) {
                EXPECT_EQ(rect.left, 40);
                EXPECT_EQ(rect.top, 30);
            }
            // Showing does not save the properties; the file still has the old x.
            EXPECT_EQ(ScratchFolder::read("common.xml").find("x=\"5\""), std::string::npos);
        }
    }
}

TEST_F(PropertyWindowKey, FittingShrinksAWindowLargerThanTheWorkAreaKeepingItsAspect) {
    TestApp app;
    app.MakeWindow();
    if (!app.GetWindow() || !app.GetWindow()->sdl) GTEST_SKIP() << "no video driver";
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    const int work_w = work.right - work.left, work_h = work.bottom - work.top;
    // Twice the work width by one and a half times the work width is 4:3, for example 3840 by 2880
    // for a work area 1920 wide.
    MoveWindow(app.GetWindow(), 10, 10, work_w * 2, work_w * 3 / 2, TRUE);
    RECT rect{}, client{};
    ASSERT_TRUE(GetWindowRect(app.GetWindow(), &rect));
    // Makes sure the window really became too large, otherwise the fitting would have nothing to
    // shrink.
    ASSERT_GT(rect.right - rect.left, work_w);
    app.center_window();
    ASSERT_TRUE(GetWindowRect(app.GetWindow(), &rect));
    ASSERT_TRUE(GetClientRect(app.GetWindow(), &client));
    EXPECT_LE(rect.right - rect.left, work_w);
    EXPECT_LE(rect.bottom - rect.top, work_h);
    // The aspect is measured on the client area, because a window frame would shift the ratio.
    EXPECT_NEAR(double(client.right) / client.bottom, 4.0 / 3.0, 0.01);
    EXPECT_EQ(rect.left, work.left + (work_w - (rect.right - rect.left)) / 2);
}

TEST_F(PropertyWindowKey, CtrlHTogglesThePublishedVisualEditorOnly) {
    TestApp app;
    PopCapVisualHoldersManager editor;
    EXPECT_TRUE(app.developer_key('H', true));
    // With no editor published the key is still taken, but it has nothing to show.
    EXPECT_FALSE(editor.shown());
    PopCapVisualHoldersManager::set_instance(&editor);
    EXPECT_TRUE(app.developer_key('H', true));
    EXPECT_TRUE(PopCapVisualHoldersManager::is_shown());
    EXPECT_TRUE(app.mWidgetManager->HasWidget(&editor.impl()));
    // Plain H is not taken and leaves the editor shown.
    EXPECT_FALSE(app.developer_key('H', false));
    EXPECT_TRUE(editor.shown());
    EXPECT_TRUE(app.developer_key('H', true));
    EXPECT_FALSE(PopCapVisualHoldersManager::is_shown());
    EXPECT_FALSE(app.mWidgetManager->HasWidget(&editor.impl()));
    // The published editor is its own switch: Ctrl+H needs no design mode.
    set(cv::debug_design_mode, false);
    EXPECT_TRUE(app.developer_key('H', true));
    EXPECT_TRUE(PopCapVisualHoldersManager::is_shown());
    // F5, unlike Ctrl+H, is refused once design mode is off.
    EXPECT_FALSE(app.developer_key(Sexy::KEYCODE_F5, false));
    // The editor is declared after the application and so destroyed before it; hiding it first
    // takes its overlay out of the widget manager in time.
    editor.hide();
    PopCapVisualHoldersManager::set_instance(nullptr);
}

TEST_F(PropertyWindowKey, AShutdownWithTheVisualEditorShownHidesItFirst) {
    // Declared outside the block, so that the editor outlives the application and can be asked
    // afterwards.
    PopCapVisualHoldersManager editor;
    PopCapVisualHoldersManager::set_instance(&editor);
    {
        TestApp app;
        app.SetCursor(2);
        EXPECT_TRUE(app.developer_key('H', true));
        ASSERT_TRUE(app.mWidgetManager->HasWidget(&editor.impl()));
    }
    // The widget manager deletes what it still holds: the editor's overlay
    // is its own.
    EXPECT_FALSE(editor.shown());
    PopCapVisualHoldersManager::set_instance(nullptr);
}

TEST_F(PropertyWindowKey, WhileTheWindowIsShownASwitchAndTheShutdownSaveThePosition) {
    set(cv::app_save_window_pos, true);
    const std::string key = window_position_key(1024, 768);
    // The first round saves through a switch to full screen, the second only through the
    // application's end.
    for (const bool shutdown : {false, true}) {
        SCOPED_TRACE(shutdown);
        // Overwrites what the previous round stored, so that 60; 70 can only come from this one.
        store(key, "0; 0");
        {
            TestApp app;
            app.MakeWindow();
            if (!app.GetWindow() || !app.GetWindow()->sdl) GTEST_SKIP() << "no video driver";
            RECT rect{};
            ASSERT_TRUE(GetWindowRect(app.GetWindow(), &rect));
            MoveWindow(app.GetWindow(), 60, 70, rect.right - rect.left, rect.bottom - rect.top, TRUE);
            PropertyWnd::instance().show();
            ASSERT_TRUE(PropertyWnd::instance().is_shown());
            if (!shutdown) {
                app.SwitchScreenMode(false, app.mIs3D, false);
                EXPECT_EQ(stored(key), "60; 70");
            }
        }
        // Checked after the application is gone: in the first round its end must also leave the
        // position saved by the switch as it was.
        EXPECT_EQ(stored(key), "60; 70");
    }
}
