#include "SoftDraw.h"

#include <algorithm>

namespace Sexy::soft {

namespace {

inline uint32_t ch(uint32_t v, int shift) { return (v >> shift) & 0xFF; }

inline uint32_t pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

inline uint32_t div255(uint32_t v) { return (v + 127) / 255; }

// Blend factor for one channel, in 0..255.
inline uint32_t factor(int f, uint32_t sc, uint32_t sa, uint32_t dc, uint32_t da) {
    switch (f) {
    case d3d9::BLEND_ZERO: return 0;
    case d3d9::BLEND_ONE: return 255;
    case d3d9::BLEND_SRCCOLOR: return sc;
    case d3d9::BLEND_INVSRCCOLOR: return 255 - sc;
    case d3d9::BLEND_SRCALPHA: return sa;
    case d3d9::BLEND_INVSRCALPHA: return 255 - sa;
    case d3d9::BLEND_DESTALPHA: return da;
    case d3d9::BLEND_INVDESTALPHA: return 255 - da;
    case d3d9::BLEND_DESTCOLOR: return dc;
    case d3d9::BLEND_INVDESTCOLOR: return 255 - dc;
    default: return 0;
    }
}

} // namespace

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

void Blender::apply(uint32_t& d, uint32_t s) const {
    uint32_t sa = s >> 24;
    switch (mode) {
    case DRAWMODE_REPLACE:
        d = s;
        return;
    case DRAWMODE_ADDITIVE: {
        if (sa == 0)
            return;
        uint32_t da = d >> 24;
        uint32_t r = std::min<uint32_t>(255, ch(d, 16) + div255(ch(s, 16) * sa));
        uint32_t g = std::min<uint32_t>(255, ch(d, 8) + div255(ch(s, 8) * sa));
        uint32_t b = std::min<uint32_t>(255, ch(d, 0) + div255(ch(s, 0) * sa));
        d = pack(alphaMax ? std::max(sa, da) : da, r, g, b);
        return;
    }
    case DRAWMODE_MULTIPLY: {
        uint32_t da = d >> 24;
        d = pack(alphaMax ? std::max(sa, da) : da, div255(ch(d, 16) * ch(s, 16)), div255(ch(d, 8) * ch(s, 8)),
                 div255(ch(d, 0) * ch(s, 0)));
        return;
    }
    default:
        break;
    }

    if (srcBlend != d3d9::BLEND_SRCALPHA || destBlend != d3d9::BLEND_INVSRCALPHA) {
        uint32_t da = d >> 24;
        uint32_t out[4];
        for (int i = 0; i < 4; ++i) {
            int shift = 24 - 8 * i;
            uint32_t sc = ch(s, shift), dc = ch(d, shift);
            uint32_t v = div255(sc * factor(srcBlend, sc, sa, dc, da) + dc * factor(destBlend, sc, sa, dc, da));
            out[i] = std::min<uint32_t>(255, v);
        }
        if (alphaMax)
            out[0] = std::max(sa, da);
        d = pack(out[0], out[1], out[2], out[3]);
        return;
    }

    if (sa == 0)
        return;
    uint32_t da = d >> 24;
    if (alphaMax) {
        uint32_t isa = 255 - sa;
        d = pack(std::max(sa, da), div255(ch(s, 16) * sa + ch(d, 16) * isa), div255(ch(s, 8) * sa + ch(d, 8) * isa),
                 div255(ch(s, 0) * sa + ch(d, 0) * isa));
        return;
    }
    if (sa == 255 || da == 0) {
        d = s;
        return;
    }
    // "Over" on straight (non-premultiplied) colours.
    uint32_t wd = da * (255 - sa);
    uint32_t ws = sa * 255;
    uint32_t A = ws + wd;
    uint32_t half = A / 2;
    uint32_t r = (ch(s, 16) * ws + ch(d, 16) * wd + half) / A;
    uint32_t g = (ch(s, 8) * ws + ch(d, 8) * wd + half) / A;
    uint32_t b = (ch(s, 0) * ws + ch(d, 0) * wd + half) / A;
    d = pack(div255(A), r, g, b);
}

} // namespace Sexy::soft
