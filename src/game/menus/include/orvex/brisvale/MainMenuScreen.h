// The game's front screen, over the framework's main menu base (logos, the
// loading bar, the intro, the background). It builds its buttons and texts
// from "root/gui/main_menu", makes sure a player profile is chosen, plays
// the menu music, shows the version and the copyright line, preloads the
// first scene on a thread and opens the child screens. It stays at the
// bottom of the stack for the whole run.
#pragma once

#include "orvex/brisvale/HighScores.h"

#include <orvex/popcap/BasicScreen.h>
#include <orvex/popcap/Control.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap_game/gui/BaseMainMenuScreen.h>

#include <sexy/Color.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Sexy {
class Font;
class Image;
class SexyAppBase;
} // namespace Sexy

namespace orvex::resources {
class GroupResourceManager;
} // namespace orvex::resources

namespace orvex::popcap {
class BasicButton;
class PopCapPropertyHolder;
class StaticString;
} // namespace orvex::popcap

namespace orvex::popcap_game {
class GameResources;
namespace gui {
class ButtonWithSpots;
class StringPushButtonProp;
} // namespace gui
namespace logic {
class BaseAction;
class PacketActionRegistrator;
} // namespace logic
} // namespace orvex::popcap_game

namespace orvex::brisvale {

class BrisvaleGame;
class BrisvaleGameSession;
class HighScoresScreen;
class ImageFaderScreen;
class MenuRenderable;
class MusicBackEnd;
class NewOrContinueGameScreen;
class NewPlayerScreen;
class OptionsScreen;
class SceneResourcesObject;
class SelectPlayerScreen;

// Plays the menu song once, then waits 60 s of silence before playing it
// again; for 30 s after a fade-in (coming back from a game) it restarts at
// once when it ends.
class MenuMusicPlayer {
public:
    enum State { idle = 0, playing = 1, waiting = 2, faded_out = 3 };
    static constexpr float replay_delay = 60.0f;
    static constexpr float guard_time = 30.0f;
    static constexpr double fade_out_speed = 0.004;
    static constexpr double fade_in_speed = 0.002;

    explicit MenuMusicPlayer(std::shared_ptr<MusicBackEnd> back_end);
    // Stops the song.
    ~MenuMusicPlayer();
    MenuMusicPlayer(const MenuMusicPlayer&) = delete;
    MenuMusicPlayer& operator=(const MenuMusicPlayer&) = delete;

    void play(int song);
    void update(float seconds);
    void fade_out();
    void fade_in();

    int song() const { return song_; }
    int state() const { return state_; }
    float countdown() const { return countdown_; }
    float guard() const { return guard_; }

private:
    void restart();

    std::shared_ptr<MusicBackEnd> back_end_;
    int song_ = -1;
    float countdown_ = 0;
    float guard_ = 0;
    int state_ = idle;
};

// The black fade that covers starting or continuing a game: a fade-out
// darkens to black over its time, runs the callback (with the
// application's loading mode off) and pushes a fade-in of the same time.
class FadeScreen : public popcap::BasicScreen {
public:
    FadeScreen(popcap::BasicScreen* owner, float seconds, std::function<void()> callback, bool fade_out);
    ~FadeScreen() override;
    void calculate() override;
    void on_draw(Sexy::Graphics* g) override;

    float time_left() const { return left_; }
    bool is_done() const { return done_; }
    bool fades_out() const { return fade_out_; }
    // The alpha of the black veil now.
    float alpha() const;

private:
    popcap::BasicScreen* owner_;
    std::function<void()> callback_;
    float total_;
    float left_;
    bool fade_out_;
    bool done_ = false;
    bool finished_ = false;
};

class MainMenuScreen : public popcap_game::gui::BaseMainMenuScreen {
public:
    static constexpr const char* skin_path_name = "root/gui/main_menu";

    // One line of text: the product version.
    class ProductVersion : public popcap::Control {
    public:
        ProductVersion(const std::string& node, const std::string& version,
                       boost::weak_ptr<popcap_game::GameResources> resources);
        ~ProductVersion() override;
        void on_draw(Sexy::Graphics* g) override;
        // The game resources' font of the name, else a system font for
        // "sys(face[, size])" (12 without a valid size, at most 50).
        void select_font(const std::string& name);
        const std::shared_ptr<Sexy::Font>& font() const { return font_; }
        const std::wstring& text() const { return text_; }

    private:
        std::unique_ptr<popcap::PropertyControlHolder> holder_;
        boost::weak_ptr<popcap_game::GameResources> resources_;
        std::shared_ptr<Sexy::Font> font_;
        std::wstring text_;
        Sexy::Color colour_{0, 0, 0, 255};
    };

    struct ButtonSlot {
        std::shared_ptr<popcap::BasicButton> button;
        std::shared_ptr<popcap::PropertyControlHolder> holder;
    };
    enum ButtonIndex { start_button = 0, high_scores_button, options_button, exit_button, extra_button };

    MainMenuScreen(popcap_game::gui::GameScreenSystem* system, Sexy::SexyAppBase* app);
    // Stops the preload thread first.
    ~MainMenuScreen() override;

    void on_stop() override;
    // Acts on the answer of the screen it opened, shows the high scores after
    // a completed scenario.
    void on_activate() override;
    void calculate() override;
    // Builds the menu once its resources are loaded.
    void build_content(popcap::Control& content) override;
    void on_intro_started() override;
    void on_menu_shown() override;
    boost::shared_ptr<popcap_game::BaseProgressRenderable> create_progress_renderable() override;
    popcap_game::BaseRenderablePtr create_background_renderable() override;

    virtual boost::shared_ptr<BrisvaleGame> create_game();
    // The resources the preload thread fills, made as the preload starts.
    virtual boost::shared_ptr<SceneResourcesObject> create_scene_resources();
    virtual void on_game_attached();
    virtual void on_game_detached();
    virtual void on_extra_button() {}
    virtual void create_controls(popcap::Control& menu);
    virtual void create_start_button(popcap::Control& parent, ButtonSlot& slot);
    virtual void create_high_scores_button(popcap::Control& parent, ButtonSlot& slot);
    virtual void create_options_button(popcap::Control& parent, ButtonSlot& slot);
    virtual void create_exit_button(popcap::Control& parent, ButtonSlot& slot);
    virtual void create_extra_button(popcap::Control&, ButtonSlot&) {}
    virtual bool clears_music_mode_in_game() const { return true; }

    // Shows the logos first and, for a path, plays that intro before the menu.
    void set_intro(const std::string& path);

    void open_high_scores();
    void open_options();
    void exit_menu();
    void on_logoff();
    // Opens "website.url" beside the program when it exists.
    void open_website();
    void update_logoff_text();
    // A new version line in the parent (null: the current one's parent).
    void rebuild_version(popcap::Control* parent = nullptr);

    // Game start.
    void start_preload();
    // Ends the preload thread (when there is one) and hands over what it loaded.
    boost::shared_ptr<SceneResourcesObject> take_preloaded();
    bool start_new_game();
    bool continue_saved_game();
    void on_start_clicked();
    // A fade-out of 0.5 s that runs the action at full black.
    void fade_into(std::function<bool()> action);

    // Queues on the manager's loaders the pictures, fonts and animations the
    // menu's first frame draws, the new player's window over it included, so
    // that they decode while the window opens.
    static void prefetch_first_frame(resources::GroupResourceManager& manager);

    // For the music and the tests.
    static void set_music_back_end(std::shared_ptr<MusicBackEnd> back_end);
    MenuMusicPlayer& music() { return music_; }
    int song() const { return song_; }
    int title_sound() const { return title_sound_; }
    int menu_handler() const { return menu_handler_.number(); }
    float title_countdown() const { return title_countdown_; }
    bool has_preload_thread() const { return preload_.joinable(); }
    const ButtonSlot& button(ButtonIndex index) const { return buttons_.at(index); }
    popcap_game::gui::StringPushButtonProp* logoff_button() const { return logoff_.get(); }
    popcap_game::gui::ButtonWithSpots* logo_button() const { return logo_.get(); }
    ProductVersion* version() const { return version_.get(); }
    popcap::StaticString* copyright() const { return copyright_.get(); }
    bool has_foreground() const { return foreground_host_ != nullptr; }
    int highlight_row() const { return highlight_; }
    const std::shared_ptr<HighScores::Record>& out_of_board_record() const { return out_of_board_; }
    const std::shared_ptr<NewOrContinueGameScreen>& new_or_continue_screen() const { return new_or_continue_; }
    const std::shared_ptr<SelectPlayerScreen>& select_player_screen() const { return select_player_; }
    const std::shared_ptr<NewPlayerScreen>& new_player_screen() const { return new_player_; }
    const std::shared_ptr<HighScoresScreen>& high_scores_screen() const { return high_scores_; }
    const std::shared_ptr<ImageFaderScreen>& image_fader_screen() const { return image_fader_; }
    const std::shared_ptr<OptionsScreen>& options_screen() const { return options_; }
    Sexy::Widget* widget() const;

private:
    class StaticRenderable;

    BrisvaleGameSession* game_session() const;
    void on_action(const popcap_game::logic::BaseAction& action);
    void install_cursor_drawers();
    void create_foreground(popcap::Control& menu);
    void create_image_button(popcap::Control& parent, ButtonSlot& slot, const std::string& word);
    int preload_thread(const boost::shared_ptr<SceneResourcesObject>& resources);
    void unload_renderables();
    void set_music_mode(const std::string& mode);

    Sexy::SexyAppBase* app_;
    std::thread preload_;
    std::atomic<bool> stop_preload_{false};
    // Opened once the frame after the start of the preload is on the screen
    // (or when the preload is stopped): the thread waits for it, so the
    // menu's first frame is not drawn beside the preload's loading.
    struct PreloadGate;
    std::shared_ptr<PreloadGate> preload_gate_;
    boost::shared_ptr<SceneResourcesObject> preloaded_;
    std::unique_ptr<popcap_game::gui::StringPushButtonProp> logoff_;
    std::array<ButtonSlot, 5> buttons_;
    MenuMusicPlayer music_;
    boost::weak_ptr<MenuRenderable> background_renderable_;
    boost::weak_ptr<MenuRenderable> foreground_renderable_;
    std::unique_ptr<StaticRenderable> foreground_host_;
    std::unique_ptr<popcap::PropertyControlHolder> foreground_holder_;
    boost::shared_ptr<popcap_game::gui::ButtonWithSpots> logo_;
    std::shared_ptr<popcap::PropertyControlHolder> logo_holder_;
    std::unique_ptr<ProductVersion> version_;
    std::unique_ptr<popcap::StaticString> copyright_;
    std::shared_ptr<Sexy::Image> final_image_;
    int highlight_ = -1;
    std::shared_ptr<HighScores::Record> out_of_board_;
    std::shared_ptr<NewOrContinueGameScreen> new_or_continue_;
    std::shared_ptr<SelectPlayerScreen> select_player_;
    std::shared_ptr<NewPlayerScreen> new_player_;
    std::shared_ptr<HighScoresScreen> high_scores_;
    std::shared_ptr<ImageFaderScreen> image_fader_;
    std::shared_ptr<OptionsScreen> options_;
    std::unique_ptr<popcap_game::logic::PacketActionRegistrator> subscriptions_;
    bool survey_requested_ = false;
    bool scenario_completed_ = false;
    boost::shared_ptr<popcap_game::BaseProgressRenderable> progress_;
    bool intro_title_ = false;
    float title_countdown_ = -1;
    int song_ = -1;
    int title_sound_ = -1;
    std::unique_ptr<popcap::PopCapPropertyHolder> holder_;
    // The scene design entries of the property window's context menu (design mode).
    popcap::ContextMenuHandle menu_handler_;
};

} // namespace orvex::brisvale
