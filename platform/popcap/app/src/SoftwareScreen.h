#pragma once
// Shows the software screen's pixels in the window: at their own size
// straight into it through X shared memory where the window's X server
// offers that, else uploaded to one GL texture and drawn into the content
// rectangle of the current GL context (GL 3.3 core).

#include <cstdint>
#include <memory>
#include <vector>

#include "sexy/Rect.h"

struct SDL_Window;

namespace Sexy {

class SoftwareScreen {
public:
    SoftwareScreen();
    SoftwareScreen(const SoftwareScreen&) = delete;
    SoftwareScreen& operator=(const SoftwareScreen&) = delete;
    ~SoftwareScreen();

    // Needs a current GL 3.3 context; false (and unusable) otherwise. With
    // the window (an X11 one) the picture may go into it directly.
    bool Init(int width, int height, SDL_Window* window = nullptr);
    bool IsReady() const { return mReady; }
    // Shows bits (w x h, 0xAARRGGBB) in the window: directly where the
    // picture fills the drawable at its own size and the window takes it,
    // else through Present, after which swap is true (the caller swaps).
    // With changed, only those areas of bits differ from the last picture
    // shown (null: any may).
    bool Show(const uint32_t* bits, int width, int height, const Rect& content, int drawableW, int drawableH,
              bool& swap, const std::vector<Rect>* changed = nullptr);
    // Waits until the window shows what went into it directly (a picture
    // put there is copied by the X server while the caller goes on); false
    // when the server refused it, and the next Show draws through GL.
    bool Finish();
    // Whether the picture can go into the window directly (so far).
    bool ShowsDirectly() const { return mDirect != nullptr; }
    // Clears the drawable black and draws bits (w x h, 0xAARRGGBB) into content.
    bool Present(const uint32_t* bits, int width, int height, const Rect& content, int drawableW, int drawableH);
    // Reads the drawable's back buffer as 0xAARRGGBB rows, top row first.
    bool ReadBack(int drawableW, int drawableH, std::vector<uint32_t>& out) const;

private:
    class DirectWindow;

    // Linear or nearest sampling of the bound texture, set only on a change.
    void SetFilter(bool linear);

    bool mReady = false;
    bool mFilterSet = false;
    bool mLinear = false;
    unsigned mTexture = 0;
    unsigned mProgram = 0;
    unsigned mVao = 0;
    int mWidth = 0;
    int mHeight = 0;
    std::unique_ptr<DirectWindow> mDirect;
};

} // namespace Sexy
