// Pushed SDL events give one trace of widget and hook calls: widgets before
// the hook, click counts, drag target, enter and leave, characters, focus
// loss, hover, and a hook removed mid-delivery.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <win/user.h>

#include "appkit/AppKit.h"
#include "sexy/WidgetManager.h"

namespace {

using Trace = std::vector<std::string>;

// Points at the running test's trace, and is null outside the part of a test that is recorded.
Trace* gTrace = nullptr;

// Calls made while no trace is set, as during set-up and tear-down, are dropped.
void Log(const std::string& s) {
    if (gTrace) gTrace->push_back(s);
}

// Writes each input call as one line under its name. It asks for focus so that keys, characters
// and the wheel can reach it.
struct TraceWidget : Sexy::Widget {
    explicit TraceWidget(std::string name) : mName(std::move(name)) { mWantsFocus = true; }
    void MouseEnter() override { Log(mName + ":enter"); }
    void MouseLeave() override { Log(mName + ":leave"); }
    void MouseMove(int x, int y) override { Log(mName + ":move " + std::to_string(x) + "," + std::to_string(y)); }
    void MouseDrag(int x, int y) override { Log(mName + ":drag " + std::to_string(x) + "," + std::to_string(y)); }
    void MouseDown(int, int, int b, int c) override {
        Log(mName + ":down " + std::to_string(b) + " " + std::to_string(c));
        // Runs after the line is logged, so a callback that changes the manager cannot hide the
        // press itself.
        if (onDown) onDown();
    }
    void MouseUp(int, int, int b, int c) override { Log(mName + ":up " + std::to_string(b) + " " + std::to_string(c)); }
    void MouseWheel(int d) override { Log(mName + ":wheel " + std::to_string(d)); }
    void KeyDown(Sexy::KeyCode k) override { Log(mName + ":keydown " + std::to_string(int(k))); }
    void KeyUp(Sexy::KeyCode k) override { Log(mName + ":keyup " + std::to_string(int(k))); }
    void KeyChar(wchar_t c) override { Log(mName + ":char " + std::to_string(int(c))); }
    std::string mName;
    std::function<void()> onDown;
};

// The hook's lines go into the same trace as the widgets', which is what lets the tests check the
// order between them.
struct TraceHook : Sexy::InputProcessorBase {
    void mouse_move(int x, int y) override { Log("hook:move " + std::to_string(x) + "," + std::to_string(y)); }
    void mouse_down(int, int, int c) override { Log("hook:down " + std::to_string(c)); }
    void mouse_up(int, int, int c) override { Log("hook:up " + std::to_string(c)); }
    void mouse_wheel(int a) override { Log("hook:wheel " + std::to_string(a)); }
    void mouse_hover(int x, int y) override { Log("hook:hover " + std::to_string(x) + "," + std::to_string(y)); }
    void mouse_leave() override { Log("hook:leave"); }
    void key_up(int k) override {
        Log("hook:keyup " + std::to_string(k));
        // Lets a test drop the hook while the manager is still delivering a key release to it.
        if (onKeyUp) onKeyUp();
    }
    void key_down(int k) override { Log("hook:keydown " + std::to_string(k)); }
    void key_char(wchar_t c) override { Log("hook:char " + std::to_string(int(c))); }
    std::function<void()> onKeyUp;
};

LRESULT CALLBACK HoverProc(HWND w, UINT m, WPARAM wp, LPARAM lp);
// The window procedure that a test's own procedure replaced. It must be set before messages
// arrive, as both procedures below forward to it.
WNDPROC gNext = nullptr;

// Logs the two tracking messages and passes every message on, so the framework's own handling goes
// on as before.
LRESULT CALLBACK HoverProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_MOUSEHOVER) Log("proc:hover " + std::to_string(GET_X_LPARAM(lp)) + "," + std::to_string(GET_Y_LPARAM(lp)));
    if (m == WM_MOUSELEAVE) Log("proc:leave");
    return CallWindowProc(gNext, w, m, wp, lp);
}

// Two widgets that do not overlap, A over 50 to 149 and B over 300 to 499 on both axes, with a
// hook on the manager and the focus on A.
class InputTrace : public ::testing::Test {
protected:
    void SetUp() override {
        app.InitAndFlush();
        app.ProcessMessages();
        a.Resize(50, 50, 100, 100);
        b.Resize(300, 300, 200, 200);
        app.mWidgetManager->AddWidget(&a);
        app.mWidgetManager->AddWidget(&b);
        app.mWidgetManager->SetInputProcessor(hook);
        app.mWidgetManager->SetFocus(&a);
        // Set last, so that adding the widgets and giving the focus leave no lines.
        gTrace = &trace;
    }
    void TearDown() override {
        gTrace = nullptr;
        app.mWidgetManager->SetInputProcessor(nullptr);
        app.mWidgetManager->RemoveWidget(&a);
        app.mWidgetManager->RemoveWidget(&b);
    }
    // Handles the queued events and returns a copy of only what they logged; lines from before the
    // call are cleared.
    Trace Pump() {
        trace.clear();
        app.ProcessMessages();
        return trace;
    }
    appkit::FakeApp app;
    TraceWidget a{"A"}, b{"B"};
    std::shared_ptr<TraceHook> hook = std::make_shared<TraceHook>();
    Trace trace;
};

// Widgets get positions relative to their own corner, the hook gets the window's: 350,360 is 50,60
// in B, whose corner is at 300,300.
TEST_F(InputTrace, MoveEntersThenHook) {
    appkit::PushMouseMotion(app, 100, 100);
    EXPECT_EQ(Pump(), (Trace{"A:enter", "A:move 50,50", "hook:move 100,100"}));
    appkit::PushMouseMotion(app, 350, 360);
    EXPECT_EQ(Pump(), (Trace{"A:leave", "B:enter", "B:move 50,60", "hook:move 350,360"}));
}

// One press as SDL reports it, with the lines expected from the widget and from the hook.
struct ClickCase {
    Uint8 button;
    Uint8 clicks;
    std::string widget;
    std::string hook;
};

// Widgets get the button as 0 left, 1 right, 2 middle, with a separate click count. The hook gets
// one number: 1 or 2 for left, 3 for middle, negative for right. Longer runs of clicks alternate,
// so a third click counts as 1 and a fourth as 2.
TEST_F(InputTrace, FiveClickCountsAndOddEvenMapping) {
    appkit::PushMouseMotion(app, 100, 100);
    // Uses up A's enter line, so that each press below gives exactly two lines.
    Pump();
    const ClickCase cases[] = {
        {SDL_BUTTON_LEFT, 1, "A:down 0 1", "hook:down 1"},   {SDL_BUTTON_LEFT, 2, "A:down 0 2", "hook:down 2"},
        {SDL_BUTTON_MIDDLE, 1, "A:down 2 1", "hook:down 3"}, {SDL_BUTTON_RIGHT, 1, "A:down 1 1", "hook:down -1"},
        {SDL_BUTTON_RIGHT, 2, "A:down 1 2", "hook:down -2"}, {SDL_BUTTON_LEFT, 3, "A:down 0 1", "hook:down 1"},
        {SDL_BUTTON_LEFT, 4, "A:down 0 2", "hook:down 2"},
    };
    for (const ClickCase& c : cases) {
        appkit::PushMouseButton(app, 100, 100, c.button, true, c.clicks);
        Trace t = Pump();
        // Must stop the test on failure, as the next lines index the trace.
        ASSERT_EQ(t.size(), 2u) << c.widget;
        EXPECT_EQ(t[0], c.widget);
        EXPECT_EQ(t[1], c.hook);
        // The button is let go before the next case, so that every press starts with none held.
        appkit::PushMouseButton(app, 100, 100, c.button, false, c.clicks);
        Pump();
    }
}

// While the button is held A gets the motion even over B, still relative to A's corner: 350 - 50 =
// 300. Leave and enter wait for the release, and come after A's up call.
TEST_F(InputTrace, DragStaysWithThePressedWidget) {
    appkit::PushMouseMotion(app, 100, 100);
    appkit::PushMouseButton(app, 100, 100, SDL_BUTTON_LEFT, true);
    Pump();
    appkit::PushMouseMotion(app, 350, 350);
    EXPECT_EQ(Pump(), (Trace{"A:drag 300,300", "hook:move 350,350"}));
    appkit::PushMouseButton(app, 350, 350, SDL_BUTTON_LEFT, false);
    EXPECT_EQ(Pump(), (Trace{"A:up 0 1", "A:leave", "B:enter", "hook:up 1"}));
}

// No motion is pushed, so it is the focus given in set-up that brings the wheel to A.
TEST_F(InputTrace, WheelGoesToFocusThenHook) {
    appkit::PushMouseWheel(app, -2);
    EXPECT_EQ(Pump(), (Trace{"A:wheel -2", "hook:wheel -2"}));
}

// The key and the text are both pushed, yet one character comes out: z is the 26th letter, and
// Ctrl turns it into 26.
TEST_F(InputTrace, CtrlZIsCharacter26) {
    appkit::PushKey(app, SDLK_LCTRL, true, KMOD_LCTRL);
    appkit::PushKey(app, SDLK_z, true, KMOD_LCTRL);
    appkit::PushText(app, "z");
    EXPECT_EQ(Pump(), (Trace{"A:keydown 17", "hook:keydown 17", "A:keydown 90", "hook:keydown 90", "A:char 26",
                             "hook:char 26"}));
}

TEST_F(InputTrace, CharactersOncePerCodePoint) {
    // Seven bytes of UTF-8 make three calls. The last value, 128512, needs a wchar_t wider than 16
    // bits.
    appkit::PushText(app, "a\xC3\xA9\xF0\x9F\x98\x80"); // a, e acute, U+1F600
    EXPECT_EQ(Pump(), (Trace{"A:char 97", "hook:char 97", "A:char 233", "hook:char 233", "A:char 128512",
                             "hook:char 128512"}));
    // No text event is pushed for Return; its character 13 comes from the key press.
    appkit::PushKey(app, SDLK_RETURN, true);
    EXPECT_EQ(Pump(), (Trace{"A:keydown 13", "hook:keydown 13", "A:char 13", "hook:char 13"}));
}

// The last argument of the second push marks it as a repeat. Two presses are then closed by a
// single release.
TEST_F(InputTrace, AutoRepeatRepeatsKeyDown) {
    appkit::PushKey(app, SDLK_LEFT, true);
    appkit::PushKey(app, SDLK_LEFT, true, KMOD_NONE, true);
    appkit::PushKey(app, SDLK_LEFT, false);
    EXPECT_EQ(Pump(), (Trace{"A:keydown 37", "hook:keydown 37", "A:keydown 37", "hook:keydown 37", "A:keyup 37",
                             "hook:keyup 37"}));
}

TEST_F(InputTrace, HidingTheHoveredWidgetLeavesWithoutAHookCall) {
    appkit::PushMouseMotion(app, 100, 100);
    Pump();
    trace.clear();
    // Nothing is pumped here: the leave call comes from within SetVisible, and showing the widget
    // again enters it with no new motion. The second check still holds the first line because the
    // trace is not cleared between.
    a.SetVisible(false);
    EXPECT_EQ(trace, (Trace{"A:leave"}));
    a.SetVisible(true);
    EXPECT_EQ(trace, (Trace{"A:leave", "A:enter"}));
}

// Releases come in rising key code, not in the order pressed: 37 for the left arrow before 65 for
// A. Both the manager's key state and GetAsyncKeyState must then show the key as up.
TEST_F(InputTrace, FocusLossReleasesHeldKeys) {
    appkit::PushKey(app, SDLK_a, true);
    appkit::PushKey(app, SDLK_LEFT, true);
    Pump();
    EXPECT_TRUE(app.mWidgetManager->IsKeyDown('A'));
    app.mCalls.clear();
    appkit::PushFocus(app, false);
    EXPECT_EQ(Pump(), (Trace{"A:keyup 37", "hook:keyup 37", "A:keyup 65", "hook:keyup 65"}));
    EXPECT_EQ(app.mCalls, (std::vector<std::string>{"LostFocus"}));
    EXPECT_FALSE(app.mWidgetManager->IsKeyDown('A'));
    EXPECT_EQ(GetAsyncKeyState('A'), 0);
}

// The rest begins at the first motion: 300 + 99 = 399 ms gives nothing, and one more millisecond
// fires. The position reported is 200,200, where the rest began, not the later 203,202.
TEST_F(InputTrace, HoverAfterRestingFor400ms) {
    gNext = reinterpret_cast<WNDPROC>(SetWindowLongPtr(app.GetWindow(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HoverProc)));
    TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, app.GetWindow(), HOVER_DEFAULT};
    TrackMouseEvent(&tme);
    appkit::PushMouseMotion(app, 200, 200);
    // Pumped before the clock moves, so that the rest is counted from this moment.
    Pump();
    app.mFakeClock.Advance(300);
    appkit::PushMouseMotion(app, 203, 202); // within 4 px: still resting
    Pump();
    app.mFakeClock.Advance(99);
    EXPECT_EQ(Pump(), Trace{});
    app.mFakeClock.Advance(1);
    EXPECT_EQ(Pump(), (Trace{"proc:hover 200,200"}));
    app.mFakeClock.Advance(1000);
    EXPECT_EQ(Pump(), Trace{}) << "hover fires once per arming";
    SetWindowLongPtr(app.GetWindow(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gNext));
}

TEST_F(InputTrace, HoverTimeFromConfiguration) {
    app.mMouseHoverTime = 50;
    gNext = reinterpret_cast<WNDPROC>(SetWindowLongPtr(app.GetWindow(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HoverProc)));
    // HOVER_DEFAULT takes the time from the application's setting, here 50 ms in place of 400.
    TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_HOVER, app.GetWindow(), HOVER_DEFAULT};
    TrackMouseEvent(&tme);
    appkit::PushMouseMotion(app, 10, 10);
    Pump();
    app.mFakeClock.Advance(50);
    EXPECT_EQ(Pump(), (Trace{"proc:hover 10,10"}));
    SetWindowLongPtr(app.GetWindow(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gNext));
}

// The widget is called before the hook, so a hook it removes must not see that same press. The
// enter line appears because no motion came before the click.
TEST_F(InputTrace, HookRemovedByAWidgetGetsNothing) {
    a.onDown = [this] { app.mWidgetManager->SetInputProcessor(nullptr); };
    appkit::PushMouseButton(app, 100, 100, SDL_BUTTON_LEFT, true);
    EXPECT_EQ(Pump(), (Trace{"A:enter", "A:down 0 1"}));
}

// The hook removes itself during the first release. B's key, 66, must still reach the widget, but
// no longer the hook.
TEST_F(InputTrace, HookRemovedInsideReleaseAllKeysGetsNoMoreCalls) {
    appkit::PushKey(app, SDLK_a, true);
    appkit::PushKey(app, SDLK_b, true);
    Pump();
    // Watches the hook without keeping it alive, to show at the end that nothing still holds it.
    std::weak_ptr<TraceHook> weak = hook;
    hook->onKeyUp = [this] { app.mWidgetManager->SetInputProcessor(nullptr); };
    hook.reset(); // only the manager holds it now
    appkit::PushFocus(app, false);
    EXPECT_EQ(Pump(), (Trace{"A:keyup 65", "hook:keyup 65", "A:keyup 66"}));
    EXPECT_TRUE(weak.expired());
}

// Returning 0 without forwarding keeps the close message from the framework's procedure, so the
// application stays open.
LRESULT CALLBACK CloseCounter(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_CLOSE) Log("proc:close " + std::to_string(wp));
    // Swallowed, as an application that may not close yet does.
    if (m == WM_CLOSE) return 0;
    return CallWindowProc(gNext, w, m, wp, lp);
}

// Both events are queued before one pump, and must come out as a single WM_CLOSE.
TEST_F(InputTrace, WindowCloseAndQuitGiveOneCloseRequest) {
    gNext = reinterpret_cast<WNDPROC>(SetWindowLongPtr(app.GetWindow(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CloseCounter)));
    appkit::PushWindowEvent(app, SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(Pump(), (Trace{"proc:close 0"}));
    EXPECT_FALSE(app.mShutdown);
    // With the framework's procedure back in place, the same close event now sets the shutdown
    // flag.
    SetWindowLongPtr(app.GetWindow(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gNext));
    appkit::PushWindowEvent(app, SDL_WINDOWEVENT_CLOSE);
    Pump();
    EXPECT_TRUE(app.mShutdown) << "the framework's procedure shuts down";
}

} // namespace
