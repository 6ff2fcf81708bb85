// What the lantern pictures' tests and benchmarks share: a cursor source
// whose point the test sets, and single-colour pictures.
#pragma once

#include "SolidImage.h"

#include <orvex/popcap_game/logic/Objects.h>

namespace renderables_test {

struct Cursor : orvex::popcap_game::logic::BaseInputHandler {
    void write(orvex::io::OStream&) const override {}
    void read(orvex::io::IStream&) override {}
};

} // namespace renderables_test
