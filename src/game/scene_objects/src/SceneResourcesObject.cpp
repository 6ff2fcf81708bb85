/*
 * Keeps a scene's resources behind one lock: a loader with the table of what was found, the names
 * marked as unloaded, and cursors by name. prepare_load walks the folders and installs the loader;
 * load_next then handles one resource per call until it returns false. Without a loader, queries
 * for resources answer with null, false, -1 or an empty list. Only the unloaded names are saved,
 * so the loader has to be prepared separately after reading.
 */
#include "orvex/brisvale/SceneResourcesObject.h"

#include "orvex/brisvale/BVResourcesLoader.h"

#include <m/clock.h>
#include <m/stream.h>
#include <orvex/popcap/resources/Sounds.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/LayerPositions.h>
#include <orvex/popcap_game/ResourcesWalker.h>
#include <orvex/popcap_game/TextHelpers.h>

namespace orvex::brisvale {

using popcap_game::ResourcesLoader;

namespace {

// song_id uses -1 for none, so a song with id 0 counts as data.
bool holds_data(const ResourcesLoader::ResourceData& record) {
    return record.image || record.animation || record.font || record.sound || record.song_id != -1;
}

// The name is lowered before the search, so "Lamp" and "lamp" reach the same record. The pointer
// belongs to the loader's table, so it is used only while lock_ is held.
ResourcesLoader::ResourceData* find_record(const BVResourcesLoader& loader, const std::string& name) {
    const auto it = loader.table().find(popcap_game::to_lower_ascii(name));
    return it == loader.table().end() ? nullptr : it->second.get();
}

} // namespace

SceneResourcesObject::SceneResourcesObject() = default;

SceneResourcesObject::~SceneResourcesObject() = default;

void SceneResourcesObject::write(io::OStream& os) const {
    std::lock_guard guard(lock_);
    io::write_version(os, 1);
    io::write_string_set(os, unloaded_);
}

void SceneResourcesObject::read(io::IStream& is) {
    const std::uint32_t version = io::read_version(is, 1, "SceneResourcesObject");
    // Version 0 brings no names, and the present set is kept.
    if (version == 0) return;
    // Reading into a local set keeps the lock out of the stream work; it is held only while the
    // finished set is moved in.
    std::set<std::string> names;
    io::read_string_set(is, names);
    std::lock_guard guard(lock_);
    unloaded_ = std::move(names);
}

void SceneResourcesObject::prepare_if_needed() {
    if (!has_loader()) prepare();
}

// The new loader is complete before the lock is taken, so other threads can use the old one during
// the folder walk. Cursors and unloaded names survive the replacement.
void SceneResourcesObject::prepare_load(const std::string& scene_name) {
    ProfileScope scope("SceneResourcesObject::prepare_load()");
    popcap_game::ResourcesWalkerUseLang walker(popcap_game::scene_data_folder(scene_name),
                                               popcap_game::data_folder(),
                                               popcap_game::localized_data_folder());
    walker.walk("", popcap_game::layer_positions_file(), "*");
    auto loader = std::make_unique<BVResourcesLoader>();
    loader->take_walk_result(walker);
    std::lock_guard guard(lock_);
    loader_ = std::move(loader);
    update_counts();
}

// Does nothing while the object has no scene, since the scene's name selects the folder.
void SceneResourcesObject::prepare() {
    if (scene()) prepare_load(scene()->name());
}

bool SceneResourcesObject::has_loader() const {
    std::lock_guard guard(lock_);
    return loader_ != nullptr;
}

// Takes no lock itself: prepare_load, load_next and free_resources call it with lock_ held.
void SceneResourcesObject::update_counts() {
    if (loader_)
        set_counts(loader_->loaded_count(), loader_->total_count());
    else
        set_counts(0, 0);
}

// Handles the loader's current entry before step() moves on. The lock is taken anew for each call,
// so other threads get a turn between two resources. Without a loader it returns false, which ends
// load_all at once.
bool SceneResourcesObject::load_next() {
    std::lock_guard guard(lock_);
    if (!loader_) return false;
    const std::string name = loader_->current_name();
    if (!name.empty()) {
        // A released resource is loaded again by its next user; the others
        // are loaded here, on the loading thread.
        if (unloaded_.count(name) != 0) {
            loader_->unload(name);
        } else if (ResourcesLoader::ResourceData* record = find_record(*loader_, name)) {
            // Skips records that are pending or already hold data, so they are not loaded a second
            // time.
            if (!record->pending && !holds_data(*record)) loader_->load_by_kind(*record);
        }
    }
    const bool more = loader_->step();
    update_counts();
    return more;
}

void SceneResourcesObject::load_all() {
    while (load_next()) {
    }
}

// The loader and the unloaded names stay, so loading again needs no new folder walk.
void SceneResourcesObject::free_resources() {
    std::lock_guard guard(lock_);
    cursors_.clear();
    if (loader_) loader_->unload_all();
    update_counts();
}

// Works by path, not by name alone: if "lamp" and "lamp_copy" share one path, marking either marks
// and unloads both. An unknown name or a missing loader changes nothing.
void SceneResourcesObject::mark_unloaded(const std::string& name) {
    ProfileScope scope("SceneResourcesObject::mark_unloaded");
    std::lock_guard guard(lock_);
    if (!loader_) return;
    popcap_game::ResourceInfo named;
    if (!loader_->find_info(name, named)) return;
    popcap_game::ResourceInfoList all;
    loader_->list_resources(all);
    for (const popcap_game::ResourceInfo& info : all) {
        if (info.path != named.path) continue;
        unloaded_.insert(info.name);
        loader_->unload(info.name);
    }
}

bool SceneResourcesObject::is_marked_unloaded(const std::string& name) const {
    std::lock_guard guard(lock_);
    return unloaded_.count(popcap_game::to_lower_ascii(name)) != 0;
}

std::set<std::string> SceneResourcesObject::unloaded_names() const {
    std::lock_guard guard(lock_);
    return unloaded_;
}

popcap_game::ImagePtr SceneResourcesObject::get_image(const std::string& name) {
    std::lock_guard guard(lock_);
    return loader_ ? loader_->get_image(name) : popcap_game::ImagePtr();
}

popcap_game::AnimationPtr SceneResourcesObject::get_animation(const std::string& name) {
    std::lock_guard guard(lock_);
    return loader_ ? loader_->get_animation(name) : popcap_game::AnimationPtr();
}

// Loads a sound on demand if its record has none yet. The result is empty for an unknown name or
// when loading yields no sound.
popcap_game::SoundPtr SceneResourcesObject::sound_handle(const std::string& name) {
    std::lock_guard guard(lock_);
    ResourcesLoader::ResourceData* record = loader_ ? find_record(*loader_, name) : nullptr;
    if (!record) return {};
    if (!record->sound && record->kind == popcap_game::resource_sound) loader_->load_by_kind(*record);
    return record->sound;
}

int SceneResourcesObject::sound_id(const std::string& name) {
    const popcap_game::SoundPtr sound = sound_handle(name);
    return sound ? sound->id() : -1;
}

std::int32_t SceneResourcesObject::song_id(const std::string& name) {
    std::lock_guard guard(lock_);
    return loader_ ? loader_->get_music(name) : -1;
}

// path is written only on success, so the caller's value survives a failed lookup.
bool SceneResourcesObject::resource_path(const std::string& name, std::string& path) const {
    popcap_game::ResourceInfo info;
    if (!find_info(name, info)) return false;
    path = info.path;
    return true;
}

bool SceneResourcesObject::find_info(const std::string& name, popcap_game::ResourceInfo& info) const {
    std::lock_guard guard(lock_);
    return loader_ && loader_->find_info(name, info);
}

// The list is cleared even without a loader, so the caller sees no stale entries.
void SceneResourcesObject::list_resources(popcap_game::ResourceInfoList& list) const {
    std::lock_guard guard(lock_);
    list.clear();
    if (loader_) loader_->list_resources(list);
}

SceneResourcesObject::CursorPtr SceneResourcesObject::find_cursor(const std::string& name) const {
    std::lock_guard guard(lock_);
    const auto it = cursors_.find(name);
    return it == cursors_.end() ? CursorPtr() : it->second;
}

// Replaces an earlier cursor of the same name; the entries last until free_resources clears them.
void SceneResourcesObject::store_cursor(const std::string& name, CursorPtr cursor) {
    std::lock_guard guard(lock_);
    cursors_[name] = std::move(cursor);
}

} // namespace orvex::brisvale
