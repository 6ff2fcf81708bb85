/*
 * Checks how the attribute type turns text into numbers and back, and how the path-keyed store
 * built on it reads, sets, loads and saves its values. Tests that touch files first build a
 * datatest::Scratch, which makes a fresh folder current, so the bare file names after it resolve
 * there. The last test needs no file: it registers value objects and drives them through
 * load_values.
 */
#include "DataTestSupport.h"

#include "orvex/popcap/Config.h"

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace orvex::popcap;
using datatest::read_file;
using datatest::write_file;

TEST(ConfigAttribute, Conversions) {
    // As unsigned, "-1" wraps modulo 2^32 to 4294967295 instead of throwing.
    EXPECT_EQ(static_cast<unsigned>(ConfigAttribute("-1")), 4294967295u);
    EXPECT_EQ(static_cast<int>(ConfigAttribute("+42")), 42);
    EXPECT_EQ(static_cast<int>(ConfigAttribute("-2147483648")), INT32_MIN);
    // Whole-number text must be an optional sign and digits up to its last character. Blanks,
    // fractions, a lone sign and one more than INT32_MAX (2147483648) are refused, not cut short
    // or clamped.
    for (const char* bad : {"12abc", "", " 5", "2147483648", "1.5", "-"})
        EXPECT_THROW(static_cast<void>(static_cast<int>(ConfigAttribute(bad))), std::domain_error) << bad;
    // The loop above already proves that this text throws; this block adds the exact message.
    try {
        static_cast<void>(static_cast<int>(ConfigAttribute("12abc")));
    } catch (const std::domain_error& e) {
        EXPECT_STREQ(e.what(), "Cannot convert value to Int");
    }
    EXPECT_THROW(static_cast<void>(static_cast<unsigned>(ConfigAttribute("x"))), std::domain_error);
    EXPECT_THROW(static_cast<void>(static_cast<float>(ConfigAttribute("abc"))), std::domain_error);
    EXPECT_FLOAT_EQ(static_cast<float>(ConfigAttribute("0.032")), 0.032f);
    // Unlike the numbers, a bool never throws here: "true" and "1" are true, while "yes" and
    // "True" quietly give false.
    EXPECT_TRUE(static_cast<bool>(ConfigAttribute("true")));
    EXPECT_TRUE(static_cast<bool>(ConfigAttribute("1")));
    EXPECT_FALSE(static_cast<bool>(ConfigAttribute("yes")));
    EXPECT_FALSE(static_cast<bool>(ConfigAttribute("True")));

    ConfigAttribute a;
    a = 0.1f;
    // Nine significant digits are enough to restore a float exactly, hence 0.100000001 and not
    // 0.1.
    EXPECT_EQ(a.text(), "0.100000001");
    a = std::numeric_limits<float>::infinity();
    EXPECT_EQ(a.text(), "inf");
    a = -std::numeric_limits<float>::infinity();
    EXPECT_EQ(a.text(), "-inf");
    a = std::nanf("");
    EXPECT_EQ(a.text(), "nan");
    a = -12;
    EXPECT_EQ(a.text(), "-12");
    a = true;
    EXPECT_EQ(a.text(), "true");
}

TEST(ConfigStore, PathsSetAndGet) {
    Config c;
    EXPECT_EQ(c.get<unsigned>("options/@sfx_volume", 5u), 5u);
    EXPECT_TRUE(c.sections().empty()); // a read adds nothing
    c.set("options/@full_screen", true);
    EXPECT_EQ(c.get_text("options/@full_screen"), "true");
    c.set("options/@full_screen", false);
    // False is stored as "0" although true is stored as "true". Both are stored values, so the
    // default of true in the next read is not used.
    EXPECT_EQ(c.get_text("options/@full_screen"), "0");
    EXPECT_FALSE(c.get("options/@full_screen", true));
    c.set("a/b/@x", 3);
    // The split falls at "/@": the section path stands before it, the attribute name without its
    // mark after it.
    EXPECT_EQ(Config::split_path("a/b/@x"), (std::pair<std::string, std::string>{"a/b", "x"}));
    EXPECT_EQ(c.get("a/b/@x", 0), 3);
    EXPECT_FALSE(c.has_attribute("a/b/@X")); // names are case-sensitive
    c.set_text("debug/@start_level", "scene_1");
    EXPECT_EQ(c.get_text("debug/@start_level", "none"), "scene_1");
    EXPECT_EQ(c.get_text("debug/@other", "none"), "none");
}

TEST(ConfigStore, LoadSortsAttributesAndSaveEscapes) {
    datatest::Scratch scratch;
    // The file puts options before a, and b before a inside options, so both sorts show: front()
    // is "a", and the saved file lists section a first.
    write_file("c.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                        "<root>\n  <options b=\"2\" a=\"1\"/>\n  <a><b x=\"deep\"/></a>\n"
                        "  <text v=\"&lt;&amp;&quot;\"/>\n</root>\n");
    Config c;
    ASSERT_TRUE(c.load("c.xml"));
    const Config::Section& options = c.sections().at("options");
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options.front().first, "a");
    EXPECT_EQ(c.get_text("a/b/@x"), "deep");
    EXPECT_EQ(c.get_text("text/@v"), "<&\"");
    ASSERT_TRUE(c.save("out.xml"));
    // The declaration now says utf-8 although the loaded file said windows-1251, and the nested
    // path a/b is written as nested elements again.
    EXPECT_EQ(read_file("out.xml"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<root>\n"
              "  <a>\n"
              "    <b\n"
              "      x=\"deep\"/>\n"
              "  </a>\n"
              "  <options\n"
              "    a=\"1\"\n"
              "    b=\"2\"/>\n"
              "  <text\n"
              "    v=\"&lt;&amp;&quot;\"/>\n"
              "</root>\n");
    Config back;
    ASSERT_TRUE(back.load("out.xml"));
    EXPECT_EQ(back.get_text("text/@v"), "<&\"");
    EXPECT_EQ(back.get_text("a/b/@x"), "deep");
}

TEST(ConfigStore, LoadFailureAndSaveFailure) {
    datatest::Scratch scratch;
    Config c;
    c.set("options/@x", 1);
    EXPECT_FALSE(c.load("missing.xml"));
    // A failed load also drops what set stored before it, so the value is set again for the save
    // check.
    EXPECT_TRUE(c.sections().empty());
    c.set("options/@x", 1);
    // Save does not make missing parent folders; it returns false.
    EXPECT_FALSE(c.save("no/such/folder/c.xml"));
    write_file("broken.xml", "<root><options a=\"1\"/><debug b=");
    EXPECT_TRUE(c.load("broken.xml"));
    EXPECT_EQ(c.get_text("options/@a"), "1"); // what came before the error is kept
}

TEST(ConfigStore, LoadValuesReportsDefaultsWritten) {
    // A stand-alone value whose load reports, as the constructor chose, whether it had to write a
    // default.
    struct Value : BasicConfigValue {
        Value(Config& c, bool wrote) : config(c), wrote_default(wrote) {}
        bool load() override {
            ++loads;
            return wrote_default;
        }
        Config& config;
        bool wrote_default;
        int loads = 0;
    };
    Config c;
    Value a(c, false), b(c, true);
    c.add_value(&a);
    c.add_value(&b);
    // One value that wrote its default is enough to make the result true, and the count of two
    // loads shows that the answer of one does not stop the other.
    EXPECT_TRUE(c.load_values());
    EXPECT_EQ(a.loads + b.loads, 2);
    // With b removed, only a is asked, and it wrote no default.
    c.remove_value(&b);
    EXPECT_FALSE(c.load_values());
}
