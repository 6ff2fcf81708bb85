// Styled text buttons: the style node named by "button_style" gives fonts,
// colours, the pressed scale and the sound; the own node the caption and the
// frame the button is centred in.
#include "PropertyTestSupport.h"

#include <orvex/popcap/Control.h>
#include <orvex/popcap_game/gui/StringPushButtonProp.h>

using namespace orvex;
using orvex::popcap_game::gui::StringPushButtonProp;
using test_kit::TestFont;

namespace {

// Fixture with two fonts of known widths and a root control. A test calls managers() first,
// because a button takes its properties from the managers published there, then button(), and
// hands over fonts_ once it wants the caption rendered. Buttons are locals of the test body, so
// they are gone before TearDown withdraws the managers and before root is destroyed.
class StyledButtons : public property_test::PropertyFixture {
protected:
    void SetUp() override {
        // "Quit" renders 61 x 20: Q is 31 wide, the others 10.
        auto big = std::make_shared<TestFont>(10, 15, 20, 0);
        big->SetCharWidth(L'Q', 31);
        fonts_->fonts["big"] = big;
        // Q gets no special width in this font, so "Quiet" measures 5 x 5 = 25 wide and 10 high.
        fonts_->fonts["small"] = std::make_shared<TestFont>(5, 8, 10, 0);
        root.resize({1024, 768});
    }
    // The node is looked up in the common manager; menu_style applies unless a button_style
    // property names another set.
    std::unique_ptr<StringPushButtonProp> button(const std::string& node = "root/menu/quit") {
        return std::make_unique<StringPushButtonProp>(&root, node, StringPushButtonProp::menu_style,
                                                      popcap::common_property_manager_id);
    }
    static std::string style(const std::string& name) {
        return value(popcap::lang_property_manager_id, StringPushButtonProp::menu_style, name);
    }
    popcap::Control root;
};

const char* const framed_quit = R"(<menu><quit text_key="Quit" position="100; 100" dimensions="200; 50"/></menu>)";

// The language document starts empty, so the style values read back here can only come from
// constructing the button.
TEST_F(StyledButtons, AMissingStyleIsCreatedWithItsDefaults) {
    managers(framed_quit, "");
    auto quit = button();
    EXPECT_EQ(style("normal_font"), "");
    EXPECT_EQ(style("disabled_color"), "255; 255; 255; 255");
    EXPECT_EQ(style("on_select_scale"), "0.95");
    EXPECT_EQ(style("sound"), "");
    EXPECT_EQ(quit->font(), nullptr);
    EXPECT_EQ(quit->normal_picture(), nullptr) << "no font: nothing rendered";
    EXPECT_FLOAT_EQ(quit->on_select_scale(), 0.95f);
    EXPECT_EQ(quit->sound(), "");
    EXPECT_EQ(quit->normal_color(), Sexy::Color(255, 255, 255, 255));
    EXPECT_EQ(quit->label(), L"Quit");
    // The style names no font, so a loader changes nothing and receives no request.
    quit->set_font_loader(fonts_);
    EXPECT_EQ(quit->font(), nullptr);
    EXPECT_EQ(fonts_->requests.size(), 0u);
}

TEST_F(StyledButtons, TheCaptionIsCentredInItsFrameOnceTheFontsArrive) {
    managers(framed_quit, R"(<gui><button_styles><menu normal_font="big" active_color="255; 0; 0; 255"
        on_select_scale="0.9" sound="sounds/click"/></button_styles></gui>)");
    auto quit = button();
    EXPECT_EQ(quit->font(), nullptr) << "fonts wait for the loader";
    EXPECT_EQ(quit->frame().position(), (math::Point2<int>{100, 100}));
    EXPECT_EQ(quit->frame().parent(), &root);
    // The button is a child of root and not of its frame, so its position below includes the
    // frame's offset.
    EXPECT_EQ(quit->parent(), &root);
    quit->set_font_loader(fonts_);
    EXPECT_EQ(quit->font(), fonts_->fonts["big"]);
    EXPECT_EQ(quit->active_font(), nullptr) << "the framework button falls back to the normal font";
    EXPECT_EQ(quit->dimensions(), (math::Dimensions2<int>{61, 20}));
    // x = 100 + (200 - 61) / 2 = 169 with the half dropped, y = 100 + (50 - 20) / 2 = 115.
    EXPECT_EQ(quit->position(), (math::Point2<int>{169, 115}));
    EXPECT_EQ(quit->active_color(), Sexy::Color(255, 0, 0, 255));
    EXPECT_FLOAT_EQ(quit->on_select_scale(), 0.9f);
    EXPECT_EQ(quit->sound(), "sounds/click");

    // The wider frame gives (300 - 61) / 2 = 119, plus the frame's 100, with no call on the button
    // itself.
    edit(popcap::common_property_manager_id, "root/menu/quit", "dimensions", "300; 50");
    EXPECT_EQ(quit->position(), (math::Point2<int>{219, 115}));
    edit(popcap::common_property_manager_id, "root/menu/quit", "position", "0; 0");
    EXPECT_EQ(quit->position(), (math::Point2<int>{119, 15}));
    // One more letter of 10 makes the caption 71 wide, so x becomes 114.
    edit(popcap::common_property_manager_id, "root/menu/quit", "text_key", "Quiet");
    EXPECT_EQ(quit->label(), L"Quiet");
    EXPECT_EQ(quit->position(), (math::Point2<int>{(300 - 71) / 2, 15}));

    // Only the caption, the normal font and the frame move the button.
    quit->move({1, 2});
    edit(popcap::lang_property_manager_id, StringPushButtonProp::menu_style, "active_font", "small");
    edit(popcap::lang_property_manager_id, StringPushButtonProp::menu_style, "normal_color", "0; 0; 255; 255");
    EXPECT_EQ(quit->active_font(), fonts_->fonts["small"]);
    EXPECT_EQ(quit->position(), (math::Point2<int>{1, 2}));
    // A new normal font changes the caption's size to 25 x 10, so the button is centred again at
    // 137, 20 and the manual move is lost.
    edit(popcap::lang_property_manager_id, StringPushButtonProp::menu_style, "normal_font", "small");
    EXPECT_EQ(quit->position(), (math::Point2<int>{(300 - 25) / 2, 20}));
}

TEST_F(StyledButtons, ButtonsOfOneStyleChangeTogetherAndAButtonMayNameItsOwn) {
    managers(R"(<menu><play text_key="Play"/><quit text_key="Quit"/><off text_key="Off"/></menu>)",
             R"(<menu><off button_style="root/gui/button_styles/logoff"/></menu>
                <gui><button_styles><menu normal_font="big"/><logoff normal_font="small"/></button_styles></gui>)");
    auto play = button("root/menu/play");
    auto quit = button("root/menu/quit");
    auto off = button("root/menu/off");
    for (auto* b : {play.get(), quit.get(), off.get()}) b->set_font_loader(fonts_);
    EXPECT_EQ(off->font(), fonts_->fonts["small"]);
    EXPECT_EQ(play->font(), fonts_->fonts["big"]);
    // play and quit read the same property set, so one edit reaches both. The logoff style sets no
    // selected_color, so off stays at the default white.
    edit(popcap::lang_property_manager_id, StringPushButtonProp::menu_style, "selected_color", "9; 8; 7; 255");
    EXPECT_EQ(play->selected_color(), Sexy::Color(9, 8, 7, 255));
    EXPECT_EQ(quit->selected_color(), Sexy::Color(9, 8, 7, 255));
    EXPECT_EQ(off->selected_color(), Sexy::Color(255, 255, 255, 255));
}

} // namespace
