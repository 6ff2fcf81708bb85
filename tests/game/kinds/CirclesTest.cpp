// The circles object: items arriving while it collects, finishing at the
// update after the last arrival, and its save record in both versions.
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CirclesSceneObject.h"
#include "orvex/brisvale/GameClasses.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include "stream_test_support.h"

#include <m/ptr.h>
#include <m/stream.h>
#include <sexy/MemoryImage.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace bv = orvex::brisvale;
namespace io = orvex::io;

namespace {

// A scene with one circles object and two material objects is driven by hand here. The usual path
// is on_items_changed() to set the expected names, take_item() to deliver an object, and a direct
// on_update() call that takes arrived items out of the scene and finishes the collection. The
// tests share no state, since SetUp() fills a new fixture for each, but within a test the order of
// these calls decides the result. The last two tests write the object to bytes and read it into a
// second one.
class Circles : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before each test, so registering the same classes again in one process has to be
        // harmless.
        bv::register_game_classes();
        circles_.reset(new bv::CirclesSceneObject("ring", 5));
        scene_.add_object(circles_);
        // The order fixes the indices used below: items_[0] is the cup and items_[1] the plate.
        for (const char* name : {"cup", "plate"}) {
            items_.emplace_back(new bv::MaterialSceneObject(name, 5));
            scene_.add_object(items_.back());
        }
    }
    bool in_scene(const bv::MaterialSceneObjectPtr& object) const {
        // Compares pointers, not names. The items_ vector still owns an object after the scene has
        // dropped it, so the search stays valid.
        const auto& objects = scene_.objects();
        return std::find(objects.begin(), objects.end(), object) != objects.end();
    }

    bv::BrisvaleScene scene_{"hall"};
    boost::shared_ptr<bv::CirclesSceneObject> circles_;
    std::vector<bv::MaterialSceneObjectPtr> items_;
};

TEST_F(Circles, ItemsArriveAndTheCollectionFinishesAtTheNextUpdate) {
    // Only this test checks is_visible(), and only this one gives the items a renderable.
    for (const auto& item : items_)
        item->set_renderable(boost::make_shared<bv::SceneObjectRenderable>(
            std::make_shared<Sexy::MemoryImage>(4, 4), nullptr, std::weak_ptr<orvex::properties::PropertyHolder>(), 5));
    // The list is split at the semicolon and the blank after it is dropped, so the second name is
    // "plate" and not " plate".
    circles_->on_items_changed("cup; plate");
    ASSERT_EQ(circles_->item_count(), 2u);
    EXPECT_EQ(circles_->item_name(1), "plate");
    // With two names the valid indices are 0 and 1, so 2 is the first one that throws.
    EXPECT_THROW(circles_->item_name(2), std::out_of_range);
    EXPECT_TRUE(circles_->has_item("cup"));
    // Whole names are compared, so a prefix of "cup" is no match.
    EXPECT_FALSE(circles_->has_item("cu"));

    circles_->take_item(items_[0], false);
    EXPECT_EQ(circles_->find_item("cup"), items_[0]);
    EXPECT_FALSE(items_[0]->is_visible()) << "a flight hides the item";
    circles_->on_update(0.02f);
    EXPECT_FALSE(in_scene(items_[0])) << "arrived items leave the scene at the update";
    EXPECT_FALSE(circles_->is_finished());

    // With true as the second argument the item arrives without a flight and stays visible, but
    // the finish still waits for the update.
    circles_->take_item(items_[1], true);
    EXPECT_TRUE(items_[1]->is_visible());
    EXPECT_FALSE(circles_->is_finished()) << "not during the arrival";
    circles_->on_update(0.02f);
    EXPECT_TRUE(circles_->is_finished());
    EXPECT_FALSE(circles_->is_enabled());
    EXPECT_FALSE(in_scene(items_[1]));
    // Finishing disables the object but leaves it in the scene, where lookups still find it.
    EXPECT_EQ(bv::find_circles_object(scene_, "ring"), circles_);
    EXPECT_EQ(bv::find_circles_objects(scene_).size(), 1u);
}

// Zero arrivals out of zero names must not count as a full collection.
TEST_F(Circles, AnEmptyListNeverCompletes) {
    circles_->on_items_changed("");
    EXPECT_EQ(circles_->item_count(), 0u);
    circles_->on_update(0.02f);
    EXPECT_FALSE(circles_->is_finished());
}

TEST_F(Circles, AFinishedObjectTakesNothing) {
    circles_->on_items_changed("cup");
    circles_->take_item(items_[0], true);
    circles_->on_update(0.02f);
    ASSERT_TRUE(circles_->is_finished());
    circles_->on_items_changed("cup; plate");
    circles_->take_item(items_[1], true);
    EXPECT_FALSE(circles_->find_item("plate"));
}

TEST_F(Circles, TheRecordKeepsTakenItemsAndFlags) {
    circles_->on_items_changed("cup; plate");
    // No update follows, so the record is written in the middle of a collection, with one of two
    // items taken.
    circles_->take_item(items_[0], true);
    const std::string bytes = orvex::test::write_stream([&](io::OStream& os) { io::write_shared(os, circles_); });
    orvex::test::OpenedInput in(bytes);
    boost::shared_ptr<bv::CirclesSceneObject> copy;
    io::read_shared(in.is, copy);
    ASSERT_TRUE(copy);
    ASSERT_FALSE(in.is.fail());
    ASSERT_TRUE(copy->find_item("cup"));
    EXPECT_EQ(copy->find_item("cup")->name(), "cup");
    EXPECT_TRUE(copy->is_enabled());
    EXPECT_FALSE(copy->is_finished());
    // The item list is not saved: it comes from the level file.
    EXPECT_EQ(copy->item_count(), 0u);
}

TEST_F(Circles, AVersionZeroRecordIsNotFinished) {
    circles_->on_items_changed("cup");
    circles_->take_item(items_[0], true);
    circles_->on_update(0.02f);
    ASSERT_TRUE(circles_->is_finished());
    // Version 0: the same record without the last flag.
    std::string bytes = orvex::test::write_stream([&](io::OStream& os) {
        io::write_version(os, 0);
        // The qualified name bypasses the virtual call and writes the base class's part only,
        // which lets the test write the remaining fields by hand.
        circles_->bv::MaterialSceneObject::write(os);
        // Three zeros stand before the flags. The cup that circles_ took is not among the bytes
        // written here, so the object read back must not find it.
        for (int count = 0; count < 3; ++count) io::write_value(os, std::uint32_t{0});
        io::write_bool(os, false);
        io::write_bool(os, true);
    });
    bv::CirclesSceneObject old;
    orvex::test::OpenedInput in(bytes);
    old.read(in.is);
    ASSERT_FALSE(in.is.fail());
    EXPECT_FALSE(old.is_finished());
    EXPECT_FALSE(old.is_enabled());
    EXPECT_FALSE(old.find_item("cup"));
}

} // namespace
