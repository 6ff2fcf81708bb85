/*
 * Draws a button as a 3d animation picked by the button's state, with a variant that loads its
 * animations by property name. Time advances in on_update, on_draw renders the entry for the
 * current state at that time, and the state hooks can rewind it. The property variant binds
 * updaters to its holder, which load through the animation and image loaders and store the result
 * in the button.
 */
#include "orvex/popcap/Animation3dButton.h"

#include "orvex/popcap/a3d/Animation.h"
#include "orvex/popcap/utils.h"

#include <orvex/properties/ValueUpdater.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/Widget.h>

namespace orvex::popcap {

// Clipping is off so that the animation may reach past the widget's rectangle.
Animation3dButton::Animation3dButton() { widget()->mClip = false; }

Animation3dButton::Animation3dButton(Control* parent)
    : BasicButton(parent, std::string(), lang_property_manager_id) {
    widget()->mClip = false;
}

Animation3dButton::~Animation3dButton() = default;

bool Animation3dButton::content_flag() { return true; }

void Animation3dButton::on_update(float seconds) {
    if (playing_) time_ += seconds;
}

void Animation3dButton::on_draw(Sexy::Graphics* g) {
    // A state without an animation draws nothing; there is no fallback to the normal one.
    const AnimationPtr shown = animation(state());
    if (shown) shown->render_at(*g, 0.0f, 0.0f, time_, 1.0f, Sexy::Color(255, 255, 255, 255), -1);
}

void Animation3dButton::state_changed() {
    // Without the reset flag the time runs on, so the next state's animation starts at the time
    // already reached and not at its beginning.
    if (reset_time_on_state_change_) time_ = 0;
}

void Animation3dButton::on_selected() {
    BasicButton::on_selected();
    state_changed();
}

void Animation3dButton::on_deselected() {
    BasicButton::on_deselected();
    state_changed();
}

void Animation3dButton::on_activated() {
    BasicButton::on_activated();
    state_changed();
}

void Animation3dButton::on_deactivated() {
    BasicButton::on_deactivated();
    state_changed();
}

void Animation3dButton::set_animation(int state, AnimationPtr animation) {
    if (state < 0) return;
    const auto index = static_cast<std::size_t>(state);
    // The table grows on demand: setting state 3 on an empty table makes four entries, the first
    // three of them null.
    if (animations_.size() < index + 1) animations_.resize(index + 1);
    animations_[index] = std::move(animation);
}

Animation3dButton::AnimationPtr Animation3dButton::animation(int state) const {
    if (state < 0 || static_cast<std::size_t>(state) >= animations_.size()) return {};
    return animations_[static_cast<std::size_t>(state)];
}

// The play time of the current state's animation, so the answer can change with the state; 0 when
// that state has none.
float Animation3dButton::duration() const {
    const AnimationPtr current = animation(state());
    return current ? current->play_time() : 0.0f;
}

// ---- Animation3dButtonProp ---------------------------------------------------------

namespace {

// Reads a text property with an updater and makes sure the updater has seen
// the value once, also when the holder has no property set to bind.
void bind_text_property(PopCapPropertyHolder& holder, const std::string& name, const std::string& default_text,
                        const std::function<void(const std::string&)>& apply) {
    const std::string value =
        holder.property(name, default_text, properties::make_property_value_updater<const std::string&>(apply));
    if (!holder.properties()) apply(value);
}

} // namespace

Animation3dButtonProp::Animation3dButtonProp(const std::string& property_manager_id, Animation3dLoaderPtr loader,
                                             const std::string& property_set_id)
    : animation_loader_(std::move(loader)), holder_(this, property_manager_id, property_set_id) {
    // Called from the constructor body because binding may load animations at once, which needs
    // the loader and the holder already built.
    register_properties();
}

Animation3dButtonProp::Animation3dButtonProp(Control* parent, const std::string& property_manager_id,
                                             Animation3dLoaderPtr loader, const std::string& property_set_id)
    : Animation3dButton(parent), animation_loader_(std::move(loader)),
      holder_(this, property_manager_id, property_set_id) {
    register_properties();
}

Animation3dButtonProp::~Animation3dButtonProp() = default;

void Animation3dButtonProp::register_properties() {
    static const char* const names[] = {"animation_normal", "animation_active", "animation_selected",
                                        "animation_disabled"};
    // The position of a name is the state number its animation is stored under, so the order of
    // the names must match the state values.
    for (int state = 0; state < 4; ++state) {
        bind_text_property(holder_, names[state], "", [this, state](const std::string& name) {
            set_animation(state, animation_loader_ ? animation_loader_->load(name) : AnimationPtr());
        });
    }
    const bool reset = holder_.bool_property(
        "reset_time_on_state_change", false,
        properties::make_property_value_updater<bool>([this](bool on) { set_reset_time_on_state_change(on); }));
    // The value read is applied directly, so the flag is right whether or not the updater has run
    // by now.
    set_reset_time_on_state_change(reset);
}

void Animation3dButtonProp::set_image_loader(ImageLoaderPtr loader) {
    image_loader_ = std::move(loader);
    // The mask property is bound once, when the first non-null loader arrives. A later loader just
    // replaces the pointer; the updater reads the member, so the next change of the property uses
    // the new one.
    if (input_mask_registered_ || !image_loader_) return;
    input_mask_registered_ = true;
    bind_text_property(holder_, "input_mask", "", [this](const std::string& name) {
        std::shared_ptr<Sexy::Image> image = image_loader_ ? image_loader_->load(name) : nullptr;
        auto mask = std::dynamic_pointer_cast<Sexy::MemoryImage>(image);
        // The hit test reads pixels from a memory image, so another kind of image is copied into
        // one. A null image passes on a null mask, which removes the mask.
        if (image && !mask) mask = copy_to_memory_image(image.get());
        set_input_mask(std::move(mask));
    });
}

} // namespace orvex::popcap
