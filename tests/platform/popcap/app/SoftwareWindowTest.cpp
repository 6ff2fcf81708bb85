// The software screen in a window on an X server of its own: at its own size
// the picture goes straight into the window through X shared memory where
// the server offers it, else (no shared memory, or a window of another size)
// through GL and a swap; the window shows it pixel for pixel.

#include <gtest/gtest.h>

#include <SDL.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include "Processes.h"
#include "ScratchFolder.h"
#include "SoftwareScreen.h"
#include "appkit/AppKit.h"
#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"
#include "sexy/WidgetManager.h"

// Last: Xlib's macros would clash with the others.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

// The window's pixels as the X server holds them, 0x00RRGGBB.
std::vector<uint32_t> window_pixels(SDL_Window* window, int w, int h) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    Display* display = info.info.x11.display;
    XSync(display, False);
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[size_t(y) * size_t(w) + size_t(x)] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixels;
}

// The exit code of a case that cannot run here (no GL 3.3 core context).
constexpr int kCannotRun = 3;

// Draws and checks the case on the display of DISPLAY; SDL keeps its
// connection to the first display it opens, so each case runs in a process
// of its own.
void run_case(const WindowCase& c) {
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    {
        appkit::FakeApp app;
        app.InitAndFlush();
        ASSERT_TRUE(app.GetWindow() && app.GetWindow()->sdl);
        if (!app.HasGL()) std::_Exit(kCannotRun);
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
            if (ownSize) {
                const std::vector<uint32_t> pixels = window_pixels(window, size.w, size.h);
                ASSERT_EQ(pixels.size(), size_t(size.w) * size_t(size.h));
                auto at = [&](int x, int y) { return pixels[size_t(y) * size_t(size.w) + size_t(x)]; };
                EXPECT_EQ(at(150, 150), 0xFF0000u);
                EXPECT_EQ(at(299, 199), 0xFF0000u);
                EXPECT_EQ(at(99, 150), 0u);
                EXPECT_EQ(at(300, 150), 0u);
                EXPECT_EQ(at(600, 500), 0u);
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
    walkthrough::XServer server;
    try {
        server = walkthrough::start_x_server(1600, 1200, std::filesystem::path(scratch.path()) / "xvfb.out",
                                             c.sharedMemory ? std::vector<std::string>{}
                                                            : std::vector<std::string>{"-extension", "MIT-SHM"});
    } catch (const std::exception& e) {
        GTEST_SKIP() << e.what();
    }
    ::setenv("DISPLAY", server.display.c_str(), 1);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int code = -1;
    EXPECT_EXIT(
        {
            run_case(c);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        [&code](int status) {
            code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return code == 0 || code == kCannotRun;
        },
        "");
    walkthrough::stop(server.pid, std::chrono::seconds(5));
    if (code == kCannotRun) GTEST_SKIP() << "no GL 3.3 core context on this display";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoftwareWindow,
    ::testing::Values(WindowCase{"SharedMemory", true, {{1024, 768}, {1280, 960}, {1024, 768}}},
                      WindowCase{"NoSharedMemory", false, {{1024, 768}, {1280, 960}}}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

} // namespace
