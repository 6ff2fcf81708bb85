/*
 * Runs the main menu: its music, its buttons and pop-ups, the fade to black, and the way into a
 * game and back. build_content creates the controls, settles which player is active and starts a
 * thread that loads the first scene ahead of time. A start goes through fade_into to
 * start_new_game or continue_saved_game, which attach a game to the session. While the game runs,
 * on_action only notes what happened, and on_activate turns those notes into pop-ups once the menu
 * is on top again. The preload thread shares preloaded_ with the menu, which may be read only
 * after take_preloaded has joined the thread.
 */
#include "orvex/brisvale/MainMenuScreen.h"

#include "orvex/brisvale/BrisvaleGame.h"
#include "orvex/brisvale/BrisvaleGameScenario.h"
#include "orvex/brisvale/BrisvaleGameSession.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/HighScoresScreen.h"
#include "orvex/brisvale/ImageFaderScreen.h"
#include "orvex/brisvale/ImageEffectRenderables.h"
#include "orvex/brisvale/InterfaceControl.h"
#include "orvex/brisvale/MenuSupport.h"
#include "orvex/brisvale/MusicModesManager.h"
#include "orvex/brisvale/NewOrContinueGameScreen.h"
#include "orvex/brisvale/NewPlayerScreen.h"
#include "orvex/brisvale/OptionsScreen.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/SceneDesignAids.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/SelectPlayerScreen.h"

#include <orvex/popcap/Animation3dButton.h>
#include <orvex/popcap/AppValues.h>
#include <orvex/popcap/BasicButton.h>
#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/StaticText.h>
#include <orvex/popcap/Startup.h>
#include <orvex/popcap/resources/A3dResources.h>
#include <orvex/popcap/resources/ImageResources.h>
#include <orvex/popcap/resources/Sounds.h>
#include <orvex/popcap/xml/Document.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/GameResourcesLoaders.h>
#include <orvex/popcap_game/gui/ButtonWithSpots.h>
#include <orvex/popcap_game/gui/GameScreenSystem.h>
#include <orvex/popcap_game/gui/ImageButtonSpot.h>
#include <orvex/popcap_game/gui/LoadingScreen.h>
#include <orvex/popcap_game/gui/StringPushButtonProp.h>
#include <orvex/popcap_game/logic/ActionDispatcher.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueUpdater.h>
#include <resources/GroupResourceManager.h>

#include <m/file_system.h>
#include <m/log.h>
#include <m/text.h>
#include <m/thread.h>
#include <win/kernel.h>
#include <win/shell.h>
#include <win/user.h>

#include <sexy/Font.h>
#include <sexy/Graphics.h>
#include <sexy/Image.h>
#include <sexy/SexyAppBase.h>
#include <sexy/SysFont.h>
#include <sexy/Widget.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace orvex::brisvale {

namespace cv = popcap::config_values;
namespace ev = popcap_game::logic::events;
namespace props = orvex::properties;
using popcap_game::gui::StringPushButtonProp;

// ---- Menu music --------------------------------------------------------------------------

MenuMusicPlayer::MenuMusicPlayer(std::shared_ptr<MusicBackEnd> back_end) : back_end_(std::move(back_end)) {
    // From here on back_end_ is never null, so the other methods use it without a check.
    if (!back_end_) back_end_ = std::make_shared<MusicBackEnd>();
}

MenuMusicPlayer::~MenuMusicPlayer() {
    // The value -1 stands for no song throughout this class.
    if (song_ != -1) back_end_->stop(song_);
}

// Callers make sure that there is a song. The countdown is filled up here, so the pause after the
// song's end starts from the whole replay_delay.
void MenuMusicPlayer::restart() {
    back_end_->play(song_);
    countdown_ = replay_delay;
    state_ = playing;
}

void MenuMusicPlayer::play(int song) {
    // Asking for the current song changes nothing. The intro and the menu both ask for the same
    // one, so it runs on without a break from one to the other.
    if (song == song_) return;
    if (song_ != -1) {
        back_end_->stop(song_);
        state_ = idle;
    }
    song_ = song;
    // Playing -1 therefore means stopping: the old song has been stopped above, the state is idle
    // and nothing new starts.
    if (song_ == -1) return;
    restart();
}

void MenuMusicPlayer::update(float seconds) {
    // A song that has ended moves from playing to waiting and is started again when the countdown
    // runs out. With a delay of 2 seconds and frames of 0.5, the fourth update after the end
    // restarts it, as the update that notices the end already counts. A faded_out song matches
    // neither state, so it stays silent until fade_in.
    if (song_ != -1 && (state_ == waiting || (state_ == playing && !back_end_->is_playing(song_)))) {
        state_ = waiting;
        countdown_ -= seconds;
        // Shortly after a fade-in the guard skips the pause: a song that turns out not to be
        // playing is started at once.
        if (countdown_ <= 0 || guard_ > 0) restart();
    }
    if (guard_ > 0) guard_ = std::max(0.0f, guard_ - seconds);
}

void MenuMusicPlayer::fade_out() {
    if (song_ == -1) return;
    // A song in its pause between two plays has nothing to fade. The state still changes, which
    // keeps update from starting it during a game.
    if (state_ == playing) back_end_->fade_out(song_, fade_out_speed);
    state_ = faded_out;
}

void MenuMusicPlayer::fade_in() {
    // Only a song silenced by fade_out comes back this way; a playing, waiting or idle one is left
    // alone.
    if (song_ == -1 || state_ != faded_out) return;
    back_end_->fade_in(song_, -1, fade_in_speed);
    countdown_ = replay_delay;
    state_ = playing;
    // The song may have been in its pause when it was faded out, so the fade-in may find nothing
    // to resume. The guard makes update start it in that case.
    guard_ = guard_time;
}

// ---- The black fade ----------------------------------------------------------------------

FadeScreen::FadeScreen(popcap::BasicScreen* owner, float seconds, std::function<void()> callback, bool fade_out)
    : BasicScreen(std::string()), owner_(owner), callback_(std::move(callback)), total_(seconds), left_(seconds),
      fade_out_(fade_out) {
    // The black covers exactly the owner's area; without an owner the size is left as it is.
    if (owner_) control()->resize(owner_->dimensions());
    // Nothing to fade: done at once (the ratio below would never reach 1).
    if (!(total_ > 0)) {
        total_ = left_ = 0;
        done_ = true;
    }
}

FadeScreen::~FadeScreen() = default;

float FadeScreen::alpha() const {
    // The part of the time that has passed, from 0 to 1. With 0.5 seconds in total and 0.125 left
    // it is 0.75, so a fade-out has alpha 0.75 and a fade-in 0.25.
    const float d = total_ > 0 ? 1.0f - left_ / total_ : 1.0f;
    return fade_out_ ? d : 1.0f - d;
}

void FadeScreen::on_draw(Sexy::Graphics* g) {
    if (!g) return;
    const Sexy::Color previous = g->GetColor();
    // Adding 0.5 rounds to the nearest step: alpha 0.25 gives 64.25 and so 64, and alpha 1 gives
    // 255.
    g->SetColor(Sexy::Color(0, 0, 0, static_cast<int>(alpha() * 255.0f + 0.5f)));
    const math::Dimensions2<int> size = dimensions();
    g->FillRect(0, 0, size.width, size.height);
    g->SetColor(previous);
    // The end is noted only after the last frame has been painted. A fade-out has thus drawn full
    // black before calculate closes it and runs the callback.
    if (total_ <= 0 || left_ <= 0) done_ = true;
}

void FadeScreen::calculate() {
    BasicScreen::calculate();
    if (left_ > 0) {
        const auto* system = dynamic_cast<popcap_game::gui::GameScreenSystem*>(screen_system());
        left_ = std::max(0.0f, left_ - (system ? system->frame_seconds() : 0.0f));
        // Returns even when the time has just run out, because on_draw must first paint the final
        // frame and set done_.
        return;
    }
    // A pop-up opened over the fade (the game menu on a lost focus) is left
    // to close first: popping the top would take it away instead.
    if (!done_ || finished_ || !screen_system() || !is_top()) return;
    // Set before anything else happens, so that calculate, if entered again during the callback,
    // returns at the check above.
    finished_ = true;
    // Fetched before close, as the fade back at the end still needs the system when this screen
    // has left it.
    screens::ScreenSystem* system = screen_system();
    close();
    if (callback_) {
        Sexy::SexyAppBase* app = Sexy::gSexyAppBase;
        // The callback runs with loading mode off, and the mode found here is put back afterwards.
        // A std::exception from the callback is logged and goes no further, so the mode is
        // restored and the fade back still takes place.
        const bool loading = app && app->mLoadingMode;
        if (app) app->SetLoadingMode(false);
        try {
            callback_();
        } catch (const std::exception& error) {
            ORVEX_LOG(general_error_channel()) << "fade: " << error.what() << std::endl;
        }
        if (app) app->SetLoadingMode(loading);
    }
    // The way back from black takes the same time. It is pushed after the callback so that it
    // uncovers whatever the callback brought up, or the old screen if nothing changed. Being a
    // fade-in without a callback, it ends the chain.
    if (fade_out_) system->push_popup(std::make_shared<FadeScreen>(owner_, total_, nullptr, false));
}

// ---- The foreground host -----------------------------------------------------------------

class MainMenuScreen::StaticRenderable : public popcap::Control {
public:
    // A null renderable is allowed; updating and drawing then do nothing.
    void set_renderable(boost::shared_ptr<MenuRenderable> renderable) { renderable_ = std::move(renderable); }
    void on_update(float seconds) override {
        if (renderable_) renderable_->update(seconds);
    }
    void on_draw(Sexy::Graphics* g) override {
        if (renderable_ && g) renderable_->draw(*g);
    }

private:
    // Shared with the menu, which keeps a weak pointer to unload the picture during a game and
    // load it again afterwards.
    boost::shared_ptr<MenuRenderable> renderable_;
};

// ---- The version line --------------------------------------------------------------------

namespace {

// Cuts spaces and tabs at both ends only; a text made of nothing else gives an empty string.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// "sys(face[, size])": the face and the size (12 when missing or not a
// positive number, at most 50); false for any other name.
bool parse_system_font(const std::string& name, std::string& face, int& size) {
    // The marker may stand anywhere in the name. For "sys(Arial, 14)" it is found at 0 and the
    // bracket at 13, so the inside is the 9 characters "Arial, 14", which give the face "Arial"
    // and the size 14.
    const auto open = name.find("sys(");
    if (open == std::string::npos) return false;
    const auto close = name.find(')', open + 4);
    if (close == std::string::npos) return false;
    const std::string inside = name.substr(open + 4, close - open - 4);
    const auto comma = inside.find(',');
    // Without a comma the position is npos, and substr then takes the whole inside as the face.
    face = trimmed(inside.substr(0, comma));
    if (face.empty()) return false;
    size = 12;
    if (comma != std::string::npos) {
        const std::string number = trimmed(inside.substr(comma + 1));
        char* end = nullptr;
        const double value = number.empty() ? 0.0 : std::strtod(number.c_str(), &end);
        // The whole number text must be used up, so "14px" keeps 12, as does an empty text, for
        // which end stays null. A fraction is cut, so "14.9" gives 14. The limit is applied before
        // the cast, so a huge value becomes 50 and cannot overflow the int.
        if (end && *end == '\0' && value >= 1.0) size = static_cast<int>(std::min(value, 50.0));
    }
    return true;
}

} // namespace

MainMenuScreen::ProductVersion::ProductVersion(const std::string& node, const std::string& version,
                                               boost::weak_ptr<popcap_game::GameResources> resources)
    : resources_(std::move(resources)) {
    // The font and the colour come from the skin node and follow later changes of it through the
    // two updaters, which write into this object.
    holder_ = std::make_unique<popcap::PropertyControlHolder>(this, popcap::lang_property_manager_id, node);
    holder_->property("font", "", props::make_property_value_updater<std::string>([this](std::string name) {
        select_font(name);
    }));
    colour_ = holder_->color_property("font_color", Sexy::Color(0, 0, 0, 255),
                                      props::make_property_value_updater<Sexy::Color>([this](Sexy::Color c) {
                                          colour_ = c;
                                      }));
    // The skin can wrap the version in a text of its own; without a skin the bare version is
    // shown.
    if (popcap::Skin* look = popcap::skin())
        text_ = look->formatted_text("root/app/@version", {{L"%version%", widen(version)}});
    else
        text_ = widen(version);
}

// The holder goes first because its updaters capture this object and write font_ and colour_.
MainMenuScreen::ProductVersion::~ProductVersion() { holder_.reset(); }

// Looks for the name among the game's fonts first and only then reads it as a system font. If
// neither works, or the name is empty, font_ stays null and on_draw paints nothing.
void MainMenuScreen::ProductVersion::select_font(const std::string& name) {
    font_.reset();
    if (name.empty()) return;
    // The resources are held weakly, so they may be gone by the time the property changes; a
    // system font can still be made then.
    if (const boost::shared_ptr<popcap_game::GameResources> resources = resources_.lock()) font_ = resources->get_font(name);
    std::string face;
    int size = 12;
    if (!font_ && parse_system_font(name, face, size))
        font_ = std::make_shared<Sexy::SysFont>(face, size, 0 /* ANSI */, false, false, false);
}

void MainMenuScreen::ProductVersion::on_draw(Sexy::Graphics* g) {
    if (!font_ || !g) return;
    // The font, the colour and the clip set below must not leak into what is drawn next.
    g->PushState();
    if (Sexy::gSexyAppBase) {
        const math::Point2<int> at = absolute_position();
        // Drawing is relative to this control, so the window's corner lies at minus the control's
        // position. For a control at (700, 580) the rectangle starts at (-700, -580) and has the
        // size of the window.
        g->ClipRect(-at.x, -at.y, Sexy::gSexyAppBase->mWidth, Sexy::gSexyAppBase->mHeight);
    }
    g->SetFont(font_.get());
    g->SetColor(colour_);
    // DrawString takes the baseline, so the ascent is added to put the top of the text at 0.
    g->DrawString(text_, 0, font_->GetAscent());
    g->PopState();
}

// ---- The menu ----------------------------------------------------------------------------

namespace {

// One back end for the whole program, created empty on first use. It stays null until
// set_music_back_end fills it.
std::shared_ptr<MusicBackEnd>& music_back_end() {
    static std::shared_ptr<MusicBackEnd> back_end;
    return back_end;
}

std::string node_of(const char* child) { return std::string(MainMenuScreen::skin_path_name) + child; }

// Continuing from a backup: the player is told that the last save could not
// be read and when the save played now was made.
void tell_older_save(const popcap_game::logic::User& user, int number) {
    const std::int64_t written = file_write_time(saved_game_file_name(user, number));
    // A Windows file time counts units of 100 nanoseconds from 1601, while time_t counts seconds
    // from 1970. Dividing by 10000000 gives seconds, and 11644473600 is the distance between the
    // two starts: 116444736000000000 becomes 0.
    const std::time_t seconds = static_cast<std::time_t>(written / 10000000 - 11644473600LL);
    std::tm local{};
    char made[64] = "";
    // If the time is unknown or cannot be converted, made stays empty and the message simply
    // leaves the time out.
    if (written > 0 && ::localtime_r(&seconds, &local)) std::strftime(made, sizeof made, " on %Y-%m-%d at %H:%M", &local);
    const std::string text = "Your last saved game cannot be read; it is kept as it is.\n\nThe game goes on from an "
                             "earlier save, made" + std::string(made) + " (backup " + std::to_string(number) +
                             " of 10).";
    ORVEX_LOG(general_info_channel()) << "player told: " << text << std::endl;
    // The box is modal: the game starts only after the player has closed it.
    MessageBoxA(nullptr, text.c_str(), "Saved game", MB_OK | MB_ICONWARNING);
}

// The high-score table could not be read: the player is told that it starts again.
void tell_high_scores_unreadable() {
    const std::string text = "The high scores cannot be read; the damaged table is kept beside them as "
                             "brisvale.hs.bak, and the table starts again from its first scores.";
    ORVEX_LOG(general_info_channel()) << "player told: " << text << std::endl;
    MessageBoxA(nullptr, text.c_str(), "High scores", MB_OK | MB_ICONWARNING);
}

// No save or backup could be read: a new game starts only when the player says so.
bool ask_new_game_without_save() {
    const std::string text = "No saved game of this player can be read; the damaged files are kept as they "
                             "are.\n\nStart a new game?";
    ORVEX_LOG(general_info_channel()) << "player told: " << text << std::endl;
    // Only a clear Yes counts. A box that could not be shown returns 0 and so means no.
    return MessageBoxA(nullptr, text.c_str(), "Saved game", MB_YESNO | MB_ICONWARNING) == IDYES;
}

} // namespace

// Has to be called before a menu is constructed, because the constructor is where the back end is
// read.
void MainMenuScreen::set_music_back_end(std::shared_ptr<MusicBackEnd> back_end) {
    music_back_end() = std::move(back_end);
}

MainMenuScreen::MainMenuScreen(popcap_game::gui::GameScreenSystem* system, Sexy::SexyAppBase* app)
    : BaseMainMenuScreen(system), app_(app), music_(music_back_end()) {
    set_log_name("main_menu");
    // A menu that got no size from elsewhere takes that of the application. The content and the
    // background are sized along with it, so that all three agree.
    if (app_ && control()->dimensions() == math::Dimensions2<int>(0, 0)) {
        control()->resize({app_->mWidth, app_->mHeight});
        content().resize(control()->dimensions());
        background()->resize(control()->dimensions());
    }
    holder_ = std::make_unique<popcap::PopCapPropertyHolder>(skin_path_name, popcap::lang_property_manager_id);
    // Without a session there are no subscriptions, and none of the events below reaches
    // on_action.
    if (system && system->session()) {
        subscriptions_ = std::make_unique<popcap_game::logic::PacketActionRegistrator>(
            &system->session()->action_dispatcher());
        for (const popcap_game::logic::ActionId* id : {&ev::attach_game, &ev::detach_game, &ev::make_app_window,
                                                       &ev::scenario_complete, &ev::survey, &ev::survey_screen_pushing})
            subscriptions_->register_action(*id, [this](const popcap_game::logic::BaseAction& a) { on_action(a); });
    }
    // A negative time, which is also the default, means that no title sound is played during the
    // intro; the sound is then not even loaded.
    title_countdown_ = holder_->float_property("intro_show_title_time", -1.0f);

    std::shared_ptr<MusicBackEnd> back_end = music_back_end() ? music_back_end() : std::make_shared<MusicBackEnd>();
    const std::string music = intro_sound_file("main_menu_music");
    std::string file;
    // The ogg file wins when both exist. When neither does, no song is loaded.
    if (back_end->exists(music + ".ogg")) file = music + ".ogg";
    else if (back_end->exists(music + ".wav")) file = music + ".wav";
    if (!file.empty()) song_ = back_end->load(file);
    if (title_countdown_ >= 0) title_sound_ = popcap::load_sound(intro_sound_file("intro_show_title"), true);
    if (popcap::debug_design_mode())
        menu_handler_ = popcap::PropertyWnd::instance().hold_context_menu_handler(
            [](const std::string& path, std::vector<std::string>& entries) {
                fill_property_context_menu(path, entries);
            },
            [](const std::string& entry, const std::string& path) { run_property_context_menu_command(entry, path); });
}

MainMenuScreen::~MainMenuScreen() {
    // Must come first: the preload thread uses this object and writes preloaded_, so it has to be
    // joined before any member goes. The loaded resources are dropped here.
    take_preloaded();
    // The registered handler captures this object, so events are cut off before the screens and
    // controls they could touch are released.
    subscriptions_.reset();
    new_or_continue_.reset();
    select_player_.reset();
    new_player_.reset();
    high_scores_.reset();
    image_fader_.reset();
    options_.reset();
    logo_.reset();
    logo_holder_.reset();
    for (ButtonSlot& slot : buttons_) slot = {};
    logoff_.reset();
    version_.reset();
    copyright_.reset();
    foreground_host_.reset();
    foreground_holder_.reset();
    if (title_sound_ != -1) popcap::release_sound(title_sound_);
}

BrisvaleGameSession* MainMenuScreen::game_session() const { return menu_session(screen_system()); }

Sexy::Widget* MainMenuScreen::widget() const { return control()->widget(); }

void MainMenuScreen::set_intro(const std::string& path) {
    // The logo folder is never empty, so the logos always show before the intro.
    set_show_logo(true);
    if (!path.empty()) start_intro(path);
}

void MainMenuScreen::set_music_mode(const std::string& mode) {
    if (BrisvaleGameSession* session = game_session()) session->music_modes_manager().set_mode(mode);
}

void MainMenuScreen::on_intro_started() {
    music_.play(song_);
    // Lets calculate count down to the title sound. If the menu is shown before the time is up,
    // on_menu_shown clears the flag and the sound is not played.
    intro_title_ = true;
}

void MainMenuScreen::on_menu_shown() {
    music_.play(song_);
    set_music_mode("menu");
    intro_title_ = false;
}

boost::shared_ptr<popcap_game::BaseProgressRenderable> MainMenuScreen::create_progress_renderable() {
    // Made once and handed out again on later calls, so every caller shares the same progress
    // display.
    if (!progress_) progress_ = boost::make_shared<LoadingProgressRenderable>();
    return progress_;
}

void MainMenuScreen::prefetch_first_frame(resources::GroupResourceManager& manager) {
    // The largest first: the loaders take them in this order.
    for (const char* picture : {"main_menu/background", "new_player/background"})
        manager.prefetch(Sexy::ResourceImage::type_name(), std::string("data/gui/") + picture, "");
    for (const char* font : {"menu", "small", "maenan_7w"})
        manager.prefetch(Sexy::ResourceFont::type_name(), std::string("data/fonts/") + font + ".txt", "");
    // Three buttons with four states make twelve pictures. The words and states are those
    // create_image_button asks for, so a change there belongs here too; the optional input mask is
    // not fetched ahead.
    for (const char* button : {"high_scores", "options", "exit"})
        for (const char* state : {"normal", "active", "selected", "disabled"})
            manager.prefetch(Sexy::ResourceImage::type_name(),
                             std::string("data/gui/buttons/") + button + "_" + state, "");
    for (const char* state : {"normal", "active"})
        manager.prefetch(popcap::ResourceA3d::type_name(),
                         std::string("data/gui/main_menu/start/start_") + state + ".a3d", "");
}

popcap_game::BaseRenderablePtr MainMenuScreen::create_background_renderable() {
    auto renderable = boost::make_shared<MenuRenderable>("main_menu/background", menu_resources(screen_system()));
    renderable->load();
    // Kept weakly: the caller owns the renderable, and the menu only reaches it to unload and
    // reload its picture around a game.
    background_renderable_ = renderable;
    return renderable;
}

boost::shared_ptr<BrisvaleGame> MainMenuScreen::create_game() { return boost::make_shared<BrisvaleGame>(); }

boost::shared_ptr<SceneResourcesObject> MainMenuScreen::create_scene_resources() {
    return boost::make_shared<SceneResourcesObject>();
}

void MainMenuScreen::install_cursor_drawers() {
    if (!app_) return;
    app_->EnableCustomCursors(popcap::option_custom_cursor());
    popcap_game::gui::GameScreenSystem* system = screen_system();
    if (!system) return;
    // The index is the cursor number handed to the application, so cursors 1 and 2 both show the
    // hand.
    const char* names[] = {"normal", "hand", "hand"};
    for (int cursor = 0; cursor < 3; ++cursor) {
        // The screen system answers none while custom cursors are off; the
        // drawers are installed all the same, so that switching them on in
        // the options shows them at once.
        std::shared_ptr<Sexy::BaseCursorDrawer> drawer = system->custom_cursor_drawer(names[cursor]);
        // The qualified name calls the base class version directly, past an override that answers
        // none.
        if (!drawer) drawer = system->popcap_game::gui::GameScreenSystem::custom_cursor_drawer(names[cursor]);
        app_->SetCursorDrawer(cursor, std::move(drawer));
    }
}

void MainMenuScreen::build_content(popcap::Control& content) {
    install_cursor_drawers();
    create_controls(content);
    create_foreground(content);
    // There is no version line yet whose parent could be reused, so the parent is passed in.
    rebuild_version(&content);

    copyright_ = std::make_unique<popcap::StaticString>(&content, node_of("/copyright_text"));
    if (popcap::Skin* look = popcap::skin()) {
        copyright_->set_font(look->font_by_path("data/fonts/maenan_7w.txt", true));
        copyright_->set_text(look->text("root/app/@copyright"));
    }
    copyright_->center();

    BrisvaleGameSession* session = game_session();
    if (session && session->high_scores().take_unreadable()) tell_high_scores_unreadable();
    // The player who logged in last is taken up again without asking. If there is none or loading
    // fails, the session stays without a user and one of the pop-ups below asks for one.
    if (session && !session->user()) {
        const std::wstring last = session->users().last_logged_user();
        if (!last.empty())
            if (popcap_game::logic::UserPtr user = load_player(*session, last)) session->set_user(user);
    }
    // A fast start goes straight into the game, with no fade and no pop-up, but only when a player
    // is known.
    if (session && session->user() && cv::debug_fast_start.value()) {
        start_new_game();
    } else if (session && !session->user()) {
        // Known players can be chosen from a list; with no names at all there is nothing to
        // choose, so a new player is asked for.
        if (!session->users().names().empty()) {
            select_player_ = std::make_shared<SelectPlayerScreen>(screen_system(), false);
            screen_system()->push_popup(select_player_);
        } else {
            new_player_ = std::make_shared<NewPlayerScreen>(screen_system(), false);
            screen_system()->push_popup(new_player_);
        }
    }
    // Comes after the choice above, since the text carries the name of the player.
    update_logoff_text();
    if (!cv::debug_fast_start.value()) start_preload();
}

void MainMenuScreen::create_controls(popcap::Control& menu) {
    logoff_ = make_menu_button(&menu, node_of("/logoff"), StringPushButtonProp::logoff_style, screen_system());
    logoff_->set_on_click([this] { on_logoff(); });

    using Hook = void (MainMenuScreen::*)(popcap::Control&, ButtonSlot&);
    // The two tables below run side by side: entry i of hooks makes the button and entry i of
    // clicks is what it does. Entry 3, for example, pairs create_exit_button with exit_menu. A new
    // button needs an entry in both, a slot in buttons_ and a higher loop limit.
    const Hook hooks[] = {&MainMenuScreen::create_start_button, &MainMenuScreen::create_high_scores_button,
                          &MainMenuScreen::create_options_button, &MainMenuScreen::create_exit_button,
                          &MainMenuScreen::create_extra_button};
    const std::function<void()> clicks[] = {[this] { on_start_clicked(); }, [this] { open_high_scores(); },
                                            [this] { open_options(); }, [this] { exit_menu(); },
                                            [this] { on_extra_button(); }};
    for (int i = 0; i < 5; ++i) {
        buttons_[i] = {};
        (this->*hooks[i])(menu, buttons_[i]);
        // A hook may leave its slot empty; the menu then has no such button and its click action
        // is unused.
        if (!buttons_[i].button) continue;
        buttons_[i].button->set_sound(default_button_sounds());
        buttons_[i].button->set_on_click(clicks[i]);
    }

    logo_.reset();
    logo_holder_.reset();
    popcap::Skin* look = popcap::skin();
    const std::shared_ptr<Sexy::Image> plain = look ? look->get_image("fsdata/logo_na") : nullptr;
    const std::shared_ptr<Sexy::Image> lit = look ? look->get_image("fsdata/logo_a") : nullptr;
    // The logo button needs both pictures. If either is missing, the menu is built without it.
    if (plain && lit) {
        logo_ = boost::make_shared<popcap_game::gui::ButtonWithSpots>();
        logo_->enable_hand_cursor();
        logo_->set_sound(in_game_menu_button_sounds());
        logo_holder_ = std::make_shared<popcap::PropertyControlHolder>(logo_.get(), popcap::common_property_manager_id,
                                                                       node_of("/logo_button"));
        logo_->set_property_holder(logo_holder_);
        logo_->add_spot(popcap_game::gui::make_image_button_spot(
            plain, lit, lit, plain, node_of("/logo_button"), popcap::common_property_manager_id,
            popcap_game::gui::make_game_resources_image_loader(menu_resources(screen_system()))));
        logo_->set_on_click([this] { open_website(); });
        // The menu gets only a plain pointer; logo_ keeps the button alive.
        menu.add_child(logo_.get());
    }
}

void MainMenuScreen::create_start_button(popcap::Control& parent, ButtonSlot& slot) {
    const auto resources = menu_resources(screen_system());
    auto button = std::make_shared<popcap::Animation3dButtonProp>(
        &parent, popcap::common_property_manager_id, popcap_game::gui::make_game_resources_a3d_loader(resources),
        node_of("/start"));
    button->set_image_loader(popcap_game::gui::make_game_resources_image_loader(resources));
    button->set_reset_time_on_state_change(true);
    slot.button = button;
}

// The word names both the pictures and the skin node: "options" gives "buttons/options_normal" and
// its fellows, and the node "/options".
void MainMenuScreen::create_image_button(popcap::Control& parent, ButtonSlot& slot, const std::string& word) {
    auto button = std::make_shared<popcap::ImagePushButton>(&parent, std::string(), popcap::lang_property_manager_id);
    popcap_game::gui::GameScreenSystem* system = screen_system();
    const std::string base = "buttons/" + word + "_";
    const std::shared_ptr<Sexy::Image> normal = menu_image(system, base + "normal");
    button->set_normal_image(normal);
    button->set_active_image(menu_image(system, base + "active"));
    button->set_selected_image(menu_image(system, base + "selected"));
    button->set_disabled_image(menu_image(system, base + "disabled"));
    // The mask is optional; a button without an "_input" picture gets none.
    if (const std::shared_ptr<Sexy::Image> mask = menu_image(system, base + "input"))
        button->set_input_mask_image(mask.get());
    slot.holder =
        std::make_shared<popcap::PropertyControlHolder>(button.get(), popcap::lang_property_manager_id, node_of(("/" + word).c_str()));
    // The button takes its size from the normal picture. If that is missing, the size is left to
    // the holder.
    if (normal) slot.holder->set_dimensions({normal->GetWidth(), normal->GetHeight()});
    slot.button = button;
}

void MainMenuScreen::create_high_scores_button(popcap::Control& parent, ButtonSlot& slot) {
    create_image_button(parent, slot, "high_scores");
}

void MainMenuScreen::create_options_button(popcap::Control& parent, ButtonSlot& slot) {
    create_image_button(parent, slot, "options");
}

void MainMenuScreen::create_exit_button(popcap::Control& parent, ButtonSlot& slot) {
    create_image_button(parent, slot, "exit");
}

void MainMenuScreen::create_foreground(popcap::Control& menu) {
    foreground_host_.reset();
    foreground_holder_.reset();
    auto host = std::make_unique<StaticRenderable>();
    host->resize(menu.dimensions());
    auto holder = std::make_unique<popcap::PropertyControlHolder>(host.get(), popcap::common_property_manager_id,
                                                                  node_of("/foreground"));
    auto renderable =
        boost::make_shared<MenuRenderable>(holder->property("resource_id", ""), menu_resources(screen_system()));
    // With no name in the skin or a picture that does not load, the local host is dropped before
    // it was added, and the menu has no foreground.
    if (renderable->name().empty() || !renderable->load()) return;
    // Has to precede the std::move below, which empties the local pointer. The host becomes the
    // owner, and the menu's own pointer is weak.
    foreground_renderable_ = renderable;
    host->set_renderable(std::move(renderable));
    menu.add_child(host.get());
    foreground_host_ = std::move(host);
    foreground_holder_ = std::move(holder);
}

void MainMenuScreen::rebuild_version(popcap::Control* parent) {
    // A call without a parent, as for a new application window, reuses the old line's parent. It
    // must be read before the reset below destroys that line.
    if (!parent && version_) parent = version_->parent();
    version_.reset();
    if (!parent) return;
    std::string node = node_of("/version");
    // The skin places the line differently for wide screens. That is why it is built anew instead
    // of being moved.
    if (is_wide_screen()) node += "_wide";
    version_ = std::make_unique<ProductVersion>(node, app_ ? app_->mProductVersion : std::string(),
                                                menu_resources(screen_system()));
    parent->add_child(version_.get());
}

void MainMenuScreen::update_logoff_text() {
    if (!logoff_) return;
    BrisvaleGameSession* session = game_session();
    // With nobody logged in there is no name to show, so the whole button is hidden until a player
    // is set.
    if (!session || !session->user()) {
        logoff_->hide();
        return;
    }
    if (popcap::Skin* look = popcap::skin())
        logoff_->set_label(look->formatted_text("root/main_menu/@logoff", {{L"%name%", session->user()->name()}}));
    logoff_->set_visible(true);
}

void MainMenuScreen::open_high_scores() {
    // The menu holds the pop-up until on_activate finds the menu on top again and lets it go; the
    // other pop-ups are handled alike.
    high_scores_ = std::make_shared<HighScoresScreen>(screen_system());
    screen_system()->push_popup(high_scores_);
}

void MainMenuScreen::open_options() {
    options_ = std::make_shared<OptionsScreen>(screen_system());
    screen_system()->push_popup(options_);
}

void MainMenuScreen::exit_menu() {
    screen_system()->pop_top();
    popcap_game::gui::show_survey_screen(screen_system());
}

void MainMenuScreen::on_logoff() {
    // The player is logged off before the list opens, so closing it without a choice leaves the
    // menu without a user.
    if (BrisvaleGameSession* session = game_session()) session->set_user({});
    update_logoff_text();
    select_player_ = std::make_shared<SelectPlayerScreen>(screen_system(), true);
    screen_system()->push_popup(select_player_);
}

void MainMenuScreen::open_website() {
    // Beside the program, never a file of that name in whatever folder is current.
    const std::string link = popcap::program_folder() + "/website.url";
    if (!file_exists(link)) return;
    ShellExecuteA(nullptr, "open", link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void MainMenuScreen::on_activate() {
    // Takes back the flag that a game start sets to true, as the menu is in use again.
    set_release_on_hide(false);
    BaseMainMenuScreen::on_activate();
    update_logoff_text();
    if (new_or_continue_) {
        // The answer is read before the pop-up is released, and the pointer is cleared so that a
        // later activation does not act on the same answer again. An answer that is neither of the
        // two below leaves the player in the menu.
        const NewOrContinueGameScreen::Result answer = new_or_continue_->result();
        new_or_continue_.reset();
        if (answer == NewOrContinueGameScreen::new_game) fade_into([this] { return start_new_game(); });
        else if (answer == NewOrContinueGameScreen::continue_game) fade_into([this] { return continue_saved_game(); });
    }
    select_player_.reset();
    new_player_.reset();
    high_scores_.reset();
    image_fader_.reset();
    options_.reset();
    // A requested survey goes before a finished scenario; the scenario's notes stay in place in
    // that case.
    if (survey_requested_) {
        popcap_game::gui::show_survey_screen(screen_system());
    } else if (scenario_completed_) {
        // The notes are used up here, so the high scores open once for each completed scenario and
        // not on every later activation.
        scenario_completed_ = false;
        high_scores_ = std::make_shared<HighScoresScreen>(screen_system());
        high_scores_->set_highlight_row(highlight_);
        high_scores_->set_out_of_board_record(out_of_board_);
        highlight_ = -1;
        out_of_board_.reset();
        screen_system()->push_popup(high_scores_);
        if (final_image_) {
            // Pushed after the high scores and therefore on top of them: the last picture of the
            // game fades for two seconds and uncovers the table.
            image_fader_ = std::make_shared<ImageFaderScreen>(screen_system(), final_image_, 2.0f);
            screen_system()->push_popup(image_fader_);
            final_image_.reset();
        }
    }
}

void MainMenuScreen::unload_renderables() {
    // Both pointers are weak, so a renderable that is already gone is skipped.
    if (auto background = background_renderable_.lock()) background->unload();
    if (auto foreground = foreground_renderable_.lock()) foreground->unload();
}

void MainMenuScreen::on_game_attached() {
    // The song is faded out, not stopped, so that on_game_detached can bring it back with fade_in.
    music_.fade_out();
    if (clears_music_mode_in_game()) set_music_mode("");
    unload_renderables();
}

void MainMenuScreen::on_game_detached() {
    if (auto background = background_renderable_.lock()) background->load();
    // When a survey is to follow, the menu mode is skipped; survey_screen_pushing sets the mode
    // for it.
    if (!survey_requested_) set_music_mode("menu");
    if (auto foreground = foreground_renderable_.lock()) foreground->load();
    music_.fade_in();
}

void MainMenuScreen::on_action(const popcap_game::logic::BaseAction& action) {
    if (action.id == ev::attach_game) {
        on_game_attached();
    } else if (action.id == ev::detach_game) {
        on_game_detached();
    } else if (action.id == ev::make_app_window) {
        rebuild_version();
    } else if (action.id == ev::scenario_complete) {
        // The cast relies on the id alone: an action sent with this id must be a
        // ScenarioCompleteAction.
        const auto& complete = static_cast<const ScenarioCompleteAction&>(action);
        // Nothing is shown yet, as the game may still be on top. on_activate opens the table when
        // the menu returns.
        scenario_completed_ = true;
        final_image_ = complete.capture;
        HighScores::Record record;
        if (BrisvaleGameSession* session = game_session()) {
            if (session->user()) record.name = session->user()->name();
            record.time = complete.clock;
            highlight_ = -1;
            out_of_board_.reset();
            const int row = session->high_scores().insert(record);
            // Exactly one of the two notes is set. In a table of 10 rows, row 3 is highlighted in
            // place, while row 10 or a negative row means that the result did not get in, and the
            // record is kept to be shown apart.
            if (row >= 0 && static_cast<std::size_t>(row) < session->high_scores().size()) highlight_ = row;
            else out_of_board_ = std::make_shared<HighScores::Record>(record);
        }
    } else if (action.id == ev::survey) {
        survey_requested_ = true;
    } else if (action.id == ev::survey_screen_pushing) {
        set_music_mode("survey");
    }
}

void MainMenuScreen::calculate() {
    BaseMainMenuScreen::calculate();
    const float seconds = screen_system() ? screen_system()->frame_seconds() : 0.0f;
    music_.update(seconds);
    if (intro_title_ && title_countdown_ >= 0) {
        title_countdown_ -= seconds;
        // The sound plays once: the countdown goes back to -1, which the check above no longer
        // lets through. A time of 0 plays it in the first frame of the intro.
        if (title_countdown_ <= 0) {
            title_countdown_ = -1;
            if (title_sound_ != -1) popcap::play_sound(title_sound_, false);
        }
    }
}

void MainMenuScreen::on_stop() {
    if (resources::GroupResourceManager* grm = resources::resource_manager())
        grm->set_group_level(resource_group(), 0);
    unload_renderables();
    BaseMainMenuScreen::on_stop();
}

// ---- Game start --------------------------------------------------------------------------

struct MainMenuScreen::PreloadGate {
    std::mutex mutex;
    std::condition_variable opened;
    // Guarded by the mutex. Because the state is kept and not just signalled, a wait that begins
    // after let_through returns at once.
    bool open = false;
    void let_through() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        // Notified after the lock is released, so the woken thread does not run straight into a
        // held mutex.
        opened.notify_all();
    }
    // At most a quarter of a second: a window that presents nothing does
    // not hold the preload back.
    void wait() {
        std::unique_lock<std::mutex> lock(mutex);
        opened.wait_for(lock, std::chrono::milliseconds(250), [this] { return open; });
    }
};

void MainMenuScreen::start_preload() {
    // A joinable thread is one that still runs or has finished without being collected by
    // take_preloaded. Either way its result is still to come, and a second start would overwrite
    // it.
    if (cv::debug_fast_start.value() || preload_.joinable()) return;
    // take_preloaded leaves the flag set, so it has to be cleared before a new thread looks at it.
    stop_preload_.store(false);
    // Made here, not on the thread: the destructor joins the thread only once
    // a derived menu is gone, so the thread calls no overridable member.
    boost::shared_ptr<SceneResourcesObject> resources = create_scene_resources();
    // Shared between the menu, the thread and the present callback, so that a present arriving
    // after the menu has let go of the gate still finds it alive.
    auto gate = std::make_shared<PreloadGate>();
    // Loading waits for the next presented frame, so that it does not compete with the menu's
    // first picture. Without an application there is no frame to wait for, and the gate opens at
    // once.
    if (app_)
        app_->AfterNextPresent([gate] { gate->let_through(); });
    else
        gate->let_through();
    preload_gate_ = gate;
    // Below-normal priority is left to the system's scheduler.
    preload_ = orvex::start_thread([this, resources, gate] {
        gate->wait();
        preload_thread(resources);
    });
}

int MainMenuScreen::preload_thread(const boost::shared_ptr<SceneResourcesObject>& resources) {
    // A start level from the configuration wins; otherwise the first scene listed in the scenario
    // file is loaded.
    std::string start = cv::debug_start_level.value();
    if (start.empty()) {
        popcap::xml::Document document;
        if (document.load(popcap_game::scenario_file()))
            if (const popcap::xml::NodePtr scenes = document.find_node("root/brisvale/scenario/scenes");
                scenes && !scenes->children.empty())
                start = scenes->children.front()->name;
    }
    // preloaded_ stays empty here, so take_preloaded later returns nothing.
    if (start.empty() || !resources) return -1;
    // Written without a lock, because the menu reads it only after the join in take_preloaded.
    preloaded_ = resources;
    resources->prepare_load(start);
    // The stop flag is looked at between two steps, so a request to stop waits for the step in
    // progress. What has been loaded by then remains in preloaded_.
    while (!stop_preload_.load() && resources->load_next()) {
    }
    return 0;
}

// Stops the thread, waits for it and hands over what it has loaded, which may be only a part.
// Without a thread the result is empty. Afterwards the thread is no longer joinable and
// start_preload may run again.
boost::shared_ptr<SceneResourcesObject> MainMenuScreen::take_preloaded() {
    if (!preload_.joinable()) return {};
    const auto asked = std::chrono::steady_clock::now();
    stop_preload_.store(true);
    // Opened after the stop flag is set: a thread still waiting for the first frame goes on at
    // once, sees the flag before its first loading step and ends.
    if (preload_gate_) preload_gate_->let_through();
    preload_.join();
    preload_gate_.reset();
    const auto waited = std::chrono::steady_clock::now() - asked;
    if (waited > std::chrono::seconds(2))
        ORVEX_LOG(general_info_channel())
            << "main menu: the preload took "
            << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms to stop" << std::endl;
    // preloaded_ is a member, so without the move it would be copied and the menu would keep the
    // resources alive as well.
    return std::move(preloaded_);
}

bool MainMenuScreen::start_new_game() {
    BrisvaleGameSession* session = game_session();
    if (!session) return false;
    set_release_on_hide(true);
    boost::shared_ptr<BrisvaleGame> game = create_game();
    game->set_scenario_path("root/brisvale/scenario");
    // The first scene is the default; it also stands when the configured start level is not found
    // in the scenario.
    unsigned index = 0;
    if (const std::string& start = cv::debug_start_level.value(); !start.empty() && game->scenario()) {
        const unsigned found = game->scenario()->find_scene_index(start);
        if (found != BrisvaleGameScenario::npos) index = found;
    }
    if (!game->start_scene(index)) {
        // A start that fails leaves the menu as it was.
        set_release_on_hide(false);
        return false;
    }
    session->attach_game(game, 1);
    // Collected only once the start has succeeded, so a failed start leaves the preload running
    // for the next try.
    if (boost::shared_ptr<SceneResourcesObject> resources = take_preloaded())
        game->set_preloaded_scene_resources(std::move(resources));
    return true;
}

bool MainMenuScreen::continue_saved_game() {
    BrisvaleGameSession* session = game_session();
    if (!session) return false;
    SavedGameReport report;
    if (popcap_game::logic::BaseGamePtr game = load_game(session->user(), &report)) {
        // A number above 0 is that of the backup that was loaded in place of the last save.
        if (report.number > 0) tell_older_save(*session->user(), report.number);
        // The preload was for a new game: stop it so that the next attach of
        // the menu starts afresh.
        take_preloaded();
        set_release_on_hide(true);
        session->attach_game(game, 1);
        return true;
    }
    OutputDebugStringA("\nCan't load game, start new\n\n");
    // The question comes only if there were files that could not be read. With no save files at
    // all a new game starts without asking. A no returns false and leaves the menu as it is.
    if (!report.unreadable.empty() && !ask_new_game_without_save()) return false;
    return start_new_game();
}

void MainMenuScreen::fade_into(std::function<bool()> action) {
    // Half a second to black, then the action, then half a second back. The action's result is
    // dropped: if it fails, the fade simply uncovers the menu again.
    screen_system()->push_popup(std::make_shared<FadeScreen>(this, 0.5f, [action] { action(); }, true));
}

void MainMenuScreen::on_start_clicked() {
    BrisvaleGameSession* session = game_session();
    // With a save the choice is left to the pop-up, and on_activate carries out the answer when it
    // closes. Without one a new game is the only possibility, and the fade starts right away.
    if (session && has_saved_game(session->user())) {
        new_or_continue_ = std::make_shared<NewOrContinueGameScreen>(screen_system());
        screen_system()->push_popup(new_or_continue_);
        return;
    }
    fade_into([this] { return start_new_game(); });
}

} // namespace orvex::brisvale
