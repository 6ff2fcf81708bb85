/*
 * Carries Windows user-interface calls over to SDL: message boxes, keys, windows, cursor,
 * clipboard and the user name. Work for the main thread goes into a queue under one mutex, which
 * run_main_thread_calls empties; a worker waiting for a box runs it itself if the main thread
 * stops pumping. Calls that measure or move a window find the SDL window through an installed
 * resolver and return FALSE without one. Key states, focus and the cursor count are kept here in
 * atomics and not read from SDL.
 */
#include <win/user.h>

#include <win/kernel.h>

#include <m/error_report.h>
#include <m/exception.h>
#include <m/log.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <pwd.h>
#include <unistd.h>

// ---- Calls carried to the main thread ---------------------------------------------

namespace {

// Shared by the queue and the waiting caller, so it lives until both have let go. The done flag is
// read and written under the main thread's lock.
struct CarriedCall {
    std::function<void()> call;
    bool done = false;
};

// The lock guards the queue, the id and the done flags of the carried calls. Only pumping is read
// without it, hence the atomic.
struct MainThread {
    std::mutex lock;
    std::condition_variable finished;
    std::deque<std::shared_ptr<CarriedCall>> queue;
    std::thread::id id;
    bool id_set = false;
    std::atomic<bool> pumping{false};
};

MainThread& main_thread() {
    static MainThread m;
    return m;
}

} // namespace

namespace win {

void set_main_thread() {
    MainThread& m = main_thread();
    std::lock_guard<std::mutex> guard(m.lock);
    m.id = std::this_thread::get_id();
    m.id_set = true;
}

// If no thread has been named yet, the first one to ask becomes the main thread. set_main_thread
// must therefore come first wherever a worker could ask earlier.
bool on_main_thread() {
    MainThread& m = main_thread();
    std::lock_guard<std::mutex> guard(m.lock);
    if (!m.id_set) {
        m.id = std::this_thread::get_id();
        m.id_set = true;
    }
    return m.id == std::this_thread::get_id();
}

void set_main_thread_pumping(bool pumping) {
    MainThread& m = main_thread();
    // Cleared before the queue is emptied, so run_on_main_thread stops queueing and later callers
    // run their calls themselves.
    m.pumping = pumping;
    if (!pumping) run_main_thread_calls(); // nobody may wait forever
}

std::uint32_t main_thread_call_event() {
    // Registered once; later calls return the same number, so an event loop can compare against
    // it.
    static const std::uint32_t type = SDL_RegisterEvents(1);
    return type;
}

// Runs the calls in the order they were queued, including those added meanwhile, and returns how
// many ran. The lock is held only to take a call and to mark it done, so a call may itself queue
// more.
int run_main_thread_calls() {
    MainThread& m = main_thread();
    int count = 0;
    for (;;) {
        std::shared_ptr<CarriedCall> next;
        {
            std::lock_guard<std::mutex> guard(m.lock);
            if (m.queue.empty()) break;
            next = m.queue.front();
            m.queue.pop_front();
        }
        // An exception stops here so that done is still set and a waiting worker wakes. A carried
        // call must hand back its failures through what it captures.
        try {
            next->call();
        } catch (...) {
        }
        {
            std::lock_guard<std::mutex> guard(m.lock);
            next->done = true;
        }
        // The waiters share one condition variable and each tests its own flag, so all of them
        // must be woken.
        m.finished.notify_all();
        ++count;
    }
    return count;
}

namespace {

void wake_main_thread() {
    // Without SDL events there is nothing to wake, and the call stays queued until
    // run_main_thread_calls runs next.
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event wake{};
        wake.type = main_thread_call_event();
        SDL_PushEvent(&wake);
    }
}

} // namespace

// On the main thread the call runs before this returns; from another thread it runs later, so
// whatever it captures by reference must live until then.
void post_to_main_thread(std::function<void()> call) {
    if (on_main_thread()) {
        call();
        return;
    }
    MainThread& m = main_thread();
    auto carried = std::make_shared<CarriedCall>();
    carried->call = std::move(call);
    {
        std::lock_guard<std::mutex> guard(m.lock);
        m.queue.push_back(carried);
    }
    wake_main_thread();
}

void run_on_main_thread(const std::function<void()>& call) {
    MainThread& m = main_thread();
    // With nobody emptying the queue a worker would wait in vain, so the call then runs on the
    // calling thread.
    if (on_main_thread() || !m.pumping) {
        call();
        return;
    }
    auto carried = std::make_shared<CarriedCall>();
    carried->call = call;
    {
        std::lock_guard<std::mutex> guard(m.lock);
        m.queue.push_back(carried);
    }
    wake_main_thread();
    std::unique_lock<std::mutex> guard(m.lock);
    // Waits while the main thread pumps; if it stops pumping the call runs here.
    while (!carried->done) {
        // The time limit is there to look at pumping again, since clearing that flag does not
        // signal the condition variable by itself.
        if (m.finished.wait_for(guard, std::chrono::milliseconds(50), [&] { return carried->done; })) break;
        if (!m.pumping) {
            // A call still in the queue has not been started; taking it out under the lock makes
            // sure that it runs only once. If it is gone, the main thread is running it or has
            // finished, and the loop goes on waiting for done.
            auto it = std::find(m.queue.begin(), m.queue.end(), carried);
            if (it != m.queue.end()) {
                m.queue.erase(it);
                // The call may queue work or ask for the main thread, both of which take this
                // lock.
                guard.unlock();
                call();
                return;
            }
        }
    }
}

} // namespace win

// ---- Message boxes -------------------------------------------------------------

namespace {

struct Button {
    int id;
    const char* text;
};

std::vector<Button> windows_buttons(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

int default_index(UINT type, std::size_t count) {
    // A default button that the box does not have falls back to the first: MB_DEFBUTTON3 on a
    // Yes/No box gives index 2 of 2 buttons, and so 0.
    std::size_t index = (type & MB_DEFMASK) == MB_DEFBUTTON2 ? 1 : (type & MB_DEFMASK) == MB_DEFBUTTON3 ? 2 : 0;
    return static_cast<int>(index < count ? index : 0);
}

// The SDL box for a Windows type, on the calling thread.
int show_windows_box(const std::string& caption, const std::string& text, UINT type) {
    std::vector<Button> buttons = windows_buttons(type);
    int def = default_index(type, buttons.size());
    // Nobody to ask (no video, or a driver without boxes): the default button.
    auto unattended = [&] {
        std::fprintf(stderr, "%s\n%s\n[%s]\n", caption.c_str(), text.c_str(), buttons[def].text);
        std::fflush(stderr);
        return buttons[def].id;
    };
    std::vector<orvex::SystemBoxButton> shown;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        bool escape = buttons[i].id == IDCANCEL || buttons[i].id == IDNO || buttons.size() == 1;
        shown.push_back({buttons[i].id, buttons[i].text, static_cast<int>(i) == def, escape});
    }
    // Types without an icon of their own here, the question icon among them, show the information
    // icon.
    UINT icon = type & MB_ICONMASK;
    int pressed = orvex::show_system_box(caption, text, shown,
                                         icon == MB_ICONERROR         ? orvex::SystemBoxIcon::error
                                         : icon == MB_ICONEXCLAMATION ? orvex::SystemBoxIcon::warning
                                                                      : orvex::SystemBoxIcon::information);
    if (pressed == orvex::system_box_unavailable) return unattended();
    // Closing the box without a button counts as Cancel where there is one.
    if (pressed == orvex::system_box_closed) {
        for (const Button& b : buttons)
            if (b.id == IDCANCEL) return IDCANCEL;
        // A single button is the only possible answer. Yes/No and Abort/Retry/Ignore boxes give 0,
        // which is none of the button ids.
        return buttons.size() == 1 ? buttons[0].id : 0;
    }
    return pressed;
}

std::once_flag install_once;

} // namespace

namespace win {

int platform_message_box(const std::string& caption, const std::string& text, int buttons) {
    int result = 0;
    // Capturing by reference works because run_on_main_thread returns only after the call has run,
    // on whichever thread.
    run_on_main_thread([&] {
        result = is_windows_box(buttons) ? show_windows_box(caption, text, windows_box_type(buttons))
                                         : orvex::default_message_box(caption, text, buttons);
    });
    return result;
}

void install_platform_message_box() {
    std::call_once(install_once, [] {
        // The setter returns the function it replaced. If the program had set one already, the
        // next line puts it back, so the program's own choice stays in force.
        orvex::MessageBoxFunction previous = orvex::set_message_box_function(&platform_message_box);
        if (previous) orvex::set_message_box_function(std::move(previous));
        // The main thread that waits for a worker's assertion dialog still
        // shows the boxes carried to it, that one among them.
        orvex::set_assertion_wait_function([] {
            // Only the main thread may empty the queue here; another waiting thread would show the
            // boxes on the wrong thread.
            if (on_main_thread()) run_main_thread_calls();
        });
    });
}

} // namespace win

// Goes through the general message box function, so a replacement set by the program sees these
// boxes too. The Windows type travels as a button number, which platform_message_box turns back
// into a type.
int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    win::install_platform_message_box();
    return orvex::show_message_box(caption ? caption : "Error", text ? text : "", win::windows_box_buttons(type));
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    std::string t = text ? win::wide_to_utf8(text) : std::string();
    std::string c = caption ? win::wide_to_utf8(caption) : std::string("Error");
    return MessageBoxA(owner, t.c_str(), c.c_str(), type);
}

// ---- Keys -------------------------------------------------------------------------

namespace {
// Indexed by virtual key code and filled by set_async_key_state. The atomics let one thread read
// while another reports keys.
std::atomic<bool> key_down[256];
}

SHORT GetAsyncKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    // The top bit means down, which makes the SHORT negative, so tests for "< 0" and "& 0x8000"
    // both work. The low bit is not used.
    return key_down[vk].load() ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetKeyState(int vk) { return GetAsyncKeyState(vk); }

namespace win {

void set_async_key_state(int vk, bool down) {
    if (vk >= 0 && vk <= 255) key_down[vk] = down;
}

void release_all_async_keys() {
    for (auto& k : key_down) k = false;
}

} // namespace win

// ---- Windows ------------------------------------------------------------------------

namespace {
std::atomic<win::WindowResolver> resolver{nullptr};
std::atomic<HWND> focus_window{nullptr};
std::atomic<int> cursor_count{0};

struct Borders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

Borders borders_of(SDL_Window* w) {
    Borders b;
    // Without known borders the outer rectangle equals the client area.
    if (SDL_GetWindowBordersSize(w, &b.top, &b.left, &b.bottom, &b.right) != 0) b = Borders{};
    return b;
}
} // namespace

namespace win {

void set_window_resolver(WindowResolver r) { resolver = r; }

SDL_Window* sdl_window_of(HWND window) {
    WindowResolver r = resolver.load();
    return window && r ? r(window) : nullptr;
}

} // namespace win

// Measures the first display only, and gives 0 before SDL video is up or for other metrics.
int GetSystemMetrics(int index) {
    if ((index != SM_CXSCREEN && index != SM_CYSCREEN) || !SDL_WasInit(SDL_INIT_VIDEO)) return 0;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
    return index == SM_CXSCREEN ? mode.w : mode.h;
}

BOOL SystemParametersInfoA(UINT action, UINT, void* param, UINT) {
    if (action != SPI_GETWORKAREA || !param || !SDL_WasInit(SDL_INIT_VIDEO)) return FALSE;
    SDL_Rect r;
    // The usable area leaves out task bars and the like; if SDL cannot tell it, the whole display
    // is taken. Only when both fail is the result FALSE.
    if (SDL_GetDisplayUsableBounds(0, &r) != 0 && SDL_GetDisplayBounds(0, &r) != 0) return FALSE;
    // RECT holds edges, not sizes: x 100 and width 800 give a right edge of 900.
    auto* rect = static_cast<RECT*>(param);
    *rect = RECT{r.x, r.y, r.x + r.w, r.y + r.h};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    SDL_Window* w = win::sdl_window_of(window);
    if (!w || !rect) return FALSE;
    int x, y, cw, ch;
    SDL_GetWindowPosition(w, &x, &y);
    SDL_GetWindowSize(w, &cw, &ch);
    // SDL gives the client area, while Windows callers expect the outer frame. Client x 100, width
    // 640 and side borders of 8 give left 92 and right 748.
    Borders b = borders_of(w);
    *rect = RECT{x - b.left, y - b.top, x + cw + b.right, y + ch + b.bottom};
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    SDL_Window* w = win::sdl_window_of(window);
    if (!w || !rect) return FALSE;
    int cw, ch;
    SDL_GetWindowSize(w, &cw, &ch);
    *rect = RECT{0, 0, cw, ch};
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    SDL_Window* w = win::sdl_window_of(window);
    if (!w || !point) return FALSE;
    int x, y;
    // SDL's window position is the top left corner of the client area, so adding it is the whole
    // conversion; ScreenToClient subtracts the same.
    SDL_GetWindowPosition(w, &x, &y);
    point->x += x;
    point->y += y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    SDL_Window* w = win::sdl_window_of(window);
    if (!w || !point) return FALSE;
    int x, y;
    SDL_GetWindowPosition(w, &x, &y);
    point->x -= x;
    point->y -= y;
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    SDL_Window* w = win::sdl_window_of(window);
    if (!w) return FALSE;
    Borders b = borders_of(w);
    // The reverse of GetWindowRect: an outer width of 656 with side borders of 8 leaves 640 for
    // SDL, and an outer x of 92 becomes 100. If the borders use up the whole size, the window is
    // moved but not resized.
    int cw = width - b.left - b.right, ch = height - b.top - b.bottom;
    if (cw > 0 && ch > 0) SDL_SetWindowSize(w, cw, ch);
    SDL_SetWindowPosition(w, x + b.left, y + b.top);
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT flags) {
    SDL_Window* w = win::sdl_window_of(window);
    if (!w) return FALSE;
    // The current outer rectangle fills in whatever the flags say to keep, in the same outer
    // coordinates that MoveWindow expects. The stacking order and the other flags have no effect.
    RECT r;
    GetWindowRect(window, &r);
    if (flags & SWP_NOMOVE) x = r.left, y = r.top;
    if (flags & SWP_NOSIZE) cx = r.right - r.left, cy = r.bottom - r.top;
    return MoveWindow(window, x, y, cx, cy, TRUE);
}

// Counts as Windows does: the cursor shows while the count is 0 or more. After two hides (-2) one
// show gives -1, still hidden, so hides and shows must come in pairs.
int ShowCursor(BOOL show) {
    int count = show ? ++cursor_count : --cursor_count;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return count;
}

BOOL GetCursorInfo(CURSORINFO* info) {
    if (!info) return FALSE;
    info->flags = cursor_count.load() >= 0 ? CURSOR_SHOWING : 0;
    info->hCursor = nullptr;
    GetCursorPos(&info->ptScreenPos);
    return TRUE;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    // Before SDL video is up the position reads as 0, 0 and the call still succeeds.
    int x = 0, y = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetGlobalMouseState(&x, &y);
    point->x = x;
    point->y = y;
    return TRUE;
}

HWND SetFocus(HWND window) {
    // Remembers the last window set here; a change of focus made by the desktop does not reach
    // this value. The exchange yields the previous window in the same step.
    HWND previous = focus_window.exchange(window);
    if (SDL_Window* w = win::sdl_window_of(window)) SDL_RaiseWindow(w);
    return previous;
}

HWND GetFocus() { return focus_window.load(); }

namespace win {

std::wstring get_clipboard_text() {
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText()) return {};
    char* text = SDL_GetClipboardText();
    if (!text) return {};
    // Converted before the buffer is released; SDL owns the allocation, so it has to go back
    // through SDL_free.
    std::wstring wide = utf8_to_wide(text);
    SDL_free(text);
    return wide;
}

bool set_clipboard_text(const std::wstring& text) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    return SDL_SetClipboardText(wide_to_utf8(text).c_str()) == 0;
}

} // namespace win

BOOL GetUserNameW(LPWSTR buffer, DWORD* size) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string name;
    // getpwuid_r puts the strings into this buffer and found->pw_name points there, so the name is
    // copied out while the buffer lives.
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
        name = found->pw_name;
    // A user id without a passwd entry falls back to the USER variable.
    if (name.empty())
        if (const char* user = std::getenv("USER")) name = user;
    if (name.empty()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    std::wstring wide = win::utf8_to_wide(name);
    // The size counts wide characters with the closing zero: "anna" needs 5. A null buffer or too
    // small a size reports that number and copies nothing, so the caller can allocate and ask
    // again.
    if (!buffer || *size < wide.size() + 1) {
        *size = static_cast<DWORD>(wide.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    *size = static_cast<DWORD>(wide.size() + 1);
    return TRUE;
}
