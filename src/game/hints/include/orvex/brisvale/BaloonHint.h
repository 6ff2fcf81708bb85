// Balloon hints: a framed text box, drawn once into an image, that fades in
// over the scene, stays and fades out over its last half second. BaloonHint
// shows on request (the hint indicator's balloon); TutorialItemInTaskHint
// shows by itself at intervals a limited number of times while the hint
// battery is full (the tutorial's reminder of the task panel).
#pragma once

#include <orvex/popcap/PopCapPropertyHolder.h>
#include <orvex/popcap_game/Controllers.h>
#include <orvex/popcap_game/Renderables.h>

#include <boost/shared_ptr.hpp>
#include <m/geometry.h>
#include <sexy/Color.h>

#include <memory>
#include <string>

namespace orvex::popcap_game::logic {
class BaseGameSession;
class BaseSceneObject;
} // namespace orvex::popcap_game::logic

namespace orvex::brisvale {

// The look, the picture and the fades both balloons share.
class BaloonHintPicture {
public:
    BaloonHintPicture(const BaloonHintPicture&) = delete;
    BaloonHintPicture& operator=(const BaloonHintPicture&) = delete;

    bool is_shown() const { return shown_picture_ != nullptr; }
    // The balloon drawn into an image; none with an empty tooltip base.
    const popcap_game::ImagePtr& picture() const { return picture_; }
    const boost::shared_ptr<popcap_game::ImageRenderable>& shown_picture() const { return shown_picture_; }
    float display_time() const { return display_time_; }
    float time_left() const { return time_left_; }
    math::Point2<int> position() const { return position_; }

protected:
    // Reads "time_to_hint" first with_interval, then
    // "time_to_hint_remove", "tooltip_base", "font", "text_key", "color",
    // "width" and "position" of the node in the common manager.
    BaloonHintPicture(popcap_game::logic::BaseGameSession* session, const std::string& node, bool with_interval);
    // Takes a shown picture off the screen.
    ~BaloonHintPicture();

    popcap_game::ImagePtr build_picture();
    // Over the position in layer 1, fading in over 0.5 s.
    void show_now();
    void remove_shown();
    // Counts the shown balloon down: gone at 0, fading over the last 0.5 s.
    void update_shown(float seconds);

    popcap_game::logic::BaseGameSession* session_;
    popcap_game::ControllerManager controllers_;
    float interval_ = 20.0f;
    float display_time_ = 20.0f;
    float time_left_ = 20.0f;
    bool fading_out_ = false;

private:
    std::string tooltip_base_;
    std::string font_;
    Sexy::Color color_{255, 255, 255, 255};
    std::string text_key_;
    int width_ = 1024;
    math::Point2<int> position_{0, 0};
    popcap_game::ImagePtr picture_;
    boost::shared_ptr<popcap_game::ImageRenderable> shown_picture_;
    popcap::PopCapPropertyHolder settings_;
};

// Shown on request.
class BaloonHint : public BaloonHintPicture {
public:
    BaloonHint(popcap_game::logic::BaseGameSession* session, const std::string& node);

    // Shown from the next update on, unless it shows already.
    void request_show() { show_requested_ = true; }
    // Fades out within half a second.
    void hide() { time_left_ = 0.5f; }
    void update(float seconds);

private:
    bool show_requested_ = false;
};

// Shown by itself after each interval while shows are left and the game's
// hint battery is full (or the game has no hint object).
class TutorialItemInTaskHint : public BaloonHintPicture {
public:
    TutorialItemInTaskHint(popcap_game::logic::BaseGameSession* session, const std::string& node);

    void set_count(int count) { shows_left_ = count; }
    int count() const { return shows_left_; }
    float interval() const { return interval_; }
    float wait_left() const { return wait_left_; }
    // The shown balloon fades out within half a second; the wait restarts.
    void reset();
    // Off the screen at once.
    void remove_now() { remove_shown(); }
    // reset for a listed by-name item of the scene's task or any by-type item.
    void on_clicked_object(const popcap_game::logic::BaseSceneObject* object);
    void update(float seconds);

private:
    int shows_left_ = 0;
    float wait_left_ = 20.0f;
};

} // namespace orvex::brisvale
