// Builders that fill a new scene from its description (a level node).
#pragma once

#include "orvex/popcap_game/logic/Objects.h"

#include <boost/shared_ptr.hpp>

namespace orvex::popcap_game::logic {

template <class Node>
class BaseSceneBuilderT {
public:
    virtual ~BaseSceneBuilderT() = default;
    // Adds the scene's objects; false when the scene cannot be built.
    virtual bool build(const Node& node, const boost::shared_ptr<BaseScene>& scene) = 0;
};

} // namespace orvex::popcap_game::logic
