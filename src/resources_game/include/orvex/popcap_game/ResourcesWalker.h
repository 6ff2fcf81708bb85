// Folder walkers that turn a data folder into named resource entries,
// classified by extension; a language folder adds the files only it has.
#pragma once

#include <string>
#include <vector>

namespace orvex::popcap_game {

// Kinds of listed resources.
enum ResourceKind : int {
    resource_none = 0,
    resource_image = 1,
    resource_animation = 2,
    resource_font = 3,
    resource_sound = 4,
    resource_music = 5,
};

// One listed resource.
struct ResourceInfo {
    int kind = resource_none;
    std::string name;   // below the walked root, lower case, no extension
    std::string path;   // root + "/" + below; pictures without extension
    bool delay = false; // declared in a delay-load section of a list file

    bool operator==(const ResourceInfo&) const = default;
};

using ResourceInfoList = std::vector<ResourceInfo>;

// The list file a walked folder may hold.
const std::string& resource_list_file();

class ResourcesWalker {
public:
    explicit ResourcesWalker(const std::string& root);
    virtual ~ResourcesWalker();

    // Empties the list and walks root[/sub]; exclusions is a ';'-separated
    // list of texts that exclude every name containing one of them.
    virtual void walk(const std::string& sub, const std::string& exclusions,
                      const std::string& pattern);

    const std::string& root() const { return root_; }
    const ResourceInfoList& list() const { return list_; }
    ResourceInfoList& list() { return list_; }

protected:
    std::string root_;
    ResourceInfoList list_;
};

// Walks the common folder, then its twin in the language folder, adding the
// entries only the language folder has with paths spelled in the common folder.
class ResourcesWalkerUseLang : public ResourcesWalker {
public:
    ResourcesWalkerUseLang(const std::string& root, const std::string& data_folder,
                           const std::string& localized_folder);

    void walk(const std::string& sub, const std::string& exclusions,
              const std::string& pattern) override;

private:
    std::string data_folder_;
    std::string localized_folder_;
};

// ---- Rules of the walk, shared with the scene and mini-game walks ----------

void walk_folder(const std::string& root, const std::string& sub, ResourceInfoList& list,
                 const std::string& pattern, const std::vector<std::string>& exclusions);
// False for ".", "..", "thumbs.db", "texture_<digit>..." and names holding an exclusion.
bool accept_file_name(const std::string& name, const std::vector<std::string>& exclusions);
// True for "stem_.ext" when a file "stem.*" lies beside it.
bool is_alpha_companion(const std::string& dir, const std::string& name);
// True for a picture of a font: "_title.png" or "title.png" beside "title.txt".
bool belongs_to_font(const std::string& dir, const std::string& name);
int classify_resource(const std::string& file_name);
bool is_music_name(const std::string& name);
std::string resource_name_of(const std::string& sub, const std::string& file_name);
std::string resource_path_of(const std::string& root, const std::string& sub,
                             const std::string& file_name, bool keep_extension);
// Text with its leading folder `from` replaced by `to`, when it begins with
// `from` followed by '/', '\' or the end; the text unchanged otherwise.
std::string replace_folder_prefix(const std::string& text, const std::string& from,
                                  const std::string& to);
// Entries of the list file dir/common.xml.
void read_resource_list(const std::string& root, const std::string& sub, ResourceInfoList& list);
// The text cut at the last '.' of its file part.
std::string cut_extension(const std::string& path);

} // namespace orvex::popcap_game
