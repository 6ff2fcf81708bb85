/*
 * Starts background music and sounds by resource name and keeps the started ones in a table under
 * numeric ids. The path runs from the resource lookup through a music or sound object to add,
 * which starts it and hands out the id that later calls use to query, adjust or stop it. The
 * update has to run regularly, as it drops entries that have finished and advances the others.
 * Destroying an entry ends its playback, so erasing it from the table is all that stopping takes.
 */
#include "orvex/brisvale/AmbientSoundsManager.h"

#include "orvex/brisvale/SceneResourcesObject.h"

#include <orvex/popcap/resources/Sounds.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/ResourcesWalker.h>

#include <algorithm>

namespace orvex::brisvale {

AmbientSoundsManager::~AmbientSoundsManager() = default;

std::int32_t AmbientSoundsManager::play(const std::string& name, SceneResourcesObject& resources, bool loop) {
    popcap_game::ResourceInfo info;
    if (!resources.find_info(name, info)) return -1;
    std::unique_ptr<Ambient> ambient;
    if (info.kind == popcap_game::resource_music)
        ambient = std::make_unique<MusicAmbient>(resources.song_id(name));
    else if (info.kind == popcap_game::resource_sound)
        ambient = std::make_unique<SoundAmbient>(resources.sound_id(name));
    else
        return -1;
    return add(std::move(ambient), loop);
}

std::int32_t AmbientSoundsManager::add(std::unique_ptr<Ambient> ambient, bool loop) {
    // A null or an ambient that fails to start returns -1 before an id is taken, so ids go only to
    // ambients that started.
    if (!ambient || !ambient->start(loop)) return -1;
    const std::int32_t id = next_id_++;
    ambients_[id] = std::move(ambient);
    return id;
}

void AmbientSoundsManager::update(float seconds) {
    for (auto it = ambients_.begin(); it != ambients_.end();) {
        if (!it->second->is_playing()) {
            // A finished ambient is erased instead of updated; erase returns the next iterator, so
            // the loop must not advance again.
            it = ambients_.erase(it);
            continue;
        }
        it->second->update(seconds);
        ++it;
    }
}

void AmbientSoundsManager::fade_out_all(float parameter) {
    for (const auto& entry : ambients_) entry.second->fade_out(parameter);
}

bool AmbientSoundsManager::is_playing(std::int32_t id) const {
    const auto it = ambients_.find(id);
    return it != ambients_.end() && it->second->is_playing();
}

void AmbientSoundsManager::set_volume(std::int32_t id, float volume) {
    if (const auto it = ambients_.find(id); it != ambients_.end()) it->second->set_volume(volume);
}

// An unknown id erases nothing and is no error; for a known one the ambient's destructor ends the
// playback.
void AmbientSoundsManager::stop(std::int32_t id) { ambients_.erase(id); }

float ambient_volume(float volume) {
    const float v = std::clamp(volume, 0.0f, 1.0f);
    // Rounds to whole hundredths: 0.456 gives 45.6, plus 0.5 is 46.1, cut to 46, so the result is
    // 0.46.
    return static_cast<float>(static_cast<int>(v * 100.0f + 0.5f)) / 100.0f;
}

// ---- Music ----------------------------------------------------------------------------------

MusicAmbient::~MusicAmbient() {
    if (song_ != -1) popcap::stop_music(song_);
}

bool MusicAmbient::start(bool loop) {
    if (song_ == -1) return false;
    popcap::play_music(song_, 0, !loop);
    return true;
}

void MusicAmbient::set_volume(float volume) {
    popcap::set_song_volume_percent(song_, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * 100.0f + 0.5f));
}

void MusicAmbient::fade_out(float parameter) {
    // A speed of 0 or below, or one not finite, stops the song at once.
    popcap::fade_out_music(song_, true, popcap::makes_progress(parameter) ? fade_speed(parameter) : 0.0);
}

bool MusicAmbient::is_playing() const { return popcap::is_music_playing(song_); }

// ---- Sounds ---------------------------------------------------------------------------------

SoundAmbient::~SoundAmbient() {
    // An instance of 0 means that no sound was started, so there is nothing to stop.
    if (instance_ != 0) popcap::stop_sound(instance_);
}

bool SoundAmbient::start(bool loop) {
    instance_ = popcap::play_sound(sound_, loop);
    return instance_ != 0;
}

void SoundAmbient::update(float seconds) {
    if (!fading_ || instance_ == 0) return;
    // A fade time of 0 or below, or one not finite, would never end: the sound stops.
    const float volume =
        popcap::makes_progress(fade_time_) ? popcap::sound_volume(instance_) - seconds / fade_time_ : 0.0f;
    if (volume <= 0.0f)
        popcap::stop_sound(instance_);
    else
        popcap::set_sound_volume(instance_, volume);
}

void SoundAmbient::set_volume(float volume) {
    if (instance_ != 0) popcap::set_sound_volume(instance_, ambient_volume(volume));
}

bool SoundAmbient::is_playing() const { return instance_ != 0 && popcap::is_sound_playing(instance_); }

} // namespace orvex::brisvale
