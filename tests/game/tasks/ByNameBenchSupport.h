// A by-name task scene for benchmarks: its manager and the group manager
// added, the scene in a new game of the session and the "default" group
// enabled.
#pragma once

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/ItemsByNameGroupManagerSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"

#include <orvex/popcap_game/NamedProperties.h>
#include <orvex/popcap_game/logic/Events.h>

namespace by_name_bench {

inline boost::shared_ptr<orvex::brisvale::NecessaryObjectsByNameSceneObject> start_by_name_scene(
    orvex::popcap_game::logic::BaseGameSession& session, const boost::shared_ptr<orvex::brisvale::BrisvaleScene>& scene,
    boost::shared_ptr<orvex::popcap_game::logic::BaseGame>& game) {
    namespace bv = orvex::brisvale;
    namespace logic = orvex::popcap_game::logic;
    auto manager = boost::shared_ptr<bv::NecessaryObjectsByNameSceneObject>(new bv::NecessaryObjectsByNameSceneObject());
    scene->add_object(manager);
    scene->add_object(boost::shared_ptr<bv::ItemsByNameGroupManagerSceneObject>(new bv::ItemsByNameGroupManagerSceneObject()));
    game = boost::shared_ptr<logic::BaseGame>(new logic::BaseGame());
    session.attach_game(game, 0);
    game->add_object(scene);
    orvex::popcap_game::NamedProperties enable("enable_group");
    enable.set_param("name", "default");
    game->action_dispatcher()->dispatch(logic::CustomActionEvent(enable));
    game->update(0.016f);
    return manager;
}

} // namespace by_name_bench
