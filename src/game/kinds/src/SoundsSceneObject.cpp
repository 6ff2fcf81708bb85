/*
 * Plays a scene's ambient sounds in named groups, each sound starting after a delay drawn from its
 * range and then looping or repeating. Attaching creates the sound manager and reads the group
 * list from properties; set_groups() and set_group_sounds() build the tree of groups and sounds,
 * and run again when the lists are edited. on_update() counts down silent sounds, starts them,
 * notices those that ended and moves the volume fades on. An ambient_id of -1 marks a silent
 * sound; other ids mean something to the current manager only. Enabled flags, volumes and
 * countdowns outlive a detach and a save, playing ids do not.
 */
#include "orvex/brisvale/SoundsSceneObject.h"

#include "orvex/brisvale/AmbientSoundsManager.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <m/stream.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/resources/Sounds.h>
#include <orvex/popcap/utils.h>
#include <orvex/properties/ValueText.h>
#include <orvex/properties/ValueUpdater.h>
#include <win/crt.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>

namespace orvex::brisvale {

namespace props = properties;

// Adds a whole number from low to high - 1, a shift of -0.5 and 0 to 0.99 in hundredths. For {2,
// 5} the whole part is 2, 3 or 4, so the result lies between 1.5 and 4.49. For {0, 1} it can be
// negative, which on_update() treats as due at once. An empty or reversed range gives low itself.
// The 64-bit difference keeps extreme bounds from overflowing.
float random_delay(std::pair<std::int32_t, std::int32_t> range) {
    const auto [low, high] = range;
    if (high <= low) return float(low);
    const int r1 = win::crt::rand();
    const int r2 = win::crt::rand();
    return float(double(r1 % (std::int64_t(high) - low)) + low - 0.5 + double(r2 % 100) / 100.0);
}

SoundsSceneObject::SoundsSceneObject() = default;

SoundsSceneObject::~SoundsSceneObject() = default;

void SoundsSceneObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_sequence(os, groups_, [](io::OStream& o, const auto& group) {
        o.write_string(group.first);
        io::write_bool(o, group.second->enabled);
        io::write_value(o, group.second->volume);
        io::write_sequence(o, group.second->sounds, [](io::OStream& s, const auto& sound) {
            s.write_string(sound.first);
            // Only the countdown is kept. A sound that is playing is saved with the delay drawn
            // when it started, so after loading it is silent for that long first.
            io::write_value(s, sound.second->time_left);
        });
    });
}

void SoundsSceneObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
    groups_.clear();
    struct Read {
        std::string name;
        std::shared_ptr<SoundGroup> group = std::make_shared<SoundGroup>();
    };
    std::vector<Read> read;
    io::read_sequence(
        is, read,
        [](io::IStream& i, Read& entry) {
            i.read_string(entry.name);
            io::read_bool(i, entry.group->enabled);
            io::read_value(i, entry.group->volume);
            std::vector<std::pair<std::string, float>> sounds;
            io::read_sequence(
                i, sounds,
                [](io::IStream& s, std::pair<std::string, float>& sound) {
                    s.read_string(sound.first);
                    io::read_value(s, sound.second);
                },
                true, 8);
            for (const auto& [name, left] : sounds) {
                auto element = std::make_shared<SoundGroupElement>();
                element->time_left = left;
                entry.group->sounds[name] = element;
            }
        },
        true, 13);
    // These groups have no property holders yet. set_groups() finds them by name on attach and
    // takes over their state, so loading belongs before attaching.
    for (Read& entry : read) groups_[entry.name] = std::move(entry.group);
}

std::string SoundsSceneObject::sounds_path() const {
    return "root/scenes/" + (scene() ? scene()->name() : std::string()) + "/sounds";
}

void SoundsSceneObject::on_game_attached() {
    ambients_ = boost::make_shared<AmbientSoundsManager>();
    const std::string manager = scene() ? scene()->name() : std::string();
    holder_ = std::make_shared<popcap::PopCapPropertyHolder>(sounds_path(), manager);
    fade_in_left_ = popcap::PopCapPropertyHolder("root/common/params", popcap::common_property_manager_id)
                        .float_property("attach_scene_ambients_fade_in_time", 0.0f);
    // A window that would never close (or not a number) is none.
    if (!std::isfinite(fade_in_left_)) fade_in_left_ = 0.0f;
    set_groups(holder_->property("groups", "", props::make_property_value_updater<std::string>(
                                                   [this](const std::string& text) { set_groups(text); })));
}

void SoundsSceneObject::set_groups(const std::string& text) {
    std::map<std::string, std::shared_ptr<SoundGroup>> old;
    old.swap(groups_);
    if (ambients_) ambients_->clear();
    const std::string manager = scene() ? scene()->name() : std::string();
    for (const std::string& name : props::split_list(text)) {
        auto found = old.find(name);
        // A group that is still listed keeps its object, and with it the enabled flag, volume and
        // countdowns; one no longer listed goes with the old map.
        std::shared_ptr<SoundGroup> group = found != old.end() ? found->second : std::make_shared<SoundGroup>();
        // The group must be in the map before set_group_sounds() is called below, which looks it
        // up by name.
        groups_[name] = group;
        group->holder = std::make_shared<popcap::PopCapPropertyHolder>(sounds_path() + "/" + name, manager);
        set_group_sounds(name, group->holder->property("sounds", "", props::make_property_value_updater<std::string>(
                                                                         [this, name](const std::string& list) {
                                                                             set_group_sounds(name, list);
                                                                         })));
    }
}

void SoundsSceneObject::set_group_sounds(const std::string& group_name, const std::string& text) {
    const auto found = groups_.find(group_name);
    if (found == groups_.end()) return;
    SoundGroup& group = *found->second;
    std::map<std::string, std::shared_ptr<SoundGroupElement>> old;
    old.swap(group.sounds);
    const std::string manager = scene() ? scene()->name() : std::string();
    const boost::shared_ptr<SceneResourcesObject> resources = get_object_scene_resources(*this);
    for (const std::string& name : props::split_list(text)) {
        const auto kept = old.find(name);
        const bool made = kept == old.end();
        std::shared_ptr<SoundGroupElement> sound = made ? std::make_shared<SoundGroupElement>() : kept->second;
        group.sounds[name] = sound;
        sound->holder = std::make_shared<popcap::PopCapPropertyHolder>(sounds_path() + "/" + group_name + "/" + name,
                                                                       manager);
        // The updater writes into the element's own range, so an edited delay counts from the next
        // draw and leaves the running countdown alone.
        const auto bind = [&](const char* key, std::pair<std::int32_t, std::int32_t>& range) {
            const math::Point2<int> value = sound->holder->point_property(
                key, {0, 0}, props::make_property_value_updater<math::Point2<int>>(
                           [&range](math::Point2<int> p) { range = {p.x, p.y}; }));
            range = {value.x, value.y};
        };
        bind("start_delay", sound->start_delay);
        bind("delay", sound->delay);
        // A kept sound's ambient went with the clear.
        sound->ambient_id = -1;
        // A kept sound, including one from a save, continues its old countdown; the start delay is
        // for new sounds only.
        if (made) sound->time_left = random_delay(sound->start_delay);
        // The designer gets a silent placeholder, made in memory only.
        popcap_game::ResourceInfo info;
        if (popcap::debug_design_mode() && resources && !resources->find_info("sounds/" + name, info))
            popcap::create_silent_wav("sounds/" + name);
    }
}

void SoundsSceneObject::on_update(float seconds) {
    if (!ambients_) return;
    ambients_->update(seconds);
    const boost::shared_ptr<SceneResourcesObject> resources = get_object_scene_resources(*this);
    for (auto& [group_name, group] : groups_) {
        // The countdowns of a disabled group stand still.
        if (!group->enabled) continue;
        for (auto& [name, sound] : group->sounds) {
            if (sound->ambient_id == -1) {
                sound->time_left -= seconds;
                if (sound->time_left > 0.0f) continue;
                // A delay of {0, 0} asks for one looping sound instead of repeated plays.
                const bool loop = sound->delay == std::pair<std::int32_t, std::int32_t>{0, 0};
                sound->ambient_id = resources ? ambients_->play("sounds/" + name, *resources, loop) : -1;
                if (sound->ambient_id != -1) ambients_->set_volume(sound->ambient_id, group->volume);
                // Drawn at the start but counted only after the sound has ended, because the
                // countdown runs in this silent branch alone: the delay is the pause between two
                // plays. If nothing could be played, the id is still -1 and this is the wait
                // before the next try.
                sound->time_left = random_delay(sound->delay);
                // The fade lasts for the rest of the window, so these fades end together: in a
                // window of 3 s, a sound started after 1 s fades over 2 s. The loop below applies
                // the fade in this same update. With 2 s left, a step of 0.5 s and a group volume
                // of 0.8, the first value is 0.25 * 0.8 = 0.2.
                if (fade_in_left_ > 0.0f)
                    fades_.push_back({sound->ambient_id, 0.0f, group->volume, fade_in_left_, fade_in_left_});
            } else if (!ambients_->is_playing(sound->ambient_id)) {
                ambients_->stop(sound->ambient_id);
                sound->ambient_id = -1;
            }
        }
    }
    for (auto it = fades_.begin(); it != fades_.end();) {
        it->time_left -= seconds;
        if (it->time_left <= 0.0f) {
            ambients_->set_volume(it->ambient_id, it->to);
            it = fades_.erase(it);
            continue;
        }
        const float volume = it->from + (1.0f - it->time_left / it->duration) * (it->to - it->from);
        ambients_->set_volume(it->ambient_id, std::clamp(volume, 0.0f, 1.0f));
        ++it;
    }
    if (fade_in_left_ > 0.0f) fade_in_left_ = std::max(0.0f, fade_in_left_ - seconds);
}

void SoundsSceneObject::enable_group(const std::string& name, bool enable) {
    const auto found = groups_.find(name);
    if (found == groups_.end() || found->second->enabled == enable) return;
    SoundGroup& group = *found->second;
    group.enabled = enable;
    // Enabling needs no more: on_update() picks the group up again with the countdowns it has.
    if (enable) return;
    for (auto& [sound_name, sound] : group.sounds) {
        if (sound->ambient_id == -1) continue;
        if (ambients_) ambients_->stop(sound->ambient_id);
        sound->ambient_id = -1;
        // The repeat delay, not the start delay, runs once the group is enabled again.
        sound->time_left = random_delay(sound->delay);
    }
}

void SoundsSceneObject::set_group_volume(const std::string& name, float volume, float seconds) {
    const auto found = groups_.find(name);
    if (found == groups_.end() || found->second->volume == volume) return;
    SoundGroup& group = *found->second;
    if (ambients_)
        for (auto& [sound_name, sound] : group.sounds) {
            // Silent sounds take the new volume from the group when they start.
            if (sound->ambient_id == -1) continue;
            // A fade that would never end changes the volume at once.
            if (popcap::makes_progress(seconds))
                fades_.push_back({sound->ambient_id, group.volume, volume, seconds, seconds});
            else
                ambients_->set_volume(sound->ambient_id, volume);
        }
    // Set last, since the fades above start from the old value.
    group.volume = volume;
}

void SoundsSceneObject::on_game_detached() {
    holder_.reset();
    for (auto& [group_name, group] : groups_) {
        for (auto& [name, sound] : group->sounds) {
            if (sound->ambient_id != -1 && ambients_) ambients_->stop(sound->ambient_id);
            sound->ambient_id = -1;
            sound->holder.reset();
        }
        group->holder.reset();
    }
    // A fresh manager counts its ids from 0 again: old fades must not reach them.
    fades_.clear();
    ambients_.reset();
}

// Moving leaves the member null: on_update() returns at once from then on, and a detach forgets
// the ids without stopping the sounds, which are left to the new owner.
boost::shared_ptr<AmbientSoundsManager> SoundsSceneObject::take_ambients() { return std::move(ambients_); }

} // namespace orvex::brisvale
