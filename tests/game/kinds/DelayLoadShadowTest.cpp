// A delay-load picture with a shadow: the shadow fetched with the picture,
// placed by the "shadow_offset" of its node in the scene's manager, drawn
// under the picture with its alpha, and no longer followed once removed; a
// picture without a name waits for the one it is given later.
#include "KindsTestSupport.h"

#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

using namespace kinds_test;

namespace {

// Puts shadowed and plain delay-load pictures into a small scene built on the spot and checks what
// they load and draw. Star supplies fixed answers for the picture, the shadow and the node, and
// that node path has to match the elements given to open_hall, since the offset is read from
// there. Each test writes its PNGs, opens the scene, makes the renderable and then updates it
// before asking for images.
class Star : public bv::DelayLoadImageWithShadowRenderable {
public:
    using DelayLoadImageWithShadowRenderable::DelayLoadImageWithShadowRenderable;
    std::string resource_id() const override { return "tools/star"; }
    std::string shadow_resource_id() const override { return "tools/star_shadow"; }
    std::string holder_id() const override { return "root/scenes/hall/stars/star"; }
};

class DelayLoadShadow : public KindsFixture {};

TEST_F(DelayLoadShadow, TheShadowLiesAtItsOffsetUnderThePictureWithItsAlpha) {
    write_png("data/objects/hall/tools/star.png", 10, 10, 0xFFFF0000);
    write_png("data/objects/hall/tools/star_shadow.png", 10, 10, 0xFF000000);
    open_hall("", "<stars><star shadow_offset=\"3; 4\"/></stars>");
    Star star(bv::get_scene_resources(*scene_), 0);
    star.set_position(Point{20, 20});
    star.update(0.02f);
    ASSERT_TRUE(star.image());
    ASSERT_TRUE(star.shadow_image());
    EXPECT_EQ(star.shadow_offset(), (orvex::math::Vector2<int>{3, 4}));

    Sexy::MemoryImage screen(64, 64);
    const auto draw = [&](float alpha) {
        // Without the clear, pixels from the previous draw would stay and the alpha readings below
        // would mix two draws.
        screen.Clear();
        star.set_alpha(alpha);
        Sexy::Graphics g(&screen);
        star.draw(g);
    };
    const auto at = [&](int x, int y) { return screen.GetBits()[y * 64 + x]; };
    draw(1.0f);
    // The picture covers 20 to 29 both ways; moved by 3 and 4, the shadow covers x 23 to 32 and y
    // 24 to 33. This point lies in both, so red proves the order of drawing.
    EXPECT_EQ(at(25, 25), 0xFFFF0000u) << "the picture over its shadow";
    EXPECT_EQ(at(31, 32), 0xFF000000u) << "the shadow past the picture";
    EXPECT_EQ(at(22, 33) >> 24, 0u) << "left of the shadow";
    draw(0.5f);
    // Half of 255 is 127.5, so either rounding passes.
    EXPECT_NEAR(int(at(31, 32) >> 24), 128, 1) << "the shadow with the picture's alpha";
    draw(0.0f);
    EXPECT_EQ(at(31, 32), 0u);

    orvex::popcap::PopCapPropertyHolder node("root/scenes/hall/stars/star", "hall");
    // The holder names the same node and manager as the star, so the new value reaches it without
    // another update.
    node.find_or_create_property("shadow_offset", "")->set_value("5; 6");
    EXPECT_EQ(star.shadow_offset(), (orvex::math::Vector2<int>{5, 6})) << "followed while shown";
    star.remove();
    node.find_or_create_property("shadow_offset", "")->set_value("1; 1");
    EXPECT_EQ(star.shadow_offset(), (orvex::math::Vector2<int>{5, 6})) << "let go once removed";
}

TEST_F(DelayLoadShadow, APictureWithoutANameLoadsTheOneItIsGivenLater) {
    write_png("data/objects/hall/tools/star.png", 10, 10, 0xFFFF0000);
    open_hall("", "");
    bv::DelayLoadSimpleImageRenderable thumb("", bv::get_scene_resources(*scene_), 0);
    thumb.update(0.02f);
    EXPECT_FALSE(thumb.image()) << "no name, nothing shown";
    thumb.set_resource_id("tools/star");
    thumb.update(0.02f);
    ASSERT_TRUE(thumb.image());
    EXPECT_EQ(thumb.image()->GetWidth(), 10);
}

} // namespace
