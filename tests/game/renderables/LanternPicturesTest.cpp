// The lantern pictures drawn: the darkness over the graphics' origin with
// the ray's hole at the cursor on both drawing paths, its opacity, and what
// both pictures do once their cursor source is gone.
#include "../hints/GlDrawing.h"
#include "LanternSupport.h"

#include "orvex/brisvale/LanternRenderables.h"

#include <orvex/popcap_game/logic/Objects.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <limits>

namespace {

namespace bv = orvex::brisvale;
namespace logic = orvex::popcap_game::logic;
using renderables_test::Cursor;
using renderables_test::solid;

// A 32 x 32 ray: clear inside radius 8 of its centre, opaque elsewhere.
std::shared_ptr<Sexy::MemoryImage> ray() {
    auto image = std::make_shared<Sexy::MemoryImage>(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int dx = x - 16, dy = y - 16;
            // 64 is the radius squared. The comparison is strict, so a pixel exactly 8 away from
            // the centre is already opaque.
            image->GetBits()[y * 32 + x] = dx * dx + dy * dy < 64 ? 0x00FFFFFFu : 0xFFFFFFFFu;
        }
    image->BitsChanged();
    return image;
}

struct Scene {
    boost::shared_ptr<Cursor> cursor = boost::make_shared<Cursor>();
    bv::DarknessSceneObjectRenderable darkness{solid(64, 64, 0xFF000000u), 0};
    Scene(float alpha) {
        // This position lies outside the 128 x 128 canvas. Darkness found there shows that a
        // picture with a live cursor covers the graphics' origin and not its own place.
        darkness.set_position({300, 200});
        darkness.set_alpha(alpha);
        darkness.set_ray(ray(), 1.0f);
        darkness.set_cursor_source(cursor);
        darkness.set_lantern_on(true);
        cursor->set_position({40, 20}, false);
    }
};

TEST(DarknessPicture, CoversTheOriginWithTheRaysHoleAtTheCursorOnBothPaths) {
    struct Case {
        float alpha;
        // Half of 255 is 127.5; the checks allow a difference of 1, so either rounding passes.
        std::uint32_t dark;
        float scale; // 0, a negative one or no number reads as 1
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const Case c : {Case{1.0f, 255u, 1.0f}, Case{0.5f, 127u, 1.0f}, Case{1.0f, 255u, 0.0f},
                         Case{1.0f, 255u, -2.0f}, Case{1.0f, 255u, nan}, Case{1.0f, 255u, inf}}) {
        SCOPED_TRACE(c.scale);
        const auto draw = [&](Sexy::Graphics& g) {
            // Each drawing builds its own scene, so the GL path can't reuse anything the software
            // path has prepared.
            Scene scene(c.alpha);
            // Replaces the ray set by the constructor at scale 1, and so tests that an unusable
            // scale also resets to 1.
            scene.darkness.set_ray(ray(), c.scale);
            EXPECT_EQ(scene.darkness.ray_scale(), 1.0f);
            scene.darkness.draw(g);
        };
        Sexy::MemoryImage memory(128, 128);
        // The same callback goes through both paths, which makes the final pixel comparison
        // meaningful.
        const std::vector<std::uint32_t> soft = gl_drawing::Device::pixels(memory, draw);
        gl_drawing::Device device(128, 128);
        ASSERT_TRUE(device.ok());
        const std::vector<std::uint32_t> hard = device.draw(128, 128, draw);
        for (const auto* bits : {&soft, &hard}) {
            auto alpha = [&](int x, int y) { return (*bits)[std::size_t(y) * 128 + std::size_t(x)] >> 24; };
            // Centred on (40, 20), the 32 x 32 ray covers x 24 to 55 and y 4 to 35, so (2, 60) is
            // well outside.
            EXPECT_NEAR(int(alpha(2, 60)), int(c.dark), 1) << "dark away from the ray, from the origin";
            EXPECT_NEAR(int(alpha(40, 20)), 0, 1) << "the hole at the cursor";
            // y = 4 is the ray's first row, 16 above the centre and opaque, so it must join the
            // darkness without a bright seam.
            EXPECT_NEAR(int(alpha(40, 4)), int(c.dark), 1) << "the ray's clamped edge stays dark";
            // The darkness is 64 wide from x = 0, so x = 70 is untouched.
            EXPECT_EQ(alpha(70, 20), 0u) << "nothing past the darkness";
        }
        EXPECT_LE(gl_drawing::largest_difference(soft, hard), 1);
    }
}

TEST(LanternPictures, WithTheCursorSourceGoneTheDarknessIsWholeAndTheLitPartStays) {
    Sexy::MemoryImage memory(400, 300);
    {
        Scene scene(1.0f);
        // The scene holds the owning pointer; the darkness only observes the cursor and has to
        // notice at draw time that it is gone.
        scene.cursor.reset();
        Sexy::Graphics g(&memory);
        scene.darkness.draw(g);
    }
    EXPECT_EQ(memory.GetBits()[200 * 400 + 300], 0xFF000000u) << "drawn whole at its position";
    // With the cursor alive the darkness would lie over the origin. Here that area stays empty,
    // since the picture is back at (300, 200).
    EXPECT_EQ(memory.GetBits()[20 * 400 + 40] >> 24, 0u);

    auto cursor = boost::make_shared<Cursor>();
    bv::UltraVioletSceneObjectRenderable writing(solid(20, 20, 0xC8FF00FFu), 0);
    writing.set_position({10, 10});
    writing.set_ray_image(solid(8, 8));
    writing.set_cursor_source(cursor);
    writing.set_lantern_on(true);
    // (15, 15) is inside the picture, which covers 10 to 29 on both axes, so the ray meets it and
    // the update can light it.
    cursor->set_position({15, 15}, false);
    writing.update(0.02f);
    ASSERT_TRUE(writing.is_lit());
    const auto lit = writing.image();
    cursor.reset();
    writing.update(0.02f);
    EXPECT_TRUE(writing.is_lit()) << "keeps its last work image";
    // The same image object is expected, not merely an equal one: without a cursor the update
    // leaves the lit part alone.
    EXPECT_EQ(writing.image(), lit);
}

TEST(UltraVioletPicture, APictureTooLargeToCopyIsNotLit) {
    // A link view whose mistyped rectangle far exceeds its texture.
    auto view = std::make_shared<Sexy::MemoryImage>();
    // The view borrows the pixels of a 64 x 64 parent, so its size fields can be enlarged without
    // allocating anything.
    view->SetParent(solid(64, 64, 0xC8FF00FFu), 0, 0);
    // 20000 x 20000 pixels of four bytes would be 1.6 GB for one copy, so the picture must refuse
    // before it tries.
    view->mWidth = 20000;
    view->mHeight = 20000;
    auto cursor = boost::make_shared<Cursor>();
    bv::UltraVioletSceneObjectRenderable writing(view, 0);
    writing.set_ray_image(solid(8, 8));
    writing.set_cursor_source(cursor);
    writing.set_lantern_on(true);
    // Both points lie over the real 64 x 64 pixels, so a ray that missed can't explain the result.
    // The second move shows that a refusal holds on the next attempt as well.
    for (const int at : {15, 30}) {
        cursor->set_position({at, at}, false);
        writing.update(0.02f);
        EXPECT_FALSE(writing.is_lit());
    }
}

} // namespace
