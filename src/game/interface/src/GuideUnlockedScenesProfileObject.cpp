/*
 * Remembers which scenes the player has reached: each attach_scene action adds the scene's name to
 * a set that is written out with this object, and BVGuideControl asks it which pictures are
 * locked. It records only while registered with a session.
 */
#include "orvex/brisvale/GuideUnlockedScenesProfileObject.h"

#include "orvex/brisvale/BrisvaleGame.h"

#include <orvex/popcap_game/logic/Events.h>
#include <orvex/popcap_game/logic/Objects.h>

#include <boost/make_shared.hpp>

namespace orvex::brisvale {

GuideUnlockedScenesProfileObject::~GuideUnlockedScenesProfileObject() = default;

void GuideUnlockedScenesProfileObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_string_set(os, unlocked_);
}

void GuideUnlockedScenesProfileObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    // Stops at the first name that cannot be read; the count is bounded.
    io::read_string_set(is, unlocked_);
}

// Dropping the old registration first means a second attach cannot leave two, and an attach
// without a session leaves none.
void GuideUnlockedScenesProfileObject::on_attached() {
    registrations_.reset();
    if (!session()) return;
    registrations_ = boost::make_shared<popcap_game::logic::PacketActionRegistrator>(&session()->action_dispatcher());
    registrations_->register_action(popcap_game::logic::events::attach_scene,
                                    [this](const popcap_game::logic::BaseAction& action) { on_action(action); });
}

void GuideUnlockedScenesProfileObject::on_detached() { registrations_.reset(); }

void GuideUnlockedScenesProfileObject::on_action(const popcap_game::logic::BaseAction& action) {
    // "attach_scene" is always dispatched as a SceneAction.
    const auto& attached = static_cast<const SceneAction&>(action);
    // Scenes seen before change nothing, as the set keeps each name once.
    if (attached.scene) unlocked_.insert(attached.scene->name());
}

} // namespace orvex::brisvale
