/*
 * Checks the edit box and the slider as layers over the framework's widgets. Input enters through
 * KeyChar, MouseDown or the listener that the widget reports to, and the tests watch the
 * callbacks, the texts and the values that come out. The controls add themselves to the container
 * passed to their constructor. The skinned tests first write pictures, fonts and a document, then
 * build controls by node name and compare them with what the skin holds.
 */
#include "GuiTestSupport.h"

#include "orvex/popcap/EditBox.h"
#include "orvex/popcap/Slidebar.h"

#include <RecordingGraphics.h>
#include <TestFont.h>
#include <sexy/EditListener.h>
#include <sexy/SliderListener.h>

#include <gtest/gtest.h>

#include <cwctype>

namespace {

using namespace orvex::popcap;

TEST(EditBox, IdsAreNeverReusedAndReportsGoToTheBoxOfTheirId) {
    Sexy::Widget container;
    // Allocated on the heap so that it can be deleted while the second box is still alive.
    auto* first = new EditBox(&container);
    EditBox second(&container);
    EXPECT_EQ(second.mId, first->mId + 1);
    EXPECT_TRUE(container.HasWidget(first));
    const int first_id = first->mId;
    EXPECT_EQ(find_edit_box(first_id), first);
    // Deleting the box takes it out of the container and out of the lookup by id. Its id is not
    // handed out again: with ids n and n + 1 taken, the third box gets n + 2.
    delete first;
    EXPECT_FALSE(container.HasWidget(reinterpret_cast<Sexy::Widget*>(first)));
    EXPECT_EQ(find_edit_box(first_id), nullptr);
    EditBox third(&container);
    EXPECT_EQ(third.mId, second.mId + 1);
    // One listener for every box; an unknown id answers false and does nothing.
    ASSERT_EQ(second.mListener, third.mListener);
    Sexy::EditListener& listener = *second.mListener;
    // The id of the deleted box now stands for an unknown one, as in a report that arrives late.
    EXPECT_FALSE(listener.AllowChar(first_id, L'a'));
    EXPECT_FALSE(listener.AllowKey(first_id, Sexy::KEYCODE_RETURN));
    EXPECT_FALSE(listener.AllowText(first_id, L"a"));
    listener.EditWidgetText(first_id, L"a");
    std::wstring entered;
    third.set_on_enter([&](const std::wstring& text) { entered = text; });
    third.set_text(L"Anna");
    // The handler receives the box's own text, not the text passed to the listener, hence "Anna"
    // below.
    listener.EditWidgetText(third.mId, L"ignored");
    EXPECT_EQ(entered, L"Anna");
    EXPECT_TRUE(listener.AllowKey(third.mId, Sexy::KEYCODE_RETURN));
    EXPECT_TRUE(listener.AllowText(third.mId, L"anything"));
}

TEST(EditBox, TheFilterRefusesCharactersAndChangesAreReportedOncePerUpdate) {
    Sexy::Widget container;
    EditBox box(&container);
    box.set_font(std::make_shared<test_kit::TestFont>());
    int changes = 0;
    box.set_on_change([&] { ++changes; });
    // The filter returns true for a character to keep, so this one refuses digits.
    box.set_char_filter([](wchar_t c) { return !std::iswdigit(static_cast<wint_t>(c)); });
    box.Update();
    EXPECT_EQ(changes, 0); // an empty text at the first update is no change
    box.KeyChar(L'7');
    box.Update();
    EXPECT_EQ(box.text(), L"");
    EXPECT_EQ(changes, 0);
    box.KeyChar(L'a');
    box.KeyChar(L'b');
    // Typing alone reports nothing. Update notices that the text differs, so two keys typed
    // between updates make one report.
    EXPECT_EQ(changes, 0);
    box.Update();
    EXPECT_EQ(box.text(), L"ab");
    EXPECT_EQ(changes, 1);
    box.Update();
    EXPECT_EQ(changes, 1);
    box.set_text(L"Carl");
    EXPECT_EQ(changes, 1);
    box.Update();
    EXPECT_EQ(changes, 2);
    // Setting the text it already has is no change, so the count stays at 2.
    box.set_text(L"Carl");
    box.Update();
    EXPECT_EQ(changes, 2);
    // No length limit by default.
    EXPECT_EQ(box.mMaxChars, -1);
    EXPECT_EQ(box.mMaxPixels, -1);
    // "Carl" has four characters, so a limit of 5 leaves room for one more.
    box.set_max_chars(5);
    box.KeyChar(L'x');
    box.KeyChar(L'y');
    EXPECT_EQ(box.text(), L"Caxrl"); // set_text kept the caret after "Ca"; "y" no longer fits
}

TEST(EditBox, TheBackgroundIsDrawnUnderTheText) {
    Sexy::Widget container;
    EditBox box(&container);
    box.Resize(0, 0, 100, 20);
    box.set_background(test_kit::make_named_image("field", 100, 20));
    test_kit::RecordingGraphics g;
    box.Draw(&g.graphics());
    // Stops the test before front() is called on an empty list, which would be undefined.
    ASSERT_FALSE(g.drawn_images().empty());
    EXPECT_EQ(g.drawn_images().front(), "field");
}

// Pictures and fonts have to be added before make_skin, which writes them into the manifest and
// loads it.
class SkinnedInputTest : public guitest::SkinTest {};

TEST_F(SkinnedInputTest, TheEditLookComesFromTheSkin) {
    add_font("root/name/font", "DejaVu Sans", 12);
    add_image("root/pictured", 80, 20, 0xFF203040u);
    // Both nodes share these colours, so the differences checked below come from the picture and
    // not from the document. Only hilite_text carries a fourth value, its alpha.
    const std::string colours = "<background color=\"1;2;3\"/><border color=\"4;5;6\"/><text color=\"7;8;9\"/>"
                                "<hilite color=\"10;11;12\"/><hilite_text color=\"13;14;15;128\"/>";
    make_skin("<name position=\"10; 20\" dimensions=\"200; 24\">" + colours + "</name><pictured>" + colours +
              "</pictured>");
    Sexy::Widget container;
    EditBox name(&container, "root/name");
    EXPECT_EQ(name.name(), "root/name");
    EXPECT_EQ(name.GetRect(), Sexy::Rect(10, 20, 200, 24));
    EXPECT_EQ(name.GetFont(), skin()->find_font("root/name/font").get());
    EXPECT_EQ(name.background(), nullptr);
    // The colour slots are, in order, background, border, text, hilite and hilite text.
    EXPECT_EQ(name.mColors[0], Sexy::Color(1, 2, 3));
    EXPECT_EQ(name.mColors[1], Sexy::Color(4, 5, 6));
    EXPECT_EQ(name.mColors[2], Sexy::Color(7, 8, 9));
    EXPECT_EQ(name.mColors[3], Sexy::Color(10, 11, 12));
    EXPECT_EQ(name.mColors[4], Sexy::Color(13, 14, 15, 128));
    EXPECT_TRUE(container.HasWidget(&name));
    // A background picture keeps the background and outline transparent.
    EditBox pictured(&container, "root/pictured");
    EXPECT_EQ(pictured.background(), skin()->find_image("root/pictured"));
    EXPECT_EQ(pictured.mColors[0], Sexy::Color(0, 0, 0, 0));
    EXPECT_EQ(pictured.mColors[1], Sexy::Color(0, 0, 0, 0));
    EXPECT_EQ(pictured.mColors[2], Sexy::Color(7, 8, 9));
    // The manifest has no font under this node, which leaves the font null instead of failing.
    EXPECT_EQ(pictured.GetFont(), nullptr);
}

TEST(Slidebar, ValuesInPercentAndReportsTimesAHundred) {
    Sexy::Widget container;
    auto thumb = test_kit::make_named_image("thumb", 10, 10);
    // The track picture is null; a slider needs only its thumb.
    Slidebar slider(&container, nullptr, thumb);
    EXPECT_TRUE(container.HasWidget(&slider));
    EXPECT_EQ(slider.mThumbImage, thumb.get());
    slider.set_value_percent(35);
    EXPECT_DOUBLE_EQ(slider.GetValue(), 0.35);
    slider.set_value(0.356f);
    // 35.6 percent reads back as 35, not 36.
    EXPECT_EQ(slider.value_percent(), 35);
    // Each whole percent has to survive the round trip. Plain truncation could lose one: in double
    // arithmetic 0.29 * 100 falls just below 29 and would give 28.
    for (int percent = 0; percent <= 100; ++percent) {
        slider.set_value_percent(percent);
        ASSERT_EQ(slider.value_percent(), percent);
    }
    std::vector<double> reports;
    slider.set_on_change([&](double value) { reports.push_back(value); });
    // The listener speaks in fractions of 1 and the callback in percent, so 0.5 arrives as 50. The
    // unknown id on the next line adds no report.
    slider.mListener->SliderVal(slider.mId, 0.5);
    slider.mListener->SliderVal(slider.mId + 1000, 0.7); // no such slider
    EXPECT_EQ(reports, (std::vector<double>{50.0}));
    // The framework's own dragging reports through the same listener.
    slider.Resize(0, 0, 110, 10);
    // The loop above left the value at 100 percent, so the thumb is at the right end and this
    // press lands on the track. The expected 55 is (60 - 5) / (110 - 10): half the thumb is taken
    // off the position and its whole width off the travel.
    slider.MouseDown(60, 5, 0, 1);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NEAR(reports[1], 55.0, 0.001);
}

TEST_F(SkinnedInputTest, TheSliderTakesItsPicturesAndPlaceFromTheSkin) {
    add_image("root/volume/thumb", 12, 12, 0xFF000000u);
    make_skin("<volume position=\"5; 6\" dimensions=\"150; 14\"/><bare/>");
    Sexy::Widget container;
    Slidebar slider(&container, "root/volume");
    EXPECT_EQ(slider.name(), "root/volume");
    EXPECT_EQ(slider.mThumbImage, skin()->find_image("root/volume/thumb").get());
    EXPECT_EQ(slider.mTrackImage, nullptr);
    EXPECT_EQ(slider.GetRect(), Sexy::Rect(5, 6, 150, 14));
    EXPECT_TRUE(container.HasWidget(&slider));
    // The node exists but has no thumb picture. Unlike the missing track above, that makes the
    // constructor throw, and the message names the full image id.
    try {
        Slidebar missing(&container, "root/bare");
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Image resource not found: root/bare/thumb");
    }
}

} // namespace
