// Stream forms of action records (NamedProperties) in object streams.
#pragma once

#include <orvex/popcap_game/NamedProperties.h>

#include <memory>

namespace orvex::io {
class IStream;
class OStream;
} // namespace orvex::io

namespace orvex::popcap_game {

using NamedPropertiesPtr = std::shared_ptr<NamedProperties>;

// u32 0, the name, then the parameters as a string map (u32 count, then key
// and value strings in key order).
void write_named_properties_fields(io::OStream& os, const NamedProperties& record);
// Reads what write_named_properties_fields wrote; the version is not checked.
// False when the stream failed.
bool read_named_properties(io::IStream& is, NamedProperties& record);

// u32 1, a presence byte, then the record's fields when present.
void write_named_properties(io::OStream& os, const NamedPropertiesPtr& record);
// Reads what write_named_properties wrote, or a bare record of the older
// form (no presence byte). False when the stream failed.
bool read_optional_named_properties(io::IStream& is, NamedPropertiesPtr& record);

} // namespace orvex::popcap_game
