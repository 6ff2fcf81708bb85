// Objects in hand: whether they may be picked up, the cursor while held, and
// which per-target list runs when one is let go over the scene.
#include "../actions/ActionsTestSupport.h"
#include "LevelNodeObjects.h"

#include "orvex/brisvale/ObjectInHandSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <m/error_report.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/ImageUtils.h>
#include <win/user.h>

#include <filesystem>

using namespace actions_test;
using tasks_test::AtNode;

namespace {

// The names in "objects" are the targets, each with an entry of the same name below, while default
// and any_click are entries that the list does not name. Only high has keep_in_hand. The cup has
// no use_on_objects node at all, and the jar's can_take condition is false, so each object gives
// one test its case.
const char* const kObjects = R"(
<plate cursor="hand"><use_on_objects objects="low; high; hidden; late">
  <low actions="set_mark"><set_mark name="on_low"/></low>
  <high keep_in_hand="true" actions="set_mark"><set_mark name="on_high"/></high>
  <hidden actions="set_mark"><set_mark name="on_hidden"/></hidden>
  <late actions="set_mark"><set_mark name="on_late"/></late>
  <default actions="set_mark"><set_mark name="nothing"/></default>
  <any_click actions="play_sound"><play_sound name="drop"/></any_click>
</use_on_objects></plate>
<cup place_back="false"/>
<jar><can_take conditions="false"/><cant_take_actions actions="play_sound"><play_sound name="stuck"/></cant_take_actions></jar>
)";

class ObjectInHand : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        start(level_xml("hall", {}, kObjects));
    }
    // An object of the hall showing a 20 x 20 picture at (x, y).
    template <class T>
    boost::shared_ptr<T> drawn(const std::string& name, int x, int y, int deep_level = 5) {
        auto object = boost::make_shared<AtNode<T>>(name, deep_level);
        hall().add_object(object);
        // The 20 x 20 picture gives every object a box of known size, so an overlap can be worked
        // out from the positions alone: an object at x = 100 covers 100 to 120.
        object->set_renderable(boost::make_shared<bv::SceneObjectRenderable>(
            grey_picture(20, 20), nullptr, std::weak_ptr<orvex::properties::PropertyHolder>(), deep_level));
        object->set_position({x, y});
        return object;
    }
    // Lets the plate go at (x, y): whether it leaves the hand, and the actions run.
    std::pair<bool, std::vector<std::string>> drop(bv::ObjectInHandSceneObject& object, int x, int y) {
        object.set_position({x, y});
        // Cleared just before the use, so the returned list holds the actions of this drop alone
        // and not those of an earlier one.
        recorder_->clear();
        const bool leaves = object.use();
        return {leaves, recorder_->custom()};
    }
};

TEST_F(ObjectInHand, TheLowestOverlappedTargetRunsElseTheDefaultAndAnyClickLast) {
    auto plate = drawn<bv::ObjectInHandSceneObject>("plate", 0, 0);
    EXPECT_TRUE(plate->place_back()) << "the default";
    drawn<bv::MaterialSceneObject>("high", 100, 0, 7);
    drawn<bv::MaterialSceneObject>("low", 110, 0, 2);
    drawn<bv::MaterialSceneObject>("hidden", 300, 0, 1)->set_visible(false);
    using Drop = std::pair<bool, std::vector<std::string>>;
    // The plate covers 105 to 125, high 100 to 120 and low 110 to 130, so it overlaps both. Low
    // has level 2 against 7 and is the one that runs.
    EXPECT_EQ(drop(*plate, 105, 0), (Drop{true, {"set_mark on_low", "play_sound drop"}})) << "both overlap";
    // At 90 the plate covers 90 to 110. It overlaps high from 100 on but only touches low's edge
    // at 110, and a touch is no overlap. The false comes from high's keep_in_hand, and any_click
    // runs all the same.
    EXPECT_EQ(drop(*plate, 90, 0), (Drop{false, {"set_mark on_high", "play_sound drop"}})) << "keep_in_hand";
    // The plate covers exactly the box of hidden, which has the lowest level of all, yet an
    // invisible target is passed over and the default entry runs.
    EXPECT_EQ(drop(*plate, 300, 0), (Drop{true, {"set_mark nothing", "play_sound drop"}})) << "invisible target";
    // A target that comes into the scene later is found then.
    drawn<bv::MaterialSceneObject>("late", 500, 0);
    EXPECT_EQ(drop(*plate, 500, 0), (Drop{true, {"set_mark on_late", "play_sound drop"}}));
    // The editor empties the list: only the two special entries are left.
    set_level_property("hall", bv::scene_object_path("hall", "", "plate") + "/use_on_objects", "objects", "");
    std::vector<std::string> names;
    for (const auto& [name, data] : plate->use_on_objects()) names.push_back(name);
    // The comparison depends on order: any_click comes before default here, although the level
    // data writes them the other way round.
    EXPECT_EQ(names, (std::vector<std::string>{"any_click", "default"}));
    // The same point as in the first drop, where low was hit. With the list emptied neither low
    // nor high counts as a target any more.
    EXPECT_EQ(drop(*plate, 105, 0), (Drop{true, {"set_mark nothing", "play_sound drop"}}));
}

TEST_F(ObjectInHand, WithoutDataTheObjectLeavesTheHandAndRunsNothing) {
    auto cup = drawn<bv::ObjectInHandSceneObject>("cup", 0, 0);
    // Low lies right under the cup, so it is the cup's lack of a use_on_objects node, not the lack
    // of an object below, that leaves the action list empty.
    drawn<bv::MaterialSceneObject>("low", 0, 0, 2);
    EXPECT_FALSE(cup->place_back());
    EXPECT_TRUE(cup->can_take());
    using Drop = std::pair<bool, std::vector<std::string>>;
    EXPECT_EQ(drop(*cup, 0, 0), (Drop{true, {}}));
}

TEST_F(ObjectInHand, AnObjectThatCannotBeTakenShowsTheNormalCursorAndRunsItsList) {
    auto jar = drawn<bv::ObjectInHandSceneObject>("jar", 0, 0);
    EXPECT_FALSE(jar->can_take());
    // The jar's false can_take decides the cursor here.
    EXPECT_EQ(jar->cursor(), "normal");
    recorder_->clear();
    EXPECT_TRUE(jar->run_cant_take_actions());
    EXPECT_EQ(recorder_->custom(), (std::vector<std::string>{"play_sound stuck"}));
    auto cup = drawn<bv::ObjectInHandSceneObject>("cup", 0, 0);
    // The cup may be taken but names no cursor in its node, so it gets the general one, unlike the
    // plate with its cursor="hand".
    EXPECT_EQ(cup->cursor(), "active_object");
}

TEST_F(ObjectInHand, TheDraggingCursorOnlyWhenItsResourceExists) {
    auto plate = drawn<bv::ObjectInHandSceneObject>("plate", 0, 0);
    // Each call builds new resources and scans the folders at that moment. A picture written
    // afterwards is known only after another call.
    const auto give_resources = [&] {
        auto resources = boost::make_shared<orvex::popcap_game::GameResources>("data", "data_en", "fonts", "gui",
                                                                               "sounds");
        resources->scan_folders();
        session_->set_resources(resources);
    };
    give_resources();
    plate->change_state("in_hand");
    EXPECT_EQ(plate->cursor(), "hand") << "no dragging cursor: the object's own";
    std::filesystem::create_directories("data/gui/cursors");
    // The file must be on disk before the second scan, and an assert stops the test here if it
    // could not be saved, as the next check would mean nothing.
    ASSERT_TRUE(orvex::popcap_game::save_image_as_png("data/gui/cursors/dragging.png", *grey_picture(8, 8)));
    give_resources();
    EXPECT_EQ(plate->cursor(), "dragging");
    // The dragging picture still exists now, so the return to "hand" comes from the state alone.
    plate->change_state("normal");
    EXPECT_EQ(plate->cursor(), "hand");
}


TEST_F(ObjectInHand, InDesignModeAnObjectLeftWhereDroppedWarnsOnceOfTheFirstObjectAboveIt) {
    std::vector<std::string> boxes;
    // The replacement writes into a local vector by reference, so the earlier function is kept and
    // must be put back before the test ends.
    const auto previous = orvex::set_message_box_function([&boxes](const std::string& caption,
                                                                   const std::string& text, int flags) {
        // Caption, icon flag and text are joined into one string, so that a single comparison
        // checks all three.
        boxes.push_back(caption + ((flags & MB_ICONWARNING) ? " (warning)|" : "|") + text);
        return IDOK;
    });
    {
        const DesignMode design;
        drawn<bv::MaterialSceneObject>("rug", 0, 0, 3);
        auto cup = drawn<bv::ObjectInHandSceneObject>("cup", 0, 0, 5);
        // The bowl has no node in the level data above, so its place_back is written as a property
        // before the object is made. It lies above the cup but also stays where it is dropped, and
        // the warning does not name it.
        set_level_property("hall", bv::scene_object_path("hall", "", "bowl"), "place_back", "false");
        drawn<bv::ObjectInHandSceneObject>("bowl", 0, 0, 6);
        auto plate = drawn<bv::ObjectInHandSceneObject>("plate", 0, 0, 5);
        // The roof is above the cup too, but was added after the plate. Only the plate is named,
        // since the warning stops at the first object found.
        drawn<bv::MaterialSceneObject>("roof", 0, 0, 9);
        ASSERT_FALSE(cup->place_back());
        plate->on_update(0.02f);
        EXPECT_TRUE(boxes.empty()) << "an object put back after use is not checked";
        cup->on_update(0.02f);
        // The second update must add no further box; the expected list has one entry.
        cup->on_update(0.02f);
    }
    orvex::set_message_box_function(previous);
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Warning (warning)|Объект: plate выше чем перемещаемый объект( cup ).\n"
                         "есть возможность случайно безвозвратно переместить один объект под другой."}));
}

} // namespace
