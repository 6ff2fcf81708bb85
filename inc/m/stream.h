// Object streams: the system's binary persistence format over a std::streambuf.
//
// Layout of a stream: the 17 bytes "orvex::io::Stream", the u32 format flags,
// then the values and object records in the order they were written.
// Everything is little-endian; strings are a u32 count and the bytes (wide
// strings: UTF-16 units); a stored count of 0xFFFFFFFF reads as empty.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <streambuf>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "m/address_map.h"
#include "m/exception.h"

static_assert(std::endian::native == std::endian::little,
              "object streams store values as their little-endian memory image");

namespace orvex {

class AbstractFactory;
class PtrRefs;

namespace io {

class IStream;
class OStream;
class Registry;
class StagingBuf;
class StreamBufEx;

namespace stream {
class BoostRegistry;
}

// Base of every class stored as an object record. Each class writes its own
// u32 version first, then calls its base's write, then writes its fields;
// read mirrors this and accepts every version up to its own:
//
//     void Foo::write(io::OStream& os) const {
//         io::write_version(os, 2);
//         Base::write(os);
//         io::write_value(os, count_);
//         os.write_string(name_);
//     }
//     void Foo::read(io::IStream& is) {
//         const std::uint32_t version = io::read_version(is, 2, "Foo");
//         Base::read(is);
//         io::read_value(is, count_);
//         if (version >= 2)
//             is.read_string(name_);
//     }
//     ORVEX_REGISTER_CLASS(orvex::game::Foo);   // m/factory.h, in foo.cpp
class Object {
public:
    virtual ~Object() = default;
    virtual void write(OStream& os) const = 0;
    virtual void read(IStream& is) = 0;
};

// The exception of stream failures.
class Failure : public Exception {
public:
    // "i/o error" when the text is null or empty.
    explicit Failure(const char* message = nullptr);
    explicit Failure(const ErrorInfo& detail) : Exception(detail) {}
};

// A versioned block met a stored version newer than it supports.
class IOVersionException : public Exception {
public:
    IOVersionException(std::uint32_t stored_version, const char* block_name,
                       std::uint32_t supported_version);
};

// State and format shared by both directions.
class Stream {
public:
    // State bits.
    static constexpr std::uint32_t badbit = 1;
    static constexpr std::uint32_t eofbit = 2;
    static constexpr std::uint32_t failbit = 4;
    // An object record was skipped, or a data length could not be back-patched.
    static constexpr std::uint32_t lossbit = 8;

    // Format flags.
    static constexpr std::uint32_t reserved_flag = 1;
    static constexpr std::uint32_t with_lengths = 2;
    static constexpr std::uint32_t headerless = 4;

    static constexpr char magic[] = "orvex::io::Stream";
    static constexpr std::size_t magic_size = 17;

    // Error information of the stream layer; codes 1-5 name packed formats
    // that are not supported.
    class Error : public ErrorInfo {
    public:
        Error(const Stream& stream, int code, const char* context = nullptr,
              const ErrorInfo* nested = nullptr)
            : ErrorInfo(context, nested), stream_(&stream), code_(code) {}
        int describe(char* buf, int size) const override;
        int code() const { return code_; }

    private:
        const Stream* stream_;
        int code_;
    };

    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    virtual ~Stream();

    std::uint32_t rdstate() const { return state_; }
    // True while the state is 0 or exactly lossbit.
    bool good() const { return (state_ & ~lossbit) == 0; }
    bool fail() const { return (state_ & failbit) != 0; }
    bool bad() const { return (state_ & badbit) != 0; }
    bool eof() const { return (state_ & eofbit) != 0; }

    // Adds bits (and badbit without a buffer); throws Failure when the state
    // then shares a bit with the exception mask.
    void setstate(std::uint32_t bits, const ErrorInfo* info = nullptr);
    // Replaces the state (badbit is kept without a buffer), then checks the mask.
    void clear(std::uint32_t state = 0);

    std::uint32_t exceptions() const { return exceptions_; }
    // Installs the mask; a bit already set and now masked throws.
    void exceptions(std::uint32_t mask);

    std::uint32_t flags() const { return flags_; }
    void flags(std::uint32_t flags) { flags_ = flags; }
    void setf(std::uint32_t bits) { flags_ |= bits; }
    void unsetf(std::uint32_t bits) { flags_ &= ~bits; }

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }

    std::streambuf* rdbuf() const { return buffer_; }
    StreamBufEx* source() const { return source_; }

    // The registry of object identities and factory references; created on
    // first use of ensure_registry.
    Registry* registry() const { return registry_; }
    void ensure_registry();
    // Installs a registry that the stream does not own.
    void set_registry(Registry* registry);
    // Forgets every object, factory and shared pointer of this scope.
    void reset_registries();

    stream::BoostRegistry& boost_registry();
    std::set<boost::shared_ptr<Object>>& kept_pointers();
    // Holds one count of a block read from this stream until the stream's
    // scope ends, so objects that readers drop stay valid for later
    // references in the same stream.
    void keep_block(PtrRefs* refs);
    // The first kept block whose pointee is the object at this complete
    // address: the block that owns the object while the stream reads.
    PtrRefs* kept_block_of(const void* pointee) const;

    // What failure texts name the stream by: the source's description, the
    // buffer's type name, or the stream's name.
    std::string description() const;

    [[noreturn]] void throw_failure_(const ErrorInfo* info);

protected:
    Stream();
    void bind(std::streambuf* buffer, StreamBufEx* source, Registry* registry);
    std::int64_t tell_(std::ios_base::openmode which);
    std::int64_t seek_(std::int64_t position, std::ios_base::openmode which);
    void delete_side_tables();

    std::string name_;
    std::streambuf* buffer_ = nullptr;
    StreamBufEx* source_ = nullptr;
    Registry* registry_ = nullptr;
    bool owns_registry_ = false;
    std::uint32_t state_ = badbit;
    std::uint32_t exceptions_ = 0;
    std::uint32_t flags_ = with_lengths;
    std::unique_ptr<stream::BoostRegistry> boost_registry_;
    std::unique_ptr<std::set<boost::shared_ptr<Object>>> kept_pointers_;
    std::vector<PtrRefs*> kept_blocks_;
    AddressMap<PtrRefs*> block_owners_;
};

// The reading direction. While bound, the buffer is read and positioned only
// through the stream: the stream keeps track of its position. A memory
// buffer, or a file buffer of this library that allows it, is read ahead in
// chunks and placed back after the bytes the stream used when the stream is
// opened, closed or bound anew (a destroyed stream leaves it where it read
// to).
class IStream : public virtual Stream {
public:
    // Binds the buffer (no source) and a registry the stream does not own.
    explicit IStream(std::streambuf* buffer = nullptr, Registry* registry = nullptr);
    ~IStream() override;

    // Binds a buffer to a stream built without one; a StreamBufEx buffer is
    // also the source of failure descriptions.
    void init(std::streambuf* buffer, Registry* registry = nullptr);

    // Recognises the header, or reads the stream as legacy from where it is.
    void open();
    void close();

    // Strict read of n bytes: a short read sets eofbit + failbit.
    bool read_bytes(void* dst, std::size_t n);
    // Tolerant read; returns the count read.
    std::size_t read_some(void* dst, std::size_t n);

    // Position of the input side; -1 when unknown or after failbit.
    std::int64_t tellg();
    std::int64_t seekg(std::int64_t position);
    // Relative move of the input side; false when the buffer refuses it.
    bool skip_bytes(std::int64_t offset);
    // Moves back over bytes just read (a word that was not a version);
    // nothing happens without a buffer or once failed.
    void step_back(std::size_t bytes);

    // Bytes left before the end of the data, or -1 when the buffer cannot
    // tell. Measures the end once per binding.
    std::int64_t remaining();
    // Refuses a stored count of bytes that cannot be in the rest of the data:
    // sets eofbit + failbit and returns false. Small counts pass unchecked.
    bool check_available(std::uint64_t bytes);

    bool read_string(std::string& s);
    bool read_wstring(std::wstring& s);

    // The value rule: false, with failbit set, when the read was refused or short.
    bool read_value_bytes(void* dst, std::size_t n) {
        if (n <= ahead_end_ - ahead_pos_ && good()) {
            // Read ahead already: no call.
            std::memcpy(dst, ahead_.get() + ahead_pos_, n);
            ahead_pos_ += n;
            position_ += static_cast<std::int64_t>(n);
            return true;
        }
        return read_value_slow(dst, n);
    }

    // Object records.
    Object* read_object_or_skip(AbstractFactory* factory = nullptr);
    // Whether the last read_object_or_skip created its object (rather than
    // returning a reference, null or a skipped record).
    bool last_object_was_new() const { return last_object_new_; }
    void* read_raw_object(AbstractFactory* factory = nullptr);

protected:
    // Forgets the known position and end (and what was read ahead), for a
    // buffer that was reopened.
    void forget_position();

private:
    std::streamsize get_(void* dst, std::size_t n);
    bool read_value_slow(void* dst, std::size_t n);
    // Places the buffer back after the bytes the stream used, forgetting
    // what it read ahead.
    void give_back();
    // Whether the buffer may be read ahead.
    bool ahead_allowed();

    Registry* legacy_registry_ = nullptr;
    bool last_object_new_ = false;
    std::int64_t position_ = -1;     // -1 unknown
    std::int64_t end_position_ = -2; // -2 not measured, -1 unknown
    // A buffer that tells its position is read ahead: it is ahead of the
    // stream by the bytes from ahead_pos_ to ahead_end_.
    std::unique_ptr<char[]> ahead_;
    std::size_t ahead_pos_ = 0;
    std::size_t ahead_end_ = 0;
    int ahead_allowed_ = -1; // -1 not asked yet
};

// The writing direction.
class OStream : public virtual Stream {
public:
    explicit OStream(std::streambuf* buffer = nullptr, Registry* registry = nullptr);
    ~OStream() override;

    void init(std::streambuf* buffer, Registry* registry = nullptr);

    // Writes the header and the flags.
    void open();
    void close();

    bool write_bytes(const void* src, std::size_t n);

    std::int64_t tellp();
    std::int64_t seekp(std::int64_t position);

    // The value rule: nothing is written while the stream is not good.
    bool write_value_bytes(const void* src, std::size_t n);

    void write_string(const char* data, std::size_t size);
    void write_string(const std::string& s) { write_string(s.data(), s.size()); }
    // count is in wchar_t; the stream stores UTF-16 units.
    void write_wstring(const wchar_t* data, std::size_t count);
    void write_wstring(const std::wstring& s) { write_wstring(s.data(), s.size()); }

    // Object records: a class-object record of the object under the class
    // name, or of null; an anonymous object is always stored in full.
    void write_object(const Object* object, const std::string& class_name, bool anonymous = false);
    void write_object(const Object* object, const char* class_name, bool anonymous = false) {
        write_object(object, std::string(class_name ? class_name : ""), anonymous);
    }
    // The object under the stored name of its dynamic type.
    void write_object(const Object* object, bool anonymous = false);
    void write_raw_object(const void* address, std::uint32_t size, const std::string& name,
                          bool anonymous = false);

private:
    // The stored name of the object's dynamic type, remembered for the type
    // last written.
    const std::string& class_name_of(const Object& object);

    // With lengths, an object's data is collected in memory first, one
    // buffer per nesting level, so the stream's buffer is never repositioned.
    std::vector<std::unique_ptr<StagingBuf>> staging_;
    std::size_t staging_depth_ = 0;
    const std::type_info* named_type_ = nullptr;
    std::uint64_t named_version_ = 0;
    std::string type_name_;
};

// Values: the fixed-width little-endian image of a trivially copyable value.
template <class T>
    requires std::is_trivially_copyable_v<T>
bool read_value(IStream& is, T& v) {
    return is.read_value_bytes(&v, sizeof v);
}

template <class T>
    requires std::is_trivially_copyable_v<T>
bool write_value(OStream& os, const T& v) {
    return os.write_value_bytes(&v, sizeof v);
}

// A bool is one byte, 0 or 1.
bool read_bool(IStream& is, bool& b);
bool write_bool(OStream& os, bool b);

// A pair of 4-byte values (a point, a size) as one 8-byte value.
template <class T>
    requires(std::is_trivially_copyable_v<T> && sizeof(T) == 8)
bool read_point(IStream& is, T& v) {
    return read_value(is, v);
}

inline bool read_string(IStream& is, std::string& s) { return is.read_string(s); }
inline void write_string(OStream& os, const std::string& s) { os.write_string(s); }
inline bool read_wstring(IStream& is, std::wstring& s) { return is.read_wstring(s); }
inline void write_wstring(OStream& os, const std::wstring& s) { os.write_wstring(s); }

// Marker that a sequence reader may meet in place of the count; the real
// count follows it.
inline constexpr std::uint32_t count_marker = 0xFFFFFFFE;

// Reads a sequence count: the marker when accepted, then a check that count
// elements of at least min_element_bytes each fit in the rest of the data.
// False (with failbit) on failure.
bool read_count(IStream& is, std::uint32_t& count, bool accept_marker,
                std::size_t min_element_bytes);
// Room to reserve for count elements that passed read_count.
std::size_t reserve_hint(std::uint32_t count);

// Sequences of serialisable members: u32 count, then the elements, each by
// write_element(os, element). Stops at the first element after which the
// stream failed.
template <class Container, class WriteElement>
void write_sequence(OStream& os, const Container& c, WriteElement write_element) {
    if (!write_value(os, static_cast<std::uint32_t>(c.size())))
        return;
    for (const auto& element : c) {
        write_element(os, element);
        if (os.fail())
            return;
    }
}

// Reads a sequence into a container with push_back (a vector gets room
// reserved): read_element(is, element) reads one element. Accepts the marker
// unless told otherwise.
template <class Container, class ReadElement>
bool read_sequence(IStream& is, Container& c, ReadElement read_element, bool accept_marker = true,
                   std::size_t min_element_bytes = 1) {
    c.clear();
    std::uint32_t count = 0;
    if (!read_count(is, count, accept_marker, min_element_bytes))
        return false;
    if constexpr (requires { c.reserve(std::size_t{}); })
        c.reserve(reserve_hint(count));
    for (std::uint32_t i = 0; i < count; ++i) {
        typename Container::value_type element{};
        read_element(is, element);
        if (is.fail())
            return false;
        c.push_back(std::move(element));
    }
    return true;
}

void write_string_vector(OStream& os, const std::string* first, const std::string* last);
void write_string_vector(OStream& os, const std::vector<std::string>& v);
bool read_string_vector(IStream& is, std::vector<std::string>& v);
void write_string_set(OStream& os, const std::set<std::string>& s);
// The set reader does not accept the count marker.
bool read_string_set(IStream& is, std::set<std::string>& s);

// Versioned blocks: write own version first; reading a newer version than
// supported throws IOVersionException naming the block.
inline void write_version(OStream& os, std::uint32_t version) { write_value(os, version); }
std::uint32_t read_version(IStream& is, std::uint32_t supported, const char* block_name);

} // namespace io
} // namespace orvex
