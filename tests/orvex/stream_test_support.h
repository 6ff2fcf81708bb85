// Helpers of the object-stream tests: hand-built byte strings and memory
// stream buffers with and without positioning.
#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "m/stream.h"

namespace orvex::test {

// Little-endian bytes built by hand, for golden comparisons.
struct Bytes {
    std::string s;

    Bytes& u8(std::uint8_t v) {
        s += static_cast<char>(v);
        return *this;
    }
    Bytes& u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& raw(std::string_view text) {
        s.append(text);
        return *this;
    }
    // A narrow string: u32 count and the bytes.
    Bytes& str(std::string_view text) { return u32(static_cast<std::uint32_t>(text.size())).raw(text); }
    Bytes& add(const Bytes& other) {
        s += other.s;
        return *this;
    }
    Bytes& header(std::uint32_t flags = 2) { return raw("orvex::io::Stream").u32(flags); }
    // Tag, key and reserved word of a current record.
    Bytes& record(std::uint32_t key) { return u32(0xFFFFFF01).u32(key).u32(0); }
    // A current factory reference by name.
    Bytes& new_factory(std::string_view name) { return u32(0).str(name); }
    std::size_t size() const { return s.size(); }
};

// A memory buffer that cannot tell or change its position.
class SequentialBuf : public std::streambuf {
public:
    explicit SequentialBuf(std::string data = {}) : data_(std::move(data)) {
        setg(data_.data(), data_.data(), data_.data() + data_.size());
    }
    const std::string& written() const { return out_; }

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            out_ += traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        out_.append(s, static_cast<std::size_t>(n));
        return n;
    }

private:
    std::string data_;
    std::string out_;
};

inline std::stringbuf input_buffer(const std::string& bytes) {
    return std::stringbuf(bytes, std::ios_base::in | std::ios_base::binary);
}

// The bytes of an opened stream after write ran on it; the stream must stay good.
inline std::string write_stream(const std::function<void(io::OStream&)>& write) {
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    io::OStream os(&buf);
    os.open();
    write(os);
    EXPECT_TRUE(os.good());
    return buf.str();
}

// An opened input stream over bytes in memory.
struct OpenedInput {
    explicit OpenedInput(const std::string& bytes)
        : buf(bytes, std::ios_base::in | std::ios_base::binary), is(&buf) {
        is.open();
    }
    std::stringbuf buf;
    io::IStream is;
};

} // namespace orvex::test
