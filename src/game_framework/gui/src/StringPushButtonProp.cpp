/*
 * Builds a text push button whose look comes from a style node and whose label and place come from
 * its own node. Style callbacks set fonts, colours, press scale and sound; frame callbacks set the
 * label and react to moves and resizes. An invisible partner, frame_, holds the area from the
 * properties, and center_in_frame() puts the button in its middle. Fonts need a loader, so their
 * names are stored until set_font_loader() supplies one.
 */
#include "orvex/popcap_game/gui/StringPushButtonProp.h"

#include "orvex/popcap_game/gui/ButtonWithSpots.h"
#include "orvex/popcap_game/gui/PropertyBinding.h"

namespace orvex::popcap_game::gui {

StringPushButtonProp::StringPushButtonProp(popcap::Control* parent, const std::string& node_path,
                                           const std::string& default_style, const std::string& manager_id)
    : popcap::StringPushButton(parent), holder_(node_path, popcap::lang_property_manager_id) {
    frame_holder_ = std::make_unique<popcap::PropertyControlHolder>(&frame_, manager_id, node_path);
    // The frame is a child of the button's parent, not of the button, so its position can be used
    // directly to move the button.
    if (parent) parent->add_child(&frame_);

    // The style node is shared by every button naming it; a missing one is
    // created empty, so its keys get their defaults.
    style_holder_ = holder_.inherited_holder("button_style", default_style);
    if (!style_holder_)
        style_holder_ = std::make_shared<popcap::PopCapPropertyHolder>(default_style, popcap::lang_property_manager_id);
    popcap::PopCapPropertyHolder& style = *style_holder_;
    for (int s = 0; s < 4; ++s)
        detail::bind<std::string>(style, spots::state_key(s, "_font"), "", [this, s](const std::string& name) {
            // The name is stored even when there is no loader yet, so that set_font_loader() can
            // apply it later.
            font_names_[s] = name;
            apply_font(s);
            if (s == 0) center_in_frame();
        });
    using ColourSetter = void (popcap::StringPushButton::*)(const Sexy::Color&);
    // The order must match the state indexes in the property keys and in apply_font(): normal,
    // active, selected, disabled.
    constexpr ColourSetter colour_setters[] = {&StringPushButton::set_normal_color, &StringPushButton::set_active_color,
                                               &StringPushButton::set_selected_color,
                                               &StringPushButton::set_disabled_color};
    for (int s = 0; s < 4; ++s)
        detail::bind<Sexy::Color>(style, spots::state_key(s, "_color"), Sexy::Color(255, 255, 255, 255),
                                  [this, setter = colour_setters[s]](const Sexy::Color& c) { (this->*setter)(c); });
    detail::bind<float>(style, "on_select_scale", 0.95f, [this](const float& scale) { set_on_select_scale(scale); });
    detail::bind<std::string>(style, "sound", "", [this](const std::string& path) { set_sound(path); });

    detail::bind<std::string>(*frame_holder_, "text_key", "", [this](const std::string& key) {
        set_label(spots::localised_text(key));
        // A new label can change the button's size, so the old centring no longer holds.
        center_in_frame();
    });
    // This binding and the next serve as change signals: the value passed is ignored and
    // center_in_frame() reads frame_ itself.
    detail::bind<math::Point2<int>>(*frame_holder_, "position", frame_.position(),
                                    [this](const math::Point2<int>&) { center_in_frame(); });
    detail::bind<math::Dimensions2<int>>(*frame_holder_, "dimensions", frame_.dimensions(),
                                         [this](const math::Dimensions2<int>&) { center_in_frame(); });
}

StringPushButtonProp::~StringPushButtonProp() = default;

// Applies the names collected so far to all four states. A null loader leaves the current fonts in
// place, as apply_font() then returns at once.
void StringPushButtonProp::set_font_loader(popcap::FontLoaderPtr loader) {
    font_loader_ = std::move(loader);
    for (int s = 0; s < 4; ++s) {
        apply_font(s);
        if (s == 0) center_in_frame();
    }
}

void StringPushButtonProp::apply_font(int state) {
    if (!font_loader_) return;
    const std::string& name = font_names_[state];
    // An empty name passes a null font to the setter, which differs from a missing loader, where
    // no setter is called.
    popcap::StringPushButton::FontPtr font = name.empty() ? nullptr : font_loader_->load(name);
    switch (state) {
    case 0: set_font(std::move(font)); break;
    case 1: set_active_font(std::move(font)); break;
    case 2: set_selected_font(std::move(font)); break;
    default: set_disabled_font(std::move(font)); break;
    }
}

void StringPushButtonProp::center_in_frame() {
    const math::Point2<int> at = frame_.position();
    const math::Dimensions2<int> room = frame_.dimensions();
    const math::Dimensions2<int> size = dimensions();
    // A 120 by 30 button in a 200 by 40 frame at (100, 50) goes to (140, 55). A button wider than
    // the frame gets a negative offset and sticks out equally on both sides.
    move({at.x + (room.width - size.width) / 2, at.y + (room.height - size.height) / 2});
}

} // namespace orvex::popcap_game::gui
