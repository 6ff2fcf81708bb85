// Per-stream bookkeeping of object records: object identity keys and factory
// references. Registry2 is the encoding of current streams, Registry1 that of
// legacy (headerless) streams.
//
// Record of a class object: tag 0xFFFFFF01, u32 key, u32 reserved 0; for a new
// key the factory reference, the u32 data length (with_lengths) and the data.
// Keys 0 (null) and 1 (anonymous) are reserved; writers number the other
// objects of a scope from 2 upward.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "m/exception.h"

namespace orvex {

class AbstractFactory;

namespace io {

class IStream;
class OStream;

inline constexpr std::uint32_t record_tag = 0xFFFFFF01;
inline constexpr std::uint32_t null_key = 0;
inline constexpr std::uint32_t anonymous_key = 1;
inline constexpr std::uint32_t max_factory_name_length = 4096;

// What a key of a scope stands for.
enum class RecordKind : std::uint8_t { object, raw };

class InvalidFactoryIdError : public ErrorInfo {
public:
    InvalidFactoryIdError(std::uint32_t id, std::size_t loaded) : id_(id), loaded_(loaded) {}
    int describe(char* buf, int size) const override;

private:
    std::uint32_t id_;
    std::size_t loaded_;
};

class InvalidFactoryNameLengthError : public ErrorInfo {
public:
    explicit InvalidFactoryNameLengthError(std::uint32_t length) : length_(length) {}
    int describe(char* buf, int size) const override;

private:
    std::uint32_t length_;
};

// What a record header stands for: the object of a known key, and the
// factory of a new record.
struct RecordHeader {
    void* object = nullptr;
    AbstractFactory* factory = nullptr;
};

class Registry {
public:
    virtual ~Registry() = default;
    virtual void reset() {
        reset_objects();
        reset_factories();
    }
    virtual void reset_objects() = 0;
    virtual void reset_factories() = 0;

    // Writes tag, key and reserved word, and for a new object the factory
    // reference; true when the object's data must follow.
    virtual bool write_object_header(OStream& os, const void* address, const std::string& name,
                                     bool anonymous) = 0;
    // Reads a header; true for a new record (its factory in result), false for
    // null or a reference (its object in result). A reference to a key of the
    // other kind fails the stream.
    virtual bool read_object_header(IStream& is, RecordHeader& result, std::uint32_t& key,
                                    RecordKind kind) = 0;
    virtual void register_object(void* object, std::uint32_t key, RecordKind kind) = 0;
    virtual void unregister_object(std::uint32_t key) = 0;
    // Reads a header and its factory reference without creating or reporting
    // anything; false for a null record.
    virtual bool skip_object_header(IStream& is) = 0;
};

class BasicRegistry : public Registry {
public:
    void reset_objects() override;
    void reset_factories() override;
    bool write_object_header(OStream& os, const void* address, const std::string& name,
                             bool anonymous) override;
    bool read_object_header(IStream& is, RecordHeader& result, std::uint32_t& key,
                            RecordKind kind) override;
    void register_object(void* object, std::uint32_t key, RecordKind kind) override;
    void unregister_object(std::uint32_t key) override;
    bool skip_object_header(IStream& is) override;

    virtual bool write_factory(OStream& os, const std::string& name) = 0;
    virtual AbstractFactory* read_factory(IStream& is, bool report_missing) = 0;

    std::size_t factories_loaded() const { return factories_.size(); }

protected:
    struct ObjectEntry {
        void* object;
        RecordKind kind;
    };

    // Reads a stored name of the given length and looks its factory up.
    AbstractFactory* read_factory_name(IStream& is, std::uint32_t length, bool report_missing);
    void report_invalid_id(IStream& is, std::uint32_t id);
    // Reads tag, key and reserved word; false on failure.
    bool read_tag_and_key(IStream& is, std::uint32_t& key);

    std::unordered_map<std::uint32_t, ObjectEntry> objects_read_;
    std::vector<AbstractFactory*> factories_;
    // Writers: the key given to each address in this scope.
    std::unordered_map<const void*, std::uint32_t> keys_written_;
    std::uint32_t next_key_ = 2;
    std::map<std::string, std::uint32_t> names_written_;
};

// Current encoding: first use u32 0, u32 length, name; later uses u32 id.
class Registry2 : public BasicRegistry {
public:
    bool write_factory(OStream& os, const std::string& name) override;
    AbstractFactory* read_factory(IStream& is, bool report_missing) override;
};

// Legacy encoding: first use u32 length (non-zero), name; later uses u32 0, u32 id.
class Registry1 : public BasicRegistry {
public:
    bool write_factory(OStream& os, const std::string& name) override;
    AbstractFactory* read_factory(IStream& is, bool report_missing) override;
};

} // namespace io
} // namespace orvex
