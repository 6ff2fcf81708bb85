// The skin's animation tables ("_anim.dat") and position-path records: read,
// and what was read written and read again to the same values.
#include "fuzz_support.h"

#include "orvex/popcap/AnimationData.h"
#include "orvex/popcap/PositionsPath.h"

#include <m/stream.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Input that doesn't load is simply refused. Once a table loads, saving it and loading the copy
// must both succeed, and the frame count and frame size must match.
void anim_table(std::string_view bytes) {
    orvex::popcap::AnimationOptimizedData table;
    if (!table.load(bv::fuzz::scratch_file("input_anim.dat", bytes))) return;
    BV_FUZZ_CHECK(table.frame_count() >= 0);
    const std::string again = bv::fuzz::scratch() + "/again_anim.dat";
    BV_FUZZ_CHECK(table.save(again));
    orvex::popcap::AnimationOptimizedData back;
    BV_FUZZ_CHECK(back.load(again));
    BV_FUZZ_CHECK(back.frame_count() == table.frame_count());
    BV_FUZZ_CHECK(back.frame_size() == table.frame_size());
}

// Does the same round trip in memory, through object streams, and compares every position.
void positions_path(std::string_view bytes) {
    std::stringbuf in(std::string(bytes), std::ios_base::in | std::ios_base::binary);
    orvex::io::IStream is(&in);
    orvex::popcap::PositionsPath path;
    if (!path.read(is)) return;
    // Opened with the default mode, both in and out, because the same buffer is written here and
    // read below.
    std::stringbuf out;
    {
        // The inner block ends the output stream before the buffer is read again.
        orvex::io::OStream os(&out);
        path.write(os);
    }
    orvex::io::IStream again(&out);
    orvex::popcap::PositionsPath back;
    BV_FUZZ_CHECK(back.read(again));
    // Checked before the loop, so each index taken from path is also valid in back.
    BV_FUZZ_CHECK(back.size() == path.size());
    for (int i = 0; i < path.size(); ++i) BV_FUZZ_CHECK(back.position(i) == path.position(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Both readers get the same bytes, and one refusing them doesn't stop the other. A single
    // corpus can therefore hold seeds of either format.
    anim_table(bytes);
    positions_path(bytes);
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    orvex::popcap::AnimationOptimizedData table;
    table.set_frame_size({32, 16});
    table.add_frame({});
    table.add_frame({});
    const std::string path = bv::fuzz::scratch() + "/seed_anim.dat";
    // The table is saved to a file by name, so it goes to the scratch folder first and its bytes
    // are then copied into the seed. If the save fails, this seed is left out.
    if (table.save(path)) {
        std::ifstream file(path, std::ios::binary);
        write_seed(folder, "two_frames_anim.dat", std::string(std::istreambuf_iterator<char>(file), {}));
    }
    orvex::popcap::PositionsPath walk;
    walk.add({1, 2});
    walk.add({-3, 4});
    std::stringbuf out;
    {
        orvex::io::OStream os(&out);
        walk.write(os);
    }
    write_seed(folder, "two_positions.path", out.str());
}
