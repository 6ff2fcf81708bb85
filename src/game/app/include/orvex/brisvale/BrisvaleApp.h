// The game's application and the screen system it runs: the session and the
// game screen of the game, and cursors whose name begins with "text" showing
// a caption (optionally beside a pointer) that stays inside the window.
#pragma once

#include "orvex/popcap_game/gui/App.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class BrisvaleApp;

class BrisvaleScreenSystem : public popcap_game::gui::GameScreenSystem {
public:
    // Read once per cursor name under "root/gui/cursors/custom/" + name.
    struct CursorParams {
        bool force_custom = false;
        math::Point2<int> offset{0, 0};
        std::string h_align = "left";
        std::string v_align = "top";
        std::shared_ptr<popcap::PopCapPropertyHolder> holder;
    };

    explicit BrisvaleScreenSystem(BrisvaleApp* app);
    ~BrisvaleScreenSystem() override;
    BrisvaleApp* app() const { return app_; }

    // The base update; then a framework cursor change ends a forcing.
    void after_calculate() override;
    // Ends a forcing; remembers the number.
    int map_cursor(int cursor) override;
    // Text cursors and forced custom cursors; empty while custom cursors
    // stay off (the hand shows).
    std::shared_ptr<Sexy::BaseCursorDrawer> custom_cursor_drawer(const std::string& name) override;
    // A BrisvaleGameSession.
    boost::shared_ptr<popcap_game::logic::BaseGameSession> create_game_session() override;
    // A BrisvaleGameScreen.
    std::shared_ptr<popcap_game::gui::BaseGameScreen> create_game_screen() override;

    bool custom_forced() const { return custom_forced_; }
    std::int32_t last_cursor() const { return last_cursor_; }
    const std::map<std::string, std::shared_ptr<CursorParams>>& cursor_params() const { return cursor_params_; }

private:
    std::shared_ptr<CursorParams> params_for(const std::string& key, bool text, const std::string& node);
    std::shared_ptr<Sexy::BaseCursorDrawer> text_cursor_drawer(const std::string& name);
    void switch_custom_off();

    BrisvaleApp* app_;
    std::map<std::string, std::shared_ptr<CursorParams>> cursor_params_;
    bool custom_forced_ = false;
    std::int32_t last_cursor_ = 0;
};

class BrisvaleApp : public popcap_game::gui::App {
public:
    BrisvaleApp() = default;
    // The survey's kept picture, then the design-mode tools' instances go.
    ~BrisvaleApp() override;
    popcap_game::gui::GameScreenSystem* create_screen_system() override;
    // The main menu's first frame starts decoding while the window opens.
    void on_resource_loaders_ready() override;
    // Asked when the window is closed: may_close of the application's own
    // screen system.
    bool can_close() override;
    // Saves the session's game for its user when it has both, then gives the
    // survey screen its chance: false only when the survey was pushed
    // instead of closing.
    static bool may_close(BrisvaleScreenSystem* screens);
    BrisvaleScreenSystem* brisvale_screen_system() const;
};

} // namespace orvex::brisvale
