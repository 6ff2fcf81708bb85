// Per-stream bookkeeping of object records: object identity keys and factory
// references. Registry2 is the encoding of current streams, Registry1 that of
// legacy (headerless) streams.
//
// Record of a class object: tag 0xFFFFFF01, u32 key, u32 reserved 0; for a new
// key the factory reference, the u32 data length (with_lengths) and the data.
// Keys 0 (null) and 1 (anonymous) are reserved; writers number the other
// objects of a scope from 2 upward.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "m/address_map.h"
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

namespace detail {

// What each key read in one scope stands for. Writers number keys from 2
// upward, so most sit in chunks indexed by key; keys far beyond the number
// of entries (a damaged stream) go to a map, which keeps memory bounded.
template <class Entry> class KeyedEntries {
public:
    const Entry* find(std::uint32_t key) const {
        if (key < dense_size()) {
            const Slot& slot = chunks_[key >> chunk_bits][key & chunk_mask];
            return slot.used ? &slot.entry : nullptr;
        }
        auto it = sparse_.find(key);
        return it == sparse_.end() ? nullptr : &it->second;
    }
    void set(std::uint32_t key, const Entry& entry) {
        while (key >= dense_size() && key <= 2 * std::size_t(count_) + 1024)
            add_chunk();
        if (key < dense_size()) {
            Slot& slot = chunks_[key >> chunk_bits][key & chunk_mask];
            if (!slot.used)
                ++count_;
            slot = Slot{entry, true};
            return;
        }
        if (sparse_.insert_or_assign(key, entry).second)
            ++count_;
    }
    void erase(std::uint32_t key) {
        if (key < dense_size()) {
            Slot& slot = chunks_[key >> chunk_bits][key & chunk_mask];
            if (slot.used) {
                slot.used = false;
                --count_;
            }
            return;
        }
        count_ -= std::uint32_t(sparse_.erase(key));
    }
    void clear() {
        chunks_.clear();
        sparse_.clear();
        count_ = 0;
    }

private:
    static constexpr int chunk_bits = 12;
    static constexpr std::size_t chunk_mask = (std::size_t(1) << chunk_bits) - 1;
    struct Slot {
        Entry entry{};
        bool used = false;
    };
    std::size_t dense_size() const { return chunks_.size() << chunk_bits; }
    // One more chunk of keys; entries of the map that it covers move in.
    void add_chunk() {
        chunks_.push_back(std::make_unique<Slot[]>(chunk_mask + 1));
        for (auto it = sparse_.begin(); it != sparse_.end();) {
            if (it->first < dense_size()) {
                chunks_[it->first >> chunk_bits][it->first & chunk_mask] = Slot{it->second, true};
                it = sparse_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::vector<std::unique_ptr<Slot[]>> chunks_;
    std::unordered_map<std::uint32_t, Entry> sparse_;
    std::uint32_t count_ = 0;
};

} // namespace detail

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

    // The id of a factory name written in this scope, or null; the names
    // last asked for are compared before the map is searched.
    const std::uint32_t* written_name(const std::string& name);
    void add_written_name(const std::string& name);

    detail::KeyedEntries<ObjectEntry> objects_read_;
    std::vector<AbstractFactory*> factories_;
    // Writers: the key given to each address in this scope.
    AddressMap<std::uint32_t> keys_written_;
    std::uint32_t next_key_ = 2;
    std::map<std::string, std::uint32_t> names_written_;
    const std::pair<const std::string, std::uint32_t>* recent_names_[2] = {nullptr, nullptr};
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
