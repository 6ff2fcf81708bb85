// The registry of the game's classes: every stored name creates its class;
// text objects, games and scenes cannot be copied through their factories.
#include "GameTestSupport.h"

#include "orvex/brisvale/GameDifficultRules.h"
#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/InventoryGameObject.h"

#include <m/factory.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

using namespace game_test;

namespace {

// The name is derived from the object itself and not from the factory that made it, so a key
// registered for the wrong class shows up as a mismatch.
std::string demangled_key(const orvex::io::Object& object) { return orvex::stored_class_name_of(object); }

TEST(Registry, EveryKeyCreatesItsClass) {
    const auto& names = bv::register_game_classes();
    // A lower bound that keeps the loop from passing with nothing to check. The exact contents are
    // compared with the table in a later test.
    EXPECT_GE(names.size(), 15u);
    for (const std::string& name : names) {
        orvex::AbstractFactory* factory = orvex::AbstractFactory::find(name);
        ASSERT_NE(factory, nullptr) << name;
        void* created = factory->create_obj();
        // The factory works with untyped pointers. as_object() gives the io::Object view of the
        // instance, whose address may differ from the created one, so destroy_obj() below gets the
        // original pointer.
        orvex::io::Object* object = factory->as_object(created);
        ASSERT_NE(object, nullptr) << name;
        // The object writes under the key it was created by.
        EXPECT_EQ(demangled_key(*object), name);
        factory->destroy_obj(created);
    }
}

TEST(Registry, GamesAndScenesAreNotCopiedThroughTheirFactories) {
    for (const char* name : {"class orvex::brisvale::BrisvaleGame", "class orvex::brisvale::BrisvaleScene"}) {
        orvex::AbstractFactory* factory = orvex::AbstractFactory::find(name);
        ASSERT_NE(factory, nullptr);
        void* source = factory->create_obj();
        // Raw memory without an object in it. As the copy is refused, nothing is constructed
        // there, and it is given back with deallocate() and not with destroy_obj().
        void* memory = factory->allocate();
        try {
            factory->uninitialized_copy(memory, source);
            ADD_FAILURE() << name;
        } catch (const orvex::FactoryExc& e) {
            // Searches for the sentence instead of comparing the whole text, so the exception may
            // carry more around it.
            EXPECT_NE(std::string(e.what()).find(
                          "m::Factory::uninitialized_copy(): The factory does not support this method."),
                      std::string::npos);
        }
        factory->deallocate(memory);
        factory->destroy_obj(source);
    }
}

// Every class of the registration table, with its factory's capabilities:
// 3 creates and copies, 2 only creates.
struct Registered {
    const char* name;
    // Tested as a bit mask with factory_can_copy. The values 3 and 2 differ in the lowest bit
    // alone, which is the one that stands for copying.
    int capabilities;
};
// Names are given without the "class orvex::brisvale::" prefix, which the test adds. The table has
// to match the registration exactly, so registering or removing a class means changing a row here
// too. TextSceneObject is the one row that cannot be copied by its capability.
const Registered kRegistered[] = {
    {"BVGameDifficultRules", 3}, {"BrisvaleGame", 3}, {"TutorialProfileObject", 3},
    {"GuideUnlockedScenesProfileObject", 3}, {"BrisvaleScene", 3}, {"TasksGameObject", 3},
    {"InventoryGameObject", 3}, {"InventoryItemGameObject", 3}, {"GlobalInventoryItemGameObject", 3},
    {"InventoryItemsByTypeGameObject", 3}, {"GuideGameObject", 3}, {"HintGameObject", 3}, {"InfoGameObject", 3},
    {"DiaryGameObject", 3}, {"InventoryItemTaskGameObject", 3}, {"SceneExitsShineGameObject", 3},
    {"ZoomedContentFactory", 3}, {"ScriptSceneObject", 3}, {"LuaScriptSceneObject", 3}, {"BVSceneObject", 3},
    {"RenderableSceneObject", 3}, {"PhantomOwnerSceneObject", 3}, {"MaterialSceneObject", 3},
    {"TextSceneObject", 2}, {"CirclesSceneObject", 3}, {"ObjectInHandSceneObject", 3}, {"ButtonSceneObject", 3},
    {"ContainerSceneObject", 3}, {"ClickNotifyMaterialSceneObject", 3}, {"ContainerFaderSceneObject", 3},
    {"ContainerFrameSceneObject", 3}, {"TakeableSceneObject", 3}, {"ItemByNameSceneObject", 3},
    {"ItemByTypeSceneObject", 3}, {"ItemByContourSceneObject", 3}, {"MultiItemByNameSceneObject", 3},
    {"InventoryItemSceneObject", 3}, {"GlobalInventoryItemSceneObject", 3}, {"UltraVioletSceneObject", 3},
    {"DarknessSceneObject", 3}, {"LanternSceneObject", 3}, {"UltraVioletLanternSceneObject", 3},
    {"DynamicSceneObject", 3}, {"TriggerSceneObject", 3}, {"BlinksSceneObject", 3},
    {"ItemsByNameGroupManagerSceneObject", 3}, {"CameraSceneObject", 3}, {"CatSceneObject", 3},
    {"GrassCutterSceneObject", 3}, {"KeyHolderSceneObject", 3}, {"SoundsSceneObject", 3},
    {"ClickPenaltySceneObject", 3}, {"NecessaryObjectsByNameSceneObject", 3},
    {"NecessaryObjectsByTypeSceneObject", 3}, {"NecessaryObjectsByContourSceneObject", 3},
    {"CompleteConditionSceneObject", 3}, {"BrisvaleSceneInputHandler", 3}, {"CameraInputHandler", 3},
    {"ItemsByType", 3}, {"SceneResourcesObject", 3}, {"DialogPageSceneActionDispatcher", 3},
    {"DialogPageInventoryItemActionDispatcher", 3}, {"DialogResources", 3}, {"BaseMiniGameSceneObject", 3},
    {"FindDifferenciesMiniGameSceneObject", 3}, {"PipesMiniGameSceneObject", 3},
    {"FindDifferenciesSpotSceneObject", 3}, {"FindDifferenciesSceneObject", 3},
    {"StarSkyMiniGameSceneObject", 3}, {"ShootBatsMiniGameSceneObject", 3}, {"ShyupMiniGameSceneObject", 3},
    {"BeeRondoMiniGameSceneObject", 3}, {"SwapBlocksMiniGameSceneObject", 3},
    {"MoveBlocksMiniGameSceneObject", 3}, {"InventoryItemLockMiniGameSceneObject", 3},
    {"DefaultMiniGameSceneObject", 3}, {"PasswordHolderSceneObject", 3},
    {"NotePadPrintPasswordHolderSceneObject", 3}, {"MonolithMiniGameSceneObject", 3}
};

// The game, its scenes and their resources own a loading thread, a loader
// and locks that a copy could not share: their factories refuse to copy.
bool owns_threads(const std::string& name) {
    // Compares the short name of a row, so the full key with its prefix would match nothing. All
    // three classes are listed with capability 3 in the table, and this exception turns the
    // expectation for them into a refusal.
    return name == "BrisvaleGame" || name == "BrisvaleScene" || name == "SceneResourcesObject";
}

TEST(Registry, EveryClassOfTheTableCreatesAndCopiesAsItsFactorySays) {
    std::vector<std::string> table;
    for (const Registered& row : kRegistered) {
        const std::string key = std::string("class orvex::brisvale::") + row.name;
        // Puts the key into every failure message of this round, since the checks below look the
        // same for all rows.
        SCOPED_TRACE(key);
        table.push_back(key);
        orvex::AbstractFactory* factory = orvex::AbstractFactory::find(key);
        ASSERT_NE(factory, nullptr);
        void* source = factory->create_obj();
        ASSERT_NE(factory->as_object(source), nullptr);
        void* memory = factory->allocate();
        // Both conditions have to hold. HintGameObject has 3 and owns no threads, so it copies.
        // TextSceneObject has 2, which lacks the bit, and BrisvaleScene has 3 but is excepted, so
        // both must refuse.
        const bool copies = (row.capabilities & orvex::factory_can_copy) != 0 && !owns_threads(row.name);
        // Either outcome is legal here and is then compared with the expectation, so a class that
        // copies unexpectedly fails just as one that refuses unexpectedly.
        try {
            void* copy = factory->uninitialized_copy(memory, source);
            EXPECT_TRUE(copies) << "copied";
            EXPECT_EQ(demangled_key(*factory->as_object(copy)), key);
            // Once the copy exists, destroy_obj() ends the object and releases its memory
            // together. Calling deallocate() as well would free it twice.
            factory->destroy_obj(copy);
        } catch (const orvex::FactoryExc&) {
            EXPECT_FALSE(copies) << "refused to copy";
            // A refused copy leaves no object behind, so the raw memory alone is released.
            factory->deallocate(memory);
        }
        factory->destroy_obj(source);
    }
    // Takes a copy, because the registration returns a reference to a const list that cannot be
    // sorted in place.
    std::vector<std::string> registered = bv::register_game_classes();
    std::sort(registered.begin(), registered.end());
    std::sort(table.begin(), table.end());
    // Sorted vectors are compared and not sets, so the order of registration does not matter but a
    // name that appears twice on one side does.
    EXPECT_EQ(registered, table);
}

TEST(Registry, CopiesShareTheirSharedMembers) {
    orvex::AbstractFactory* factory = orvex::AbstractFactory::find("class orvex::brisvale::InventoryGameObject");
    ASSERT_NE(factory, nullptr);
    // The source lives on the stack and reaches the factory as an untyped pointer. Its type has to
    // be exactly the class of the key, as nothing checks it on the way.
    bv::InventoryGameObject source;
    auto entry = boost::shared_ptr<bv::InventorySlotGameObject>(new bv::InventoryItemGameObject("key"));
    source.place_entry(entry);
    void* memory = factory->allocate();
    auto* copy = static_cast<bv::InventoryGameObject*>(factory->uninitialized_copy(memory, &source));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->has_item("key"));
    // The three owners are the local entry, the source and the copy. Copying the inventory shares
    // the slot object and does not duplicate it.
    EXPECT_EQ(entry.use_count(), 3);
    // Without target memory the factory answers null and constructs nothing. A copy made by
    // mistake would hold another reference and spoil the final count.
    EXPECT_EQ(factory->uninitialized_copy(nullptr, &source), nullptr);
    factory->destroy_obj(copy);
    // Destroying null is a no-op. The count then falls from 3 to 2, as only the destroyed copy has
    // let go of the entry.
    factory->destroy_obj(nullptr);
    EXPECT_EQ(entry.use_count(), 2);
}

} // namespace
