/*
 * Turns a type name and a path into a resource through the loader registered for that type, trying
 * the localized path before the plain one. Loads consult the loader table and the localizer at
 * call time, so a type's loader must be registered before its first load. The shared manager
 * pointer is atomic and does not own the manager.
 */
#include "resources/ResourceManager.h"

#include <atomic>

namespace orvex::resources {

namespace {
std::atomic<GroupResourceManager*> g_resource_manager{nullptr};
}

GroupResourceManager* resource_manager() { return g_resource_manager.load(); }
void set_resource_manager(GroupResourceManager* manager) { g_resource_manager.store(manager); }

ResourcePtr ResourceManager::load(const std::string& type, const std::string& path,
                                  const std::string& data) {
    return do_load(type, path, data);
}

void ResourceManager::add_loader(const std::string& type, ResourceLoaderPtr loader) {
    loaders_[type] = std::move(loader);
}

void ResourceManager::set_localizer(std::unique_ptr<PathLocalizer> localizer) {
    if (localizer.get() != localizer_.get())
        localizer_ = std::move(localizer);
    else
        (void)localizer.release(); // the same object: keep the one we own
}

ResourcePtr ResourceManager::do_load(const std::string& type, const std::string& path,
                                     const std::string& data) {
    auto found = loaders_.find(type);
    if (found == loaders_.end())
        ORVEX_THROW(ResourceError, "no loader for type" + type);
    ResourceLoaderPtr loader = found->second;

    const std::string localized = localizer_ ? localizer_->localize(path) : path;
    ResourcePtr result = loader->load(localized, data);
    // The second try is skipped when localizing changed nothing, since it would repeat the same
    // call.
    if ((!result || result->is_empty()) && localized != path)
        result = loader->load(path, data);
    // Only a null result throws; an empty resource from the last try goes back to the caller.
    if (!result)
        ORVEX_THROW(ResourceError, "loader of type " + type + " gave no resource for " + path);
    return result;
}

} // namespace orvex::resources
