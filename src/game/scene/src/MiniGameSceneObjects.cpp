/*
 * Turns a mini-game type name from scene data into a new scene object by looking it up in one
 * table of names and maker functions. The same table supplies the list of type names, so an entry
 * added there is both creatable and listed.
 */
#include "orvex/brisvale/MiniGameSceneObjects.h"

#include "orvex/brisvale/FindDifferenciesMiniGameSceneObject.h"
#include "orvex/brisvale/LibraryMiniGameSceneObjects.h"
#include "orvex/brisvale/MonolithMiniGameSceneObject.h"
#include "orvex/brisvale/PipesMiniGameSceneObject.h"
#include "orvex/brisvale/ShootBatsMiniGameSceneObject.h"
#include "orvex/brisvale/ShyupMiniGameSceneObject.h"
#include "orvex/brisvale/StarSkyMiniGameSceneObject.h"

#include <iterator>

namespace orvex::brisvale {

namespace {

using Maker = popcap_game::logic::BaseSceneObjectPtr (*)(const std::string& name);

// Gives each class's constructor the same plain function signature, so that a pointer to it fits
// the table.
template <class T>
popcap_game::logic::BaseSceneObjectPtr make(const std::string& name) {
    return boost::make_shared<T>(name);
}

struct MiniGameKind {
    const char* type;
    Maker make;
};

// The last entry also serves every type without a class of its own.
const MiniGameKind mini_game_kinds[] = {
    {"find_differencies", make<FindDifferenciesMiniGameSceneObject>},
    {"pipes", make<PipesMiniGameSceneObject>},
    {"star_sky", make<StarSkyMiniGameSceneObject>},
    {"shoot_bats", make<ShootBatsMiniGameSceneObject>},
    {"shyup", make<ShyupMiniGameSceneObject>},
    {"monolith_plate", make<MonolithMiniGameSceneObject>},
    {"bee_rondo", make<BeeRondoMiniGameSceneObject>},
    {"swap_blocks", make<SwapBlocksMiniGameSceneObject>},
    {"move_blocks", make<MoveBlocksMiniGameSceneObject>},
    {"inventory_item_lock", make<InventoryItemLockMiniGameSceneObject>},
    {"default", make<DefaultMiniGameSceneObject>},
};

} // namespace

// An empty name gives a null pointer, whatever the type. Otherwise the type must match exactly:
// "pipes" makes the pipes object, while "Pipes" or "" matches no entry and gets the last one.
popcap_game::logic::BaseSceneObjectPtr create_mini_game_scene_object(const std::string& type, const std::string& name) {
    if (name.empty()) return {};
    for (const MiniGameKind& kind : mini_game_kinds)
        if (type == kind.type) return kind.make(name);
    // Takes the last entry by position, so a new kind has to be added above "default".
    return std::rbegin(mini_game_kinds)->make(name);
}

const std::vector<std::string>& mini_game_type_names() {
    // Built on the first call and kept, so the returned reference stays valid between calls. The
    // order is that of the table.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const MiniGameKind& kind : mini_game_kinds) out.emplace_back(kind.type);
        return out;
    }();
    return names;
}

} // namespace orvex::brisvale
