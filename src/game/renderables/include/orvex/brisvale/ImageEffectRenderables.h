// Effect pictures of the game screen: the progress shown while a scene's
// resources load, and a picture that grows out of a point while it speeds
// towards its end point.
#pragma once

#include <orvex/popcap_game/Renderables.h>

#include <boost/function.hpp>

namespace orvex::brisvale {

// A plain progress bar: a white bar in a red frame of 200 x 20 in the middle
// of the content, over the window filled with the graphics' colour.
class LoadingProgressRenderable : public popcap_game::BaseProgressRenderable {
public:
    static constexpr int bar_width = 200;
    static constexpr int bar_height = 20;

    void on_draw(Sexy::Graphics& g) override;
};

class ComeUpFromPointImageRenderable : public popcap_game::BaseRenderable {
public:
    using Callback = boost::function<void()>;

    // Speed in pixels per second along the way.
    ComeUpFromPointImageRenderable(popcap_game::ImagePtr image, math::Point2<int> start, math::Point2<int> end,
                                   float speed);

    void on_update(float seconds) override;
    // The image stretched by the progress, its top-left corner at the current point.
    void on_draw(Sexy::Graphics& g) override;

    void set_acceleration(float acceleration) { acceleration_ = acceleration; }
    void set_finish_callback(Callback callback) { finish_ = std::move(callback); }

    math::Point2<int> current() const { return current_; }
    float progress() const { return progress_; }
    float speed() const { return speed_; }
    const popcap_game::ImagePtr& image() const { return image_; }

private:
    popcap_game::ImagePtr image_;
    math::Point2<int> start_;
    math::Point2<int> end_;
    math::Point2<int> current_;
    float progress_ = 0;
    float speed_;
    float acceleration_ = 0;
    Callback finish_;
};

} // namespace orvex::brisvale
