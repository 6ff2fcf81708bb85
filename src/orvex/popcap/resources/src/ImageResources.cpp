/*
 * Decodes images and fonts into managed resources that reload in place, and serves images that are
 * only a rectangle of a shared texture. ResourceImage first asks the link registry for such a view
 * and decodes files of its own only when there is none. The registry keeps one copy of a texture,
 * counts the views made on it and drops it when release() gives back the last one. One lock guards
 * its tables, and it is not held while files are read or decoded.
 */
#include "orvex/popcap/resources/ImageResources.h"

#include "d3d/framework/ImageFiles.h"
#include "sexy/ImageFont.h"
#include "sexy/MemoryImage.h"

#include <paklib/PakInterface.h>

#include <atomic>
#include <sstream>

namespace Sexy {

namespace {

std::atomic<bool> g_purge_bits{true};

// Follows the global flag as it stands at the call, so a changed flag reaches an image only at its
// next decode.
void apply_purge(MemoryImage& image) {
    if (resource_purge_bits())
        image.PurgeBits();
    else
        image.mPurgeBits = false;
}

// Reads at most limit bytes of a file through the package layer.
bool read_head(const std::string& path, std::size_t limit, std::string& out) {
    paklib::PackageFile* file = pak_open(path.c_str(), "rb");
    if (!file) return false;
    out.assign(limit, '\0');
    // A file shorter than limit gives a shorter string, and an empty file still returns true.
    // False means only that the file could not be opened.
    const std::size_t n = pak_read(out.data(), 1, limit, file);
    out.resize(n);
    pak_close(file);
    return true;
}

} // namespace

void set_resource_purge_bits(bool on) { g_purge_bits = on; }
bool resource_purge_bits() { return g_purge_bits; }

// ---- ResourceImage ------------------------------------------------------------------

namespace {

std::shared_ptr<MemoryImage> memory_image_of(const std::string& path, ImageLib::ImagePtr raw, bool commit) {
    if (!raw) return nullptr;
    auto image = std::make_shared<MemoryImage>();
    image->mFilePath = path;
    // The size is read first, so it does not depend on what ReleaseBits() leaves behind in raw.
    const int width = raw->GetWidth(), height = raw->GetHeight();
    image->TakeBits(raw->ReleaseBits(), width, height, commit);
    return image;
}

} // namespace

std::shared_ptr<MemoryImage> decode_memory_image(const std::string& path, bool commit) {
    return memory_image_of(path, ImageLib::get_image(path, true), commit);
}

ResourceImage::ResourceImage(const std::string& path, const std::string& data) : Resource(path, data) {
    if (auto view = resolve_image_link(image_link_registry(), path)) {
        // A linked image is a window on a shared texture, so it gets no watchers and no purge
        // setting here.
        image_ = std::move(view);
        size_ = static_cast<std::uint32_t>(image_->GetMemorySize());
        return;
    }
    // The files are found once: the watchers follow the ones decoded.
    const auto files = ImageLib::resolve_image_files(path, true);
    auto image = memory_image_of(path, ImageLib::get_image_of_files(path, files, true), true);
    // After a failed decode image_ stays empty and no watcher is set up, so this object does not
    // try again by itself.
    if (!image) return;
    apply_purge(*image);
    image_ = std::move(image);
    size_ = static_cast<std::uint32_t>(image_->GetMemorySize());
    color_watcher_.set_path(files.first);
    alpha_watcher_.set_path(files.second);
    color_watcher_.set_callback([this] { reload(); });
    alpha_watcher_.set_callback([this] { reload(); });
}

// The atomic lets one thread read the size while reload() writes it. Relaxed order is enough
// because no other data is read on the strength of this number.
std::uint32_t ResourceImage::size() const { return size_.load(std::memory_order_relaxed); }

void ResourceImage::check_reload() {
    color_watcher_.poll();
    alpha_watcher_.poll();
}

void ResourceImage::reload() {
    auto* memory = dynamic_cast<MemoryImage*>(image_.get());
    // The pixels of a registry view belong to its texture, which other views may share, so a view
    // is left alone.
    if (!memory || memory->mRegistryView) return;
    ImageLib::ImagePtr raw = ImageLib::get_image(path(), true);
    if (raw) {
        const int width = raw->GetWidth(), height = raw->GetHeight();
        // The same MemoryImage receives the new pixels, so everyone who holds the pointer sees
        // them. A failed decode empties that object rather than replacing it.
        memory->TakeBits(raw->ReleaseBits(), width, height, true);
        apply_purge(*memory);
    } else {
        memory->Clear();
    }
    size_ = static_cast<std::uint32_t>(memory->GetMemorySize());
}

// ---- ResourceFont ---------------------------------------------------------------------

ResourceFont::ResourceFont(const std::string& path, const std::string& data) : Resource(path, data) {
    if (!pak_file_exists(path.c_str())) return;
    font_ = std::make_shared<ImageFont>(path);
    size_ = static_cast<std::uint32_t>(font_->GetMemorySize());
    watcher_.set_path(path);
    watcher_.set_callback([this] { reload(); });
}

std::uint32_t ResourceFont::size() const { return size_.load(std::memory_order_relaxed); }

void ResourceFont::reload() {
    auto* image_font = dynamic_cast<ImageFont*>(font_.get());
    if (!image_font) return;
    // The descriptor is read again into the existing ImageFont, so pointers handed out earlier
    // stay good.
    image_font->ReadDescriptor();
    size_ = static_cast<std::uint32_t>(image_font->GetMemorySize());
}

orvex::resources::ResourcePtr ResourceImageLoader::load(const std::string& path, const std::string& data) {
    return std::make_shared<ResourceImage>(path, data);
}

orvex::resources::ResourcePtr ResourceFontLoader::load(const std::string& path, const std::string& data) {
    return std::make_shared<ResourceFont>(path, data);
}

void register_image_font_loaders(orvex::resources::ResourceManager& manager) {
    // Font sheets load by the same file rules as images.
    ImageLib::install_picture_loader();
    manager.add_loader(ResourceImage::type_name(), std::make_shared<ResourceImageLoader>());
    manager.add_loader(ResourceFont::type_name(), std::make_shared<ResourceFontLoader>());
}

// ---- Image links ------------------------------------------------------------------------

ImageLink parse_image_link(const std::string& text) {
    // Reads "key=value" lines and ignores other keys. "rect=16 32 64 48" gives x 16, y 32, width
    // 64 and height 48. A rect with a bad word or another count of numbers changes nothing, and
    // when a key is repeated the last usable line wins.
    ImageLink link;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find('\n', begin);
        const bool last = end == std::string::npos;
        std::string line = text.substr(begin, last ? std::string::npos : end - begin);
        if (!last && !line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("rect=", 0) == 0) {
            std::istringstream in(line.substr(5));
            std::vector<long long> numbers;
            std::string word;
            bool clean = true;
            while (in >> word) {
                try {
                    std::size_t used = 0;
                    numbers.push_back(std::stoll(word, &used));
                    // stoll() stops at the first character that is no digit: "12a" yields 12 with
                    // only 2 of 3 characters used, which spoils the whole rect. Text with no
                    // number and values out of range throw and spoil it too.
                    if (used != word.size()) clean = false;
                } catch (const std::exception&) {
                    clean = false;
                }
            }
            if (clean && numbers.size() == 4) {
                link.x = static_cast<int>(numbers[0]);
                link.y = static_cast<int>(numbers[1]);
                link.width = static_cast<int>(numbers[2]);
                link.height = static_cast<int>(numbers[3]);
            }
        } else if (line.rfind("texture=", 0) == 0) {
            link.texture = line.substr(8);
        }
        if (last) break;
        begin = end + 1;
    }
    return link;
}

ImageLinkRegistry::ImageLinkRegistry() = default;
ImageLinkRegistry::~ImageLinkRegistry() = default;

std::shared_ptr<MemoryImage> ImageLinkRegistry::resolve(const std::string& image_path) {
    const auto slash = image_path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : image_path.substr(0, slash);
    const auto dot = image_path.rfind('.');
    const std::string link_path =
        (dot == std::string::npos ? image_path : image_path.substr(0, dot)) + ".ilnk";

    ImageLink link;
    {
        std::unique_lock lock(lock_);
        auto found = links_.find(link_path);
        if (found != links_.end()) {
            link = found->second;
        } else {
            // The file is read without the lock. If another thread stored the same link meanwhile,
            // emplace() keeps that entry. A missing link file is not remembered, so the next call
            // looks for it again.
            lock.unlock();
            if (!pak_file_exists(link_path.c_str())) return nullptr;
            std::string text;
            if (!read_head(link_path, 1024, text)) return nullptr;
            link = parse_image_link(text);
            lock.lock();
            links_.emplace(link_path, link);
        }
    }

    // The texture path is relative to the image's folder, and each leading "..\" climbs one level.
    // For "images/ui/ok.png" the link file is "images/ui/ok.ilnk"; its texture "..\atlas" shortens
    // the folder "images/ui" to "images" and gives "images/atlas".
    std::string texture = link.texture;
    while (texture.rfind("..\\", 0) == 0) {
        texture.erase(0, 3);
        const auto up = folder.rfind('/');
        if (up == std::string::npos) {
            folder.clear();
            break;
        }
        folder.erase(up);
    }
    const std::string texture_path = folder.empty() ? texture : folder + "/" + texture;

    std::shared_ptr<MemoryImage> texture_image;
    {
        std::lock_guard lock(lock_);
        auto found = textures_.find(texture_path);
        if (found != textures_.end()) {
            if (!found->second) return nullptr;
            texture_image = found->second;
            // The user is counted under the same lock as the look-up. Otherwise release() on
            // another thread could drop the entry between the two steps.
            ++users_[texture_image.get()].count;
        }
    }
    if (!texture_image) {
        auto decoded = decode_memory_image(texture_path);
        if (!decoded) return nullptr;
        std::lock_guard lock(lock_);
        auto [it, inserted] = textures_.emplace(texture_path, decoded);
        texture_image = it->second; // another thread may have been first
        // Users are keyed by the address of the texture that is really in the table, so two
        // threads that decoded the same file count on one image. The stored path lets release()
        // find the table entry again.
        User& user = users_[texture_image.get()];
        user.path = texture_path;
        ++user.count;
    }

    auto view = std::make_shared<MemoryImage>();
    view->mFilePath = image_path;
    view->mRegistryView = true;
    // The view keeps its texture as parent, with the rectangle's corner as offset. The count taken
    // above is given back through release().
    view->SetParent(texture_image, link.x, link.y);
    view->mWidth = link.width;
    view->mHeight = link.height;
    return view;
}

void ImageLinkRegistry::release(Image* texture) {
    std::shared_ptr<MemoryImage> last; // dropped after the lock is released
    std::lock_guard lock(lock_);
    auto found = users_.find(texture);
    // An unknown texture is ignored, which covers calls that arrive after clear() has emptied the
    // tables.
    if (found == users_.end()) return;
    if (--found->second.count > 0) return;
    auto tex = textures_.find(found->second.path);
    if (tex != textures_.end()) {
        last = std::move(tex->second);
        textures_.erase(tex);
    }
    users_.erase(found);
}

void ImageLinkRegistry::clear() {
    // Declared before the lock, so the textures are let go only after the lock is released.
    std::map<std::string, std::shared_ptr<MemoryImage>> textures;
    std::lock_guard lock(lock_);
    textures.swap(textures_);
    users_.clear();
    links_.clear();
}

int ImageLinkRegistry::user_count(const std::string& texture_path) const {
    std::lock_guard lock(lock_);
    auto tex = textures_.find(texture_path);
    if (tex == textures_.end() || !tex->second) return 0;
    auto user = users_.find(tex->second.get());
    return user == users_.end() ? 0 : user->second.count;
}

bool ImageLinkRegistry::has_texture(const std::string& texture_path) const {
    std::lock_guard lock(lock_);
    return textures_.count(texture_path) != 0;
}

ImageLinkRegistry& image_link_registry() {
    static ImageLinkRegistry* registry = [] {
        auto* r = new ImageLinkRegistry(); // outlives every image destroyed at exit
        // The hook keeps a bare pointer to the registry, which holds because the registry is never
        // deleted. The static initializer runs once, so the hook is installed with the first use
        // of the registry.
        set_registry_view_release_hook([r](Image* texture) { r->release(texture); });
        return r;
    }();
    return *registry;
}

std::shared_ptr<MemoryImage> resolve_image_link(ImageLinkRegistry& registry, const std::string& image_path) {
    return registry.resolve(image_path);
}

std::shared_ptr<Image> load_resource_image(const std::string& path) {
    auto* manager = orvex::resources::resource_manager();
    if (!manager) return nullptr;
    // A null result covers a manager that returned nothing as well as a resource of another type.
    auto resource = std::dynamic_pointer_cast<ResourceImage>(manager->load(ResourceImage::type_name(), path, ""));
    return resource ? resource->image() : nullptr;
}

std::shared_ptr<Font> load_resource_font(const std::string& path) {
    auto* manager = orvex::resources::resource_manager();
    if (!manager) return nullptr;
    auto resource = std::dynamic_pointer_cast<ResourceFont>(manager->load(ResourceFont::type_name(), path, ""));
    return resource ? resource->font() : nullptr;
}

} // namespace Sexy
