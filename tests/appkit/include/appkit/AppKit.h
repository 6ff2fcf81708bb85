#pragma once
// Test kit of the application layer.

#include <SDL.h>

#include <deque>
#include <string>
#include <vector>

#include <m/error_report.h>

#include "sexy/SexyAppBase.h"

namespace appkit {

// A clock that moves only when told or when slept on.
class FakeClock : public Sexy::AppClock {
public:
    uint32_t Milliseconds() override { return mNow; }
    void Sleep(int ms) override {
        mSleeps.push_back(ms);
        mNow += uint32_t(ms > 0 ? ms : 0);
    }
    void Advance(uint32_t ms) { mNow += ms; }
    uint32_t mNow = 100000;
    std::vector<int> mSleeps;
};

// Replaces the core message box for its lifetime: records every box and
// answers from a script (then with the default answer).
class ScriptedMessageBox {
public:
    struct Call {
        std::string caption;
        std::string text;
        int buttons;
    };
    ScriptedMessageBox();
    ~ScriptedMessageBox();
    void Answer(int result) { mAnswers.push_back(result); }
    std::vector<Call> mCalls;
    std::deque<int> mAnswers;
    // Also write every box to stderr ("caption: text"), for death tests.
    bool mEcho = true;

private:
    orvex::MessageBoxFunction mPrevious;
};

// An application over the fake clock that records its virtual calls.
class FakeApp : public Sexy::SexyAppBase {
public:
    FakeApp();
    ~FakeApp() override;
    void create_resource_managers() override;
    void register_resource_loaders() override;
    void MakeWindow() override;
    void GotFocus() override;
    void LostFocus() override;
    // Runs UpdateAppStep until n process steps have run.
    void RunProcessSteps(int n);
    // Records into or plays back file, under a product version.
    void UseDemo(Sexy::DemoMode mode, const std::string& file, const std::string& version = "1.000");
    // Init, then drops the events the new window caused.
    void InitAndFlush();
    // Loop iterations until the application shuts down (at most limit).
    void RunUntilShutdown(int limit = 100000);
    FakeClock mFakeClock;
    std::vector<std::string> mCalls;
};

// SDL events as a player would cause them (window coordinates).
void PushMouseMotion(Sexy::SexyAppBase& app, int x, int y);
void PushMouseButton(Sexy::SexyAppBase& app, int x, int y, Uint8 button, bool down, Uint8 clicks = 1);
void PushMouseWheel(Sexy::SexyAppBase& app, int notches);
void PushKey(Sexy::SexyAppBase& app, SDL_Keycode key, bool down, Uint16 mod = KMOD_NONE, bool repeat = false);
void PushText(Sexy::SexyAppBase& app, const std::string& utf8);
void PushFocus(Sexy::SexyAppBase& app, bool gained);
void PushWindowEvent(Sexy::SexyAppBase& app, Uint8 event);
// Drops every pending SDL event.
void FlushEvents();

// A pixel of the software screen (0xAARRGGBB); 0 when there is none.
uint32_t ScreenPixel(Sexy::SexyAppBase& app, int x, int y);

} // namespace appkit
