/*
 * Keeps settings that an object's class does not use out of the scene's level file, and offers two
 * helpers for lists of mask points. A table pairs groups of classes with the keys and sub-nodes
 * they understand; register_object_properties walks it for one object and marks as unsaved what
 * belongs to the groups the object is not in. The point helpers are independent of this, but fit
 * together: the minimum found by one can be the shift for the other.
 */
#include "orvex/brisvale/ObjectRegistrations.h"

#include "orvex/brisvale/CirclesSceneObject.h"
#include "orvex/brisvale/ButtonSceneObject.h"
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/InventoryItemSceneObject.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/properties/Properties.h>

#include <functional>
#include <limits>

namespace orvex::brisvale {

namespace {

// Derived classes match too, so one object can belong to several families.
template <class... Kinds>
bool is_any_of(const RenderableSceneObject& object) {
    return (... || (dynamic_cast<const Kinds*>(&object) != nullptr));
}

// Keys and sub-nodes that only some object kinds understand.
struct KeyFamily {
    std::function<bool(const RenderableSceneObject&)> keeps;
    std::vector<const char*> keys;
    std::vector<const char*> sub_nodes;
};

// A family that does not keep the object excludes its keys even if another family lists the same
// key and would keep it. "/can_take" stands in two families, which works because both name the
// same two classes; keep such pairs in step.
const std::vector<KeyFamily>& key_families() {
    static const std::vector<KeyFamily> families = {
        {is_any_of<ItemByNameSceneObject>, {"group", "multi_object_name"}, {"/task"}},
        {is_any_of<ItemByTypeSceneObject>, {"type_name"}, {}},
        {is_any_of<ItemByContourSceneObject>, {"contour_group", "contour_image_id"}, {}},
        {is_any_of<TakeableSceneObject>, {"takeable", "task_context"}, {"/on_take_actions"}},
        {is_any_of<InventoryItemSceneObject, ObjectInHandSceneObject>, {"slot_name"}, {"/can_take", "/cant_take_actions"}},
        {is_any_of<MaterialSceneObject>,
         {"cursor", "contour", "input_offset"},
         {"/actions", "/on_over_actions", "/on_leave_actions"}},
        {is_any_of<CirclesSceneObject>, {}, {"/circles"}},
        {is_any_of<ContainerSceneObject>, {}, {"/container"}},
        {is_any_of<ButtonSceneObject>, {}, {"/button"}},
        {is_any_of<ObjectInHandSceneObject, InventoryItemSceneObject>,
         {"place_back"},
         {"/can_take", "/cant_take_actions", "/use_on_objects"}},
    };
    return families;
}

} // namespace

void exclude_from_level_file(properties::Property& property) {
    // Adds one bit and leaves the other flags as they are.
    property.set_flags(property.flags() | 1);
    property.set_unsaved(true);
}

void register_object_properties(const std::string& holder_path, RenderableSceneObject& object,
                                const std::string& scene_name) {
    const popcap::PopCapPropertyHolder holder(holder_path, scene_name);
    properties::PropertyManager* manager = popcap::PropertyManagerSelecter::instance()
                                               ? popcap::PropertyManagerSelecter::instance()->find(scene_name)
                                               : nullptr;
    // Without a manager the list is empty, and only the object's own keys are handled.
    const std::vector<properties::PropertiesPtr> sets = manager ? manager->sets() : std::vector<properties::PropertiesPtr>{};
    for (const KeyFamily& family : key_families()) {
        if (family.keeps(object)) continue;
        if (properties::Properties* own = holder.properties())
            for (const char* key : family.keys)
                if (properties::Property* property = own->own_property(key)) exclude_from_level_file(*property);
        for (const char* sub_node : family.sub_nodes) {
            // Compared as a plain text prefix, so the sub-node and everything below it match:
            // "root/a/task" also covers "root/a/task/x".
            const std::string prefix = holder_path + sub_node;
            for (const properties::PropertiesPtr& set : sets)
                if (set->name().compare(0, prefix.size(), prefix) == 0) set->set_unsaved();
        }
    }
}

bool points_bounding_box(const MaskPoints& points, MaskPoint& min, MaskPoint& max) {
    if (points.empty()) return false;
    // Starting from reversed extremes lets the first point set both corners. Points (3, 8) and (5,
    // 2) give min (3, 2) and max (5, 8). With no points at all, min and max are left untouched.
    min = {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()};
    max = {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()};
    for (const MaskPoint& p : points) {
        min = {std::min(min.first, p.first), std::min(min.second, p.second)};
        max = {std::max(max.first, p.first), std::max(max.second, p.second)};
    }
    return true;
}

std::size_t translate_points(MaskPoints& points, MaskPoint by) {
    // The shift is subtracted: (5, 8) shifted by (3, 2) becomes (2, 6).
    for (MaskPoint& p : points) p = {p.first - by.first, p.second - by.second};
    return points.size();
}

} // namespace orvex::brisvale
