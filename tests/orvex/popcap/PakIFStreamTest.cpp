/*
 * Writes strings and raw bytes with the plain file stream, packs that file and reads it back
 * through the package stream. The reads must follow the order of the writes, as the test takes the
 * items back one after another.
 */
#include "DataTestSupport.h"

#include "orvex/popcap/PakIFStream.h"
#include "paklib/PakInterface.h"
#include "paklib/PakWriter.h"

#include <m/stream_file.h>

using namespace orvex;

TEST(PakIFStream, ReadsAnObjectStreamFromAPackage) {
    datatest::Scratch scratch;
    {
        io::OFStream out("state.dat");
        out.write_string(std::string("group state"));
        std::uint32_t n = 0xDEADBEEF;
        out.write_bytes(&n, 4);
        out.write_string(std::string(10000, 'z')); // larger than the buffer
        out.close();
    }
    paklib::PakSource s;
    s.name = "data/grm.dat";
    s.disk_file = "state.dat";
    ASSERT_TRUE(paklib::write_package("d.pak", {s}, paklib::scramble_key()));
    // With the disk copy gone, the package is the only source left.
    std::filesystem::remove("state.dat");
    paklib::PakInterface pak;
    ASSERT_TRUE(pak.add_pak_file("d.pak"));

    // The entry was stored as data/grm.dat: the lookup accepts back slashes and another letter
    // case.
    popcap::PakIFStream in("data\\GRM.dat");
    ASSERT_TRUE(in.good());
    std::string text;
    ASSERT_TRUE(in.read_string(text));
    EXPECT_EQ(text, "group state");
    std::uint32_t n = 0;
    ASSERT_TRUE(in.read_bytes(&n, 4));
    EXPECT_EQ(n, 0xDEADBEEFu);
    ASSERT_TRUE(in.read_string(text));
    EXPECT_EQ(text, std::string(10000, 'z'));
    // Reading past the last item fails rather than giving stale bytes.
    EXPECT_FALSE(in.read_bytes(&n, 4));
}

TEST(PakIFStream, MissingFileFails) {
    datatest::Scratch scratch;
    popcap::PakIFStream in("none.dat");
    EXPECT_TRUE(in.fail());
}
