// The per-scene managers of the find-by-name, collect-by-type and contour
// tasks and of the item-by-name groups.
#pragma once

#include "orvex/brisvale/ItemsByNameGroupManagerSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByContourSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"
#include "orvex/brisvale/TakeableSceneObject.h"

#include <orvex/popcap_game/logic/Objects.h>

#include <boost/weak_ptr.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvex::brisvale {

// The counting record of one kind of a collect-by-type task.
struct ItemsByType {
    std::string type_name;
    int needed = 0;
    int taken = 0;
};

class NecessaryObjectsByTypeSceneObject : public popcap_game::logic::BaseSceneObject {
public:
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // The record of that type; null when absent.
    std::shared_ptr<ItemsByType> find_type(const std::string& type) const;
    void add_type(std::shared_ptr<ItemsByType> record);

private:
    std::map<std::string, std::shared_ptr<ItemsByType>> types_;
};

} // namespace orvex::brisvale
