// The screen on which the game is played: the framework's game screen with
// the interface panel under the scene's heads-up controls, a loader thread
// that steps a newly entered scene's resources behind a progress picture,
// counted showing and freezing of the control layers, the game menu and the
// options screen, the camera picture flying into the panel, the design-mode
// input-mask editor and window title, and the game's keys.
#pragma once

#include <orvex/popcap/Control.h>
#include <orvex/popcap_game/gui/BaseGameScreen.h>
#include <orvex/popcap_game/logic/ActionDispatcher.h>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <thread>

namespace orvex::popcap_game::logic {
class BaseGame;
class BaseScene;
class BaseSceneObject;
} // namespace orvex::popcap_game::logic

namespace orvex::brisvale {

class CreateInputMaskControl;
class GameMenuScreen;
class InterfaceControl;
class LoadingProgressRenderable;
class OptionsScreen;
class PacketRenderables;
class SceneResourcesObject;

// "take_camera": the scene object whose picture goes into the panel.
struct TakeCameraAction : popcap_game::logic::BaseAction {
    explicit TakeCameraAction(popcap_game::logic::BaseSceneObject* o);
    popcap_game::logic::BaseSceneObject* object;
};

// "glue_scene_objects": whether Alt was held.
struct GlueSceneObjectsAction : popcap_game::logic::BaseAction {
    explicit GlueSceneObjectsAction(bool alt);
    bool alt;
};

class BrisvaleGameScreen : public popcap_game::gui::BaseGameScreen {
public:
    // Turns key presses into the game's actions; never processes an event.
    class InputHandler : public popcap::Control {
    public:
        explicit InputHandler(BrisvaleGameScreen* screen);
        ~InputHandler() override;

        popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
        popcap::EventProcessResult process_event(const popcap::events::Event& event) override;

        // The key's actions (codes are Windows virtual-key codes).
        void handle_key(int code);

    private:
        BrisvaleGameScreen* screen_;
    };

    // Subscribes at once on the session's dispatcher: the screen is made
    // while "attach_game" is dispatched, and that dispatch reaches it.
    explicit BrisvaleGameScreen(popcap_game::gui::GameScreenSystem* system);
    // Stops the loader first.
    ~BrisvaleGameScreen() override;

    void on_activate() override;
    void calculate() override;
    std::shared_ptr<popcap::GrmLoadingScreen> create_loading_screen() override;

    // A BVInterfaceControl given the game.
    virtual boost::shared_ptr<InterfaceControl> create_interface_panel(popcap_game::logic::BaseGame* game);
    // A new game menu kept and pushed as a popup.
    virtual void open_game_menu();

    const boost::shared_ptr<InterfaceControl>& interface_panel() const { return interface_panel_; }
    InputHandler* key_control() const { return key_control_.get(); }
    const boost::shared_ptr<SceneResourcesObject>& loading_resources() const { return loading_resources_; }
    const boost::shared_ptr<LoadingProgressRenderable>& progress_renderable() const { return progress_renderable_; }
    bool is_loading() const { return loading_resources_ != nullptr; }
    bool loader_running() const { return loader_thread_.joinable(); }
    const std::shared_ptr<GameMenuScreen>& game_menu() const { return game_menu_; }
    const std::shared_ptr<OptionsScreen>& options_screen() const { return options_screen_; }
    bool game_menu_wanted() const { return game_menu_wanted_; }
    std::int32_t show_count(std::int32_t index) const;
    std::int32_t freeze_count(std::int32_t index) const;
    CreateInputMaskControl* input_mask_editor() const { return input_mask_editor_.get(); }
    popcap_game::logic::ActionDispatcher* dispatcher() const;

private:
    struct LoaderJob {
        SceneResourcesObject* resources = nullptr;
        std::atomic<bool> stop{false};
    };

    void on_action(const popcap_game::logic::BaseAction& action);
    void attach_panel(popcap_game::logic::BaseGame* game);
    void release_panel();
    void start_loader(const popcap_game::logic::BaseScene& scene);
    void stop_loader();
    void set_title(const std::string* scene_name);
    void take_camera(popcap_game::logic::BaseSceneObject* object);
    void dispatch_show_interface(bool show);

    boost::shared_ptr<InterfaceControl> interface_panel_;
    std::shared_ptr<InputHandler> key_control_;
    boost::shared_ptr<SceneResourcesObject> loading_resources_;
    boost::shared_ptr<LoadingProgressRenderable> progress_renderable_;
    std::map<std::int32_t, std::int32_t> show_counts_;
    std::map<std::int32_t, std::int32_t> freeze_counts_;
    std::shared_ptr<GameMenuScreen> game_menu_;
    std::shared_ptr<OptionsScreen> options_screen_;
    bool game_menu_wanted_ = false;
    std::thread loader_thread_;
    LoaderJob loader_job_;
    std::unique_ptr<popcap_game::logic::PacketActionRegistrator> registrator_;
    std::unique_ptr<PacketRenderables> renderable_packets_;
    std::unique_ptr<CreateInputMaskControl> input_mask_editor_;
};

} // namespace orvex::brisvale
