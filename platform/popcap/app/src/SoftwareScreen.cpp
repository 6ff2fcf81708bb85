#include "SoftwareScreen.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

#include <gl/program.h>

#include <m/log.h>

// Last: Xlib's macros (None, Bool, Status...) would clash with the others.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace Sexy {

namespace {

// Errors the X server reported on the connection being checked, counted;
// Xlib's own handler would end the program. Errors of other connections go
// to the handler that was there before.
Display* gCheckedDisplay = nullptr;
XErrorHandler gPreviousHandler = nullptr;
int gXErrors = 0;
int count_x_error(Display* display, XErrorEvent* error) {
    if (display == gCheckedDisplay) {
        ++gXErrors;
        return 0;
    }
    return gPreviousHandler ? gPreviousHandler(display, error) : 0;
}

// While it lives, errors on display are counted instead of ending the program.
class CheckedScope {
public:
    explicit CheckedScope(Display* display) {
        gCheckedDisplay = display;
        gPreviousHandler = XSetErrorHandler(count_x_error);
    }
    CheckedScope(const CheckedScope&) = delete;
    CheckedScope& operator=(const CheckedScope&) = delete;
    ~CheckedScope() {
        XSetErrorHandler(gPreviousHandler);
        gCheckedDisplay = nullptr;
        gPreviousHandler = nullptr;
    }
};

// Runs f (requests on display) and waits for the server to answer them;
// false when it reported an error.
template <class F> bool checked(Display* display, F&& f) {
    CheckedScope scope(display);
    const int before = gXErrors;
    f();
    XSync(display, False);
    return gXErrors == before;
}

const char* kVertex = R"(#version 330 core
out vec2 uv;
void main() {
    vec2 p = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    uv = vec2(p.x, 1.0 - p.y);
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec2 uv;
out vec4 color;
uniform sampler2D screen;
// The texture holds the pixels' bytes as they lie in memory (B, G, R, A).
void main() { color = vec4(texture(screen, uv).bgr, 1.0); }
)";

} // namespace

// The window's pixels through X shared memory, on a connection of its own:
// the picture is copied into a segment the server reads, and one request
// puts it into the window. Only for windows whose pixels are 0x00RRGGBB
// words, as the screen's are but for the alpha.
class SoftwareScreen::DirectWindow {
public:
    static std::unique_ptr<DirectWindow> Open(SDL_Window* sdl, int width, int height) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
        auto direct = std::unique_ptr<DirectWindow>(new DirectWindow());
        direct->mDisplay = XOpenDisplay(XDisplayString(info.info.x11.display));
        direct->mWindow = info.info.x11.window;
        if (!direct->mDisplay || !direct->Attach(width, height)) return nullptr;
        return direct;
    }

    ~DirectWindow() {
        if (mAttached) checked(mDisplay, [&] { XShmDetach(mDisplay, &mSegment); });
        if (mImage) {
            mImage->data = nullptr;
            XDestroyImage(mImage);
        }
        if (mSegment.shmaddr) shmdt(mSegment.shmaddr);
        if (mGc) XFreeGC(mDisplay, mGc);
        if (mDisplay) XCloseDisplay(mDisplay);
    }

    // False when the server refused a picture (the window then wants the GL
    // way). The segment keeps the picture the window shows: only the areas
    // said to have changed, else the band of rows that changed, go again;
    // all of it after the window lost its pixels. The server copies a put
    // while the next frame is drawn: the segment is written again only once
    // it said it is done with the last one (its errors come by then too).
    bool Put(const uint32_t* bits, int width, int height, const std::vector<Rect>* changed) {
        if (width != mImage->width || height != mImage->height) return false;
        CheckedScope scope(mDisplay);
        if (!Settle()) return false;
        std::vector<Rect> areas;
        if (mShown && changed) {
            for (const Rect& a : *changed) {
                const Rect r = a.Intersection(Rect(0, 0, width, height));
                if (r.IsEmpty()) continue;
                for (int y = r.mY; y < r.Bottom(); ++y)
                    std::memcpy(Row(y) + size_t(r.mX) * 4, bits + size_t(y) * size_t(width) + size_t(r.mX),
                                size_t(r.mWidth) * 4);
                areas.push_back(r);
            }
        } else {
            int top = height, bottom = -1;
            const size_t bytes = size_t(width) * 4;
            for (int y = 0; y < height; ++y) {
                const uint32_t* from = bits + size_t(y) * size_t(width);
                if (mShown && std::memcmp(Row(y), from, bytes) == 0) continue;
                std::memcpy(Row(y), from, bytes);
                top = std::min(top, y);
                bottom = y;
            }
            if (bottom >= top) areas.emplace_back(0, top, width, bottom - top + 1);
        }
        mShown = true;
        for (const Rect& r : areas) {
            XShmPutImage(mDisplay, mWindow, mGc, mImage, r.mX, r.mY, r.mX, r.mY, unsigned(r.mWidth),
                         unsigned(r.mHeight), True);
            ++mPending;
        }
        if (!areas.empty()) XFlush(mDisplay);
        return true;
    }

    // Waits until the window shows the last picture put; false when the
    // server refused it.
    bool Finish() {
        CheckedScope scope(mDisplay);
        return Settle();
    }

    // Something else drew into the window: the next put is whole.
    void Forget() { mShown = false; }

private:
    DirectWindow() = default;

    char* Row(int y) const { return mImage->data + size_t(y) * size_t(mImage->bytes_per_line); }

    // Takes in what the server said (lost pixels, finished puts, errors),
    // waiting for the puts it has not finished; false on an error. Called
    // with the connection checked.
    bool Settle() {
        XEvent event;
        while (XCheckTypedWindowEvent(mDisplay, mWindow, Expose, &event)) mShown = false;
        while (mPending > 0 && XCheckTypedEvent(mDisplay, mCompletion, &event)) --mPending;
        if (mPending > 0) {
            // Every put answered: finished, or refused with an error.
            XSync(mDisplay, False);
            while (XCheckTypedEvent(mDisplay, mCompletion, &event)) {
            }
            mPending = 0;
        }
        if (gXErrors != mErrorsSeen) mRefused = true;
        return !mRefused;
    }

    bool Attach(int width, int height) {
        XWindowAttributes attributes;
        if (!XShmQueryExtension(mDisplay) || !XGetWindowAttributes(mDisplay, mWindow, &attributes)) return false;
        const Visual* v = attributes.visual;
        // The pixels GL would put there: for a DirectColor visual too, whose
        // colour map both share.
        if (attributes.depth != 24 || !v || (v->c_class != TrueColor && v->c_class != DirectColor) ||
            v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF ||
            ImageByteOrder(mDisplay) != LSBFirst)
            return false;
        mImage = XShmCreateImage(mDisplay, attributes.visual, 24, ZPixmap, nullptr, &mSegment, unsigned(width),
                                 unsigned(height));
        if (!mImage || mImage->bits_per_pixel != 32 || mImage->bytes_per_line < width * 4) return false;
        mSegment.shmid = shmget(IPC_PRIVATE, size_t(mImage->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
        if (mSegment.shmid < 0) return false;
        void* at = shmat(mSegment.shmid, nullptr, 0);
        // Gone once both sides let go of it, also when the program ends early.
        shmctl(mSegment.shmid, IPC_RMID, nullptr);
        if (at == reinterpret_cast<void*>(-1)) return false;
        mSegment.shmaddr = mImage->data = static_cast<char*>(at);
        mSegment.readOnly = True;
        // A server elsewhere, or one that may not see the segment, refuses it.
        mAttached = checked(mDisplay, [&] { XShmAttach(mDisplay, &mSegment); });
        if (!mAttached) return false;
        mErrorsSeen = gXErrors;
        mCompletion = XShmGetEventBase(mDisplay) + ShmCompletion;
        mGc = XCreateGC(mDisplay, mWindow, 0, nullptr);
        // Told on this connection when parts of the window lose their pixels.
        XSelectInput(mDisplay, mWindow, ExposureMask);
        return mGc != nullptr;
    }

    Display* mDisplay = nullptr;
    Window mWindow = 0;
    GC mGc = nullptr;
    XImage* mImage = nullptr;
    XShmSegmentInfo mSegment{};
    bool mAttached = false;
    bool mShown = false; // the window shows the segment's picture
    int mCompletion = 0;  // the type of the event that says a put is done
    int mPending = 0;     // puts the server has not said it finished
    int mErrorsSeen = 0;  // of gXErrors
    bool mRefused = false; // the server refused a put: no more of them
};

SoftwareScreen::SoftwareScreen() = default;

SoftwareScreen::~SoftwareScreen() {
    mDirect.reset();
    if (!mReady) return;
    glDeleteTextures(1, &mTexture);
    glDeleteProgram(mProgram);
    glDeleteVertexArrays(1, &mVao);
}

bool SoftwareScreen::Init(int width, int height, SDL_Window* window) {
    if (epoxy_gl_version() < 33) return false;
    mWidth = width;
    mHeight = height;
    mProgram = gl::build_program(kVertex, kFragment, "software screen");
    if (!mProgram) return false;
    glGenVertexArrays(1, &mVao);
    glGenTextures(1, &mTexture);
    glBindTexture(GL_TEXTURE_2D, mTexture);
    SetFilter(false);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Uploaded as RGBA bytes, the pixels go in as they are: a BGRA upload
    // into RGBA storage is swizzled pixel by pixel in software drivers.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    mReady = glGetError() == GL_NO_ERROR;
    if (mReady) mDirect = DirectWindow::Open(window, width, height);
    return mReady;
}

bool SoftwareScreen::Show(const uint32_t* bits, int width, int height, const Rect& content, int drawableW,
                          int drawableH, bool& swap, const std::vector<Rect>* changed) {
    swap = false;
    if (mDirect && bits && width == mWidth && height == mHeight && content == Rect(0, 0, width, height) &&
        drawableW == width && drawableH == height) {
        if (mDirect->Put(bits, width, height, changed)) return true;
        ORVEX_LOG(orvex::general_info_channel())
            << "The window refused the software screen's picture; drawing it through GL" << std::endl;
        mDirect.reset();
    }
    // GL draws over the window once the server put the last picture there.
    if (mDirect) {
        mDirect->Finish();
        mDirect->Forget();
    }
    swap = true;
    return Present(bits, width, height, content, drawableW, drawableH);
}

bool SoftwareScreen::Finish() {
    return !mDirect || mDirect->Finish();
}

void SoftwareScreen::SetFilter(bool linear) {
    if (mFilterSet && mLinear == linear) return;
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    mLinear = linear;
    mFilterSet = true;
}

bool SoftwareScreen::Present(const uint32_t* bits, int width, int height, const Rect& content, int drawableW,
                             int drawableH) {
    if (!mReady || !bits || width != mWidth || height != mHeight) return false;
    glBindTexture(GL_TEXTURE_2D, mTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bits);
    // Black bars only where the picture leaves room for them.
    if (content != Rect(0, 0, drawableW, drawableH)) {
        glViewport(0, 0, drawableW, drawableH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Drawn at its own size each pixel is one texel: no filtering needed.
    SetFilter(content.mWidth != width || content.mHeight != height);
    // GL's origin is the bottom-left corner.
    glViewport(content.mX, drawableH - content.mY - content.mHeight, content.mWidth, content.mHeight);
    glUseProgram(mProgram);
    glBindVertexArray(mVao);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(glGetUniformLocation(mProgram, "screen"), 0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    return glGetError() == GL_NO_ERROR;
}

bool SoftwareScreen::ReadBack(int drawableW, int drawableH, std::vector<uint32_t>& out) const {
    if (!mReady || drawableW <= 0 || drawableH <= 0) return false;
    std::vector<uint32_t> rows(size_t(drawableW) * drawableH);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, drawableW, drawableH, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    if (glGetError() != GL_NO_ERROR) return false;
    out.resize(rows.size());
    for (int y = 0; y < drawableH; ++y)
        std::copy_n(&rows[size_t(drawableH - 1 - y) * drawableW], drawableW, &out[size_t(y) * drawableW]);
    return true;
}

} // namespace Sexy
