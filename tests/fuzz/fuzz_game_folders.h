// The game's profiles folder of a fuzz harness: in its scratch folder, set
// before anything asks for the folder.
#pragma once

#include "fuzz_support.h"

#include <orvex/popcap/paths/AppPaths.h>
#include <orvex/popcap_game/GameFolders.h>

#include <stdlib.h>

namespace bv::fuzz {

inline const std::string& profiles() {
    static const std::string folder = [] {
        ::setenv("XDG_DATA_HOME", scratch().c_str(), 1);
        orvex::popcap::set_path_postfix("BrisvaleFuzz");
        return orvex::popcap_game::profiles_folder();
    }();
    return folder;
}

} // namespace bv::fuzz
