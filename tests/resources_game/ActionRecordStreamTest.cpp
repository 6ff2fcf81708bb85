/*
 * Pins down the byte format of named property records, of the optional wrapper around them and of
 * action ids. Expected bytes are assembled by hand from u32 and str, then compared with what the
 * writers produce or fed to the readers through string buffers. The same field bytes serve both
 * directions, so a format change shows up in writing and in reading.
 */
#include <orvex/popcap_game/NamedPropertiesStream.h>
#include <orvex/popcap_game/logic/ActionId.h>

#include <m/stream.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace orvex;
using namespace orvex::popcap_game;

namespace {

// Copies the integer's bytes in the machine's own order, so expected data follows the host's
// endianness.
std::string u32(std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
// A string is its length in four bytes and then its characters, with no terminator: "key" takes 7
// bytes.
std::string str(const std::string& s) { return u32(static_cast<std::uint32_t>(s.size())) + s; }

template <class Write>
std::string written(Write write) {
    std::stringbuf buf(std::ios_base::out | std::ios_base::binary);
    io::OStream os(&buf);
    write(os);
    // EXPECT is needed here, since a fatal ASSERT returns without a value and does not compile in
    // a function that returns a string.
    EXPECT_TRUE(os.good());
    return buf.str();
}

NamedPropertiesPtr take_object() {
    auto record = std::make_shared<NamedProperties>("take_object");
    record->set_param("item", "key");
    record->set_param("count", "2");
    return record;
}

// Parameters appear sorted by name, "count" before "item", although take_object sets them the
// other way round. The whole block is 52 bytes.
const std::string take_object_fields =
    u32(0) + str("take_object") + u32(2) + str("count") + str("2") + str("item") + str("key");

TEST(ActionRecordStream, GoldenBytesOfARecordAndOfTheEmptyRecord) {
    EXPECT_EQ(written([](io::OStream& os) { write_named_properties(os, take_object()); }),
              u32(1) + std::string(1, '\1') + take_object_fields);
    EXPECT_EQ(written([](io::OStream& os) { write_named_properties(os, nullptr); }),
              u32(1) + std::string(1, '\0'));
}

TEST(ActionRecordStream, ReadsBackPresentEmptyAndOlderForms) {
    // The first integer tells the forms apart: 1 means a presence byte follows, 0 means the
    // record's fields start right there.
    const std::pair<std::string, bool> cases[] = {
        {u32(1) + std::string(1, '\1') + take_object_fields, true},
        {u32(1) + std::string(1, '\0'), false},
        {take_object_fields, true}, // older form: no version 1 and presence byte
    };
    for (const auto& [bytes, present] : cases) {
        std::stringbuf buf(bytes + "tail", std::ios_base::in | std::ios_base::binary);
        io::IStream is(&buf);
        // Starting from a non-null record proves that the absent form resets the pointer instead
        // of leaving the old object in place.
        NamedPropertiesPtr record = std::make_shared<NamedProperties>("old");
        ASSERT_TRUE(read_optional_named_properties(is, record));
        ASSERT_EQ(record != nullptr, present);
        if (present) {
            EXPECT_EQ(record->name(), "take_object");
            EXPECT_EQ(record->params(), take_object()->params());
        }
        char tail[4] = {};
        // Reading "tail" next shows that each form consumes exactly its own bytes, so data stored
        // after a record stays aligned.
        ASSERT_TRUE(is.read_bytes(tail, 4));
        EXPECT_EQ(std::string(tail, 4), "tail");
    }
}

TEST(ActionRecordStream, ReadingReplacesEarlierParameters) {
    std::stringbuf buf(take_object_fields, std::ios_base::in | std::ios_base::binary);
    io::IStream is(&buf);
    NamedProperties record("x");
    record.set_param("stale", "1");
    ASSERT_TRUE(read_named_properties(is, record));
    EXPECT_FALSE(record.has_param("stale"));
    EXPECT_EQ(record.params().size(), 2u);
}

TEST(ActionRecordStream, ShortRecordFailsThroughTheStream) {
    const std::string whole = u32(1) + std::string(1, '\1') + take_object_fields;
    // The whole is 57 bytes. The cuts fall inside the first integer, before the presence byte,
    // after the record's own leading integer, and where the last length says 3 but "key" is gone.
    for (std::size_t cut : {std::size_t{2}, std::size_t{4}, std::size_t{9}, whole.size() - 3}) {
        std::stringbuf buf(whole.substr(0, cut), std::ios_base::in | std::ios_base::binary);
        io::IStream is(&buf);
        NamedPropertiesPtr record;
        EXPECT_FALSE(read_optional_named_properties(is, record)) << cut;
        EXPECT_TRUE(is.fail()) << cut;
    }
    std::stringbuf buf(whole.substr(0, 9), std::ios_base::in | std::ios_base::binary);
    io::IStream masked(&buf);
    // With failbit in the exception mask, the same short input throws instead of returning false.
    masked.exceptions(io::Stream::failbit);
    NamedPropertiesPtr record;
    EXPECT_THROW(read_optional_named_properties(masked, record), io::Failure);
}

TEST(ActionRecordStream, ActionIdTravelsByName) {
    const logic::ActionId id("take_object_by_name");
    const std::string bytes = written([&](io::OStream& os) { logic::write_action_id(os, id); });
    EXPECT_EQ(bytes, u32(0) + str("take_object_by_name"));
    std::stringbuf buf(bytes, std::ios_base::in | std::ios_base::binary);
    io::IStream is(&buf);
    // The different starting name ensures that equality below comes from the read.
    logic::ActionId back("other");
    ASSERT_TRUE(logic::read_action_id(is, back));
    EXPECT_EQ(back, id);
}

} // namespace
