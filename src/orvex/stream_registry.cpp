/*
 * Keeps the numbering that lets an object stream store shared objects and factory names once and
 * refer back to them later. A written record is a tag, a key and a reserved word, then a factory
 * reference if the object is new; the caller adds the body. Writing maps addresses to keys and
 * names to ids, and reading rebuilds the name ids from the order in which names arrive, so neither
 * side may skip one. Registry1 and Registry2 differ in how the factory reference is laid out.
 */
#include "m/stream_registry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "m/factory.h"
#include "m/log.h"
#include "m/stream.h"
#include "stream_detail.h"

namespace orvex::io {

namespace {

constexpr std::uint32_t first_tag = 0xFFFFFF00;
constexpr std::uint32_t last_tag = 0xFFFFFF02;
// Not given to any object: write_object_header fails the stream once next_key_ reaches it, so the
// counter cannot wrap round to keys in use.
constexpr std::uint32_t last_key = 0xFFFFFFFF;

} // namespace

int InvalidFactoryIdError::describe(char* buf, int size) const {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Invalid factory id (%u) while loading object. There are %zu factories loaded at this time.",
                  id_, loaded_);
    const int n = put_text(buf, size, text);
    return n + ErrorInfo::describe(buf + n, size - n);
}

int InvalidFactoryNameLengthError::describe(char* buf, int size) const {
    char text[64];
    std::snprintf(text, sizeof text, "Invalid factory name length (%u).", length_);
    const int n = put_text(buf, size, text);
    return n + ErrorInfo::describe(buf + n, size - n);
}

// ---------------------------------------------------------------------------
// BasicRegistry

void BasicRegistry::reset_objects() {
    objects_read_.clear();
    keys_written_.clear();
    // The first object of a stream gets key 2 and the next one 3. keys_written_ has to be emptied
    // along with this, or old addresses would still lead to old keys.
    next_key_ = 2;
}

void BasicRegistry::reset_factories() {
    factories_.clear();
    names_written_.clear();
    // These point into names_written_, so they must be dropped once its entries are gone.
    recent_names_[0] = recent_names_[1] = nullptr;
}

// Returns the id of a name already written, or null for a new one. The two entries last found in
// the map are tried first; a hit there leaves their order alone.
const std::uint32_t* BasicRegistry::written_name(const std::string& name) {
    for (const auto* recent : recent_names_)
        if (recent && recent->first == name)
            return &recent->second;
    auto it = names_written_.find(name);
    if (it == names_written_.end())
        return nullptr;
    recent_names_[1] = recent_names_[0];
    recent_names_[0] = &*it;
    return &it->second;
}

void BasicRegistry::add_written_name(const std::string& name) {
    // Ids follow the order of first writing: with two names stored, the third gets 3. The reader
    // counts names the same way, so this is called only after the name went out whole.
    names_written_.emplace(name, static_cast<std::uint32_t>(names_written_.size() + 1));
}

// A true result means the record is new and its body must follow. False covers a null object, one
// already written, and a failure, so only the stream state tells a failure from the rest.
bool BasicRegistry::write_object_header(OStream& os, const void* address, const std::string& name,
                                        bool anonymous) {
    std::uint32_t key = null_key;
    bool known = false;
    if (anonymous) {
        key = anonymous_key;
    } else if (address) {
        if (const std::uint32_t* written = keys_written_.find(address)) {
            key = *written;
            known = true;
        } else if (next_key_ == last_key) {
            const TextualErrorInfo info("Too many objects in one stream.");
            os.setstate(Stream::failbit, &info);
            return false;
        } else {
            // The counter moves on only after the factory reference is written, so a failed header
            // uses up no key.
            key = next_key_;
        }
    }

    write_value(os, record_tag);
    write_value(os, key);
    if (os.fail())
        return false;
    write_value(os, std::uint32_t{0});
    if (os.fail())
        return false;
    // Nothing follows a null or repeated key: the same address written twice gives key 2 with a
    // factory, then key 2 alone.
    if (!anonymous && (key == null_key || known))
        return false;
    if (!write_factory(os, name))
        return false;
    if (!anonymous) {
        keys_written_.insert(address, key);
        ++next_key_;
    }
    return true;
}

bool BasicRegistry::read_tag_and_key(IStream& is, std::uint32_t& key) {
    key = null_key;
    std::uint32_t first = 0;
    if (!read_value(is, first))
        return false;
    std::uint32_t tag = first;
    // A first word of 5, say, lies outside the tag range, so the stream goes back 4 bytes and the
    // word is read again as the key.
    if (first < first_tag || first > last_tag) {
        // A legacy record without tag: the first word was its key.
        if (is.rdbuf() && !is.fail() && !is.skip_bytes(-4)) {
            const TextualErrorInfo info("Failed to step back over an untagged record.");
            is.setstate(Stream::failbit, &info);
            return false;
        }
        tag = first_tag;
    }
    if (!read_value(is, key))
        return false;
    if (tag == record_tag) {
        std::uint32_t reserved = 0;
        if (!read_value(is, reserved))
            return false;
    }
    return true;
}

// A true result asks the caller to read the body. False means a null key, a failure, or a known
// key, for which result.object holds the earlier object. A factory already in result wins over the
// one in the stream, but that one is still read to keep the position and the id numbering right.
bool BasicRegistry::read_object_header(IStream& is, RecordHeader& result, std::uint32_t& key_out,
                                       RecordKind kind) {
    key_out = null_key;
    std::uint32_t key = null_key;
    if (!read_tag_and_key(is, key) || key == null_key)
        return false;
    key_out = key;
    if (key != anonymous_key) {
        if (const ObjectEntry* known = objects_read_.find(key)) {
            // The stored object is an untyped pointer, so a key may be reused only for the kind it
            // was registered with.
            if (known->kind != kind) {
                ORVEX_LOG(io_error_channel()) << "Record " << key << " refers to a record of another kind."
                                              << std::endl;
                const TextualErrorInfo info("Record refers to a record of another kind.");
                is.setstate(Stream::failbit, &info);
                return false;
            }
            result.object = known->object;
            return false;
        }
    }
    AbstractFactory* factory = read_factory(is, result.factory == nullptr);
    if (!result.factory)
        result.factory = factory;
    return !is.fail();
}

void BasicRegistry::register_object(void* object, std::uint32_t key, RecordKind kind) {
    if (key == anonymous_key)
        return;
    objects_read_.set(key, ObjectEntry{object, kind});
}

void BasicRegistry::unregister_object(std::uint32_t key) {
    if (key == anonymous_key)
        return;
    objects_read_.erase(key);
}

// Moves past a header without registering an object. A known key has no factory reference behind
// it; for a new one read_factory must still run, since a name met here takes the next id.
bool BasicRegistry::skip_object_header(IStream& is) {
    std::uint32_t key = null_key;
    if (!read_tag_and_key(is, key) || key == null_key)
        return false;
    if (key != anonymous_key && objects_read_.find(key))
        return true;
    read_factory(is, false);
    return true;
}

AbstractFactory* BasicRegistry::read_factory_name(IStream& is, std::uint32_t length,
                                                  bool report_missing) {
    if (length < 1 || length > max_factory_name_length) {
        ORVEX_LOG(io_error_channel()) << "Invalid factory name length (" << length << ")." << std::endl;
        const InvalidFactoryNameLengthError info(length);
        is.setstate(Stream::failbit, &info);
        return nullptr;
    }
    std::string name(length, '\0');
    if (!is.read_value_bytes(name.data(), length)) {
        ORVEX_LOG(io_error_channel()) << "Reading factory name failed." << std::endl;
        return nullptr;
    }
    AbstractFactory* factory = AbstractFactory::find(name);
    // An unknown factory is stored as null too: leaving it out would shift the id of each later
    // name.
    factories_.push_back(factory);
    if (!factory && report_missing) {
        ORVEX_LOG(io_warning_channel()) << '`' << name << "' factory not found." << std::endl;
    }
    return factory;
}

void BasicRegistry::report_invalid_id(IStream& is, std::uint32_t id) {
    ORVEX_LOG(io_error_channel()) << "Invalid factory id (" << id
                                  << ") while loading object. There are " << factories_.size()
                                  << " factories loaded at the time." << std::endl;
    const InvalidFactoryIdError info(id, factories_.size());
    is.setstate(Stream::failbit, &info);
}

// ---------------------------------------------------------------------------
// Registry2: u32 0, length, name on first use; u32 id afterwards.

bool Registry2::write_factory(OStream& os, const std::string& name) {
    if (const std::uint32_t* id = written_name(name)) {
        if (!write_value(os, *id) || os.fail()) {
            ORVEX_LOG(io_error_channel()) << "Failed to write factory id." << std::endl;
            return false;
        }
        return true;
    }
    if (name.empty()) {
        Exception exc("Invalid attempt to store empty factory name.");
        if (trace_throw(SourceLocation{"src/orvex/Registry2", 45, "orvex::io::Registry2::write_factory"}, exc))
            debug_break();
        throw exc;
    }
    const auto length = static_cast<std::uint32_t>(name.size());
    const bool ok = write_value(os, std::uint32_t{0}) && !os.fail() && write_value(os, length) &&
                    !os.fail() && os.write_value_bytes(name.data(), name.size()) && !os.fail();
    if (!ok) {
        ORVEX_LOG(io_error_channel()) << "Failed to write factory name." << std::endl;
        return false;
    }
    add_written_name(name);
    return true;
}

// Ids start at 1, which leaves 0 free to announce a name. With three names read, 3 gives
// factories_[2] and 4 is reported as invalid. The result is also null for a name whose factory was
// not found.
AbstractFactory* Registry2::read_factory(IStream& is, bool report_missing) {
    std::uint32_t v = 0;
    if (!read_value(is, v))
        return nullptr;
    if (v != 0) {
        if (v <= factories_.size())
            return factories_[v - 1];
        report_invalid_id(is, v);
        return nullptr;
    }
    std::uint32_t length = 0;
    if (!read_value(is, length)) {
        ORVEX_LOG(io_error_channel()) << "Failed to read factory name length." << std::endl;
        return nullptr;
    }
    return read_factory_name(is, length, report_missing);
}

// ---------------------------------------------------------------------------
// Registry1: length, name on first use; u32 0, u32 id afterwards.

bool Registry1::write_factory(OStream& os, const std::string& name) {
    if (const std::uint32_t* id = written_name(name)) {
        const bool ok = write_value(os, std::uint32_t{0}) && os.good() && write_value(os, *id);
        if (!ok || os.fail()) {
            ORVEX_LOG(io_error_channel()) << "Failed to write factory id." << std::endl;
            return false;
        }
        return true;
    }
    // A zero length would read back as the marker for an id, so an empty name cannot be stored in
    // this layout.
    if (name.empty()) {
        Failure exc("Invalid attempt to store empty factory name.");
        if (trace_throw(SourceLocation{"src/orvex/Registry1", 43, "orvex::io::Registry1::write_factory"}, exc))
            debug_break();
        throw exc;
    }
    const bool ok = write_value(os, static_cast<std::uint32_t>(name.size())) && !os.fail() &&
                    os.write_value_bytes(name.data(), name.size()) && !os.fail();
    if (!ok) {
        ORVEX_LOG(io_error_channel()) << "Failed to write factory name." << std::endl;
        return false;
    }
    add_written_name(name);
    return true;
}

AbstractFactory* Registry1::read_factory(IStream& is, bool report_missing) {
    std::uint32_t v = 0;
    if (!read_value(is, v))
        return nullptr;
    // Here a nonzero word is the length of a new name and 0 announces an id, whereas in Registry2
    // 0 announces a name.
    if (v != 0)
        return read_factory_name(is, v, report_missing);
    std::uint32_t id = 0;
    if (!read_value(is, id)) {
        ORVEX_LOG(io_error_channel()) << "Failed to read factory id." << std::endl;
        return nullptr;
    }
    if (id >= 1 && id <= factories_.size())
        return factories_[id - 1];
    report_invalid_id(is, id);
    return nullptr;
}

} // namespace orvex::io
