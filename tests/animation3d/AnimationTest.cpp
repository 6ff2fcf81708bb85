/*
 * Pins how an animation of moving textured squares is timed, measured and drawn. Most tests build
 * squares with a shared helper, add them to an Animation and check its play time, bounding box or
 * the calls a recording graphics object received. The last three tests drive AnimationRender,
 * which holds an animation together with a clock, placement and colour. Expected coordinates are
 * screen ones: animation y is negated, then the half-pixel shift applies, and placement comes
 * last.
 */
#include "orvex/popcap/a3d/AnimationRender.h"

#include "RecordingGraphics.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>
#include <string>
#include <type_traits>

namespace orvex::popcap::a3d {
namespace {

static_assert(std::is_same_v<Animation, ::orvex::a3d::Animation>, "one animation type under both names");

// A textured square from (x, y) to (x + side, y + side) in animation space
// (y up), two triangles, moved by the keys.
ObjectPtr square(const std::string& texture, float x, float y, float side, std::vector<TranslationKey> keys = {}) {
    auto object = std::make_shared<Object>();
    object->name = texture;
    object->kind = Object::static_mesh;
    object->material.texture = test_kit::make_named_image(texture, 16, 16);
    object->material.diffuse = Sexy::Color(255, 255, 255, 255);
    // v runs against y: the lower edge (y) has v = 1 and the upper edge (y + side) has v = 0, so
    // the picture stands upright once y is flipped for the screen.
    object->mesh.vertices = {{x, y, 0, 0, 1, 0},
                             {x + side, y, 0, 1, 1, 0},
                             {x + side, y + side, 0, 1, 0, 0},
                             {x, y + side, 0, 0, 0, 0}};
    object->mesh.indices = {0, 1, 2, 0, 2, 3};
    object->transformation.set_keys(std::move(keys));
    return object;
}

TEST(Animation, PlayTimeIsTheEndOfTheLatestKeyedRange) {
    struct Case {
        const char* name;
        std::vector<std::vector<TranslationKey>> tracks;
        float play_time;
    };
    // Each key is time, x, y, z. A track counts only if its last key is later than its first, so a
    // lone key at 4 adds nothing while keys at 0 and 1.5 give 1.5.
    const Case cases[] = {
        {"no objects", {}, 0},
        {"no keys", {{}}, 0},
        {"ranges without length", {{{1, 0, 0, 0}}, {{2, 0, 0, 0}, {2, 5, 0, 0}}}, 0},
        {"latest end", {{{0, 0, 0, 0}, {2, 1, 0, 0}}, {{0.5f, 0, 0, 0}, {3, 1, 0, 0}}}, 3},
        {"a later empty range does not count", {{{0, 0, 0, 0}, {1.5f, 1, 0, 0}}, {{4, 0, 0, 0}}}, 1.5f},
    };
    for (const Case& c : cases) {
        Animation animation;
        for (const auto& keys : c.tracks)
            animation.add_object(square("t", 0, 0, 1, keys));
        EXPECT_FLOAT_EQ(animation.play_time(), c.play_time) << c.name;
    }
}

TEST(Animation, DimensionsFollowTheKeysOnAScreenWithYDown) {
    Animation animation;
    animation.add_object(square("a", 0, -20, 10, {{0, 0, 0, 0}, {2, 20, -10, 0}}));
    // Pixel centres at integers: every corner is moved by half a pixel.
    EXPECT_EQ(animation.dimensions(0), (Box{-0.5f, 9.5f, 9.5f, 19.5f}));
    // Time 1 is half way to the key at 2, so the offset is (10, -5). The square then spans y -25
    // to -15, which flips to 15 to 25 and shifts to 14.5 to 24.5.
    EXPECT_EQ(animation.dimensions(1), (Box{9.5f, 14.5f, 19.5f, 24.5f}));
    EXPECT_EQ(animation.dimensions(5), (Box{19.5f, 19.5f, 29.5f, 29.5f})); // held after the last key
}

TEST(Animation, DimensionsWithoutDrawableObjectsAreZero) {
    Animation animation;
    EXPECT_EQ(animation.dimensions(0), Box{});
    auto untextured = square("u", 5, 5, 10);
    untextured->material.texture.reset();
    animation.add_object(untextured);
    auto hidden = square("h", 5, 5, 10);
    // A hidden object is left out of the box just like one without a texture, so the result equals
    // that of an empty animation.
    hidden->visibility = 0;
    animation.add_object(hidden);
    EXPECT_EQ(animation.dimensions(0), Box{});
}

TEST(Animation, MaximaNeverEndBelowTheSmallestPositiveFloat) {
    Animation animation;
    animation.add_object(square("n", -30, 10, 10));
    const Box box = animation.dimensions(0);
    EXPECT_FLOAT_EQ(box.left, -30.5f);
    // The square's own right edge lies at -20.5, but the reported maximum does not go below
    // FLT_MIN. The left edge has no such limit here.
    EXPECT_EQ(box.right, FLT_MIN);
}

TEST(Animation, HiddenObjectKeepsItsPlaceFromTheLastVisibleTime) {
    Animation animation;
    auto object = square("a", 0, 0, 1, {{0, 0, 0, 0}, {1, 10, 0, 0}});
    animation.add_object(object);
    animation.set_time(0.5f);
    EXPECT_FLOAT_EQ(object->current.x, 5);
    object->visibility = 0;
    animation.set_time(1);
    // Time 1 would put x at 10, but a hidden object is not moved, so x stays at the 5 reached at
    // time 0.5.
    EXPECT_FLOAT_EQ(object->current.x, 5);
    object->visibility = 1;
    animation.set_time(1); // a repeated time changes nothing
    EXPECT_FLOAT_EQ(object->current.x, 5);
    // Without this reset the next call would count as a repeated time and leave x at 5; afterwards
    // the same time is evaluated again.
    animation.reset_render_cache();
    animation.set_time(1);
    EXPECT_FLOAT_EQ(object->current.x, 10);
}

TEST(Animation, DamagedIndicesDrawNothingOfThatObject) {
    Animation animation;
    auto object = square("bad", 0, 0, 10);
    // The square has vertices 0 to 3, so index 9 points past them. The object is dropped whole,
    // and the 2 triangles counted below are those of the good one.
    object->mesh.indices = {0, 1, 9};
    animation.add_object(object);
    animation.add_object(square("good", 0, 0, 10));
    test_kit::RecordingGraphics rec;
    EXPECT_EQ(animation.render(rec.graphics(), {}, 0, Sexy::Color(255, 255, 255, 255)), 2);
    EXPECT_EQ(rec.drawn_images(), (std::vector<std::string>{"good"}));
}

TEST(Animation, RenderModulatesMaterialsAndFiltersBlendModes) {
    Animation animation;
    auto far_object = square("far", 0, 0, 10);
    // Depth on the lower edge makes this the farther object. It is added second, so being drawn
    // first shows that depth decides the order, not insertion.
    far_object->mesh.vertices[0].z = far_object->mesh.vertices[1].z = 5;
    far_object->material.diffuse = Sexy::Color(200, 100, 50, 255);
    far_object->material.alpha = 0.5f;
    auto additive = square("additive", 0, 0, 10);
    additive->material.blend_mode = 1;
    animation.add_object(additive);
    animation.add_object(far_object);

    test_kit::RecordingGraphics rec;
    EXPECT_EQ(animation.render(rec.graphics(), Transform2::translation(100, 50), 0, Sexy::Color(255, 128, 255, 200)),
              4);
    const auto calls = rec.calls_starting_with("BltTrianglesTex ");
    ASSERT_EQ(calls.size(), 2u);
    // The far object first, its colour the diffuse times the colour, its
    // alpha the colour's times the material's.
    EXPECT_EQ(calls[0].rfind("BltTrianglesTex far 2 [99.5,49.5:0,1 109.5,49.5:1,1 109.5,39.5:1,0]", 0), 0u)
        << calls[0];
    // Green is 100 * 128 / 255, about 50, and alpha is 200 * 0.5 = 100.
    EXPECT_NE(calls[0].find("color(200,50,50,100) mode 0"), std::string::npos) << calls[0];
    EXPECT_NE(calls[1].find("color(255,128,255,200) mode 1"), std::string::npos) << calls[1];

    rec.clear();
    // With 2 and 1 as the last arguments, only the object whose blend_mode is 1 is drawn, and it
    // is drawn with mode 2 in place of its own.
    EXPECT_EQ(animation.render(rec.graphics(), {}, 0, Sexy::Color(255, 255, 255, 255), 2, 1), 2);
    EXPECT_EQ(rec.drawn_images(), (std::vector<std::string>{"additive"}));
    EXPECT_NE(rec.calls()[0].find("mode 2"), std::string::npos) << rec.calls()[0];

    rec.clear();
    // A fully transparent colour ends in no graphics calls at all, not in invisible triangles.
    EXPECT_EQ(animation.render(rec.graphics(), {}, 0, Sexy::Color(255, 255, 255, 0)), 0);
    EXPECT_TRUE(rec.calls().empty());
}

TEST(AnimationRender, ClockGrowsPastThePlayTime) {
    auto animation = std::make_shared<Animation>();
    animation->add_object(square("a", 0, 0, 1, {{0, 0, 0, 0}, {1, 1, 0, 0}}));
    AnimationRender render;
    EXPECT_TRUE(render.is_play_over());
    EXPECT_EQ(render.play_time(), 0);
    render.set_animation(animation);
    EXPECT_FLOAT_EQ(render.play_time(), 1);
    render.update(0.5f);
    render.update(0.5f);
    EXPECT_FLOAT_EQ(render.time(), 1);
    // Standing exactly on the play time is not yet over; the clock must pass it, as the next
    // update does.
    EXPECT_FALSE(render.is_play_over());
    render.update(0.5f);
    EXPECT_FLOAT_EQ(render.time(), 1.5f);
    EXPECT_TRUE(render.is_play_over());
    render.set_time(0);
    EXPECT_FALSE(render.is_play_over());
}

TEST(AnimationRender, TransformationScalesMirrorsRotatesAndMoves) {
    AnimationRender render;
    render.set_scale(2);
    render.set_mirrored(true);
    render.set_position({30, 40});
    Transform2 m;
    render.get_transformation(m);
    // Mirroring negates the x scale only, and the position is not scaled.
    EXPECT_EQ(m, (Transform2{-2, 0, 0, 2, 30, 40}));

    render.set_mirrored(false);
    render.set_rotation(std::numbers::pi_v<float> / 2, {10, 0});
    render.get_transformation(m);
    // (12, 0) scales to (24, 0), lies (14, 0) from the pivot, turns to (0, 14)
    // about it and is moved by the position.
    float x = 0, y = 0;
    m.apply(12, 0, x, y);
    EXPECT_NEAR(x, 40, 1e-4);
    EXPECT_NEAR(y, 54, 1e-4);
}

TEST(AnimationRender, RenderAndOutBoxUseThePlaceAndTheTime) {
    auto animation = std::make_shared<Animation>();
    animation->add_object(square("a", 0, -10, 10, {{0, 0, 0, 0}, {1, 10, 0, 0}}));
    AnimationRender render;
    test_kit::RecordingGraphics rec;
    // Without an animation, rendering draws nothing and the box is empty; neither fails.
    EXPECT_EQ(render.render(rec.graphics()), 0);
    EXPECT_EQ(render.out_box(), Box{});

    render.set_animation(animation);
    render.set_position({100.5f, 200.5f});
    render.set_scale(2);
    render.set_color(Sexy::Color(255, 255, 255, 128));
    render.update(0.5f);
    // At time 0.5 the square spans x 4.5 to 14.5 and y -0.5 to 9.5 on screen. Doubled, that is 9
    // to 29 and -1 to 19, and the position then adds (100.5, 200.5).
    EXPECT_EQ(render.out_box(), (Box{109.5f, 199.5f, 129.5f, 219.5f}));
    const Sexy::Rect rect = render.out_box();
    // The integer rectangle encloses the box: 109.5 to 129.5 becomes 109 to 130, hence a width of
    // 21 rather than 20.
    EXPECT_EQ(rect, Sexy::Rect(109, 199, 21, 21));

    EXPECT_EQ(render.render(rec.graphics()), 2);
    const auto calls = rec.calls_starting_with("BltTrianglesTex ");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("BltTrianglesTex a 2 [109.5,219.5:0,1 129.5,219.5:1,1 129.5,199.5:1,0]", 0), 0u) << calls[0];
    EXPECT_NE(calls[0].find("color(255,255,255,128)"), std::string::npos) << calls[0];
}

} // namespace
} // namespace orvex::popcap::a3d
