// The grass cutter built from the level data: headings, the turning rule,
// driving and cutting, clicks while under way, the brush against the grass,
// the live picture against the one rebuilt from the path, and its record.
#include "KindsTestSupport.h"

#include "orvex/brisvale/GrassCutterSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include "stream_test_support.h"

#include <orvex/popcap_game/Renderables.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace kinds_test;
using orvex::test::Bytes;

// Writes the pixels straight into the picture's own memory, so BitsChanged() has to follow to tell
// the image that its bits are new. The tests read the same memory back through GetBits().
std::shared_ptr<Sexy::MemoryImage> filled(int w, int h, std::uint32_t argb) {
    auto image = std::make_shared<Sexy::MemoryImage>(w, h);
    std::fill(image->GetBits(), image->GetBits() + w * h, argb);
    image->BitsChanged();
    return image;
}

TEST(Headings, ClockwiseFromScreenUp) {
    namespace pg = orvex::popcap_game;
    const float pi = 3.1415927f;
    // The centre is (10, 10) and y grows downwards, so (10, 0) lies straight up and gives 0. Right
    // gives pi / 2, left gives -pi / 2 rather than 3 pi / 2, and straight down gives +pi, not -pi.
    const struct {
        int x, y;
        float heading;
    } cases[] = {{10, 0, 0.0f}, {20, 10, pi / 2}, {0, 10, -pi / 2}, {10, 20, pi}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(pg::heading_between(Point{10, 10}, Point{c.x, c.y}), c.heading);
        EXPECT_FLOAT_EQ(pg::heading_between(pg::FloatPoint{10, 10}, pg::FloatPoint{float(c.x), float(c.y)}),
                        c.heading);
    }
}

TEST(GrassCut, StampsFallEveryStepAndNotAtAnUnreachedEnd) {
    const auto grass = filled(30, 1, 0xC8102030);
    const auto brush = filled(1, 1, 0xFF000000);
    // Stamps fall at 0, 10 and 20. The next would be at 30, past the end at 25, and the end gets
    // no stamp of its own.
    bv::cut_grass_segment(*grass, *brush, {0, 0}, {25, 0}, 10);
    std::vector<int> cut;
    for (int x = 0; x < 30; ++x)
        if ((grass->GetBits()[x] >> 24) == 0) cut.push_back(x);
    EXPECT_EQ(cut, (std::vector<int>{0, 10, 20}));
    bv::cut_grass_segment(*grass, *brush, {5, 0}, {5, 0}, 1);
    EXPECT_EQ(grass->GetBits()[5] >> 24, 0xC8u) << "a segment of length 0 stamps nothing";
    // Taken literally, a step of 0 would never advance from x = 1. Read as 1 it stamps 1, 2 and 3,
    // so pixel 2 shows that the walk went on.
    bv::cut_grass_segment(*grass, *brush, {1, 0}, {3, 0}, 0);
    EXPECT_EQ(grass->GetBits()[2] >> 24, 0u) << "a step of 0 cuts as a step of 1";
}

TEST(GrassCut, ASegmentReachingFarBeyondThePictureEndsAndCutsWhatItCrosses) {
    const auto grass = filled(30, 3, 0xC8102030);
    const auto brush = filled(1, 1, 0xFF000000);
    // A damaged save's path: the stamps beyond the picture are never walked.
    bv::cut_grass_segment(*grass, *brush, {-2147483000, 0}, {2147483000, 0}, 1);
    // The ends of the segment before this one are 4294966000 apart, more than a 32-bit int holds,
    // so the length can't be taken in int. The one in row 2 starts two million steps to the left
    // and ends on pixel 29. Skipping ahead must stay on the step grid, or pixels of that row would
    // be missed.
    bv::cut_grass_segment(*grass, *brush, {-1000000000, 1}, {1000000000, 1}, 1);
    bv::cut_grass_segment(*grass, *brush, {-2000000, 2}, {29, 2}, 1);
    for (int x = 0; x < 30; ++x) EXPECT_EQ(grass->GetBits()[2 * 30 + x] >> 24, 0u) << x;
    EXPECT_EQ(grass->GetBits()[30 + 15] >> 24, 0u) << "the long segment crosses the picture";
    EXPECT_EQ(grass->GetBits()[15] >> 24, 0u) << "ends as far apart as an int allows";
}

TEST(GrassCut, TheBrushOnlyLowersTheGrassAlpha) {
    const auto grass = filled(3, 1, 0xC8102030);
    const auto brush = std::make_shared<Sexy::MemoryImage>(3, 1);
    // The grass alpha becomes the smaller of its old value and 255 minus the brush alpha. With
    // grass at 0xC8, brush 0xFF leaves 0, brush 0x80 leaves 0x7F, and brush 0 allows 255, so 0xC8
    // stays.
    brush->GetBits()[0] = 0xFF000000;
    brush->GetBits()[1] = 0x80000000;
    brush->GetBits()[2] = 0x00000000;
    // The point is the middle of the brush: 3 / 2 = 1, so a stamp at x = 1 starts at column 0 and
    // covers the three pixels.
    bv::cut_grass_stamp(*grass, *brush, {1, 0});
    EXPECT_EQ(grass->GetBits()[0], 0x00102030u);
    EXPECT_EQ(grass->GetBits()[1], 0x7F102030u);
    EXPECT_EQ(grass->GetBits()[2], 0xC8102030u);
    bv::cut_grass_stamp(*grass, *brush, {100, 100});
    EXPECT_EQ(grass->GetBits()[2], 0xC8102030u) << "a stamp outside the picture is clipped away";
}

// Every width a row loop meets (whole vectors, a tail, both), brushes with
// coloured pixels and pictures with opaque colour bytes, cut by the edges:
// each pixel under the brush keeps its colour and takes the smaller alpha.
TEST(GrassCut, EveryRowWidthLowersOnlyTheAlpha) {
    // The picture is 21 x 12. Width 13 at x = 0 covers -6 to 6, leaving 7 columns; at x = 19 it
    // covers 13 to 25, leaving 8. The 9 x 9 brush at (-3, -3) covers -7 to 1, leaving a 2 x 2
    // corner.
    const struct {
        int brushW, brushH, x, y;
    } cases[] = {{1, 1, 5, 5},  {3, 2, 5, 5},  {4, 4, 5, 5},   {5, 3, 6, 4},  {7, 5, 6, 6},
                 {8, 8, 10, 8}, {9, 3, 10, 3}, {13, 6, 0, 2},  {13, 6, 19, 7}, {9, 9, -3, -3},
                 {16, 4, 10, 5}, {20, 2, 10, 0}};
    for (const auto& c : cases) {
        const auto grass = std::make_shared<Sexy::MemoryImage>(21, 12);
        const auto brush = std::make_shared<Sexy::MemoryImage>(c.brushW, c.brushH);
        std::uint32_t* g = grass->GetBits();
        // The factor 37 is odd, so the alpha bytes of these 252 pixels don't repeat. Every third
        // pixel is white, which would show a minimum taken over the colour bytes as well as the
        // alpha.
        for (int i = 0; i < 21 * 12; ++i)
            g[i] = (std::uint32_t(i * 37) & 0xFF) << 24 | (i % 3 == 0 ? 0xFFFFFFu : std::uint32_t(i * 2654435761u) >> 8);
        // The brush has full red and blue bytes. If they took part in the cut, they would clear
        // red and blue in the grass, since 255 - 255 is 0.
        for (int i = 0; i < c.brushW * c.brushH; ++i)
            brush->GetBits()[i] = std::uint32_t(i * 71 + 13) << 24 | 0x00FF00FFu;
        // The stamp works in place, so the expected values need a copy made beforehand.
        const std::vector<std::uint32_t> before(g, g + 21 * 12);
        bv::cut_grass_stamp(*grass, *brush, {c.x, c.y});
        // The integer halves place the brush: width 5 at x = 6 covers 4 to 8, and width 4 at x = 5
        // covers 3 to 6.
        const int left = c.x - c.brushW / 2, top = c.y - c.brushH / 2;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 21; ++x) {
                const std::uint32_t was = before[std::size_t(y * 21 + x)];
                std::uint32_t want = was;
                const int bx = x - left, by = y - top;
                if (bx >= 0 && by >= 0 && bx < c.brushW && by < c.brushH) {
                    const std::uint32_t keep = 255u - (brush->GetBits()[by * c.brushW + bx] >> 24);
                    want = std::min(keep, was >> 24) << 24 | (was & 0xFFFFFFu);
                }
                ASSERT_EQ(g[y * 21 + x], want) << c.brushW << "x" << c.brushH << " at " << c.x << "," << c.y
                                                << ": pixel " << x << "," << y;
            }
    }
}

// Fixture for one cutter named "patch". Clicks are given relative to the patch, and time passes
// only through update(), so a test decides how far the mower gets between two checks.
class Mower : public KindsFixture {
protected:
    // The pictures are written before the hall is built, because the resource scan reads the
    // folders then. The settings are further attributes of the cutter's node and must not repeat
    // the three given here.
    void open(const std::string& settings) {
        write_png("data/objects/hall/patch.png", 200, 100, 0xC8204010);
        write_png("data/objects/hall/tools/brush.png", 5, 5, 0xFFFFFFFF);
        write_png("data/objects/hall/tools/mower.png", 8, 8, 0xFF808080);
        open_hall("<patch object_type=\"grasscutter\"><grasscutter dodge_image=\"tools/brush\" "
                  "grass_cutter=\"tools/mower\" rotation_center=\"4; 4\" " +
                  settings + "/></patch>");
        patch_ = find<bv::GrassCutterSceneObject>("patch");
        ASSERT_TRUE(patch_ && patch_->cut_image() && patch_->mower());
    }
    void click(Point relative) {
        const Point at = patch_->position();
        patch_->on_lb_down({at.x + relative.x, at.y + relative.y});
    }
    // Bounded to 1000 updates, so a mower that never arrives fails the assertion instead of
    // hanging the test.
    void drive_until_standing() {
        for (int i = 0; i < 1000 && patch_->is_moving(); ++i) update(0.05f);
        ASSERT_FALSE(patch_->is_moving());
    }
    boost::shared_ptr<bv::GrassCutterSceneObject> patch_;
};

TEST_F(Mower, TurnsTheShortWayAndLandsExactlyOnTheHeading) {
    open("start_angle=\"3\" start_pos=\"100; 0\" speed=\"1000\"");
    click({86, 99});
    // From (100, 0) to (86, 99) is almost straight down and slightly left: -(pi - atan(14 / 99))
    // is about -3.0. heading() already gives this target while current_angle is still on its way.
    const float target = patch_->heading();
    EXPECT_NEAR(target, -3.0f, 0.01f);
    update(0.02f);
    ASSERT_TRUE(patch_->move());
    EXPECT_GT(patch_->move()->current_angle, 3.0f) << "through pi, the positive way";
    const std::size_t path = patch_->path().size();
    click({10, 10});
    EXPECT_EQ(patch_->path().size(), path) << "no click while turning";
    // From 3 to about -3.0 the short way is some 0.28 forward through pi. The angle thus runs past
    // pi, yet must end as exactly the target value, which is why the comparison has no tolerance.
    for (int i = 0; i < 10 && patch_->move()->current_angle != target; ++i) update(0.02f);
    EXPECT_EQ(patch_->move()->current_angle, target);
    EXPECT_EQ(patch_->move()->travelled, 0.0f) << "no driving while turning";
    // One more update gets the mower driving, so the next click comes while it is under way.
    update(0.02f);
    click({10, 10});
    EXPECT_EQ(patch_->path().size(), path) << "no click while driving";
    drive_until_standing();
    const Point at = patch_->position();
    // The rotation centre (4, 4) of the mower picture stands on the target, so its top left corner
    // is 4 less each way.
    EXPECT_EQ(patch_->mower()->position(), (Point{at.x + 86 - 4, at.y + 99 - 4})) << "at the target";
}

TEST_F(Mower, TheLivePictureEqualsTheOneRebuiltFromThePath) {
    open("start_pos=\"20; 50\" dodge_step=\"3\" speed=\"137\"");
    click({180, 50});
    drive_until_standing();
    click({180, 90});
    drive_until_standing();
    ASSERT_EQ(patch_->path().size(), 3u);

    const auto rebuilt = filled(200, 100, 0xC8204010);
    const auto brush = filled(5, 5, 0xFFFFFFFF);
    // Each point is joined to the next, stopping before the last, which starts no segment. The
    // step of 3 must match dodge_step, or the stamps fall elsewhere.
    for (auto it = patch_->path().begin(); std::next(it) != patch_->path().end(); ++it)
        bv::cut_grass_segment(*rebuilt, *brush, *it, *std::next(it), 3);
    const std::uint32_t* live = patch_->cut_image()->GetBits();
    EXPECT_TRUE(std::equal(live, live + 200 * 100, rebuilt->GetBits()));
    // From x = 20 in steps of 3 the last stamp falls at 179. The 5 pixel wide brush covers 177 to
    // 181 there, and the second segment also starts at 180.
    EXPECT_EQ(live[50 * 200 + 180] >> 24, 0u) << "the target itself is cut";

    // The record brings the same path back, and a rebuilt picture with it.
    bv::GrassCutterSceneObject copy;
    ASSERT_TRUE(read_bytes(copy, saved_bytes(*patch_)));
    EXPECT_EQ(copy.path(), patch_->path());
    EXPECT_FLOAT_EQ(copy.heading(), patch_->heading());
}

TEST_F(Mower, ASavedHeadingThatIsNoNumberStillLetsTheMowerDrive) {
    open("start_pos=\"20; 50\" speed=\"1000\"");
    std::string bytes = saved_bytes(*patch_);
    // The record ends with the heading and the flag.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Five bytes from the end are the four of the heading and one of the flag; only the heading is
    // overwritten. A NaN equals nothing, so a turn starting from it could never reach its target.
    bytes.replace(bytes.size() - 5, 4, std::string(reinterpret_cast<const char*>(&nan), sizeof nan));
    ASSERT_TRUE(read_bytes(*patch_, bytes));
    EXPECT_EQ(patch_->heading(), 0.0f);
    click({60, 50});
    drive_until_standing();
}

TEST_F(Mower, SpeedsThatWouldNeverArriveTurnAndDriveAtOnce) {
    for (const char* speeds : {"speed=\"0\"", "speed=\"-50\"", "speed=\"nan\"", "speed=\"inf\"",
                               "speed=\"1000\" rotation_speed=\"0\"", "speed=\"1000\" rotation_speed=\"nan\"",
                               "speed=\"1000\" rotation_speed=\"-1\""}) {
        SCOPED_TRACE(speeds);
        // The mower starts at angle 3 and has to face pi / 2, so a turn is needed before the drive
        // and the rotation speeds matter too.
        open(std::string("start_angle=\"3\" start_pos=\"20; 50\" ") + speeds);
        click({180, 50});
        for (int i = 0; i < 100 && patch_->is_moving(); ++i) update(0.05f);
        EXPECT_FALSE(patch_->is_moving());
        const Point at = patch_->position();
        EXPECT_EQ(patch_->mower()->position(), (Point{at.x + 180 - 4, at.y + 50 - 4})) << "at the target";
        // Halfway along the line: arriving at once must still stamp the stretch between, not just
        // move the mower.
        EXPECT_EQ(patch_->cut_image()->GetBits()[50 * 200 + 100] >> 24, 0u) << "the way is cut";
        // The next round builds a new hall on the same game, so this one has to leave first.
        detach(scene_);
    }
}

TEST_F(Mower, AStepOfZeroReadsAsOne) {
    open("dodge_step=\"0\"");
    EXPECT_EQ(patch_->dodge_step(), 1u);
}

TEST_F(Mower, RecordsWithTheCountEscapeReadAndTruncatedOnesFail) {
    open("start_pos=\"20; 50\"");
    const std::string bytes = saved_bytes(*patch_);
    // The record ends with u32 count 1, one point, the heading and the flag.
    const std::size_t tail_size = 4u + 8u + 4u + 1u;
    ASSERT_GT(bytes.size(), tail_size);
    const std::string head = bytes.substr(0, bytes.size() - tail_size);
    const std::string tail = bytes.substr(bytes.size() - tail_size);
    // Confirms the assumed layout before the record is taken apart; a field added at the end would
    // show here.
    ASSERT_EQ(tail.substr(0, 4), Bytes().u32(1).s);
    // The escape value 0xFFFFFFFE goes in front of the tail, so the real count, 1, follows it.
    const std::string escaped = head + Bytes().u32(0xFFFFFFFE).s + tail;
    bv::GrassCutterSceneObject copy;
    ASSERT_TRUE(read_bytes(copy, escaped));
    EXPECT_EQ(copy.path(), (std::list<Point>{{20, 50}}));
    bv::GrassCutterSceneObject truncated;
    // Six bytes less removes the flag, the heading and the last byte of the point.
    EXPECT_FALSE(read_bytes(truncated, bytes.substr(0, bytes.size() - 6)));
    // Fifty million points would need 400 MB, while 13 bytes follow the count.
    const std::string huge = head + Bytes().u32(50000000).s + tail.substr(4);
    EXPECT_FALSE(read_bytes(truncated, huge)) << "a count beyond the bytes left";
}

} // namespace
