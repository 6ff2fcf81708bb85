/*
 * Offers an info button that asks for a dialog with the current text key, and a disabled twin that
 * asks for one with a fixed key. A set_game_info custom action changes the key, and
 * update_visibility() then shows just the button that fits. Clicks do not open the dialog here:
 * show_dialog() sends a show_game_info_dialog record through the current scene. The key is saved
 * with the object, while the buttons are built on attach and dropped on detach.
 */
#include "orvex/brisvale/InfoGameObject.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/GameLookups.h"

#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/GameResourcesLoaders.h>
#include <orvex/popcap_game/gui/ButtonWithSpots.h>
#include <orvex/popcap_game/gui/ImageButtonSpot.h>
#include <orvex/popcap_game/logic/Events.h>

#include <m/stream.h>

#include <boost/make_shared.hpp>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
using popcap_game::gui::ButtonWithSpots;

namespace {

// Both buttons read their placement from the same node and differ in the path of their image spot.
// In design mode fit_holder sizes the holder to its spots: an origin of (5, 5) and an extent of
// (45, 25) give 40 by 20.
boost::shared_ptr<ButtonWithSpots> make_info_button(const std::string& spot, const popcap::ImageLoaderPtr& images,
                                                    std::function<void()> on_click, bool fit_holder) {
    auto button = boost::make_shared<ButtonWithSpots>();
    button->set_on_click(std::move(on_click));
    button->enable_hand_cursor();
    auto holder = std::make_shared<popcap::PropertyControlHolder>(button.get(), popcap::common_property_manager_id,
                                                                  InfoGameObject::node);
    button->set_property_holder(holder);
    button->add_spot(popcap_game::gui::make_image_button_spot(std::string(InfoGameObject::node) + spot,
                                                              holder->property_manager_id(), images));
    if (fit_holder && popcap::debug_design_mode()) {
        const math::Point2<int> origin = button->spots_origin();
        const math::Point2<int> extent = button->spots_extent();
        holder->set_dimensions({extent.x - origin.x, extent.y - origin.y});
    }
    return button;
}

} // namespace

InfoGameObject::InfoGameObject() = default;

InfoGameObject::~InfoGameObject() = default;

void InfoGameObject::write(io::OStream& os) const {
    io::write_version(os, 0);
    os.write_string(text_key_);
}

void InfoGameObject::read(io::IStream& is) {
    io::read_version(is, 0, "InfoGameObject");
    is.read_string(text_key_);
}

void InfoGameObject::on_game_attached() {
    logic::BaseGame* owner = game();
    if (!owner) return;
    const popcap::ImageLoaderPtr images = popcap_game::gui::make_game_resources_image_loader(get_game_resources(*owner));
    info_button_ = make_info_button("/button/back", images, [this] { on_info_click(); }, true);
    disabled_button_ = make_info_button("/disabled_button/back", images, [this] { on_disabled_click(); }, false);
    registrator_ = boost::make_shared<logic::PacketActionRegistrator>(owner->action_dispatcher());
    registrator_->register_action(logic::events::custom_action, [this](const logic::BaseAction& a) { on_action(a); });
    // Both buttons must exist by now, or update_visibility() returns without doing anything. This
    // also applies a key that read() has already loaded.
    update_visibility();
    attach_buttons();
}

void InfoGameObject::on_game_detached() {
    // The handler captures this and works on the buttons, so it is removed before they go.
    registrator_.reset();
    info_button_.reset();
    disabled_button_.reset();
}

void InfoGameObject::attach_buttons() {
    logic::ActionDispatcher* dispatcher = game() ? game()->action_dispatcher() : nullptr;
    if (!dispatcher) return;
    // The dispatcher gets raw pointers; the shared pointers in this object keep the buttons alive.
    for (const auto& button : {info_button_, disabled_button_})
        if (button) dispatcher->dispatch(logic::AttachControlAction(button.get(), 1, 1));
}

void InfoGameObject::on_action(const logic::BaseAction& action) {
    const popcap_game::NamedProperties& record = static_cast<const logic::CustomActionEvent&>(action).properties;
    if (record.name() != "set_game_info") return;
    // Cleared first, so a record without text_key cannot leave the previous key in force; the
    // disabled button then takes over.
    text_key_.clear();
    record.get_param("text_key", text_key_);
    update_visibility();
}

void InfoGameObject::update_visibility() {
    if (!info_button_ || !disabled_button_) return;
    info_button_->set_visible(!text_key_.empty());
    disabled_button_->set_visible(text_key_.empty());
}

// Without a game or a current scene the request is dropped silently.
void InfoGameObject::show_dialog(const std::string& key) {
    logic::BaseGame* owner = game();
    const boost::shared_ptr<BrisvaleScene> scene = owner ? get_current_scene(*owner) : nullptr;
    if (!scene) return;
    auto record = std::make_shared<popcap_game::NamedProperties>("show_game_info_dialog");
    record->set_param("text_key", key);
    dispatch_custom_actions({record}, *scene);
}

void InfoGameObject::on_info_click() {
    if (!text_key_.empty()) show_dialog(text_key_);
}

void InfoGameObject::on_disabled_click() {
    if (text_key_.empty()) show_dialog(disabled_text_key);
}

} // namespace orvex::brisvale
