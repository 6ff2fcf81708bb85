#include "orvex/brisvale/MiniGameSceneObjects.h"

#include "orvex/brisvale/LibraryMiniGameSceneObjects.h"

namespace orvex::brisvale {

// Types without a class of their own yet show the placeholder board.
boost::shared_ptr<BaseMiniGameSceneObject> create_mini_game_scene_object(const std::string& type,
                                                                         const std::string& name) {
    if (name.empty()) return {};
    if (type == "bee_rondo") return boost::make_shared<BeeRondoMiniGameSceneObject>(name);
    if (type == "swap_blocks") return boost::make_shared<SwapBlocksMiniGameSceneObject>(name);
    if (type == "move_blocks") return boost::make_shared<MoveBlocksMiniGameSceneObject>(name);
    if (type == "inventory_item_lock") return boost::make_shared<InventoryItemLockMiniGameSceneObject>(name);
    return boost::make_shared<DefaultMiniGameSceneObject>(name);
}

} // namespace orvex::brisvale
