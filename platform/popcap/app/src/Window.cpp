#include "sexy/Window.h"

#include <SDL.h>

#include <string>

namespace {

std::string Utf8Of(const wchar_t* text) {
    std::string out;
    for (; text && *text; ++text) {
        uint32_t c = static_cast<uint32_t>(*text);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x110000) {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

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
    SDL_SetWindowTitle(window->sdl, Utf8Of(text).c_str());
    return TRUE;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
    if (!window || !window->sdl) return FALSE;
    SDL_SetWindowTitle(window->sdl, text ? text : "");
    return TRUE;
}
