/*
 * Feeds the controllers hand-picked time steps and checks what they report, so no test waits on a
 * real clock. The timed controllers share one pattern: elapsed time adds up over the update calls,
 * and the controller is finished once its duration is reached. CubicInterpolator is checked apart
 * from them, with hand-worked tangents and its stream form. The ControllerManager tests at the end
 * cover when an added controller joins the updates and when a finished one leaves. Callbacks write
 * to locals of the test by reference, so those locals must still exist whenever update runs.
 */
#include "orvex/popcap_game/Controllers.h"

#include "stream_test_support.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace orvex::popcap_game {
namespace {

TEST(ArcController, StraightLineWithoutTangents) {
    ArcController arc({0, 0}, {100, 50}, 2);
    std::vector<FloatPoint> seen;
    arc.set_on_position([&](const FloatPoint& p) { seen.push_back(p); });
    arc.update(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0].x, 50);
    EXPECT_FLOAT_EQ(seen[0].y, 25);
    arc.update(1); // reaches 2 seconds: finished, the end point is not reported
    EXPECT_TRUE(arc.is_finished());
    EXPECT_EQ(seen.size(), 1u);
}

// Halfway along a cubic Hermite segment, the tangents add (start - end) / 8 to the midpoint. The
// end tangent defaults to the distance, 100, so x is 50 + (300 - 100) / 8 = 75. The duration of 2
// does not scale the tangent, and y keeps its own flat curve.
TEST(ArcController, StartTangentBendsTheCurve) {
    ArcController arc({0, 0}, {100, 0}, 2);
    arc.set_x_start_tangent(300);
    std::optional<FloatPoint> seen;
    arc.set_on_position([&](const FloatPoint& p) { seen = p; });
    arc.update(1);
    ASSERT_TRUE(seen);
    EXPECT_FLOAT_EQ(seen->x, 75);
    EXPECT_FLOAT_EQ(seen->y, 0);
}

// The fraction elapsed / duration would divide by zero here; the controller has to finish without
// reporting a position.
TEST(ArcController, ZeroDurationFinishesAtOnce) {
    ArcController arc({0, 0}, {10, 10}, 0);
    int calls = 0;
    arc.set_on_position([&](const FloatPoint&) { ++calls; });
    arc.update(0.1f);
    EXPECT_TRUE(arc.is_finished());
    EXPECT_EQ(calls, 0);
}

// No elapsed time ever compares as having reached NaN or infinity, so a plain comparison would
// keep such a controller alive for ever. Like a negative duration, they count as already over.
TEST(Controllers, TimesThatNeverRunOutEndAtTheFirstUpdate) {
    for (const float time : {std::nanf(""), std::numeric_limits<float>::infinity(), -1.0f}) {
        SCOPED_TRACE(time);
        ArcController arc({0, 0}, {10, 10}, time);
        int positions = 0;
        arc.set_on_position([&](const FloatPoint&) { ++positions; });
        arc.update(0.1f);
        EXPECT_TRUE(arc.is_finished());
        EXPECT_EQ(positions, 0) << "no step off the curve";

        int calls = 0;
        WaiterController waiter(time, [&] { ++calls; });
        waiter.update(0.1f);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(waiter.is_finished());

        auto image = boost::make_shared<ImageRenderable>();
        AlphaImageRenderableController fade(image, 1, 0, time);
        int finished = 0;
        fade.set_on_finish([&] { ++finished; });
        fade.update(0.1f);
        // Ending at once still means reaching the full end state: the final alpha is applied and
        // the finish callback runs.
        EXPECT_EQ(image->colour().mAlpha, 0) << "at its end alpha";
        EXPECT_EQ(finished, 1);
    }
}

// Outside the keys the end values are held, not extrapolated. At time 2, halfway between the keys,
// both default tangents equal the difference of 20 and cancel out, which leaves the mean.
TEST(CubicInterpolator, OutsideTheKeysGivesTheEndValues) {
    g::CubicInterpolator<float> c;
    c.add_key(10, 1);
    c.add_key(30, 3);
    EXPECT_EQ(c.value(0), 10);
    EXPECT_EQ(c.value(5), 30);
    EXPECT_FLOAT_EQ(c.value(2), 20);
    // A tangent set after an evaluation is used at the next one.
    c.set_start_tangent(60);
    // The end tangent is still the default 20: 20 + (60 - 20) / 8 = 25.
    EXPECT_FLOAT_EQ(c.value(2), 25);
    c.set_end_tangent(60);
    EXPECT_FLOAT_EQ(c.value(2), 20);
    c.add_key(0, 5); // 30 becomes a middle key: out tangent (20 - 30) / 2
    // The end tangent of 60 now belongs to the new last key, so halfway from 30 to 0 the value is
    // 15 + (-5 - 60) / 8 = 6.875.
    EXPECT_FLOAT_EQ(c.value(4), 6.875f);
}

TEST(CubicInterpolator, KeysAreSortedAndMiddleTangentsFollowBiasTensionContinuity) {
    g::CubicInterpolator<float> c;
    c.add_key(10, 2);
    c.add_key(0, 0);
    c.add_key(40, 4);
    // The tangents in keys() are read only after prepare; value() needs no such call first, as the
    // other tests show.
    c.prepare();
    ASSERT_EQ(c.keys().size(), 3u);
    EXPECT_EQ(c.keys()[0].time, 0);
    // d0 = 10, d1 = 30: plain Catmull-Rom gives (10 + 30) / 2 both ways.
    EXPECT_FLOAT_EQ(c.keys()[1].out_tangent, 20);
    EXPECT_FLOAT_EQ(c.keys()[1].in_tangent, 20);
    EXPECT_FLOAT_EQ(c.value(2), 10);

    c.set_parameters(0.5f, 0.25f, -0.5f);
    c.prepare();
    const float B = 0.5f, T = 0.25f, C = -0.5f;
    // 0.75 * (1.5 * 1.5 / 2 * 10 + 0.5 * 0.5 / 2 * 30) = 0.75 * (11.25 + 3.75) = 11.25.
    EXPECT_FLOAT_EQ(c.keys()[1].out_tangent, (1 - T) * ((1 + B) * (1 - C) / 2 * 10 + (1 - B) * (1 + C) / 2 * 30));
    EXPECT_FLOAT_EQ(c.keys()[1].in_tangent, (1 - T) * ((1 + B) * (1 + C) / 2 * 10 + (1 - B) * (1 - C) / 2 * 30));
}

TEST(CubicInterpolator, OneKeyIsFlat) {
    g::CubicInterpolator<float> c;
    c.add_key(7, 1);
    EXPECT_EQ(c.value(0), 7);
    EXPECT_EQ(c.value(1), 7);
    EXPECT_EQ(c.value(9), 7);
}

TEST(CubicInterpolator, StreamForm) {
    g::CubicInterpolator<float> c;
    c.add_key(1, 0);
    c.set_end_tangent(2);
    const std::string bytes = test::write_stream([&](io::OStream& os) { c.write(os); });
    // The bit pattern of a float as a 32-bit word, since the expected bytes are built from
    // integers.
    auto f = [](float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        return u;
    };
    const std::string expected = test::Bytes()
                                     .header()
                                     .u32(1)
                                     .u32(0).u32(0).u32(0)
                                     .u32(1).u32(f(1)).u32(0).u32(0).u32(0)
                                     .u8(0).u8(0).u8(1)
                                     .u32(0).u32(f(2))
                                     .s;
    EXPECT_EQ(bytes, expected);

    // Read back, with the count marker before the key count.
    std::string marked = expected;
    // Offset 37 is where the key count starts: 21 header bytes, one word, then three more. The
    // reader has to accept the count with or without the marker in front.
    marked.insert(21 + 4 + 12, test::Bytes().u32(io::count_marker).s);
    test::OpenedInput in(marked);
    g::CubicInterpolator<float> back;
    back.read(in.is);
    EXPECT_TRUE(in.is.good());
    ASSERT_EQ(back.keys().size(), 1u);
    EXPECT_EQ(back.keys()[0].value, 1);
}

TEST(WaiterController, CallsOnceAtTheUpdateThatPassesTheDelay) {
    int calls = 0;
    WaiterController w(0.5f, [&] { ++calls; });
    w.update(0.2f);
    w.update(0.2f);
    EXPECT_EQ(calls, 0);
    w.update(0.2f);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(w.is_finished());
}

TEST(AlphaImageRenderableController, FadesThenSnapsToTheEndAndCallsBack) {
    auto image = boost::make_shared<ImageRenderable>();
    AlphaImageRenderableController fade(image, 1, 0, 1);
    int finished = 0;
    fade.set_on_finish([&] { ++finished; });
    fade.update(0.25f);
    // The alpha is stored in 8 bits, so it may be off by half a step of 1/255.
    EXPECT_NEAR(image->alpha(), 0.75f, 0.5f / 255);
    fade.update(0.75f);
    EXPECT_EQ(image->colour().mAlpha, 0);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(fade.is_finished());
}

// A fade whose image is removed or no longer exists must still call its finish callback, or
// whoever waits for it would wait for ever.
TEST(AlphaImageRenderableController, GoneOrRemovedTargetEndsAtOnce) {
    int finished = 0;
    {
        auto image = boost::make_shared<ImageRenderable>();
        AlphaImageRenderableController fade(image, 0, 1, 1);
        fade.set_on_finish([&] { ++finished; });
        image->remove();
        fade.update(0.1f);
        EXPECT_TRUE(fade.is_finished());
        EXPECT_EQ(image->colour().mAlpha, 255); // untouched
    }
    AlphaImageRenderableController orphan(boost::weak_ptr<ImageRenderable>(), 0, 1, 1);
    orphan.set_on_finish([&] { ++finished; });
    orphan.update(0.1f);
    EXPECT_TRUE(orphan.is_finished());
    EXPECT_EQ(finished, 2);
}

TEST(CoordinatesImageRenderableController, MovesCornersLinearly) {
    auto image = boost::make_shared<ImageRenderable>();
    const Quad from{FloatPoint{0, 0}, FloatPoint{10, 0}, FloatPoint{10, 10}, FloatPoint{0, 10}};
    const Quad to{FloatPoint{100, 0}, FloatPoint{110, 0}, FloatPoint{110, 20}, FloatPoint{100, 20}};
    CoordinatesImageRenderableController move(image, from, to, 2);
    move.update(1);
    Quad q;
    ASSERT_TRUE(image->quad(q));
    EXPECT_FLOAT_EQ(q[0].x, 50);
    EXPECT_FLOAT_EQ(q[2].y, 15);
    // Unlike ArcController, which does not report its end point, this one puts the image exactly
    // on the target corners as it finishes.
    move.update(1);
    ASSERT_TRUE(image->quad(q));
    EXPECT_EQ(q, to);
    EXPECT_TRUE(move.is_finished());
}

// Counts its updates; can finish itself or add another controller.
class Counting : public BaseController {
public:
    explicit Counting(std::function<void()> hook = {}) : hook_(std::move(hook)) {}
    // The count goes up before the hook runs, so a hook sees the number of the update it is in.
    void on_update(float) override {
        ++updates;
        if (hook_)
            hook_();
    }
    int updates = 0;

private:
    std::function<void()> hook_;
};

TEST(ControllerManager, AddedDuringUpdateWaitsAndFinishedAreErasedNextUpdate) {
    ControllerManager m;
    auto late = boost::make_shared<Counting>();
    boost::shared_ptr<Counting> first;
    // Captured by reference because first is still null when the lambda is made; a copy would stay
    // null.
    first = boost::make_shared<Counting>([&] {
        if (first->updates == 1)
            m.add(late);
        if (first->updates == 2)
            first->finish();
    });
    m.add(first);
    EXPECT_EQ(m.active_count(), 0u);
    m.update(0.1f);
    EXPECT_EQ(late->updates, 0); // added during the update
    EXPECT_EQ(m.added_count(), 1u);
    m.update(0.1f);
    EXPECT_EQ(late->updates, 1);
    EXPECT_EQ(m.active_count(), 2u); // finished in its update, still listed
    m.update(0.1f);
    EXPECT_EQ(first->updates, 2);
    EXPECT_EQ(m.active_count(), 1u);
}

// The update moves a into the active list while b is still waiting, so clear has to finish
// controllers in both.
TEST(ControllerManager, ClearFinishesEveryoneUnupdated) {
    ControllerManager m;
    auto a = boost::make_shared<Counting>(), b = boost::make_shared<Counting>();
    m.add(a);
    m.update(0);
    m.add(b);
    m.clear();
    EXPECT_TRUE(a->is_finished());
    EXPECT_TRUE(b->is_finished());
    EXPECT_EQ(b->updates, 0);
    EXPECT_EQ(m.active_count() + m.added_count(), 0u);
}

TEST(ControllerManager, CallbackThatClearsTheManagerIsSafe) {
    ControllerManager m;
    auto a = boost::make_shared<Counting>([&] { m.clear(); });
    auto b = boost::make_shared<Counting>();
    m.add(a);
    m.add(b);
    // The manager now holds the only reference to a, whose own hook empties the manager in the
    // middle of a's update.
    a.reset();
    EXPECT_NO_THROW(m.update(0.1f));
    EXPECT_TRUE(b->is_finished());
}

} // namespace
} // namespace orvex::popcap_game
