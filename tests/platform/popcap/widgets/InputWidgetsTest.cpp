// Edit widget limits and listener rules, the slider's value reports and the
// Flash stand-in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sexy/EditWidget.h"
#include "sexy/FlashWidget.h"
#include "sexy/Font.h"
#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"
#include "sexy/Slider.h"
#include "sexy/WidgetManager.h"

namespace {

// Every character 6 pixels wide.
struct FixedFont : Sexy::Font {
    FixedFont() {
        mHeight = 12;
        mAscent = 10;
    }
    int CharWidth(wchar_t) override { return 6; }
    // Paints nothing, so a pixel read back in the drawing test cannot come from a glyph.
    void DrawString(Sexy::Graphics*, int, int, const std::wstring&, const Sexy::Color&, const Sexy::Rect&) override {}
};

struct Listener : Sexy::EditListener {
    void EditWidgetText(int id, const std::wstring& text) override { entered.emplace_back(id, text); }
    // Refuses one character at a time, while AllowText refuses one exact whole text: "vet" passes
    // and only the result "veto" is turned down.
    bool AllowChar(int, wchar_t c) override { return c != L'#'; }
    bool AllowText(int, const std::wstring& text) override { return text != L"veto"; }
    std::vector<std::pair<int, std::wstring>> entered;
};

class EditTest : public ::testing::Test {
protected:
    void SetUp() override {
        edit.Resize(0, 0, 200, 20);
        wm.AddWidget(&edit);
        wm.SetFocus(&edit);
    }
    // Takes the edit widget out of the manager while both still exist.
    void TearDown() override { wm.RemoveAllWidgets(); }
    // Sends the characters through the manager, so they reach the edit widget only because SetUp
    // gave it the focus.
    void Type(const std::wstring& s) {
        for (wchar_t c : s) wm.KeyChar(c);
    }
    // Members are destroyed in reverse order, so the edit widget goes first and the listener it
    // points to outlives it.
    Sexy::WidgetManager wm;
    Listener listener;
    Sexy::EditWidget edit{7, &listener};
};

TEST_F(EditTest, TypingFiltersAndEnterReports) {
    Type(L"a#b");
    EXPECT_EQ(edit.GetText(), L"ab");
    Type(L"\r");
    ASSERT_EQ(listener.entered.size(), 1u);
    EXPECT_EQ(listener.entered[0], (std::pair<int, std::wstring>{7, L"ab"}));
    // Enter reported the text but left it in the widget, so the backspace turns "ab" into "a".
    Type(L"\b");
    EXPECT_EQ(edit.GetText(), L"a");
}

TEST_F(EditTest, CharacterLimitAndTextVeto) {
    edit.mMaxChars = 3;
    Type(L"abcd");
    EXPECT_EQ(edit.GetText(), L"abc");
    edit.SetText(L"vet");
    // -1 lifts the limit of 3. Otherwise the fourth character would be stopped by the count and
    // the listener's veto would not be what is tested.
    edit.mMaxChars = -1;
    Type(L"o");
    EXPECT_EQ(edit.GetText(), L"vet") << "the listener refused the whole text";
}

TEST_F(EditTest, PixelLimitNeedsTheFont) {
    edit.SetFont(std::make_shared<FixedFont>());
    // Three characters take 18 pixels and fit; a fourth would need 24.
    edit.mMaxPixels = 20; // three characters of 6 pixels
    Type(L"abcd");
    EXPECT_EQ(edit.GetText(), L"abc");
    EXPECT_FALSE(edit.InsertText(L"d")) << "nothing more fits";
}

TEST_F(EditTest, SelectionIsReplacedAndCaretMoves) {
    edit.SetText(L"hello");
    EXPECT_EQ(edit.mCursorPos, 5);
    // With true the caret keeps position 5, now between "hello" and the space, where the selection
    // below starts.
    edit.SetText(L"hello world", true);
    EXPECT_EQ(edit.mCursorPos, 5) << "the caret stays";
    wm.KeyDown(Sexy::KEYCODE_SHIFT);
    // Home with Shift held selects from the caret at 5 back to 0.
    wm.KeyDown(Sexy::KEYCODE_HOME);
    wm.KeyUp(Sexy::KEYCODE_SHIFT);
    EXPECT_EQ(edit.GetSelection(), L"hello");
    Type(L"J");
    EXPECT_EQ(edit.GetText(), L"J world");
    // Typing over the selection left the caret at 1, behind the "J", so Delete removes the space
    // that follows it.
    wm.KeyDown(Sexy::KEYCODE_DELETE);
    EXPECT_EQ(edit.GetText(), L"Jworld");
}

TEST_F(EditTest, PasteInsertsAsMuchAsFits) {
    edit.mMaxChars = 5;
    edit.SetText(L"ab");
    // The refused '#' is skipped and does not end the insertion: "c", "d" and "e" fill the five
    // places, "f" and "g" are dropped.
    edit.InsertText(L"c#defg");
    EXPECT_EQ(edit.GetText(), L"abcde");
}

TEST_F(EditTest, DrawsWithTheColourTable) {
    edit.SetFont(std::make_shared<FixedFont>());
    edit.SetColor(Sexy::EditWidget::COLOR_BKG, Sexy::Color(0, 0, 255));
    Sexy::MemoryImage screen(210, 30);
    Sexy::Graphics g(&screen);
    wm.DrawWidgetsTo(&g);
    // Row 10, column 100 of an image 210 pixels wide, a point inside the 200 by 20 widget. The
    // mask drops the alpha byte.
    EXPECT_EQ(screen.GetBits()[10 * 210 + 100] & 0x00FFFFFF, 0x0000FFu);
}

struct SliderLog : Sexy::SliderListener {
    void SliderVal(int id, double v) override { values.emplace_back(id, v); }
    std::vector<std::pair<int, double>> values;
};

TEST(SliderTest, SetValueClampsAndDraggingReports) {
    Sexy::MemoryImage thumb(10, 10);
    SliderLog log;
    Sexy::Slider slider(nullptr, &thumb, 3, &log);
    // A width of 110 less the 10 pixel thumb leaves 100 pixels of travel. The press at 55 centres
    // the thumb with its left edge at 50, which gives 50 / 100 = 0.5.
    slider.Resize(0, 0, 110, 10);
    slider.SetValue(2.0);
    EXPECT_EQ(slider.GetValue(), 1.0);
    slider.SetValue(-1);
    EXPECT_EQ(slider.GetValue(), 0.0);
    EXPECT_TRUE(log.values.empty()) << "SetValue does not report";
    slider.MouseDown(55, 5, 0, 1); // beside the thumb: centres it there
    ASSERT_EQ(log.values.size(), 1u);
    EXPECT_EQ(log.values[0].first, 3);
    EXPECT_DOUBLE_EQ(log.values[0].second, 0.5);
    // Far past the right end, so the reported value is held at 1.0.
    slider.MouseDrag(200, 5);
    EXPECT_DOUBLE_EQ(log.values.back().second, 1.0);
    slider.MouseUp(200, 5, 0, 1);
    slider.MouseDrag(0, 5);
    EXPECT_EQ(log.values.size(), 2u) << "no reports after the release";
}

TEST(FlashTest, NeverPlaysDrawsBlackHoldsOneChild) {
    Sexy::FlashWidget flash(1);
    EXPECT_FALSE(flash.StartAnimation("logo.swf"));
    EXPECT_FALSE(flash.IsPlaying());
    Sexy::Widget a, b;
    flash.AddWidget(&a);
    // The second child takes the place of the first instead of joining it.
    flash.AddWidget(&b);
    EXPECT_EQ(flash.GetWidgets(), (Sexy::WidgetList{&b}));
    Sexy::MemoryImage screen(8, 8);
    Sexy::Graphics g(&screen);
    g.SetColor(Sexy::Color(255, 255, 255));
    // White goes down first, so the black pixel read below must come from Draw.
    g.FillRect(0, 0, 8, 8);
    flash.Resize(0, 0, 8, 8);
    flash.Draw(&g);
    EXPECT_EQ(screen.GetBits()[3 * 8 + 3] & 0x00FFFFFF, 0u);
    flash.RemoveAllWidgets();
}

} // namespace
