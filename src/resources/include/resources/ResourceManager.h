// Typed resource loading: one loader per type name, an optional path
// localizer, and the retry under the unlocalized path.
#pragma once

#include <m/exception.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace orvex::resources {

// A loaded resource; always owned by shared pointer.
class Resource {
public:
    Resource(std::string path, std::string data) : path_(std::move(path)), data_(std::move(data)) {}
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;
    virtual ~Resource() = default;

    // Bytes of memory the resource holds; changes only while the resource is
    // built and in check_reload (the group manager keeps a running count).
    virtual std::uint32_t size() const { return 0; }
    // True when nothing could be loaded.
    virtual bool is_empty() const { return false; }
    // True while the loaded object is held by someone outside the resource.
    virtual bool is_in_use() const { return false; }
    // Polls the resource's files and reloads it when one changed.
    virtual void check_reload() {}

    const std::string& path() const { return path_; }
    const std::string& data() const { return data_; }

private:
    std::string path_;
    std::string data_;
};

using ResourcePtr = std::shared_ptr<Resource>;

// Loads resources of one type. A missing or unreadable file is no error: the
// loader returns a resource whose is_empty is true. Must be callable from
// several threads at once.
class ResourceLoader {
public:
    virtual ~ResourceLoader() = default;
    virtual ResourcePtr load(const std::string& path, const std::string& data) = 0;
};

using ResourceLoaderPtr = std::shared_ptr<ResourceLoader>;

// Maps a path to the one to try first (a language's data folder).
class PathLocalizer {
public:
    virtual ~PathLocalizer() = default;
    virtual std::string localize(const std::string& path) = 0;
};

// A load that cannot be carried out: no loader for the type, or a loader
// that failed with an exception of its own.
class ResourceError : public Exception {
public:
    using Exception::Exception;
};

class ResourceManager {
public:
    ResourceManager() = default;
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;
    virtual ~ResourceManager() = default;

    virtual ResourcePtr load(const std::string& type, const std::string& path,
                             const std::string& data);

    // Replaces an earlier loader of the type. Filled before any load; not locked.
    void add_loader(const std::string& type, ResourceLoaderPtr loader);
    // Takes ownership; not locked, like add_loader.
    void set_localizer(std::unique_ptr<PathLocalizer> localizer);
    PathLocalizer* localizer() const { return localizer_.get(); }
    bool has_loader(const std::string& type) const { return loaders_.count(type) != 0; }

    // Loads a new resource, keeping nothing. Throws ResourceError
    // ("no loader for type" + type) when the type has no loader.
    ResourcePtr do_load(const std::string& type, const std::string& path, const std::string& data);

private:
    std::map<std::string, ResourceLoaderPtr> loaders_;
    std::unique_ptr<PathLocalizer> localizer_;
};

class GroupResourceManager;

// The application's resource manager; null until the application installs it.
GroupResourceManager* resource_manager();
// Installs (or, with null, removes) the application's resource manager.
void set_resource_manager(GroupResourceManager* manager);

} // namespace orvex::resources
