/*
 * Loads small layer_positions.xml files from a scratch scene folder and checks the table of named
 * properties that results. With merging on, an entry ending in _shadow is folded into the layer of
 * the same base name as an offset. Loading replaces what the table held, and lookups copy an entry
 * out only when the name is found.
 */
#include "GameResourcesTestSupport.h"

#include <orvex/popcap_game/LayerPositions.h>

using namespace orvex::popcap_game;

namespace {

class LayerPositionsTest : public game_resources_test::ScratchFolder {};

TEST_F(LayerPositionsTest, ShadowsMergeIntoTheirLayers) {
    write("scene/layer_positions.xml",
          "<root>"
          "<Door position=\"100; 50\" visible=\"true\" deep_level=\"3\"/>"
          "<door_shadow position=\"104; 58\"/>"
          "<lamp_shadow position=\"1; 1\"/>"
          "<window_shadowed position=\"7; 7\"/>"
          "<chest position=\"bad\"/>"
          "<chest_shadow position=\"3; 3\"/>"
          "<box object_type=\"container\"><container items=\"key; coin ;ring\"/></box>"
          "<twice a=\"1\" b=\"2\"/>"
          "<twice c=\"3\"/>"
          "</root>");
    LayerPositions table;
    ASSERT_TRUE(table.load("scene", true));
    std::vector<std::string> names;
    for (const auto& [name, entry] : table.table()) names.push_back(name);
    // Names are in lower case and sorted. The lamp's shadow has no layer and is dropped, while
    // window_shadowed stays because it does not end in _shadow.
    EXPECT_EQ(names, (std::vector<std::string>{"box", "chest", "door", "twice", "window_shadowed"}));

    NamedProperties door;
    ASSERT_TRUE(table.find("door", door));
    EXPECT_EQ(door.name(), "door");
    std::string text;
    ASSERT_TRUE(door.get_param("shadow_offset", text));
    // The offset is shadow minus layer: 104 - 100 = 4 and 58 - 50 = 8.
    EXPECT_EQ(text, "4; 8");
    EXPECT_TRUE(door.get_param("deep_level", text));
    EXPECT_EQ(text, "3");

    NamedProperties chest;
    ASSERT_TRUE(table.find("chest", chest));
    // The position "bad" gives nothing to subtract from, so the shadow goes without leaving an
    // offset.
    EXPECT_FALSE(chest.has_param("shadow_offset"));

    NamedProperties box;
    ASSERT_TRUE(table.find("box", box));
    // The child's attribute is stored under the child's name and its own, joined by an underscore,
    // with the text unchanged.
    ASSERT_TRUE(box.get_param("container_items", text));
    EXPECT_EQ(text, "key; coin ;ring");

    NamedProperties twice;
    ASSERT_TRUE(table.find("twice", twice));
    // A repeated name replaces the earlier entry whole; a and b are not carried over.
    EXPECT_EQ(twice.params(), (NamedProperties::Params{{"c", "3"}}));
}

TEST_F(LayerPositionsTest, WithoutMergingShadowsStay) {
    write("scene/layer_positions.xml", "<root><a position=\"1; 2\"/><a_shadow position=\"2; 3\"/></root>");
    LayerPositions table;
    ASSERT_TRUE(table.load("scene", false));
    EXPECT_EQ(table.table().size(), 2u);
}

TEST_F(LayerPositionsTest, MissingFileAndMissingRoot) {
    LayerPositions table;
    // The stale entry shows that even a failed load empties the table.
    table["stale"].set_param("x", "1");
    EXPECT_FALSE(table.load("nowhere", true));
    EXPECT_TRUE(table.table().empty());
    write("scene/layer_positions.xml", "<other><a position=\"1; 2\"/></other>");
    // A readable file with another root counts as loaded, but adds no entries.
    EXPECT_TRUE(table.load("scene", true));
    EXPECT_TRUE(table.table().empty());
    NamedProperties out("untouched");
    EXPECT_FALSE(table.find("a", out));
    EXPECT_EQ(out.name(), "untouched");
}

TEST_F(LayerPositionsTest, IndexInsertsAnEmptyEntry) {
    LayerPositions table;
    EXPECT_TRUE(table["new"].params().empty());
    EXPECT_EQ(table.table().count("new"), 1u);
}

} // namespace
