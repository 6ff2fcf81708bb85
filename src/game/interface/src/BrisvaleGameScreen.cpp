/*
 * Runs the screen the game is played on: it answers the session's actions, keeps the interface
 * panel, loads a scene's resources on a worker thread and opens the menu and options popups. The
 * constructor registers on_action with the session's dispatcher. Attaching a scene starts the
 * loader, calculate polls it, and stop_loader joins the thread and brings the interface back. A
 * closed menu is answered in on_activate, which reads its result. The worker and this thread share
 * loader_job_, so the thread must be joined before the job is used again.
 */
#include "orvex/brisvale/BrisvaleGameScreen.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleGameSession.h"
#include "orvex/brisvale/CreateInputMaskControl.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/ImageEffectRenderables.h"
#include "orvex/brisvale/GameMenuScreen.h"
#include "orvex/brisvale/OptionsScreen.h"
#include "orvex/brisvale/InterfaceControl.h"
#include "orvex/brisvale/PacketRenderables.h"
#include "orvex/brisvale/RenderableSceneObject.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/utils.h>
#include <orvex/popcap_game/gui/GameScreenSystem.h>
#include <orvex/popcap_game/gui/LoadingScreen.h>
#include <orvex/popcap_game/logic/Events.h>
#include <resources/GroupResourceManager.h>
#include <resources/ResourceManager.h>

#include <m/log.h>
#include <m/text.h>
#include <m/thread.h>
#include <sexy/SexyAppBase.h>
#include <sexy/MemoryImage.h>
#include <sexy/Window.h>

#include <boost/make_shared.hpp>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;
namespace ev = logic::events;
namespace cv = popcap::config_values;

namespace {

LogChannel& screen_channel() {
    static LogChannel channel("brisvale_game_screen", log_warning);
    return channel;
}

resources::GroupResourceManager* group_manager() { return resources::resource_manager(); }

bool manager_idle() {
    const resources::GroupResourceManager* manager = group_manager();
    // Without a manager nothing can be pending, so it counts as idle, and manager_progress reports
    // 1, a finished load.
    return !manager || manager->is_loaded();
}

float manager_progress() {
    const resources::GroupResourceManager* manager = group_manager();
    return manager ? manager->progress() : 1.0f;
}

Sexy::SexyAppBase* framework_app() { return Sexy::gSexyAppBase; }

} // namespace

TakeCameraAction::TakeCameraAction(logic::BaseSceneObject* o) : BaseAction(ev::take_camera), object(o) {}

GlueSceneObjectsAction::GlueSceneObjectsAction(bool a) : BaseAction(ev::glue_scene_objects), alt(a) {}

BrisvaleGameScreen::BrisvaleGameScreen(popcap_game::gui::GameScreenSystem* system)
    : BaseGameScreen(system), key_control_(std::make_shared<InputHandler>(this)) {
    set_log_name("game");
    control()->add_child(key_control_.get());
    logic::ActionDispatcher* actions = dispatcher();
    // Without a session the screen has no packets and no registered actions, which is why other
    // methods test renderable_packets_ and dispatcher() before using them.
    if (!actions) return;
    renderable_packets_ = std::make_unique<PacketRenderables>(actions);
    registrator_ = std::make_unique<logic::PacketActionRegistrator>(actions);
    // The handler captures the screen itself, so the registrations must not outlive it.
    const logic::ActionHandler handler = [this](const logic::BaseAction& action) { on_action(action); };
    for (const logic::ActionId& id :
         {ev::attach_game, ev::detach_game, ev::attach_scene, ev::detach_scene, ev::make_app_window,
          ev::show_control_layer, ev::freeze_control_layer, ev::set_sub_layer_min_priority, ev::want_game_menu,
          ev::app_lost_focus, ev::take_camera, ev::create_input_mask})
        registrator_->register_action(id, handler);
}

BrisvaleGameScreen::~BrisvaleGameScreen() {
    // The loader stops first: the thread is joined while its resources are still held, and the
    // actions stop_loader dispatches go out before the registrator is gone. The panel and packets,
    // which on_action uses, follow after the registrations.
    stop_loader();
    registrator_.reset();
    input_mask_editor_.reset();
    release_panel();
    renderable_packets_.reset();
}

logic::ActionDispatcher* BrisvaleGameScreen::dispatcher() const {
    popcap_game::gui::GameScreenSystem* system = screen_system();
    return system && system->session() ? &system->session()->action_dispatcher() : nullptr;
}

// A layer without an entry reads as 0, the neutral count, and asking does not create one.
std::int32_t BrisvaleGameScreen::show_count(std::int32_t index) const {
    const auto found = show_counts_.find(index);
    return found == show_counts_.end() ? 0 : found->second;
}

std::int32_t BrisvaleGameScreen::freeze_count(std::int32_t index) const {
    const auto found = freeze_counts_.find(index);
    return found == freeze_counts_.end() ? 0 : found->second;
}

std::shared_ptr<popcap::GrmLoadingScreen> BrisvaleGameScreen::create_loading_screen() {
    return std::make_shared<popcap_game::gui::LoadingScreen>(boost::make_shared<LoadingProgressRenderable>());
}

boost::shared_ptr<InterfaceControl> BrisvaleGameScreen::create_interface_panel(logic::BaseGame* game) {
    auto panel = boost::make_shared<BVInterfaceControl>();
    panel->set_game(game);
    return panel;
}

void BrisvaleGameScreen::open_game_menu() {
    // The popup is kept so that on_activate can read its result, and so that a lost focus does not
    // ask for a second menu while this one exists.
    game_menu_ = std::make_shared<GameMenuScreen>(screen_system());
    if (popcap_game::gui::GameScreenSystem* system = screen_system()) system->push_popup(game_menu_);
}

void BrisvaleGameScreen::attach_panel(logic::BaseGame* game) {
    // The old panel goes first, so attaching again replaces it instead of stacking two.
    release_panel();
    interface_panel_ = create_interface_panel(game);
    if (!interface_panel_) return;
    interface_panel_->resize(dimensions());
    attach_control(interface_panel_.get(), 1, 0);
}

void BrisvaleGameScreen::release_panel() {
    if (!interface_panel_) return;
    // The panel was attached as a raw pointer, so it must leave its parent before the reference
    // held here is dropped.
    interface_panel_->remove_from_parent();
    interface_panel_.reset();
}

// The id alone decides which class the action is cast to, without a check at run time. Whoever
// dispatches one of these ids must send the matching action class.
void BrisvaleGameScreen::on_action(const logic::BaseAction& action) {
    if (action.id == ev::attach_game) {
        // Counts left over from an earlier game would keep its layers hidden or frozen in the new
        // one.
        show_counts_.clear();
        freeze_counts_.clear();
        attach_panel(static_cast<const logic::AttachGameAction&>(action).game.get());
    } else if (action.id == ev::detach_game) {
        if (renderable_packets_) renderable_packets_->clear();
        release_panel();
        stop_loader();
    } else if (action.id == ev::attach_scene) {
        const ScenePtr& scene = static_cast<const SceneAction&>(action).scene;
        if (scene) set_title(&scene->name());
        if (scene) start_loader(*scene);
    } else if (action.id == ev::detach_scene) {
        set_title(nullptr);
        stop_loader();
    } else if (action.id == ev::make_app_window) {
        popcap_game::gui::GameScreenSystem* system = screen_system();
        // The panel is rebuilt only where one was already attached and the session still has its
        // game.
        if (interface_panel_ && system && system->session() && system->session()->game())
            attach_panel(system->session()->game().get());
    } else if (action.id == ev::show_control_layer) {
        const auto& layer = static_cast<const ControlLayerAction&>(action);
        std::int32_t& count = show_counts_[layer.layer];
        // Hides and shows are counted so that several callers can overlap. The layer is visible at
        // 0 or above: two hides give -2, one show gives -1 and it stays hidden, and the second
        // show gives 0 and brings it back.
        count += layer.value ? 1 : -1;
        show_control_layer(layer.layer, count >= 0);
    } else if (action.id == ev::freeze_control_layer) {
        const auto& layer = static_cast<const ControlLayerAction&>(action);
        std::int32_t& count = freeze_counts_[layer.layer];
        // The sign is turned round here: true takes one off, and the layer is frozen below 0. Two
        // freezes give -2 and need two releases.
        count += layer.value ? -1 : 1;
        freeze_control_layer(layer.layer, count < 0);
    } else if (action.id == ev::set_sub_layer_min_priority) {
        const auto& set = static_cast<const SubLayerMinPriorityAction&>(action);
        set_sub_layer_min_priority(set.layer, set.sub_layer, set.min_priority);
    } else if (action.id == ev::want_game_menu) {
        open_game_menu();
    } else if (action.id == ev::app_lost_focus) {
        // The wish is only noted; calculate opens the menu once no scene is loading.
        if (!game_menu_ && cv::debug_pause_on_lost_focus.value()) game_menu_wanted_ = true;
    } else if (action.id == ev::take_camera) {
        take_camera(static_cast<const TakeCameraAction&>(action).object);
    } else if (action.id == ev::create_input_mask) {
        // The screen owns the editor and hands the dispatcher a plain pointer. calculate destroys
        // the editor after it reports that it is finished.
        input_mask_editor_ =
            std::make_unique<CreateInputMaskControl>(static_cast<const CreateInputMaskAction&>(action).target);
        if (logic::ActionDispatcher* actions = dispatcher())
            actions->dispatch(logic::AttachControlAction(input_mask_editor_.get(), 2, 0));
    }
}

// A null name puts the application's own title back. In design mode a scene name is appended to
// that title, not to the text now in the window, so names never pile up.
void BrisvaleGameScreen::set_title(const std::string* scene_name) {
    if (!popcap::debug_design_mode()) return;
    Sexy::SexyAppBase* app = framework_app();
    if (!app) return;
    std::wstring title = app->mTitle;
    if (scene_name) title += L" - " + widen(*scene_name);
    SetWindowTextW(app->GetWindow(), title.c_str());
}

void BrisvaleGameScreen::dispatch_show_interface(bool show) {
    // Layer 1 is where attach_panel puts the panel. Going through the dispatcher lets on_action
    // count this request with those of other callers.
    if (logic::ActionDispatcher* actions = dispatcher()) actions->dispatch(ControlLayerAction(ev::show_control_layer, 1, show));
}

// Starts the worker only if the resource manager still has something to load; otherwise no thread,
// progress picture or loading action is made.
void BrisvaleGameScreen::start_loader(const logic::BaseScene& scene) {
    boost::shared_ptr<SceneResourcesObject> resources = get_scene_resources(scene);
    if (!resources || manager_idle()) return;
    // There is one job and one thread, so an earlier load must be joined before either is set up
    // again.
    stop_loader();
    if (Sexy::SexyAppBase* app = framework_app()) app->SetLoadingMode(true);
    loading_resources_ = resources;
    progress_renderable_ = boost::make_shared<LoadingProgressRenderable>();
    progress_renderable_->set_progress(manager_progress());
    // The job holds a plain pointer; loading_resources_ is the reference that keeps the object
    // alive until the thread is joined.
    loader_job_.resources = resources.get();
    // stop_loader leaves the flag set, so it must be cleared before the new thread starts, or that
    // thread would quit at once.
    loader_job_.stop.store(false);
    loader_thread_ = orvex::start_thread([job = &loader_job_] {
        // An exception that left the thread's function would end the program. Both handlers log it
        // and let the thread finish, with the remaining resources not loaded by it.
        try {
            while (!job->stop.load() && job->resources->load_next()) {
            }
        } catch (const std::exception& e) {
            ORVEX_LOG(screen_channel(), log_error) << "loading the scene's resources failed: " << e.what() << std::endl;
        } catch (...) {
            ORVEX_LOG(screen_channel(), log_error) << "loading the scene's resources failed" << std::endl;
        }
    });
    logic::ActionDispatcher* actions = dispatcher();
    if (!actions) return;
    actions->dispatch(logic::AddRenderableAction(progress_renderable_, 1, 0));
    // This hide is paired with the show in stop_loader, which keeps the layer's count balanced.
    dispatch_show_interface(false);
    actions->dispatch(logic::BaseAction(ev::start_resources_loading));
}

// Can be called with nothing running, or twice: each of the three parts tests its own state and
// clears it.
void BrisvaleGameScreen::stop_loader() {
    if (loader_thread_.joinable()) {
        loader_job_.stop.store(true);
        // The flag is read between two load_next calls, so the join waits for the call in progress
        // to return.
        loader_thread_.join();
        loader_job_.resources = nullptr;
    }
    if (progress_renderable_) {
        popcap_game::gui::GameScreenSystem* system = screen_system();
        const logic::BaseGamePtr game = system && system->session() ? system->session()->game() : nullptr;
        const auto* brisvale = dynamic_cast<const BrisvaleGame*>(game.get());
        // During a change of scene the loading mode stays on, so this stop does not switch it off.
        if (!(brisvale && brisvale->is_changing_scene()))
            if (Sexy::SexyAppBase* app = framework_app()) app->SetLoadingMode(false);
        progress_renderable_->remove();
        progress_renderable_.reset();
        dispatch_show_interface(true);
    }
    if (loading_resources_) {
        // Only a full load is announced: 12 of 12 sends resources_loaded, 11 of 12 does not. The
        // reference is dropped before the dispatch, so a handler that leads back into stop_loader
        // finds nothing left to do.
        const bool complete = loading_resources_->loaded_count() == loading_resources_->total_count();
        loading_resources_.reset();
        if (complete)
            if (logic::ActionDispatcher* actions = dispatcher()) actions->dispatch(logic::BaseAction(ev::resources_loaded));
    }
}

void BrisvaleGameScreen::calculate() {
    BaseGameScreen::calculate();
    if (input_mask_editor_ && input_mask_editor_->is_finished()) input_mask_editor_.reset();
    if (loading_resources_) {
        // The manager's state ends the load, not the end of the thread, which stop_loader then
        // joins.
        if (manager_idle())
            stop_loader();
        else if (progress_renderable_)
            progress_renderable_->set_progress(manager_progress());
    }
    // A menu wanted during a load waits here until the load is over.
    if (game_menu_wanted_ && !loading_resources_) {
        game_menu_wanted_ = false;
        open_game_menu();
    }
    if (renderable_packets_) renderable_packets_->remove_finished();
}

void BrisvaleGameScreen::on_activate() {
    BaseGameScreen::on_activate();
    options_screen_.reset();
    if (!game_menu_) return;
    // The result is read before the menu is dropped. Clearing game_menu_ also lets a later loss of
    // focus ask for a menu again.
    const std::int32_t result = game_menu_->result();
    game_menu_.reset();
    popcap_game::gui::GameScreenSystem* system = screen_system();
    if (result == GameMenuScreen::options) {
        options_screen_ = std::make_shared<OptionsScreen>(system);
        if (system) system->push_popup(options_screen_);
    } else if (result == GameMenuScreen::save_and_exit && system && system->session()) {
        // The local reference keeps the session alive through both calls. Saving comes before
        // detaching, while the session still has its game.
        const boost::shared_ptr<logic::BaseGameSession> session = system->session();
        if (session->game()) save_game(session->game(), session->user());
        session->detach_game();
    }
}

// Flies a picture of the panel from the middle of the object to the panel's own place. An object
// at (100, 60) of size 40 by 20 gives a start at (120, 70). If the object is not a renderable one,
// or there is no panel, neither the flight nor the show request happens.
void BrisvaleGameScreen::take_camera(logic::BaseSceneObject* object) {
    const auto* camera = dynamic_cast<RenderableSceneObject*>(object);
    if (!camera || !interface_panel_ || !renderable_packets_) return;
    popcap_game::ImagePtr picture(popcap::create_control_image(interface_panel_.get()));
    const math::Point2<int> at = camera->position();
    const math::Dimensions2<int> size = camera->dimensions();
    auto flight = boost::make_shared<ComeUpFromPointImageRenderable>(
        picture, math::Point2<int>{at.x + size.width / 2, at.y + size.height / 2}, interface_panel_->position(), 500.0f);
    flight->set_acceleration(5000.0f);
    // The interface is asked to show only when the flight ends. The callback captures the screen,
    // so the flight must not run after it is gone.
    flight->set_finish_callback([this] { dispatch_show_interface(true); });
    renderable_packets_->add(flight, 1, 0, std::string());
}

// ---------------------------------------------------------------- keys

BrisvaleGameScreen::InputHandler::InputHandler(BrisvaleGameScreen* screen) : screen_(screen) {}

BrisvaleGameScreen::InputHandler::~InputHandler() = default;

popcap::EventFilterResult BrisvaleGameScreen::InputHandler::filter_event(const popcap::events::Event& event) {
    return dynamic_cast<const popcap::KeyPressEvent*>(&event) != nullptr;
}

popcap::EventProcessResult BrisvaleGameScreen::InputHandler::process_event(const popcap::events::Event& event) {
    const auto* key = dynamic_cast<const popcap::KeyPressEvent*>(&event);
    // A key that another control is processing is left to that control, and keys do nothing during
    // a load. The result is false even for a key handled here.
    if (key && !event.processing_control() && screen_ && !screen_->is_loading()) handle_key(key->key_code());
    return false;
}

} // namespace orvex::brisvale
