/*
 * Lists the resources below a root folder as entries of kind, name, path and delay flag. walk
 * clears the list, splits the exclusions and starts walk_folder, which calls itself for subfolders
 * and takes entries from file names or from the list file it meets. File names are put in lower
 * case before the filters and the classification see them, since those compare with lower-case
 * text. The language variant walks a second folder as well and adds the names that the first one
 * lacks.
 */
#include "orvex/popcap_game/ResourcesWalker.h"

#include "orvex/popcap_game/TextHelpers.h"

#include <m/log.h>
#include <orvex/popcap/xml/Document.h>
#include <orvex/properties/ValueText.h>
#include <paklib/PakInterface.h>

#include <functional>
#include <map>

namespace orvex::popcap_game {

namespace {

constexpr std::uint32_t file_attribute_hidden = 0x2;

LogChannel& walker_warnings() {
    static LogChannel channel("resources_walker", log_warning);
    return channel;
}

// Calls visit for every match of the pattern; false when nothing matched.
bool for_each_match(const std::string& pattern,
                    const std::function<void(const paklib::FindData&)>& visit) {
    paklib::FindData data;
    paklib::FindHandle handle = pak_find_first(pattern.c_str(), &data);
    // Without a first match there is no handle to close, so this return comes before the loop.
    if (handle == paklib::invalid_find_handle) return false;
    // The first call has already filled data, so the body runs before the next match is asked for.
    do {
        visit(data);
    } while (pak_find_next(handle, &data));
    pak_find_close(handle);
    return true;
}

// Hidden by attribute, or by the dot-name convention of the disk.
bool is_hidden(const paklib::FindData& data) {
    // The entries "." and ".." do not count as hidden here; accept_file_name turns them away
    // later.
    return (data.attributes & file_attribute_hidden) != 0 ||
           (!data.file_name.empty() && data.file_name[0] == '.' && data.file_name != "." &&
            data.file_name != "..");
}

std::string dir_of(const std::string& root, const std::string& sub) {
    return sub.empty() ? root : root + "/" + sub;
}

// Index where the last path part begins: 5 for "v1.2/readme", 0 without a slash, and the full
// length when the path ends in a slash.
std::size_t file_part_start(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

// The extension of the file part, the dot included; empty when there is none.
std::string extension_of(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    // A dot left of the file part belongs to a folder: in "v1.2/readme" the dot is at 2 and the
    // file part starts at 5, so there is no extension.
    if (dot == std::string::npos || dot < file_part_start(path)) return {};
    return path.substr(dot);
}

// The result tells whether the pattern matched, not whether an entry was added: a folder whose
// only match is hidden or excluded still gives true.
bool add_a3d_folder(const std::string& root, const std::string& sub, ResourceInfoList& list,
                    const std::vector<std::string>& exclusions) {
    return for_each_match(dir_of(root, sub) + "/*.a3d", [&](const paklib::FindData& data) {
        if (is_hidden(data)) return;
        const std::string name = to_lower_ascii(data.file_name);
        if (!accept_file_name(name, exclusions)) return;
        list.push_back({resource_animation, resource_name_of(sub, name),
                        resource_path_of(root, sub, name, true), false});
    });
}

const char* const music_extensions[] = {".wav", ".ogg", ".mp3"};

// Turns each attribute of one node into an entry: the attribute's name gives the resource name,
// its value the path. The path is not prefixed with the root or sub. With sub "ui",
// logo="images/Logo.png" in an object section becomes the image "ui/logo" with the path
// "images/logo". A missing node adds nothing.
void read_section(const popcap::xml::Document& document, const std::string& node_path,
                  const std::string& sub, bool sounds, bool delay, ResourceInfoList& list) {
    const popcap::xml::NodePtr node = document.find_node(node_path);
    if (!node) return;
    for (const popcap::xml::Attribute& attribute : node->attributes) {
        const std::string value = to_lower_ascii(wstring_to_string(attribute.value));
        if (!is_safe_relative_path(value)) {
            ORVEX_LOG(walker_warnings()) << "list entry " << attribute.name << " = \"" << value
                                         << "\" is not a path below the data folders; skipped"
                                         << std::endl;
            continue;
        }
        // A file part that is only an extension, or dots before one, would leave
        // nothing, the folder or its parent as the path.
        if (const std::string stem = cut_extension(value), file = stem.substr(file_part_start(stem));
            file.empty() || file == "." || file == "..") {
            ORVEX_LOG(walker_warnings()) << "list entry " << attribute.name << " = \"" << value
                                         << "\" names no file; skipped" << std::endl;
            continue;
        }
        ResourceInfo info;
        info.name = resource_name_of(sub, to_lower_ascii(attribute.name));
        info.delay = delay;
        if (!sounds) {
            info.kind = classify_resource(value);
            info.path = info.kind == resource_image ? cut_extension(value) : value;
        } else {
            // In the sound sections the extension of the value does not decide the kind. The text
            // "music" anywhere in the path, folders included, makes it music.
            const std::string base = cut_extension(value);
            info.kind = is_music_name(base) ? resource_music : resource_sound;
            info.path = base;
            if (info.kind == resource_music) {
                // The sound layer plays silence for a missing file; nothing is
                // written into the data folders.
                std::string found = base + music_extensions[0];
                // The first existing file wins, so .wav goes before .ogg and .mp3. With none of
                // them found, the path keeps the .wav ending.
                for (const char* extension : music_extensions)
                    if (pak_file_exists((base + extension).c_str())) {
                        found = base + extension;
                        break;
                    }
                info.path = found;
            }
        }
        list.push_back(std::move(info));
    }
}

} // namespace

const std::string& resource_list_file() {
    static const std::string name = "common.xml";
    return name;
}

// Removes only an extension of the file part: "v1.2/readme" comes back unchanged, "ui/logo.png" as
// "ui/logo".
std::string cut_extension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < file_part_start(path)) return path;
    return path.substr(0, dot);
}

bool accept_file_name(const std::string& name, const std::vector<std::string>& exclusions) {
    // Turning away "." and ".." also keeps walk_folder from descending into the same folder or its
    // parent without end.
    if (name == "." || name == ".." || name == "thumbs.db") return false;
    // Rejects "texture_" followed by a digit, so "texture_0.png" is dropped and "texture_a.png"
    // stays. The size test comes first because name[8] is read.
    if (name.size() > 8 && name.compare(0, 8, "texture_") == 0 && name[8] >= '0' && name[8] <= '9')
        return false;
    // An empty item (a list ending in ';') would match every name: it excludes nothing.
    for (const std::string& exclusion : exclusions)
        if (!exclusion.empty() && name.find(exclusion) != std::string::npos) return false;
    return true;
}

// True for a name such as "logo_.png" when something matches "logo.*" in the same folder. The name
// itself cannot match, because its underscore stands before the dot. The empty visitor is enough,
// as only the result of the search counts.
bool is_alpha_companion(const std::string& dir, const std::string& name) {
    const std::size_t mark = name.rfind("_.");
    if (mark == std::string::npos) return false;
    return for_each_match(dir + "/" + name.substr(0, mark) + ".*", [](const paklib::FindData&) {});
}

bool belongs_to_font(const std::string& dir, const std::string& name) {
    std::string text = name;
    if (!text.empty() && text.front() == '_') text.erase(0, 1);
    const std::size_t dot = text.rfind('.');
    if (dot != std::string::npos) text.erase(dot);
    if (!text.empty() && text.back() == '_') text.pop_back();
    text += ".txt";
    return text != name && pak_file_exists((dir + "/" + text).c_str());
}

bool is_music_name(const std::string& name) { return name.find("music") != std::string::npos; }

// Expects lower-case text. A name without an extension counts as an image, and an unknown
// extension gives resource_none. For sound extensions the whole argument is searched for "music",
// so the folders count when a path is passed.
int classify_resource(const std::string& file_name) {
    const std::string extension = extension_of(file_name);
    if (extension == ".txt") return resource_font;
    if (extension == ".a3d") return resource_animation;
    if (extension.empty() || extension == ".webp" || extension == ".ilnk" || extension == ".png" ||
        extension == ".jpg" || extension == ".gif")
        return resource_image;
    if (extension == ".wav" || extension == ".ogg" || extension == ".mp3")
        return is_music_name(file_name) ? resource_music : resource_sound;
    return resource_none;
}

// Cuts at the last dot without looking for slashes, so file_name has to be a bare name: "logo.png"
// in sub "ui" gives "ui/logo".
std::string resource_name_of(const std::string& sub, const std::string& file_name) {
    const std::size_t dot = file_name.rfind('.');
    const std::string stem = dot == std::string::npos ? file_name : file_name.substr(0, dot);
    return sub.empty() ? stem : sub + "/" + stem;
}

std::string resource_path_of(const std::string& root, const std::string& sub,
                             const std::string& file_name, bool keep_extension) {
    std::string file = file_name;
    if (!keep_extension) {
        const std::size_t dot = file.rfind('.');
        if (dot != std::string::npos) file.erase(dot);
    }
    return root + "/" + (sub.empty() ? file : sub + "/" + file);
}

// Swaps the leading folder only when it matches as a whole part: with "data" to "data_fr",
// "data/ui" becomes "data_fr/ui" while "database/ui" stays as it is. Case is ignored because the
// walker lowers its root but the language variant keeps its folder names as given.
std::string replace_folder_prefix(const std::string& text, const std::string& from,
                                  const std::string& to) {
    if (from.empty() || text.size() < from.size()) return text;
    if (to_lower_ascii(text.substr(0, from.size())) != to_lower_ascii(from)) return text;
    if (text.size() > from.size() && text[from.size()] != '/' && text[from.size()] != '\\')
        return text;
    return to + text.substr(from.size());
}

// A list that does not load adds nothing. The two flags are sounds and delay: the first selects
// how the kind is found, the second is copied into the entries.
void read_resource_list(const std::string& root, const std::string& sub, ResourceInfoList& list) {
    popcap::xml::Document document;
    if (!document.load(dir_of(root, sub) + "/" + resource_list_file())) return;
    read_section(document, "root/objects", sub, false, false, list);
    read_section(document, "root/delay_load_objects", sub, false, true, list);
    read_section(document, "root/sounds", sub, true, false, list);
    read_section(document, "root/delay_load_sounds", sub, true, true, list);
}

void walk_folder(const std::string& root, const std::string& sub, ResourceInfoList& list,
                 const std::string& pattern, const std::vector<std::string>& exclusions) {
    // One match for *.a3d settles the folder: its other files, its list file and its subfolders
    // are not visited.
    if (add_a3d_folder(root, sub, list, exclusions)) return;
    const std::string dir = dir_of(root, sub);
    for_each_match(dir + "/" + pattern, [&](const paklib::FindData& data) {
        if (is_hidden(data)) return;
        const std::string name = to_lower_ascii(data.file_name);
        // These filters run before the directory test, so they apply to folders too: a folder
        // "arial" next to "arial.txt" is not entered.
        if (!accept_file_name(name, exclusions) || is_alpha_companion(dir, name) ||
            belongs_to_font(dir, name))
            return;
        if (data.attributes & paklib::file_attribute_directory) {
            walk_folder(root, sub.empty() ? name : sub + "/" + name, list, pattern, exclusions);
        } else if (name == resource_list_file()) {
            read_resource_list(root, sub, list);
        } else {
            // Only images lose their extension in the path, so "logo.png" and "logo.jpg" give two
            // entries with equal name and path. Files of unknown type are listed as well, with
            // resource_none.
            const int kind = classify_resource(name);
            list.push_back({kind, resource_name_of(sub, name),
                            resource_path_of(root, sub, name, kind != resource_image), false});
        }
    });
}

ResourcesWalker::ResourcesWalker(const std::string& root) : root_(to_lower_ascii(root)) {}

ResourcesWalker::~ResourcesWalker() = default;

void ResourcesWalker::walk(const std::string& sub, const std::string& exclusions,
                           const std::string& pattern) {
    list_.clear();
    const std::vector<std::string> items = properties::split_list(exclusions);
    walk_folder(root_, to_lower_ascii(sub), list_, pattern, items);
}

ResourcesWalkerUseLang::ResourcesWalkerUseLang(const std::string& root,
                                               const std::string& data_folder,
                                               const std::string& localized_folder)
    : ResourcesWalker(root), data_folder_(data_folder), localized_folder_(localized_folder) {}

void ResourcesWalkerUseLang::walk(const std::string& sub, const std::string& exclusions,
                                  const std::string& pattern) {
    ResourcesWalker::walk(sub, exclusions, pattern);
    if (data_folder_ == localized_folder_) return;
    // A plain ResourcesWalker, so this second walk does not start a localized walk of its own.
    ResourcesWalker localized(replace_folder_prefix(root_, data_folder_, localized_folder_));
    localized.walk(sub, exclusions, pattern);
    std::map<std::string, ResourceInfo> only_localized;
    // Keyed by name, so of several localized entries with one name the last is kept.
    for (ResourceInfo& info : localized.list())
        only_localized[info.name] = std::move(info);
    // Names found in the data folder take precedence; what is left exists in the localized folder
    // alone.
    for (const ResourceInfo& info : list_)
        only_localized.erase(info.name);
    for (auto& [name, info] : only_localized) {
        // The path is turned back to the data folder, for example "data_fr/ui/x" to "data/ui/x",
        // so all entries share one form whichever folder they came from.
        info.path = replace_folder_prefix(info.path, localized_folder_, data_folder_);
        list_.push_back(std::move(info));
    }
}

} // namespace orvex::popcap_game
