/*
 * Turns cursor events into the hover, press and click behaviour of a button, and adds a button
 * drawn from one picture per state. process_event keeps the hovered and pressed flags and reports
 * changes through virtual hooks. The base hooks play sounds and run the handlers; ImagePushButton
 * extends them to choose the current picture, which on_draw then paints. Hiding or disabling a
 * button also drops its hover, without waiting for a cursor event.
 */
#include "orvex/popcap/BasicButton.h"

#include "orvex/popcap/Skin.h"
#include "orvex/popcap/resources/Sounds.h"
#include "orvex/popcap/utils.h"

#include <m/text.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/SexyAppBase.h>

namespace orvex::popcap {

namespace {

constexpr int cursor_pointer = 0;
constexpr int cursor_hand = 1;

void set_app_cursor(int cursor) {
    if (Sexy::SexyAppBase* app = app_base()) app->SetCursor(cursor);
}

int app_cursor() {
    Sexy::SexyAppBase* app = app_base();
    // Without an application the cursor counts as the pointer.
    return app ? app->GetCursor() : cursor_pointer;
}

} // namespace

struct BasicButton::Impl {
    Handler click;
    Handler open;
    HoverHandler hover;
    bool pressed = false;
    bool hovered = false;
    // Narrows the hit area to the pixels with a non-zero alpha; null means that the control's
    // whole area counts.
    std::shared_ptr<Sexy::MemoryImage> mask;
    // A path template in which %state% is replaced by the name of the notification.
    std::string sound;
    // Takes the place of the built-in sound playing. It gets the finished path, or the bare
    // notification name when no template is set.
    SoundPlayer player;
    // Set when process_event switches the application's cursor itself, following the result of
    // inside.
    bool own_hand_cursor = false;
    // Set while the hand was put up by this button, which then has to put the pointer back.
    bool hand_shown = false;
    bool highlight = false;
};

std::string BasicButton::state_name(int state) {
    switch (state) {
    case normal: return "normal";
    case active: return "active";
    case selected: return "selected";
    case disabled: return "disabled";
    default: return {};
    }
}

BasicButton::BasicButton() : impl_(std::make_unique<Impl>()) { set_hand_cursor(true); }

BasicButton::BasicButton(Control* parent, const std::string& name, const std::string& property_manager_id)
    : Control(parent, name, property_manager_id), impl_(std::make_unique<Impl>()) {
    // The skin entries hang under the button's name: a button called "ok" looks for
    // "ok/input_mask" and "ok/sound".
    if (Skin* look = skin()) {
        if (std::shared_ptr<Sexy::Image> mask = look->find_image(name + "/input_mask"))
            impl_->mask = copy_to_memory_image(mask.get());
        const std::string sound_node = name + "/sound";
        if (look->attribute_exists(sound_node, "path")) impl_->sound = look->path(sound_node);
    }
    set_hand_cursor(true);
}

BasicButton::~BasicButton() {
    // The cursor belongs to the application and outlives the button, so the hand would otherwise
    // stay after the button is gone.
    if (impl_->hand_shown) set_app_cursor(cursor_pointer);
}

// The order of the tests sets the priority: disabled hides pressed, and pressed hides hovered.
int BasicButton::state() const {
    if (!is_enabled()) return disabled;
    if (impl_->pressed) return selected;
    if (impl_->hovered) return active;
    return normal;
}

bool BasicButton::is_pressed() const { return impl_->pressed; }
bool BasicButton::is_hovered() const { return impl_->hovered; }

void BasicButton::set_pressed(bool pressed) {
    // Setting the same value again does nothing, so a repeated set_pressed(true) does not click
    // twice. Pressing from code counts as a full click at once, without waiting for a release.
    if (pressed == impl_->pressed) return;
    impl_->pressed = pressed;
    if (pressed) {
        on_selected();
        on_click();
    } else {
        on_deselected();
    }
}

void BasicButton::release() {
    if (!impl_->pressed) return;
    // The flag is cleared before the hook, so state() no longer answers selected inside
    // on_deselected. No click is run.
    impl_->pressed = false;
    on_deselected();
}

void BasicButton::set_on_click(Handler handler) { impl_->click = std::move(handler); }
void BasicButton::set_on_open(Handler handler) { impl_->open = std::move(handler); }
void BasicButton::set_on_hover(HoverHandler handler) { impl_->hover = std::move(handler); }
void BasicButton::set_sound(const std::string& path_template) { impl_->sound = path_template; }
const std::string& BasicButton::sound() const { return impl_->sound; }
void BasicButton::set_sound_player(SoundPlayer player) { impl_->player = std::move(player); }

void BasicButton::set_input_mask(std::shared_ptr<Sexy::MemoryImage> mask) {
    if (mask) {
        // With a mask the button looks after the cursor itself, so the hand follows the mask's
        // opaque pixels and not the whole rectangle. A null mask goes back to the control's own
        // hand cursor.
        clear_hand_cursor();
        impl_->own_hand_cursor = true;
    } else {
        set_hand_cursor(true);
    }
    impl_->mask = std::move(mask);
}

const std::shared_ptr<Sexy::MemoryImage>& BasicButton::input_mask() const { return impl_->mask; }

void BasicButton::enable_hand_cursor() {
    clear_hand_cursor();
    impl_->own_hand_cursor = true;
}

void BasicButton::disable_hand_cursor() {
    set_hand_cursor(true);
    impl_->own_hand_cursor = false;
}

bool BasicButton::has_own_hand_cursor() const { return impl_->own_hand_cursor; }
bool BasicButton::is_hand_cursor_shown() const { return impl_->hand_shown; }
void BasicButton::set_highlight(bool highlight) { impl_->highlight = highlight; }
void BasicButton::clear_highlight() { impl_->highlight = false; }
bool BasicButton::is_highlighted() const { return impl_->highlight; }

bool BasicButton::inside(math::Point2<int> point) {
    if (!Control::inside(point)) return false;
    const std::shared_ptr<Sexy::MemoryImage>& mask = impl_->mask;
    if (!mask) return true;
    const math::Point2<int> origin = absolute_position();
    // The cast turns a negative offset into a huge number, -1 into 4294967295, so a single
    // comparison per axis rejects points on both sides. A point beyond the mask misses even when
    // it lies in the control.
    const auto x = static_cast<unsigned>(point.x - origin.x);
    const auto y = static_cast<unsigned>(point.y - origin.y);
    if (x >= static_cast<unsigned>(mask->GetWidth()) || y >= static_cast<unsigned>(mask->GetHeight())) return false;
    // Read through the picture: a view of a linked picture has no bits of its
    // own, and a purged one stays purged.
    return mask->do_get_pixel(static_cast<int>(x), static_cast<int>(y)).mAlpha != 0;
}

std::shared_ptr<Control> BasicButton::tooltip() {
    // Tied to the hover flag, so a masked button offers its tooltip only while the cursor was last
    // seen over an opaque pixel.
    return impl_->hovered ? Control::tooltip() : std::shared_ptr<Control>();
}

EventFilterResult BasicButton::filter_event(const events::Event& event) {
    return dynamic_cast<const events::CursorEvent*>(&event) != nullptr;
}

EventProcessResult BasicButton::process_event(const events::Event& event) {
    const auto* cursor = dynamic_cast<const CursorEvent*>(&event);
    if (!cursor) return false;
    // Another control has already claimed the event. A button beneath it then loses its hover even
    // though the point lies inside it.
    const bool taken = event.processing_control() != nullptr;
    if (dynamic_cast<const PositionEvent*>(&event)) {
        const bool over = !taken && inside(cursor->position());
        if (over) {
            // The hooks run on a change only; further moves within the button do not repeat the
            // sound or the hover handler.
            if (!impl_->hovered) {
                impl_->highlight = true;
                impl_->hovered = true;
                on_activated();
            }
        } else if (impl_->hovered) {
            impl_->highlight = false;
            impl_->hovered = false;
            on_deactivated();
        }
        if (impl_->own_hand_cursor) {
            if (over) {
                // Also compares the application's cursor, so the hand is set again if something
                // else changed it while the button was hovered.
                if (!(impl_->hand_shown && app_cursor() == cursor_hand)) set_app_cursor(cursor_hand);
                impl_->hand_shown = true;
            } else {
                restore_pointer_cursor();
            }
        }
        return over;
    }
    if (dynamic_cast<const SelectPressEvent*>(&event)) {
        if (taken || !inside(cursor->position())) return false;
        impl_->highlight = true;
        // A press toggles the flag. After set_pressed(true), a press inside runs on_deselected,
        // and the release that follows finds the flag clear and does not click.
        impl_->pressed = !impl_->pressed;
        if (impl_->pressed)
            on_selected();
        else
            on_deselected();
        return true;
    }
    if (dynamic_cast<const SelectReleaseEvent*>(&event)) {
        // A release matters only to a button that is pressed.
        if (!impl_->pressed) return false;
        bool processed = false;
        if (!taken) {
            // Dragging off the button before the release cancels the click, but the release still
            // counts as processed. When another control took the event there is no click either,
            // yet the button is deselected below.
            if (inside(cursor->position())) on_click();
            processed = true;
        }
        on_deselected();
        // Cleared after both hooks, so is_pressed() is still true inside on_click and
        // on_deselected, unlike in release().
        impl_->pressed = false;
        return processed;
    }
    if (dynamic_cast<const OpenEventA*>(&event)) {
        if (taken || !inside(cursor->position())) return false;
        on_open();
        return true;
    }
    return false;
}

void BasicButton::restore_pointer_cursor() {
    // A button that did not put up the hand leaves the cursor alone, so it cannot undo one that
    // another control has set.
    if (!impl_->hand_shown) return;
    set_app_cursor(cursor_pointer);
    impl_->hand_shown = false;
}

void BasicButton::on_visibility_changed() {
    Control::on_visibility_changed();
    if (is_visible()) return;
    // A hidden button may get no further position event that would take the hand down, so it is
    // done here.
    if (impl_->own_hand_cursor) restore_pointer_cursor();
    if (impl_->hovered) {
        // Hiding clears the flags directly, without on_deactivated, so there is no sound and the
        // hover handler is not told.
        impl_->hovered = false;
        impl_->pressed = false;
        impl_->hand_shown = false;
        impl_->highlight = false;
    }
}

void BasicButton::on_enabled_changed() {
    Control::on_enabled_changed();
    if (is_enabled()) return;
    if (impl_->hovered) {
        impl_->highlight = false;
        // Disabling, unlike hiding, does run on_deactivated. The flag is cleared first, so the
        // hook already sees is_hovered() as false.
        impl_->hovered = false;
        on_deactivated();
    }
    if (impl_->own_hand_cursor) restore_pointer_cursor();
}

// Without a template the player gets the notification name, and without a player as well the
// button is silent. With a template such as "snd/%state%", the notification "selected" gives
// "snd/selected", which goes to the player if there is one.
void BasicButton::play_state_sound(const char* notification) {
    if (impl_->sound.empty()) {
        if (impl_->player) impl_->player(notification);
        return;
    }
    std::string path = impl_->sound;
    apply_substitutions(path, SubstitutionMap{{"%state%", notification}});
    if (impl_->player)
        impl_->player(path);
    else
        load_and_play_sound(path, false, true);
}

void BasicButton::on_selected() { play_state_sound("selected"); }
void BasicButton::on_deselected() { play_state_sound("deselected"); }

void BasicButton::on_activated() {
    play_state_sound("activated");
    if (impl_->hover) impl_->hover(true);
}

void BasicButton::on_deactivated() {
    play_state_sound("deactivated");
    if (impl_->hover) impl_->hover(false);
}

void BasicButton::on_click() {
    // Run from a copy: the handler may replace itself or close its button.
    if (Handler click = impl_->click) click();
}

void BasicButton::on_open() {
    if (impl_->open) impl_->open();
}

// ---- ImagePushButton ---------------------------------------------------------------

struct ImagePushButton::Images {
    // current is the picture on_draw uses; the other four are the choices the hooks copy from.
    // Entries may be null.
    ImagePtr normal, active, selected, disabled, current;
};

ImagePushButton::ImagePushButton() : images_(std::make_unique<Images>()) {}

ImagePushButton::ImagePushButton(Control* parent, const std::string& name, const std::string& property_manager_id)
    : BasicButton(parent, name, property_manager_id), images_(std::make_unique<Images>()) {
    // Without a name the lookups would ask for bare paths such as "/normal".
    if (name.empty()) return;
    if (Skin* look = skin()) {
        images_->normal = look->find_image(name + "/normal");
        images_->active = look->find_image(name + "/active");
        images_->selected = look->find_image(name + "/selected");
        images_->disabled = look->find_image(name + "/disabled");
    }
    images_->current = images_->normal;
}

ImagePushButton::~ImagePushButton() = default;

bool ImagePushButton::content_flag() { return true; }

void ImagePushButton::on_draw(Sexy::Graphics* g) {
    // The disabled picture is chosen while drawing and never stored in current, so enabling the
    // button again needs no picture change. Without a disabled picture the current one stays in
    // use.
    Sexy::Image* image = !is_enabled() && images_->disabled ? images_->disabled.get() : images_->current.get();
    if (!image) return;
    const math::Dimensions2<int> size = dimensions();
    // The picture is stretched to the control's size.
    g->DrawImage(image, 0, 0, size.width, size.height);
}

void ImagePushButton::on_selected() {
    BasicButton::on_selected();
    // A state without a picture makes current null, and on_draw then paints nothing.
    images_->current = images_->selected;
    mark_dirty();
}

void ImagePushButton::on_deselected() {
    BasicButton::on_deselected();
    // Dropping the press leads back to the hover picture if the cursor is still over the button.
    images_->current = is_hovered() ? images_->active : images_->normal;
    mark_dirty();
}

void ImagePushButton::on_activated() {
    BasicButton::on_activated();
    // When the cursor comes back to a button that is still pressed, the pressed picture wins over
    // the hover one.
    images_->current = is_pressed() ? images_->selected : images_->active;
    mark_dirty();
}

void ImagePushButton::on_deactivated() {
    BasicButton::on_deactivated();
    images_->current = images_->normal;
    mark_dirty();
}

void ImagePushButton::set_normal_image(ImagePtr image) {
    images_->normal = std::move(image);
    // The normal picture is shown at once, whatever the state. The other setters only store
    // theirs: the active and selected pictures appear at the next matching state change, the
    // disabled one at the next drawing while disabled.
    images_->current = images_->normal;
}

void ImagePushButton::set_active_image(ImagePtr image) { images_->active = std::move(image); }
void ImagePushButton::set_selected_image(ImagePtr image) { images_->selected = std::move(image); }
void ImagePushButton::set_disabled_image(ImagePtr image) { images_->disabled = std::move(image); }
const ImagePushButton::ImagePtr& ImagePushButton::normal_image() const { return images_->normal; }
const ImagePushButton::ImagePtr& ImagePushButton::active_image() const { return images_->active; }
const ImagePushButton::ImagePtr& ImagePushButton::selected_image() const { return images_->selected; }
const ImagePushButton::ImagePtr& ImagePushButton::disabled_image() const { return images_->disabled; }
const ImagePushButton::ImagePtr& ImagePushButton::current_image() const { return images_->current; }

} // namespace orvex::popcap
