// Piece drawing: clipping, vertex batches, triangles over several pieces,
// quads under a matrix and the source-one rule.
#include "framework_test_util.h"

#include "d3d/framework/BatchRenderer.h"

#include <cmath>

namespace {

using namespace Sexy;
using fwtest::InterfaceTest;
namespace d3d = orvex::g::d3d;

// Texture coordinates are a tenth of the position, so on the 10 x 10 square they run from 0 to 1
// and a cut at x = 5 has u = 0.5.
d3d::_D3DTLVERTEX vertex(float x, float y, D3DCOLOR c = 0xFFFFFFFF) {
    return d3d::_D3DTLVERTEX{x, y, 0, 1, c, 0x11223344, x / 10, y / 10, 0, 0};
}

TEST(Clipping, EdgesKeepWhatIsInsideWithCrossingPoints) {
    d3d::ClipVertices<d3d::_D3DTLVERTEX> square, out;
    for (auto v : {vertex(0, 0, 0xFF000000), vertex(10, 0, 0xFF0000FF), vertex(10, 10), vertex(0, 10)})
        square.push_back(v);
    // With false the side up to the limit is kept, with true the side from the limit on. The
    // square is cut to (0, 0), (5, 0), (5, 10) and (0, 10): two old corners and two crossing
    // points.
    d3d::clip_polygon(square, d3d::ClipComponent::x, 5, false, out);
    ASSERT_EQ(out.size(), 4);
    float max_x = 0;
    for (int i = 0; i < out.size(); ++i) max_x = std::max(max_x, out[i].x);
    EXPECT_EQ(max_x, 5.0f);
    // The crossing point of (0, 0) -> (10, 0) halfway: colour channels
    // interpolated and truncated, specular the first vertex's.
    const d3d::_D3DTLVERTEX mid = d3d::interpolate_vertex(square[0], square[1], 0.5f);
    EXPECT_EQ(mid.x, 5.0f);
    EXPECT_EQ(mid.u, 0.5f);
    // Half of 0xFF is 127.5, which is cut to 127, or 0x7F, and not rounded up.
    EXPECT_EQ(mid.diffuse, 0xFF00007Fu);
    EXPECT_EQ(mid.specular, 0x11223344u);
    d3d::clip_polygon(square, d3d::ClipComponent::y, 20, true, out);
    EXPECT_EQ(out.size(), 0) << "wholly outside";
    d3d::ClipVertices<d3d::_D3DTLVERTEX> one;
    one.push_back(vertex(1, 1));
    // The point itself lies inside x >= 0, so the empty result comes from the vertex count alone.
    d3d::clip_polygon(one, d3d::ClipComponent::x, 0, true, out);
    EXPECT_EQ(out.size(), 0) << "fewer than two vertices";
}

TEST(Clipping, UnitSquareAndHeapGrowth) {
    d3d::ClipVertices<d3d::_D3DVERTEX> tri;
    // The sixth and seventh values are u and v. The triangle sticks out at u = -0.5, u = 1.5 and v
    // = 1.5, so three sides of the unit square cut it.
    tri.push_back({0, 0, 0, 0, 0, -0.5f, 0.5f, 0, 0});
    tri.push_back({0, 0, 0, 0, 0, 1.5f, 0.5f, 0, 0});
    tri.push_back({0, 0, 0, 0, 0, 0.5f, 1.5f, 0, 0});
    d3d::clip_to_unit_square(tri);
    EXPECT_GT(tri.size(), 3);
    for (int i = 0; i < tri.size(); ++i) {
        EXPECT_GE(tri[i].u, 0.0f);
        EXPECT_LE(tri[i].u, 1.0f);
        EXPECT_LE(tri[i].v, 1.0f);
    }
    d3d::ClipVertices<d3d::_D3DVERTEX> many;
    for (int i = 0; i < 100; ++i) many.push_back({float(i), 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(many.on_heap());
    // A hundred vertices fit in the object itself. The next one moves them to the heap, and the
    // checks below make sure that an old vertex survived the move.
    many.push_back({100, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(many.on_heap());
    EXPECT_EQ(many[100].x, 100.0f);
    EXPECT_EQ(many[42].x, 42.0f);
}

// Counts what reaches the device. Both counters keep running, so tests take a value before drawing
// and compare the difference.
class Pieces : public InterfaceTest {
protected:
    std::uint64_t draws() { return d3d9_standin::call_count(d3d9_standin::Method::DrawPrimitive); }
    int triangles() { return d3d9_standin::current_frame_stats(device().device_p()).triangles; }

    // A triangle list over a w x h source, in image units, drawn into a target.
    static std::vector<std::array<TriVertex, 3>> strip_of(int n, float w, float h) {
        std::vector<std::array<TriVertex, 3>> tris(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Triangles fill a 10 x 10 grid and start over after 100: number 123 lands on (3, 2)
            // again. Dividing by the source size maps each unit of position to one texel.
            const float x = float(i % 10), y = float(i / 10 % 10);
            tris[std::size_t(i)] = {TriVertex{x, y, 0, 1, x / w, y / h, 0, 0, 0},
                                    TriVertex{x + 1, y, 0, 1, (x + 1) / w, y / h, 0, 0, 0},
                                    TriVertex{x, y + 1, 0, 1, x / w, (y + 1) / h, 0, 0, 0}};
        }
        return tris;
    }
    // An array of three vertices has the layout of a plain TriVertex[3], so the list is passed
    // without a copy. The pointer holds only while the vector lives and does not grow.
    static const TriVertex (*as_tris(const std::vector<std::array<TriVertex, 3>>& v))[3] {
        return reinterpret_cast<const TriVertex(*)[3]>(v.data());
    }
};

TEST_F(Pieces, BatchesOfAHundredTrianglesOnOnePiece) {
    ASSERT_TRUE(start());
    auto img = fwtest::solid(16, 16, 0xFFFFFFFF);
    auto rt = target(32, 32);
    rt->begin_draw();
    const auto tris = strip_of(150, 16, 16);
    // Taken after begin_draw, so that nothing the bracket's start may send is counted with the
    // triangles.
    const std::uint64_t before = draws();
    const int drawn = triangles();
    {
        Graphics g(rt.get());
        g.DrawTrianglesTex(img.get(), as_tris(tris), 150);
    }
    EXPECT_EQ(draws() - before, 2u) << "100, then 50";
    EXPECT_EQ(triangles() - drawn, 150);
    rt->end_draw();
    EXPECT_EQ(rt->do_get_pixel(3, 3), Color(255, 255, 255, 255));
}

TEST_F(Pieces, LocksFollowOneAnotherUntilTheBufferIsFull) {
    ASSERT_TRUE(start());
    d3d::BatchRenderer<d3d::_D3DTLVERTEX> batch;
    batch.begin(&device(), 100);
    // The size is given in triangles and the capacity in vertices: 100 * 3.
    EXPECT_EQ(batch.capacity(), 300);
    std::vector<d3d::_D3DTLVERTEX> v(300, vertex(1, 1));
    batch.add(v.data(), 300);
    const int first = batch.first_vertex();
    batch.add(v.data(), 3);
    EXPECT_EQ(batch.first_vertex(), first + 301) << "one whole vertex after the last lock";
    batch.end();
    d3d::BatchRenderer<d3d::_D3DTLVERTEX> big;
    big.begin(&device(), 30000);
    // 30000 triangles would need 90000 vertices, but one lock holds at most 60000. That is a
    // multiple of three, so a full lock ends with a whole triangle.
    EXPECT_EQ(big.capacity(), 60000);
    big.end();
}

class SeveralPieces : public Pieces {
protected:
    // Pieces of at most 32 x 32.
    void small_pieces() {
        // The limits come by reference and decide how an image is cut when it is prepared, so
        // tests call this after start() and before the image is first used.
        TextureLimits& l = texture_limits();
        l.power_of_two = true;
        l.max_width = l.max_height = 32;
    }
};

TEST_F(SeveralPieces, ATriangleIsDrawnInEveryPieceItCovers) {
    ASSERT_TRUE(start());
    small_pieces();
    // Left half red, right half blue: two pieces of 32 x 32.
    auto img = fwtest::pattern(64, 32, [](int x, int) { return x < 32 ? 0xFFFF0000u : 0xFF0000FFu; });
    auto rt = target(64, 32);
    ASSERT_TRUE(iface().prepare_image(img.get()));
    ASSERT_EQ(img->mTextureData->pieces.size(), 2u);
    rt->begin_draw();
    // The long edge falls from (64, 0) to (0, 32) and crosses the seam x = 32 at y = 16. The left
    // piece gets a four-cornered part, the right one a triangle.
    const TriVertex across[1][3] = {{TriVertex{0, 0, 0, 1, 0, 0, 0, 0, 0}, TriVertex{64, 0, 0, 1, 1, 0, 0, 0, 0},
                                     TriVertex{0, 32, 0, 1, 0, 1, 0, 0, 0}}};
    std::uint64_t before = draws();
    {
        Graphics g(rt.get());
        g.DrawTrianglesTex(img.get(), across, 1);
    }
    EXPECT_EQ(draws() - before, 2u) << "a fan in each piece, each piece its own call";
    // This one spans x 40 to 60, wholly inside the right piece, so the left piece must not cost a
    // draw call.
    const TriVertex inside[1][3] = {{TriVertex{40, 0, 0, 1, 40.0f / 64, 0, 0, 0, 0},
                                     TriVertex{60, 0, 0, 1, 60.0f / 64, 0, 0, 0, 0},
                                     TriVertex{40, 10, 0, 1, 40.0f / 64, 10.0f / 32, 0, 0, 0}}};
    before = draws();
    const int drawn = triangles();
    {
        Graphics g(rt.get());
        g.DrawTrianglesTex(img.get(), inside, 1);
    }
    EXPECT_EQ(draws() - before, 1u);
    EXPECT_EQ(triangles() - drawn, 1);
    rt->end_draw();
    EXPECT_EQ(rt->do_get_pixel(5, 5), Color(255, 0, 0, 255));
    // x = 28 and x = 36 lie on either side of the seam, so each piece has to show its own colour
    // right up to it.
    EXPECT_EQ(rt->do_get_pixel(28, 2), Color(255, 0, 0, 255));
    EXPECT_EQ(rt->do_get_pixel(36, 2), Color(0, 0, 255, 255));
    EXPECT_EQ(rt->do_get_pixel(2, 28), Color(255, 0, 0, 255));
    // At x = 60 the long edge is already at y = 2, so row 30 is far outside.
    EXPECT_EQ(rt->do_get_pixel(60, 30), Color(0, 0, 0, 0)) << "outside the triangle";
}

TEST_F(SeveralPieces, AListLargerThanOneLockIsDrawnInWholeTriangles) {
    ASSERT_TRUE(start());
    small_pieces();
    auto img = fwtest::solid(64, 32, 0xFF00FF00);
    auto rt = target(16, 16);
    rt->begin_draw();
    // 30,000 small triangles inside the first piece: one list of 90,000 vertices.
    std::vector<std::array<TriVertex, 3>> tris(30000);
    for (auto& t : tris)
        t = {TriVertex{1, 1, 0, 1, 0.1f, 0.1f, 0, 0, 0}, TriVertex{9, 1, 0, 1, 0.2f, 0.1f, 0, 0, 0},
             TriVertex{1, 9, 0, 1, 0.1f, 0.5f, 0, 0, 0}};
    const std::uint64_t before = draws();
    const int drawn = triangles();
    {
        Graphics g(rt.get());
        g.DrawTrianglesTex(img.get(), as_tris(tris), int(tris.size()));
    }
    // 90000 vertices do not fit in one lock of 60000, so there are at least two calls. The exact
    // triangle count below shows that none was lost or split between them.
    EXPECT_GE(draws() - before, 2u);
    EXPECT_EQ(triangles() - drawn, 30000);
    rt->end_draw();
    EXPECT_EQ(rt->do_get_pixel(3, 3), Color(0, 255, 0, 255));
}

TEST_F(Pieces, RotatedQuadIsAStripUnlessItLeavesTheClip) {
    ASSERT_TRUE(start());
    auto img = fwtest::solid(20, 20, 0xFFFFFFFF);
    auto rt = target(64, 64);
    rt->begin_draw();
    Graphics g(rt.get());
    const double angle = 3.14159265358979 / 4;
    int drawn = triangles();
    // The turned square reaches about 14 pixels around its centre (10, 10) + (20, 20).
    iface().draw_image_rotated(img.get(), 20, 20, Rect(0, 0, 64, 64), Color::White, 0, angle, 10, 10,
                               Rect(0, 0, 20, 20), &g);
    // The centre is at (30, 30) and half the diagonal is 10 * 1.414, so the square spans about
    // 15.9 to 44.1 and stays inside the 64 x 64 clip. Four corners make two triangles.
    EXPECT_EQ(triangles() - drawn, 2) << "a strip";
    drawn = triangles();
    iface().draw_image_rotated(img.get(), 20, 20, Rect(0, 0, 64, 35), Color::White, 0, angle, 10, 10,
                               Rect(0, 0, 20, 20), &g);
    // A clip height of 35 cuts off only the lowest corner, at about y = 44. One corner becomes
    // two, and five corners make 5 - 2 = 3 triangles.
    EXPECT_EQ(triangles() - drawn, 3) << "a fan of the clipped pentagon";
    drawn = triangles();
    iface().draw_image(img.get(), 0, 0, Rect(0, 0, 0, 20), Color::White, 0, &g, false);
    EXPECT_EQ(triangles() - drawn, 0) << "a source of width 0";
    rt->end_draw();
}

TEST_F(Pieces, OpaqueWhiteOnARenderTargetSourceDrawsWithSourceFactorOne) {
    ASSERT_TRUE(start());
    auto half = fwtest::solid(8, 8, 0x80FF0000);
    auto source = target(8, 8);
    source->begin_draw();
    {
        Graphics g(source.get());
        g.DrawImage(half.get(), 0, 0);
    }
    source->end_draw();
    // The source holds red at half alpha, its colour already weighted.
    const Color held = source->do_get_pixel(2, 2);
    EXPECT_EQ(held.mAlpha, 128);
    EXPECT_NEAR(held.mRed, 128, 1);
    for (bool white : {true, false}) {
        auto rt = target(8, 8);
        rt->begin_draw();
        {
            Graphics g(rt.get());
            g.SetColorizeImages(true);
            // Blue 254 is just enough to miss the white case, and it leaves red alone, so the two
            // results differ only through the source factor.
            g.SetColor(white ? Color(255, 255, 255, 255) : Color(255, 255, 254, 255));
            g.DrawImage(source.get(), 0, 0);
            // The factor is changed for the one draw only. If it stayed at one, later pictures
            // with ordinary alpha would come out too bright.
            EXPECT_EQ(device().render_state(D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA)) << "restored";
        }
        rt->end_draw();
        // With factor one the stored 128 is copied as it is. With source alpha it is weighted a
        // second time: 128 * 128 / 255 is about 64.
        EXPECT_NEAR(rt->do_get_pixel(2, 2).mRed, white ? 128 : 64, 1) << white;
    }
}

} // namespace
