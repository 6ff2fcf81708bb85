// One factory per serialisable class of the game. Later classes add their
// rows here. Classes whose bases cannot be copied (games and scenes own
// their children and threads) register without the copy capability.
#include "orvex/brisvale/GameClasses.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/GameDifficultRules.h"
#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/KeyHolderSceneObject.h"
#include "orvex/brisvale/SceneGameObjects.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/SoundsSceneObject.h"

#include <m/factory.h>

ORVEX_REGISTER_CLASS(orvex::brisvale::BVGameDifficultRules);
ORVEX_REGISTER_CLASS_N(orvex::brisvale::BrisvaleGame, 2);
ORVEX_REGISTER_CLASS(orvex::brisvale::TutorialProfileObject);
ORVEX_REGISTER_CLASS_N(orvex::brisvale::BrisvaleScene, 2);
ORVEX_REGISTER_CLASS(orvex::brisvale::TasksGameObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::InventoryGameObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::InventoryItemGameObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::HintGameObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::DiaryGameObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::InventoryItemTaskGameObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::SceneExitsShineGameObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::ZoomedContentFactory);
ORVEX_REGISTER_CLASS(orvex::brisvale::KeyHolderSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::SoundsSceneObject);
ORVEX_REGISTER_CLASS_N(orvex::brisvale::SceneResourcesObject, 2);

namespace orvex::brisvale {

const std::vector<std::string>& register_game_classes() {
    static const std::vector<std::string> names = {
        "class orvex::brisvale::BVGameDifficultRules",   "class orvex::brisvale::BrisvaleGame",
        "class orvex::brisvale::TutorialProfileObject",  "class orvex::brisvale::BrisvaleScene",
        "class orvex::brisvale::TasksGameObject",        "class orvex::brisvale::InventoryGameObject",
        "class orvex::brisvale::InventoryItemGameObject", "class orvex::brisvale::HintGameObject",
        "class orvex::brisvale::DiaryGameObject",        "class orvex::brisvale::InventoryItemTaskGameObject",
        "class orvex::brisvale::SceneExitsShineGameObject", "class orvex::brisvale::ZoomedContentFactory",
        "class orvex::brisvale::KeyHolderSceneObject",   "class orvex::brisvale::SoundsSceneObject",
        "class orvex::brisvale::SceneResourcesObject",
    };
    return names;
}

} // namespace orvex::brisvale
