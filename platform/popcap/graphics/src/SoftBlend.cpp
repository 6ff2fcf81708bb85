/*
 * Prepares what the pixel loops take as given: a tint with channels held in 0 to 255, and blend
 * settings gathered from target and graphics state.
 */
#include "SoftDraw.h"

#include <algorithm>

namespace Sexy::soft {

Color clamp_color(const Color& c) {
    auto cl = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
    return Color(cl(c.mRed), cl(c.mGreen), cl(c.mBlue), cl(c.mAlpha));
}

Blender make_blender(const MemoryImage* dest, int mode, const Graphics* g) {
    Blender b;
    b.mode = mode;
    b.alphaMax = dest && dest->mAlphaMax;
    if (g) {
        b.srcBlend = g->mSrcBlend;
        b.destBlend = g->mDestBlend;
    }
    return b;
}

} // namespace Sexy::soft
