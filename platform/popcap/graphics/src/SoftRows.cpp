/*
 * Chooses which instruction set's row loops do the drawing and routes each row's blend to a loop
 * that fits the blender. The choice is one process-wide atomic, which starts at the best path the
 * processor supports. fast_kernels turns it into a table that the caller passes to blend_row, so a
 * later SetPixelPath does not affect a table already fetched.
 */
#include "SoftRows.h"

#include "sexy/PixelPath.h"

#include <atomic>

namespace Sexy {

namespace {

bool has_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

PixelPath best_path() { return has_avx2() ? PixelPath::Avx2 : PixelPath::Sse2; }

// A local static is set up on first use, so the path is ready even for calls made during static
// initialisation.
std::atomic<int>& chosen_path() {
    static std::atomic<int> path{int(best_path())};
    return path;
}

} // namespace

std::vector<PixelPath> SupportedPixelPaths() {
    std::vector<PixelPath> paths{PixelPath::Plain, PixelPath::Sse2};
    if (has_avx2())
        paths.push_back(PixelPath::Avx2);
    return paths;
}

PixelPath GetPixelPath() { return PixelPath(chosen_path().load(std::memory_order_relaxed)); }

void SetPixelPath(PixelPath path) {
    // Storing Avx2 here would send later rows into instructions the processor lacks, so the
    // previous path stays.
    if (path == PixelPath::Avx2 && !has_avx2())
        return;
    chosen_path().store(int(path), std::memory_order_relaxed);
}

const char* PixelPathName(PixelPath path) {
    switch (path) {
    case PixelPath::Plain: return "plain";
    case PixelPath::Sse2: return "sse2";
    case PixelPath::Avx2: return "avx2";
    }
    return "unknown";
}

namespace soft {

const Kernels* fast_kernels() {
    switch (GetPixelPath()) {
    case PixelPath::Sse2: return &sse2_kernels();
    case PixelPath::Avx2: return &avx2_kernels();
    default: return nullptr;
    }
}

namespace {

// alphaMax splits these blenders between default_over and max_over, so at most one of the two
// holds.
bool over_with_default_factors(const Blender& bl) {
    return bl.mode != DRAWMODE_REPLACE && bl.mode != DRAWMODE_ADDITIVE && bl.mode != DRAWMODE_MULTIPLY &&
           bl.srcBlend == d3d9::BLEND_SRCALPHA && bl.destBlend == d3d9::BLEND_INVSRCALPHA;
}

} // namespace

bool default_over(const Blender& bl) { return over_with_default_factors(bl) && !bl.alphaMax; }

bool max_over(const Blender& bl) { return over_with_default_factors(bl) && bl.alphaMax; }

void blend_row(const Kernels& k, uint32_t* d, const uint32_t* s, int n, const Blender& bl, const Color& c,
               bool white) {
    if (n <= 0)
        return;
    const Color* tint = white ? nullptr : &c;
    if (bl.mode == DRAWMODE_REPLACE) {
        if (white)
            k.copy(d, s, n);
        else
            k.modulate(d, s, n, c);
        return;
    }
    if (bl.mode == DRAWMODE_ADDITIVE) {
        k.additive(d, s, n, tint, bl.alphaMax);
        return;
    }
    if (default_over(bl)) {
        k.over(d, s, n, tint);
        return;
    }
    if (max_over(bl)) {
        k.over_max(d, s, n, tint);
        return;
    }
    // Multiply and "over" with other factors end up here, whichever table k is.
    for (int i = 0; i < n; ++i)
        bl.apply(d[i], white ? s[i] : mul_color(s[i], c));
}

} // namespace soft
} // namespace Sexy
