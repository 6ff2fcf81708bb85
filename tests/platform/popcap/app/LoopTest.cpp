// The variable step at the refresh rate (60 Hz unless a case says): below one
// refresh period it sleeps until the next frame is due, otherwise one update
// of all pending time and one draw.

#include <gtest/gtest.h>

#include <SDL.h>

#include "appkit/AppKit.h"
#include "sexy/Window.h"
#include "sexy/WidgetManager.h"

namespace {

// Notes the frame time of each update it gets, so the length of steps is the number of updates and
// its values are how long each one was.
struct StepWidget : Sexy::Widget {
    void Update() override {
        Sexy::Widget::Update();
        steps.push_back(mWidgetManager->mFrameTimeMs);
    }
    std::vector<int> steps;
};

// One row gives the state before a single loop iteration and what that iteration must do. An empty
// sleeps list means the iteration did not wait, and an empty steps list means the widget got no
// update.
struct LoopCase {
    const char* name;
    uint32_t pendingMs;
    double multiplier;
    bool paused;
    std::vector<int> sleeps;
    std::vector<int> steps;
    int draws;
    int rate = 60; // Hz; 0: none reported, the framework's 100 Hz
};

// gtest finds this by argument lookup and prints the case name in a failure instead of the raw
// bytes of the struct.
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class LoopTest : public ::testing::TestWithParam<LoopCase> {};

TEST_P(LoopTest, OneIteration) {
    const LoopCase& c = GetParam();
    appkit::FakeApp app;
    app.InitAndFlush();
    StepWidget widget;
    app.mWidgetManager->AddWidget(&widget);
    // Prime the time check, then start from nothing pending.
    app.RunProcessSteps(1);
    // The priming iteration may itself have slept, drawn or left time over. Clearing the
    // accumulator, the time check and the sleep list, and noting the draw count, makes what
    // follows count this case alone.
    app.mPendingUpdatesAcc = 0;
    app.mLastTimeCheck = app.mFakeClock.mNow;
    app.mFakeClock.mSleeps.clear();
    int drawsBefore = app.mDrawCount;

    app.mRefreshRate = c.rate;
    app.mUpdateMultiplier = c.multiplier;
    app.mPaused = c.paused;
    // The clock moves after the time check was set to now, so the iteration sees exactly pendingMs
    // of new time.
    app.mFakeClock.Advance(c.pendingMs);
    app.RunProcessSteps(1);

    EXPECT_EQ(app.mFakeClock.mSleeps, c.sleeps);
    EXPECT_EQ(widget.steps, c.steps);
    EXPECT_EQ(app.mDrawCount - drawsBefore, c.draws);
    // A paused row gets here too: it neither sleeps nor updates, yet its time must be used up and
    // not saved for later. Rows that sleep keep their pending time, so they are left out.
    if (c.sleeps.empty()) {
        EXPECT_EQ(app.mPendingUpdatesAcc, 0.0) << "the step takes all pending time";
    }
    app.mWidgetManager->RemoveWidget(&widget);
}

// At 60 Hz a period is 16.67 ms: with 5 ms pending 11.67 remain and the sleep is 11, with 16
// pending 0.67 remain and the sleep is still 1. At 75 Hz the period of 13.33 ms gives 13. The
// multiplier scales the step, 20 ms x 2 = 40.
INSTANTIATE_TEST_SUITE_P(
    Steps, LoopTest,
    ::testing::Values(LoopCase{"below_period_sleeps", 16, 1.0, false, {1}, {}, 0},
                      LoopCase{"sleeps_until_the_next_frame", 5, 1.0, false, {11}, {}, 0},
                      LoopCase{"nothing_pending_sleeps_a_period", 0, 1.0, false, {16}, {}, 0},
                      LoopCase{"whole_pending_time", 23, 1.0, false, {}, {23}, 1},
                      LoopCase{"stall_is_capped", 3000, 1.0, false, {}, {1000}, 1},
                      LoopCase{"multiplier_doubles", 20, 2.0, false, {}, {40}, 1},
                      LoopCase{"paused_consumes_step", 23, 1.0, true, {}, {}, 0},
                      LoopCase{"no_rate_sleeps_a_100_hz_period", 0, 1.0, false, {10}, {}, 0, 0},
                      LoopCase{"no_rate_steps_past_10_ms", 12, 1.0, false, {}, {12}, 1, 0},
                      LoopCase{"at_75_hz_sleeps_its_period", 0, 1.0, false, {13}, {}, 0, 75}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoopTest, TheWindowTakesTheDisplaysRateOr100Hz) {
    // The window as the framework makes it, without the kit's pinned rate.
    struct DisplayApp : appkit::FakeApp {
        void MakeWindow() override { Sexy::SexyAppBase::MakeWindow(); }
    } app;
    app.InitAndFlush();
    ASSERT_TRUE(app.GetWindow() && app.GetWindow()->sdl);
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(app.GetWindow()->sdl), &mode), 0);
    // The headless display reports none.
    EXPECT_EQ(app.mRefreshRate, mode.refresh_rate > 0 ? mode.refresh_rate : 100);
}

// 17 ms is just over the 16.67 ms period, so it is taken as one step. A count of 1 after two
// iterations also shows that the priming one made no update.
TEST(LoopTest, FrameTimeFieldIsTheStep) {
    appkit::FakeApp app;
    app.InitAndFlush();
    app.RunProcessSteps(1);
    app.mLastTimeCheck = app.mFakeClock.mNow;
    app.mPendingUpdatesAcc = 0;
    app.mFakeClock.Advance(17);
    app.RunProcessSteps(1);
    EXPECT_EQ(app.mLastUpdateStepMs, 17);
    EXPECT_EQ(app.mUpdateCount, 1);
}

TEST(LoopTest, FixedStepRunsFrameSizedUpdates) {
    appkit::FakeApp app;
    app.InitAndFlush();
    app.mVariableStep = false;
    app.mFrameTime = 10;
    StepWidget widget;
    app.mWidgetManager->AddWidget(&widget);
    app.RunProcessSteps(1);
    // The fixed step keeps its leftover time in this accumulator, so this is the one to empty
    // here. The 25 ms then hold two whole 10 ms frames, and the last 5 ms make no third update.
    app.mUpdateFTimeAcc = 0;
    app.mLastTimeCheck = app.mFakeClock.mNow;
    app.mFakeClock.Advance(25);
    app.RunProcessSteps(1);
    EXPECT_EQ(widget.steps, (std::vector<int>{10, 10}));
    app.mWidgetManager->RemoveWidget(&widget);
}

TEST(LoopTest, PeakCountersClearOnDrawsOneAndEvery101st) {
    appkit::FakeApp app;
    std::vector<int> cleared;
    for (int draw = 1; draw <= 204; ++draw) {
        // Set again before each draw, so a zero afterwards can only come from that very draw. The
        // clears lie 101 draws apart: 1, 102, 203.
        app.mPeakTriangles = 7;
        app.DrawDirtyStuff();
        if (app.mPeakTriangles == 0) cleared.push_back(draw);
    }
    EXPECT_EQ(cleared, (std::vector<int>{1, 102, 203}));
}

TEST(LoopTest, ResourceVirtualsRunFirstInOrder) {
    appkit::FakeApp app;
    app.Init();
    ASSERT_GE(app.mCalls.size(), 3u);
    EXPECT_EQ(app.mCalls[0], "create_resource_managers");
    EXPECT_EQ(app.mCalls[1], "register_resource_loaders");
    EXPECT_EQ(app.mCalls[2], "MakeWindow");
}

TEST(LoopTest, SafeDeleteWaitsForTheUpdateDepthToBeLeft) {
    appkit::FakeApp app;
    // Reports its own destruction through a flag that outlives it, as the widget cannot be asked
    // once it is deleted.
    struct Gone : Sexy::Widget {
        explicit Gone(bool* flag) : mFlag(flag) {}
        ~Gone() override { *mFlag = true; }
        bool* mFlag;
    };
    bool deleted = false;
    // Queued at depth 2, the widget must survive a pass over the list at that depth, and go in the
    // pass made once the depth is back to 1.
    app.mUpdateAppDepth = 2;
    app.SafeDeleteWidget(new Gone(&deleted));
    app.ProcessSafeDeleteList();
    EXPECT_FALSE(deleted);
    app.mUpdateAppDepth = 1;
    app.ProcessSafeDeleteList();
    EXPECT_TRUE(deleted);
}

TEST(LoopTest, ScreenModeSwitchStaysWindowedDuringPlayback) {
    appkit::FakeApp app;
    app.Init();
    app.mPlayingDemoBuffer = true;
    // The first argument asks for full screen with false. While a demo plays the request must
    // leave the window mode as it was.
    app.SwitchScreenMode(false, false, true);
    EXPECT_TRUE(app.mIsWindowed);
    app.mPlayingDemoBuffer = false;
}

} // namespace
