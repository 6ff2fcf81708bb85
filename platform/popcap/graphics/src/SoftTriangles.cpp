#include "SoftDraw.h"

#include "SoftRows.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Sexy::soft {

namespace {

bool is_pow2(int v) { return v > 0 && (v & (v - 1)) == 0; }


// One texture stage: the root pixels and the sub-image's place in them.
struct Sampler {
    Source src;
    TexelMap map;
    bool valid = false;
    bool linear = false;

    bool init(Image* img, bool wu, bool wv, bool lin) {
        if (!get_source(img, src))
            return false;
        map.bits = src.bits;
        map.pitch = src.pitch;
        map.rootW = src.rootW;
        map.rootH = src.rootH;
        map.uOff = float(src.offX) / float(src.rootW);
        map.vOff = float(src.offY) / float(src.rootH);
        map.uScale = float(src.srcW) / float(src.rootW);
        map.vScale = float(src.srcH) / float(src.rootH);
        // Only textures whose sides are both powers of two wrap.
        bool pow2 = is_pow2(src.rootW) && is_pow2(src.rootH);
        map.wrapU = wu && pow2;
        map.wrapV = wv && pow2;
        linear = lin;
        valid = true;
        return true;
    }

    uint32_t sample(float u, float v) const { return map.sample(u, v, linear); }
};

// A vertex ready for rasterising: screen position with pixel centres at
// integers, 1/w, attributes.
struct RVert {
    double x, y;
    double rhw;
    float u, v, u2, v2;
    float c[4]; // a, r, g, b in 0..255
    float fog;  // fog distance (untransformed path)
};

bool alpha_pass(int func, int a, int ref) {
    switch (func) {
    case d3d9::CMP_NEVER: return false;
    case d3d9::CMP_LESS: return a < ref;
    case d3d9::CMP_EQUAL: return a == ref;
    case d3d9::CMP_LESSEQUAL: return a <= ref;
    case d3d9::CMP_GREATER: return a > ref;
    case d3d9::CMP_NOTEQUAL: return a != ref;
    case d3d9::CMP_GREATEREQUAL: return a >= ref;
    default: return true;
    }
}

struct Raster {
    const Surface* dst = nullptr;
    Rect clip;
    Blender bl;
    Sampler tex;
    Sampler mask;
    bool hasMask = false;
    bool cullNone = true;
    int colorOp = d3d9::TOP_MODULATE;
    int alphaOp = d3d9::TOP_MODULATE;
    bool fog = false;
    float fogDensity = 0;
    float fogColor[3] = {0, 0, 0};
    bool alphaTest = false;
    int alphaRef = 0;
    int alphaFunc = d3d9::CMP_GREATER;
    bool untransformed = false;
    bool wireframe = false;

    // Attributes interpolated across a triangle, each pre-multiplied by rhw
    // for perspective correction: u, v, u2, v2, a, r, g, b, fog, then rhw.
    static constexpr int kAttrs = 10;

    // Set per triangle: texture modulated by opaque white, nothing else to do.
    bool plain = false;

    // Row loops (null: per pixel), and whether the texture or the mask is
    // the target's own pixels (then always per pixel).
    const Kernels* fast = nullptr;
    bool textureIsTarget = false;
    bool maskIsTarget = false;
    // Up to kSpans spans' texture and mask coordinates and diffuse channels
    // (each channel kSpans spans), and one span's texels and mask texels.
    std::vector<float> us, vs, u2s, v2s, diffuse;
    std::vector<uint32_t> texels, maskTexels;
    size_t stride = 0;

    // Set per triangle: all three vertices share their 1/w, so the texture
    // coordinates are linear along a span and step in fixed point
    // (FixedSpan), by the attributes over that 1/w.
    bool affine = false;
    double affineInv = 1;

    // The fixed positions of a span's texture (stage 0) or mask (stage 1)
    // coordinates from the attributes at its first pixel; false when the
    // span has none (not affine, or beyond their range).
    bool fixed_span(int stage, const double* at, const double* ddx, int n, FixedSpan& out) const {
        if (!affine)
            return false;
        const int k = 2 * stage;
        return FixedSpan::make(stage == 0 ? tex.map : mask.map, at[k] * affineInv, at[k + 1] * affineInv,
                               ddx[k] * affineInv, ddx[k + 1] * affineInv, n, out);
    }

    // Pixel i of a span: its attributes at, and the fixed positions of its
    // stages where the span has them.
    void shade(uint32_t& dest, const double* at, int i, const FixedSpan* fixedTex, const FixedSpan* fixedMask) {
        double ws = at[9];
        double inv = ws > 0 && std::isfinite(ws) ? 1.0 / ws : 0.0;
        uint32_t t = fixedTex ? tex.map.sample_fixed(fixedTex->x_at(i), fixedTex->y_at(i), tex.linear)
                              : tex.sample(float(at[0] * inv), float(at[1] * inv));
        if (plain) {
            bl.apply(dest, t);
            return;
        }
        float d[4], out[4];
        for (int c = 0; c < 4; ++c)
            d[c] = float(at[4 + c] * inv);
        shade_channels(t, d, alphaOp, colorOp, out);
        if (hasMask)
            out[0] = mask_alpha(out[0], fixedMask ? mask.map.sample_fixed(fixedMask->x_at(i), fixedMask->y_at(i),
                                                                          mask.linear)
                                                  : mask.sample(float(at[2] * inv), float(at[3] * inv)));
        if (fog) {
            double dist = untransformed ? at[8] * inv : inv;
            float f = float(std::exp(-double(fogDensity) * std::fabs(dist)));
            f = std::clamp(f, 0.0f, 1.0f);
            for (int c = 1; c < 4; ++c)
                out[c] = f * out[c] + (1 - f) * fogColor[c - 1];
        }
        uint32_t a = quantise_channel(out[0]);
        if (alphaTest && !alpha_pass(alphaFunc, int(a), alphaRef))
            return;
        bl.apply(dest, (a << 24) | (quantise_channel(out[1]) << 16) | (quantise_channel(out[2]) << 8) |
                           quantise_channel(out[3]));
    }

    static void attrs_of(const RVert& p, double rhw, double out[kAttrs]) {
        out[0] = p.u * rhw;
        out[1] = p.v * rhw;
        out[2] = p.u2 * rhw;
        out[3] = p.v2 * rhw;
        for (int c = 0; c < 4; ++c)
            out[4 + c] = p.c[c] * rhw;
        out[8] = p.fog * rhw;
        out[9] = rhw;
    }

    void triangle(RVert a, RVert b, RVert c) {
        double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (!(area != 0) || !std::isfinite(area))
            return;
        // Clockwise on a y-down screen is the front; counter-clockwise is culled.
        if (area < 0) {
            if (!cullNone)
                return;
            std::swap(b, c);
            area = -area;
        }
        if (wireframe) {
            uint32_t s = (uint32_t(a.c[0]) << 24) | (uint32_t(a.c[1]) << 16) | (uint32_t(a.c[2]) << 8) |
                         uint32_t(a.c[3]);
            // Outlines only, kept inside the clip rectangle.
            Surface part{dst->bits + size_t(clip.mY) * size_t(dst->pitch) + size_t(clip.mX), dst->pitch,
                         clip.mWidth, clip.mHeight};
            const double ox = clip.mX, oy = clip.mY;
            line(part, a.x - ox, a.y - oy, b.x - ox, b.y - oy, Color(s), bl);
            line(part, b.x - ox, b.y - oy, c.x - ox, c.y - oy, Color(s), bl);
            line(part, c.x - ox, c.y - oy, a.x - ox, a.y - oy, Color(s), bl);
            return;
        }
        RVert v[3] = {a, b, c};
        plain = !hasMask && !fog && !alphaTest;
        for (const RVert& p : v)
            for (float ch : p.c)
                plain = plain && ch >= 255.0f;
        plain = plain && (colorOp == d3d9::TOP_MODULATE || colorOp == d3d9::TOP_SELECTARG1) &&
                (alphaOp == d3d9::TOP_MODULATE || alphaOp == d3d9::TOP_SELECTARG1);
        double minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
        double minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
        double cx0 = std::max<double>(clip.mX, std::ceil(minX));
        double cx1 = std::min<double>(clip.Right() - 1, std::floor(maxX));
        double cy0 = std::max<double>(clip.mY, std::ceil(minY));
        double cy1 = std::min<double>(clip.Bottom() - 1, std::floor(maxY));
        if (cx0 > cx1 || cy0 > cy1)
            return;
        // Edge i runs from vertex i+1 to vertex i+2; it is "top" when flat
        // with the triangle below it, "left" when it runs upwards. Its
        // function is >= 0 inside and, divided by the area, is the
        // barycentric weight of vertex i.
        struct Edge { double ax, ay, dx, dy; bool tl; } e[3];
        for (int i = 0; i < 3; ++i) {
            const RVert& p = v[(i + 1) % 3];
            const RVert& q = v[(i + 2) % 3];
            e[i] = {p.x, p.y, q.x - p.x, q.y - p.y, false};
            e[i].tl = (e[i].dy == 0 && e[i].dx > 0) || e[i].dy < 0;
        }
        // Plane of each attribute: value at (cx0, y) and steps along x and y.
        double va[3][kAttrs];
        double rhws[3];
        for (int i = 0; i < 3; ++i) {
            rhws[i] = v[i].rhw > 0 && std::isfinite(v[i].rhw) ? v[i].rhw : 1.0;
            attrs_of(v[i], rhws[i], va[i]);
        }
        affine = rhws[0] == rhws[1] && rhws[1] == rhws[2];
        affineInv = 1.0 / rhws[0];
        double ddx[kAttrs], ddy[kAttrs], base[kAttrs];
        const double inv = 1.0 / area;
        const int x0 = int(cx0), x1 = int(cx1), y0 = int(cy0), y1 = int(cy1);
        double f0[3]; // edge functions at (x0, y0)
        for (int i = 0; i < 3; ++i)
            f0[i] = e[i].dx * (double(y0) - e[i].ay) - e[i].dy * (double(x0) - e[i].ax);
        for (int k = 0; k < kAttrs; ++k) {
            ddx[k] = ddy[k] = base[k] = 0;
            for (int i = 0; i < 3; ++i) {
                ddx[k] += -e[i].dy * inv * va[i][k];
                ddy[k] += e[i].dx * inv * va[i][k];
                base[k] += f0[i] * inv * va[i][k];
            }
        }
        // Spans go eight at a time through the row loops: their coordinates
        // (and diffuse colours) first, then per span the texels, their shading
        // and the blend. Fog and the alpha test are drawn pixel by pixel.
        struct Pending {
            int py, lo, hi;
        } pending[kSpans];
        int pendingCount = 0;
        const bool rows = fast && !textureIsTarget && (plain || (!fog && !alphaTest && !(hasMask && maskIsTarget)));
        // Attribute k at a span's first pixel, as the pixel loop starts it.
        auto start = [&](int k, const Pending& p) {
            return base[k] + ddy[k] * (p.py - y0) + ddx[k] * (p.lo - x0);
        };
        // Attributes ku and kv over 1/w of the pending spans into outU and outV
        // (each span stride floats on).
        auto step = [&](int ku, int kv, float* outU, float* outV) {
            SpanStart sp[kSpans];
            for (int l = 0; l < kSpans; ++l) {
                if (l >= pendingCount) {
                    sp[l] = {0, 0, 1, 0, nullptr, nullptr};
                    continue;
                }
                const Pending& p = pending[l];
                sp[l] = {start(ku, p), start(kv, p), start(9, p), p.hi - p.lo + 1, outU + size_t(l) * stride,
                         outV + size_t(l) * stride};
            }
            fast->interpolate(sp, ddx[ku], ddx[kv], ddx[9]);
        };
        // A diffuse colour that stays the same along rows is worked out once a span.
        bool fixedDiffuse = ddx[9] == 0;
        for (int k = 4; k < 8; ++k)
            fixedDiffuse = fixedDiffuse && ddx[k] == 0;
        const size_t channel = kSpans * stride;
        if (rows && !plain && !fixedDiffuse && diffuse.empty())
            diffuse.resize(4 * channel);
        auto flush = [&] {
            // Spans with fixed positions need no coordinates stepped.
            FixedSpan fixedTex[kSpans], fixedMask[kSpans];
            bool hasFixedTex[kSpans], hasFixedMask[kSpans];
            bool allTex = true, allMask = true;
            for (int l = 0; l < pendingCount; ++l) {
                const Pending& p = pending[l];
                double first[kAttrs];
                for (int k = 0; k < 4; ++k)
                    first[k] = start(k, p);
                const int n = p.hi - p.lo + 1;
                hasFixedTex[l] = fixed_span(0, first, ddx, n, fixedTex[l]);
                hasFixedMask[l] = !plain && hasMask && fixed_span(1, first, ddx, n, fixedMask[l]);
                allTex = allTex && hasFixedTex[l];
                allMask = allMask && hasFixedMask[l];
            }
            if (!allTex)
                step(0, 1, us.data(), vs.data());
            if (!plain && hasMask && !allMask)
                step(2, 3, u2s.data(), v2s.data());
            if (!plain && !fixedDiffuse) {
                step(4, 5, diffuse.data(), diffuse.data() + channel);
                step(6, 7, diffuse.data() + 2 * channel, diffuse.data() + 3 * channel);
            }
            const bool fixedV = ddx[1] == 0 && ddx[9] == 0;
            const bool over = default_over(bl);
            auto target = [&](const Pending& p) {
                return dst->bits + size_t(p.py) * size_t(dst->pitch) + size_t(p.lo);
            };
            for (int l = 0; l < pendingCount; ++l) {
                const Pending& p = pending[l];
                const int n = p.hi - p.lo + 1;
                const size_t at = size_t(l) * stride;
                uint32_t* dp = target(p);
                // The next span's pixels on their way while this one is drawn.
                if (l + 1 < pendingCount)
                    prefetch_row(target(pending[l + 1]), pending[l + 1].hi - pending[l + 1].lo + 1);
                auto sample = [&](uint32_t* out, bool blend) {
                    if (hasFixedTex[l])
                        fast->sample_fixed(tex.map, tex.linear, fixedTex[l], n, out, blend);
                    else
                        fast->sample(tex.map, tex.linear, us.data() + at, vs.data() + at, fixedV, n, out, blend);
                };
                if (plain && over) {
                    sample(dp, true);
                    continue;
                }
                sample(texels.data(), false);
                if (!plain) {
                    ShadeRow sr;
                    sr.texels = texels.data();
                    sr.alphaOp = alphaOp;
                    sr.colorOp = colorOp;
                    if (hasMask) {
                        if (hasFixedMask[l])
                            fast->sample_fixed(mask.map, mask.linear, fixedMask[l], n, maskTexels.data(), false);
                        else
                            fast->sample(mask.map, mask.linear, u2s.data() + at, v2s.data() + at,
                                         ddx[3] == 0 && ddx[9] == 0, n, maskTexels.data(), false);
                        sr.mask = maskTexels.data();
                    }
                    float fixedD[4];
                    if (fixedDiffuse) {
                        const double w = start(9, p);
                        const double inv = w > 0 && std::isfinite(w) ? 1.0 / w : 0.0;
                        for (int c = 0; c < 4; ++c) {
                            fixedD[c] = float(start(4 + c, p) * inv);
                            sr.diffuse[c] = &fixedD[c];
                            sr.fixed[c] = true;
                        }
                    } else {
                        for (int c = 0; c < 4; ++c)
                            sr.diffuse[c] = diffuse.data() + size_t(c) * channel + at;
                        // Written once when they are fixed along the row.
                        sr.fixed[1] = ddx[5] == 0 && ddx[9] == 0;
                        sr.fixed[3] = ddx[7] == 0 && ddx[9] == 0;
                    }
                    fast->shade(sr, n, texels.data());
                }
                blend_row(*fast, dp, texels.data(), n, bl, Color::White, true);
            }
            pendingCount = 0;
        };
        double at[kAttrs];
        for (int py = y0; py <= y1; ++py) {
            int row = py - y0;
            double f[3];
            for (int i = 0; i < 3; ++i)
                f[i] = f0[i] + e[i].dx * row;
            // Edge functions fall or rise linearly along the row, so the
            // covered pixels form one span; find its ends, then fill it.
            auto inside = [&](int px) {
                for (int i = 0; i < 3; ++i) {
                    double fv = f[i] - e[i].dy * double(px - x0);
                    if (fv < 0 || (fv == 0 && !e[i].tl))
                        return false;
                }
                return true;
            };
            int lo = x0, hi = x1;
            bool empty = false;
            for (int i = 0; i < 3 && !empty; ++i) {
                if (e[i].dy == 0) {
                    if (f[i] < 0 || (f[i] == 0 && !e[i].tl))
                        empty = true;
                    continue;
                }
                double t = f[i] / e[i].dy; // offset from x0 where the edge crosses
                if (!std::isfinite(t))
                    continue;
                // Kept within reach of the int span ends whichever way it points.
                t = std::clamp(t, -1e9, 1e9);
                if (e[i].dy > 0)
                    hi = int(std::min<double>(hi, std::floor(t) + x0 + 1));
                else
                    lo = int(std::max<double>(lo, std::ceil(t) + x0 - 1));
            }
            if (empty)
                continue;
            lo = std::max(lo, x0);
            hi = std::min(hi, x1);
            while (lo <= hi && !inside(lo))
                ++lo;
            while (hi >= lo && !inside(hi))
                --hi;
            if (lo > hi)
                continue;
            if (rows) {
                pending[pendingCount++] = {py, lo, hi};
                if (pendingCount == kSpans)
                    flush();
                continue;
            }
            for (int k = 0; k < kAttrs; ++k)
                at[k] = base[k] + ddy[k] * row + ddx[k] * (lo - x0);
            uint32_t* dp = dst->bits + size_t(py) * size_t(dst->pitch);
            FixedSpan fixedTex, fixedMask;
            const bool hasFixedTex = fixed_span(0, at, ddx, hi - lo + 1, fixedTex);
            const bool hasFixedMask = hasMask && fixed_span(1, at, ddx, hi - lo + 1, fixedMask);
            for (int px = lo; px <= hi; ++px) {
                shade(dp[px], at, px - lo, hasFixedTex ? &fixedTex : nullptr, hasFixedMask ? &fixedMask : nullptr);
                for (int k = 0; k < kAttrs; ++k)
                    at[k] += ddx[k];
            }
        }
        if (pendingCount > 0)
            flush();
    }
};

void to_rgba(uint32_t argb, const Color& call, float out[4]) {
    if (argb == 0) {
        out[0] = float(call.mAlpha);
        out[1] = float(call.mRed);
        out[2] = float(call.mGreen);
        out[3] = float(call.mBlue);
        return;
    }
    out[0] = float(argb >> 24) * float(call.mAlpha) / 255.0f;
    out[1] = float((argb >> 16) & 0xFF) * float(call.mRed) / 255.0f;
    out[2] = float((argb >> 8) & 0xFF) * float(call.mGreen) / 255.0f;
    out[3] = float(argb & 0xFF) * float(call.mBlue) / 255.0f;
}

// Clip-space vertex of the untransformed path.
struct CVert {
    float p[4];
    float u, v, u2, v2;
    float c[4];
    float fog;
};

CVert lerp(const CVert& a, const CVert& b, float t) {
    CVert r;
    for (int i = 0; i < 4; ++i) {
        r.p[i] = a.p[i] + (b.p[i] - a.p[i]) * t;
        r.c[i] = a.c[i] + (b.c[i] - a.c[i]) * t;
    }
    r.u = a.u + (b.u - a.u) * t;
    r.v = a.v + (b.v - a.v) * t;
    r.u2 = a.u2 + (b.u2 - a.u2) * t;
    r.v2 = a.v2 + (b.v2 - a.v2) * t;
    r.fog = a.fog + (b.fog - a.fog) * t;
    return r;
}

// Keeps the part of the polygon where dist >= 0.
template <typename F>
void clip_poly(std::vector<CVert>& poly, F dist) {
    std::vector<CVert> out;
    for (size_t i = 0; i < poly.size(); ++i) {
        const CVert& a = poly[i];
        const CVert& b = poly[(i + 1) % poly.size()];
        float da = dist(a), db = dist(b);
        if (da >= 0)
            out.push_back(a);
        if ((da >= 0) != (db >= 0))
            out.push_back(lerp(a, b, da / (da - db)));
    }
    poly.swap(out);
}

} // namespace

void triangles(MemoryImage* destImage, const Surface& dst, const TriangleJob& job, const Graphics* g) {
    if (!job.tris || job.count <= 0 || !dst.bits)
        return;
    Raster r;
    r.dst = &dst;
    r.clip = job.clip.Intersection(dst.bounds());
    if (r.clip.IsEmpty())
        return;
    r.bl = make_blender(destImage, job.mode, g);
    r.untransformed = job.untransformed;
    bool wu0 = false, wv0 = false, wu1 = false, wv1 = false;
    Image* maskImage = nullptr;
    if (g) {
        wu0 = g->mWrapU0;
        wv0 = g->mWrapV0;
        wu1 = g->mWrapU1;
        wv1 = g->mWrapV1;
        r.cullNone = g->mCullNone;
        r.colorOp = g->mColorOp;
        r.alphaOp = g->mAlphaOp;
        r.fog = g->mFogEnabled;
        r.fogDensity = g->mFogDensity;
        Color fc = clamp_color(g->mFogColor);
        r.fogColor[0] = float(fc.mRed);
        r.fogColor[1] = float(fc.mGreen);
        r.fogColor[2] = float(fc.mBlue);
        r.alphaTest = g->mAlphaTest;
        r.alphaRef = g->mAlphaRef;
        r.alphaFunc = g->mAlphaFunc;
        r.wireframe = g->mWireframe;
        maskImage = g->mMaskImage;
    }
    if (!r.tex.init(job.texture, wu0, wv0, job.blend))
        return;
    r.fast = fast_kernels();
    r.textureIsTarget = r.tex.src.bits == job.targetBits;
    if (r.fast) {
        // Spans never exceed the clip width; rounded up for four-step stores.
        r.stride = size_t(r.clip.mWidth) + 4;
        r.us.resize(kSpans * r.stride);
        r.vs.resize(kSpans * r.stride);
        r.texels.resize(r.stride);
    }
    if (maskImage) {
        // A mask that offers no pixels leaves nothing visible.
        if (!r.mask.init(maskImage, wu1, wv1, job.blend))
            return;
        r.hasMask = true;
        r.maskIsTarget = r.mask.src.bits == job.targetBits;
        if (r.fast) {
            r.u2s.resize(kSpans * r.stride);
            r.v2s.resize(kSpans * r.stride);
            r.maskTexels.resize(r.stride);
        }
    }
    const Color call = clamp_color(job.color);

    if (!job.untransformed) {
        for (int t = 0; t < job.count; ++t) {
            RVert v[3];
            for (int k = 0; k < 3; ++k) {
                const TriVertex& s = job.tris[t][k];
                v[k].x = double(s.x) + job.tx;
                v[k].y = double(s.y) + job.ty;
                v[k].rhw = s.rhw;
                v[k].u = s.u;
                v[k].v = s.v;
                v[k].u2 = s.u2;
                v[k].v2 = s.v2;
                to_rgba(s.color, call, v[k].c);
                v[k].fog = 0;
            }
            r.triangle(v[0], v[1], v[2]);
        }
        return;
    }

    // Untransformed: world x view x projection, clip, divide, viewport.
    SexyMatrix4 world, view, proj, tm0, tm1;
    if (g) {
        world = g->mWorldMatrix;
        view = g->mViewMatrix;
        proj = g->mProjectionMatrix;
        tm0 = g->mTextureMatrix0;
        tm1 = g->mTextureMatrix1;
    }
    const SexyMatrix4 worldView = world * view;
    const SexyMatrix4 wvp = worldView * proj;
    const double vw = dst.w, vh = dst.h;
    std::vector<CVert> poly;
    for (int t = 0; t < job.count; ++t) {
        poly.clear();
        for (int k = 0; k < 3; ++k) {
            const TriVertex& s = job.tris[t][k];
            CVert c;
            wvp.Transform(s.x, s.y, s.z, 1, c.p);
            float tc[4];
            tm0.Transform(s.u, s.v, 1, 1, tc);
            c.u = tc[0];
            c.v = tc[1];
            tm1.Transform(s.u2, s.v2, 1, 1, tc);
            c.u2 = tc[0];
            c.v2 = tc[1];
            float eye[4];
            worldView.Transform(s.x, s.y, s.z, 1, eye);
            c.fog = eye[2];
            to_rgba(s.color, call, c.c);
            poly.push_back(c);
        }
        clip_poly(poly, [](const CVert& c) { return c.p[2]; });
        clip_poly(poly, [](const CVert& c) { return c.p[3] - 1e-6f; });
        if (poly.size() < 3)
            continue;
        std::vector<RVert> sv;
        for (const CVert& c : poly) {
            RVert v;
            double iw = 1.0 / double(c.p[3]);
            v.x = (double(c.p[0]) * iw + 1.0) * vw * 0.5;
            v.y = (1.0 - double(c.p[1]) * iw) * vh * 0.5;
            v.rhw = iw;
            v.u = c.u;
            v.v = c.v;
            v.u2 = c.u2;
            v.v2 = c.v2;
            for (int i = 0; i < 4; ++i)
                v.c[i] = c.c[i];
            v.fog = c.fog;
            sv.push_back(v);
        }
        for (size_t i = 1; i + 1 < sv.size(); ++i)
            r.triangle(sv[0], sv[i], sv[i + 1]);
    }
}

} // namespace Sexy::soft
