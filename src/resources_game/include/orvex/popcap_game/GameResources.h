// The game's catalogue of the resources that belong to no one scene: fonts,
// interface pictures and a3d animations, sounds. Listed once at start-up,
// loaded by name on request.
#pragma once

#include <orvex/popcap_game/ResourcesLoader.h>

#include <string>

namespace orvex::popcap_game {

class GameResources {
public:
    GameResources(const std::string& data_folder, const std::string& localized_data_folder,
                  const std::string& fonts_folder, const std::string& gui_folder,
                  const std::string& sounds_folder);
    GameResources(const GameResources&) = delete;
    GameResources& operator=(const GameResources&) = delete;
    virtual ~GameResources();

    // Walks data/<fonts|gui|sounds> with their language twins into the
    // three loaders; a loader already filled is left alone.
    void scan_folders();

    ImagePtr get_image(const std::string& name);
    AnimationPtr get_animation(const std::string& name);
    FontPtr get_font(const std::string& name);
    SoundPtr get_sound(const std::string& name);
    std::int32_t get_music(const std::string& name);
    void unload_image(const std::string& name);

    // Steps every loader to its end: fonts, pictures, sounds.
    void step_all();
    int loaded_count() const;
    int total_count() const;
    // Pictures first, then fonts, then sounds, each in name order.
    void collect_resource_infos(ResourceInfoList& list) const;

    ResourcesLoader& font_loader() { return font_loader_; }
    ResourcesLoader& image_loader() { return image_loader_; }
    ResourcesLoader& sound_loader() { return sound_loader_; }

private:
    std::string data_folder_;
    std::string localized_data_folder_;
    std::string fonts_folder_;
    std::string gui_folder_;
    std::string sounds_folder_;
    ResourcesLoader font_loader_;
    ResourcesLoader image_loader_;
    ResourcesLoader sound_loader_;
};

} // namespace orvex::popcap_game
