// A screen of the demo skin with one control of each kind, driven by
// synthetic input through the screen system.
#include <DemoCopy.h>
#include "GuiTestSupport.h"

#include "orvex/popcap/BasicScreen.h"
#include "orvex/popcap/BasicSpot.h"
#include "orvex/popcap/BasicStatic.h"
#include "orvex/popcap/EditBox.h"
#include "orvex/popcap/ImageCheckButton.h"
#include "orvex/popcap/ScrollBarControl.h"
#include "orvex/popcap/Slidebar.h"
#include "orvex/popcap/StringPushButton.h"
#include "orvex/popcap/Tooltip.h"

#include <sexy/Font.h>
#include <sexy/Graphics.h>

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace orvex::popcap;
using orvex::math::Dimensions2;
using orvex::math::Point2;
using guitest::pixel;

// Six pictures of the skin in a column, scrolled by the bar beside them.
class PictureList : public Control, public ScrollBarControl::ScrollCallback {
public:
    explicit PictureList(Control* parent) {
        parent->add_child(this);
        Skin& look = *skin();
        move(look.position("root/controls/list"));
        resize(look.dimensions("root/controls/list"));
        for (std::size_t i = 0; i < spots_.size(); ++i) {
            spots_[i].set_image(look.image("root/controls/list/item"));
            spots_[i].set_rect({0, static_cast<int>(i) * 40, 40, static_cast<int>(i) * 40 + 40});
        }
    }
    void on_draw(Sexy::Graphics* g) override {
        g->Translate(offset_.x, offset_.y);
        for (ImageSpot& spot : spots_) spot.draw(g);
        g->Translate(-offset_.x, -offset_.y);
    }
    Point2<int> offset() override { return offset_; }
    Dimensions2<int> content_size() override { return {40, static_cast<int>(spots_.size()) * 40}; }
    Dimensions2<int> view_size() override { return dimensions(); }
    void set_offset(Point2<int> offset) override { offset_ = offset; }
    bool inside(Point2<int> point) override { return Control::inside(point); }

private:
    std::array<ImageSpot, 6> spots_;
    Point2<int> offset_;
};

class DemoControlsTest : public guitest::SkinTest {
protected:
    void SetUp() override {
        guitest::SkinTest::SetUp();
        test_kit::copy_demo(BRISVALE_DEMO_DIR, BV_DEMO_PICTURES_DIR, folder_);
        use_demo_documents();
        resources_ = std::make_unique<Sexy::ResourceManager>();
        set_skin_document_path("xml_en/properties_en.xml");
        set_language_text_path("xml_en/en.xml");
        set_resource_manifest_path("xml/resources.xml");
        create_skin(resources_.get());
    }
    // The property managers over the demo's documents, as the start-up makes them.
    void use_demo_documents() {
        selecter_ = std::make_shared<PropertyManagerSelecter>();
        PropertyManagerSelecter::set_instance(selecter_);
        selecter_->register_property_manager(common_property_manager_id, "xml/properties.xml");
        selecter_->register_property_manager(lang_property_manager_id, "xml_en/properties_en.xml");
    }
    guitest::Screen screen;
};

TEST_F(DemoControlsTest, EveryControlOfTheScreenAnswersThePlayer) {
    auto controls = std::make_shared<BasicScreen>("root/controls");
    Control* root = controls->control();
    ImagePushButton play(root, "root/controls/play", lang_property_manager_id);
    StringPushButton ok(root, "root/controls/ok", "root/controls/button");
    ImageCheckButton sound(root, "root/controls/sound");
    PictureList list(root);
    ScrollBarControl scroll(ScrollBarControl::vertical);
    root->add_child(&scroll);
    scroll.use_default_images();
    scroll.move(skin()->position("root/controls/scroll"));
    scroll.resize(skin()->dimensions("root/controls/scroll"));
    scroll.set_callback(&list);
    EditBox name(root->widget(), "root/controls/name");
    Slidebar volume(root->widget(), "root/controls/volume");
    auto tip_content = std::make_shared<StaticImage>(nullptr, "root/controls/tip_content", lang_property_manager_id);
    tip_content->set_image(tip_content->image());
    auto tip = std::make_shared<Tooltip>("root/controls/tip", tip_content, lang_property_manager_id);
    ok.set_tooltip(tip);

    int plays = 0, oks = 0, changes = 0;
    std::vector<bool> checks;
    std::vector<double> volumes;
    play.set_on_click([&] { ++plays; });
    ok.set_on_click([&] { ++oks; });
    sound.set_on_check([&](bool on) { checks.push_back(on); });
    name.set_on_change([&] { ++changes; });
    volume.set_on_change([&](double percent) { volumes.push_back(percent); });

    screen.system.push(controls);
    screen.system.calculate();
    ASSERT_TRUE(screen.manager.HasWidget(root->widget()));

    // What the skin gave them.
    EXPECT_EQ(play.position(), Point2<int>(100, 100));
    EXPECT_EQ(play.dimensions(), Dimensions2<int>(60, 24));
    EXPECT_NE(play.active_image(), nullptr);
    EXPECT_EQ(ok.label(), L"OK");
    EXPECT_EQ(ok.position(), Point2<int>(100, 150));
    EXPECT_EQ(ok.font(), skin()->find_font("root/controls/button/font"));
    EXPECT_FLOAT_EQ(ok.on_select_scale(), 0.9f);
    EXPECT_EQ(sound.position(), Point2<int>(100, 200));
    EXPECT_EQ(name.GetRect(), Sexy::Rect(100, 250, 200, 24));
    EXPECT_EQ(volume.GetRect(), Sexy::Rect(100, 300, 150, 16));
    EXPECT_FLOAT_EQ(tip->border_left(), 8.0f);
    ASSERT_NE(tip->frame_animation(), nullptr);

    // The image button and the text button click.
    screen.move(130, 112);
    EXPECT_EQ(play.current_image(), play.active_image());
    screen.press(130, 112);
    screen.release(130, 112);
    EXPECT_EQ(plays, 1);
    const Point2<int> ok_centre{100 + ok.dimensions().width / 2, 150 + ok.dimensions().height / 2};
    screen.move(ok_centre.x, ok_centre.y);
    EXPECT_TRUE(ok.is_hovered());
    EXPECT_EQ(ok.current_picture(), ok.active_picture());
    screen.press(ok_centre.x, ok_centre.y);
    EXPECT_EQ(ok.current_picture(), ok.selected_picture());
    screen.release(ok_centre.x, ok_centre.y);
    EXPECT_EQ(oks, 1);
    // Resting on the text button shows its tooltip.
    screen.system.update_tooltip(ok_centre.x, ok_centre.y);
    EXPECT_TRUE(tip->is_shown());
    EXPECT_EQ(tip->dimensions(), Dimensions2<int>(60 + 16, 16 + 16));

    // The check box flips.
    screen.move(110, 210);
    screen.press(110, 210);
    screen.release(110, 210);
    EXPECT_EQ(checks, (std::vector<bool>{true}));

    // The wheel over the pictures scrolls them; the thumb follows.
    screen.move(320, 150);
    screen.wheel(-1);
    EXPECT_EQ(list.offset(), Point2<int>(0, -20));
    EXPECT_EQ(scroll.thumb().position().y, 16 + 7); // 20 of 140 along a track of 52, rounded
    // Dragging the thumb to the end shows the last pictures.
    const Point2<int> thumb = scroll.thumb().absolute_position();
    screen.move(thumb.x + 8, thumb.y + 8);
    screen.press(thumb.x + 8, thumb.y + 8);
    screen.move(thumb.x + 8, thumb.y + 300);
    screen.release(thumb.x + 8, thumb.y + 300);
    EXPECT_EQ(list.offset(), Point2<int>(0, -140));

    // Typing into the edit box reports one change at the next update.
    screen.manager.SetFocus(&name);
    screen.manager.KeyChar(L'B');
    screen.manager.KeyChar(L'o');
    EXPECT_EQ(changes, 0);
    screen.manager.UpdateFrame();
    EXPECT_EQ(name.text(), L"Bo");
    EXPECT_EQ(changes, 1);

    // A press on the slider's track moves the thumb there and reports it in percent.
    screen.move(175, 308);
    screen.press(175, 308);
    screen.release(175, 308);
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_NEAR(volumes[0], 50.0, 1.0);
    EXPECT_EQ(volume.value_percent(), static_cast<int>(volumes[0]));

    // The whole screen drawn: the pictures, the field, the frame of the tooltip.
    screen.move(ok_centre.x, ok_centre.y);
    screen.system.update_tooltip(ok_centre.x, ok_centre.y);
    ASSERT_TRUE(tip->is_shown());
    Sexy::MemoryImage image(1024, 768);
    {
        Sexy::Graphics g(&image);
        screen.manager.DrawWidgetsTo(&g);
    }
    // The check mark where its picture draws it (the sound button lies at 100, 200).
    const auto checked = std::dynamic_pointer_cast<Sexy::MemoryImage>(skin()->image("root/controls/sound/checked-normal"));
    ASSERT_TRUE(checked && checked->GetBits());
    const std::uint32_t mark = checked->GetBits()[7 * checked->mWidth + 14];
    EXPECT_EQ(pixel(image, 114, 207), mark) << std::hex << pixel(image, 114, 207);
    EXPECT_GT((mark >> 8) & 0xFFu, ((mark >> 16) & 0xFFu) + 40) << std::hex << mark << ": green";
    EXPECT_EQ(pixel(image, 101, 251), 0xFFFFFFFFu) << std::hex << pixel(image, 101, 251);    // the field
    // The pictures scrolled to the end: the list's pixel is its item picture's
    // at the place below the offset; the tooltip's corner is its frame's.
    const auto item = std::dynamic_pointer_cast<Sexy::MemoryImage>(skin()->image("root/controls/list/item"));
    ASSERT_TRUE(item && item->GetBits());
    const Point2<int> at = list.absolute_position();
    const int item_y = (105 - at.y - list.offset().y) % 40;
    EXPECT_EQ(pixel(image, 305, 105), item->GetBits()[item_y * item->mWidth + 305 - at.x])
        << std::hex << pixel(image, 305, 105);
    const auto frame = std::dynamic_pointer_cast<Sexy::MemoryImage>(skin()->image("root/controls/tip"));
    ASSERT_TRUE(frame && frame->GetBits());
    const Point2<int> corner = tip->absolute_position();
    EXPECT_EQ(pixel(image, corner.x + 4, corner.y + 4), frame->GetBits()[4 * frame->mWidth + 4])
        << std::hex << pixel(image, corner.x + 4, corner.y + 4);
    screen.system.clear();
    screen.system.calculate();
}

} // namespace
