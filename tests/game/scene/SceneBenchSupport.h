// Shared set-up of the scene benchmarks: best-of timing and one work folder
// per process with the game classes registered under a fresh property
// manager selecter.
#pragma once

#include "../../benchkit/BestTime.h"
#include "SceneTestSupport.h"

#include <functional>
#include <memory>

namespace scene_test {

inline double best_seconds(const std::function<void()>& f) { return benchkit::best_seconds(f, 3, 300); }

// Enters the process's work folder (once), installs a new selecter and
// registers the game classes; the caller registers its property managers.
inline std::shared_ptr<orvex::popcap::PropertyManagerSelecter> enter_bench_world() {
    static game_test_folders::WorkFolder folder;
    static const bool made = [] {
        folder.enter(process_home());
        return true;
    }();
    (void)made;
    auto selecter = std::make_shared<orvex::popcap::PropertyManagerSelecter>();
    orvex::popcap::PropertyManagerSelecter::set_instance(selecter);
    bv::register_game_classes();
    return selecter;
}

} // namespace scene_test
