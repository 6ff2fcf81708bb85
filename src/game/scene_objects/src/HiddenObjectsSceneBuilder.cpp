/*
 * Fills a new scene in a fixed order: the service objects, then the objects made from the scene's
 * resources, then the managers those objects call for. The managers are chosen by scanning the
 * scene after its objects have been added, so an object added later has no say in the choice. Each
 * of them goes in together with the event that the completion object awaits, and the list of
 * awaited events in turn decides whether a click penalty is added.
 */
#include "orvex/brisvale/HiddenObjectsSceneBuilder.h"

#include "orvex/brisvale/BlinksSceneObject.h"
#include "orvex/brisvale/ClickPenaltySceneObject.h"
#include "orvex/brisvale/CompleteConditionSceneObject.h"
#include "orvex/brisvale/ItemsByNameGroupManagerSceneObject.h"
#include "orvex/brisvale/KeyHolderSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByContourSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"
#include "orvex/brisvale/SceneObjectsCreation.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/SoundsSceneObject.h"
#include "orvex/brisvale/TakeableSceneObject.h"
#include "orvex/brisvale/TaskManagers.h"

#include <orvex/popcap_game/logic/Events.h>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

// The cast also accepts classes derived from Kind, and a null entry simply fails it. The scan
// stops at the first match.
template <class Kind>
bool holds_any(const logic::BaseScene& scene) {
    for (std::size_t i = 0; i < scene.object_count(); ++i)
        if (dynamic_cast<const Kind*>(scene.object_at(i).get())) return true;
    return false;
}

} // namespace

bool HiddenObjectsSceneBuilder::build(const popcap::xml::NodePtr& /*node*/,
                                      const boost::shared_ptr<logic::BaseScene>& scene) {
    if (!scene) return false;
    // Adding it prepares the resource list the objects are made from.
    const boost::shared_ptr<SceneResourcesObject> resources(new SceneResourcesObject());
    scene->add_object(resources);
    scene->add_object(boost::make_shared<KeyHolderSceneObject>());
    scene->add_object(boost::make_shared<SoundsSceneObject>());
    // Kept in a local because the events it has to await are known only once the scene's objects
    // exist.
    const auto completion = boost::make_shared<CompleteConditionSceneObject>();
    scene->add_object(completion);
    scene->add_object(boost::make_shared<LanternSceneObject>());
    scene->add_object(boost::make_shared<UltraVioletLanternSceneObject>());
    scene->add_object(boost::make_shared<BlinksSceneObject>());

    SceneObjectList objects;
    create_scene_objects(scene->name(), *resources, objects);
    for (const logic::BaseSceneObjectPtr& object : objects) scene->add_object(object);

    namespace events = logic::events;
    // The event is awaited only when a manager was really added. With an empty pointer from
    // create_by_name_manager the items stay in the scene, but completion does not wait for them.
    if (holds_any<ItemByNameSceneObject>(*scene))
        if (logic::BaseSceneObjectPtr manager = create_by_name_manager()) {
            scene->add_object(manager);
            completion->await(events::necessary_objects_by_name_taked);
        }
    if (holds_any<ItemByTypeSceneObject>(*scene)) {
        scene->add_object(boost::make_shared<NecessaryObjectsByTypeSceneObject>());
        completion->await(events::necessary_objects_by_type_taked);
    }
    if (holds_any<ItemByContourSceneObject>(*scene))
        if (logic::BaseSceneObjectPtr manager = create_by_contour_manager()) {
            scene->add_object(manager);
            completion->await(events::necessary_objects_by_contour_taked);
        }
    // A scene with a task manager punishes random clicking.
    if (!completion->awaited().empty()) scene->add_object(boost::make_shared<ClickPenaltySceneObject>());
    scene->add_object(boost::make_shared<ItemsByNameGroupManagerSceneObject>());
    // Comes last, so create_extra_object is given the scene with its objects and managers in
    // place. An empty pointer adds nothing.
    if (logic::BaseSceneObjectPtr extra = create_extra_object(*scene)) scene->add_object(extra);
    return true;
}

logic::BaseSceneObjectPtr HiddenObjectsSceneBuilder::create_by_name_manager() {
    return boost::make_shared<NecessaryObjectsByNameSceneObject>();
}

logic::BaseSceneObjectPtr HiddenObjectsSceneBuilder::create_by_contour_manager() {
    return boost::make_shared<NecessaryObjectsByContourSceneObject>();
}

logic::BaseSceneObjectPtr HiddenObjectsSceneBuilder::create_extra_object(logic::BaseScene& /*scene*/) { return {}; }

} // namespace orvex::brisvale
