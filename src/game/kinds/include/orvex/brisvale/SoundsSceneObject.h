// The scene's ambient sounds: named groups of sounds from the level file,
// each sound waiting a random delay, playing, and waiting again (or looping
// without end). It owns the scene's ambient manager until the game takes it
// to fade it out when the scene is left.
#pragma once

#include <orvex/popcap_game/logic/Objects.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class AmbientSoundsManager;

// A wait drawn from (min, max) seconds: min when max <= min, else
// r1 % (max - min) + min - 0.5 + (r2 % 100) / 100 over two draws.
float random_delay(std::pair<std::int32_t, std::int32_t> range);

class SoundsSceneObject : public popcap_game::logic::BaseSceneObject {
public:
    struct SoundGroupElement {
        std::pair<std::int32_t, std::int32_t> start_delay{0, 0};
        std::pair<std::int32_t, std::int32_t> delay{0, 0};
        std::int32_t ambient_id = -1;
        float time_left = 0.0f;
        std::shared_ptr<popcap::PopCapPropertyHolder> holder;
    };
    struct SoundGroup {
        std::map<std::string, std::shared_ptr<SoundGroupElement>> sounds;
        float volume = 1.0f;
        bool enabled = true;
        std::shared_ptr<popcap::PopCapPropertyHolder> holder;
    };
    struct VolumeFade {
        std::int32_t ambient_id = -1;
        float from = 0.0f;
        float to = 0.0f;
        float duration = 0.0f;
        float time_left = 0.0f;
    };

    SoundsSceneObject();
    ~SoundsSceneObject() override;

    // u32 version 0; the groups in name order: name, enabled, volume, and
    // their sounds in name order: name, time left.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    void on_update(float seconds) override;
    // A fresh manager, the fade-in window, the groups of the level file.
    void on_game_attached() override;
    void on_game_detached() override;

    // The level's ';'-separated group names: kept groups keep their volume
    // and switch; every ambient stops.
    void set_groups(const std::string& text);
    void set_group_sounds(const std::string& group, const std::string& text);
    // Nothing for an unknown group or an unchanged value.
    virtual void set_group_volume(const std::string& group, float volume, float seconds);
    virtual void enable_group(const std::string& group, bool enable);

    const boost::shared_ptr<AmbientSoundsManager>& ambients() const { return ambients_; }
    // Gives the manager up: afterwards this object neither plays nor updates it.
    boost::shared_ptr<AmbientSoundsManager> take_ambients();

    const std::map<std::string, std::shared_ptr<SoundGroup>>& groups() const { return groups_; }
    const std::list<VolumeFade>& fades() const { return fades_; }
    float fade_in_time_left() const { return fade_in_left_; }

private:
    std::string sounds_path() const;

    std::list<VolumeFade> fades_;
    std::map<std::string, std::shared_ptr<SoundGroup>> groups_;
    boost::shared_ptr<AmbientSoundsManager> ambients_;
    float fade_in_left_ = 0.0f;
    std::shared_ptr<popcap::PopCapPropertyHolder> holder_;
};

} // namespace orvex::brisvale
