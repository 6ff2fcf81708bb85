// Darkness and ultra-violet objects built from the level data: the switch
// state reaching their pictures at the next update, the lantern scale, and
// the ultra-violet picture showing only what lies under the ray.
#include "KindsTestSupport.h"
#include <CopyingImageCoder.h>

#include "orvex/brisvale/CameraSceneObject.h"
#include "orvex/brisvale/DarknessSceneObject.h"
#include "orvex/brisvale/KeyHolderSceneObject.h"
#include "orvex/brisvale/LanternRenderables.h"

namespace {

using namespace kinds_test;

// Fixture with one darkness object and one ultra-violet object in the hall. Tests switch them by
// dispatching actions and then update, since the pictures take the switch state over during an
// update.
class LanternLight : public KindsFixture {
protected:
    void SetUp() override {
        KindsFixture::SetUp();
        write_png("data/objects/hall/night.png", 64, 32, 0xC0000000);
        write_png("data/objects/hall/writing.png", 40, 20, 0xC8FF00FF);
        write_png("data/gui/lantern/lantern_ray.png", 16, 16, 0x80FFFFFF);
        write_png("data/gui/ultra_violet/ultra_violet_ray.png", 10, 10, 0x80FFFFFF);
    }
    // The function passed as before runs once the scene is attached but ahead of the first update,
    // when the two pictures don't exist yet. The assertions at the end rely on that update having
    // made them.
    void open(const std::string& night_attributes = "", const std::function<void()>& before = {}) {
        open_hall("<night object_type=\"darkness\" " + night_attributes +
                      "/><writing object_type=\"ultra_violet\"/>",
                  "", before);
        night_ = find<bv::DarknessSceneObject>("night");
        writing_ = find<bv::UltraVioletSceneObject>("writing");
        ASSERT_TRUE(night_ && night_->darkness_picture());
        ASSERT_TRUE(writing_ && writing_->ultra_violet_picture());
    }
    void move_cursor(Point p) { scene_->input_handler()->set_position(p, false); }
    // The ultra-violet picture's drawn pixel at a point of the object.
    std::uint32_t lit_pixel(int x, int y) const {
        // Pixels are stored row by row, and x and y are not checked, so they must lie inside the
        // 40 x 20 picture. If the image is of another type, the value returned matches none of the
        // expected pixels.
        auto* work = dynamic_cast<Sexy::MemoryImage*>(writing_->ultra_violet_picture()->image().get());
        return work ? work->GetBits()[y * work->GetWidth() + x] : 0xDEADBEEF;
    }
    boost::shared_ptr<bv::DarknessSceneObject> night_;
    boost::shared_ptr<bv::UltraVioletSceneObject> writing_;
};

TEST_F(LanternLight, WithoutASwitchTheDarknessStaysWhole) {
    // Takes the switch out before the first update, so the darkness has nothing to ask when the
    // action arrives.
    open("", [this] { scene_->remove_object(find<bv::LanternSceneObject>().get()); });
    dispatch("lantern_on");
    update();
    EXPECT_FALSE(night_->darkness_picture()->lantern_on());
    // The flag has to clear even without a result, or the lookup would be repeated at every
    // update.
    EXPECT_FALSE(night_->lantern_state_dirty()) << "the lookup ran and found nothing";
}

TEST_F(LanternLight, TheSwitchReachesThePictureAtTheNextUpdateInEitherSubscriptionOrder) {
    open();
    const auto picture = night_->darkness_picture();
    dispatch("lantern_on");
    EXPECT_FALSE(picture->lantern_on()) << "the switch is read at the update, not in the dispatch";
    update();
    EXPECT_TRUE(picture->lantern_on());
    EXPECT_FALSE(writing_->ultra_violet_picture()->lantern_on()) << "the ultra-violet switch stays off";

    // The switch now hears the actions after the darkness does.
    const auto lantern = find<bv::LanternSceneObject>();
    // Taking the switch out and adding it again moves its subscription behind that of the
    // darkness. Had the darkness read the switch inside the dispatch, it would now see the state
    // from before the action.
    scene_->remove_object(lantern.get());
    scene_->add_object(lantern);
    dispatch("lantern_off");
    update();
    EXPECT_FALSE(picture->lantern_on());
    EXPECT_FALSE(lantern->is_on());
}

TEST_F(LanternLight, ASwitchTurnedOnBeforeThePictureExistsIsApplied) {
    // Both actions arrive before the pictures are made, so their state has to be applied when the
    // pictures are created rather than when it changes.
    open("", [this] { dispatch("lantern_on"); dispatch("ultra_violet_on"); });
    EXPECT_TRUE(night_->darkness_picture()->lantern_on());
    EXPECT_TRUE(writing_->ultra_violet_picture()->lantern_on());
}

TEST_F(LanternLight, ARayWhoseHandlerLeftTheSceneFollowsTheScenesHandlerAgain) {
    open();
    const auto own = scene_->input_handler();
    // The picture holds its cursor source weakly, so the handler can go away and lock() then gives
    // null.
    ASSERT_EQ(night_->darkness_picture()->cursor_source().lock(), own);
    // A stand-in takes the clicks while the scene's handler is away, as in a
    // game loaded during a camera episode, and the pictures follow it.
    scene_->remove_object(own.get());
    auto stand_in = boost::make_shared<bv::CameraInputHandler>();
    scene_->add_object(stand_in);
    night_->darkness_picture()->set_cursor_source(stand_in);
    writing_->ultra_violet_picture()->set_cursor_source(stand_in);
    update();
    EXPECT_EQ(night_->darkness_picture()->cursor_source().lock(), stand_in) << "kept while it is in the scene";
    // The episode ends: the scene's handler comes back and the stand-in leaves
    // (still alive, or gone).
    scene_->add_object(own);
    scene_->remove_object(stand_in.get());
    update();
    EXPECT_EQ(night_->darkness_picture()->cursor_source().lock(), own);
    EXPECT_EQ(writing_->ultra_violet_picture()->cursor_source().lock(), own);
    writing_->ultra_violet_picture()->set_cursor_source(stand_in);
    stand_in.reset();
    update();
    EXPECT_EQ(writing_->ultra_violet_picture()->cursor_source().lock(), own);
}

TEST_F(LanternLight, TheLanternScaleComesFromTheNodeTheCommonNodeOrOne) {
    // The object's own 2.5 wins over the common 1.5, the common value applies when the object has
    // none, and without either the scale is 1.
    const struct {
        const char* attributes;
        const char* common;
        float scale;
    } cases[] = {{"lantern_scale=\"2.5\"", "<darkness lantern_scale=\"1.5\"/>", 2.5f},
                 {"", "<darkness lantern_scale=\"1.5\"/>", 1.5f},
                 {"", "", 1.0f}};
    for (const auto& c : cases) {
        write_file("xml/properties.xml", std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><common>") +
                                             c.common + "</common></root>\n");
        // The file changes every round, so it is registered again after the write and before the
        // hall is built from it.
        orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager(
            orvex::popcap::common_property_manager_id, "xml/properties.xml");
        open(c.attributes);
        EXPECT_FLOAT_EQ(night_->lantern_scale(), c.scale) << c.attributes << " " << c.common;
        EXPECT_FLOAT_EQ(night_->darkness_picture()->ray_scale(), c.scale);
        EXPECT_TRUE(night_->darkness_picture()->ray()) << "the ray comes from the game's resources";
        detach(scene_);
    }
}

TEST_F(LanternLight, UnderTheUltraVioletRayOnlyTheLitPartShows) {
    open();
    const auto picture = writing_->ultra_violet_picture();
    const Point at = picture->position();
    move_cursor({at.x + 10, at.y + 10});
    update();
    EXPECT_FALSE(picture->is_lit()) << "nothing shows while the lantern is off";

    dispatch("ultra_violet_on");
    // The switch state is taken over in one update; the second gives the picture a full update
    // with the lantern already on.
    update();
    update();
    ASSERT_TRUE(picture->is_lit());
    // The ray spans 5..14 around the cursor; 200 x 128 / 255 rounds to 100.
    EXPECT_EQ(lit_pixel(10, 10), 0x64FF00FFu);
    // The 10 pixel ray reaches from 10 - 5 = 5 to 14, so 5 is its first lit column, while 4 and 15
    // lie just outside on either side.
    EXPECT_EQ(lit_pixel(5, 5), 0x64FF00FFu);
    EXPECT_EQ(lit_pixel(4, 10) >> 24, 0u);
    EXPECT_EQ(lit_pixel(15, 10) >> 24, 0u);
    // The point (30, 10) is within the 40 x 20 picture but beyond the ray, so the hit test follows
    // the light and not the picture's bounds.
    EXPECT_FALSE(picture->inside({at.x + 30, at.y + 10})) << "only lit pixels hit";

    move_cursor({at.x + 200, at.y + 200});
    update();
    EXPECT_FALSE(picture->is_lit());
    // The whole pixel is 0, colour included, so nothing of the earlier light remains in the
    // working picture.
    EXPECT_EQ(lit_pixel(10, 10), 0u) << "the part lit last time is cleared";
}

TEST_F(LanternLight, APurgedPictureLitByTheRayStaysPurged) {
    const test_kit::CopyingImageCoder coder;
    open();
    const auto picture = writing_->ultra_violet_picture();
    // Taken while the lantern is off, when image() still gives the loaded picture. Once lit, it
    // gives the working picture that lit_pixel() reads.
    const auto source = std::dynamic_pointer_cast<Sexy::MemoryImage>(picture->image());
    ASSERT_TRUE(source);
    source->PurgeBits();
    ASSERT_FALSE(source->HasBits());
    const Point at = picture->position();
    dispatch("ultra_violet_on");
    // The second place makes the ray read the purged picture again, with the first lit part to be
    // cleared. Around (20, 8) the ray spans 15 to 24 across and 3 to 12 down.
    for (const Point p : {Point{10, 10}, Point{20, 8}}) {
        move_cursor({at.x + p.x, at.y + p.y});
        update();
        update();
        ASSERT_TRUE(picture->is_lit());
        EXPECT_EQ(lit_pixel(p.x, p.y), 0x64FF00FFu);
        EXPECT_FALSE(source->HasBits()) << "the ray reads the picture without unpacking it for good";
    }
}

TEST_F(LanternLight, PaddingToPowersOfTwo) {
    set_design_mode(true);
    script_message_boxes();
    const auto odd = std::make_shared<Sexy::MemoryImage>(1000, 600);
    // Each side goes up to the next power of two on its own: 1000 becomes 1024, and 600 becomes
    // 1024 as well because 512 is too small.
    const auto padded = bv::pad_to_power_of_two(odd, "darkness");
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->GetWidth(), 1024);
    EXPECT_EQ(padded->GetHeight(), 1024);
    const auto even = std::make_shared<Sexy::MemoryImage>(512, 256);
    // Sides that are already powers of two give back the same image, not a copy, and no further
    // message box.
    EXPECT_EQ(bv::pad_to_power_of_two(even, "darkness"), even);
    EXPECT_EQ(boxes_, std::vector<std::string>{"Error: darkness"});
    EXPECT_FALSE(bv::pad_to_power_of_two(nullptr, "darkness"));
}

} // namespace
