/*
 * Checks the text helpers on plain values: which relative paths are accepted, how a semicolon list
 * becomes a set, and how wide text and ASCII case are converted.
 */
#include <orvex/popcap_game/TextHelpers.h>

#include <gtest/gtest.h>

using namespace orvex::popcap_game;

namespace {

TEST(TextHelpers, SafeRelativePaths) {
    // Two dots are refused only as a whole path part, with either slash as separator, so a..b/c
    // passes while a/.. fails.
    const std::pair<const char*, bool> cases[] = {
        {"sounds/hit.wav", true}, {"a\\b\\c.png", true}, {"a..b/c", true}, {"..a/b", true},
        {"", false}, {"..", false}, {"../x", false}, {"a/../b", false}, {"a\\..\\b", false},
        {"a/..", false}, {"/etc/passwd", false}, {"\\share\\x", false}, {"c:/x", false},
        {"C:x", false},
    };
    for (const auto& [path, safe] : cases) EXPECT_EQ(is_safe_relative_path(path), safe) << path;
    // A NUL byte would end the name where the file system reads it.
    EXPECT_FALSE(is_safe_relative_path(std::string("hit\0.wav", 8)));
    EXPECT_FALSE(is_safe_relative_path(std::string("\0", 1)));
}

TEST(TextHelpers, ListToSetOrdersAndCollapses) {
    // The stale entry shows that the assignment replaces the old content instead of adding to it.
    std::set<std::string> items{"stale"};
    assign_list_to_set(items, "b; a ;b;  c");
    EXPECT_EQ(items, (std::set<std::string>{"a", "b", "c"}));
    assign_list_to_set(items, "");
    EXPECT_TRUE(items.empty());
}

TEST(TextHelpers, NarrowAndLower) {
    EXPECT_EQ(wstring_to_string(L"Tür"), "Tür");
    EXPECT_EQ(to_lower_ascii("Data/GUI/Tür.PNG"), "data/gui/tür.png");
}

} // namespace
