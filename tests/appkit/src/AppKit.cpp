/*
 * Lets a test drive an application with a fake clock, scripted message boxes and made-up input.
 * FakeApp installs its clock on construction; InitAndFlush then starts it with an empty event
 * queue. The Push functions only queue SDL events, which wait there until the application is
 * stepped with RunProcessSteps or RunUntilShutdown. The overridden virtuals note their name in
 * mCalls before calling the base, so a test can check the order of calls while the normal work
 * still happens.
 */
#include "appkit/AppKit.h"

#include <cstdio>

#include "sexy/MemoryImage.h"

namespace appkit {

// The hook captures this, so the object must stay in place until its destructor restores the
// previous function. Nested instances have to end in reverse order.
ScriptedMessageBox::ScriptedMessageBox() {
    mPrevious = orvex::set_message_box_function([this](const std::string& caption, const std::string& text, int buttons) {
        mCalls.push_back({caption, text, buttons});
        if (mEcho) std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        if (!mAnswers.empty()) {
            int r = mAnswers.front();
            mAnswers.pop_front();
            return r;
        }
        // With the script used up, a box whose buttons include the bit 0x10000 gets 1 and others
        // get the default answer.
        return buttons & 0x10000 ? 1 : orvex::default_box_answer(buttons);
    });
}

ScriptedMessageBox::~ScriptedMessageBox() { orvex::set_message_box_function(mPrevious); }

FakeApp::FakeApp() {
    SetClock(&mFakeClock);
    mRefreshRate = 60;
}

// Members are destroyed before the base class, so the pointer to mFakeClock is cleared while the
// clock still exists.
FakeApp::~FakeApp() { SetClock(nullptr); }

void FakeApp::create_resource_managers() {
    mCalls.push_back("create_resource_managers");
    SexyAppBase::create_resource_managers();
}

void FakeApp::register_resource_loaders() {
    mCalls.push_back("register_resource_loaders");
    SexyAppBase::register_resource_loaders();
}

void FakeApp::MakeWindow() {
    mCalls.push_back("MakeWindow");
    SexyAppBase::MakeWindow();
    // The headless display reports its own rate; tests pin 60 Hz.
    mRefreshRate = 60;
}

void FakeApp::GotFocus() {
    mCalls.push_back("GotFocus");
    SexyAppBase::GotFocus();
}

void FakeApp::LostFocus() {
    mCalls.push_back("LostFocus");
    SexyAppBase::LostFocus();
}

void FakeApp::RunProcessSteps(int n) {
    for (int done = 0; done < n && !mShutdown;) {
        // Read before the step, because UpdateAppStep may change the state. Steps that start in
        // the messages or process-done state run but are not counted, so n counted steps can take
        // more than n calls. A shutdown ends the loop early.
        bool processing = mUpdateAppState != Sexy::UPDATESTATE_MESSAGES &&
                          mUpdateAppState != Sexy::UPDATESTATE_PROCESS_DONE;
        UpdateAppStep(nullptr);
        if (processing) ++done;
    }
}

void FakeApp::UseDemo(Sexy::DemoMode mode, const std::string& file, const std::string& version) {
    mProductVersion = version;
    // Both flags are set from the mode, so switching modes leaves no old flag behind.
    mRecordingDemoBuffer = mode == Sexy::DEMO_RECORDING;
    mPlayingDemoBuffer = mode == Sexy::DEMO_PLAYING;
    mDemoFileName = file;
}

void FakeApp::InitAndFlush() {
    Init();
    FlushEvents();
}

void FakeApp::RunUntilShutdown(int limit) {
    // The limit counts loop iterations, not process steps. Reaching it ends the loop silently, so
    // a caller that needs the shutdown must check for it.
    for (int i = 0; i < limit && !mShutdown; ++i) UpdateAppStep(nullptr);
}

namespace {

Uint32 WindowId(Sexy::SexyAppBase& app) {
    // SDL window ids start at 1, so 0 stands for no window.
    return app.GetWindow() && app.GetWindow()->sdl ? SDL_GetWindowID(app.GetWindow()->sdl) : 0;
}

} // namespace

void PushMouseMotion(Sexy::SexyAppBase& app, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = WindowId(app);
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

void PushMouseButton(Sexy::SexyAppBase& app, int x, int y, Uint8 button, bool down, Uint8 clicks) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = WindowId(app);
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void PushMouseWheel(Sexy::SexyAppBase& app, int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = WindowId(app);
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
}

void PushKey(Sexy::SexyAppBase& app, SDL_Keycode key, bool down, Uint16 mod, bool repeat) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = WindowId(app);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    // The scancode is looked up from the key code, so it depends on SDL's current keyboard layout.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

void PushText(Sexy::SexyAppBase& app, const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = WindowId(app);
    // Longer text is cut to the event's fixed array, terminator included.
    SDL_strlcpy(e.text.text, utf8.c_str(), sizeof e.text.text);
    SDL_PushEvent(&e);
}

void PushWindowEvent(Sexy::SexyAppBase& app, Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = WindowId(app);
    e.window.event = event;
    SDL_PushEvent(&e);
}

void PushFocus(Sexy::SexyAppBase& app, bool gained) {
    PushWindowEvent(app, gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

void FlushEvents() {
    // Pumping first brings in events the system still holds, so the flush drops those too.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

uint32_t ScreenPixel(Sexy::SexyAppBase& app, int x, int y) {
    Sexy::MemoryImage* screen = app.GetScreenImage();
    if (!screen || x < 0 || y < 0 || x >= screen->GetWidth() || y >= screen->GetHeight()) return 0;
    // Rows lie end to end: at width 800, pixel (5, 2) is entry 1605.
    return screen->GetBits()[size_t(y) * screen->GetWidth() + x];
}

} // namespace appkit
