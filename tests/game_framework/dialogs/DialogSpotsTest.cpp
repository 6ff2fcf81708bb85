// Spots of dialog pages: the image spot's fitting and alignment, the balloon's
// placement and flips, the text spot's centring and rotation.
#include "DialogTestSupport.h"

#include <orvex/popcap/StaticTextMarkup.h>
#include <orvex/popcap_game/gui/DialogPageTextSpots.h>

#include <RecordingGraphics.h>
#include <orvex/popcap/Skin.h>

using namespace dialog_test;

namespace {

constexpr const char* spot_path = "root/scenes/hall/dialogs/d/page_1/s";

std::uint32_t alpha_at(Sexy::Image* image, int x, int y) {
    auto* memory = dynamic_cast<Sexy::MemoryImage*>(image);
    // Pixels lie row after row with alpha in the top 8 bits: in an image 200 wide, (100, 50) is
    // element 50 * 200 + 100 = 10100. The image must be a MemoryImage and the point inside it.
    return memory->GetBits()[y * memory->GetWidth() + x] >> 24;
}

// A balloon whose text area is 300 x 100 whatever its text.
class FixedBalloon : public gui::DialogPageBaloonSpot {
public:
    using DialogPageBaloonSpot::DialogPageBaloonSpot;
    // Replaces the text layout with a fixed size, so the expected corners do not depend on a font.
    // It runs once for each build, which makes builds a measure of the caching.
    void decorate_content(popcap::StaticTextMarkup& content) override {
        ++builds;
        content.resize({300, 100});
    }
    int builds = 0;
};

class DialogSpotsTest : public DialogFixture {
protected:
    // The spot node s with these attributes; a tooltip node "tip" in the common manager.
    void spot(const std::string& attributes, const std::string& look = "") {
        // The look goes into the language manager and the attributes into the level's, under the
        // same path. Edits in the tests must therefore name the right manager.
        managers("<tip/>", "<scenes><hall><dialogs><d><page_1><s " + look + "/></page_1></d></dialogs></hall></scenes>");
        orvex::test::write_file("hall.xml", "<root><scenes><hall><dialogs><d><page_1><s " + attributes +
                                                "/></page_1></d></dialogs></hall></scenes></root>");
        selecter_->register_property_manager("hall", "hall.xml");
    }
};

TEST_F(DialogSpotsTest, AFittedPictureIsScaledIntoACleanedImageOfTheRectangle) {
    spot("image=\"pic\" fit_in_rect=\"true\" dimensions=\"200; 200\"");
    resources_->add("pic", 100, 50);
    gui::DialogPageImageSpot s(resources_.get(), spot_path, "hall", false);
    const auto& image = s.loaded_image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 200);
    EXPECT_EQ(image->GetHeight(), 200);
    // The picture grows by the smaller factor, min(200 / 100, 200 / 50) = 2, to 200 x 100.
    // Centred, it fills rows 50 to 149, and the four probes sit on both sides of these edges.
    EXPECT_EQ(alpha_at(image.get(), 100, 49), 0u);
    EXPECT_EQ(alpha_at(image.get(), 100, 50), 255u);
    EXPECT_EQ(alpha_at(image.get(), 0, 149), 255u);
    EXPECT_EQ(alpha_at(image.get(), 199, 150), 0u);
}

TEST_F(DialogSpotsTest, AlignmentMovesTheDrawingButNotTheHitTest) {
    spot("image=\"pic\" h_align=\"center\" v_align=\"bottom\" position=\"10; 20\" dimensions=\"300; 80\"");
    resources_->add("pic", 100, 50);
    gui::DialogPageImageSpot s(resources_.get(), spot_path, "hall", false);
    test_kit::RecordingGraphics g;
    s.set_alpha(0.5f);
    s.draw(g.graphics());
    // Centred: 10 + (300 - 100) / 2 = 110. At the bottom: 20 + 80 - 50 = 50.
    EXPECT_EQ(s.draw_position(), (Point2<int>{110, 50}));
    ASSERT_EQ(g.drawn_images(), (std::vector<std::string>{"pic"}));
    // The hit area is the picture's 100 x 50 laid at the position (10, 20). The point (109, 69) is
    // thus a hit although the drawn picture starts only at x 110.
    EXPECT_TRUE(s.hit_test({10 + 99, 20 + 49})) << "relative to the position";
    EXPECT_FALSE(s.hit_test({10 + 100, 20}));
    s.set_alpha(0);
    g.clear();
    s.draw(g.graphics());
    EXPECT_TRUE(g.drawn_images().empty()) << "nothing at alpha 0";
}

TEST_F(DialogSpotsTest, ANewImageNameLoadsAtTheNextDrawAndDyingUnloads) {
    spot("image=\"pic\" unload_resource_on_die=\"true\" common_resource=\"true\"");
    // With common_resource set, the picture is found under the common: key. The request counter
    // below uses the bare name.
    resources_->add("common:pic", 10, 10);
    gui::DialogPageImageSpot s(resources_.get(), spot_path, "hall", false);
    EXPECT_TRUE(s.loaded_image());
    // Setting a name always asks for a new load, even if it is unchanged, but the load waits until
    // the image is next needed.
    s.set_image_name("pic");
    s.loaded_image();
    EXPECT_EQ(resources_->requests["pic"], 2) << "the same name reloads";
    s.on_die();
    // Two loads still lead to a single unload.
    EXPECT_EQ(resources_->unloaded, (std::vector<std::string>{"common:pic"}));
}

TEST_F(DialogSpotsTest, TheBalloonsPointerTipLiesOnTheAnchorsCentre) {
    struct Row {
        const char* flips;
        Point2<int> corner;
    };
    // The anchor's centre is (490 + 10, 390 + 10) = (500, 400) and the tip lies at (20, 90) in a
    // 300 x 100 frame, so the corner is (480, 310). Flipped horizontally the tip is at x 300 - 20
    // = 280, giving 220; flipped vertically at y 100 - 90 = 10, giving 390.
    for (const Row& row : {Row{"", {480, 310}}, Row{"flip_horizontal=\"true\"", {220, 310}},
                           Row{"flip_vertical=\"true\"", {480, 390}}}) {
        SCOPED_TRACE(row.flips);
        spot(std::string("tooltip_base=\"tip\" pointer_offset=\"20; 90\" position=\"490; 390\" dimensions=\"20; 20\" ") +
             row.flips);
        FixedBalloon b(resources_.get(), nullptr, spot_path, "hall", false);
        ASSERT_TRUE(b.picture());
        EXPECT_EQ(b.frame_size(), (orvex::math::Dimensions2<int>{300, 100}));
        EXPECT_EQ(b.draw_position(), row.corner);
    }
}

TEST_F(DialogSpotsTest, PointToFlipsToStayInsideTheWindow) {
    spot("tooltip_base=\"tip\" dimensions=\"20; 20\"");
    FixedBalloon b(resources_.get(), nullptr, spot_path, "hall", false);
    // The content size is global. It is saved here and put back at the end, or later tests would
    // run with 1024 x 768.
    const auto saved = popcap::content_dimensions();
    popcap::set_content_dimensions(1024, 768);
    const orvex::math::Dimensions2<int> screen = popcap::application_dimensions();
    ASSERT_EQ(screen.width, 1024);
    // Only 10 pixels remain to the right and below, too few for a 300 x 100 balloon, so both flips
    // are needed.
    b.point_to({screen.width - 10, screen.height - 10});
    EXPECT_TRUE(b.flip_horizontal());
    EXPECT_TRUE(b.flip_vertical());
    EXPECT_FALSE(b.picture() == nullptr);
    b.point_to({10, 10});
    // The flips are decided anew for each target. The first call's flips must not stick.
    EXPECT_FALSE(b.flip_horizontal());
    EXPECT_FALSE(b.flip_vertical());
    // The 20 x 20 rectangle is centred on the target: 10 - 20 / 2 = 0 on both axes.
    EXPECT_EQ(b.rect().position(), (Point2<int>{0, 0}));
    popcap::set_content_dimensions(saved.first, saved.second);
}

TEST_F(DialogSpotsTest, AColourEditRebuildsTheBalloonOnce) {
    spot("tooltip_base=\"tip\"");
    FixedBalloon b(resources_.get(), nullptr, spot_path, "hall", false);
    b.picture();
    b.picture();
    EXPECT_EQ(b.builds, 1) << "cached";
    // The colour belongs to the language manager. The edit only makes the cached picture stale;
    // the first draw rebuilds it and the second reuses it, which makes two builds in all.
    edit(popcap::lang_property_manager_id, spot_path, "color", "255, 0, 0");
    test_kit::RecordingGraphics g;
    b.draw(g.graphics());
    b.draw(g.graphics());
    EXPECT_EQ(b.builds, 2);
}

TEST_F(DialogSpotsTest, AOneWordBalloonIsAsWideAsItsMinimum) {
    spot("tooltip_base=\"tip\" text_key=\"word\"", "font=\"f\"");
    resources_->fonts["f"] = std::make_shared<test_kit::TestFont>();
    gui::DialogPageBaloonSpot b(resources_.get(), nullptr, spot_path, "hall", false);
    ASSERT_TRUE(b.picture());
    // The single word is narrower than 200, so the minimum sets the width, while the height is
    // just the one line of 12.
    EXPECT_EQ(b.frame_size().width, 200);
    EXPECT_EQ(b.frame_size().height, 12);
}

TEST_F(DialogSpotsTest, TextIsCentredInItsRectangleAndRotationKeepsTheHitTest) {
    spot("text_key=\"abc\" dimensions=\"300; 100\" position=\"5; 5\"", "font=\"f\"");
    auto font = std::make_shared<test_kit::TestFont>(60, 30, 40, 0);
    resources_->fonts["f"] = font;
    gui::DialogPageTextSpot t(resources_.get(), nullptr, spot_path, "hall", false);
    ASSERT_TRUE(t.picture());
    ASSERT_FALSE(font->mDrawn.empty());
    // Three characters of 60 make 180, and (300 - 180) / 2 = 60. The line is 40 high, so its top
    // is at (100 - 40) / 2 = 30; the font is handed the baseline, 30 lower.
    EXPECT_EQ(font->mDrawn.front().x, 60);
    EXPECT_EQ(font->mDrawn.front().y - 30, 30) << "top of the text";
    EXPECT_TRUE(t.hit_test({5 + 61, 5 + 31}));
    // This point is inside the 300 x 100 rectangle but outside the centred text, so only the text
    // itself takes input.
    EXPECT_FALSE(t.hit_test({5 + 10, 5 + 10}));
    edit("hall", spot_path, "angle", "1.5");
    EXPECT_TRUE(t.hit_test({5 + 61, 5 + 31})) << "the angle is ignored";
    test_kit::RecordingGraphics g;
    t.draw(g.graphics());
    const auto rotated = g.calls_starting_with("BltRotated");
    ASSERT_EQ(rotated.size(), 1u) << g.log();
    // Handed negated to the toolkit's rotated draw, which negates it again for the blit.
    EXPECT_NE(rotated.front().find(" 5 5 "), std::string::npos) << rotated.front();
    // The picture turns about the middle of its 300 x 100 rectangle, (150, 50), not about the text
    // or the corner.
    EXPECT_NE(rotated.front().find("angle 1.5 centre 150,50"), std::string::npos) << rotated.front();
}

} // namespace

namespace {

TEST_F(DialogSpotsTest, AColourSpotFillsItsRectangleWithItsAlphaScaled) {
    spot("dimensions=\"40; 30\" position=\"10; 20\"");
    gui::DialogPageColorSpot c(resources_.get(), nullptr, spot_path, "hall", false);
    // The node sets no colour, so this is the default: black at alpha 150.
    EXPECT_EQ(c.color(), (Sexy::Color{0, 0, 0, 150}));
    auto target = std::make_shared<Sexy::MemoryImage>(100, 100);
    target->Clear();
    Sexy::Graphics g(target.get());
    // An unusual colour, so the check after the draw can tell that it was put back and not just
    // reset.
    g.SetColor(Sexy::Color(1, 2, 3, 4));
    c.set_alpha(0.5f);
    c.draw(g);
    EXPECT_EQ(alpha_at(target.get(), 10, 20), 75u) << "0.5 x 150 + 0.5 truncated";
    // The fill covers x 10 to 49 and y 20 to 49. This is its last pixel, and x 50 is the first one
    // outside.
    EXPECT_EQ(alpha_at(target.get(), 49, 49), 75u);
    EXPECT_EQ(alpha_at(target.get(), 50, 20), 0u);
    EXPECT_EQ(g.GetColor(), Sexy::Color(1, 2, 3, 4)) << "the colour is restored";
    EXPECT_TRUE(c.hit_test({10, 20}));
    EXPECT_FALSE(c.hit_test({50, 50}));
}

TEST_F(DialogSpotsTest, AColourSpotWithoutDimensionsFillsNothingUntilItGetsSome) {
    spot("position=\"10; 20\"");
    gui::DialogPageColorSpot c(resources_.get(), nullptr, spot_path, "hall", false);
    auto target = std::make_shared<Sexy::MemoryImage>(100, 100);
    target->Clear();
    Sexy::Graphics g(target.get());
    c.draw(g);
    EXPECT_EQ(alpha_at(target.get(), 10, 20), 0u);
    EXPECT_FALSE(c.hit_test({10, 20}));
    // The spot now covers x 10 to 14 and y 20 to 24. The hit test follows the edit at once, with
    // no draw in between.
    edit("hall", spot_path, "dimensions", "5; 5");
    EXPECT_TRUE(c.hit_test({10, 20}));
}

} // namespace
