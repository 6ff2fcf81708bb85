// Framework images and fonts as resources of the typed resource manager
// ("sexy::image", "sexy::font"), image links (".ilnk": a rectangle of a
// shared texture) and the loading functions by path.
#pragma once

#include "resources/FileWatcher.h"
#include "resources/GroupResourceManager.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Sexy {

class Font;
class Image;
class ImageFont;
class MemoryImage;

// The framework application's purge-bits setting as the image resources
// read it (on by default); the application mirrors its own setting here.
void set_resource_purge_bits(bool on);
bool resource_purge_bits();

class ResourceImage : public orvex::resources::Resource {
public:
    static const char* type_name() { return "sexy::image"; }

    ResourceImage(const std::string& path, const std::string& data);
    std::uint32_t size() const override;
    bool is_empty() const override { return !image_; }
    bool is_in_use() const override { return !image_ || image_.use_count() > 1; }
    void check_reload() override;
    // Decodes the file again into the same image; failure clears its pixels.
    void reload();

    const std::shared_ptr<Image>& image() const { return image_; }

private:
    std::shared_ptr<Image> image_;
    // The size measured when the image was made or reloaded: the manager's
    // ruler thread reads it while the main thread draws the image (textures
    // made, pixels purged), so it never looks into the image itself.
    std::atomic<std::uint32_t> size_{0};
    orvex::resources::FileWatcher color_watcher_;
    orvex::resources::FileWatcher alpha_watcher_;
};

class ResourceFont : public orvex::resources::Resource {
public:
    static const char* type_name() { return "sexy::font"; }

    ResourceFont(const std::string& path, const std::string& data);
    std::uint32_t size() const override;
    bool is_empty() const override { return !font_; }
    bool is_in_use() const override { return font_ && font_.use_count() > 1; }
    void check_reload() override { watcher_.poll(); }
    void reload();

    const std::shared_ptr<Font>& font() const { return font_; }

private:
    std::shared_ptr<Font> font_;
    // Measured when made or reloaded, as the image resource's.
    std::atomic<std::uint32_t> size_{0};
    orvex::resources::FileWatcher watcher_;
};

class ResourceImageLoader : public orvex::resources::ResourceLoader {
public:
    orvex::resources::ResourcePtr load(const std::string& path, const std::string& data) override;
};

class ResourceFontLoader : public orvex::resources::ResourceLoader {
public:
    orvex::resources::ResourcePtr load(const std::string& path, const std::string& data) override;
};

// Registers both loaders under their type names and makes the image-file
// rules the loader of font sheets (ImageLib::install_picture_loader).
void register_image_font_loaders(orvex::resources::ResourceManager& manager);

// One parsed ".ilnk" file.
struct ImageLink {
    int x = 0, y = 0, width = 0, height = 0;
    std::string texture; // as written, relative to the link's folder
};

// Parses link text (at most its first 1,024 bytes are given).
ImageLink parse_image_link(const std::string& text);

// Textures shared by link views, with their user counts, and the parsed
// link files. One lock guards all of it: image resources are made on the
// loader threads while the main thread makes and destroys images.
class ImageLinkRegistry {
public:
    ImageLinkRegistry();
    ~ImageLinkRegistry();
    ImageLinkRegistry(const ImageLinkRegistry&) = delete;
    ImageLinkRegistry& operator=(const ImageLinkRegistry&) = delete;

    // A view of the link's rectangle of its texture, or null when the image
    // has no link file or the texture cannot be decoded.
    std::shared_ptr<MemoryImage> resolve(const std::string& image_path);
    // One view of the texture was destroyed.
    void release(Image* texture);
    void clear();

    int user_count(const std::string& texture_path) const;
    bool has_texture(const std::string& texture_path) const;

private:
    struct User {
        std::string path;
        int count = 0;
    };
    mutable std::mutex lock_;
    std::map<std::string, std::shared_ptr<MemoryImage>> textures_;
    std::map<Image*, User> users_;
    std::map<std::string, ImageLink> links_;
};

// The process-wide registry every image resource uses; the framework's
// registry-view hook releases into it.
ImageLinkRegistry& image_link_registry();
std::shared_ptr<MemoryImage> resolve_image_link(ImageLinkRegistry& registry, const std::string& image_path);

// A picture file decoded into a new memory image named by the path (with
// its alpha picture); null when nothing decodes.
std::shared_ptr<MemoryImage> decode_memory_image(const std::string& path, bool commit = true);

// Through the application's resource manager; null without one or when
// nothing could be loaded.
std::shared_ptr<Image> load_resource_image(const std::string& path);
std::shared_ptr<Font> load_resource_font(const std::string& path);

} // namespace Sexy
