// The string map reader lives apart from the text utilities so that users of
// those do not pull in the object streams.
#include <m/stream.h>
#include <m/text.h>

namespace orvex {

void read_string_map(io::IStream& is, std::map<std::string, std::string>& map) {
    map.clear();
    std::uint32_t count = 0;
    if (!io::read_value(is, count)) return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string key, value;
        if (!is.read_string(key) || !is.read_string(value)) return;
        map[key] = value;
    }
}

} // namespace orvex
