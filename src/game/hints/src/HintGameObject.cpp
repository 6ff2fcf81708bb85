#include "orvex/brisvale/HintGameObject.h"

#include <m/stream.h>

namespace orvex::brisvale {

void HintGameObject::write(io::OStream& os) const { io::write_version(os, 0); }
void HintGameObject::read(io::IStream& is) { io::read_version(is, 0, "HintGameObject"); }

void TutorialProfileObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_string_set(os, shown_);
}

void TutorialProfileObject::read(io::IStream& is) {
    io::read_version(is, 0, "TutorialProfileObject");
    io::read_string_set(is, shown_);
}

} // namespace orvex::brisvale
