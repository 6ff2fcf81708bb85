/*
 * Shows a progress display during loading, and a survey made of pictures or animations played one
 * after another. The loading screen forwards time, drawing and progress to its renderable.
 * show_survey_screen() gathers the survey's renderables, tells a running game session, empties the
 * screen stack and pushes the survey. The survey then plays its front renderable until that is
 * removed, and pops itself when none is left or on a click. A single kept pointer remembers the
 * survey and refuses another until release_survey_screen() is called.
 */
#include "orvex/popcap_game/gui/LoadingScreen.h"

#include "orvex/popcap_game/gui/GameScreenSystem.h"

#include "orvex/popcap/App.h"
#include "orvex/popcap/Events.h"
#include "orvex/popcap/a3d/Animation.h"
#include "orvex/popcap/a3d/AnimationRender.h"
#include "orvex/popcap/resources/A3dResources.h"
#include "orvex/popcap_game/logic/Events.h"
#include "orvex/popcap_game/logic/Objects.h"

#include <sexy/Graphics.h>
#include <sexy/Image.h>
#include <sexy/SexyAppBase.h>

#include <boost/make_shared.hpp>

namespace orvex::popcap_game::gui {

namespace {

// The application's logic step in seconds; 0 without an application.
float logic_step_seconds() {
    auto* app = dynamic_cast<popcap::App*>(Sexy::gSexyAppBase);
    return app ? static_cast<float>(app->step_time_ms()) / 1000.0f : 0.0f;
}

// Without an application the size is 0 by 0, which both constructors take as a sign to leave their
// control's size alone.
math::Dimensions2<int> window_size() {
    if (!Sexy::gSexyAppBase) return {0, 0};
    return {Sexy::gSexyAppBase->mWidth, Sexy::gSexyAppBase->mHeight};
}

// A click anywhere closes the survey; the click stays free for others.
class SurveyInputHandler : public popcap::Control {
public:
    explicit SurveyInputHandler(SurveyScreen* screen) : screen_(screen) {}
    // The filter lets through cursor events of all kinds; process_event() then reacts to the
    // select press alone.
    popcap::EventFilterResult filter_event(const popcap::events::Event& event) override {
        return dynamic_cast<const popcap::events::CursorEvent*>(&event) != nullptr;
    }
    popcap::EventProcessResult process_event(const popcap::events::Event& event) override {
        if (dynamic_cast<const popcap::SelectPressEvent*>(&event))
            if (screens::ScreenSystem* system = screen_->screen_system()) system->pop_top();
        return false;
    }

private:
    // Not owned: the screen holds this handler through input_, so a shared pointer back would make
    // a cycle that frees neither.
    SurveyScreen* screen_;
};

// Nothing in this class calls remove(), so a still picture does not end by itself as an animation
// does, and the survey waits for a click.
class ImageSurveyRenderable : public BaseRenderable {
public:
    explicit ImageSurveyRenderable(std::shared_ptr<Sexy::Image> image) : image_(std::move(image)) {}
    void on_draw(Sexy::Graphics& g) override { g.DrawImage(image_.get(), 0, 0); }

private:
    std::shared_ptr<Sexy::Image> image_;
};

class AnimationSurveyRenderable : public BaseRenderable {
public:
    // The animation must not be null, since on_update() dereferences it; make_survey_renderable()
    // creates this object only for one it has loaded.
    explicit AnimationSurveyRenderable(popcap::a3d::AnimationPtr animation) {
        render_.set_animation(std::move(animation));
    }
    void on_update(float seconds) override {
        render_.update(seconds);
        popcap::a3d::Animation& animation = *render_.animation();
        // The time is checked after it has moved on, so a 3 s animation at a 0.02 s step is
        // removed at about the 150th update. An endless one stays until the survey is closed.
        if (!animation.is_endless() && render_.time() >= animation.play_time()) remove();
    }
    void on_draw(Sexy::Graphics& g) override { render_.render(g); }

private:
    popcap::a3d::AnimationRender render_;
};

// Being a local static, the pointer is created on first use and keeps the screen alive after it
// has left the stack.
std::shared_ptr<SurveyScreen>& kept_survey_screen() {
    static std::shared_ptr<SurveyScreen> screen;
    return screen;
}

} // namespace

// ---------------------------------------------------------------- loading

LoadingScreen::LoadingScreen(boost::shared_ptr<BaseProgressRenderable> progress) : progress_(std::move(progress)) {
    const math::Dimensions2<int> size = window_size();
    if (size.width > 0 && size.height > 0) control()->resize(size);
}

LoadingScreen::~LoadingScreen() = default;

void LoadingScreen::calculate() {
    // The display's own clock runs on the logic step; the progress value comes separately through
    // on_progress().
    if (progress_) progress_->update(logic_step_seconds());
    popcap::GrmLoadingScreen::calculate();
}

void LoadingScreen::draw(Sexy::Graphics& g) {
    if (progress_) progress_->draw(g);
}

void LoadingScreen::on_progress(float shown_progress) {
    if (progress_) progress_->set_progress(shown_progress);
}

float LoadingScreen::frame_seconds() const { return logic_step_seconds(); }

// ---------------------------------------------------------------- survey

SurveyScreen::SurveyScreen() : popcap::BasicScreen(std::string()) {
    input_ = std::make_shared<SurveyInputHandler>(this);
    // Over the whole window, so a click anywhere reaches it.
    const math::Dimensions2<int> size = window_size();
    if (size.width > 0 && size.height > 0) control()->resize(size);
    // The handler copies the control's size, so the control has to be resized first.
    input_->resize(control()->dimensions());
    // The control is given a raw pointer, and input_ is what keeps the handler alive.
    control()->add_child(input_.get());
}

SurveyScreen::~SurveyScreen() = default;

void SurveyScreen::calculate() {
    popcap::BasicScreen::calculate();
    // The list is tested before anything is updated, so the survey closes on the step after its
    // last renderable was removed.
    if (renderables_.empty()) {
        if (screens::ScreenSystem* system = screen_system()) system->pop_top();
        return;
    }
    // A copy of the pointer keeps the renderable alive through its update even if the list changes
    // meanwhile.
    const BaseRenderablePtr front = renderables_.front();
    front->update(logic_step_seconds());
    if (front->is_removed()) renderables_.pop_front();
}

void SurveyScreen::on_draw(Sexy::Graphics* g) {
    if (g && !renderables_.empty()) renderables_.front()->draw(*g);
}

// Returns a reference so that callers can switch the survey on; it starts off, and
// show_survey_screen() then does nothing.
bool& survey_enabled() {
    static bool enabled = false;
    return enabled;
}

const std::shared_ptr<SurveyScreen>& survey_screen() { return kept_survey_screen(); }

void release_survey_screen() { kept_survey_screen().reset(); }

// The name is tried as an image first and as an animation second; an empty pointer means neither
// was found, which is how the caller ends its search.
BaseRenderablePtr make_survey_renderable(const std::string& name) {
    if (Sexy::gSexyAppBase)
        if (std::shared_ptr<Sexy::Image> image = Sexy::gSexyAppBase->GetImage(name, true))
            return boost::make_shared<ImageSurveyRenderable>(std::move(image));
    if (popcap::a3d::AnimationPtr animation = popcap::load_resource_a3d(name))
        return boost::make_shared<AnimationSurveyRenderable>(std::move(animation));
    return {};
}

bool show_survey_screen() {
    auto* app = dynamic_cast<popcap::App*>(Sexy::gSexyAppBase);
    return show_survey_screen(app ? app->screen_system() : nullptr);
}

// Returns true only if a survey was pushed. A survey that has already closed still counts as kept,
// so a second call does nothing until it is released.
bool show_survey_screen(screens::ScreenSystem* system) {
    if (!survey_enabled() || kept_survey_screen() || !system) return false;
    auto screen = std::make_shared<SurveyScreen>();
    kept_survey_screen() = screen;
    if (BaseRenderablePtr picture = make_survey_renderable("survey")) {
        screen->add_renderable(picture);
    } else if (BaseRenderablePtr other = make_survey_renderable("survey/survey")) {
        screen->add_renderable(other);
    } else {
        BaseRenderablePtr animation = make_survey_renderable("survey/survey.a3d");
        // The numbering must have no gap: with survey.a3d, survey_2.a3d and survey_4.a3d present,
        // the search stops at the missing 3 and only the first two play.
        for (int n = 2; animation; ++n) {
            screen->add_renderable(animation);
            animation = make_survey_renderable("survey/survey_" + std::to_string(n) + ".a3d");
        }
    }
    if (screen->renderables().empty()) {
        // With nothing to show, the kept pointer is cleared again, or it would block later
        // attempts.
        release_survey_screen();
        return false;
    }
    if (auto* games = dynamic_cast<GameScreenSystem*>(system))
        if (games->session()) games->session()->action_dispatcher().dispatch(logic::BaseAction(logic::events::survey_screen_pushing));
    system->pop_all();
    system->push(screen);
    return true;
}

} // namespace orvex::popcap_game::gui
