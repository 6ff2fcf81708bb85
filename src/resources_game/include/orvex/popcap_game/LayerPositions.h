// The picture layers of a scene or mini-game folder ("layer_positions.xml"):
// one parameter set per layer, with shadows merged into their layers.
#pragma once

#include <orvex/popcap_game/NamedProperties.h>

#include <map>
#include <string>

namespace orvex::popcap_game {

const std::string& layer_positions_file();

class LayerPositions {
public:
    using Table = std::map<std::string, NamedProperties>;

    LayerPositions();
    ~LayerPositions();

    // Reads folder/layer_positions.xml; false (and an empty table) when it
    // does not load. With merge_shadows, every "<name>_shadow" entry becomes
    // the point "shadow_offset" of its layer and leaves the table.
    bool load(const std::string& folder, bool merge_shadows);
    // Copies the entry of the name into out; false, out untouched, when absent.
    bool find(const std::string& name, NamedProperties& out) const;
    NamedProperties& operator[](const std::string& name);

    const Table& table() const { return table_; }

private:
    void merge_shadows();

    Table table_;
};

} // namespace orvex::popcap_game
