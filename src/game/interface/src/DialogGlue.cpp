/*
 * Connects dialogs to the game: it finds their pictures, animations and fonts, runs page actions
 * and conditions against the scene, and draws the skip cursor. The resources and the page
 * dispatchers hold weak references and lock them at each call, so a dialog does not keep its scene
 * alive and must cope with the scene being gone. They are saved with these references, and each
 * read must take the fields in the order its write put them. The inventory variant also hands over
 * an item, once.
 */
#include "orvex/brisvale/DialogGlue.h"

#include "orvex/brisvale/ActionConditions.h"
#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/TaskEvents.h"
#include "orvex/brisvale/TaskHelpers.h"

#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/TextSpot.h>
#include <orvex/popcap/a3d/AnimationRender.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/NamedProperties.h>
#include <orvex/popcap_game/logic/Events.h>

#include <m/ptr.h>
#include <m/stream.h>
#include <m/text.h>
#include <sexy/Graphics.h>
#include <win/user.h>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

boost::shared_ptr<popcap_game::GameResources> game_resources_of(const SceneResourcesObject& resources) {
    return get_scene_object_game_resources(resources);
}

} // namespace

// ---------------------------------------------------------------- resources

DialogResources::DialogResources(boost::weak_ptr<SceneResourcesObject> scene_resources)
    : scene_resources_(std::move(scene_resources)) {}

DialogResources::~DialogResources() = default;

void DialogResources::write(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_weak(os, scene_resources_);
}

void DialogResources::read(io::IStream& is) {
    io::read_version(is, 0, "DialogResources");
    io::read_weak(is, scene_resources_);
}

// The common flag picks the source: the game's shared resources if set, the scene's own if not.
// The result is empty when the scene's resources are gone or the game's cannot be reached.
std::shared_ptr<Sexy::Image> DialogResources::image(const std::string& name, bool common) {
    const boost::shared_ptr<SceneResourcesObject> resources = scene_resources_.lock();
    if (!resources) return {};
    if (!common) return resources->get_image(name);
    const auto game = game_resources_of(*resources);
    return game ? game->get_image(name) : nullptr;
}

std::shared_ptr<popcap::a3d::Animation> DialogResources::animation(const std::string& name, bool common) {
    const boost::shared_ptr<SceneResourcesObject> resources = scene_resources_.lock();
    if (!resources) return {};
    if (!common) return resources->get_animation(name);
    const auto game = game_resources_of(*resources);
    return game ? game->get_animation(name) : nullptr;
}

std::shared_ptr<Sexy::Font> DialogResources::font(const std::string& name, bool common) {
    const boost::shared_ptr<SceneResourcesObject> resources = scene_resources_.lock();
    // Fonts come from the common resources only; asking for a scene's own font gives an empty
    // pointer.
    if (!resources || !common) return {};
    const auto game = game_resources_of(*resources);
    return game ? game->get_font(name) : nullptr;
}

void DialogResources::unload_image(const std::string& name, bool common) {
    const boost::shared_ptr<SceneResourcesObject> resources = scene_resources_.lock();
    if (!resources) return;
    if (!common) {
        resources->mark_unloaded(name);
        return;
    }
    // Common resources are never released.
    if (popcap::debug_design_mode())
        MessageBoxW(nullptr, (L"диалоговый common ресурс не может быть выгружен - " + widen(name)).c_str(), L"warning",
                    MB_OK | MB_ICONWARNING);
}

// ---------------------------------------------------------------- page dispatchers

DialogPageSceneActionDispatcher::DialogPageSceneActionDispatcher(boost::weak_ptr<BrisvaleScene> scene)
    : scene_(std::move(scene)) {}

DialogPageSceneActionDispatcher::~DialogPageSceneActionDispatcher() = default;

void DialogPageSceneActionDispatcher::write(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_weak(os, scene_);
}

void DialogPageSceneActionDispatcher::read(io::IStream& is) {
    io::read_version(is, 0, "DialogPageSceneActionDispatcher");
    io::read_weak(is, scene_);
}

void DialogPageSceneActionDispatcher::run(const popcap_game::gui::ActionRecords& actions) {
    // The lock holds the scene through the whole dispatch, even if an action makes others let go
    // of it. Once the scene is gone the actions are dropped silently.
    if (const boost::shared_ptr<BrisvaleScene> scene = scene_.lock())
        dispatch_custom_actions(ActionList(actions.begin(), actions.end()), *scene);
}

bool DialogPageSceneActionDispatcher::is_active(const std::string& path) {
    const boost::shared_ptr<BrisvaleScene> scene = scene_.lock();
    // With no scene to test against, the page counts as active.
    if (!scene) return true;
    popcap::PopCapPropertyHolder node(path, scene->name());
    // The page's conditions are wrapped in a record of the kind actions use, so that action_active
    // can judge pages by the same rules. The path and the scene's name tell it where the
    // conditions were read.
    auto record = std::make_shared<popcap_game::NamedProperties>(std::string());
    record->set_param("conditions", node.property("conditions", ""));
    record->set_param("conditions_prop_base", path);
    record->set_param("property_manager_id", scene->name());
    return action_active(record, *scene);
}

DialogPageInventoryItemActionDispatcher::DialogPageInventoryItemActionDispatcher(boost::weak_ptr<BrisvaleScene> scene,
                                                                                 std::string item_name)
    : DialogPageSceneActionDispatcher(std::move(scene)), item_name_(std::move(item_name)) {}

DialogPageInventoryItemActionDispatcher::~DialogPageInventoryItemActionDispatcher() = default;

void DialogPageInventoryItemActionDispatcher::write(io::OStream& os) const {
    DialogPageSceneActionDispatcher::write(os);
    os.write_string(item_name_);
    // The flag is saved so that a dialog resumed from a saved game does not hand the item over a
    // second time.
    io::write_value(os, static_cast<std::uint8_t>(item_handed_over_ ? 1 : 0));
}

void DialogPageInventoryItemActionDispatcher::read(io::IStream& is) {
    DialogPageSceneActionDispatcher::read(is);
    is.read_string(item_name_);
    std::uint8_t handed = 0;
    io::read_value(is, handed);
    item_handed_over_ = handed != 0;
}

void DialogPageInventoryItemActionDispatcher::run(const popcap_game::gui::ActionRecords& actions) {
    // The page's own actions run first, so the control is looked up afterwards and may be null by
    // then.
    DialogPageSceneActionDispatcher::run(actions);
    if (item_handed_over_ || !busy) return;
    const boost::shared_ptr<BrisvaleScene> scene = this->scene().lock();
    if (!scene) return;
    const popcap_game::gui::DialogControlPtr& control = scene->dialog_manager().current_control();
    if (!control) return;
    // The item goes over as the dialog reaches its last page; a dialog of a
    // single page hands it over as that page closes.
    const int pages_left = static_cast<int>(control->pages().size());
    // With three pages left nothing happens yet; the first run that finds two or fewer goes on to
    // hand the item over.
    if (pages_left > 2) return;
    // The flag is set before the dispatch, so a run started by that very action cannot send the
    // item again.
    item_handed_over_ = true;
    if (logic::ActionDispatcher* dispatcher = scene->action_dispatcher())
        dispatcher->dispatch(ItemNameAction(logic::events::take_inventory_item_from_dialog, item_name_));
}

// ---------------------------------------------------------------- skip cursor

DialogCursorDrawer::DialogCursorDrawer(popcap_game::gui::DialogResources& resources)
    : caption_(std::make_unique<popcap::TextSpot>()) {
    // The resources are used only in this constructor; the picture, animation and font are not
    // fetched again while drawing. The animation is looked up only if there is no picture, and
    // with neither the cursor is just its caption.
    picture_ = resources.image("cursors/skip_dialog_page", true);
    if (!picture_)
        if (popcap_game::AnimationPtr animation = resources.animation("cursors/skip_dialog_page", true)) {
            animation_ = std::make_shared<popcap::a3d::AnimationRender>();
            animation_->set_animation(std::move(animation));
        }
    caption_->set_text(skin_text("root/dialog/@skip_page_cursor_text"));
    popcap::PopCapPropertyHolder common(node, popcap::common_property_manager_id);
    cursor_offset_ = common.point_property("cursor_offset", {0, 0});
    // Font, colour and text offset come from the language's properties, so each translation can
    // place its caption to suit, while the picture's offset above is common to all.
    popcap::PopCapPropertyHolder lang(node, popcap::lang_property_manager_id);
    text_offset_ = lang.point_property("text_offset", {0, 0});
    const std::string font = lang.property("font", "arial12");
    const Sexy::Color colour = lang.color_property("color", Sexy::Color(0, 0, 0, 255));
    caption_->set_font(resources.font(font, true));
    caption_->set_color(colour);
    caption_->set_dimensions({1024, 0});
    // The fit comes last because the size depends on the text, the font and the width set before
    // it.
    caption_->fit_to_text();
}

DialogCursorDrawer::~DialogCursorDrawer() = default;

void DialogCursorDrawer::update(float seconds) {
    if (animation_) animation_->update(seconds);
}

void DialogCursorDrawer::draw(Sexy::Graphics* g, int x, int y) {
    if (!g) return;
    // Picture and caption each have their own offset from the mouse. With the mouse at (200, 100)
    // and a cursor offset of (8, -4), the picture lands at (208, 96), and the caption does not
    // move with it.
    const int px = x + cursor_offset_.x, py = y + cursor_offset_.y;
    if (picture_) {
        g->DrawImage(picture_.get(), px, py);
    } else if (animation_) {
        // The position is set at each draw, since the mouse may have moved; update only advances
        // the animation's time.
        animation_->set_position({float(px), float(py)});
        animation_->render(*g);
    }
    caption_->set_position({x + text_offset_.x, y + text_offset_.y});
    caption_->draw(g);
}

} // namespace orvex::brisvale
