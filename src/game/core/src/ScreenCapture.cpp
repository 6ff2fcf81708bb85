/*
 * Routes screen capture, the content offset and texture release through replaceable display
 * services. An unset capture or offset service falls back to the popcap function; an unset texture
 * release does nothing.
 */
#include "orvex/brisvale/ScreenCapture.h"

#include <orvex/popcap/utils.h>
#include <sexy/MemoryImage.h>

#include <mutex>

namespace orvex::brisvale {

namespace {

struct Installed {
    std::mutex lock;
    DisplayServices services;
};

Installed& installed() {
    static Installed value;
    return value;
}

// Returns a copy, so the services run with the lock released and may themselves call
// set_display_services() without deadlock.
DisplayServices current() {
    Installed& i = installed();
    std::lock_guard guard(i.lock);
    return i.services;
}

} // namespace

DisplayServices set_display_services(DisplayServices services) {
    Installed& i = installed();
    std::lock_guard guard(i.lock);
    // After the swap the parameter holds the previous services, which lets a caller restore them
    // later.
    std::swap(i.services, services);
    return services;
}

std::shared_ptr<Sexy::Image> capture_screen() {
    const DisplayServices services = current();
    if (services.capture_screen) return services.capture_screen();
    return popcap::capture_screen_to_rt_image();
}

math::Point2<int> screen_content_offset() {
    const DisplayServices services = current();
    return services.content_offset ? services.content_offset() : popcap::content_offset();
}

void release_all_textures() {
    const DisplayServices services = current();
    if (services.release_all_textures) services.release_all_textures();
}

} // namespace orvex::brisvale
