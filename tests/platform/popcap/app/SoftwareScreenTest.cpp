// The software screen: widgets draw into a 1024 x 768 memory image that is
// uploaded to GL and blitted into the content rectangle; mouse positions map
// back through the same rectangle.

#include <gtest/gtest.h>

#include "appkit/AppKit.h"
#include "sexy/Graphics.h"
#include "sexy/WidgetManager.h"

namespace {

struct Fill : Sexy::Widget {
    void Draw(Sexy::Graphics* g) override {
        g->SetColor(Sexy::Color(255, 0, 0));
        g->FillRect(0, 0, mWidth, mHeight);
    }
};

TEST(ContentRect, RuleOfTheGameArea) {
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
    EXPECT_EQ(appkit::ScreenPixel(app, 150, 150) & 0x00FFFFFF, 0xFF0000u);
    EXPECT_EQ(appkit::ScreenPixel(app, 50, 50) & 0x00FFFFFF, 0u);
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
    EXPECT_EQ(app.ClientToGame(1679, 1079), Sexy::Point(1023, 767));
    EXPECT_EQ(app.ClientToGame(100, 2000), Sexy::Point(0, 767)) << "clamped";
    app.mWidgetManager->RemoveWidget(&fill);
}

TEST(SoftwareScreen, CustomCursorDrawerHidesTheSystemCursorAndDrawsLast) {
    appkit::FakeApp app;
    app.InitAndFlush();
    struct Drawer : Sexy::BaseCursorDrawer {
        void update() override { ++updates; }
        void draw(Sexy::Graphics* g, int x, int y) override {
            g->SetColor(Sexy::Color(0, 255, 0));
            g->FillRect(x, y, 2, 2);
        }
        int updates = 0;
    };
    auto drawer = std::make_shared<Drawer>();
    Fill fill;
    fill.Resize(0, 0, 1024, 768);
    app.mWidgetManager->AddWidget(&fill);
    app.SetCursorDrawer(Sexy::CURSOR_HAND, drawer);
    app.SetCursor(Sexy::CURSOR_HAND);
    EXPECT_FALSE(app.CustomCursorDrawn()) << "custom cursors are off";
    app.EnableCustomCursors(true);
    EXPECT_TRUE(app.CustomCursorDrawn());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    app.SetCursorPos(500, 400);
    app.DrawDirtyStuff();
    EXPECT_EQ(drawer->updates, 1);
    EXPECT_EQ(appkit::ScreenPixel(app, 500, 400) & 0x00FFFFFF, 0x00FF00u);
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
    EXPECT_EQ(app.mStatsLines[7].rfind("memory (MB): ", 0), 0u);
    EXPECT_EQ(app.mStatsLines[8].rfind("mem free (MB): ", 0), 0u);
    // 30 frames in 1500 ms: 20 per second, once the second has passed.
    for (int i = 0; i < 29; ++i) app.update_statistics_image();
    app.mFakeClock.Advance(1500);
    app.update_statistics_image();
    EXPECT_EQ(app.mStatsLines[0], "FPS: 20");
}

} // namespace
