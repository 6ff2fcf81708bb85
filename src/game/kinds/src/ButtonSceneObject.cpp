/*
 * Makes a scene picture clickable: it changes its look with the mouse and acts when a press ends
 * on it. The mouse handlers share pressed_ and pass a sub-state to show_sub_state, which swaps the
 * image. A full click first dispatches game_button_open with the button's name, then runs the
 * actions bound in on_game_attached.
 */
#include "orvex/brisvale/ButtonSceneObject.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/ContainerSceneObject.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/TaskEvents.h"

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/logic/Events.h>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

ButtonSceneObject::~ButtonSceneObject() = default;

void ButtonSceneObject::write(io::OStream& os) const { write_plain_material_record(os, *this); }

void ButtonSceneObject::read(io::IStream& is) { read_plain_material_record(is, *this); }

void ButtonSceneObject::on_game_attached() {
    MaterialSceneObject::on_game_attached();
    const popcap::PopCapPropertyHolder* own = property_holder();
    const logic::BaseScene* owner = scene();
    const std::string scene_name = owner ? owner->name() : std::string();
    const std::string node = (own ? own->properties_name() : std::string()) + "/button";
    // Without a property holder of its own, the button falls back to the manager named after the
    // scene, and its node is just "/button".
    const std::string manager = own ? own->property_manager_id() : scene_name;
    button_props_ = std::make_shared<popcap::PopCapPropertyHolder>(node, manager);
    actions_.bind(node + "/actions", manager, scene_name);
}

void ButtonSceneObject::on_game_detached() {
    MaterialSceneObject::on_game_detached();
    button_props_.reset();
    actions_.release();
}

void ButtonSceneObject::show_sub_state(const std::string& sub_state) {
    auto* picture = dynamic_cast<SceneObjectRenderable*>(renderable().get());
    if (!picture) return;
    const auto resources = scene() ? get_scene_resources(*scene()) : nullptr;
    if (!resources) return;
    const std::string plain = resource_id();
    popcap_game::ImagePtr image;
    // For the resource "play", the sub-state "active" tries "buttons/play_active" and then "play";
    // when neither exists the picture stays as it is.
    if (!sub_state.empty()) image = resources->get_image("buttons/" + plain + "_" + sub_state);
    if (!image) image = resources->get_image(plain);
    if (image) picture->set_image(image);
}

void ButtonSceneObject::on_over() {
    MaterialSceneObject::on_over();
    // on_leave keeps pressed_ set, so coming back before the release shows the selected look
    // again.
    show_sub_state(pressed_ ? "selected" : "active");
}

void ButtonSceneObject::on_leave() {
    MaterialSceneObject::on_leave();
    show_sub_state("");
}

void ButtonSceneObject::on_lb_down(math::Point2<int> point) {
    MaterialSceneObject::on_lb_down(point);
    pressed_ = true;
    show_sub_state("selected");
}

void ButtonSceneObject::on_lb_up(math::Point2<int> point) {
    MaterialSceneObject::on_lb_up(point);
    const bool hit = inside(point);
    if (hit && pressed_) {
        if (logic::ActionDispatcher* dispatcher = action_dispatcher())
            dispatcher->dispatch(ItemNameAction(logic::events::game_button_open, name()));
        if (auto* owner = dynamic_cast<BrisvaleScene*>(scene())) {
            // A copy, so the walk over the list holds even if an action changes actions_.
            const ActionVector actions = actions_.actions;
            dispatch_custom_actions(actions, *owner);
        }
    }
    // Cleared wherever the release lands, so an old press cannot turn a later release into a
    // click.
    pressed_ = false;
    show_sub_state(hit ? "active" : "");
}

} // namespace orvex::brisvale
