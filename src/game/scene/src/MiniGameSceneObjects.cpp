#include "orvex/brisvale/MiniGameSceneObjects.h"

#include "orvex/brisvale/FindDifferenciesMiniGameSceneObject.h"
#include "orvex/brisvale/LibraryMiniGameSceneObjects.h"
#include "orvex/brisvale/MonolithMiniGameSceneObject.h"
#include "orvex/brisvale/PipesMiniGameSceneObject.h"
#include "orvex/brisvale/ShootBatsMiniGameSceneObject.h"
#include "orvex/brisvale/ShyupMiniGameSceneObject.h"
#include "orvex/brisvale/StarSkyMiniGameSceneObject.h"

namespace orvex::brisvale {

// Types without a class of their own show the placeholder board.
popcap_game::logic::BaseSceneObjectPtr create_mini_game_scene_object(const std::string& type, const std::string& name) {
    if (name.empty()) return {};
    if (type == "find_differencies") return boost::make_shared<FindDifferenciesMiniGameSceneObject>(name);
    if (type == "pipes") return boost::make_shared<PipesMiniGameSceneObject>(name);
    if (type == "star_sky") return boost::make_shared<StarSkyMiniGameSceneObject>(name);
    if (type == "shoot_bats") return boost::make_shared<ShootBatsMiniGameSceneObject>(name);
    if (type == "shyup") return boost::make_shared<ShyupMiniGameSceneObject>(name);
    if (type == "monolith_plate") return boost::make_shared<MonolithMiniGameSceneObject>(name);
    if (type == "bee_rondo") return boost::make_shared<BeeRondoMiniGameSceneObject>(name);
    if (type == "swap_blocks") return boost::make_shared<SwapBlocksMiniGameSceneObject>(name);
    if (type == "move_blocks") return boost::make_shared<MoveBlocksMiniGameSceneObject>(name);
    if (type == "inventory_item_lock") return boost::make_shared<InventoryItemLockMiniGameSceneObject>(name);
    return boost::make_shared<DefaultMiniGameSceneObject>(name);
}

} // namespace orvex::brisvale
