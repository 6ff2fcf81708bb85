/*
 * Shows a shine picture at the scene exit that is currently hovered. Attaching to a game
 * subscribes to the scene attach and detach events, and these supply or drop a weak reference to
 * the scene's input handler. Each update compares the handler's hovered exit with the one last
 * shown and, on a change, removes the old shine and dispatches a new one. Placement settings are
 * cached per screen mode and exit until the game is detached.
 */
#include "orvex/brisvale/SceneGameObjects.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <m/clock.h>
#include <m/stream.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/gui/ButtonWithSpots.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueUpdater.h>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace events = logic::events;


SceneExitsShineGameObject::SceneExitsShineGameObject() = default;

SceneExitsShineGameObject::~SceneExitsShineGameObject() = default;

// The shine is not saved, since it is rebuilt from the hovered exit. The version is still written,
// and read must consume it to keep the stream aligned.
void SceneExitsShineGameObject::write(io::OStream& os) const { io::write_version(os, 0); }

void SceneExitsShineGameObject::read(io::IStream& is) {
    std::uint32_t version = 0;
    io::read_value(is, version);
}

// The renderable was also handed to the dispatcher, so it is told to remove itself before this
// reference is dropped. Does nothing when there is no shine.
void SceneExitsShineGameObject::drop_shine() {
    if (shine_) shine_->remove();
    shine_.reset();
}

void SceneExitsShineGameObject::on_game_attached() {
    registrator_ = boost::make_shared<logic::PacketActionRegistrator>(game() ? game()->action_dispatcher() : nullptr);
    // The handler captures a raw this, so the registrator must not outlive the object;
    // on_game_detached releases it.
    const logic::ActionHandler handler = [this](const logic::BaseAction& action) { on_action(action); };
    registrator_->register_action(events::attach_scene, handler);
    registrator_->register_action(events::detach_scene, handler);
}

void SceneExitsShineGameObject::on_game_detached() {
    drop_shine();
    registrator_.reset();
    shine_cache_.clear();
}

void SceneExitsShineGameObject::on_action(const logic::BaseAction& action) {
    if (action.id == events::attach_scene) {
        // The cast relies on every action with this id being a SceneAction.
        const ScenePtr& scene = static_cast<const SceneAction&>(action).scene;
        input_handler_ = scene ? find_scene_object<BrisvaleSceneInputHandler>(*scene) : nullptr;
    } else if (action.id == events::detach_scene) {
        input_handler_.reset();
        drop_shine();
        // Forgetting the exit lets the next scene show a shine even if the same exit name is
        // hovered again.
        shown_exit_.clear();
    }
}

void SceneExitsShineGameObject::on_update(float /*seconds*/) {
    ProfileScope scope("SceneExitsShineGameObject::on_update");
    const auto handler = input_handler_.lock();
    if (!handler || handler->hovered_exit() == shown_exit_) return;
    // Recorded before the shine is built, so an exit without a picture is not tried again on each
    // update, just when the hovered exit changes.
    shown_exit_ = handler->hovered_exit();
    drop_shine();
    if (shown_exit_.empty()) return;
    shine_ = make_shine(shown_exit_);
    if (shine_ && game())
        if (logic::ActionDispatcher* dispatcher = game()->action_dispatcher())
            dispatcher->dispatch(logic::AddRenderableAction(shine_, 0, 3));
}

boost::shared_ptr<AlphaFaderImageRenderable> SceneExitsShineGameObject::make_shine(const std::string& exit) {
    const std::string mode = is_wide_screen() ? "wide" : "3_4";
    // The mode is part of the key, so after a switch between wide and 3_4 the other mode gets its
    // own settings.
    ShineData& data = shine_cache_[mode][exit];
    if (!data.holder) {
        data.holder = std::make_shared<popcap::PopCapPropertyHolder>(
            "root/common/exit_rects/" + exit + "/shine/mode_" + mode, popcap::common_property_manager_id);
        // The updaters are given the addresses of this entry's fields, so the entry must stay
        // where it is in the cache for as long as the holder exists.
        data.offset = data.holder->vector_property("offset", {}, properties::make_value_updater(&data.offset));
        data.h_align = data.holder->property("h_align", "left", properties::make_value_updater(&data.h_align));
        data.v_align = data.holder->property("v_align", "top", properties::make_value_updater(&data.v_align));
        popcap_game::gui::spots::register_alignment_choices(*data.holder, false);
    }
    const logic::BaseGame* owner = game();
    const auto resources = owner ? get_game_resources(*owner) : nullptr;
    const popcap_game::ImagePtr picture =
        resources ? resources->get_image("game/scene_exits_shine/" + exit) : popcap_game::ImagePtr();
    // An empty result makes on_update dispatch nothing.
    if (!picture) return {};
    const auto scene = owner ? get_current_scene(*owner) : nullptr;
    const math::Rect2 rect = scene ? scene->exit_rects_holder().exit_rect(exit) : math::Rect2();
    // The offset counts from the exit's top left corner: a corner at (600, 200) with offset (-10,
    // 5) gives the anchor (590, 205). The alignment then places the picture relative to that
    // point.
    const math::Point2<int> anchor{rect.left + data.offset.x, rect.top + data.offset.y};
    auto shine = boost::make_shared<AlphaFaderImageRenderable>(picture, 0, 0.0f, 1.0f, fade_time, false);
    const math::Dimensions2<int> size{picture->GetWidth(), picture->GetHeight()};
    shine->set_position(popcap_game::gui::spots::align(anchor, size, data.h_align, data.v_align));
    return shine;
}

} // namespace orvex::brisvale
