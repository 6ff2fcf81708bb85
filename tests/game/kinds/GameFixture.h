// The kind tests that need the game's own object (difficulty rules) and
// common settings: the scene-kind fixture over a Brisvale game.
#pragma once

#include "KindsTestSupport.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/GameDifficultRules.h"

#include <orvex/popcap/PropertyManagerSelecter.h>

namespace kinds_test {

class GameFixture : public KindsFixture {
protected:
    // "<root><common>" + common + "</common></root>" as the common manager,
    // and a Brisvale game in place of the plain one, at the expert level
    // when asked.
    void start_game(const std::string& common, bool expert) {
        write_file("xml/properties.xml",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><common>" + common + "</common></root>\n");
        orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager(
            orvex::popcap::common_property_manager_id, "xml/properties.xml");
        session_.detach_game();
        auto game = boost::shared_ptr<bv::BrisvaleGame>(new bv::BrisvaleGame());
        if (expert) game->set_difficulty_rules(boost::make_shared<bv::BVGameDifficultRules>(1));
        game_ = game;
        session_.attach_game(game_, 0);
    }
};

} // namespace kinds_test
