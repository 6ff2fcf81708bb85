/*
 * Makes the control shown inside a zoom window. The constructor fills a table from content kind to
 * creator; create looks the kind up, opens the object's properties under the current scene's name
 * and passes them to the creator found. Creators take images and objects from the current scene,
 * and a null result tells the caller there is nothing to show.
 */
#include "orvex/brisvale/SceneGameObjects.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/EnumActions.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InventoryItemSceneObject.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/ZoomContentControls.h"

#include <m/stream.h>
#include <orvex/popcap/BasicStatic.h>
#include <orvex/popcap/PopCapPropertyHolder.h>

namespace orvex::brisvale {

ZoomedContentFactory::ZoomedContentFactory() {
    register_creator("static_image", [this](popcap::PopCapPropertyHolder& h) { return create_static_image(h); });
    register_creator("static_text", [this](popcap::PopCapPropertyHolder& h) { return create_static_text(h); });
    register_creator("print_password", [this](popcap::PopCapPropertyHolder& h) { return create_print_password(h); });
}

ZoomedContentFactory::~ZoomedContentFactory() = default;

// Only a version number is saved, since the constructor fills the table anew.
void ZoomedContentFactory::write(io::OStream& os) const { io::write_version(os, 0); }

void ZoomedContentFactory::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
}

// Registering a kind again replaces its former creator.
void ZoomedContentFactory::register_creator(const std::string& kind, Creator creator) {
    creators_[kind] = std::move(creator);
}

std::shared_ptr<popcap::Control> ZoomedContentFactory::create(const std::string& kind, const std::string& path) {
    const auto it = creators_.find(kind);
    // A kind registered with an empty creator is treated as unknown instead of being called.
    if (it == creators_.end() || !it->second || !game()) return {};
    const auto scene = get_current_scene(*game());
    if (!scene) return {};
    // This holder lives only until the creator returns, so a creator must not keep a reference to
    // it.
    popcap::PopCapPropertyHolder holder(path, scene->name());
    return it->second(holder);
}

std::shared_ptr<popcap::Control> ZoomedContentFactory::create_static_image(popcap::PopCapPropertyHolder& holder) {
    auto control = std::make_shared<popcap::StaticImage>("", popcap::lang_property_manager_id);
    const std::string name = holder.property("image", "");
    const auto resources = game() ? get_current_scene_resources(*game()) : nullptr;
    popcap_game::ImagePtr image = resources && !name.empty() ? resources->get_image(name) : nullptr;
    control->set_image(image);
    // Without an image the control gets default dimensions but is still returned, so the window
    // opens anyway; a 300 x 200 image gives a 300 x 200 control.
    control->resize(image ? math::Dimensions2<int>{image->GetWidth(), image->GetHeight()} : math::Dimensions2<int>{});
    return control;
}

std::shared_ptr<popcap::Control> ZoomedContentFactory::create_static_text(popcap::PopCapPropertyHolder& holder) {
    const auto resources = game() ? get_current_scene_resources(*game()) : nullptr;
    return std::make_shared<ImageWithTextControl>(holder.properties_name(), resources);
}

// Ignores the object's own properties: the keypad's node is a fixed path below the scene's
// objects. The code to enter comes from the scene's password holder, and without one no control is
// made.
std::shared_ptr<popcap::Control> ZoomedContentFactory::create_print_password(popcap::PopCapPropertyHolder&) {
    const auto scene = game() ? get_current_scene(*game()) : nullptr;
    if (!scene) return {};
    const auto password = find_scene_object<PasswordHolderSceneObject>(*scene);
    if (!password) return {};
    const std::string path = scene_objects_path(scene->name(), "") + "/zoom/computer/enter_password";
    auto keypad = std::make_shared<EnterQuestPasswordControl>(path, password->code(), get_scene_resources(*scene));
    popcap::PopCapPropertyHolder success(path + "/success", scene->name());
    ActionList actions;
    // The actions are read now and copied into the handler, as the success holder ends with this
    // call.
    enum_actions(success.property("actions", ""), success.properties_name(), scene->name(), actions);
    // A weak pointer keeps the keypad from holding the scene alive; once the scene is gone, a
    // correct code does nothing.
    const boost::weak_ptr<BrisvaleScene> owner = scene;
    keypad->set_on_success([owner, actions] {
        if (const auto target = owner.lock()) dispatch_custom_actions(actions, *target);
    });
    return keypad;
}

} // namespace orvex::brisvale
