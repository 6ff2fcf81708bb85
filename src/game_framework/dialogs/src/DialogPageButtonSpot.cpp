/*
 * Puts a real button control on a dialog page and lets it fade like any other spot. At full alpha
 * the button is a child of the dialog control, which then draws it and feeds it input; below that
 * it is detached and a cached picture is drawn with the spot's alpha instead. on_update() switches
 * between the two states. A click hands the actions read from the "actions" node to the
 * dispatcher.
 */
#include "orvex/popcap_game/gui/DialogPageButtonSpot.h"

#include "DialogSupport.h"
#include "orvex/popcap_game/gui/DialogControl.h"

#include <orvex/popcap/Control.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/gui/ButtonWithSpots.h>
#include <orvex/popcap_game/gui/ImageButtonSpot.h>
#include <orvex/popcap_game/gui/TextButtonSpot.h>
#include <orvex/properties/ValueText.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

namespace orvex::popcap_game::gui {

// Both holders exist before the properties are bound, because the updaters for "button_spots" and
// "actions" ask them for their node names. The base holder is also attached ahead of the first
// binding.
DialogPageButtonSpot::DialogPageButtonSpot(DialogResources* resources, DialogPageActionDispatcher* dispatcher,
                                           ReadPageActions action_reader, DialogControl* control,
                                           const std::string& path, const std::string& manager_id, bool design_mode)
    : resources_(resources), dispatcher_(dispatcher), action_reader_(std::move(action_reader)), parent_(control),
      manager_id_(manager_id), button_(std::make_unique<ButtonWithSpots>()) {
    provide_common_button_sound(design_mode);
    control_holder_ = std::make_shared<popcap::ControlPropertyHolder>(button_.get(), manager_id, path);
    control_holder_->set_base_holder(dialog_button_node, popcap::common_property_manager_id);
    actions_holder_ = std::make_unique<popcap::PopCapPropertyHolder>(path + "/actions", manager_id);
    button_->set_property_holder(control_holder_);
    using properties::make_property_value_updater;
    control_holder_->property("sound", "", make_property_value_updater<const std::string&>(
                                               [this](const std::string& sound) { button_->set_sound(sound); }));
    button_->enable_hand_cursor();
    button_->set_on_click([this] { run_actions(); });
    // The button joins the dialog control in the first update at full alpha:
    // every page is built when the dialog opens, and a spot shows nothing
    // and takes no input until its own page has shown it.
    control_holder_->int_property("die_on_page", 1, properties::make_value_updater(&die_on_page_));
    control_holder_->int_property("deep_level", 0,
                                  make_property_value_updater<int>([this](int level) { set_deep_level(level); }));
    control_holder_->point_property("position", {0, 0},
                                    make_property_value_updater<const math::Point2<int>&>([this](const math::Point2<int>& p) {
                                        // The spot's position places the cached picture and the
                                        // button's own places the live control. They change
                                        // together, or the button would jump when it joins the
                                        // control.
                                        set_position(p);
                                        button_->move(p);
                                    }));
    if (design_mode) detail::register_choices(path, "button_spots", "text; image", false, true, true);
    control_holder_->property("button_spots", "", make_property_value_updater<const std::string&>(
                                                      [this](const std::string& list) { rebuild_parts(list); }));
    actions_holder_->property("actions", "", make_property_value_updater<const std::string&>([this](const std::string& text) {
                                  actions_.clear();
                                  if (action_reader_)
                                      action_reader_(text, actions_holder_->properties_name(), manager_id_, actions_);
                              }));
}

// The control knows the button by raw pointer, so the button leaves it first. The click handler
// and the property updaters capture this and are dropped before the members go.
DialogPageButtonSpot::~DialogPageButtonSpot() {
    if (button_->parent()) button_->remove_from_parent();
    button_->set_on_click({});
    actions_holder_.reset();
    button_->set_property_holder(nullptr);
    control_holder_.reset();
}

// The spot may outlive its page for a while, so the button is hidden here and not destroyed.
void DialogPageButtonSpot::on_die() { button_->hide(); }

// Without a dispatcher a click has no effect.
void DialogPageButtonSpot::run_actions() {
    if (dispatcher_) dispatcher_->run(actions_);
}

// Recreates the parts of the button's face from the list; "text1" becomes a text part read from
// the node "spots/text1". Names of another kind are ignored.
void DialogPageButtonSpot::rebuild_parts(const std::string& list) {
    button_->clear_spots();
    for (const std::string& name : properties::split_list(list)) {
        const std::string node = control_holder_->properties_name() + "/spots/" + name;
        const std::string kind = detail::kind_of(name);
        if (kind == "text") {
            button_->add_spot(
                make_text_button_spot(node, manager_id_, std::make_shared<DialogPageButtonSpotFontLoader>(resources_)));
        } else if (kind == "image") {
            // This flag is read ahead of the part itself because the image loader needs it when it
            // is constructed. It defaults to true.
            popcap::PopCapPropertyHolder part(node, manager_id_);
            const bool common = part.bool_property("common_resource", true);
            button_->add_spot(make_image_button_spot(
                node, manager_id_, std::make_shared<DialogPageButtonSpotImageLoader>(resources_, common)));
        }
    }
    // The picture shows the old parts, so the next draw has to capture a new one.
    cached_picture_.reset();
}

void DialogPageButtonSpot::on_update(float seconds) {
    DialogPageSpot::on_update(seconds);
    // The base update has already run, so this tests the alpha of the current step. Both branches
    // check the parent first, so the button is attached or detached just once per change.
    if (alpha() < 1) {
        if (button_->parent()) button_->remove_from_parent();
    } else if (!button_->parent() && parent_) {
        parent_->add_child(button_.get());
    }
}

// Draws the button into an off-screen image for use while it fades. A detached button joins the
// control for the length of the drawing and leaves again; one that was already attached stays.
// With an empty size no picture is made, and the next draw tries again.
void DialogPageButtonSpot::capture() {
    const bool attached = !button_->parent() && parent_;
    if (attached) parent_->add_child(button_.get());
    const math::Dimensions2<int> size = button_->dimensions();
    if (size.width > 0 && size.height > 0) {
        auto image = std::make_shared<Sexy::MemoryImage>(size.width, size.height);
        image->Clear();
        Sexy::Graphics g(image.get());
        button_->draw_to(g, 0, 0);
        cached_picture_ = image;
    }
    if (attached) button_->remove_from_parent();
}

void DialogPageButtonSpot::on_draw(Sexy::Graphics& g) {
    // The picture is captured even while the live button is attached, so it is ready when the
    // button is detached for a fade.
    if (!cached_picture_) capture();
    // An attached button is drawn by its control; drawing the picture too would show it twice.
    if (button_->parent() || !cached_picture_) return;
    const math::Point2<int> p = position();
    popcap::draw_image_alpha(cached_picture_.get(), &g, p.x, p.y, alpha());
}

bool DialogPageButtonSpot::hit_test(math::Point2<int> point) {
    // Out of the control (fading) the button's own place is in the control's coordinates.
    const math::Point2<int> origin =
        parent_ && button_->parent() ? parent_->absolute_position() : math::Point2<int>{0, 0};
    // With the control at {200, 100}, the point {10, 10} is tested as {210, 110} while the button
    // is attached and as {10, 10} while it is not.
    return button_->inside({point.x + origin.x, point.y + origin.y});
}

} // namespace orvex::popcap_game::gui
