#include "orvex/popcap/Skin.h"

#include "orvex/popcap/paths/Language.h"
#include "orvex/popcap/resources/ResourceManifest.h"

#include <m/log.h>

#include <memory>
#include <stdexcept>

namespace orvex::popcap {

namespace {

LogChannel& skin_warnings() {
    static LogChannel channel("skin", log_warning);
    return channel;
}

struct SkinSettings {
    bool lookup_switch = false;
    std::string overlay_properties_file;
    std::string properties_file;
    std::string texts_file;
    std::string resources_file = "properties/resources.xml";
    int width = 0;
    int height = 0;
};

SkinSettings& settings() {
    static SkinSettings s;
    return s;
}

std::unique_ptr<Skin>& global_skin() {
    static std::unique_ptr<Skin> s;
    return s;
}

std::unique_ptr<Skin>& global_second_skin() {
    static std::unique_ptr<Skin> s;
    return s;
}

} // namespace

void set_skin_lookup_switch(bool on) { settings().lookup_switch = on; }
bool skin_lookup_switch() { return settings().lookup_switch; }
void set_skin_overlay_properties_file(const std::string& path) { settings().overlay_properties_file = path; }
void set_skin_properties_file(const std::string& path) { settings().properties_file = path; }
void set_skin_texts_file(const std::string& path) { settings().texts_file = path; }
void set_skin_resources_file(const std::string& path) { settings().resources_file = path; }
void set_skin_screen_size(int width, int height) {
    settings().width = width;
    settings().height = height;
}
const std::string& skin_overlay_properties_file() { return settings().overlay_properties_file; }
const std::string& skin_properties_file() { return settings().properties_file; }
const std::string& skin_texts_file() { return settings().texts_file; }
const std::string& skin_resources_file() { return settings().resources_file; }
int skin_screen_width() { return settings().width; }
int skin_screen_height() { return settings().height; }

Skin::Skin(Sexy::ResourceManager* resources, const std::string& properties_file, const std::string& language)
    : resources_(resources), properties_file_(properties_file), language_(language),
      texts_file_(settings().texts_file) {}

bool Skin::load_resources(const std::string& group) {
    if (loaded_groups_.count(group)) return true;
    if (!resources_) {
        ORVEX_LOG(skin_warnings()) << "Skin: no resource manager for the group " << group << std::endl;
        return false;
    }
    if (!manifest_read_) {
        manifest_read_ = true;
        if (!resources_->parse_manifest_file(settings().resources_file))
            ORVEX_LOG(skin_warnings()) << "Skin: the resources file " << settings().resources_file
                                       << " is damaged: " << resources_->error_text() << std::endl;
    }
    if (!resources_->is_group_loaded(group) && !resources_->load_group(group)) {
        ORVEX_LOG(skin_warnings()) << "Skin: the resource group " << group
                                   << " did not load: " << resources_->error_text() << std::endl;
        return false;
    }
    loaded_groups_.insert(group);
    return true;
}

std::wstring Skin::text(const std::string& key) {
    if (!texts_tried_) {
        texts_tried_ = true;
        if (!texts_file_.empty()) {
            try {
                texts_ = open_language_text(texts_file_);
            } catch (const std::exception& e) {
                ORVEX_LOG(general_error_channel())
                    << "Skin: cannot read the texts " << texts_file_ << ": " << e.what() << std::endl;
                texts_.reset();
            }
        }
    }
    if (!texts_) return std::wstring(key.begin(), key.end());
    return texts_->get(key);
}

void Skin::flush_texts() {
    if (!read_only_ && texts_) texts_->save();
}

Skin* skin() { return global_skin().get(); }
Skin* second_skin() { return global_second_skin().get(); }

void create_global_skin(Sexy::ResourceManager* resources) {
    global_skin() = std::make_unique<Skin>(resources, settings().overlay_properties_file, language());
}

void create_second_skin(Sexy::ResourceManager* resources) {
    global_second_skin() = std::make_unique<Skin>(resources, settings().properties_file, language());
}

void destroy_skins() {
    global_skin().reset();
    global_second_skin().reset();
}

} // namespace orvex::popcap
