// Takeable items and multi-piece items: the keys they read from their node,
// the takeable flag read once per item life, the click events, the save
// records, and the multi-piece entry's counted title and its own take.
#include "TasksTestSupport.h"

#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <m/ptr.h>

using namespace tasks_test;

namespace {

using Takeable = Bound<bv::TakeableSceneObject>;
using ByName = Bound<bv::ItemByNameSceneObject>;
using ByType = Bound<bv::ItemByTypeSceneObject>;
using ByContour = Bound<bv::ItemByContourSceneObject>;

// The nodes the tests read by name. The trailing semicolon in have_marks checks that no empty mark
// is made, play_sound_2 is an entry name with a number added, and shadow is left empty to show the
// defaults.
const char* const kLevel = R"(<?xml version="1.0" encoding="utf-8"?>
<root><objects>
  <key takeable="false" task_context="cellar">
    <on_take_actions actions="set_mark; play_sound_2">
      <set_mark name="found_key"/><play_sound_2 name="click"/>
    </on_take_actions>
  </key>
  <vase group="shelf"><task dependencies="door; chest" have_marks="a; b;" not_have_marks="c"/></vase>
  <coin type_name="coins"/>
  <shadow/>
  <cat contour_group="animals" contour_image_id="cat_contour" use_orig_image="true"/>
</objects></root>
)";

class TakeableItems : public TasksFixture {
protected:
    void SetUp() override {
        TasksFixture::SetUp();
        scene_ = make_scene("hall", kLevel);
    }
    template <class T>
    boost::shared_ptr<T> add(const std::string& name) {
        auto object = boost::shared_ptr<T>(new T("hall", name));
        scene_->add_object(object);
        return object;
    }
    // Returns null when the level's manager, the set or the name is not found. The tests write
    // through the result without checking it, so the path has to match a node and key of kLevel,
    // and the level has to be loaded by then.
    orvex::properties::Property* property(const std::string& set, const std::string& name) {
        auto* manager = orvex::popcap::property_manager("hall");
        auto* properties = manager ? manager->find_properties(set) : nullptr;
        return properties ? properties->property(name) : nullptr;
    }
    boost::shared_ptr<bv::BrisvaleScene> scene_;
};

TEST_F(TakeableItems, TakeableIsReadOncePerItemLifeAndSurvivesASave) {
    auto key = add<Takeable>("key");
    attach(scene_);
    EXPECT_FALSE(key->takeable());
    // The bound flag tells that the node's value has been taken over. It goes into the save, and
    // the loaded item then leaves the level data alone.
    EXPECT_TRUE(key->takeable_bound());
    // "set_takeable" and a save: the loaded item keeps the run-time value.
    key->set_takeable(true);
    // Saved after the run-time change, so the record says true while the level still says false.
    // The two values must differ, or the test could not tell which of them the loaded item uses.
    const std::string bytes = saved_bytes(*key);
    detach(scene_);

    auto loaded = boost::shared_ptr<Takeable>(new Takeable("hall", "key"));
    ASSERT_TRUE(read_bytes(*loaded, bytes));
    // A second scene from the same level text, in which the key's node says "false" again.
    auto other = make_scene("hall", kLevel);
    other->add_object(loaded);
    attach(other);
    EXPECT_TRUE(loaded->takeable());
    // A later edit of the property no longer reaches the item either.
    property("root/objects/key", "takeable")->set_value("false");
    EXPECT_TRUE(loaded->takeable());
}

TEST_F(TakeableItems, AFreshItemFollowsItsTakeablePropertyUntilSaved) {
    auto key = add<Takeable>("key");
    attach(scene_);
    // Without a save and load in between, the attached item still follows its property, unlike the
    // loaded one in the test above.
    property("root/objects/key", "takeable")->set_value("true");
    EXPECT_TRUE(key->takeable());
}

TEST_F(TakeableItems, OnTakeActionsAndTaskContextComeFromTheNode) {
    auto key = add<Takeable>("key");
    attach(scene_);
    EXPECT_EQ(key->task_context(), "cellar");
    ASSERT_EQ(key->take_actions().size(), 2u);
    EXPECT_EQ(key->take_actions().front()->name(), "set_mark");
    // The entry is called play_sound_2 in the level, but the action's name comes out as
    // play_sound. The number lets one list hold several actions of a kind.
    EXPECT_EQ(key->take_actions().back()->name(), "play_sound");
    std::string mark;
    EXPECT_TRUE(key->take_actions().front()->get_param("name", mark));
    EXPECT_EQ(mark, "found_key");
    // An edit of the list is read again while attached.
    property("root/objects/key/on_take_actions", "actions")->set_value("set_mark");
    // Only set_mark is left: the list is rebuilt from the edited text, and nothing of the earlier
    // two actions is kept beside it.
    EXPECT_EQ(key->take_actions().size(), 1u);
    // After the detach the list read so far stays and edits no longer apply.
    detach(scene_);
    // An empty list would give no actions, so the count of 1 below shows that the edit was not
    // read.
    property("root/objects/key/on_take_actions", "actions")->set_value("");
    EXPECT_EQ(key->take_actions().size(), 1u);
}

TEST_F(TakeableItems, AClickSendsTheMaterialClickThenTheTakeableClickEvenWhenNotTakeable) {
    auto key = add<Takeable>("key");
    attach(scene_);
    // The level sets takeable to false for the key. The check makes sure that the click below
    // really is one on an item that cannot be taken.
    ASSERT_FALSE(key->takeable());
    record({"click_material_object", "click_takeable_object"});
    key->on_lb_down({3, 4});
    EXPECT_EQ(event_names(), (std::vector<std::string>{"click_material_object", "click_takeable_object"}));
    ASSERT_EQ(events_.size(), 2u);
    // The second event carries the clicked item itself, so a listener can tell which one was
    // meant.
    EXPECT_EQ(events_[1].object, key);
}

TEST_F(TakeableItems, AnItemByNameReadsItsGroupAndTaskKeys) {
    auto vase = add<ByName>("vase");
    attach(scene_);
    EXPECT_EQ(vase->group(), "shelf");
    // Dependencies keep the order of the text, door before chest, while the marks are sets and
    // have no order of their own.
    EXPECT_EQ(vase->dependencies(), (std::vector<std::string>{"door", "chest"}));
    EXPECT_EQ(vase->have_marks(), (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(vase->not_have_marks(), (std::set<std::string>{"c"}));
    // Reading the group from the level does not count as a change. Only set_group() sets this
    // flag, and it decides whether the group is saved.
    EXPECT_FALSE(vase->group_changed());
    property("root/objects/vase", "group")->set_value("table");
    EXPECT_EQ(vase->group(), "table");
    // Without a "group" key the group is "default".
    auto coin = add<ByName>("coin");
    EXPECT_EQ(coin->group(), "default");
}

TEST_F(TakeableItems, AGroupSetAtRunTimeIsSavedAndWinsOverTheLevelData) {
    auto vase = add<ByName>("vase");
    attach(scene_);
    vase->set_group("floor");
    const std::string bytes = saved_bytes(*vase);
    // The tail: group changed, then the group as a counted text.
    const std::string tail = std::string("\x01\x05\x00\x00\x00", 5) + "floor";
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
    detach(scene_);

    auto loaded = boost::shared_ptr<ByName>(new ByName("hall", "vase"));
    // Nothing may be left over: a reader that stopped short would put the next object of a save
    // out of step.
    EXPECT_EQ(bytes_left_after_read(*loaded, bytes), 0u);
    auto other = make_scene("hall", kLevel);
    other->add_object(loaded);
    attach(other);
    EXPECT_TRUE(loaded->group_changed());
    EXPECT_EQ(loaded->group(), "floor");
    // The item whose group was set at run time no longer follows the property, in contrast to the
    // edit in the test above.
    property("root/objects/vase", "group")->set_value("table");
    EXPECT_EQ(loaded->group(), "floor");
}

TEST_F(TakeableItems, AVersionZeroItemByNameRecordTakesItsGroupFromTheLevelData) {
    auto vase = add<ByName>("vase");
    // Saved before any attach, so the takeable flag has its initial value and is not yet bound to
    // the level data.
    const std::string bytes = saved_bytes(*vase);
    // Version 1 starts the record; without a run-time group it ends with a
    // zero byte after takeable and takeable bound.
    ASSERT_EQ(bytes.substr(0, 8), std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8));
    // The three bytes are takeable = 1, bound = 0 and group changed = 0. No group text follows
    // when the last one is zero.
    EXPECT_EQ(bytes.substr(bytes.size() - 3), std::string("\x01\x00\x00", 3));
    // Makes a version 0 record out of the new one: that version has no group flag, so the last
    // byte is cut off.
    std::string old = bytes.substr(0, bytes.size() - 1);
    // The version is stored lowest byte first, so clearing the first byte turns 1 into 0.
    old[0] = '\0';
    auto loaded = boost::shared_ptr<ByName>(new ByName("hall", "vase"));
    // The reader must go by the version and not ask for the group flag; otherwise it would run
    // past the end of the shorter record.
    EXPECT_EQ(bytes_left_after_read(*loaded, old), 0u);
    EXPECT_FALSE(loaded->group_changed());
    scene_->add_object(loaded);
    attach(scene_);
    EXPECT_EQ(loaded->group(), "shelf");
}

TEST_F(TakeableItems, TypeAndContourItemsReadTheirKeys) {
    auto coin = add<ByType>("coin");
    auto shadow = add<ByContour>("shadow");
    auto cat = add<ByContour>("cat");
    attach(scene_);
    EXPECT_EQ(coin->type_name(), "coins");
    // The type name is read once per attach, without an updater.
    property("root/objects/coin", "type_name")->set_value("gems");
    // The edit has no effect while the item stays attached. The contour group further down does
    // follow its property, so the two keys must not be treated alike.
    EXPECT_EQ(coin->type_name(), "coins");
    // The shadow's node is empty, so these three are the values used when a key is absent.
    EXPECT_EQ(shadow->contour_group(), "default_contour");
    EXPECT_EQ(shadow->contour_image_id(), "");
    EXPECT_FALSE(shadow->use_own_picture());
    EXPECT_EQ(cat->contour_group(), "animals");
    EXPECT_EQ(cat->contour_image_id(), "cat_contour");
    // The node key is use_orig_image; the method that reports it has a different name.
    EXPECT_TRUE(cat->use_own_picture());
    property("root/objects/cat", "contour_group")->set_value("pets");
    EXPECT_EQ(cat->contour_group(), "pets");

    // Both records are the version 0, then the takeable record.
    for (const bv::TakeableSceneObject* item : {static_cast<const bv::TakeableSceneObject*>(coin.get()),
                                                static_cast<const bv::TakeableSceneObject*>(cat.get())}) {
        std::stringbuf base(std::ios_base::out | std::ios_base::binary);
        orvex::io::OStream os(&base);
        // The class name in front of write calls the base version directly. Without it the call
        // would go to the derived item's write and the comparison would check a record against
        // itself.
        item->TakeableSceneObject::write(os);
        // The four zero bytes are the version, and the rest must equal the base record byte for
        // byte, so neither type adds data of its own.
        EXPECT_EQ(saved_bytes(*item), std::string(4, '\0') + base.str());
    }
}

// ---- Multi-piece items ----------------------------------------------------------------------------

class MultiPieceItems : public TakeableItems {
protected:
    void SetUp() override {
        TakeableItems::SetUp();
        // The title pattern takes %name% from the object names, under the hall and the entry's
        // name, and %count% from the number of pieces left.
        use_texts("<tasks><multi_item_by_name title=\"%name% (%count% left)\"/></tasks>"
                  "<object_names><hall plate=\"Blue plate\" vase=\"Vase\"/></object_names>");
        // Plain pieces: the save below re-creates them by class name.
        for (const char* name : {"plate_1", "plate_2", "plate_3"}) {
            // The plain class is used instead of the Bound one of the other tests, because reading
            // the save has to create the object again from its class name.
            pieces_.push_back(boost::shared_ptr<bv::ItemByNameSceneObject>(new bv::ItemByNameSceneObject(name, 0)));
            scene_->add_object(pieces_.back());
        }
        multi_ = boost::shared_ptr<bv::MultiItemByNameSceneObject>(new bv::MultiItemByNameSceneObject("plate"));
        // The entry gets its pieces before it joins the scene, and the scene holds the same three
        // objects, so a take of a scene object can be matched to a piece.
        for (const auto& piece : pieces_) multi_->add_piece(piece);
        scene_->add_object(multi_);
        vase_ = add<ByName>("vase");
    }
    void take(const logic::BaseSceneObjectPtr& object) {
        // Sends the take event straight to the dispatcher, with no click and no flight. The entry
        // learns of a taken piece only through this event.
        game_->action_dispatcher()->dispatch(bv::SceneObjectAction(logic::events::take_object, object));
    }
    std::vector<boost::shared_ptr<bv::ItemByNameSceneObject>> pieces_;
    boost::shared_ptr<bv::MultiItemByNameSceneObject> multi_;
    boost::shared_ptr<ByName> vase_;
};

TEST_F(MultiPieceItems, TheTitleCountsDownAndTheLastPieceAsksForTheEntrysOwnTake) {
    attach(scene_);
    EXPECT_EQ(multi_->task_title(), L"Blue plate (3 left)");
    EXPECT_EQ(vase_->task_title(), L"Vase");
    record({"item_by_name_change_title", "custom_action"});

    take(pieces_[1]);
    // The middle piece goes first: any piece lowers the count, whatever its place in the list.
    EXPECT_EQ(multi_->task_title(), L"Blue plate (2 left)");
    ASSERT_EQ(event_names(), (std::vector<std::string>{"item_by_name_change_title"}));
    EXPECT_EQ(events_[0].custom.name(), "plate");

    take(pieces_[0]);
    // With one piece left the pattern is not used, and the title is the bare name instead of "(1
    // left)".
    EXPECT_EQ(multi_->task_title(), L"Blue plate");
    ASSERT_EQ(multi_->pieces().size(), 1u);
    // The entry refers to its pieces weakly and does not keep them alive, so lock() is needed to
    // reach one.
    EXPECT_EQ(multi_->pieces()[0].lock(), pieces_[2]);

    // Drops the title events so far, so that the check below sees just what the last piece causes.
    events_.clear();
    take(pieces_[2]);
    // The last piece sends no title change. The entry asks for its own take by a custom action
    // with its name.
    ASSERT_EQ(event_names(), (std::vector<std::string>{"custom_action"}));
    const auto& take_self = events_[0].custom;
    EXPECT_EQ(take_self.name(), "take_object");
    std::string name, instantly;
    EXPECT_TRUE(take_self.get_param("name", name));
    EXPECT_TRUE(take_self.get_param("instantly", instantly));
    EXPECT_EQ(name, "plate");
    // Asked for as an instant take.
    EXPECT_EQ(instantly, "true");
    EXPECT_TRUE(multi_->pieces().empty());
}

TEST_F(MultiPieceItems, TakesOfOtherObjectsOrWhileDetachedChangeNothing) {
    attach(scene_);
    record({"item_by_name_change_title", "custom_action"});
    take(vase_);
    take(multi_);
    // A take event without an object must be passed over as well. None of these three takes names
    // a piece: another item, the entry itself and nothing.
    take({});
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(multi_->pieces().size(), 3u);
    // The same piece taken twice counts once.
    take(pieces_[0]);
    // The piece has left the list with the first take, so the second finds no match. The count
    // stays at 2 and no second title event is sent.
    take(pieces_[0]);
    EXPECT_EQ(multi_->pieces().size(), 2u);
    EXPECT_EQ(events_.size(), 1u);

    detach(scene_);
    // Once detached, the entry no longer hears take events, so a piece taken now stays in its
    // list.
    take(pieces_[1]);
    EXPECT_EQ(multi_->pieces().size(), 2u);
}

TEST_F(MultiPieceItems, ASaveWithTwoPiecesTakenRestoresTheLastPieceShared) {
    attach(scene_);
    take(pieces_[0]);
    take(pieces_[2]);
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    {
        orvex::io::OStream os(&buf);
        // The pieces are written first and the entry last, into one stream. The entry's reference
        // to a piece can then point back to an object already written.
        for (const auto& piece : pieces_) orvex::io::write_shared(os, piece);
        orvex::io::write_shared(os, multi_);
    }
    detach(scene_);

    orvex::io::IStream is(&buf);
    std::vector<boost::shared_ptr<bv::ItemByNameSceneObject>> pieces(3);
    // Read in the order of writing. The local vector also owns the pieces, which the entry refers
    // to only weakly.
    for (auto& piece : pieces) ASSERT_TRUE(orvex::io::read_shared(is, piece));
    boost::shared_ptr<bv::MultiItemByNameSceneObject> multi;
    ASSERT_TRUE(orvex::io::read_shared(is, multi));
    ASSERT_TRUE(multi);
    ASSERT_EQ(multi->pieces().size(), 1u);
    // Compares the pointers: the entry must refer to the very piece read before it, not to a copy
    // with the same name. Pieces 0 and 2 were taken, so 1 is the one left.
    EXPECT_EQ(multi->pieces()[0].lock(), pieces[1]);
    EXPECT_EQ(multi->name(), "plate");
    auto other = make_scene("hall", kLevel);
    other->add_object(multi);
    attach(other);
    // The restored count of 1 gives the bare title, as it did before the save.
    EXPECT_EQ(multi->task_title(), L"Blue plate");
}

TEST_F(MultiPieceItems, TheEntryDrawsNothing) {
    // The scene is not attached here and none is passed in. The cast gives null for a renderable
    // of another type, which fails the check.
    EXPECT_TRUE(boost::dynamic_pointer_cast<bv::EmptySceneObjectRenderable>(multi_->create_renderable(nullptr)));
}

} // namespace
