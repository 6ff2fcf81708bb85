/*
 * Turns a scene's resource names into scene objects and ties their settings to each folder's layer
 * record. create_scene_objects filters the names and passes them to create_scene_object, which
 * reads the layer record and the level file for each name and lets a type table pick the maker.
 * Some makers also file their object in containers shared through a Grouping, and the owners of
 * those groups are built only after all names are handled. For keys read through a holder, the
 * layer record supplies just the default. In design mode the pass also changes level settings and
 * the language file's object names.
 */
#include "orvex/brisvale/SceneObjectsCreation.h"

#include "orvex/brisvale/CameraSceneObject.h"
#include "orvex/brisvale/CatSceneObject.h"
#include "orvex/brisvale/CirclesSceneObject.h"
#include "orvex/brisvale/ButtonSceneObject.h"
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/DarknessSceneObject.h"
#include "orvex/brisvale/FindDifferenciesMiniGameSceneObject.h"
#include "orvex/brisvale/GrassCutterSceneObject.h"
#include "orvex/brisvale/InventoryItemSceneObject.h"
#include "orvex/brisvale/ObjectRegistrations.h"
#include "orvex/brisvale/PhantomOwnerSceneObject.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/ScreenCapture.h"
#include "orvex/brisvale/TakeableSceneObject.h"
#include "orvex/brisvale/TextSceneObject.h"
#include "orvex/brisvale/ValueSelecters.h"

#include <m/log.h>

#include <set>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/paths/Language.h>
#include <orvex/popcap/xml/Document.h>
#include <orvex/popcap/xml/XmlText.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/LayerPositions.h>
#include <orvex/popcap_game/NamedProperties.h>
#include <orvex/properties/PropertyView.h>
#include <orvex/properties/ValueText.h>


namespace orvex::brisvale {

namespace {

using popcap_game::NamedProperties;
using Holder = popcap::PopCapPropertyHolder;
using RenderablePtr = boost::shared_ptr<RenderableSceneObject>;

// A static inside the function is built at first use, so logging does not depend on the order in
// which globals are initialised.
LogChannel& creation_channel() {
    static LogChannel channel("scene_objects", log_warning);
    return channel;
}

bool design_mode() { return popcap::debug_design_mode(); }

// Reads the holder's key with the layer record's value as its default, when
// the record has the key: the level file then starts from the artwork's value.
void read_with_layer_default(Holder& holder, const NamedProperties& layer, const char* layer_key,
                             const char* key = nullptr) {
    // Without the key in the record the holder is not touched, so no empty default reaches it.
    // When key is null, the layer's key name serves for both sides.
    std::string value;
    if (layer.get_param(layer_key, value)) holder.property(key ? key : layer_key, value);
}

// Writes the text into the holder's key, creating it.
void set_text(Holder& holder, const char* key, const std::string& text) {
    // This call only offers the text as a default, so a key that already has a value would keep
    // it; that is why the own property is looked up and assigned afterwards.
    holder.property(key, text);
    if (properties::Properties* set = holder.properties())
        if (properties::Property* p = set->own_property(key)) p->set_value(text);
}

// What one name of the folder makes: the object, and whether an owner holds it.
struct Made {
    // Null when the type has no row in the table; create_scene_object tests it before use.
    RenderablePtr object;
    bool piece = false;  // held by an owner: not in the list, no folder settings
};

template <class T>
Made plain(const std::string& name, int depth) {
    return {boost::make_shared<T>(name, depth)};
}

// Holds references only, so it must not outlive the create_scene_object call that builds it. A
// nested call for phantoms wraps the same containers again, so pieces found there join the same
// groups.
struct Grouping {
    const std::string& scene;
    MultiPieceMap& multi_pieces;
    DynamicPieceMap& dynamic_pieces;
    CatStageList& cat_stages;
};

// Declared ahead because create_scene_object calls it, while the phantom owner's maker, reached
// through it, calls create_scene_object in turn.
Made make_object(const std::string& type, const std::string& folder, const std::string& name, int depth,
                 Holder& holder, const NamedProperties& layer, Grouping& g, SceneObjectList& out);

// The keys of the type that the layer record gives the level file as
// defaults, read before the class reads them itself.
void read_type_layer_defaults(const std::string& type, Holder& holder, const NamedProperties& layer) {
    // A container's items live one level down: container_items becomes the default of "items"
    // under the object's path plus "/container", not a key of the object itself.
    if (type == "container") {
        if (std::string items; layer.get_param("container_items", items))
            Holder(holder.properties_name() + "/container", holder.property_manager_id()).property("items", items);
    } else if (type == "item_by_name" || type == "find_differencies") {
        read_with_layer_default(holder, layer, "group");
    } else if (type == "item_by_type") {
        read_with_layer_default(holder, layer, "type_name");
    }
}

// The object type the layer record and the level file give.
std::string object_type(Holder& holder, const NamedProperties& layer) {
    // Priority rises from "image" through the layer record to the level file. With "text" in the
    // record and "button" in the level file the result is "button"; with neither it is "image".
    std::string type = "image";
    layer.get_param("object_type", type);
    return holder.property("object_type", type);
}

// Must name the same types whose makers return piece as true: restore_layer_settings has no Made
// to ask and uses this test to skip alpha and draw_mode, as creation does.
bool is_piece_type(const std::string& type) { return type == "dynamic" || type == "cat_stage"; }

void read_shadow_offset(Holder& holder, const NamedProperties& layer) {
    if (math::Point2<int> shadow; layer.get_point_param("shadow_offset", shadow))
        holder.vector_property("shadow_offset", {shadow.x, shadow.y});
}

math::Point2<int> layer_position(const NamedProperties& layer) {
    // The fallback for a record without a position; get_point_param is relied on to leave it alone
    // when the key is absent.
    math::Point2<int> position = screen_content_offset();
    layer.get_point_param("position", position);
    return position;
}

float layer_alpha(const NamedProperties& layer) {
    float alpha = 1.0f;
    layer.get_float_param("alpha", alpha);
    return alpha;
}

} // namespace

// Puts an existing object back to its layer record without undoing later changes: position, deep
// level and alpha are each overwritten only while the object reports them unchanged. An object
// that was moved but not faded keeps its place and gets the recorded alpha. Its name and folder
// must already be set, because they select the record.
void restore_layer_settings(const std::string& scene_name, RenderableSceneObject& object, Holder& holder) {
    popcap_game::LayerPositions layers;
    layers.load(popcap_game::scene_data_folder(scene_name, object.objects_folder()), true);
    NamedProperties layer;
    layers.find(object.name(), layer);
    const std::string type = object_type(holder, layer);
    read_type_layer_defaults(type, holder, layer);
    if (!object.position_changed()) object.set_position(layer_position(layer));
    if (!object.deep_level_changed()) {
        int depth = 0;
        layer.get_int_param("deep_level", depth);
        object.set_deep_level(depth);
    }
    if (!is_piece_type(type)) {
        if (!object.alpha_changed()) object.set_alpha(layer_alpha(layer));
        read_with_layer_default(holder, layer, "draw_mode");
    }
    read_shadow_offset(holder, layer);
}

// Appends to out without clearing it. Objects marked as pieces go only to the shared containers,
// so the caller has to build their owners once all names are done. A name of unknown type adds
// nothing.
void create_scene_object(const std::vector<std::string>& names, const std::string& scene_name,
                         MultiPieceMap& multi_pieces, DynamicPieceMap& dynamic_pieces, CatStageList& cat_stages,
                         SceneObjectList& out) {
    Grouping grouping{scene_name, multi_pieces, dynamic_pieces, cat_stages};
    // Layer positions are loaded once per folder and kept for this call only: ten names in one
    // folder cost one load.
    std::map<std::string, popcap_game::LayerPositions> layer_cache;
    for (const std::string& full_name : names) {
        std::string name;
        const std::string folder = split_objects_folder_path(full_name, &name);
        auto cached = layer_cache.find(folder);
        if (cached == layer_cache.end()) {
            cached = layer_cache.emplace(folder, popcap_game::LayerPositions()).first;
            cached->second.load(popcap_game::scene_data_folder(scene_name, folder), true);
        }
        NamedProperties layer;
        cached->second.find(name, layer);

        const std::string path = scene_object_path(scene_name, folder, name);
        Holder holder(path, scene_name);
        if (design_mode())
            register_value_selecter(path, "object_type", ObjectTypePropertyValueSelecter::instance());
        const std::string type = object_type(holder, layer);
        int depth = 0;
        layer.get_int_param("deep_level", depth);

        Made made = make_object(type, folder, name, depth, holder, layer, grouping, out);
        if (made.object) {
            // Pieces are placed like other objects, but folder, visibility, alpha and draw_mode
            // are skipped for them.
            made.object->set_position(layer_position(layer));
            if (!made.piece) {
                made.object->set_objects_folder(folder);
                // Applied only when the record has the key; otherwise the object keeps the
                // visibility it was built with.
                if (bool visible = true; layer.get_bool_param("visible", visible)) made.object->set_visible(visible);
                made.object->set_alpha(layer_alpha(layer));
                read_with_layer_default(holder, layer, "draw_mode");
            }
        }
        read_shadow_offset(holder, layer);
        if (made.object && !made.piece) {
            out.push_back(made.object);
            if (design_mode()) register_object_properties(path, *made.object, scene_name);
        }
    }
}

namespace {

// The phantoms "<owner>_phantom_1" to "_<count>", each made in the owner's
// folder as its own level settings say and showing the owner's picture, go to
// out before it.
Made make_phantom_owner(const std::string& folder, const std::string& name, int depth, Holder& holder, Grouping& g,
                        SceneObjectList& out) {
    auto owner = boost::make_shared<PhantomOwnerSceneObject>(name, depth);
    int count = holder.int_property("phantoms_count", 0);
    // Too large a count is logged and cut. Zero or a negative count makes no phantoms, since the
    // loop below starts at 0 and tests i < count.
    if (count > max_phantoms_count) {
        ORVEX_LOG(creation_channel()) << "scene object " << name << ": phantoms_count " << count << " taken as "
                                      << max_phantoms_count << std::endl;
        count = max_phantoms_count;
    }
    // The index starts at 0 but the names at 1: an owner "lamp" with a count of 2 asks for
    // "lamp_phantom_1" and "lamp_phantom_2", each joined to the owner's folder.
    std::vector<std::string> phantom_names;
    for (int i = 0; i < count; ++i)
        phantom_names.push_back(object_resource_id(folder, PhantomOwnerSceneObject::phantom_name(name, std::size_t(i))));
    // A list of its own shows exactly which objects the nested call made; writing straight to out
    // would mix them with earlier ones. A phantom whose type is "dynamic" or "cat_stage" goes to
    // its group instead and is not attached to this owner.
    SceneObjectList phantoms;
    create_scene_object(phantom_names, g.scene, g.multi_pieces, g.dynamic_pieces, g.cat_stages, phantoms);
    for (const auto& made : phantoms) {
        auto phantom = boost::dynamic_pointer_cast<RenderableSceneObject>(made);
        if (!phantom) continue;
        phantom->set_image_id(name);
        owner->add_phantom(phantom);
        out.push_back(phantom);
    }
    return {owner};
}

// What a type's entry makes of one name of the folder.
using Maker = Made (*)(const std::string& folder, const std::string& name, int depth, Holder& holder, Grouping& g,
                       SceneObjectList& out);

// Ignores folder, holder and groups, so that classes needing just a name and a depth fit the
// table's signature.
template <class T>
Made make_plain(const std::string&, const std::string& name, int depth, Holder&, Grouping&, SceneObjectList&) {
    return plain<T>(name, depth);
}

// The item is filed in its multi group and still returned as an ordinary object, so it is listed
// and gets the folder settings. The group shares the same pointer, so the folder that
// create_scene_object sets afterwards can be read through it.
Made make_item_by_name(const std::string&, const std::string& name, int depth, Holder& holder, Grouping& g,
                       SceneObjectList&) {
    auto item = boost::make_shared<ItemByNameSceneObject>(name, depth);
    if (const std::string multi = holder.property("multi_object_name", ""); !multi.empty())
        g.multi_pieces[multi].push_back(item);
    return {item};
}

// Filed with its stage under dynamic_object_name and returned as a piece, so the
// DynamicSceneObject built later stands for it in the list. Pieces that give no name share one
// group, and a missing stage counts as 0.
Made make_dynamic_piece(const std::string&, const std::string& name, int depth, Holder& holder, Grouping& g,
                        SceneObjectList&) {
    auto piece = boost::make_shared<MaterialSceneObject>(name, depth);
    const int stage = holder.int_property("stage", 0);
    g.dynamic_pieces[holder.property("dynamic_object_name", "")].push_back({piece, stage});
    return {piece, true};
}

// There is no name to group by: the cat stages of a whole pass end in one list, from which a
// single cat is built.
Made make_cat_stage(const std::string&, const std::string& name, int depth, Holder& holder, Grouping& g,
                    SceneObjectList&) {
    auto piece = boost::make_shared<MaterialSceneObject>(name, depth);
    g.cat_stages.push_back({piece, holder.int_property("cat_stage", 0)});
    return {piece, true};
}

// One row of the type table. The same rows drive both creation and scene_object_type_names, so a
// type added there appears in both.
struct ObjectKind {
    const char* type;
    Maker make;
};

// The type table, compared exactly in this order; any other type makes
// nothing.
const ObjectKind object_kinds[] = {
    {"image", make_plain<RenderableSceneObject>},
    {"material", make_plain<MaterialSceneObject>},
    {"text", make_plain<TextSceneObject>},
    {"circles", make_plain<CirclesSceneObject>},
    {"object_in_hand", make_plain<ObjectInHandSceneObject>},
    {"button", make_plain<ButtonSceneObject>},
    {"container", make_plain<ContainerSceneObject>},
    {"item_by_name", make_item_by_name},
    {"find_differencies", make_plain<FindDifferenciesSceneObject>},
    {"item_by_type", make_plain<ItemByTypeSceneObject>},
    {"item_by_contour", make_plain<ItemByContourSceneObject>},
    {"phantom_owner", make_phantom_owner},
    {"ultra_violet", make_plain<UltraVioletSceneObject>},
    {"darkness", make_plain<DarknessSceneObject>},
    {"grasscutter", make_plain<GrassCutterSceneObject>},
    {"inventory_item", make_plain<InventoryItemSceneObject>},
    {"dynamic", make_dynamic_piece},
    {"cat_stage", make_cat_stage},
    {"global_inventory_item", make_plain<GlobalInventoryItemSceneObject>},
    {"print_password_holder", make_plain<NotePadPrintPasswordHolderSceneObject>},
    {"camera", make_plain<CameraSceneObject>},
};

// The layer defaults read for the other types are none.
Made make_object(const std::string& type, const std::string& folder, const std::string& name, int depth,
                 Holder& holder, const NamedProperties& layer, Grouping& g, SceneObjectList& out) {
    for (const ObjectKind& kind : object_kinds)
        if (type == kind.type) {
            read_type_layer_defaults(type, holder, layer);
            return kind.make(folder, name, depth, holder, g, out);
        }
    return {};
}

} // namespace

// Built from the type table at the first call and kept until the program ends, so the returned
// reference stays valid. The order is the table's.
const std::vector<std::string>& scene_object_type_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const ObjectKind& kind : object_kinds) out.emplace_back(kind.type);
        return out;
    }();
    return names;
}

// Works in two passes: first the named objects, then the owners of dynamic groups, multi-piece
// items and the cat, which need their pieces complete. What out held before is dropped even when
// resources lists nothing, as happens before its loader is prepared.
void create_scene_objects(const std::string& scene_name, SceneResourcesObject& resources, SceneObjectList& out) {
    out.clear();
    popcap_game::ResourceInfoList list;
    resources.list_resources(list);
    std::vector<std::string> names;
    for (const popcap_game::ResourceInfo& info : list) {
        std::string rest;
        split_objects_folder_path(info.name, &rest);
        // Keeps only names lying directly in an objects folder: a rest of "lamp" passes, while
        // "parts/lamp" lies deeper and is skipped.
        if (rest.find('/') == std::string::npos) names.push_back(info.name);
    }
    MultiPieceMap multi_pieces;
    DynamicPieceMap dynamic_pieces;
    CatStageList cat_stages;
    create_scene_object(names, scene_name, multi_pieces, dynamic_pieces, cat_stages, out);

    // std::list::sort is stable, so pieces of equal stage keep the order of their names: stages 2,
    // 0, 1, 0 become 0, 0, 1, 2 with the two zeros not swapped.
    const auto by_stage = [](std::list<StagedPiece>& pieces) {
        pieces.sort([](const StagedPiece& a, const StagedPiece& b) { return a.stage < b.stage; });
    };
    for (auto& [name, pieces] : dynamic_pieces) {
        auto owner = boost::make_shared<DynamicSceneObject>();
        by_stage(pieces);
        // Only the order reaches the owner, not the numbers: pieces with stages 5 and 9 are simply
        // added first and second.
        for (const StagedPiece& piece : pieces) owner->add_stage(piece.object);
        out.push_back(owner);
    }
    for (auto& [name, pieces] : multi_pieces) {
        // A single piece needs no owner, as it already stands in out as a normal item. Groups come
        // into being only through push_back, so there is at least one piece and front() below is
        // valid.
        if (pieces.size() > 1) {
            auto owner = boost::make_shared<MultiItemByNameSceneObject>(name);
            for (const auto& piece : pieces) {
                if (design_mode()) {
                    Holder h(scene_object_path(scene_name, piece->objects_folder(), piece->name()), scene_name);
                    set_text(h, "group", "never_enabled");
                }
                owner->add_piece(piece);
            }
            out.push_back(owner);
        } else if (design_mode()) {
            const auto& piece = pieces.front();
            Holder h(scene_object_path(scene_name, piece->objects_folder(), piece->name()), scene_name);
            set_text(h, "multi_object_name", "");
        }
    }
    if (!cat_stages.empty()) {
        auto cat = boost::make_shared<CatSceneObject>();
        by_stage(cat_stages);
        for (const StagedPiece& piece : cat_stages) cat->add_stage(piece.object);
        out.push_back(cat);
    }
    // Has to come last: read_object_names recognises pieces through the multi-piece owners, which
    // must already be in out.
    if (design_mode()) read_object_names(scene_name, out);
}

// Brings the scene's entries in the current language's file into line with its items, and the
// skin's texts with them. Suppose a folder has the items "key" and "ring", "ring" being a piece,
// and its node holds "ring" and "coin": "key" is added with its own name as text, and "ring" and
// "coin" are removed. Nothing happens if the file does not load.
void read_object_names(const std::string& scene_name, const SceneObjectList& objects) {
    const std::string& code = popcap::language_code();
    const std::string path = "xml_" + code + "/" + code + ".xml";
    popcap::xml::Document document;
    if (!document.load(path)) return;

    // Pieces of multi-piece items are not listed on their own.
    std::set<const ItemByNameSceneObject*> pieces;
    // The owner's piece references must be locked first, and expired ones are skipped. The set has
    // to be complete before the next loop tests against it, hence two walks over the objects.
    for (const auto& object : objects)
        if (const auto* multi = dynamic_cast<const MultiItemByNameSceneObject*>(object.get()))
            for (const auto& piece : multi->pieces())
                if (const auto held = piece.lock()) pieces.insert(held.get());
    // Every folder holding an item is visited, also one of pieces only.
    std::map<std::string, std::set<std::string>> names_by_folder;
    for (const auto& object : objects)
        if (const auto* item = dynamic_cast<const ItemByNameSceneObject*>(object.get())) {
            // The lookup creates the folder's entry even for a piece, so a folder of pieces only
            // ends with an empty set and loses its stored names below. A folder without items gets
            // no entry and its node stays as it is.
            std::set<std::string>& names = names_by_folder[item->objects_folder()];
            if (!pieces.count(item)) names.insert(item->name());
        }

    popcap::Skin* texts = popcap::skin();
    bool changed = false;
    for (const auto& [folder, names] : names_by_folder) {
        const std::string node_path = "root/object_names/" + scene_name + (folder.empty() ? "" : "/" + folder);
        popcap::xml::NodePtr node = document.find_node(node_path);
        if (!node) node = document.add_node(node_path);
        if (!node) continue;
        for (const std::string& name : names) {
            // A name already present keeps its text, which may differ from the name by now.
            if (node->attribute(name)) continue;
            if (texts) texts->set_text(object_name_key(scene_name, folder, name), popcap::xml::to_wide(name.c_str()));
            popcap::xml::set_node_attribute(node, name, name);
            changed = true;
        }
        // erase returns the next position, so ++it runs only for kept names. The skin's text is
        // removed first because it->name is gone after the erase.
        for (auto it = node->attributes.begin(); it != node->attributes.end();) {
            if (names.count(it->name)) {
                ++it;
                continue;
            }
            if (texts) texts->remove_text(object_name_key(scene_name, folder, it->name));
            it = node->attributes.erase(it);
            changed = true;
        }
    }
    // An unchanged document is not written. A failed save is logged, and the changes made to the
    // skin's texts remain.
    if (changed && !document.save(path))
        ORVEX_LOG(creation_channel()) << path << ": the scene's object names could not be saved" << std::endl;
}

} // namespace orvex::brisvale
