/*
 * Walks a scene's folders into a loader and then loads the resources one per load_next() call,
 * copying the loader's counts into atomics after each step so that progress can be read from
 * another thread. Without a loader, loading stops at once and images come back empty.
 */
#include "orvex/brisvale/SceneResourcesObject.h"

#include "orvex/brisvale/BVResourcesLoader.h"

#include <m/clock.h>
#include <m/stream.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/ResourcesWalker.h>
#include <orvex/popcap_game/TextHelpers.h>

namespace orvex::brisvale {

SceneResourcesObject::SceneResourcesObject() = default;

// Defined here because the header only declares BVResourcesLoader, and deleting it needs the full
// type.
SceneResourcesObject::~SceneResourcesObject() = default;

void SceneResourcesObject::write(io::OStream& os) const { io::write_version(os, 0); }

void SceneResourcesObject::read(io::IStream& is) {
    io::read_version(is, 0, "SceneResourcesObject");
    loader_.reset();
    unloaded_.clear();
    // Equal counts make all_loaded() true, so it tells nothing until a loader is prepared again.
    set_counts(0, 0);
}

void SceneResourcesObject::prepare_load(const std::string& scene_name) {
    ProfileScope scope("SceneResourcesObject::prepare_load()");
    popcap_game::ResourcesWalkerUseLang walker(popcap_game::scene_data_folder(scene_name),
                                               popcap_game::data_folder(),
                                               popcap_game::localized_data_folder());
    walker.walk("", "", "*");
    // Filled as a local first, so the former loader stays in place until the new one is ready.
    auto loader = std::make_unique<BVResourcesLoader>();
    loader->take_walk_result(walker);
    unloaded_.clear();
    set_counts(loader->loaded_count(), loader->total_count());
    loader_ = std::move(loader);
}

void SceneResourcesObject::prepare() {
    if (scene()) prepare_load(scene()->name());
}

bool SceneResourcesObject::load_next() {
    if (!loader_) return false;
    const std::string name = loader_->current_name();
    if (name.empty()) return false;
    const auto it = loader_->table().find(name);
    if (it != loader_->table().end() && it->second) {
        popcap_game::ResourcesLoader::ResourceData& record = *it->second;
        // Erasing the mark while testing it makes a marked resource load again just once, even if
        // it still holds data.
        const bool again = unloaded_.erase(name) != 0;
        const bool loaded = record.image || record.animation || record.font || record.sound || record.song_id != -1;
        if (again || (!loaded && !record.pending)) loader_->load_by_kind(record);
    }
    // Steps on even when nothing was loaded; otherwise the same name would come up again and
    // load_all() would never end.
    loader_->step();
    set_counts(loader_->loaded_count(), loader_->total_count());
    return true;
}

void SceneResourcesObject::load_all() {
    while (load_next()) {
    }
}

void SceneResourcesObject::free_resources() {
    unloaded_.clear();
    if (!loader_) return;
    loader_->unload_all();
    set_counts(loader_->loaded_count(), loader_->total_count());
}

// Only leaves a mark: the resource is loaded again when load_next() reaches its name, not before.
void SceneResourcesObject::mark_unloaded(const std::string& id) {
    unloaded_.insert(popcap_game::to_lower_ascii(id));
}

popcap_game::ImagePtr SceneResourcesObject::get_image(const std::string& name) {
    return loader_ ? loader_->get_image(name) : popcap_game::ImagePtr();
}

} // namespace orvex::brisvale
