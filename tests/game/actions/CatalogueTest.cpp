// The action types the reader knows: a bare node of every type read from a
// level file gives exactly its keys with their defaults, in their text forms.
#include "ActionsTestSupport.h"

#include <sstream>

using namespace actions_test;

namespace {

// type: key=stored default, ... (in the reader's order of types).
const char* const expected_catalogue = R"(set_mark: name=
reset_mark: name=
set_global_mark: name=
reset_global_mark: name=
lua_function: name=
show_object: name=, show_time=0.00
hide_object: name=, hide_time=0.00, remove_on_hide=false
remove_object: name=
set_animation_time: name=, time=0.00
pause_animation: name=, pause=true
set_hint: name=root/hints/@default_hint, other_dialog_policy=skip_current
random_hint: text_key_base=root/hints/random_hint
set_game_info: text_key=root/game_info/@default_info
set_takeable: name=
reset_takeable: name=
remove_from_inventory: name=
take_from_inventory: name=
add_global_inventory_item: name=
zoom_object: object=
show_dialog: name=, common=false
show_inventory_item_dialog: inventory_item=, common=true
show_game_info_dialog: text_key=root/game_info/@default_info
add_diary_record: name=
current_dialog_next_page:
take_object: name=, instantly=false
hint_object: name=, infinite=false
charge_hint: percent=1.00
items_by_type_task: name=
task_list_size: size=4
push_item_in_task: name=
inventory_item_task: item_names=, view_type=name
inventory_item_takeable: name=, takeable=false
inventory_item_set_state: name=, state=
show_interface: instantly=true
hide_interface: instantly=true
set_permanent_cursor: cursor_name=
show_hint_button: show=true
add_particles: obj_name=, particles_name=, image_id=, psi=, offset=0; 0
remove_particles: obj_name=, particles_name=
hide_all_zoomed:
fast_remove_hints:
ultra_violet_on:
ultra_violet_off:
clear_task_list:
enable_blink: object_name=, enable=true
enter_skipable_block: name=, time=120.00
leave_skipable_block: name=
close_skipable_block: name=
skip_block: name=
enable_group: name=
item_by_name_change_group: items=, group_name=new_group
enable_items_by_contour: group=
show_inventory: time=3.00
enable_container: name=, enable=true
open_container: name=
close_container: name=
enable_input: enable=true
execute: name=
start_script: name=, param_1=, param_2=, param_3=
stop_script: name=, remove=false
attach_script: name=
start_trigger: name=
stop_trigger: name=
do_trigger: name=
set_object_state: object_name=, state_name=
enable_circles: name=, enable=true
open_circles: name=
close_circles: name=
play_sound: name=
enable_sound_group: name=, enable=true
set_objects_min_deep_level: deep_level=0
reset_objects_min_deep_level:
enter_music_mode: mode=
set_sound_group_volume: name=, volume=1.00, time=0.00
start_mini_game: type=, name=
drop_object: name=, position=512; 384, click_enabled=false, time=1.00, x_ra=0.00, x_rb=0.00, y_ra=0.00, y_rb=0.00
break_drop: name=
rotate_object: name=, angle=0.00, time=1.00, relative=true, rotation_center=0; 0
set_object_cursor: name=, cursor=normal
show_sub_scene: name=
change_scene: name=, effect=default, start_new=false
reset_item_in_hand: need_fly_back=true
remove_from_visited: name=, next_time_auto_load=true
scenario_complete:
survey:
switch_interface_mode: mode=
set_task_context: name=
activate_task: name=
set_task_complete: name=
)";

// Numbers 11, 12, 13, 17, 19, 22, 24, 41, 69 to 74, 81 and 83 of the table.
const std::set<std::string> hint_false_types = {
    "set_hint", "random_hint", "set_game_info", "take_from_inventory", "zoom_object", "show_game_info_dialog",
    "current_dialog_next_page", "fast_remove_hints", "play_sound", "enable_sound_group",
    "set_objects_min_deep_level", "reset_objects_min_deep_level", "enter_music_mode", "set_sound_group_volume",
    "change_scene", "remove_from_visited"};

// One table row: an action type and its keys with their default texts. The keys sit in a map, so
// their order within a row does not count, while the order of the rows does: it gives each node
// its number and is compared with the reader's own list at the end.
struct TypeRow {
    std::string type;
    Params keys;
};

// Turns the table into rows, one per text line. The literal ends with a line break, after which
// getline reads nothing more, so no empty row follows the last type.
std::vector<TypeRow> parse_catalogue() {
    std::vector<TypeRow> rows;
    std::istringstream lines(expected_catalogue);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(':');
        TypeRow row{line.substr(0, colon), {}};
        // Keys are separated by ", " (values hold "; " only).
        const std::string rest = line.substr(colon + 1);
        // A row with keys has a space after the colon, so reading starts at 1. A type without
        // keys, such as "survey:", leaves an empty rest and skips the loop with an empty map.
        std::size_t at = rest.empty() ? std::string::npos : 1;
        while (at != std::string::npos && at < rest.size()) {
            const std::size_t next = rest.find(", ", at);
            const std::string item = rest.substr(at, next == std::string::npos ? std::string::npos : next - at);
            const std::size_t eq = item.find('=');
            // An empty default works too: in "name=" the text after the sign starts right at the
            // end of the item, and substr gives "" there.
            row.keys[item.substr(0, eq)] = item.substr(eq + 1);
            // The end marker is kept as it is: npos + 2 would wrap round to 1 and read the row
            // from its start for ever.
            at = next == std::string::npos ? next : next + 2;
        }
        rows.push_back(row);
    }
    return rows;
}

class Catalogue : public GameFixture {};

TEST_F(Catalogue, EveryTypeWithItsKeysAndDefaults) {
    const std::vector<TypeRow> rows = parse_catalogue();
    // Stops here when a row is lost or added, since the loops below compare the reader only with
    // the rows that were parsed.
    ASSERT_EQ(rows.size(), 89u);
    std::string nodes, list;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Numbered from 1, so the first row becomes the node "set_mark_1". The record must still
        // be named "set_mark", which shows that the number is cut off the type.
        const std::string node = rows[i].type + "_" + std::to_string(i + 1);
        nodes += "<" + node + "/>";
        list += (i ? "; " : "") + node;
    }
    register_manager("level", "<list>" + nodes + "</list>");
    const auto records = read_actions(list, "root/list", "level");
    // An assertion and not an expectation, because the loop below indexes the records by row
    // number.
    ASSERT_EQ(records.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TypeRow& row = rows[i];
        const std::string node = "root/list/" + row.type + "_" + std::to_string(i + 1);
        // The row's own keys plus nine common ones (eight for change_scene) must make up the whole
        // record. Since complete maps are compared, a surplus key fails just as a missing one
        // does.
        Params expected = row.keys;
        expected["action_delay"] = "0.00";
        expected["execute_once"] = "false";
        // change_scene is the one type whose record must not hold "scene_name" at all, not even as
        // an empty text.
        if (row.type != "change_scene") expected["scene_name"] = "";
        expected["conditions"] = "";
        // An empty condition list holds and the list "false" fails, so by default the types of the
        // set do not pass their hint conditions, while the others do.
        expected["marked_for_hint_conditions"] = hint_false_types.count(row.type) ? "false" : "";
        expected["conditions_prop_base"] = node + "/conditions";
        // The node is called "marked_for_hint", without the "_conditions" that the key has.
        expected["marked_for_hint_conditions_prop_base"] = node + "/marked_for_hint";
        expected["prop_base"] = node;
        expected["property_manager_id"] = "level";
        EXPECT_EQ(records[i]->name(), row.type);
        EXPECT_EQ(params_of(*records[i]), expected) << row.type;
    }
    // The reader's own list of types matches, in order.
    std::vector<std::string> types;
    for (const TypeRow& row : rows) types.push_back(row.type);
    EXPECT_EQ(bv::catalogue_action_types(), types);
}

TEST_F(Catalogue, KeysTakeTheNodesValuesInTheirForms) {
    // The texts are given in forms the record does not keep: a comma in the position, three
    // decimals, a number with letters after it and a capital in "True".
    register_manager("level", "<list><drop_object name=\"vase\" position=\"10,20\" click_enabled=\"true\" "
                              "time=\"2.456\" x_ra=\"-1\"/><task_list_size size=\"7abc\"/>"
                              "<pause_animation pause=\"True\"/></list>");
    const auto records = read_actions("drop_object; task_list_size; pause_animation", "root/list", "level");
    EXPECT_EQ(param(*records[0], "name"), "vase");
    EXPECT_EQ(param(*records[0], "position"), "10; 20");
    EXPECT_EQ(param(*records[0], "click_enabled"), "true");
    // Floats are stored with two decimals, so "2.456" becomes "2.46" and the "-1" below becomes
    // "-1.00".
    EXPECT_EQ(param(*records[0], "time"), "2.46");
    EXPECT_EQ(param(*records[0], "x_ra"), "-1.00");
    EXPECT_EQ(param(*records[1], "size"), "7");
    // The default of "pause" is true, so "false" can only come from the node: "True" with a
    // capital does not count as true.
    EXPECT_EQ(param(*records[2], "pause"), "false");
}

TEST_F(Catalogue, SkipableBlockTimeComesFromTheCommonNode) {
    register_manager("level", "<list><enter_skipable_block name=\"intro\"/>"
                              "<enter_skipable_block_2 name=\"outro\" time=\"5\"/></list>");
    // Without the common node: 120 (and the node now has that time).
    auto records = read_actions("enter_skipable_block_3", "root/list", "level");
    // Node 3 is not in the file and still gives a record. As reading leaves the time in the node,
    // each later step that expects another time uses a node not read before.
    EXPECT_EQ(param(*records[0], "time"), "120.00");

    register_manager(orvex::popcap::common_property_manager_id,
                     "<common><skipable_block time=\"45.5\"/></common>");
    // The first node has no time of its own and takes 45.5 from the common node; the second keeps
    // its own 5.
    records = read_actions("enter_skipable_block; enter_skipable_block_2", "root/list", "level");
    EXPECT_EQ(param(*records[0], "time"), "45.50");
    EXPECT_EQ(param(*records[1], "time"), "5.00");
    EXPECT_EQ(param(*records[1], "name"), "outro");
    // A common node without "time" gives 120 too.
    register_manager(orvex::popcap::common_property_manager_id, "<common><skipable_block/></common>");
    records = read_actions("enter_skipable_block_4", "root/list", "level");
    // The second registration under the common id replaces the first, or this would be "45.50".
    EXPECT_EQ(param(*records[0], "time"), "120.00");
}

TEST_F(Catalogue, DesignListOfActionNames) {
    const auto& names = bv::design_action_type_names();
    // 91 is the 89 catalogue types plus two lantern switches. With each of them found exactly once
    // below, there is no room for a duplicate or an unknown name.
    ASSERT_EQ(names.size(), 91u);
    // Every catalogue type once, and the two lantern switches.
    std::multiset<std::string> listed(names.begin(), names.end());
    for (const std::string& type : bv::catalogue_action_types()) EXPECT_EQ(listed.count(type), 1u) << type;
    EXPECT_EQ(listed.count("lantern_on"), 1u);
    EXPECT_EQ(listed.count("lantern_off"), 1u);
    EXPECT_EQ(names.front(), "set_mark");
    EXPECT_EQ(names[43], "lantern_on");
    // The order is not that of the catalogue, which ends with "set_task_complete".
    EXPECT_EQ(names.back(), "survey");

    // The lantern switches are read with the common keys only.
    register_manager("level", "<list><lantern_on name=\"x\"/></list>");
    const auto records = read_actions("lantern_on", "root/list", "level");
    EXPECT_EQ(records[0]->name(), "lantern_on");
    // These are the nine common keys. The node's "name" is dropped, because only keys known for a
    // type are read from its node.
    EXPECT_EQ(records[0]->params().size(), 9u);
    EXPECT_FALSE(records[0]->has_param("name"));
}

} // namespace
