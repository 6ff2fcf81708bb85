// The window, the SDL event pump and the framework's window procedure.

#include <SDL.h>

#include <win/user.h>

#include <m/log.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <sexy/ImageLib.h>

#include "SoftwareScreen.h"
#include "sexy/SexyAppBase.h"
#include "sexy/WidgetManager.h"

namespace Sexy {

namespace {

// The ranges rely on SDL numbering letters, digits and F1 to F12 consecutively: SDLK_c is SDLK_a +
// 2 and gives 'A' + 2, which is 'C'. Left and right Shift, Ctrl and Alt fold into one code each. A
// key without a mapping gives 0, and TranslateEvent then sends no WM_KEYDOWN or WM_KEYUP for it,
// though its text can still arrive through SDL_TEXTINPUT.
int VirtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return KEYCODE_F1 + (key - SDLK_F1);
    switch (key) {
    case SDLK_BACKSPACE: return KEYCODE_BACK;
    case SDLK_TAB: return KEYCODE_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KEYCODE_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return KEYCODE_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return KEYCODE_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return KEYCODE_MENU;
    case SDLK_ESCAPE: return KEYCODE_ESCAPE;
    case SDLK_SPACE: return KEYCODE_SPACE;
    case SDLK_END: return KEYCODE_END;
    case SDLK_HOME: return KEYCODE_HOME;
    case SDLK_LEFT: return KEYCODE_LEFT;
    case SDLK_UP: return KEYCODE_UP;
    case SDLK_RIGHT: return KEYCODE_RIGHT;
    case SDLK_DOWN: return KEYCODE_DOWN;
    case SDLK_DELETE: return KEYCODE_DELETE;
    case SDLK_LGUI: return KEYCODE_LWIN;
    case SDLK_RGUI: return KEYCODE_RWIN;
    case SDLK_KP_PLUS: return KEYCODE_ADD;
    case SDLK_KP_MINUS: return KEYCODE_SUBTRACT;
    default: return 0;
    }
}

// Decides what DispatchInput writes into a demo recording; WM_CLOSE is added by that caller. A new
// kind of input message has to be listed here too, or recordings will lack it.
bool IsInputMessage(UINT m) {
    switch (m) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_NCMOUSEMOVE:
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE: return true;
    default: return false;
    }
}

} // namespace

// ---- Window ------------------------------------------------------------------------------

bool SexyAppBase::HasGL() const { return mHWnd && mHWnd->gl && mSoftwareScreen && mSoftwareScreen->IsReady(); }

// Unlike MakeWindow this deletes the record itself, so a handle kept elsewhere is dangling
// afterwards. The software screen goes before the context and the context before the window, as
// each depends on the next. A second call does nothing.
void SexyAppBase::DestroyWindow() {
    if (!mHWnd) return;
    mSoftwareScreen.reset();
    if (mHWnd->gl) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(mHWnd->gl));
    if (mHWnd->sdl) SDL_DestroyWindow(mHWnd->sdl);
    delete mHWnd;
    mHWnd = nullptr;
}

void SexyAppBase::MakeWindow() {
    // Demo playback runs windowed whatever the setting was; the flag itself is overwritten, not
    // just this window's style.
    if (mPlayingDemoBuffer) mIsWindowed = true;
    if (!mHWnd) mHWnd = new HWND__();
    // Re-creating keeps the record (handles stay valid) but starts a new
    // procedure chain with the framework's procedure. A 3D interface's device
    // lives in the old window's context: it is freed before the window goes.
    mSoftwareScreen.reset();
    if (mHWnd->sdl && mInterface3D) mInterface3D->cleanup();
    if (mHWnd->gl) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(mHWnd->gl));
    if (mHWnd->sdl) SDL_DestroyWindow(mHWnd->sdl);
    mHWnd->gl = nullptr;
    mHWnd->sdl = nullptr;
    mHWnd->proc = &SexyAppBase::WindowProc;
    mHWnd->tracking = 0;
    // Without SDL video the record stays with a procedure but no window or context, so
    // DispatchInput still works while HasGL and PresentSoftwareScreen report false.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;

    // Created hidden and shown at the very end, after the icon and the renderer are set up.
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
    if (!mIsWindowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int pos = mCenterWindow ? SDL_WINDOWPOS_CENTERED : SDL_WINDOWPOS_UNDEFINED;
    std::string title;
    // Encodes the title as UTF-8, which SDL expects, taking each wchar_t as a whole code point.
    // U+00E9 falls in the two-byte case: 0xC0 | 3 and 0x80 | 0x29 give the bytes C3 A9.
    for (wchar_t c : mTitle) {
        uint32_t cp = static_cast<uint32_t>(c);
        if (cp < 0x80) title += char(cp);
        else if (cp < 0x800) { title += char(0xC0 | (cp >> 6)); title += char(0x80 | (cp & 0x3F)); }
        else if (cp < 0x10000) { title += char(0xE0 | (cp >> 12)); title += char(0x80 | ((cp >> 6) & 0x3F)); title += char(0x80 | (cp & 0x3F)); }
        else { title += char(0xF0 | (cp >> 18)); title += char(0x80 | ((cp >> 12) & 0x3F)); title += char(0x80 | ((cp >> 6) & 0x3F)); title += char(0x80 | (cp & 0x3F)); }
    }
    // SDL reads these attributes when the window and its context are created, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Three outcomes are possible: a window with a context, a window whose context failed (gl
    // stays null), or, when no OpenGL window can be had, a plain window from the second attempt.
    // In the last two neither the 3D interface nor the software screen is set up below.
    SDL_Window* window = SDL_CreateWindow(title.c_str(), pos, pos, mWidth, mHeight, flags | SDL_WINDOW_OPENGL);
    if (window) {
        SDL_GLContext gl = SDL_GL_CreateContext(window);
        if (!gl) {
            ORVEX_LOG(orvex::general_info_channel())
                << "No OpenGL 3.3 core context: " << SDL_GetError() << std::endl;
        }
        mHWnd->gl = gl;
    } else {
        window = SDL_CreateWindow(title.c_str(), pos, pos, mWidth, mHeight, flags);
    }
    if (!window) {
        ORVEX_LOG(orvex::general_error_channel()) << "SDL_CreateWindow: " << SDL_GetError() << std::endl;
        return;
    }
    mHWnd->sdl = window;
    SDL_SetWindowMinimumSize(window, 320, 240);
    SDL_DisplayMode mode;
    const bool known = SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0;
    // SDL reports a refresh rate of 0 when it is unknown, so that case takes the default as a
    // failed query does.
    mRefreshRate = known && mode.refresh_rate > 0 ? mode.refresh_rate : kDefaultRefreshRate;
    LoadWindowIcon();
    mInterface3DReady = false;
    // The 3D interface has the first claim on the context. If its init fails, cleanup runs and the
    // block below sets up the software screen on the same context.
    if (mInterface3D && mIs3D && mHWnd->gl) {
        SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(mHWnd->gl));
        mInterface3DReady = mInterface3D->init(mHWnd, mIsWindowed);
        if (!mInterface3DReady) {
            ORVEX_LOG(orvex::general_info_channel()) << "The 3D interface failed; drawing in software" << std::endl;
            mInterface3D->cleanup();
        }
    }
    if (!mInterface3DReady && mHWnd->gl) {
        SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(mHWnd->gl));
        // Presents wait for the display where the driver offers it.
        if (SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
        mSoftwareScreen = std::make_unique<SoftwareScreen>();
        // A screen that failed to initialise is dropped, which makes HasGL false and keeps
        // PresentSoftwareScreen from using it.
        if (!mSoftwareScreen->Init(mWidth, mHeight, window)) mSoftwareScreen.reset();
    }
    SDL_StartTextInput();
    SDL_ShowWindow(window);
    ApplySystemCursor();
}

void SexyAppBase::LoadWindowIcon() {
    if (!mHWnd || !mHWnd->sdl || mIconFile.empty()) return;
    ImageLib::ImagePtr icon = ImageLib::GetPNGImage(mIconFile);
    if (!icon) return;
    // The surface only points at the icon's pixels, so the icon must outlive it. The pitch is in
    // bytes, four for each pixel. SDL keeps its own copy for the window, so both can go at the end
    // of this method.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon->GetBits(), icon->GetWidth(), icon->GetHeight(),
                                                              32, icon->GetWidth() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(mHWnd->sdl, surface);
    SDL_FreeSurface(surface);
}

void SexyAppBase::SetTitle(const std::wstring& title) {
    // Kept even without a window, since MakeWindow builds the title of a new one from it.
    mTitle = title;
    if (mHWnd) SetWindowTextW(mHWnd, mTitle.c_str());
}

// Works in whatever unit the client size is given in: ClientToGame passes the window size, the
// presenting methods the drawable size in pixels. On a high-density display the two can differ and
// must not be mixed.
Rect SexyAppBase::ContentRect(int clientW, int clientH) const {
    return ContentRectFor(clientW, clientH, mWidth, mHeight);
}

Point SexyAppBase::ClientToGame(int x, int y) const {
    int cw = mWidth, ch = mHeight;
    // SDL gives mouse positions in window coordinates, hence the window size and not the drawable
    // size. Without a window the game's own size stands in.
    if (mHWnd && mHWnd->sdl) SDL_GetWindowSize(mHWnd->sdl, &cw, &ch);
    Rect r = ContentRect(cw, ch);
    // Removes the content's offset, then scales. With content at x = 100 and 1600 wide and a game
    // 800 wide, x = 500 gives 400 * 800 / 1600 = 200. The product is taken in long long so that it
    // cannot overflow int. An empty content rectangle leaves the coordinate unscaled.
    int gx = r.mWidth > 0 ? int((long long)(x - r.mX) * mWidth / r.mWidth) : x;
    int gy = r.mHeight > 0 ? int((long long)(y - r.mY) * mHeight / r.mHeight) : y;
    // Points on the borders around the content, or outside the window during a drag, land on the
    // nearest edge pixel, so the game never gets a position outside its screen.
    gx = std::clamp(gx, 0, mWidth - 1);
    gy = std::clamp(gy, 0, mHeight - 1);
    return Point(gx, gy);
}

bool SexyAppBase::PresentSoftwareScreen() {
    if (!mHWnd || !mHWnd->sdl || !mScreenImage || !HasGL()) return false;
    int dw = 0, dh = 0;
    SDL_GL_MakeCurrent(mHWnd->sdl, static_cast<SDL_GLContext>(mHWnd->gl));
    SDL_GL_GetDrawableSize(mHWnd->sdl, &dw, &dh);
    bool swap = false;
    // A null area list asks for the whole picture; otherwise only the areas DrawScreen has
    // collected since the last successful present are passed.
    if (!mSoftwareScreen->Show(ScreenBits(), mWidth, mHeight, ContentRect(dw, dh), dw, dh, swap,
                               mPresentWhole ? nullptr : &mUnpresentedAreas)) {
        // After a failure the window's content is not known to match the screen, so the next
        // attempt sends everything.
        mPresentWhole = true;
        return false;
    }
    if (swap) SDL_GL_SwapWindow(mHWnd->sdl);
    // Cleared only once the picture has been shown. Until then DrawScreen keeps adding areas, so a
    // skipped present loses none of them.
    mUnpresentedAreas.clear();
    mPresentWhole = false;
    return true;
}

// On success width and height hold the drawable size, which can differ from the game's size
// because the picture is scaled into ContentRect. Without GL they are left untouched.
bool SexyAppBase::ReadBackWindow(std::vector<uint32_t>& pixels, int& width, int& height) {
    if (!HasGL()) return false;
    SDL_GL_MakeCurrent(mHWnd->sdl, static_cast<SDL_GLContext>(mHWnd->gl));
    SDL_GL_GetDrawableSize(mHWnd->sdl, &width, &height);
    // Draw the picture again and read it before any swap.
    if (!mScreenImage ||
        !mSoftwareScreen->Present(ScreenBits(), mWidth, mHeight, ContentRect(width, height), width, height))
        return false;
    return mSoftwareScreen->ReadBack(width, height, pixels);
}

// ---- Messages ----------------------------------------------------------------------------

int SexyAppBase::QuitWatch(void* app, SDL_Event* event) {
    // Counts quit requests as they enter SDL's queue, while ProcessMessages counts those it takes
    // out; the difference shows requests that another event loop consumed. SDL ignores the result
    // of an event watch.
    if (event->type == SDL_QUIT) ++static_cast<SexyAppBase*>(app)->mQuitsQueued;
    return 0;
}

// Returns false once the application is shutting down. mShutdown is tested before each poll, so
// when handling an event sets it, the remaining events stay in SDL's queue. Main-thread calls run
// before the pump and after each event, so a long queue does not hold them up.
bool SexyAppBase::ProcessMessages() {
    win::run_main_thread_calls();
    SDL_Event event;
    mCloseSentThisPump = false;
    while (!mShutdown && SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) ++mQuitsReceived;
        TranslateEvent(event);
        win::run_main_thread_calls();
    }
    if (!mShutdown && mQuitsReceived < mQuitsQueued.load()) {
        // Someone else's event loop took a quit request: post it again.
        mQuitsReceived = mQuitsQueued.load();
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        quit.quit.timestamp = SDL_GetTicks();
        // The pushed event passes QuitWatch again. With 1 queued and 0 received, received becomes
        // 1 here, the push makes queued 2, and taking the event out makes received 2. Setting
        // mQuitsReceived first is what keeps the request from being posted over and over.
        SDL_PushEvent(&quit);
    }
    if (!mShutdown) CheckHover();
    return !mShutdown;
}

// Turns SDL events into Windows-style messages with positions in game coordinates, apart from the
// leave message. State such as mMinimized and mMouseInClient is set directly, so it stays current
// even while DispatchInput discards input during a demo.
void SexyAppBase::TranslateEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        // Closing the last window also quits: one close request is enough.
        if (!mCloseSentThisPump) DispatchInput(WM_CLOSE, 0, 0);
        mCloseSentThisPump = true;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            // SDL follows the close of the last window with SDL_QUIT; the flag makes that second
            // event a no-op within the same pump.
            DispatchInput(WM_CLOSE, 0, 0);
            mCloseSentThisPump = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: DispatchInput(WM_SETFOCUS, 0, 0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: DispatchInput(WM_KILLFOCUS, 0, 0); break;
        case SDL_WINDOWEVENT_MINIMIZED: mMinimized = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: mMinimized = false; break;
        case SDL_WINDOWEVENT_ENTER: mMouseInClient = true; break;
        case SDL_WINDOWEVENT_LEAVE: {
            mMouseInClient = false;
            int sx = 0, sy = 0;
            SDL_GetGlobalMouseState(&sx, &sy);
            // This message carries desktop coordinates. HandleMessage does not use them and ends
            // the hover at the widget manager's last known position.
            DispatchInput(WM_NCMOUSEMOVE, 0, MakePointLParam(sx, sy));
            if (mHWnd && (mHWnd->tracking & TME_LEAVE)) {
                // A tracking request is good for one message, as in Windows. It is cleared before
                // the dispatch so that a handler can ask for tracking again.
                mHWnd->tracking &= ~DWORD(TME_LEAVE | TME_HOVER);
                DispatchInput(WM_MOUSELEAVE, 0, 0);
            }
            break;
        }
        default: break;
        }
        break;
    case SDL_MOUSEMOTION: {
        mMouseInClient = true;
        Point p = ClientToGame(event.motion.x, event.motion.y);
        // The position is compared with where the hover began, not with the previous event, so
        // slow drift adds up. From x = 100 a move to 104 keeps the timer running and 105 restarts
        // it.
        if (std::abs(p.mX - mHoverX) > 4 || std::abs(p.mY - mHoverY) > 4 || !mHoverArmed) {
            mHoverX = p.mX;
            mHoverY = p.mY;
            mHoverStart = Clock().Milliseconds();
            mHoverArmed = true;
        }
        DispatchInput(WM_MOUSEMOVE, 0, MakePointLParam(p.mX, p.mY));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        Point p = ClientToGame(event.button.x, event.button.y);
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // SDL counts clicks in a quick series; even ones become double clicks. Four fast clicks
        // give down, double, down, double. Only the left and right buttons use this, and only on
        // press.
        bool dbl = (event.button.clicks % 2) == 0;
        UINT m = 0;
        if (event.button.button == SDL_BUTTON_LEFT) m = down ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
        else if (event.button.button == SDL_BUTTON_RIGHT) m = down ? (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
        else if (event.button.button == SDL_BUTTON_MIDDLE) m = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        // A drag keeps the mouse while it leaves the window.
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_CaptureMouse(down || (SDL_GetMouseState(nullptr, nullptr) & ~SDL_BUTTON(event.button.button)) ? SDL_TRUE : SDL_FALSE);
        // Other buttons leave m at 0 and send nothing.
        if (m) DispatchInput(m, 0, MakePointLParam(p.mX, p.mY));
        break;
    }
    case SDL_MOUSEWHEEL: {
        int y = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        // Purely horizontal scrolling has no vertical part and is dropped.
        if (y == 0) break;
        Point p = GetCursorPos();
        // The wheel distance travels in the high word in units of WHEEL_DELTA, 120: two notches
        // are sent as 240, and HandleMessage divides them back to 2.
        DispatchInput(WM_MOUSEWHEEL, WPARAM(MAKELONG(0, static_cast<SHORT>(y * WHEEL_DELTA))),
                      MakePointLParam(p.mX, p.mY));
        break;
    }
    case SDL_KEYDOWN: {
        int vk = VirtualKeyOf(event.key.keysym.sym);
        // Bit 30 of lParam tells a handler that the key was already down, marking auto-repeat.
        if (vk) DispatchInput(WM_KEYDOWN, WPARAM(vk), event.key.repeat ? LPARAM(1) << 30 : 1);
        SDL_Keycode sym = event.key.keysym.sym;
        Uint16 mod = event.key.keysym.mod;
        // These characters do not come as SDL text, so they are made from the key: Ctrl+C gives 1
        // + 2 = 3. Ctrl together with Alt is left out because AltGr reports that way and types
        // ordinary characters.
        wchar_t ch = 0;
        if (sym == SDLK_BACKSPACE) ch = 8;
        else if (sym == SDLK_TAB) ch = 9;
        else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) ch = 13;
        else if (sym == SDLK_ESCAPE) ch = 27;
        else if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && sym >= SDLK_a && sym <= SDLK_z) ch = wchar_t(1 + (sym - SDLK_a));
        if (ch) DispatchInput(WM_CHAR, WPARAM(ch), 1);
        break;
    }
    case SDL_KEYUP: {
        int vk = VirtualKeyOf(event.key.keysym.sym);
        // Repeat count 1 with bits 30 and 31 set, the form Windows gives a key release.
        if (vk) DispatchInput(WM_KEYUP, WPARAM(vk), LPARAM(0xC0000001u));
        break;
    }
    case SDL_TEXTINPUT: {
        // Ctrl+letter already gave its control character with the key.
        bool ctrl = mWidgetManager && mWidgetManager->IsKeyDown(KEYCODE_CONTROL) &&
                    !mWidgetManager->IsKeyDown(KEYCODE_MENU);
        const unsigned char* s = reinterpret_cast<const unsigned char*>(event.text.text);
        // Decodes UTF-8 and sends one WM_CHAR per code point. For C3 A9 the lead byte keeps its
        // low five bits, 3, and the next adds six: 3 * 64 + 0x29 = 0xE9.
        while (*s) {
            uint32_t cp = *s;
            int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
            if (extra) cp &= 0x3Fu >> extra;
            ++s;
            // Stops at the first byte that is not a continuation byte. The terminating zero is one
            // of those, so a cut-off sequence cannot read past the end of the text.
            for (int k = 0; k < extra && (*s & 0xC0) == 0x80; ++k, ++s) cp = (cp << 6) | (*s & 0x3F);
            // Control characters were already sent with the key press and would otherwise arrive
            // twice.
            if (cp < 32 || cp == 127) continue;
            if (ctrl && cp < 128 && std::isalpha(int(cp))) continue;
            DispatchInput(WM_CHAR, WPARAM(cp), 1);
        }
        break;
    }
    default:
        break;
    }
}

// Polled once per pump, since no SDL event marks a pointer at rest. It needs a hover request on
// the window, the mouse inside it and a timer armed by SDL_MOUSEMOTION.
void SexyAppBase::CheckHover() {
    if (!mHWnd || !(mHWnd->tracking & TME_HOVER) || !mMouseInClient || !mHoverArmed) return;
    // A negative mMouseHoverTime leaves the delay to the one stored with the window.
    uint32_t wait = mMouseHoverTime >= 0 ? uint32_t(mMouseHoverTime) : mHWnd->hoverTime;
    if (Clock().Milliseconds() - mHoverStart < wait) return;
    mHWnd->tracking &= ~DWORD(TME_HOVER);
    // Stays off until the mouse moves again, so a pointer at rest gives one hover even if the
    // handler renews its request.
    mHoverArmed = false;
    DispatchInput(WM_MOUSEHOVER, 0, MakePointLParam(mHoverX, mHoverY));
}

// The single gate for translated events. It applies the demo rules, then enters the window's
// procedure chain, which leads through WindowProc to HandleMessage. Messages replayed from a demo
// pass while mReplayingMessage is set.
LRESULT SexyAppBase::DispatchInput(UINT message, WPARAM wParam, LPARAM lParam) {
    if (mPlayingDemoBuffer && !mReplayingMessage) {
        // Real input is ignored while a demo plays; a close still ends it.
        if (message != WM_CLOSE) return 0;
    } else if (mRecordingDemoBuffer && (IsInputMessage(message) || message == WM_CLOSE)) {
        // Recorded before handling, so the entry is made even when the handler closes the
        // application.
        RecordMessage(message, wParam, lParam);
    }
    if (!mHWnd) return HandleMessage(message, wParam, lParam);
    // Goes through the procedure stored in the record, so one installed over WindowProc sees the
    // message first.
    return CallWindowProc(mHWnd->proc, mHWnd, message, wParam, lParam);
}

LRESULT CALLBACK SexyAppBase::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SexyAppBase* app = gSexyAppBase;
    // A null window is accepted as the application's own; messages for any other window get the
    // default handling.
    if (!app || (window && window != app->mHWnd)) return DefWindowProc(window, message, wParam, lParam);
    return app->HandleMessage(message, wParam, lParam);
}

LRESULT SexyAppBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    WidgetManager* wm = mWidgetManager;
    // Only the mouse cases use these; for other messages lParam is not a position.
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_MOUSEMOVE:
        SetCursorPos(x, y);
        if (wm) wm->MouseMove(x, y);
        return 0;
    // The third argument tells button and click apart: 1 and 2 for a left press and double click,
    // -1 and -2 for the right, 3 for the middle. Releases pass 1, -1 or 3. The cursor position is
    // stored before the widgets are called.
    case WM_LBUTTONDOWN: SetCursorPos(x, y); if (wm) wm->MouseDown(x, y, 1); return 0;
    case WM_LBUTTONDBLCLK: SetCursorPos(x, y); if (wm) wm->MouseDown(x, y, 2); return 0;
    case WM_RBUTTONDOWN: SetCursorPos(x, y); if (wm) wm->MouseDown(x, y, -1); return 0;
    case WM_RBUTTONDBLCLK: SetCursorPos(x, y); if (wm) wm->MouseDown(x, y, -2); return 0;
    case WM_MBUTTONDOWN: SetCursorPos(x, y); if (wm) wm->MouseDown(x, y, 3); return 0;
    case WM_LBUTTONUP: if (wm) wm->MouseUp(x, y, 1); return 0;
    case WM_RBUTTONUP: if (wm) wm->MouseUp(x, y, -1); return 0;
    case WM_MBUTTONUP: if (wm) wm->MouseUp(x, y, 3); return 0;
    case WM_MOUSEWHEEL: {
        // Whole notches only: a delta of 60 divides to 0 and does not reach the widgets.
        int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        if (wm && notches) wm->MouseWheel(notches);
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // The key state is updated before the widgets are told, so a handler that queries it
        // already sees this key as down.
        win::set_async_key_state(int(wParam), true);
        if (wm) wm->KeyDown(static_cast<KeyCode>(wParam));
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        win::set_async_key_state(int(wParam), false);
        if (wm) wm->KeyUp(static_cast<KeyCode>(wParam));
        return 0;
    case WM_CHAR:
        if (wm) wm->KeyChar(static_cast<wchar_t>(wParam));
        return 0;
    case WM_SETFOCUS:
        GotFocus();
        return 0;
    case WM_KILLFOCUS:
        LostFocus();
        return 0;
    case WM_NCMOUSEMOVE:
        if (wm) wm->MouseExit(wm->mLastMouseX, wm->mLastMouseY);
        return 0;
    case WM_CLOSE:
        // Only a close with wParam 0 shuts down, which is what TranslateEvent sends; any other
        // value is ignored.
        if (wParam == 0) Shutdown();
        return 0;
    default:
        return 0;
    }
}

void SexyAppBase::GotFocus() {
    mHasFocus = true;
    mActive = true;
}

void SexyAppBase::LostFocus() {
    mHasFocus = false;
    mActive = false;
    // Releases that happen while another window has the focus are not delivered here, so both key
    // tables are cleared now; otherwise a held key would stay down after the switch.
    if (mWidgetManager) mWidgetManager->ReleaseAllKeys();
    win::release_all_async_keys();
}

} // namespace Sexy
