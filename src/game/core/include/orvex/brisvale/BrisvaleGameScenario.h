// The ordered list of the game's scenes, read from the scenario file, and
// the builders that fill a new scene by its type.
#pragma once

#include <orvex/popcap/xml/Document.h>
#include <orvex/popcap_game/logic/Objects.h>
#include <orvex/popcap_game/logic/SceneBuilder.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvex::brisvale {

using SceneBuilder = popcap_game::logic::BaseSceneBuilderT<popcap::xml::NodePtr>;
using SceneBuilderPtr = boost::shared_ptr<SceneBuilder>;
using SceneBuilders = std::map<std::string, SceneBuilderPtr>;

class BrisvaleGameScenario {
public:
    static constexpr unsigned npos = 0xFFFFFFFFu;

    BrisvaleGameScenario() = default;
    BrisvaleGameScenario(const BrisvaleGameScenario&) = delete;
    BrisvaleGameScenario& operator=(const BrisvaleGameScenario&) = delete;
    virtual ~BrisvaleGameScenario();

    // A new scene named after the node.
    virtual boost::shared_ptr<popcap_game::logic::BaseScene> new_scene(const popcap::xml::NodePtr& node);
    // "hidden_objects": a HiddenObjectsSceneBuilder.
    virtual void register_scene_builders(SceneBuilders& builders);

    // Fresh builders, then the children of the "scenes" element in order.
    bool load(const popcap::xml::NodePtr& scenes);
    unsigned scene_count() const { return static_cast<unsigned>(scenes_.size()); }
    // std::out_of_range "invalid vector<T> subscript" outside the list.
    const popcap::xml::NodePtr& scene_node(unsigned index) const;
    // The first scene of exactly that name; npos when none.
    unsigned find_scene_index(const std::string& name) const;
    // Empty for an index outside, a node without or with an unknown "type",
    // or a builder that fails. Registers the level file's property manager
    // on first use. Safe from several threads at once.
    boost::shared_ptr<popcap_game::logic::BaseScene> create_scene(unsigned index) const;
    // Design mode: appends the scene to the scenario file and to the list;
    // the new index, or -1 when the file or its scenes element is missing, the
    // file cannot be saved or the name is not one plain file-name component.
    std::int32_t add_scene(const std::string& name);

    const SceneBuilders& builders() const { return builders_; }

private:
    SceneBuilders builders_;
    std::vector<popcap::xml::NodePtr> scenes_;
};

// "xml/levels/" + name + ".xml".
std::string level_file_name(const std::string& scene);
// Registers the scene's level file with the property-manager selecter when
// there is one and it has no manager of that name; failures are logged.
void register_level_property_manager(const std::string& scene);
// Whether a scene name from data can name a file and an XML element: one
// plain non-empty component without '/', '\' or "..".
bool is_plain_scene_name(const std::string& name);

} // namespace orvex::brisvale
