/*
 * Checks the key tracks that controllers read their values from: lookup by time, insertion, and
 * their binary records. A track holds keys sorted by time, each written as value first, then time,
 * beside a stored range that is separate from the keys. Linear tracks blend between neighbouring
 * keys and discrete ones hold the last key reached. The record tests build bytes by hand, read
 * them behind a stream header and check both the keys and whether the stream failed.
 */
#include "orvex/g/Interpolators.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <sstream>
#include <string>

namespace orvex::g {
namespace {

// Record bytes behind a stream header, read by the function.
template <class Read>
bool read_record(const std::string& record, Read read) {
    // open() consumes this name and the word after it, so the record itself starts at the first
    // byte that read sees.
    std::string bytes = "orvex::io::Stream";
    const std::uint32_t flags = 2;
    bytes.append(reinterpret_cast<const char*>(&flags), 4);
    bytes += record;
    std::stringbuf buffer(bytes);
    io::IStream is(&buffer);
    is.open();
    read(is);
    return !is.fail();
}

// Copies the bytes of v as they lie in memory; the type decides the width, so counts are written
// as unsigned and times as float literals.
template <class T>
std::string le(T v) {
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// The begin is the largest float and the end the smallest positive normal one, so a new track has
// its begin above its end.
TEST(Interpolators, NewOnesHoldTheWidestRange) {
    LinearInterpolator<LinearKey<float>> linear;
    DiscreteInterpolator<DiscreteKey<std::string>> discrete;
    EXPECT_EQ(linear.begin_time(), 3.4028235e38f);
    EXPECT_EQ(linear.end_time(), 1.1754944e-38f);
    EXPECT_EQ(discrete.begin_time(), FLT_MAX);
    EXPECT_EQ(discrete.end_time(), FLT_MIN);
}

TEST(Interpolators, LinearLookups) {
    LinearInterpolator<LinearKey<float>> track;
    track.insert({10, 0});
    track.insert({20, 2});
    // Each pair is a time and the value expected there. Time 1 is halfway from 0 to 2 and gives
    // 15; times outside the keys take the nearest key's value.
    const std::pair<float, float> cases[] = {{-1, 10}, {0, 10}, {1, 15}, {2, 20}, {5, 20}};
    for (const auto& [time, value] : cases)
        EXPECT_EQ(track.value_at(time), value) << time;
    // With one key there is no interval to blend over, so its value holds at every time.
    LinearInterpolator<LinearKey<float>> single;
    single.insert({7, 3});
    EXPECT_EQ(single.value_at(-9), 7);
    EXPECT_EQ(single.value_at(9), 7);
}

// The two keys are at right angles as four-component vectors, so halfway along the arc both parts
// are sin 45 degrees, about 0.7071. A linear blend would give 0.5 for each.
TEST(Interpolators, QuaternionKeysBlendSphericallyWithoutNormalising) {
    LinearInterpolator<LinearKey<math::Quaternion>> track;
    track.insert({{0, 0, 0, 1}, 0});
    track.insert({{0, 0, 1, 0}, 1}); // a half turn about z
    const math::Quaternion half = track.value_at(0.5f);
    EXPECT_NEAR(half.z, 0.70710677f, 1e-6f);
    EXPECT_NEAR(half.w, 0.70710677f, 1e-6f);
    // Nearly equal keys blend linearly.
    LinearInterpolator<LinearKey<math::Quaternion>> close;
    close.insert({{0, 0, 0, 1}, 0});
    close.insert({{0.1f, 0, 0, 0.99f}, 1});
    const math::Quaternion q = close.value_at(0.5f);
    EXPECT_FLOAT_EQ(q.x, 0.05f);
    // The plain average of 1 and 0.99. The length of the result is about 0.996, so a caller that
    // needs a unit rotation must normalise it.
    EXPECT_FLOAT_EQ(q.w, 0.995f);
}

TEST(Interpolators, DiscreteLookupsAndKeyAt) {
    DiscreteInterpolator<DiscreteKey<std::string>> names;
    names.insert({"first", 0});
    names.insert({"second", 1});
    // A key takes over exactly at its own time: 0.999 still gives the first and 1 the second.
    // Before the first key the first one is used.
    const std::pair<float, const char*> cases[] = {{-0.5f, "first"}, {0.999f, "first"}, {1, "second"}, {3, "second"}};
    for (const auto& [time, name] : cases)
        EXPECT_EQ(names.value_at(time), name) << time;
    EXPECT_EQ(names.key_at(0).value, "first");
    EXPECT_EQ(names.key_at(1).time, 1.0f);
    EXPECT_EQ(names.key_at(7).value, "second"); // stepping stops at the last key
}

// Keys 0, 10 and 20 lie at times 0, 1 and 2. A time on a key makes that key the first of the pair,
// so 1 gives 10 and 20. Before the first key, and from the last one on, there is a single key and
// the second pointer is null.
TEST(Interpolators, BracketOfIntegerKeys) {
    LinearInterpolator<LinearKey<int>> frames;
    for (int i = 0; i < 3; ++i)
        frames.insert({i * 10, static_cast<float>(i)});
    struct Case {
        float time;
        int first;
        int second; // -1: none
    };
    const Case cases[] = {{-1, 0, -1}, {0.5f, 0, 10}, {1, 10, 20}, {2, 20, -1}, {7, 20, -1}};
    for (const Case& c : cases) {
        const auto [a, b] = frames.bracket(c.time);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->value, c.first) << c.time;
        EXPECT_EQ(b ? b->value : -1, c.second) << c.time;
    }
}

TEST(Interpolators, EqualTimesKeepTheFirstAndKeysAreSortedWhenRead) {
    LinearInterpolator<LinearKey<float>> track;
    EXPECT_TRUE(track.insert({1, 5}));
    // A repeated time is refused, and the value already held is not replaced.
    EXPECT_FALSE(track.insert({2, 5}));
    EXPECT_EQ(track.value_at(5), 1);
    // Out of order with a repeated time; the range stays as stored.
    const std::string record = le(0xFFFFFF01u) + le(9.0f) + le(-3.0f) + le(3u) + le(30.0f) + le(3.0f) + le(10.0f) +
                               le(1.0f) + le(99.0f) + le(3.0f);
    LinearInterpolator<LinearKey<float>> read;
    ASSERT_TRUE(read_record(record, [&](io::IStream& is) { read.read(is); }));
    // The keys come as 30 at time 3, 10 at time 1 and 99 at time 3; the last repeats a time and is
    // dropped.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.keys()[0].time, 1.0f);
    EXPECT_EQ(read.keys()[1].value, 30.0f);
    // The range is taken as stored, even though it runs backwards and the keys lie at 1 and 3.
    EXPECT_EQ(read.begin_time(), 9.0f);
    EXPECT_EQ(read.end_time(), -3.0f);
}

TEST(Interpolators, LinearRecordsWithoutAVersionWordStartAtTheRange) {
    // 0x00000000 is the begin time of a record written without a version.
    const std::string record = le(0.0f) + le(2.0f) + le(1u) + le(4.0f) + le(0.5f);
    LinearInterpolator<LinearKey<float>> track;
    // The first word is no version, so it must be kept as the begin time; dropping it would shift
    // every later field.
    ASSERT_TRUE(read_record(record, [&](io::IStream& is) { track.read(is); }));
    EXPECT_EQ(track.begin_time(), 0.0f);
    EXPECT_EQ(track.end_time(), 2.0f);
    ASSERT_EQ(track.size(), 1u);
    EXPECT_EQ(track.value_at(0), 4.0f);
    // Version 0xFFFFFF00 adds to the keys already held, 0xFFFFFF01 replaces them.
    LinearInterpolator<LinearKey<float>> added;
    added.insert({1, 9});
    ASSERT_TRUE(read_record(le(0xFFFFFF00u) + record, [&](io::IStream& is) { added.read(is); }));
    // The key held at time 9 and the one read at 0.5 have different times, so both stay.
    EXPECT_EQ(added.size(), 2u);
    ASSERT_TRUE(read_record(le(0xFFFFFF01u) + record, [&](io::IStream& is) { added.read(is); }));
    // Both earlier keys are gone and only the one from the record is left.
    EXPECT_EQ(added.size(), 1u);
}

TEST(Interpolators, RecordsRoundTripInTheirOwnForms) {
    DiscreteInterpolator<DiscreteKey<std::string>> names;
    names.insert({"cam", 0.5f});
    names.set_range(0.5f, 4);
    std::stringbuf buffer;
    io::OStream os(&buffer);
    names.write(os);
    // Version byte 0, range, count, then each string and time.
    EXPECT_EQ(buffer.str(), std::string(1, '\0') + le(0.5f) + le(4.0f) + le(1u) + le(3u) + "cam" + le(0.5f));
    DiscreteInterpolator<DiscreteKey<std::string>> back;
    // The written bytes carry no stream header; read_record supplies it.
    ASSERT_TRUE(read_record(buffer.str(), [&](io::IStream& is) { back.read(is); }));
    EXPECT_EQ(back.value_at(0), "cam");
    EXPECT_EQ(back.end_time(), 4.0f);
}

TEST(Interpolators, AShortKeyListKeepsTheKeysReadAndCountsAreBounded) {
    const std::string two_keys = le(0xFFFFFF01u) + le(0.0f) + le(1.0f) + le(3u) + le(1.0f) + le(0.0f) + le(2.0f) +
                                 le(1.0f) + le(3.0f);
    LinearInterpolator<LinearKey<float>> track;
    // The record promises three keys but ends after the third one's value, so the read fails while
    // the two complete keys stay.
    EXPECT_FALSE(read_record(two_keys, [&](io::IStream& is) { track.read(is); }));
    EXPECT_EQ(track.size(), 2u);
    // The count claims 1,073,741,824 keys, 8 GiB at eight bytes each, with only four bytes behind
    // it. The read must fail and leave no key.
    const std::string bomb = le(0xFFFFFF01u) + le(0.0f) + le(1.0f) + le(0x40000000u) + le(1.0f);
    LinearInterpolator<LinearKey<float>> bombed;
    EXPECT_FALSE(read_record(bomb, [&](io::IStream& is) { bombed.read(is); }));
    EXPECT_TRUE(bombed.empty());
}

} // namespace
} // namespace orvex::g
