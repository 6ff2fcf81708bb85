// Every vectorised pixel path draws exactly the pixels of the plain one: each
// case runs under every path this processor supports on the same inputs, at
// several widths and unaligned starts, onto opaque and onto mixed-alpha
// destinations.
#include "PixelHelpers.h"

#include "sexy/Graphics.h"
#include "sexy/PixelPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <utility>
#include <vector>

using namespace Sexy;

namespace {

// A source of 9 rows drawn at row 2 ends at row 10, inside the 14. At the widest, x 5 and width
// 33, a 1:1 draw ends at column 37, while the enlarging stretches (2 * 33 + 1 = 67 columns) run
// past the right edge of the 56 and so need clipping.
constexpr int kDestW = 56, kDestH = 14, kSrcH = 9;

// Pixels in runs of eight, each run opaque, clear, of random alpha or mixed,
// so whole vectors and lanes of every kind occur.
void scramble(MemoryImage& img, std::mt19937& rng, bool opaque) {
    // The colour bits stay random even where alpha is 0, so a path that lets the colour of clear
    // pixels through shows up as a difference.
    uint32_t* bits = img.GetBits();
    const int n = img.mWidth * img.mHeight;
    int kind = 0;
    for (int i = 0; i < n; ++i) {
        // The index counts through the whole picture, not within a row, so in narrow pictures a
        // run spans rows: at width 3 one run covers two rows and two pixels of a third.
        if (i % 8 == 0)
            kind = opaque ? 0 : int(rng() % 4);
        const uint32_t rgb = rng() & 0xFFFFFF;
        uint32_t a = 255;
        if (kind == 1)
            a = 0;
        else if (kind == 2)
            a = rng() & 0xFF;
        else if (kind == 3)
            a = rng() % 3 == 0 ? 0 : (rng() % 2 ? 255 : rng() & 0xFF);
        // With kind 3, about a third of the pixels are clear, a third opaque and a third of random
        // alpha, so one run can hold all three.
        bits[i] = (a << 24) | rgb;
    }
}

// The inputs of one draw: a source of the width under test, a 64 x 64
// parent with a view into it, a power-of-two texture and the destination.
struct Pictures {
    std::unique_ptr<MemoryImage> dest;
    std::unique_ptr<MemoryImage> src;
    std::unique_ptr<MemoryImage> pow2;
    std::shared_ptr<MemoryImage> parent;
    MemoryImage view;
    int w = 0;
    int x = 0; // where the case draws: unaligned starts

    Pictures(int width, int startX, bool opaqueDest) : w(width), x(startX) {
        // The seed depends only on the three parameters, so each path gets the same pictures bit
        // for bit. Width 17, x 5 and an opaque destination give 2227 + 35 + 1 = 2263. The pictures
        // share one generator, so changing the order or number of the scramble calls changes the
        // later contents.
        std::mt19937 rng(uint32_t(width * 131 + startX * 7 + (opaqueDest ? 1 : 0)));
        dest = std::make_unique<MemoryImage>(kDestW, kDestH);
        scramble(*dest, rng, opaqueDest);
        src = std::make_unique<MemoryImage>(width, kSrcH);
        scramble(*src, rng, false);
        pow2 = std::make_unique<MemoryImage>(16, 8);
        scramble(*pow2, rng, false);
        parent = std::make_shared<MemoryImage>(64, 64);
        scramble(*parent, rng, false);
        view.mWidth = width;
        view.mHeight = kSrcH;
        // Even at width 33 the view stays inside the 64 x 64 parent: columns 5 to 37, rows 3 to
        // 11.
        view.SetParent(parent, 5, 3);
    }
};

using Draw = std::function<void(Graphics&, Pictures&)>;

// The name also becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct Case {
    const char* name;
    Draw draw;
};

// GoogleTest finds this operator when it prints the parameter of a test; without it a failure
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// Two triangles in the array shape that DrawTrianglesTex takes, so q.v can be passed directly with
// a count of 2.
struct Quad {
    TriVertex v[2][3];
};

// Corners (x0, y0)..(x1, y1), texture (u0, v0)..(u1, v1), turned by angle
// about the centre; rhw of the right side as given.
Quad quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, float angle = 0,
          float rightRhw = 1, uint32_t color = 0) {
    // A positive angle turns clockwise on screen, since y grows downwards: at a quarter turn a
    // corner offset of (1, 0) becomes (0, 1), which is below the centre.
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, c = std::cos(angle), s = std::sin(angle);
    auto vert = [&](float x, float y, float u, float v, float rhw) {
        const float dx = x - cx, dy = y - cy;
        // The mask coordinates start as a copy of the texture coordinates; with_mask_coords
        // replaces them where a case needs others.
        return TriVertex{cx + dx * c - dy * s, cy + dx * s + dy * c, 0, rhw, u, v, u, v, color};
    };
    // The left side keeps an rhw of 1. Any other value on the right makes the texture run unevenly
    // across the quad, as on a surface tilted in depth.
    const TriVertex tl = vert(x0, y0, u0, v0, 1), tr = vert(x1, y0, u1, v0, rightRhw);
    const TriVertex br = vert(x1, y1, u1, v1, rightRhw), bl = vert(x0, y1, u0, v1, 1);
    // Both triangles hold the diagonal from top left to bottom right and have the same winding.
    // Code that changes a corner on that diagonal has to change it in both.
    return Quad{{{tl, tr, br}, {tl, br, bl}}};
}

// The source drawn 1:1 as two triangles at (p.x + dx, 2).
Quad source_quad(const Pictures& p, float dx = 0, float angle = 0, float rightRhw = 1) {
    // Pixel centres lie at whole coordinates here, so the edges sit half a pixel before them: x 5
    // and width 3 give 4.5 to 7.5, which covers the pixels 5, 6 and 7. Rows 1.5 to 10.5 cover 2 to
    // 10 in the same way.
    const float x = float(p.x) + dx - 0.5f, y = 1.5f;
    return quad(x, y, x + float(p.w), y + kSrcH, 0, 0, 1, 1, angle, rightRhw);
}

// The tint counts only when colourise is set. The mode and colour stay on the Graphics afterwards,
// so later draws in the same case inherit them.
void blit_mode(Graphics& g, Pictures& p, int mode, bool colourise, const Color& tint = Color(200, 150, 100, 220)) {
    g.SetDrawMode(mode);
    if (colourise) {
        g.SetColorizeImages(true);
        g.SetColor(tint);
    }
    g.DrawImage(p.src.get(), p.x, 2);
}

void stretch(Graphics& g, Pictures& p, Image* src, int w, int h, bool fast, bool mirror = false) {
    // Set on each call, so one case can mix smooth and fast stretches without carrying the choice
    // over.
    g.SetFastStretch(fast);
    const Rect whole(0, 0, src->mWidth, src->mHeight);
    g.DrawImageMirror(src, Rect(p.x, 1, w, h), whole, mirror);
}

void triangles(Graphics& g, Image* tex, const Quad& q, bool linear) {
    g.SetLinearBlend(linear);
    g.DrawTrianglesTex(tex, q.v, 2);
}

// The quad's mask coordinates moved by (du, dv) and scaled about the origin.
Quad with_mask_coords(Quad q, float du, float dv, float scale) {
    // The quad comes in by value, so the caller can derive several masks from one quad. A scale of
    // 1.7 with du -0.4 takes u from 0..1 to -0.4..1.3, past both edges of the mask.
    for (auto& tri : q.v)
        for (TriVertex& v : tri) {
            v.u2 = v.u * scale + du;
            v.v2 = v.v * scale + dv;
        }
    return q;
}

// Colours of the quad's corners: top left, top right, bottom right, bottom left.
Quad with_corner_colours(Quad q, uint32_t tl, uint32_t tr, uint32_t br, uint32_t bl) {
    // The top left and bottom right corners occur in both triangles. Setting only one copy would
    // make the colour jump along the diagonal.
    q.v[0][0].color = q.v[1][0].color = tl;
    q.v[0][1].color = tr;
    q.v[0][2].color = q.v[1][1].color = br;
    q.v[1][2].color = bl;
    return q;
}

// A mask over the picture as the lantern draws it: a constant vertex
// alpha, the mask clamped and offset, point and bilinear, then wrapped and turned.
void masked(Graphics& g, Pictures& p, Image* mask) {
    g.SetMaskImage(mask);
    const float x = float(p.x) - 0.5f;
    const Quad q = quad(x, 1.5f, x + p.w, 10.5f, 0, 0, 1, 1, 0, 1, 0xC0FFFFFF);
    // The mask runs past its edges here and so is clamped; the next draw, at 0.3 to 0.9 by 0.1 to
    // 0.7, stays within it.
    triangles(g, p.src.get(), with_mask_coords(q, -0.4f, -0.2f, 1.7f), false);
    triangles(g, p.src.get(), with_mask_coords(q, 0.3f, 0.1f, 0.6f), true);
    // Stage 1 is the mask; the wrapping of the picture itself, stage 0, is left as it was.
    g.SetWrap(1, true, true);
    triangles(g, p.src.get(), with_mask_coords(source_quad(p, 0.5f, 0.3f), -1.3f, 0.7f, 2.2f), true);
}

// Each entry runs for every combination of width, start and destination with new pictures and a
// new Graphics, so a case may leave any drawing state behind. Several draws within one case pile
// up on the same destination, and only the end result is compared.
const Case kCases[] = {
    {"BlitNormal", [](Graphics& g, Pictures& p) { blit_mode(g, p, DRAWMODE_NORMAL, false); }},
    {"BlitAdditive", [](Graphics& g, Pictures& p) { blit_mode(g, p, DRAWMODE_ADDITIVE, false); }},
    {"BlitReplace", [](Graphics& g, Pictures& p) { blit_mode(g, p, DRAWMODE_REPLACE, false); }},
    {"BlitMultiply", [](Graphics& g, Pictures& p) { blit_mode(g, p, DRAWMODE_MULTIPLY, false); }},
    {"BlitColourised", [](Graphics& g, Pictures& p) { blit_mode(g, p, DRAWMODE_NORMAL, true); }},
    // White but for its alpha: a fade.
    {"BlitFaded", [](Graphics& g, Pictures& p) { blit_mode(g, p, DRAWMODE_NORMAL, true, Color(255, 255, 255, 170)); }},
    {"BlitColourisedAdditive", [](Graphics& g, Pictures& p) { blit_mode(g, p, DRAWMODE_ADDITIVE, true); }},
    {"BlitColourisedReplace", [](Graphics& g, Pictures& p) { blit_mode(g, p, DRAWMODE_REPLACE, true); }},
    {"BlitMirror", [](Graphics& g, Pictures& p) { g.DrawImageMirror(p.src.get(), p.x, 2, true); }},
    {"BlitCustomFactors",
     [](Graphics& g, Pictures& p) {
         // These factors give s + d * (1 - s), a combination that blit_mode's draw modes are not
         // asked for by name: 128 onto 128 comes to about 192.
         g.mSrcBlend = d3d9::BLEND_ONE;
         g.mDestBlend = d3d9::BLEND_INVSRCCOLOR;
         g.DrawImage(p.src.get(), p.x, 2);
     }},
    {"BlitAlphaMax",
     [](Graphics& g, Pictures& p) {
         // The flag belongs to the destination picture, not to the Graphics, so it holds for both
         // draws. The second is shifted by (2, 2) to overlap pixels the first has already changed.
         p.dest->mAlphaMax = true;
         g.DrawImage(p.src.get(), p.x, 2);
         g.SetDrawMode(DRAWMODE_ADDITIVE);
         g.DrawImage(p.src.get(), p.x + 2, 4);
     }},
    {"BlitAlphaMaxColourised",
     [](Graphics& g, Pictures& p) {
         p.dest->mAlphaMax = true;
         blit_mode(g, p, DRAWMODE_NORMAL, true);
         // Colourising is still on from blit_mode, so this stretch is tinted too.
         stretch(g, p, p.src.get(), p.w + 3, 11, false);
     }},
    {"BlitClipped",
     [](Graphics& g, Pictures& p) {
         // Starts left of the destination, so the first two source columns are cut off; at width 1
         // nothing is left to draw. The clip rectangle below then cuts on all sides, again leaving
         // nothing of a picture one pixel wide.
         g.DrawImage(p.src.get(), -2, 0);
         g.SetClipRect(p.x + 1, 3, std::max(1, p.w - 2), 4);
         g.DrawImage(p.src.get(), p.x, 2);
     }},
    {"BlitSubImage", [](Graphics& g, Pictures& p) { g.DrawImage(&p.view, p.x, 2, Rect(1, 1, p.w, 6)); }},
    {"BlitOntoItself", [](Graphics& g, Pictures& p) { g.DrawImage(p.dest.get(), p.x + 1, 1); }},
    {"FillRect",
     [](Graphics& g, Pictures& p) {
         g.SetColor(Color(30, 200, 90, 140));
         g.FillRect(p.x, 1, p.w, 5);
         g.SetDrawMode(DRAWMODE_ADDITIVE);
         // Rows 6 to 10 lie just below the first fill, so the two modes are tested on separate
         // pixels.
         g.FillRect(p.x + 1, 6, p.w, 5);
     }},
    // Fills that write their colour as it is: opaque ones, and any in the
    // replace mode.
    {"FillRectDirect",
     [](Graphics& g, Pictures& p) {
         g.SetColor(Color(30, 200, 90));
         g.FillRect(p.x, 1, p.w, 5);
         g.SetDrawMode(DRAWMODE_REPLACE);
         // Alpha 60 would blend in the normal mode; in the replace mode it is written along with
         // the colour.
         g.SetColor(Color(200, 20, 90, 60));
         g.FillRect(p.x + 1, 6, p.w, 5);
     }},
    {"StretchSmoothUp", [](Graphics& g, Pictures& p) { stretch(g, p, p.src.get(), 2 * p.w + 1, 13, false); }},
    {"StretchSmoothDown",
     [](Graphics& g, Pictures& p) { stretch(g, p, p.src.get(), std::max(1, p.w / 2), 4, false); }},
    {"StretchFastUp", [](Graphics& g, Pictures& p) { stretch(g, p, p.src.get(), 2 * p.w + 1, 13, true); }},
    {"StretchFastDown",
     [](Graphics& g, Pictures& p) { stretch(g, p, p.src.get(), std::max(1, p.w / 2), 4, true); }},
    {"StretchMirror",
     [](Graphics& g, Pictures& p) {
         stretch(g, p, p.src.get(), p.w + 3, 11, false, true);
         // Covers the same rectangle as the smooth stretch before it, so the fast one blends onto
         // its result.
         stretch(g, p, p.src.get(), p.w + 3, 11, true, true);
     }},
    {"StretchClippedSubImage",
     [](Graphics& g, Pictures& p) {
         // The clip begins one column and one row inside the stretched picture, so sampling has to
         // start part of the way through the source steps.
         g.SetClipRect(p.x + 1, 2, p.w, 8);
         g.SetDrawMode(DRAWMODE_ADDITIVE);
         stretch(g, p, &p.view, 3 * p.w, 12, false);
     }},
    {"StretchSmoothUnevenScales",
     [](Graphics& g, Pictures& p) {
         // Ratios that are not whole numbers: width 17 goes to 26, then 30, then 11 columns, and 9
         // rows go to 7, 17 and 5. The 17 rows start at row 1 and so run past the bottom of the
         // destination.
         stretch(g, p, p.src.get(), (3 * p.w + 1) / 2, 7, false);
         stretch(g, p, p.src.get(), 5 * p.w / 3 + 2, 17, false);
         stretch(g, p, p.src.get(), std::max(1, 2 * p.w / 3), 5, false);
     }},
    {"StretchSmoothOffsetSourceClipped",
     [](Graphics& g, Pictures& p) {
         g.SetFastStretch(false);
         g.SetClipRect(p.x + 2, 2, std::max(1, p.w - 3), 9);
         g.SetColorizeImages(true);
         g.SetColor(Color(180, 240, 60, 170));
         // At x 0 the target starts at column -1, and the source rectangle starts inside the
         // picture, so the offsets of source, target and clip all have to add up in the sampling
         // position.
         g.DrawImage(p.src.get(), Rect(p.x - 1, 1, 2 * p.w - 1, 11),
                     Rect(1, 2, std::max(1, p.src->mWidth - 2), kSrcH - 3));
     }},
    {"StretchSmoothEmpty",
     [](Graphics& g, Pictures& p) {
         stretch(g, p, p.src.get(), 0, 5, false);
         stretch(g, p, p.src.get(), p.w, 0, false);
         g.DrawImage(p.src.get(), Rect(p.x, 1, p.w, 5), Rect(0, 0, 0, kSrcH));
         // An ordinary stretch after the three empty ones: it shows that they leave the Graphics
         // usable, and it gives the case pixels to change, which the test demands.
         stretch(g, p, p.src.get(), p.w + 2, 6, false);
     }},
    {"StretchReplace",
     [](Graphics& g, Pictures& p) {
         g.SetDrawMode(DRAWMODE_REPLACE);
         stretch(g, p, p.src.get(), p.w + 5, 10, true);
     }},
    {"TrianglesPoint", [](Graphics& g, Pictures& p) { triangles(g, p.src.get(), source_quad(p), false); }},
    {"TrianglesBilinear", [](Graphics& g, Pictures& p) { triangles(g, p.src.get(), source_quad(p), true); }},
    {"TrianglesBilinearBetweenTexels",
     [](Graphics& g, Pictures& p) { triangles(g, p.src.get(), source_quad(p, 0.3f), true); }},
    {"TrianglesTurned",
     [](Graphics& g, Pictures& p) {
         triangles(g, p.src.get(), source_quad(p, 0, 0.4f), false);
         triangles(g, p.src.get(), source_quad(p, 0.5f, -0.3f), true);
     }},
    {"TrianglesPerspective",
     [](Graphics& g, Pictures& p) {
         // With an rhw of 0.3 on the right, the middle of the quad shows u = 0.15 / 0.65, about
         // 0.23, instead of 0.5. With 2.5 below, it shows 1.25 / 1.75, about 0.71, so the
         // unevenness is tested both ways.
         triangles(g, p.src.get(), source_quad(p, 0, 0, 0.3f), false);
         triangles(g, p.src.get(), source_quad(p, 1, 0, 2.5f), true);
     }},
    {"TrianglesWrap",
     [](Graphics& g, Pictures& p) {
         g.SetWrap(0, true, true);
         const float x = float(p.x) - 0.5f;
         // From -0.7 to 2.6 is 3.3 repeats across and from -1.2 to 1.9 is 3.1 down, starting at
         // negative coordinates, where rounding towards zero would pick the wrong texel.
         triangles(g, p.pow2.get(), quad(x, 0.5f, x + p.w + 7, 12.5f, -0.7f, -1.2f, 2.6f, 1.9f), false);
         triangles(g, p.pow2.get(), quad(x + 1, 1.5f, x + p.w + 3, 11.5f, -0.7f, -1.2f, 2.6f, 1.9f, 0.2f), true);
     }},
    // Texture coordinates out of the reach of fixed steps on some rows and
    // not on others (slanted), and far out in repeats; a mask far out while
    // the texture is near.
    {"TrianglesFarCoordinates",
     [](Graphics& g, Pictures& p) {
         const float x = float(p.x) - 0.5f;
         // Without wrapping, nearly all of this range lies outside 0..1, so most pixels take
         // clamped edge texels.
         triangles(g, p.src.get(), quad(x, 0.5f, x + p.w + 9, 12.5f, -300.3f, -0.4f, 280.6f, 1.3f, 0.3f), true);
         g.SetWrap(0, true, true);
         triangles(g, p.pow2.get(), quad(x, 0.5f, x + p.w + 7, 12.5f, 3000.7f, -901.2f, 3003.6f, -898.1f, 0.2f),
                   true);
         g.SetWrap(0, false, false);
         g.SetMaskImage(p.pow2.get());
         const Quad q = quad(x, 1.5f, x + p.w, 10.5f, 0, 0, 1, 1, 0, 1, 0xC0FFFFFF);
         // The mask runs from -200.4 to 699.6 across and from 0.2 to 900.2 down, while the texture
         // stays within 0..1.
         triangles(g, p.src.get(), with_mask_coords(q, -200.4f, 0.2f, 900.0f), true);
     }},
    {"TrianglesClampOutside",
     [](Graphics& g, Pictures& p) {
         const float x = float(p.x) - 0.5f;
         // Passes all four edges of the texture by a moderate distance, so clamped and ordinary
         // texels meet within a row.
         triangles(g, p.src.get(), quad(x, 0.5f, x + p.w + 9, 12.5f, -0.5f, -0.4f, 1.6f, 1.3f), true);
     }},
    {"TrianglesSubImage",
     [](Graphics& g, Pictures& p) {
         triangles(g, &p.view, source_quad(p), false);
         triangles(g, &p.view, source_quad(p, 0.25f, 0.1f), true);
     }},
    {"TrianglesClippedAdditive",
     [](Graphics& g, Pictures& p) {
         g.SetClipRect(p.x + 1, 3, std::max(1, p.w - 1), 6);
         g.SetDrawMode(DRAWMODE_ADDITIVE);
         triangles(g, p.src.get(), source_quad(p), true);
     }},
    {"TrianglesVertexColour",
     [](Graphics& g, Pictures& p) {
         const float x = float(p.x) - 0.5f;
         // Alpha 192, red 128, green 255 and blue 64 at every corner: each channel has its own
         // factor, so swapped channels would show.
         triangles(g, p.src.get(), quad(x, 1.5f, x + p.w, 10.5f, 0, 0, 1, 1, 0, 1, 0xC080FF40), true);
     }},
    {"TrianglesMasked", [](Graphics& g, Pictures& p) { masked(g, p, p.pow2.get()); }},
    {"TrianglesMaskedBySubImage", [](Graphics& g, Pictures& p) { masked(g, p, &p.view); }},
    {"TrianglesMaskedByItself", [](Graphics& g, Pictures& p) { masked(g, p, p.dest.get()); }},
    {"TrianglesGradient",
     [](Graphics& g, Pictures& p) {
         const float x = float(p.x) - 0.5f;
         // Colours changing down the quad only, along it in alpha and green
         // only, then every way and in perspective.
         const Quad q = quad(x, 1.5f, x + p.w, 10.5f, 0, 0, 1, 1);
         triangles(g, p.src.get(), with_corner_colours(q, 0xFF80FF40, 0xFF80FF40, 0x4010A0FF, 0x4010A0FF), false);
         // Alpha goes from 255 to 64 and green from 255 to 32 across the quad, while red and blue
         // are equal at all corners.
         triangles(g, p.src.get(), with_corner_colours(q, 0xFF80FF40, 0x40802040, 0x40802040, 0xFF80FF40), true);
         g.SetMaskImage(p.pow2.get());
         triangles(g, p.src.get(),
                   with_corner_colours(source_quad(p, 0.5f, 0.2f, 0.4f), 0xFFFFFFFF, 0x20C08000, 0x90FF10FF,
                                       0x0000FF80),
                   true);
     }},
    {"TrianglesStageOperations",
     [](Graphics& g, Pictures& p) {
         g.SetMaskImage(p.pow2.get());
         const float x = float(p.x) - 0.5f;
         const Quad q = with_mask_coords(quad(x, 1.5f, x + p.w, 10.5f, 0, 0, 1, 1, 0, 1, 0xA0C06030), 0.1f, 0, 1.3f);
         for (int op : {d3d9::TOP_DISABLE, d3d9::TOP_SELECTARG1, d3d9::TOP_SELECTARG2, d3d9::TOP_MODULATE,
                        d3d9::TOP_MODULATE2X, d3d9::TOP_MODULATE4X, d3d9::TOP_ADD}) {
             g.mColorOp = op;
             // The alpha operation follows the colour operation except here, so that one round
             // runs with two different ones.
             g.mAlphaOp = op == d3d9::TOP_SELECTARG1 ? d3d9::TOP_ADD : op;
             // The operations are numbered 1 to 7 in Direct3D, so the even ones (SELECTARG1,
             // MODULATE, MODULATE4X) are drawn bilinear and the others point sampled. Each round
             // blends onto the result of the one before.
             triangles(g, p.src.get(), q, op % 2 == 0);
         }
     }},
    {"TrianglesFromItself",
     [](Graphics& g, Pictures& p) {
         const float x = float(p.x) - 0.5f;
         // The area read, about columns 5.6 to 28 and rows 2.8 to 8.4, can overlap the area
         // written, where a different order of reads and writes could show.
         triangles(g, p.dest.get(), quad(x, 1.5f, x + p.w, 10.5f, 0.1f, 0.2f, 0.5f, 0.6f), false);
     }},
};

// The pixel path is global state that outlives a test. GoogleTest calls TearDown even after an
// ASSERT has left the test body early, so the saved path comes back in that case too.
class RestoresPixelPath : public ::testing::Test {
protected:
    void SetUp() override { saved_ = GetPixelPath(); }
    void TearDown() override { SetPixelPath(saved_); }

private:
    PixelPath saved_ = PixelPath::Plain;
};

// RestoresPixelPath already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class PixelPaths : public RestoresPixelPath, public ::testing::WithParamInterface<Case> {};

using PixelPathBlend = RestoresPixelPath;

// Returns a copy, so the pixels can be compared after the picture has been drawn on again or
// destroyed.
std::vector<uint32_t> pixels(MemoryImage& img) {
    const uint32_t* bits = img.GetBits();
    return std::vector<uint32_t>(bits, bits + size_t(img.mWidth) * size_t(img.mHeight));
}

TEST_P(PixelPaths, EveryPathDrawsThePlainPixels) {
    const Case& c = GetParam();
    const std::vector<PixelPath> paths = SupportedPixelPaths();
    // With the plain path alone there would be nothing to compare, so the test fails instead of
    // passing emptily.
    ASSERT_GE(paths.size(), 2u);
    // The loop below fills the reference when it meets the plain path. If another path came first,
    // it would index an empty vector.
    ASSERT_EQ(paths.front(), PixelPath::Plain);
    // Collected over all widths and starts, because some cases rightly draw nothing at width 1,
    // such as a clipped blit.
    bool drew = false;
    // 1 and 3 are shorter than a run of eight pixels, 15 and 17 lie on either side of sixteen, and
    // 33 leaves one pixel over, so leftover pixels at the end of a row are exercised.
    for (int width : {1, 3, 15, 17, 33})
        for (int x : {0, 1, 5})
            for (bool opaqueDest : {true, false}) {
                std::vector<uint32_t> plain;
                for (PixelPath path : paths) {
                    SCOPED_TRACE(testing::Message() << "width " << width << " x " << x << " opaque destination "
                                                    << opaqueDest << " path " << PixelPathName(path));
                    SetPixelPath(path);
                    // If the switch did not take effect, the plain path would be compared with
                    // itself and the case would pass without testing anything.
                    ASSERT_EQ(GetPixelPath(), path);
                    Pictures p(width, x, opaqueDest);
                    const std::vector<uint32_t> before = pixels(*p.dest);
                    {
                        // The Graphics lives only in this block, so it is gone before the result
                        // is read.
                        Graphics g(p.dest.get());
                        c.draw(g, p);
                    }
                    const std::vector<uint32_t> after = pixels(*p.dest);
                    if (path == PixelPath::Plain) {
                        plain = after;
                        drew = drew || after != before;
                        continue;
                    }
                    // Both vectors hold 56 * 14 = 784 pixels. Index 117 is reported as pixel 5,2.
                    for (size_t i = 0; i < after.size(); ++i)
                        ASSERT_EQ(after[i], plain[i]) << "pixel " << i % kDestW << "," << i / kDestW;
                }
            }
    EXPECT_TRUE(drew) << "the case changes no pixel";
}

// The blend of every source alpha and channel onto every opaque destination
// channel: the vector paths' shortened division by 255 stays exact; onto
// destinations of every alpha, plainly and keeping the larger alpha, as well.
TEST_F(PixelPathBlend, EveryAlphaSourceAndDestinationMatchesThePlainPath) {
    MemoryImage src(256, 256), dest(256, 256);
    uint32_t* s = src.GetBits();
    // The row is the source alpha and the column the channel value. Red, green and blue each run
    // through all 256 values in a different order: a 128 with c 16 gives 0x80104AEF.
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t c = 0; c < 256; ++c)
            s[a * 256 + c] = (a << 24) | (c << 16) | ((c ^ 0x5A) << 8) | (255 - c);
    const std::vector<PixelPath> paths = SupportedPixelPaths();
    ASSERT_GE(paths.size(), 2u);
    // Three rounds: opaque destination, any alpha, and any alpha with the larger one kept. Each
    // path blends 3 * 256 * 65536 pixels, about 50 million.
    for (const auto& [alphaMax, anyAlpha] : {std::pair{false, false}, {false, true}, {true, true}})
    for (uint32_t d = 0; d < 256; ++d) {
        std::vector<uint32_t> plain;
        dest.mAlphaMax = alphaMax;
        // 97 is odd, so d * 97 modulo 256 takes every alpha exactly once as d runs from 0 to 255;
        // d 3 gives 291 - 256 = 35.
        const uint32_t destAlpha = anyAlpha ? (d * 97) & 0xFF : 0xFF;
        for (PixelPath path : paths) {
            SetPixelPath(path);
            // Refilled for each path, since the draw before has blended onto it. The three
            // channels get different values: d 16 gives red 0x10, green 0xEF and blue 0xB5.
            std::fill_n(dest.GetBits(), 256 * 256, destAlpha << 24 | (d << 16) | ((255 - d) << 8) | (d ^ 0xA5));
            {
                Graphics g(&dest);
                g.DrawImage(&src, 0, 0);
            }
            const std::vector<uint32_t> after = pixels(dest);
            if (path == PixelPath::Plain) {
                plain = after;
                continue;
            }
            // The index leads back to the source pixel: 32784 is alpha 128, channel 16. The
            // channel printed is the red value; green and blue follow from it.
            for (size_t i = 0; i < after.size(); ++i)
                ASSERT_EQ(after[i], plain[i]) << PixelPathName(path) << " alpha max " << alphaMax << " destination alpha " << destAlpha << " destination " << d << " source alpha "
                                              << i / 256 << " channel " << i % 256;
        }
    }
}

// The last argument names each test after its case instead of its index, so a single case can be
// picked with a filter and keeps its name when the table is reordered.
INSTANTIATE_TEST_SUITE_P(Cases, PixelPaths, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
