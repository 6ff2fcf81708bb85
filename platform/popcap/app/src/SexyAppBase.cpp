/*
 * Runs the application from start to shutdown: it sets up SDL, widgets, window and sound, then
 * loops between pumping messages and processing time. Processing turns elapsed milliseconds into
 * updates, of fixed length in Process or of variable length in ProcessUnfixed; UpdateFrames runs
 * an update, and DrawDirtyStuff then draws, paces and presents. In those two methods a demo
 * recording logs the steps, and playback takes them from the demo. Init makes the window and the
 * cursor thread, so it comes before Start. That thread shares the 3D interface, under a mutex, and
 * the packed cursor position.
 */
#include "sexy/SexyAppBase.h"

#include <SDL.h>

#include <win/crt.h>
#include <win/kernel.h>
#include <win/registry.h>
#include <win/user.h>

#include <m/log.h>
#include <m/thread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "Profile.h"
#include "SoftwareScreen.h"
#include "sexy/FileHooks.h"
#include "sexy/Image.h"
#include "sexy/SignatureImage.h"
#include "sexy/WidgetManager.h"

namespace Sexy {

SexyAppBase* gSexyAppBase = nullptr;

// Hooks set from elsewhere in the program. The ones called below are tested first, so an unset
// hook just leaves its feature out; GetImage then returns null.
std::function<bool(const std::string&)> SexyAppBase::sMountPackage;
std::function<SoundManager*(SexyAppBase*)> SexyAppBase::sCreateSoundManager;
std::function<MusicInterface*(SexyAppBase*)> SexyAppBase::sCreateMusicInterface;
std::function<void(SexyAppBase*)> SexyAppBase::sApplyVolumes;
std::function<void(SexyAppBase*)> SexyAppBase::sUpdateSound;
std::function<void(SexyAppBase*)> SexyAppBase::sSoundWindowChanged;
std::function<std::shared_ptr<Image>(const std::string&, bool)> SexyAppBase::sLoadImage;
// The game draws from win::crt::rand, so a demo replays its draws.
std::function<void(uint32_t)> SexyAppBase::sSeedCRand = [](uint32_t seed) { win::crt::srand(seed); };
std::function<void(int&, int&, int&, int&)> SexyAppBase::sSoundCounts;
std::function<void(int)> SexyAppBase::sExit;

namespace {

// Random numbers are disallowed while this lives.
struct NoRandom {
    explicit NoRandom(SexyAppBase* app) : mApp(app) { ++mApp->mDisallowRandom; }
    ~NoRandom() { --mApp->mDisallowRandom; }
    SexyAppBase* mApp;
};

SDL_Window* ResolveWindow(HWND window) { return window ? window->sdl : nullptr; }

bool FileExists(const std::string& name) {
    struct stat st;
    return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// Places the game picture in the client area. When the aspect ratios differ by less than 0.2 it is
// stretched over the whole area, otherwise it is scaled evenly and centred. An 800x600 game in a
// 1920x1080 client: ratios 1.33 and 1.78, scale min(1.8, 2.4) = 1.8, so 1440x1080 at x = 240.
// Sizes of zero or less give the whole client area.
Rect ContentRectFor(int clientW, int clientH, int gameW, int gameH) {
    if (clientW <= 0 || clientH <= 0 || gameW <= 0 || gameH <= 0) return Rect(0, 0, clientW, clientH);
    float clientRatio = float(clientW) / float(clientH);
    float gameRatio = float(gameW) / float(gameH);
    if (std::fabs(clientRatio - gameRatio) < 0.2f) return Rect(0, 0, clientW, clientH);
    float s = std::min(float(clientH) / float(gameH), float(clientW) / float(gameW));
    int w = int(gameW * s + 0.5f);
    int h = int(gameH * s + 0.5f);
    return Rect((clientW - w) / 2, (clientH - h) / 2, w, h);
}

SexyAppBase::SexyAppBase() : mClock(&SystemClock()) {
    gSexyAppBase = this;
    // As on Windows, the click that activates the window is the game's too.
    // SDL's X11 video drops a press handled within 10 ms of the focus coming:
    // a busy frame handles both at once, losing a click made well after it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != (SDL_INIT_VIDEO | SDL_INIT_EVENTS)) {
        // Sound starts with its device (Sexy::AudioDevice); without video
        // the program runs only headless.
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            ORVEX_LOG(orvex::general_error_channel()) << "SDL_Init: " << SDL_GetError() << std::endl;
            SDL_Init(SDL_INIT_EVENTS);
        }
    }
    win::set_main_thread();
    win::set_window_resolver(&ResolveWindow);
    win::install_platform_message_box();
    SDL_AddEventWatch(&SexyAppBase::QuitWatch, this);
    mWidgetManager = new WidgetManager();
    mWidgetManager->mWidth = mWidth;
    mWidgetManager->mHeight = mHeight;
    mWidgetManager->mSetCursor = [this](int n) { SetCursor(n); };
    // The window icon ships beside the program.
    char exe[4096];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        std::string path(exe, size_t(n));
        mIconFile = path.substr(0, path.find_last_of('/') + 1) + "icon.png";
    }
    mRandSeed = static_cast<uint32_t>(std::time(nullptr));
    mMTRand.SRand(mRandSeed);
    mStartTick = mClock->Milliseconds();
    mPrimaryThreadId = static_cast<unsigned long>(gettid());
    UpdateCrashDescription();
}

SexyAppBase::~SexyAppBase() {
    // SDL holds this pointer for the watch, and the cursor thread uses it too, so both go before
    // anything they could touch is torn down.
    SDL_DelEventWatch(&SexyAppBase::QuitWatch, this);
    StopCursorThread();
    if (mInterface3D) SetInterface3D(nullptr);
    if (mWidgetManager) {
        mWidgetManager->SetInputProcessor(nullptr);
        mWidgetManager->SetFaderTarget(nullptr, nullptr);
    }
    // With the update depth at 0 this deletes every widget still queued, before the window and the
    // widget manager go.
    ProcessSafeDeleteList();
    DestroyWindow();
    delete mWidgetManager;
    mWidgetManager = nullptr;
    if (gSexyAppBase == this) gSexyAppBase = nullptr;
}

void SexyAppBase::create_resource_managers() {
    // The typed resource manager comes with the resource layer; it replaces
    // this through the application's override.
}

void SexyAppBase::register_resource_loaders() {
    // The "sexy::image" and "sexy::font" loaders come with the resource layer.
}

void SexyAppBase::Init() {
    create_resource_managers();
    register_resource_loaders();
    if (sMountPackage && FileExists("main.pak")) sMountPackage("main.pak");
    if (mPlayingDemoBuffer) {
        std::string error;
        if (!read_demo_file(error)) {
            mPlayingDemoBuffer = false;
            DoFatalError(error);
        }
    } else {
        // SRand seeds the game, drawing and C generators from one value. When a demo is played
        // this is skipped.
        SRand(mRandSeed);
    }
    MakeWindow();
    if (sCreateSoundManager) mSoundManager = sCreateSoundManager(this);
    if (sCreateMusicInterface) mMusicInterface = sCreateMusicInterface(this);
    if (sApplyVolumes) sApplyVolumes(this);
    StartCursorThread();
}

// ---- Loop -----------------------------------------------------------------------------

void SexyAppBase::Start() {
    win::set_main_thread_pumping(true);
    while (!mShutdown && UpdateApp()) {
    }
    win::set_main_thread_pumping(false);
    if (mRecordingDemoBuffer) write_demo_file();
}

bool SexyAppBase::UpdateApp() {
    bool updated = false;
    return UpdateAppStep(&updated);
}

// Does one phase per call: a call in the message state pumps messages and the next one processes
// time, so a full turn of the loop takes two calls. It returns false only when mExitToTop is set.
// The updated flag can become true only in step mode 0, when mUpdateCount moved.
bool SexyAppBase::UpdateAppStep(bool* updated) {
    SEXY_PROFILE("SexyAppBase::UpdateAppStep");
    if (updated) *updated = false;
    if (mExitToTop) return false;
    if (mUpdateAppState == UPDATESTATE_PROCESS_DONE) mUpdateAppState = UPDATESTATE_MESSAGES;
    ++mUpdateAppDepth;
    if (mUpdateAppState == UPDATESTATE_MESSAGES) {
        SEXY_PROFILE("SexyAppBase::UpdateAppStep.UPDATESTATE_MESSAGES");
        ProcessMessages();
        ProcessDemo();
        // Nothing is deferred past the pump here: move on to processing.
        mUpdateAppState = UPDATESTATE_PROCESS_1;
    } else if (mStepMode == 0) {
        SEXY_PROFILE("SexyAppBase::UpdateAppStep.Process");
        int before = mUpdateCount;
        Process(mAllowSleep);
        if (updated) *updated = mUpdateCount != before;
    } else if (mStepMode == 1) {
        SEXY_PROFILE("SexyAppBase::UpdateAppStep.Sleep");
        // Step mode 1 holds the game still: no update runs, it waits one frame length and redraws.
        mClock->Sleep(mFrameTime);
        mUpdateAppState = UPDATESTATE_PROCESS_DONE;
        DrawDirtyStuff();
    } else {
        SEXY_PROFILE("SexyAppBase::UpdateAppStep.DoUpdateFrames");
        // Other step modes run one update of mFrameTime and fall back to mode 1, so setting one
        // advances the held game by a single frame.
        mStepMode = 1;
        mLastUpdateStepMs = mFrameTime;
        UpdateFrames();
        DoUpdateFramesF(1.0f);
        mUpdateAppState = UPDATESTATE_PROCESS_DONE;
        DrawDirtyStuff();
    }
    --mUpdateAppDepth;
    return true;
}

// Returns the milliseconds since the previous call and moves the mark, so a stretch of time is
// handed out once. With mTimeCheckValid cleared it returns 0 and starts a new mark. Unsigned
// subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
uint32_t SexyAppBase::TakeElapsedMs() {
    uint32_t now = mClock->Milliseconds();
    if (!mTimeCheckValid) {
        mLastTimeCheck = now;
        mTimeCheckValid = true;
    }
    uint32_t delta = now - mLastTimeCheck;
    mLastTimeCheck = now;
    return delta;
}

void SexyAppBase::AccumulateTime() {
    uint32_t delta = TakeElapsedMs();
    mPendingUpdatesAcc += double(delta) * mUpdateMultiplier;
    // Caps the backlog at one second, so a live step in ProcessUnfixed is at most 1000 ms.
    if (mPendingUpdatesAcc > 1000.0) mPendingUpdatesAcc = 1000.0;
}

bool SexyAppBase::DoUpdateFramesF(float /*frac*/) {
    // Fractional updates are not used by this game's widgets.
    return true;
}

// Spends the accumulated time in slices of mFrameTime, draws once if an update ran, and otherwise
// may sleep. With 10 ms frames and 25 ms accumulated it runs two updates, draws once and carries 5
// ms over.
bool SexyAppBase::Process(bool allowSleep) {
    if (mVariableStep) return ProcessUnfixed(allowSleep);
    SEXY_PROFILE("SexyAppBase::Process");
    uint32_t delta = TakeElapsedMs();
    mUpdateFTimeAcc += double(delta) * mUpdateMultiplier;
    // A long stall doesn't run a burst of catch-up updates.
    double cap = std::max(200.0, double(mFrameTime) * 4);
    if (mUpdateFTimeAcc > cap) mUpdateFTimeAcc = cap;
    int frame = std::max(1, mFrameTime);
    bool didUpdate = false;
    {
        SEXY_PROFILE("SexyAppBase::Process.UPDATESTATE_PROCESS_1");
        mUpdateAppState = UPDATESTATE_PROCESS_1;
        mLastUpdateStepMs = frame;
        int n = 0;
        // At most four updates run per call, so messages and drawing get their turn; the rest
        // stays accumulated. With 10 ms frames and the full 200 ms cap, 160 ms is left over.
        while (mUpdateFTimeAcc >= frame && n < 4) {
            mUpdateFTimeAcc -= frame;
            ++n;
            // The step is logged before the pause test, and playback takes its step before it too,
            // so recording and playback stay matched while paused.
            if (mRecordingDemoBuffer) {
                WriteDemoTimingBlock();
                WriteDemoCommand(DEMO_UPDATE_STEP);
                mDemoBuffer.WriteNumBits(static_cast<uint32_t>(frame), 32);
            }
            if (mPlayingDemoBuffer) {
                // A negative pending step means the demo has none due, so no update runs. Only its
                // presence counts here; the update length stays that of the frame.
                if (mDemoPendingStep < 0) break;
                mDemoPendingStep = -1;
            }
            // A paused step has already paid its time, so paused time doesn't pile up and burst
            // out later.
            if (mPaused || mShutdown) continue;
            if (mPlayingDemoBuffer && mDemoLength > 0 && mUpdateCount >= mDemoLength) {
                Shutdown();
                break;
            }
            UpdateFrames();
            didUpdate = true;
        }
    }
    {
        SEXY_PROFILE("SexyAppBase::Process.UPDATESTATE_PROCESS_2");
        mUpdateAppState = UPDATESTATE_PROCESS_2;
        if (didUpdate && !mShutdown) DrawDirtyStuff();
    }
    if (!didUpdate && allowSleep) {
        SEXY_PROFILE("SexyAppBase::Process.Sleep");
        // Sleeps for what is missing to the next update: with a 10 ms frame and 3.6 ms
        // accumulated, 10 - 3 = 7 ms. The clamp keeps it between 1 ms and one frame.
        int wait = frame - int(mUpdateFTimeAcc);
        mClock->Sleep(std::max(1, std::min(wait, frame)));
    }
    ProcessSafeDeleteList();
    mUpdateAppState = UPDATESTATE_PROCESS_DONE;
    return true;
}

bool SexyAppBase::ProcessUnfixed(bool allowSleep) {
    AccumulateTime();
    mUpdateAppState = UPDATESTATE_PROCESS_DONE;
    // At 60 Hz the threshold is 16.67 ms, so with 12 ms pending the sleep below is int(4.67) = 4
    // ms. Without allowSleep the threshold is not applied.
    double threshold = 1000.0 / double(mRefreshRate > 0 ? mRefreshRate : kDefaultRefreshRate);
    if (allowSleep && mPendingUpdatesAcc < threshold) {
        SEXY_PROFILE("SexyAppBase::ProcessUnfixed.Sleep");
        // Ahead of the display: sleep until the next frame is due (whole
        // milliseconds, so the step never starts late), at least 1 ms.
        mClock->Sleep(std::max(1, int(threshold - mPendingUpdatesAcc)));
        return true;
    }
    SEXY_PROFILE("SexyAppBase::ProcessUnfixed");
    int32_t step;
    if (mPlayingDemoBuffer) {
        // The step comes from the demo; none due means no update now.
        step = mDemoPendingStep >= 0 ? mDemoPendingStep : 0;
        mDemoPendingStep = -1;
        mLastUpdateStepMs = step;
    } else {
        // Cutting off the fraction keeps it for later: 17.3 ms pending gives a step of 17 and
        // leaves 0.3.
        step = static_cast<int32_t>(mPendingUpdatesAcc);
        mLastUpdateStepMs = step;
    }
    if (mRecordingDemoBuffer) {
        WriteDemoTimingBlock();
        WriteDemoCommand(DEMO_UPDATE_STEP);
        mDemoBuffer.WriteNumBits(static_cast<uint32_t>(step), 32);
    }
    mPendingUpdatesAcc -= step;
    // A demo's step can be longer than the time that really passed; the debt is dropped instead of
    // delaying later updates.
    if (mPendingUpdatesAcc < 0) mPendingUpdatesAcc = 0;
    if (!mPaused && step > 0) {
        bool ran = true;
        if (mPlayingDemoBuffer && mDemoLength > 0 && mUpdateCount >= mDemoLength) {
            ran = false;
            Shutdown();
        }
        if (ran) {
            UpdateFrames();
            bool shiftHeld = mWidgetManager && mWidgetManager->IsKeyDown(KEYCODE_SHIFT);
            if (!mShutdown && !(mPlayingDemoBuffer && shiftHeld)) DrawDirtyStuff();
        }
    }
    ProcessSafeDeleteList();
    return true;
}

void SexyAppBase::UpdateFrames() {
    SEXY_PROFILE("UpdateFrames()");
    const double start = mFrameLog.IsOpen() ? FrameLog::Now() : 0.0;
    // Counted even while minimized, when the widgets are not updated; the length of a demo is
    // measured in this count.
    ++mUpdateCount;
    if (!mMinimized && mWidgetManager) {
        mWidgetManager->mFrameTimeMs = mLastUpdateStepMs;
        if (mWidgetManager->UpdateFrame()) ++mDirtyFrames;
    }
    if (sUpdateSound) sUpdateSound(this);
    if (mUpdateCount % 64 == 0) UpdateCrashDescription();
    if (mFrameLog.IsOpen()) mFrameLog.AddUpdate(FrameLog::Now() - start);
}

// Queues a widget for deletion at a later point, as its own code may still be running when this is
// called. Null is ignored, and so is a widget already queued, which would otherwise be deleted
// twice.
void SexyAppBase::SafeDeleteWidget(Widget* widget) {
    if (!widget) return;
    for (auto& entry : mSafeDeleteList)
        if (entry.first == widget) return;
    if (mWidgetManager) mWidgetManager->DisableWidget(widget);
    mSafeDeleteList.emplace_back(widget, mUpdateAppDepth);
}

void SexyAppBase::ProcessSafeDeleteList() {
    SEXY_PROFILE("SexyAppBase::ProcessSafeDeleteList");
    NoRandom noRandom(this);
    for (auto it = mSafeDeleteList.begin(); it != mSafeDeleteList.end();) {
        if (mUpdateAppDepth < it->second || mUpdateAppDepth == 0) {
            Widget* w = it->first;
            // Erased before the delete, so the list holds no dangling pointer while the widget's
            // destructor runs.
            it = mSafeDeleteList.erase(it);
            delete w;
        } else {
            ++it;
        }
    }
}

// Draws a frame, then presents it if something was drawn or a second has passed since the last
// present, but not before mNextDrawTick. It returns true only from that path; with a failed device
// it just calls Redraw and returns false.
bool SexyAppBase::DrawDirtyStuff() {
    SEXY_PROFILE("SexyAppBase::DrawDirtyStuff");
    NoRandom noRandom(this);
    const bool timed = mFrameLog.IsOpen();
    if (mDeviceFailed) {
        Redraw(nullptr);
        if (timed) mFrameLog.DropUpdates();
        return false;
    }
    const double start = timed ? FrameLog::Now() : 0.0;
    double sleptMs = 0;
    if (mShowFPS && mShowFPSMode == FPS_SHOWFPS) update_statistics_image();
    if (mInterface3D) mInterface3D->clear_frame_counters();
    if (mPeakCountdown <= 0) {
        mPeakTriangles = mPeakRenderStates = mPeakVideoTime = mPeakDrawCalls = 0;
        mPeakCountdown = 100;
    } else {
        --mPeakCountdown;
    }
    // While this is set AfterPresent queues its callbacks, so those asked for during drawing wait
    // for RunAfterPresent below.
    mDrawingFrame = true;
    bool drawn = DrawScreen();
    mDrawingFrame = false;
    if (drawn) ++mFramesSinceFlush;
    if (mInterface3D) {
        mPeakTriangles = std::max(mPeakTriangles, mInterface3D->triangles());
        mPeakRenderStates = std::max(mPeakRenderStates, mInterface3D->render_states());
        mPeakVideoTime = std::max(mPeakVideoTime, mInterface3D->video_time());
        mPeakDrawCalls = std::max(mPeakDrawCalls, mInterface3D->draw_calls());
    }
    uint32_t now = mClock->Milliseconds();
    // Unsigned differences, and the signed cast that makes a tick still ahead negative, keep both
    // tests right when the counter wraps.
    if ((drawn || now - mLastDrawTick >= 1000) && int32_t(now - mNextDrawTick) >= 0) {
        ++mDrawCount;
        ++mFPSCount;
        // An undrawn frame's screen already shows its overlays.
        if (drawn) DrawOverlays();
        // Soft vertical sync: no two presents closer than one refresh.
        int period = mInterface3D ? mInterface3D->ms_per_frame() : 0;
        uint32_t since = now - mLastPresentTick;
        // With a 16 ms period and the last present 10 ms ago this sleeps 6 ms. A last tick of 0 is
        // taken as nothing presented yet, and without a 3D interface the period is 0; neither case
        // waits.
        if (period > 0 && mLastPresentTick != 0 && since < uint32_t(period)) {
            const double before = timed ? FrameLog::Now() : 0.0;
            mClock->Sleep(int(uint32_t(period) - since));
            if (timed) sleptMs = FrameLog::Now() - before;
            now = mClock->Milliseconds();
        }
        mLastDrawTick = now;
        mLastPresentTick = now;
        const double presentStart = timed ? FrameLog::Now() : 0.0;
        Redraw(nullptr);
        // The time slept for the refresh is subtracted, so the log doesn't count waiting as
        // drawing.
        if (timed) mFrameLog.EndFrame(start, presentStart - start - sleptMs, FrameLog::Now() - presentStart,
                                      drawn && mFrameChanged);
        AccumulateTime();
        RunAfterPresent();
        return true;
    }
    if (timed) mFrameLog.DropUpdates();
    return false;
}

// Runs done after the frame being drawn is presented, or at once when no frame is being drawn. If
// that frame isn't presented, the callback stays queued until a later one is.
void SexyAppBase::AfterPresent(std::function<void()> done) {
    if (!done) return;
    if (mDrawingFrame)
        mAfterPresent.push_back(std::move(done));
    else
        done();
}

void SexyAppBase::AfterNextPresent(std::function<void()> done) {
    if (done) mAfterPresent.push_back(std::move(done));
}

void SexyAppBase::RunAfterPresent() {
    std::vector<std::function<void()>> due;
    // Swapping first lets a callback queue another: the new one goes into the emptied member and
    // waits for the next present, and the vector being walked doesn't change.
    due.swap(mAfterPresent);
    for (auto& done : due) done();
}

void SexyAppBase::Redraw(const Rect* /*clip*/) {
    SEXY_PROFILE("SexyAppBase::Redraw");
    if (mDrawing || mShutdown) return;
    mDrawing = true;
    bool ok = Drawing3D() ? mInterface3D->redraw() : PresentSoftwareScreen();
    mDrawing = false;
    if (ok) ++mFPSFlipCount;
}

void SexyAppBase::Shutdown() {
    // Only a flag: the current step finishes and the loop in Start ends on its next test, so
    // nothing is torn down under the callers on the stack.
    mShutdown = true;
}

// ---- Screen mode ----------------------------------------------------------------------

void SexyAppBase::SwitchScreenMode(bool wantWindowed, bool is3D, bool force) {
    if (mShutdown) return;
    ORVEX_LOG(orvex::general_info_channel())
        << "SexyAppBase::SwitchScreenMode(" << int(wantWindowed) << ", " << int(is3D) << ", " << int(force)
        << std::endl;
    if (mForceFullscreen) wantWindowed = false;
    if (mIsWindowed == wantWindowed && mIs3D == is3D && !force) return;
    if (mPlayingDemoBuffer) wantWindowed = true;
    mIsWindowed = wantWindowed;
    mIs3D = is3D;
    // MakeWindow lets the 3D interface clean up before the old window goes.
    MakeWindow();
    if (mHWnd && mHWnd->sdl) {
        SDL_ShowWindow(mHWnd->sdl);
        if (!mNoActivateOnShow) SDL_RaiseWindow(mHWnd->sdl);
    }
    if (sSoundWindowChanged) sSoundWindowChanged(this);
    // The switch can take long; starting a new time mark and emptying the accumulator keeps that
    // time from turning into updates.
    mTimeCheckValid = false;
    mUpdateFTimeAcc = 0;
}

// ---- Cursors --------------------------------------------------------------------------

void SexyAppBase::SetCursorPos(int x, int y) {
    // Both coordinates go into one atomic word, x in the low half, so the cursor thread can't see
    // a new x with an old y. The cast to uint32_t comes first, as a negative x would otherwise
    // sign-extend over y: (-1, 5) packs to 0x00000005FFFFFFFF.
    uint64_t packed = uint64_t(uint32_t(x)) | (uint64_t(uint32_t(y)) << 32);
    mCursorPos.store(packed, std::memory_order_relaxed);
}

Point SexyAppBase::GetCursorPos() const {
    uint64_t packed = mCursorPos.load(std::memory_order_relaxed);
    return Point(int32_t(uint32_t(packed & 0xFFFFFFFFu)), int32_t(uint32_t(packed >> 32)));
}

bool SexyAppBase::CustomCursorDrawn() const {
    return mCustomCursorsEnabled && mCursorNum >= 0 && mCursorNum < NUM_CURSORS && mCursorDrawers[mCursorNum];
}

void SexyAppBase::SetCursor(int cursor) {
    if (cursor < 0 || cursor >= NUM_CURSORS) cursor = CURSOR_POINTER;
    mCursorNum = cursor;
    ApplySystemCursor();
}

void SexyAppBase::EnableCustomCursors(bool enabled) {
    mCustomCursorsEnabled = enabled;
    ApplySystemCursor();
}

void SexyAppBase::SetCursorDrawer(int cursor, std::shared_ptr<BaseCursorDrawer> drawer) {
    if (cursor < 0 || cursor >= NUM_CURSORS) return;
    mCursorDrawers[cursor] = std::move(drawer);
    ApplySystemCursor();
}

// Brings the 3D interface and the system cursor in line with the cursor state; the three setters
// above call it after a change. The system cursor is hidden when a drawer is used or the cursor is
// CURSOR_NONE or CURSOR_CUSTOM.
void SexyAppBase::ApplySystemCursor() {
    bool custom = CustomCursorDrawn();
    if (mInterface3D) mInterface3D->set_cursor_drawer(custom ? mCursorDrawers[mCursorNum] : nullptr);
    bool show = !custom && mCursorNum != CURSOR_NONE && mCursorNum != CURSOR_CUSTOM;
    mShowCursorState = show;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    if (!show) return;
    static SDL_Cursor* cursors[3] = {};
    SDL_SystemCursor ids[3] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_HAND, SDL_SYSTEM_CURSOR_SIZEALL};
    int index = mCursorNum == CURSOR_HAND ? 1 : mCursorNum == CURSOR_DRAGGING ? 2 : 0;
    if (!cursors[index]) cursors[index] = SDL_CreateSystemCursor(ids[index]);
    if (cursors[index]) SDL_SetCursor(cursors[index]);
}

// Starts a thread that hands the cursor position to the 3D interface about every 10 ms, also while
// the main thread is busy with a frame. Calling it with the thread running does nothing.
void SexyAppBase::StartCursorThread() {
    if (mCursorThread.joinable()) return;
    mCursorThreadStop = false;
    mCursorThread = orvex::start_thread([this] {
        while (!mCursorThreadStop.load()) {
            {
                // Held during the call so SetInterface3D can't swap the interface out and destroy
                // it underneath.
                std::lock_guard<std::mutex> lock(mInterface3DMutex);
                if (mInterface3D) {
                    Point p = GetCursorPos();
                    mInterface3D->set_cursor_position(p.mX, p.mY);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

void SexyAppBase::StopCursorThread() {
    mCursorThreadStop = true;
    if (mCursorThread.joinable()) mCursorThread.join();
}

// Takes ownership of the new interface, which may be null, and destroys the old one after the
// swap. Code on the main thread reads mInterface3D without the lock, so calls belong on that
// thread.
void SexyAppBase::SetInterface3D(std::unique_ptr<Interface3D> interface3D) {
    std::unique_ptr<Interface3D> old;
    {
        std::lock_guard<std::mutex> lock(mInterface3DMutex);
        old = std::move(mInterface3D);
        mInterface3D = std::move(interface3D);
        mInterface3DReady = false;
    }
    // Its teardown may free memory images, whose removal hook takes the lock.
    old.reset();
    if (mInterface3D) {
        // Memory images tell the interface when they go away.
        set_image_removal_hook([this](MemoryImage* image) {
            std::lock_guard<std::mutex> lock(mInterface3DMutex);
            if (mInterface3D) mInterface3D->remove_image(image);
        });
    } else {
        set_image_removal_hook(nullptr);
    }
}

// ---- Sound, images, random numbers, registry ---------------------------------------------

void SexyAppBase::SetMusicVolume(double volume) {
    mMusicVolume = std::clamp(volume, 0.0, 1.0);
    if (sApplyVolumes) sApplyVolumes(this);
}

void SexyAppBase::SetSfxVolume(double volume) {
    mSfxVolume = std::clamp(volume, 0.0, 1.0);
    if (sApplyVolumes) sApplyVolumes(this);
}

std::shared_ptr<Image> SexyAppBase::GetImage(const std::string& path, bool commitBits) {
    return sLoadImage ? sLoadImage(path, commitBits) : nullptr;
}

// While random numbers are disallowed (drawing, deleting widgets) the
// renderables that animate at draw time still ask for them: they come from a
// generator of their own, so the game's sequence, which a demo replays, stays
// the same however often the screen is drawn.
int SexyAppBase::Rand() {
    return static_cast<int>(mDisallowRandom > 0 ? mDrawMTRand.Next() : mMTRand.Next());
}

void SexyAppBase::SRand(uint32_t seed) {
    mRandSeed = seed;
    mMTRand.SRand(seed);
    // Derived from the game's seed but different from it, so the two generators don't produce the
    // same sequence.
    mDrawMTRand.SRand(seed ^ 0x9E3779B9u);
    if (sSeedCRand) sSeedCRand(seed);
}

void SexyAppBase::SetLoadingMode(bool loading) {
    // A repeated call is ignored, which protects the saved state from being overwritten halfway
    // through loading. The state saved at the start comes back at the end, so random numbers drawn
    // while loading don't shift the game's sequence.
    if (loading == mLoadingMode) return;
    mLoadingMode = loading;
    if (loading)
        mLoadingSavedRandState = mMTRand.Serialize();
    else if (!mLoadingSavedRandState.empty())
        mMTRand.SetState(mLoadingSavedRandState);
}

bool SexyAppBase::RegistryWriteString(const std::string& valueName, const std::string& value) {
    if (mRegKey.empty()) return false;
    HKEY key = nullptr;
    std::string path = "Software\\" + mRegKey;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // A REG_SZ size counts the terminating zero, so "abc" is stored as 4 bytes.
    LONG r = RegSetValueExA(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

bool SexyAppBase::RegistryReadString(const std::string& valueName, std::string& value) {
    if (mRegKey.empty()) return false;
    HKEY key = nullptr;
    std::string path = "Software\\" + mRegKey;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, size = 0;
    // First asks only for the type and size, then reads into a buffer of that size. The caller's
    // value is written only if both calls succeed and the type is REG_SZ.
    LONG r = RegQueryValueExA(key, valueName.c_str(), nullptr, &type, nullptr, &size);
    if (r == ERROR_SUCCESS && type == REG_SZ) {
        std::string buf(size, '\0');
        r = RegQueryValueExA(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size);
        if (r == ERROR_SUCCESS) {
            // Stored text may or may not end in a zero; strnlen cuts at the first one without
            // running past the buffer.
            buf.resize(strnlen(buf.c_str(), buf.size()));
            value = buf;
        }
    }
    RegCloseKey(key);
    return r == ERROR_SUCCESS && type == REG_SZ;
}

void SexyAppBase::Popup(const std::string& text) {
    ORVEX_LOG(orvex::general_error_channel()) << "FATAL ERROR: " << text << std::endl;
    MessageBoxA(mHWnd, text.c_str(), "FATAL ERROR", MB_OK | MB_ICONERROR);
    if (sExit) sExit(1);
    std::exit(1);
}

// ---- Crash hooks ---------------------------------------------------------------------------

void SexyAppBase::crash_hook() {
    mMusicVolume = 0;
    if (sApplyVolumes) sApplyVolumes(this);
    if (mHWnd && mHWnd->sdl) SDL_HideWindow(mHWnd->sdl);
    mCrashed = true;
    // The game may have hidden the system cursor, so it is switched back on.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_ENABLE);
}

std::string SexyAppBase::GetDescription() const {
    uint32_t secs = (mClock->Milliseconds() - mStartTick) / 1000;
    char time[32];
    std::snprintf(time, sizeof time, "%02u:%02u:%02u", secs / 3600, (secs / 60) % 60, secs % 60);
    char thread[32];
    std::snprintf(thread, sizeof thread, "%lx", static_cast<unsigned long>(mPrimaryThreadId));
    std::string d;
    d += "Product: " + mProdName + "\r\n";
    d += "Version: " + mProductVersion + "\r\n";
    d += std::string("Time Loaded: ") + time + "\r\n";
    d += std::string("\r\nFullscreen: ") + (mIsWindowed ? "No" : "Yes") + "\r\n";
    d += std::string("\r\nPrimary ThreadId: ") + thread + "\r\n";
    return d;
}

void SexyAppBase::UpdateCrashDescription() {
    std::string d = GetDescription();
    // Longer text is cut to leave room for the terminator, so the array holds a valid string.
    size_t n = std::min(d.size(), sizeof mCrashDescription - 1);
    std::copy(d.begin(), d.begin() + n, mCrashDescription);
    mCrashDescription[n] = '\0';
}

bool SexyAppBase::ReadBufferFromFile(const std::string& name, std::vector<uint8_t>& out) {
    return ReadWholeFile(name, out);
}

void SexyAppBase::CopyToClipboard(const std::string& text) {
    // Playing back a demo leaves the user's clipboard alone.
    if (mPlayingDemoBuffer) return;
    win::set_clipboard_text(win::utf8_to_wide(text));
}

} // namespace Sexy
