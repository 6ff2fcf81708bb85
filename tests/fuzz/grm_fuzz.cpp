// "grm.dat", the resource groups and load times of earlier runs, read as the
// game starts; the state saved from it is read again and saved the same.
#include "fuzz_support.h"

#include "resources/GroupResourceManager.h"

namespace {

// Starts a manager on the state file, saves it back and returns the bytes.
std::string start_and_save(const std::string& path) {
    orvex::resources::GroupResourceManager manager;
    manager.start(path, "", 0, false);
    for (const std::string& group : manager.group_names()) manager.saved_load_time(group);
    const bool saved = manager.save_state();
    manager.stop();
    BV_FUZZ_CHECK(saved);
    return bv::fuzz::read_back(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = bv::fuzz::scratch_file("grm.dat", bv::fuzz::bytes_of(data, size));
    const std::string first = start_and_save(path);
    BV_FUZZ_CHECK(start_and_save(path) == first);
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    const std::string path = scratch() + "/seed_grm.dat";
    orvex::resources::GroupResourceManager manager;
    manager.start(path, "", 0, false);
    manager.set_saved_load_time("image:data/a.png", 120);
    manager.set_saved_load_time("sound:data/b.ogg", 7);
    manager.save_state();
    manager.stop();
    write_seed(folder, "two_times.dat", read_back(path));
}
