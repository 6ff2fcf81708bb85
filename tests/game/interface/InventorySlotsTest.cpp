// Slot pictures of the inventory: fitting the item's picture into its slot,
// the red stand-ins, stack counters, the by-type strip and state changes.
#include "InterfaceTestSupport.h"
#include "../SkinTexts.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InventorySlotRenderables.h"
#include "orvex/brisvale/ItemsByType.h"

#include <RecordingGraphics.h>

#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/TextSpot.h>
#include <sexy/Font.h>
#include <sexy/MemoryImage.h>

using namespace interface_test;

namespace {

using Size = math::Dimensions2<float>;
using FPoint = math::Point2<float>;

// The counter tests depend on these metrics: ascent 8 and height 10 place the text vertically, and
// the advance of 5 that closes each glyph line places it horizontally. Changing one of them moves
// the expected coordinates in the stack counter and strip tests.
const char* font_text = "brisvale-font 1\nimage counter.png\nascent 8\nheight 10\n"
                        "glyph 48 0 0 4 8 0 0 5\nglyph 49 0 0 4 8 0 0 5\nglyph 50 0 0 4 8 0 0 5\n"
                        "glyph 51 0 0 4 8 0 0 5\nglyph 53 0 0 4 8 0 0 5\nglyph 47 0 0 4 8 0 0 5\n";

// Scene pictures of the hall under "inventory/", game pictures under data/gui.
void write_scene_picture(const std::string& name, int width, int height) {
    const fs::path path = fs::path("data/objects/hall") / (name + ".png");
    // The name may itself contain a folder, as "inventory/wide" does, so the folder is taken from
    // the finished path rather than from the hall's.
    fs::create_directories(path.parent_path());
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height, 0xFF00FF00u);
    ImageLib::WritePNGImage(path.string(), bits.data(), width, height, width * 4);
}

// SetUp writes just the files. A test calls start itself, because the language settings it passes
// have to be on disk before the game is attached, and then places entries and draws their
// pictures.
class SlotPictures : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The sizes exercise the fitting in a 60 x 60 slot: wide must shrink, and small must grow.
        write_scene_picture("inventory/wide", 100, 50);
        write_scene_picture("inventory/small", 20, 20);
        write_scene_picture("inventory/open", 30, 60);
        write_scene_picture("inventory/coins", 40, 40);
        write_picture("inventory/medal", 80, 40);
        write_picture("inventory/shiny", 10, 10);
        fs::create_directories("data/fonts");
        std::vector<std::uint32_t> bits(16 * 16, 0xFFFFFFFFu);
        ImageLib::WritePNGImage("data/fonts/counter.png", bits.data(), 16, 16, 64);
        // The description names counter.png as its image, so both files lie in the same folder
        // under the same base name, which is the name the tests give as font="counter".
        write_file("data/fonts/counter.txt", font_text);
    }
    void TearDown() override {
        // The text skin is closed while the resource manager that open_text_skin returned still
        // exists, and both are gone before the base fixture takes the application down.
        game_test_folders::close_text_skin();
        skin_resources_.reset();
        AppFixture::TearDown();
    }
    void use_texts(const std::string& texts) { skin_resources_ = game_test_folders::open_text_skin(texts); }
    // Holds the manager returned by open_text_skin for the rest of the test; it stays null in
    // tests that use no texts.
    std::unique_ptr<Sexy::ResourceManager> skin_resources_;
    // The language manager with these children of its root, then the game.
    void start(const std::string& lang = "") {
        write_file("xml_en/lang.xml", "<?xml version=\"1.0\"?>\n<root>" + lang + "</root>\n");
        orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager(
            orvex::popcap::lang_property_manager_id, "xml_en/lang.xml");
        // The fatal assertions need a function that returns void, so start leaves its results in
        // the fixture's members instead of returning them.
        ASSERT_NE(attach_game(), nullptr);
        inventory_ = bv::find_game_object<bv::InventoryGameObject>(*game_);
        ASSERT_NE(inventory_, nullptr);
        // The step game's resources walk no folder: walk the hall's.
        const auto resources = bv::get_current_scene_resources(*game_);
        ASSERT_NE(resources, nullptr);
        resources->prepare_load("hall");
    }
    // A new entry is made on every call. Entries placed under the same name share one slot, which
    // is how the tests build a stack: three calls with "coins" give slot 0 a size of 3.
    boost::shared_ptr<bv::InventoryItemGameObject> place(const std::string& name) {
        auto entry = boost::make_shared<bv::InventoryItemGameObject>(name);
        inventory_->place_entry(entry);
        return entry;
    }
    // The first call of draw, or the whole log when none starts with "BltMatrix".
    std::string first(orvex::popcap_game::BaseRenderable& picture) {
        const auto calls = draw(picture);
        return calls.empty() ? "nothing: " + graphics_.log() : calls[0];
    }
    // The recorded draw calls of the picture in a 60 x 60 slot at (100, 10).
    std::vector<std::string> draw(orvex::popcap_game::BaseRenderable& picture,
                                  std::string prefix = "BltMatrix") {
        // Callers pass the general renderable type, but the position and size belong to the slot
        // type. The cast is to a reference, so a picture of another kind throws std::bad_cast
        // instead of being drawn unplaced.
        auto& slot = dynamic_cast<bv::InventorySlotRenderable&>(picture);
        slot.set_position(FPoint{100, 10});
        slot.set_size(Size{60, 60});
        // Cleared just before drawing, so the log holds this one draw and a test can draw the same
        // picture repeatedly without counting earlier calls.
        graphics_.clear();
        picture.draw(graphics_.graphics());
        // The prefix is matched from the start of the call, so "Blt " with its trailing space
        // selects the glyph calls and leaves out "BltMatrix".
        return graphics_.calls_starting_with(prefix);
    }
    boost::shared_ptr<bv::InventoryGameObject> inventory_;
    test_kit::RecordingGraphics graphics_;
};

TEST_F(SlotPictures, ItemPicturesAreFittedIntoTheSlotAndCentred) {
    start();
    // 100 x 50 shrinks to 60 x 30 (15 above and below), 20 x 20 grows to
    // 60 x 60 and a missing picture is a 50 x 50 red square grown to fit;
    // the scale is about the slot's centre (130, 40).
    const struct {
        const char* item;
        const char* matrix;
    } cases[] = {{"wide", "matrix(0.6,0,130,0,0.6,40,"},
                 {"small", "matrix(3,0,130,0,3,40,"},
                 {"missing", "matrix(1.2,0,130,0,1.2,40,"}};
    // The smaller of the two side ratios decides the scale, so the whole picture fits: for wide it
    // is min(60/100, 60/50) = 0.6. The expected text stops after the second row of the matrix, so
    // nothing behind it is compared.
    for (const auto& c : cases) {
        bv::InventorySlotItemRenderable picture(place(c.item));
        const auto calls = draw(picture);
        ASSERT_EQ(calls.size(), 1u) << c.item << graphics_.log();
        EXPECT_NE(calls[0].find(c.matrix), std::string::npos) << calls[0];
    }
    bv::InventorySlotItemRenderable missing(place("gone"));
    draw(missing);
    auto* red = dynamic_cast<Sexy::MemoryImage*>(missing.current_image().get());
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->GetWidth(), 50);
    EXPECT_EQ(red->GetHeight(), 50);
    EXPECT_EQ(red->GetBits()[0], 0xFFFF0000u);
    // Index 2499 is the bottom right pixel. Together with the first one it shows that the fill
    // reaches both ends of the buffer.
    EXPECT_EQ(red->GetBits()[50 * 50 - 1], 0xFFFF0000u);
}

TEST_F(SlotPictures, TheStateNamesTheItemPictureAndAChangeFetchesItAgain) {
    start();
    auto entry = place("small");
    // The state's picture is a property below the item's own path, stored before the state is
    // entered, so it can be found on the first draw after the change.
    set_level_property("", entry->item_path() + "/states/opened", "image", "inventory/open");
    // One renderable serves both draws. Building a second one after the state change would not
    // show that an existing picture notices it.
    bv::InventorySlotItemRenderable picture(entry);
    EXPECT_NE(first(picture).find("inventory/small"), std::string::npos);
    entry->set_state("opened");
    EXPECT_NE(first(picture).find("inventory/open"), std::string::npos);
}

TEST_F(SlotPictures, AGlobalItemsPictureFollowsItsState) {
    start();
    write_file("xml/common_scene.xml", "<?xml version=\"1.0\"?>\n<root/>\n");
    orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager("common_scene",
                                                                                  "xml/common_scene.xml");
    auto entry = boost::make_shared<bv::GlobalInventoryItemGameObject>("medal");
    inventory_->place_entry(entry);
    bv::GlobalInventorySlotItemRenderable picture(entry);
    EXPECT_NE(first(picture).find("data/gui/inventory/medal"), std::string::npos);
    // The property is stored under the scene and path that the entry reports for itself, so the
    // test does not repeat how a global item's path is put together.
    set_level_property(entry->scene_name(), entry->item_path() + "/states/shiny", "image", "inventory/shiny");
    entry->set_state("shiny");
    // The picture follows the state, as a scene item's does.
    bv::GlobalInventorySlotItemRenderable fresh(entry);
    // fresh was built after the change and picture before it; both must show the new image, so the
    // result cannot depend on when the renderable was made.
    EXPECT_NE(first(fresh).find("data/gui/inventory/shiny"), std::string::npos);
    EXPECT_NE(first(picture).find("data/gui/inventory/shiny"), std::string::npos);
    // No image was set for "normal" in this test, so leaving "shiny" has to bring back the item's
    // own picture.
    entry->set_state("normal");
    EXPECT_NE(first(picture).find("data/gui/inventory/medal"), std::string::npos);
}

TEST_F(SlotPictures, AGlobalItemWithoutPictureIsARedSlotWithItsName) {
    start();
    auto entry = boost::make_shared<bv::GlobalInventoryItemGameObject>("ghost");
    inventory_->place_entry(entry);
    bv::GlobalInventorySlotItemRenderable picture(entry);
    const auto fills = draw(picture, "FillRect");
    ASSERT_FALSE(fills.empty()) << graphics_.log();
    EXPECT_NE(fills[0].find("(100,10,60,60)"), std::string::npos) << fills[0];
    EXPECT_NE(fills[0].find("color(255,0,0,255)"), std::string::npos) << fills[0];
    EXPECT_TRUE(draw(picture, "BltMatrix").empty());
}

TEST_F(SlotPictures, TheStackCounterShowsFromTwoOnWithAFont) {
    start("<gui><inventory_multi_slot font=\"counter\" color=\"10;20;30\"/></gui>");
    std::vector<boost::shared_ptr<bv::InventoryItemGameObject>> stack;
    // The three coins gather in slot 0, while the small item placed after them stays a stack of
    // one for the opposite case.
    for (int i = 0; i < 3; ++i) stack.push_back(place("coins"));
    auto single = place("small");
    ASSERT_EQ(inventory_->slot_size(0), 3);
    bv::InventorySlotItemRenderable three(stack[0]);
    ASSERT_NE(three.counter_font(), nullptr);
    // The setting gives three numbers, and the colour comes out with full alpha.
    EXPECT_EQ(three.counter_color(), Sexy::Color(10, 20, 30, 255));
    const auto glyphs = draw(three, "Blt ");
    // A stack of three is written as the single digit 3, hence one glyph. Its left edge is 160 - 5
    // = 155; the baseline is 68, and taking off the ascent of 8 puts its top at 60.
    ASSERT_EQ(glyphs.size(), 1u) << graphics_.log();
    // Right edge at 160 (one glyph of advance 5), baseline at 70 - 10 + 8.
    EXPECT_NE(glyphs[0].find(" 155 60 "), std::string::npos) << glyphs[0];
    bv::InventorySlotItemRenderable one(single);
    EXPECT_TRUE(draw(one, "Blt ").empty()) << graphics_.log();
}

TEST_F(SlotPictures, NoCounterFontNoStackCounter) {
    start();
    for (int i = 0; i < 3; ++i) place("coins");
    // slot_item hands out a more general type, so the entry is cast back to the item type that the
    // renderable takes.
    bv::InventorySlotItemRenderable picture(boost::dynamic_pointer_cast<bv::InventoryItemGameObject>(inventory_->slot_item(0)));
    EXPECT_EQ(picture.counter_font(), nullptr);
    EXPECT_TRUE(draw(picture, "Blt ").empty()) << graphics_.log();
}

TEST_F(SlotPictures, ByTypeStripCountsCollectedOfNeededAndFormatsOnlyOnChange) {
    start("<gui><necessary_objects_by_type font=\"counter\" color=\"1;2;3\" back_color=\"9;8;7\"/></gui>");
    use_texts("<tasks><by_type counter=\"%current% of %total%\"/></tasks>");
    auto record = boost::make_shared<bv::ItemsByType>("coins", 5, 0);
    // Two of the five needed are taken, which leaves 3: the text shows the collected count, while
    // shown_remaining keeps the missing one.
    for (int i = 0; i < 2; ++i) record->take_one();
    auto entry = boost::make_shared<bv::InventoryItemsByTypeGameObject>("hall", record);
    inventory_->place_entry(entry);
    bv::InventorySlotItemsByTypeRenderable picture(entry);
    EXPECT_NE(first(picture).find("inventory/coins"), std::string::npos);
    ASSERT_NE(picture.counter(), nullptr);
    EXPECT_EQ(picture.counter()->text(), L"2 of 5");
    EXPECT_EQ(picture.shown_remaining(), 3);
    EXPECT_EQ(picture.back_color(), Sexy::Color(9, 8, 7, 255));
    // The strip: W x F (font height 10) along the slot's bottom.
    const auto fills = draw(picture, "FillRect");
    // The slot's bottom is at 10 + 60 = 70, and a strip as high as the font starts at 70 - 10 =
    // 60.
    ASSERT_FALSE(fills.empty());
    EXPECT_NE(fills[0].find("(100,60,60,10) color(9,8,7,255)"), std::string::npos) << fills[0];
    // Formatted again only when the remaining count changes.
    picture.counter()->set_text(L"edited");
    // The remaining count is still 3, so the text put in by hand must survive this draw. If the
    // picture formatted its text on every draw, "edited" would be lost.
    draw(picture);
    EXPECT_EQ(picture.counter()->text(), L"edited");
    // Now 2 remain instead of 3, so the next draw formats the text again and replaces the edited
    // one.
    record->take_one();
    draw(picture);
    EXPECT_EQ(picture.counter()->text(), L"3 of 5");
}

TEST_F(SlotPictures, ByTypeWithoutPictureOrFontIsARedSlotWithoutStrip) {
    start();
    auto entry = boost::make_shared<bv::InventoryItemsByTypeGameObject>("hall", boost::make_shared<bv::ItemsByType>("gems", 4, 0));
    inventory_->place_entry(entry);
    bv::InventorySlotItemsByTypeRenderable picture(entry);
    const auto fills = draw(picture, "FillRect");
    // Exactly one fill is the point: the red slot itself. A second would be the counter's strip,
    // which must not appear without a font.
    ASSERT_EQ(fills.size(), 1u) << graphics_.log();
    EXPECT_NE(fills[0].find("(100,10,60,60) color(255,0,0,255)"), std::string::npos) << fills[0];
    // -1 marks that no count has been formatted; a formatted one would be 4 here, as nothing was
    // taken.
    EXPECT_EQ(picture.shown_remaining(), -1);
    EXPECT_EQ(picture.current_image(), nullptr);
}

} // namespace
