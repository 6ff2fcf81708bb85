// The screen in which a game is played: under its root control an input
// control that hands cursor and key input to the game's input handlers, three
// render layer controls and a plain control for the interface controls.
// Renderables, controls and input handlers arrive as actions on the session's
// dispatcher while a game is attached.
#pragma once

#include "orvex/VitalityInformer.h"
#include "orvex/popcap/BasicScreen.h"
#include "orvex/popcap/Control.h"
#include "orvex/popcap_game/Renderables.h"
#include "orvex/popcap_game/logic/ActionDispatcher.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace orvex::popcap_game::logic {
class BaseInputHandler;
}

namespace orvex::popcap_game::gui {

class GameScreenSystem;

// A control drawing one set of render layers; its renderables advance only
// when it is drawn, by all the time gathered since the previous draw.
class RenderLayerControl : public popcap::Control {
public:
    RenderLayerControl();
    ~RenderLayerControl() override;

    // Gathers time for the next draw.
    void update(float seconds) { pending_seconds_ += seconds; }
    void add_renderable(const BaseRenderablePtr& renderable, std::int32_t sub_layer);
    // The sub-layer's minimum depth (the layers grow to hold it).
    void set_min_priority(std::int32_t sub_layer, std::int32_t value);
    // Advances the renderables by the gathered time, then draws them.
    void on_draw(Sexy::Graphics* g) override;

    RenderLayers& layers() { return layers_; }
    float pending_seconds() const { return pending_seconds_; }

private:
    RenderLayers layers_;
    float pending_seconds_ = 0;
};

class BaseGameScreen : public popcap::BasicScreen {
public:
    // Hands cursor and key input to the input handlers of the game; never
    // processes an event, so controls beneath still receive it.
    class InputHandler : public popcap::Control {
    public:
        explicit InputHandler(BaseGameScreen* screen);
        ~InputHandler() override;

        popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
        popcap::EventProcessResult process_event(const popcap::events::Event& event) override;

        // Appended, then told the last point (as already handled).
        void attach(logic::BaseInputHandler* handler);
        // Its first occurrence goes; nothing when absent.
        void detach(logic::BaseInputHandler* handler);
        // The attached handlers in attach order.
        std::vector<logic::BaseInputHandler*> handlers() const;
        math::Point2<int> last_point() const { return {last_x_, last_y_}; }

    private:
        // Every live handler, including those attached meanwhile.
        void send_position(math::Point2<int> point, bool handled);
        template <class F>
        void deliver(F call);

        BaseGameScreen* screen_;
        std::int32_t last_x_ = 0;
        std::int32_t last_y_ = 0;
        // Null entries are handlers detached during a walk, dropped after it.
        std::vector<logic::BaseInputHandler*> handlers_;
        int walking_ = 0;
    };

    explicit BaseGameScreen(GameScreenSystem* system);
    ~BaseGameScreen() override;

    // Shows and hides effects; then, unless the screen system is paused,
    // gathers the logic step in the enabled layers (the top layer always).
    void calculate() override;
    void on_activate() override;

    // Right after the push: the controls under the root, sized to the
    // application, and the subscriptions on the session's dispatcher.
    virtual void attach_game(GameScreenSystem* system);
    // Before the pop: unsubscribes, then takes the controls off the root.
    virtual void detach_game();

    // 0 scene layer, 1 interface control, other values the interface layer.
    void show_control_layer(std::int32_t index, bool visible);
    void freeze_control_layer(std::int32_t index, bool frozen);
    // 0 to 2: the render layer control; other indices do nothing.
    void set_sub_layer_min_priority(std::int32_t index, std::int32_t sub_layer, std::int32_t value);
    // Makes the control the parent's child of that priority and reorders
    // the parent's prioritised children, ascending (highest on top);
    // unknown indices do nothing.
    void attach_control(popcap::Control* control, std::int32_t layer, std::int32_t priority);

    GameScreenSystem* screen_system() const { return system_; }
    InputHandler* input_control() const { return input_control_.get(); }
    RenderLayerControl& scene_layer() { return scene_layer_; }
    popcap::Control& interface_control() { return interface_control_; }
    RenderLayerControl& interface_layer() { return interface_layer_; }
    RenderLayerControl& top_layer() { return top_layer_; }
    // "attach_control" parent of a layer index; null for an unknown one.
    popcap::Control* control_layer(std::int32_t index);
    // "add_renderable" target of an index; null for an unknown one.
    RenderLayerControl* render_layer(std::int32_t index);
    // The priority kept for a child of the parent; false when none is kept.
    bool priority_of(popcap::Control* parent, popcap::Control* child, std::int32_t& priority) const;
    bool is_game_attached() const { return registrator_ != nullptr; }

private:
    struct Prioritised {
        VitalityToken control;
        std::int32_t priority;
    };

    void on_action(const logic::BaseAction& action);
    void reorder(popcap::Control* parent);

    GameScreenSystem* system_;
    std::shared_ptr<InputHandler> input_control_;
    RenderLayerControl scene_layer_;
    popcap::Control interface_control_;
    RenderLayerControl interface_layer_;
    RenderLayerControl top_layer_;
    std::map<popcap::Control*, std::vector<Prioritised>> priorities_;
    std::unique_ptr<logic::PacketActionRegistrator> registrator_;
};

} // namespace orvex::popcap_game::gui
