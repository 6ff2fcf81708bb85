// The registry of the game's classes: every stored name creates its class;
// games and scenes cannot be copied through their factories.
#include "GameTestSupport.h"

#include "orvex/brisvale/GameDifficultRules.h"
#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/InventoryGameObject.h"

#include <m/factory.h>

#include <cstdlib>
#include <typeinfo>

using namespace game_test;

namespace {

std::string demangled_key(const orvex::io::Object& object) { return orvex::stored_class_name_of(object); }

TEST(Registry, EveryKeyCreatesItsClass) {
    const auto& names = bv::register_game_classes();
    EXPECT_GE(names.size(), 15u);
    for (const std::string& name : names) {
        orvex::AbstractFactory* factory = orvex::AbstractFactory::find(name);
        ASSERT_NE(factory, nullptr) << name;
        void* created = factory->create_obj();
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
        void* memory = factory->allocate();
        try {
            factory->uninitialized_copy(memory, source);
            ADD_FAILURE() << name;
        } catch (const orvex::FactoryExc& e) {
            EXPECT_NE(std::string(e.what()).find(
                          "m::Factory::uninitialized_copy(): The factory does not support this method."),
                      std::string::npos);
        }
        factory->deallocate(memory);
        factory->destroy_obj(source);
    }
}

TEST(Registry, CopiesShareTheirSharedMembers) {
    orvex::AbstractFactory* factory = orvex::AbstractFactory::find("class orvex::brisvale::InventoryGameObject");
    ASSERT_NE(factory, nullptr);
    bv::InventoryGameObject source;
    auto entry = boost::shared_ptr<bv::InventorySlotGameObject>(new bv::InventoryItemGameObject("key"));
    source.place_entry(entry);
    void* memory = factory->allocate();
    auto* copy = static_cast<bv::InventoryGameObject*>(factory->uninitialized_copy(memory, &source));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->has_item("key"));
    EXPECT_EQ(entry.use_count(), 3);
    EXPECT_EQ(factory->uninitialized_copy(nullptr, &source), nullptr);
    factory->destroy_obj(copy);
    factory->destroy_obj(nullptr);
    EXPECT_EQ(entry.use_count(), 2);
}

} // namespace
