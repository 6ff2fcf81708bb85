// The screen shown while the resource groups of the next screen load: a bar
// that chases the group resource manager's progress, closing itself and
// calling back once everything is loaded. BasicScreen::create_loading_screen
// makes one.
#pragma once

#include "orvex/popcap/BasicScreen.h"

#include <functional>
#include <set>
#include <string>

namespace Sexy {
class Graphics;
}

namespace orvex::resources {
class GroupResourceManager;
}

namespace orvex::popcap {

class GrmLoadingScreen : public BasicScreen {
public:
    using DoneCallback = std::function<void()>;

    // The shortest time the bar takes to cross the whole width, in seconds.
    static constexpr float min_fill_time = 0.1f;

    GrmLoadingScreen();
    ~GrmLoadingScreen() override;

    void set_groups(const std::set<std::string>& groups) { groups_ = groups; }
    void set_done_callback(DoneCallback callback) { done_callback_ = std::move(callback); }

    // Waits for the groups; closes at once when nothing is left to load.
    void on_start() override;
    // Loading mode of the framework application on, then off.
    void on_pushed() override;
    void on_popped() override;
    // Starts the screen on its first call, then moves the bar.
    void calculate() override;
    // One frame step of the bar.
    virtual void update();
    virtual void draw(Sexy::Graphics& g);
    void on_draw(Sexy::Graphics* g) override;

    float fill_time() const { return fill_time_; }
    float shown_progress() const { return shown_; }
    bool started() const { return started_; }
    bool closed() const { return closed_; }
    const std::set<std::string>& groups() const { return groups_; }

protected:
    virtual void on_wait_started(float /*fill_time*/, int /*resource_count*/) {}
    virtual void on_progress(float /*shown_progress*/) {}

    // The frame time of the current frame in seconds.
    virtual float frame_seconds() const;
    // The application's manager; null without one.
    virtual resources::GroupResourceManager* manager() const;
    // Closes (once, with the hide effect when there is one) and calls the
    // done callback.
    virtual void close_screen();

private:
    DoneCallback done_callback_;
    std::set<std::string> groups_;
    float fill_time_ = 3.0f;
    float shown_ = 0.0f;
    bool started_ = false;
    bool closed_ = false;
};

} // namespace orvex::popcap
