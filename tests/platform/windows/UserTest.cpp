/*
 * Checks message boxes, calls passed to the main thread, key state, window geometry, the user name
 * and the clipboard. Boxes pass through the core library's hook, with the Windows box type packed
 * into its button number, and the tests replace that hook to see what arrives. Work for the main
 * thread waits in a queue that this thread has to drain while pumping is switched on. Video starts
 * out off and is opened just where a test needs it, because several tests depend on its absence.
 */
#include <win/user.h>

#include <m/error_report.h>
#include <m/exception.h>

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// A scripted box on the core library's hook: records calls, answers in turn.
struct ScriptedBox {
    // One box as the hook received it, with the texts already in narrow form.
    struct Call {
        std::string caption, text;
        int buttons;
    };
    std::vector<Call> calls;
    std::vector<int> answers;
    ScriptedBox() {
        previous = orvex::set_message_box_function(
            [this](const std::string& caption, const std::string& text, int buttons) {
                calls.push_back({caption, text, buttons});
                // Answers are used up from the front, one for each box; with none left the answer
                // is 0.
                int answer = answers.empty() ? 0 : answers.front();
                if (!answers.empty()) answers.erase(answers.begin());
                return answer;
            });
    }
    // Puts the former hook back, since the installed one points to this object.
    ~ScriptedBox() { orvex::set_message_box_function(std::move(previous)); }
    orvex::MessageBoxFunction previous;
};

} // namespace

TEST(WinMessageBox, GoesThroughTheCoreHookWithTheWindowsType) {
    ScriptedBox box;
    box.answers = {IDNO, IDRETRY, IDOK};
    EXPECT_EQ(MessageBoxA(nullptr, "Save the game?", "Question", MB_YESNO | MB_ICONQUESTION), IDNO);
    // The wide text must reach the hook as UTF-8, which the comparison with the narrow literal
    // below confirms.
    EXPECT_EQ(MessageBoxW(nullptr, L"Сбой связи", L"Connection Failed", MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "FATAL ERROR", MB_OK | MB_DEFBUTTON2), IDOK);
    ASSERT_EQ(box.calls.size(), 3u);
    EXPECT_EQ(box.calls[0].caption, "Question");
    EXPECT_EQ(box.calls[0].text, "Save the game?");
    EXPECT_TRUE(win::is_windows_box(box.calls[0].buttons));
    EXPECT_EQ(win::windows_box_type(box.calls[0].buttons), static_cast<UINT>(MB_YESNO | MB_ICONQUESTION))
        << "the icon goes with the buttons";
    EXPECT_EQ(box.calls[1].text, "Сбой связи");
    EXPECT_EQ(win::windows_box_type(box.calls[1].buttons), static_cast<UINT>(MB_RETRYCANCEL));
    // MB_OK is 0, so MB_OK | MB_DEFBUTTON2 comes back as MB_DEFBUTTON2 alone.
    EXPECT_EQ(win::windows_box_type(box.calls[2].buttons), static_cast<UINT>(MB_DEFBUTTON2));
    // The core library's own masks stay apart from Windows types.
    for (int mask : {orvex::box_buttons_ok, orvex::box_buttons_retry_cancel, orvex::box_buttons_abort_retry_ignore})
        EXPECT_FALSE(win::is_windows_box(mask));
}

TEST(WinMessageBox, WithoutVideoTheDefaultButtonAnswers) {
    // Holds only if earlier tests shut the video subsystem down again.
    ASSERT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
    struct Case {
        UINT type;
        int answer;
    };
    // The default button is picked by position. The third of Yes, No, Cancel gives IDCANCEL and
    // the second of Yes, No gives IDNO, while MB_OK has a single button, so asking for its third
    // still gives IDOK.
    for (const Case& c : std::vector<Case>{{MB_OK, IDOK},
                                           {MB_OKCANCEL, IDOK},
                                           {MB_ABORTRETRYIGNORE, IDABORT},
                                           {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                                           {MB_YESNO | MB_DEFBUTTON2, IDNO},
                                           {MB_RETRYCANCEL, IDRETRY},
                                           {MB_OK | MB_DEFBUTTON3, IDOK}})
        EXPECT_EQ(win::platform_message_box("c", "t", win::windows_box_buttons(c.type)), c.answer) << c.type;
    // The core library's box answers no button when it cannot be shown.
    EXPECT_EQ(win::platform_message_box("c", "t", orvex::box_buttons_abort_retry_ignore), orvex::box_result_none);
}

TEST(WinMainThread, CallsFromOtherThreadsRunOnTheMainThread) {
    win::set_main_thread();
    // Tells other threads that this one will drain the queue, so they may hand their calls over.
    win::set_main_thread_pumping(true);
    std::thread::id ran_on;
    std::atomic<bool> finished{false};
    std::thread other([&] {
        win::run_on_main_thread([&] { ran_on = std::this_thread::get_id(); });
        finished = true;
    });
    // Drains the queue once a millisecond until the other thread reports back, for at most 2000
    // rounds.
    for (int i = 0; i < 2000 && !finished; ++i) {
        win::run_main_thread_calls();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    other.join();
    win::set_main_thread_pumping(false);
    EXPECT_TRUE(finished);
    // ran_on is a plain variable written during the call; reading it after the join keeps the
    // order certain.
    EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST(WinMainThread, WithoutPumpTheCallerRunsItself) {
    win::set_main_thread();
    // With pumping off nobody drains the queue, so a call that waited there would block its thread
    // and the join below for good.
    win::set_main_thread_pumping(false);
    std::thread::id ran_on, caller;
    std::thread other([&] {
        caller = std::this_thread::get_id();
        win::run_on_main_thread([&] { ran_on = std::this_thread::get_id(); });
    });
    other.join();
    EXPECT_EQ(ran_on, caller);
}

// A worker's assertion box is carried to the main thread, which fails in turn
// before its pump has shown it: the main thread's wait shows the worker's box.
TEST(WinMainThread, AssertionOnTheMainThreadWhileAWorkersBoxWaitsForIt) {
    win::set_main_thread();
    // Comes before the scripted hook is set, so the platform box is what gets restored at the end.
    win::install_platform_message_box();
    win::set_main_thread_pumping(true);
    std::vector<std::string> shown;
    std::atomic<bool> worker_box_queued{false};
    orvex::MessageBoxFunction previous =
        orvex::set_message_box_function([&](const std::string&, const std::string& text, int) {
            int answer = 0;
            // Set just before the call is handed over, so the main thread's own assertion starts
            // while the worker is waiting on it.
            if (!win::on_main_thread()) worker_box_queued = true;
            win::run_on_main_thread([&] {
                // Keeps the first line alone, which is the message given to the assertion; the
                // lines after it are of no interest here.
                shown.push_back(text.substr(0, text.find('\n')));
                // Writing through a reference to the hook's local is sound because
                // run_on_main_thread returns only after the call has run.
                answer = orvex::box_result_ignore;
            });
            return answer;
        });
    orvex::assertion_dialogs_enabled = true;
    const orvex::SourceLocation here{"a.cpp", 1, "void f()"};
    // The answer is 1 once a box is ignored, so -1 would show that the worker never got one.
    int worker_answer = -1;
    std::thread worker([&] { worker_answer = m::show_assertion_message(here, "worker"); });
    while (!worker_box_queued) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Nothing pumps the queue explicitly from here on, so this call has to show the worker's box
    // itself; otherwise the join would never return.
    int main_answer = m::show_assertion_message(here, "main");
    worker.join();
    orvex::assertion_dialogs_enabled = false;
    orvex::set_message_box_function(std::move(previous));
    win::set_main_thread_pumping(false);
    EXPECT_EQ(worker_answer, 1);
    EXPECT_EQ(main_answer, 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"worker", "main"}));
}

TEST(WinKeys, AsyncKeyTable) {
    win::set_async_key_state(0x10, true);
    win::set_async_key_state('Z', true);
    // The top bit of the 16-bit result means that the key is down.
    EXPECT_EQ(GetAsyncKeyState(0x10) & 0x8000, 0x8000);
    EXPECT_NE(GetKeyState('Z'), 0);
    EXPECT_EQ(GetAsyncKeyState('A'), 0);
    // 300 lies beyond the 256 keys of the table: it reads as up, and setting it below must do no
    // harm.
    EXPECT_EQ(GetAsyncKeyState(300), 0);
    win::set_async_key_state(300, true);
    win::release_all_async_keys();
    EXPECT_EQ(GetAsyncKeyState(0x10), 0);
    EXPECT_EQ(GetAsyncKeyState('Z'), 0);
}

namespace {
SDL_Window* test_window = nullptr;
// Ignores the handle and gives the one test window, so any handle that is not null will do.
SDL_Window* resolve(HWND) { return test_window; }
} // namespace

TEST(WinWindows, RectanglesAndPointsOnSdl) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    test_window = SDL_CreateWindow("t", 100, 50, 320, 200, SDL_WINDOW_HIDDEN);
    ASSERT_NE(test_window, nullptr);
    win::set_window_resolver(&resolve);
    // A made-up value that serves as a label for the resolver and is not followed as a pointer.
    HWND hwnd = reinterpret_cast<HWND>(1);
    RECT client, outer;
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 200);
    ASSERT_TRUE(GetWindowRect(hwnd, &outer));
    // The outer rectangle may include a frame, so it is at least as wide as the client area.
    EXPECT_GE(outer.right - outer.left, 320);
    POINT p{10, 20};
    ASSERT_TRUE(ClientToScreen(hwnd, &p));
    int x, y;
    SDL_GetWindowPosition(test_window, &x, &y);
    // A client point becomes a screen point by adding the window's position, and ScreenToClient
    // takes it off again.
    EXPECT_EQ(p.x, x + 10);
    EXPECT_EQ(p.y, y + 20);
    ASSERT_TRUE(ScreenToClient(hwnd, &p));
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    RECT work;
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_GT(work.right, work.left);
    // The resolver would return the window for null too, so the call itself must refuse a null
    // handle.
    EXPECT_FALSE(GetClientRect(nullptr, &client));
    // SetFocus returns the window that had the focus before, here none.
    EXPECT_EQ(SetFocus(hwnd), nullptr);
    EXPECT_EQ(GetFocus(), hwnd);
    SetFocus(nullptr);
    // The show count starts at 0 and the cursor is visible from 0 upwards. Hiding takes it to -1
    // and showing brings it back to 0, which leaves the count as it was found.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    CURSORINFO info{};
    GetCursorInfo(&info);
    EXPECT_EQ(info.flags, 0u);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    // The resolver goes first, so no call can reach the window once it is destroyed.
    win::set_window_resolver(nullptr);
    SDL_DestroyWindow(test_window);
    test_window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(WinUser, UserNameWithBufferSizes) {
    DWORD size = 0;
    // A size of 0 fails but fills in the count needed, with room for the terminating null, so a
    // result above 1 means a name that is not empty.
    EXPECT_FALSE(GetUserNameW(nullptr, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    ASSERT_GT(size, 1u);
    std::wstring name(size, L'\0');
    EXPECT_TRUE(GetUserNameW(name.data(), &size));
    EXPECT_EQ(std::wcslen(name.c_str()) + 1, size);
}

TEST(WinUser, ClipboardTextOnSdl) {
    EXPECT_EQ(win::get_clipboard_text(), L"") << "no video: empty";
    EXPECT_FALSE(win::set_clipboard_text(L"x"));
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The Cyrillic letters take two bytes each in UTF-8 and the die sign four, so both lengths are
    // checked on the way to SDL and back.
    ASSERT_TRUE(win::set_clipboard_text(L"Код \U0001F3B2 42"));
    EXPECT_EQ(win::get_clipboard_text(), L"Код \U0001F3B2 42");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(WinMessageBox, PendingQuitSurvivesTheBox) {
    // No display to fall back to: no real box may open in a test.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Empties the queue, so a quit event found later can only stem from the one pushed here.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    // The offscreen driver shows no boxes: the default button answers.
    EXPECT_EQ(win::platform_message_box("Quit?", "text", win::windows_box_buttons(MB_YESNO | MB_DEFBUTTON2)), IDNO);
    // SDL_PeepEvents does not pump by itself, so this comes first.
    SDL_PumpEvents();
    EXPECT_EQ(SDL_PeepEvents(&quit, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT), 1) << "the quit request is posted again";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
