// The scenes a player has entered, which the guide shows unlocked; saved
// with the player's profile as "guide_unlocked_scenes".
#pragma once

#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Users.h>

#include <boost/shared_ptr.hpp>

#include <set>
#include <string>

namespace orvex::brisvale {

class GuideUnlockedScenesProfileObject : public popcap_game::logic::BaseProfileObject {
public:
    GuideUnlockedScenesProfileObject() : BaseProfileObject("guide_unlocked_scenes") {}
    GuideUnlockedScenesProfileObject(const GuideUnlockedScenesProfileObject& other)
        : BaseProfileObject(other), unlocked_(other.unlocked_) {}
    ~GuideUnlockedScenesProfileObject() override;

    // u32 version 0, then the names (u32 count, each a u32 byte count and
    // its bytes, in ascending order). The version is read unchecked.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // "attach_scene" of the session unlocks the entered scene.
    void on_attached() override;
    void on_detached() override;

    bool is_locked(const std::string& scene) const { return unlocked_.count(scene) == 0; }
    void unlock(const std::string& scene) { unlocked_.insert(scene); }
    const std::set<std::string>& unlocked_scenes() const { return unlocked_; }

private:
    void on_action(const popcap_game::logic::BaseAction& action);

    std::set<std::string> unlocked_;
    boost::shared_ptr<popcap_game::logic::PacketActionRegistrator> registrations_;
};

} // namespace orvex::brisvale
