// Fades: shows and hides run as the object's own controllers at one full
// alpha per time, the ways a show and a hide meet, removal after a removing
// hide, hides completed at detach and by a load.
#include "SceneTestSupport.h"

#include "orvex/brisvale/FadeObjectsManager.h"

#include "stream_test_support.h"

#include <m/ptr.h>
#include <m/stream_file.h>

using namespace scene_test;
namespace io = orvex::io;

namespace {

class Fades : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        make_world();
        lamp_ = add("lamp", 1);
    }
    bv::FadeObjectsManager& fades() { return scene_->fade_objects_manager(); }
    // This is the alpha being drawn, which a fade changes. The object's own alpha is the level a
    // show aims for, and fades leave it alone.
    float picture_alpha() const { return lamp_->renderable()->alpha(); }
    boost::shared_ptr<TestObject> lamp_;
};

// The time is that of a full fade from 0 to 1, whatever the target. With 2 seconds the alpha grows
// by 0.5 a second, so it is 0.25 after half a second and reaches the target of 0.5 after one
// second, not two.
TEST_F(Fades, AShowReachesTheObjectsAlphaAtOneFullAlphaPerTime) {
    lamp_->set_alpha(0.5f);
    lamp_->hide();
    fades().show_object(lamp_, 2.0f);
    EXPECT_TRUE(lamp_->is_visible());
    EXPECT_NEAR(picture_alpha(), 0.0f, 0.01f);
    EXPECT_TRUE(fades().is_fading(lamp_.get()));
    game_->update(0.5f);
    EXPECT_NEAR(picture_alpha(), 0.25f, 0.01f);
    game_->update(0.5f);
    EXPECT_NEAR(picture_alpha(), 0.5f, 0.01f);
    EXPECT_FALSE(fades().is_fading(lamp_.get()));
    EXPECT_FLOAT_EQ(lamp_->alpha(), 0.5f);
}

TEST_F(Fades, TimeZeroOrNoPictureActsAtOnce) {
    lamp_->hide();
    fades().show_object(lamp_, 0.0f);
    EXPECT_TRUE(lamp_->is_visible());
    EXPECT_NEAR(picture_alpha(), 1.0f, 0.01f);
    fades().hide_object(lamp_, 0.0f, false);
    EXPECT_FALSE(lamp_->is_visible());

    // Without a picture there is nothing to fade, so both calls act at once in spite of their 3
    // seconds.
    auto bare = boost::make_shared<bv::MaterialSceneObject>("bare", 1);
    scene_->add_object(bare);
    bare->set_renderable({});
    fades().hide_object(bare, 3.0f, true);
    EXPECT_FALSE(bare->visible_flag());
    EXPECT_FALSE(fades().is_fading(bare.get()));
    fades().show_object(bare, 3.0f);
    EXPECT_TRUE(bare->visible_flag());
    // The hide has already queued the object for removal and the later show does not take that
    // back, so the next update removes an object that is flagged visible.
    game_->update(0.01f);
    EXPECT_EQ(bare->scene(), nullptr);
}

TEST_F(Fades, ARemovingHideHidesThenRemovesInTheUpdateThatEndsIt) {
    fades().hide_object(lamp_, 1.0f, true);
    EXPECT_TRUE(fades().removes_on_hide(lamp_.get()));
    game_->update(0.5f);
    EXPECT_NEAR(picture_alpha(), 0.5f, 0.01f);
    EXPECT_EQ(lamp_->scene(), scene_.get());
    // The objects are updated before the manager, which then removes it.
    game_->update(0.5f);
    EXPECT_FALSE(lamp_->visible_flag());
    EXPECT_FALSE(fades().is_fading(lamp_.get()));
    EXPECT_EQ(lamp_->scene(), nullptr);
    // Only the picture was faded, so the object keeps its full alpha as the target for a later
    // show.
    EXPECT_FLOAT_EQ(lamp_->alpha(), 1.0f);
}

TEST_F(Fades, ShowsAndHidesMeetAsTheStateTableSays) {
    struct Row {
        const char* what;
        std::function<void()> first, second;
        float alpha_mid;      // a quarter second after the second call
        bool removes_mid;     // the remove flag then
        bool removed, visible; // half a second later
    };
    // The time and the flag are captured by value because the returned function runs after this
    // call has ended, when references to its parameters would dangle.
    const auto hide = [&](float time, bool remove) { return [&, time, remove] { fades().hide_object(lamp_, time, remove); }; };
    const auto show = [&] { fades().show_object(lamp_, 1.0f); };
    // Half a second of the first call always leaves 0.5. A quarter second later the alpha is 0.75
    // if it is rising and 0.25 if it is falling. In the last row a second hide that took over at 4
    // seconds would give about 0.44 and set the remove flag; 0.25 and a clear flag show that the
    // first hide went on unchanged.
    const std::vector<Row> rows{
        {"show during a removing hide is ignored", hide(1.0f, true), show, 0.25f, true, true, false},
        {"show during a plain hide turns back from the alpha reached", hide(1.0f, false), show, 0.75f, false, false,
         true},
        {"hide during a show fades out from the alpha reached",
         [&] {
             lamp_->hide();
             show();
         },
         hide(1.0f, false), 0.25f, false, false, false},
        {"hide during a hide is ignored", hide(1.0f, false), hide(4.0f, true), 0.25f, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The row before may have left the lamp hidden, so its alpha and visibility are put back
        // first.
        lamp_->set_alpha(1.0f);
        lamp_->set_visible(true);
        row.first();
        game_->update(0.5f);
        const float reached = picture_alpha();
        EXPECT_NEAR(reached, 0.5f, 0.01f);
        row.second();
        // The second call must not make the picture jump: it carries on from the alpha reached.
        EXPECT_NEAR(picture_alpha(), reached, 0.01f);
        game_->update(0.25f);
        EXPECT_NEAR(picture_alpha(), row.alpha_mid, 0.01f);
        EXPECT_TRUE(fades().is_fading(lamp_.get()));
        EXPECT_EQ(fades().removes_on_hide(lamp_.get()), row.removes_mid);
        // Every row has a quarter second of fading left at this point, so half a second surely
        // ends it.
        game_->update(0.5f);
        EXPECT_FALSE(fades().is_fading(lamp_.get()));
        EXPECT_EQ(lamp_->scene() == nullptr, row.removed);
        EXPECT_EQ(lamp_->visible_flag(), row.visible);
        // A removed lamp has to rejoin the scene, or the following rows would update a game that
        // no longer contains it.
        if (row.removed) scene_->add_object(lamp_);
    }
}

TEST_F(Fades, DetachCompletesHidesAndLeavesShowsToRun) {
    auto other = add("other", 2);
    fades().hide_object(lamp_, 1.0f, true);
    other->hide();
    fades().show_object(other, 1.0f);
    game_->update(0.25f);
    // Both fades are a quarter through when the game is detached. The hide is finished on the
    // spot, but its removal is only queued, since no update follows to carry it out.
    session_->detach_game();
    EXPECT_FALSE(lamp_->is_visible());
    EXPECT_FALSE(fades().is_fading(lamp_.get()));
    EXPECT_TRUE(fades().is_fading(other.get()));
    // The size is asserted first because front on an empty list is undefined. The entries are weak
    // pointers, hence the lock.
    ASSERT_EQ(fades().to_remove().size(), 1u);
    EXPECT_EQ(fades().to_remove().front().lock(), lamp_);
}

TEST_F(Fades, RemovedObjectsLeaveTheirFades) {
    fades().hide_object(lamp_, 1.0f, true);
    // Removing the object by other means still finishes the hide, so the flag is cleared, but
    // nothing is queued because the object has already left.
    scene_->remove_object(lamp_.get());
    EXPECT_FALSE(fades().is_fading(lamp_.get()));
    EXPECT_FALSE(lamp_->visible_flag());
    EXPECT_TRUE(fades().to_remove().empty());
}

TEST_F(Fades, SavedHidesCompleteWhenRead) {
    auto cup = boost::make_shared<bv::MaterialSceneObject>("cup", 1);
    auto jug = boost::make_shared<bv::MaterialSceneObject>("jug", 1);
    // Both objects need a picture, as a hide without one would complete at once and leave no
    // running fade to save.
    for (const auto& o : {cup, jug}) {
        o->set_renderable(boost::make_shared<bv::SceneObjectRenderable>(
            solid_image(4, 4), nullptr, std::weak_ptr<orvex::properties::PropertyHolder>(), 1));
        scene_->add_object(o);
    }
    fades().hide_object(cup, 1.0f, true);
    game_->update(0.25f);
    // The object goes ahead of the manager and is read back in the same order, so the test holds
    // the very copy that the manager's fade refers to.
    const std::string bytes = orvex::test::write_stream([&](io::OStream& os) {
        io::write_shared(os, cup);
        fades().write(os);
    });
    struct Version {
        std::uint32_t version;
        std::string bytes;
        bool queued;
    };
    // The version 0 record is put together by hand: the version, a 1 and the one object being
    // hidden. It carries no remove flag.
    const std::string v0 = orvex::test::write_stream([&](io::OStream& os) {
        io::write_shared(os, jug);
        io::write_value(os, std::uint32_t(0));
        io::write_value(os, std::uint32_t(1));
        io::write_shared(os, jug);
    });
    for (const Version& v : {Version{1, bytes, true}, Version{0, v0, false}}) {
        SCOPED_TRACE(v.version);
        orvex::test::OpenedInput in(v.bytes);
        boost::shared_ptr<bv::MaterialSceneObject> copy;
        // This manager is never updated, so whatever holds after the read was done by the read
        // itself.
        bv::FadeObjectsManager read;
        io::read_shared(in.is, copy);
        read.read(in.is);
        ASSERT_FALSE(in.is.fail());
        ASSERT_TRUE(copy);
        EXPECT_FALSE(copy->visible_flag());
        EXPECT_FALSE(read.is_fading(copy.get()));
        // Version 1 saved the removing hide, so its object is queued. Version 0 has no flag to say
        // so, and its object is merely hidden.
        EXPECT_EQ(read.to_remove().size(), v.queued ? 1u : 0u);
    }
}

} // namespace
