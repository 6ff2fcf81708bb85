/*
 * Joins a font, an image and a sound loader behind one set of calls by name. scan_folders walks
 * one folder for each loader and fills its table; before that the lookups find no names.
 * Animations are served by the image loader and music by the sound loader, so their files belong
 * in those folders.
 */
#include "orvex/popcap_game/GameResources.h"

namespace orvex::popcap_game {

GameResources::GameResources(const std::string& data_folder, const std::string& localized_data_folder,
                             const std::string& fonts_folder, const std::string& gui_folder,
                             const std::string& sounds_folder)
    : data_folder_(data_folder), localized_data_folder_(localized_data_folder),
      fonts_folder_(fonts_folder), gui_folder_(gui_folder), sounds_folder_(sounds_folder) {}

GameResources::~GameResources() = default;

void GameResources::scan_folders() {
    const std::pair<ResourcesLoader*, const std::string*> folders[] = {
        {&font_loader_, &fonts_folder_}, {&image_loader_, &gui_folder_}, {&sound_loader_, &sounds_folder_}};
    for (const auto& [loader, folder] : folders) {
        // Filling a loader again would put its stepping position back to the start, so a repeated
        // scan leaves filled loaders alone.
        if (loader->filled()) continue;
        ResourcesWalkerUseLang walker(data_folder_ + "/" + *folder, data_folder_, localized_data_folder_);
        walker.walk("", "", "*");
        loader->take_walk_result(walker);
    }
}

ImagePtr GameResources::get_image(const std::string& name) { return image_loader_.get_image(name); }

AnimationPtr GameResources::get_animation(const std::string& name) {
    return image_loader_.get_animation(name);
}

FontPtr GameResources::get_font(const std::string& name) { return font_loader_.get_font(name); }

SoundPtr GameResources::get_sound(const std::string& name) { return sound_loader_.get_sound(name); }

std::int32_t GameResources::get_music(const std::string& name) { return sound_loader_.get_music(name); }

void GameResources::unload_image(const std::string& name) { image_loader_.unload(name); }

// Runs each loader until step reports no further entry: fonts first, then images, then sounds.
void GameResources::step_all() {
    while (font_loader_.step()) {
    }
    while (image_loader_.step()) {
    }
    while (sound_loader_.step()) {
    }
}

int GameResources::loaded_count() const {
    return font_loader_.loaded_count() + image_loader_.loaded_count() + sound_loader_.loaded_count();
}

int GameResources::total_count() const {
    return font_loader_.total_count() + image_loader_.total_count() + sound_loader_.total_count();
}

void GameResources::collect_resource_infos(ResourceInfoList& list) const {
    image_loader_.list_resources(list);
    for (const ResourcesLoader* loader : {&font_loader_, &sound_loader_}) {
        // list_resources clears the list it is given. The image call may therefore write straight
        // into the caller's list, dropping its old contents, but the other two need a list of
        // their own to be appended.
        ResourceInfoList more;
        loader->list_resources(more);
        list.insert(list.end(), more.begin(), more.end());
    }
}

} // namespace orvex::popcap_game
