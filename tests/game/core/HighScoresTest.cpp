// High scores: inserting rows in order, the file format with its marker,
// the default table of the language, and damaged files.
#include "GameTestSupport.h"
#include "stream_test_support.h"

#include "orvex/brisvale/HighScores.h"

using namespace game_test;
using orvex::test::Bytes;

namespace {

// Builds the bytes of one stored row: a zero word, the name's length in char16_t units, the units
// themselves, then the time as raw bits. Taking bits instead of a float lets the damaged-file test
// write times such as NaN exactly.
Bytes row(const std::u16string& name, std::uint32_t time_bits) {
    Bytes b;
    b.u32(0).u32(static_cast<std::uint32_t>(name.size()));
    for (char16_t c : name) b.u16(c);
    return b.u32(time_bits);
}

class Scores : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The rows are out of order on purpose, so a loaded table shows that it was sorted. The
        // row without a time and the row without a name are left out of it, and "2e2" must parse
        // as 200, which leaves Fast 100, Mid 200, Slow 300.5.
        write_file("xml_en/default_scores_en.xml",
                   "<root><scores><brisvale>"
                   "<a name=\"Slow\" time=\"300.5\"/><b name=\"Fast\" time=\"100\"/>"
                   "<c name=\"No time\"/><d time=\"5\"/><e name=\"Mid\" time=\"2e2\"/>"
                   "</brisvale></scores></root>");
    }
    std::string file() const { return orvex::popcap_game::high_scores_file(); }
    // Lists the names in table order, so comparing two lists checks the order as well as the
    // contents.
    std::vector<std::wstring> names(const bv::HighScores& t) const {
        std::vector<std::wstring> out;
        for (std::size_t i = 0; i < t.size(); ++i) out.push_back(t.at(i).name);
        return out;
    }
};

TEST_F(Scores, InsertKeepsTheFastestTenEqualTimesAfter) {
    bv::HighScores table;
    EXPECT_EQ(table.insert({L"first", 50}), 0);
    // Together with "first" at 50 this fills the table: rows 1 to 9 hold 100 to 900. Row 3 is then
    // r3 at 300, and the tie at 300 lands in row 4 and pushes out r9.
    for (int i = 1; i <= 9; ++i) table.insert({L"r" + std::to_wstring(i), 100.0f * static_cast<float>(i)});
    ASSERT_EQ(table.size(), 10u);
    // Equal to row 3's time: after it.
    EXPECT_EQ(table.insert({L"tie", table.at(3).time}), 4);
    EXPECT_EQ(table.at(4).name, L"tie");
    EXPECT_EQ(table.size(), 10u);
    // Slower than all: not kept, table unchanged.
    const auto before = names(table);
    EXPECT_EQ(table.insert({L"slow", 5000}), -1);
    EXPECT_EQ(names(table), before);
    // The fastest: row 0, the slowest row drops.
    const std::wstring slowest = table.at(9).name;
    // After the tie the slowest row is r8 at 800; this insert drops it and r7 becomes the last
    // row.
    EXPECT_EQ(table.insert({L"best", 1}), 0);
    EXPECT_EQ(table.size(), 10u);
    EXPECT_NE(table.at(9).name, slowest);
}

TEST_F(Scores, FileBytesAndReadingBack) {
    {
        // The inner scope destroys the table before the file is read, so the check holds whether
        // the write comes with the insert or at destruction. The load comes first because a table
        // that was never loaded writes nothing.
        bv::HighScores table;
        table.load();
        table.insert({L"Ann", 1.5f});
    }
    Bytes expected;
    // The times are IEEE single floats: 0x3FC00000 is 1.5, 0x42C80000 is 100, 0x43480000 is 200
    // and 0x43964000 is 300.5. Ann is the fastest and so comes before the three defaults.
    expected.header().u32(4).add(row(u"Ann", 0x3FC00000)).add(row(u"Fast", 0x42C80000)).add(row(u"Mid", 0x43480000))
        .add(row(u"Slow", 0x43964000));
    EXPECT_EQ(read_file(file()), expected.s);
    bv::HighScores back;
    back.load();
    EXPECT_EQ(names(back), (std::vector<std::wstring>{L"Ann", L"Fast", L"Mid", L"Slow"}));
    EXPECT_FLOAT_EQ(back.at(3).time, 300.5f);
}

TEST_F(Scores, AMarkedCountReadsLikeAPlainOne) {
    // 0xFFFFFFFE stands where the count would be, and the real count, 1, follows it. The loader
    // must not take the marker itself for a number of rows.
    write_file(file(), Bytes().header().u32(0xFFFFFFFE).u32(1).add(row(u"Zed", 0x40000000)).s);
    bv::HighScores table;
    table.load();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.at(0).name, L"Zed");
    EXPECT_FLOAT_EQ(table.at(0).time, 2.0f);
}

TEST_F(Scores, AFileWithMoreRowsThanTheTableKeepsTheFirstOnes) {
    Bytes bytes;
    bytes.header().u32(15);
    // All fifteen rows, Ra to Ro, have the same time of 2.0, so only their order in the file
    // decides which ten stay: Ra to Rj.
    for (int i = 0; i < 15; ++i) bytes.add(row(u"R" + std::u16string(1, static_cast<char16_t>(u'a' + i)), 0x40000000));
    write_file(file(), bytes.s);
    bv::HighScores table;
    table.load();
    ASSERT_EQ(table.size(), 10u);
    EXPECT_EQ(table.at(0).name, L"Ra");
    EXPECT_EQ(table.at(9).name, L"Rj");
}

TEST_F(Scores, AnEmptyTableStaysEmpty) {
    // A readable file with no rows is a valid table. The defaults must not be filled in for it,
    // although the fixture provides them.
    write_file(file(), Bytes().header().u32(0).s);
    bv::HighScores table;
    table.load();
    EXPECT_EQ(table.size(), 0u);
}

TEST_F(Scores, DefaultsComeSortedOnTheFirstRun) {
    bv::HighScores table;
    table.load();
    EXPECT_EQ(names(table), (std::vector<std::wstring>{L"Fast", L"Mid", L"Slow"}));
    // Written by the load already, as the table stands.
    Bytes expected;
    expected.header().u32(3).add(row(u"Fast", 0x42C80000)).add(row(u"Mid", 0x43480000)).add(row(u"Slow", 0x43964000));
    EXPECT_EQ(read_file(file()), expected.s);
    // There was no earlier file, so there is nothing to keep as a backup.
    EXPECT_FALSE(fs::exists(file() + ".bak"));
}

TEST_F(Scores, ADamagedFileIsKeptAsBakAndTheDefaultsReplaceIt) {
    // The first cases are text without a header, a count of 3 with a single row behind it, a huge
    // count with no rows at all, and a row whose name has length 0.
    for (const std::string& damaged :
         {std::string("junk"), Bytes().header().u32(3).add(row(u"Ann", 0)).s,
          Bytes().header().u32(0x7FFFFFFF).s, Bytes().header().u32(1).u32(0).u32(0x40000000).s,
          // Times no game takes: not a number, infinite, negative, none.
          Bytes().header().u32(1).add(row(u"Ann", 0x7FC00000)).s, Bytes().header().u32(1).add(row(u"Ann", 0x7F800000)).s,
          Bytes().header().u32(2).add(row(u"Ann", 0x40000000)).add(row(u"Bob", 0xBF800000)).s,
          Bytes().header().u32(1).add(row(u"Ann", 0)).s,
          // A name no player types, and a count made smaller than the rows the file holds.
          Bytes().header().u32(1).add(row(u"A\u0001n", 0x40000000)).s,
          Bytes().header().u32(1).add(row(u"Ann", 0x40000000)).add(row(u"Bob", 0x40000000)).s}) {
        write_file(file(), damaged);
        // Clears the backup of the previous case, so the one read below must come from this load.
        fs::remove(file() + ".bak");
        bv::HighScores table;
        table.load();
        EXPECT_EQ(names(table), (std::vector<std::wstring>{L"Fast", L"Mid", L"Slow"}));
        EXPECT_EQ(read_file(file() + ".bak"), damaged);
        EXPECT_NE(read_file(file()), damaged);
        // Told once.
        EXPECT_TRUE(table.take_unreadable());
        // Taking the flag also resets it, so a caller that asks again does not report the same
        // damage twice.
        EXPECT_FALSE(table.take_unreadable());
    }
}

TEST_F(Scores, ASoundFileOrNoneIsNotUnreadable) {
    bv::HighScores first;
    first.load();
    EXPECT_FALSE(first.take_unreadable()) << "no file yet";
    bv::HighScores again;
    again.load();
    EXPECT_FALSE(again.take_unreadable()) << "the file the first wrote";
    EXPECT_EQ(again.size(), 3u);
}

TEST_F(Scores, NoDefaultTableLeavesItEmpty) {
    // The fixture has just written this file; with neither scores nor defaults on disk, load has
    // to end with an empty table.
    fs::remove("xml_en/default_scores_en.xml");
    bv::HighScores table;
    table.load();
    EXPECT_EQ(table.size(), 0u);
}

// A table that was not loaded knows nothing of the scores on disk, so writing it, even at
// destruction, would replace them.
TEST_F(Scores, NothingIsWrittenBeforeLoad) {
    {
        bv::HighScores table;
        table.insert({L"Ann", 3});
    }
    EXPECT_FALSE(fs::exists(file()));
}

} // namespace
