// The scenario file ("xml/scenario.xml") as a new game reads it, each scene
// made through its builder; a scene the design mode appends is saved into the
// file, and the game that reads it again has the same scenes and that one.
#include "fuzz_support.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleGameScenario.h"

#include <orvex/popcap_game/GameFolders.h>

#include <filesystem>

namespace {

namespace bv_game = orvex::brisvale;

// Scenes made per input: a long list adds nothing the first ones do not.
constexpr unsigned max_made = 16;

struct Scene {
    std::string name;
    bool made = false;
    bool operator==(const Scene&) const = default;
};

// The scenes of a new game over the scenario file; false when it has none.
bool read(std::vector<Scene>& scenes, boost::shared_ptr<bv_game::BrisvaleGame>* kept = nullptr) {
    auto game = boost::shared_ptr<bv_game::BrisvaleGame>(new bv_game::BrisvaleGame());
    if (!game->set_scenario_path("root/brisvale/scenario")) return false;
    const bv_game::BrisvaleGameScenario& scenario = *game->scenario();
    scenes.clear();
    for (unsigned i = 0; i < scenario.scene_count(); ++i) {
        const std::string& name = scenario.scene_node(i)->name;
        BV_FUZZ_CHECK(scenario.find_scene_index(name) <= i);
        scenes.push_back({name, i < max_made && scenario.create_scene(i) != nullptr});
    }
    BV_FUZZ_CHECK(!scenario.create_scene(scenario.scene_count()));
    if (kept) *kept = game;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& file = orvex::popcap_game::scenario_file();
    std::filesystem::create_directories(bv::fuzz::scratch() + "/" + std::filesystem::path(file).parent_path().string());
    bv::fuzz::scratch_file(file, bv::fuzz::bytes_of(data, size));
    std::vector<Scene> first;
    boost::shared_ptr<bv_game::BrisvaleGame> game;
    if (!read(first, &game)) return 0;
    const std::int32_t added = game->scenario()->add_scene("added_scene");
    BV_FUZZ_CHECK(added == std::int32_t(first.size()));
    first.push_back({"added_scene", first.size() < max_made});
    std::vector<Scene> again;
    BV_FUZZ_CHECK(read(again));
    BV_FUZZ_CHECK(again == first);
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    write_seed(folder, "three_scenes.xml",
               "<root><brisvale><scenario><scenes>"
               "<hall type=\"hidden_objects\" objects_folder=\"hall\"/><hallway type=\"hidden_objects\"/>"
               "<attic/><cellar type=\"other\"/><hall type=\"hidden_objects\"/>"
               "</scenes></scenario></brisvale></root>");
}
