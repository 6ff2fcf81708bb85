// Tests of windows on an X server of their own: the case runs in a child
// process (SDL keeps its connection to the first display it opens), and the
// window's pixels are read from the server or spoiled from another client.
// Its programs link the walkthrough kit, Xlib and SDL.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Processes.h"

// Last: Xlib's macros would clash with the others.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace test_kit {

// The exit code of a child whose case cannot run here.
inline constexpr int kCannotRunOnX = 3;

enum class OnX { ran, no_server, cannot_run };

// Starts an X server of the size given (its output in the folder, with the
// further arguments given), points DISPLAY at it and runs the case in a
// forked child (the folder and the server stay the caller's), whose
// failures become the test's. The case ends the child with kCannotRunOnX
// when it cannot run there.
inline OnX run_on_own_x_server(const std::filesystem::path& folder, int width, int height,
                               const std::vector<std::string>& arguments, const std::function<void()>& body,
                               std::string* why = nullptr) {
    walkthrough::XServer server;
    try {
        server = walkthrough::start_x_server(width, height, folder / "xvfb.out", arguments);
    } catch (const std::exception& e) {
        if (why) *why = e.what();
        return OnX::no_server;
    }
    ::setenv("DISPLAY", server.display.c_str(), 1);
    int code = -1;
    EXPECT_EXIT(
        {
            body();
            // The parent shows what the child writes to its standard error.
            const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
            for (int i = 0; i < result->total_part_count(); ++i)
                std::fprintf(stderr, "%s:%d: %s\n", result->GetTestPartResult(i).file_name(),
                             result->GetTestPartResult(i).line_number(), result->GetTestPartResult(i).message());
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        [&code](int status) {
            code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return code == 0 || code == kCannotRunOnX;
        },
        "");
    walkthrough::stop(server.pid, std::chrono::seconds(5));
    return code == kCannotRunOnX ? OnX::cannot_run : OnX::ran;
}

// The window's pixels as the X server holds them, 0x00RRGGBB rows, top row
// first; empty when they can't be read.
inline std::vector<std::uint32_t> x_window_pixels(SDL_Window* window, int width, int height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    Display* display = info.info.x11.display;
    XSync(display, False);
    XImage* image =
        XGetImage(display, info.info.x11.window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                std::uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixels;
}

// Paints a rectangle of the window black from a client of its own, as
// another window would; told, the window's clients hear that it lost those
// pixels (an exposure).
inline void spoil_x_window(SDL_Window* window, int x, int y, int width, int height, bool told) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11);
    Display* display = XOpenDisplay(XDisplayString(info.info.x11.display));
    ASSERT_NE(display, nullptr);
    const Window target = info.info.x11.window;
    GC gc = XCreateGC(display, target, 0, nullptr);
    XSetForeground(display, gc, 0);
    XFillRectangle(display, target, gc, x, y, unsigned(width), unsigned(height));
    if (told) {
        XEvent exposed{};
        exposed.xexpose.type = Expose;
        exposed.xexpose.window = target;
        exposed.xexpose.x = x;
        exposed.xexpose.y = y;
        exposed.xexpose.width = width;
        exposed.xexpose.height = height;
        XSendEvent(display, target, False, ExposureMask, &exposed);
    }
    XSync(display, False);
    XFreeGC(display, gc);
    XCloseDisplay(display);
}

} // namespace test_kit
