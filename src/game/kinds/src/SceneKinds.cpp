/*
 * Keeps volume and enabled settings by sound group, and updates an ambient sounds manager until
 * someone takes it over.
 */
#include "orvex/brisvale/SoundsSceneObject.h"

#include "orvex/brisvale/AmbientSoundsManager.h"

#include <m/stream.h>

namespace orvex::brisvale {

SoundsSceneObject::SoundsSceneObject() : ambients_(new AmbientSoundsManager()) {}

SoundsSceneObject::~SoundsSceneObject() = default;

void SoundsSceneObject::write(io::OStream& os) const { io::write_version(os, 0); }

void SoundsSceneObject::read(io::IStream& is) { io::read_version(is, 0, "SoundsSceneObject"); }

void SoundsSceneObject::on_update(float seconds) {
    // The pointer is null once take_ambients has moved it out, and updates then do nothing here.
    if (ambients_) ambients_->update(seconds);
}

boost::shared_ptr<AmbientSoundsManager> SoundsSceneObject::take_ambients() { return std::move(ambients_); }

void SoundsSceneObject::set_group_volume(const std::string& group, float volume, float seconds) {
    // An unknown group is created on first use, so settings can arrive in either order.
    Group& entry = groups_[group];
    entry.volume = volume;
    entry.volume_time = seconds;
}

void SoundsSceneObject::enable_group(const std::string& group, bool enable) { groups_[group].enabled = enable; }

} // namespace orvex::brisvale
