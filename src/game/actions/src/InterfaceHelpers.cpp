#include "orvex/brisvale/InterfaceHelpers.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/ValueSelecters.h"

#include <m/clock.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/ScrollBarControl.h>
#include <orvex/popcap/resources/Sounds.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/TextHelpers.h>
#include <win/user.h>

#include <mutex>
#include <set>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

struct InterfaceModes {
    std::mutex lock;
    std::set<std::string> modes;
};

InterfaceModes& interface_modes() {
    static InterfaceModes modes;
    return modes;
}

// Replaces the set from the common params; the caller holds the lock.
void read_interface_modes(std::set<std::string>& modes, bool register_selecter) {
    popcap::PopCapPropertyHolder params(common_params_path(), popcap::common_property_manager_id);
    popcap_game::assign_list_to_set(modes, params.property("enabled_interface_modes", "inventory; tasks"));
    if (register_selecter) register_value_selecter(common_params_path(), "enabled_interface_modes", item_kinds_value_list());
}

// The id of a sound the scene's resources hold, -1 when none.
int scene_resource_sound_id(const logic::BaseScene& /*scene*/, const std::string& /*id*/) {
    return -1; // PENDING: scene resources' sound ids
}

} // namespace

void load_interface_modes() {
    InterfaceModes& state = interface_modes();
    std::lock_guard guard(state.lock);
    read_interface_modes(state.modes, popcap::debug_design_mode());
}

bool interface_mode_enabled(const std::string& mode) {
    InterfaceModes& state = interface_modes();
    std::lock_guard guard(state.lock);
    // Preparer threads read the set as the main thread left it; only the
    // main thread re-reads it in design mode, where the designer edits it.
    const bool main = win::on_main_thread();
    const bool design = popcap::debug_design_mode();
    if (state.modes.empty() || (design && main)) read_interface_modes(state.modes, design && main);
    return state.modes.count(mode) != 0;
}

bool parse_text_cursor_spec(const std::string& cursor, std::string& style, std::string& text_key,
                            std::string& pointer) {
    const std::size_t text = cursor.find("text");
    if (text == std::string::npos) return false;
    const std::size_t open = cursor.find('(', text);
    if (open == std::string::npos) return false;
    const std::size_t close = cursor.find(')', open);
    if (close == std::string::npos) return false;
    std::vector<std::string> pieces;
    const std::string inner = cursor.substr(open + 1, close - open - 1);
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = inner.find(',', start);
        std::string piece = inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::size_t first = piece.find_first_not_of(" \t\r\n");
        const std::size_t last = piece.find_last_not_of(" \t\r\n");
        pieces.push_back(first == std::string::npos ? std::string() : piece.substr(first, last - first + 1));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (pieces.size() < 2) return false;
    style = pieces[0];
    text_key = pieces[1];
    if (pieces.size() > 2) pointer = pieces[2];
    return true;
}

void init_scroll_bar(popcap::ScrollBarControl& scroll_bar, popcap_game::GameResources& resources) {
    ProfileScope scope("init_scroll_bar");
    if (scroll_bar.orientation() != popcap::ScrollBarControl::vertical) return;
    static const char* const parts[] = {"/scroll_up_", "/scroll_down_", "/scroll_"};
    static const char* const states[] = {"normal", "active", "selected", "disabled"};
    std::shared_ptr<Sexy::Image> images[4][3];
    for (int state = 0; state < 4; ++state)
        for (int part = 0; part < 3; ++part)
            images[state][part] =
                resources.get_image(std::string("interface/scroll_bar") + parts[part] + states[state]);
    if (!images[0][0] || !images[0][1] || !images[0][2]) {
        scroll_bar.use_default_images();
        return;
    }
    for (int state = 0; state < 4; ++state) {
        scroll_bar.set_arrow_image(images[state][0], 0, state);
        scroll_bar.set_arrow_image(images[state][1], 1, state);
        scroll_bar.set_thumb_image(images[state][2], state);
    }
}

unsigned play_common_sound(const std::string& name) {
    const std::string file = common_sound_file(name);
    if (file.empty()) return 0;
    const int instance = popcap::load_and_play_sound(file, false, true);
    return instance > 0 ? static_cast<unsigned>(instance) : 0u;
}

unsigned play_common_sound_variant(const std::string& name) {
    const std::string file = common_sound_file(name);
    if (file.empty()) return 0;
    const int instance = popcap::load_sound_variants(file, false);
    return instance > 0 ? static_cast<unsigned>(instance) : 0u;
}

unsigned play_scene_sound(const std::string& name, const logic::BaseScene& scene, bool looping) {
    if (const int id = scene_resource_sound_id(scene, scene_sound_id(name)); id != -1) {
        const int instance = popcap::play_sound(id, looping);
        return instance > 0 ? static_cast<unsigned>(instance) : 0u;
    }
    const std::string file = scene_sound_file(name, scene.name());
    if (file.empty()) return 0;
    const int instance = popcap::load_and_play_sound(file, looping, true);
    return instance > 0 ? static_cast<unsigned>(instance) : 0u;
}

std::function<void(const std::string&)> scene_sound_player(const logic::BaseScene& scene) {
    const logic::BaseGame* game = scene.game();
    const auto* brisvale = dynamic_cast<const BrisvaleGame*>(game);
    if (!brisvale || brisvale->current_scene().get() != &scene) return {};
    boost::weak_ptr<logic::BaseScene> weak = brisvale->current_scene();
    return [weak](const std::string& name) {
        if (const auto scene = weak.lock()) play_scene_sound(name, *scene, false);
    };
}

} // namespace orvex::brisvale
