// The bookkeeping tables of object streams: keys read (dense and far-off
// ones), addresses written, and the stored name of a written object's type
// when factories come and go during a stream.
#include "m/address_map.h"
#include "m/factory.h"
#include "m/stream.h"
#include "m/stream_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

using namespace orvex::io;

namespace orvex::test {

// A class no factory stores a name for, until a test makes one.
struct Unnamed : io::Object {
    void write(io::OStream& os) const override { io::write_version(os, 1); }
    void read(io::IStream& is) override { io::read_version(is, 1, "Unnamed"); }
};

} // namespace orvex::test

TEST(StreamKeys, KeysNearAndFarFromTheOnesRead) {
    detail::KeyedEntries<int> keys;
    // A far key first: it waits in the map until the dense keys reach it.
    keys.set(9000, -1);
    keys.set(0xFFFFFF00u, -2);
    for (std::uint32_t k = 2; k < 12000; ++k)
        if (k != 9000)
            keys.set(k, int(k));
    for (std::uint32_t k = 2; k < 12000; ++k) {
        ASSERT_NE(keys.find(k), nullptr) << k;
        EXPECT_EQ(*keys.find(k), k == 9000 ? -1 : int(k));
    }
    ASSERT_NE(keys.find(0xFFFFFF00u), nullptr);
    EXPECT_EQ(*keys.find(0xFFFFFF00u), -2);
    EXPECT_EQ(keys.find(0), nullptr);
    EXPECT_EQ(keys.find(12000), nullptr);
    EXPECT_EQ(keys.find(5000000), nullptr);

    keys.set(9000, 7); // replaces
    EXPECT_EQ(*keys.find(9000), 7);
    keys.erase(9000);
    keys.erase(0xFFFFFF00u);
    keys.erase(77777); // unknown: nothing
    EXPECT_EQ(keys.find(9000), nullptr);
    EXPECT_EQ(keys.find(0xFFFFFF00u), nullptr);
    EXPECT_EQ(*keys.find(8999), 8999);
    keys.clear();
    EXPECT_EQ(keys.find(8999), nullptr);
}

TEST(StreamKeys, AddressesOfEveryLayout) {
    // Neighbours, addresses a page apart (same offset in their pages) and
    // odd alignments.
    static char memory[1 << 22];
    std::vector<const void*> addresses;
    for (int i = 0; i < 3000; ++i) {
        addresses.push_back(memory + 8 * i);
        addresses.push_back(memory + (1 << 15) + 4096 * i % (1 << 21) + 40);
        addresses.push_back(memory + (1 << 21) + 7 * i + 3);
    }
    orvex::AddressMap<std::uint32_t> map;
    std::uint32_t next = 0;
    std::vector<std::uint32_t> value_of(addresses.size());
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const std::uint32_t* known = map.find(addresses[i]);
        if (known) {
            EXPECT_FALSE(map.insert(addresses[i], 999999));
            value_of[i] = *known;
            continue;
        }
        ASSERT_TRUE(map.insert(addresses[i], next));
        value_of[i] = next++;
    }
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        ASSERT_NE(map.find(addresses[i]), nullptr) << i;
        EXPECT_EQ(*map.find(addresses[i]), value_of[i]);
    }
    EXPECT_EQ(map.find(memory + 1), nullptr);
    map.clear();
    EXPECT_EQ(map.find(addresses[0]), nullptr);
}

TEST(StreamKeys, AWrittenObjectTakesTheStoredNameOfItsTypeAtTheTime) {
    const orvex::test::Unnamed a, b, c;
    std::stringbuf buf(std::ios_base::out | std::ios_base::binary);
    OStream os(&buf);
    os.open();
    os.write_object(&a);
    {
        const orvex::Factory<orvex::test::Unnamed> named("class orvex::test::NamedLater");
        os.write_object(&b);
    }
    os.write_object(&c);
    ASSERT_TRUE(os.good());
    const std::string bytes = buf.str();
    const std::string fallback = "class " + orvex::readable_type_name(typeid(orvex::test::Unnamed));
    const std::size_t first = bytes.find(fallback);
    const std::size_t named = bytes.find("class orvex::test::NamedLater");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(named, std::string::npos);
    EXPECT_LT(first, named);
    // The third object's name was written first: it ends with that
    // factory's id (1), its data length and its version.
    EXPECT_EQ(bytes.find(fallback, first + 1), std::string::npos);
    std::uint32_t tail[3];
    std::memcpy(tail, bytes.data() + bytes.size() - sizeof tail, sizeof tail);
    EXPECT_EQ(tail[0], 1u);
    EXPECT_EQ(tail[1], 4u);
    EXPECT_EQ(tail[2], 1u);
}
