/*
 * Collects the paths of the start-up logos in a queue and turns them into logo objects one at a
 * time. on_start fills the queue before it starts the base screen, because the base asks on_empty
 * for a logo as soon as its own list is empty. on_empty takes paths off the front until one loads.
 * Once the queue has run dry the base's list stays empty, and that ends the sequence.
 */
#include "orvex/popcap/DefaultLogoScreen.h"

#include <orvex/popcap/resources/A3dResources.h>
#include <orvex/popcap/resources/ImageResources.h>
#include <paklib/PakInterface.h>
#include <resources/GroupResourceManager.h>

#include <m/log.h>

#include <deque>

namespace orvex::popcap {

namespace {

struct PendingLogo {
    int kind = 0; // 0 picture, 1 a3d animation
    std::string path;
};

// Each logo as it starts to show, beside the screens' own lines.
LogChannel& logo_channel() {
    static LogChannel channel("ScreenSystem", log_info);
    return channel;
}

} // namespace

struct DefaultLogoScreen::Impl {
    DefaultLogoScreen* owner;
    std::set<std::string> groups;
    std::deque<PendingLogo> pending;

    explicit Impl(DefaultLogoScreen* screen) : owner(screen) {}
};

DefaultLogoScreen::DefaultLogoScreen() : impl_(std::make_unique<Impl>(this)) {
    if (resources::GroupResourceManager* grm = resources::resource_manager()) grm->set_group_level(group_name(), 3);
    set_resource_group(group_name());
}

DefaultLogoScreen::~DefaultLogoScreen() {
    if (resources::GroupResourceManager* grm = resources::resource_manager()) grm->release_group(group_name());
}

void DefaultLogoScreen::add_group(const std::string& name) { impl_->groups.insert(name); }
const std::set<std::string>& DefaultLogoScreen::groups() const { return impl_->groups; }
std::size_t DefaultLogoScreen::pending_count() const { return impl_->pending.size(); }

void DefaultLogoScreen::on_start() {
    impl_->pending.push_back({0, "fsdata/splash2"});
    impl_->pending.push_back({0, "fsdata/splash1"});
    resources::GroupResourceManager* grm = resources::resource_manager();
    // Emptied first, because collect_logo_files adds the files it finds again on every start.
    if (grm)
        if (resources::GroupPtr group = grm->get_group(group_name())) group->clear();
    // A missing "publisher/logo" lists nothing; the folder is not made, so
    // a read-only installation starts.
    collect_logo_files("publisher/logo", false);
    collect_logo_files("data/logo", false);
    if (grm) {
        grm->set_group_level(group_name(), 3);
        // A group added after this point gets no level here, yet calculate waits for it too.
        for (const std::string& name : impl_->groups) grm->set_group_level(name, 2);
    }
    LogoFaderScreen::on_start();
}

// Lists one folder and enters its sub-folders with a3d_only set: "data/logo/a.png" is queued as
// kind 0, "data/logo/b/c.a3d" as kind 1. The logos of a sub-folder are queued at the place where
// the folder turns up in the listing.
void DefaultLogoScreen::collect_logo_files(const std::string& folder, bool a3d_only) {
    const std::string pattern = folder + (a3d_only ? "/*.a3d" : "/*.*");
    paklib::FindData entry;
    paklib::FindHandle find = pak_find_first(pattern.c_str(), &entry);
    if (find == paklib::invalid_find_handle) return;
    resources::GroupResourceManager* grm = resources::resource_manager();
    resources::GroupPtr group = grm ? grm->get_group(group_name()) : nullptr;
    do {
        const std::string path = folder + "/" + entry.file_name;
        if (entry.attributes & paklib::file_attribute_directory) {
            // Entering "." would list the same folder without end, and ".." would climb out of it.
            if (entry.file_name != "." && entry.file_name != "..") collect_logo_files(path, true);
            continue;
        }
        impl_->pending.push_back({a3d_only ? 1 : 0, path});
        if (group) group->add(a3d_only ? "a3d::animation" : "sexy::image", path, "");
    } while (pak_find_next(find, &entry));
    pak_find_close(find);
}

void DefaultLogoScreen::on_empty() {
    while (!impl_->pending.empty()) {
        const PendingLogo logo = impl_->pending.front();
        // Removed before loading, so a path that fails to load is dropped and the loop comes to an
        // end.
        impl_->pending.pop_front();
        std::shared_ptr<LogoFaderObject> object;
        if (logo.kind == 0) {
            if (std::shared_ptr<Sexy::Image> image = Sexy::load_resource_image(logo.path))
                object = std::make_shared<ImageLogoFaderObject>(std::move(image));
        } else if (std::shared_ptr<a3d::Animation> animation = load_resource_a3d(logo.path)) {
            object = std::make_shared<A3DLogoFaderObject>(std::move(animation));
        }
        if (object) {
            add_object(std::move(object));
            ORVEX_LOG(logo_channel()) << "Logo shown: " << logo.path << std::endl;
            return;
        }
    }
}

// Sets the skip permission anew on each update, so a value set from outside lasts until the next
// one at most. Without a resource manager or without groups, loaded stays true and skipping is
// allowed at once.
void DefaultLogoScreen::calculate() {
    bool loaded = true;
    if (resources::GroupResourceManager* grm = resources::resource_manager())
        for (const std::string& name : impl_->groups) loaded = loaded && grm->is_group_loaded(name);
    set_skippable(loaded);
    LogoFaderScreen::calculate();
}

} // namespace orvex::popcap
