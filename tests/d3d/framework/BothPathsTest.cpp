// One table of Graphics calls drawn twice: into a render-target image in
// software (no device) and into one through the 3D interface. Read back, the
// two pictures agree.
#include "framework_test_util.h"

#include "sexy/SysFont.h"

#include <algorithm>
#include <functional>

namespace {

using namespace Sexy;
using fwtest::InterfaceTest;

// A picture with smooth gradients and a transparent corner; flag 8 keeps
// its textures at 8 bits a channel, as the software picture is.
std::unique_ptr<MemoryImage> picture(int w, int h) {
    // Red grows to the right and green downwards, each from 0 to 255: at width 64, column 32 has
    // 32 * 255 / 63 = 129. The corner with alpha 0x60 is the first quarter of each side, 16 x 16
    // here. std::max keeps a picture one pixel wide or high from dividing by zero.
    auto img = fwtest::pattern(w, h, [w, h](int x, int y) {
        const std::uint32_t a = x < w / 4 && y < h / 4 ? 0x60u : 0xFFu;
        return a << 24 | std::uint32_t(x * 255 / std::max(1, w - 1)) << 16 | std::uint32_t(y * 255 / std::max(1, h - 1)) << 8 |
               0x40u;
    });
    img->mD3DFlags = D3DImageFlag_UseA8R8G8B8;
    return img;
}

// Made once per test and handed to both draws, so the two paths start from the same pixels and the
// same font.
struct Sources {
    std::unique_ptr<MemoryImage> pic = picture(64, 64);
    SysFont font{"Tahoma", 14, true};
    // The mask's alpha climbs by 4 a column, from 0 at the left to 63 * 4 = 252 at the right, over
    // plain white.
    std::unique_ptr<MemoryImage> mask = fwtest::pattern(64, 64, [](int x, int) {
        return std::uint32_t(x * 4) << 24 | 0xFFFFFFu;
    });
};

// Width and height are those of the target. The draw function runs twice, once for each path, so
// it must not leave a change behind in the Sources.
struct Case {
    const char* name;
    int width, height;
    std::function<void(Graphics&, Sources&)> draw;
};

// Depth is 0, and u and v go into both pairs of texture coordinates, so a mask is read at the same
// place as the picture. An rhw of 1 means no perspective.
TriVertex tv(float x, float y, float u, float v, float rhw = 1, std::uint32_t c = 0) {
    return TriVertex{x, y, 0, rhw, u, v, u, v, c};
}

// The picture drawn in a blend mode over a filled background.
void over_fill(Graphics& g, Sources& s, const Color& background, int mode) {
    // The fill comes before the draw mode is set, so the background is laid down plainly and just
    // the picture is blended by the mode.
    g.SetColor(background);
    g.FillRect(0, 0, 80, 80);
    g.SetDrawMode(mode);
    g.DrawImage(s.pic.get(), 8, 8);
}

const std::vector<Case>& cases() {
    // Built on the first call and kept, because the test instantiation and each test refer to a
    // case by its index in this table.
    static const std::vector<Case> table = {
        {"one to one", 80, 80, [](Graphics& g, Sources& s) { g.DrawImage(s.pic.get(), 5, 7); }},
        {"cut at the top left", 100, 100, [](Graphics& g, Sources& s) { g.DrawImage(s.pic.get(), -10, -20); }},
        {"source rectangle", 80, 80,
         [](Graphics& g, Sources& s) { g.DrawImage(s.pic.get(), 3, 4, Rect(10, 12, 30, 20)); }},
        {"stretched fast", 140, 140,
         [](Graphics& g, Sources& s) {
             // Nearest texels at twice the size: no pixel centre falls on a texel edge.
             g.SetFastStretch(true);
             // Target pixel i reads texel position (i + 0.5) / 2, that is 0.25, 0.75, 1.25 and so
             // on, never a whole number where the two paths could round differently.
             g.DrawImage(s.pic.get(), Rect(4, 6, 128, 128), Rect(0, 0, 64, 64));
         }},
        {"stretched smooth", 120, 90,
         [](Graphics& g, Sources& s) { g.DrawImage(s.pic.get(), Rect(4, 6, 96, 64), Rect(0, 0, 64, 64)); }},
        {"rotated", 100, 100, [](Graphics& g, Sources& s) { g.DrawImageRotated(s.pic.get(), 18, 18, 0.4); }},
        {"under a matrix", 100, 100,
         [](Graphics& g, Sources& s) {
             // The two scales differ, so the order matters: scaling after the rotation would skew
             // the picture.
             SexyTransform2D m;
             m.Scale(1.25f, 0.75f);
             m.RotateRad(0.2f);
             g.DrawImageMatrix(s.pic.get(), m, 50, 50);
         }},
        {"matrix at scale one", 80, 80,
         [](Graphics& g, Sources& s) { g.DrawImageMatrix(s.pic.get(), SexyTransform2D(), 40, 36); }},
        {"float position", 80, 80, [](Graphics& g, Sources& s) { g.DrawImageF(s.pic.get(), 6.0f, 3.0f); }},
        {"clipped", 80, 80,
         [](Graphics& g, Sources& s) {
             g.SetClipRect(10, 10, 40, 30);
             g.DrawImage(s.pic.get(), 0, 0);
         }},
        {"additive", 80, 80, [](Graphics& g, Sources& s) { over_fill(g, s, Color(40, 40, 200), DRAWMODE_ADDITIVE); }},
        {"multiplicative", 80, 80,
         [](Graphics& g, Sources& s) { over_fill(g, s, Color(200, 180, 160), DRAWMODE_MULTIPLY); }},
        {"colourised over a fill", 80, 80,
         [](Graphics& g, Sources& s) {
             // A translucent fill first, then the colour is set again: with colourising on, the
             // second colour tints the picture and its alpha 180 thins it.
             g.SetColor(Color(10, 60, 90, 200));
             g.FillRect(2, 2, 70, 70);
             g.SetColorizeImages(true);
             g.SetColor(Color(255, 128, 64, 180));
             g.DrawImage(s.pic.get(), 8, 8);
         }},
        {"masked triangles", 80, 80,
         [](Graphics& g, Sources& s) {
             g.SetMaskImage(s.mask.get());
             // Pixel centres at texel centres: no nearest texel is a tie.
             const TriVertex tris[2][3] = {{tv(3.5f, 3.5f, 0, 0), tv(67.5f, 3.5f, 1, 0), tv(3.5f, 67.5f, 0, 1)},
                                           {tv(67.5f, 3.5f, 1, 0), tv(67.5f, 67.5f, 1, 1), tv(3.5f, 67.5f, 0, 1)}};
             // Direct3D 9 puts pixel centres at whole coordinates, so pixel 4 lies 0.5 to the
             // right of the edge at 3.5. With 64 texels over 64 pixels that is the middle of texel
             // 0.
             g.DrawTrianglesTex(s.pic.get(), tris, 2);
         }},
        {"fogged triangles", 80, 80,
         [](Graphics& g, Sources& s) {
             // The corners have rhw 1/4, 1/20 and 1/40, so they stand at depths 4, 20 and 40 and
             // the fog has a range to work on.
             g.SetFog(true, 0.05f, Color(200, 30, 30));
             // Edges that pass no pixel centre exactly.
             const TriVertex tris[1][3] = {{tv(4.3f, 4.7f, 0, 0, 1.0f / 4), tv(70.6f, 9.9f, 1, 0, 1.0f / 20),
                                            tv(10.2f, 70.7f, 0, 1, 1.0f / 40)}};
             g.DrawTrianglesTex(s.pic.get(), tris, 1);
         }},
        {"vertex colours", 80, 80,
         [](Graphics& g, Sources& s) {
             const TriVertex tris[1][3] = {{tv(2, 2, 0, 0, 1, 0xFFFF0000), tv(76, 2, 1, 0, 1, 0xFF00FF00),
                                            tv(2, 76, 0, 1, 1, 0x8000FFFF)}};
             g.DrawTrianglesTex(s.pic.get(), tris, 1);
         }},
        {"mirrored", 80, 80, [](Graphics& g, Sources& s) { g.DrawImageMirror(s.pic.get(), 7, 5); }},
        {"text", 120, 40,
         [](Graphics& g, Sources& s) {
             g.SetFont(&s.font);
             g.SetColor(Color(250, 230, 120));
             g.DrawString(L"Brisvale 1:1", 4, 28);
         }},
        {"opaque fills", 80, 80,
         [](Graphics& g, Sources& s) {
             // Opaque fills over a picture, one past the far edges, one inside a clip.
             g.DrawImage(s.pic.get(), 5, 5);
             g.SetColor(Color(30, 160, 90));
             g.FillRect(0, 20, 50, 12);
             // Reaches to 100 in a target of 80, so 20 x 20 pixels of it remain.
             g.FillRect(60, 60, 40, 40);
             g.SetClipRect(10, 50, 20, 20);
             g.SetColor(Color(200, 40, 10));
             g.FillRect(0, 0, 80, 80);
         }},
        {"rectangles and lines", 80, 80,
         [](Graphics& g, Sources&) {
             g.SetColor(Color(0, 200, 100, 160));
             g.FillRect(5, 5, 50, 30);
             g.SetColor(Color(255, 255, 255));
             g.DrawRect(10, 40, 30, 20);
         }},
    };
    return table;
}

// The parameter is an index into cases().
class BothPaths : public InterfaceTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(BothPaths, AgreeWithinOnePerChannel) {
    ASSERT_TRUE(start());
    const Case& c = cases()[GetParam()];
    Sources sources;
    // A null interface gives the software path, any other the 3D one; the rest is the same code
    // for both.
    auto draw = [&](D3DInterface* on) {
        auto rt = std::make_unique<RTImage>(on);
        rt->Create(c.width, c.height);
        rt->begin_draw();
        {
            // The Graphics goes at the inner brace, before end_draw() closes the image it draws
            // on.
            Graphics g(rt.get());
            c.draw(g, sources);
        }
        rt->end_draw();
        return read(*rt);
    };
    const std::vector<std::uint32_t> soft = draw(nullptr);
    const std::vector<std::uint32_t> hard = draw(&iface());
    ASSERT_EQ(soft.size(), hard.size());
    // Two empty pictures would agree as well, so more than 20 pixels must have been drawn.
    EXPECT_GT(std::count_if(soft.begin(), soft.end(), [](std::uint32_t p) { return p != 0; }), 20) << "drawn";
    // The index of the first mismatch turns into a position in the message: 245 in a target 80
    // wide is (5, 3). It stays -1 when nothing differs, hence the checks before the arrays are
    // read.
    int differing = 0, first = -1;
    for (std::size_t i = 0; i < soft.size(); ++i)
        if (!fwtest::close(soft[i], hard[i])) {
            ++differing;
            if (first < 0) first = int(i);
        }
    EXPECT_EQ(differing, 0) << c.name << ": first at (" << first % c.width << ", " << first / c.width << ") soft "
                            << std::hex << (first >= 0 ? soft[first] : 0) << " hard " << (first >= 0 ? hard[first] : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, BothPaths, ::testing::Range(std::size_t(0), cases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             // GoogleTest accepts letters, digits and underscores in these names
                             // and needs them unique, so "one to one" becomes one_to_one, and two
                             // case names may not differ in punctuation alone. The cast keeps
                             // isalnum away from negative values.
                             std::string name = cases()[info.param].name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

} // namespace
