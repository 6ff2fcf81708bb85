/*
 * Checks how a text spot turns its properties into a font, a size and a position. A test gives
 * managers() two pieces of XML, the common properties first and the language ones second, then
 * makes a spot, usually sets its text, and calls load(). Position, alignment and layout come from
 * the common manager, font and color from the language one. Later tests edit properties after
 * load() and expect the spot to follow at once.
 */
#include "../gui/PropertyTestSupport.h"

#include <orvex/popcap_game/gui/SpotsPanelTextSpot.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

using namespace orvex;
using orvex::popcap_game::gui::SpotsPanelTextSpot;
using test_kit::TestFont;

namespace {

// The font "plain" is ten pixels a character and twelve a line.
class TextSpots : public property_test::PropertyFixture {
protected:
    // In TestFont's arguments the first number is the width of a character, the second the
    // distance from the top of a line to its baseline, and the third the line height. The sizes
    // and positions expected below are worked out from these.
    void SetUp() override {
        fonts_->fonts["plain"] = std::make_shared<TestFont>(10, 9, 12, 0);
        fonts_->fonts["wide"] = std::make_shared<TestFont>(20, 25, 30, 0);
    }
    // Returns the spot before load(), because a text set before loading changes which properties
    // are read.
    std::shared_ptr<SpotsPanelTextSpot> spot(const std::string& path = "root/guide/title") {
        return std::make_shared<SpotsPanelTextSpot>(path, popcap::common_property_manager_id, fonts_);
    }
};

// The text has twelve characters of ten pixels, so it is 120 wide and starts at 500 - 120 = 380.
TEST_F(TextSpots, RightAlignedTextIsDrawnFromItsAnchorLessItsWidth) {
    managers(R"(<guide><title position="500; 10" h_align="right"/></guide>)",
             R"(<guide><title font="plain"/></guide>)");
    auto title = spot();
    title->set_text(L"twelve chars");
    title->load();
    EXPECT_EQ(title->dimensions(), (math::Dimensions2<int>{120, 12}));
    EXPECT_EQ(title->position(), (math::Point2<int>{380, 10}));

    // The image can be tiny: the test looks at the strings the font recorded, not at pixels.
    Sexy::MemoryImage image(4, 4);
    Sexy::Graphics g(&image);
    title->draw(g, {7, 3});
    const auto& drawn = fonts_->fonts["plain"]->mDrawn;
    ASSERT_EQ(drawn.size(), 2u); // one string a word
    EXPECT_EQ(drawn[0].text, L"twelve");
    EXPECT_EQ(drawn[0].x, 387);
    // The offset of 3, the spot's own 10, and 9 down to the baseline.
    EXPECT_EQ(drawn[0].y, 3 + 10 + 9);
    EXPECT_EQ(drawn[1].text, L"chars");
    // The second word starts after "twelve" and a space, seven characters of ten pixels.
    EXPECT_EQ(drawn[1].x, 387 + 70);
}

// One row of the alignment table: the two property values and the top left corner they should
// give.
struct AlignCase {
    const char* h_align;
    const char* v_align;
    math::Point2<int> position;
};

void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.h_align << " " << c.v_align; }

class TextSpotAlignments : public TextSpots, public ::testing::WithParamInterface<AlignCase> {};

// A 40 x 12 text anchored at 100; 50.
TEST_P(TextSpotAlignments, AnchorMovesByWholeOrHalfTheSize) {
    managers(std::string(R"(<guide><title position="100; 50" h_align=")") + GetParam().h_align +
                 R"(" v_align=")" + GetParam().v_align + R"("/></guide>)",
             R"(<guide><title font="plain"/></guide>)");
    auto title = spot();
    title->set_text(L"four");
    title->load();
    EXPECT_EQ(title->position(), GetParam().position);
}

// Centering takes off half the size, 100 - 20 and 50 - 6; right and bottom take off all of it, 100
// - 40 and 50 - 12. Any other word, even one differing only in case, acts as left or top.
INSTANTIATE_TEST_SUITE_P(Alignments, TextSpotAlignments,
                         ::testing::Values(AlignCase{"left", "top", {100, 50}},
                                           AlignCase{"center", "center", {80, 44}},
                                           AlignCase{"right", "bottom", {60, 38}},
                                           AlignCase{"Right", "BOTTOM", {100, 50}}, // compared exactly
                                           AlignCase{"middle", "centre", {100, 50}}));

TEST_F(TextSpots, GivenTextKeepsTextKeyUnreadAndUncreated) {
    managers(R"(<guide><title/></guide>)", "");
    auto title = spot();
    title->set_text(L"Found it");
    title->load();
    EXPECT_TRUE(title->text_given());
    EXPECT_EQ(title->markup().text(), L"Found it");
    // Null means the key was not even created by load(), so no unused text_key shows up for a spot
    // whose text is set in code.
    EXPECT_EQ(property(popcap::common_property_manager_id, "root/guide/title", "text_key"), nullptr);
    // the other keys are created with their defaults
    EXPECT_EQ(value(popcap::common_property_manager_id, "root/guide/title", "max_width"), "1024");
}

TEST_F(TextSpots, WithoutAGivenTextTheKeyNamesTheText) {
    managers(R"(<guide><title text_key="guide_title"/></guide>)", "");
    auto title = spot();
    title->load();
    EXPECT_FALSE(title->text_given());
    // no skin is loaded: a text is shown as its own key
    EXPECT_EQ(title->markup().text(), L"guide_title");
    // The key stays bound after load(): a new value changes the text at once. After set_text() the
    // given text wins, and further edits of the key have no effect on it.
    edit(popcap::common_property_manager_id, "root/guide/title", "text_key", "other");
    EXPECT_EQ(title->markup().text(), L"other");
    title->set_text(L"given later");
    edit(popcap::common_property_manager_id, "root/guide/title", "text_key", "third");
    EXPECT_EQ(title->markup().text(), L"given later");
}

TEST_F(TextSpots, StyleComesFromTheLanguageManager) {
    managers(R"(<guide><title position="1; 2"/></guide>)",
             R"(<guide><title font="plain" color="10; 20; 30; 40"/></guide>)");
    auto title = spot();
    title->set_text(L"x");
    title->load();
    EXPECT_EQ(title->markup().font(), fonts_->fonts["plain"]);
    EXPECT_EQ(title->markup().color(), Sexy::Color(10, 20, 30, 40));
    EXPECT_EQ(value(popcap::lang_property_manager_id, "root/guide/title", "font"), "plain");
    // Each property belongs to one manager and must not be created in the other as well.
    EXPECT_EQ(value(popcap::common_property_manager_id, "root/guide/title", "font"), "<none>");
    EXPECT_EQ(value(popcap::lang_property_manager_id, "root/guide/title", "position"), "<none>");
}

// Without a font nothing can be measured, so the size is 0 by 0 even though a text is set. The
// loader is asked for the unknown name, but an empty name never reaches it.
TEST_F(TextSpots, UnknownOrEmptyFontNamesGiveNoFont) {
    managers("", R"(<guide><title font="missing"/><text font=""/></guide>)");
    for (const char* path : {"root/guide/title", "root/guide/text"}) {
        auto title = spot(path);
        title->set_text(L"abc");
        title->load();
        EXPECT_FALSE(title->markup().font()) << path;
        EXPECT_EQ(title->dimensions(), (math::Dimensions2<int>{0, 0})) << path;
    }
    EXPECT_EQ(fonts_->requests.count("missing"), 1u);
    EXPECT_EQ(fonts_->requests.count(""), 0u);
}

TEST_F(TextSpots, LayoutKeysStayBound) {
    managers(R"(<guide><title lines_h_align="center" line_offset="4" max_width="300"/></guide>)",
             R"(<guide><title font="plain"/></guide>)");
    auto title = spot();
    // The doubled backslash puts a backslash and an n into the text, and the markup reads the pair
    // as a line break.
    title->set_text(L"abcd\\nab");
    title->load();
    EXPECT_TRUE(title->markup().laid_out());
    EXPECT_EQ(title->markup().h_align(), 1);
    EXPECT_EQ(title->markup().line_spacing(), 4);
    EXPECT_EQ(title->markup().max_width(), 300);
    // The longer line has four characters, 4 * 10 = 40. Two lines of 12 with 4 between them make
    // 28.
    EXPECT_EQ(title->dimensions(), (math::Dimensions2<int>{40, 28}));

    const std::string set = "root/guide/title";
    edit(popcap::common_property_manager_id, set, "line_offset", "10");
    edit(popcap::common_property_manager_id, set, "lines_h_align", "right");
    edit(popcap::common_property_manager_id, set, "position", "5; 6");
    edit(popcap::common_property_manager_id, set, "v_align", "bottom");
    edit(popcap::lang_property_manager_id, set, "font", "wide");
    EXPECT_EQ(title->markup().h_align(), 2);
    EXPECT_EQ(title->markup().font(), fonts_->fonts["wide"]);
    // After the edits the wide font gives 4 * 20 = 80, and two lines of 30 with 10 between them
    // give 70. Bottom alignment then moves the text up by that new height.
    EXPECT_EQ(title->dimensions(), (math::Dimensions2<int>{80, 70}));
    EXPECT_EQ(title->position(), (math::Point2<int>{5, 6 - 70}));
}

// An unknown manager name and a null font loader must not stop load(); the spot falls back to its
// built-in values.
TEST_F(TextSpots, WithoutManagersTheDefaultsApply) {
    auto title = std::make_shared<SpotsPanelTextSpot>("root/none", "no_such_manager", nullptr);
    title->set_text(L"abc");
    title->load();
    EXPECT_FALSE(title->markup().font());
    EXPECT_EQ(title->markup().max_width(), 1024);
    EXPECT_EQ(title->h_align(), "left");
    EXPECT_EQ(title->position(), (math::Point2<int>{0, 0}));
}

// Font tags inside a text go through the markup's own loader, which has to hand back the same font
// objects as the spot's.
TEST_F(TextSpots, FontTagsLoadThroughTheSpotsFontLoader) {
    managers("", "");
    auto title = spot();
    title->load();
    ASSERT_TRUE(title->markup().font_loader());
    EXPECT_EQ(title->markup().font_loader()->load("wide"), fonts_->fonts["wide"]);
    EXPECT_FALSE(title->markup().font_loader()->load("missing"));
}

TEST_F(TextSpots, DesignModeOffersTheAlignmentChoices) {
    managers("", "");
    // Runs before load(), so the selecters exist by the time the spot sets up its properties.
    properties::create_property_value_selecters();
    auto title = spot();
    title->load();
    const std::vector<std::string> horizontal{"left", "center", "right"};
    EXPECT_EQ(choices("root/guide/title", "h_align"), horizontal);
    EXPECT_EQ(choices("root/guide/title", "v_align"), (std::vector<std::string>{"top", "center", "bottom"}));
    EXPECT_EQ(choices("root/guide/title", "lines_h_align"), horizontal);
}

} // namespace
