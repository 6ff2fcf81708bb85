// The demo's languages: the German texts give every text the English ones
// give, none left empty or as its key, the German looks every look the
// English give, and the demo's fonts draw every letter of both.
#include "GameTestSupport.h"

#include <pugixml.hpp>

#include <set>

using namespace game_test;

namespace {

// Every text of a language file by its key ("root/dialogs/welcome/@hello"):
// the attributes of every element.
std::map<std::string, std::string> texts_of(const fs::path& file) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(file.c_str())) << file;
    std::map<std::string, std::string> texts;
    const auto walk = [&](const auto& self, const pugi::xml_node& node, const std::string& path) -> void {
        for (const pugi::xml_attribute& a : node.attributes()) texts[path + "/@" + a.name()] = a.value();
        for (const pugi::xml_node& child : node.children())
            if (child.type() == pugi::node_element) self(self, child, path + "/" + child.name());
    };
    walk(walk, doc.document_element(), doc.document_element().name());
    return texts;
}

// The characters of UTF-8 text.
std::set<char32_t> characters(const std::string& text) {
    std::set<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int more = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t code = more == 0 ? c : more == 1 ? c & 0x1F : more == 2 ? c & 0x0F : c & 0x07;
        for (int k = 1; k <= more && i + k < text.size(); ++k) code = (code << 6) | (text[i + k] & 0x3F);
        out.insert(code);
        i += std::size_t(more) + 1;
    }
    return out;
}

// The characters an image font the build made draws.
std::set<char32_t> glyphs_of(const fs::path& descriptor) {
    std::ifstream in(descriptor);
    EXPECT_TRUE(in.good()) << descriptor;
    std::set<char32_t> out;
    for (std::string word; in >> word;)
        if (word == "glyph") {
            unsigned long code = 0;
            in >> code;
            out.insert(char32_t(code));
        }
    return out;
}

const fs::path demo = BV_DEMO_DIR;

TEST(DemoLanguages, GermanTranslatesEveryEnglishText) {
    for (const auto& [english, german] : std::vector<std::pair<const char*, const char*>>{
             {"xml_en/en.xml", "xml_de/de.xml"}, {"xml_en/default_scores_en.xml", "xml_de/default_scores_de.xml"}}) {
        const auto en = texts_of(demo / english), de = texts_of(demo / german);
        ASSERT_FALSE(en.empty()) << english;
        for (const auto& [key, text] : en) {
            const auto found = de.find(key);
            if (found == de.end()) {
                ADD_FAILURE() << german << " has no " << key;
                continue;
            }
            EXPECT_EQ(found->second.empty(), text.empty()) << key;
            EXPECT_NE(found->second, key) << key;
        }
        for (const auto& [key, text] : de) EXPECT_TRUE(en.count(key)) << german << " has " << key << " beside English";
    }
    // The German texts are German, not copies: names, numbers and "OK" may
    // stay, but at least four texts in five differ.
    const auto en = texts_of(demo / "xml_en/en.xml"), de = texts_of(demo / "xml_de/de.xml");
    std::size_t same = 0;
    for (const auto& [key, text] : en) same += de.count(key) && de.at(key) == text ? 1 : 0;
    EXPECT_LE(same * 5, en.size()) << same << " of " << en.size() << " texts left as they are in English";
}

// The language's looks (fonts, colours, sizes of its texts): a look only one
// language gives leaves the other's text drawn without its font or colour.
TEST(DemoLanguages, GermanGivesEveryLookTheEnglishGives) {
    const auto en = texts_of(demo / "xml_en/properties_en.xml"), de = texts_of(demo / "xml_de/properties_de.xml");
    ASSERT_FALSE(en.empty());
    for (const auto& [key, value] : en) EXPECT_TRUE(de.count(key)) << "xml_de/properties_de.xml has no " << key;
    for (const auto& [key, value] : de) EXPECT_TRUE(en.count(key)) << "xml_en/properties_en.xml has no " << key;
}

TEST(DemoLanguages, TheMadeFontsDrawEveryLetterOfBothLanguages) {
    std::set<char32_t> wanted;
    for (const char* file : {"xml_en/en.xml", "xml_de/de.xml"})
        for (const auto& [key, text] : texts_of(demo / file))
            for (char32_t c : characters(text)) wanted.insert(c);
    ASSERT_TRUE(wanted.count(U'ß') && wanted.count(U'ü')) << "the German texts have their letters";
    for (const fs::path& font : {fs::path(BV_DEMO_MADE_DIR) / "fonts/menu.txt", fs::path(BV_DEMO_MADE_DIR) / "fonts/small.txt",
                                 fs::path(BV_DEMO_MADE_DIR) / "fonts/maenan_7w.txt", fs::path(BV_DEMO_MADE_DIR) / "fonts/dialog.txt",
                                 fs::path(BV_DEMO_MADE_DIR) / "fonts/sign.txt"}) {
        const std::set<char32_t> drawn = glyphs_of(font);
        for (char32_t c : wanted)
            if (c != U'\n' && !drawn.count(c)) ADD_FAILURE() << font << " has no glyph for U+" << std::hex << unsigned(c);
    }
}

} // namespace
