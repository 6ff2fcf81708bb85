/*
 * Checks that find() returns the rectangle given to add(), and a zero rectangle for codes that
 * were not added. The cases centre on code 256, where storage changes from array and map to map
 * only.
 */
#include "m/g/d3d/glyph_table.h"

#include <gtest/gtest.h>

using orvex::g::d3d::GlyphRect;
using orvex::g::d3d::GlyphTable;

TEST(GlyphTable, NewTableGivesZeroRectangles) {
    const GlyphTable t;
    EXPECT_EQ(t.space_width, 1.0f);
    EXPECT_EQ(t.first_char, 0);
    EXPECT_EQ(t.last_char, 0);
    EXPECT_EQ(t.find(65), GlyphRect{});
    EXPECT_EQ(t.find(300), GlyphRect{});
    EXPECT_TRUE(t.glyphs().empty());
}

TEST(GlyphTable, HighCodeGoesToTheMapOnly) {
    GlyphTable t;
    const GlyphRect r{0.1f, 0.2f, 0.3f, 0.4f};
    t.add(300, r);
    EXPECT_EQ(t.find(300), r);
    EXPECT_EQ(t.find(301), GlyphRect{});
    // A code cut to eight bits would show up here, as 300 would become 300 - 256 = 44.
    for (int code = 0; code < 256; ++code)
        ASSERT_EQ(t.find(static_cast<std::uint16_t>(code)), GlyphRect{}) << code;
}

TEST(GlyphTable, LowCodeGoesToArrayAndMap) {
    GlyphTable t;
    const GlyphRect r{0.5f, 0.0f, 0.75f, 0.25f};
    t.add(65, r);
    EXPECT_EQ(t.find(65), r);
    ASSERT_EQ(t.glyphs().count(65), 1u);
    EXPECT_EQ(t.glyphs().at(65), r);
}

TEST(GlyphTable, BoundaryBetweenArrayAndMap) {
    GlyphTable t;
    const GlyphRect a{0.0f, 0.0f, 0.1f, 0.1f}, b{0.2f, 0.2f, 0.3f, 0.3f};
    t.add(255, a);
    t.add(256, b);
    EXPECT_EQ(t.find(255), a);
    EXPECT_EQ(t.find(256), b);
    // find() must return a reference to lasting storage, so repeated lookups give the same
    // address.
    EXPECT_EQ(&t.find(255), &t.find(255));
}

TEST(GlyphTable, FirstEntryForACodeIsKeptInTheMap) {
    GlyphTable t;
    const GlyphRect a{0.0f, 0.0f, 0.1f, 0.1f}, b{0.2f, 0.2f, 0.3f, 0.3f};
    t.add(400, a);
    // A second add() for the same code does not replace the first rectangle.
    t.add(400, b);
    EXPECT_EQ(t.find(400), a);
}
