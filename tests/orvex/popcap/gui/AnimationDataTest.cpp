/*
 * Checks the two kinds of frame table that cut an animation picture into rectangles, one computed
 * from a grid and one read from a binary file. The fixture makes a temporary folder for the files,
 * and its helpers build their contents byte by byte, so damaged files are as easy to write as good
 * ones. The last test goes through the skin, which picks the file's table or falls back to the
 * grid.
 */
#include "orvex/popcap/AnimationData.h"
#include "orvex/popcap/Skin.h"

#include <sexy/MemoryImage.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

using namespace orvex::popcap;
using orvex::math::Rect2;

class FrameTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/popcap_frames_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // Writes the low byte first whatever the host's byte order; a negative number cast to unsigned
    // keeps its two's complement bits.
    static void u32(std::string& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    std::string file(const std::string& bytes) {
        const std::string path = folder_ + "/fire_anim.dat";
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the path is returned. The name is fixed, and a second call in one test overwrites
        // the first file.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // One record takes 25 bytes: a zero byte, then six 32-bit numbers for the source rectangle and
    // the offset.
    static void record(std::string& out, int l, int t, int r, int b, int x, int y) {
        out.push_back('\0');
        for (int v : {l, t, r, b, x, y}) u32(out, static_cast<std::uint32_t>(v));
    }
    std::string folder_;
};

TEST_F(FrameTableTest, RegularTablesAreNumberedDownEachColumn) {
    AnimationRegularData strip({256, 64}, {4, 1});
    ASSERT_EQ(strip.frame_count(), 4);
    EXPECT_EQ(strip.frame_size(), orvex::math::Dimensions2<int>(64, 64));
    EXPECT_EQ(strip.frame(1).source, Rect2(64, 0, 128, 64));
    AnimationRegularData grid({100, 100}, {3, 2});
    ASSERT_EQ(grid.frame_count(), 6);
    EXPECT_EQ(grid.frame_size(), orvex::math::Dimensions2<int>(33, 50));
    // With 3 columns and 2 rows, frame 1 is the lower cell of the first column and frame 2 starts
    // the second column. 100 / 3 gives cells 33 wide, so the last pixel column belongs to no
    // frame.
    EXPECT_EQ(grid.frame(1).source, Rect2(0, 50, 33, 100));
    EXPECT_EQ(grid.frame(2).source, Rect2(33, 0, 66, 50));
    // One past the last index gives an empty rectangle.
    EXPECT_EQ(grid.frame(6).source, Rect2());
    Sexy::MemoryImage image(256, 64);
    image.mNumCols = 4;
    EXPECT_EQ(AnimationRegularData(&image).frame(3).source, Rect2(192, 0, 256, 64));
}

TEST_F(FrameTableTest, AnEmptyGridGivesAnEmptyTable) {
    EXPECT_EQ(AnimationRegularData({100, 100}, {0, 2}).frame_count(), 0);
    EXPECT_EQ(AnimationRegularData({100, 100}, {3, 0}).frame_count(), 0);
}

TEST_F(FrameTableTest, AGridFinerThanThePictureHasOneCellPerPixel) {
    // The grid is capped at the picture's size before the cells are counted: 4 columns by 2 rows
    // make 8 frames, where the raw product would overflow an int.
    AnimationRegularData damaged({4, 2}, {2000000000, 2000000000});
    ASSERT_EQ(damaged.frame_count(), 8);
    EXPECT_EQ(damaged.frame_size(), orvex::math::Dimensions2<int>(1, 1));
    EXPECT_EQ(damaged.frame(7).source, Rect2(3, 1, 4, 2));
    // Each direction is capped on its own: 100000 columns become 4, the 2 rows stay.
    EXPECT_EQ(AnimationRegularData({4, 64}, {100000, 2}).frame_count(), 8);
    EXPECT_EQ(AnimationRegularData({0, 0}, {1, 1}).frame_count(), 1) << "a failed picture keeps its one cell";
    EXPECT_EQ(AnimationRegularData({0, 0}, {5, 5}).frame_count(), 1);
}

TEST_F(FrameTableTest, OptimizedTablesWithTheCountEscape) {
    std::string bytes(1, '\0');
    // 0xFFFFFFFE in the count field says that the real count follows in the next four bytes. After
    // the records come the frame's width and height.
    u32(bytes, 0xFFFFFFFEu);
    u32(bytes, 2);
    record(bytes, 1, 2, 3, 4, 5, 6);
    record(bytes, 10, 20, 30, 40, -1, -2);
    u32(bytes, 64);
    u32(bytes, 32);
    AnimationOptimizedData table;
    ASSERT_TRUE(table.load(file(bytes)));
    ASSERT_EQ(table.frame_count(), 2);
    EXPECT_EQ(table.frame(1).source, Rect2(10, 20, 30, 40));
    EXPECT_EQ(table.frame(1).offset, orvex::math::Point2<int>(-1, -2));
    EXPECT_EQ(table.frame_size(), orvex::math::Dimensions2<int>(64, 32));
    // Written back without the escape, read again the same.
    const std::string copy = folder_ + "/copy_anim.dat";
    ASSERT_TRUE(table.save(copy));
    AnimationOptimizedData again;
    ASSERT_TRUE(again.load(copy));
    EXPECT_EQ(again.frames().size(), 2u);
    EXPECT_EQ(again.frame(0).offset, orvex::math::Point2<int>(5, 6));
    // One leading byte, a plain four-byte count, two records of 25 and eight bytes of frame size
    // make 63.
    EXPECT_EQ(std::filesystem::file_size(copy), 1 + 4 + 2 * 25 + 8);
}

TEST_F(FrameTableTest, ShortOrDamagedFilesAreRefused) {
    AnimationOptimizedData table;
    EXPECT_FALSE(table.load(folder_ + "/missing_anim.dat"));
    std::string truncated(1, '\0');
    // Promises two records but holds one, and the frame size is missing too.
    u32(truncated, 2);
    record(truncated, 1, 2, 3, 4, 5, 6);
    EXPECT_FALSE(table.load(file(truncated)));
    std::string bomb(1, '\0');
    u32(bomb, 0xFFFFFFFEu);
    // Claims over two billion records with only eight bytes behind the count; the load must fail
    // and leave the table empty.
    u32(bomb, 0x7FFFFFFFu);
    u32(bomb, 1);
    u32(bomb, 1);
    EXPECT_FALSE(table.load(file(bomb)));
    EXPECT_EQ(table.frame_count(), 0);
    EXPECT_EQ(table.frame(0).source, Rect2());
    std::string empty(1, '\0');
    // A count of zero is valid, and the frame size after it is still read.
    u32(empty, 0);
    u32(empty, 8);
    u32(empty, 9);
    EXPECT_TRUE(table.load(file(empty)));
    EXPECT_EQ(table.frame_count(), 0);
    EXPECT_EQ(table.frame_size(), orvex::math::Dimensions2<int>(8, 9));
}

TEST_F(FrameTableTest, TheSkinFallsBackToTheRegularTable) {
    std::string damaged(1, '\0');
    // Five records are announced and none follow. The helper's file name, fire_anim.dat, matches
    // the fire.png asked for below, so the skin meets this file and has to fall back to the 4 by 1
    // grid.
    u32(damaged, 5);
    file(damaged);
    create_skin(nullptr);
    std::shared_ptr<AnimationData> table = skin()->animation_data(folder_ + "/fire.png", {256, 64}, {4, 1});
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->frame_count(), 4);
    // The path alone finds the cached table: another size and grid still return the first one.
    EXPECT_EQ(skin()->animation_data(folder_ + "/fire.png", {1, 1}, {1, 1}), table); // cached
    destroy_skin();
}

} // namespace
