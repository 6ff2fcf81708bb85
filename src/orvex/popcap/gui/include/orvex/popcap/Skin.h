// The skin: the look of the interface by node path. Values (positions,
// sizes, colours, flags, numbers, paths) come from the flattened skin
// document through property holders, so design mode shows and edits them;
// images, fonts and a3d animations come by manifest id or by file path
// through caches; frame tables of image strips; localised texts. Two skins:
// the main one over the language document, the common one over
// "xml/properties.xml".
#pragma once

#include "orvex/popcap/AnimationData.h"
#include "orvex/popcap/LanguageText.h"
#include "orvex/popcap/a3d/AnimationRender.h"
#include "orvex/popcap/paths/Language.h"

#include <m/geometry.h>
#include <m/text.h>
#include <sexy/Color.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace Sexy {
class Font;
class Image;
class ResourceManager;
} // namespace Sexy

namespace orvex::popcap {

class Skin {
public:
    // The main skin (language manager): parses the resource manifests, then
    // loads the document.
    Skin(Sexy::ResourceManager* resources, const std::string& document_path, const std::string& language,
         const std::string& unused);
    // The common skin when common is set: no manifests.
    Skin(Sexy::ResourceManager* resources, const std::string& document_path, const std::string& language,
         const std::string& unused, bool common);
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;
    ~Skin();

    bool is_common() const { return common_; }
    const std::string& language() const { return language_; }
    Sexy::ResourceManager* resource_manager() const { return resources_; }
    // "common_property_manager_id" or "lang_property_manager_id".
    const char* property_manager_id() const;
    void load_document(const std::string& path);
    const std::map<std::string, std::wstring>& attributes() const { return attributes_; }

    // Resource groups and resources by manifest id.
    void load_resources(const std::string& group);
    void unload_resources(const std::string& group);
    std::shared_ptr<Sexy::Image> find_image(const std::string& id);
    std::shared_ptr<Sexy::Font> find_font(const std::string& id);
    std::shared_ptr<Sexy::Image> image(const std::string& id);
    std::shared_ptr<Sexy::Font> font(const std::string& id);

    // Resources by file path, cached (a missing one too).
    std::shared_ptr<Sexy::Image> get_image(const std::string& path, bool no_cache = false);
    std::shared_ptr<orvex::popcap::a3d::Animation> get_a3d_animation(const std::string& path, bool no_cache = false);
    std::shared_ptr<Sexy::Font> font_by_path(const std::string& path, bool no_cache = false);
    void cache_manifest_fonts();
    std::shared_ptr<AnimationData> animation_data(Sexy::Image* image, bool no_cache = false);
    std::shared_ptr<AnimationData> animation_data(const std::string& path, bool no_cache = false);
    std::shared_ptr<AnimationData> animation_data(const std::string& path, std::pair<int, int> image_size,
                                                  std::pair<int, int> cell_grid, bool no_cache = false);
    void clear_image_cache();
    void clear_font_cache();
    void clear_a3d_cache();

    // Values by node path (each registered on a property holder).
    math::Point2<int> position(const std::string& node);
    math::Dimensions2<int> dimensions(const std::string& node);
    math::Point2<int> offset(const std::string& node);
    Sexy::Color color(const std::string& node);
    bool boolean(const std::string& node, const std::string& attribute, bool default_value);
    std::string string(const std::string& node, const std::string& attribute, const std::string& default_value);
    float float_variator(const std::string& node, const std::string& attribute);
    float float_variator(const std::string& node, const std::string& attribute, float default_value);
    int int_variator(const std::string& node, const std::string& attribute);
    int int_variator(const std::string& node, const std::string& attribute, int default_value);
    float float_variator_(const std::string& node, const std::string& attribute, bool has_default,
                          float default_value);
    std::string path(const std::string& node);
    std::string path(const std::string& node, const SubstitutionMap& substitutions);
    std::shared_ptr<a3d::AnimationRender> animation_render(const std::string& node);
    std::shared_ptr<a3d::AnimationRender> animation_render(const std::string& node,
                                                           const SubstitutionMap& substitutions);
    std::shared_ptr<Sexy::Image> node_image(const std::string& node, bool no_cache = false);
    std::shared_ptr<Sexy::Image> node_image(const std::string& node, const SubstitutionMap& substitutions,
                                            bool no_cache = false);
    std::shared_ptr<Sexy::Font> node_font(const std::string& node);

    // The document value (no property holder); the default when missing.
    std::string attribute(const std::string& node, const std::string& attribute,
                          const std::string& default_value = std::string());
    bool value_exist(const std::string& attribute_path);
    bool attribute_exists(const std::string& node, const std::string& attribute);
    bool try_string(const std::string& node, const std::string& attribute, std::string& out);

    // Texts of the language text table.
    std::wstring text(const std::string& key);
    std::wstring formatted_text(const std::string& key, const WSubstitutionMap& substitutions);
    bool text_exists(const std::string& key);
    bool text_exists(const std::string& node, const std::string& attribute);
    void set_text(const std::string& key, const std::wstring& text);
    void remove_text(const std::string& key);
    void remove_text(const std::string& node, const std::string& attribute);
    void flush_texts();
    void lock_texts();
    bool texts_locked() const { return texts_locked_; }
    // The revision of the language texts read (LanguageText::revision), 0
    // without any.
    std::uint64_t texts_revision() const;

private:
    std::shared_ptr<AnimationData> table_of_image(Sexy::Image* image, bool no_cache);
    std::string registered_text(const std::string& node, const std::string& attribute,
                                const std::string& default_value);

    bool common_ = false;
    bool texts_locked_ = false;
    std::map<std::string, std::wstring> attributes_;
    std::string language_;
    Sexy::ResourceManager* resources_;
    std::map<std::string, std::shared_ptr<Sexy::Image>> image_cache_;
    std::map<std::string, std::shared_ptr<AnimationData>> animation_data_cache_;
    std::map<std::string, std::shared_ptr<orvex::popcap::a3d::Animation>> a3d_cache_;
    std::map<std::string, std::shared_ptr<Sexy::Font>> font_cache_;
    std::recursive_mutex image_cache_lock_;
    std::recursive_mutex animation_data_lock_;
    std::recursive_mutex a3d_cache_lock_;
};

// Creation and lifetime.
void create_skin(Sexy::ResourceManager* resources);
void create_common_skin(Sexy::ResourceManager* resources);
void reload_skin(Sexy::ResourceManager* resources, const std::string& group);
void reload_common_skin(Sexy::ResourceManager* resources, const std::string& group);
void destroy_skin();
void destroy_common_skin();
Skin* skin();
Skin* common_skin();

// Process-wide settings, written during start-up.
const std::string& skin_document_path();
void set_skin_document_path(const std::string& path);
const std::string& common_skin_document_path();
void set_common_skin_document_path(const std::string& path);
const std::string& language_text_path();
void set_language_text_path(const std::string& path);
const std::string& resource_manifest_path();
void set_resource_manifest_path(const std::string& path);
const std::string& language_resource_manifest_path();
void set_language_resource_manifest_path(const std::string& path);
const std::string& skin_data_folder();
// Makes sure the folder ends in "/".
void set_skin_data_folder(const std::string& folder);
std::pair<int, int>& content_dimensions();
void set_content_dimensions(int width, int height);
void set_skin_lookup_switch(bool on);
bool skin_lookup_switch();
LanguageTextPtr language_text();

// Path helpers.
std::string node_of_path(const std::string& path);
std::string attribute_of_path(const std::string& path);
// Backslashes become "/", ASCII letters lower case.
void normalize_resource_path(std::string& path);
// "_" + language before the extension: xml/resources.xml -> xml/resources_en.xml.
std::string language_variant_path(const std::string& path, const std::string& language);
std::shared_ptr<AnimationData> load_optimized_animation_data(const std::string& path);
std::shared_ptr<AnimationData> animation_data_for(const std::string& path, std::pair<int, int> image_size,
                                                  std::pair<int, int> cell_grid);
[[noreturn]] void report_cast_error(const std::string& node, const std::string& attribute);

} // namespace orvex::popcap
