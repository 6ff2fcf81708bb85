// A saved constellation of the star sky puzzle: whatever it reads without
// failing the stream or throwing is written, read again and gives the same
// bytes.
#include "fuzz_support.h"

#include "orvex/brisvale/StarSkyModel.h"

#include <m/stream.h>

#include <exception>
#include <sstream>

namespace {

using orvex::brisvale::StarSkyConstellation;

std::string record_of(const StarSkyConstellation& constellation) {
    std::stringbuf buf(std::ios_base::out | std::ios_base::binary);
    orvex::io::OStream os(&buf);
    constellation.write(os);
    return buf.str();
}

bool read_bytes(StarSkyConstellation& constellation, const std::string& bytes) {
    std::stringbuf buf(bytes, std::ios_base::in | std::ios_base::binary);
    orvex::io::IStream is(&buf);
    // A newer version throws, as every object-stream block does; the game's load refuses the save then.
    try {
        constellation.read(is);
    } catch (const std::exception&) {
        return false;
    }
    return !is.fail();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StarSkyConstellation constellation;
    if (!read_bytes(constellation, std::string(bv::fuzz::bytes_of(data, size)))) return 0;
    const std::string written = record_of(constellation);
    StarSkyConstellation again;
    BV_FUZZ_CHECK(read_bytes(again, written));
    BV_FUZZ_CHECK(record_of(again) == written);
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    StarSkyConstellation constellation("plough", {"a", "b", "c"});
    constellation.join("a", "b");
    write_seed(folder, "three_stars_one_join", record_of(constellation));
}
