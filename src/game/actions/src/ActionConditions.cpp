/*
 * Decides whether an action may run by testing the list of condition nodes attached to it.
 * action_active takes the list, its base path and the property manager id from the action;
 * action_active_ splits the list, turns each node name into a type, finds that type's test in one
 * table and runs it with a reader on the node's parameters. The tests compare those parameters
 * with facts asked of the scene through ConditionFacts. Nodes are joined by "and", stopping at the
 * first that fails, while any_action_active joins whole actions by "or". Reading a parameter can
 * create it in the property data, so evaluation is not purely a read.
 */
#include "orvex/brisvale/ActionConditions.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "ConditionFacts.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/KeyHolderSceneObject.h"
#include "orvex/brisvale/ValueSelecters.h"

#include <m/clock.h>
#include <m/log.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap_game/ParamText.h>
#include <orvex/properties/ValueText.h>
#include <win/crt.h>

#include <algorithm>
#include <unordered_map>

namespace orvex::brisvale {

namespace {

LogChannel& condition_warnings() {
    static LogChannel channel("conditions", log_warning);
    return channel;
}

// One condition node's parameters, each read with its default (created when
// missing); without a holder every read gives the default.
class NodeReader {
public:
    // Keeps a plain pointer and owns nothing, so the holder must outlive the reader;
    // action_active_ keeps its shared pointer in the same loop turn for that.
    explicit NodeReader(popcap::PopCapPropertyHolder* holder) : holder_(holder) {}
    std::string text(const char* name, const std::string& fallback = {}) const {
        return holder_ ? holder_->property(name, fallback) : fallback;
    }
    // The fallback is true, so a node that leaves its flag out asks for the positive fact:
    // task_active without "active" holds while the task is active.
    bool flag(const char* name, bool fallback = true) const {
        return holder_ ? holder_->bool_property(name, fallback) : fallback;
    }
    int integer(const char* name, int fallback) const {
        return holder_ ? holder_->int_property(name, fallback) : fallback;
    }
    float real(const char* name, float fallback) const {
        return holder_ ? holder_->float_property(name, fallback) : fallback;
    }
    std::vector<std::string> list(const char* name) const { return properties::split_list(text(name)); }
    // The value when the node has the property; nothing is created.
    bool find(const char* name, std::string& out) const {
        properties::Properties* set = holder_ ? holder_->properties() : nullptr;
        const properties::Property* p = set ? set->property(name) : nullptr;
        if (!p) return false;
        out = p->value();
        return true;
    }

private:
    popcap::PopCapPropertyHolder* holder_;
};

// Bundle handed to a test. It holds references to the caller's locals, so a test must not keep it
// beyond its call.
struct Node {
    const BrisvaleScene& scene;
    const NodeReader& read;
    const std::string& name;
};

using Test = bool (*)(const Node&);

// Serves have_marks and have_not_marks, which are not opposites: with keys a and b and just a set,
// both fail, since each key must match. An empty key list holds as long as the marks object
// exists; once that object is gone, both types fail.
bool marks_test(const Node& node, bool wanted) {
    const auto marks = node.scene.marks_object().lock();
    if (!marks) return false;
    for (const std::string& key : node.read.list("keys"))
        if (marks->has_mark(key) != wanted) return false;
    return true;
}

// Unlike marks_test, a missing game counts as having no marks, so have_not_global_marks still
// holds then, and have_global_marks fails on its first key.
bool global_marks_test(const Node& node, bool wanted) {
    const BrisvaleGame* game = node.scene.brisvale_game();
    for (const std::string& key : node.read.list("keys"))
        if ((game && game->has_global_mark(key)) != wanted) return false;
    return true;
}

// Compares the fact with the wanted flag. An item unknown to the circles counts as not taken, so a
// node with "taked" false holds for it.
bool circle_taked(const Node& node) {
    const std::string name = node.read.text("name");
    const bool taked = node.read.flag("taked");
    return circle_item_taken(node.scene, name) == taked;
}

bool circle_base_taked(const Node& node) {
    const std::string name = node.read.text("name");
    const bool taked = node.read.flag("taked");
    return circles_complete(node.scene, name) == taked;
}

bool item_in_task(const Node& node) { return item_in_task_lists(node.scene, node.read.text("name")); }

// The helper's return value tells whether the fact could be found at all, and the fact comes back
// separately. Without a tasks object the node fails for either value of "active", rather than
// treating the task as inactive. task_complete and group_collected follow the same pattern.
bool task_active(const Node& node) {
    const std::string name = node.read.text("name");
    const bool active = node.read.flag("active");
    bool fact = false;
    return task_is_active(node.scene, name, fact) && fact == active;
}

bool task_complete(const Node& node) {
    const std::string name = node.read.text("name");
    const bool complete = node.read.flag("complete");
    bool fact = false;
    return task_is_complete(node.scene, name, fact) && fact == complete;
}

// With "exist" true every listed item must be there; with false none may be. An empty list holds
// if there is an inventory, and without an inventory the node fails either way.
bool item_in_inventory(const Node& node) {
    const std::vector<std::string> names = node.read.list("name");
    const bool exist = node.read.flag("exist");
    const auto inventory = scene_inventory(node.scene);
    if (!inventory) return false;
    for (const std::string& name : names)
        if (inventory->has_item(name) != exist) return false;
    return true;
}

bool inventory_item_can_take(const Node& node) {
    const std::string name = node.read.text("name");
    const bool can_take = node.read.flag("can_take");
    return inventory_item_takeable(node.scene, name) == can_take;
}

// An empty hand fails even when "name" is empty, because the held name is compared only after the
// helper has filled it.
bool item_in_hand(const Node& node) {
    std::string held;
    return item_name_in_hand(node.scene, held) && held == node.read.text("name");
}

bool group_collected(const Node& node) {
    const std::string name = node.read.text("name");
    const bool collected = node.read.flag("collected");
    bool fact = false;
    return group_is_collected(node.scene, name, fact) && fact == collected;
}

// An empty list fails here, unlike in item_in_inventory. A name that matches no object counts as
// invisible, so "visible" false holds for it.
bool object_visible(const Node& node) {
    const std::vector<std::string> names = node.read.list("name");
    const bool visible = node.read.flag("visible");
    if (names.empty()) return false;
    for (const std::string& name : names)
        if (object_is_visible(node.scene, name) != visible) return false;
    return true;
}

// A missing object is in no state, so "equal_state" false holds for it and true fails.
bool object_state(const Node& node) {
    const std::string object = node.read.text("object_name");
    const std::string state = node.read.text("state_name");
    const bool equal = node.read.flag("equal_state");
    return object_in_state(node.scene, object, state) == equal;
}

bool objects_crossing(const Node& node) {
    const std::string first = node.read.text("object_name_1");
    const std::string second = node.read.text("object_name_2");
    const bool crossing = node.read.flag("crossing");
    return drawn_objects_cross(node.scene, first, second) == crossing;
}

// Has no flag to invert it. With "items_count" left at 0 the whole group has to be complete.
bool items_by_name_collected(const Node& node) {
    const std::string group = node.read.text("group");
    const int count = node.read.integer("items_count", 0);
    return group_items_collected(node.scene, group, count);
}

// A node without a name, or in a scene without blinks, holds whatever "enabled" says, so it does
// not block the action; the task tests fail in the comparable case.
bool blink_enabled(const Node& node) {
    const std::string name = node.read.text("blink_name");
    const bool enabled = node.read.flag("enabled");
    bool fact = false;
    if (name.empty() || !blink_is_set_up(node.scene, name, fact)) return true;
    return fact == enabled;
}

bool skipable_block_entered(const Node& node) {
    const std::string name = node.read.text("block_name");
    const bool entered = node.read.flag("entered");
    if (name.empty()) return true;
    return skipable_block_is_entered(node.scene, name) == entered;
}

bool lua_function(const Node& node) { return call_lua_condition(node.scene, node.read.text("name")); }

// "percent" is a fraction, 0.25 standing for 25 in 100. The draw is made anew on each evaluation,
// so asking twice about the same action can give two answers.
bool random(const Node& node) { return random_condition_holds(node.read.real("percent", 0.25f), win::crt::rand() % 100); }

// Full means a charge of at least 1.0: at 0.99 a node with "full" false holds. Without a hint
// object the node fails for both values.
bool hint_battery_full(const Node& node) {
    const bool full = node.read.flag("full");
    float charge = 0.0f;
    return hint_charge(node.scene, charge) && (charge >= 1.0f) == full;
}

bool current_scene(const Node& node) {
    // Without "name" the node means the scene it is evaluated for; reading
    // it with that default would write the first scene's name into a holder
    // shared by every scene.
    std::string name = node.scene.name();
    // find overwrites the scene's own name just when the node has the property. Without it the
    // names are equal and the result is simply "in_scene".
    node.read.find("name", name);
    const bool in_scene = node.read.flag("in_scene");
    return (node.scene.name() == name) == in_scene;
}

bool survey_mode(const Node&) { return survey_mode_enabled(); }
bool always(const Node&) { return true; }
bool never(const Node&) { return false; }

struct Condition {
    const char* name;
    Test test;
};

// The one list of condition types: find_test and condition_type_names both derive from it, so a
// new row makes a type usable and listed at once. The lambdas capture nothing, which lets them
// convert to the plain function pointer Test.
const Condition conditions_table[] = {
    {"have_marks", [](const Node& n) { return marks_test(n, true); }},
    {"have_not_marks", [](const Node& n) { return marks_test(n, false); }},
    {"have_global_marks", [](const Node& n) { return global_marks_test(n, true); }},
    {"have_not_global_marks", [](const Node& n) { return global_marks_test(n, false); }},
    {"circle_taked", circle_taked},
    {"circle_base_taked", circle_base_taked},
    {"item_in_task", item_in_task},
    {"task_active", task_active},
    {"task_complete", task_complete},
    {"item_in_inventory", item_in_inventory},
    {"inventory_item_can_take", inventory_item_can_take},
    {"item_in_hand", item_in_hand},
    {"group_collected", group_collected},
    {"object_visible", object_visible},
    {"object_state", object_state},
    {"objects_crossing", objects_crossing},
    {"items_by_name_collected", items_by_name_collected},
    {"blink_enabled", blink_enabled},
    {"skipable_block_entered", skipable_block_entered},
    {"lua_function", lua_function},
    {"random", random},
    {"hint_battery_full", hint_battery_full},
    {"current_scene", current_scene},
    {"survey_mode", survey_mode},
    {"true", always},
    {"false", never},
};

Test find_test(const std::string& type) {
    static const std::unordered_map<std::string, Test> tests = [] {
        std::unordered_map<std::string, Test> map;
        for (const Condition& c : conditions_table) map.emplace(c.name, c.test);
        return map;
    }();
    const auto found = tests.find(type);
    return found == tests.end() ? nullptr : found->second;
}

} // namespace

const std::vector<std::string>& condition_type_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Condition& c : conditions_table) out.push_back(c.name);
        return out;
    }();
    return names;
}

// Rounds to whole hundredths and expects a draw from 0 to 99. For 0.25, n is int(25.5) = 25, so
// draws 0 to 24 hold; 0 gives n = 0 and no draw holds, 1 gives n = 100 and each one does. Values
// outside 0 to 1 are clamped first.
bool random_condition_holds(float percent, int draw) {
    percent = std::clamp(percent, 0.0f, 1.0f);
    const int n = static_cast<int>(static_cast<double>(percent) * 100.0 + 0.5);
    return draw < n;
}

bool action_active_(const BrisvaleScene& scene, const std::string& conditions, const std::string& base,
                    const std::string& manager_id) {
    ProfileScope scope("action_active_");
    // Comes before the return for an empty list, so a base without conditions is registered too.
    register_value_selecter(base, "conditions", ConditionsPropertyValueSelecter::instance());
    const std::vector<std::string> nodes = properties::split_list(conditions);
    if (nodes.empty()) return true;
    popcap::PropertyManagerSelecter* selecter = popcap::PropertyManagerSelecter::instance();
    // With a base that begins with "triggers" in design mode, each evaluation makes its own holder
    // instead of asking the selecter for one.
    const bool fresh_holders = base.compare(0, 8, "triggers") == 0 && popcap::debug_design_mode();
    for (const std::string& node_name : nodes) {
        std::string type = node_name;
        // Only the copy loses its number. The path keeps the full node name, so several nodes of
        // one type can stand in a list with separate parameters.
        popcap_game::remove_trailing_number(type);
        const std::string path = base + "/" + node_name;
        popcap::PopCapPropertyHolderPtr holder;
        if (selecter && selecter->find(manager_id)) {
            holder = fresh_holders ? std::make_shared<popcap::PopCapPropertyHolder>(path, manager_id)
                                   : selecter->holder(path, manager_id);
        } else {
            ORVEX_LOG(condition_warnings()) << "no property data \"" << manager_id << "\" for the condition " << path
                                            << "; its parameters take their defaults" << std::endl;
        }
        const Test test = find_test(type);
        // A type without a test is passed over and does not block the action. Its holder has been
        // requested by then, so missing property data is logged for it as well.
        if (!test) continue;
        const NodeReader reader(holder.get());
        // The first failing node ends the loop: later nodes get no holder, create no defaults, and
        // their Lua functions or random draws do not run.
        if (!test(Node{scene, reader, node_name})) return false;
    }
    return true;
}

bool action_active(const ActionPtr& action, const BrisvaleScene& scene) {
    ProfileScope scope("action_active");
    if (!action) return true;
    std::string conditions, base, manager_id;
    // All three parameters are needed to evaluate anything; an action lacking one counts as
    // unconditional.
    if (!action->get_param("conditions", conditions) || !action->get_param("conditions_prop_base", base) ||
        !action->get_param("property_manager_id", manager_id))
        return true;
    return action_active_(scene, conditions, base, manager_id);
}

bool any_action_active(const ActionVector& actions, const BrisvaleScene& scene) {
    for (const ActionPtr& action : actions) {
        // Null actions are skipped here although action_active answers true for null; otherwise an
        // empty slot would make the whole vector count as active. Actions the scene reports as
        // executed once are left out too, so an empty or used-up vector gives false.
        if (!action || scene.was_executed_once(action)) continue;
        if (action_active(action, scene)) return true;
    }
    return false;
}

} // namespace orvex::brisvale
