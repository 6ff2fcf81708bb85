/*
 * Checks the button that is made of spots, the alignment, text and scaling rules the spots share,
 * and the picture and text spots built from property nodes. The button tests use spots that log
 * each draw and hit question, so order, state and passed coordinates can be compared as text. The
 * property tests write a node, build a spot on it, then draw into an empty picture and count
 * pixels, or edit a value and look at the spot again. States are numbered 0 normal, 1 active, 2
 * selected and 3 disabled throughout. Several expectations depend on the edits made before them,
 * so the order inside a test matters.
 */
#include "PropertyTestSupport.h"

#include "../../orvex/popcap/gui/GuiTestSupport.h"

#include <orvex/popcap/Control.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap_game/gui/ButtonWithSpots.h>
#include <orvex/popcap_game/gui/ImageButtonSpot.h>
#include <orvex/popcap_game/gui/TextButtonSpot.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/Widget.h>

#include <climits>

using namespace orvex;
using orvex::popcap_game::gui::ButtonWithSpots;
using orvex::popcap_game::gui::ImageButtonSpot;
using orvex::popcap_game::gui::TextButtonSpot;
namespace spots = orvex::popcap_game::gui::spots;
namespace gui = orvex::popcap_game::gui;
using test_kit::TestFont;

namespace {

using Log = std::vector<std::string>;

// A spot of fixed rectangle that logs its draws and hit questions.
class LoggedSpot : public ButtonWithSpots::BaseSpot {
public:
    // Keeps a reference to the log, so the log must live as long as the spot is used.
    LoggedSpot(std::string name, Log& log, math::Rect2 rect = {0, 0, 10, 10})
        : name_(std::move(name)), log_(log), rect_(rect) {}
    // An entry is the name and the state, for example "first 0".
    void draw(Sexy::Graphics&, int state) override { log_.push_back(name_ + " " + std::to_string(state)); }
    math::Point2<int> position(int) override { return {rect_.left, rect_.top}; }
    math::Dimensions2<int> dimensions(int) override { return rect_.dimensions(); }
    // Logs before answering, so an empty log proves that the button never asked the spot.
    bool inside(math::Point2<int> point, int) override {
        log_.push_back(name_ + " at " + std::to_string(point.x) + " " + std::to_string(point.y));
        return rect_.inside(point);
    }

private:
    std::string name_;
    Log& log_;
    math::Rect2 rect_;
};

class Buttons : public ::testing::Test {
protected:
    // Puts the button on a live screen so that mouse moves and presses reach it. It covers x 100
    // to 149 and y 100 to 129.
    void SetUp() override {
        root.resize({400, 400});
        screen.manager.AddWidget(root.widget());
        root.add_child(&button);
        button.move({100, 100});
        button.resize({50, 30});
    }
    // The widget has to leave the manager here: root is destroyed before screen, and the manager
    // would be left with a pointer to a dead widget.
    void TearDown() override { screen.manager.RemoveWidget(root.widget()); }
    // Calls the button's drawing directly and returns only what that call logged.
    Log draw() {
        Sexy::MemoryImage target(8, 8);
        Sexy::Graphics g(&target);
        // Drops hit questions logged by earlier mouse moves, which would otherwise mix with the
        // draws.
        log.clear();
        button.on_draw(&g);
        Log out;
        // Hands the entries over and leaves the log empty for the next check.
        out.swap(log);
        return out;
    }

    guitest::Screen screen;
    popcap::Control root;
    ButtonWithSpots button;
    Log log;
};

TEST_F(Buttons, WithoutSpotsNothingIsDrawnOrHitAndTheBoundsAreInverted) {
    EXPECT_FALSE(button.widget()->mClip);
    EXPECT_TRUE(button.has_own_hand_cursor());
    EXPECT_TRUE(draw().empty());
    EXPECT_FALSE(button.inside({110, 110}));
    // Origin and extent begin at the opposite ends of the int range, so the first real spot
    // replaces both; until then the origin lies beyond the extent.
    EXPECT_EQ(button.spots_origin(), (math::Point2<int>{INT_MAX, INT_MAX}));
    EXPECT_EQ(button.spots_extent(), (math::Point2<int>{INT_MIN, INT_MIN}));
    // A null spot is ignored rather than stored.
    button.add_spot(nullptr);
    EXPECT_TRUE(button.spots().empty());
}

TEST_F(Buttons, EqualLevelsKeepTheirOrderAndARaisedSpotGoesOnTopAtTheNextUpdate) {
    auto first = std::make_shared<LoggedSpot>("first", log);
    auto second = std::make_shared<LoggedSpot>("second", log);
    button.add_spot(first);
    button.add_spot(second);
    EXPECT_EQ(first->owner(), &button);
    // Settles the order first, so that the flag checks below see only what set_level does.
    button.on_update(0.01f);
    EXPECT_FALSE(button.order_dirty());
    EXPECT_EQ(draw(), (Log{"first 0", "second 0"}));

    // Setting the level a spot already has does not mark the order as changed.
    first->set_level(0);
    EXPECT_FALSE(button.order_dirty());
    first->set_level(2);
    EXPECT_TRUE(button.order_dirty());
    EXPECT_EQ(draw(), (Log{"first 0", "second 0"})) << "the order changes at the update";
    button.on_update(0.01f);
    EXPECT_EQ(draw(), (Log{"second 0", "first 0"}));

    // Clearing also detaches the spots, so a spot kept by someone else no longer marks this button
    // when its level changes.
    button.clear_spots();
    EXPECT_EQ(first->owner(), nullptr);
    first->set_level(5);
    EXPECT_FALSE(button.order_dirty());
}

TEST_F(Buttons, SpotsAreHitOnlyInsideTheButtonWithPointsRelativeToIt) {
    // The rectangle reaches from -20 to 80, wider than the button on both sides, to show that the
    // button's own area is tested first.
    button.add_spot(std::make_shared<LoggedSpot>("back", log, math::Rect2{-20, 0, 80, 10}));
    EXPECT_FALSE(button.inside({90, 105})) << "left of the button though the spot covers it";
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(button.inside({110, 105}));
    // The point arrives relative to the button: 110 - 100 and 105 - 100.
    EXPECT_EQ(log, (Log{"back at 10 5"}));
    EXPECT_FALSE(button.inside({110, 120})) << "inside the button, below the spot";
    EXPECT_EQ(button.spots_origin(), (math::Point2<int>{-20, 0}));
    // The extent is the right and bottom edge, not a size: the spot is 100 wide but its edge lies
    // at 80.
    EXPECT_EQ(button.spots_extent(), (math::Point2<int>{80, 10}));
}

// One spot is drawn as the button goes through normal, hovered, pressed and disabled. The mouse is
// released before disabling, so the last state does not come from a button still held down.
TEST_F(Buttons, SpotsAreDrawnForTheButtonsState) {
    button.add_spot(std::make_shared<LoggedSpot>("spot", log));
    EXPECT_EQ(draw(), (Log{"spot 0"}));
    screen.move(105, 105);
    EXPECT_EQ(draw(), (Log{"spot 1"}));
    screen.press(105, 105);
    EXPECT_EQ(draw(), (Log{"spot 2"}));
    screen.release(105, 105);
    button.set_enabled(false);
    EXPECT_EQ(draw(), (Log{"spot 3"}));
}

// The last argument is the word for the far edge, "right" or "bottom" depending on the axis.
// Another word, or one in different case, leaves the anchor as it is. Half sizes are cut toward
// zero: 10 - 5 / 2 = 8, and for -5 it is 10 + 2 = 12.
TEST(SpotRules, AlignmentMovesByTheWholeOrTruncatedHalfSizeAndMatchesExactly) {
    struct Case {
        int anchor, size;
        const char* align;
        int expected;
    };
    for (const Case& c : {Case{10, 5, "center", 8}, Case{10, 5, "right", 5}, Case{10, 5, "left", 10},
                          Case{10, 5, "Center", 10}, Case{10, 5, "RIGHT", 10}, Case{10, -5, "center", 12},
                          Case{10, 5, "bottom", 10}})
        EXPECT_EQ(spots::align(c.anchor, c.size, c.align, "right"), c.expected) << c.align << " " << c.size;
    EXPECT_EQ(spots::align({100, 50}, {40, 20}, "right", "bottom"), (math::Point2<int>{60, 30}));
    EXPECT_EQ(spots::align({100, 50}, {40, 20}, "center", "center"), (math::Point2<int>{80, 40}));
}

TEST(SpotRules, WithoutASkinTheTextIsTheKeyReadInTheFallbackCodePage) {
    // A skin left installed by another test could supply its own text, so its absence is a
    // precondition here.
    ASSERT_EQ(popcap::skin(), nullptr);
    struct Case {
        unsigned code_page;
        const wchar_t* expected;
    };
    // The same two bytes are one letter in UTF-8 and two characters in code page 1251. The system
    // code page is expected to read them like UTF-8.
    for (const Case& c : {Case{code_page_acp, L"caf\u00E9"}, Case{code_page_utf8, L"caf\u00E9"},
                          Case{code_page_1251, L"caf\u0413\u00A9"}})
        EXPECT_EQ(spots::localised_text("caf\xC3\xA9", c.code_page), c.expected) << c.code_page;
    EXPECT_EQ(spots::localised_text("caf\xC3\xA9"), L"caf\u00E9") << "the system code page by default";
}

TEST(SpotRules, ScaledSizesRoundHalfAwayFromZero) {
    // 50.5 becomes 51 and 25.5 becomes 26; below, -1.5 becomes -2 and 2.5 becomes 3.
    EXPECT_EQ(spots::scaled(0.5f, math::Dimensions2<int>{101, 51}), (math::Dimensions2<int>{51, 26}));
    EXPECT_EQ(spots::scaled(0.5f, -3), -2);
    EXPECT_EQ(spots::scaled(0.25f, 10), 3);
    EXPECT_EQ(spots::scaled(1.0f, 7), 7);
}

// Spots over the node "root/button/back" (pictures) or "root/button/text".
class Spots : public property_test::PropertyFixture {
protected:
    // The keys are pasted as attributes of the common document's node, and the language document
    // stays empty. Each call sets the managers up afresh, so the document has to be complete
    // before the spot is made.
    std::shared_ptr<ImageButtonSpot> picture(const std::string& keys) {
        managers("<button><back " + keys + "/></button>", "");
        return gui::make_image_button_spot("root/button/back", popcap::common_property_manager_id, images_);
    }
    std::string back(const std::string& name) { return value(popcap::common_property_manager_id, "root/button/back", name); }
    // The spot drawn for a state into a transparent 200 x 100 picture.
    std::shared_ptr<Sexy::MemoryImage> drawn(ButtonWithSpots::BaseSpot& spot, int state) {
        auto target = std::make_shared<Sexy::MemoryImage>(200, 100);
        // Cleared to 0 so that counting the pixels equal to 0 gives the untouched area.
        target->Fill(0);
        Sexy::Graphics g(target.get());
        spot.draw(g, state);
        return target;
    }
    // Compares the whole 32-bit value, alpha included, so a blended or slightly tinted pixel does
    // not count.
    static int count_pixels(Sexy::MemoryImage& image, std::uint32_t colour) {
        int n = 0;
        for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i) n += image.GetBits()[i] == colour;
        return n;
    }
};

TEST_F(Spots, APictureNodeWithoutKeysGetsItsDefaultsAndShowsNothing) {
    auto spot = picture("");
    // Making the spot writes the missing keys into the node with their defaults, which is why they
    // can be read back here.
    for (const char* key : {"normal_image", "disabled_image", "h_align", "v_align"}) EXPECT_NE(back(key), "<none>");
    EXPECT_EQ(back("h_align"), "left");
    EXPECT_EQ(back("v_align"), "top");
    EXPECT_EQ(back("input_enabled"), "true");
    EXPECT_EQ(back("deep_level"), "0");
    EXPECT_EQ(back("normal_scale"), "1");
    for (int state = 0; state < ButtonWithSpots::state_count; ++state) {
        EXPECT_EQ(spot->image(state), nullptr);
        // A state without a picture has no size, is never hit and draws nothing, so its 200 x 100
        // target stays empty.
        EXPECT_EQ(spot->dimensions(state), (math::Dimensions2<int>{0, 0}));
        EXPECT_FALSE(spot->inside({0, 0}, state));
        EXPECT_EQ(count_pixels(*drawn(*spot, state), 0), 200 * 100);
    }
}

TEST_F(Spots, AStateWhosePictureIsMissingShowsNothingWhateverTheOthersHave) {
    images_->add("face", 20, 10);
    auto spot = picture(R"(normal_image="face" active_image="nowhere")");
    EXPECT_EQ(spot->dimensions(0), (math::Dimensions2<int>{20, 10}));
    EXPECT_EQ(count_pixels(*drawn(*spot, 0), 0xFFFFFFFFu), 200);
    // The state does not fall back to the normal picture: a name that cannot be found gives an
    // empty state, while state 0 still shows its 20 x 10 = 200 pixels.
    EXPECT_EQ(spot->dimensions(1), (math::Dimensions2<int>{0, 0}));
    EXPECT_EQ(count_pixels(*drawn(*spot, 1), 0), 200 * 100);
    EXPECT_FALSE(spot->inside({5, 5}, 1));
    EXPECT_TRUE(spot->inside({5, 5}, 0));
}

TEST_F(Spots, PicturesAreDrawnPlainTintedOrScaledByTheirStatesValues) {
    // One white picture serves the four states, so differences in the result come from position,
    // colour and scale alone.
    images_->add("face", 20, 10);
    auto spot = picture(R"(normal_image="face" active_image="face" selected_image="face" disabled_image="face"
        normal_position="5; 5" active_position="5; 5" selected_position="5; 5"
        active_color="255; 0; 0; 255" selected_color="255; 0; 0; 255" selected_scale="0.5" disabled_scale="0")");
    auto plain = drawn(*spot, 0);
    EXPECT_EQ(count_pixels(*plain, 0xFFFFFFFFu), 200);
    EXPECT_EQ(guitest::pixel(*plain, 5, 5), 0xFFFFFFFFu);
    // The pixel just left of the position, untouched, proves that the picture is not drawn a
    // column early.
    EXPECT_EQ(guitest::pixel(*plain, 4, 5), 0u);
    auto tinted = drawn(*spot, 1);
    EXPECT_EQ(count_pixels(*tinted, 0xFFFF0000u), 200);
    auto half = drawn(*spot, 2);
    // Scale 0.5 gives 10 x 5 = 50 pixels, with the tint still applied.
    EXPECT_EQ(count_pixels(*half, 0xFFFF0000u), 50);
    EXPECT_EQ(guitest::pixel(*half, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(spot->dimensions(2), (math::Dimensions2<int>{10, 5}));
    // A scale of 0 leaves no size and draws nothing, although the picture itself is there.
    EXPECT_EQ(count_pixels(*drawn(*spot, 3), 0), 200 * 100);
    EXPECT_EQ(spot->dimensions(3), (math::Dimensions2<int>{0, 0}));
}

TEST_F(Spots, APictureIsPlacedByItsScaledSizeAndHitOnItsOwnOpaquePixels) {
    auto face = images_->add("face", 40, 20);
    // Alpha 0 in one corner pixel, to tell a hit on the picture's pixels from a hit on its
    // rectangle.
    face->GetBits()[0] = 0x00FFFFFFu; // top-left transparent
    images_->add("wide", 101, 51);
    auto spot = picture(R"(normal_image="face" normal_position="100; 0" h_align="right"
        active_image="face" active_position="10; 10" active_scale="2" selected_image="wide" selected_scale="0.5")");
    // Right aligned: 100 - 40 = 60, so the picture covers x 60 to 99 and the corner pixel lies at
    // 60, 0.
    EXPECT_EQ(spot->position(0), (math::Point2<int>{60, 0}));
    EXPECT_TRUE(spot->inside({99, 19}, 0));
    EXPECT_FALSE(spot->inside({100, 0}, 0));
    EXPECT_FALSE(spot->inside({60, 0}, 0)) << "a transparent pixel";
    EXPECT_TRUE(spot->inside({61, 0}, 0));
    // Scaled by 2 the picture is 80 x 40 right of 10 - 80 = -70, hit where the
    // unscaled picture would lie from there.
    EXPECT_EQ(spot->position(1), (math::Point2<int>{-70, 10}));
    // Relative to -70, 10 this is pixel 39, 19, the last of the unscaled 40 x 20 picture; -29
    // would be column 41 and misses.
    EXPECT_TRUE(spot->inside({-31, 29}, 1));
    EXPECT_FALSE(spot->inside({-29, 29}, 1));
    EXPECT_EQ(spot->dimensions(2), (math::Dimensions2<int>{51, 26}));

    // The edit reaches the existing spot at once, so a point that was hit above no longer is.
    edit(popcap::common_property_manager_id, "root/button/back", "input_enabled", "false");
    EXPECT_FALSE(spot->inside({99, 19}, 0));
}

TEST_F(Spots, PictureValuesFollowTheEditor) {
    images_->add("face", 20, 10);
    images_->add("other", 30, 15);
    ButtonWithSpots button;
    auto spot = picture(R"(normal_image="face")");
    button.add_spot(spot);
    // Clears an order flag set by adding the spot, so that the check after the deep_level edit
    // sees that edit alone.
    button.on_update(0);
    edit(popcap::common_property_manager_id, "root/button/back", "normal_image", "other");
    EXPECT_EQ(spot->dimensions(0), (math::Dimensions2<int>{30, 15}));
    edit(popcap::common_property_manager_id, "root/button/back", "normal_position", "7; 8");
    EXPECT_EQ(spot->position(0), (math::Point2<int>{7, 8}));
    edit(popcap::common_property_manager_id, "root/button/back", "h_align", "center");
    // The new width counts: 7 - 30 / 2 = -8. With the old 20 it would be -3.
    EXPECT_EQ(spot->position(0), (math::Point2<int>{-8, 8}));
    edit(popcap::common_property_manager_id, "root/button/back", "normal_scale", "2");
    EXPECT_EQ(spot->dimensions(0), (math::Dimensions2<int>{60, 30}));
    edit(popcap::common_property_manager_id, "root/button/back", "deep_level", "3");
    EXPECT_EQ(spot->level(), 3);
    // The node's level goes through the spot to its button, which then has to sort again at its
    // next update.
    EXPECT_TRUE(button.order_dirty());
    edit(popcap::common_property_manager_id, "root/button/back", "normal_image", "");
    EXPECT_EQ(spot->image(0), nullptr);
}

TEST_F(Spots, GivenPicturesReadNoImageKeys) {
    managers("<button><back/></button>", "");
    auto face = images_->add("face", 20, 10);
    // The second picture is null on purpose: that state stays empty and does not borrow a
    // neighbour's picture.
    auto spot = gui::make_image_button_spot(face, nullptr, face, face, "root/button/back",
                                            popcap::common_property_manager_id, images_);
    // The image keys are neither read nor created, while the other keys, such as the position,
    // still get their defaults.
    EXPECT_EQ(back("normal_image"), "<none>");
    EXPECT_EQ(back("normal_position"), "0; 0");
    EXPECT_EQ(spot->image(0), face);
    EXPECT_EQ(spot->image(1), nullptr);
    // No picture was asked for by name either.
    EXPECT_TRUE(images_->requests.empty());
}

TEST_F(Spots, DesignModeOffersAlignmentChoices) {
    managers("<button><back/><text/></button>", "");
    // Comes before the spots are made, so that the choices for their alignment keys have somewhere
    // to be registered.
    properties::create_property_value_selecters();
    auto pictures = gui::make_image_button_spot("root/button/back", popcap::common_property_manager_id, images_);
    auto caption = gui::make_text_button_spot(L"Go", "root/button/text", popcap::common_property_manager_id, fonts_);
    const std::vector<std::string> horizontal{"left", "center", "right"};
    const std::vector<std::string> vertical{"top", "center", "bottom"};
    EXPECT_EQ(choices("root/button/back", "h_align"), horizontal);
    EXPECT_EQ(choices("root/button/back", "v_align"), vertical);
    // Line alignment belongs to text spots, so a picture node gets no choices for it.
    EXPECT_TRUE(choices("root/button/back", "lines_h_align").empty());
    EXPECT_EQ(choices("root/button/text", "h_align"), horizontal);
    EXPECT_EQ(choices("root/button/text", "lines_h_align"), horizontal);
}

// The font "plain" is ten pixels a character and twelve a line.
class TextSpots : public Spots {
protected:
    // The font "wide" differs from "plain" in character width only, so a font change moves a
    // caption sideways without changing its height.
    void SetUp() override {
        fonts_->fonts["plain"] = std::make_shared<TestFont>(10, 9, 12, 0);
        fonts_->fonts["wide"] = std::make_shared<TestFont>(20, 9, 12, 0);
    }
    std::shared_ptr<TextButtonSpot> caption(const std::string& keys, const std::string& lang_keys,
                                            const std::wstring* text = nullptr) {
        // One path exists in two documents: layout keys such as position and scale go into the
        // common one, fonts and colours into the language one. With text given, the spot shows it
        // as it is; without it, the caption comes from the node's text_key.
        managers("<button><text " + keys + "/></button>", "<button><text " + lang_keys + "/></button>");
        return text ? gui::make_text_button_spot(*text, "root/button/text", popcap::common_property_manager_id, fonts_)
                    : gui::make_text_button_spot("root/button/text", popcap::common_property_manager_id, fonts_);
    }
    // Reaches the common document only. Fonts and colours have to be edited through the language
    // manager instead.
    void edit_text(const std::string& name, const std::string& text) {
        edit(popcap::common_property_manager_id, "root/button/text", name, text);
    }
};

TEST_F(TextSpots, ANodeWithoutKeysGetsTheEmptyTextAnEmptyFontAndZeroAnchors) {
    auto spot = caption("", "");
    EXPECT_EQ(value(popcap::lang_property_manager_id, "root/button/text", "normal_font"), "");
    EXPECT_EQ(value(popcap::lang_property_manager_id, "root/button/text", "disabled_color"), "255; 255; 255; 255");
    EXPECT_EQ(value(popcap::common_property_manager_id, "root/button/text", "max_width"), "1024");
    // The font default goes into the language document and must not appear in the common one.
    EXPECT_EQ(value(popcap::common_property_manager_id, "root/button/text", "normal_font"), "<none>");
    for (int state = 0; state < ButtonWithSpots::state_count; ++state) {
        EXPECT_EQ(spot->markup(state).text(), L"");
        EXPECT_EQ(spot->markup(state).font(), nullptr);
        EXPECT_EQ(spot->position(state), (math::Point2<int>{0, 0}));
        EXPECT_EQ(spot->markup(state).max_width(), 1024);
    }
}

TEST_F(TextSpots, ACentredCaptionStartsHalfItsWidthLeftOfTheAnchor) {
    const std::wstring text = L"Play";
    // An odd total, so that cutting the half width shows: 61 / 2 = 30 and 100 - 30 = 70.
    fonts_->fonts["plain"]->SetCharWidth(L'y', 31); // 10 + 10 + 10 + 31 = 61
    auto spot = caption(R"(h_align="center" normal_position="100; 20")", R"(normal_font="plain")", &text);
    EXPECT_EQ(spot->dimensions(0).width, 61);
    EXPECT_EQ(spot->position(0), (math::Point2<int>{70, 20}));
    EXPECT_TRUE(spot->inside({70, 20}, 0));
    // The last pixel inside: x runs from 70 to 130 for 61 pixels, and y from 20 to 31 for a line
    // of 12.
    EXPECT_TRUE(spot->inside({130, 31}, 0));
    EXPECT_FALSE(spot->inside({131, 20}, 0));
    EXPECT_FALSE(spot->inside({69, 20}, 0));
    edit_text("input_enabled", "false");
    EXPECT_FALSE(spot->inside({100, 25}, 0));
}

TEST_F(TextSpots, AScaleChangeAloneKeepsThePositionUntilAnAligningKeyChanges) {
    const std::wstring text = L"Quit";
    auto spot = caption(R"(h_align="right" normal_position="100; 0" normal_scale="0.5")", R"(normal_font="plain")",
                        &text);
    EXPECT_EQ(spot->dimensions(0), (math::Dimensions2<int>{20, 6}));
    // Four characters of 10 at half scale are 20 wide, and 100 - 20 = 80.
    EXPECT_EQ(spot->position(0), (math::Point2<int>{80, 0}));
    edit_text("normal_scale", "1");
    EXPECT_EQ(spot->dimensions(0), (math::Dimensions2<int>{40, 12}));
    // The size has doubled but the position has not been worked out again; aligned to the new
    // width it would be 60.
    EXPECT_EQ(spot->position(0), (math::Point2<int>{80, 0}));
    edit_text("h_align", "left");
    EXPECT_EQ(spot->position(0), (math::Point2<int>{100, 0}));
    edit_text("h_align", "right");
    // Changing the alignment away and back recomputes the position with the current width: 100 -
    // 40 = 60.
    EXPECT_EQ(spot->position(0), (math::Point2<int>{60, 0}));
    // A font change aligns its state at once.
    edit(popcap::lang_property_manager_id, "root/button/text", "normal_font", "wide");
    // Four characters of 20 are 80 wide, so 100 - 80 = 20 without touching an alignment key.
    EXPECT_EQ(spot->position(0), (math::Point2<int>{20, 0}));
}

TEST_F(TextSpots, AScaledStateIsDrawnFromACachedFullSizePicture) {
    const std::wstring text = L"Go";
    auto spot = caption(R"(normal_scale="0.5")", R"(normal_font="plain" normal_color="255; 0; 0; 255")", &text);
    auto target = drawn(*spot, 0);
    ASSERT_NE(spot->picture(0), nullptr);
    // Two characters of 10 by one line of 12, the size before scaling; on the target it takes up
    // 10 x 6.
    EXPECT_EQ(spot->picture(0)->GetWidth(), 20);
    EXPECT_EQ(spot->picture(0)->GetHeight(), 12);
    EXPECT_EQ(spot->position(0), (math::Point2<int>{0, 0})) << "the position is restored";
    // At most 20 * 12 / 4 = 60 pixels may differ from the empty target, and the next check asks
    // for at least one.
    EXPECT_GT(count_pixels(*target, 0), 200 * 100 - 20 * 12 / 4 - 1);
    EXPECT_LT(count_pixels(*target, 0), 200 * 100);
    EXPECT_EQ(guitest::pixel(*target, 15, 3), 0u) << "nothing beyond the half-size caption";
    // Holding the old picture keeps its address in use, so a redrawn one could not pass the
    // comparison by landing at the same place.
    const std::shared_ptr<Sexy::Image> cached = spot->picture(0);
    drawn(*spot, 0);
    EXPECT_EQ(spot->picture(0), cached);
    // The colour is part of the cached picture, so changing it drops the picture until the next
    // draw.
    edit(popcap::lang_property_manager_id, "root/button/text", "normal_color", "0; 255; 0; 255");
    EXPECT_EQ(spot->picture(0), nullptr);
    // Draws to fill the cache again; otherwise the following check would find it empty from the
    // edit before.
    drawn(*spot, 0);
    edit_text("normal_position", "3; 3");
    EXPECT_NE(spot->picture(0), nullptr) << "an anchor keeps the picture";
    // The width limit can change how the lines break, so the picture is dropped here as well.
    edit_text("max_width", "500");
    EXPECT_EQ(spot->picture(0), nullptr);
    drawn(*spot, 0);
    edit_text("normal_scale", "0.25");
    EXPECT_EQ(spot->picture(0), nullptr) << "a new scale draws afresh";
}

TEST_F(TextSpots, LineValuesReachEveryStateAndMatchExactly) {
    const std::wstring text = L"a";
    // "Right" with a capital does not match, so the alignment falls back to 0, while the two
    // numbers are taken over.
    auto spot = caption(R"(lines_h_align="Right" line_offset="3" max_width="200")", "", &text);
    for (int state = 0; state < ButtonWithSpots::state_count; ++state) {
        EXPECT_EQ(spot->markup(state).h_align(), 0);
        EXPECT_EQ(spot->markup(state).line_spacing(), 3);
        EXPECT_EQ(spot->markup(state).max_width(), 200);
    }
    // A caption given in code does not create the text key in the node.
    EXPECT_EQ(value(popcap::common_property_manager_id, "root/button/text", "text_key"), "<none>");
    edit_text("lines_h_align", "center");
    // Line settings belong to the whole spot: a single edit reaches even the disabled state.
    EXPECT_EQ(spot->markup(3).h_align(), 1);
    EXPECT_EQ(gui::lines_alignment("right"), 2);
}

TEST_F(TextSpots, TheCaptionComesFromTheTextKeyAndFontTagsFromTheSpotsLoader) {
    auto spot = caption(R"(text_key="menu_quit")", R"(active_font="plain")");
    EXPECT_EQ(spot->markup(0).text(), L"menu_quit") << "without a skin the key itself";
    EXPECT_EQ(spot->markup(0).font(), nullptr);
    // Only the active state was given a font; the normal state does not take it over.
    EXPECT_EQ(spot->markup(1).font(), fonts_->fonts["plain"]);
    ASSERT_NE(spot->markup(2).font_loader(), nullptr);
    // The markup can load further fonts by name through the loader the spot was made with. An
    // unknown name gives null.
    EXPECT_EQ(spot->markup(2).font_loader()->load("wide"), fonts_->fonts["wide"]);
    EXPECT_EQ(spot->markup(2).font_loader()->load("missing"), nullptr);
    edit_text("text_key", "other");
    // Editing the key replaces the caption, checked here on the disabled state.
    EXPECT_EQ(spot->markup(3).text(), L"other");
}

} // namespace
