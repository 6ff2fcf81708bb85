#include "orvex/brisvale/AmbientSoundsManager.h"

#include <orvex/popcap/resources/Sounds.h>

namespace orvex::brisvale {

AmbientSoundsManager::~AmbientSoundsManager() = default;

void AmbientSoundsManager::add_ambient(int instance) { ambients_.push_back({instance, -1.0f}); }

void AmbientSoundsManager::fade_out_all(float parameter) {
    for (Ambient& ambient : ambients_) {
        ambient.fade_left = parameter > 0 ? parameter : 0.0f;
        if (ambient.instance != 0) popcap::fade_out_sound(ambient.instance, true, 0.01);
    }
}

void AmbientSoundsManager::update(float seconds) {
    for (auto it = ambients_.begin(); it != ambients_.end();) {
        if (it->fade_left >= 0.0f) {
            it->fade_left -= seconds;
            if (it->fade_left <= 0.0f) {
                if (it->instance != 0) popcap::stop_sound(it->instance);
                it = ambients_.erase(it);
                continue;
            }
        }
        ++it;
    }
}

} // namespace orvex::brisvale
