// Star sky pictures: the dot line between two stars (loading, growth,
// fades, translation) and the star picture following its record.
#include "popcap/gui/GuiTestSupport.h"

#include "orvex/brisvale/StarSkyPictures.h"

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <sexy/Graphics.h>

namespace bv = orvex::brisvale;
using Point = orvex::math::Point2<int>;

namespace {

// The fixture owns both stars, the dot and the last canvas, so a test can take a star away or look
// at single pixels after a drawing.
class StarSkyPictures : public guitest::SkinTest {
protected:
    // A line from a star centred at (5, 15) to one centred at (105, 15).
    boost::shared_ptr<bv::StarSkyStarConnectionRenderable> line(float grow_time, const std::string& dot = "dot") {
        // The lookup knows only the name "dot" and gives null for others, which is how a test gets
        // a line whose dot can't be found.
        return boost::make_shared<bv::StarSkyStarConnectionRenderable>(
            [this](const std::string& name) { return name == "dot" ? dot_ : nullptr; }, dot, from_, to_, grow_time);
    }
    // The lit pixels of a 120 x 30 drawing, and the first one's colour.
    int lit(bv::StarSkyStarConnectionRenderable& l, Point translation = {0, 0}) {
        // Each call starts on a new cleared canvas. Any non-zero pixel therefore comes from this
        // drawing, and first_ and at() describe the latest call only.
        image_ = std::make_unique<Sexy::MemoryImage>(120, 30);
        image_->Fill(0);
        Sexy::Graphics g(image_.get());
        g.Translate(translation.x, translation.y);
        l.draw(g);
        int count = 0;
        first_ = 0;
        for (int i = 0; i < 120 * 30; ++i)
            if (image_->GetBits()[i]) {
                // The scan runs row by row, so this is the topmost lit pixel, leftmost in its row.
                if (!count) first_ = image_->GetBits()[i];
                ++count;
            }
        return count;
    }
    // Needs an earlier lit(), which creates the canvas. It works for x below 120 and y below 30.
    bool at(int x, int y) const { return image_->GetBits()[y * 120 + x] != 0; }

    // A centre is the position plus half the size: 0 + 5 and 10 + 5 give (5, 15), and the other
    // star gives (105, 15).
    std::shared_ptr<bv::StarSkyStar> from_ = std::make_shared<bv::StarSkyStar>("a", Point{0, 10}, orvex::math::Dimensions2<int>{10, 10});
    std::shared_ptr<bv::StarSkyStar> to_ = std::make_shared<bv::StarSkyStar>("b", Point{100, 10}, orvex::math::Dimensions2<int>{10, 10});
    // The dot is one opaque white pixel, so the number of lit pixels equals the number of dots and
    // the line's colour reaches the canvas unchanged.
    std::shared_ptr<Sexy::MemoryImage> dot_ = [] {
        auto dot = std::make_shared<Sexy::MemoryImage>(1, 1);
        dot->Fill(0xFFFFFFFFu);
        return dot;
    }();
    std::unique_ptr<Sexy::MemoryImage> image_;
    std::uint32_t first_ = 0;
};

TEST_F(StarSkyPictures, ALineGrowsOneDotPerPixelOnceLoadingEnds) {
    auto l = line(0.5f);
    // While this wait is pending, update() must neither take the dot nor count its time towards
    // the growth.
    grm_.wait_group("busy");
    l->update(0.25f);
    EXPECT_FALSE(l->has_dot_image());
    EXPECT_EQ(lit(*l), 0);
    grm_.wait_statistics();
    // The frame that fetches the dot does nothing else.
    l->update(0.25f);
    EXPECT_TRUE(l->has_dot_image());
    EXPECT_EQ(lit(*l), 0);
    // 0.25 s of 0.5 s is half of the 100 pixels between the centres: 50 dots at x = 5 to 54, which
    // leaves 55 dark.
    l->update(0.25f);
    EXPECT_EQ(lit(*l), 50);
    EXPECT_TRUE(at(5, 15));
    EXPECT_TRUE(at(54, 15));
    EXPECT_FALSE(at(55, 15));
    l->update(0.25f);
    EXPECT_EQ(lit(*l), 100);
    // The full line has dots at x = 5 to 104. The end centre at 105 gets none, hence 100 and not
    // 101.
    EXPECT_TRUE(at(104, 15));
    // The graphics translation moves every dot.
    EXPECT_EQ(lit(*l, {3, 2}), 100);
    // (5, 15) moved by (3, 2). The last dot lands at x = 107, still on the canvas, so the count
    // stays 100.
    EXPECT_TRUE(at(8, 17));
    // Without grow time the line is whole in its first drawn frame.
    auto whole = line(0);
    // Even a line without grow time needs one update, because update() is what fetches the dot.
    whole->update(0);
    EXPECT_EQ(lit(*whole), 100);
}

TEST_F(StarSkyPictures, FadesReachTheirColourAndSameOrInstantFadesDoNotRun) {
    auto l = line(0);
    l->update(0);
    // A new line is already opaque white, so this fade has nothing to change and must not start
    // despite its 2 s.
    l->fade_to(Sexy::Color(255, 255, 255, 255), 2);
    EXPECT_FALSE(l->is_fading());
    l->fade_to(Sexy::Color(255, 255, 255, 0), 2);
    EXPECT_TRUE(l->is_fading());
    l->update(1);
    // Half of 2 s from 255 to 0 is 127.5, rounded to 128. Only the drawn colour moves; color()
    // keeps the start value until the fade ends.
    EXPECT_EQ(l->drawn_color().mAlpha, 128);
    EXPECT_EQ(l->color().mAlpha, 255);
    lit(*l);
    // An opaque white dot on a cleared canvas leaves exactly the line's alpha in the pixel, which
    // shows that draw() uses the moving colour.
    EXPECT_EQ(first_ >> 24, 128u);
    // 1.99 s in all is just short of the end; the next step reaches 2.01 s and passes it.
    l->update(0.99f);
    EXPECT_TRUE(l->is_fading());
    l->update(0.02f);
    EXPECT_FALSE(l->is_fading());
    EXPECT_EQ(l->color().mAlpha, 0);
    // 0 s sets the colour at once.
    l->fade_to(Sexy::Color(10, 20, 30, 255), 0);
    EXPECT_FALSE(l->is_fading());
    EXPECT_EQ(l->color(), Sexy::Color(10, 20, 30, 255));
    l->set_color(Sexy::Color(1, 2, 3, 4));
    EXPECT_EQ(l->drawn_color(), Sexy::Color(1, 2, 3, 4));
}

TEST_F(StarSkyPictures, NothingIsDrawnForEqualCentresAGoneStarOrAMissingDot) {
    // Both ends are the same star, so the distance is zero and there is no pixel to put a dot on,
    // although the dot itself is found.
    auto same = boost::make_shared<bv::StarSkyStarConnectionRenderable>(
        [this](const std::string&) { return dot_; }, "dot", from_, from_, 0.0f);
    same->update(0);
    EXPECT_EQ(lit(*same), 0);
    auto missing = line(0, "none");
    missing->update(0);
    EXPECT_EQ(lit(*missing), 0);
    auto l = line(0);
    l->update(0);
    // This drops the fixture's owning pointer. The star can only be gone if the line holds no
    // ownership of its own, and draw() has to check for that each time.
    to_.reset();
    EXPECT_EQ(lit(*l), 0);
}

TEST_F(StarSkyPictures, AStarPictureFollowsItsRecord) {
    use_property_managers("", "", {{"hall", "<stars><a image_id=\"star\" position=\"7; 8\"/></stars>"}});
    orvex::popcap::PopCapPropertyHolder record("root/stars/a", "hall");
    bv::StarSkyStarImageRenderable picture(record, {}, 5);
    EXPECT_EQ(picture.resource_id(), "star");
    EXPECT_EQ(picture.position(), (orvex::popcap_game::FloatPoint{7, 8}));
    EXPECT_EQ(picture.depth(), 5);
    // Without an image set here the later null check would prove nothing: it shows that a changed
    // image_id drops the old image.
    picture.set_image(std::make_shared<Sexy::MemoryImage>(2, 2));
    property_of("hall", "root/stars/a", "image_id")->set_value("star_big");
    EXPECT_EQ(picture.resource_id(), "star_big");
    EXPECT_FALSE(picture.image());
    property_of("hall", "root/stars/a", "position")->set_value("1; 2");
    EXPECT_EQ(picture.position(), (orvex::popcap_game::FloatPoint{1, 2}));
}

} // namespace
