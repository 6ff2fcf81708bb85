// Input streams read memory and file buffers ahead in chunks: values across
// the chunks' edges, moves inside and outside what was read ahead, and the
// buffer placed back after the bytes used.
#include "m/file.h"
#include "m/stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "stream_test_support.h"

using namespace orvex::io;
using orvex::test::Bytes;

namespace {

constexpr std::size_t header_size = 21;

// Header, then u32 values 0, 1, 2 ... : the value at stream offset
// header_size + 4 * i is i. Chunks of 4096 bytes cut values in two.
std::string counting_stream(std::uint32_t count) {
    Bytes b;
    b.header();
    for (std::uint32_t i = 0; i < count; ++i)
        b.u32(i);
    return b.s;
}

std::uint32_t value_at(IStream& is) {
    std::uint32_t v = 0xDEAD;
    EXPECT_TRUE(read_value(is, v));
    return v;
}

std::int64_t buffer_position(std::streambuf& buf) {
    return static_cast<std::int64_t>(buf.pubseekoff(0, std::ios_base::cur, std::ios_base::in));
}

} // namespace

TEST(StreamReadAhead, ValuesAcrossChunkEdgesReadAsWritten) {
    const std::string data = counting_stream(5000);
    auto buf = orvex::test::input_buffer(data);
    IStream is(&buf);
    is.open();
    for (std::uint32_t i = 0; i < 5000; ++i)
        ASSERT_EQ(value_at(is), i);
    std::uint32_t past = 0;
    EXPECT_FALSE(read_value(is, past));
    EXPECT_EQ(is.rdstate(), Stream::eofbit | Stream::failbit);
}

TEST(StreamReadAhead, CloseAndRebindPlaceTheBufferAfterTheBytesUsed) {
    const std::string data = counting_stream(3000);
    auto buf = orvex::test::input_buffer(data);
    IStream is(&buf);
    is.open();
    for (int i = 0; i < 10; ++i)
        value_at(is);
    is.close();
    EXPECT_EQ(buffer_position(buf), std::int64_t(header_size + 40));

    auto other = orvex::test::input_buffer(data);
    buf.pubseekpos(0, std::ios_base::in);
    is.init(&buf);
    is.open();
    EXPECT_EQ(value_at(is), 0u);
    is.init(&other);
    EXPECT_EQ(buffer_position(buf), std::int64_t(header_size + 4));

    // A file buffer of the library is read ahead too.
    const std::string path = ::testing::TempDir() + "read_ahead_" + std::to_string(::getpid()) + ".bin";
    {
        std::ofstream out(path, std::ios::binary);
        out << data;
    }
    FileBuf file;
    ASSERT_TRUE(file.open(path, std::ios_base::in | std::ios_base::binary));
    IStream from_file(&file);
    from_file.open();
    for (std::uint32_t i = 0; i < 1500; ++i)
        ASSERT_EQ(value_at(from_file), i);
    from_file.close();
    EXPECT_EQ(buffer_position(file), std::int64_t(header_size + 4 * 1500));
    file.close();
    std::remove(path.c_str());
}

TEST(StreamReadAhead, MovesInsideAndOutsideWhatWasReadAhead) {
    const std::string data = counting_stream(6000);
    auto buf = orvex::test::input_buffer(data);
    IStream is(&buf);
    is.open();
    // Value 1018 lies across the first chunk's edge (offset 4093): stepping
    // back over it reaches into the chunk before.
    for (std::uint32_t i = 0; i <= 1018; ++i)
        ASSERT_EQ(value_at(is), i);
    ASSERT_TRUE(is.skip_bytes(-4));
    EXPECT_EQ(is.tellg(), std::int64_t(header_size + 4 * 1018));
    EXPECT_EQ(value_at(is), 1018u);
    EXPECT_EQ(value_at(is), 1019u);
    EXPECT_EQ(value_at(is), 1020u);
    ASSERT_TRUE(is.skip_bytes(-8)); // inside what was read ahead
    EXPECT_EQ(is.tellg(), std::int64_t(header_size + 4 * 1019));
    EXPECT_EQ(value_at(is), 1019u);

    ASSERT_TRUE(is.skip_bytes(4 * 3000)); // beyond what was read ahead
    EXPECT_EQ(value_at(is), 4020u);
    ASSERT_TRUE(is.skip_bytes(-4 * 2000));
    EXPECT_EQ(value_at(is), 2021u);
    ASSERT_TRUE(is.skip_bytes(4));
    EXPECT_EQ(is.tellg(), std::int64_t(header_size + 4 * 2023));
    EXPECT_EQ(value_at(is), 2023u);

    ASSERT_EQ(is.seekg(header_size + 4 * 5999), std::int64_t(header_size + 4 * 5999));
    EXPECT_EQ(value_at(is), 5999u);
    EXPECT_EQ(is.seekg(header_size + 8), std::int64_t(header_size + 8));
    EXPECT_EQ(value_at(is), 2u);
    EXPECT_FALSE(is.skip_bytes(-100));
}

TEST(StreamReadAhead, LongStringsAndCountChecksAfterReadingAhead) {
    const std::string big(70000, 'x');
    auto buf = orvex::test::input_buffer(
        Bytes().header().u32(7).str(big).u32(8).u32(200000).raw("short").s);
    IStream is(&buf);
    is.open();
    EXPECT_EQ(value_at(is), 7u);
    std::string s;
    ASSERT_TRUE(is.read_string(s));
    EXPECT_EQ(s, big);
    EXPECT_EQ(value_at(is), 8u);
    EXPECT_FALSE(is.read_string(s)); // its count exceeds what is left
    EXPECT_EQ(is.rdstate(), Stream::eofbit | Stream::failbit);
}
