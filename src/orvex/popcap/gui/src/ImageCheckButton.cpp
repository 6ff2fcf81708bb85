/*
 * Draws a two-state button from two sets of four pictures, one for unchecked and one for checked.
 * The pointer hooks and set_checked() choose a picture from the set that matches checked and store
 * it in current, which on_draw() paints unless a disabled picture applies. A release over the
 * button and set_checked() both flip the state, and both report the new value through on_check.
 */
#include "orvex/popcap/ImageCheckButton.h"

#include "orvex/popcap/Skin.h"
#include "orvex/popcap/utils.h"

namespace orvex::popcap {

struct ImageCheckButton::Impl {
    ImagePtr normal, active, selected, disabled;
    ImagePtr checked_normal, checked_active, checked_selected, checked_disabled;
    // Holds its own ImagePtr: once it is set, a new normal, active or selected picture appears
    // only when a later state change picks it.
    ImagePtr current;
    bool checked = false;
    CheckHandler on_check;

    const ImagePtr& normal_of(bool c) const { return c ? checked_normal : normal; }
    const ImagePtr& active_of(bool c) const { return c ? checked_active : active; }
    const ImagePtr& selected_of(bool c) const { return c ? checked_selected : selected; }
    const ImagePtr& disabled_of(bool c) const { return c ? checked_disabled : disabled; }
};

ImageCheckButton::ImageCheckButton(Control* parent, const std::string& name)
    : BasicButton(parent, name, lang_property_manager_id), impl_(std::make_unique<Impl>()) {
    if (Skin* look = skin()) {
        impl_->normal = look->find_image(name + "/normal");
        impl_->active = look->find_image(name + "/active");
        impl_->selected = look->find_image(name + "/selected");
        impl_->disabled = look->find_image(name + "/disabled");
        impl_->checked_normal = look->find_image(name + "/checked-normal");
        impl_->checked_active = look->find_image(name + "/checked-active");
        impl_->checked_selected = look->find_image(name + "/checked-selected");
        impl_->checked_disabled = look->find_image(name + "/checked-disabled");
    }
    impl_->current = impl_->normal;
}

ImageCheckButton::~ImageCheckButton() = default;

bool ImageCheckButton::content_flag() { return true; }

void ImageCheckButton::on_draw(Sexy::Graphics* g) {
    const ImagePtr& disabled_picture = impl_->disabled_of(impl_->checked);
    // Disabled is tested at draw time and leaves current alone, so enabling the button brings its
    // picture back; an empty disabled picture falls back to current.
    draw_image(!is_enabled() && disabled_picture ? disabled_picture : impl_->current, g, 0, 0);
}

void ImageCheckButton::on_selected() {
    BasicButton::on_selected();
    impl_->current = impl_->selected_of(impl_->checked);
}

void ImageCheckButton::on_deselected() {
    BasicButton::on_deselected();
    // A release away from the button cancels the click: checked stays as it was and on_check is
    // not called.
    if (!is_hovered()) {
        impl_->current = impl_->normal_of(impl_->checked);
        return;
    }
    // The flip comes before the picture and the handler, so a handler calling is_checked() gets
    // the new value: releasing over an unchecked button shows checked_active and reports true.
    impl_->checked = !impl_->checked;
    impl_->current = impl_->active_of(impl_->checked);
    if (impl_->on_check) impl_->on_check(impl_->checked);
}

void ImageCheckButton::on_activated() {
    BasicButton::on_activated();
    impl_->current = is_pressed() ? impl_->selected_of(impl_->checked) : impl_->active_of(impl_->checked);
}

void ImageCheckButton::on_deactivated() {
    BasicButton::on_deactivated();
    impl_->current = impl_->normal_of(impl_->checked);
}

void ImageCheckButton::set_normal_image(ImagePtr image) {
    impl_->normal = std::move(image);
    // Needed when the skin gave no normal picture, as current would otherwise stay empty until the
    // next state change.
    if (!impl_->current) impl_->current = impl_->normal;
}

void ImageCheckButton::set_active_image(ImagePtr image) { impl_->active = std::move(image); }
void ImageCheckButton::set_selected_image(ImagePtr image) { impl_->selected = std::move(image); }
void ImageCheckButton::set_disabled_image(ImagePtr image) { impl_->disabled = std::move(image); }
void ImageCheckButton::set_checked_normal_image(ImagePtr image) { impl_->checked_normal = std::move(image); }
void ImageCheckButton::set_checked_active_image(ImagePtr image) { impl_->checked_active = std::move(image); }
void ImageCheckButton::set_checked_selected_image(ImagePtr image) { impl_->checked_selected = std::move(image); }
void ImageCheckButton::set_checked_disabled_image(ImagePtr image) { impl_->checked_disabled = std::move(image); }
const ImageCheckButton::ImagePtr& ImageCheckButton::current_image() const { return impl_->current; }
bool ImageCheckButton::is_checked() const { return impl_->checked; }

void ImageCheckButton::set_checked(bool checked) {
    // An unchanged value ends here, which also stops a handler that sets the value it was just
    // given from calling itself.
    if (checked == impl_->checked) return;
    impl_->checked = checked;
    impl_->current = is_hovered() ? impl_->active_of(checked) : impl_->normal_of(checked);
    if (impl_->on_check) impl_->on_check(checked);
}

void ImageCheckButton::set_on_check(CheckHandler handler) { impl_->on_check = std::move(handler); }

} // namespace orvex::popcap
