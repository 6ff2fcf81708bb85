/*
 * Checks a panel that magnifies the items near the cursor, using hand-made events and fixed time
 * steps. A position event sets the items' target scales at once; on_update then moves the scales
 * towards those targets and lays the row out again. Sizes and positions therefore have to be read
 * after an update, which is why the tests let the panel settle first. The items belong to the
 * tests, and the panel is given plain pointers to them.
 */
#include "GuiTestSupport.h"

#include "orvex/popcap/MacOSLikePanel.h"
#include "orvex/popcap/PropertyManagerSelecter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace orvex::popcap;
using orvex::math::Point2;

// A horizontal panel 1000 x 50 at (0, 100) holding ten 30 x 30 items: the
// zone length is S = 2 x 5 + 3 x 50 = 160.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        panel.move({0, 100});
        panel.resize({1000, 50});
        for (int i = 0; i < 10; ++i) {
            items.push_back(std::make_unique<Control>());
            items.back()->resize({30, 30});
            panel.add_control(items.back().get());
        }
        // One update of zero length lays the row out without letting any animation time pass.
        settle(0);
    }
    // Sends a cursor position in screen coordinates. The panel covers y from 100 to 150, so 125 is
    // over it and 10 is above it. In both cases the panel must leave the event unprocessed.
    void move_to(int x, int y) {
        Input input;
        input.set_cursor_position({x, y});
        PositionEvent event(&input, {0, 0});
        EXPECT_FALSE(panel.process_event(event));
    }
    // Runs a zero-length update and then the given number of 50 ms steps; 60 of them make 3
    // seconds, enough here for the scales to reach their targets.
    void settle(int frames) {
        panel.on_update(0.0f);
        for (int i = 0; i < frames; ++i) panel.on_update(0.05f);
    }
    // The x of an item's centre on the screen.
    int centre_x(int i) {
        // Absolute positions are used because the cursor is also given in screen coordinates.
        return items[static_cast<std::size_t>(i)]->absolute_position().x +
               items[static_cast<std::size_t>(i)]->dimensions().width / 2;
    }

    MacOSLikePanel panel;
    std::vector<std::unique_ptr<Control>> items;
};

TEST_F(PanelTest, TheDefaultsLayTheRowOutAtTheStartScale) {
    EXPECT_EQ(panel.item_count(), 10);
    EXPECT_FLOAT_EQ(panel.start_scale(), 0.6f);
    EXPECT_FLOAT_EQ(panel.max_scale(), 1.0f);
    EXPECT_EQ(panel.scaled_count(), 3);
    EXPECT_FLOAT_EQ(panel.control_offset(), 5.0f);
    EXPECT_TRUE(panel.is_flipped());
    EXPECT_FALSE(panel.is_centered());
    EXPECT_EQ(panel.content_alignment(), MacOSLikePanel::align_center);
    EXPECT_EQ(panel.panel_type(), MacOSLikePanel::horizontal);
    // 0.6 x 50 = 30 wide, 5 apart; the row is centred and flipped to the bottom.
    EXPECT_FLOAT_EQ(panel.content_size().width, 10 * 30 + 9 * 5 + 0.0f);
    // (1000 - 345) / 2 is 327 in whole numbers. The row starts at y = 19, one pixel higher than 50
    // - 30 would put it.
    EXPECT_EQ(items[0]->position(), Point2<int>((1000 - 345) / 2, 50 - 31));
    EXPECT_EQ(items[1]->position().x - items[0]->position().x, 35);
    EXPECT_EQ(items[0]->parent(), &panel);
    EXPECT_EQ(panel.item_rect(items[0].get()).right - panel.item_rect(items[0].get()).left, 30);
    // A control that was never added gets an empty rectangle, not an error.
    Control stranger;
    EXPECT_EQ(panel.item_rect(&stranger), orvex::math::Rect2());
}

TEST_F(PanelTest, TheItemUnderTheCursorGrowsTowardsOneAndFarItemsRestAndLeavingReturnsThem) {
    // Item 2 starts at 327 + 2 x 35 = 397 and is 30 wide, so its centre is 412. The value is kept
    // because the layout shifts as items grow.
    const int target = centre_x(2);
    move_to(target, 125);
    EXPECT_TRUE(panel.is_cursor_inside());
    // The target changes with the event itself, before any update; the scale follows only while
    // the panel settles.
    EXPECT_FLOAT_EQ(panel.item(2).target, 1.0f);
    settle(60);
    EXPECT_FLOAT_EQ(panel.item(2).scale, 1.0f);
    EXPECT_TRUE(panel.item(2).in_zone);
    // Full scale makes the item about as wide as the panel is high, 50; the check leaves some room
    // for rounding.
    EXPECT_GT(items[2]->dimensions().width, 45);
    for (int i = 0; i < 10; ++i) {
        // 170 is the zone length of 160 plus a margin of 10, so items beyond it must be fully at
        // rest.
        if (std::abs(centre_x(i) - target) > 170) {
            EXPECT_FLOAT_EQ(panel.item(i).scale, 0.6f) << i;
            EXPECT_FALSE(panel.item(i).in_zone) << i;
        }
    }
    EXPECT_GT(panel.item(3).scale, 0.6f); // a neighbour inside the zone is magnified less
    EXPECT_LT(panel.item(3).scale, 1.0f);
    move_to(500, 10); // out of the panel
    EXPECT_FALSE(panel.is_cursor_inside());
    // Leaving resets the target at once, but the scale still has to travel back, so the item is
    // animating.
    EXPECT_FLOAT_EQ(panel.item(2).target, 0.6f);
    EXPECT_TRUE(panel.item(2).animating);
    settle(60);
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(panel.item(i).scale, 0.6f) << i;
    EXPECT_EQ(items[2]->dimensions().width, 30);
}

TEST_F(PanelTest, AMoveAnotherControlProcessedLeavesTheTargets) {
    Input input;
    input.set_cursor_position({centre_x(0), 125});
    PositionEvent event(&input, {0, 0});
    Control other;
    // Marks the event as taken by another control. The cursor is right over item 0, yet the panel
    // must act as if it were not inside.
    event.set_processing_control(&other);
    EXPECT_FALSE(panel.process_event(event));
    EXPECT_FLOAT_EQ(panel.item(0).target, 0.6f);
    EXPECT_FALSE(panel.is_cursor_inside());
    // The filter still lets position events through, even one that is already processed, and
    // refuses a press.
    EXPECT_TRUE(panel.filter_event(event));
    SelectPressEvent press(&input);
    EXPECT_FALSE(panel.filter_event(press));
}

TEST(Panel, AMagnifiedRowWiderThanThePanelShrinksOnlyTheItemsOutsideTheZone) {
    MacOSLikePanel panel;
    panel.resize({300, 50});
    std::vector<std::unique_ptr<Control>> items;
    for (int i = 0; i < 10; ++i) {
        items.push_back(std::make_unique<Control>());
        items.back()->resize({30, 30});
        panel.add_control(items.back().get());
    }
    panel.on_update(0);
    // 10 x 30 + 45 = 345 does not fit into 300: every item is shrunk alike.
    EXPECT_LT(panel.content_size().width, 301.0f);
    // The width at rest is the baseline: magnifying item 0 has to push the far items below it, not
    // merely below 30.
    const int rested = items[9]->dimensions().width;
    EXPECT_LT(rested, 30);
    Input input;
    // The shrunken row has moved the items, so the cursor position is taken from the actual
    // layout.
    input.set_cursor_position({items[0]->absolute_position().x + items[0]->dimensions().width / 2, 25});
    panel.process_event(PositionEvent(&input, {0, 0}));
    for (int i = 0; i < 60; ++i) panel.on_update(0.05f);
    // The magnified item keeps its full size; the far ones give way.
    EXPECT_EQ(items[0]->dimensions().width, 50);
    EXPECT_LT(items[9]->dimensions().width, rested);
    // The bound allows half a unit for rounding over the panel's width of 300.
    EXPECT_LE(panel.content_size().width, 300.5f);
}

TEST(Panel, AVerticalPanelWorksAlongY) {
    MacOSLikePanel panel;
    panel.set_panel_type(MacOSLikePanel::vertical);
    // The sides are swapped: the width of 50 now sets the item size, 0.6 x 50 = 30, and the row
    // runs along the height.
    panel.resize({50, 1000});
    Control a, b;
    a.resize({30, 30});
    b.resize({30, 30});
    panel.add_control(&a);
    panel.add_control(&b);
    panel.on_update(0);
    EXPECT_EQ(b.position().y - a.position().y, 35);
    EXPECT_EQ(a.position().x, b.position().x);
    Input input;
    // 15 is half the resting item height of 30, so the cursor is at the centre of the first item.
    input.set_cursor_position({25, a.absolute_position().y + 15});
    panel.process_event(PositionEvent(&input, {0, 0}));
    for (int i = 0; i < 60; ++i) panel.on_update(0.05f);
    EXPECT_FLOAT_EQ(panel.item(0).scale, 1.0f);
    EXPECT_EQ(a.dimensions().height, 50);
}

TEST(Panel, TypeAndAlignmentTexts) {
    // Both spellings of the horizontal type give 0, so documents may use either one.
    EXPECT_EQ(MacOSLikePanel::panel_type_of("horiziontal_panel_type"), 0);
    EXPECT_EQ(MacOSLikePanel::panel_type_of("vertical_panel_type"), 1);
    EXPECT_EQ(MacOSLikePanel::panel_type_of("horizontal_panel_type"), 0);
    EXPECT_EQ(MacOSLikePanel::alignment_of("left"), 0);
    EXPECT_EQ(MacOSLikePanel::alignment_of("center"), 1);
    EXPECT_EQ(MacOSLikePanel::alignment_of("right"), 2);
    // A text that is none of the three alignments gives the centre.
    EXPECT_EQ(MacOSLikePanel::alignment_of("centre"), 1);
}

class SkinnedPanelTest : public guitest::SkinTest {};

TEST_F(SkinnedPanelTest, TheKeysComeFromTheControlsPropertySetAndFollowEdits) {
    // The values with a default checked above all differ from it, so a key that is not read shows
    // up as a failure. The key "content_aligment" has to be spelt this way.
    use_property_managers("<dock control_offset=\"2\" scaled_count=\"4\" start_scale=\"0.5\" max_scale=\"1.5\" "
                          "anim_speed_koef=\"3\" flipped=\"false\" centered=\"true\" "
                          "type_panel=\"vertical_panel_type\" content_aligment=\"right\"/>",
                          "");
    {
        // The panel is given the id of the language manager, whose document is empty; its keys
        // still come from the set in the common one.
        MacOSLikePanel panel("root/dock", lang_property_manager_id);
        EXPECT_TRUE(panel.content_flag());
        EXPECT_FLOAT_EQ(panel.control_offset(), 2);
        EXPECT_EQ(panel.scaled_count(), 4);
        EXPECT_FLOAT_EQ(panel.start_scale(), 0.5f);
        EXPECT_FLOAT_EQ(panel.max_scale(), 1.5f);
        EXPECT_FLOAT_EQ(panel.anim_speed_koef(), 3);
        EXPECT_FALSE(panel.is_flipped());
        EXPECT_TRUE(panel.is_centered());
        EXPECT_EQ(panel.panel_type(), MacOSLikePanel::vertical);
        EXPECT_EQ(panel.content_alignment(), MacOSLikePanel::align_right);
        // The edit reaches the panel without an update in between. An unknown type falls back to
        // horizontal, and an unknown alignment to the centre.
        property_of(common_property_manager_id, "root/dock", "type_panel")->set_value("something else");
        EXPECT_EQ(panel.panel_type(), MacOSLikePanel::horizontal);
        property_of(common_property_manager_id, "root/dock", "content_aligment")->set_value("middle");
        EXPECT_EQ(panel.content_alignment(), MacOSLikePanel::align_center);
    }
}

} // namespace
