#pragma once
// The window record behind HWND, its procedure chain and the window messages
// the framework generates from SDL events.

#include <win/types.h>

#include <cstdint>

struct SDL_Window;

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The record an HWND points at.
struct HWND__ {
    SDL_Window* sdl = nullptr;
    void* gl = nullptr; // SDL_GLContext, null when none could be made
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    // Mouse tracking armed by TrackMouseEvent (TME_* bits).
    DWORD tracking = 0;
    DWORD hoverTime = 400;
};

#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ACTIVATEAPP 0x001C
#define WM_NCMOUSEMOVE 0x00A0
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSEHOVER 0x02A1
#define WM_MOUSELEAVE 0x02A3
#define WM_SIZE 0x0005
#define WM_USER 0x0400

#define WHEEL_DELTA 120
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(HIWORD(lp))))
#define GET_WHEEL_DELTA_WPARAM(wp) (static_cast<SHORT>(HIWORD(wp)))

#define GWLP_WNDPROC (-4)
#define GWLP_USERDATA (-21)

LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtr(HWND window, int index);
LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The end of every chain: answers 0.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends a message to the window's current procedure.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#define TME_HOVER 0x00000001
#define TME_LEAVE 0x00000002
#define TME_CANCEL 0x80000000
#define HOVER_DEFAULT 0xFFFFFFFF

struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};

// Arms WM_MOUSEHOVER (after the mouse rested within 4 pixels for the hover
// time) and WM_MOUSELEAVE; each fires once per arming.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);

BOOL SetWindowTextW(HWND window, LPCWSTR text);
BOOL SetWindowTextA(HWND window, LPCSTR text);

inline LPARAM MakePointLParam(int x, int y) {
    return static_cast<LPARAM>(MAKELONG(static_cast<SHORT>(x), static_cast<SHORT>(y)));
}
