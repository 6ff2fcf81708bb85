// The damaged-copies campaign's pieces: the damage it does and its readers
// of the player files it checks.
#include "PlayerFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

using namespace damage_campaign;

namespace {

const std::string header("orvex::io::Stream\2\0\0\0", 21);

std::string u32(std::uint32_t v) {
    return std::string{static_cast<char>(v & 255), static_cast<char>(v >> 8 & 255), static_cast<char>(v >> 16 & 255),
                       static_cast<char>(v >> 24)};
}
std::string wide(const std::u16string& text) {
    std::string out = u32(static_cast<std::uint32_t>(text.size()));
    for (char16_t c : text) out += {static_cast<char>(c & 255), static_cast<char>(c >> 8)};
    return out;
}
std::string narrow(const std::string& text) { return u32(static_cast<std::uint32_t>(text.size())) + text; }

// Ann in folder 0 and Zoë in folder 1, as the game writes them.
const std::string names = header + u32(0) + u32(2) + wide(u"Ann") + narrow("0") + wide(u"Zo\u00eb") + narrow("1");

TEST(DamageCampaign, EveryDamageChangesTheBytesAndASeedGivesTheSameDamage) {
    std::set<std::string> seen;
    for (const std::string& bytes : {names, std::string(), std::string(1, '\0')}) {
        for (std::uint64_t seed = 0; seed < 400; ++seed) {
            std::mt19937_64 a(seed), b(seed);
            std::string how_a, how_b;
            const std::string damaged = damage(bytes, a, how_a);
            EXPECT_NE(damaged, bytes) << how_a;
            EXPECT_EQ(damage(bytes, b, how_b), damaged);
            EXPECT_EQ(how_a, how_b);
            for (const char* word : {"flipped", "random", "cut", "zeroed", "word", "inserted", "removed", "appended",
                                     "emptied", "copied"})
                if (how_a.find(word) != std::string::npos) seen.insert(word);
        }
    }
    // The kinds of damage all come up: flips, overwrites, cuts, zeros, words,
    // insertions, removals, appended bytes, emptied files, copied runs.
    EXPECT_EQ(seen.size(), 10u);
}

TEST(DamageCampaign, NamesAreReadWholeOrNotAtAll) {
    const auto records = read_names(names);
    ASSERT_TRUE(records);
    EXPECT_EQ(*records, (std::vector<Record>{{"Ann", "0"}, {"Zo\xc3\xab", "1"}}));
    EXPECT_FALSE(read_names(names.substr(0, names.size() - 1)));
    EXPECT_FALSE(read_names("damaged" + names.substr(7)));
    // A count larger than the file could hold.
    EXPECT_FALSE(read_names(header + u32(0) + u32(0x7fffffff) + wide(u"Ann") + narrow("0")));
}

TEST(DamageCampaign, LastPlayerAndHighScoresReadBackAsWritten) {
    EXPECT_EQ(read_last_player(header + wide(u"Ann")), "Ann");
    EXPECT_FALSE(read_last_player(header + u32(4) + "A"));
    const float time = 1800.5f;
    std::string bits(4, '\0');
    std::memcpy(bits.data(), &time, 4);
    const std::string scores = header + u32(1) + u32(0) + wide(u"Ann") + bits;
    const auto rows = read_high_scores(scores);
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, (std::vector<std::string>{"Ann 1800.5"}));
    EXPECT_FALSE(read_high_scores(scores.substr(0, scores.size() - 2)));
}

} // namespace
