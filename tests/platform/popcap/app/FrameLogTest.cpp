// The developer's frame-time log: one frame line per presented frame, after
// the pictures drawn in it.

#include <gtest/gtest.h>

#include <ScratchFolder.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "appkit/AppKit.h"
#include "sexy/FrameLog.h"
#include "sexy/Graphics.h"
#include "sexy/WidgetManager.h"

namespace {

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Word(const std::string& line) { return line.substr(0, line.find(' ')); }

// Draws somewhere else after every update, so that every frame is drawn.
struct Ticker : Sexy::Widget {
    void Draw(Sexy::Graphics* g) override { g->FillRect(mUpdateCnt % 100, 0, 4, 4); }
};

// The application after n steps of 17 ms, each one update and one draw.
void Play(appkit::FakeApp& app, Ticker& ticker, int n) {
    app.InitAndFlush();
    ticker.Resize(0, 0, 200, 10);
    app.mWidgetManager->AddWidget(&ticker);
    app.RunProcessSteps(1);
    for (int i = 0; i < n; ++i) {
        app.mFakeClock.Advance(17);
        app.RunProcessSteps(1);
    }
}

TEST(FrameLogTest, EachPresentedFrameIsALineAfterItsPictures) {
    test_kit::ScratchFolder scratch("frame_log");
    const std::string file = scratch / "frames.log";
    appkit::FakeApp app;
    std::string arg = "-frametimes=" + file;
    char* argv[] = {const_cast<char*>("game"), arg.data()};
    app.ParseCommandLine(2, argv);
    ASSERT_TRUE(app.mFrameLog.IsOpen());
    Ticker ticker;
    Play(app, ticker, 3);
    app.mFrameLog.AddDraw({1, 2, 30, 40, 30, 40, 64, 64, 1});
    const int presented = app.mDrawCount;
    app.mFakeClock.Advance(17);
    app.RunProcessSteps(1);
    ASSERT_GT(app.mDrawCount, presented);

    const std::vector<std::string> lines = Lines(file);
    int frames = 0;
    for (const std::string& line : lines) frames += Word(line) == "frame";
    EXPECT_EQ(frames, app.mDrawCount);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "draw 1 2 30 40 30 40 64 64 1");
    double start = 0, update = -1, draw = -1, present = -1;
    int changed = -1;
    ASSERT_EQ(
        std::sscanf(lines.back().c_str(), "frame %lf %lf %lf %lf %d", &start, &update, &draw, &present, &changed), 5);
    EXPECT_GT(start, 0.0);
    EXPECT_GE(update, 0.0);
    EXPECT_GE(draw, 0.0);
    EXPECT_GE(present, 0.0);
    EXPECT_EQ(changed, 1);
    app.mWidgetManager->RemoveWidget(&ticker);
}

// The picture of a screen nothing changed on is drawn again once a second,
// logged as unchanged.
TEST(FrameLogTest, TheOnceASecondFrameOfAnUnchangedScreenIsLoggedUnchanged) {
    test_kit::ScratchFolder scratch("frame_log");
    const std::string file = scratch / "frames.log";
    appkit::FakeApp app;
    ASSERT_TRUE(app.mFrameLog.Open(file));
    Ticker ticker;
    Play(app, ticker, 2);
    app.mWidgetManager->RemoveWidget(&ticker);
    app.mFakeClock.Advance(17);
    app.RunProcessSteps(1);
    const std::size_t before = Lines(file).size();
    const int presented = app.mDrawCount;
    for (int i = 0; i < 70; ++i) {
        app.mFakeClock.Advance(17);
        app.RunProcessSteps(1);
    }
    ASSERT_EQ(app.mDrawCount, presented + 1);
    const std::vector<std::string> lines = Lines(file);
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(Word(lines.back()), "frame");
    EXPECT_EQ(lines.back().back(), '0') << lines.back();
}

// Takes 5 ms of the steady clock in every update; draws where it is told.
struct SlowUpdater : Sexy::Widget {
    int x = 0;
    void Update() override {
        Sexy::Widget::Update();
        const double start = Sexy::FrameLog::Now();
        while (Sexy::FrameLog::Now() - start < 5.0) {
        }
    }
    void Draw(Sexy::Graphics* g) override { g->FillRect(x, 0, 4, 4); }
};

double LoggedUpdate(const std::string& line) {
    double start = 0, update = -1, draw = 0, present = 0;
    int changed = 0;
    if (std::sscanf(line.c_str(), "frame %lf %lf %lf %lf %d", &start, &update, &draw, &present, &changed) != 5)
        return -1;
    return update;
}

// Updates after which nothing was presented belong to no frame: the next
// frame carries the updates run since the loop last tried to draw.
TEST(FrameLogTest, AFrameCarriesOnlyTheUpdatesSinceTheLastAttemptToDraw) {
    test_kit::ScratchFolder scratch("frame_log");
    const std::string file = scratch / "frames.log";
    appkit::FakeApp app;
    ASSERT_TRUE(app.mFrameLog.Open(file));
    app.InitAndFlush();
    SlowUpdater slow;
    slow.Resize(0, 0, 200, 10);
    app.mWidgetManager->AddWidget(&slow);
    for (int i = 0; i < 3; ++i) {
        app.mFakeClock.Advance(17);
        app.RunProcessSteps(1);
    }
    const int presented = app.mDrawCount;
    const std::size_t before = Lines(file).size();
    for (int i = 0; i < 20; ++i) {
        app.mFakeClock.Advance(17);
        app.RunProcessSteps(1);
    }
    ASSERT_EQ(app.mDrawCount, presented) << "the unchanged screen was presented";
    slow.x = 50;
    app.mFakeClock.Advance(17);
    app.RunProcessSteps(1);
    ASSERT_EQ(app.mDrawCount, presented + 1);
    const std::vector<std::string> lines = Lines(file);
    ASSERT_EQ(lines.size(), before + 1);
    const double update = LoggedUpdate(lines.back());
    // One step runs one or two updates of 5 ms; the twenty steps before ran over 100 ms.
    EXPECT_GE(update, 5.0) << lines.back();
    EXPECT_LT(update, 50.0) << lines.back();
    app.mWidgetManager->RemoveWidget(&slow);
}

// Each frame's pictures come before its line, once, in the order drawn,
// whatever their values.
TEST(FrameLogTest, AFramesPicturesAreWrittenWithItOnceInTheirOrder) {
    test_kit::ScratchFolder scratch("frame_log");
    const std::string file = scratch / "frames.log";
    Sexy::FrameLog log;
    ASSERT_TRUE(log.Open(file));
    log.AddDraw({-3, 0, 1024, 768, 512, 384, 0, 0, 2});
    log.AddDraw({INT_MIN, INT_MAX, -1, 7, 99999, 10, 1024, 1024, 0});
    log.EndFrame(12.5, 0.25, 1.0, true);
    log.EndFrame(30.0, 0.5, 2.0, false);
    log.AddDraw({5, 6, 7, 8, 9, 10, 11, 12, 1});
    log.EndFrame(40.0, 0.125, 3.0, true);
    const std::vector<std::string> expected = {
        "draw -3 0 1024 768 512 384 0 0 2",
        "draw -2147483648 2147483647 -1 7 99999 10 1024 1024 0",
        "frame 12.500 0.000 0.250 1.000 1",
        "frame 30.000 0.000 0.500 2.000 0",
        "draw 5 6 7 8 9 10 11 12 1",
        "frame 40.000 0.000 0.125 3.000 1",
    };
    EXPECT_EQ(Lines(file), expected);
}

} // namespace
