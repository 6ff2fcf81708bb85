// The game window's position kept in the registry stand-in, and the window
// procedure of the application, with the offscreen driver.
#include "WindowTestSupport.h"

#include <win/user.h>

#include <cstring>
#include <thread>

#include <sched.h>

namespace {

using namespace orvex::popcap;

// Lets a test decide through allow_close whether the application agrees to be closed.
class TestApp : public ScreenlessApp {
public:
    bool can_close() override { return allow_close; }
    bool allow_close = true;
};

using WindowTest = RegistryTest;

// Threads the game starts after its application exists (loaders, the GL
// driver's, audio) inherit the main thread's processors: they must keep every
// processor the process may use.
TEST_F(WindowTest, TheApplicationLeavesTheThreadsItStartsEveryProcessor) {
    // Taken before the application exists, as the measure for both later sets.
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    TestApp app;
    cpu_set_t main_thread, started;
    ASSERT_EQ(sched_getaffinity(0, sizeof main_thread, &main_thread), 0);
    // A new thread inherits the processors of the thread that creates it. The join comes before
    // the set is read, so it is complete by then.
    std::thread([&] { sched_getaffinity(0, sizeof started, &started); }).join();
    EXPECT_TRUE(CPU_EQUAL(&main_thread, &before)) << CPU_COUNT(&main_thread) << " of " << CPU_COUNT(&before);
    EXPECT_TRUE(CPU_EQUAL(&started, &before)) << CPU_COUNT(&started) << " of " << CPU_COUNT(&before);
}

TEST_F(WindowTest, PositionIsStoredUnderTheScreenShapeAndRestored) {
    TestApp app;
    app.MakeWindow();
    ASSERT_NE(app.GetWindow(), nullptr);
    if (!app.GetWindow()->sdl) GTEST_SKIP() << "no video driver";
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(app.GetWindow(), &rect));
    MoveWindow(app.GetWindow(), 40, 30, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    app.save_window_position();
    const std::string key = window_position_key(1024, 768);
    // Read back after the move, so the expected text follows the place the window really got
    // rather than the one asked for.
    ASSERT_TRUE(GetWindowRect(app.GetWindow(), &rect));
    EXPECT_EQ(stored(key), window_position_text(rect.left, rect.top));

    // Moved away from the stored place, otherwise a restore that does nothing would pass as well.
    MoveWindow(app.GetWindow(), 300, 200, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    app.restore_window_position();
    RECT restored{};
    ASSERT_TRUE(GetWindowRect(app.GetWindow(), &restored));
    EXPECT_EQ(restored.left, rect.left);
    EXPECT_EQ(restored.top, rect.top);
}

TEST_F(WindowTest, ImplausibleStoredPositionIsIgnored) {
    TestApp app;
    app.MakeWindow();
    if (!app.GetWindow() || !app.GetWindow()->sdl) GTEST_SKIP() << "no video driver";
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(app.GetWindow(), &rect));
    MoveWindow(app.GetWindow(), 50, 60, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    ASSERT_TRUE(GetWindowRect(app.GetWindow(), &rect));
    // 6000 and 2600 lie beyond the limits of 5000 and 2500, "garbage" does not parse, and at -5000
    // the window would be entirely off the screen to the left. In each case the window stays put.
    for (const char* text : {"6000; 10", "10; 2600", "garbage", "-5000; 10"}) {
        store(window_position_key(1024, 768), text);
        app.restore_window_position();
        RECT now{};
        ASSERT_TRUE(GetWindowRect(app.GetWindow(), &now));
        EXPECT_EQ(now.left, rect.left) << text;
        EXPECT_EQ(now.top, rect.top) << text;
    }
}

TEST_F(WindowTest, CloseRequestIsSwallowedWhileTheApplicationCannotClose) {
    TestApp app;
    app.MakeWindow();
    ASSERT_NE(app.GetWindow(), nullptr);
    app.allow_close = false;
    // SendMessage returns only after the window procedure has handled the message, so the flag can
    // be read right away.
    SendMessage(app.GetWindow(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(app.mShutdown);
    app.allow_close = true;
    SendMessage(app.GetWindow(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(app.mShutdown);
}

} // namespace
