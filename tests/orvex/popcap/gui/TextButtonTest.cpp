/*
 * Checks three kinds of buttons: one that paints its label into a picture for each state, one that
 * shows images for a check state, and one drawn in a grey framed style. The text button uses a
 * test font of solid cells, so single pixels can be predicted from character width and ascent. The
 * check button is driven by simulated mouse events or by its setters, and its current image shows
 * the state reached. The framed button is drawn into a bitmap of its own size, whose edges, face
 * and label are then examined.
 */
#include "GuiTestSupport.h"

#include "orvex/popcap/ImageCheckButton.h"
#include "orvex/popcap/StringPushButton.h"
#include "orvex/popcap/WinPushButton.h"
#include "orvex/popcap/utils.h"

#include <RecordingGraphics.h>
#include <TestFont.h>
#include <sexy/Graphics.h>
#include <sexy/SysFont.h>

#include <gtest/gtest.h>

namespace {

using namespace orvex::popcap;
using orvex::math::Dimensions2;
using orvex::math::Point2;
using guitest::pixel;

// One colour for each state, so that a pixel tells which picture it came from. Pixels are read as
// alpha, red, green, blue: 90 is 0x5A, so the disabled label reads 0xFF5A5A5A.
const Sexy::Color red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), grey(90, 90, 90);

// A button labelled with the test font: 8 pixels per character, 12 high.
struct LabelledButton {
    // The font is given last, when colours and label are known. Play has four characters of 8
    // pixels, so the pictures are 32 x 12. The fixture keeps the font too, which lets a test look
    // at what was drawn with it.
    LabelledButton() {
        button.set_normal_color(red);
        button.set_active_color(green);
        button.set_disabled_color(grey);
        button.set_label(L"Play");
        button.set_font(font);
    }
    std::shared_ptr<test_kit::TestFont> font = std::make_shared<test_kit::TestFont>(8, 10, 12);
    StringPushButton button{nullptr};
};

TEST(StringPushButton, FourPicturesSizedByTheFontAndTheButtonFitsThem) {
    LabelledButton b;
    StringPushButton& button = b.button;
    for (Sexy::MemoryImage* picture :
         {button.normal_picture(), button.active_picture(), button.selected_picture(), button.disabled_picture()}) {
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetWidth(), 32);
        EXPECT_EQ(picture->GetHeight(), 12);
    }
    EXPECT_EQ(button.dimensions(), Dimensions2<int>(32, 12));
    EXPECT_EQ(button.current_picture(), button.normal_picture());
    // The label's baseline lies at the ascent: cells 7 wide from the top.
    EXPECT_EQ(pixel(*button.normal_picture(), 0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(*button.normal_picture(), 6, 11), 0xFFFF0000u);
    // The eighth column of a character is the gap between cells and stays fully transparent.
    EXPECT_EQ(pixel(*button.normal_picture(), 7, 0), 0u);
    EXPECT_EQ(pixel(*button.active_picture(), 0, 0), 0xFF00FF00u);
    EXPECT_EQ(pixel(*button.disabled_picture(), 0, 0), 0xFF5A5A5Au);
    ASSERT_FALSE(b.font->mDrawn.empty());
    EXPECT_EQ(b.font->mDrawn.back().clip, Sexy::Rect(0, 0, 0, 0));
    // Per-state fonts: a wider active font draws into the normal picture's size.
    auto wide = std::make_shared<test_kit::TestFont>(16, 10, 12);
    // Four characters of 16 pixels would need 64, but the picture keeps the 32 of the normal font
    // and the label is cut off. Column 7 is a gap in the normal picture and lies inside the wider
    // cell here, which shows that the new font was used.
    button.set_active_font(wide);
    EXPECT_EQ(button.active_picture()->GetWidth(), 32);
    EXPECT_EQ(pixel(*button.active_picture(), 7, 0), 0xFF00FF00u);
    EXPECT_EQ(pixel(*button.normal_picture(), 7, 0), 0u);
}

TEST(StringPushButton, WithoutASelectedFontThePressedLookIsTheActiveOneShrunkAboutItsCentre) {
    // No scale is set at first, so the 0.95 used below is the button's default. Only the active
    // colour is given, because the pressed look is derived from the active picture.
    StringPushButton button(nullptr);
    button.set_active_color(red);
    button.set_label(L"M");
    button.set_font(std::make_shared<test_kit::TestFont>(41, 20, 20)); // one 40 x 20 cell in a 41 x 20 picture
    Sexy::MemoryImage& shrunk = *button.selected_picture();
    // 0.95 about (20.5, 10): the cell of x 0 to 40, y 0 to 20 now spans x 1.0
    // to 39.0 and y 0.5 to 19.5, so the pixels of column 0, column 39 and
    // row 19 fall outside it.
    for (int x = 0; x < 41; ++x)
        EXPECT_EQ(pixel(shrunk, x, 10), x >= 1 && x <= 38 ? 0xFFFF0000u : 0u) << x;
    // Measured at pixel centres, row 0 at 0.5 lies on the upper edge and is filled, while row 19
    // at 19.5 lies on the lower edge and is not.
    for (int y = 0; y < 20; ++y) EXPECT_EQ(pixel(shrunk, 20, y), y <= 18 ? 0xFFFF0000u : 0u) << y;
    EXPECT_EQ(pixel(*button.active_picture(), 0, 10), 0xFFFF0000u);
    EXPECT_EQ(pixel(*button.active_picture(), 20, 19), 0xFFFF0000u);
    // At scale 1 the pressed picture is the active one.
    button.set_on_select_scale(1.0f);
    // Both pictures are asked for again after the scale has changed, instead of reading through
    // the earlier reference.
    Sexy::MemoryImage& same = *button.selected_picture();
    Sexy::MemoryImage& active = *button.active_picture();
    // The inner check is an ASSERT, so the first differing pixel ends the test instead of
    // reporting up to 820 of them.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 41; ++x) ASSERT_EQ(pixel(same, x, y), pixel(active, x, y)) << x << "," << y;
    // With a selected font the label is drawn in it, white by default.
    button.set_selected_font(std::make_shared<test_kit::TestFont>(41, 20, 20));
    EXPECT_EQ(pixel(*button.selected_picture(), 20, 10), 0xFFFFFFFFu);
}

TEST(StringPushButton, PicturesFollowTheNotificationsAndDrawingIsUnstretched) {
    LabelledButton b;
    StringPushButton& button = b.button;
    button.on_activated();
    EXPECT_EQ(button.current_picture(), button.active_picture());
    // Pressing takes precedence over the active look that on_activated just gave.
    button.set_pressed(true);
    EXPECT_EQ(button.current_picture(), button.selected_picture());
    button.release();
    EXPECT_EQ(button.current_picture(), button.normal_picture()); // not hovered: on_activated alone sets no flag
    // A new label resets the current picture to the normal one.
    button.on_activated();
    button.set_label(L"Quit");
    EXPECT_EQ(button.current_picture(), button.normal_picture());
    test_kit::RecordingGraphics g;
    button.disable();
    button.on_draw(&g.graphics());
    ASSERT_EQ(g.calls().size(), 1u);
    // The picture goes to (0, 0) with a plain Blt at its own 32 x 12. StretchBlt would fail this
    // prefix.
    EXPECT_EQ(g.calls()[0].rfind("Blt image 32x12 0 0", 0), 0u) << g.calls()[0];
}

// A label without characters still yields pictures, 0 wide and as high as the font. The pressed
// picture has to cope with having nothing to shrink, and the draw at the end needs only to get
// through.
TEST(StringPushButton, AnEmptyLabelGivesPicturesOfNoWidth) {
    LabelledButton b;
    b.button.set_label(L"");
    ASSERT_NE(b.button.selected_picture(), nullptr);
    EXPECT_EQ(b.button.selected_picture()->GetWidth(), 0);
    EXPECT_EQ(b.button.dimensions(), Dimensions2<int>(0, 12));
    test_kit::RecordingGraphics g;
    b.button.on_draw(&g.graphics());
}

// Without a font nothing can be measured or painted, so the old pictures stay, down to the same
// pointer. The label and the pictures then disagree: the size is still the 32 x 12 of Play.
TEST(StringPushButton, AnEmptyFontKeepsThePicturesAndTheSize) {
    LabelledButton b;
    Sexy::MemoryImage* before = b.button.normal_picture();
    b.button.set_font(nullptr);
    b.button.set_label(L"A much longer label");
    EXPECT_EQ(b.button.normal_picture(), before);
    EXPECT_EQ(b.button.dimensions(), Dimensions2<int>(32, 12));
}

class StyledButtonTest : public guitest::SkinTest {};

// Place and label belong to the button's own node, while fonts, colours and the pressed scale come
// from the style node. This lets many buttons share one style. The size is in neither: it follows
// from the font and the label.
TEST_F(StyledButtonTest, StyleNodesGiveFontsColoursPlaceAndLabel) {
    // The font is registered under the style path with /font added, the name the button looks for.
    add_font("root/styles/menu/font", "DejaVu Sans", 14);
    make_skin("<styles><menu on_select_scale=\"0.5\"><normal color=\"10;20;30\"/><active color=\"40;50;60\"/>"
              "</menu></styles><menu><quit position=\"300; 400\"/></menu>",
              "<menu><quit label=\"Quit\"/></menu><styles><menu>Styled</menu></styles>");
    StringPushButton button(nullptr, "root/menu/quit", "root/styles/menu");
    EXPECT_EQ(button.position(), Point2<int>(300, 400));
    EXPECT_EQ(button.label(), L"Quit");
    EXPECT_EQ(button.font(), skin()->find_font("root/styles/menu/font"));
    EXPECT_EQ(button.normal_color(), Sexy::Color(10, 20, 30));
    EXPECT_EQ(button.active_color(), Sexy::Color(40, 50, 60));
    EXPECT_FLOAT_EQ(button.on_select_scale(), 0.5f);
    EXPECT_EQ(button.dimensions().width, button.font()->StringWidth(L"Quit"));
    EXPECT_EQ(button.dimensions().height, button.font()->GetHeight());
    // The label node form takes the label from that node.
    StringPushButton relabelled(nullptr, "root/menu/quit", "root/styles/menu", "root/menu/quit");
    EXPECT_EQ(relabelled.label(), L"Quit");
    // read_style takes everything from one node, the label from its text.
    StringPushButton styled(nullptr, "root/styles/menu");
    EXPECT_EQ(styled.label(), L"Styled");
    EXPECT_EQ(styled.normal_color(), Sexy::Color(10, 20, 30));
    EXPECT_FLOAT_EQ(styled.on_select_scale(), 0.5f);
    // The style gives the active state a colour but no font, so its font stays null.
    EXPECT_EQ(styled.active_font(), nullptr);
}

// The style is read in the constructor, so the exception leaves no button behind. The message
// names the full font path, which is the style path with /font added.
TEST_F(StyledButtonTest, AMissingFontThrowsItsText) {
    make_skin("<styles><plain/></styles>");
    try {
        StringPushButton button(nullptr, "root/styles/plain");
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Font resource not found: root/styles/plain/font");
    }
}

// ---- ImageCheckButton -------------------------------------------------------------

class CheckButtonTest : public ::testing::Test {
protected:
    // The box covers 10 to 30 on both axes, so in these tests (15, 15) is over it and (100, 100)
    // is beside it but still inside root. Only root is added to the manager; the box belongs to it
    // as a child. No disabled pictures are given here, so a test can see what is shown without
    // them.
    void SetUp() override {
        root.resize({400, 400});
        screen.manager.AddWidget(root.widget());
        box.move({10, 10});
        box.resize({20, 20});
        box.set_normal_image(normal);
        box.set_active_image(active);
        box.set_selected_image(selected);
        box.set_checked_normal_image(checked_normal);
        box.set_checked_active_image(checked_active);
        box.set_checked_selected_image(checked_selected);
        box.set_on_check([this](bool on) { checks.push_back(on); });
    }
    // Taken out while root still exists, so the manager does not keep a widget that is about to be
    // destroyed.
    void TearDown() override { screen.manager.RemoveWidget(root.widget()); }

    // The order matters: the box is given the address of root, so root is built before it and
    // destroyed after it, and the screen outlives both.
    guitest::Screen screen;
    Control root;
    ImageCheckButton box{&root, ""};
    std::shared_ptr<Sexy::Image> normal = test_kit::make_named_image("normal", 20, 20),
                                 active = test_kit::make_named_image("active", 20, 20),
                                 selected = test_kit::make_named_image("selected", 20, 20),
                                 checked_normal = test_kit::make_named_image("checked-normal", 20, 20),
                                 checked_active = test_kit::make_named_image("checked-active", 20, 20),
                                 checked_selected = test_kit::make_named_image("checked-selected", 20, 20);
    std::vector<bool> checks;
};

// The check flips on release, not on press: during the press the picture is still the selected one
// of the old state. After the release the mouse is still over the box, so the checked active
// picture follows, and the normal one only when the mouse leaves.
TEST_F(CheckButtonTest, AReleaseOverTheBoxFlipsTheCheck) {
    EXPECT_EQ(box.current_image(), normal);
    screen.move(15, 15);
    EXPECT_EQ(box.current_image(), active);
    screen.press(15, 15);
    EXPECT_EQ(box.current_image(), selected);
    screen.release(15, 15);
    EXPECT_TRUE(box.is_checked());
    EXPECT_EQ(box.current_image(), checked_active);
    EXPECT_EQ(checks, (std::vector<bool>{true}));
    screen.move(100, 100);
    EXPECT_EQ(box.current_image(), checked_normal);
    // A release away from the box keeps the check.
    screen.move(15, 15);
    screen.press(15, 15);
    EXPECT_EQ(box.current_image(), checked_selected);
    screen.move(100, 100);
    // The press began on the box but ends outside, so neither the check nor the handler is
    // touched, and the count stays at 1.
    screen.release(100, 100);
    EXPECT_TRUE(box.is_checked());
    EXPECT_EQ(box.current_image(), checked_normal);
    EXPECT_EQ(checks.size(), 1u);
}

// The handler also runs for a change made by code, not just by the mouse, so a handler that calls
// set_checked with a different value would be called again. The picture takes both check and hover
// into account: unchecking under the mouse gives the active one.
TEST_F(CheckButtonTest, SetCheckedCallsTheHandlerOnlyForANewValue) {
    box.set_checked(false);
    EXPECT_TRUE(checks.empty());
    box.set_checked(true);
    EXPECT_EQ(checks, (std::vector<bool>{true}));
    EXPECT_EQ(box.current_image(), checked_normal);
    screen.move(15, 15);
    box.set_checked(false);
    EXPECT_EQ(box.current_image(), active);
}

TEST_F(CheckButtonTest, ADisabledBoxShowsTheDisabledPictureOfItsCheckState) {
    box.set_checked(true);
    box.disable();
    // Each call uses a new recorder, so the list holds the images of one draw only.
    auto drawn = [&] {
        test_kit::RecordingGraphics g;
        box.on_draw(&g.graphics());
        return g.drawn_images();
    };
    EXPECT_EQ(drawn(), (std::vector<std::string>{"checked-normal"})); // no checked-disabled picture
    box.set_disabled_image(test_kit::make_named_image("disabled", 20, 20));
    // A disabled picture for the unchecked state is no substitute: a checked box looks only among
    // its checked pictures and falls back to the checked normal one.
    EXPECT_EQ(drawn(), (std::vector<std::string>{"checked-normal"}));
    box.set_checked_disabled_image(test_kit::make_named_image("checked-disabled", 20, 20));
    EXPECT_EQ(drawn(), (std::vector<std::string>{"checked-disabled"}));
    box.set_checked(false);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"disabled"}));
}

TEST(ImageCheckButton, TheFirstNormalImageBecomesCurrent) {
    ImageCheckButton box(nullptr, "");
    EXPECT_EQ(box.current_image(), nullptr);
    auto first = test_kit::make_named_image("first", 2, 2);
    box.set_normal_image(first);
    // The second call does not replace the current image, since one has already been chosen.
    box.set_normal_image(test_kit::make_named_image("second", 2, 2));
    EXPECT_EQ(box.current_image(), first);
    EXPECT_TRUE(box.content_flag());
}

// ---- WinPushButton ---------------------------------------------------------------

std::shared_ptr<Sexy::MemoryImage> drawn(WinPushButton& button) {
    // The bitmap has the size of the button, so its pixel coordinates are the button's own. The
    // odd colour set beforehand shows whether on_draw puts the caller's colour back.
    const Dimensions2<int> size = button.dimensions();
    auto image = std::make_shared<Sexy::MemoryImage>(size.width, size.height);
    Sexy::Graphics g(image.get());
    g.SetColor(Sexy::Color(1, 2, 3));
    button.on_draw(&g);
    EXPECT_EQ(g.GetColor(), Sexy::Color(1, 2, 3)); // restored
    return image;
}

// The box of the pixels that are no part of the frame recipe's colours.
Sexy::Rect ink_box(Sexy::MemoryImage& image) {
    // The bounds start the wrong way round, so the first pixel found sets all four. If there is
    // none, the width comes out negative, -1 - 1048576 + 1, which the caller catches by asking for
    // more than 0.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    // Two pixels are left out on every side, because the frame and the inner shadow differ from
    // the face colour and would count as ink.
    for (int y = 2; y < image.GetHeight() - 2; ++y)
        for (int x = 2; x < image.GetWidth() - 2; ++x)
            if (pixel(image, x, y) != 0xFFD4D0C8u) {
                left = std::min(left, x), top = std::min(top, y);
                right = std::max(right, x), bottom = std::max(bottom, y);
            }
    // Both bounds are inclusive, hence the added 1.
    return {left, top, right - left + 1, bottom - top + 1};
}

// With a size of 20 x 10 the last column is 19 and the last row 9. The dark edge owns the right
// column from the top corner down as well as the bottom corner. The shadow lies one pixel further
// in, in column 18 and row 8.
TEST(WinPushButton, TheGreyRecipeInTheNormalAndThePressedState) {
    WinPushButton button;
    button.resize({20, 10});
    auto up = drawn(button);
    EXPECT_EQ(pixel(*up, 5, 5), 0xFFD4D0C8u);  // face
    EXPECT_EQ(pixel(*up, 0, 0), 0xFFFFFFFFu);  // light edges
    EXPECT_EQ(pixel(*up, 0, 8), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(*up, 19, 0), 0xFF404040u); // dark edges
    EXPECT_EQ(pixel(*up, 5, 9), 0xFF404040u);
    EXPECT_EQ(pixel(*up, 19, 9), 0xFF404040u);
    EXPECT_EQ(pixel(*up, 5, 8), 0xFF808080u); // inner shadow
    EXPECT_EQ(pixel(*up, 18, 3), 0xFF808080u);
    EXPECT_EQ(pixel(*up, 18, 8), 0xFF808080u);
    // Pressing turns the top and left edges from light to dark and drops the shadow, so column 18
    // and row 8 show the plain face.
    button.set_pressed(true);
    auto down = drawn(button);
    EXPECT_EQ(pixel(*down, 0, 0), 0xFF404040u);
    EXPECT_EQ(pixel(*down, 5, 0), 0xFF404040u);
    EXPECT_EQ(pixel(*down, 0, 5), 0xFF404040u);
    EXPECT_EQ(pixel(*down, 5, 8), 0xFFD4D0C8u); // no inner shadow
    EXPECT_EQ(pixel(*down, 18, 3), 0xFFD4D0C8u);
}

TEST(WinPushButton, TheLabelIsCentredMovesWhenPressedAndGreysWhenDisabled) {
    WinPushButton button;
    button.set_label("OK");
    const std::shared_ptr<Sexy::Font> font = button.font();
    ASSERT_NE(font, nullptr);
    // The same font object is expected, not an equal one, so the default font comes from the
    // shared cache.
    EXPECT_EQ(font, sys_font_cache().font("Courier New", 12));
    // The extra 4 leaves 2 pixels on each side of the text, as wide as the border ink_box skips.
    EXPECT_EQ(button.preferred_size(), Dimensions2<int>(font->StringWidth(L"OK") + 4, font->GetHeight() + 4));
    button.resize({60, 30});
    const Sexy::Rect up = ink_box(*drawn(button));
    ASSERT_GT(up.mWidth, 0);
    // The middle of a 60 wide button is 30. The tolerance is needed because the ink of the letters
    // does not fill their character cells evenly.
    EXPECT_NEAR(up.mX + up.mWidth / 2.0, 30, 3);
    button.set_pressed(true);
    const Sexy::Rect down = ink_box(*drawn(button));
    // The pressed label moves by one pixel to the right and one down, while the ink itself keeps
    // its shape.
    EXPECT_EQ(down.mX, up.mX + 1);
    EXPECT_EQ(down.mY, up.mY + 1);
    // Released first, so that the next drawing shows the disabled look without the pressed one.
    button.release();
    button.disable();
    auto greyed = drawn(button);
    bool light = false, black = false;
    // Searches the inside without the two-pixel border for two exact colours: the light grey must
    // occur somewhere, and pure black nowhere.
    for (int y = 2; y < 28; ++y)
        for (int x = 2; x < 58; ++x) {
            light |= pixel(*greyed, x, y) == 0xFFC0C0C0u;
            black |= pixel(*greyed, x, y) == 0xFF000000u;
        }
    EXPECT_TRUE(light);
    EXPECT_FALSE(black);
}

} // namespace
