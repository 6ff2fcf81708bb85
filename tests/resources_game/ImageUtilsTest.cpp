/*
 * Runs the picture utilities on small pictures made in memory and compares the outcome with pixels
 * and sizes worked out by hand. The helpers fill a picture, read one pixel or copy them all out;
 * results_of puts one picture through several utilities, so that its plain, purged and view forms
 * can be compared as a whole. Most calls judge opacity by an alpha threshold of 128, and positions
 * place both pictures in one shared coordinate space. Further tests cover hits against a mesh
 * animation, ordering by depth and saving a PNG in the scratch folder.
 */
#include "GameResourcesTestSupport.h"

#include <CopyingImageCoder.h>

#include <orvex/popcap_game/ImageUtils.h>

#include <d3d/framework/ImageFiles.h>
#include <sexy/MemoryImage.h>

#include <filesystem>
#include <limits>

using namespace orvex::popcap_game;

namespace {

std::shared_ptr<Sexy::MemoryImage> filled(int w, int h, std::uint32_t argb) {
    auto image = std::make_shared<Sexy::MemoryImage>(w, h);
    image->Fill(argb);
    return image;
}

std::uint32_t pixel(Sexy::MemoryImage& image, int x, int y) {
    return image.GetBits()[static_cast<std::size_t>(y) * image.GetWidth() + x];
}

// A 16 x 16 picture: a transparent field, an opaque 6 x 6 square at (5, 4)
// and a half-transparent column, drawn at (x0, y0) of a picture of that size.
std::shared_ptr<Sexy::MemoryImage> square_picture(int width = 16, int height = 16, int x0 = 0, int y0 = 0) {
    auto image = std::make_shared<Sexy::MemoryImage>(width, height);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The square covers x 5 to 10 and y 4 to 9. Column 13 has alpha 0x60 = 96, which is
            // below the threshold of 128 used in results_of, so it is visible yet does not count
            // as opaque.
            const std::uint32_t p = x >= 5 && x < 11 && y >= 4 && y < 10 ? 0xFF336699u : x == 13 ? 0x60102030u : 0u;
            image->GetBits()[static_cast<std::size_t>(y + y0) * width + x + x0] = p;
        }
    image->BitsChanged();
    return image;
}

std::vector<std::uint32_t> pixels_of(Sexy::MemoryImage& image) {
    const std::uint32_t* bits = image.GetBits();
    // A picture without pixels yields an empty vector, which the purge test relies on to notice an
    // outline that came out empty.
    return bits ? std::vector<std::uint32_t>(bits, bits + image.GetWidth() * image.GetHeight())
                : std::vector<std::uint32_t>();
}

// What each utility makes of a picture, to compare the forms of one picture.
struct Results {
    // The defaults are the failing answers for the two hits; misses_far starts true, but
    // results_of overwrites all three flags.
    std::vector<std::uint32_t> grey, outline, inside;
    bool hits_probe = false, covers_probe = false, misses_far = true;
    bool operator==(const Results&) const = default;
};

Results results_of(Sexy::Image& picture) {
    Results r;
    r.grey = pixels_of(*make_grayscale_image(picture, 1.0f));
    r.outline = pixels_of(*make_image_outline(picture, Sexy::Color(255, 0, 0), contour_both, 128, 2, true, nullptr));
    r.inside = pixels_of(*make_image_outline(picture, Sexy::Color(0, 255, 0), contour_inside, 128, 1, false, nullptr));
    auto probe = filled(2, 2, 0xFF000000u);
    // The 2 x 2 probe at (6, 5) covers x 6 to 7 and y 5 to 6, inside the opaque square. At (7, 6)
    // it is still fully inside, while at (1, 1) it lies over transparent pixels.
    r.hits_probe = images_intersect(picture, {0, 0}, *probe, {6, 5}, 128, 1);
    r.covers_probe = image_covers(picture, {0, 0}, *probe, {7, 6}, 128, false);
    r.misses_far = !images_intersect(picture, {0, 0}, *probe, {1, 1}, 128, 1);
    return r;
}

TEST(ImageUtils, PurgedPicturesAndViewsGiveThePlainResultsAndStayPurged) {
    const test_kit::CopyingImageCoder coder;
    auto plain = square_picture();
    const Results expected = results_of(*plain);
    // These checks make the comparisons below meaningful: without them, a plain picture and a
    // purged one that both failed in the same way would count as equal.
    ASSERT_TRUE(expected.hits_probe && expected.covers_probe && expected.misses_far);
    ASSERT_FALSE(expected.outline.empty());

    auto purged = square_picture();
    purged->PurgeBits();
    ASSERT_FALSE(purged->HasBits());
    EXPECT_EQ(results_of(*purged), expected) << "a purged picture";
    // A utility may need the pixels for its work, but the picture has to be back in its purged
    // state once all of them have run.
    EXPECT_FALSE(purged->HasBits()) << "still purged";

    // The same picture as a link view cut from a larger texture, in memory and purged.
    for (const bool purge : {false, true}) {
        SCOPED_TRACE(purge ? "a view of a purged texture" : "a view");
        // The picture is drawn at (9, 7) of a 40 x 30 texture, and the view below starts at that
        // same point. A utility that ignored the origin, or used the view's width of 16 as the row
        // length instead of 40, would read the wrong pixels.
        auto texture = square_picture(40, 30, 9, 7);
        if (purge) texture->PurgeBits();
        auto view = std::make_shared<Sexy::MemoryImage>();
        view->SetParent(texture, 9, 7);
        view->mWidth = 16;
        view->mHeight = 16;
        EXPECT_EQ(results_of(*view), expected);
        // Both states are kept: a texture with pixels still has them, and a purged one has not
        // gained any.
        EXPECT_EQ(texture->HasBits(), !purge);
    }
}

TEST(ImageUtils, APictureTooLargeToCopyGivesEmptyResults) {
    // A link whose rectangle is far larger than any picture the memory can make.
    auto texture = filled(8, 8, 0xFFFFFFFFu);
    auto view = std::make_shared<Sexy::MemoryImage>();
    view->SetParent(texture, 0, 0);
    // A rectangle of 20000 x 20000 is 400 million pixels, or 1.6 GB at four bytes each, while the
    // parent has 64 pixels. The utilities must answer with a picture of width 0, not a null
    // pointer, since the result is dereferenced at once.
    view->mWidth = 20000;
    view->mHeight = 20000;
    EXPECT_EQ(make_grayscale_image(*view, 1.0f)->GetWidth(), 0);
    ImagePoint offset;
    EXPECT_EQ(make_image_outline(*view, Sexy::Color(255, 0, 0), contour_outside, 128, 3, false, &offset)->GetWidth(), 0);
    // Threshold 0 is tried as well because it has its own result, a solid block, as
    // OutlineSpecialCases shows.
    EXPECT_EQ(make_image_outline(*view, Sexy::Color(255, 0, 0), contour_inside, 0, 3, false, nullptr)->GetWidth(), 0);
}

TEST(ImageUtils, GrayscaleFullAndNone) {
    auto image = filled(2, 1, 0xFFFF0000u);
    image->GetBits()[1] = 0x80102030u;
    auto grey = make_grayscale_image(*image, 1.0f);
    // Grey is the mean of the three channels: (255 + 0 + 0) / 3 = 85 = 0x55, and for the second
    // pixel (16 + 32 + 48) / 3 = 32 = 0x20. Alpha stays as it was.
    EXPECT_EQ(pixel(*grey, 0, 0), 0xFF555555u);
    EXPECT_EQ(pixel(*grey, 1, 0), 0x80202020u);
    auto same = make_grayscale_image(*image, 0.0f);
    EXPECT_EQ(pixel(*same, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(*same, 1, 0), 0x80102030u);
    auto half = make_grayscale_image(*image, 0.5f);
    // 255 + (85 - 255) * 0.5 = 170; 0 + 85 * 0.5 = 42.5 rounds away from zero.
    EXPECT_EQ(pixel(*half, 0, 0), 0xFFAA2B2Bu);
}

TEST(ImageUtils, RadialBrush) {
    // Radius 2 gives a 4 x 4 brush centred on pixel (2, 2). Pixel (1, 2) is 1 away, so its alpha
    // is 255 * 0.5 = 127.5, rounded to 128; the corner (0, 0) is about 2.8 away and stays clear.
    auto brush = make_radial_brush(Sexy::Color(10, 20, 30), 2);
    ASSERT_EQ(brush->GetWidth(), 4);
    ASSERT_EQ(brush->GetHeight(), 4);
    EXPECT_EQ(pixel(*brush, 2, 2), 0xFF0A141Eu);
    EXPECT_EQ(pixel(*brush, 0, 0), 0u);
    EXPECT_EQ(pixel(*brush, 1, 2) >> 24, 128u); // f = 0.5
    auto none = make_radial_brush(Sexy::Color(1, 2, 3), 0);
    EXPECT_EQ(none->GetWidth(), 0);
}

TEST(ImageUtils, OutsideOutlineOfAnOpaqueSquare) {
    auto square = filled(10, 10, 0xFF000000u);
    ImagePoint offset(7, 7);
    auto outline = make_image_outline(*square, Sexy::Color(255, 0, 0), contour_outside, 128, 3, false, &offset);
    // A width of 3 adds a margin on each side: 10 + 2 * 3 = 16. The offset tells where the larger
    // picture starts relative to the source, and its incoming value of (7, 7) is overwritten, not
    // added to.
    ASSERT_EQ(outline->GetWidth(), 16);
    ASSERT_EQ(outline->GetHeight(), 16);
    EXPECT_EQ(offset, ImagePoint(-3, -3));
    // The source square now sits at 3 to 12 in both directions, and an outside contour leaves that
    // area free.
    for (int y = 3; y < 13; ++y)
        for (int x = 3; x < 13; ++x) EXPECT_EQ(pixel(*outline, x, y), 0u) << x << "," << y;
    // Just outside the left edge: the brush centre's neighbour.
    EXPECT_GT(pixel(*outline, 2, 8) >> 24, 0u);
    EXPECT_EQ(pixel(*outline, 2, 8) & 0xFFFFFFu, 0xFF0000u);
    // The nearest source pixel is (3, 3), about 4.2 away, which is beyond the width of 3.
    EXPECT_EQ(pixel(*outline, 0, 0), 0u);
}

TEST(ImageUtils, InsideOutlineStaysOnOpaquePixelsAndKeepsTheOffset) {
    auto image = filled(12, 12, 0);
    for (int y = 2; y < 10; ++y)
        for (int x = 2; x < 10; ++x) image->GetBits()[y * 12 + x] = 0xFFFFFFFFu;
    ImagePoint offset(5, 6);
    // An inside contour needs no margin, so the picture keeps its size of 12 and the offset keeps
    // the caller's value.
    auto outline = make_image_outline(*image, Sexy::Color(0, 0, 255), contour_inside, 200, 2, false, &offset);
    ASSERT_EQ(outline->GetWidth(), 12);
    EXPECT_EQ(offset, ImagePoint(5, 6));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool opaque = x >= 2 && x < 10 && y >= 2 && y < 10;
            if (!opaque) {
                EXPECT_EQ(pixel(*outline, x, y), 0u) << x << "," << y;
            }
        }
    EXPECT_EQ(pixel(*outline, 2, 5), 0xFF0000FFu);
    // The opaque area runs from 2 to 9, so (6, 6) is 3 pixels from the nearest edge pixel, more
    // than the width of 2.
    EXPECT_EQ(pixel(*outline, 6, 6), 0u); // the middle is left free
}

TEST(ImageUtils, OutlineSpecialCases) {
    auto square = filled(4, 4, 0xFF000000u);
    // Threshold 0 makes a solid block instead of a contour, with the margin included: 4 + 2 * 2 =
    // 8 on each side. The fourth colour value is the alpha, hence 0x04010203.
    auto block = make_image_outline(*square, Sexy::Color(1, 2, 3, 4), contour_both, 0, 2, false, nullptr);
    ASSERT_EQ(block->GetWidth(), 8);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(block->GetBits()[i], 0x04010203u);
    // Width 0 gives a clear picture of the source's size, not an empty one.
    auto nothing = make_image_outline(*square, Sexy::Color(1, 2, 3), contour_both, 10, 0, false, nullptr);
    ASSERT_EQ(nothing->GetWidth(), 4);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(nothing->GetBits()[i], 0u);
    // Colorize paints the half-transparent pixels in the outline's colour.
    auto soft = filled(4, 1, 0x40FFFFFFu);
    // Alpha 0x40 = 64 is below the threshold of 128, so there is no contour here; the pixel takes
    // the colour 9, 8, 7 and keeps its own alpha.
    auto painted = make_image_outline(*soft, Sexy::Color(9, 8, 7), contour_inside, 128, 1, true, nullptr);
    EXPECT_EQ(pixel(*painted, 1, 0), 0x40090807u);
}

TEST(ImageUtils, IntersectOverlapCases) {
    auto a = filled(10, 10, 0xFF000000u);
    auto b = filled(10, 10, 0xFF000000u);
    auto clear = filled(10, 10, 0x10000000u);
    struct Case { ImagePoint pb; Sexy::MemoryImage* b; int step; bool expected; const char* what; };
    // Picture a covers 0 to 9, so a partner at x = 10 shares no pixel with it, while one at (9, 9)
    // shares exactly one. The clear partner has alpha 0x10 = 16, below 128.
    const Case cases[] = {
        {{10, 0}, b.get(), 1, false, "touching edges"},
        {{9, 9}, b.get(), 1, true, "one corner pixel"},
        {{5, 5}, clear.get(), 1, false, "transparent partner"},
        {{5, 5}, b.get(), 0, true, "step 0 counts as 1"},
        {{-20, 0}, b.get(), 1, false, "apart"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(images_intersect(*a, {0, 0}, *c.b, c.pb, 128, c.step), c.expected) << c.what;
}

TEST(ImageUtils, CoversCases) {
    auto big = filled(100, 100, 0xFF000000u);
    auto small = filled(20, 20, 0xFF000000u);
    EXPECT_TRUE(image_covers(*big, {0, 0}, *small, {10, 10}, 128, false));
    // 90 + 20 = 110 goes past the width of 100.
    EXPECT_FALSE(image_covers(*big, {0, 0}, *small, {90, 10}, 128, false)); // sticks out
    // With small placed at (8, 8), the hole at (16, 16) falls on its own pixel (8, 8).
    big->GetBits()[16 * 100 + 16] = 0; // a hole under a sampled point of small
    EXPECT_FALSE(image_covers(*big, {0, 0}, *small, {8, 8}, 128, false));
    // Clipped to the screen, the part of B off screen no longer counts.
    auto wide = filled(50, 50, 0xFF000000u);
    // Small spans x -10 to 9. Clipping leaves 0 to 9, which wide covers; without clipping, the ten
    // columns left of wide are uncovered.
    EXPECT_TRUE(image_covers(*wide, {0, 0}, *small, {-10, 0}, 128, true));
    EXPECT_FALSE(image_covers(*wide, {0, 0}, *small, {-10, 0}, 128, false));
    // Small spans -60 to -41, so clipping leaves nothing to check and the answer is true.
    EXPECT_TRUE(image_covers(*wide, {-100, 0}, *small, {-60, 0}, 128, true)); // all off screen
}

class ImageSaveTest : public game_resources_test::ScratchFolder {};

TEST_F(ImageSaveTest, SavesAPngThatReadsBack) {
    auto image = filled(3, 2, 0xFF112233u);
    // Neither out nor out/sub exists yet, so the save has to create the folders on the way.
    ASSERT_TRUE(save_image_as_png("out/sub/pic.png", *image));
    ASSERT_TRUE(std::filesystem::exists("out/sub/pic.png"));
    auto back = ImageLib::get_image("out/sub/pic.png", false);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetWidth(), 3);
    EXPECT_EQ(back->GetHeight(), 2);
}

} // namespace

namespace {

// A 20 x 20 animation at (40, 40) on screen whose texture is opaque in its
// left half only.
std::shared_ptr<orvex::popcap::a3d::Animation> half_opaque_square() {
    namespace a3d = orvex::popcap::a3d;
    auto texture = filled(2, 1, 0xFF000000u);
    texture->GetBits()[1] = 0x00000000u;
    auto object = std::make_shared<a3d::Object>();
    object->kind = a3d::Object::static_mesh;
    object->material.diffuse_map.texture = texture;
    // Mesh y is the negated screen y, so -40 to -60 is 40 to 60 on screen. The texture's u runs
    // from 0 to 1 across x 40 to 60, which puts the opaque texel over x 40 to 50.
    object->mesh.vertices = {{40, -40, 0, 0, 0, 0xFFFFFFFF},
                             {60, -40, 0, 1, 0, 0xFFFFFFFF},
                             {40, -60, 0, 0, 1, 0xFFFFFFFF},
                             {60, -60, 0, 1, 1, 0xFFFFFFFF}};
    object->mesh.indices = {0, 1, 2, 3, 2, 1};
    auto animation = std::make_shared<a3d::Animation>();
    animation->objects.push_back(object);
    return animation;
}

TEST(ImageUtils, ImageHitsAnimationCases) {
    auto picture = filled(16, 16, 0xFF000000u);
    auto clear = filled(16, 16, 0x20000000u);
    orvex::popcap::a3d::AnimationRender render;
    EXPECT_FALSE(image_hits_animation(*picture, {44, 44}, render, 128)); // no animation
    render.set_animation(half_opaque_square());
    // The picture spans 44 to 59 and so reaches the opaque half on the left.
    EXPECT_TRUE(image_hits_animation(*picture, {44, 44}, render, 128));
    EXPECT_FALSE(image_hits_animation(*picture, {0, 0}, render, 128)); // outside the box
    EXPECT_FALSE(image_hits_animation(*clear, {44, 44}, render, 128));
    // Inside the box, over the transparent half of the animation.
    auto small = filled(4, 4, 0xFF000000u);
    // Here the picture spans x 52 to 55, entirely right of the middle at 50; the same picture at
    // 44 hits.
    EXPECT_FALSE(image_hits_animation(*small, {52, 44}, render, 128));
    EXPECT_TRUE(image_hits_animation(*small, {44, 44}, render, 128));
}

TEST(ImageUtils, RenderablesSortByDepth) {
    const BaseRenderablePtr low(new ImageRenderable({}, -5));
    const BaseRenderablePtr high(new ImageRenderable({}, 3));
    EXPECT_TRUE(renderable_depth_less(low, high));
    EXPECT_FALSE(renderable_depth_less(high, low));
    // Equal depths must give false in both directions, as std::sort requires of its comparison.
    EXPECT_FALSE(renderable_depth_less(low, low));
}

} // namespace

TEST(ImageUtils, AHugeOutlineWidthIsCutToTheLargestOne) {
    auto square = filled(4, 4, 0xFF000000u);
    ImagePoint offset;
    auto outline = make_image_outline(*square, Sexy::Color(255, 0, 0), contour_both, 128,
                                      std::numeric_limits<int>::max(), false, &offset);
    // The width must be cut before the size is worked out, because 4 + 2 * INT_MAX does not fit in
    // an int.
    EXPECT_EQ(outline->GetWidth(), 4 + 2 * max_outline_width);
    EXPECT_EQ(offset, ImagePoint(-max_outline_width, -max_outline_width));
}
