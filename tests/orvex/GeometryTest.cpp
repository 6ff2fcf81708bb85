/*
 * Checks integer rectangles and float vectors with values that can be worked out by hand.
 */
#include "m/geometry.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace orvex::math;

// Position plus size gives the far edges, 10 + 5 = 15 and 20 + 5 = 25. These lie outside, so (14,
// 24) is the last point inside.
TEST(Geometry, RectFromPositionAndSizeHasExclusiveEdges) {
    const Rect2 r(Point2<int>{10, 20}, Dimensions2<int>{5, 5});
    EXPECT_EQ(r, Rect2(10, 20, 15, 25));
    struct Case { Point2<int> p; bool inside; };
    for (const Case& c : {Case{{10, 20}, true}, Case{{14, 24}, true}, Case{{15, 20}, false},
                          Case{{10, 25}, false}, Case{{9, 20}, false}, Case{{10, 19}, false}})
        EXPECT_EQ(r.inside(c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_EQ(r.dimensions(), (Dimensions2<int>{5, 5}));
}

TEST(Geometry, EmptyRectContainsNothing) {
    const Rect2 r(Point2<int>{3, 4}, Dimensions2<int>{0, 0});
    EXPECT_FALSE(r.inside({3, 4}));
    EXPECT_EQ(r.dimensions(), (Dimensions2<int>{0, 0}));
}

TEST(Geometry, VectorLengthAndRotation) {
    EXPECT_FLOAT_EQ((Vector2<float>{3.0f, 4.0f}.length()), 5.0f);

    // A positive quarter turn takes +x to +y. The comparison needs a tolerance because the float
    // cosine of pi/2 is not exactly zero.
    Vector2<float> v{1.0f, 0.0f};
    rotate_vector(v, std::numbers::pi_v<float> / 2);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);

    Vector2<float> w{0.0f, 2.0f};
    rotate_vector(w, std::numbers::pi_v<float> / 2);
    EXPECT_NEAR(w.x, -2.0f, 1e-6f);
    EXPECT_NEAR(w.y, 0.0f, 1e-6f);
}
