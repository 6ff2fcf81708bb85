// a3d animations as resources ("a3d::animation") and the makers' subclass
// of the framework resource manager, which finds sounds in the language's
// resource folder first.
#pragma once

#include "orvex/popcap/resources/ResourceManifest.h"
#include "resources/FileWatcher.h"
#include "resources/ResourceManager.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orvex::popcap::a3d {
class Animation;
}

namespace orvex::popcap {

// What the a3d resource needs of the 3D animation subsystem: loading a file
// (null on failure), reloading it into the same object and its memory size.
class A3dAnimationBackend {
public:
    virtual ~A3dAnimationBackend() = default;
    virtual std::shared_ptr<a3d::Animation> load_animation(const std::string& path, int flags) = 0;
    virtual bool load_with_default_loader(a3d::Animation& animation, const std::string& path, int flags) = 0;
    virtual std::uint32_t memory_size(const a3d::Animation& animation) = 0;
};

// Installed by the 3D animation subsystem; without one every a3d resource is empty.
void set_a3d_animation_backend(std::shared_ptr<A3dAnimationBackend> backend);
std::shared_ptr<A3dAnimationBackend> a3d_animation_backend();

class ResourceA3d : public resources::Resource {
public:
    static const char* type_name() { return "a3d::animation"; }
    static constexpr int load_flags = 2;

    ResourceA3d(const std::string& path, const std::string& data);
    std::uint32_t size() const override;
    bool is_empty() const override { return !animation_; }
    bool is_in_use() const override { return animation_ && animation_.use_count() > 1; }
    void check_reload() override { watcher_.poll(); }
    // Reloads the file into the same animation object.
    void reload();

    const std::shared_ptr<a3d::Animation>& animation() const { return animation_; }

private:
    std::shared_ptr<A3dAnimationBackend> backend_;
    std::shared_ptr<a3d::Animation> animation_;
    resources::FileWatcher watcher_;
};

class ResourceA3dLoader : public resources::ResourceLoader {
public:
    resources::ResourcePtr load(const std::string& path, const std::string& data) override;
};

// The application's registrations: the "a3d::animation" loader and, when a
// language is given, a PathLocalizer for it.
void register_a3d_loader_and_localizer(resources::ResourceManager& manager, const std::string& language);

// Through the application's resource manager; null when nothing loads.
std::shared_ptr<a3d::Animation> load_resource_a3d(const std::string& path);

// True when a file of that name exists on disk, or, for a name without an
// extension, a file of that name with any extension (folders never count).
bool disk_file_matches(const std::string& path);

// The framework resource manager whose sounds come from the language's
// resource folder when a file is there.
class ResourceManager : public Sexy::ResourceManager {
public:
    using Sexy::ResourceManager::ResourceManager;
    bool load_manifest_image(ImageRes* record) override { return Sexy::ResourceManager::load_manifest_image(record); }
    bool load_manifest_font(FontRes* record) override { return Sexy::ResourceManager::load_manifest_font(record); }
    bool load_manifest_sound(SoundRes* record) override;
};

} // namespace orvex::popcap
