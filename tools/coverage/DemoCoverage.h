// Which of the names the code knows (action types, condition types, object
// types, mini-game types, dialog spot kinds) the demo's data uses, and the
// check that every name is either used or excepted with a reason.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

namespace coverage {

enum class Kind { action, condition, object, mini_game, spot };
inline constexpr Kind all_kinds[] = {Kind::action, Kind::condition, Kind::object, Kind::mini_game, Kind::spot};

// "action", "condition", "object", "mini_game", "spot".
const char* kind_word(Kind kind);
std::optional<Kind> kind_of_word(const std::string& word);

// The names the code knows, per kind, in the code's order.
using Catalogues = std::map<Kind, std::vector<std::string>>;

struct Usage {
    // Per kind, each name used with the first place that uses it.
    std::map<Kind, std::map<std::string, std::string>> used;
    // Names the data gives that the code does not know, with their place.
    std::vector<std::string> unknown;

    void add(Kind kind, const std::string& name, const std::string& place);
};

// The type a node of an action or condition list stands for: its name without
// a trailing number and the "_" before it ("set_hint_2" is a "set_hint").
std::string type_of(const std::string& node_name);

// The action lists ("actions", "click_actions"), condition lists
// ("conditions"), started and attached mini-games and the spots of dialog
// pages ("page_<n>@spots") of one XML document; a spot's own "actions" are
// its fades, not scenario actions. Names outside the catalogues are noted
// as unknown.
void collect_document(const pugi::xml_node& document_element, const std::string& file, const Catalogues& known,
                      Usage& usage);

// One object of a scene's folder: a resource directly in the scene folder
// (empty sub_scene) or directly in a sub-scene's folder, the "object_type"
// of its layer record, if any, and the language folder ("data_de") when only
// a language's twin of the scene folder holds it.
struct FolderObject {
    std::string sub_scene;
    std::string name;
    std::optional<std::string> layer_type;
    std::string origin;
};

// Each object's type as the builder reads it: the level file's
// "object_type", else the layer record's, else "image".
void collect_scene_objects(const std::string& scene, const pugi::xml_node& level_element,
                           const std::vector<FolderObject>& objects, const std::string& file, const Catalogues& known,
                           Usage& usage);

// Lines "<kind> <name>: <reason>"; '#' starts a comment line.
struct Exception {
    Kind kind;
    std::string name;
    std::string reason;
    int line = 0;
};
struct Exceptions {
    std::vector<Exception> entries;
    std::vector<std::string> errors;
};
Exceptions parse_exceptions(const std::string& text);

struct Report {
    // Each a whole sentence; the check passes when there are none.
    std::vector<std::string> failures;
    // Per kind: the used, the excepted.
    std::map<Kind, std::pair<std::size_t, std::size_t>> counts;
};

// A name neither used nor excepted fails, as does an exception for a name the
// code does not know or the data already uses, a second exception of a name,
// and every unknown name of the usage.
Report check(const Catalogues& known, const Usage& usage, const Exceptions& exceptions);

} // namespace coverage
