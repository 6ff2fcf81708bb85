// Cutting a picture down to a rectangle: a picture inside stays as it is,
// one over an edge keeps its pixels in place, one outside becomes empty.
#include <gtest/gtest.h>

#include "orvex/brisvale/SceneDesignAids.h"

#include <sexy/MemoryImage.h>

namespace {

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

} // namespace
