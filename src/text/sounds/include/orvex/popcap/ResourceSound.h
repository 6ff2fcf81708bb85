// Sounds in the resource system: a sound file is a resource of the type
// "orvex::popcap::sound" holding a shared handle of its framework sound, so
// the group resource manager counts, shares and frees it like a picture.
#pragma once

#include <orvex/popcap/resources/Sounds.h>
#include <resources/ResourceManager.h>

#include <memory>
#include <string>

namespace orvex::popcap {

class ResourceSound : public resources::Resource {
public:
    static const std::string& type_name();

    // Loads the sound of the path without a placeholder; the handle holds -1
    // when it cannot be loaded.
    ResourceSound(const std::string& path, const std::string& data);
    ~ResourceSound() override;

    // The sound data's size; 0 without a sound.
    std::uint32_t size() const override;
    bool is_empty() const override;
    // While someone besides the resource holds the handle.
    bool is_in_use() const override;
    void check_reload() override {}

    const SoundPtr& sound() const { return sound_; }

private:
    SoundPtr sound_;
};

class ResourceSoundLoader : public resources::ResourceLoader {
public:
    resources::ResourcePtr load(const std::string& path, const std::string& data) override;
};

// The sound of the path through the application's resource manager. With
// create_placeholder, a sound that cannot be loaded gets a silent
// placeholder under its name. Without a manager that loads sounds, the sound
// is loaded directly (logged once).
SoundPtr load_resource_sound(const std::string& path, bool create_placeholder);

} // namespace orvex::popcap
