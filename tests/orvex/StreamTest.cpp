/*
 * Pins down the bytes the streams write and how they fail. Most write tests run a lambda through
 * written() and compare the result with bytes built by hand in Bytes; the read tests feed such
 * bytes to an IStream through a memory buffer, or through SequentialBuf where positioning matters.
 * State bits are compared as exact sets, so an extra bit fails a test as surely as a missing one.
 * The replaced global operator new records the largest request in largest_allocation, which the
 * count test resets before a read and checks after it.
 */
#include "m/stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <sstream>
#include <stdexcept>

#include "stream_test_support.h"

using namespace orvex::io;
using orvex::test::Bytes;
using orvex::test::SequentialBuf;

// The replacement pair below is malloc/free on both sides.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// The largest single allocation of the program, to prove that damaged counts
// never make a stream reserve what the data cannot hold.
static std::atomic<std::size_t> largest_allocation{0};

void* operator new(std::size_t size) {
    std::size_t seen = largest_allocation.load();
    // A failed exchange reloads seen with the current maximum, so the loop ends once this size is
    // stored or another thread has stored one at least as large.
    while (size > seen && !largest_allocation.compare_exchange_weak(seen, size)) {
    }
    // malloc(0) may return null, which would look like running out of memory here, so a request
    // for zero bytes asks for one.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Gives the bytes that write leaves in a memory buffer. With header false the stream is not
// opened, so the result holds the values alone and can be compared without the header in front.
std::string written(const std::function<void(OStream&)>& write, bool header = true) {
    std::stringbuf buf(std::ios_base::out | std::ios_base::binary);
    OStream os(&buf);
    if (header)
        os.open();
    write(os);
    EXPECT_TRUE(os.good());
    return buf.str();
}

} // namespace

TEST(Stream, HeaderIsMagicAndFlags) {
    // The header is the 17 characters of the magic without a terminator, then the flags as four
    // bytes: 21 bytes in total.
    EXPECT_EQ(written([](OStream&) {}), Bytes().raw("orvex::io::Stream").u32(2).s);
}

TEST(Stream, ValuesAreLittleEndianFixedWidth) {
    const std::string bytes = written([](OStream& os) {
        write_value(os, std::uint32_t{0x01020304});
        write_bool(os, true);
        write_value(os, std::int64_t{-2});
        write_value(os, 1.0f);
        os.write_string("ab");
        os.write_string("");
    }, false);
    Bytes want;
    // The 64-bit -2 appears as two words, low word first: 0xFFFFFFFE, then 0xFFFFFFFF. A bool
    // takes one byte, and an empty string is just its zero count.
    want.u32(0x01020304).u8(1).u32(0xFFFFFFFE).u32(0xFFFFFFFF).u32(0x3F800000).str("ab").u32(0);
    EXPECT_EQ(bytes, want.s);
}

TEST(Stream, WideStringsAreUtf16WithSurrogates) {
    const std::wstring text = L"A\u00e9\U0001F600";
    const std::string bytes = written([&](OStream& os) { os.write_wstring(text); }, false);
    Bytes want;
    // The count is in UTF-16 units, not characters: three characters give 4, because U+1F600 needs
    // a pair. 0x1F600 - 0x10000 is 0xF600; its upper ten bits 0x3D give 0xD83D, its lower ten bits
    // 0x200 give 0xDE00.
    want.u32(4).u16(0x41).u16(0xE9).u16(0xD83D).u16(0xDE00);
    EXPECT_EQ(bytes, want.s);

    auto buf = orvex::test::input_buffer(bytes);
    IStream is(&buf);
    std::wstring back;
    EXPECT_TRUE(is.read_wstring(back));
    EXPECT_EQ(back, text);
}

TEST(Stream, EmptyStringCounts) {
    // Both 0 and 0xFFFFFFFF stand for an empty string. The target starts out as "stale" to show
    // that an empty string replaces old text, and the string after it shows that no bytes are
    // taken for the count 0xFFFFFFFF.
    for (std::uint32_t count : {0u, 0xFFFFFFFFu}) {
        auto buf = orvex::test::input_buffer(Bytes().u32(count).str("next").s);
        IStream is(&buf);
        std::string s = "stale";
        EXPECT_TRUE(is.read_string(s));
        EXPECT_EQ(s, "");
        std::string next;
        EXPECT_TRUE(is.read_string(next));
        EXPECT_EQ(next, "next") << "count " << count << " must consume only itself";

        auto wbuf = orvex::test::input_buffer(Bytes().u32(count).s);
        IStream ws(&wbuf);
        std::wstring w = L"stale";
        EXPECT_TRUE(ws.read_wstring(w));
        EXPECT_EQ(w, L"");
    }
}

TEST(Stream, ContainersAndTheCountMarker) {
    const std::vector<std::string> v{"x", "yz"};
    const std::string bytes = written([&](OStream& os) {
        write_string_vector(os, v);
        write_string_set(os, {"b", "a"});
    }, false);
    // The set is stored in its own sorted order, so {"b", "a"} comes out as "a", "b".
    EXPECT_EQ(bytes, Bytes().u32(2).str("x").str("yz").u32(2).str("a").str("b").s);

    // 0xFFFFFFFE in the place of the count tells the vector reader that the real count follows,
    // here 2.
    auto marked = orvex::test::input_buffer(Bytes().u32(0xFFFFFFFE).u32(2).str("x").str("yz").s);
    IStream is(&marked);
    std::vector<std::string> back;
    EXPECT_TRUE(read_string_vector(is, back));
    EXPECT_EQ(back, v);

    // The set reader takes the marker for a count and fails on the data.
    auto set_marked = orvex::test::input_buffer(Bytes().u32(0xFFFFFFFE).u32(1).str("a").s);
    IStream ss(&set_marked);
    std::set<std::string> set;
    EXPECT_FALSE(read_string_set(ss, set));
    EXPECT_TRUE(ss.fail());
}

TEST(Stream, OpenRecognisesHeaderAndFlags) {
    struct Case { std::uint32_t stored; std::uint32_t expected; };
    // The lowest stored bit is dropped on reading: 3 becomes 2 and 1 becomes 0, while 6 is kept
    // whole. Reading 77 next shows that open() stops right behind the header for each of these
    // flags.
    for (const Case& c : {Case{2, 2}, Case{1, 0}, Case{3, 2}, Case{0, 0}, Case{6, 6}}) {
        auto buf = orvex::test::input_buffer(Bytes().header(c.stored).u32(77).s);
        IStream is(&buf);
        is.open();
        EXPECT_EQ(is.flags(), c.expected) << "stored " << c.stored;
        std::uint32_t v = 0;
        EXPECT_TRUE(read_value(is, v));
        EXPECT_EQ(v, 77u);
    }
}

TEST(Stream, LegacyStreamsAreReadFromTheirFirstByte) {
    // Magic prefix without the rest, too short for a header, and plain data.
    const std::string cases[] = {"orvexXXXXXXXXXXXXXXXXXXX", "orv", Bytes().u32(5).s};
    for (const std::string& data : cases) {
        auto buf = orvex::test::input_buffer(data);
        IStream is(&buf);
        // With these bits set to throw, a look for the header that ran into the end of "orv" and
        // raised eofbit or failbit would show up as an exception out of open().
        is.exceptions(Stream::badbit | Stream::failbit | Stream::eofbit);
        is.open();
        EXPECT_EQ(is.rdstate(), 0u) << data;
        EXPECT_EQ(is.flags() & Stream::with_lengths, 0u);
        char first = 0;
        if (data.size() >= 1) {
            // The first byte must still be there, so open() has to give back what it read while
            // looking for the magic.
            EXPECT_TRUE(is.read_bytes(&first, 1));
            EXPECT_EQ(first, data[0]);
        }
    }
}

TEST(Stream, UnpositionableBuffers) {
    SequentialBuf out;
    OStream os(&out);
    os.open();
    // The flags are 0 here, while the same open() on a stringbuf stores 2, as
    // HeaderIsMagicAndFlags shows.
    EXPECT_EQ(out.written(), Bytes().header(0).s);

    // These bytes hold no header, so the stream would have to return to the first byte, as in the
    // test above. This buffer cannot go back, and open() fails instead of reading on from the
    // wrong place.
    SequentialBuf legacy(Bytes().u32(5).u32(6).s);
    IStream is(&legacy);
    is.open();
    EXPECT_TRUE(is.fail());
    EXPECT_EQ(is.flags() & Stream::with_lengths, 0u);

    SequentialBuf legacy_masked(Bytes().u32(5).s);
    IStream masked(&legacy_masked);
    masked.exceptions(Stream::failbit);
    try {
        masked.open();
        ADD_FAILURE() << "expected a failure";
    } catch (const Failure& e) {
        EXPECT_NE(std::string(e.what()).find("Failed to open legacy stream."), std::string::npos) << e.what();
    }
}

TEST(Stream, LossbitAloneKeepsTheStreamWorking) {
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    OStream os(&buf);
    os.setstate(Stream::lossbit);
    // good() ignores lossbit, so the write that follows still goes through.
    EXPECT_TRUE(os.good());
    EXPECT_TRUE(write_value(os, std::uint32_t{9}));
    EXPECT_EQ(buf.str(), Bytes().u32(9).s);

    // Although lossbit does not stop a stream, it can be chosen to throw like the other bits.
    OStream masked(&buf);
    masked.exceptions(Stream::lossbit);
    EXPECT_THROW(masked.setstate(Stream::lossbit), Failure);
}

TEST(Stream, WritingToAFailedStreamChangesNothing) {
    std::stringbuf buf(std::ios_base::out | std::ios_base::binary);
    OStream os(&buf);
    os.setstate(Stream::failbit);
    write_value(os, std::uint32_t{1});
    os.write_string("abc");
    write_string_vector(os, {"a"});
    EXPECT_EQ(buf.str(), "");
    // The refused writes add no bits of their own: the state is still exactly the failbit set by
    // hand.
    EXPECT_EQ(os.rdstate(), Stream::failbit);
}

TEST(Stream, NoBufferMeansBadbit) {
    IStream is;
    EXPECT_TRUE(is.bad());
    std::uint32_t v = 0;
    EXPECT_FALSE(read_value(is, v));
    // The missing buffer accounts for badbit from construction on; the refused read adds failbit.
    EXPECT_EQ(is.rdstate(), Stream::badbit | Stream::failbit);
    OStream os;
    EXPECT_FALSE(write_value(os, v));
}

TEST(Stream, ReadsRefusedAfterFailureLeaveTheTarget) {
    auto buf = orvex::test::input_buffer(Bytes().u32(1).s);
    IStream is(&buf);
    std::uint64_t big = 5;
    // Four bytes cannot fill an eight-byte value, so this read hits the end and sets both bits.
    // The next read is refused because of them, and that one must leave its target at 3.
    EXPECT_FALSE(read_value(is, big));
    EXPECT_EQ(is.rdstate(), Stream::eofbit | Stream::failbit);
    std::uint32_t later = 3;
    EXPECT_FALSE(read_value(is, later));
    EXPECT_EQ(later, 3u);
}

TEST(Stream, FailureTexts) {
    EXPECT_STREQ(Failure().what(), "i/o error");
    EXPECT_STREQ(Failure("").what(), "i/o error");

    IStream is;
    is.set_name("save slot 3");
    // A stream without a buffer already has badbit, but only failbit is chosen here, so the
    // exception comes from setstate() inside the try.
    is.exceptions(Stream::failbit);
    try {
        is.setstate(Stream::failbit);
        ADD_FAILURE();
    } catch (const Failure& e) {
        EXPECT_STREQ(e.what(), "i/o error ('save slot 3')");
    }

    IOVersionException v(4, "orvex::test::Block", 2);
    EXPECT_STREQ(v.what(), "Attempt to load a newer version (4) of io-block orvex::test::Block. "
                           "The maximum supported loadable version: 2");
}

TEST(Stream, ReadVersionRefusesNewerBlocks) {
    auto buf = orvex::test::input_buffer(Bytes().u32(2).u32(3).s);
    IStream is(&buf);
    // A version equal to the supported one is accepted and returned; 3 against 2 throws, even
    // though no exception bits were chosen on this stream.
    EXPECT_EQ(read_version(is, 2, "Block"), 2u);
    EXPECT_THROW(read_version(is, 2, "Block"), IOVersionException);
}

TEST(Stream, CountBombsFailWithoutReserving) {
    struct Case {
        const char* what;
        std::function<bool(IStream&)> read;
    };
    const Case cases[] = {
        {"string", [](IStream& is) { std::string s; return is.read_string(s); }},
        {"wide string", [](IStream& is) { std::wstring s; return is.read_wstring(s); }},
        {"string vector", [](IStream& is) { std::vector<std::string> v; return read_string_vector(is, v); }},
        {"string set", [](IStream& is) { std::set<std::string> s; return read_string_set(is, s); }},
        {"sequence", [](IStream& is) {
             std::vector<std::uint64_t> v;
             return read_sequence(is, v, [](IStream& s, std::uint64_t& e) { read_value(s, e); }, true, 8);
         }},
    };
    // The largest count lies below 0xFFFFFFFE and 0xFFFFFFFF, which have meanings of their own, so
    // these are plain counts. Even 0x10000000 elements of one byte would be 256 MiB, far over the
    // 4 MiB allowed below.
    for (std::uint32_t count : {0xFFFFFFF0u, 0x7FFFFFFFu, 0x10000000u}) {
        const std::string data = Bytes().u32(count).raw("tail of ten").s;
        for (const Case& c : cases) {
            // Both kinds of buffer are tried because a reader cannot learn from a sequential one
            // how much data is left, and must still not trust the count.
            for (bool seekable : {true, false}) {
                auto mem = orvex::test::input_buffer(data);
                SequentialBuf seq(data);
                IStream is(seekable ? static_cast<std::streambuf*>(&mem) : &seq);
                // Reset only after the data and both buffers exist, so that the limit measures the
                // read and not the setup.
                largest_allocation = 0;
                EXPECT_FALSE(c.read(is)) << c.what;
                EXPECT_TRUE(is.fail()) << c.what;
                EXPECT_LT(largest_allocation.load(), std::size_t{4} << 20)
                    << c.what << " count " << count << (seekable ? " seekable" : " sequential");
            }
        }
    }
}

TEST(Stream, TruncatedStringFails) {
    auto buf = orvex::test::input_buffer(Bytes().u32(10).raw("short").s);
    IStream is(&buf);
    is.exceptions(Stream::failbit);
    std::string s;
    EXPECT_THROW(is.read_string(s), Failure);
    // The state survives the throw and holds both bits, though failbit alone was chosen to throw.
    EXPECT_EQ(is.rdstate(), Stream::eofbit | Stream::failbit);
}

TEST(Stream, ABufferThatThrowsFailsTheStreamAndPropagates) {
    // Bulk reads and writes both throw. The streams have no exception bits chosen, so the
    // runtime_error seen below is the buffer's own, passed on after the stream has marked itself
    // bad and failed.
    struct ThrowingBuf : std::streambuf {
        std::streamsize xsgetn(char*, std::streamsize) override { throw std::runtime_error("disk gone"); }
        std::streamsize xsputn(const char*, std::streamsize) override { throw std::runtime_error("disk gone"); }
    } buf;
    IStream is(&buf);
    std::uint32_t v = 0;
    EXPECT_THROW(read_value(is, v), std::runtime_error);
    EXPECT_EQ(is.rdstate(), Stream::badbit | Stream::failbit);

    OStream os(&buf);
    EXPECT_THROW(write_value(os, v), std::runtime_error);
    EXPECT_EQ(os.rdstate(), Stream::badbit | Stream::failbit);
}
