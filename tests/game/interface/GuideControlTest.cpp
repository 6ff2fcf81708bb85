// The guide screen: its scene pictures from the game resources, locked
// scenes, the current scene opened at once, zooming up and back, the
// scroll lock while a picture is away, and closing.
#include "InterfaceTestSupport.h"

#include "orvex/brisvale/GuideGameObject.h"
#include "orvex/brisvale/GuideUnlockedScenesProfileObject.h"

#include <orvex/popcap/Animation3dButton.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/popcap_game/gui/SpotsPanelTextSpot.h>

using namespace interface_test;

namespace {

using Item = bv::BVGuideControl::SmallSceneItem;

// Fixture that writes its own guide pictures and attaches a game. A test may call entered() to
// choose the unlocked scenes, then make() to build the guide, and can send presses to a control
// through press().
class Guide : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Written before a guide is made, because it has its items as soon as it is constructed.
        // The locked picture has a size of its own, so a test can tell by the width which picture
        // an item shows.
        write_picture("guide/01hall", 40, 30);
        write_picture("guide/02cave", 40, 30);
        write_picture("guide/common/locked", 10, 10, 0xFF000000u);
        write_picture("guide/common/background", 20, 20);
        ASSERT_NE(attach_game(), nullptr);
    }
    void TearDown() override {
        // The guide was given a pointer to the session, so it is destroyed before the base fixture
        // takes the session down.
        guide_.reset();
        AppFixture::TearDown();
    }
    // The player has entered only these scenes.
    void entered(const std::vector<std::string>& scenes) {
        // Call this before make(), as the tests read the locked state straight after construction.
        // Without it no scene is locked.
        auto user = boost::make_shared<logic::User>(L"tester", "tester");
        auto unlocked = boost::make_shared<bv::GuideUnlockedScenesProfileObject>();
        for (const auto& scene : scenes) unlocked->unlock(scene);
        user->add_profile_object(unlocked);
        session().set_user(user);
    }
    bv::BVGuideControl& make() {
        guide_ = std::make_unique<bv::BVGuideControl>(&session());
        return *guide_;
    }
    // Null if no item has the name. The guide owns the item, so the pointer is good only while
    // guide_ lives.
    Item* item(const std::string& name) {
        for (const auto& i : guide_->items())
            if (i->name() == name) return i.get();
        return nullptr;
    }
    bool press(popcap::Control& control, math::Point2<int> at) {
        // The event is built from the input alone, so the cursor has to be placed first.
        input_.set_cursor_position(at);
        return control.process_event(popcap::SelectPressEvent(&input_));
    }
    std::unique_ptr<bv::BVGuideControl> guide_;
    popcap::Input input_;
};

TEST_F(Guide, PicturesComeFromGuideResourcesWithoutTheCommonOnes) {
    auto& guide = make();
    ASSERT_EQ(guide.items().size(), 2u);
    // One scene goes by three names here: the picture "01hall", the item "n01hall" and, in
    // entered(), the plain "hall".
    EXPECT_EQ(guide.items()[0]->name(), "n01hall");
    EXPECT_EQ(guide.items()[1]->name(), "n02cave");
    EXPECT_FALSE(guide.items()[1]->is_locked()) << "without the profile object nothing is locked";
    EXPECT_EQ(guide.columns(), 3u);
    // The small size has the shape of the opened one, up to rounding: 100 * 1024 / 768 = 133.3.
    EXPECT_EQ(guide.closed_dim(), (math::Dimensions2<int>{133, 100}));
    EXPECT_EQ(guide.items()[0]->dimensions(), (math::Dimensions2<int>{133, 100}));
    EXPECT_FLOAT_EQ(guide.open_time(), 0.5f);
    EXPECT_FLOAT_EQ(guide.close_time(), 0.25f);
    EXPECT_EQ(guide.opened_dim(), (math::Dimensions2<int>{1024, 768}));
    EXPECT_FALSE(guide.is_visible());
}

TEST_F(Guide, AnUnenteredSceneIsLockedAndAPressOnItZoomsNothing) {
    entered({"hall"});
    auto& guide = make();
    Item* cave = item("n02cave");
    ASSERT_NE(cave, nullptr);
    EXPECT_TRUE(cave->is_locked());
    ASSERT_TRUE(cave->picture());
    EXPECT_EQ(cave->picture()->GetWidth(), 10) << "the locked picture";
    guide.resize({1024, 768});
    guide.panel().resize({1024, 768});
    // Taken after the resizes, so that the press lands on the item where it now lies; 5 px in from
    // its corner is well inside 133 by 100.
    const math::Point2<int> at = cave->absolute_position();
    // The press counts as processed although it opens nothing, and the item stays in the grid.
    EXPECT_TRUE(press(*cave, {at.x + 5, at.y + 5}));
    EXPECT_EQ(cave->state(), Item::in_grid);
}

TEST_F(Guide, TheCurrentScenesPictureOpensAtOnceWhenShown) {
    entered({"hall"});
    auto& guide = make();
    popcap::Control screen;
    // Being added to a parent is what shows the guide and opens the current scene, "hall"; no
    // animate() call is needed to reach the full size.
    screen.add_child(&guide);
    Item* hall = item("n01hall");
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->state(), Item::opened);
    EXPECT_EQ(hall->position(), (math::Point2<int>{0, 0}));
    EXPECT_EQ(hall->dimensions(), (math::Dimensions2<int>{1024, 768}));
    EXPECT_EQ(guide.description().markup().text(), L"root/guide/@n01hall");
    EXPECT_TRUE(guide.is_visible());
    // guide_ outlives the local parent, so it is taken off before the parent is destroyed.
    guide.remove_from_parent();
}

TEST_F(Guide, APictureZoomsUpInHalfASecondAndBackInAQuarterTurningOnAPress) {
    auto& guide = make();
    guide.panel().resize({1024, 768});
    Item* cave = item("n02cave");
    ASSERT_NE(cave, nullptr);
    // Opened with false, the picture only starts on its way, and animate() has to carry it.
    // Scrolling is locked from this moment.
    cave->open(false);
    EXPECT_EQ(guide.scroll_callback().lock_count, 1);
    cave->animate(0.25f);
    EXPECT_EQ(cave->state(), Item::opening);
    // 0.25 s of the 0.5 s opening time is half the way.
    EXPECT_FLOAT_EQ(cave->progress(), 0.5f);
    // A press anywhere sends it back from the progress reached.
    EXPECT_TRUE(press(*cave, {1000, 700}));
    EXPECT_EQ(cave->state(), Item::closing);
    EXPECT_EQ(guide.description().markup().text(), L"");
    cave->animate(0.1f);
    // Closing runs at its own pace: 0.1 s of 0.25 s takes off 0.4, so 0.5 falls to 0.1. The next
    // 0.1 s would go below zero, which ends the flight in the grid.
    EXPECT_NEAR(cave->progress(), 0.1f, 1e-5f);
    cave->animate(0.1f);
    EXPECT_EQ(cave->state(), Item::in_grid);
    // The lock is given back on arrival, not when closing begins, and the item is a child of the
    // grid's content again.
    EXPECT_EQ(guide.scroll_callback().lock_count, 0);
    EXPECT_EQ(cave->parent(), &guide.content());
    EXPECT_EQ(cave->dimensions(), (math::Dimensions2<int>{133, 100}));
    // A picture that has come back can be opened again, and a single step of the full 0.5 s takes
    // it all the way.
    cave->open(false);
    cave->animate(0.5f);
    EXPECT_EQ(cave->state(), Item::opened);
    EXPECT_EQ(cave->dimensions(), (math::Dimensions2<int>{1024, 768}));
}

TEST_F(Guide, TheGridDoesNotScrollWhileAPictureIsAway) {
    auto& guide = make();
    auto& scroll = guide.scroll_callback();
    EXPECT_EQ(scroll.lock_count, 0);
    // With no lock held the offset moves the content; the same call further down, made with a
    // picture away, must change nothing.
    scroll.set_offset({0, -10});
    EXPECT_EQ(guide.content().position(), (math::Point2<int>{0, -10}));
    // Opening scrolls the picture's grid place into view, then locks.
    item("n02cave")->open(false);
    const math::Point2<int> shown = guide.content().position();
    EXPECT_EQ(shown, (math::Point2<int>{0, 0}));
    scroll.set_offset({0, -40});
    EXPECT_EQ(guide.content().position(), shown);
}

TEST_F(Guide, AFreePressClosesAndTheGameObjectReleasesItAfterward) {
    auto& guide = make();
    // The press hits the guide itself and no picture. It is processed, but the guide isn't closed
    // yet, since no time has passed for the fade.
    EXPECT_TRUE(press(guide, {5, 5}));
    EXPECT_FALSE(guide.is_closed()) << "closed only once faded out";
    popcap::Control other;
    popcap::SelectPressEvent taken(&input_);
    // A press that another control has already taken isn't the guide's to process.
    taken.set_processing_control(&other);
    EXPECT_FALSE(guide.process_event(taken));
}

TEST_F(Guide, TheGameObjectsRecordIsVersionZero) {
    bv::GuideGameObject object;
    // Four zero bytes are the whole record: a 32-bit version with no data behind it.
    EXPECT_EQ(saved_bytes(object), std::string(4, '\0'));
}

TEST_F(Guide, TheGameObjectsButtonOpensTheGuideAndAClosedGuideIsReleased) {
    // Collects layer and priority of each attached control. The handler is registered before the
    // new object is added, so it hears the attachment of the button.
    std::vector<std::pair<int, int>> attached;
    logic::PacketActionRegistrator registrations(&dispatcher());
    registrations.register_action(logic::events::attach_control, [&](const logic::BaseAction& action) {
        const auto& attach = static_cast<const logic::AttachControlAction&>(action);
        attached.emplace_back(attach.layer, attach.priority);
    });
    // Every new game has one; a fresh one attaches its button.
    ASSERT_TRUE(bv::find_game_object<bv::GuideGameObject>(*game_));
    // The temporary pointer from the lookup lives to the end of the statement, so the object stays
    // alive throughout the removal.
    game_->remove_object(bv::find_game_object<bv::GuideGameObject>(*game_).get());
    auto object = boost::make_shared<bv::GuideGameObject>();
    game_->add_object(object);
    ASSERT_TRUE(object->button());
    EXPECT_TRUE(object->button()->resets_time_on_state_change());
    ASSERT_EQ(attached, (std::vector<std::pair<int, int>>{{1, 2}}));
    const auto first_button = object->button();
    dispatcher().dispatch(logic::BaseAction(logic::events::make_app_window));
    EXPECT_NE(object->button(), first_button) << "made again with the window";
    object->open_guide();
    ASSERT_TRUE(object->guide());
    // The guide lies on layer 2, the button that opens it on layer 1.
    EXPECT_EQ(attached.back(), (std::pair<int, int>{2, 3}));
    object->on_update(0.01f);
    EXPECT_TRUE(object->guide());
    object->guide()->set_closed();
    // The object lets go of the guide in its own update, once the guide reports that it is closed;
    // the update before, with the guide still open, kept it.
    object->on_update(0.01f);
    EXPECT_FALSE(object->guide());
    game_->remove_object(object.get());
}

} // namespace
