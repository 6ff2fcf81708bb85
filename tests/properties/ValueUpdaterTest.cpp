/*
 * Checks how property text becomes a typed value. One kind of updater hands the converted value to
 * a function, the other writes it to a variable and then calls an optional notification. Lists of
 * numbers are separated by semicolons, and text of the wrong length is dropped without an error.
 */
#include "orvex/properties/ValueUpdater.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvex::properties;
using orvex::math::Point2;

TEST(ValueUpdater, PointSetterNeedsExactlyTwoNumbers) {
    std::vector<Point2<int>> calls;
    // The template argument is the parameter type of the setter.
    auto u = make_property_value_updater<const Point2<int>&>([&](const Point2<int>& p) { calls.push_back(p); });
    u->update("10; 20; 30");
    u->update("7");
    u->update("10; 20");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (Point2<int>{10, 20}));
}

TEST(ValueUpdater, ColourSetterAndVariableDiffer) {
    std::vector<Sexy::Color> calls;
    auto setter = make_property_value_updater<const Sexy::Color&>([&](const Sexy::Color& c) { calls.push_back(c); });
    // The setter takes the first four numbers and ignores the fifth; with three, alpha becomes
    // 255.
    setter->update("1; 2; 3; 4; 5");
    setter->update("300; 2; 3");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], Sexy::Color(1, 2, 3, 4));
    EXPECT_EQ(calls[1], Sexy::Color(44, 2, 3, 255)); // low 8 bits
    Sexy::Color target(9, 9, 9, 9);
    int changed = 0;
    auto variable = make_value_updater(&target, [&] { ++changed; });
    // A variable refuses five numbers: it keeps its value and no notification follows.
    variable->update("1; 2; 3; 4; 5");
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(target, Sexy::Color(9, 9, 9, 9));
    variable->update("1; 2; 3");
    EXPECT_EQ(target, Sexy::Color(1, 2, 3, 255));
    EXPECT_EQ(changed, 1);
}

TEST(ValueUpdater, ScalarConversions) {
    bool flag = true;
    int changed = 0;
    auto b = make_value_updater(&flag, [&] { ++changed; });
    // Upper-case TRUE reads as false, which is why flag starts as true.
    b->update("TRUE");
    EXPECT_FALSE(flag);
    EXPECT_EQ(changed, 1);
    int n = 0;
    // Leading blanks are skipped and reading stops at the first character that is no digit.
    make_value_updater(&n)->update("  -12abc");
    EXPECT_EQ(n, -12);
    float f = 0;
    make_value_updater(&f)->update("2.5x");
    EXPECT_FLOAT_EQ(f, 2.5f);
    unsigned u = 1;
    // Text without a number still calls the setter, with 0.
    make_property_value_updater<unsigned>([&](unsigned v) { u = v; })->update("none");
    EXPECT_EQ(u, 0u);
    std::string s;
    make_property_value_updater<const std::string&>([&](const std::string& v) { s = v; })->update("text");
    EXPECT_EQ(s, "text");
}

TEST(ValueUpdater, EmptySetterRaises) {
    // An empty function is accepted here and raises at the first update.
    auto u = make_property_value_updater<int>(std::function<void(int)>());
    EXPECT_THROW(u->update("1"), std::bad_function_call);
}
