// The screen stack bound to the framework: the root control of every basic
// screen is in the widget manager while the screen is on the stack, every
// mouse and keyboard input reaches the controls as an event, the control
// under a resting cursor shows its tooltip, and window messages reach a hook.
#pragma once

#include "orvex/popcap/Events.h"
#include "orvex/screens/ScreenSystem.h"

#include <sexy/InputProcessorBase.h>
#include <win/types.h>

#include <memory>

namespace Sexy {
class ResourceManager;
class WidgetManager;
} // namespace Sexy

namespace orvex::popcap {

class ChangeScreenEffect;
class Control;
class ScreenSystem_Impl_;
class Tooltip;

class ScreenSystem : public screens::ScreenSystem {
public:
    ScreenSystem(Sexy::WidgetManager* widget_manager, Sexy::ResourceManager* resource_manager);
    ~ScreenSystem() override;

    void on_commands_executed() override;
    void on_screen_pushed(const screens::ScreenPtr& screen) override;
    void on_screen_pushed_popup(const screens::ScreenPtr& screen) override;
    void on_screen_popping() override;
    void after_calculate() override;
    bool can_execute_commands() override;
    // The frame's calculation; with a change effect installed it also steps
    // the effect while the stack is suspended.
    void calculate();
    // BasicScreen::place_on_window for every basic screen, bottom first.
    virtual void place_screens();
    // Every message of the game window.
    virtual void on_window_message(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {}

    // Offers the event to the interested controls (dropped while screen
    // commands are pending); the first processor is recorded in the event.
    void dispatch_event(const events::Event& event);
    Sexy::WidgetManager* widget_manager() const;
    Sexy::ResourceManager* resource_manager() const;
    void set_cursor(int cursor);
    void set_change_effect(std::shared_ptr<ChangeScreenEffect> effect);
    const std::shared_ptr<ChangeScreenEffect>& change_effect() const;
    // Called by the application's window procedure for every message.
    void handle_window_message(UINT message, WPARAM wParam, LPARAM lParam);

    // Tooltips.
    void update_tooltip(int x, int y);
    std::shared_ptr<Control> find_tooltip_at(int x, int y);
    void show_tooltip(const std::shared_ptr<Control>& tooltip);
    void hide_tooltip_if_left(int x, int y);
    // The tooltip being shown, null when none.
    std::shared_ptr<Control> current_tooltip() const;
    // The input hook installed in the widget manager.
    const std::shared_ptr<Sexy::InputProcessorBase>& input_processor() const;

private:
    std::unique_ptr<ScreenSystem_Impl_> impl_;
};

// Places a tooltip of size (w, h) for the cursor (x, y) on a window W wide.
void place_tooltip(Control* tooltip, int x, int y);

// The widget manager's input hook: turns every framework callback into one
// event for the screen system.
class SexyInputProcessor : public Sexy::InputProcessorBase {
public:
    explicit SexyInputProcessor(ScreenSystem* system);
    ~SexyInputProcessor() override;

    void mouse_move(int x, int y) override;
    void mouse_down(int x, int y, int count) override;
    void mouse_up(int x, int y, int count) override;
    void mouse_wheel(int amount) override;
    void mouse_hover(int x, int y) override;
    void mouse_leave() override;
    void key_up(int key) override;
    void key_down(int key) override;
    void key_char(wchar_t ch) override;

    const Input& input() const { return input_; }
    // The system goes away: no more input reaches it.
    void forget_system() { system_ = nullptr; }

private:
    void rearm_hover();

    ScreenSystem* system_;
    Input input_;
};

} // namespace orvex::popcap
