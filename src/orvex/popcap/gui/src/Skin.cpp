/*
 * Reads an XML document into a flat map of attribute paths and answers typed lookups from it. A
 * lookup asks the node's registered properties first, then the document, and hands the document's
 * value to the property holder. Beside that, a skin finds images and fonts through the resource
 * manager by id, and keeps path-keyed caches for pictures, fonts, animations and cell tables. The
 * free functions own one main and one shared skin and keep the settings that both read. Paths have
 * to be set before the skin is created, because the constructor is what reads the documents and
 * manifests.
 */
#include "orvex/popcap/Skin.h"

#include "orvex/popcap/ConfigValues.h"
#include "orvex/popcap/PopCapPropertyHolder.h"
#include "orvex/popcap/a3d/AnimationRender.h"
#include "orvex/popcap/paths/AppPaths.h"
#include "orvex/popcap/resources/ImageResources.h"
#include "orvex/popcap/resources/A3dResources.h"
#include "orvex/popcap/resources/ResourceManifest.h"

#include <m/clock.h>
#include <m/exception.h>
#include <m/log.h>
#include <m/text.h>
#include <orvex/properties/ValueText.h>
#include <sexy/Font.h>
#include <sexy/Image.h>
#include <sexy/SexyAppBase.h>
#include <sexy/XMLParser.h>

#include <charconv>
#include <memory>

namespace orvex::popcap {

namespace {

// One instance serves both skins. The document and manifest paths are used only while a skin is
// being created, but data_folder, texts and delayed_loading are read again on each lookup, so
// changing those affects skins that already exist.
struct SkinSettings {
    std::string document_path;
    std::string common_document_path;
    std::string language_text_path;
    std::string manifest_path = "properties/resources.xml";
    std::string language_manifest_path;
    std::string data_folder = "data/";
    std::pair<int, int> content{0, 0};
    // While this is set, load_resources returns without loading and find_image and find_font call
    // the manager's fetch functions instead of its peek functions.
    bool delayed_loading = false;
    LanguageTextPtr texts;
};

SkinSettings& settings() {
    // A function-local static is built on first use, so the settings can be reached from other
    // static initialisers regardless of their order.
    static SkinSettings s;
    return s;
}

std::unique_ptr<Skin>& main_skin() {
    static std::unique_ptr<Skin> s;
    return s;
}

std::unique_ptr<Skin>& shared_skin() {
    static std::unique_ptr<Skin> s;
    return s;
}

// Both skins load through one manager.
std::recursive_mutex& load_lock() {
    // Recursive, so a load that comes back into load_resources or unload_resources on the same
    // thread does not block itself.
    static std::recursive_mutex lock;
    return lock;
}

LogChannel& skin_warnings() {
    static LogChannel channel("skin", log_warning);
    return channel;
}

// Succeeds only if the whole text is one number: "1.5" passes, while "1.5x", " 1" and "" fail.
// After "1.5x" the output already holds 1.5, so a caller must not use it when the result is false.
bool parse_float(const std::string& text, float& value) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars accepts a leading minus but not a leading plus, so the plus is stepped over here.
    if (*first == '+') ++first;
    const std::from_chars_result r = std::from_chars(first, last, value);
    return r.ec == std::errc() && r.ptr == last;
}

std::string narrow(const std::wstring& text) { return ::orvex::narrow(text); }

// The integer-pair rule: exactly two numbers, otherwise (0, 0).
std::pair<int, int> int_pair(const std::string& text) {
    const std::vector<int> n = properties::parse_int_list(text);
    return n.size() == 2 ? std::pair<int, int>(n[0], n[1]) : std::pair<int, int>(0, 0);
}

// A null image gives an empty path, the same answer as an image that has no file behind it.
std::string image_path_of(const Sexy::Image* image) { return image ? image->mFilePath : std::string(); }

} // namespace

// The last string is accepted but has no effect. This form builds a main skin, which also parses
// the resource manifests.
Skin::Skin(Sexy::ResourceManager* resources, const std::string& document_path, const std::string& language,
           const std::string& unused)
    : Skin(resources, document_path, language, unused, false) {}

Skin::Skin(Sexy::ResourceManager* resources, const std::string& document_path, const std::string& language,
           const std::string&, bool common)
    : common_(common), language_(language), resources_(resources) {
    // Only the main skin parses manifests. The shared skin relies on the records already being in
    // the manager it is given.
    if (!common_ && resources_) {
        const std::string& manifest = settings().manifest_path;
        resources_->parse_manifest_file(manifest);
        // An explicitly set language manifest wins; otherwise the name is derived, so
        // "properties/resources.xml" with language "en" gives "properties/resources_en.xml".
        const std::string variant = settings().language_manifest_path.empty()
                                        ? language_variant_path(manifest, language_)
                                        : settings().language_manifest_path;
        // The derived name is empty when the manifest path has no folder or no extension, and then
        // only the base manifest is used.
        if (!variant.empty()) resources_->parse_manifest_file(variant);
    }
    // An unreadable document is logged, not thrown, so the skin still comes into being with an
    // empty attribute map and lookups fall back to their defaults.
    load_document(document_path);
}

Skin::~Skin() = default;

// The id decides which property manager the holders in the lookup methods work with, so it must
// agree with the common_ flag passed to move_property in value_exist.
const char* Skin::property_manager_id() const { return common_ ? common_property_manager_id : lang_property_manager_id; }

// Flattens the tree into keys. An element "play" in section "menu" with attribute "x" is stored as
// "menu/play/@x", and text inside an element is stored under its section path without "/@". If a
// path occurs twice, the later value replaces the earlier one.
void Skin::load_document(const std::string& path) {
    if (path.empty()) return;
    Sexy::XMLParser parser;
    if (!parser.OpenFile(path)) {
        ORVEX_LOG(skin_warnings()) << "Skin: the document " << path << " cannot be read" << std::endl;
        return;
    }
    Sexy::XMLElement element;
    while (parser.NextElement(&element)) {
        if (element.mType == Sexy::XMLElement::TYPE_START) {
            const std::string section = narrow(element.mSection);
            // A top-level element has an empty section; leaving out the slash keeps its key from
            // starting with "/", which no lookup would match.
            const std::string node = (section.empty() ? "" : section + "/") + narrow(element.mValue);
            for (const auto& [name, value] : element.mAttributes) attributes_[node + "/@" + narrow(name)] = value;
        } else if (element.mType == Sexy::XMLElement::TYPE_TEXT) {
            attributes_[narrow(element.mSection)] = element.mValue;
        }
    }
    // NextElement returns false both at the end and on an error, so the two are told apart here.
    // Whatever was read before the damage stays in the map.
    if (parser.HasFailed())
        ORVEX_LOG(skin_warnings()) << "Skin: the document " << path << " is damaged: "
                                   << narrow(parser.GetErrorText()) << std::endl;
}

// Loads a whole group ahead of use, or does nothing in delayed mode or without a manager. A failed
// load is logged and then thrown, so callers such as reload_skin do not return normally after it.
void Skin::load_resources(const std::string& group) {
    std::lock_guard<std::recursive_mutex> guard(load_lock());
    if (skin_lookup_switch() || !resources_) return;
    if (!resources_->load_group(group)) {
        const std::string error = resources_->error_text();
        ORVEX_LOG(general_error_channel()) << error << std::endl;
        throw_runtime_error(ORVEX_HERE, error.c_str());
    }
}

// Unlike loading, this ignores the delayed mode, so a group is unloaded whichever way its
// resources were requested.
void Skin::unload_resources(const std::string& group) {
    std::lock_guard<std::recursive_mutex> guard(load_lock());
    if (resources_) resources_->unload_group(group);
}

// The forgiving lookup: an empty pointer means there is no manager or it returned nothing. Use
// image() where a missing picture must stop the caller.
std::shared_ptr<Sexy::Image> Skin::find_image(const std::string& id) {
    if (!resources_) return {};
    return skin_lookup_switch() ? resources_->fetch_image(id) : resources_->peek_image(id);
}

std::shared_ptr<Sexy::Font> Skin::find_font(const std::string& id) {
    if (!resources_) return {};
    return skin_lookup_switch() ? resources_->fetch_font(id) : resources_->peek_font(id);
}

// Turns an empty result of find_image into an exception, so the returned pointer is never null.
std::shared_ptr<Sexy::Image> Skin::image(const std::string& id) {
    std::shared_ptr<Sexy::Image> found = find_image(id);
    if (!found) throw_runtime_error(ORVEX_HERE, ("Image resource not found: " + id).c_str());
    return found;
}

std::shared_ptr<Sexy::Font> Skin::font(const std::string& id) {
    std::shared_ptr<Sexy::Font> found = find_font(id);
    if (!found) throw_runtime_error(ORVEX_HERE, ("Font resource not found: " + id).c_str());
    return found;
}

// Looks in the cache, then tries the localised path, then the path as given. The cache key is the
// caller's text unchanged, so two spellings of one file make two entries. The lock is held during
// the load, so two threads asking for the same path do not both load it when caching is on.
std::shared_ptr<Sexy::Image> Skin::get_image(const std::string& path, bool no_cache) {
    ORVEX_PROFILE("Skin::get_image");
    std::lock_guard<std::recursive_mutex> guard(image_cache_lock_);
    {
        ORVEX_PROFILE("exists in cache");
        // The cache is consulted even with no_cache set; that flag only keeps a new result from
        // being stored.
        auto found = image_cache_.find(path);
        if (found != image_cache_.end()) return found->second;
    }
    std::shared_ptr<Sexy::Image> loaded;
    if (Sexy::gSexyAppBase) {
        {
            ORVEX_PROFILE("load by resource_local_path");
            loaded = Sexy::gSexyAppBase->GetImage(resource_local_path(path));
        }
        if (!loaded) {
            ORVEX_PROFILE("load by orig path");
            loaded = Sexy::gSexyAppBase->GetImage(path);
        }
    }
    // A failed load is stored as well. Later calls then return the empty pointer at once, until
    // clear_image_cache is called.
    if (!no_cache) image_cache_[path] = loaded;
    return loaded;
}

// Follows the same search order and storing rule as get_image, failed loads included, but under
// its own lock, so loading an animation does not hold up picture lookups.
std::shared_ptr<orvex::popcap::a3d::Animation> Skin::get_a3d_animation(const std::string& path, bool no_cache) {
    ORVEX_PROFILE("Skin::get_a3d_animation");
    std::lock_guard<std::recursive_mutex> guard(a3d_cache_lock_);
    {
        ORVEX_PROFILE("exists in cache");
        auto found = a3d_cache_.find(path);
        if (found != a3d_cache_.end()) return found->second;
    }
    std::shared_ptr<orvex::popcap::a3d::Animation> loaded;
    {
        ORVEX_PROFILE("load by resource_local_path");
        loaded = load_resource_a3d(resource_local_path(path));
    }
    if (!loaded) {
        ORVEX_PROFILE("load by orig path");
        loaded = load_resource_a3d(path);
    }
    if (!no_cache) a3d_cache_[path] = loaded;
    return loaded;
}

// The path is brought to lower case with forward slashes first, so all spellings that differ only
// in that share one entry. Loading uses the normalised path too.
std::shared_ptr<Sexy::Font> Skin::font_by_path(const std::string& path, bool no_cache) {
    std::string normal = path;
    normalize_resource_path(normal);
    if (normal.empty()) return {};
    // cache_manifest_fonts can have stored a font under its localised path, so that key is tried
    // before the plain one.
    auto found = font_cache_.find(resource_local_path(normal));
    if (found == font_cache_.end()) found = font_cache_.find(normal);
    if (found != font_cache_.end()) return found->second;
    std::shared_ptr<Sexy::Font> loaded = Sexy::load_resource_font(normal);
    // Only a font that loaded is stored, so a missing one is tried again at the next call, unlike
    // a missing picture in get_image.
    if (!no_cache && loaded) font_cache_[normal] = loaded;
    return loaded;
}

// Puts the fonts already held by the manager into the path cache, so that font_by_path returns the
// same objects instead of loading them again. Call it after the group is loaded, since records
// without a font are skipped. An existing entry for the same path is replaced.
void Skin::cache_manifest_fonts() {
    if (!resources_) return;
    for (const auto& [id, base] : resources_->font_records()) {
        // The cast is unchecked and relies on font_records() listing nothing but font records.
        const auto* record = static_cast<const Sexy::ResourceManager::FontRes*>(base);
        if (!record || !record->font) continue;
        std::string normal = record->path;
        // Must be the same normalisation that font_by_path applies, or the entry would not be
        // found.
        normalize_resource_path(normal);
        font_cache_[normal] = record->font;
    }
}

// Finds the cell table of a picture: from the cache, then from the table file beside the picture,
// and last as a regular table built from the picture itself. The result is empty only for a null
// image.
std::shared_ptr<AnimationData> Skin::table_of_image(Sexy::Image* image, bool no_cache) {
    std::lock_guard<std::recursive_mutex> guard(animation_data_lock_);
    if (!image) return {};
    const std::string path = image_path_of(image);
    // Without a file path there is no key to store under, so such a picture gets a new table on
    // each call.
    if (path.empty()) return std::make_shared<AnimationRegularData>(image);
    auto found = animation_data_cache_.find(path);
    if (found != animation_data_cache_.end()) return found->second;
    std::shared_ptr<AnimationData> table = load_optimized_animation_data(path);
    if (!table) table = std::make_shared<AnimationRegularData>(image);
    if (!no_cache) animation_data_cache_[path] = table;
    return table;
}

std::shared_ptr<AnimationData> Skin::animation_data(Sexy::Image* image, bool no_cache) {
    return table_of_image(image, no_cache);
}

// Tries the cache and the table file first, so the picture is loaded only when neither has the
// answer.
std::shared_ptr<AnimationData> Skin::animation_data(const std::string& path, bool no_cache) {
    // table_of_image takes this same lock again further down, which works only because the mutex
    // is recursive. get_image then locks the image cache inside it, so code holding the image lock
    // must not ask for this one.
    std::lock_guard<std::recursive_mutex> guard(animation_data_lock_);
    auto found = animation_data_cache_.find(path);
    if (found != animation_data_cache_.end()) return found->second;
    if (std::shared_ptr<AnimationData> table = load_optimized_animation_data(path)) {
        if (!no_cache) animation_data_cache_[path] = table;
        return table;
    }
    // The picture is needed only to build the table, so it is not added to the image cache.
    std::shared_ptr<Sexy::Image> picture = get_image(path, true);
    if (!picture) return {};
    // The table is stored under the picture's own mFilePath, not under the path argument.
    return table_of_image(picture.get(), no_cache);
}

// Size and grid are supplied by the caller, so no picture has to be loaded. They are not part of
// the cache key: once a path has a table, later calls get that one even with a different size or
// grid.
std::shared_ptr<AnimationData> Skin::animation_data(const std::string& path, std::pair<int, int> image_size,
                                                    std::pair<int, int> cell_grid, bool no_cache) {
    std::lock_guard<std::recursive_mutex> guard(animation_data_lock_);
    auto found = animation_data_cache_.find(path);
    if (found != animation_data_cache_.end()) return found->second;
    std::shared_ptr<AnimationData> table = animation_data_for(path, image_size, cell_grid);
    if (!no_cache && !path.empty()) animation_data_cache_[path] = table;
    return table;
}

// Also forgets failed loads, so a path that gave nothing before is tried again. Pictures still
// held elsewhere live on through their shared pointers.
void Skin::clear_image_cache() {
    std::lock_guard<std::recursive_mutex> guard(image_cache_lock_);
    image_cache_.clear();
}

// Drops the fonts added by cache_manifest_fonts too; unless that is called again, font_by_path
// loads its own copies afterwards.
void Skin::clear_font_cache() {
    std::lock_guard<std::recursive_mutex> guard(image_cache_lock_);
    font_cache_.clear();
}

void Skin::clear_a3d_cache() {
    std::lock_guard<std::recursive_mutex> guard(a3d_cache_lock_);
    a3d_cache_.clear();
}

// The common path of the text lookups. A property already registered on the node wins over the
// value passed in; otherwise that value goes to the holder and the holder's answer is returned.
std::string Skin::registered_text(const std::string& node, const std::string& name, const std::string& value) {
    PopCapPropertyHolder holder(node, std::string(property_manager_id()));
    if (holder.properties())
        if (properties::Property* p = holder.properties()->property(name)) return p->value();
    return holder.property(name, value);
}

// A registered "position" wins over the document. A missing attribute, or one without exactly two
// numbers, counts as (0, 0), and that is also what the holder receives.
math::Point2<int> Skin::position(const std::string& node) {
    PopCapPropertyHolder holder(node, std::string(property_manager_id()));
    if (holder.properties())
        if (properties::Property* p = holder.properties()->property("position"))
            return properties::point_from_text(p->value());
    const std::pair<int, int> v = int_pair(attribute(node, "position"));
    holder.point_property("position", {v.first, v.second});
    return {v.first, v.second};
}

// Resolved like position, but through the size type, so the text has to be read back with the
// matching dimensions parser.
math::Dimensions2<int> Skin::dimensions(const std::string& node) {
    PopCapPropertyHolder holder(node, std::string(property_manager_id()));
    if (holder.properties())
        if (properties::Property* p = holder.properties()->property("dimensions"))
            return properties::dimensions_from_text(p->value());
    const std::pair<int, int> v = int_pair(attribute(node, "dimensions"));
    holder.dimensions_property("dimensions", {v.first, v.second});
    return {v.first, v.second};
}

// Passed to the holder as a vector, not a point, so a registered value is parsed as a vector and
// converted only on return.
math::Point2<int> Skin::offset(const std::string& node) {
    PopCapPropertyHolder holder(node, std::string(property_manager_id()));
    if (holder.properties())
        if (properties::Property* p = holder.properties()->property("offset")) {
            const math::Vector2<int> v = properties::vector_from_text(p->value());
            return {v.x, v.y};
        }
    const std::pair<int, int> v = int_pair(attribute(node, "offset"));
    holder.vector_property("offset", {v.first, v.second});
    return {v.first, v.second};
}

Sexy::Color Skin::color(const std::string& node) {
    PopCapPropertyHolder holder(node, std::string(property_manager_id()));
    if (holder.properties())
        if (properties::Property* p = holder.properties()->property("color"))
            return properties::color_from_text(p->value());
    const Sexy::Color value = properties::color_from_text(attribute(node, "color"));
    holder.color_property("color", value);
    return value;
}

// Only the word "true", in any letter case, counts as true. With a default of true, a missing
// attribute gives true, but "Yes" or "1" gives false, because the default replaces only empty
// text.
bool Skin::boolean(const std::string& node, const std::string& name, bool default_value) {
    std::string text = attribute(node, name);
    if (text.empty()) text = default_value ? "true" : "false";
    text = registered_text(node, name, text);
    // Lower-casing comes after registration, so the holder gets the spelling of the document. Only
    // ASCII letters are changed.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text == "true";
}

// The default is filled in before registration, so the holder receives it like a value from the
// document.
std::string Skin::string(const std::string& node, const std::string& name, const std::string& default_value) {
    return registered_text(node, name, attribute(node, name, default_value));
}

// There is no default here, so a missing or unreadable number ends in the exception of
// report_cast_error.
float Skin::float_variator(const std::string& node, const std::string& name) {
    return float_variator_(node, name, false, 0.0f);
}

float Skin::float_variator(const std::string& node, const std::string& name, float default_value) {
    return float_variator_(node, name, true, default_value);
}

// The fraction is cut off towards zero: "2.9" gives 2 and "-2.9" gives -2.
int Skin::int_variator(const std::string& node, const std::string& name) {
    return static_cast<int>(float_variator_(node, name, false, 0.0f));
}

// The default travels as a float, which holds whole numbers exactly only up to 16777216; 16777217
// would come back as 16777216.
int Skin::int_variator(const std::string& node, const std::string& name, int default_value) {
    return static_cast<int>(float_variator_(node, name, true, static_cast<float>(default_value)));
}

// Shared by the four public number lookups. The default covers only the document's attribute: a
// registered property that does not parse throws even when a default was given.
float Skin::float_variator_(const std::string& node, const std::string& name, bool has_default, float default_value) {
    ORVEX_PROFILE("Skin::float_variator_()");
    PopCapPropertyHolder holder(node, std::string(property_manager_id()));
    float value = 0;
    if (holder.properties())
        if (properties::Property* p = holder.properties()->property(name)) {
            if (!parse_float(p->value(), value)) report_cast_error(node, name);
            return value;
        }
    if (!parse_float(attribute(node, name), value)) {
        if (!has_default) report_cast_error(node, name);
        // Reached only with a default, since report_cast_error throws. The assignment also
        // discards a partly parsed number, such as the 1.5 left by "1.5x".
        value = default_value;
    }
    holder.float_property(name, value);
    return value;
}

std::string Skin::path(const std::string& node) { return path(node, SubstitutionMap()); }

// Substitutions are applied after registration, so the holder keeps the pattern and each call can
// fill it in differently. "images/a.png" gives "data/images/a.png" with the default folder; an
// empty attribute gives just the folder.
std::string Skin::path(const std::string& node, const SubstitutionMap& substitutions) {
    std::string text = registered_text(node, "path", attribute(node, "path"));
    apply_substitutions(text, substitutions);
    return settings().data_folder + text;
}

std::shared_ptr<a3d::AnimationRender> Skin::animation_render(const std::string& node) {
    return animation_render(node, SubstitutionMap());
}

// The result is never null; with an empty path it is a render with no animation set. Each call
// loads directly, without the cache and the localised path that get_a3d_animation uses.
std::shared_ptr<a3d::AnimationRender> Skin::animation_render(const std::string& node,
                                                             const SubstitutionMap& substitutions) {
    std::string text = registered_text(node, "path", attribute(node, "path"));
    apply_substitutions(text, substitutions);
    auto render = std::make_shared<a3d::AnimationRender>();
    if (!text.empty()) render->set_animation(load_resource_a3d(settings().data_folder + text));
    return render;
}

std::shared_ptr<Sexy::Image> Skin::node_image(const std::string& node, bool no_cache) {
    return node_image(node, SubstitutionMap(), no_cache);
}

std::shared_ptr<Sexy::Image> Skin::node_image(const std::string& node, const SubstitutionMap& substitutions,
                                              bool no_cache) {
    std::string text = registered_text(node, "path", attribute(node, "path"));
    apply_substitutions(text, substitutions);
    // Tested before the folder is put in front, because afterwards the text would no longer be
    // empty and the folder itself would be requested as a picture.
    if (text.empty()) return {};
    return get_image(settings().data_folder + text, no_cache);
}

// A missing id gives an empty pointer, but an id that the manager cannot resolve throws through
// font().
std::shared_ptr<Sexy::Font> Skin::node_font(const std::string& node) {
    const std::string id = registered_text(node, "id", attribute(node, "id"));
    return id.empty() ? std::shared_ptr<Sexy::Font>() : font(id);
}

// Reads the document alone and ignores registered properties. The default stands in only for an
// absent attribute; one that is present but empty returns empty text.
std::string Skin::attribute(const std::string& node, const std::string& name, const std::string& default_value) {
    auto found = attributes_.find(node + "/@" + name);
    return found == attributes_.end() ? default_value : narrow(found->second);
}

// Splits at the last "@": "menu/play/@x" has it at index 10, so the node is the first 9
// characters, "menu/play", and the name is "x". A path without "@" throws.
bool Skin::value_exist(const std::string& attribute_path) {
    ORVEX_PROFILE("Skin::value_exist()");
    const std::size_t at = attribute_path.rfind('@');
    if (at == std::string::npos)
        throw_runtime_error(ORVEX_HERE, "Invalid path at attempt to check up existence of attribute");
    // For "@x" the index is 0, and subtracting 1 from an unsigned zero would wrap to a huge
    // length, hence the special case for an empty node.
    const std::string node = attribute_path.substr(0, at == 0 ? 0 : at - 1);
    const std::string name = attribute_path.substr(at + 1);
    // Has to come before the manager is asked, so that the search below sees the property where
    // this call leaves it.
    move_property(node, name, common_);
    if (properties::PropertyManager* manager = property_manager(property_manager_id()))
        if (properties::Properties* set = manager->find_properties(node))
            if (set->property(name)) return true;
    if (attributes_.count(attribute_path) == 0) return false;
    // The check has a side effect: a value found only in the document is handed to the property
    // holder here. A path that is not found registers nothing.
    registered_text(node, name, attribute(node, name));
    return true;
}

bool Skin::attribute_exists(const std::string& node, const std::string& name) {
    return value_exist(node + "/@" + name);
}

// Leaves out untouched when the attribute is absent. Calling string() without the check would pass
// its default to the holder for a value nobody wrote.
bool Skin::try_string(const std::string& node, const std::string& name, std::string& out) {
    if (!attribute_exists(node, name)) return false;
    out = string(node, name, "");
    return true;
}

// Without a text table the key itself is returned, so labels stay visible. The local pointer keeps
// the table alive while it is read.
std::wstring Skin::text(const std::string& key) {
    LanguageTextPtr table = settings().texts;
    if (!table) return widen(key);
    return table->get(key);
}

std::wstring Skin::formatted_text(const std::string& key, const WSubstitutionMap& substitutions) {
    std::wstring result = text(key);
    apply_substitutions(result, substitutions);
    return result;
}

// False for every key when there is no table, although text() still returns something then.
bool Skin::text_exists(const std::string& key) {
    LanguageTextPtr table = settings().texts;
    return table && table->has(key);
}

std::uint64_t Skin::texts_revision() const {
    const LanguageTextPtr& table = settings().texts;
    return table ? table->revision() : 0;
}

bool Skin::text_exists(const std::string& node, const std::string& name) { return text_exists(node + "/@" + name); }

// Without a table the new text is dropped silently.
void Skin::set_text(const std::string& key, const std::wstring& value) {
    if (LanguageTextPtr table = settings().texts) table->set(key, value);
}

void Skin::remove_text(const std::string& key) {
    if (LanguageTextPtr table = settings().texts) table->remove(key);
}

void Skin::remove_text(const std::string& node, const std::string& name) { remove_text(node + "/@" + name); }

// Saves nothing once lock_texts has been called on this skin.
void Skin::flush_texts() {
    if (texts_locked_) return;
    if (LanguageTextPtr table = settings().texts) table->save();
}

// The flag belongs to this skin, but the table is the one in the shared settings, so its read-only
// mark also affects changes made through the other skin.
void Skin::lock_texts() {
    texts_locked_ = true;
    if (LanguageTextPtr table = settings().texts) table->set_read_only(true);
}

// Replaces the main skin and reopens the texts. Pointers obtained earlier from skin() are invalid
// afterwards.
void create_skin(Sexy::ResourceManager* resources) {
    // The old skin is destroyed before the new one is built, so the two never exist together, and
    // skin() returns null while the constructor runs or after it has thrown.
    main_skin().reset();
    main_skin() = std::make_unique<Skin>(resources, settings().document_path, language(), std::string());
    LanguageTextPtr table;
    if (!settings().language_text_path.empty()) {
        try {
            table = open_language_text(settings().language_text_path);
        } catch (const std::exception& e) {
            ORVEX_LOG(general_error_channel()) << "Skin: cannot read the texts " << settings().language_text_path
                                               << ": " << e.what() << std::endl;
        }
    }
    // Assigned even when empty, so the texts of the previous language do not stay in use after a
    // failed or skipped load.
    settings().texts = table;
    set_create_missing_texts(config_values::debug_create_path_in_language_xml.value());
}

// Leaves the text table alone and parses no manifest, so the manager needs its records before a
// group is loaded through this skin.
void create_common_skin(Sexy::ResourceManager* resources) {
    shared_skin().reset();
    shared_skin() = std::make_unique<Skin>(resources, settings().common_document_path, language(),
                                           std::string(), true);
}

// The skin comes first because its constructor parses the manifests that describe the group. If
// the group fails to load, the exception leaves the new skin in place.
void reload_skin(Sexy::ResourceManager* resources, const std::string& group) {
    create_skin(resources);
    skin()->load_resources(group);
}

void reload_common_skin(Sexy::ResourceManager* resources, const std::string& group) {
    create_common_skin(resources);
    common_skin()->load_resources(group);
}

// The text table stays in the settings, so language_text() still returns it after this.
void destroy_skin() { main_skin().reset(); }
void destroy_common_skin() { shared_skin().reset(); }
// Null before creation and after destruction. The pointer is borrowed and lasts only until the
// next create, reload or destroy.
Skin* skin() { return main_skin().get(); }
Skin* common_skin() { return shared_skin().get(); }

const std::string& skin_document_path() { return settings().document_path; }
// Only stores the path; an existing skin keeps its contents until create_skin or reload_skin runs.
void set_skin_document_path(const std::string& path) { settings().document_path = path; }
const std::string& common_skin_document_path() { return settings().common_document_path; }
void set_common_skin_document_path(const std::string& path) { settings().common_document_path = path; }
const std::string& language_text_path() { return settings().language_text_path; }
void set_language_text_path(const std::string& path) { settings().language_text_path = path; }
const std::string& resource_manifest_path() { return settings().manifest_path; }
void set_resource_manifest_path(const std::string& path) { settings().manifest_path = path; }
const std::string& language_resource_manifest_path() { return settings().language_manifest_path; }
// Setting an empty path goes back to the name derived from the base manifest and the language.
void set_language_resource_manifest_path(const std::string& path) { settings().language_manifest_path = path; }
const std::string& skin_data_folder() { return settings().data_folder; }

// Makes the folder end in "/", because lookups join it to a path by plain concatenation. "data"
// and "data\" both become "data/", and an empty folder becomes "/". Backslashes inside the path
// are kept.
void set_skin_data_folder(const std::string& folder) {
    std::string f = folder;
    if (!f.empty() && f.back() == '\\')
        f.back() = '/';
    else if (f.empty() || f.back() != '/')
        f += '/';
    settings().data_folder = f;
}

// Hands out the stored pair itself, so writing through the reference changes the setting. It is
// (0, 0) until set.
std::pair<int, int>& content_dimensions() { return settings().content; }
void set_content_dimensions(int width, int height) { settings().content = {width, height}; }
void set_skin_lookup_switch(bool on) { settings().delayed_loading = on; }
bool skin_lookup_switch() { return settings().delayed_loading; }
LanguageTextPtr language_text() { return settings().texts; }

// "menu/play/@x" gives "menu/play"; a path without "/@" is taken to be a node and returned whole.
std::string node_of_path(const std::string& path) {
    const std::size_t at = path.rfind("/@");
    return at == std::string::npos ? path : path.substr(0, at);
}

// The counterpart of node_of_path: "menu/play/@x" gives "x", and a path without "/@" gives empty
// text.
std::string attribute_of_path(const std::string& path) {
    const std::size_t at = path.rfind("/@");
    return at == std::string::npos ? std::string() : path.substr(at + 2);
}

// Works in place and turns "Images\Logo.PNG" into "images/logo.png". Only ASCII letters change, so
// the result does not depend on the locale and other bytes are kept.
void normalize_resource_path(std::string& path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
}

std::string language_variant_path(const std::string& path, const std::string& language) {
    const std::size_t slash = path.find_last_of("\\/");
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder name, not to an extension. Such a path, or
    // one with no folder at all like "resources.xml", has no variant.
    if (slash == std::string::npos || dot == std::string::npos || dot < slash) return std::string();
    return path.substr(0, dot) + "_" + language + path.substr(dot);
}

// Derives the table's name from the picture's: "images/hero.png" leads to "images/hero_anim.dat".
// Returns an empty pointer when that file does not load, which callers take as the sign to build a
// regular table.
std::shared_ptr<AnimationData> load_optimized_animation_data(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // The folder is split off first so that a dot in it is not mistaken for the extension:
    // "v1.2/hero" gives "v1.2/hero_anim.dat".
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    auto table = std::make_shared<AnimationOptimizedData>();
    if (!table->load(folder + name + "_anim.dat")) return {};
    return table;
}

// Never returns null, because a regular grid is built when no table file is found. It does not
// cache; Skin::animation_data does that around it.
std::shared_ptr<AnimationData> animation_data_for(const std::string& path, std::pair<int, int> image_size,
                                                  std::pair<int, int> cell_grid) {
    if (!path.empty())
        if (std::shared_ptr<AnimationData> table = load_optimized_animation_data(path)) return table;
    return std::make_shared<AnimationRegularData>(image_size, cell_grid);
}

// Does not return, and float_variator_ counts on that to avoid going on with a failed number.
void report_cast_error(const std::string& node, const std::string& attribute) {
    const std::string message =
        "Attempt to read incorrect value of parameter '" + attribute + "' on a path '" + node + "'";
    throw_runtime_error(ORVEX_HERE, message.c_str());
}

} // namespace orvex::popcap
