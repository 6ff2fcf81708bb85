/*
 * Keeps a table from resource name to a record with kind, path and loaded data. take_walk_result
 * fills it, and the getters look a name up and load from the record's path. Images, animations,
 * fonts and sounds are handed to the caller, while a song id stays in its record. Song ids are
 * counted across all loaders, so a song is unloaded when the last record holding it lets go.
 */
#include "orvex/popcap_game/ResourcesLoader.h"

#include "orvex/popcap_game/TextHelpers.h"

#include <orvex/popcap/ResourceSound.h>
#include <orvex/popcap/resources/A3dResources.h>
#include <orvex/popcap/resources/ImageResources.h>
#include <orvex/popcap/resources/Sounds.h>

#include <m/log.h>
#include <resources/ResourceManager.h>

#include <mutex>

namespace orvex::popcap_game {

namespace {

std::mutex& resources_loader_lock() {
    static std::mutex lock;
    return lock;
}

// Song id -> references, under resources_loader_lock.
std::map<std::int32_t, int>& music_song_refs() {
    static std::map<std::int32_t, int> refs;
    return refs;
}

LogChannel& loader_warnings() {
    static LogChannel channel("resources_loader", log_warning);
    return channel;
}

// A load through the typed resource manager; a load it cannot carry out (no
// loader for the type, a failing loader) is logged and gives an empty pointer.
template <class Load>
auto guarded_load(const char* what, const std::string& path, Load load) -> decltype(load(path)) {
    // Only ResourceError becomes an empty pointer; other exceptions pass on to the caller.
    try {
        return load(path);
    } catch (const resources::ResourceError& error) {
        ORVEX_LOG(loader_warnings()) << what << " " << path << ": " << error.what() << std::endl;
        return {};
    }
}

ImagePtr load_image_of(const std::string& path) {
    return guarded_load("image", path, [](const std::string& p) { return Sexy::load_resource_image(p); });
}

FontPtr load_font_of(const std::string& path) {
    return guarded_load("font", path, [](const std::string& p) { return Sexy::load_resource_font(p); });
}

AnimationPtr load_animation_of(const std::string& path) {
    return guarded_load("animation", path, [](const std::string& p) { return popcap::load_resource_a3d(p); });
}

} // namespace

int music_song_ref_count(std::int32_t song_id) {
    std::lock_guard guard(resources_loader_lock());
    auto it = music_song_refs().find(song_id);
    return it == music_song_refs().end() ? 0 : it->second;
}

ResourcesLoader::ResourceData::~ResourceData() { unload(); }

// Can be called repeatedly: song_id is -1 afterwards, so a second call gives no reference back
// twice.
void ResourcesLoader::ResourceData::unload() {
    image.reset();
    animation.reset();
    font.reset();
    sound.reset();
    if (song_id == -1) return;
    bool last = false;
    {
        std::lock_guard guard(resources_loader_lock());
        auto it = music_song_refs().find(song_id);
        // With two records on one song the count goes from 2 to 1 and the song stays; the second
        // release reaches 0, removes the entry and unloads it.
        if (it != music_song_refs().end() && --it->second <= 0) {
            music_song_refs().erase(it);
            last = true;
        }
    }
    // Done after the block has released the lock, so the music layer is not called with the mutex
    // held.
    if (last) popcap::unload_music(song_id);
    song_id = -1;
}

ResourcesLoader::ResourcesLoader() : position_(table_.end()), last_stepped_(table_.end()) {
    // Creates the static mutex before this constructor ends, so it is destroyed later than a
    // loader that is itself static.
    resources_loader_lock();
}

ResourcesLoader::~ResourcesLoader() = default;

// Adds to the table without clearing it. Names with the same path share one record, whose name,
// kind and delay come from the first of them.
void ResourcesLoader::take_walk_result(const ResourcesWalker& walker) {
    std::map<std::string, ResourceDataPtr> by_path;
    for (const ResourceInfo& info : walker.list()) {
        ResourceDataPtr& record = by_path[info.path];
        if (!record) {
            record = std::make_shared<ResourceData>();
            record->name = info.name;
            record->kind = info.kind;
            record->path = info.path;
            record->pending = info.delay;
        }
        // A name that is already in the table now points to the newer record.
        table_[info.name] = record;
    }
    // Set after the filling, so stepping starts at the first entry of the complete table.
    position_ = table_.begin();
    last_stepped_ = table_.end();
    filled_ = true;
}

// Returns a pointer into the table, or null for an unknown name. The name is lowered because the
// walker stores its names in lower case.
const ResourcesLoader::ResourceDataPtr* ResourcesLoader::find(const std::string& name) const {
    auto it = table_.find(to_lower_ascii(name));
    return it == table_.end() ? nullptr : &it->second;
}

ImagePtr ResourcesLoader::get_image(const std::string& name) {
    const ResourceDataPtr* record = find(name);
    if (!record) return {};
    load_image(**record);
    // The move empties the record's pointer, so the record keeps no image and the next call asks
    // for it again.
    return std::move((*record)->image);
}

AnimationPtr ResourcesLoader::get_animation(const std::string& name) {
    const ResourceDataPtr* record = find(name);
    // Loads straight from the path; the record's own pointer and its pending flag stay untouched.
    return record ? load_animation_of((*record)->path) : AnimationPtr();
}

FontPtr ResourcesLoader::get_font(const std::string& name) {
    const ResourceDataPtr* record = find(name);
    return record ? load_font_of((*record)->path) : FontPtr();
}

SoundPtr ResourcesLoader::get_sound(const std::string& name) {
    const ResourceDataPtr* record = find(name);
    // An unknown name gives a Sound made with -1, not a null pointer as the image, animation and
    // font getters do.
    if (!record) return std::make_shared<popcap::Sound>(-1);
    return popcap::load_resource_sound((*record)->path, true);
}

std::int32_t ResourcesLoader::get_music(const std::string& name) {
    const ResourceDataPtr* found = find(name);
    if (!found) return -1;
    ResourceData& record = **found;
    if (record.pending) load_by_kind(record);
    // Tested after the delayed load, which may already have set the id. Loading once more would
    // count a second reference, while unload gives back one.
    if (record.song_id == -1) load_music(record);
    return record.song_id;
}

bool ResourcesLoader::find_info(const std::string& name, ResourceInfo& out) const {
    auto it = table_.find(to_lower_ascii(name));
    if (it == table_.end()) return false;
    // Takes the name from the table key, since a shared record knows only the first of its names.
    out = ResourceInfo{it->second->kind, it->first, it->second->path, it->second->pending};
    return true;
}

void ResourcesLoader::list_resources(ResourceInfoList& list) const {
    list.clear();
    for (const auto& [name, record] : table_)
        list.push_back(ResourceInfo{record->kind, name, record->path, record->pending});
}

std::string ResourcesLoader::current_name() const {
    return position_ == table_.end() ? std::string() : position_->first;
}

// Returns whether entries remain after the step, so the last entry is counted by a call that
// returns false: three entries give true, true, false and a count of 3.
bool ResourcesLoader::step() {
    if (position_ != table_.end()) {
        ++loaded_count_;
        last_stepped_ = position_;
        ++position_;
    }
    return position_ != table_.end();
}

void ResourcesLoader::unload(const std::string& name) {
    const ResourceDataPtr* record = find(name);
    // A pending record is skipped. Any other is emptied and marked pending, so get_music loads it
    // by kind next time.
    if (!record || (*record)->pending) return;
    (*record)->unload();
    (*record)->pending = true;
}

void ResourcesLoader::unload_all() {
    // A shared record is met once for each of its names; the later calls find it already empty.
    for (auto& [name, record] : table_) record->unload();
    position_ = table_.begin();
    last_stepped_ = table_.end();
    loaded_count_ = 0;
}

void ResourcesLoader::load_by_kind(ResourceData& record) {
    record.pending = false;
    switch (record.kind) {
    case resource_image: load_image(record); break;
    case resource_animation: load_animation(record); break;
    case resource_font: load_font(record); break;
    case resource_sound: load_sound(record); break;
    case resource_music: load_music(record); break;
    default: break;
    }
}

void ResourcesLoader::load_image(ResourceData& record) { record.image = load_image_of(record.path); }

void ResourcesLoader::load_animation(ResourceData& record) {
    record.animation = load_animation_of(record.path);
}

void ResourcesLoader::load_font(ResourceData& record) { record.font = load_font_of(record.path); }

void ResourcesLoader::load_sound(ResourceData& record) {
    record.sound = popcap::load_resource_sound(record.path, true);
}

void ResourcesLoader::load_music(ResourceData& record) {
    // Covers both the load and the count, so no other holder of this lock sees the song without
    // its reference. The mutex is not recursive, so callers must not hold it.
    std::lock_guard guard(resources_loader_lock());
    record.song_id = popcap::load_music(record.path);
    if (record.song_id != -1) ++music_song_refs()[record.song_id];
}

} // namespace orvex::popcap_game
