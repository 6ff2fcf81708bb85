/*
 * Checks how a tooltip cuts a 30 by 30 picture into nine frame pieces, stretches them around its
 * content and places itself at an anchor. The border insets and paddings come from small XML sets
 * that the fixture installs before each test. Changes to the content's size or to the border reach
 * the frame only at the next update_frame() or draw, so several tests look at the state before and
 * after that call. Others follow the flips, which swap opposite paddings and mirror the picture,
 * and the last one follows the tooltip into and out of the widget manager.
 */
#include "GuiTestSupport.h"

#include "orvex/popcap/PropertyManagerSelecter.h"
#include "orvex/popcap/Tooltip.h"
#include "orvex/popcap/a3d/Animation.h"

#include <sexy/Graphics.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace orvex::popcap;
using orvex::math::Dimensions2;
using orvex::math::Point2;

// A frame image whose nine cells of insets 10 have colours of their own:
// corners red, yellow (top right), magenta (bottom left), cyan (bottom
// right), edges green, the centre blue.
std::shared_ptr<Sexy::MemoryImage> frame_image() {
    auto image = std::make_shared<Sexy::MemoryImage>(30, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const int column = x / 10, row = y / 10;
            // Green is the starting colour, so the four edge cells are what remains after the
            // tests below have recoloured the centre and the corners.
            std::uint32_t c = 0xFF00FF00u;
            if (column == 1 && row == 1) c = 0xFF0000FFu;
            if (column == 0 && row == 0) c = 0xFFFF0000u;
            if (column == 2 && row == 0) c = 0xFFFFFF00u;
            if (column == 0 && row == 2) c = 0xFFFF00FFu;
            if (column == 2 && row == 2) c = 0xFF00FFFFu;
            image->GetBits()[y * 30 + x] = c;
        }
    // The pixels were written straight into the buffer, so the image has to be told that they
    // changed.
    image->BitsChanged();
    return image;
}

std::shared_ptr<Control> content_of(int width, int height) {
    auto content = std::make_shared<Control>();
    content->resize({width, height});
    return content;
}

// A tooltip over a skin whose border insets are all 10.
class TooltipTest : public guitest::SkinTest {
protected:
    void SetUp() override {
        guitest::SkinTest::SetUp();
        // The sets go into the second manager, the one the tests name by lang_property_manager_id.
        // "zero" leaves out the left inset, which then reads as 0. "odd" has fractional insets to
        // show the rounding, and a bottom padding of its own that differs from its bottom inset.
        use_property_managers("", "<tip><border left=\"10\" top=\"10\" right=\"10\" bottom=\"10\"/></tip>"
                                  "<zero><border top=\"10\" right=\"10\" bottom=\"10\"/></zero>"
                                  "<odd><border left=\"10.4\" top=\"10.5\" right=\"2\" bottom=\"3\"/>"
                                  "<padding bottom=\"7\"/></odd>");
    }
    void set(const std::string& set_name, const std::string& name, const std::string& value) {
        orvex::properties::Property* p = property_of(lang_property_manager_id, set_name, name);
        // A failed ASSERT returns from this helper only; the calling test goes on with the old
        // value.
        ASSERT_NE(p, nullptr);
        p->set_value(value);
    }
};

TEST_F(TooltipTest, TheNineCellsOfTheFrameAndTheirPlacesInTheTooltip) {
    Tooltip tip("root/tip", content_of(80, 40), lang_property_manager_id);
    tip.set_frame_image(frame_image());
    // The rows stand in the order of the piece numbers, because the loop below uses one index for
    // this table, for cell() and for the animation's objects.
    const Tooltip::Cell expected[] = {
        {0, 10, 10, 10},  // left
        {10, 0, 10, 10},  // top
        {20, 10, 10, 10}, // right
        {10, 20, 10, 10}, // bottom
        {10, 10, 10, 10}, // center
        {0, 0, 10, 10},   // left_top
        {20, 0, 10, 10},  // right_top
        {0, 20, 10, 10},  // left_bottom
        {20, 20, 10, 10}, // right_bottom
    };
    auto animation = tip.frame_animation();
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->objects.size(), 9u);
    for (int piece = 0; piece < Tooltip::piece_count; ++piece) {
        const Tooltip::Cell& c = tip.cell(piece);
        EXPECT_EQ(c.x, expected[piece].x) << Tooltip::piece_name(piece);
        EXPECT_EQ(c.y, expected[piece].y) << Tooltip::piece_name(piece);
        EXPECT_EQ(c.width, expected[piece].width) << Tooltip::piece_name(piece);
        EXPECT_EQ(c.height, expected[piece].height) << Tooltip::piece_name(piece);
        EXPECT_EQ(animation->objects[static_cast<std::size_t>(piece)]->name, Tooltip::piece_name(piece));
    }
    // Object 1 is the top piece. Its cell starts at x 10 and ends at y 10 of a picture 30 wide and
    // high, so u starts at 10/30 and v ends at 10/30. The six indices make two triangles that
    // share no vertices.
    const auto& top = *animation->objects[1];
    EXPECT_EQ(top.mesh.indices, (std::vector<std::uint16_t>{0, 2, 1, 3, 5, 4}));
    EXPECT_FLOAT_EQ(top.mesh.vertices[0].u, 10.0f / 30);
    EXPECT_FLOAT_EQ(top.mesh.vertices[4].v, 10.0f / 30);
    EXPECT_EQ(top.material.diffuse, Sexy::Color(255, 255, 255, 255));
    EXPECT_EQ(top.mesh.vertices[0].color, 0xFFFFFFFFu);

    // The size is known before the first update_frame(): 80 + 10 + 10 by 40 + 10 + 10.
    EXPECT_EQ(tip.dimensions(), Dimensions2<int>(100, 60));
    tip.update_frame();
    struct Place {
        float x, y, sx, sy;
    };
    // Each place is the centre of a piece and its stretch, the drawn size over the cell's size.
    // The top piece spans 100 - 10 - 10 = 80 pixels from a cell 10 wide, so its scale is 8 and its
    // centre 10 + 40 = 50. Corners keep scale 1.
    const Place places[] = {
        {5, 30, 1, 4},  // left
        {50, 5, 8, 1},  // top
        {95, 30, 1, 4}, // right
        {50, 55, 8, 1}, // bottom
        {50, 30, 8, 4}, // center
        {5, 5, 1, 1},   // left_top
        {95, 5, 1, 1},  // right_top
        {5, 55, 1, 1},  // left_bottom
        {95, 55, 1, 1}, // right_bottom
    };
    for (int piece = 0; piece < Tooltip::piece_count; ++piece) {
        const auto& t = animation->objects[static_cast<std::size_t>(piece)]->transformation;
        EXPECT_FLOAT_EQ(t.position().x, places[piece].x) << Tooltip::piece_name(piece);
        // The table counts y downwards, while the transformation holds both the y position and the
        // y scale negated: the top piece, at y 5, stands at -5.
        EXPECT_FLOAT_EQ(t.position().y, -places[piece].y) << Tooltip::piece_name(piece);
        EXPECT_FLOAT_EQ(t.scale().x, places[piece].sx) << Tooltip::piece_name(piece);
        EXPECT_FLOAT_EQ(t.scale().y, -places[piece].sy) << Tooltip::piece_name(piece);
        EXPECT_FLOAT_EQ(t.scale().z, 1.0f);
    }
}

TEST_F(TooltipTest, TheFrameIsDrawnAroundTheContentAndMirroredWhenFlipped) {
    Tooltip tip("root/tip", content_of(80, 40), lang_property_manager_id);
    tip.set_frame_image(frame_image());
    // Each call draws into a fresh image of the tooltip's size, so no pixel of an earlier flip
    // state can satisfy a later check. No update_frame() comes before the first draw, so on_draw()
    // must place the pieces itself.
    auto draw = [&] {
        auto target = std::make_shared<Sexy::MemoryImage>(100, 60);
        Sexy::Graphics g(target.get());
        tip.on_draw(&g);
        return target;
    };
    auto image = draw();
    EXPECT_EQ(guitest::pixel(*image, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(guitest::pixel(*image, 9, 9), 0xFFFF0000u);
    EXPECT_EQ(guitest::pixel(*image, 99, 0), 0xFFFFFF00u);
    EXPECT_EQ(guitest::pixel(*image, 0, 59), 0xFFFF00FFu);
    EXPECT_EQ(guitest::pixel(*image, 99, 59), 0xFF00FFFFu);
    EXPECT_EQ(guitest::pixel(*image, 50, 2), 0xFF00FF00u);
    EXPECT_EQ(guitest::pixel(*image, 2, 30), 0xFF00FF00u);
    EXPECT_EQ(guitest::pixel(*image, 50, 30), 0xFF0000FFu);
    // The last pixel of the centre: the right and bottom pieces begin at 100 - 10 = 90 and 60 - 10
    // = 50.
    EXPECT_EQ(guitest::pixel(*image, 89, 49), 0xFF0000FFu);
    tip.flip_horizontally();
    image = draw();
    EXPECT_EQ(guitest::pixel(*image, 0, 0), 0xFFFFFF00u);
    EXPECT_EQ(guitest::pixel(*image, 99, 0), 0xFFFF0000u);
    EXPECT_EQ(guitest::pixel(*image, 0, 59), 0xFF00FFFFu);
    tip.flip_vertically();
    image = draw();
    // With both flips on, the corner diagonally opposite shows here: the cyan of the bottom right.
    EXPECT_EQ(guitest::pixel(*image, 0, 0), 0xFF00FFFFu);
    EXPECT_EQ(guitest::pixel(*image, 99, 59), 0xFFFF0000u);
    EXPECT_EQ(guitest::pixel(*image, 50, 30), 0xFF0000FFu);
    // Without a frame image nothing is drawn.
    tip.set_frame_image(nullptr);
    EXPECT_EQ(tip.frame_animation(), nullptr);
    image = draw();
    EXPECT_EQ(guitest::pixel(*image, 0, 0), 0u);
}

TEST_F(TooltipTest, PaddingsDefaultToTheRoundedInsetsAndTheSizeNeverUndercutsTheFrame) {
    Tooltip tip("root/odd", lang_property_manager_id);
    EXPECT_FLOAT_EQ(tip.border_left(), 10.4f);
    // Without a padding of its own a side takes its rounded inset: 10.4 gives 10 and 10.5 gives
    // 11. The bottom has a padding, so 7 counts and not the inset 3.
    EXPECT_EQ(tip.padding_left(), 10);
    EXPECT_EQ(tip.padding_top(), 11);
    EXPECT_EQ(tip.padding_right(), 2);
    EXPECT_EQ(tip.padding_bottom(), 7);
    // Without content only the paddings count: 10 + 2 by 11 + 7.
    EXPECT_EQ(tip.padded_content_size(), Dimensions2<int>(12, 18));
    tip.set_content(content_of(1, 1));
    // set_content() moves the content to the left and top padding at once, before any layout().
    EXPECT_EQ(tip.content()->position(), Point2<int>(10, 11));
    EXPECT_EQ(tip.padded_content_size(), Dimensions2<int>(13, 19));
    // 10.4 + 2 and 10.5 + 3 rounded beat the padded content.
    tip.layout();
    // The insets alone come to 12.4 by 13.5, so the padded content of 13 by 19 gives the size.
    EXPECT_EQ(tip.dimensions(), Dimensions2<int>(13, 19));
    EXPECT_EQ(tip.content()->parent(), &tip);
}

TEST_F(TooltipTest, TwoFlipsRestoreThePaddingsAndAFlippedLeftEditSetsTheRightPadding) {
    Tooltip tip("root/odd", content_of(20, 20), lang_property_manager_id);
    tip.flip_horizontally();
    // The flip swaps the paddings 10 and 2, and the content moves along with the left one, from x
    // 10 to x 2.
    EXPECT_EQ(tip.padding_left(), 2);
    EXPECT_EQ(tip.padding_right(), 10);
    EXPECT_EQ(tip.content()->position(), Point2<int>(2, 11));
    tip.flip_vertically();
    EXPECT_EQ(tip.padding_top(), 7);
    EXPECT_EQ(tip.padding_bottom(), 11);
    tip.flip_vertically();
    EXPECT_EQ(tip.padding_top(), 11);
    EXPECT_EQ(tip.padding_bottom(), 7);
    // The designer edits "left" while the tooltip is mirrored: the content
    // keeps its place on the left and moves away from the right edge.
    set("root/odd/padding", "left", "30");
    EXPECT_EQ(tip.padding_right(), 30);
    EXPECT_EQ(tip.padding_left(), 2);
    tip.set_frame_image(frame_image());
    tip.update_frame();
    EXPECT_EQ(tip.dimensions(), Dimensions2<int>(2 + 20 + 30, 11 + 20 + 7));
    // Flipping back brings the edited 30 to the left side, where the property names it, and the
    // content moves to x 30.
    tip.flip_horizontally();
    EXPECT_EQ(tip.padding_left(), 30);
    EXPECT_EQ(tip.padding_right(), 2);
    EXPECT_EQ(tip.content()->position(), Point2<int>(30, 11));
}

TEST_F(TooltipTest, AContentThatGrowsIsLaidOutAgainAtTheNextDraw) {
    auto content = content_of(80, 40);
    Tooltip tip("root/tip", content, lang_property_manager_id);
    tip.set_frame_image(frame_image());
    tip.update_frame();
    content->resize({120, 50});
    // Resizing the content does not touch the tooltip yet; the old size stays until update_frame()
    // measures again. Then the width is 120 + 20 = 140 and the centre's scale 120 / 10 = 12.
    EXPECT_EQ(tip.dimensions(), Dimensions2<int>(100, 60));
    tip.update_frame();
    EXPECT_EQ(tip.dimensions(), Dimensions2<int>(140, 70));
    EXPECT_FLOAT_EQ(tip.frame_animation()->objects[Tooltip::center]->transformation.scale().x, 12.0f);
    // A content smaller than the corners: never smaller than the insets.
    content->resize({1, 1});
    tip.update_frame();
    // 10 + 1 + 10 in both directions: the corners keep their full size and the centre shrinks to
    // one pixel.
    EXPECT_EQ(tip.dimensions(), Dimensions2<int>(21, 21));
}

TEST_F(TooltipTest, ABorderEditRebuildsTheFrameAtTheNextDraw) {
    Tooltip tip("root/tip", content_of(80, 40), lang_property_manager_id);
    tip.set_frame_image(frame_image());
    auto before = tip.frame_animation();
    set("root/tip/border", "left", "5");
    // The edit alone leaves the old animation in place, so callers may still hold and read it
    // until the next update_frame() builds another with the left column 5 wide.
    EXPECT_EQ(tip.frame_animation(), before);
    tip.update_frame();
    ASSERT_NE(tip.frame_animation(), before);
    EXPECT_FLOAT_EQ(tip.cell(Tooltip::left_top).width, 5);
    EXPECT_FLOAT_EQ(tip.cell(Tooltip::top).x, 5);
}

TEST_F(TooltipTest, AZeroInsetLeavesItsPiecesOut) {
    Tooltip tip("root/zero", content_of(40, 40), lang_property_manager_id);
    EXPECT_EQ(tip.padding_left(), 0);
    tip.set_frame_image(frame_image());
    auto animation = tip.frame_animation();
    ASSERT_NE(animation, nullptr);
    std::vector<std::string> names;
    for (const auto& object : animation->objects) names.push_back(object->name);
    // The three pieces of the left column would have a width of 0 and are left out. The others
    // keep their order but move up, so here an object's index is no longer its piece number; go by
    // the name.
    EXPECT_EQ(names, (std::vector<std::string>{"top", "right", "bottom", "center", "right_top", "right_bottom"}));
    tip.update_frame();
    for (const auto& object : animation->objects) {
        // A scale is a drawn size over a cell size, so a cell of width 0 that slipped through
        // would show up here as an infinity or a NaN.
        EXPECT_TRUE(std::isfinite(object->transformation.scale().x)) << object->name;
        EXPECT_TRUE(std::isfinite(object->transformation.position().x)) << object->name;
    }
    auto target = std::make_shared<Sexy::MemoryImage>(50, 60);
    Sexy::Graphics g(target.get());
    tip.on_draw(&g);
    // The top edge, cut from x 0 of the image, reaches the left side.
    EXPECT_EQ(guitest::pixel(*target, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(guitest::pixel(*target, 49, 0), 0xFFFFFF00u);
}

TEST_F(TooltipTest, AnchorOffsetsInTheFourFlipStates) {
    Tooltip tip("root/tip", content_of(80, 40), lang_property_manager_id);
    // The offset leads from the anchor to the tooltip's top left corner. Unflipped, the anchor
    // lies on the bottom edge, 15 pixels in from the right; a horizontal flip measures the 15 from
    // the left, and a vertical flip puts the anchor on the top edge.
    EXPECT_EQ(tip.anchor_offset(15), Point2<int>(15 - 100, -60));
    tip.flip_horizontally();
    EXPECT_EQ(tip.anchor_offset(15), Point2<int>(-15, -60));
    tip.flip_vertically();
    EXPECT_EQ(tip.anchor_offset(15), Point2<int>(-15, 0));
    tip.flip_horizontally();
    EXPECT_EQ(tip.anchor_offset(15), Point2<int>(15 - 100, 0));
    tip.move_anchor_to({300, 200}, 15);
    // 300 + (15 - 100) = 215, and y stays 200 because the vertical flip is still on.
    EXPECT_EQ(tip.position(), Point2<int>(215, 200));
}

TEST_F(TooltipTest, TheSkinImageIsTheFrameAndTheScreenSystemShowsAndHidesIt) {
    // The picture and the skin must exist before the tooltip, which looks up its frame image under
    // its own id when it is constructed.
    add_image("root/tip", 30, 30, 0xFF808080u);
    make_skin("");
    auto tip = std::make_shared<Tooltip>("root/tip", content_of(10, 10), lang_property_manager_id);
    EXPECT_TRUE(tip->widget()->mHasAlpha);
    EXPECT_EQ(tip->frame_image(), skin()->find_image("root/tip"));
    ASSERT_NE(tip->frame_animation(), nullptr);
    guitest::Screen screen;
    EXPECT_FALSE(tip->is_shown());
    screen.system.show_tooltip(tip);
    EXPECT_TRUE(tip->is_shown());
    tip->hide();
    EXPECT_FALSE(tip->is_shown());
    EXPECT_EQ(screen.manager.GetPopupCommandWidget(), nullptr);
    // Destroyed while shown, it leaves the manager first.
    screen.system.show_tooltip(tip);
    // The raw pointer is taken while the tooltip lives; after reset() it serves only as a value to
    // look for and must not be dereferenced.
    Sexy::Widget* widget = tip->widget();
    EXPECT_EQ(screen.manager.GetPopupCommandWidget(), widget);
    // This has to destroy the tooltip although it is shown, so the screen system must not keep an
    // owning pointer to it.
    tip.reset();
    EXPECT_EQ(screen.manager.GetPopupCommandWidget(), nullptr);
    EXPECT_FALSE(screen.manager.HasWidget(widget));
}

} // namespace
