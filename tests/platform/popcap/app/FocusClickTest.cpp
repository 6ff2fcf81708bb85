// A click that comes with the window's focus, under a real X server: a busy
// frame handles both in one pump, and the click still reaches the widget.

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Processes.h"
#include "ScratchFolder.h"
#include "appkit/AppKit.h"
#include "sexy/Widget.h"
#include "sexy/WidgetManager.h"

// Xlib's macros (None, Bool...) come after the framework's headers.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;

struct PressWidget : Sexy::Widget {
    void MouseDown(int x, int y, int, int clicks) override {
        presses.push_back(std::to_string(clicks) + " at " + std::to_string(x) + "," + std::to_string(y));
    }
    std::vector<std::string> presses;
};

// The X server and the game's window on it; the application pumps only when told.
class OnXServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.path().empty());
        server = walkthrough::start_x_server(640, 480, scratch / "xvfb.out");
        ::setenv("DISPLAY", server.display.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        app = std::make_unique<appkit::FakeApp>();
        app->mWidth = 640;
        app->mHeight = 480;
        app->InitAndFlush();
        ASSERT_NE(app->GetWindow(), nullptr);
        ASSERT_NE(app->GetWindow()->sdl, nullptr) << "no window on " << server.display;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(app->GetWindow()->sdl, &info));
        ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
        window = info.info.x11.window;
        sdl_display = info.info.x11.display;
        display = XOpenDisplay(server.display.c_str());
        ASSERT_NE(display, nullptr);
        // Until the window is on the screen, its events handled.
        const auto until = std::chrono::steady_clock::now() + 20s;
        XWindowAttributes attributes{};
        while (XGetWindowAttributes(display, window, &attributes) && attributes.map_state != IsViewable &&
               std::chrono::steady_clock::now() < until) {
            app->ProcessMessages();
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_EQ(attributes.map_state, IsViewable);
        widget.Resize(0, 0, 640, 480);
        app->mWidgetManager->AddWidget(&widget);
    }
    void TearDown() override {
        if (app) {
            app->mWidgetManager->RemoveWidget(&widget);
            app.reset();
        }
        if (display) XCloseDisplay(display);
        if (server.pid > 0) walkthrough::stop(server.pid, 5s);
    }
    // The keyboard focus given to the window, or taken to the root, as a window manager does.
    void focus(bool on_window) {
        XSetInputFocus(display, on_window ? window : PointerRoot, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
    }
    // A real press and release (XTEST) at a place of the window.
    void click(int x, int y) {
        walkthrough::Launch launch;
        launch.argv = {"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y),
                       "mousedown", "1", "mouseup", "1"};
        launch.env = {{"DISPLAY", server.display}};
        launch.output = scratch / "xdotool.out";
        std::string why;
        ASSERT_TRUE(walkthrough::run(launch, 20s, &why)) << why;
        XSync(display, False);
    }

    // Until the release has come in on the application's connection, read
    // there but left for its next pump.
    bool release_queued() {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            XEventsQueued(sdl_display, QueuedAfterReading);
            bool found = false;
            XEvent event;
            // Looks at each queued event and takes none.
            XCheckIfEvent(sdl_display, &event, [](Display*, XEvent* e, XPointer found) {
                if (e->type == ButtonRelease) *reinterpret_cast<bool*>(found) = true;
                return False;
            }, reinterpret_cast<XPointer>(&found));
            if (found) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    test_kit::ScratchFolder scratch{"focus_click"};
    walkthrough::XServer server;
    std::unique_ptr<appkit::FakeApp> app;
    Display* display = nullptr;
    Display* sdl_display = nullptr; // the application's own connection
    Window window = 0;
    PressWidget widget;
};

TEST_F(OnXServer, AClickHandledInThePumpThatBringsTheFocusReachesTheWidget) {
    focus(false);
    app->ProcessMessages();
    app->ProcessMessages();
    widget.presses.clear();
    // The frame is busy while the focus comes and the player clicks: one pump
    // then handles both.
    focus(true);
    click(200, 150);
    ASSERT_TRUE(release_queued());
    app->ProcessMessages();
    EXPECT_EQ(widget.presses, (std::vector<std::string>{"1 at 200,150"}));
    EXPECT_TRUE(app->mHasFocus);
}

} // namespace
