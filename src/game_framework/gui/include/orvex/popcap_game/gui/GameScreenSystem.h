// The screen system of the adventure framework's application: it owns the
// game session, pushes a game screen when a game is attached and pops it when
// the game is detached, updates the session once per frame unless paused,
// and turns cursor names into framework cursors or custom cursor drawers.
#pragma once

#include "orvex/popcap/ScreenSystem.h"
#include "orvex/popcap_game/logic/Objects.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Sexy {
class BaseCursorDrawer;
}

namespace orvex::popcap {
class App;
}

namespace orvex::popcap_game::gui {

class BaseGameScreen;

class GameScreenSystem : public popcap::ScreenSystem {
public:
    // Over the application's widget and resource managers; the application
    // may be null (no widgets, no logic step).
    explicit GameScreenSystem(popcap::App* app);
    // Unsubscribes, then releases the game screen and the session.
    ~GameScreenSystem() override;

    // The frame's update: the change effect, then the session (unless
    // paused), then the game screen of a detached game is released.
    void after_calculate() override;
    // A key-down of F8 toggles the Lua debug window.
    void on_window_message(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A framework cursor number in, the number to use out.
    virtual int map_cursor(int cursor);
    // "cursors/" + name: a picture, else an a3d animation of the game
    // resources; empty when there is neither.
    virtual std::shared_ptr<Sexy::BaseCursorDrawer> custom_cursor_drawer(const std::string& name);
    virtual boost::shared_ptr<logic::BaseGameSession> create_game_session();
    virtual std::shared_ptr<BaseGameScreen> create_game_screen();

    // Run once by the application: the session, then one handler for the
    // screen system's actions on its dispatcher.
    void initialise();
    // Queues the push of the game screen, then attaches it to the game.
    void push_game_screen();

    // The application's logic step in seconds (0 without an application).
    float frame_seconds() const;
    bool is_paused() const { return pause_level_ > 0; }
    std::int32_t pause_level() const { return pause_level_; }
    // Empty until initialise.
    const boost::shared_ptr<logic::BaseGameSession>& session() const { return session_; }
    const std::shared_ptr<BaseGameScreen>& game_screen() const { return game_screen_; }
    bool game_attached() const { return game_attached_; }
    bool screen_not_pushed() const { return screen_not_pushed_; }
    popcap::App* app() const { return app_; }

private:
    void on_action(const logic::BaseAction& action);
    void change_cursor(const std::string& name);

    popcap::App* app_;
    boost::shared_ptr<logic::BaseGameSession> session_;
    std::shared_ptr<BaseGameScreen> game_screen_;
    bool game_attached_ = false;
    bool screen_not_pushed_ = false;
    std::unique_ptr<logic::PacketActionRegistrator> registrator_;
    std::int32_t pause_level_ = 0;
};

// The framework cursor of a cursor name, compared exactly: "normal" 0,
// "none" 11, "hand" 1, anything else 12 (custom, drawn by a drawer of that name).
int cursor_kind(const std::string& name);

} // namespace orvex::popcap_game::gui
