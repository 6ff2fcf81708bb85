// Cutting a picture down to a rectangle: a picture inside stays as it is,
// one over an edge keeps its pixels in place, one outside becomes empty.
#include <gtest/gtest.h>

#include "PictureViews.h"
#include "orvex/brisvale/SceneDesignAids.h"

#include <sexy/MemoryImage.h>

#include <climits>

#include <CopyingImageCoder.h>

namespace {

using design_tools_test::view_of;

using Point = orvex::math::Point2<int>;

// Pixel (x, y) holds 0xFF000000 | y << 8 | x.
std::shared_ptr<Sexy::Image> numbered(int w, int h) {
    auto image = std::make_shared<Sexy::MemoryImage>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image->GetBits()[y * w + x] = 0xFF000000u | y << 8 | x;
    return image;
}

TEST(ClipPicture, CutsAtTheRectangleAndKeepsPixelsInPlace) {
    const orvex::math::Rect2 window(0, 0, 100, 50);
    struct Row {
        Point at;
        int w, h;
        bool changed;
        Point new_at;
        int new_w, new_h;
        int first_x, first_y; // the old pixel that is the new top-left one
    };
    const std::vector<Row> rows{
        {{10, 10}, 20, 20, false, {10, 10}, 20, 20, 0, 0},
        {{0, 0}, 100, 50, false, {0, 0}, 100, 50, 0, 0},
        {{-3, 5}, 10, 4, true, {0, 5}, 7, 4, 3, 0},
        {{-2, -4}, 6, 6, true, {0, 0}, 4, 2, 2, 4},
        {{95, 48}, 10, 5, true, {95, 48}, 5, 2, 0, 0},
        {{120, 10}, 5, 5, true, {120, 10}, 0, 5, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.at.x) + "," + std::to_string(row.at.y));
        std::shared_ptr<Sexy::Image> picture = numbered(row.w, row.h);
        const Sexy::Image* before = picture.get();
        Point at = row.at;
        EXPECT_EQ(orvex::brisvale::clip_picture_to_rect(at, picture, window), row.changed);
        EXPECT_EQ(at, row.new_at);
        EXPECT_EQ(picture.get() == before, !row.changed);
        EXPECT_EQ(picture->GetWidth(), row.new_w);
        EXPECT_EQ(picture->GetHeight(), row.new_h);
        if (row.new_w > 0 && row.new_h > 0) {
            auto* bits = static_cast<Sexy::MemoryImage*>(picture.get())->GetBits();
            EXPECT_EQ(bits[0], 0xFF000000u | row.first_y << 8 | row.first_x);
            EXPECT_EQ(bits[row.new_w - 1], 0xFF000000u | row.first_y << 8 | (row.first_x + row.new_w - 1));
        }
    }
}

std::vector<std::uint32_t> pixels_of(const std::shared_ptr<Sexy::Image>& picture) {
    auto* memory = static_cast<Sexy::MemoryImage*>(picture.get());
    const std::uint32_t* bits = memory->GetBits();
    return {bits, bits + static_cast<std::size_t>(memory->GetWidth()) * memory->GetHeight()};
}

// A link view and a purged picture are cut as the plain picture is; the
// purged one stays purged.
TEST(ClipPicture, EveryFormOfAPictureIsCutToItsPixels) {
    const test_kit::CopyingImageCoder coder;
    const orvex::math::Rect2 window(0, 0, 100, 50);
    std::shared_ptr<Sexy::Image> plain = numbered(10, 4);
    Point at{-3, 5};
    ASSERT_TRUE(orvex::brisvale::clip_picture_to_rect(at, plain, window));
    const std::vector<std::uint32_t> expected = pixels_of(plain);

    auto purged = std::static_pointer_cast<Sexy::MemoryImage>(numbered(10, 4));
    purged->PurgeBits();
    // The view's pixel (x, y) is the texture's (x + 2, y + 1).
    const std::vector<std::uint32_t> shifted = [&] {
        std::vector<std::uint32_t> v;
        for (std::uint32_t p : expected) v.push_back(p + (1u << 8) + 2);
        return v;
    }();
    const std::vector<std::pair<std::shared_ptr<Sexy::Image>, const std::vector<std::uint32_t>*>> forms{
        {purged, &expected}, {view_of(numbered(16, 8), 2, 1, 10, 4), &shifted}};
    for (const auto& [form, pixels] : forms) {
        std::shared_ptr<Sexy::Image> picture = form;
        Point place{-3, 5};
        ASSERT_TRUE(orvex::brisvale::clip_picture_to_rect(place, picture, window));
        EXPECT_EQ(place, (Point{0, 5}));
        EXPECT_EQ(pixels_of(picture), *pixels);
    }
    EXPECT_FALSE(purged->HasBits());
}

// A link past its picture has no pixels to keep: it is left as it is rather
// than cut to a transparent picture that would be saved over its file.
TEST(ClipPicture, APictureWithoutPixelsIsLeftAsItIs) {
    const std::shared_ptr<Sexy::Image> view = view_of(numbered(4, 4), 0, 0, 200, 200);
    std::shared_ptr<Sexy::Image> picture = view;
    Point at{-3, 5};
    EXPECT_FALSE(orvex::brisvale::clip_picture_to_rect(at, picture, orvex::math::Rect2(0, 0, 100, 50)));
    EXPECT_EQ(picture, view);
    EXPECT_EQ(at, (Point{-3, 5}));
}

// A position whose far edge an int cannot hold is left as it is.
TEST(ClipPicture, APictureReachingBeyondAnIntIsLeftAsItIs) {
    for (const Point start : {Point{INT_MAX - 5, 0}, Point{0, INT_MAX - 2}}) {
        const std::shared_ptr<Sexy::Image> plain = numbered(10, 4);
        std::shared_ptr<Sexy::Image> picture = plain;
        Point at = start;
        EXPECT_FALSE(orvex::brisvale::clip_picture_to_rect(at, picture, orvex::math::Rect2(0, 0, 100, 50)));
        EXPECT_EQ(picture, plain);
        EXPECT_EQ(at, start);
    }
}

} // namespace
