/*
 * Checks how controllers turn a global time into a local one, write it to their target, and are
 * read, written and copied. Most tests drive a small controller or setter directly or through
 * set_time of the object that holds it, then look at what reached the target. The record tests
 * build bytes by hand, put a stream header before them and read them into a new controller. The
 * matrix tests compare evaluated transformations with products composed step by step. Keys are
 * written as value first, then time.
 */
#include "orvex/g/Controllers.h"

#include <m/factory.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace orvex::g {
namespace {

// Gives the bytes of v as they lie in memory, so the argument's type fixes the width: le(2u) is
// four bytes and le<std::uint16_t>(2) two. A literal of the wrong type shifts the rest of a
// record.
template <class T>
std::string le(T v) {
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// The stream's name followed by the four-byte word 2, which open() has to consume before a record
// can be read.
std::string header() { return "orvex::io::Stream" + le(2u); }

// Puts the header before the record, opens the stream and hands it to read. The result tells
// whether the stream is still good afterwards; bytes left over are not noticed.
template <class Read>
bool read_record(const std::string& record, Read read) {
    std::stringbuf buffer(header() + record);
    io::IStream is(&buffer);
    is.open();
    read(is);
    return !is.fail();
}

// A controlled value and the controller that writes the local time into it.
class Probe : public ControlledObj {
public:
    // One entry for each update that reached this object, in order, so the size also tells how
    // many controllers ran.
    std::vector<float> times;
};

class TimeController : public Controller {
public:
    void update(float time) override {
        // With no target, or one of another class, the cast gives null and the local time is not
        // even computed.
        if (auto* probe = dynamic_cast<Probe*>(target()))
            probe->times.push_back(local_time(time));
    }
};

struct Settable : ControlledObj {
    void set(float v) { value = v; }
    // Starts at -1, a value no test sets, so that an untouched target can be told from a written
    // one.
    float value = -1;
};
using SetController = MethodLinearController<Settable, float, &Settable::set>;

TEST(Controllers, LocalTimeInEveryLoopMode) {
    struct Case {
        int mode;
        float time;
        float local;
    };
    const Case cases[] = {
        {1, 3.5f, 1.5f}, {1, 3.0f, 1.0f}, {1, 0.5f, 2.5f},           // repeat
        {2, 3.5f, 2.5f}, {2, 5.5f, 1.5f}, {2, 0.5f, 1.5f}, {7, 3.5f, 2.5f}, // back and forth
        {0, 0.0f, 1.0f}, {0, 9.0f, 3.0f}, {0, 2.0f, 2.0f},           // clamp
    };
    for (const Case& c : cases) {
        TimeController controller;
        controller.set_loop_mode(c.mode);
        controller.set_begin(1);
        controller.set_end(3);
        EXPECT_FLOAT_EQ(controller.local_time(c.time), c.local) << "mode " << c.mode << " at " << c.time;
        // current() returns the local time that the call before it worked out.
        EXPECT_FLOAT_EQ(controller.current(), c.local);
    }
}

TEST(Controllers, DefaultsNeverWrapAndOffsetsAndSpeedApply) {
    TimeController controller;
    EXPECT_EQ(controller.loop_mode(), 1);
    EXPECT_EQ(controller.end(), std::numeric_limits<float>::infinity());
    // The mode is repeat, but an infinite end leaves nothing to wrap at.
    EXPECT_EQ(controller.local_time(12345.5f), 12345.5f);
    EXPECT_EQ(controller.local_time(-2.0f), 0.0f); // lifted to the begin
    controller.set_speed(2);
    controller.set_offset(1);
    controller.set_start(3);
    // The start is taken off first, then the speed applies, then the offset: (5 - 3) * 2 + 1 = 5.
    // Adding the offset before the speed would give 6.
    EXPECT_EQ(controller.local_time(5), 5.0f);
    // A fixed time replaces the whole calculation, so start, speed and offset no longer matter.
    controller.set_fixed(true, 0.25f);
    EXPECT_EQ(controller.local_time(5), 0.25f);
    // A range of no length pins the local time to the begin.
    TimeController empty;
    empty.set_begin(2);
    empty.set_end(2);
    // The default repeat mode has no length to divide by here, so the range must be handled before
    // any wrapping.
    EXPECT_EQ(empty.local_time(7), 2.0f);
}

TEST(Controllers, ADisabledControllerKeepsItsTimeAndWritesNothing) {
    Probe probe;
    auto controller = boost::make_shared<TimeController>();
    probe.add_controller(controller);
    probe.set_time(1.5f);
    controller->set_enabled(false);
    // 1.5 is the local time left by set_time above; the 9 is ignored while the controller is
    // disabled.
    EXPECT_EQ(controller->local_time(9), 1.5f);
    SetController setter;
    setter.set_value(4);
    setter.set_enabled(false);
    Settable target;
    setter.set_target(&target);
    setter.update(1);
    EXPECT_EQ(target.value, -1);
}

TEST(Controllers, ListsSkipEmptyEntriesAndDropRemovedControllersUnrun) {
    Probe probe;
    auto kept = boost::make_shared<TimeController>();
    auto removed = boost::make_shared<TimeController>();
    // The result is the slot the controller went into. An empty pointer takes a slot too, so the
    // third entry gets index 2.
    EXPECT_EQ(probe.add_controller(kept), 0u);
    probe.add_controller(ControllerPtr());
    EXPECT_EQ(probe.add_controller(removed), 2u);
    EXPECT_EQ(removed->target(), &probe);
    removed->set_to_remove(true);
    // The flagged controller is dropped before its update, so times holds a single 2, from the
    // kept one. The list shrinks from three to two and the empty entry stays in slot 1.
    probe.set_time(2);
    EXPECT_EQ(probe.times, (std::vector<float>{2}));
    ASSERT_EQ(probe.controller_count(), 2u);
    EXPECT_FALSE(probe.controllers()[1]);
    probe.remove_controller(kept.get());
    // The entry left over is the empty one.
    EXPECT_EQ(probe.controller_count(), 1u);
}

TEST(Controllers, MethodControllersSetTheirTargetOnly) {
    Settable settable;
    Probe other;
    auto controller = boost::make_shared<SetController>();
    controller->set_value(3);
    settable.add_controller(controller);
    settable.set_time(0);
    EXPECT_EQ(settable.value, 3); // no keys: the value
    // Without a range of its own, a new track would give the controller the widest one, so
    // set_range comes before compute_range.
    Ptr<LinearInterpolator<LinearKey<float>>> keys(new LinearInterpolator<LinearKey<float>>());
    keys->insert({10, 0});
    keys->insert({20, 1});
    keys->set_range(0, 1);
    controller->set_keys(keys);
    // Takes the range over from the track; set_keys is followed by this call wherever the begin
    // and end are checked.
    controller->compute_range();
    EXPECT_EQ(controller->begin(), 0.0f);
    EXPECT_EQ(controller->end(), 1.0f);
    settable.set_time(0.5f);
    // Halfway between 10 and 20; the plain value 3 is no longer used once the track has keys.
    EXPECT_EQ(settable.value, 15);
    controller->set_target(&other); // another class is left alone
    controller->update(0.25f);
    // At 0.25 the track gives 12.5, so a write to the old target would show here.
    EXPECT_EQ(settable.value, 15);
    // A track without keys falls back to the value; its range is the widest.
    controller->set_keys(Ptr<LinearInterpolator<LinearKey<float>>>(new LinearInterpolator<LinearKey<float>>()));
    controller->compute_range();
    // The begin lies above the end: FLT_MIN is the smallest positive normal float, not the most
    // negative one.
    EXPECT_EQ(controller->begin(), FLT_MAX);
    EXPECT_EQ(controller->end(), FLT_MIN);
    controller->set_target(&settable);
    controller->update(0);
    EXPECT_EQ(settable.value, 3);
}

// The tail holds, in order, the loop mode 2, begin 1, end 3, offset 0.5 and speed 2, as the
// written record at the end of the test confirms.
TEST(Controllers, BaseRecordsOfEveryVersion) {
    const std::string tail = le(std::int32_t{2}) + le(1.0f) + le(3.0f) + le(0.5f) + le(2.0f);
    struct Case {
        const char* name;
        std::string record;
        bool enabled, to_remove;
        int loop;
        float begin;
    };
    // The flag bytes are added as single characters, because a string literal "\0" would append
    // nothing. In the current form the enabled byte comes first and the removal byte second. The
    // two shorter forms carry no tail, so the loop mode and begin keep their defaults 1 and 0. In
    // the last form the leading word 5 is the enabled flag, and any nonzero value would count as
    // set.
    const Case cases[] = {
        {"current", le<std::uint16_t>(0xFF02) + '\0' + '\1' + le(0u) + tail, false, true, 2, 1},
        {"0xFF01 has no removal flag", le<std::uint16_t>(0xFF01) + '\1' + le(0u) + tail, true, false, 2, 1},
        {"0xFF00: enabled word and target only", le<std::uint16_t>(0xFF00) + le(0u) + le(0u), false, false, 1, 0},
        {"no version: the oldest form", le(5u) + le(0u), true, false, 1, 0},
    };
    for (const Case& c : cases) {
        TimeController controller;
        ASSERT_TRUE(read_record(c.record, [&](io::IStream& is) { controller.read(is); })) << c.name;
        EXPECT_EQ(controller.enabled(), c.enabled) << c.name;
        EXPECT_EQ(controller.to_remove(), c.to_remove) << c.name;
        EXPECT_EQ(controller.loop_mode(), c.loop) << c.name;
        EXPECT_EQ(controller.begin(), c.begin) << c.name;
        EXPECT_EQ(controller.target(), nullptr);
    }
    // Written in the current form.
    TimeController controller;
    controller.set_loop_mode(2);
    controller.set_begin(1);
    controller.set_end(3);
    controller.set_offset(0.5f);
    controller.set_speed(2);
    std::stringbuf buffer;
    io::OStream os(&buffer);
    controller.write(os);
    // The write puts out the bare record without a stream header, and the flag bytes show a new
    // controller as enabled and not to be removed.
    EXPECT_EQ(buffer.str(), le<std::uint16_t>(0xFF02) + '\1' + '\0' + le(0u) + tail);
}

math::Matrix4 translation(float x, float y, float z) {
    math::Matrix4 m = math::Matrix4::identity();
    math::translate(m, {x, y, z});
    return m;
}

// Compares element by element with a small tolerance, since the inverse and the rotation bring in
// rounding.
void expect_matrix(const math::Matrix4& a, const math::Matrix4& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << r << "," << c;
}

TEST(Controllers, TransformationsComposeAfterTheInverseOfThePose) {
    TransformationController t;
    t.set_initial(translation(10, 0, 0));
    t.set_scale({2, 3, 4});
    t.set_rotation({0, 0, 0.70710677f, 0.70710677f}); // a quarter turn about z
    t.set_position({1, 2, 3});
    math::Matrix4 m;
    // No tracks are set, so the fixed scale, rotation and position are used at any time.
    t.evaluate(m, 0);
    // initial_inverse x S x R(conjugate q) x T.
    math::Matrix4 expected = translation(-10, 0, 0);
    // Each call adds its step after those already in the matrix, so the order of these lines is
    // the order in which a point is transformed.
    math::scale(expected, math::Vector3{2, 3, 4});
    math::rotate(expected, math::rotation_matrix(math::conjugate(t.rotation())));
    math::translate(expected, {1, 2, 3});
    expect_matrix(m, expected);
    // The point (1, 0, 0) of the pose's frame: back by 10, scaled, turned.
    const math::Vector3 p = math::transform_point({11, 0, 0}, m);
    // Taking the pose back gives (1, 0, 0), the scale (2, 0, 0), the turn (0, -2, 0) and the move
    // (1, 0, 3). The turn goes to negative y because the conjugate is used.
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f - 2.0f, 1e-5f);
    // The discrete form ends with the pose itself.
    DiscreteTransformationController d;
    d.set_initial(translation(10, 0, 0));
    d.evaluate(m, 0);
    // Nothing is moved between the inverse of the pose and the pose, so the two cancel out.
    expect_matrix(m, math::Matrix4::identity());
}

TEST(Controllers, TransformationTracksAreLookedUpAtTheLocalTimeAndRotationsNormalised) {
    TransformationController t;
    Ptr<LinearQuaternionInterpolator> spin(new LinearQuaternionInterpolator());
    spin->insert({{0, 0, 0, 2}, 0}); // not normalised
    spin->set_range(0, 4);
    Ptr<LinearVectorInterpolator> move(new LinearVectorInterpolator());
    move->insert({{0, 0, 0}, 1});
    move->insert({{10, 0, 0}, 3});
    move->set_range(1, 3);
    t.set_rotation_keys(spin);
    t.set_position_keys(move);
    // The range spans both tracks: 0 to 4 from the rotation and 1 to 3 from the position give 0 to
    // 4.
    t.compute_range();
    EXPECT_EQ(t.begin(), 0.0f);
    EXPECT_EQ(t.end(), 4.0f);
    t.set_loop_mode(0);
    // In clamp mode the local time is 2, halfway between the position keys at 1 and 3, hence x =
    // 5.
    t.update(2);
    expect_matrix(t.matrix(), translation(5, 0, 0)); // the unit rotation
    // Without tracks the range is 100000 .. 0.
    TransformationController bare;
    bare.compute_range();
    EXPECT_EQ(bare.begin(), 100000.0f);
    EXPECT_EQ(bare.end(), 0.0f);
}

TEST(Controllers, TransformationRecordVersions) {
    // A current base record: enabled, not to be removed, no target, loop mode 0, begin 0, end 1,
    // offset 0, speed 1.
    const std::string base = le<std::uint16_t>(0xFF02) + '\1' + '\0' + le(0u) + le(std::int32_t{0}) + le(0.0f) +
                             le(1.0f) + le(0.0f) + le(1.0f);
    const std::string null_pointer = le(0xFFFFFF01u) + le(0u) + le(0u) + le(0xFFFFFF01u) + le(0u) + le(0u);
    // The fixed values follow the tracks: position, rotation with w last, scale, then the sixteen
    // floats of the pose.
    std::string defaults = le(4.0f) + le(5.0f) + le(6.0f) + le(0.0f) + le(0.0f) + le(0.0f) + le(1.0f) + le(1.0f) +
                           le(1.0f) + le(1.0f);
    // Elements 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix, so this adds the identity.
    for (int i = 0; i < 16; ++i)
        defaults += le(i % 5 == 0 ? 1.0f : 0.0f);
    // 0xFFFFFF01 carries three discrete tracks more, read and dropped.
    std::string v1 = base + le(0xFFFFFF01u);
    // Three tracks that are kept and three that are dropped, each null.
    for (int i = 0; i < 6; ++i)
        v1 += null_pointer;
    TransformationController t;
    ASSERT_TRUE(read_record(v1 + defaults, [&](io::IStream& is) { t.read(is); }));
    // The position arrives intact only if all six pointers were consumed; otherwise it would be
    // read from their bytes.
    EXPECT_EQ(t.position(), (math::Vector3{4, 5, 6}));
    // The discrete form does not look at its version word.
    DiscreteTransformationController d;
    std::string discrete = base + le(0x12345678u);
    for (int i = 0; i < 3; ++i)
        discrete += null_pointer;
    ASSERT_TRUE(read_record(discrete + defaults, [&](io::IStream& is) { d.read(is); }));
    EXPECT_EQ(d.position(), (math::Vector3{4, 5, 6}));
    // The base record stored a begin of 0, so the range is worked out again after reading, here
    // from no tracks at all.
    EXPECT_EQ(d.begin(), 100000.0f);
}

} // namespace
} // namespace orvex::g

// Stands at global scope with the full class name, which is why the namespaces are closed before
// it and opened again after it.
ORVEX_REGISTER_CLASS_AS(orvex::g::TimeController, 3, "class orvex::g::TimeController");

namespace orvex::g {
namespace {

TEST(Controllers, CopiesCloneTheirControllersForTheCopy) {
    Probe original;
    auto controller = boost::make_shared<TimeController>();
    // Differs from the default mode 1, so a clone that lost its state would be noticed.
    controller->set_loop_mode(0);
    original.add_controller(controller);
    original.add_controller(ControllerPtr());
    Probe copy(original);
    ASSERT_EQ(copy.controller_count(), 2u);
    ASSERT_TRUE(copy.controllers()[0]);
    EXPECT_NE(copy.controllers()[0].get(), controller.get());
    // The clone must point at the copy; with the old target it would go on writing into the
    // original.
    EXPECT_EQ(copy.controllers()[0]->target(), &copy);
    EXPECT_EQ(copy.controllers()[0]->loop_mode(), 0);
    // Empty entries are copied as empty, which keeps the slot numbers the same in both objects.
    EXPECT_FALSE(copy.controllers()[1]);
}

} // namespace
} // namespace orvex::g
