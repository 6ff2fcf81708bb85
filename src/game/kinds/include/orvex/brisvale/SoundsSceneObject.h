// The scene's ambient sounds: it owns the scene's ambient manager until the
// game takes it to fade it out when the scene is left.
#pragma once

#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>

#include <map>
#include <string>

namespace orvex::brisvale {

class AmbientSoundsManager;

class SoundsSceneObject : public popcap_game::logic::BaseSceneObject {
public:
    SoundsSceneObject();
    ~SoundsSceneObject() override;

    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    void on_update(float seconds) override;

    const boost::shared_ptr<AmbientSoundsManager>& ambients() const { return ambients_; }
    // Gives the manager up: afterwards this object neither plays nor updates it.
    boost::shared_ptr<AmbientSoundsManager> take_ambients();

    // A group's volume, changed over that time; whether a group plays.
    virtual void set_group_volume(const std::string& group, float volume, float seconds);
    virtual void enable_group(const std::string& group, bool enable);
    struct Group {
        float volume = 1.0f;
        float volume_time = 0.0f;
        bool enabled = true;
    };
    const std::map<std::string, Group>& groups() const { return groups_; }

private:
    boost::shared_ptr<AmbientSoundsManager> ambients_;
    std::map<std::string, Group> groups_;
};

} // namespace orvex::brisvale
