#pragma once
// Uploads the software screen's pixels to one GL texture and draws it into
// the content rectangle of the current GL context (GL 3.3 core).

#include <cstdint>
#include <vector>

#include "sexy/Rect.h"

namespace Sexy {

class SoftwareScreen {
public:
    SoftwareScreen() = default;
    SoftwareScreen(const SoftwareScreen&) = delete;
    SoftwareScreen& operator=(const SoftwareScreen&) = delete;
    ~SoftwareScreen();

    // Needs a current GL 3.3 context; false (and unusable) otherwise.
    bool Init(int width, int height);
    bool IsReady() const { return mReady; }
    // Clears the drawable black and draws bits (w x h, 0xAARRGGBB) into content.
    bool Present(const uint32_t* bits, int width, int height, const Rect& content, int drawableW, int drawableH);
    // Reads the drawable's back buffer as 0xAARRGGBB rows, top row first.
    bool ReadBack(int drawableW, int drawableH, std::vector<uint32_t>& out) const;

private:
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
};

} // namespace Sexy
