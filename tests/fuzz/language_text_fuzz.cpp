// Language texts ("xml_en/en.xml"): read as the game opens them; texts are
// fetched by key, one is edited as design mode does and the document saved;
// read again, every text fetched before is the same.
#include "fuzz_support.h"

#include "orvex/popcap/LanguageText.h"

#include <map>

namespace {

// Keys of the first elements and their attributes, in document order.
void collect_keys(const pugi::xml_node& node, const std::string& path, std::vector<std::string>& keys) {
    for (pugi::xml_node child = node.first_child(); child && keys.size() < 64; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const std::string name = child.name();
        if (name.empty() || name.find_first_of("/@[]()*:|'\"=") != std::string::npos) continue;
        const std::string child_path = path.empty() ? name : path + "/" + name;
        keys.push_back(child_path);
        for (pugi::xml_attribute a = child.first_attribute(); a && keys.size() < 64; a = a.next_attribute())
            keys.push_back(child_path + "/@" + a.name());
        collect_keys(child, child_path, keys);
    }
}

bool load(orvex::popcap::LanguageText& text, const std::string& path) {
    return bv::fuzz::reads([&] { text.load(path); });
}

// Texts by key of the first elements and attributes.
std::map<std::string, std::wstring> texts_of(orvex::popcap::LanguageText& text) {
    std::vector<std::string> keys;
    collect_keys(text.reader().root(), "", keys);
    std::map<std::string, std::wstring> texts;
    for (const std::string& key : keys)
        if (key.rfind("root/fuzz_edit", 0) != 0) texts[key] = text.get(key);
    return texts;
}

} // namespace

// The first save may join texts the parser kept apart; from then on a save
// and a load give the same texts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = bv::fuzz::scratch_file("en.xml", bv::fuzz::bytes_of(data, size));
    {
        orvex::popcap::LanguageText text;
        if (!load(text, path)) return 0;
        text.get("root/hints/default");
        text.set("root/fuzz_edit/@text", L"first");
        text.save();
    }
    std::map<std::string, std::wstring> texts;
    {
        orvex::popcap::LanguageText saved;
        BV_FUZZ_CHECK(load(saved, path));
        BV_FUZZ_CHECK(saved.get("root/fuzz_edit/@text") == L"first");
        texts = texts_of(saved);
        saved.set("root/fuzz_edit/@text", L"second");
        saved.save();
    }
    orvex::popcap::LanguageText again;
    BV_FUZZ_CHECK(load(again, path));
    BV_FUZZ_CHECK(again.get("root/fuzz_edit/@text") == L"second");
    BV_FUZZ_CHECK(texts_of(again) == texts);
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    write_seed(folder, "en.xml",
               "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n  <hints default=\"Look\">\n"
               "    <first>  Find the key  </first>\n  </hints>\n  <screens><options title=\"Options\"/></screens>\n"
               "</root>\n");
}
