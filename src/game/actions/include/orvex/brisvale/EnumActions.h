// Reading action lists of the property data into action records: one record
// per node named in the list, with the type's own parameters (the catalogue)
// and the common keys the runner and the conditions need.
#pragma once

#include <orvex/popcap_game/NamedPropertiesStream.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

namespace orvex::popcap {
class PopCapPropertyHolder;
}
namespace orvex::popcap_game::logic {
class BaseScene;
}

namespace orvex::brisvale {

using ActionPtr = popcap_game::NamedPropertiesPtr;
using ActionList = std::list<ActionPtr>;
using ActionVector = std::vector<ActionPtr>;

// Empties out, then appends one record per node of the ';'-separated list,
// in list order. Node N lies at prefix + "/" + N of the manager; its type is
// N without a trailing number (and the "_" before it). Every record gets,
// after the type's parameters: "action_delay", "execute_once", "scene_name"
// (not for "change_scene"), "conditions", "marked_for_hint_conditions",
// "conditions_prop_base", "marked_for_hint_conditions_prop_base",
// "prop_base" and "property_manager_id". An empty text gives no record, a
// blank one a record of empty type.
void enum_actions(const std::string& list, const std::string& prefix, const std::string& manager_id,
                  ActionVector& out);
void enum_actions(const std::string& list, const std::string& prefix, const std::string& manager_id,
                  ActionList& out);

// Readers of action types outside the catalogue, asked in order until one
// answers true: (type, the node's holder, the record being built). Nothing
// of the game registers one.
using CustomActionReader =
    std::function<bool(const std::string& type, popcap::PopCapPropertyHolder& node, popcap_game::NamedProperties& record)>;
std::vector<CustomActionReader>& custom_action_readers();

// Design mode: the "blink_type", "offset" and "area_dim" an older
// "enable_blink" node holds become the defaults of the scene object's
// "/blink" set (values it has stay); nothing without that object.
void move_blink_settings_to_object(popcap::PopCapPropertyHolder& node, const std::string& object_name,
                                   const popcap_game::logic::BaseScene* scene);

// The 89 types the reader knows, in the order it tests them.
const std::vector<std::string>& catalogue_action_types();
bool is_catalogue_action_type(const std::string& type);
// The 91 names the property window offers for an "actions" property: the
// catalogue's types and "lantern_on", "lantern_off", in the editor's order.
const std::vector<std::string>& design_action_type_names();

} // namespace orvex::brisvale
