// Effect pictures of the game screen: the progress shown while a scene's
// resources load, a picture that grows out of a point while it speeds
// towards its end point, and the camera task's banner.
#pragma once

#include <orvex/popcap_game/Renderables.h>

#include <sexy/Color.h>

#include <boost/function.hpp>
#include <boost/weak_ptr.hpp>

#include <memory>
#include <string>

namespace Sexy {
class Font;
class MemoryImage;
} // namespace Sexy

namespace orvex::popcap::a3d {
class Animation;
}

namespace orvex::brisvale {

class BrisvaleScene;

// The loading animation "loading/loading.a3d" (the language's data folder
// first, then the common one), shared by every instance and played at the
// progress; without it a plain bar: white in a red frame of 200 x 20 in the
// middle of the content, over the window filled with the graphics' colour.
class LoadingProgressRenderable : public popcap_game::BaseProgressRenderable {
public:
    static constexpr int bar_width = 200;
    static constexpr int bar_height = 20;

    // The first instance loads the animation.
    LoadingProgressRenderable();
    // The last instance lets it go.
    ~LoadingProgressRenderable() override;

    void on_draw(Sexy::Graphics& g) override;
    // The shared animation; empty when neither folder has one.
    const std::shared_ptr<popcap::a3d::Animation>& animation() const;

private:
    struct SharedAnimation;
    std::shared_ptr<const SharedAnimation> shared_;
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

// A dark banner across the top of the screen with the camera task's text.
// It fades in while its scene is loaded and shows no dialog, fades out four
// times faster once finished, and leaves its layer then or when its scene
// is gone.
class FindCameraTaskRenderable : public popcap_game::BaseRenderable {
public:
    static constexpr float fade_in_rate = 0.5f;
    static constexpr float fade_out_rate = 2.0f;

    explicit FindCameraTaskRenderable(boost::weak_ptr<BrisvaleScene> scene);
    ~FindCameraTaskRenderable() override;

    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics& g) override;

    // The text, the font and the colour drop the drawn banner.
    void set_text(const std::wstring& text);
    void set_font(std::shared_ptr<Sexy::Font> font);
    void set_color(const Sexy::Color& colour);
    // Applies to the next banner drawn.
    void set_banner_height(int height) { banner_height_ = height; }
    void finish() { finishing_ = true; }

    const std::wstring& text() const { return text_; }
    const std::shared_ptr<Sexy::Font>& font() const { return font_; }
    const Sexy::Color& color() const { return colour_; }
    int banner_height() const { return banner_height_; }
    float alpha() const { return alpha_; }
    bool finishing() const { return finishing_; }
    const std::shared_ptr<Sexy::MemoryImage>& banner() const { return banner_; }

private:
    boost::weak_ptr<BrisvaleScene> scene_;
    std::wstring text_;
    std::shared_ptr<Sexy::Font> font_;
    Sexy::Color colour_{0, 0, 0, 255};
    int banner_height_ = 50;
    float alpha_ = 0;
    bool finishing_ = false;
    std::shared_ptr<Sexy::MemoryImage> banner_;
};

} // namespace orvex::brisvale
