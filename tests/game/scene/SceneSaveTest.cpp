// The scene's save record: version 13 written and read back with every
// member, older versions read through their gates, the dropped reference of
// versions 8 to 12, weak members written as their targets.
#include "SceneTestSupport.h"
#include "SceneRecords.h"
#include "orvex/brisvale/DialogGlue.h"

#include "orvex/brisvale/BaseMiniGameSceneObject.h"
#include "orvex/brisvale/BlinksSceneObject.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/KeyHolderSceneObject.h"
#include "orvex/brisvale/ScriptSceneObject.h"
#include "orvex/brisvale/TaskManagers.h"

#include "stream_test_support.h"

#include <m/ptr.h>
#include <orvex/popcap/Skin.h>
#include <m/stream_file.h>

using namespace scene_test;
namespace io = orvex::io;

namespace {

using scene_records::load;
using scene_records::save;

// A world whose objects are all of registered classes.
class Save : public SceneFixture {
protected:
    // The fixture fills the scene with TestResources, a class that exists only in the tests. It is
    // taken out and a plain SceneResourcesObject put in its place before anything is saved;
    // resources_ still holds the old object, but the scene no longer does.
    void make_saveable_world(const std::string& level = "") {
        make_world(level);
        scene_->remove_object(resources_.get());
        scene_->add_object(boost::make_shared<bv::SceneResourcesObject>());
    }
};

// Boards take the content's size while it lives; a board of no area would
// close at once.
struct ContentSize {
    // The content size is shared by the whole process, so the destructor sets it back to 0 by 0
    // and the next test starts without boards of this size.
    ContentSize() { orvex::popcap::set_content_dimensions(80, 60); }
    ~ContentSize() { orvex::popcap::set_content_dimensions(0, 0); }
};

// Plays the mini-game's opening or closing picture to its end.
void play_fade(const boost::shared_ptr<bv::BaseMiniGameSceneObject>& game) {
    // A game that has no control picture at the moment is left as it is. Otherwise one update of a
    // full second has to outlast the fade.
    if (const auto picture = game->control_renderable()) picture->on_update(1.0f);
}

// The scene is first brought into a state where its saved members hold something to recognise,
// then saved, loaded and saved again. Keep the order of the steps: the mini-game part needs frame
// updates, and what such an update would use up is added only after the last of them.
TEST_F(Save, AFilledSceneReadsBackEqual) {
    const ContentSize boards;
    make_saveable_world("<mini_games><star attached_mini_game_type=\"default\" attached_mini_game_name=\"next\"/>"
                        "</mini_games>");
    auto low = boost::make_shared<bv::MaterialSceneObject>("low", 1);
    auto high = boost::make_shared<bv::MaterialSceneObject>("high", 5);
    auto doomed = boost::make_shared<bv::MaterialSceneObject>("doomed", 3);
    auto marks = boost::make_shared<bv::KeyHolderSceneObject>();
    marks->set_mark("door_open");
    auto script = boost::make_shared<bv::LuaScriptSceneObject>("clock");
    for (const logic::BaseSceneObjectPtr& o : std::vector<logic::BaseSceneObjectPtr>{
             high, low, doomed, marks, script, boost::make_shared<bv::ItemsByNameGroupManagerSceneObject>(),
             boost::make_shared<bv::BlinksSceneObject>()})
        scene_->add_object(o);
    scene_->mark_executed_once(action("x", {{"prop_base", "once/1"}}));
    scene_->skipable_blocks().enter("block", 30.0f);
    scene_->sub_scenes().build_groups();
    scene_->kept_scripts()["old"] = boost::make_shared<bv::LuaScriptSceneObject>("old");
    // The game called pipes goes through a whole leave here. Its opening picture is played, the
    // leave flag makes the next update start the closing picture, and the update after that
    // picture parks the game. Only then is the active place free for star, because a start while a
    // game is active does nothing.
    dispatch(action("start_mini_game", {{"type", "default"}, {"name", "pipes"}}));
    const auto parked = scene_->active_mini_game();
    play_fade(parked);
    parked->set_leave(true);
    game_->update(0.5f);
    play_fade(parked);
    game_->update(0.5f);
    dispatch(action("start_mini_game", {{"type", "default"}, {"name", "star"}}));
    play_fade(scene_->active_mini_game());
    scene_->active_mini_game()->set_complete(true);
    // The closing picture keeps the completed game with its successor.
    game_->update(0.5f);
    ASSERT_TRUE(scene_->next_mini_game());
    // From here on no frame may run before the save. Another update would take doomed out of the
    // scene, run the action with the delay of -1 and shorten the 0.5 of the other.
    scene_->schedule_removal(doomed);
    scene_->dialog_manager().push_dialog(boost::make_shared<bv::DialogResources>(scene_->scene_resources()), {},
                                         "root/scenes/hall/dialogs/hello", "hall");
    scene_->add_delayed_action(action("first", {{"name", "a"}}), 0.5f);
    scene_->add_delayed_action(action("second"), -1.0f);
    // The two calls differ only in the second argument. The loaded handler shows a saved count of
    // 1 and a running count of 0, so only the call with true reaches the record, and the running
    // count starts afresh.
    handler().enable_input(false, true);
    handler().enable_input(false, false);

    const std::string bytes = save(scene_);
    const auto copy = load(bytes);
    ASSERT_TRUE(copy);
    // Comparing the bytes of a second save also covers saved members that none of the later checks
    // looks at.
    EXPECT_EQ(save(copy), bytes);
    EXPECT_EQ(copy->name(), "hall");
    std::vector<std::string> order;
    for (std::size_t i = 0; i < copy->ordered_objects_count(); ++i) order.push_back(copy->ordered_object_at(i)->name());
    // The objects were added as high (5), low (1) and doomed (3) and come back by rising deep
    // level. The marks, script, group, blinks and resources objects are in the scene too, but have
    // no place in this order.
    EXPECT_EQ(order, (std::vector<std::string>{"low", "doomed", "high"}));
    // One identity per object: the drawing order refers to the scene's own objects.
    EXPECT_EQ(copy->ordered_object_at(0)->scene(), copy.get());
    // Place 1 is doomed. Comparing pointers, not names, shows that the removal list refers to the
    // object in the drawing order and not to a second copy of it.
    EXPECT_EQ(copy->pending_removals().front(), copy->ordered_object_at(1));
    EXPECT_TRUE(copy->marks_object().lock()->has_mark("door_open"));
    EXPECT_TRUE(copy->items_by_name_group_manager());
    EXPECT_TRUE(copy->blinks());
    EXPECT_TRUE(copy->scene_resources());
    EXPECT_EQ(boost::dynamic_pointer_cast<bv::LuaScriptSceneObject>(copy->script_object_at(0))->name(), "clock");
    EXPECT_EQ(boost::dynamic_pointer_cast<bv::LuaScriptSceneObject>(copy->kept_scripts().at("old"))->name(), "old");
    EXPECT_EQ(copy->parked_mini_games().at("pipes")->name(), "pipes");
    EXPECT_EQ(copy->active_mini_game()->name(), "star");
    EXPECT_EQ(copy->next_mini_game()->name(), "next");
    EXPECT_EQ(copy->mini_game_name(), "star");
    EXPECT_EQ(copy->executed_once(), (std::set<std::string>{"once/1"}));
    ASSERT_EQ(copy->delayed_actions().size(), 2u);
    EXPECT_FLOAT_EQ(copy->delayed_actions().front().delay, 0.5f);
    EXPECT_EQ(copy->delayed_actions().front().action->params().at("name"), "a");
    EXPECT_TRUE(copy->skipable_blocks().is_entered("block"));
    EXPECT_EQ(copy->dialog_manager().queue().size(), 1u);
    const auto copied_handler = boost::dynamic_pointer_cast<bv::BrisvaleSceneInputHandler>(copy->input_handler());
    ASSERT_TRUE(copied_handler);
    EXPECT_EQ(copied_handler->saved_disable_count(), 1);
    EXPECT_EQ(copied_handler->disable_count(), 0);
    EXPECT_EQ(copied_handler->scene(), copy.get());
}

TEST_F(Save, TheDrawingOrderIsReadAsStoredAndRotationsEndAtTheirTarget) {
    make_saveable_world();
    auto a = boost::make_shared<bv::MaterialSceneObject>("a", 1);
    auto b = boost::make_shared<bv::MaterialSceneObject>("b", 2);
    scene_->add_object(a);
    scene_->add_object(b);
    scene_->rotations().add(a, 2.0f, {1.0f, 1.0f}, 10.0f);
    const std::string bytes = save(scene_);
    auto copy = load(bytes);
    const auto first = copy->ordered_object_at(0);
    EXPECT_EQ(first->name(), "a");
    // No frame has run since the rotation was added, so the angle of 2 comes from saving and
    // loading alone. The object takes its target angle and the entry is dropped, so nothing goes
    // on turning in the loaded scene.
    EXPECT_FLOAT_EQ(first->angle(), 2.0f);
    EXPECT_TRUE(copy->rotations().entries().empty());
}

// ---- Hand-made blocks of older versions ----------------------------------------------------------

// Which optional contents a block carries.
struct Block {
    // The tests fill this struct by position, so the order of its members counts: {v} sets the
    // version alone, {13, true} asks for dead weak targets and {13, false, true} for the reversed
    // drawing order.
    std::uint32_t version = 13;
    bool dead_weak_targets = false;
    // Two objects stored in the drawing order against their deep levels.
    bool out_of_order = false;
};

// The scene block of a version, each field at its place; the fields a
// version holds carry a recognisable value.
std::string scene_block(const Block& block) {
    // The reader knows a field only by its place, so the writes below must keep their order. The
    // scene named parts is just a source for the pieces that know how to write themselves.
    return orvex::test::write_stream([&](io::OStream& os) {
        const std::uint32_t v = block.version;
        bv::BrisvaleScene parts("old_hall");
        auto high = boost::make_shared<bv::MaterialSceneObject>("high", 5);
        auto low = boost::make_shared<bv::MaterialSceneObject>("low", 1);
        if (block.out_of_order) {
            parts.add_object(high);
            parts.add_object(low);
        }
        io::write_value(os, v);
        // The qualified call writes the base part alone. A plain virtual call would go to the
        // override and put a whole current record inside the hand-made one.
        static_cast<const logic::BaseScene&>(parts).BaseScene::write(os);
        io::write_value(os, std::int32_t(0));
        auto stray = boost::make_shared<bv::MaterialSceneObject>("stray", 1);
        if (block.out_of_order) {
            io::write_value(os, std::uint32_t(2));
            io::write_shared(os, high);
            io::write_shared(os, low);
        } else {
            io::write_value(os, std::uint32_t(block.dead_weak_targets ? 1 : 0));
            // The stray object was not added to parts, so it stands in the drawing order without
            // being among the scene's own objects. Nothing in the loaded scene keeps it alive.
            if (block.dead_weak_targets) io::write_shared(os, stray);
        }
        io::write_value(os, std::uint32_t(0));
        orvex::popcap_game::gui::write_dialog_manager(os, parts.dialog_manager());
        io::write_value(os, std::uint32_t(1));
        io::write_value(os, std::uint32_t(0));
        io::write_value(os, 0.25f);
        orvex::popcap_game::write_named_properties(os, std::make_shared<NamedProperties>("waiting"));
        // The fresh key holder is likewise missing from the scene's objects, so the weak marks
        // member loses it after the read. Without the switch a null pointer is stored.
        io::write_shared(os, block.dead_weak_targets ? boost::make_shared<bv::KeyHolderSceneObject>()
                                                     : boost::shared_ptr<bv::KeyHolderSceneObject>());
        io::write_shared(os, boost::shared_ptr<io::Object>());
        parts.fade_objects_manager().write(os);
        parts.drop_objects_manager().write(os);
        io::write_shared(os, boost::shared_ptr<io::Object>());
        io::write_shared(os, boost::make_shared<bv::BrisvaleSceneInputHandler>());
        if (v >= 1) parts.sub_scenes().write(os);
        if (v >= 2) {
            // A name met twice keeps the later object.
            io::write_value(os, std::uint32_t(2));
            os.write_string("parked");
            io::write_shared(os, boost::make_shared<bv::BaseMiniGameSceneObject>("earlier"));
            os.write_string("parked");
            io::write_shared(os, boost::make_shared<bv::BaseMiniGameSceneObject>("parked"));
        }
        if (v >= 3) parts.rotations().write(os);
        if (v >= 4) {
            parts.skipable_blocks().enter("b", 5.0f);
            parts.skipable_blocks().write(os);
        }
        if (v >= 5) io::write_shared(os, boost::make_shared<bv::BaseMiniGameSceneObject>("active"));
        if (v >= 6) io::write_shared(os, boost::make_shared<bv::BlinksSceneObject>());
        if (v >= 7) io::write_string_set(os, {"once"});
        // The reader has to take this object off the stream although the scene keeps nothing of
        // it. If it were skipped, the mini-game name and all later fields would be read from the
        // wrong place.
        if (v >= 8 && v <= 12) io::write_shared(os, boost::make_shared<bv::GlobalInventoryItemGameObject>("amulet"));
        if (v >= 9) {
            os.write_string("active");
            io::write_shared(os, boost::make_shared<bv::BaseMiniGameSceneObject>("next"));
        }
        if (v >= 10) {
            io::write_value(os, std::uint32_t(1));
            io::write_shared(os, boost::make_shared<bv::LuaScriptSceneObject>("unowned"));
        }
        if (v >= 11) io::write_value(os, std::uint32_t(0));
        // This is the last field to be added. Version 13 differs from version 12 only in leaving
        // out the amulet above.
        if (v >= 12) {
            io::write_value(os, std::uint32_t(1));
            os.write_string("kept");
            io::write_shared(os, boost::make_shared<bv::LuaScriptSceneObject>("kept"));
        }
    });
}

boost::shared_ptr<bv::BrisvaleScene> read_block(const std::string& bytes, bool& at_end) {
    orvex::test::OpenedInput in(bytes);
    // With this mask a read failure throws and ends the test, so the checks do not go on with a
    // half-read scene.
    in.is.exceptions(io::file_stream_exceptions);
    auto scene = boost::make_shared<bv::BrisvaleScene>();
    scene->read(in.is);
    // Bytes left over mean that a gate in the reader skipped a field the block holds. The input
    // closes when this function returns, and objects held by its stream alone go with it.
    at_end = in.is.remaining() == 0;
    return scene;
}

TEST_F(Save, EveryOlderVersionReadsTheFieldsItHolds) {
    // The loop goes one past version 13. A block marked 14 has the fields of 13 and is expected to
    // read the same way.
    for (std::uint32_t v = 0; v <= 14; ++v) {
        SCOPED_TRACE(v);
        bool at_end = false;
        const auto scene = read_block(scene_block({v}), at_end);
        EXPECT_TRUE(at_end);
        EXPECT_EQ(scene->name(), "old_hall");
        EXPECT_EQ(scene->delayed_actions().front().action->name(), "waiting");
        EXPECT_EQ(scene->parked_mini_games().size(), v >= 2 ? 1u : 0u);
        if (v >= 2) EXPECT_EQ(scene->parked_mini_games().at("parked")->name(), "parked");
        EXPECT_EQ(scene->skipable_blocks().is_entered("b"), v >= 4);
        EXPECT_EQ(scene->active_mini_game() != nullptr, v >= 5);
        EXPECT_EQ(scene->blinks() != nullptr, v >= 6);
        EXPECT_EQ(scene->executed_once().count("once"), v >= 7 ? 1u : 0u);
        EXPECT_EQ(scene->mini_game_name(), v >= 9 ? "active" : "");
        EXPECT_EQ(scene->next_mini_game() != nullptr, v >= 9);
        EXPECT_EQ(scene->kept_scripts().count("kept"), v >= 12 ? 1u : 0u);
        EXPECT_TRUE(scene->visit_once());
    }
}

TEST_F(Save, TheDrawingOrderIsNotRebuiltFromTheDeepLevels) {
    bool at_end = false;
    const auto scene = read_block(scene_block({13, false, true}), at_end);
    // Sorting by deep level would put low (1) before high (5), so the stored order high, low can
    // only come from the record.
    ASSERT_EQ(scene->ordered_objects_count(), 2u);
    EXPECT_EQ(scene->ordered_object_at(0)->name(), "high");
    EXPECT_EQ(scene->ordered_object_at(1)->name(), "low");
    EXPECT_EQ(scene->ordered_object_at(0)->scene(), scene.get());
}

TEST_F(Save, WeakMembersWhoseTargetsAreGoneReadBackEmpty) {
    bool at_end = false;
    const auto scene = read_block(scene_block({13, true}), at_end);
    // The targets lived only while the stream that brought them was open.
    EXPECT_TRUE(scene->marks_object().expired());
    // The dead entry still takes up a place and answers with null. Only the next save and load,
    // below, closes the gap and brings both counts to 0.
    EXPECT_FALSE(scene->ordered_object_at(0));
    EXPECT_FALSE(scene->script_object_at(0));
    const auto copy = load(save(scene));
    EXPECT_EQ(copy->ordered_objects_count(), 0u);
    EXPECT_EQ(copy->script_objects_count(), 0u);
    EXPECT_TRUE(copy->marks_object().expired());
}

TEST_F(Save, ACountBeyondTheDataFailsTheStreamAndReadsNothing) {
    std::string bytes = scene_block({13});
    // The drawing-order count claims more entries than the stream holds.
    const std::string name = "old_hall";
    // The count is found from the name: its 8 letters, then two four-byte values, the second being
    // the zero written just after the base part. A change to the layout before the count must
    // change this sum as well.
    const std::size_t at = bytes.find(name) + name.size() + 4 + 4;
    bytes.replace(at, 4, std::string("\xF0\xFF\xFF\x0F", 4));
    orvex::test::OpenedInput in(bytes);
    bv::BrisvaleScene scene;
    // No exception mask is set here, unlike in read_block, so the failure stays in the stream's
    // state where the test can ask for it.
    scene.read(in.is);
    EXPECT_TRUE(in.is.fail());
    EXPECT_EQ(scene.ordered_objects_count(), 0u);
}

} // namespace
