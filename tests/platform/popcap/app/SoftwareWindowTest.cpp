// The software screen in a window on an X server of its own: at its own size
// the picture goes straight into the window through X shared memory where
// the server offers it, else (no shared memory, or a window of another size)
// through GL and a swap; the window shows it pixel for pixel, also after the
// picture changed in part or the window lost its pixels.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "SoftwareScreen.h"
#include "appkit/AppKit.h"
#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"
#include "sexy/WidgetManager.h"

// Last: Xlib's macros would clash with the others.
#include "OwnXServer.h"

namespace {

struct Fill : Sexy::Widget {
    void Draw(Sexy::Graphics* g) override {
        g->SetColor(Sexy::Color(255, 0, 0));
        g->FillRect(0, 0, mWidth, mHeight);
    }
};

struct Size {
    int w, h;
};

struct WindowCase {
    const char* name;
    bool sharedMemory;       // the X server offers MIT-SHM
    std::vector<Size> sizes; // the window's sizes, one after the other
};

std::ostream& operator<<(std::ostream& os, const WindowCase& c) { return os << c.name; }

// Draws and checks the case on the display of DISPLAY, in a child process
// of its own.
void run_case(const WindowCase& c) {
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    {
        appkit::FakeApp app;
        app.InitAndFlush();
        ASSERT_TRUE(app.GetWindow() && app.GetWindow()->sdl);
        if (!app.HasGL()) std::_Exit(test_kit::kCannotRunOnX);
        EXPECT_EQ(app.mSoftwareScreen->ShowsDirectly(), c.sharedMemory);
        Fill fill;
        fill.Resize(100, 100, 200, 100);
        app.mWidgetManager->AddWidget(&fill);
        SDL_Window* window = app.GetWindow()->sdl;
        for (const Size& size : c.sizes) {
            SCOPED_TRACE(testing::Message() << "window " << size.w << " x " << size.h);
            SDL_SetWindowSize(window, size.w, size.h);
            for (int i = 0; i < 50; ++i) {
                appkit::FlushEvents();
                int w = 0, h = 0;
                SDL_GL_GetDrawableSize(window, &w, &h);
                if (w == size.w && h == size.h) break;
                SDL_Delay(20);
            }
            for (int frame = 0; frame < 2; ++frame) {
                app.mWidgetManager->MarkAllDirty();
                ASSERT_TRUE(app.DrawDirtyStuff());
            }
            // At the picture's own size the window shows it pixel for pixel.
            // (Through GL a window resized on this server may show the
            // picture drawn into a back buffer of its former size.)
            const bool ownSize = size.w == app.mWidth && size.h == app.mHeight;
            const Sexy::Rect content = app.ContentRect(size.w, size.h);
            // The window shows the fill at (x, y, 200 x 100) on black.
            // What the window shows once the X server took the last picture.
            auto shown = [&] {
                EXPECT_TRUE(app.mSoftwareScreen->Finish());
                return test_kit::x_window_pixels(window, size.w, size.h);
            };
            auto expect_fill_at = [&](int x, int y) {
                const std::vector<uint32_t> pixels = shown();
                ASSERT_EQ(pixels.size(), size_t(size.w) * size_t(size.h));
                auto at = [&](int px, int py) { return pixels[size_t(py) * size_t(size.w) + size_t(px)]; };
                EXPECT_EQ(at(x, y), 0xFF0000u);
                EXPECT_EQ(at(x + 199, y + 99), 0xFF0000u);
                EXPECT_EQ(at(x - 1, y + 50), 0u);
                EXPECT_EQ(at(x + 200, y + 50), 0u);
                EXPECT_EQ(at(x + 100, y + 100), 0u);
                EXPECT_EQ(at(1000, 700), 0u);
            };
            if (ownSize) {
                expect_fill_at(100, 100);
                // Moved: the rows it left and the rows it reached change.
                fill.Resize(400, 300, 200, 100);
                app.mWidgetManager->MarkAllDirty();
                ASSERT_TRUE(app.DrawDirtyStuff());
                expect_fill_at(400, 300);
                // The same picture again, after the window lost its pixels
                // (the server's word of it comes a little later).
                test_kit::spoil_x_window(window, 0, 0, size.w, size.h, true);
                for (int frame = 0; frame < 50; ++frame) {
                    app.mWidgetManager->MarkAllDirty();
                    ASSERT_TRUE(app.DrawDirtyStuff());
                    if (shown()[size_t(350) * size_t(size.w) + 500] == 0xFF0000u) break;
                    SDL_Delay(10);
                }
                expect_fill_at(400, 300);
                fill.Resize(100, 100, 200, 100);
            }
            // Straight into the window only at the picture's own size.
            bool swap = false;
            ASSERT_TRUE(app.mSoftwareScreen->Show(app.GetScreenImage()->GetBits(), app.mWidth, app.mHeight, content,
                                                  size.w, size.h, swap));
            EXPECT_EQ(swap, !(c.sharedMemory && ownSize));
        }
        app.mWidgetManager->RemoveWidget(&fill);
    }
}

class SoftwareWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(SoftwareWindow, ShowsThePictureStraightOnlyAtItsOwnSize) {
    const WindowCase& c = GetParam();
    test_kit::ScratchFolder scratch("software_window");
    std::string why;
    const test_kit::OnX ran = test_kit::run_on_own_x_server(
        scratch.path(), 1600, 1200,
        c.sharedMemory ? std::vector<std::string>{} : std::vector<std::string>{"-extension", "MIT-SHM"},
        [&c] { run_case(c); }, &why);
    if (ran == test_kit::OnX::no_server) GTEST_SKIP() << why;
    if (ran == test_kit::OnX::cannot_run) GTEST_SKIP() << "no GL 3.3 core context on this display";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoftwareWindow,
    ::testing::Values(WindowCase{"SharedMemory", true, {{1024, 768}, {1280, 960}, {1024, 768}}},
                      WindowCase{"NoSharedMemory", false, {{1024, 768}, {1280, 960}}}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// A window that goes away from another client while pictures go into it:
// the server refuses the next one, said when the screen waits for it (not
// by Xlib ending the program), and no more go in directly.
void run_window_gone() {
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    // Left to the child's end: its window is gone, which SDL would find fatal.
    auto* app = new appkit::FakeApp();
    app->InitAndFlush();
    ASSERT_TRUE(app->GetWindow() && app->GetWindow()->sdl);
    if (!app->HasGL()) std::_Exit(test_kit::kCannotRunOnX);
    ASSERT_TRUE(app->mSoftwareScreen->ShowsDirectly());
    app->DrawDirtyStuff(); // makes the screen image
    ASSERT_NE(app->GetScreenImage(), nullptr);
    SDL_Window* window = app->GetWindow()->sdl;
    uint32_t* bits = app->GetScreenImage()->GetBits();
    const int w = app->mWidth, h = app->mHeight;
    const Sexy::Rect content(0, 0, w, h);
    bool swap = true;
    std::fill_n(bits, size_t(w) * size_t(h), 0xFF00FF00u);
    ASSERT_TRUE(app->mSoftwareScreen->Show(bits, w, h, content, w, h, swap));
    EXPECT_FALSE(swap);
    EXPECT_TRUE(app->mSoftwareScreen->Finish());
    EXPECT_EQ(test_kit::x_window_pixels(window, w, h)[size_t(h / 2) * size_t(w) + size_t(w / 2)], 0x00FF00u);

    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
    Display* other = XOpenDisplay(XDisplayString(info.info.x11.display));
    ASSERT_NE(other, nullptr);
    XDestroyWindow(other, info.info.x11.window);
    XSync(other, False);
    XCloseDisplay(other);

    std::fill_n(bits, size_t(w) * size_t(h), 0xFF0000FFu);
    ASSERT_TRUE(app->mSoftwareScreen->Show(bits, w, h, content, w, h, swap));
    EXPECT_FALSE(app->mSoftwareScreen->Finish());
    EXPECT_FALSE(app->mSoftwareScreen->Finish()) << "refused once, the window takes no more";
}

TEST(SoftwareWindowGone, APictureTheServerRefusesIsSaidAndNotFatal) {
    test_kit::ScratchFolder scratch("software_window_gone");
    std::string why;
    const test_kit::OnX ran =
        test_kit::run_on_own_x_server(scratch.path(), 1600, 1200, {}, run_window_gone, &why);
    if (ran == test_kit::OnX::no_server) GTEST_SKIP() << why;
    if (ran == test_kit::OnX::cannot_run) GTEST_SKIP() << "no GL 3.3 core context on this display";
}

} // namespace
