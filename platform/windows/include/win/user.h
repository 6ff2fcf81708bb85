#pragma once
// User-interface stand-ins on SDL: message boxes, asynchronous key state,
// work area and window rectangles, cursor, focus, clipboard, user name.

#include <win/types.h>

#include <functional>
#include <string>

struct SDL_Window;

// ---- Message boxes ------------------------------------------------------------

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0L
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Shows a modal box; the type's low four bits choose the buttons (0 OK,
// 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel),
// MB_DEFBUTTON2/3 the default one. Returns the pressed button's ID; when no
// box can be shown (no video, a driver without boxes) the text goes to stderr
// and the default button answers. Goes through the core library's replaceable message box
// (orvex::set_message_box_function) with the button value
// win::windows_box_buttons(type), whose answer must be an ID.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

namespace win {

// Button values of the core message-box hook that carry a Windows box type
// (the type's button, icon and default-button bits) rather than one of the
// core library's button masks. A hook answers them with IDOK .. IDNO.
inline constexpr int windows_box_flag = 0x10000;
constexpr int windows_box_buttons(UINT type) {
    return windows_box_flag | static_cast<int>(type & (MB_TYPEMASK | MB_ICONMASK | MB_DEFMASK));
}
constexpr bool is_windows_box(int buttons) { return (buttons & windows_box_flag) != 0; }
constexpr UINT windows_box_type(int buttons) { return static_cast<UINT>(buttons & ~windows_box_flag); }

// The platform's box: Windows box types through SDL_ShowMessageBox, core masks
// through the core library's default box. Called on a thread other than the
// main one while the main thread pumps (see run_main_thread_calls), the box is
// carried to the main thread and the caller waits for the answer. A quit
// request pending when the box opens is posted again after it closes.
int platform_message_box(const std::string& caption, const std::string& text, int buttons);
// Installs platform_message_box as the core library's message box unless
// another box is installed. MessageBoxA does this on its first call; the
// application calls it at start-up.
void install_platform_message_box();

// The thread whose event pump runs carried calls (the application's main
// thread, set at start-up; by default the thread that first called here).
void set_main_thread();
bool on_main_thread();
// Whether the main thread pumps now (set by the application around its loop);
// while false, calls from other threads run on the calling thread.
void set_main_thread_pumping(bool pumping);
// Runs the calls carried to the main thread; the application's pump calls it
// on every pass. Returns the number run.
int run_main_thread_calls();
// Runs a call on the main thread and waits for it (directly when already
// there or while the main thread does not pump).
void run_on_main_thread(const std::function<void()>& call);
// Queues a call for the main thread without waiting for it (runs it at once
// when already there); queued calls run in order at the next
// run_main_thread_calls.
void post_to_main_thread(std::function<void()> call);
// The SDL user event type pushed to wake the pump when a call arrives.
std::uint32_t main_thread_call_event();

} // namespace win

// ---- Keys -----------------------------------------------------------------------

// 0x8000 while the virtual key is down (the table the application feeds).
SHORT GetAsyncKeyState(int virtualKey);
SHORT GetKeyState(int virtualKey);

namespace win {
// The 256-entry key table fed from input.
void set_async_key_state(int virtualKey, bool down);
void release_all_async_keys();
} // namespace win

// ---- Windows, work area, cursor, focus -----------------------------------------------

namespace win {
// How window handles resolve to SDL windows; set by the application layer,
// which owns the window record. Null handles or a missing resolver give no window.
using WindowResolver = SDL_Window* (*)(HWND window);
void set_window_resolver(WindowResolver resolver);
SDL_Window* sdl_window_of(HWND window);
} // namespace win

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
// SM_CXSCREEN / SM_CYSCREEN: the primary display's size (SDL's desktop mode);
// 0 for anything else or without video.
int GetSystemMetrics(int index);

#define SPI_GETWORKAREA 0x0030
// SPI_GETWORKAREA only: the usable bounds of the first display (RECT*).
BOOL SystemParametersInfoA(UINT action, UINT uiParam, void* pvParam, UINT winIni);
// Outer rectangle in screen coordinates (client area plus borders).
BOOL GetWindowRect(HWND window, RECT* rect);
// (0, 0, client width, client height).
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
// Places the outer rectangle; the client size follows from the borders.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);

// Display counter: the system cursor shows while it is >= 0. Returns the new count.
int ShowCursor(BOOL show);
#define CURSOR_SHOWING 0x00000001
struct CURSORINFO {
    DWORD cbSize;
    DWORD flags;
    void* hCursor;
    POINT ptScreenPos;
};
BOOL GetCursorInfo(CURSORINFO* info);
BOOL GetCursorPos(POINT* point);

// Gives the window the keyboard focus; returns the window that had it as far
// as this layer knows (null when none).
HWND SetFocus(HWND window);
HWND GetFocus();

namespace win {
// The clipboard's text (empty when none or without SDL video).
std::wstring get_clipboard_text();
bool set_clipboard_text(const std::wstring& text);
} // namespace win

// The login name. size: in wide characters, terminator included; too small
// gives FALSE, ERROR_INSUFFICIENT_BUFFER and the needed size.
BOOL GetUserNameW(LPWSTR buffer, DWORD* size);
