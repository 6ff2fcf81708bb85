// The skin: the interface's texts of the current language and the framework
// resource groups it loads, with the start-up settings it is created from.
#pragma once

#include "orvex/popcap/LanguageText.h"

#include <set>
#include <string>

namespace Sexy {
class ResourceManager;
}

namespace orvex::popcap {

// Start-up settings, read when a skin is created.
void set_skin_lookup_switch(bool on);
bool skin_lookup_switch();
void set_skin_overlay_properties_file(const std::string& path);
void set_skin_properties_file(const std::string& path);
void set_skin_texts_file(const std::string& path);
// Default "properties/resources.xml".
void set_skin_resources_file(const std::string& path);
void set_skin_screen_size(int width, int height);
const std::string& skin_overlay_properties_file();
const std::string& skin_properties_file();
const std::string& skin_texts_file();
const std::string& skin_resources_file();
int skin_screen_width();
int skin_screen_height();

class Skin {
public:
    Skin(Sexy::ResourceManager* resources, const std::string& properties_file, const std::string& language);
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    // Loads the resource group of the resources file once; false (logged)
    // when the file or a resource of the group cannot be read.
    bool load_resources(const std::string& group);
    bool resources_loaded(const std::string& group) const { return loaded_groups_.count(group) != 0; }
    // The text of the key in the language's texts; the key itself when
    // missing or when the texts file cannot be read.
    std::wstring text(const std::string& key);
    // Writes the texts back unless the skin is read-only.
    void flush_texts();
    void set_read_only(bool read_only) { read_only_ = read_only; }

    const std::string& properties_file() const { return properties_file_; }
    const std::string& language() const { return language_; }

private:
    Sexy::ResourceManager* resources_;
    std::string properties_file_;
    std::string language_;
    std::string texts_file_;
    LanguageTextPtr texts_;
    bool texts_tried_ = false;
    bool manifest_read_ = false;
    bool read_only_ = true;
    std::set<std::string> loaded_groups_;
};

// The process-wide skins; null until created.
Skin* skin();
Skin* second_skin();
// Each replaces (deleting) the previous skin of its kind.
void create_global_skin(Sexy::ResourceManager* resources);
void create_second_skin(Sexy::ResourceManager* resources);
void destroy_skins();

} // namespace orvex::popcap
