#include "orvex/brisvale/HintGameObject.h"

#include <m/stream.h>

#include <algorithm>

namespace orvex::brisvale {

void HintGameObject::write(io::OStream& os) const { io::write_version(os, 0); }
void HintGameObject::read(io::IStream& is) { io::read_version(is, 0, "HintGameObject"); }

void HintGameObject::add_charge(float delta) { charge_ = std::clamp(charge_ + delta, 0.0f, 1.0f); }

void TutorialProfileObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_string_set(os, shown_);
}

void TutorialProfileObject::read(io::IStream& is) {
    io::read_version(is, 0, "TutorialProfileObject");
    io::read_string_set(is, shown_);
}

} // namespace orvex::brisvale
