/*
 * Checks text conversion between wide, UTF-16, UTF-8 and windows-1251 text, then splitting,
 * substitutions, GUID output, file search by wildcard and string maps read from a stream. The
 * conversion tests mostly go both ways, so that an error in one direction cannot hide in the
 * other. The file tests build a fresh folder with make_tree(), compare the names found as sets and
 * remove the folder at their end. The map tests write and read through one shared stringbuf.
 */
#include <m/stream.h>
#include <m/text.h>

#include <gtest/gtest.h>

#include <iconv.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using namespace orvex;

TEST(Utf16, RoundTripKeepsCharactersOutsideTheBmp) {
    // "Ключ" + G clef (U+1D11E) + "z" + emoji (U+1F600).
    std::wstring text = L"\u041a\u043b\u044e\u0447 \U0001D11E z\U0001F600";
    std::u16string units = to_utf16(text);
    // The nine wide characters become eleven units, as two of them need pairs. For U+1D11E,
    // 0x1D11E - 0x10000 is 0xD11E: the upper ten bits 0x34 give 0xD834, the lower ten bits 0x11E
    // give 0xDD1E.
    std::u16string expected = u"\u041a\u043b\u044e\u0447 \xD834\xDD1E z\xD83D\xDE00";
    EXPECT_EQ(units, expected);
    EXPECT_EQ(from_utf16(units), text);

    std::string utf8 = narrow(text);
    EXPECT_EQ(utf8, "\xD0\x9A\xD0\xBB\xD1\x8E\xD1\x87 \xF0\x9D\x84\x9E z\xF0\x9F\x98\x80");
    EXPECT_EQ(widen(utf8), text);
    EXPECT_EQ(utf8_to_utf16(utf8), expected);
    EXPECT_EQ(utf16_to_utf8(expected), utf8);
}

TEST(Utf16, LoneSurrogatesBecomeReplacementCharacters) {
    // The high surrogate is followed by a letter instead of its other half, and the low one has
    // nothing before it to complete. Only the surrogate is replaced: the "b" after the first must
    // survive.
    std::u16string broken = u"a";
    broken += static_cast<char16_t>(0xD800);
    broken += u"b";
    broken += static_cast<char16_t>(0xDC00);
    EXPECT_EQ(from_utf16(broken), L"a\uFFFDb\uFFFD");
    // The literal is cut before "b" because a hex escape takes every hex digit that follows, and
    // "b" is one.
    EXPECT_EQ(utf16_to_utf8(broken), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    std::wstring bad_wide = L"x";
    bad_wide += static_cast<wchar_t>(0xDFFF);
    EXPECT_EQ(to_utf16(bad_wide), u"x\uFFFD");
}

TEST(ToNarrow, EmptyTextFailsAndLeavesTheTarget) {
    std::string target = "unchanged";
    // Empty text, a null pointer and a length of 0 return -1 just like an unknown code page, so a
    // caller cannot tell "nothing to convert" from an error by the result. The target keeps its
    // old text and has to be cleared by the caller if that matters.
    EXPECT_EQ(to_narrow(L"", target), -1);
    EXPECT_EQ(to_narrow(nullptr, target), -1);
    EXPECT_EQ(to_narrow(L"abc", 0, target), -1);
    EXPECT_EQ(target, "unchanged");
    std::wstring wide = L"same";
    EXPECT_EQ(to_wide("", 0, wide), -1);
    EXPECT_EQ(wide, L"same");
    EXPECT_EQ(to_narrow(L"abc", target, 437), -1) << "unknown code page";
    EXPECT_EQ(target, "unchanged");
}

TEST(ToNarrow, CountsBytesAndCharacters) {
    std::string target;
    // The result counts bytes of output without a terminator: 2 + 1 + 2 for the two accented
    // letters and the "t". In the other direction it counts wide characters, 3.
    EXPECT_EQ(to_narrow(L"\u00e9t\u00e9", target), 5);
    EXPECT_EQ(target, "\xC3\xA9t\xC3\xA9");
    std::wstring wide;
    EXPECT_EQ(to_wide(target.data(), target.size(), wide), 3);
    EXPECT_EQ(wide, L"\u00e9t\u00e9");
    // Invalid and overlong sequences give U+FFFD per bad byte.
    std::string bad = "a\xC0\xAF" "b\xE2\x82";
    // C0 AF is an overlong form of "/", and E2 82 is the start of a three-byte sequence cut off by
    // the end. Both give two replacements, one for each byte.
    EXPECT_EQ(widen(bad), L"a\uFFFD\uFFFDb\uFFFD\uFFFD");
}

// windows-1251 as the C library's iconv knows it.
TEST(CodePage1251, MatchesTheSystemConverter) {
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP1251 in iconv";
    int compared = 0;
    // Only the upper half is compared; the bytes below 0x80 are not covered here.
    for (int b = 0x80; b < 0x100; ++b) {
        char in[1] = {static_cast<char>(b)};
        char out[8];
        char* inp = in;
        char* outp = out;
        std::size_t inleft = 1, outleft = sizeof out;
        if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<std::size_t>(-1)) {
            // A call without buffers puts the converter back into its initial state after the
            // failed byte, before the next one is tried.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            continue; // a byte the system leaves undefined
        }
        std::string expected(out, static_cast<std::size_t>(outp - out));
        std::wstring wide = widen(std::string_view(in, 1), code_page_1251);
        EXPECT_EQ(narrow(wide), expected) << "byte " << b;
        EXPECT_EQ(narrow(wide, code_page_1251), std::string(in, 1)) << "back, byte " << b;
        ++compared;
    }
    iconv_close(cd);
    // There are 128 bytes from 0x80 to 0xFF, so at most one may be skipped as undefined. Without
    // this check a converter that refused everything would pass.
    EXPECT_GE(compared, 127);
    // A character the code page lacks becomes a question mark instead of failing the conversion.
    EXPECT_EQ(narrow(L"\u4e2d", code_page_1251), "?");
}

TEST(Split, CutsAtEverySeparator) {
    std::vector<std::string> pieces = {"stale"};
    split("a,,b,", ',', pieces);
    // The number of pieces is the number of separators plus one: three commas give four pieces,
    // the last one empty. By the same rule empty text gives one empty piece, not none. Old
    // contents of the vector are dropped.
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "", "b", ""}));
    split("", ',', pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{""}));
    split(",x", ',', pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"", "x"}));
    split("whole", ',', pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"whole"}));
}

TEST(Substitutions, ReplaceKeysInMapOrder) {
    SubstitutionMap map;
    set_substitution(map, "%min%", "05");
    set_substitution(map, "%sec%", std::string("07"));
    std::string text = "%min%:%sec%";
    apply_substitutions(text, map);
    EXPECT_EQ(text, "05:07");

    std::string untouched = "no keys here";
    apply_substitutions(untouched, map);
    EXPECT_EQ(untouched, "no keys here");

    // A value holding its own key is inserted once per occurrence.
    SubstitutionMap self;
    set_substitution(self, "%x%", "[%x%]");
    // The search must go on behind the inserted value. Starting again at its beginning would find
    // the key inside "[%x%]" over and over and not end.
    std::string twice = "%x% and %x%";
    apply_substitutions(twice, self);
    EXPECT_EQ(twice, "[%x%] and [%x%]");

    // Values are searched for keys that come later in the map's order.
    SubstitutionMap chain;
    set_substitution(chain, "%a%", "%b%!");
    set_substitution(chain, "%b%", "B");
    // "%a%" sorts before "%b%", so it is replaced first and gives "%b%!"; the pass for "%b%" then
    // turns that into "B!". The result depends on the order of the keys, not on the order in which
    // they were set.
    std::string t = "%a%";
    apply_substitutions(t, chain);
    EXPECT_EQ(t, "B!");
    // Setting a known key again replaces its value.
    set_substitution(chain, "%a%", "again");
    EXPECT_EQ(chain["%a%"], "again");
}

TEST(Substitutions, WideMapsAndNumbers) {
    WSubstitutionMap map;
    // Numbers are stored as their decimal text, sign included.
    set_substitution(map, L"%count%", -12);
    set_substitution(map, std::wstring(L"%name%"), std::wstring(L"\u0410\u043d\u044f"));
    EXPECT_EQ(map[L"%count%"], L"-12");
    std::wstring text = L"%name%: %count%";
    apply_substitutions(text, map);
    EXPECT_EQ(text, L"\u0410\u043d\u044f: -12");
}

TEST(Guid, WrittenInRegistryForm) {
    Guid g{0x1234abcd, 0x00ef, 0xbeef, {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}};
    std::ostringstream os;
    write_guid(os, g);
    // Fields are padded with zeros to full width, so 0x00ef prints as 00EF. The eight single bytes
    // are split into two and six. The length is 32 digits, 4 hyphens and 2 braces.
    EXPECT_EQ(os.str(), "{1234ABCD-00EF-BEEF-0123-456789ABCDEF}");
    EXPECT_EQ(os.str().size(), 38u);
}

namespace {

fs::path make_tree() {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/orvex_text_test_XXXXXX";
    fs::path dir = ::mkdtemp(tmpl);
    fs::create_directories(dir / "only_dirs/one");
    fs::create_directories(dir / "only_dirs/two");
    fs::create_directories(dir / "mixed/sub");
    // Each temporary ofstream closes at the end of its statement, so the data is on disk before a
    // search asks for sizes: 1 byte for a.xml, 2 for B.XML.
    std::ofstream(dir / "mixed/a.xml") << "a";
    std::ofstream(dir / "mixed/B.XML") << "bb";
    std::ofstream(dir / "mixed/c.txt") << "c";
    std::ofstream(dir / "mixed/noext") << "n";
    return dir;
}

std::set<std::string> names(const FileFinder& finder) {
    std::set<std::string> out;
    for (const FoundFile& f : finder) out.insert(f.name);
    return out;
}

} // namespace

TEST(FileFinder, FlagsChooseFilesOrFolders) {
    fs::path dir = make_tree();
    EXPECT_TRUE(names(FileFinder((dir / "only_dirs/*.*").string(), FileFinder::files)).empty());
    // "*.*" also matches names without a dot, such as "one", and a folder search reports "." and
    // ".." as well.
    EXPECT_EQ(names(FileFinder((dir / "only_dirs/*.*").string(), FileFinder::folders)),
              (std::set<std::string>{".", "..", "one", "two"}));
    // 3 asks for files and folders together.
    EXPECT_EQ(names(FileFinder((dir / "mixed/*").string(), 3)),
              (std::set<std::string>{".", "..", "sub", "a.xml", "B.XML", "c.txt", "noext"}));
    fs::remove_all(dir);
}

TEST(FileFinder, WildcardsMatchWithoutLetterCase) {
    fs::path dir = make_tree();
    // The pattern may use backslashes, but path() gives the found names back with forward slashes.
    FileFinder xml((dir.string() + "\\mixed\\*.xml"), FileFinder::files);
    EXPECT_EQ(names(xml), (std::set<std::string>{"a.xml", "B.XML"}));
    for (auto it = xml.begin(); it != xml.end(); ++it) {
        EXPECT_EQ(it.path(), dir.string() + "/mixed/" + it->name);
        EXPECT_FALSE(it->is_folder);
        EXPECT_EQ(it->size, it->name == "a.xml" ? 1u : 2u);
    }
    EXPECT_EQ(names(FileFinder((dir / "mixed/?.txt").string(), FileFinder::files)),
              (std::set<std::string>{"c.txt"}));
    // A folder that does not exist gives an empty search, not an exception.
    EXPECT_TRUE(names(FileFinder((dir / "no_such_folder/*").string(), 3)).empty());
    fs::remove_all(dir);
}

TEST(FileFinder, OnlyStarAndQuestionMarkAreWildcards) {
    fs::path dir = make_tree();
    // Read as a character class, "[old]" would match a single letter and miss this very file. The
    // brackets have to match themselves.
    std::ofstream(dir / "mixed/hero[old].png") << "h";
    std::ofstream(dir / "mixed/herod.png") << "h";
    std::ofstream(dir / "mixed/a*b.txt") << "s";
    EXPECT_EQ(names(FileFinder((dir / "mixed/hero[old].png").string(), FileFinder::files)),
              (std::set<std::string>{"hero[old].png"}));
    EXPECT_EQ(names(FileFinder((dir / "mixed/HERO[*].PNG").string(), FileFinder::files)),
              (std::set<std::string>{"hero[old].png"}));
    EXPECT_EQ(names(FileFinder((dir / "mixed/*o*d*.png").string(), FileFinder::files)),
              (std::set<std::string>{"hero[old].png", "herod.png"}));
    EXPECT_EQ(names(FileFinder((dir / "mixed/a*b.txt").string(), FileFinder::files)),
              (std::set<std::string>{"a*b.txt"}));
    EXPECT_EQ(names(FileFinder((dir / "mixed/hero?old?.png").string(), FileFinder::files)),
              (std::set<std::string>{"hero[old].png"}));
    // As a character class, "[a-z]" would match the "d" of herod.png, so finding nothing shows
    // that the brackets are taken literally.
    EXPECT_TRUE(names(FileFinder((dir / "mixed/hero[a-z].png").string(), FileFinder::files)).empty());
    fs::remove_all(dir);
}

TEST(ReadStringMap, StopsAtTheFirstStringThatFails) {
    std::stringbuf buf;
    {
        io::OStream os(&buf);
        os.open();
        // The count promises three pairs but only two follow, so the read of the third key runs
        // out of data. The two complete pairs stay in the map, the old entry is gone, and the
        // stream is left failed.
        io::write_value(os, std::uint32_t{3});
        io::write_string(os, "lang");
        io::write_string(os, "en");
        io::write_string(os, "title");
        io::write_string(os, "\xD0\x9A\xD0\xBB\xD1\x8E\xD1\x87");
    }
    io::IStream is(&buf);
    is.open();
    std::map<std::string, std::string> map = {{"stale", "entry"}};
    read_string_map(is, map);
    EXPECT_EQ(map, (std::map<std::string, std::string>{
                       {"lang", "en"}, {"title", "\xD0\x9A\xD0\xBB\xD1\x8E\xD1\x87"}}));
    EXPECT_TRUE(is.fail());
}

TEST(ReadStringMap, LaterDuplicateKeysOverwrite) {
    std::stringbuf buf;
    {
        io::OStream os(&buf);
        os.open();
        io::write_value(os, std::uint32_t{2});
        // Both pairs use the same key. The second value must win, whereas a plain std::map::insert
        // would keep the first, and the repeated key does not count as a stream error.
        for (const char* value : {"first", "second"}) {
            io::write_string(os, "key");
            io::write_string(os, value);
        }
    }
    io::IStream is(&buf);
    is.open();
    std::map<std::string, std::string> map;
    read_string_map(is, map);
    EXPECT_EQ(map, (std::map<std::string, std::string>{{"key", "second"}}));
    EXPECT_FALSE(is.fail());
}
