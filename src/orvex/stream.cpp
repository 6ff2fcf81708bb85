/*
 * Reads and writes graphs of objects as binary data over a std::streambuf. A registry handles each
 * object's header, so that a repeated object is stored as a reference, and the object then reads
 * or writes its own data, which may nest further objects. The output side writes a signature and
 * flags on opening; the input side probes for them and falls back to a legacy registry when they
 * are absent. Errors collect in state bits and throw only when the exception mask asks for it.
 * Input keeps its own position and a read-ahead window, output stages object data to learn its
 * length, and closing drops the registry's entries and the pointers kept alive while reading.
 */
#include "m/stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <typeinfo>

#include "m/allocator.h"
#include "m/factory.h"
#include "m/file.h"
#include "m/log.h"
#include "m/ptr.h"
#include "m/stream_registry.h"
#include "m/text.h"
#include "stream_detail.h"

namespace orvex::io {

namespace {

// As a stored string count this reads as an empty string, and as an object length it means that
// the length is unknown. The writers refuse sizes from this value up, so a real size never
// collides with it.
constexpr std::uint32_t empty_string_count = 0xFFFFFFFF;
// Stored counts up to this many bytes are read without asking how much data
// is left; larger ones are checked first and read in chunks.
constexpr std::uint64_t unchecked_bytes = 64 * 1024;
// A damaged count can make a string grow by at most one such chunk beyond the data really read.
constexpr std::size_t read_chunk = 1024 * 1024;
// Elements reserved for a sequence before its elements were read.
constexpr std::uint32_t max_reserve = 4096;
// Buffers that tell their position are read ahead in chunks of this size;
// larger reads go straight to the buffer.
constexpr std::size_t read_ahead = 4096;

std::string escape_tag(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Exceptions and error information

Failure::Failure(const char* message)
    : Exception(message && *message ? message : "i/o error") {}

// A null block name is replaced by an empty one, because adding a null pointer to a std::string is
// undefined.
IOVersionException::IOVersionException(std::uint32_t stored_version, const char* block_name,
                                       std::uint32_t supported_version)
    : Exception("Attempt to load a newer version (" + std::to_string(stored_version) +
                ") of io-block " + (block_name ? block_name : "") +
                ". The maximum supported loadable version: " + std::to_string(supported_version)) {}

// Appends up to three parts to the buffer, with n as the running length: the text for the code,
// the source's system error and the base description. Codes 1 to 5 pick a text, code 0 adds
// nothing, and a code outside the table adds an empty text instead of indexing past its end.
int Stream::Error::describe(char* buf, int size) const {
    static const char* const texts[] = {
        "",
        "reading rw1 header failed",
        "g1rw streams packed with dkpack are not supported",
        "Encrypted g1rw streams are not supported",
        "Unknown g1rw stream packer type",
        "z_uncompress() failed while opening g1rw stream",
    };
    int n = 0;
    if (code_ != 0) {
        const char* text = code_ > 0 && code_ < 6 ? texts[code_] : "";
        char part[128];
        std::snprintf(part, sizeof part, " %s", text);
        n += put_text(buf, size, part);
    }
    if (stream_ && stream_->source()) {
        if (const SystemErrorInfo* error = stream_->source()->error_info())
            n += error->describe(buf + n, size - n);
    }
    return n + ErrorInfo::describe(buf + n, size - n);
}

// ---------------------------------------------------------------------------
// Stream

Stream::Stream() = default;

Stream::~Stream() {
    delete_side_tables();
    if (owns_registry_)
        delete registry_;
}

// Starts the stream anew: errors and the exception mask are dropped and lengths are switched on.
// The registry passed in stays the caller's. Without a buffer the stream is bad from the start,
// and because state_ is set directly, that does not throw here.
void Stream::bind(std::streambuf* buffer, StreamBufEx* source, Registry* registry) {
    delete_side_tables();
    if (owns_registry_)
        delete registry_;
    buffer_ = buffer;
    source_ = source;
    registry_ = registry;
    owns_registry_ = false;
    state_ = buffer ? 0 : badbit;
    exceptions_ = 0;
    flags_ = with_lengths;
}

// Releasing a block may destroy its object and run code that comes back to this stream. The list
// is therefore moved out and the lookup table cleared first, so that no block already released can
// be found.
void Stream::delete_side_tables() {
    boost_registry_.reset();
    std::vector<PtrRefs*> blocks;
    blocks.swap(kept_blocks_);
    block_owners_.clear();
    for (PtrRefs* refs : blocks)
        refs->release();
    kept_pointers_.reset();
}

// Adds the stream's own reference, which lasts until delete_side_tables and keeps the object alive
// between the pointers read to it. A block without a pointee is held as well, but cannot be looked
// up by address.
void Stream::keep_block(PtrRefs* refs) {
    refs->add_ref();
    kept_blocks_.push_back(refs);
    if (const void* pointee = refs->pointee())
        block_owners_.insert(pointee, refs);
}

// The key is the address that the block reports for its pointee. Callers pass the address of the
// complete object, since a base class pointer may differ from it under multiple inheritance.
PtrRefs* Stream::kept_block_of(const void* pointee) const {
    PtrRefs* const* owner = pointee ? block_owners_.find(pointee) : nullptr;
    return owner ? *owner : nullptr;
}

// Bits are only added here. The test covers the whole state, so a masked bit left from an earlier
// error throws again even when the new bits are not masked. The state is stored before the throw
// and can be inspected by the handler.
void Stream::setstate(std::uint32_t bits, const ErrorInfo* info) {
    state_ |= bits;
    if (!buffer_)
        state_ |= badbit;
    if (state_ & exceptions_)
        throw_failure_(info);
}

// Replaces the state rather than adding to it, but a stream without a buffer cannot lose its
// badbit.
void Stream::clear(std::uint32_t state) {
    state_ = state | (buffer_ ? 0 : badbit);
    if (state_ & exceptions_)
        throw_failure_(nullptr);
}

// Throws at once when a bit of the new mask is already set, so an earlier error does not go
// unnoticed.
void Stream::exceptions(std::uint32_t mask) {
    exceptions_ = mask;
    if (state_ & exceptions_)
        throw_failure_(nullptr);
}

// A registry created here belongs to the stream. One that came through bind or set_registry is
// never deleted through this flag.
void Stream::ensure_registry() {
    if (!registry_) {
        registry_ = new Registry2();
        owns_registry_ = true;
    }
}

// Passing the current registry changes nothing, so one the stream owns is neither deleted nor
// disowned.
void Stream::set_registry(Registry* registry) {
    if (registry == registry_)
        return;
    delete_side_tables();
    if (owns_registry_)
        delete registry_;
    registry_ = registry;
    owns_registry_ = false;
}

void Stream::reset_registries() {
    delete_side_tables();
    if (registry_)
        registry_->reset();
}

stream::BoostRegistry& Stream::boost_registry() {
    if (!boost_registry_)
        boost_registry_ = std::make_unique<stream::BoostRegistry>();
    return *boost_registry_;
}

std::set<boost::shared_ptr<Object>>& Stream::kept_pointers() {
    if (!kept_pointers_)
        kept_pointers_ = std::make_unique<std::set<boost::shared_ptr<Object>>>();
    return *kept_pointers_;
}

// Returns -1 when the stream has failed or the buffer cannot tell its position, and leaves the
// state bits untouched.
std::int64_t Stream::tell_(std::ios_base::openmode which) {
    if (!buffer_ || fail())
        return -1;
    const auto pos = buffer_->pubseekoff(0, std::ios_base::cur, which);
    return pos == std::streampos(-1) ? -1 : static_cast<std::int64_t>(pos);
}

// Position -1 is the error value of tell_, so handing on the result of a failed tell is refused
// instead of seeking.
std::int64_t Stream::seek_(std::int64_t position, std::ios_base::openmode which) {
    if (!buffer_ || fail() || position == -1)
        return -1;
    const auto pos = buffer_->pubseekpos(position, which);
    return pos == std::streampos(-1) ? -1 : static_cast<std::int64_t>(pos);
}

std::string Stream::description() const {
    if (source_)
        return source_->description();
    if (buffer_)
        return readable_type_name(typeid(*buffer_));
    return name_;
}

// Wraps the given error in a new one and adds the stream's description as context only when the
// error brings none. The caller's info is not modified, and a missing one is replaced by a general
// text.
void Stream::throw_failure_(const ErrorInfo* info) {
    const TextualErrorInfo fallback("i/o error");
    const ErrorInfo* given = info ? info : &fallback;
    ErrorInfo chain(nullptr, given);
    std::string context;
    if (!given->context() || !*given->context()) {
        context = description();
        chain.set_context(context.c_str());
    }
    Failure exc(chain);
    if (trace_throw(SourceLocation{"src/orvex/stream", 75, "orvex::io::Stream::throw_failure_"}, exc))
        debug_break();
    throw exc;
}

// ---------------------------------------------------------------------------
// IStream

IStream::IStream(std::streambuf* buffer, Registry* registry) { bind(buffer, nullptr, registry); }

// ~Stream runs after this body and looks at registry_, so the pointer is cleared before the
// registry it names is deleted.
IStream::~IStream() {
    // The buffer is left where the stream read to: it may be gone already
    // (a member of a derived stream).
    if (registry_ == legacy_registry_)
        registry_ = nullptr;
    delete legacy_registry_;
}

// Unread bytes go back first, while buffer_ still names the old buffer. A plain std::streambuf
// gives a null source, which the error texts and description() allow for. Setting ahead_allowed_
// to -1 makes the new buffer be asked again.
void IStream::init(std::streambuf* buffer, Registry* registry) {
    give_back();
    if (registry_ == legacy_registry_)
        registry_ = nullptr;
    delete legacy_registry_;
    legacy_registry_ = nullptr;
    bind(buffer, dynamic_cast<StreamBufEx*>(buffer), registry);
    forget_position();
    ahead_allowed_ = -1;
}

bool IStream::ahead_allowed() {
    if (ahead_allowed_ < 0) {
        // Buffers known to seek exactly and to hand out what they have.
        const auto* own = dynamic_cast<const StreamBufEx*>(buffer_);
        // The type must be exactly std::stringbuf, because a class derived from it may override
        // reading or seeking.
        ahead_allowed_ = own ? own->allows_read_ahead() : buffer_ && typeid(*buffer_) == typeid(std::stringbuf);
    }
    return ahead_allowed_ > 0;
}

// Position -1 stands for unknown. For the end, -2 means not measured yet and -1 that it cannot be
// measured, so remaining() does not try again.
void IStream::forget_position() {
    position_ = -1;
    end_position_ = -2;
    ahead_pos_ = ahead_end_ = 0;
}

// Moves the buffer back over what was read ahead but not used: with 4096 bytes in the window and
// 100 used, it steps back 3996. The position counts used bytes only and so stays right. If the
// step fails it becomes unknown, and an exception from the buffer is not passed on.
void IStream::give_back() {
    const std::size_t unread = ahead_end_ - ahead_pos_;
    ahead_pos_ = ahead_end_ = 0;
    if (unread == 0 || !buffer_)
        return;
    try {
        const auto back = static_cast<std::streamoff>(unread);
        if (buffer_->pubseekoff(-back, std::ios_base::cur, std::ios_base::in) == std::streampos(-1))
            position_ = -1;
    } catch (...) {
        position_ = -1;
    }
}

// Serves the window first, then refills it or reads directly. With 10 bytes left and 30 wanted, 10
// are copied, the window is refilled, and 20 more come from its start. If the refill brings only
// 12, those are copied and the last 8 are asked from the buffer directly, which keeps the order
// because the window is then used up.
std::streamsize IStream::get_(void* dst, std::size_t n) {
    char* out = static_cast<char*>(dst);
    std::size_t got = 0;
    if (ahead_pos_ < ahead_end_) {
        got = std::min(n, ahead_end_ - ahead_pos_);
        const char* from = ahead_.get() + ahead_pos_;
        if (got == 4)
            std::memcpy(out, from, 4); // the common value, copied inline
        else
            std::memcpy(out, from, got);
        ahead_pos_ += got;
        position_ += static_cast<std::int64_t>(got);
        if (got == n)
            return static_cast<std::streamsize>(n);
    }
    try {
        std::size_t want = n - got;
        // Reading ahead needs a known position, which the first tellg() supplies, as in open().
        // Until then each read goes straight to the buffer.
        if (want < read_ahead && position_ >= 0 && ahead_allowed()) {
            // The buffer is ahead of the stream by what is not used yet.
            if (!ahead_)
                ahead_ = std::make_unique<char[]>(read_ahead);
            const std::streamsize filled = buffer_->sgetn(ahead_.get(), static_cast<std::streamsize>(read_ahead));
            ahead_end_ = filled > 0 ? static_cast<std::size_t>(filled) : 0;
            ahead_pos_ = std::min(want, ahead_end_);
            std::memcpy(out + got, ahead_.get(), ahead_pos_);
            got += ahead_pos_;
            position_ += static_cast<std::int64_t>(ahead_pos_);
            want -= ahead_pos_;
            if (want == 0 || ahead_end_ == read_ahead)
                return static_cast<std::streamsize>(got);
            // A short chunk: whatever else the buffer gives.
        }
        const std::streamsize direct = buffer_->sgetn(out + got, static_cast<std::streamsize>(want));
        if (position_ >= 0)
            position_ += direct;
        return static_cast<std::streamsize>(got) + direct;
    } catch (...) {
        position_ = -1;
        ahead_pos_ = ahead_end_ = 0;
        // The bits are set directly because setstate could throw a Failure in place of the
        // buffer's own exception, which has to reach the caller.
        state_ |= badbit | failbit;
        throw;
    }
}

// Does not check for earlier errors; read_value_slow does that for values. After a short read the
// destination may already hold the bytes that did arrive.
bool IStream::read_bytes(void* dst, std::size_t n) {
    if (!buffer_) {
        setstate(badbit | failbit);
        return false;
    }
    const std::streamsize got = get_(dst, n);
    if (got < static_cast<std::streamsize>(n)) {
        setstate(eofbit | failbit);
        return false;
    }
    return true;
}

bool IStream::read_value_slow(void* dst, std::size_t n) {
    if (!good()) {
        setstate(failbit);
        return false;
    }
    return read_bytes(dst, n);
}

// Accepts a partial result: asking for 8 bytes with 3 left returns 3 and sets only eofbit, while
// finding nothing sets failbit too.
std::size_t IStream::read_some(void* dst, std::size_t n) {
    if (!good()) {
        setstate(failbit);
        return 0;
    }
    if (!buffer_) {
        setstate(badbit | failbit);
        return 0;
    }
    const std::streamsize got = get_(dst, n);
    if (got < static_cast<std::streamsize>(n))
        setstate(got == 0 ? eofbit | failbit : eofbit);
    return static_cast<std::size_t>(got);
}

// The buffer is asked only while the position is unknown. The window is empty whenever that is so,
// which is why the buffer's position is then also the stream's.
std::int64_t IStream::tellg() {
    if (!buffer_ || fail())
        return -1;
    if (position_ < 0)
        position_ = tell_(std::ios_base::in);
    return position_;
}

// A failed seek returns -1 without setting an error bit, so the caller has to test the result.
std::int64_t IStream::seekg(std::int64_t position) {
    const bool moves = buffer_ && !fail() && position != -1;
    if (moves)
        ahead_pos_ = ahead_end_ = 0; // the buffer is placed anew
    const std::int64_t result = seek_(position, std::ios_base::in);
    if (moves)
        position_ = result;
    return result;
}

// With 100 of 4096 window bytes used, offsets from -100 to 3996 only move the index. A longer move
// gives the unread bytes back first, because a relative seek would otherwise start from the end of
// the window.
bool IStream::skip_bytes(std::int64_t offset) {
    if (!buffer_ || fail())
        return false;
    if (ahead_end_ > 0 && offset >= -static_cast<std::int64_t>(ahead_pos_) &&
        offset <= static_cast<std::int64_t>(ahead_end_ - ahead_pos_)) {
        // Inside what was read ahead.
        ahead_pos_ = static_cast<std::size_t>(static_cast<std::int64_t>(ahead_pos_) + offset);
        position_ += offset;
        return true;
    }
    give_back();
    const auto result = buffer_->pubseekoff(offset, std::ios_base::cur, std::ios_base::in);
    position_ = result == std::streampos(-1) ? -1 : static_cast<std::int64_t>(result);
    return result != std::streampos(-1);
}

void IStream::step_back(std::size_t bytes) {
    if (buffer_ && !fail() && !skip_bytes(-static_cast<std::int64_t>(bytes))) {
        const TextualErrorInfo info("Failed to step back in the stream.");
        setstate(failbit, &info);
    }
}

// Returns -1 when the size cannot be known, which callers must tell apart from 0 for no data left.
// The end is measured once and remembered until forget_position.
std::int64_t IStream::remaining() {
    if (!buffer_ || fail())
        return -1;
    const std::int64_t here = tellg();
    if (here < 0)
        return -1;
    if (end_position_ == -2) {
        // Measuring moves the buffer and places it back where the stream is.
        ahead_pos_ = ahead_end_ = 0;
        const auto end = buffer_->pubseekoff(0, std::ios_base::end, std::ios_base::in);
        end_position_ = end == std::streampos(-1) ? -1 : static_cast<std::int64_t>(end);
        // Having moved to the end, the buffer must get back to where the stream is. If it cannot,
        // further reads would deliver the wrong data, so the stream is marked bad.
        if (buffer_->pubseekpos(here, std::ios_base::in) == std::streampos(-1)) {
            position_ = -1;
            const TextualErrorInfo info("Failed to measure the stream.");
            setstate(badbit | failbit, &info);
            return -1;
        }
    }
    if (end_position_ < 0)
        return -1;
    return std::max<std::int64_t>(0, end_position_ - here);
}

// Guards allocations against damaged counts. 65536 bytes pass without a check, while 65537 with
// 1000 left fail. A stream that cannot tell its size passes too, unless measuring it broke the
// stream.
bool IStream::check_available(std::uint64_t bytes) {
    if (bytes <= unchecked_bytes)
        return true;
    const std::int64_t left = remaining();
    if (left < 0 || bytes <= static_cast<std::uint64_t>(left))
        return !fail();
    const TextualErrorInfo info("Stored count exceeds the remaining data.");
    setstate(eofbit | failbit, &info);
    return false;
}

namespace {

// A stored unit count and that many units, read in bounded chunks.
template <class Units> bool read_counted(IStream& is, Units& out) {
    out.clear();
    std::uint32_t count = 0;
    if (!read_value(is, count))
        return false;
    // Both values stand for an empty string and count as a successful read.
    if (count == empty_string_count || count == 0)
        return true;
    constexpr std::size_t unit = sizeof(typename Units::value_type);
    if (!is.check_available(std::uint64_t(unit) * count))
        return false;
    // For 2-byte units a chunk is 524288 units, so a count of 1200000 is read as 524288, 524288
    // and 151424. When a chunk fails, the output keeps its size up to that chunk and must not be
    // used.
    for (std::size_t done = 0; done < count;) {
        const std::size_t chunk = std::min<std::size_t>(count - done, read_chunk / unit);
        out.resize(done + chunk);
        if (!is.read_bytes(out.data() + done, unit * chunk))
            return false;
        done += chunk;
    }
    return true;
}

} // namespace

bool IStream::read_string(std::string& s) { return read_counted(*this, s); }

// The target is cleared first and filled only after all units were read, so a failed read leaves
// it empty.
bool IStream::read_wstring(std::wstring& s) {
    s.clear();
    std::u16string units;
    if (!read_counted(*this, units))
        return false;
    s = from_utf16(units);
    return true;
}

void IStream::open() {
    give_back();
    forget_position();
    // Remembered for the return to the start of a legacy stream. The call also makes the position
    // known, which allows reading ahead from here on.
    const std::int64_t start = tellg();
    if (start < 0)
        flags_ &= ~with_lengths;

    if (registry_ == legacy_registry_)
        registry_ = nullptr;
    delete legacy_registry_;
    legacy_registry_ = nullptr;
    set_registry(nullptr);

    // Probe the header with only badbit masked: a short stream is legacy,
    // not a failure.
    const std::uint32_t saved_state = state_;
    const std::uint32_t saved_mask = exceptions_;
    exceptions_ = badbit;
    char head[magic_size];
    bool current = false;
    std::uint32_t stored_flags = 0;
    if (read_value_bytes(head, 4) && std::memcmp(head, magic, 4) == 0) {
        state_ = saved_state;
        // The first 4 bytes were compared alone, so data of another kind is recognised before the
        // rest is read. Here the full signature and the flags must follow, or the stream is taken
        // as legacy.
        if (read_some(head + 4, magic_size - 4) == magic_size - 4 &&
            std::memcmp(head, magic, magic_size) == 0 && read_value(*this, stored_flags))
            current = true;
    }
    // Drops whatever end or failure bits the probe left, before the old mask comes back into
    // force.
    state_ = saved_state;
    exceptions_ = saved_mask;

    if (current) {
        // The stored flags decide whether lengths are present, whatever this stream was set to
        // before. No registry is set on this path, so ensure_registry makes a Registry2 for the
        // first object.
        stored_flags &= ~reserved_flag;
        flags_ &= ~with_lengths;
        flags_ |= stored_flags;
        return;
    }

    state_ = buffer_ ? 0 : badbit;
    legacy_registry_ = new Registry1();
    set_registry(legacy_registry_);
    flags_ &= ~with_lengths;
    // The probed bytes are data in a legacy stream and must be read again. When the start was
    // unknown (-1), seekg refuses and opening fails.
    if (seekg(start) < 0) {
        const TextualErrorInfo info("Failed to open legacy stream.");
        setstate(failbit, &info);
    }
}

// Giving back unread bytes leaves the buffer at the first byte this stream did not use, so another
// reader can go on from there.
void IStream::close() {
    give_back();
    reset_registries();
    forget_position();
}

// Reads one object, a reference to an earlier one, or a null. When the registry reports no new
// object, its pointer is returned as it is and last_object_new_ stays false. A null result can
// also mean a failure or a skipped object, which the state bits tell apart.
Object* IStream::read_object_or_skip(AbstractFactory* factory) {
    last_object_new_ = false;
    ensure_registry();
    RecordHeader header{nullptr, factory};
    std::uint32_t key = 0;
    if (!registry_->read_object_header(*this, header, key, RecordKind::object))
        return static_cast<Object*>(header.object);

    if (!header.factory) {
        // Unknown class: step over its data.
        bool skipped = false;
        // Without lengths there is no way to find where the unknown data ends, so the stream
        // cannot go on and fails.
        if (!(flags_ & with_lengths)) {
            ORVEX_LOG(io_error_channel()) << "Failed to skip object." << std::endl;
        } else {
            std::uint32_t length = 0;
            if (!read_value(*this, length))
                return nullptr;
            if (length == empty_string_count) {
                ORVEX_LOG(io_error_channel()) << "Data length is not available for skipping." << std::endl;
            } else {
                // A seek past the end may be accepted by some buffers, so the length is compared
                // with the remaining data first: 500 bytes with 200 left is refused. When the size
                // is unknown, the seek alone decides.
                const std::int64_t left = remaining();
                skipped = !(left >= 0 && length > static_cast<std::uint64_t>(left)) &&
                          skip_bytes(length);
                if (!skipped) {
                    ORVEX_LOG(io_error_channel()) << "Seek failed while skipping data." << std::endl;
                }
            }
        }
        if (!skipped) {
            setstate(failbit);
            return nullptr;
        }
        // The key is taken up with a null object, so later references to the skipped object
        // resolve to null.
        registry_->register_object(nullptr, key, RecordKind::object);
        ORVEX_LOG(io_warning_channel()) << "Object skipped." << std::endl;
        setstate(lossbit);
        return nullptr;
    }

    std::uint32_t length = 0;
    std::int64_t start = -1;
    if (flags_ & with_lengths) {
        if (!read_value(*this, length) || !check_available(length))
            return nullptr;
        // Taken after the length field, so that the difference to the end position counts only the
        // object's own data.
        start = tellg();
    }

    void* created = header.factory->create_obj();
    Object* object = header.factory->as_object(created);
    if (!object) {
        header.factory->destroy_obj(created);
        const TextualErrorInfo info("The stored class is not serialisable.");
        setstate(failbit, &info);
        return nullptr;
    }
    // Registered before its data, so references to it inside resolve to it.
    registry_->register_object(object, key, RecordKind::object);
    // On a throw the object is dropped, unless a pointer read inside its own
    // data (a back-reference) already owns it: that owner frees it with the
    // stream's scope.
    auto abandon = [&] {
        // The registry entry goes first, as it would otherwise point at freed memory.
        registry_->unregister_object(key);
        if (!kept_block_of(dynamic_cast<const void*>(object)))
            header.factory->destroy_obj(created);
    };
    try {
        object->read(*this);
    } catch (...) {
        abandon();
        throw;
    }

    if (flags_ & with_lengths) {
        const std::int64_t end = tellg();
        if (start >= 0 && end >= 0 && end - start != static_cast<std::int64_t>(length)) {
            ORVEX_LOG(general_error_channel())
                << "Object: " << header.factory->name() << " - "
                << (end - start < static_cast<std::int64_t>(length) ? "loaded less than must"
                                                                     : "loaded more than must")
                << std::endl;
            // With a masked bit setstate throws, and the object must then be dropped as after a
            // failed read. Without one the object is returned, though the stream is marked bad.
            try {
                setstate(badbit | failbit);
            } catch (...) {
                abandon();
                throw;
            }
        }
    }
    // Set last, because objects nested in this one's data went through the same method and changed
    // the flag.
    last_object_new_ = true;
    return object;
}

// Reads a plain block of bytes with its size in front. The memory comes from the factory or,
// without one, from Allocator, and every failure path returns it the same way.
void* IStream::read_raw_object(AbstractFactory* factory) {
    ensure_registry();
    RecordHeader header{nullptr, factory};
    std::uint32_t key = 0;
    if (!registry_->read_object_header(*this, header, key, RecordKind::raw))
        return header.object;

    std::uint32_t size = 0;
    if (!read_value(*this, size) || !check_available(size))
        return nullptr;
    AbstractFactory* f = header.factory;
    // A larger record would write past the end of the factory's object. A smaller one is accepted
    // and fills only its beginning.
    if (f && size > f->object_size()) {
        ORVEX_LOG(io_error_channel()) << "Raw record of " << size << " bytes does not fit its factory '"
                                      << f->name() << "'." << std::endl;
        setstate(failbit);
        return nullptr;
    }
    void* memory = f ? f->create_obj() : Allocator::allocate(size);
    bool ok = false;
    try {
        ok = read_bytes(memory, size);
    } catch (...) {
        f ? f->destroy_obj(memory) : Allocator::deallocate(memory);
        throw;
    }
    if (!ok) {
        f ? f->destroy_obj(memory) : Allocator::deallocate(memory);
        return nullptr;
    }
    // Registered after the data, unlike an object, since plain bytes cannot refer back to
    // themselves. A failed read thus leaves no entry to remove.
    registry_->register_object(memory, key, RecordKind::raw);
    return memory;
}

// ---------------------------------------------------------------------------
// OStream

OStream::OStream(std::streambuf* buffer, Registry* registry) { bind(buffer, nullptr, registry); }

OStream::~OStream() = default;

void OStream::init(std::streambuf* buffer, Registry* registry) {
    bind(buffer, dynamic_cast<StreamBufEx*>(buffer), registry);
}

bool OStream::write_bytes(const void* src, std::size_t n) {
    // Writing nothing succeeds even without a buffer and leaves the state alone.
    if (n == 0)
        return true;
    if (!buffer_) {
        setstate(badbit | failbit);
        return false;
    }
    std::streamsize put;
    try {
        // Holds only while the buffer in use is the staging buffer of the innermost object.
        // Otherwise the bytes take the ordinary route, where a short write is an error.
        if (staging_depth_ > 0 && buffer_ == staging_[staging_depth_ - 1].get()) {
            // The object's own staging buffer, written without a virtual call.
            staging_[staging_depth_ - 1]->put(static_cast<const char*>(src), n);
            return true;
        }
        put = buffer_->sputn(static_cast<const char*>(src), static_cast<std::streamsize>(n));
    } catch (...) {
        state_ |= badbit | failbit;
        throw;
    }
    if (put < static_cast<std::streamsize>(n)) {
        setstate(eofbit | failbit);
        return false;
    }
    return true;
}

// A stream already in error writes nothing and adds no further bit, whereas a read in that state
// sets failbit.
bool OStream::write_value_bytes(const void* src, std::size_t n) {
    if (!good())
        return false;
    if (!buffer_) {
        setstate(badbit | failbit);
        return false;
    }
    return write_bytes(src, n);
}

std::int64_t OStream::tellp() { return tell_(std::ios_base::out); }

std::int64_t OStream::seekp(std::int64_t position) { return seek_(position, std::ios_base::out); }

void OStream::open() {
    // Has to come before the flags are written below, because a reader relies on them to know
    // whether lengths follow.
    if (tellp() < 0)
        flags_ &= ~with_lengths;
    if (good()) {
        if (buffer_)
            write_bytes(magic, magic_size);
        else
            setstate(badbit | failbit);
    }
    write_value(*this, flags_);
}

void OStream::close() { reset_registries(); }

// "abc" becomes the 4-byte count 3 and three bytes, with no terminator. The size is checked before
// anything is written, so a refused string leaves no half record.
void OStream::write_string(const char* data, std::size_t size) {
    if (size >= empty_string_count) {
        const TextualErrorInfo info("String too long for an object stream.");
        setstate(failbit, &info);
        return;
    }
    write_value(*this, static_cast<std::uint32_t>(size));
    if (good() && size > 0)
        write_bytes(data, size);
}

// The count is in 16-bit units after conversion, not in wchar_t, so it can exceed the count passed
// in where one character needs two units.
void OStream::write_wstring(const wchar_t* data, std::size_t count) {
    const std::u16string units = to_utf16(std::wstring_view(data, count));
    if (units.size() >= empty_string_count) {
        const TextualErrorInfo info("String too long for an object stream.");
        setstate(failbit, &info);
        return;
    }
    write_value(*this, static_cast<std::uint32_t>(units.size()));
    if (good() && !units.empty())
        write_bytes(units.data(), 2 * units.size());
}

// Remembers the name of the last type, so a run of objects of one class looks it up once. A
// changed version number makes it look again. The returned reference points at that memory and is
// overwritten when an object of another type is named.
const std::string& OStream::class_name_of(const Object& object) {
    const std::type_info& type = typeid(object);
    const std::uint64_t version = stored_names_version();
    if (!named_type_ || *named_type_ != type || named_version_ != version) {
        type_name_ = stored_class_name(type);
        named_type_ = &type;
        named_version_ = version;
    }
    return type_name_;
}

void OStream::write_object(const Object* object, bool anonymous) {
    if (!object) {
        write_object(object, std::string(), anonymous);
        return;
    }
    // The name is only read before the object's data is written, which may
    // name other types.
    write_object(object, class_name_of(*object), anonymous);
}

void OStream::write_object(const Object* object, const std::string& class_name, bool anonymous) {
    if (!object)
        anonymous = false;
    ensure_registry();
    // False means the header alone was enough, as for an object written before, so no data may
    // follow.
    if (!registry_->write_object_header(*this, object, class_name, anonymous)) {
        ORVEX_LOG(object_trace_channel()) << "<reference/>" << std::endl;
        return;
    }
    ORVEX_LOG(object_trace_channel()) << "<object tag=\"" << escape_tag(class_name) << "\">" << std::endl;
    // From here on class_name may be the stream's remembered type name,
    // which nested objects overwrite: it is not read again.

    auto write_data = [&] {
        try {
            object->write(*this);
        } catch (...) {
            state_ |= badbit | failbit;
            throw;
        }
    };
    // The length precedes the data but is known only afterwards, so the data is collected in
    // memory first. If a nested object has 10 bytes of data, its header, its 4-byte length and
    // those 10 bytes land in the outer object's staging buffer and count towards the outer length.
    if ((flags_ & with_lengths) && good()) {
        // One buffer per nesting level, kept for later objects. They are held by pointer, so the
        // reference taken below survives when a nested object makes the vector grow.
        if (staging_depth_ == staging_.size())
            staging_.push_back(std::make_unique<StagingBuf>());
        StagingBuf& staged = *staging_[staging_depth_];
        staged.reset();
        std::streambuf* const target = buffer_;
        {
            // The object's data goes to the staging buffer of this level.
            struct Redirect {
                OStream& os;
                std::streambuf* target;
                // Runs on an exception as well, so the stream never keeps writing into a staging
                // buffer after the object is abandoned.
                ~Redirect() {
                    os.buffer_ = target;
                    --os.staging_depth_;
                }
            } redirect{*this, target};
            buffer_ = &staged;
            ++staging_depth_;
            write_data();
        }
        // Writing starts only after the redirect has ended, so length and data go to the target,
        // which for a nested object is the staging buffer one level up.
        const std::string& data = staged.data();
        if (data.size() >= empty_string_count) {
            const TextualErrorInfo info("Object data too long for an object stream.");
            setstate(failbit, &info);
        } else if (write_value(*this, static_cast<std::uint32_t>(data.size())) && good()) {
            write_bytes(data.data(), data.size());
        }
    } else {
        write_data();
    }
    ORVEX_LOG(object_trace_channel()) << "</object>" << std::endl;
}

// The size is known beforehand, so no staging is needed and the size is written whether or not
// lengths are on. The bytes are copied as they lie in memory, and read_raw_object expects the same
// layout.
void OStream::write_raw_object(const void* address, std::uint32_t size, const std::string& name,
                               bool anonymous) {
    ensure_registry();
    if (!registry_->write_object_header(*this, address, name, anonymous))
        return;
    write_value(*this, size);
    if (good())
        write_bytes(address, size);
}

// ---------------------------------------------------------------------------
// Values and containers

bool read_bool(IStream& is, bool& b) {
    // Any non-zero byte reads as true, and b keeps its old value when the read fails.
    std::uint8_t byte = 0;
    if (!read_value(is, byte))
        return false;
    b = byte != 0;
    return true;
}

bool write_bool(OStream& os, bool b) { return write_value(os, static_cast<std::uint8_t>(b ? 1 : 0)); }

bool read_count(IStream& is, std::uint32_t& count, bool accept_marker,
                std::size_t min_element_bytes) {
    count = 0;
    if (!read_value(is, count))
        return false;
    // The marker is not a count itself: where it is accepted, the real count follows it.
    if (accept_marker && count == count_marker && !read_value(is, count))
        return false;
    // Each element takes at least min_element_bytes, so 50000 strings at 4 bytes need 200000 bytes
    // to be left. The product is made in 64 bits and cannot wrap, and a minimum of 0 is treated as
    // 1.
    return is.check_available(static_cast<std::uint64_t>(count) * std::max<std::size_t>(1, min_element_bytes));
}

// Caps the memory set aside on the word of a stored count. Longer sequences grow as their elements
// really arrive.
std::size_t reserve_hint(std::uint32_t count) { return std::min(count, max_reserve); }

void write_string_vector(OStream& os, const std::string* first, const std::string* last) {
    if (!write_value(os, static_cast<std::uint32_t>(last - first)))
        return;
    // Stops at the first failed string. The count is already written by then, so the output is
    // incomplete and the state has to be checked.
    for (; first != last; ++first) {
        os.write_string(*first);
        if (os.fail())
            return;
    }
}

void write_string_vector(OStream& os, const std::vector<std::string>& v) {
    write_string_vector(os, v.data(), v.data() + v.size());
}

bool read_string_vector(IStream& is, std::vector<std::string>& v) {
    // The 4 is the smallest size of a stored string, since even an empty one has its count.
    return read_sequence(is, v, [](IStream& s, std::string& e) { s.read_string(e); }, true, 4);
}

void write_string_set(OStream& os, const std::set<std::string>& s) {
    write_sequence(os, s, [](OStream& o, const std::string& e) { o.write_string(e); });
}

// Equal strings in the data merge, so the set can end up smaller than the stored count. After a
// failure it holds what was read until then.
bool read_string_set(IStream& is, std::set<std::string>& s) {
    s.clear();
    std::uint32_t count = 0;
    if (!read_count(is, count, false, 4))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string e;
        if (!is.read_string(e))
            return false;
        s.insert(std::move(e));
    }
    return true;
}

// With 3 supported, a stored 3 is returned and a 4 throws, whatever the exception mask says. A
// failed read returns 0, which only the stream's state distinguishes from a stored version 0.
std::uint32_t read_version(IStream& is, std::uint32_t supported, const char* block_name) {
    std::uint32_t version = 0;
    if (!read_value(is, version))
        return 0;
    if (version > supported) {
        IOVersionException exc(version, block_name, supported);
        if (trace_throw(ORVEX_HERE, exc))
            debug_break();
        throw exc;
    }
    return version;
}

} // namespace orvex::io
