/*
 * Saves and restores the engine as text; a string that fails to parse leaves the current engine
 * untouched.
 */
#include "sexy/MTRand.h"

#include <sstream>

namespace Sexy {

std::string MTRand::Serialize() const {
    std::ostringstream out;
    out << mEngine;
    return out.str();
}

bool MTRand::SetState(const std::string& state) {
    std::istringstream in(state);
    std::mt19937 engine;
    in >> engine;
    if (in.fail()) return false;
    mEngine = engine;
    return true;
}

} // namespace Sexy
