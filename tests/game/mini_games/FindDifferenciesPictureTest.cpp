// The picture of a find-the-differences object: loaded with its shadow from
// the scene's resources, the shadow offset bound to the object's node.
#include "HostTestSupport.h"

#include "orvex/brisvale/FindDifferenciesMiniGameControl.h"

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/properties/Properties.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

using namespace host_test;

namespace {

// Checks a picture and its shadow pixel by pixel, and the shadow's link to a property of the
// scene's level. The path below names the object's node: world() creates it from the level XML,
// the property holder binds the picture to it, and set_offset() rewrites its "shadow_offset" to
// see whether the picture follows.
const char* const node = "root/scenes/hall/mini_games/spot/objects/cup";

class DifferencePicture : public HostFixture {
protected:
    void set_offset(const std::string& text) {
        selecter_->find("hall")->find_properties(node)->property("shadow_offset")->set_value(text);
    }
};

TEST_F(DifferencePicture, DrawsOverItsShadowAtTheObjectsLiveOffset) {
    write_png("data/objects/hall/cup.png", 4, 4);
    write_png("data/objects/hall/cup_shadow.png", 4, 4);
    load_pictures();
    world("<mini_games><spot><objects><cup shadow_offset=\"3; 4\"/></objects></spot></mini_games>");
    auto holder = std::make_shared<orvex::popcap::PopCapPropertyHolder>(node, "hall");
    auto picture = boost::make_shared<bv::FindDifferenciesImageRenderable>("cup", "cup_shadow", holder, resources_, 0);
    EXPECT_EQ(picture->holder_id(), node);
    picture->set_position(orvex::math::Point2<int>{10, 10});
    picture->update(0);
    ASSERT_TRUE(picture->image());
    ASSERT_TRUE(picture->shadow_image());
    EXPECT_EQ(picture->shadow_offset(), (orvex::math::Vector2<int>{3, 4}));
    Sexy::MemoryImage image(30, 30);
    image.Fill(0);
    Sexy::Graphics g(&image);
    picture->draw(g);
    // The index is row * 30 + column. The 4 x 4 picture at 10, 10 covers 10 to 13 both ways; the
    // shadow, moved by 3, 4, covers columns 13 to 16 and rows 14 to 17. Column 16, row 17 is thus
    // the shadow's last corner, and 9, 9 lies outside both.
    EXPECT_NE(image.GetBits()[17 * 30 + 16], 0u);  // shadow only
    EXPECT_NE(image.GetBits()[10 * 30 + 10], 0u);  // picture only
    EXPECT_EQ(image.GetBits()[9 * 30 + 9], 0u);
    set_offset("0; 5");
    EXPECT_EQ(picture->shadow_offset(), (orvex::math::Vector2<int>{0, 5}));
    // Removed, the picture lets go of the node.
    picture->remove();
    set_offset("1; 1");
    EXPECT_EQ(picture->shadow_offset(), (orvex::math::Vector2<int>{0, 5}));
}

} // namespace
