/*
 * Opens the content of a scene object in a framed window over the scene and closes it again.
 * zoom_object reads the object's properties, lets the factory make the content, wraps it in a
 * window with a close button and, if asked, a fader, and hands the controls to the scene's action
 * dispatcher. Open windows are kept by property path. Closing has two steps: a request only queues
 * the path, and the next update erases the entry, so a click handler never destroys the control it
 * is running in.
 */
#include "orvex/brisvale/ZoomObjectsManager.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/SceneGameObjects.h"

#include <orvex/popcap/BasicButton.h>
#include <orvex/popcap/Control.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/Tooltip.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueUpdater.h>
#include <sexy/Graphics.h>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

popcap::EventFilterResult ZoomFaderControl::filter_event(const popcap::events::Event&) { return true; }

// An event another control has already claimed is passed over. The fader claims whatever else
// arrives, though only a select press runs on_click.
popcap::EventProcessResult ZoomFaderControl::process_event(const popcap::events::Event& event) {
    if (event.processing_control()) return false;
    event.set_processing_control(this);
    if (dynamic_cast<const popcap::SelectPressEvent*>(&event) && on_click) on_click();
    return true;
}

void ZoomFaderControl::on_draw(Sexy::Graphics* g) {
    const Sexy::Color before = g->GetColor();
    g->SetColor(Sexy::Color(0, 0, 0, alpha));
    const math::Dimensions2<int> size = dimensions();
    g->FillRect(0, 0, size.width, size.height);
    // The caller's colour is put back because later drawing may use the same graphics object.
    g->SetColor(before);
}

ZoomObjectsManager::ZoomedObject::~ZoomedObject() = default;

ZoomObjectsManager::~ZoomObjectsManager() {
    pending_close_.clear();
    zoomed_.clear();
}

void ZoomObjectsManager::update(float /*seconds*/) {
    while (!pending_close_.empty()) {
        // Erasing by key makes a path queued twice, or closed already, harmless: the second erase
        // finds nothing.
        zoomed_.erase(pending_close_.front());
        pending_close_.pop_front();
    }
}

// Drops the windows at once, without waiting for update. Queued paths go too, or they would close
// a window opened later under the same path.
void ZoomObjectsManager::clear() {
    zoomed_.clear();
    pending_close_.clear();
}

void ZoomObjectsManager::hide_all_zoomed() {
    // The entries stay in the map until update runs, so all_allow_hint still counts them.
    for (const auto& entry : zoomed_) pending_close_.push_back(entry.first);
}

void ZoomObjectsManager::request_close(const std::string& path) { pending_close_.push_back(path); }

// True when nothing is open; a single window without the flag is enough to refuse.
bool ZoomObjectsManager::all_allow_hint() const {
    for (const auto& entry : zoomed_)
        if (!entry.second->allow_hint) return false;
    return true;
}

void ZoomObjectsManager::zoom_object(const std::string& path) {
    if (!scene_ || !scene_->game()) return;
    const auto factory = find_game_object<ZoomedContentFactory>(*scene_->game());
    if (!factory) return;
    const std::string manager = scene_->name();
    auto holder = std::make_shared<popcap::PopCapPropertyHolder>(path, manager);
    const std::string kind = holder->property("content_type", "");
    std::shared_ptr<popcap::Control> content = factory->create(kind, path);
    // An unknown content type ends here, before anything is attached or stored.
    if (!content) return;

    auto zoomed = std::make_shared<ZoomedObject>();
    zoomed->holder = holder;
    zoomed->window = std::make_shared<popcap::Tooltip>(window_node, content, popcap::common_property_manager_id);
    // The look comes from one node common to all zoom windows, whereas holder above belongs to the
    // single object.
    popcap::PopCapPropertyHolder look(window_node, popcap::common_property_manager_id);
    const auto resources = get_game_resources(*scene_->game());
    const auto image = [&resources](const std::string& name) {
        return resources ? resources->get_image(name) : popcap_game::ImagePtr();
    };
    zoomed->window->set_frame_image(image(look.property("frame_image", default_frame_image)));

    zoomed->rect_holder = std::make_shared<popcap::ControlPropertyHolder>(zoomed->window.get(), manager, path);
    zoomed->rect_holder->set_dimensions(zoomed->window->dimensions());

    zoomed->close_button =
        std::make_shared<popcap::ImagePushButton>(zoomed->window.get(), "", popcap::lang_property_manager_id);
    zoomed->close_button->set_normal_image(image("buttons/close_normal"));
    zoomed->close_button->set_active_image(image("buttons/close_active"));
    zoomed->close_button->set_selected_image(image("buttons/close_selected"));
    zoomed->close_button->set_disabled_image(image("buttons/close_disabled"));
    if (const auto& normal = zoomed->close_button->normal_image())
        zoomed->close_button->resize({normal->GetWidth(), normal->GetHeight()});
    // The path is captured by value because the handler outlives this call.
    zoomed->close_button->set_on_click([this, path] { request_close(path); });
    const math::Point2<int> offset = look.point_property("close_button_right_offset", {0, 0});
    // Measured from the window's right edge: width 400 with offset (-30, 5) puts the button at
    // (370, 5).
    zoomed->close_button->move({zoomed->window->dimensions().width + offset.x, offset.y});

    logic::ActionDispatcher* dispatcher = scene_->action_dispatcher();
    // The updater gets a plain pointer to the object; moving the shared pointer into the map below
    // leaves its address unchanged.
    ZoomedObject* target = zoomed.get();
    target->allow_hint = holder->bool_property(
        "allow_hint", false,
        properties::make_property_value_updater<bool>([target](bool allow) { target->allow_hint = allow; }));
    if (holder->bool_property("fader", false)) {
        zoomed->fader = std::make_shared<ZoomFaderControl>();
        zoomed->fader->on_click = [this, path] { request_close(path); };
        zoomed->fader->resize(popcap::application_dimensions());
        if (dispatcher) dispatcher->dispatch(logic::AttachControlAction(zoomed->fader.get(), 0, 0));
    }
    if (dispatcher) {
        dispatcher->dispatch(logic::SetCursorAction("normal"));
        dispatcher->dispatch(logic::AttachControlAction(zoomed->window.get(), 0, 0));
    }
    zoomed_[path] = std::move(zoomed);
}

} // namespace orvex::brisvale
