// The objects of a scene, made from its resources: every resource directly
// in the scene folder, or directly in a sub-scene folder, is an object of the
// class its "object_type" names, placed from the folder's layer positions;
// pieces that belong together are grouped into their owners.
#pragma once

#include "orvex/brisvale/MaterialSceneObject.h"

#include <orvex/popcap_game/logic/Objects.h>

#include <list>
#include <map>
#include <string>
#include <vector>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class ItemByNameSceneObject;
class SceneResourcesObject;

// A piece of a dynamic object or a cat stage with its stage number.
struct StagedPiece {
    MaterialSceneObjectPtr object;
    int stage = 0;
};

// Multi-piece items by "multi_object_name", in creation order.
using MultiPieceMap = std::map<std::string, std::list<boost::shared_ptr<ItemByNameSceneObject>>>;
// Pieces of dynamic objects by "dynamic_object_name".
using DynamicPieceMap = std::map<std::string, std::list<StagedPiece>>;
// The cat's stages of a scene.
using CatStageList = std::list<StagedPiece>;

using SceneObjectList = std::vector<popcap_game::logic::BaseSceneObjectPtr>;

// "phantoms_count" above this is taken as this, with a warning.
inline constexpr int max_phantoms_count = 1000;

// The object types the builder makes, in the order it tests them; any other
// type makes nothing.
const std::vector<std::string>& scene_object_type_names();

// Clears out and fills it: the objects of the names (a phantom owner's
// phantoms just before it), then the dynamic objects, the multi-piece
// objects and the cat object. Design mode then keeps the language's object
// names in step.
void create_scene_objects(const std::string& scene_name, SceneResourcesObject& resources, SceneObjectList& out);

// Creates the objects of the names and appends them to out; the grouping
// structures collect the pieces.
void create_scene_object(const std::vector<std::string>& names, const std::string& scene_name,
                         MultiPieceMap& multi_pieces, DynamicPieceMap& dynamic_pieces, CatStageList& cat_stages,
                         SceneObjectList& out);

// An object read from a save was not made from the folder: gives it again
// what its making took from the layer record of its folder and name (place,
// depth, alpha and the level file's defaults), except what the save holds
// (visibility and each value changed at run time).
void restore_layer_settings(const std::string& scene_name, RenderableSceneObject& object,
                            popcap::PopCapPropertyHolder& holder);

// Design mode: the current language's text file lists every item by name of
// the scene under "root/object_names/" + scene (+ "/" + folder); items that
// left are taken out. Saved when changed.
void read_object_names(const std::string& scene_name, const SceneObjectList& objects);

} // namespace orvex::brisvale
