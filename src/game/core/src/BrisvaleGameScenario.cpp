/*
 * Turns the scene nodes of the scenario into scene objects and can append a new scene to the
 * scenario file. load fills the builder table and scenes_ and has to come first; create_scene then
 * takes a node by index, checks its name, registers its level file under that name and hands a
 * fresh scene to the builder chosen by the node's type attribute. Callers refer to scenes by their
 * index in scenes_, so add_scene appends and leaves the earlier indices as they were.
 */
#include "orvex/brisvale/BrisvaleGameScenario.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/HiddenObjectsSceneBuilder.h"

#include <m/clock.h>
#include <m/log.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap_game/GameFolders.h>
#include <win/crt.h>

#include <exception>

namespace orvex::brisvale {

namespace {

LogChannel& scenario_channel() {
    // Built on first use, so logging does not depend on the order in which statics of different
    // files are initialised.
    static LogChannel channel("scenario", log_warning);
    return channel;
}

} // namespace

// The name goes into the path as it is, so "garden" gives "xml/levels/garden.xml"; create_scene
// runs is_plain_scene_name before the name gets here.
std::string level_file_name(const std::string& scene) { return "xml/levels/" + scene + ".xml"; }

// Accepts a name only if it can stand as a single file name in the level folder. "attic_2" passes,
// "a/b" fails on the slash, "c:attic" on the colon and "a..b" on the search at the end.
bool is_plain_scene_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The cast below matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
    // there, count as less than 32 and be refused as a control character.
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32) return false;
    return name.find("..") == std::string::npos;
}

// Can be called for every creation of a scene, since a name the selecter already knows is skipped.
// With no selecter nothing happens, and a std::exception from the registration is logged and goes
// no further, so create_scene carries on to the builder in both cases.
void register_level_property_manager(const std::string& scene) {
    popcap::PropertyManagerSelecter* selecter = popcap::PropertyManagerSelecter::instance();
    if (!selecter || selecter->find(scene)) return;
    try {
        selecter->register_property_manager(scene, level_file_name(scene));
    } catch (const std::exception& e) {
        ORVEX_LOG(scenario_channel(), log_error)
            << "level file of scene \"" << scene << "\" not registered: " << e.what() << std::endl;
    }
}

BrisvaleGameScenario::~BrisvaleGameScenario() = default;

// A null node gives a scene constructed with an empty string. create_scene does not pass one, as
// load drops null children and add_scene stores a node it has just made.
boost::shared_ptr<popcap_game::logic::BaseScene> BrisvaleGameScenario::new_scene(const popcap::xml::NodePtr& node) {
    return boost::shared_ptr<popcap_game::logic::BaseScene>(new BrisvaleScene(node ? node->name : std::string()));
}

void BrisvaleGameScenario::register_scene_builders(SceneBuilders& builders) {
    // The key is compared with the type attribute of a scene node. add_scene writes the same text
    // into new nodes, so the two have to change together.
    builders["hidden_objects"] = SceneBuilderPtr(new HiddenObjectsSceneBuilder());
}

// Starts from nothing each time, so a second load replaces the builders and scenes of the first.
// Null scenes give an empty list and still return true. Null children are left out, which lets the
// other methods dereference the entries unchecked; an index therefore counts the non-null children
// only.
bool BrisvaleGameScenario::load(const popcap::xml::NodePtr& scenes) {
    builders_.clear();
    register_scene_builders(builders_);
    scenes_.clear();
    if (scenes)
        for (const auto& child : scenes->children)
            if (child) scenes_.push_back(child);
    return true;
}

// The reference points into scenes_, which load clears and add_scene may grow, so it should not be
// held across either call.
const popcap::xml::NodePtr& BrisvaleGameScenario::scene_node(unsigned index) const {
    return win::crt::checked_at(scenes_, index);
}

// The first match wins when two scenes share a name; npos means there is none.
unsigned BrisvaleGameScenario::find_scene_index(const std::string& name) const {
    for (std::size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i]->name == name) return static_cast<unsigned>(i);
    return npos;
}

// Returns an empty pointer for an index past the end, a node without a type, a refused name, a
// type with no builder or a failed build. Only the refused name is logged here.
boost::shared_ptr<popcap_game::logic::BaseScene> BrisvaleGameScenario::create_scene(unsigned index) const {
    ProfileScope scope("BrisvaleGameScenario::create_scene(UInt index)");
    if (index >= scene_count()) return {};
    const popcap::xml::NodePtr& node = scenes_[index];
    std::string type;
    if (!popcap::xml::get_attribute(node, "type", type)) return {};
    // A name that cannot be a file name never names a level file.
    if (!is_plain_scene_name(node->name)) {
        ORVEX_LOG(scenario_channel(), log_error) << "scene name \"" << node->name << "\" refused" << std::endl;
        return {};
    }
    // This comes before the builder is looked up and run, and nothing below takes the registration
    // back when either step fails.
    register_level_property_manager(node->name);
    // new_scene is not const while this method is, hence the cast.
    auto scene = const_cast<BrisvaleGameScenario*>(this)->new_scene(node);
    // find leaves the table alone for an unknown type; operator[] would add an empty entry and
    // cannot be used in a const method.
    const auto builder = builders_.find(type);
    if (builder == builders_.end() || !builder->second) return {};
    if (!builder->second->build(node, scene)) return {};
    return scene;
}

// Returns the index of the new scene, or -1 when the name is refused or the scenario file cannot
// be loaded, lacks the scenes node or cannot be saved. With five scenes in scenes_ the new one
// gets index 5.
std::int32_t BrisvaleGameScenario::add_scene(const std::string& name) {
    if (!is_plain_scene_name(name)) return -1;
    // The file is read afresh for the edit, so what is saved is the content on disk plus the new
    // node, not the list in scenes_.
    popcap::xml::Document document;
    const std::string file = popcap_game::scenario_file();
    if (!document.load(file)) return -1;
    const popcap::xml::NodePtr scenes = document.find_node("root/brisvale/scenario/scenes");
    if (!scenes) return -1;
    auto node = std::make_shared<popcap::xml::Node>();
    node->name = name;
    popcap::xml::set_node_attribute(node, "type", "hidden_objects");
    popcap::xml::set_node_attribute(node, "objects_folder", name);
    scenes->children.push_back(node);
    // The file is saved before scenes_ is touched, so a failed save leaves the list in memory and
    // its indices unchanged.
    if (!document.save(file)) return -1;
    // The list gets its own copy of the node, so later changes to it do not reach the node in the
    // local document.
    scenes_.push_back(std::make_shared<popcap::xml::Node>(*node));
    return static_cast<std::int32_t>(scenes_.size() - 1);
}

} // namespace orvex::brisvale
