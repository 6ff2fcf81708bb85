// One factory per serialisable class of the game. Later classes add their
// rows here. Text objects are never copied; the game, its scenes and their
// resources own a loading thread, a loader and locks that a copy could not
// share, so they register without the copy capability too.
#include "orvex/brisvale/GameClasses.h"

#include "orvex/brisvale/BaseMiniGameSceneObject.h"
#include "orvex/brisvale/LibraryMiniGameSceneObjects.h"
#include "orvex/brisvale/FindDifferenciesMiniGameSceneObject.h"
#include "orvex/brisvale/MonolithMiniGameSceneObject.h"
#include "orvex/brisvale/PipesMiniGameSceneObject.h"
#include "orvex/brisvale/ShootBatsMiniGameSceneObject.h"
#include "orvex/brisvale/ShyupMiniGameSceneObject.h"
#include "orvex/brisvale/StarSkyMiniGameSceneObject.h"
#include "orvex/brisvale/BlinksSceneObject.h"
#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/CameraSceneObject.h"
#include "orvex/brisvale/CirclesSceneObject.h"
#include "orvex/brisvale/ButtonSceneObject.h"
#include "orvex/brisvale/ClickPenaltySceneObject.h"
#include "orvex/brisvale/CompleteConditionSceneObject.h"
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/GameDifficultRules.h"
#include "orvex/brisvale/DialogGlue.h"
#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/TutorialProfileObject.h"
#include "orvex/brisvale/InfoGameObject.h"
#include "orvex/brisvale/DiaryGameObject.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/KeyHolderSceneObject.h"
#include "orvex/brisvale/PhantomOwnerSceneObject.h"
#include "orvex/brisvale/SceneGameObjects.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/ScriptSceneObject.h"
#include "orvex/brisvale/SoundsSceneObject.h"
#include "orvex/brisvale/TextSceneObject.h"
#include "orvex/brisvale/CatSceneObject.h"
#include "orvex/brisvale/GrassCutterSceneObject.h"
#include "orvex/brisvale/GuideGameObject.h"
#include "orvex/brisvale/GuideUnlockedScenesProfileObject.h"
#include "orvex/brisvale/DarknessSceneObject.h"
#include "orvex/brisvale/TaskManagers.h"

#include <m/factory.h>

// The rows stand outside the namespace, so each class is written with its full name. A new class
// needs its header above, a row here and its string in register_game_classes.
ORVEX_REGISTER_CLASS(orvex::brisvale::BVGameDifficultRules);
// read_saved_game asks the stream for a BaseGamePtr and does not name this class, so the concrete
// type has to be found at run time. The form with 2 is the one for classes registered without the
// copy capability; four rows use it: this one, BrisvaleScene, TextSceneObject and
// SceneResourcesObject.
ORVEX_REGISTER_CLASS_N(orvex::brisvale::BrisvaleGame, 2);
// BrisvaleGameSession::on_user_changed makes this object and the GuideUnlockedScenesProfileObject
// with new and adds them to the user, so a change to their default constructors affects that path
// as well as these rows.
ORVEX_REGISTER_CLASS(orvex::brisvale::TutorialProfileObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::GuideUnlockedScenesProfileObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::GuideGameObject);
// Scenes made from the scenario do not need this row: new_scene calls the constructor directly
// with the node's name. A change to how a scene is set up therefore has to hold for that path and
// for a scene that is read back.
ORVEX_REGISTER_CLASS_N(orvex::brisvale::BrisvaleScene, 2);
ORVEX_REGISTER_CLASS(orvex::brisvale::TasksGameObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::InventoryGameObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::InventoryItemGameObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::GlobalInventoryItemGameObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::InventoryItemsByTypeGameObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::ItemsByType);
ORVEX_REGISTER_CLASS(orvex::brisvale::HintGameObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::DiaryGameObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::InfoGameObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::DialogResources);
ORVEX_REGISTER_CLASS(orvex::brisvale::DialogPageSceneActionDispatcher);
ORVEX_REGISTER_CLASS(orvex::brisvale::DialogPageInventoryItemActionDispatcher);
ORVEX_REGISTER_CLASS(orvex::brisvale::InventoryItemTaskGameObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::SceneExitsShineGameObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::ZoomedContentFactory);
ORVEX_REGISTER_CLASS(orvex::brisvale::LuaScriptSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::TriggerSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::ScriptSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::BVSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::RenderableSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::PhantomOwnerSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::MaterialSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::ObjectInHandSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::ContainerSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::CirclesSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::ContainerFaderSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::TakeableSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::ItemByNameSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::ItemByTypeSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::ItemByContourSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::MultiItemByNameSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::InventoryItemSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::GlobalInventoryItemSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::NotePadPrintPasswordHolderSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::PasswordHolderSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::BlinksSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::ItemsByNameGroupManagerSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::KeyHolderSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::LanternSceneObject);
// Has the form with 2 for a different reason than the other three: text objects are simply never
// copied, while the others own things that a copy could not share.
ORVEX_REGISTER_CLASS_N(orvex::brisvale::TextSceneObject, 2);
ORVEX_REGISTER_CLASS(orvex::brisvale::DynamicSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::CatSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::GrassCutterSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::DarknessSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::UltraVioletSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::UltraVioletLanternSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::SoundsSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::NecessaryObjectsByNameSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::NecessaryObjectsByTypeSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::NecessaryObjectsByContourSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::BrisvaleSceneInputHandler);
ORVEX_REGISTER_CLASS(orvex::brisvale::CameraSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::CameraInputHandler);
// The last of the rows without the copy capability. A class in a plain row that comes to own a
// thread, a loader or a lock should move to this form too, for the same reason.
ORVEX_REGISTER_CLASS_N(orvex::brisvale::SceneResourcesObject, 2);
ORVEX_REGISTER_CLASS(orvex::brisvale::BaseMiniGameSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::BeeRondoMiniGameSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::DefaultMiniGameSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::InventoryItemLockMiniGameSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::MoveBlocksMiniGameSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::SwapBlocksMiniGameSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::MonolithMiniGameSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::ShyupMiniGameSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::PipesMiniGameSceneObject);
// The spelling "Differencies" is part of the class names and is repeated as text in
// register_game_classes. The compiler checks it in these three rows but not in the strings, so a
// rename has to be carried over there by hand.
ORVEX_REGISTER_CLASS(orvex::brisvale::FindDifferenciesMiniGameSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::FindDifferenciesSpotSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::FindDifferenciesSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::StarSkyMiniGameSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::ShootBatsMiniGameSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::CompleteConditionSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::ClickNotifyMaterialSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::ContainerFrameSceneObject);
ORVEX_REGISTER_CLASS(orvex::brisvale::ButtonSceneObject);
// The last of 79 rows; the list below holds 79 strings for the same classes. Comparing the two
// counts is a quick first check after adding or removing a class.
ORVEX_REGISTER_CLASS(orvex::brisvale::ClickPenaltySceneObject);

namespace orvex::brisvale {

// Only hands out the names; the registration is in the rows above, and a string added here
// registers nothing by itself. If this code is linked from a static library, a call from outside
// also makes the linker bring in this object file, and the rows with it. The list is built on the
// first call and lives until the program ends, so callers may keep the reference.
const std::vector<std::string>& register_game_classes() {
    // Each string is "class " followed by the full name, the form that typeid gives with
    // Microsoft's compiler, so the prefix and the namespaces have to be kept in new entries. The
    // order is not that of the rows: BrisvaleScene is fourth here and sixth there, so the two must
    // not be paired by position. A mistyped string still compiles.
    static const std::vector<std::string> names = {
        "class orvex::brisvale::BVGameDifficultRules",   "class orvex::brisvale::BrisvaleGame",
        "class orvex::brisvale::TutorialProfileObject",  "class orvex::brisvale::BrisvaleScene",
        "class orvex::brisvale::GuideUnlockedScenesProfileObject", "class orvex::brisvale::GuideGameObject",
        "class orvex::brisvale::TasksGameObject",        "class orvex::brisvale::InventoryGameObject",
        "class orvex::brisvale::InventoryItemGameObject", "class orvex::brisvale::GlobalInventoryItemGameObject",
        "class orvex::brisvale::InventoryItemsByTypeGameObject", "class orvex::brisvale::ItemsByType",
        "class orvex::brisvale::HintGameObject",         "class orvex::brisvale::InfoGameObject",
        "class orvex::brisvale::DialogResources",        "class orvex::brisvale::DialogPageSceneActionDispatcher",
        "class orvex::brisvale::DialogPageInventoryItemActionDispatcher",
        "class orvex::brisvale::DiaryGameObject",        "class orvex::brisvale::InventoryItemTaskGameObject",
        "class orvex::brisvale::SceneExitsShineGameObject", "class orvex::brisvale::ZoomedContentFactory",
        "class orvex::brisvale::ScriptSceneObject",      "class orvex::brisvale::LuaScriptSceneObject",
        "class orvex::brisvale::TriggerSceneObject",      "class orvex::brisvale::BVSceneObject",
        "class orvex::brisvale::RenderableSceneObject",  "class orvex::brisvale::PhantomOwnerSceneObject",
        "class orvex::brisvale::MaterialSceneObject",    "class orvex::brisvale::ObjectInHandSceneObject",
        "class orvex::brisvale::ContainerSceneObject",   "class orvex::brisvale::ContainerFaderSceneObject",
        "class orvex::brisvale::TakeableSceneObject",    "class orvex::brisvale::ItemByNameSceneObject",
        "class orvex::brisvale::ItemByTypeSceneObject",  "class orvex::brisvale::ItemByContourSceneObject",
        "class orvex::brisvale::MultiItemByNameSceneObject",
        "class orvex::brisvale::InventoryItemSceneObject", "class orvex::brisvale::GlobalInventoryItemSceneObject",
        "class orvex::brisvale::NotePadPrintPasswordHolderSceneObject",
        "class orvex::brisvale::PasswordHolderSceneObject", "class orvex::brisvale::BlinksSceneObject",
        "class orvex::brisvale::ItemsByNameGroupManagerSceneObject",
        "class orvex::brisvale::KeyHolderSceneObject",   "class orvex::brisvale::SoundsSceneObject",
        "class orvex::brisvale::LanternSceneObject",     "class orvex::brisvale::UltraVioletLanternSceneObject",
        "class orvex::brisvale::TextSceneObject",        "class orvex::brisvale::DarknessSceneObject",
        "class orvex::brisvale::UltraVioletSceneObject", "class orvex::brisvale::DynamicSceneObject",
        "class orvex::brisvale::CatSceneObject",         "class orvex::brisvale::GrassCutterSceneObject",
        "class orvex::brisvale::NecessaryObjectsByNameSceneObject",
        "class orvex::brisvale::NecessaryObjectsByTypeSceneObject",
        "class orvex::brisvale::NecessaryObjectsByContourSceneObject",
        "class orvex::brisvale::BrisvaleSceneInputHandler", "class orvex::brisvale::SceneResourcesObject",
        "class orvex::brisvale::CameraSceneObject",      "class orvex::brisvale::CameraInputHandler",
        "class orvex::brisvale::BaseMiniGameSceneObject", "class orvex::brisvale::CirclesSceneObject",
        "class orvex::brisvale::BeeRondoMiniGameSceneObject",
        "class orvex::brisvale::DefaultMiniGameSceneObject",
        "class orvex::brisvale::InventoryItemLockMiniGameSceneObject",
        "class orvex::brisvale::MoveBlocksMiniGameSceneObject",
        "class orvex::brisvale::SwapBlocksMiniGameSceneObject",
        "class orvex::brisvale::MonolithMiniGameSceneObject",
        "class orvex::brisvale::ShyupMiniGameSceneObject",
        "class orvex::brisvale::PipesMiniGameSceneObject",
        "class orvex::brisvale::FindDifferenciesMiniGameSceneObject",
        "class orvex::brisvale::FindDifferenciesSpotSceneObject",
        "class orvex::brisvale::FindDifferenciesSceneObject",
        "class orvex::brisvale::StarSkyMiniGameSceneObject",
        "class orvex::brisvale::ShootBatsMiniGameSceneObject",
        "class orvex::brisvale::CompleteConditionSceneObject",
        "class orvex::brisvale::ClickNotifyMaterialSceneObject",
        "class orvex::brisvale::ContainerFrameSceneObject",
        "class orvex::brisvale::ButtonSceneObject",
        "class orvex::brisvale::ClickPenaltySceneObject",
    };
    return names;
}

} // namespace orvex::brisvale
