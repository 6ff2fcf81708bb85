/*
 * Obtains a sound by path through the group resource manager, or directly when no manager has a
 * loader for the sound type. On the managed path the loader wraps the loaded sound in a resource,
 * and the caller gets a copy of that resource's shared handle. The handle's reference count thus
 * tells the resource whether a caller still uses the sound.
 */
#include "orvex/popcap/ResourceSound.h"

#include <m/log.h>
#include <resources/GroupResourceManager.h>

#include <atomic>

namespace orvex::popcap {

namespace {

LogChannel& sound_resource_warnings() {
    static LogChannel channel("sound_resources", log_warning);
    return channel;
}

} // namespace

const std::string& ResourceSound::type_name() {
    static const std::string name = "orvex::popcap::sound";
    return name;
}

ResourceSound::ResourceSound(const std::string& path, const std::string& data)
    : Resource(path, data), sound_(std::make_shared<Sound>(load_sound(path, false))) {}

ResourceSound::~ResourceSound() = default;

std::uint32_t ResourceSound::size() const {
    if (!sound_ || sound_->id() == -1) return 0;
    const int bytes = sound_data_size(sound_->id());
    // Zero or negative sizes become 0 before the cast; -1 would otherwise turn into 4294967295.
    return bytes > 0 ? static_cast<std::uint32_t>(bytes) : 0;
}

bool ResourceSound::is_empty() const { return !sound_ || sound_->id() == -1; }

// The resource's own handle counts as 1, so one outside holder makes 2 and reports use. A null
// handle also reports use.
bool ResourceSound::is_in_use() const { return !sound_ || sound_.use_count() > 1; }

resources::ResourcePtr ResourceSoundLoader::load(const std::string& path, const std::string& data) {
    return std::make_shared<ResourceSound>(path, data);
}

SoundPtr load_resource_sound(const std::string& path, bool create_placeholder) {
    resources::GroupResourceManager* manager = resources::resource_manager();
    if (!manager || !manager->has_loader(ResourceSound::type_name())) {
        static std::atomic<bool> logged{false};
        // exchange returns the previous value, so one caller logs even when several threads arrive
        // together.
        if (!logged.exchange(true))
            ORVEX_LOG(sound_resource_warnings())
                << "no resource loader for " << ResourceSound::type_name() << ": sounds load directly" << std::endl;
        return std::make_shared<Sound>(load_sound(path, create_placeholder));
    }
    std::shared_ptr<ResourceSound> resource;
    try {
        resource = std::dynamic_pointer_cast<ResourceSound>(manager->load(ResourceSound::type_name(), path, ""));
    } catch (const resources::ResourceError& error) {
        ORVEX_LOG(sound_resource_warnings()) << "can't load sound " << path << ": " << error.what() << std::endl;
    }
    // A failed load or a resource of another type leaves resource null and yields id -1, never a
    // null pointer.
    SoundPtr sound = resource && resource->sound() ? resource->sound() : std::make_shared<Sound>(-1);
    if (create_placeholder && sound->id() == -1) create_silent_wav(path);
    return sound;
}

} // namespace orvex::popcap
