// The text object built from the level data: its font from the language's
// node, its alignment in its box, one rendering per frame of edits, its
// record, and the design-mode placeholder checks.
#include "KindsTestSupport.h"

#include "orvex/brisvale/TextSceneObject.h"
#include "orvex/brisvale/TextSceneObjectRenderable.h"

#include <orvex/popcap/PropertyManagerSelecter.h>

namespace {

using namespace kinds_test;

// Tests here call open() first: it builds the "hall" scene around a single text object and fills
// sign_, which picture() and edit()'s checks depend on. The font files are written once in SetUp,
// so a test picks a known or unknown font only by the name it passes to open().
class TextObject : public KindsFixture {
protected:
    void SetUp() override {
        KindsFixture::SetUp();
        write_png("data/fonts/title.png", 16, 16, 0xFFFFFFFF);
        write_file("data/fonts/title.txt",
                   "brisvale-font 1\nimage title.png\nascent 8\nheight 10\nglyph 65 0 0 4 8 0 0 5\n");
    }
    // The sign over a picture of that size; the language node gives the font.
    void open(const std::string& text_node, int picture_side = 1, const std::string& font = "title",
              const std::string& sign_attributes = "") {
        write_png("data/objects/hall/sign.png", picture_side, picture_side, 0xFFFFFFFF);
        // Rewritten at each open(), so a test can open the hall again with another font. The file
        // has to be in place before it is registered, and registered before the hall is opened,
        // because the sign's font name is found there and not in the level's own text node.
        write_file("xml_en/properties_en.xml",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><scenes><hall><objects><sign><text font=\"" +
                       font + "\"/></sign></objects></hall></scenes></root>\n");
        orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager(
            orvex::popcap::lang_property_manager_id, "xml_en/properties_en.xml");
        // sign_attributes is pasted into the element as it stands, so callers pass complete
        // attributes with their quotes, such as dimensions="200; 40".
        open_hall("<sign object_type=\"text\" " + sign_attributes + ">" + text_node + "</sign>");
        sign_ = find<bv::TextSceneObject>("sign");
        ASSERT_TRUE(sign_);
    }
    // Null when the sign has no renderable or one of another class. The pointer is borrowed from
    // the sign, so fetch it again after anything that may replace the renderable.
    bv::TextSceneObjectRenderable* picture() const {
        return dynamic_cast<bv::TextSceneObjectRenderable*>(sign_->renderable().get());
    }
    // Changes the level data under the sign's text node, not the object. The path has to match the
    // nesting that open() builds: scene "hall", object "sign", node "text".
    void edit(const char* key, const std::string& value) {
        orvex::popcap::PopCapPropertyHolder text("root/scenes/hall/objects/sign/text", "hall");
        text.property(key, value);
        text.properties()->own_property(key)->set_value(value);
    }
    boost::shared_ptr<bv::TextSceneObject> sign_;
};

TEST_F(TextObject, WithoutAKnownFontNothingIsDrawn) {
    // An empty font name and a name with no files behind it must end the same way: the renderable
    // exists but holds no picture.
    for (const char* font : {"", "unknown"}) {
        open("<text text_key=\"AAAA\"/>", 1, font);
        ASSERT_TRUE(picture());
        EXPECT_FALSE(picture()->has_picture()) << "font '" << font << "'";
        // The scene is detached before the loop opens the hall a second time.
        detach(scene_);
    }
}

TEST_F(TextObject, RightAlignedInItsBoxAndRenderedOncePerFrameOfEdits) {
    open("<text text_key=\"AAAA\" h_align=\"right\" v_align=\"bottom\"/>", 1, "title", "dimensions=\"200; 40\"");
    ASSERT_TRUE(picture() && picture()->has_picture());
    // A copy, so the checks before the edits keep comparing with the first text's size.
    const auto size = sign_->markup().dimensions();
    ASSERT_GT(size.width, 0);
    EXPECT_EQ(picture()->dimensions().width, 200);
    // The image is only as wide as the text, while the dimensions above report the 200-wide box.
    // The offset carries the difference: a text 20 wide would sit at 200 - 20 = 180.
    EXPECT_EQ(picture()->image()->GetWidth(), size.width);
    auto* drawn = dynamic_cast<Sexy::MemoryImage*>(picture()->image().get());
    ASSERT_TRUE(drawn);
    // Pixels are 32 bits with alpha in the top byte, hence the shifts by 24. Indexes 0 and 4 both
    // lie in the top row.
    const std::uint32_t* bits = drawn->GetBits();
    EXPECT_EQ(bits[0] >> 24, 0xFFu) << "the glyph's first pixel is drawn";
    EXPECT_EQ(bits[4] >> 24, 0u) << "the gap between glyphs stays clear";
    EXPECT_EQ(picture()->position(), sign_->position()) << "the picture's place is the requested one";
    EXPECT_EQ(picture()->offset().x, 200 - size.width);
    EXPECT_EQ(picture()->offset().y, 40 - size.height);
    const auto at = sign_->position();
    // Hits are tested against the aligned text and not against the whole box, so the box's left
    // edge misses.
    EXPECT_TRUE(picture()->inside({at.x + 200 - size.width, at.y + 40 - size.height})) << "the text's first column";
    EXPECT_FALSE(picture()->inside({at.x, at.y + 40 - size.height})) << "the box left of the text";
    EXPECT_EQ(sign_->markup().max_width(), 1024);
    EXPECT_EQ(sign_->markup().color(), Sexy::Color(255, 255, 255, 255));

    // Holding the old image keeps it alive, so a later image cannot reuse its address and the
    // pointer comparisons below stay meaningful.
    const auto rendered = picture()->image();
    // Three edits in a row only mark the object dirty; the one update() that follows applies them
    // together.
    edit("text_key", "AA");
    edit("max_width", "300");
    edit("lines_h_align", "center");
    EXPECT_EQ(picture()->image(), rendered) << "nothing renders inside the edits";
    EXPECT_TRUE(sign_->is_dirty());
    update();
    const auto again = picture()->image();
    EXPECT_NE(again, rendered);
    EXPECT_EQ(sign_->markup().max_width(), 300);
    EXPECT_EQ(sign_->markup().h_align(), 1);
    EXPECT_EQ(picture()->offset().x, 200 - sign_->markup().dimensions().width)
        << "a shorter text stays right-aligned";
    update();
    EXPECT_EQ(picture()->image(), again) << "no edit, no rendering";
}

TEST_F(TextObject, TheRecordHoldsOnlyTheMaterialData) {
    open("<text text_key=\"AAAA\"/>");
    const std::string bytes = saved_bytes(*sign_);
    // The class's own record: version 0, then the material object's record.
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    orvex::io::OStream os(&buf);
    orvex::io::write_version(os, 0);
    // The qualified call skips the override and writes the base class's part alone. Any field the
    // text class added to its record would make the two byte strings differ.
    sign_->bv::MaterialSceneObject::write(os);
    EXPECT_EQ(bytes, buf.str());
    // This copy belongs to no scene and so has no level data to draw on; an empty text shows that
    // the record does not carry it.
    bv::TextSceneObject copy;
    EXPECT_TRUE(read_bytes(copy, bytes));
    EXPECT_TRUE(copy.markup().text().empty()) << "the text comes back from the level data";
}

// A word counts only on its own axis and in lower case. "bottom" gives 2 vertically but 0
// horizontally, "right" the reverse, and "Center" falls back to 0.
TEST_F(TextObject, AlignmentWordsMapToNumbers) {
    const struct {
        const char* text;
        bool vertical;
        int align;
    } cases[] = {{"center", false, 1}, {"right", false, 2}, {"bottom", false, 0}, {"left", false, 0},
                 {"center", true, 1},  {"bottom", true, 2}, {"right", true, 0},   {"Center", false, 0}};
    for (const auto& c : cases) EXPECT_EQ(bv::text_alignment(c.text, c.vertical), c.align) << c.text;
}

TEST_F(TextObject, InDesignModeAOnePixelRectangleTakesTheTextsSize) {
    // Design mode and the message box script are set before open(), because the placeholder check
    // runs while the hall opens.
    set_design_mode(true);
    script_message_boxes();
    open("<text text_key=\"AAAA\"/>", 1, "title", "dimensions=\"1; 1\"");
    EXPECT_TRUE(boxes_.empty());
    const auto* rectangle = dynamic_cast<orvex::popcap::RectanglePropertyHolderBase*>(sign_->property_holder());
    ASSERT_TRUE(rectangle);
    // Without this guard the equalities below could also hold for a rectangle left at 1 by 1.
    ASSERT_GT(sign_->markup().dimensions().width, 1);
    EXPECT_EQ(rectangle->dimensions(), sign_->markup().dimensions());
    EXPECT_EQ(sign_->dimensions(), sign_->markup().dimensions());
}

TEST_F(TextObject, InDesignModeARealPictureIsReported) {
    set_design_mode(true);
    script_message_boxes();
    // Only the picture's side differs from the test above, 2 instead of 1, and that alone brings
    // up the message.
    open("<text text_key=\"AAAA\"/>", 2, "title", "dimensions=\"1; 1\"");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "Warning: Текстовый объект ( sign ) должен быть связан с пустым объектом");
}

} // namespace
