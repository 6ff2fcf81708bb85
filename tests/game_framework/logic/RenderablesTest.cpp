/*
 * Checks how layers take in, order, update, clip and draw renderables, then how single renderables
 * draw and how the pixel and angle helpers answer. Adding only queues a renderable; the next
 * update takes it in and notifies it, and drawing shows what has been taken in. Probes write their
 * notifications to a trace shared with the fixture, and draw an image carrying their own name so
 * that the drawing order can be read back from the recorder. The image tests set up one renderable
 * and compare its state, the text of the recorded framework call or real pixels.
 */
#include "orvex/popcap_game/Renderables.h"

#include "CopyingImageCoder.h"
#include "RecordingGraphics.h"

#include <sexy/MemoryImage.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace orvex::popcap_game {
namespace {

using Trace = std::vector<std::string>;

// Logs its notifications and draws its name as a picture.
class Probe : public BaseRenderable {
public:
    // The picture is made from the member name_, not from the parameter, which has been moved from
    // by then. This relies on name_ being declared before image_, since members are initialised in
    // declaration order.
    Probe(std::string name, Trace& trace, std::int32_t depth = 0)
        : name_(std::move(name)), trace_(trace), image_(test_kit::make_named_image(name_, 4, 4)) {
        set_depth(depth);
    }
    void on_update(float) override { trace_.push_back(name_ + ":update"); }
    void on_added() override { trace_.push_back(name_ + ":added"); }
    void on_removed() override { trace_.push_back(name_ + ":removed"); }
    void on_visibility_changed() override { trace_.push_back(name_ + ":visibility"); }
    void on_draw(Sexy::Graphics& g) override { g.DrawImageF(image_.get(), 0, 0); }

private:
    std::string name_;
    Trace& trace_;
    ImagePtr image_;
};

class Layers : public ::testing::Test {
protected:
    boost::shared_ptr<Probe> probe(const std::string& name, std::int32_t depth = 0) {
        return boost::make_shared<Probe>(name, trace, depth);
    }
    // Draws without updating, so a test can tell changes that show at once (hiding, removal,
    // minimum depth) from those that wait for an update (adding, depth order). Clearing the
    // recorder first limits the result to this one draw.
    std::vector<std::string> drawn() {
        rec.clear();
        layers.draw(rec.graphics());
        return rec.drawn_images();
    }
    // Swapping leaves the log empty, so the next check sees only later notifications. The probes'
    // references stay valid because the trace object itself remains in place.
    Trace take() {
        Trace t;
        t.swap(trace);
        return t;
    }

    // Declared before layers and therefore destroyed after it, so probes still held by the layers
    // never outlive the log they refer to.
    Trace trace;
    RenderLayers layers;
    test_kit::RecordingGraphics rec;
};

TEST_F(Layers, AddedThenRemovedBeforeTheUpdateIsDroppedUnupdated) {
    auto p = probe("p");
    layers.add(p, 0);
    p->remove();
    // remove() notifies at once, even while the renderable is still queued. on_added waits for the
    // update that takes the queue in, so here it comes after on_removed.
    EXPECT_EQ(take(), (Trace{"p:removed"}));
    layers.update(0.1f);
    EXPECT_EQ(take(), (Trace{"p:added"}));
    EXPECT_EQ(p->owner(), nullptr);
    EXPECT_TRUE(layers.layer(0).renderables.empty());
    layers.clear();
    EXPECT_TRUE(take().empty()); // no second on_removed
}

TEST_F(Layers, LayersDrawInIndexOrderAndEqualDepthsKeepTheirOrder) {
    auto a = probe("a", 5), b = probe("b", 5), c = probe("c", 1), top = probe("top", 0), d = probe("d", 5);
    // Added first and with the lowest depth, yet drawn last: the layer index outranks both depth
    // and order of adding. Index 2 also brings layers 0 and 1 into being, hence the count of 3.
    layers.add(top, 2);
    layers.add(a, 0);
    layers.add(b, 0);
    layers.add(c, 0);
    layers.add(d, 0);
    EXPECT_TRUE(drawn().empty()); // nothing before the update takes them in
    layers.update(0);
    EXPECT_EQ(layers.layer_count(), 3u);
    // Lower depths are drawn first: c at 1, then a, b and d at 5 in the order they were added.
    EXPECT_EQ(drawn(), (std::vector<std::string>{"c", "a", "b", "d", "top"}));
    // A later sort (after any depth change) keeps equal depths in order.
    c->set_depth(7);
    layers.update(0);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"a", "b", "d", "c", "top"}));
    a->set_depth(9);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"a", "b", "d", "c", "top"})); // from the next update on
    layers.update(0);
    // Depths are now b 5, d 5, c 7 and a 9.
    EXPECT_EQ(drawn(), (std::vector<std::string>{"b", "d", "c", "a", "top"}));
}

TEST_F(Layers, MinimumDepthHidesAndFreezesLowerRenderables) {
    auto low = probe("low", -1), high = probe("high", 3);
    layers.add(low, 0);
    layers.add(high, 0);
    layers.set_min_depth(0, 0);
    layers.update(0.5f);
    // A renderable below the minimum depth is still taken in and notified, but it is neither
    // updated nor drawn.
    EXPECT_EQ(take(), (Trace{"low:added", "high:added", "high:update"}));
    EXPECT_EQ(drawn(), (std::vector<std::string>{"high"}));
    // The lowest possible minimum hides nothing, and it works on the next draw without an update
    // in between.
    layers.set_min_depth(0, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(drawn(), (std::vector<std::string>{"low", "high"}));
}

TEST_F(Layers, HiddenRemovedAndNotUpdatingLayers) {
    auto a = probe("a"), b = probe("b");
    layers.add(a, 0);
    layers.add(b, 0);
    layers.update(0);
    take();
    a->hide();
    // Hiding what is already hidden changes nothing, so a single notification is expected for the
    // two calls.
    a->hide();
    EXPECT_EQ(take(), (Trace{"a:visibility"}));
    EXPECT_EQ(drawn(), (std::vector<std::string>{"b"}));
    a->set_visible(true);
    layers.set_layer_updating(0, false);
    b->remove();
    EXPECT_EQ(drawn(), (std::vector<std::string>{"a"})); // a removed one is no longer drawn
    layers.update(0);
    EXPECT_EQ(layers.layer(0).renderables.size(), 2u); // kept until the layer updates again
    layers.set_layer_updating(0, true);
    // Discards what was logged since the last check, so the trace below belongs to one update
    // alone.
    take();
    layers.update(0);
    // The removed b gets neither an update nor a second removal notice when the layer finally
    // drops it.
    EXPECT_EQ(take(), (Trace{"a:update"}));
    EXPECT_EQ(layers.layer(0).renderables.size(), 1u);
}

TEST_F(Layers, ClipRangeClipsARunOfDepthsOnly) {
    layers.add(probe("under", 0), 0);
    layers.add(probe("in1", 10), 0);
    layers.add(probe("in2", 20), 0);
    layers.add(probe("over", 30), 0);
    // The first four numbers are a rectangle and the last two the first and last depth it applies
    // to, both included: depths 10 and 20 are clipped, 0 and 30 are not.
    layers.set_clip_range(0, ClipRange{100, 50, 200, 100, 10, 20});
    layers.update(0);
    // The clip rectangle follows the translation: (100, 50) moved by (10, 5) becomes (110, 55),
    // with the size unchanged.
    rec.graphics().Translate(10, 5);
    layers.draw(rec.graphics());
    const auto calls = rec.calls_starting_with("BltF");
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_NE(calls[0].find("clip(0,0,1024,768)"), std::string::npos) << calls[0];
    EXPECT_NE(calls[1].find("clip(110,55,200,100)"), std::string::npos) << calls[1];
    EXPECT_NE(calls[2].find("clip(110,55,200,100)"), std::string::npos) << calls[2];
    EXPECT_NE(calls[3].find("clip(0,0,1024,768)"), std::string::npos) << calls[3];
    EXPECT_EQ(rec.graphics().GetClipRect(), Sexy::Rect(0, 0, 1024, 768));
    // A walk that ends inside the range restores the rectangle too.
    layers.set_clip_range(0, ClipRange{100, 50, 200, 100, 20, 30});
    layers.draw(rec.graphics());
    EXPECT_EQ(rec.graphics().GetClipRect(), Sexy::Rect(0, 0, 1024, 768));
}

// A renderable whose update or draw sets a far layer's minimum depth grows
// the layers while they are walked.
TEST_F(Layers, LayersGrownDuringTheWalkKeepItGoing) {
    struct Grower : Probe {
        Grower(Trace& t, RenderLayers& l) : Probe("grower", t), layers(l) {}
        void on_update(float s) override {
            Probe::on_update(s);
            // The index lies past the last layer at every call: with 2 layers it is 42, which
            // makes 43. A walk that kept a pointer or iterator into the layers could be left
            // dangling if growing moves them.
            layers.set_min_depth(int(layers.layer_count()) + 40, 0);
        }
        void on_draw(Sexy::Graphics& g) override {
            Probe::on_draw(g);
            layers.set_min_depth(int(layers.layer_count()) + 40, 0);
        }
        RenderLayers& layers;
    };
    layers.add(boost::make_shared<Grower>(trace, layers), 0);
    layers.add(probe("after"), 0);
    layers.add(probe("next_layer"), 1);
    layers.update(0);
    // All queued renderables are taken in, across all layers, before the first one is updated.
    EXPECT_EQ(take(), (Trace{"grower:added", "after:added", "next_layer:added", "grower:update", "after:update",
                             "next_layer:update"}));
    EXPECT_EQ(drawn(), (std::vector<std::string>{"grower", "after", "next_layer"}));
}

TEST_F(Layers, ClearRemovesEveryoneOnceAndDropsPendingUnnotified) {
    auto a = probe("a"), pending = probe("pending"), gone = probe("gone");
    layers.add(a, 0);
    layers.add(gone, 1);
    layers.update(0);
    gone->remove();
    layers.add(pending, 0);
    take();
    // Each of the three is in a different state: a is live and gets its notice, gone had its
    // notice from remove(), and pending was never announced as added, so it is not announced as
    // removed either.
    layers.clear();
    EXPECT_EQ(take(), (Trace{"a:removed"}));
    EXPECT_EQ(layers.layer_count(), 0u);
    EXPECT_EQ(layers.pending_count(), 0u);
    EXPECT_EQ(a->owner(), nullptr);
}

// ---- ImageRenderable ---------------------------------------------------------

TEST(ImageRenderable, AlphaScaleAndPosition) {
    ImageRenderable r;
    r.set_alpha(0.5f);
    // 0.5 of 255 is 127.5, which rounds up to 128. Alpha outside 0 to 1 is clamped, and so is a
    // negative scale, to 0.
    EXPECT_EQ(r.colour().mAlpha, 128);
    r.set_alpha(-1);
    EXPECT_EQ(r.colour().mAlpha, 0);
    r.set_alpha(7);
    EXPECT_EQ(r.colour().mAlpha, 255);
    EXPECT_FLOAT_EQ(r.alpha(), 1.0f);
    r.set_scale(-2);
    EXPECT_EQ(r.scale(), 0.0f);
    r.set_position(FloatPoint{2.5f, -2.5f});
    // Halves round away from zero in both directions: 2.5 to 3 and -2.5 to -3.
    EXPECT_EQ(r.rounded_position(), (math::Point2<int>{3, -3}));
    EXPECT_EQ(r.image_dimensions(), (math::Dimensions2<int>{0, 0}));
    // Without an image the size is 0 by 0, so the centre falls on the position itself.
    EXPECT_EQ(r.centre(), (FloatPoint{2.5f, -2.5f}));
}

TEST(ImageRenderable, RotationCentreRules) {
    ImageRenderable r;
    r.set_rotation(1.0f, 3, 4);
    EXPECT_EQ(r.rotation_centre(), (FloatPoint{3, 4}));
    r.set_rotation(0.0f, 8, 8); // an angle of 0 keeps the old centre
    EXPECT_EQ(r.rotation_centre(), (FloatPoint{3, 4}));
    // Rotating without naming a centre forgets the stored one. The middle of the image then serves
    // instead, which is (0, 0) when there is no image.
    r.set_rotation(0.5f);
    EXPECT_FALSE(r.has_rotation_centre());
    EXPECT_EQ(r.rotation_centre(), (FloatPoint{0, 0}));
}

TEST(ImageRenderable, QuadAndCentre) {
    ImageRenderable r(test_kit::make_named_image("pic", 10, 20));
    r.set_position(math::Point2<int>{5, 5});
    // Position plus half the image: 5 + 10/2 and 5 + 20/2.
    EXPECT_EQ(r.centre(), (FloatPoint{10, 15}));
    r.set_scale(2);
    Quad q;
    // Setting a scale does not create a quad; quad() reports false until make_quad() or set_quad()
    // has been called.
    EXPECT_FALSE(r.quad(q));
    r.make_quad();
    ASSERT_TRUE(r.quad(q));
    // Corner 2 is the bottom right one at scale 2: 5 + 2 * 10 and 5 + 2 * 20. The centre is then
    // where the diagonals cross, halfway between (5, 5) and (25, 45).
    EXPECT_EQ(q[2], (FloatPoint{25, 45}));
    EXPECT_EQ(r.centre(), (FloatPoint{15, 25}));
    // Degenerate quad: diagonals are parallel, the image rectangle decides.
    r.set_quad({FloatPoint{0, 0}, FloatPoint{0, 0}, FloatPoint{0, 0}, FloatPoint{0, 0}});
    // The fallback rectangle leaves out the scale of 2, so the result equals the first centre
    // above.
    EXPECT_EQ(r.centre(), (FloatPoint{10, 15}));
}

struct DrawCase {
    const char* name;
    float scale;
    float rotation;
    bool centre;
    const char* expected; // start of the one recorded call
};

class ImageDraw : public ::testing::TestWithParam<DrawCase> {};

TEST_P(ImageDraw, PicksTheDrawingCall) {
    const DrawCase& c = GetParam();
    ImageRenderable r(test_kit::make_named_image("pic", 10, 10));
    r.set_position(math::Point2<int>{5, 5});
    r.set_scale(c.scale);
    if (c.centre)
        r.set_rotation(c.rotation, 2, 3);
    else
        r.set_rotation(c.rotation);
    test_kit::RecordingGraphics rec;
    r.draw(rec.graphics());
    // An empty expected text stands for a renderable that must not reach the framework at all, as
    // with scale 0.
    if (!*c.expected) {
        EXPECT_TRUE(rec.calls().empty()) << rec.log();
        return;
    }
    ASSERT_EQ(rec.calls().size(), 1u) << rec.log();
    // rfind with position 0 can match only at the start, so this is a prefix test; clip, colour
    // and the rest of the recorded text are left open.
    EXPECT_EQ(rec.calls()[0].rfind(c.expected, 0), 0u) << rec.calls()[0];
}

// Scale alone and rotation alone each have a drawing call of their own, while both together are
// drawn as a quad of two triangles. The two rotated rows expect the same text because the centre
// appears later in the call than the compared prefix. The lambda turns the row names into test
// names, which have to be unique.
INSTANTIATE_TEST_SUITE_P(
    Table, ImageDraw,
    ::testing::Values(
        DrawCase{"Plain", 1, 0, false, "BltF pic 5 5 src(0,0,10,10)"},
        // Scale 2 covers (5, 5) to (25, 25): the image's centre lands on (15, 15).
        DrawCase{"Scaled", 2, 0, false, "BltMatrix pic 15 15 matrix(2,0,0,0,2,0,0,0,1)"},
        DrawCase{"ScaleZero", 0, 0, false, ""},
        DrawCase{"RotatedAboutImageCentre", 1, 0.5f, false, "BltRotated pic 5 5 src(0,0,10,10)"},
        DrawCase{"RotatedAboutGivenCentre", 1, 0.5f, true, "BltRotated pic 5 5 src(0,0,10,10)"},
        DrawCase{"ScaledAndRotatedIsAQuad", 2, 0.5f, false, "BltTrianglesTex pic 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageRenderable, RotationDirectionAndCentreReachTheFramework) {
    ImageRenderable r(test_kit::make_named_image("pic", 10, 10));
    test_kit::RecordingGraphics rec;
    r.set_rotation(0.5f, 2, 3);
    r.draw(rec.graphics());
    // With the given centre dropped, the middle of the 10 by 10 image, (5, 5), becomes the pivot.
    r.set_rotation(0.5f);
    r.draw(rec.graphics());
    ASSERT_EQ(rec.calls().size(), 2u);
    // Our angles turn clockwise on screen, the framework's counter-clockwise.
    EXPECT_NE(rec.calls()[0].find("angle -0.5 centre 2,3"), std::string::npos) << rec.calls()[0];
    EXPECT_NE(rec.calls()[1].find("angle -0.5 centre 5,5"), std::string::npos) << rec.calls()[1];
}

// Drawn for real: a positive angle turns the picture clockwise on the screen
// (a point right of the centre goes below it), scaled or not.
TEST(ImageRenderable, PositiveRotationTurnsClockwiseOnTheScreen) {
    for (const float scale : {1.0f, 2.0f}) {
        auto picture = std::make_shared<Sexy::MemoryImage>(5, 5);
        // Pixels are stored row by row: row 2 times width 5, plus column 4.
        picture->GetBits()[2 * 5 + 4] = 0xFFFF0000; // the middle of the right edge
        Sexy::MemoryImage target(40, 40);
        ImageRenderable r(picture);
        r.set_position(math::Point2<int>{10, 10});
        r.set_scale(scale);
        r.set_rotation(std::numbers::pi_v<float> / 2);
        Sexy::Graphics g(&target);
        r.draw(g);
        // Centre of the drawn picture, and where the marked pixel must land.
        const float c = 10 + scale * 2.5f;
        // The marked pixel's centre lies 2 picture pixels right of the middle, so a quarter turn
        // puts it 2 * scale below. Scale 1 gives centre 12.5, with checks at (12, 14) and (12,
        // 10); scale 2 gives centre 15, with checks at (15, 19) and (15, 11). A turn the wrong way
        // would land on the upper one.
        const int below_x = int(c), below_y = int(c + scale * 2);
        const int above_y = int(c - scale * 2);
        EXPECT_GT(target.do_get_pixel(below_x, below_y).mRed, 128) << "scale " << scale;
        EXPECT_EQ(target.do_get_pixel(below_x, above_y).mAlpha, 0) << "scale " << scale;
    }
}

// A recorded vertex reads x,y:u,v, so the texture coordinates 0,0 identify the picture's top-left
// corner wherever the turn has taken it.
TEST(ImageRenderable, ScaledRotationTurnsCornersAboutTheScaledCentre) {
    ImageRenderable r(test_kit::make_named_image("pic", 10, 10));
    r.set_scale(2);
    r.set_rotation(std::numbers::pi_v<float> / 2);
    test_kit::RecordingGraphics rec;
    r.draw(rec.graphics());
    ASSERT_EQ(rec.calls().size(), 1u);
    // Top-left (-10, -10) from the centre (10, 10) turns to (10, -10): (20, 0).
    EXPECT_NE(rec.calls()[0].find("[20,0:0,0 "), std::string::npos) << rec.calls()[0];
}

TEST(ImageRenderable, QuadDrawnAsTwoTrianglesWithColourAndZeroAlphaDrawsNothing) {
    ImageRenderable r(test_kit::make_named_image("pic", 10, 10));
    r.set_quad({FloatPoint{0, 0}, FloatPoint{8, 0}, FloatPoint{8, 6}, FloatPoint{0, 6}});
    r.set_colour(Sexy::Color(10, 20, 30, 40));
    test_kit::RecordingGraphics rec;
    r.draw(rec.graphics());
    ASSERT_EQ(rec.calls().size(), 1u);
    // The quad is split along the diagonal from corner 0 to corner 2, so both triangles start at
    // (0, 0) and share (8, 6).
    EXPECT_EQ(rec.calls()[0].rfind("BltTrianglesTex pic 2 [0,0:0,0 8,0:1,0 8,6:1,1] [0,0:0,0 8,6:1,1 0,6:0,1]", 0),
              0u)
        << rec.calls()[0];
    EXPECT_NE(rec.calls()[0].find("color(10,20,30,40)"), std::string::npos);
    r.set_alpha(0);
    rec.clear();
    r.draw(rec.graphics());
    EXPECT_TRUE(rec.calls().empty());
}

TEST(ImageRenderable, StageOperationsAreSetWhileDrawingAndRestored) {
    // A target that notes the colour operation in force at each draw.
    struct Target : test_kit::RecordingImage {
        Target() : RecordingImage(64, 64) {}
        void BltF(Sexy::Image* src, float x, float y, const Sexy::Rect& s, const Sexy::Rect& clip,
                  const Sexy::Color& c, int mode) override {
            // The operation has to be read during the blit, because by the time draw() returns it
            // has been put back.
            ops.push_back(GetGraphics()->mColorOp);
            RecordingImage::BltF(src, x, y, s, clip, c, mode);
        }
        std::vector<int> ops;
    } target;
    Sexy::Graphics g(&target);
    ImageRenderable r(test_kit::make_named_image("pic", 4, 4));
    r.set_colour_operation(Sexy::d3d9::TOP_ADD);
    r.draw(g);
    EXPECT_EQ(target.ops, (std::vector<int>{Sexy::d3d9::TOP_ADD}));
    EXPECT_EQ(g.mColorOp, Sexy::d3d9::TOP_MODULATE);
    EXPECT_EQ(g.mAlphaOp, Sexy::d3d9::TOP_MODULATE);
    EXPECT_FALSE(g.mColorizeImages);
}

// An animation of one textured 10 by 10 square that moves for `seconds`.
popcap::a3d::AnimationPtr moving_square(const std::string& texture, float seconds) {
    namespace a3d = popcap::a3d;
    // Builds a square spanning x 0 to 10 and y -10 to 0. Model y points up while screen y points
    // down, which is why the vertices at y -10 carry v = 1, the bottom of the texture.
    auto object = std::make_shared<a3d::Object>();
    object->kind = a3d::Object::static_mesh;
    object->material.diffuse_map.texture = test_kit::make_named_image(texture, 16, 16);
    object->material.diffuse = Sexy::Color(255, 255, 255, 255);
    object->mesh.vertices = {{0, -10, 0, 0, 1, 0}, {10, -10, 0, 1, 1, 0}, {10, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 0}};
    // Two triangles sharing the diagonal between vertices 0 and 2.
    object->mesh.indices = {0, 1, 2, 0, 2, 3};
    Ptr<g::LinearVectorInterpolator> keys(new g::LinearVectorInterpolator());
    // The square moves linearly from x 0 to x 4 over the given time, so half way it has moved by
    // 2.
    keys->insert({{0, 0, 0}, 0});
    keys->insert({{4, 0, 0}, seconds});
    keys->set_range(0, seconds);
    object->transformation.set_loop_mode(0);
    object->transformation.set_position_keys(keys);
    object->transformation.compute_range();
    auto animation = std::make_shared<a3d::Animation>();
    animation->objects.push_back(object);
    return animation;
}

// Logs its removal.
class AnimationProbe : public Animation3DRenderable {
public:
    explicit AnimationProbe(Trace& trace) : trace_(trace) {}
    void on_removed() override { trace_.push_back("removed"); }

private:
    Trace& trace_;
};

TEST_F(Layers, AnimationRemovesItselfInTheUpdateThatReachesItsPlayTime) {
    auto renderable = boost::make_shared<AnimationProbe>(trace);
    // 7 is past the play time of 1 set up below, so a time carried over to the new animation could
    // not go unnoticed.
    renderable->animation_render().set_time(7);
    renderable->set_animation(moving_square("spark", 1));
    EXPECT_EQ(renderable->animation_render().time(), 0); // a new animation starts from 0
    renderable->set_remove_when_played();
    renderable->set_position({100, 200});
    layers.add(renderable, 0);

    layers.update(0.5f);
    // Half way: the square has moved by 2; pixel centres lie half a pixel in.
    rec.clear();
    layers.draw(rec.graphics());
    const auto calls = rec.calls_starting_with("BltTrianglesTex ");
    ASSERT_EQ(calls.size(), 1u);
    // Left edge: 100 + 2 - 0.5 = 101.5. The vertex at y -10 is drawn at 200 + 10 - 0.5 = 209.5 and
    // the one at y 0 at 199.5.
    EXPECT_EQ(calls[0].rfind("BltTrianglesTex spark 2 [101.5,209.5:0,1 111.5,209.5:1,1 111.5,199.5:1,0]", 0), 0u)
        << calls[0];
    EXPECT_TRUE(take().empty());

    // 0.5, 0.75 and 1 are exact in binary, so the third step meets the play time without rounding
    // error.
    layers.update(0.25f);
    EXPECT_FALSE(renderable->is_removed());
    layers.update(0.25f); // reaches the play time
    EXPECT_TRUE(renderable->is_removed());
    EXPECT_EQ(take(), (Trace{"removed"}));
    EXPECT_TRUE(drawn().empty());
    layers.update(0.25f);
    // Removal is flagged and notified inside the update that reaches the end; by the following
    // update the layer has let go of the renderable.
    EXPECT_EQ(renderable->owner(), nullptr);
    EXPECT_FLOAT_EQ(renderable->animation_render().time(), 1); // dropped, not updated again
}

TEST_F(Layers, AnimationWithoutRemovalPlaysOnPastItsEnd) {
    auto renderable = boost::make_shared<Animation3DRenderable>();
    renderable->set_animation(moving_square("loop", 1));
    layers.add(renderable, 0);
    for (int i = 0; i < 4; ++i)
        layers.update(0.5f);
    EXPECT_FALSE(renderable->is_removed());
    // Four steps of 0.5 add up to 2, twice the length of the animation: the time is neither
    // wrapped nor stopped at the end.
    EXPECT_FLOAT_EQ(renderable->animation_render().time(), 2);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"loop"}));
}

TEST(BaseProgressRenderable, ProgressIsClamped) {
    BaseProgressRenderable p;
    p.set_progress(1.5f);
    EXPECT_EQ(p.progress(), 1.0f);
    p.set_progress(-0.5f);
    EXPECT_EQ(p.progress(), 0.0f);
}

TEST(ImagePixels, AViewOfAPurgedPictureIsReadWhereItIsCutAndThePictureStaysPurged) {
    const test_kit::CopyingImageCoder coder;
    auto texture = std::make_shared<Sexy::MemoryImage>(8, 8);
    // Black with full alpha, so the tests below can pass only by looking at alpha and not at
    // colour.
    texture->GetBits()[3 * 8 + 5] = 0xFF000000u;
    texture->BitsChanged();
    texture->PurgeBits();
    ASSERT_FALSE(texture->HasBits());
    Sexy::MemoryImage view;
    // The view starts at (4, 2) in the texture, so its pixel (1, 1) is the texture's (5, 3), the
    // marked one. The texture's own (1, 1) is transparent, which would expose a lookup that
    // ignored the offset.
    view.SetParent(texture, 4, 2);
    view.mWidth = 3;
    view.mHeight = 3;
    EXPECT_TRUE(is_image_pixel_opaque(&view, {1, 1}));
    EXPECT_FALSE(is_image_pixel_opaque(&view, {0, 0}));
    EXPECT_FALSE(is_image_pixel_opaque(texture.get(), {1, 1}));
    EXPECT_TRUE(is_image_pixel_opaque(texture.get(), {5, 3}));
    EXPECT_FALSE(texture->HasBits()) << "still purged";
}

TEST(ImagePixels, OpaqueAndSolidTests) {
    Sexy::MemoryImage image(2, 2);
    std::uint32_t* bits = image.GetBits();
    bits[0] = 0x00FFFFFF; // transparent
    bits[1] = 0x80FFFFFF; // half
    bits[2] = 0xFF000000; // solid
    bits[3] = 0x01000000;
    image.BitsChanged();
    EXPECT_FALSE(is_image_pixel_opaque(&image, {0, 0}));
    // Half transparent already counts as opaque here. A position outside the image, or no image at
    // all, counts as not opaque.
    EXPECT_TRUE(is_image_pixel_opaque(&image, {1, 0}));
    EXPECT_TRUE(is_image_pixel_opaque(&image, {0, 1}));
    EXPECT_FALSE(is_image_pixel_opaque(&image, {-1, 0}));
    EXPECT_FALSE(is_image_pixel_opaque(&image, {2, 0}));
    EXPECT_FALSE(is_image_pixel_opaque(nullptr, {0, 0}));
    // This is not the opposite of the opaque test: the half transparent pixel passes both. Outside
    // the image the answer is true.
    EXPECT_TRUE(is_image_pixel_not_solid(&image, {1, 0}));
    EXPECT_FALSE(is_image_pixel_not_solid(&image, {0, 1}));
    EXPECT_TRUE(is_image_pixel_not_solid(&image, {0, -1}));
}

TEST(Geometry, AngleFromUp) {
    const float pi = std::numbers::pi_v<float>;
    EXPECT_FLOAT_EQ(angle_from_up({10, 10}, {10, 0}), 0.0f);
    // Screen y grows downwards, so (20, 10) lies to the right. Angles to the right are negative
    // and to the left positive, and straight down gives -pi, not +pi.
    EXPECT_FLOAT_EQ(angle_from_up({10, 10}, {20, 10}), -pi / 2);
    EXPECT_FLOAT_EQ(angle_from_up({10, 10}, {0, 10}), pi / 2);
    EXPECT_FLOAT_EQ(angle_from_up({10, 10}, {10, 20}), -pi);
    FloatPoint v{1, 0};
    // Here a positive angle turns clockwise on the screen, from right to down, the reverse of the
    // sign used by angle_from_up. The results are compared with a tolerance because the float
    // value of pi / 2 is not exact.
    rotate_vector(v, pi / 2);
    EXPECT_NEAR(v.x, 0, 1e-6);
    EXPECT_NEAR(v.y, 1, 1e-6);
}

} // namespace
} // namespace orvex::popcap_game
