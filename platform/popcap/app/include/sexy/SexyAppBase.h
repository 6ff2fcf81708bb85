#pragma once
// The application base: identity and window, the main loop with its fixed and
// variable steps, drawing into the software screen or the 3D interface,
// cursors, demo recording and playback, crash hooks.

#include <atomic>
#include <csignal>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <win/types.h>

#include "sexy/AppClock.h"
#include "sexy/BaseCursorDrawer.h"
#include "sexy/ButtonListener.h"
#include "sexy/DemoBuffer.h"
#include "sexy/DialogListener.h"
#include "sexy/FrameLog.h"
#include "sexy/Interface3D.h"
#include "sexy/MTRand.h"
#include "sexy/Rect.h"
#include "sexy/SignatureImage.h"
#include "sexy/Window.h"

union SDL_Event;

namespace orvex::resources {
class ResourceManager;
}

namespace Sexy {

class Image;
class MemoryImage;
class SysFont;
class SoundManager;
class MusicInterface;
class ResourceManager;
class SoftwareScreen;
class Widget;
class WidgetManager;

enum CursorNumber {
    CURSOR_POINTER = 0,
    CURSOR_HAND = 1,
    CURSOR_DRAGGING = 2,
    CURSOR_NONE = 11,
    CURSOR_CUSTOM = 12,
    NUM_CURSORS = 13,
};

enum StatisticsMode { FPS_SHOWFPS = 0, FPS_SHOWCOORDS = 1, NUM_FPS_TYPES = 2 };

enum UpdateState {
    UPDATESTATE_MESSAGES = 0,
    UPDATESTATE_PROCESS_1 = 1,
    UPDATESTATE_PROCESS_2 = 2,
    UPDATESTATE_PROCESS_DONE = 3,
};

// Where input messages go while a demo is recorded or played.
enum DemoMode { DEMO_NONE = 0, DEMO_RECORDING = 1, DEMO_PLAYING = 2 };

class SexyAppBase : public ButtonListener, public DialogListener {
public:
    SexyAppBase();
    ~SexyAppBase() override;
    virtual void MakeWindow();
    virtual void Init();
    virtual bool UpdateApp();
    virtual void SwitchScreenMode(bool wantWindowed, bool is3D, bool force = false);
    virtual void GotFocus();
    virtual void LostFocus();
    // Called by Init before anything else, in this order.
    virtual void create_resource_managers();
    virtual void register_resource_loaders();

    // ---- Loop --------------------------------------------------------------------
    // Runs the loop until shutdown, then writes a recorded demo.
    void Start();
    // One loop iteration; updated tells whether an update ran. False once
    // the loop is being left.
    bool UpdateAppStep(bool* updated);
    bool Process(bool allowSleep);
    bool ProcessUnfixed(bool allowSleep);
    void UpdateFrames();
    void ProcessSafeDeleteList();
    bool DrawDirtyStuff();
    void Redraw(const Rect* clip = nullptr);
    // Runs done once the frame being drawn has been presented (at once when
    // no frame is being drawn).
    void AfterPresent(std::function<void()> done);
    // Runs done after the next frame is presented, also when asked outside a frame.
    void AfterNextPresent(std::function<void()> done);
    void Shutdown();
    // Deletes the widget once the update depth recorded now has been left.
    void SafeDeleteWidget(Widget* widget);
    // Pumps window messages (SDL events) once; false when shutting down.
    bool ProcessMessages();

    // ---- Cursors, sound, images, random numbers ------------------------------------
    void SetCursor(int cursor);
    int GetCursor() const { return mCursorNum; }
    void EnableCustomCursors(bool enabled);
    void SetCursorDrawer(int cursor, std::shared_ptr<BaseCursorDrawer> drawer);
    // Whether the current cursor is drawn by a drawer (system cursor hidden).
    bool CustomCursorDrawn() const;
    void SetMusicVolume(double volume);
    double GetMusicVolume() const { return mMusicVolume; }
    void SetSfxVolume(double volume);
    double GetSfxVolume() const { return mSfxVolume; }
    // Through the image loader slot; null when it fails or none is set.
    std::shared_ptr<Image> GetImage(const std::string& path, bool commitBits = true);
    int Rand();
    void SRand(uint32_t seed);
    // Writes a value under the application's registry key.
    bool RegistryWriteString(const std::string& valueName, const std::string& value);
    bool RegistryReadString(const std::string& valueName, std::string& value);
    // Shows "FATAL ERROR" with the text, then ends the process non-zero.
    [[noreturn]] virtual void Popup(const std::string& text);
    virtual void DoFatalError(const std::string& text) { Popup(text); }
    // A loading phase keeps the random sequence of the game apart.
    void SetLoadingMode(bool loading);

    // ---- Window ---------------------------------------------------------------------
    HWND GetWindow() const { return mHWnd; }
    void SetTitle(const std::wstring& title);
    // The content rectangle the game area fills inside a client of w x h.
    Rect ContentRect(int clientW, int clientH) const;
    // Client (pixel) to game coordinates through the content rectangle, clamped.
    Point ClientToGame(int x, int y) const;
    // The framework's procedure, tail of every chain.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Handles one message arriving at the framework's procedure.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The software screen (null while the 3D interface draws).
    MemoryImage* GetScreenImage() const { return mScreenImage.get(); }
    // The areas of the software screen the last drawn frame drew into.
    const std::vector<Rect>& DrawnAreas() const { return mDrawnAreas; }
    // Renders the software screen to the window now (no-op without GL).
    bool PresentSoftwareScreen();
    bool HasGL() const;
    // The window's last presented picture as 0xAARRGGBB rows (GL only).
    bool ReadBackWindow(std::vector<uint32_t>& pixels, int& width, int& height);

    // ---- Demo -----------------------------------------------------------------------
    // Writes the recording crash-safely; false when nothing is recorded or
    // the file was not written (the previous file then stays as it was).
    bool write_demo_file();
    bool read_demo_file(std::string& error);
    std::vector<uint8_t>* next_recorded_file(const std::string& prefix);
    // Takes the next number without recording anything under it.
    void skip_recorded_file(const std::string& prefix);
    // Record or replace a recorded configuration value at its first read.
    void demo_value(const std::string& key, std::string& text);
    void WriteDemoTimingBlock();
    void WriteDemoCommand(uint32_t command);
    // Replays the records due at the current update count; runs in the message state.
    void ProcessDemo();
    void AddDemoMarker(const std::string& name);
    // The crash catcher's end of a recording: the crash-end record (31), then
    // the demo file, allocating nothing (a fatal-signal handler calls it).
    // Returns the file's name, null when not recording or not written.
    const char* write_crash_demo();
    bool IsRecording() const { return mRecordingDemoBuffer; }
    bool IsPlaying() const { return mPlayingDemoBuffer; }
    // Parses -record, -play and -demofile=<name>.
    void ParseCommandLine(int argc, char** argv);

    // ---- Crash hooks ----------------------------------------------------------------
    virtual void crash_hook();
    // The description the crash report shows.
    virtual std::string GetDescription() const;
    // The same, kept ready in a fixed buffer for a signal handler.
    const char* crash_description() const { return mCrashDescription; }
    void UpdateCrashDescription();
    virtual void CopyToClipboard(const std::string& text);
    virtual std::map<std::string, std::string> GetExtraUploadFields() const { return {}; }
    // Reads a whole file (through the package hooks, then the disk); false
    // when it is missing or unreadable.
    virtual bool ReadBufferFromFile(const std::string& name, std::vector<uint8_t>& out);

    // ---- Slots for other layers -------------------------------------------------------
    // Mounts "main.pak" when a package reader registered one; true when mounted.
    static std::function<bool(const std::string& pakFile)> sMountPackage;
    // Creates the sound manager and the music interface at Init.
    static std::function<SoundManager*(SexyAppBase*)> sCreateSoundManager;
    static std::function<MusicInterface*(SexyAppBase*)> sCreateMusicInterface;
    // Tell the sound layer about volumes, the window and updates.
    static std::function<void(SexyAppBase*)> sApplyVolumes;
    static std::function<void(SexyAppBase*)> sUpdateSound;
    // Tells the sound layer about a re-created window and the mode.
    static std::function<void(SexyAppBase*)> sSoundWindowChanged;
    // Loads images for GetImage.
    static std::function<std::shared_ptr<Image>(const std::string&, bool)> sLoadImage;
    // Seeds the C runtime's generator (win::crt::rand) with the demo seed.
    static std::function<void(uint32_t)> sSeedCRand;
    // Counts for the statistics overlay: channels (a, p, f) and sounds in use.
    static std::function<void(int& a, int& p, int& f, int& inUse)> sSoundCounts;

    // Replaces the clock; times measured so far (start, last check) restart on it.
    void SetClock(AppClock* clock) {
        mClock = clock ? clock : &SystemClock();
        mStartTick = mClock->Milliseconds();
        mTimeCheckValid = false;
    }
    AppClock& Clock() const { return *mClock; }

    // ---- Identity and state -----------------------------------------------------------
    std::string mCompanyName;
    std::string mFullCompanyName;
    std::string mProdName = "Product";
    std::string mProductVersion;
    std::wstring mTitle;
    std::string mRegKey;
    int mWidth = 1024;
    int mHeight = 768;
    bool mIsWindowed = true;
    bool mActive = true;
    bool mMinimized = false;
    bool mHasFocus = true;
    bool mCenterWindow = true;
    bool mIs3D = false;
    bool mForceFullscreen = false;
    bool mNoActivateOnShow = false;
    bool mCrashed = false;
    unsigned long mPrimaryThreadId = 0;
    // Hover time in ms overriding the tracked one when >= 0.
    int mMouseHoverTime = -1;
    // The offset of the game content inside the window.
    Point mContentOffset;
    // Outlines of the screens' rectangles (the debug key F5 toggles it).
    bool mDebugOutline = false;

    double mUpdateMultiplier = 1.0;
    int mFrameTime = 10;   // milliseconds per fixed update
    // The framework's refresh rate, kept while the display reports none.
    static constexpr int kDefaultRefreshRate = 100;
    int mRefreshRate = kDefaultRefreshRate; // Hz
    bool mPaused = false;
    bool mShutdown = false;
    bool mExitToTop = false;
    bool mLoadingMode = false;
    std::string mLoadingSavedRandState;
    int mDisallowRandom = 0;
    bool mPurgeBits = true;
    bool mShowFPS = false;
    int mShowFPSMode = FPS_SHOWFPS;
    int mUpdateCount = 0;
    int mUpdateAppDepth = 0;
    int mFramesSinceFlush = 0;
    // Updates after which the widget manager reported a change.
    int mDirtyFrames = 0;
    int mDrawCount = 0;
    int mFPSFlipCount = 0;
    int mFPSCount = 0;

    // Variable step.
    bool mVariableStep = true;
    bool mAllowSleep = true;
    int32_t mLastUpdateStepMs = 0; // the frame-time field
    double mPendingUpdatesAcc = 0; // ms owed to the variable step
    uint32_t mLastTimeCheck = 0;
    bool mTimeCheckValid = false;
    UpdateState mUpdateAppState = UPDATESTATE_PROCESS_DONE;
    // Fixed step.
    double mUpdateFTimeAcc = 0;
    // Single-step mode: 0 normal, 1 waiting, 2 stepping.
    int mStepMode = 0;
    bool mDeviceFailed = false;
    uint32_t mLastDrawTick = 0;
    uint32_t mLastCursorTick = 0; // previous custom cursor draw
    uint32_t mLastPresentTick = 0;
    uint32_t mNextDrawTick = 0;
    bool mDrawing = false;
    // The developer's frame-time log (-frametimes=<file>), closed unless asked.
    FrameLog mFrameLog;

    // Peak counters over windows of 101 draws.
    int mPeakTriangles = 0;
    int mPeakRenderStates = 0;
    int mPeakVideoTime = 0;
    int mPeakDrawCalls = 0;
    int mPeakCountdown = 0;
    // Statistics overlay.
    std::shared_ptr<SysFont> mStatsFont;
    std::shared_ptr<MemoryImage> mStatsImage;
    uint32_t mStatsWatchStart = 0;
    int mStatsFrames = 0;
    int mStatsFPS = 0;
    bool mStatsReset = true;
    std::vector<std::string> mStatsLines;
    void update_statistics_image();
    void EnsureStatsFont();

    // Slots.
    WidgetManager* mWidgetManager = nullptr;
    SoundManager* mSoundManager = nullptr;
    MusicInterface* mMusicInterface = nullptr;
    ResourceManager* mResourceManager = nullptr;
    orvex::resources::ResourceManager* mTypedResourceManager = nullptr;
    std::unique_ptr<Interface3D> mInterface3D;
    std::mutex mInterface3DMutex;
    // Installs the 3D interface (empty: the software screen draws). The old
    // one is destroyed outside the slot's lock.
    void SetInterface3D(std::unique_ptr<Interface3D> interface3D);
    // The 3D interface draws: one is installed, the 3D mode is on and its
    // init succeeded on the current window.
    bool Drawing3D() const { return mInterface3D && mInterface3DReady; }
    bool mInterface3DReady = false;
    double mMusicVolume = 0.85;
    double mSfxVolume = 0.85;
    MTRand mMTRand;
    MTRand mDrawMTRand; // while random numbers are disallowed

    // Cursors.
    int mCursorNum = CURSOR_POINTER;
    bool mCustomCursorsEnabled = false;
    std::shared_ptr<BaseCursorDrawer> mCursorDrawers[NUM_CURSORS];
    // The mouse position in game coordinates, packed x (low) and y (high).
    std::atomic<uint64_t> mCursorPos{0};
    void SetCursorPos(int x, int y);
    Point GetCursorPos() const;

    // Demo.
    bool mRecordingDemoBuffer = false;
    bool mPlayingDemoBuffer = false;
    std::string mDemoFileName = "demo.dmo";
    DemoBuffer mDemoBuffer;
    uint32_t mRandSeed = 0;
    int mLastDemoUpdateCnt = 0;
    int mDemoLength = 0;
    int32_t mDemoPendingStep = -1; // recorded step waiting to be applied
    bool mDemoNeedsCommand = true;
    uint32_t mDemoCommand = 0;
    bool mReplayingMessage = false;
    std::vector<std::pair<std::string, int>> mDemoMarkers;
    std::map<std::string, std::vector<uint8_t>> mRecordedFiles;
    std::map<std::string, int> mRecordedFileNumbers;
    std::map<std::string, std::string> mRecordedValues;
    // Exit code of a process-ending fatal error; tests read it from the hook.
    static std::function<void(int code)> sExit;

    // Safe-delete list: widget and the update depth it was asked in.
    std::list<std::pair<Widget*, int>> mSafeDeleteList;

    // Window and input.
    HWND mHWnd = nullptr;
    bool mMouseInClient = false;
    bool mCloseSentThisPump = false;
    int mHoverX = 0, mHoverY = 0;
    bool mHoverArmed = false;
    // The window icon, a PNG shipped beside the program.
    std::string mIconFile;
    uint32_t mHoverStart = 0;
    bool mShowCursorState = true;
    std::unique_ptr<SoftwareScreen> mSoftwareScreen;
    std::shared_ptr<MemoryImage> mScreenImage;
    uint32_t mStartTick = 0;
    // What the last drawn frame drew, as a signature; a frame that would
    // draw the same while nothing is marked dirty is left undrawn.
    std::unique_ptr<SignatureImage> mFrameSignature;
    uint64_t mLastFrameSignature = 0;
    bool mLastFrameSignatureValid = false;
    // Updates whose frame was left undrawn because nothing changed.
    int mUnchangedFrames = 0;
    // The last drawn frame drew something new (not only the once-a-second
    // picture of what the screen showed).
    bool mFrameChanged = false;
    // The software screen's picture as the calls that drew it, while nothing
    // else drew into it; the pointer the last pass drew the cursor at; the
    // areas the last frame drew and those drawn since the window last got
    // the picture (all of it when mPresentWhole).
    std::vector<SignatureImage::Drawn> mScreenCalls;
    bool mScreenCallsValid = false;
    // The calls of the picture the 3D interface's screen holds.
    std::vector<SignatureImage::Drawn> mInterfaceCalls;
    bool mInterfaceCallsValid = false;
    Point mFramePointer;
    std::vector<Rect> mDrawnAreas;
    std::vector<Rect> mUnpresentedAreas;
    bool mPresentWhole = true;
    bool mDrawingFrame = false;
    std::vector<std::function<void()>> mAfterPresent;

protected:
    // Sends one message to the window's procedure chain, recording it when asked.
    LRESULT DispatchInput(UINT message, WPARAM wParam, LPARAM lParam);
    void TranslateEvent(const ::SDL_Event& event);
    void CheckHover();
    void DestroyWindow();
    void LoadWindowIcon();
    // The software screen's pixels (0xAARRGGBB rows).
    const uint32_t* ScreenBits() const;
    void StartCursorThread();
    void StopCursorThread();
    void ApplySystemCursor();
    // Draws the widgets into the screen when anything is marked dirty or
    // the picture would differ from the last drawn one; whether it drew.
    bool DrawScreen();
    // The signature of what the widgets and overlays would draw now.
    void SignFrame(SignatureImage& signature);
    void RunAfterPresent();
    // The statistics image, the coordinates and the playback position.
    void DrawOverlays();
    // Whether overlays other than the cursor draw over the frame.
    bool OverlaysShown() const;
    // The custom cursor, drawn by us on the software screen.
    void DrawCursor(Graphics& g);
    // The image a frame draws into: the 3D interface's screen or the software one.
    Image* DrawTarget() const;
    // Milliseconds since the last check; 0 for the first one on a clock.
    uint32_t TakeElapsedMs();
    void AccumulateTime();
    bool DoUpdateFramesF(float frac);
    void RecordMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    AppClock* mClock;
    std::thread mCursorThread;
    std::atomic<bool> mCursorThreadStop{false};
    // Quit events added to SDL's queue and those our pump received: a quit
    // that another loop (a message box's) swallowed is posted again.
    static int QuitWatch(void* app, ::SDL_Event* event);
    std::atomic<int> mQuitsQueued{0};
    int mQuitsReceived = 0;
    char mCrashDescription[1024] = {};
};

extern SexyAppBase* gSexyAppBase;

// The dimensions a mouse maps through: whole window when the aspect ratios
// differ by less than 0.2, else the letterboxed picture.
Rect ContentRectFor(int clientW, int clientH, int gameW, int gameH);

} // namespace Sexy
