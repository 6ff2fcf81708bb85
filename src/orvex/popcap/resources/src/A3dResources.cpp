/*
 * Loads 3D animations as managed resources through a replaceable backend, and settles which path a
 * manifest sound is loaded from. set_a3d_animation_backend() must run before a resource is built,
 * because the constructor takes the backend of that moment and keeps it. load_resource_a3d() goes
 * through the global resource manager, which needs the loader added by
 * register_a3d_loader_and_localizer(). The sound part looks on disk first, then in the packages,
 * and leaves the loading itself to the base class.
 */
#include "orvex/popcap/resources/A3dResources.h"

#include "orvex/popcap/paths/AppPaths.h"
#include "resources/GroupResourceManager.h"

#include <m/file_system.h>

#include <paklib/PakInterface.h>

#include <filesystem>
#include <mutex>

namespace orvex::popcap {

namespace {

struct BackendSlot {
    std::mutex lock;
    std::shared_ptr<A3dAnimationBackend> backend;
};

BackendSlot& backend_slot() {
    static BackendSlot slot;
    return slot;
}

} // namespace

void set_a3d_animation_backend(std::shared_ptr<A3dAnimationBackend> backend) {
    BackendSlot& slot = backend_slot();
    std::lock_guard lock(slot.lock);
    slot.backend = std::move(backend);
}

// The pointer is copied under the lock, so a backend replaced meanwhile lives on for as long as a
// caller or a resource holds it.
std::shared_ptr<A3dAnimationBackend> a3d_animation_backend() {
    BackendSlot& slot = backend_slot();
    std::lock_guard lock(slot.lock);
    return slot.backend;
}

ResourceA3d::ResourceA3d(const std::string& path, const std::string& data)
    : Resource(path, data), backend_(a3d_animation_backend()) {
    // Without a backend or an animation the resource stays empty: size() gives 0 and no file is
    // watched.
    if (!backend_) return;
    animation_ = backend_->load_animation(path, load_flags);
    if (!animation_) return;
    watcher_.set_path(path);
    watcher_.set_callback([this] { reload(); });
}

std::uint32_t ResourceA3d::size() const {
    return animation_ && backend_ ? backend_->memory_size(*animation_) : 0;
}

void ResourceA3d::reload() {
    if (animation_ && backend_) backend_->load_with_default_loader(*animation_, path(), load_flags);
}

resources::ResourcePtr ResourceA3dLoader::load(const std::string& path, const std::string& data) {
    return std::make_shared<ResourceA3d>(path, data);
}

void register_a3d_loader_and_localizer(resources::ResourceManager& manager, const std::string& language) {
    manager.add_loader(ResourceA3d::type_name(), std::make_shared<ResourceA3dLoader>());
    if (!language.empty()) manager.set_localizer(std::make_unique<PathLocalizer>(language));
}

std::shared_ptr<a3d::Animation> load_resource_a3d(const std::string& path) {
    auto* manager = resources::resource_manager();
    if (!manager) return nullptr;
    auto resource = std::dynamic_pointer_cast<ResourceA3d>(manager->load(ResourceA3d::type_name(), path, ""));
    return resource ? resource->animation() : nullptr;
}

// A name with a dot must exist exactly; one without a dot matches a file that continues it with a
// dot. For "sfx/boom" the folder "sfx" is scanned: "boom.ogg" fits, while "boom2.ogg" does not,
// because its fifth character is no dot. A folder that cannot be read gives false.
bool disk_file_matches(const std::string& path) {
    namespace fs = std::filesystem;
    const std::string native = native_path(path);
    const auto slash = native.rfind('/');
    const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    std::error_code ec;
    if (name.find('.') != std::string::npos) return fs::is_regular_file(native, ec);
    const fs::path folder = slash == std::string::npos ? fs::path(".") : fs::path(native.substr(0, slash));
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '.' &&
            it->is_regular_file(ec))
            return true;
    }
    return false;
}

bool ResourceManager::load_manifest_sound(SoundRes* record) {
    const std::string local = resource_local_path(record->path);
    bool found = disk_file_matches(local);
    if (!found) {
        // The package layer opens no folders.
        if (paklib::PackageFile* probe = pak_open(local.c_str(), "r")) {
            pak_close(probe);
            found = true;
        }
    }
    // The record takes the local path only when something was found there; otherwise the base
    // class gets the path from the manifest.
    if (found) record->path = local;
    return Sexy::ResourceManager::load_manifest_sound(record);
}

} // namespace orvex::popcap
