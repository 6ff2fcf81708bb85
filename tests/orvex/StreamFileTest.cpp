/*
 * Checks object streams backed by files: failures on opening, the exact bytes on disk, the
 * optional header and reuse of a stream object. Expected files are built with Bytes and compared
 * whole, then read back through a second stream. Opening throws by default; passing a mask of 0
 * leaves only the fail bit.
 */
#include "m/stream_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core_test_support.h"
#include "stream_test_support.h"

using namespace orvex::io;
using orvex::test::Bytes;

namespace {

// A file that cannot be opened gives an empty string, so the comparison fails instead of throwing.
std::string file_bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class StreamFile : public ::testing::Test {
protected:
    orvex::test::ScratchFolder scratch{"stream_file"};
    // Named after the running test, so no two tests of the fixture share a file.
    std::string name = scratch / (::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string(".sav"));
};

} // namespace

TEST_F(StreamFile, MissingFileThrowsWithItsName) {
    IFStream is;
    try {
        is.open("no_such_dir/none.sav");
        ADD_FAILURE();
    } catch (const Failure& e) {
        const std::string what = e.what();
        EXPECT_TRUE(what.ends_with(" ('no_such_dir/none.sav')")) << what;
        EXPECT_GT(what.size(), std::string(" ('no_such_dir/none.sav')").size()) << "the system text leads";
    }
    EXPECT_TRUE(is.fail());
}

TEST_F(StreamFile, MissingFileWithoutMaskSetsFailbit) {
    IFStream is;
    is.open("no_such_dir/none.sav", std::ios_base::in, 0);
    EXPECT_TRUE(is.fail());
}

TEST_F(StreamFile, WriteTruncatesAndReadsBack) {
    {
        std::ofstream old(name, std::ios::binary);
        // Longer than the new content, so any of it left over would show in the comparison.
        old << std::string(100, 'z');
    }
    {
        OFStream os(name);
        write_value(os, std::uint32_t{5});
        os.write_string("save");
        os.close();
        EXPECT_TRUE(os.good());
    }
    EXPECT_EQ(file_bytes(name), Bytes().header().u32(5).str("save").s);

    IFStream is(name);
    std::uint32_t v = 0;
    std::string s;
    read_value(is, v);
    is.read_string(s);
    EXPECT_EQ(v, 5u);
    EXPECT_EQ(s, "save");
    EXPECT_EQ(is.flags(), Stream::with_lengths);
    std::uint32_t past_end = 0;
    EXPECT_THROW(read_value(is, past_end), Failure);
}

TEST_F(StreamFile, HeaderlessStreamsHaveNoHeader) {
    {
        OFStream os;
        // The flag has to be set before open, which is when the header is handled.
        os.setf(Stream::headerless);
        os.open(name);
        write_value(os, std::uint32_t{9});
    }
    EXPECT_EQ(file_bytes(name), Bytes().u32(9).s);
    IFStream is;
    is.setf(Stream::headerless);
    is.open(name);
    // Not probed for a header: a legacy reading would have dropped the lengths.
    EXPECT_EQ(is.flags(), Stream::with_lengths | Stream::headerless);
    std::uint32_t v = 0;
    read_value(is, v);
    EXPECT_EQ(v, 9u);
}

TEST_F(StreamFile, ReopenResetsTheState) {
    IFStream is;
    is.open("no_such_dir/none.sav", std::ios_base::in, 0);
    ASSERT_TRUE(is.fail());
    { OFStream os(name); }
    // The earlier failure must not stick: the same object opens an existing file and is good
    // again.
    is.open(name);
    EXPECT_TRUE(is.good());
}
