// Drawing cut to an area of the target: a call that clips exactly gives
// there the pixels its whole drawing gives; the signature pass tells which
// pixels each call may change, and where two passes' pictures differ.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "PixelHelpers.h"
#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"
#include "sexy/SexyMatrix.h"
#include "sexy/SignatureImage.h"

using Sexy::Rect;

namespace {

constexpr int W = 160, H = 120;

// Pixels of every alpha, colours telling where they lie.
std::unique_ptr<Sexy::MemoryImage> sprite() {
    // Red and green peak at 36 * 7 = 252 and 22 * 11 = 242, so both stay inside their byte. In a
    // larger sprite they would carry into the channel above and spoil the alpha. Alpha itself
    // wraps: at (36, 22) it is (468 + 638) % 256 = 82.
    auto img = std::make_unique<Sexy::MemoryImage>(37, 23);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            pix::put(*img, x, y,
                     uint32_t((x * 13 + y * 29) % 256) << 24 | uint32_t(x * 7) << 16 | uint32_t(y * 11) << 8 |
                         uint32_t(x * y % 256));
    return img;
}

// Gives the same pixels on every call, so a test can rebuild the picture as it was before the
// drawing instead of keeping a copy. Red holds x and green holds y, so no two pixels are alike.
// Alpha runs from 160 to 255 and the target is never fully transparent.
std::unique_ptr<Sexy::MemoryImage> background() {
    auto img = std::make_unique<Sexy::MemoryImage>(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            pix::put(*img, x, y, uint32_t(255 - (x + y) % 96) << 24 | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x40);
    return img;
}

// One drawing under test. `exact` is both the value expected in the signature's clipsExactly and
// the switch that lets the second test cut through the middle of the call's pixels.
struct Call {
    const char* name;
    std::function<void(Sexy::Graphics&, Sexy::Image*)> draw;
    bool exact;
};

// GoogleTest finds this by argument lookup and prints the name for a failing parameter, where it
// would otherwise dump the struct's bytes.
void PrintTo(const Call& c, std::ostream* os) { *os << c.name; }

// Each lambda may set whatever state it likes on its Graphics, because draw() makes a new one for
// each run. Names must be unique and hold only letters, digits and underscores, since they become
// test names.
std::vector<Call> calls() {
    using G = Sexy::Graphics;
    using I = Sexy::Image*;
    return {
        {"fill_translucent", [](G& g, I) { g.SetColor(Sexy::Color(200, 10, 10, 128)); g.FillRect(13, 17, 70, 50); },
         true},
        {"blit", [](G& g, I s) { g.DrawImage(s, 21, 33); }, true},
        {"blit_clipped",
         [](G& g, I s) {
             // The sprite covers x 21 to 57 and the clip begins at x = 30, so its first 9 columns
             // are cut away. This checks that a draw area works together with a clip the call
             // already has.
             g.ClipRect(30, 30, 50, 40);
             g.DrawImage(s, 21, 33);
         },
         true},
        {"blit_colourised",
         [](G& g, I s) {
             g.SetColorizeImages(true);
             g.SetColor(Sexy::Color(90, 200, 255, 170));
             g.DrawImage(s, 60, 41);
         },
         true},
        {"blit_additive",
         [](G& g, I s) {
             g.SetDrawMode(Sexy::DRAWMODE_ADDITIVE);
             g.DrawImage(s, 5, 70);
         },
         true},
        {"mirror", [](G& g, I s) { g.DrawImageMirror(s, 44, 19); }, true},
        {"fractional", [](G& g, I s) { g.DrawImageF(s, 20.37f, 31.6f); }, true},
        {"rotated", [](G& g, I s) { g.DrawImageRotatedF(s, 50.2f, 40.7f, 0.7); }, true},
        {"stretched_smooth", [](G& g, I s) { g.DrawImage(s, Rect(10, 12, 97, 71), Rect(0, 0, 37, 23)); }, true},
        {"stretched_nearest",
         [](G& g, I s) {
             g.SetFastStretch(true);
             g.DrawImage(s, Rect(31, 5, 113, 49), Rect(3, 2, 30, 19));
         },
         true},
        {"stretched_mirrored",
         [](G& g, I s) { g.DrawImageMirror(s, Rect(12, 50, 81, 37), Rect(0, 0, 37, 23)); }, true},
        {"matrix",
         [](G& g, I s) {
             Sexy::SexyTransform2D m;
             m.Scale(2.3f, 1.4f);
             m.RotateRad(0.4f);
             g.DrawImageTransformF(s, m, 80.5f, 60.25f);
         },
         true},
        {"coverage",
         [](G& g, I) {
             // Each span is a row, a first x and a width. The rows must lie within 40 to 79, the
             // part the coverage buffer below describes.
             static const Sexy::Span spans[] = {{40, 10, 90}, {41, 12, 85}, {42, 20, 3}, {70, 0, 160}};
             std::vector<uint8_t> cover(160 * 40);
             // The step 37 is odd, so 256 neighbouring entries take each coverage value from 0 to
             // 255 once.
             for (std::size_t i = 0; i < cover.size(); ++i) cover[i] = uint8_t(i * 37 % 256);
             // Goes straight to the target image, so no clip of the Graphics is passed along. The
             // numbers after the buffer place it at (0, 40) with a size of 160 x 40.
             g.mDestImage->FillScanLinesWithCoverage(spans, 4, Sexy::Color(10, 250, 30, 200), 0, cover.data(),
                                                     0, 40, 160, 40);
         },
         true},
        {"line", [](G& g, I) { g.SetColor(Sexy::Color(250, 250, 0, 120)); g.DrawLine(7, 9, 140, 101); }, false},
        {"line_smooth", [](G& g, I) { g.SetColor(Sexy::Color(0, 250, 250, 200)); g.DrawLineAA(150, 3, 12, 88); },
         false},
        {"polygon",
         [](G& g, I) {
             const Sexy::Point pts[] = {{20, 10}, {130, 30}, {90, 110}, {15, 80}};
             g.SetColor(Sexy::Color(30, 60, 250, 150));
             g.PolyFill(pts, 4);
         },
         false},
        {"triangles",
         [](G& g, I s) {
             Sexy::TriVertex t[2][3];
             const float xy[4][2] = {{10.3f, 8.6f}, {120.7f, 20.1f}, {100.2f, 95.5f}, {18.9f, 70.4f}};
             const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
             // Splits the four corners into two triangles that share the edge from corner 0 to
             // corner 2.
             const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
             for (int i = 0; i < 2; ++i)
                 for (int k = 0; k < 3; ++k) {
                     t[i][k].x = xy[order[i][k]][0];
                     t[i][k].y = xy[order[i][k]][1];
                     t[i][k].u = uv[order[i][k]][0];
                     t[i][k].v = uv[order[i][k]][1];
                 }
             g.SetLinearBlend(true);
             g.DrawTrianglesTex(s, t, 2);
         },
         false},
    };
}

// The Graphics lives for one call only, so colour, clip and mode set by a drawing can't reach the
// next one. Taking a plain Image lets the same call run on real pixels and on the signature.
void draw(const Call& c, Sexy::Image* target, Sexy::Image* picture) {
    Sexy::Graphics g(target);
    c.draw(g, picture);
}

// Compares W x H pixels, so both images must be at least that large. `where` receives the first
// difference in row order and is left alone when there is none.
bool same(Sexy::MemoryImage& a, Sexy::MemoryImage& b, std::string& where) {
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (pix::at(a, x, y) != pix::at(b, x, y)) {
                where = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                return false;
            }
    return true;
}

// Runs the parameter's call twice before each test: once over the background for its real pixels,
// once into the signature for the areas it claims to touch. The tests then hold the claim against
// the pixels.
class DrawArea : public ::testing::TestWithParam<Call> {
protected:
    void SetUp() override {
        picture = sprite();
        whole = background();
        draw(GetParam(), whole.get(), picture.get());
        signature.Begin(W, H);
        draw(GetParam(), &signature, picture.get());
    }
    // One call may be recorded as several entries, so their areas are joined. The first area is
    // taken as it is, which keeps the empty starting rectangle out of the union.
    Rect signed_area() const {
        Rect area;
        for (const auto& d : signature.Calls()) area = area.IsEmpty() ? d.area : area.Union(d.area);
        return area;
    }
    std::unique_ptr<Sexy::MemoryImage> picture, whole;
    Sexy::SignatureImage signature;
};

TEST_P(DrawArea, TheSignedAreaHoldsEveryPixelTheCallChanges) {
    ASSERT_FALSE(signature.Calls().empty());
    const Rect area = signed_area();
    // `whole` has already been drawn over, so the untouched background is built anew for the
    // comparison.
    auto before = background();
    // Counted so that a call which draws nothing can't pass merely because no pixel lies outside
    // the area.
    int changed = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (pix::at(*whole, x, y) != pix::at(*before, x, y)) {
                ++changed;
                EXPECT_TRUE(area.Contains(x, y)) << "(" << x << ", " << y << ") outside the area";
            }
    EXPECT_GT(changed, 0) << "the call draws";
    for (const auto& d : signature.Calls()) EXPECT_EQ(d.clipsExactly, GetParam().exact);
}

TEST_P(DrawArea, CutToAnAreaTheCallDrawsThereWhatItDrawsWhole) {
    const Rect area = signed_area();
    // Cuts through the call's pixels every way, its whole area, and one that misses it.
    std::vector<Rect> cuts{area, Rect(area.Right() + 1, 0, W, H), Rect(0, area.Bottom() + 2, W, H)};
    // Calls that don't clip exactly get only the cuts above, which hold all of their area or none
    // of it. A cut through the middle may give them other pixels.
    if (GetParam().exact) {
        // Includes a strip 7 rows high, a single column, a corner of the target, one pixel just
        // inside the area, and a piece that starts halfway across the area and runs past its right
        // side.
        const Rect more[] = {{0, 0, 80, H},        {0, 50, W, 7},          {53, 0, 1, H},
                             {30, 40, 41, 29},     {100, 70, 60, 50},      {area.mX + 1, area.mY + 1, 1, 1},
                             {area.mX + area.mWidth / 2, area.mY, area.mWidth, area.mHeight / 3}};
        cuts.insert(cuts.end(), std::begin(more), std::end(more));
    }
    for (const Rect& cut : cuts) {
        SCOPED_TRACE(::testing::Message() << "cut " << cut.mX << " " << cut.mY << " " << cut.mWidth << " "
                                          << cut.mHeight);
        // The whole call's picture, its pixels in the cut put back as they were before it, drawn again there.
        auto again = std::make_unique<Sexy::MemoryImage>(W, H);
        auto before = background();
        // Outside the cut the call is already drawn, so a translucent pixel blended there again
        // would change. Inside the cut the background is back, so a pixel left undrawn would show.
        // One comparison thus finds drawing that is too wide as well as too narrow.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                pix::put(*again, x, y, cut.Contains(x, y) ? pix::at(*before, x, y) : pix::at(*whole, x, y));
        // The area is passed by address; `cut` refers to an element of `cuts` and outlives the
        // drawing.
        again->SetDrawArea(&cut);
        draw(GetParam(), again.get(), picture.get());
        again->SetDrawArea(nullptr);
        std::string where;
        EXPECT_TRUE(same(*again, *whole, where)) << "differs at " << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, DrawArea, ::testing::ValuesIn(calls()),
                         [](const auto& info) { return std::string(info.param.name); });

using Drawn = Sexy::SignatureImage::Drawn;

// Two lists of recorded calls, and the areas expected to differ between their pictures.
struct Passes {
    const char* name;
    std::vector<Drawn> before, now;
    std::vector<Rect> areas;
};

void PrintTo(const Passes& p, std::ostream* os) { *os << p.name; }

class ChangedAreas : public ::testing::TestWithParam<Passes> {};

TEST_P(ChangedAreas, AreTheAreasOfTheCallsThatDiffer) {
    const Passes& p = GetParam();
    // The last argument is the number of areas asked for; further ones are joined until no more
    // than 3 remain.
    std::vector<Rect> areas = Sexy::ChangedAreas(p.before, p.now, 3);
    // The order of the areas doesn't matter, so both lists are sorted by their left top corner.
    // Expected areas of one case need different corners, or their order would be open.
    auto order = [](const Rect& a, const Rect& b) { return std::tie(a.mX, a.mY) < std::tie(b.mX, b.mY); };
    std::sort(areas.begin(), areas.end(), order);
    std::vector<Rect> expected = p.areas;
    std::sort(expected.begin(), expected.end(), order);
    // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(areas.size(), expected.size());
    for (std::size_t i = 0; i < areas.size(); ++i) {
        EXPECT_EQ(areas[i], expected[i]) << "area " << i << ": " << areas[i].mX << " " << areas[i].mY << " "
                                         << areas[i].mWidth << " " << areas[i].mHeight;
    }
}

// The first number stands for what is drawn: `button` and `lit` share an area but differ there, so
// swapping them counts as a change. The closing false on `line` and `mesh` marks calls that can't
// be cut exactly.
const Drawn back{1, {0, 0, 1024, 768}}, text{2, {10, 10, 50, 20}}, button{3, {400, 300, 100, 40}},
    lit{4, {400, 300, 100, 40}}, cursor_a{5, {500, 320, 20, 20}}, cursor_b{5, {505, 322, 20, 20}},
    far_a{6, {900, 700, 30, 30}}, far_b{7, {900, 700, 30, 30}}, corner_a{8, {0, 0, 16, 16}},
    corner_b{9, {0, 0, 16, 16}}, low_a{12, {100, 740, 20, 20}}, low_b{13, {100, 740, 20, 20}},
    line{10, {380, 280, 60, 60}, false}, mesh{11, {300, 200, 150, 150}, false};

// In "joined", far and low span 830 x 60 = 49,800 pixels, less than any other pair; corner and low
// would take 120 x 760 = 91,200. In "inexact_cut" the button's area meets `line` and grows to x
// 380 to 500, y 280 to 340, then takes in `mesh` and ends as (300, 200, 200, 150).
INSTANTIATE_TEST_SUITE_P(
    Passes, ChangedAreas,
    ::testing::Values(
        Passes{"nothing", {back, text, button}, {back, text, button}, {}},
        Passes{"one_call", {back, button, text}, {back, lit, text}, {{400, 300, 100, 40}}},
        Passes{"moved", {back, text, cursor_a}, {back, text, cursor_b}, {{500, 320, 25, 22}}},
        Passes{"same_between", {back, button, text, far_a}, {back, lit, text, far_b},
               {{400, 300, 100, 40}, {900, 700, 30, 30}}},
        Passes{"far_apart", {back, button, far_a}, {back, lit, far_b}, {{400, 300, 100, 40}, {900, 700, 30, 30}}},
        // More areas than asked join the two that grow least.
        Passes{"joined",
               {back, corner_a, button, far_a, low_a},
               {back, corner_b, lit, far_b, low_b},
               {{0, 0, 16, 16}, {400, 300, 100, 40}, {100, 700, 830, 60}}},
        Passes{"close_ones_joined", {back, button, cursor_a}, {back, lit, cursor_b}, {{400, 300, 125, 42}}},
        Passes{"more_calls", {back, text}, {back, button, lit, text}, {{400, 300, 100, 40}}},
        Passes{"fewer_calls", {back, button, cursor_a, text}, {back, text}, {{400, 300, 120, 40}}},
        // A call drawn only whole grows the area it meets, and what that meets.
        Passes{"inexact_cut", {back, line, mesh, button}, {back, line, mesh, lit},
               {{300, 200, 200, 150}}},
        Passes{"inexact_apart", {back, mesh, far_a}, {back, mesh, far_b}, {{900, 700, 30, 30}}}),
    [](const auto& info) { return std::string(info.param.name); });

// What was drawn into the screen before the pass would be read, not what the
// pass draws there.
TEST(SignatureImage, APassDrawingFromTheScreenIsNotCertain) {
    Sexy::MemoryImage screen(W, H), other(8, 8);
    // The casts give both pointers one type, which the braced list needs.
    for (Sexy::Image* from : {static_cast<Sexy::Image*>(&other), static_cast<Sexy::Image*>(&screen)}) {
        Sexy::SignatureImage signature;
        signature.Begin(W, H, &screen);
        Sexy::Graphics g(&signature);
        g.DrawImage(from, 0, 0, Rect(0, 0, 8, 8));
        // Checks both ways: reading from the screen named in Begin makes the signature uncertain,
        // reading from another image leaves it certain.
        EXPECT_EQ(signature.Certain(), from != &screen);
    }
}

} // namespace
