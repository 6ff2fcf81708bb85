// The demo's guide played headless: opened by its button in the hall, it
// shows the demo's five scenes, the hall zoomed at once and the garden,
// not entered yet, locked; a press sends the hall back, the locked garden
// takes a press without zooming, a free press fades the guide out and the
// game releases it. Once the garden is entered its picture opens there.
#include "DemoSceneFixture.h"

#include "orvex/brisvale/GuideGameObject.h"

#include <orvex/popcap/Animation3dButton.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap_game/gui/SpotsPanelTextSpot.h>

using namespace game_test;

namespace {

using Item = bv::BVGuideControl::SmallSceneItem;

class DemoGuide : public DemoSceneFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        with_built_data_ = true;  // the pages' pictures are rendered from the scenes at build
        start_demo_scene_as_played(0, "hall");
    }
    void TearDown() override {
        if (guide_) guide_->remove_from_parent();
        guide_.reset();
        DemoSceneFixture::TearDown();
    }
    // The guide opened by its button and shown on the screen.
    bv::BVGuideControl& open() {
        const auto object = bv::find_game_object<bv::GuideGameObject>(*game_);
        EXPECT_TRUE(object && object->button());
        object->button()->set_pressed(true);
        guide_ = boost::dynamic_pointer_cast<bv::BVGuideControl>(object->guide());
        EXPECT_TRUE(guide_);
        screen_.resize({1024, 768});
        screen_.add_child(guide_.get());
        return *guide_;
    }
    Item* item(const std::string& name) {
        for (const auto& i : guide_->items())
            if (i->name() == name) return i.get();
        return nullptr;
    }
    bool press(orvex::popcap::Control& control, Point at) {
        input_.set_cursor_position(at);
        return control.process_event(orvex::popcap::SelectPressEvent(&input_));
    }
    // Frames of the game with the guide's fade and zooms beside them, as
    // the screen would run them.
    void play(int n) {
        for (int i = 0; i < n; ++i) {
            if (const auto& fade = guide_->visibility_change_effect()) fade->update(0.02f);
            for (const auto& picture : guide_->items()) picture->animate(0.02f);
            frame();
        }
    }

    orvex::popcap::Control screen_;
    boost::shared_ptr<bv::BVGuideControl> guide_;
    orvex::popcap::Input input_;
};

TEST_F(DemoGuide, TheHallOpensAtOnceTheGardenIsLockedAndAFreePressCloses) {
    // The button lies in the interface strip under the list of names.
    const auto object = bv::find_game_object<bv::GuideGameObject>(*game_);
    ASSERT_TRUE(object && object->button());
    EXPECT_EQ(object->button()->position(), (Point{748, 744}));
    EXPECT_EQ(object->button()->dimensions(), (orvex::math::Dimensions2<int>{80, 22}));
    auto& guide = open();
    ASSERT_EQ(guide.items().size(), 5u) << "a picture for every scene";
    Item* hall = item("n01hall");
    Item* garden = item("n02garden");
    ASSERT_TRUE(hall && garden);
    EXPECT_FALSE(hall->is_locked());
    EXPECT_TRUE(garden->is_locked()) << "not entered yet";
    ASSERT_TRUE(garden->picture());
    EXPECT_EQ(garden->picture()->GetWidth(), 133) << "the demo's locked picture";
    EXPECT_EQ(hall->state(), Item::opened);
    // Zoomed over the grid, below the title and above the description, which
    // the guide draws under its pictures.
    EXPECT_EQ(hall->position(), (Point{152, 90}));
    EXPECT_EQ(hall->dimensions(), (orvex::math::Dimensions2<int>{720, 540}));
    EXPECT_EQ(guide.title().markup().text(), L"Guide");
    EXPECT_EQ(guide.description().markup().text(), L"The hall: five chests hide puzzles, the gate leads to the garden.");

    // A press sends the hall back to its place in the grid.
    EXPECT_TRUE(press(*hall, {500, 400}));
    EXPECT_EQ(hall->state(), Item::closing);
    play(15);
    EXPECT_EQ(hall->state(), Item::in_grid);
    // The locked garden takes a press and stays.
    const Point at = garden->absolute_position();
    EXPECT_TRUE(press(*garden, {at.x + 5, at.y + 5}));
    play(2);
    EXPECT_EQ(garden->state(), Item::in_grid);

    // A free press fades the guide out; the game releases it after.
    EXPECT_TRUE(press(guide, {1020, 760}));
    play(30);
    EXPECT_FALSE(object->guide());
}

TEST_F(DemoGuide, OnceEnteredTheGardenIsOpenAndShownThere) {
    dispatch_custom(*session_, action("change_scene", {{"name", "garden"}, {"start_new", "true"}}));
    ASSERT_TRUE(update_until(*session_, [&] { return !game_->is_loading() && game_->current_scene()->name() == "garden"; }));
    auto& guide = open();
    Item* hall = item("n01hall");
    Item* garden = item("n02garden");
    ASSERT_TRUE(hall && garden);
    EXPECT_FALSE(garden->is_locked());
    EXPECT_EQ(garden->state(), Item::opened);
    EXPECT_EQ(hall->state(), Item::in_grid);
    EXPECT_EQ(guide.description().markup().text(), L"The garden: a door leads back to the hall.");
}

} // namespace
