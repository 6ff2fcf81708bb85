// Mini-game objects by type name: the exact, case-sensitive name picks the
// class, anything else the default one, and an empty object name nothing.
#include <gtest/gtest.h>

#include "orvex/brisvale/FindDifferenciesMiniGameSceneObject.h"
#include "orvex/brisvale/LibraryMiniGameSceneObjects.h"
#include "orvex/brisvale/MiniGameSceneObjects.h"
#include "orvex/brisvale/MonolithMiniGameSceneObject.h"
#include "orvex/brisvale/PipesMiniGameSceneObject.h"
#include "orvex/brisvale/ShootBatsMiniGameSceneObject.h"
#include "orvex/brisvale/ShyupMiniGameSceneObject.h"
#include "orvex/brisvale/StarSkyMiniGameSceneObject.h"

#include <functional>
#include <set>
#include <typeinfo>

namespace {

namespace bv = orvex::brisvale;
using Object = orvex::popcap_game::logic::BaseSceneObjectPtr;

// The pointer form of the cast yields null for another class, so a mismatch is a plain false. A
// class derived from T passes as well.
template <class T>
bool is(const Object& o) {
    return dynamic_cast<T*>(o.get()) != nullptr;
}
// The reference form throws std::bad_cast when the object is not a T, so a wrong class cannot pass
// with a name read from it.
template <class T>
std::string name_of(const Object& o) {
    return dynamic_cast<T&>(*o).name();
}

TEST(MiniGameTypes, TheExactTypeNamePicksTheClass) {
    // The class is a compile-time type and the rows are run-time data, so each row carries its
    // class check and its name reader as functions.
    struct Row {
        const char* type;
        std::function<bool(const Object&)> of_class;
        std::function<std::string(const Object&)> name;
    };
    // Reads the name through the common base, for the rows whose classes share it; the other rows
    // read it through their own class.
    const auto board = [](const Object& o) { return name_of<bv::BaseMiniGameSceneObject>(o); };
    const auto plain_default = [](const Object& o) { return is<bv::DefaultMiniGameSceneObject>(o); };
    // A near miss must reach the default class, not the class it resembles: a capital letter is
    // enough, and so is the trailing space in "swap_blocks ", as names are not trimmed.
    const std::vector<Row> rows{
        {"find_differencies", is<bv::FindDifferenciesMiniGameSceneObject>, name_of<bv::FindDifferenciesMiniGameSceneObject>},
        {"pipes", is<bv::PipesMiniGameSceneObject>, name_of<bv::PipesMiniGameSceneObject>},
        {"star_sky", is<bv::StarSkyMiniGameSceneObject>, name_of<bv::StarSkyMiniGameSceneObject>},
        {"shoot_bats", is<bv::ShootBatsMiniGameSceneObject>, name_of<bv::ShootBatsMiniGameSceneObject>},
        {"shyup", is<bv::ShyupMiniGameSceneObject>, board},
        {"monolith_plate", is<bv::MonolithMiniGameSceneObject>, name_of<bv::MonolithMiniGameSceneObject>},
        {"bee_rondo", is<bv::BeeRondoMiniGameSceneObject>, board},
        {"swap_blocks", is<bv::SwapBlocksMiniGameSceneObject>, board},
        {"move_blocks", is<bv::MoveBlocksMiniGameSceneObject>, board},
        {"inventory_item_lock", is<bv::InventoryItemLockMiniGameSceneObject>, board},
        // Case variants and other texts, the empty one included.
        {"Shyup", plain_default, board},
        {"MONOLITH_PLATE", plain_default, board},
        {"Bee_Rondo", plain_default, board},
        {"swap_blocks ", plain_default, board},
        {"Inventory_Item_Lock", plain_default, board},
        {"", plain_default, board},
        {"chess", plain_default, board},
        {"Pipes", plain_default, board},
        {"Star_Sky", plain_default, board},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        const Object object = bv::create_mini_game_scene_object(row.type, "board_1");
        // The checks below dereference the object, so a null has to end the test first.
        ASSERT_TRUE(object);
        EXPECT_TRUE(row.of_class(object));
        EXPECT_EQ(row.name(object), "board_1");
        // A new object belongs to no scene until it is added to one.
        EXPECT_FALSE(object->scene());
    }
}

TEST(MiniGameTypes, AnEmptyObjectNameMakesNothing) {
    // Known, unknown and empty types are tried alike: the empty object name decides before the
    // type can matter.
    for (const char* type : {"pipes", "shyup", "monolith_plate", "", "chess"})
        EXPECT_FALSE(bv::create_mini_game_scene_object(type, "")) << type;
}

} // namespace

namespace {

TEST(MiniGameTypes, TheListedTypesEachMakeTheirOwnClassAndDefaultComesLast) {
    const std::vector<std::string>& types = bv::mini_game_type_names();
    // back() needs a list that is not empty.
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.back(), "default");
    // A set drops duplicates, so two types that made the same class would leave it one entry
    // smaller than the list of types.
    std::set<std::string> classes;
    for (const std::string& type : types) {
        const Object object = bv::create_mini_game_scene_object(type, "board_1");
        ASSERT_TRUE(object) << type;
        // Compares two truths, so it works both ways: "default" must make the default class, and a
        // listed type without a class of its own, which would fall through to the default one,
        // fails here.
        EXPECT_EQ(type == "default", is<bv::DefaultMiniGameSceneObject>(object)) << type;
        // Since the object is polymorphic, typeid of the dereferenced pointer names the actual
        // class, not the base.
        classes.insert(typeid(*object).name());
    }
    EXPECT_EQ(classes.size(), types.size());
}

} // namespace
