/*
 * Gives the boards their shared link to the host's callback and, through it, to pictures,
 * animations and property sets. set_callback() stores the host and then runs init(), where a board
 * sets itself up; without a callback the lookups answer with null, an empty name or the common
 * manager id. BaseMiniGameField is the playing area inside a board: it takes cursor events that no
 * control has processed yet, hands them to on_field_event() and remembers whether it changed the
 * cursor.
 */
#include "orvex/popcap/mini_games/BaseMiniGameControl.h"

#include "MiniGameLog.h"

#include <orvex/popcap/BasicStatic.h>
#include <orvex/popcap/utils.h>

#include <sexy/Image.h>

namespace orvex::popcap::mini_games {

// Built on first use, so a caller that runs during static initialisation still gets a constructed
// channel.
LogChannel& mini_games_warning_channel() {
    static LogChannel channel("mini_games", log_warning);
    return channel;
}

LogChannel& mini_games_info_channel() {
    static LogChannel channel("mini_games", log_info);
    return channel;
}

BaseMiniGameControl::BaseMiniGameControl() = default;
BaseMiniGameControl::~BaseMiniGameControl() = default;

EventFilterResult BaseMiniGameControl::filter_event(const events::Event&) { return true; }

EventProcessResult BaseMiniGameControl::process_event(const events::Event& event) {
    return callback_ ? callback_->on_event(event) : EventProcessResult(false);
}

// init() comes last because overrides read the new host through callback(); setting a callback
// again runs init() again.
void BaseMiniGameControl::set_callback(BaseMiniGameCallbackPtr callback) {
    callback_.reset();
    callback_ = std::move(callback);
    init();
}

ImagePtr BaseMiniGameControl::image(const std::string& name) const {
    if (!callback_) return nullptr;
    const BaseMiniGameResourcesPtr& resources = callback_->resources();
    return resources ? resources->image(name) : nullptr;
}

a3d::AnimationPtr BaseMiniGameControl::animation(const std::string& name) const {
    if (!callback_) return nullptr;
    const BaseMiniGameResourcesPtr& resources = callback_->resources();
    return resources ? resources->animation(name) : nullptr;
}

bool BaseMiniGameControl::is_design_mode() const { return callback_ && callback_->is_design_mode(); }

std::string BaseMiniGameControl::set_name() const {
    PopCapPropertyHolder* holder = callback_ ? callback_->properties() : nullptr;
    return holder ? holder->properties_name() : std::string();
}

std::string BaseMiniGameControl::manager_id() const {
    PopCapPropertyHolder* holder = callback_ ? callback_->properties() : nullptr;
    return holder ? holder->property_manager_id() : std::string(common_property_manager_id);
}

std::shared_ptr<PopCapPropertyHolder> BaseMiniGameControl::sub_holder(const std::string& suffix) const {
    return std::make_shared<PopCapPropertyHolder>(set_name() + suffix, manager_id());
}

void BaseMiniGameControl::resize_to_application() { resize(application_dimensions()); }

// add_child() gets a bare pointer, so the caller must keep the returned one for as long as the
// picture is to be shown. Null when there is no "foreground" picture.
std::shared_ptr<StaticImage> BaseMiniGameControl::add_foreground() {
    ImagePtr picture = image("foreground");
    if (!picture) return nullptr;
    auto foreground = std::make_shared<StaticImage>();
    foreground->set_image(picture);
    foreground->resize({picture->GetWidth(), picture->GetHeight()});
    foreground->move({0, 0});
    add_child(foreground.get());
    return foreground;
}

EventFilterResult BaseMiniGameField::filter_event(const events::Event& event) {
    return dynamic_cast<const events::CursorEvent*>(&event) != nullptr;
}

EventProcessResult BaseMiniGameField::process_event(const events::Event& event) {
    if (event.processing_control()) return false;
    return on_field_event(event);
}

bool BaseMiniGameField::show_cursor(const std::string& name) {
    BaseMiniGameCallback* callback = owner_->callback().get();
    if (!name.empty()) {
        if (callback) callback->set_cursor(name);
        cursor_set_ = true;
        return true;
    }
    // A field puts "normal" back only if it had set a cursor itself, and just once; without the
    // flag each move over empty ground would overwrite a cursor set elsewhere.
    if (cursor_set_) {
        cursor_set_ = false;
        if (callback) callback->set_cursor("normal");
    }
    return false;
}

} // namespace orvex::popcap::mini_games
