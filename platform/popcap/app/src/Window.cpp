/*
 * Win32-style window calls over a struct that holds the procedure, user data, mouse-tracking state
 * and SDL window. SendMessage runs the procedure at once through CallWindowProc and returns its
 * result; DefWindowProc answers 0 where there is no procedure.
 */
#include "sexy/Window.h"

#include <m/text.h>

#include <SDL.h>

#include <string>

// Returns the value it replaces, so a caller can hook the procedure and pass messages on to the
// old one through CallWindowProc. Any other index stores nothing and gives 0.
LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value) {
    if (!window) return 0;
    LONG_PTR old = 0;
    if (index == GWLP_WNDPROC) {
        old = reinterpret_cast<LONG_PTR>(window->proc);
        window->proc = reinterpret_cast<WNDPROC>(value);
    } else if (index == GWLP_USERDATA) {
        old = window->userData;
        window->userData = value;
    }
    return old;
}

LONG_PTR GetWindowLongPtr(HWND window, int index) {
    if (!window) return 0;
    if (index == GWLP_WNDPROC) return reinterpret_cast<LONG_PTR>(window->proc);
    if (index == GWLP_USERDATA) return window->userData;
    return 0;
}

LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(window, message, wParam, lParam) : DefWindowProc(window, message, wParam, lParam);
}

LRESULT DefWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window) return 0;
    return CallWindowProc(window->proc, window, message, wParam, lParam);
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
    if (!track || !track->hwndTrack) return FALSE;
    HWND w = track->hwndTrack;
    DWORD bits = track->dwFlags & (TME_HOVER | TME_LEAVE);
    // Cancelling clears just the flags named: TME_CANCEL with TME_LEAVE keeps a hover request and
    // its time.
    if (track->dwFlags & TME_CANCEL) {
        w->tracking &= ~bits;
    } else {
        w->tracking |= bits;
        if (bits & TME_HOVER) w->hoverTime = track->dwHoverTime == HOVER_DEFAULT ? 400 : track->dwHoverTime;
    }
    return TRUE;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    if (!window || !window->sdl) return FALSE;
    // SDL takes titles as UTF-8, hence the conversion; null text gives an empty title.
    SDL_SetWindowTitle(window->sdl, orvex::narrow(text ? text : L"", orvex::code_page_utf8).c_str());
    return TRUE;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
    if (!window || !window->sdl) return FALSE;
    SDL_SetWindowTitle(window->sdl, text ? text : "");
    return TRUE;
}
