// Scene objects made from a fixture folder: which resources become objects,
// the class of each type, the layer record's defaults, phantoms before their
// owner and multi-piece owners after the named objects.
#include "SceneObjectsTestSupport.h"

#include "orvex/brisvale/CompleteConditionSceneObject.h"
#include "orvex/brisvale/CatSceneObject.h"
#include "orvex/brisvale/HiddenObjectsSceneBuilder.h"
#include "orvex/brisvale/PhantomOwnerSceneObject.h"
#include "orvex/brisvale/SceneObjectsCreation.h"
#include "orvex/brisvale/ScreenCapture.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <m/factory.h>
#include <orvex/popcap/paths/Language.h>
#include <orvex/popcap/xml/Document.h>
#include <orvex/popcap/xml/XmlText.h>
#include <orvex/popcap/PopCapPropertyHolder.h>

#include <typeinfo>

using namespace scene_objects_test;

namespace {

// Lays out a small hall on disk, with layer records and a level file, and keeps the scene and its
// resources object ready. Tests call create_scene_objects themselves, so they can add files or
// reopen the hall first.
class Creation : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The pictures x/y and sub_scenes/s1/d/e lie one folder too deep and must not become
        // objects; neither y nor e is in the expected names.
        for (const char* name : {"a", "b", "cap", "cu", "ghost", "horde", "v1", "v2", "x/y", "sub_scenes/s1/c",
                                 "sub_scenes/s1/d/e"})
            write_png(std::string("data/objects/hall/") + name + ".png", 2, 2, 0xFFFFFFFF);
        // The cap has a picture but its type is Image, which keeps it out of the made objects. The
        // ghost's type comes from the level file, its depth from here.
        write_file("data/objects/hall/layer_positions.xml",
                   "<root><a object_type=\"material\" deep_level=\"3\" position=\"5; 6\" alpha=\"0.5\" "
                   "visible=\"false\"/><cap object_type=\"Image\"/><ghost deep_level=\"2x\"/></root>");
        write_file("data/objects/hall/sub_scenes/s1/layer_positions.xml",
                   "<root><c deep_level=\"7\" position=\"3; 4\"/></root>");
        // The level nodes add types the layer records lack. ghost_phantom_2 has a node but no
        // picture of its own, and cu is the only piece naming the group cup.
        scene_ = make_scene("hall", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><scenes><hall><objects>"
                                    "<cu object_type=\"item_by_name\" multi_object_name=\"cup\"/>"
                                    "<v1 object_type=\"item_by_name\" multi_object_name=\"vase\"/>"
                                    "<v2 object_type=\"item_by_name\" multi_object_name=\"vase\"/>"
                                    "<ghost object_type=\"phantom_owner\" phantoms_count=\"2\"/>"
                                    "<ghost_phantom_2 object_type=\"material\"/>"
                                    "<horde object_type=\"phantom_owner\" phantoms_count=\"5000\"/>"
                                    "<b cursor=\"hand\"/>"
                                    "</objects></hall></scenes></root>\n");
        resources_ = boost::shared_ptr<bv::SceneResourcesObject>(new bv::SceneResourcesObject());
        scene_->add_object(resources_);
    }
    // The hall again over a level file holding only these objects of sub-scene s.
    void reopen_hall_with_sub_scene(const std::string& s, const std::string& objects) {
        // The sub-scene's name is used as an XML tag, so it must be a valid one. Pictures and
        // layer records written earlier stay on disk, so the hall's other objects are still made,
        // now without their level nodes.
        scene_ = make_scene("hall", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><scenes><hall><sub_scenes><" + s +
                                        "><objects>" + objects + "</objects></" + s +
                                        "></sub_scenes></hall></scenes></root>\n");
        resources_ = boost::shared_ptr<bv::SceneResourcesObject>(new bv::SceneResourcesObject());
        scene_->add_object(resources_);
    }
    // The level file's value of the object's key, "<none>" without one, and
    // "<left out>" when the next save leaves it out.
    static std::string level_value(const std::string& object, const char* key) {
        // The empty folder means the hall's own objects, not those of a sub-scene. A property that
        // is present but marked unsaved is told apart from a missing one.
        orvex::popcap::PopCapPropertyHolder holder(bv::scene_object_path("hall", "", object), "hall");
        const auto* p = holder.properties() ? holder.properties()->own_property(key) : nullptr;
        return !p ? "<none>" : p->is_unsaved() ? "<left out>" : p->value();
    }
    // An object that is not renderable gives an empty name. The order test relies on this to
    // recognise the dynamic object and the cat.
    static std::string name_of(const logic::BaseSceneObjectPtr& object) {
        const auto* renderable = dynamic_cast<const bv::RenderableSceneObject*>(object.get());
        return renderable ? renderable->name() : std::string();
    }
    // Gives null when the object is of another class. The pointer owns nothing, so the list the
    // object came from must outlive it.
    template <class T>
    static T* as(const logic::BaseSceneObjectPtr& object) {
        return dynamic_cast<T*>(object.get());
    }

    // Both are replaced together when the hall is reopened, so that the resources object belongs
    // to the current scene.
    boost::shared_ptr<bv::BrisvaleScene> scene_;
    boost::shared_ptr<bv::SceneResourcesObject> resources_;
};

TEST_F(Creation, TheFolderNamesTheObjectsAndTheirTypesTheClasses) {
    bv::SceneObjectList out;
    bv::create_scene_objects("hall", *resources_, out);
    std::vector<std::string> names;
    // The horde's phantoms are as many as the cap allows, so they are left out of the names and
    // counted at the end of the test instead.
    for (const auto& object : out)
        if (name_of(object).rfind("horde_phantom_", 0) != 0) names.push_back(name_of(object));
    // The c of s1 stands between horde and v1, where sub_scenes falls in the name order. Phantoms
    // come right before their owner, and the vase, which has no picture file, comes after
    // everything in the folder.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "cu", "ghost_phantom_1", "ghost_phantom_2", "ghost", "horde",
                                               "c", "v1", "v2", "vase"}));
    // Returns the first object of that name, or an empty pointer, which the check for the missing
    // cup relies on.
    const auto find = [&](const std::string& name) {
        for (const auto& object : out)
            if (name_of(object) == name) return object;
        return logic::BaseSceneObjectPtr();
    };

    // The layer record's values, and the defaults without one.
    auto* a = as<bv::RenderableSceneObject>(find("a"));
    ASSERT_TRUE(a);
    // typeid compares the exact class. A cast to RenderableSceneObject succeeds for a material
    // object too, so it could not tell a from b.
    EXPECT_EQ(typeid(*a), typeid(bv::MaterialSceneObject));
    EXPECT_EQ(a->deep_level(), 3);
    EXPECT_EQ(a->position(), (orvex::math::Point2<int>{5, 6}));
    EXPECT_FLOAT_EQ(a->alpha(), 0.5f);
    EXPECT_FALSE(a->visible_flag());
    auto* b = as<bv::RenderableSceneObject>(find("b"));
    ASSERT_TRUE(b);
    EXPECT_EQ(typeid(*b), typeid(bv::RenderableSceneObject));
    EXPECT_EQ(b->deep_level(), 0);
    // Without a record the object stands at the screen's content offset, which need not be (0, 0).
    EXPECT_EQ(b->position(), bv::screen_content_offset());
    EXPECT_FLOAT_EQ(b->alpha(), 1.0f);
    EXPECT_TRUE(b->visible_flag());
    EXPECT_TRUE(b->objects_folder().empty());

    // A sub-scene object takes its folder's layer record.
    auto* c = as<bv::RenderableSceneObject>(find("c"));
    ASSERT_TRUE(c);
    // The folder is given as s1, without the sub_scenes part of the path.
    EXPECT_EQ(c->objects_folder(), "s1");
    EXPECT_EQ(c->deep_level(), 7);
    EXPECT_EQ(c->position(), (orvex::math::Point2<int>{3, 4}));

    // Phantoms show their owner's picture, each made as its own node says;
    // "2x" reads as 2. A count from the data is capped.
    auto* ghost = as<bv::PhantomOwnerSceneObject>(find("ghost"));
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->deep_level(), 2);
    EXPECT_EQ(ghost->phantoms_count(), 2u);
    // The first phantom has no level node and falls back to the plain class; the second has a node
    // that says material.
    EXPECT_EQ(typeid(*find("ghost_phantom_1")), typeid(bv::RenderableSceneObject));
    EXPECT_EQ(typeid(*find("ghost_phantom_2")), typeid(bv::MaterialSceneObject));
    EXPECT_EQ(as<bv::RenderableSceneObject>(find("ghost_phantom_2"))->image_id(), "ghost");
    // The level file asks for 5000. The conversion gives both sides of the comparison the same
    // type.
    EXPECT_EQ(as<bv::PhantomOwnerSceneObject>(find("horde"))->phantoms_count(), std::size_t(bv::max_phantoms_count));

    // Two pieces of a vase get an owner; a cup of one piece none.
    auto* vase = as<bv::MultiItemByNameSceneObject>(find("vase"));
    ASSERT_TRUE(vase);
    // The size is asserted before the pieces are indexed. They are weak pointers and have to be
    // locked; the list keeps the pieces alive.
    ASSERT_EQ(vase->pieces().size(), 2u);
    EXPECT_EQ(vase->pieces()[0].lock().get(), find("v1").get());
    EXPECT_TRUE(as<bv::ItemByNameSceneObject>(find("cu")));
    EXPECT_FALSE(find("cup"));

    // A second creation starts from an empty list.
    bv::create_scene_objects("hall", *resources_, out);
    // The list still holds the first result when it is passed again. Were it not emptied first,
    // the size would be twice this sum.
    EXPECT_EQ(out.size(), names.size() + bv::max_phantoms_count);
}

// Owners follow the named objects: dynamic objects, then multi-piece items,
// then the cat; pieces of the first and the last are held only by their
// owner, in stage order (equal stages keep the folder order).
TEST_F(Creation, OwnersComeAfterTheNamedObjectsAndHoldTheirPiecesInStageOrder) {
    // The z gets a picture but no level node, so it is a plain object that no owner takes.
    for (const char* name : {"p", "q", "r", "k1", "k2", "j1", "j2", "z"})
        write_png(std::string("data/objects/hall/sub_scenes/s3/") + name + ".png", 2, 2, 0xFFFFFFFF);
    reopen_hall_with_sub_scene("s3", "<p object_type=\"dynamic\" stage=\"2\" dynamic_object_name=\"door\"/>"
                                     "<q object_type=\"dynamic\" stage=\"0\" dynamic_object_name=\"door\"/>"
                                     "<r object_type=\"dynamic\" stage=\"2\" dynamic_object_name=\"door\"/>"
                                     "<k1 object_type=\"cat_stage\" cat_stage=\"1\"/>"
                                     "<k2 object_type=\"cat_stage\" cat_stage=\"0\"/>"
                                     "<j1 object_type=\"item_by_name\" multi_object_name=\"jar\"/>"
                                     "<j2 object_type=\"item_by_name\" multi_object_name=\"jar\"/>");
    bv::SceneObjectList out;
    bv::create_scene_objects("hall", *resources_, out);
    std::vector<std::string> order;
    for (const auto& object : out) {
        const std::string name = name_of(object);
        // Pieces of the dynamic object and of the cat belong to their owners alone, so none of
        // them may be in the list. The pieces of the jar do stay in it.
        EXPECT_TRUE(name != "p" && name != "q" && name != "r" && name != "k1" && name != "k2") << name;
        if (name.empty()) {
            const std::string type = orvex::stored_class_name(typeid(*object));
            // Keeps the part after the last colon, so bv::CatSceneObject becomes CatSceneObject.
            // With no colon rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
            order.push_back(type.substr(type.rfind(':') + 1));
        } else if (name == "j1" || name == "j2" || name == "z" || name == "jar") {
            order.push_back(name);  // the sub-scene's objects, the multi-piece owner
        }
    }
    // Objects left over from the base set-up have names that match none of the branches above and
    // are passed over, so this order holds only the sub-scene's objects and the owners.
    EXPECT_EQ(order, (std::vector<std::string>{"j1", "j2", "z", "DynamicSceneObject", "jar", "CatSceneObject"}));
    const auto names_of = [](const std::vector<logic::BaseSceneObjectPtr>& pieces) {
        std::vector<std::string> names;
        for (const auto& piece : pieces) names.push_back(name_of(piece));
        return names;
    };
    // The list ends with the dynamic object, the jar and the cat, so the door is third from the
    // end.
    const auto* door = as<bv::DynamicSceneObject>(out[out.size() - 3]);
    ASSERT_TRUE(door);
    // q has stage 0 and comes first; p and r share stage 2 and keep their folder order.
    EXPECT_EQ(names_of(door->stages()), (std::vector<std::string>{"q", "p", "r"}));
    const auto* cat = as<bv::CatSceneObject>(out.back());
    ASSERT_TRUE(cat);
    // The cat keeps each object inside a stage entry, so the objects are copied out into the
    // vector type names_of takes.
    std::vector<logic::BaseSceneObjectPtr> cat_pieces;
    for (const auto& stage : cat->stages()) cat_pieces.push_back(stage.object);
    // k2 has stage 0 and k1 stage 1, so the order is the reverse of the folder's.
    EXPECT_EQ(names_of(cat_pieces), (std::vector<std::string>{"k2", "k1"}));
}

// Outside design mode the level file is only read: nothing is left out of
// it or rewritten, and no language file is touched.
TEST_F(Creation, OutsideDesignModeTheLevelFileIsOnlyRead) {
    // No object is called gone. In design mode this name would be dropped, so the unchanged text
    // below shows that the file was left alone.
    write_file("xml_en/en.xml", "<root><object_names><hall gone=\"Gone\"/></object_names></root>");
    orvex::popcap::set_language_code("en");
    bv::SceneObjectList out;
    bv::create_scene_objects("hall", *resources_, out);
    // The language code outlives the test, so it is reset before the checks and does not carry
    // over into later tests.
    orvex::popcap::detail::reset_language_code();
    // These three properties are the ones design mode changes: there the cursor is left out of the
    // save, v1 gets a group and the cu's group name is emptied.
    EXPECT_EQ(level_value("b", "cursor"), "hand");
    EXPECT_EQ(level_value("v1", "group"), "<none>");
    EXPECT_EQ(level_value("cu", "multi_object_name"), "cup");
    EXPECT_EQ(read_file("xml_en/en.xml"), "<root><object_names><hall gone=\"Gone\"/></object_names></root>");
}

// A phantom owner of a sub-scene has its phantoms in the same sub-scene:
// their level nodes and layer records are the sub-scene's and they show the
// owner's picture from there.
TEST_F(Creation, PhantomsOfASubSceneOwnerLiveInItsFolder) {
    // Only the owner gets a picture; there is none called wisp_phantom_1, so the phantom has to
    // come from the owner's count.
    write_png("data/objects/hall/sub_scenes/s1/wisp.png", 2, 2, 0xFFFFFFFF);
    // This overwrites the s1 record of the base set-up, so c no longer has a depth or position
    // there.
    write_file("data/objects/hall/sub_scenes/s1/layer_positions.xml",
               "<root><wisp_phantom_1 deep_level=\"4\"/></root>");
    reopen_hall_with_sub_scene("s1", "<wisp object_type=\"phantom_owner\" phantoms_count=\"1\"/>"
                                     "<wisp_phantom_1 object_type=\"material\"/>");
    bv::SceneObjectList out;
    bv::create_scene_objects("hall", *resources_, out);
    // Points into the list, which lives to the end of the test. It stays null when no phantom was
    // made, and the assertion below stops the test then.
    const bv::RenderableSceneObject* phantom = nullptr;
    for (const auto& object : out)
        if (name_of(object) == "wisp_phantom_1") phantom = as<bv::RenderableSceneObject>(object);
    ASSERT_TRUE(phantom);
    EXPECT_EQ(typeid(*phantom), typeid(bv::MaterialSceneObject));
    EXPECT_EQ(phantom->objects_folder(), "s1");
    EXPECT_EQ(phantom->deep_level(), 4);
    // The phantom's resource is the owner's picture, given as a path inside the hall's folder.
    EXPECT_EQ(phantom->resource_id(), "sub_scenes/s1/wisp");
}

// A hidden-objects scene built from its folder: the fixed objects, the made
// objects, a manager for each kind of item present, the group manager.
class Builder : public SceneFixture {
protected:
    // Builds a hall with the given level nodes and returns the class names of its objects in scene
    // order, without namespaces. Since whole vectors are compared, the tests check order and
    // number as well as presence.
    std::vector<std::string> kinds_after_build(const std::string& level_objects) {
        auto scene = make_scene("hall", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><scenes><hall><objects>" +
                                            level_objects + "</objects></hall></scenes></root>\n");
        EXPECT_TRUE(bv::HiddenObjectsSceneBuilder().build({}, scene));
        std::vector<std::string> kinds;
        for (const auto& object : scene->objects()) {
            const std::string type = orvex::stored_class_name(typeid(*object));
            kinds.push_back(type.substr(type.rfind(':') + 1));
        }
        return kinds;
    }
};

TEST_F(Builder, ManagersOnlyForTheKindsOfItemsPresent) {
    for (const char* name : {"key", "shape", "vase"}) write_png(std::string("data/objects/hall/") + name + ".png", 2, 2, 0xFFFFFFFF);
    // These come first in every scene the builder makes here, even when the level file names no
    // objects.
    const std::vector<std::string> fixed = {"SceneResourcesObject", "KeyHolderSceneObject", "SoundsSceneObject",
                                            "CompleteConditionSceneObject", "LanternSceneObject",
                                            "UltraVioletLanternSceneObject", "BlinksSceneObject"};
    // With no level nodes the three pictures are plain objects. No item is present, so only the
    // group manager follows them.
    auto expected = fixed;
    for (const char* kind : {"RenderableSceneObject", "RenderableSceneObject", "RenderableSceneObject",
                             "ItemsByNameGroupManagerSceneObject"})
        expected.push_back(kind);
    EXPECT_EQ(kinds_after_build(""), expected);

    // The key and the shape now have item types while the vase stays plain. Each item type brings
    // its manager, and the click penalty, absent from the first list, comes with them.
    expected = fixed;
    for (const char* kind : {"ItemByNameSceneObject", "ItemByContourSceneObject", "RenderableSceneObject",
                             "NecessaryObjectsByNameSceneObject", "NecessaryObjectsByContourSceneObject",
                             "ClickPenaltySceneObject", "ItemsByNameGroupManagerSceneObject"})
        expected.push_back(kind);
    EXPECT_EQ(kinds_after_build("<key object_type=\"item_by_name\"/><shape object_type=\"item_by_contour\"/>"), expected);
}

// Each kind of item present calls for its manager and one more awaited event;
// pieces of a group and a find-the-differences object are items by name.
TEST_F(Builder, EachItemKindPresentIsOneMoreAwaitedEvent) {
    // All three pictures exist in each case. Those a case does not mention become plain objects
    // and call for no manager.
    for (const char* name : {"p", "q", "r"})
        write_png(std::string("data/objects/hall/") + name + ".png", 2, 2, 0xFFFFFFFF);
    namespace events = logic::events;
    // One level text with the managers and the awaited events it must lead to, both in order.
    struct Case {
        const char* objects;
        std::vector<std::string> managers;
        std::vector<logic::ActionId> awaited;
    };
    // In the last case the folder order is contour, type, name, but the managers and events are
    // expected as name, type, contour: the builder sets that order, not the folder. Two pieces of
    // one vase still give one manager and one event.
    const std::vector<Case> cases = {
        {"", {}, {}},
        {"<p object_type=\"find_differencies\"/>",
         {"NecessaryObjectsByNameSceneObject"},
         {events::necessary_objects_by_name_taked}},
        {"<p object_type=\"item_by_name\" multi_object_name=\"vase\"/>"
         "<q object_type=\"item_by_name\" multi_object_name=\"vase\"/>",
         {"NecessaryObjectsByNameSceneObject"},
         {events::necessary_objects_by_name_taked}},
        {"<p object_type=\"item_by_contour\"/><q object_type=\"item_by_type\"/><r object_type=\"item_by_name\"/>",
         {"NecessaryObjectsByNameSceneObject", "NecessaryObjectsByTypeSceneObject",
          "NecessaryObjectsByContourSceneObject"},
         {events::necessary_objects_by_name_taked, events::necessary_objects_by_type_taked,
          events::necessary_objects_by_contour_taked}},
    };
    for (const Case& c : cases) {
        // Adds the case's level nodes to the message of each failure inside the loop, which would
        // otherwise not say which case it was.
        SCOPED_TRACE(c.objects);
        auto scene = make_scene("hall", std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><scenes><hall>"
                                                    "<objects>") +
                                            c.objects + "</objects></hall></scenes></root>\n");
        ASSERT_TRUE(bv::HiddenObjectsSceneBuilder().build({}, scene));
        std::vector<std::string> managers;
        const bv::CompleteConditionSceneObject* completion = nullptr;
        for (const auto& object : scene->objects()) {
            const std::string type = orvex::stored_class_name(typeid(*object));
            // Collects only the item managers; the fixed objects, the click penalty and the group
            // manager do not have this text in their names.
            if (type.find("NecessaryObjects") != std::string::npos) managers.push_back(type.substr(type.rfind(':') + 1));
            // Once found, the pointer is kept and the remaining objects are not tried. The scene
            // owns the object.
            if (!completion) completion = dynamic_cast<const bv::CompleteConditionSceneObject*>(object.get());
        }
        EXPECT_EQ(managers, c.managers);
        ASSERT_TRUE(completion);
        // Awaited events are compared in order and in full, so an event too many fails as well as
        // a missing one.
        EXPECT_EQ(completion->awaited(), c.awaited);
    }
}

// A builder whose factories give nothing adds and awaits nothing for them;
// an extra object comes last.
TEST_F(Builder, EmptyFactoryResultsAreSkippedAndTheExtraObjectComesLast) {
    // Both item kinds of this scene have their factory emptied. The factory by type is left as it
    // is, since no such item is present.
    struct Sparse : bv::HiddenObjectsSceneBuilder {
        logic::BaseSceneObjectPtr create_by_name_manager() override { return {}; }
        logic::BaseSceneObjectPtr create_by_contour_manager() override { return {}; }
        logic::BaseSceneObjectPtr create_extra_object(logic::BaseScene&) override {
            return boost::make_shared<bv::RenderableSceneObject>("extra", 0);
        }
    };
    for (const char* name : {"p", "q"})
        write_png(std::string("data/objects/hall/") + name + ".png", 2, 2, 0xFFFFFFFF);
    auto scene = make_scene("hall", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><scenes><hall><objects>"
                                    "<p object_type=\"item_by_name\"/><q object_type=\"item_by_contour\"/>"
                                    "</objects></hall></scenes></root>\n");
    ASSERT_TRUE(Sparse().build({}, scene));
    const bv::CompleteConditionSceneObject* completion = nullptr;
    for (const auto& object : scene->objects()) {
        EXPECT_EQ(orvex::stored_class_name(typeid(*object)).find("NecessaryObjects"), std::string::npos);
        if (!completion) completion = dynamic_cast<const bv::CompleteConditionSceneObject*>(object.get());
    }
    ASSERT_TRUE(completion);
    // Items by name and by contour are in the scene, yet nothing is awaited: the event goes with
    // the manager made, not with the item found.
    EXPECT_TRUE(completion->awaited().empty());
    // The extra object must come even after the group manager, which is last in the other scenes.
    const auto* last = dynamic_cast<const bv::RenderableSceneObject*>(scene->objects().back().get());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->name(), "extra");
}

// Runs the same hall with design mode on and the language set to en, under which creation also
// edits level properties and the language file.
class CreationInDesignMode : public Creation {
protected:
    void SetUp() override {
        Creation::SetUp();
        // Switched on only after the base set-up, so the hall itself is made outside design mode.
        set_design_mode(true);
        orvex::popcap::set_language_code("en");
    }
    void TearDown() override {
        // Undoes the set-up in reverse order. Both settings outlive the fixture and would change
        // how later tests run.
        orvex::popcap::detail::reset_language_code();
        set_design_mode(false);
        Creation::TearDown();
    }
};

TEST_F(CreationInDesignMode, PiecesAndTheLanguageFileFollowTheItems) {
    // One name for each case: cu is an item and stays, gone has no object, and v1 is only a piece
    // of the vase.
    write_file("xml_en/en.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<root><object_names><hall cu=\"Cup\" gone=\"Gone\" v1=\"Piece\"/></object_names></root>\n");
    bv::SceneObjectList out;
    bv::create_scene_objects("hall", *resources_, out);
    // Pieces of a group are never enabled on their own; a group of one is
    // no group.
    EXPECT_EQ(level_value("v1", "group"), "never_enabled");
    EXPECT_EQ(level_value("v2", "group"), "never_enabled");
    EXPECT_EQ(level_value("cu", "multi_object_name"), "");
    // An image keeps no key of a material object.
    EXPECT_EQ(level_value("b", "cursor"), "<left out>");

    // The file is read back from disk, so creation must have written it itself; nothing here asks
    // for a save.
    orvex::popcap::xml::Document names;
    ASSERT_TRUE(names.load("xml_en/en.xml"));
    const auto hall = names.find_node("root/object_names/hall");
    ASSERT_TRUE(hall);
    // A map makes the comparison independent of the order in which the names stand in the file.
    std::map<std::string, std::string> listed;
    for (const auto& attribute : hall->attributes)
        listed[attribute.name] = orvex::popcap::xml::to_utf8(attribute.value);
    // Existing names stay, new items are added under their own name, names
    // of pieces and of items that left go.
    EXPECT_EQ(listed, (std::map<std::string, std::string>{{"cu", "Cup"}, {"vase", "vase"}}));
}

// A folder whose items are all pieces of a group still loses their names.
TEST_F(CreationInDesignMode, AFolderOfPiecesOnlyLosesTheirNames) {
    // The sub-scene holds nothing but two pieces of the jar.
    for (const char* name : {"j1", "j2"})
        write_png(std::string("data/objects/hall/sub_scenes/s2/") + name + ".png", 2, 2, 0xFFFFFFFF);
    reopen_hall_with_sub_scene("s2", "<j1 object_type=\"item_by_name\" multi_object_name=\"jar\"/>"
                                     "<j2 object_type=\"item_by_name\" multi_object_name=\"jar\"/>");
    // Names of a sub-scene's objects stand in a node of their own inside the hall's.
    write_file("xml_en/en.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<root><object_names><hall><s2 j1=\"Jar piece\"/></hall></object_names></root>\n");
    bv::SceneObjectList out;
    bv::create_scene_objects("hall", *resources_, out);
    orvex::popcap::xml::Document names;
    ASSERT_TRUE(names.load("xml_en/en.xml"));
    const auto s2 = names.find_node("root/object_names/hall/s2");
    // The folder's node itself has to remain; only its attributes go.
    ASSERT_TRUE(s2);
    EXPECT_TRUE(s2->attributes.empty());
}

} // namespace
