// The base of the game's main menu: the makers' logo screen, a loading
// screen with a plain bar while the menu's groups load, an intro a3d
// animation loaded on a worker thread (skippable once a background exists),
// then the menu content over a background picture. The derived screen builds
// the content and reacts to the hooks.
#pragma once

#include "orvex/popcap/BasicScreen.h"
#include "orvex/popcap/Control.h"
#include "orvex/popcap_game/Renderables.h"

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace orvex::popcap::a3d {
class Animation;
}

namespace orvex::popcap_game {
class GameResources;
}

namespace orvex::popcap_game::gui {

class GameScreenSystem;

// An intro the background control plays.
class BaseIntro {
public:
    virtual ~BaseIntro() = default;
    virtual void update(float seconds) = 0;
    virtual void draw(Sexy::Graphics& g) = 0;
    // True at the end; overshoot gets the time played past it.
    virtual bool is_finished(float& overshoot) = 0;
    // Whether the intro lets itself be skipped now.
    virtual bool skip(bool allowed) = 0;
};

using BaseIntroPtr = std::shared_ptr<BaseIntro>;

class MainIntroLoader {
public:
    virtual ~MainIntroLoader() = default;
    // Loads the intro (on whatever thread calls it).
    virtual void load() = 0;
    // Starts loading in the background.
    virtual void start() = 0;
    // Takes the loader's state down: a finished load is kept by whoever took
    // the intro, an unfinished one is abandoned.
    virtual void finish() = 0;
    // Stops a load that has not finished.
    virtual void abort() = 0;
    virtual bool is_loaded() = 0;
    // The intro once loaded, else empty.
    virtual BaseIntroPtr intro() = 0;
};

using MainIntroLoaderPtr = std::shared_ptr<MainIntroLoader>;

// Loads the a3d animation of a path on a worker thread. The load can be
// cancelled; abandoning or destroying the loader cancels and joins the
// worker, and an abandoned intro is never handed out. A class overriding
// create_intro calls abort() in its own destructor: the worker may be inside
// the override while the derived part is destroyed.
class MainIntroSimpleLoader : public MainIntroLoader {
public:
    explicit MainIntroSimpleLoader(std::string path);
    ~MainIntroSimpleLoader() override;

    void load() override;
    void start() override;
    void finish() override;
    void abort() override;
    bool is_loaded() override { return loaded_.load(std::memory_order_acquire); }
    BaseIntroPtr intro() override;

    virtual BaseIntroPtr create_intro(std::shared_ptr<popcap::a3d::Animation> animation);

    const std::string& path() const { return path_; }
    bool has_thread() const { return thread_.joinable(); }

private:
    // Stops the worker and waits for it.
    void join();

    std::string path_;
    std::atomic<bool> loaded_{false};
    std::atomic<bool> cancelled_{false};
    std::thread thread_;
    // Guards intro_ and the load itself: a second load waits for the first.
    std::mutex lock_;
    BaseIntroPtr intro_;
};

// The plain bar: the window filled with the current colour, a white bar of
// the progress inside a red 200 x 20 frame in the middle.
class DefaultLoadProgressRenderable : public BaseProgressRenderable {
public:
    DefaultLoadProgressRenderable();
    void on_draw(Sexy::Graphics& g) override;

private:
    int width_;
    int height_;
};

// The background of the menu, which plays the intro over it.
class MenuIntroBackgoundControl : public popcap::Control {
public:
    using Callback = std::function<void()>;

    MenuIntroBackgoundControl();
    ~MenuIntroBackgoundControl() override;

    popcap::EventFilterResult filter_event(const popcap::events::Event& event) override;
    popcap::EventProcessResult process_event(const popcap::events::Event& event) override;
    void on_draw(Sexy::Graphics* g) override;

    void set_intro(BaseIntroPtr intro) { intro_ = std::move(intro); }
    // Also ends the intro's wait when there is no intro, and drops the progress.
    void set_background(BaseRenderablePtr background);
    void set_on_intro_done(Callback callback) { on_intro_done_ = std::move(callback); }
    void set_progress(boost::shared_ptr<BaseProgressRenderable> progress) { progress_ = std::move(progress); }
    void update(float seconds);
    // No progress renderable, no intro, and a background.
    bool is_ready() const { return !progress_ && !intro_ && background_; }

    const BaseIntroPtr& intro() const { return intro_; }
    const BaseRenderablePtr& background() const { return background_; }

private:
    void intro_done();

    boost::shared_ptr<BaseProgressRenderable> progress_;
    BaseIntroPtr intro_;
    BaseRenderablePtr background_;
    bool first_intro_frame_ = true;
    Callback on_intro_done_;
};

// The control the menu is built into; its first drawing on the screen logs
// "Main menu shown" once that frame has been presented.
class MenuContentControl : public popcap::Control {
public:
    void on_draw(Sexy::Graphics* g) override;

private:
    bool drawn_ = false;
};

class BaseMainMenuScreen : public popcap::BasicScreen {
public:
    explicit BaseMainMenuScreen(GameScreenSystem* system);
    ~BaseMainMenuScreen() override;

    void on_stop() override;
    void on_pushed() override;
    void on_activate() override;
    void calculate() override;
    void activate_control() override;
    std::shared_ptr<popcap::GrmLoadingScreen> create_loading_screen() override;
    void collect_resource_groups(std::set<std::string>& groups) override;

    virtual MainIntroLoaderPtr create_intro_loader(const std::string& path);
    // Builds the menu into the content control.
    virtual void build_content(popcap::Control& content) = 0;
    virtual void on_intro_started() {}
    virtual void on_intro_end() {}
    virtual void on_menu_shown() {}
    virtual boost::shared_ptr<BaseProgressRenderable> create_progress_renderable();
    // A picture of the root's size in (32, 117, 182).
    virtual BaseRenderablePtr create_background_renderable();

    void set_show_logo(bool show) { show_logo_ = show; }
    // The loader of the intro at the path, started at once.
    void start_intro(const std::string& path);

    GameScreenSystem* screen_system() const { return system_; }
    popcap::Control& content() { return content_; }
    const std::shared_ptr<MenuIntroBackgoundControl>& background() const { return background_; }
    const MainIntroLoaderPtr& intro_loader() const { return intro_loader_; }
    bool show_logo() const { return show_logo_; }
    bool menu_built() const { return menu_built_; }
    bool menu_shown() const { return menu_shown_; }
    bool intro_end_reported() const { return intro_end_reported_; }

private:
    void poll_intro_loader();

    GameScreenSystem* system_;
    MenuContentControl content_;
    bool show_logo_ = false;
    bool menu_built_ = false;
    bool intro_end_reported_ = false;
    bool menu_shown_ = false;
    boost::shared_ptr<GameResources> game_resources_;
    std::shared_ptr<MenuIntroBackgoundControl> background_;
    MainIntroLoaderPtr intro_loader_;
    BaseIntroPtr intro_;
};

} // namespace orvex::popcap_game::gui
