// Two small screens of the adventure framework: the loading screen of
// resource groups drawn by a progress renderable, and the closing survey
// screen that shows a picture or a sequence of a3d animations before the
// application ends.
#pragma once

#include "orvex/popcap/BasicScreen.h"
#include "orvex/popcap/GrmLoadingScreen.h"
#include "orvex/popcap_game/Renderables.h"

#include <boost/shared_ptr.hpp>

#include <list>
#include <memory>
#include <string>

namespace orvex::popcap_game::gui {

// The group loading screen with its bar replaced by a progress renderable.
class LoadingScreen : public popcap::GrmLoadingScreen {
public:
    // The root is sized to the application's window.
    explicit LoadingScreen(boost::shared_ptr<BaseProgressRenderable> progress);
    ~LoadingScreen() override;

    // The renderable advances by the logic step, then the bar chases the progress.
    void calculate() override;
    void draw(Sexy::Graphics& g) override;

    const boost::shared_ptr<BaseProgressRenderable>& progress() const { return progress_; }

protected:
    void on_progress(float shown_progress) override;
    float frame_seconds() const override;

private:
    boost::shared_ptr<BaseProgressRenderable> progress_;
};

// Shows its renderables one after another, the front one current; closes
// itself when the last one finished or the player clicks.
class SurveyScreen : public popcap::BasicScreen {
public:
    SurveyScreen();
    ~SurveyScreen() override;

    void calculate() override;
    void on_draw(Sexy::Graphics* g) override;

    void add_renderable(const BaseRenderablePtr& renderable) { renderables_.push_back(renderable); }
    const std::list<BaseRenderablePtr>& renderables() const { return renderables_; }
    // The full-screen control whose click closes the survey.
    popcap::Control* input() const { return input_.get(); }

private:
    std::list<BaseRenderablePtr> renderables_;
    std::shared_ptr<popcap::Control> input_;
};

// Whether the closing survey may be shown; nothing in the game sets it.
bool& survey_enabled();
// The survey screen kept by the process, empty until one is made.
const std::shared_ptr<SurveyScreen>& survey_screen();
// Releases the kept survey screen (the game's application, at its end).
void release_survey_screen();
// The framework's picture of that name, else the a3d animation of that name;
// empty when neither loads.
BaseRenderablePtr make_survey_renderable(const std::string& name);
// With survey_enabled and no survey screen yet: gathers "survey",
// "survey/survey", or the animations "survey/survey.a3d", "survey/survey_2.a3d",
// ... up to the first missing one; when any was found, detaches the game,
// queues a pop of every screen and the push of the survey. True when pushed.
bool show_survey_screen();
// The same on the given screen system.
bool show_survey_screen(screens::ScreenSystem* system);

} // namespace orvex::popcap_game::gui
