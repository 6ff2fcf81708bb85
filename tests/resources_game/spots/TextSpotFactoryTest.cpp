/*
 * Makes text spots from two small XML property files and checks the text, font, size and position
 * they end up with. The fixture writes the files, then registers them with a selecter that it has
 * made the current instance, and the factory finds its node by manager id and path. One test uses
 * a node that has settings, the other a node that neither file contains.
 */
#include "../../orvex/popcap/DataTestSupport.h"
#include <TestFont.h>

#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap_game/TextSpotFactory.h>

using namespace orvex;

namespace {

class OneFont : public popcap::FontLoader {
public:
    std::shared_ptr<Sexy::Font> load(const std::string& name) override {
        // Other names give null, so a spot that has this font must have read the name guide from
        // the data.
        return name == "guide" ? font : nullptr;
    }
    std::shared_ptr<test_kit::TestFont> font = std::make_shared<test_kit::TestFont>(10, 9, 12, 0);
};

class TextSpotFactory : public ::testing::Test {
protected:
    void SetUp() override {
        datatest::write_file("common.xml",
                             R"(<root><guide><title text_key="guide_title" position="200; 40" h_align="center"/></guide></root>)");
        // The font is set only here while the spot is made with the common id, so finding it shows
        // that the language file is consulted too.
        datatest::write_file("lang.xml", R"(<root><guide><title font="guide"/></guide></root>)");
        selecter_ = std::make_shared<popcap::PropertyManagerSelecter>();
        popcap::PropertyManagerSelecter::set_instance(selecter_);
        selecter_->register_property_manager(popcap::common_property_manager_id, "common.xml");
        selecter_->register_property_manager(popcap::lang_property_manager_id, "lang.xml");
    }
    void TearDown() override {
        popcap::PropertyManagerSelecter::set_instance(nullptr);
        selecter_.reset();
    }

    datatest::Scratch scratch_;
    std::shared_ptr<popcap::PropertyManagerSelecter> selecter_;
    std::shared_ptr<OneFont> fonts_ = std::make_shared<OneFont>();
};

TEST_F(TextSpotFactory, GivenTextWinsOverTheKeyAndIsLaidOut) {
    // The literal holds a backslash and the letter n, not a line break; the markup turns the pair
    // into one.
    auto spot = popcap_game::gui::make_spots_panel_text_spot(L"Lantern\\nlit", popcap::common_property_manager_id,
                                                             "root/guide/title", fonts_);
    ASSERT_TRUE(spot);
    EXPECT_TRUE(spot->text_given());
    EXPECT_EQ(spot->markup().text(), L"Lantern\nlit");
    EXPECT_TRUE(spot->markup().laid_out());
    EXPECT_EQ(spot->markup().font(), fonts_->font);
    // The wider line, Lantern, has 7 letters of width 10, and two lines of height 12 make 24.
    EXPECT_EQ(spot->dimensions(), (math::Dimensions2<int>{70, 24}));
    // Centred on x = 200: 200 - 70 / 2 = 165, while y stays at 40.
    EXPECT_EQ(spot->position(), (math::Point2<int>{165, 40}));
    // the key stays in the data, unused
    EXPECT_EQ(popcap::common_property_manager()->find_properties("root/guide/title")->own_property("text_key")->value(),
              "guide_title");
}

TEST_F(TextSpotFactory, ANodeWithoutSettingsGetsTheDefaults) {
    auto spot = popcap_game::gui::make_spots_panel_text_spot(L"", popcap::common_property_manager_id,
                                                             "root/guide/description", fonts_);
    EXPECT_TRUE(spot->text_given());
    EXPECT_FALSE(spot->markup().font());
    EXPECT_EQ(spot->markup().max_width(), 1024);
    // The node is in neither file, so it exists now because the spot was made. It carries the
    // default alignment but no text key.
    const properties::Properties* set = popcap::common_property_manager()->find_properties("root/guide/description");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->own_property("text_key"), nullptr);
    ASSERT_NE(set->own_property("h_align"), nullptr);
    EXPECT_EQ(set->own_property("h_align")->value(), "left");
}

} // namespace
