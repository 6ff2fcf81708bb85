/*
 * Brings up the main menu, optionally behind an intro animation that a worker thread loads. The
 * screen polls the loader each frame and hands a finished intro to the background control, which
 * plays it and then gives way to the background. The menu content stays hidden until no intro is
 * loading or playing, the background is ready and the resource manager reports itself loaded. A
 * non-null intro_loader_ therefore means that an intro is still awaited, and it holds the menu
 * back. The worker and the main thread meet in the loader's mutex and its two atomic flags.
 */
#include "orvex/popcap_game/gui/BaseMainMenuScreen.h"

#include "orvex/popcap_game/gui/GameScreenSystem.h"
#include "orvex/popcap_game/gui/LoadingScreen.h"

#include "orvex/popcap/DefaultLogoScreen.h"
#include "orvex/popcap/Events.h"
#include "orvex/popcap/a3d/Animation.h"
#include "orvex/popcap/a3d/AnimationRender.h"
#include "orvex/popcap/resources/A3dResources.h"
#include "orvex/popcap_game/GameResources.h"
#include "orvex/popcap_game/logic/Objects.h"

#include <resources/GroupResourceManager.h>
#include <resources/ResourceManager.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/SexyAppBase.h>
#include <sexy/SignatureImage.h>

#include <boost/make_shared.hpp>
#include <m/log.h>
#include <m/thread.h>

namespace orvex::popcap_game::gui {

namespace {

constexpr const char* menu_group = "main_menu";
constexpr const char* intro_group = "main_menu_intro";

LogChannel& menu_channel() {
    static LogChannel channel("MainMenu", log_info);
    return channel;
}

// A size of zero stands for no application; the code that lays out or draws with it checks for
// that.
math::Dimensions2<int> window_size() {
    if (!Sexy::gSexyAppBase) return {0, 0};
    return {Sexy::gSexyAppBase->mWidth, Sexy::gSexyAppBase->mHeight};
}

// One a3d animation played through; skipped whenever allowed.
class SimpleIntro : public BaseIntro {
public:
    explicit SimpleIntro(std::shared_ptr<popcap::a3d::Animation> animation) {
        render_.set_animation(std::move(animation));
    }
    void update(float seconds) override { render_.update(seconds); }
    void draw(Sexy::Graphics& g) override { render_.render(g); }
    // The overshoot is the time past the end: a 3 second animation at 3.05 seconds gives about
    // 0.05 and is finished, while at 2.9 it gives about -0.1 and is not. With no animation the
    // length counts as 0, so such an intro ends at once.
    bool is_finished(float& overshoot) override {
        const float over = render_.time() - (render_.animation() ? render_.animation()->play_time() : 0.0f);
        overshoot = over;
        return over >= 0;
    }
    bool skip(bool allowed) override { return allowed; }

private:
    popcap::a3d::AnimationRender render_;
};

// Runs with the named group current.
template <class F>
void in_group(const char* group, F run) {
    // Pushes and pops on the same manager pointer; without a manager run is still called, just
    // with no group set.
    resources::GroupResourceManager* grm = resources::resource_manager();
    if (grm) grm->push_group(group);
    run();
    if (grm) grm->pop_group();
}

} // namespace

// ---------------------------------------------------------------- intro loader

MainIntroSimpleLoader::MainIntroSimpleLoader(std::string path) : path_(std::move(path)) {}

// The worker's lambda captures this, so the thread has to end before the object does.
MainIntroSimpleLoader::~MainIntroSimpleLoader() { join(); }

void MainIntroSimpleLoader::load() {
    // A second load (the main thread's, while the worker still runs) waits
    // for the first instead of loading beside it.
    std::lock_guard<std::mutex> hold(lock_);
    if (loaded_.load(std::memory_order_acquire) || cancelled_.load()) return;
    std::shared_ptr<popcap::a3d::Animation> animation = popcap::load_resource_a3d(path_);
    // A load already in progress isn't interrupted. Cancelling takes effect at these checks, so
    // abort can block until the resource has been read.
    if (cancelled_.load()) return;
    BaseIntroPtr intro = create_intro(std::move(animation));
    // An abandoned load hands nothing out.
    if (cancelled_.load()) return;
    intro_ = std::move(intro);
    // Set last, with release order, so a thread that sees the flag through an acquire load also
    // sees the finished intro_.
    loaded_.store(true, std::memory_order_release);
}

void MainIntroSimpleLoader::start() {
    // A joinable thread was started and not yet joined, so a second start does nothing.
    if (thread_.joinable()) return;
    // Cleared before the thread exists; a flag left over from an earlier abort would make load
    // return at once.
    cancelled_ = false;
    thread_ = orvex::start_thread([this] { load(); });
}

void MainIntroSimpleLoader::join() {
    cancelled_ = true;
    if (thread_.joinable()) thread_.join();
}

void MainIntroSimpleLoader::abort() { join(); }

// Empties the loader, so the caller must fetch intro() beforehand. A completed load just has its
// thread joined, while an unfinished one is cancelled first.
void MainIntroSimpleLoader::finish() {
    if (is_loaded()) {
        if (thread_.joinable()) thread_.join();
    } else {
        abort();
    }
    // Taken after the join: the worker needs this lock to get through load, and joining while
    // holding it would deadlock.
    std::lock_guard<std::mutex> hold(lock_);
    loaded_ = false;
    intro_.reset();
    path_.clear();
}

BaseIntroPtr MainIntroSimpleLoader::intro() {
    // Tested before locking because load holds the lock for the whole read; polling would
    // otherwise stall the main thread until the worker is done.
    if (!is_loaded()) return {};
    std::lock_guard<std::mutex> hold(lock_);
    return intro_;
}

// Runs on whichever thread called load, normally the worker, so an override must not count on
// being on the main thread.
BaseIntroPtr MainIntroSimpleLoader::create_intro(std::shared_ptr<popcap::a3d::Animation> animation) {
    return std::make_shared<SimpleIntro>(std::move(animation));
}

// ---------------------------------------------------------------- progress bar

DefaultLoadProgressRenderable::DefaultLoadProgressRenderable() {
    const math::Dimensions2<int> size = window_size();
    width_ = size.width;
    height_ = size.height;
}

void DefaultLoadProgressRenderable::on_draw(Sexy::Graphics& g) {
    // The window as it is now; its size when the bar was made without one.
    math::Dimensions2<int> size = window_size();
    if (size.width <= 0 || size.height <= 0) size = {width_, height_};
    const Sexy::Color saved = g.GetColor();
    // Clears the window in whatever colour g arrived with; the saved colour is put back at the
    // end.
    g.FillRect(0, 0, size.width, size.height);
    // Centres a bar of 200 by 20: in a 1024 by 768 window it starts at (412, 374).
    const int x = (size.width - 200) / 2, y = (size.height - 20) / 2;
    g.SetColor(Sexy::Color(255, 255, 255));
    // Adding 0.5 rounds to the nearest pixel, so a progress of 0.333 fills 67 of the 200. The
    // outline is drawn afterwards so the fill doesn't cover it.
    g.FillRect(x, y, static_cast<int>(progress() * 200.0f + 0.5f), 20);
    g.SetColor(Sexy::Color(255, 0, 0));
    g.DrawRect(x, y, 200, 20);
    g.SetColor(saved);
}

// ---------------------------------------------------------------- background

MenuIntroBackgoundControl::MenuIntroBackgoundControl() = default;
MenuIntroBackgoundControl::~MenuIntroBackgoundControl() = default;

popcap::EventFilterResult MenuIntroBackgoundControl::filter_event(const popcap::events::Event& event) {
    return dynamic_cast<const popcap::events::CursorEvent*>(&event) != nullptr;
}

popcap::EventProcessResult MenuIntroBackgoundControl::process_event(const popcap::events::Event& event) {
    if (event.processing_control()) return false;
    // Skipping is allowed once a background exists to take the intro's place. An earlier press is
    // still claimed but changes nothing.
    if (intro_ && dynamic_cast<const popcap::SelectPressEvent*>(&event) && intro_->skip(background_ != nullptr)) {
        intro_done();
        intro_.reset();
    }
    return true;
}

void MenuIntroBackgoundControl::intro_done() {
    // Held back while the progress renderable is present, that is, before a background was set.
    // set_background then makes the report itself.
    if (on_intro_done_ && !progress_) on_intro_done_();
}

// Time goes to one thing at a time: the intro, otherwise the progress renderable, otherwise the
// background.
void MenuIntroBackgoundControl::update(float seconds) {
    if (!intro_) {
        if (progress_) progress_->update(seconds);
        else if (background_) background_->update(seconds);
        return;
    }
    intro_->update(seconds);
    float overshoot = 0;
    if (intro_->is_finished(overshoot)) {
        // The background receives the time by which the intro overran, so none of the frame is
        // lost at the changeover.
        if (background_) background_->update(overshoot);
        intro_done();
        intro_.reset();
    }
}

void MenuIntroBackgoundControl::on_draw(Sexy::Graphics* g) {
    if (!g) return;
    if (intro_) {
        // The background is drawn beneath the intro on its first frame and not on later ones. The
        // flag is used up even if no background was there yet.
        if (first_intro_frame_) {
            first_intro_frame_ = false;
            if (background_) background_->draw(*g);
        }
        intro_->draw(*g);
        return;
    }
    if (progress_ && progress_->progress() > 0) progress_->draw(*g);
    else if (background_) background_->draw(*g);
}

void MenuIntroBackgoundControl::set_background(BaseRenderablePtr background) {
    background_ = std::move(background);
    // Calls the callback directly because intro_done would still be blocked by progress_, which is
    // reset just below. If an intro is set, its own end reports instead.
    if (on_intro_done_ && !intro_) on_intro_done_();
    progress_.reset();
}

void MenuContentControl::on_draw(Sexy::Graphics* g) {
    // Shown once the frame that draws it is on the screen: the frame's
    // signature, drawn first, shows nothing.
    if (drawn_ || !g || dynamic_cast<const Sexy::SignatureImage*>(g->mDestImage)) return;
    Sexy::SexyAppBase* app = Sexy::gSexyAppBase;
    drawn_ = true;
    const auto shown = [] { ORVEX_LOG(menu_channel()) << "Main menu shown" << std::endl; };
    if (app)
        app->AfterPresent(shown);
    else
        shown();
}

// ---------------------------------------------------------------- screen

BaseMainMenuScreen::BaseMainMenuScreen(GameScreenSystem* system)
    : popcap::BasicScreen(std::string()), system_(system) {
    set_resource_group(menu_group);
    const math::Dimensions2<int> size = window_size();
    if (size.width > 0 && size.height > 0) control()->resize(size);
    content_.resize(control()->dimensions());
    background_ = std::make_shared<MenuIntroBackgoundControl>();
    background_->resize(control()->dimensions());
    background_->set_on_intro_done([this] {
        // The end can be reported by a skip, by the intro running out and by each set_background,
        // yet on_intro_end must run once.
        if (intro_end_reported_) return;
        intro_end_reported_ = true;
        on_intro_end();
    });
    // Added before the content, so the menu's controls lie above the background.
    control()->add_child(background_.get());
    control()->add_child(&content_);
    content_.set_visible(false);
}

BaseMainMenuScreen::~BaseMainMenuScreen() {
    // The worker must not outlive the screen that waits for it.
    if (intro_loader_) intro_loader_->abort();
}

void BaseMainMenuScreen::on_stop() {
    menu_built_ = false;
    popcap::BasicScreen::on_stop();
}

void BaseMainMenuScreen::on_pushed() {
    popcap::BasicScreen::on_pushed();
    if (show_logo_ && popcap::BasicScreen::screen_system()) {
        auto logo = std::make_shared<popcap::DefaultLogoScreen>();
        logo->add_group(menu_group);
        logo->add_group(intro_group);
        logo->set_show_time(1.5f);
        logo->set_fade_time(2.0f);
        popcap::BasicScreen::screen_system()->push(logo);
    }
    if (resources::GroupResourceManager* grm = resources::resource_manager()) grm->set_group_level("loading", 3);
}

void BaseMainMenuScreen::on_activate() { popcap::BasicScreen::on_activate(); }

void BaseMainMenuScreen::collect_resource_groups(std::set<std::string>& groups) {
    // The intro's group is asked for while a loader is waiting; once the intro has been handed
    // over or dropped, it no longer is.
    if (intro_loader_) groups.insert(intro_group);
    popcap::BasicScreen::collect_resource_groups(groups);
}

std::shared_ptr<popcap::GrmLoadingScreen> BaseMainMenuScreen::create_loading_screen() {
    return std::make_shared<LoadingScreen>(create_progress_renderable());
}

MainIntroLoaderPtr BaseMainMenuScreen::create_intro_loader(const std::string& path) {
    return std::make_shared<MainIntroSimpleLoader>(path);
}

boost::shared_ptr<BaseProgressRenderable> BaseMainMenuScreen::create_progress_renderable() {
    return boost::make_shared<DefaultLoadProgressRenderable>();
}

BaseRenderablePtr BaseMainMenuScreen::create_background_renderable() {
    const math::Dimensions2<int> size = control()->dimensions();
    // At least one pixel each way, so a control without a size still gets a usable image.
    auto image = std::make_shared<Sexy::MemoryImage>(std::max(size.width, 1), std::max(size.height, 1));
    image->Fill(0xFF2075B6u); // 32, 117, 182
    return boost::make_shared<ImageRenderable>(std::move(image));
}

void BaseMainMenuScreen::start_intro(const std::string& path) {
    intro_loader_ = create_intro_loader(path);
    if (intro_loader_) intro_loader_->start();
}

void BaseMainMenuScreen::poll_intro_loader() {
    if (intro_loader_ && intro_loader_->is_loaded()) {
        // Fetched before finish, which resets the loader's own pointer.
        intro_ = intro_loader_->intro();
        intro_loader_->finish();
        intro_loader_.reset();
    }
    if (intro_) {
        background_->set_intro(std::move(intro_));
        intro_.reset();
        on_intro_started();
    }
}

void BaseMainMenuScreen::activate_control() {
    popcap::BasicScreen::activate_control();
    // On the first activation game_resources_ is normally still null, as it is assigned further
    // down, so the menu is built straight away. Later activations rebuild it when every game
    // resource is loaded.
    if (!game_resources_ || game_resources_->loaded_count() == game_resources_->total_count()) {
        in_group(menu_group, [this] {
            menu_built_ = true;
            // Must come before set_background: with no intro in place, that call reports the intro
            // as over immediately.
            poll_intro_loader();
            background_->set_background(create_background_renderable());
            build_content(content_);
        });
    }
    if (intro_loader_) {
        // Too late for the intro: the load runs out here (or waits for the
        // worker that already runs it), and its intro is not shown.
        in_group(intro_group, [this] { intro_loader_->load(); });
        intro_loader_->finish();
        intro_loader_.reset();
    }
    if (system_ && system_->session()) game_resources_ = system_->session()->resources();
    if (game_resources_) game_resources_->step_all();
}

void BaseMainMenuScreen::calculate() {
    popcap::BasicScreen::calculate();
    background_->update(system_ ? system_->frame_seconds() : 0.0f);
    // Polled before the test below, so an intro that arrives in this frame still keeps the menu
    // hidden.
    poll_intro_loader();
    resources::GroupResourceManager* grm = resources::resource_manager();
    // menu_shown_ acts as a latch: the content is revealed and on_menu_shown called a single time.
    if (!menu_shown_ && !intro_loader_ && !intro_ && !background_->intro() && background_->is_ready() &&
        (!grm || grm->is_loaded())) {
        menu_shown_ = true;
        content_.set_visible(true);
        on_menu_shown();
    }
}

} // namespace orvex::popcap_game::gui
