// Configuration files ("config/*.cfg.xml"): what loads is saved and loaded
// again and must give the same sections and values.
#include "fuzz_support.h"

#include "orvex/popcap/Config.h"

namespace {

// Sections and attributes as text, in store order.
std::map<std::string, std::vector<std::pair<std::string, std::string>>> contents(const orvex::popcap::Config& c) {
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> out;
    for (const auto& [section, pairs] : c.sections())
        for (const auto& [name, value] : pairs) out[section].emplace_back(name, value.text());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = bv::fuzz::scratch_file("input.cfg.xml", bv::fuzz::bytes_of(data, size));
    orvex::popcap::Config config;
    std::string damage;
    if (!config.load(path, &damage)) return 0;
    const std::string saved = bv::fuzz::scratch() + "/saved.cfg.xml";
    if (!config.save(saved)) return 0; // sections without a usable element name are left out
    orvex::popcap::Config again;
    std::string again_damage;
    BV_FUZZ_CHECK(again.load(saved, &again_damage));
    BV_FUZZ_CHECK(again_damage.empty());
    orvex::popcap::Config twice;
    BV_FUZZ_CHECK(again.save(saved) && twice.load(saved));
    BV_FUZZ_CHECK(contents(twice) == contents(again));
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    orvex::popcap::Config config;
    config.set("options/@sfx_volume", 0.75f);
    config.set("options/@full_screen", true);
    config.set("debug/@level", 3);
    config.set_text("app/window/@title", "Brisvale & co");
    config.save(folder + "/config_user.cfg.xml");
}
