/*
 * Routes file drags over one window to the registered listeners whose rectangles contain the
 * pointer. A drag runs through enter, over, and then leave or drop, sharing the file list and the
 * current listener between these calls. Screen points are turned into client points before any hit
 * test. The window accepts files only while listeners are registered.
 */
#include "orvex/popcap/DropService.h"

#include <win/shell.h>
#include <win/user.h>

#include <algorithm>

namespace orvex::popcap {

namespace {

std::unique_ptr<DropService>& service() {
    static std::unique_ptr<DropService> installed;
    return installed;
}

bool contains(const DropListener& listener, math::Point2<int> point) {
    return math::Rect2(listener.position(), listener.dimensions()).inside(point);
}

} // namespace

// Later calls are ignored even with a different window, until uninstall() has run.
void DropService::install(HWND window) {
    if (service()) return;
    service() = std::make_unique<DropService>(window);
    OleInitialize(nullptr);
}

void DropService::uninstall() {
    if (!service()) return;
    // The service goes first, so its destructor runs while OLE is still initialized.
    service().reset();
    OleUninitialize();
}

DropService* DropService::instance() { return service().get(); }

DropService::~DropService() {
    if (registered_ && window_) DragAcceptFiles(window_, FALSE);
}

void DropService::add_listener(DropListener* listener) {
    if (!listener) return;
    if (!registered_ && window_) {
        DragAcceptFiles(window_, TRUE);
        // The service's own drop target is this object; the layer has no OLE behind it.
        register_result_ = RegisterDragDrop(window_, nullptr);
        registered_ = true;
    }
    listeners_.push_back(listener);
}

void DropService::remove_listener(DropListener* listener) {
    // Forgets the listener mid-drag too, so later drag events can't call a removed object; it gets
    // no drag_leave.
    if (current_ == listener) current_ = nullptr;
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
    if (listeners_.empty() && registered_) {
        DragAcceptFiles(window_, FALSE);
        // A negative HRESULT means the registration failed, so there is nothing to revoke.
        if (register_result_ >= 0) RevokeDragDrop(window_);
        registered_ = false;
    }
}

math::Point2<int> DropService::to_client(math::Point2<int> screen_point) const {
    POINT point{screen_point.x, screen_point.y};
    if (window_) ScreenToClient(window_, &point);
    return {static_cast<int>(point.x), static_cast<int>(point.y)};
}

// Where rectangles overlap, the listener added first wins. With accepting false, one that refuses
// files can still be returned, which is how drop() asks.
DropListener* DropService::listener_at(math::Point2<int> point, bool accepting, const DropListener* skip) const {
    for (DropListener* listener : listeners_)
        if (listener != skip && contains(*listener, point) && (!accepting || listener->accepts_files()))
            return listener;
    return nullptr;
}

void DropService::drag_enter(math::Point2<int> screen_point, std::vector<std::string> files) {
    files_ = std::move(files);
    if (!files_.empty()) {
        const math::Point2<int> point = to_client(screen_point);
        current_ = listener_at(point, true);
        if (current_) current_->drag_enter(point, files_);
    }
    in_drag_ = true;
}

void DropService::drag_over(math::Point2<int> screen_point) {
    const math::Point2<int> point = to_client(screen_point);
    if (current_ && contains(*current_, point) && current_->accepts_files()) {
        current_->drag_over(point);
    } else {
        if (current_) current_->drag_leave();
        // The old listener is skipped because it was just told the drag left; if it merely stopped
        // accepting files, one beneath it can take over.
        current_ = listener_at(point, true, current_);
        if (current_) current_->drag_enter(point, files_);
    }
    if (window_) SetFocus(window_);
}

void DropService::drag_leave() {
    if (current_) current_->drag_leave();
    current_ = nullptr;
    files_.clear();
    in_drag_ = false;
}

void DropService::drop(math::Point2<int> screen_point) {
    const math::Point2<int> point = to_client(screen_point);
    // The list is cleared after this call, so a listener that needs the names later must copy
    // them.
    if (DropListener* target = listener_at(point, false)) target->drop(point, files_);
    files_.clear();
    current_ = nullptr;
    in_drag_ = false;
}

} // namespace orvex::popcap
