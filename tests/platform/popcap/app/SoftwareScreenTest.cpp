// The software screen: widgets draw into a 1024 x 768 memory image that is
// uploaded to GL and blitted into the content rectangle; mouse positions map
// back through the same rectangle.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "appkit/AppKit.h"
#include "sexy/MemoryImage.h"
#include "sexy/SysFont.h"
#include "sexy/Graphics.h"
#include "sexy/WidgetManager.h"

namespace {

// Paints its whole area red in its own coordinates: resized to (100, 100, 200, 100) it covers x
// 100 to 299 and y 100 to 199 of the screen.
struct Fill : Sexy::Widget {
    void Draw(Sexy::Graphics* g) override {
        g->SetColor(Sexy::Color(255, 0, 0));
        g->FillRect(0, 0, mWidth, mHeight);
    }
};

TEST(ContentRect, RuleOfTheGameArea) {
    // The full height of 1080 gives a 4:3 width of 1440, and the 480 columns left over are split
    // into bars of 240. The 1280 x 1024 window below is filled whole, though a strict 4:3 fit
    // would be 1280 x 960.
    EXPECT_EQ(Sexy::ContentRectFor(1920, 1080, 1024, 768), Sexy::Rect(240, 0, 1440, 1080));
    EXPECT_EQ(Sexy::ContentRectFor(1280, 1024, 1024, 768), Sexy::Rect(0, 0, 1280, 1024));
    EXPECT_EQ(Sexy::ContentRectFor(1024, 768, 1024, 768), Sexy::Rect(0, 0, 1024, 768));
}

TEST(SoftwareScreen, WidgetsReachTheWindow) {
    appkit::FakeApp app;
    app.InitAndFlush();
    Fill fill;
    fill.Resize(100, 100, 200, 100);
    app.mWidgetManager->AddWidget(&fill);
    ASSERT_TRUE(app.DrawDirtyStuff());
    // The mask drops the alpha byte, so just the colour is compared. (150, 150) lies inside the
    // fill and (50, 50) outside it.
    EXPECT_EQ(appkit::ScreenPixel(app, 150, 150) & 0x00FFFFFF, 0xFF0000u);
    EXPECT_EQ(appkit::ScreenPixel(app, 50, 50) & 0x00FFFFFF, 0u);
    // The checks so far read the memory image and need no GL. GTEST_SKIP returns from the test at
    // once, so the widget, which dies before the app, has to be taken out first.
    if (!app.HasGL()) {
        app.mWidgetManager->RemoveWidget(&fill);
        GTEST_SKIP() << "no GL 3.3 core context on this display";
    }
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(app.ReadBackWindow(pixels, w, h));
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
    EXPECT_EQ(pixels[size_t(150) * w + 150] & 0x00FFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[size_t(50) * w + 50] & 0x00FFFFFF, 0u);

    // A wide window maps the mouse through the letterboxed picture. (The
    // offscreen driver keeps its first surface size, so the picture itself is
    // checked through the content rectangle rule above.)
    SDL_SetWindowSize(app.GetWindow()->sdl, 1920, 1080);
    EXPECT_EQ(app.ClientToGame(240, 0), Sexy::Point(0, 0));
    // The picture is 1440 wide for 1024 game pixels, a scale of 1.40625: (1679 - 240) / 1.40625 =
    // 1023.3 and 1079 / 1.40625 = 767.3, both rounded down to the last game pixel.
    EXPECT_EQ(app.ClientToGame(1679, 1079), Sexy::Point(1023, 767));
    // x 100 is in the left bar, before the picture starts at 240, and y 2000 is below the window,
    // so each goes to the nearest edge.
    EXPECT_EQ(app.ClientToGame(100, 2000), Sexy::Point(0, 767)) << "clamped";
    app.mWidgetManager->RemoveWidget(&fill);
}

TEST(SoftwareScreen, CustomCursorDrawerHidesTheSystemCursorAndDrawsLast) {
    appkit::FakeApp app;
    app.InitAndFlush();
    // Draws a 2 x 2 green square at the cursor position, and adds up the calls and the seconds it
    // is told.
    struct Drawer : Sexy::BaseCursorDrawer {
        void update(float seconds) override {
            ++updates;
            elapsed += seconds;
        }
        void draw(Sexy::Graphics* g, int x, int y) override {
            g->SetColor(Sexy::Color(0, 255, 0));
            g->FillRect(x, y, 2, 2);
        }
        int updates = 0;
        float elapsed = 0;
    };
    auto drawer = std::make_shared<Drawer>();
    Fill fill;
    // Red covers the whole screen, so a green pixel at the cursor shows that the drawer ran after
    // the widgets.
    fill.Resize(0, 0, 1024, 768);
    app.mWidgetManager->AddWidget(&fill);
    // Having a drawer for the current cursor is not enough: it takes effect once custom cursors
    // are enabled as well, and the system cursor is hidden from then on.
    app.SetCursorDrawer(Sexy::CURSOR_HAND, drawer);
    app.SetCursor(Sexy::CURSOR_HAND);
    EXPECT_FALSE(app.CustomCursorDrawn()) << "custom cursors are off";
    app.EnableCustomCursors(true);
    EXPECT_TRUE(app.CustomCursorDrawn());
    // SDL_QUERY reads the cursor state without changing it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    app.SetCursorPos(500, 400);
    app.DrawDirtyStuff();
    EXPECT_EQ(drawer->updates, 1);
    EXPECT_EQ(appkit::ScreenPixel(app, 500, 400) & 0x00FFFFFF, 0x00FF00u);
    // elapsed sums both updates, so a total of 0.04 s after these 40 ms also means the first
    // update was told no time had passed.
    app.mFakeClock.Advance(40);
    app.SetCursorPos(501, 400); // a frame that changes nothing is not drawn
    app.DrawDirtyStuff();
    EXPECT_EQ(drawer->updates, 2);
    EXPECT_NEAR(drawer->elapsed, 0.04f, 1e-4) << "the drawer is told the time between cursor draws";
    // The pointer has no drawer, so the system cursor comes back although custom cursors are still
    // enabled.
    app.SetCursor(Sexy::CURSOR_POINTER);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    // The "none" cursor, and the custom one without its drawer, hide the system cursor.
    for (const int hidden : {int(Sexy::CURSOR_NONE), int(Sexy::CURSOR_CUSTOM)}) {
        app.SetCursor(hidden);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << hidden;
        EXPECT_FALSE(app.CustomCursorDrawn()) << hidden;
    }
    app.SetCursor(Sexy::CURSOR_POINTER);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    app.mWidgetManager->RemoveWidget(&fill);
}

TEST(SoftwareScreen, StatisticsLines) {
    appkit::FakeApp app;
    app.mShowFPS = true;
    app.mPeakTriangles = 12;
    Sexy::SexyAppBase::sSoundCounts = [](int& a, int& p, int& f, int& inUse) {
        a = 1;
        p = 2;
        f = 3;
        inUse = 4;
    };
    app.update_statistics_image();
    Sexy::SexyAppBase::sSoundCounts = nullptr;
    ASSERT_EQ(app.mStatsLines.size(), 9u);
    EXPECT_EQ(app.mStatsLines[0], "FPS: 0");
    EXPECT_EQ(app.mStatsLines[1], "Triangles: 12");
    EXPECT_EQ(app.mStatsLines[5], "c(a, p, f): 1, 2, 3");
    EXPECT_EQ(app.mStatsLines[6], "snds: 4/ 512");
    // rfind with position 0 matches only at the start, so this tests the prefix and leaves out the
    // figure, which differs between machines and runs.
    EXPECT_EQ(app.mStatsLines[7].rfind("memory (MB): ", 0), 0u);
    EXPECT_EQ(app.mStatsLines[8].rfind("mem free (MB): ", 0), 0u);
    // 30 frames in 1500 ms: 20 per second, once the second has passed.
    for (int i = 0; i < 29; ++i) app.update_statistics_image();
    // The clock stood still during the 29 calls above, so the call after this advance is the first
    // to see a full second gone by and work out a new rate.
    app.mFakeClock.Advance(1500);
    app.update_statistics_image();
    EXPECT_EQ(app.mStatsLines[0], "FPS: 20");
    ASSERT_TRUE(app.mStatsFont);
    ASSERT_TRUE(app.mStatsImage);
    EXPECT_EQ(app.mStatsImage->GetWidth(), 150);
    EXPECT_EQ(app.mStatsImage->GetHeight(), app.mStatsFont->GetHeight() * 8 + 32);
    const uint32_t* bits = app.mStatsImage->GetBits();
    size_t white = 0, count = size_t(150) * app.mStatsImage->GetHeight();
    // Each comparison adds 0 or 1. Counting white pixels, instead of looking at fixed places,
    // keeps the test independent of the glyph shapes of the font.
    for (size_t i = 0; i < count; ++i) white += (bits[i] & 0x00FFFFFF) == 0x00FFFFFF;
    EXPECT_GT(white, 0u) << "the nine lines are written in white";
    EXPECT_EQ(bits[0], 0xFF000000u) << "on opaque black";
}

// Records what the application asks of its 3D interface.
struct FakeInterface3D : Sexy::Interface3D {
    // The log belongs to the test and is declared before the app there, so it is still alive if
    // the app calls the interface while being destroyed.
    explicit FakeInterface3D(std::vector<std::string>* log) : mLog(log) {}
    bool init(HWND, bool windowed) override {
        mLog->push_back(windowed ? "init windowed" : "init full");
        return true;
    }
    void cleanup() override { mLog->push_back("cleanup"); }
    bool redraw() override {
        mLog->push_back("redraw");
        return true;
    }
    // Keeps the address for comparison only: the call comes while the image is being destroyed.
    void remove_image(Sexy::MemoryImage* image) override { removed.push_back(image); }
    std::vector<Sexy::MemoryImage*> removed;
    void set_cursor_position(int x, int y) override {
        mX = x;
        mY = y;
    }
    bool set_cursor_drawer(const std::shared_ptr<Sexy::BaseCursorDrawer>&) override { return true; }
    int triangles() const override { return 40; }
    std::vector<std::string>* mLog;
    // Written by the application's cursor thread and read by the test's thread, hence atomic. The
    // start value of -1 cannot be mistaken for the position the test sets.
    std::atomic<int> mX{-1}, mY{-1};
};

TEST(Interface3DSlot, InitPerWindowCleanupBeforeSwitchRedrawPerFrame) {
    std::vector<std::string> log;
    appkit::FakeApp app;
    auto owned = std::make_unique<FakeInterface3D>(&log);
    // The app takes ownership below. This plain pointer stays good as long as the app keeps this
    // interface in its slot.
    FakeInterface3D* iface = owned.get();
    // Filled, and 3D switched on, before the app is initialized, so that making the window already
    // calls init.
    app.SetInterface3D(std::move(owned));
    app.mIs3D = true;
    app.InitAndFlush();
    app.DrawDirtyStuff();
    EXPECT_EQ(app.GetScreenImage(), nullptr) << "no software screen while the slot is filled";
    EXPECT_EQ(app.mPeakTriangles, 40);
    // The false asks for full screen. The same interface object is cleaned up and then initialized
    // again, and the log shows the two calls in that order.
    app.SwitchScreenMode(false, true, true);
    EXPECT_EQ(log, (std::vector<std::string>{"init windowed", "redraw", "cleanup", "init full"}));
    // The cursor thread copies the position within a few of its 10 ms ticks.
    app.SetCursorPos(321, 123);
    // Polls for at most 500 x 2 ms, about a second, and goes on as soon as the position arrives.
    for (int i = 0; i < 500 && iface->mX.load() != 321; ++i) SDL_Delay(2);
    EXPECT_EQ(iface->mX.load(), 321);
    EXPECT_EQ(iface->mY.load(), 123);
    auto image = std::make_unique<Sexy::MemoryImage>(4, 4);
    // Just the address is kept, to compare it with what the interface was told. It is not followed
    // after the reset.
    Sexy::MemoryImage* gone = image.get();
    image.reset();
    EXPECT_EQ(iface->removed, (std::vector<Sexy::MemoryImage*>{gone}));
}

// An interface whose init fails, or whose teardown frees a memory image.
struct FailingInterface3D : FakeInterface3D {
    using FakeInterface3D::FakeInterface3D;
    // Calls the base first so the attempt is logged, then reports failure.
    bool init(HWND window, bool windowed) override {
        FakeInterface3D::init(window, windowed);
        return false;
    }
};

// Its image is destroyed along with it, and a dying image is reported to the application's
// interface. Tearing this interface down therefore calls back into the application that is
// replacing it.
struct OwningInterface3D : FakeInterface3D {
    using FakeInterface3D::FakeInterface3D;
    std::unique_ptr<Sexy::MemoryImage> mImage = std::make_unique<Sexy::MemoryImage>(2, 2);
};

TEST(Interface3DSlot, DrawsInSoftwareWhenOffOrWhenInitFails) {
    // With 3D off init is not called and the log stays empty. With 3D on one init is tried, and
    // its failure is followed by cleanup. Either way drawing falls back to the software screen.
    for (bool is3D : {false, true}) {
        std::vector<std::string> log;
        appkit::FakeApp app;
        app.SetInterface3D(std::make_unique<FailingInterface3D>(&log));
        app.mIs3D = is3D;
        app.InitAndFlush();
        EXPECT_FALSE(app.Drawing3D());
        ASSERT_TRUE(app.DrawDirtyStuff());
        EXPECT_NE(app.GetScreenImage(), nullptr) << "the software screen draws";
        const std::vector<std::string> expected =
            is3D ? std::vector<std::string>{"init windowed", "cleanup"} : std::vector<std::string>{};
        EXPECT_EQ(log, expected) << is3D;
    }
}

TEST(Interface3DSlot, ReplacingAnInterfaceThatFreesAnImageReturns) {
    std::vector<std::string> log;
    appkit::FakeApp app;
    app.SetInterface3D(std::make_unique<OwningInterface3D>(&log));
    std::promise<void> done;
    std::future<void> replaced = done.get_future();
    // The replacement runs on a thread of its own, so that a deadlock shows as a wait that times
    // out and not as a test that hangs.
    std::thread worker([&] {
        app.SetInterface3D(std::make_unique<FakeInterface3D>(&log));
        done.set_value();
    });
    if (replaced.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Deadlocked: nothing can end this process normally any more.
        std::fprintf(stderr, "teardown ran under the slot's lock\n");
        // A stuck thread cannot be joined, and destroying a thread that is still joinable ends the
        // program through std::terminate. _Exit leaves without running destructors.
        std::_Exit(1);
    }
    worker.join();
}

} // namespace
