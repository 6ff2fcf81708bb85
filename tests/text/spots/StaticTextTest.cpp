/*
 * Checks three text controls, each of which holds a spot that does the layout and drawing. The
 * tests change a control's size, text or alignment and then look at the inner spot's size and
 * position, or at what a recording font and graphics target received. They show which changes
 * reach the spot at once and which leave it as it was. The last test builds controls from skin
 * keys instead of through setters.
 */
#include <orvex/popcap/StaticText.h>
#include <orvex/popcap/StaticTextMarkup.h>

#include "../../orvex/popcap/gui/GuiTestSupport.h"

#include <RecordingGraphics.h>
#include <TestFont.h>

#include <sexy/Graphics.h>

#include <gtest/gtest.h>

#include <memory>

using orvex::math::Dimensions2;
using orvex::math::Point2;
using namespace orvex::popcap;
using test_kit::TestFont;

namespace {

// Advance 10, ascent 9, height 12 and a line-spacing offset of 2: n characters are 10 n wide, and
// n lines are 14 n - 2 high.
std::shared_ptr<TestFont> make_font() { return std::make_shared<TestFont>(10, 9, 12, 2); }

TEST(StaticText, TheSpotHasTheControlsSizeAndAResizeWrapsAgain) {
    StaticText text;
    text.set_font(make_font());
    text.set_text(L"ab cd ef");
    text.resize({50, 40});
    EXPECT_EQ(text.text_spot().dimensions(), (Dimensions2<int>{50, 40}));
    EXPECT_EQ(text.text_spot().line_count(), 2);
    text.resize({100, 40});
    EXPECT_EQ(text.text_spot().line_count(), 1);
    text.resize({30, 40});
    // Three lines of two characters are 20 wide and 3 * 14 - 2 = 40 high. The second fit, with a
    // 200-pixel wrap, has one line of 80 x 12 and raises the height above the 10 set before it.
    text.fit_to_text(); // three lines of the 30-pixel wrap
    EXPECT_EQ(text.dimensions(), (Dimensions2<int>{20, 40}));
    text.resize({200, 10});
    text.fit_to_text();
    EXPECT_EQ(text.dimensions(), (Dimensions2<int>{80, 12}));
}

TEST(StaticText, ItsOwnUpdateAdvancesTheAppearance) {
    StaticText text;
    auto font = make_font();
    text.set_font(font);
    text.resize({200, 40});
    text.set_text(L"abcdef");
    EXPECT_EQ(text.visible_count(), 0);
    text.set_appearance(2, 0.1f);
    test_kit::RecordingGraphics target;
    text.on_draw(&target.graphics());
    ASSERT_EQ(font->mDrawn.size(), 1u); // the first two fading in at alpha 0
    EXPECT_EQ(font->mDrawn[0].color.mAlpha, 0);
    // 0.25 s covers two whole steps of 0.1 s with two characters each, so four are shown and the
    // next two are partly faded in. The sum of float steps is not exact, so their alpha is
    // compared with appearing_alpha() below.
    for (int i = 0; i < 25; ++i) text.on_update(0.01f);
    EXPECT_EQ(text.visible_count(), 4);
    EXPECT_FALSE(text.is_appearance_finished());
    font->mDrawn.clear();
    text.on_draw(&target.graphics());
    ASSERT_EQ(font->mDrawn.size(), 2u);
    EXPECT_EQ(font->mDrawn[0].text, L"abcd");
    EXPECT_EQ(font->mDrawn[1].text, L"ef");
    EXPECT_EQ(font->mDrawn[1].color.mAlpha, static_cast<int>(255 * text.text_spot().appearing_alpha()));
    // A new text starts again; show_all ends it.
    text.set_text(L"xyz");
    EXPECT_EQ(text.visible_count(), 0);
    text.show_all();
    EXPECT_TRUE(text.is_appearance_finished());
    // A time that is not positive shows the text whole at once.
    text.set_appearance(2, -1.0f);
    text.set_text(L"again");
    text.on_update(0.5f);
    EXPECT_EQ(text.text_spot().visible_count(), 5);
}

TEST(StaticString, CentredItStaysOnTheControlsMiddleWhateverItsLength) {
    StaticString label;
    label.set_font(make_font());
    label.set_text(L"abcd");
    label.resize({200, 20});
    EXPECT_EQ(label.string_spot().dimensions(), (Dimensions2<int>{60, 12})); // the picture's size
    EXPECT_EQ(label.dimensions(), (Dimensions2<int>{200, 20}));
    // The 60-pixel picture is 40 of text and a 10-pixel margin on each side. center() puts the
    // spot at x 100, the middle of the 200-pixel control, and drawing goes back half the spot's
    // width: 100 - 30 = 70.
    label.center();
    EXPECT_EQ(label.string_spot().position(), (Point2<int>{100, 0}));
    test_kit::RecordingGraphics target;
    label.on_draw(&target.graphics());
    EXPECT_EQ(target.calls_starting_with("Blt image 60x12 70 0 src(0,0,60,12)").size(), 1u) << target.log();
    // A longer text keeps the old spot: the left part of its picture shows.
    label.set_text(L"abcdefgh");
    target.clear();
    label.on_draw(&target.graphics());
    EXPECT_EQ(target.calls_starting_with("Blt image 100x12 70 0 src(0,0,60,12)").size(), 1u) << target.log();
    EXPECT_TRUE(label.content_flag());
}

TEST(StaticTextMarkup, PlacedByItsAlignmentsOnlyInItsSetters) {
    StaticTextMarkup markup;
    markup.resize({100, 50});
    markup.set_font(make_font());
    markup.set_text(L"abcdefghijklmnop"); // 160 x 12
    EXPECT_EQ(markup.markup().position(), (Point2<int>{0, 0}));
    // The free space is split in two even when it is negative: x is (100 - 160) / 2 = -30 and y is
    // (50 - 12) / 2 = 19. Alignment 2 uses all of it: 50 - 12 = 38.
    markup.set_rect_alignment_hor(1);
    markup.set_rect_alignment_ver(1);
    EXPECT_EQ(markup.markup().position(), (Point2<int>{-30, 19})); // overflowing both sides equally
    markup.set_rect_alignment_ver(2);
    EXPECT_EQ(markup.markup().position(), (Point2<int>{-30, 38}));
    markup.set_color(Sexy::Color(1, 2, 3));
    markup.fit_to_text();
    EXPECT_EQ(markup.dimensions(), (Dimensions2<int>{160, 12}));
    EXPECT_EQ(markup.markup().position(), (Point2<int>{-30, 38})); // kept until the next setter
    // The text is now 20 x 12 in the fitted 160 x 12 control: x is (160 - 20) / 2 = 70 and y is 12
    // - 12 = 0.
    markup.set_text(L"ab");
    EXPECT_EQ(markup.markup().position(), (Point2<int>{70, 0}));
    EXPECT_TRUE(markup.content_flag());
    test_kit::RecordingGraphics target;
    markup.on_draw(&target.graphics());
    EXPECT_EQ(target.calls().size(), 2u); // the two cells of "ab"
}

class SkinnedStaticTest : public guitest::SkinTest {};

TEST_F(SkinnedStaticTest, StaticsReadTheirTextFontColourAndSizeFromTheSkin) {
    add_font("root/menu/title/font", "DejaVu Sans", 14);
    make_skin("<menu><title dimensions=\"120; 40\" color=\"10;20;30\"/><caption color=\"1;2;3\"/>"
              "<frame dimensions=\"80; 30\"/></menu>",
              "<menu><title>Hello there</title><caption>Label</caption></menu>");
    // One key leads to the layout node, the text in the language file and the font stored under
    // the key followed by "/font".
    StaticText title(nullptr, "root/menu/title");
    EXPECT_EQ(title.dimensions(), (Dimensions2<int>{120, 40}));
    EXPECT_EQ(title.text_spot().dimensions(), (Dimensions2<int>{120, 40}));
    EXPECT_EQ(title.text(), L"Hello there");
    EXPECT_EQ(title.font(), skin()->find_font("root/menu/title/font"));
    EXPECT_EQ(title.text_spot().color(), Sexy::Color(10, 20, 30));
    // No font of the node: the font stays; a missing text shows its key.
    StaticString caption("root/menu/caption");
    EXPECT_EQ(caption.string_spot().text(), L"Label");
    EXPECT_EQ(caption.font(), nullptr);
    EXPECT_EQ(caption.string_spot().color(), Sexy::Color(1, 2, 3));
    StaticText missing(nullptr, "root/menu/nothing");
    EXPECT_EQ(missing.text(), L"root/menu/nothing");
    StaticTextMarkup framed(nullptr, "root/menu/frame", nullptr, nullptr, lang_property_manager_id);
    EXPECT_EQ(framed.dimensions(), (Dimensions2<int>{80, 30}));
}

} // namespace
