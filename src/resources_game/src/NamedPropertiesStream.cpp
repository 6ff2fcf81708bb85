/*
 * Stores a name with a map of string pairs in two layers. The inner layer is the record: its
 * version, the name, the pair count and the pairs. The outer layer, for pointers that may be null,
 * puts version 1 and a presence flag in front.
 */
#include "orvex/popcap_game/NamedPropertiesStream.h"

#include <m/stream.h>
#include <m/text.h>

namespace orvex::popcap_game {

void write_named_properties_fields(io::OStream& os, const NamedProperties& record) {
    io::write_version(os, 0);
    os.write_string(record.name());
    io::write_value(os, static_cast<std::uint32_t>(record.params().size()));
    for (const auto& [key, value] : record.params()) {
        os.write_string(key);
        os.write_string(value);
    }
}

bool read_named_properties(io::IStream& is, NamedProperties& record) {
    record.params().clear();
    std::uint32_t version = 0;
    std::string name;
    if (!io::read_value(is, version) || !is.read_string(name)) return false;
    record.set_name(std::move(name));
    read_string_map(is, record.params());
    return !is.fail();
}

void write_named_properties(io::OStream& os, const NamedPropertiesPtr& record) {
    io::write_version(os, 1);
    io::write_bool(os, record != nullptr);
    if (record) write_named_properties_fields(os, *record);
}

bool read_optional_named_properties(io::IStream& is, NamedPropertiesPtr& record) {
    std::int32_t version = 0;
    const bool read = io::read_value(is, version);
    // Dropped before the result is checked, so a failed read leaves null and not the previous
    // record.
    record.reset();
    if (!read) return false;
    // The record's own version is written as 0, so a leading 0 marks the older form, and the
    // stream steps back for read_named_properties to read it again.
    if (version >= 1) {
        bool present = false;
        if (!io::read_bool(is, present)) return false;
        if (!present) return true;
    } else if (!is.skip_bytes(-4)) {
        // The older form: those four bytes were the record's own version.
        is.setstate(io::Stream::failbit);
        return false;
    }
    record = std::make_shared<NamedProperties>();
    return read_named_properties(is, *record);
}

} // namespace orvex::popcap_game
