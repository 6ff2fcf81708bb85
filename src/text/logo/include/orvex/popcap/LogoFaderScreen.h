// A screen that shows logos one after another on a background (black unless
// set): each fades in, stays and fades out, while the resources of the
// following screens load; a click or a key skips the rest while skipping is
// allowed. At the end the finished callback runs, or the screen closes.
#pragma once

#include "orvex/popcap/BasicScreen.h"

#include <orvex/popcap/a3d/AnimationRender.h>

#include <functional>
#include <memory>
#include <string>

namespace Sexy {
class Graphics;
class Image;
class MemoryImage;
} // namespace Sexy

namespace orvex::popcap {

// One logo. A negative time stands for the screen's.
class LogoFaderObject {
public:
    virtual ~LogoFaderObject() = default;
    virtual void update(float /*seconds*/) {}
    // alpha 0..1.
    virtual void draw(Sexy::Graphics* g, float alpha) = 0;
    virtual float show_time() { return -1; }
    virtual float fade_in_time() { return -1; }
    virtual float fade_out_time() { return -1; }
};

using LogoFaderObjectPtr = std::shared_ptr<LogoFaderObject>;

// A picture stretched over the window, whatever the graphics' translation.
class ImageLogoFaderObject : public LogoFaderObject {
public:
    explicit ImageLogoFaderObject(std::shared_ptr<Sexy::Image> image);
    void draw(Sexy::Graphics* g, float alpha) override;
    const std::shared_ptr<Sexy::Image>& image() const { return image_; }

private:
    std::shared_ptr<Sexy::Image> image_;
};

// An a3d animation from the window's corner, at full strength for its play
// time.
class A3DLogoFaderObject : public LogoFaderObject {
public:
    explicit A3DLogoFaderObject(std::shared_ptr<a3d::Animation> animation);
    void update(float seconds) override;
    void draw(Sexy::Graphics* g, float alpha) override;
    float show_time() override;
    float fade_in_time() override { return 0; }
    float fade_out_time() override { return 0; }
    a3d::AnimationRender& render() { return render_; }

private:
    a3d::AnimationRender render_;
};

// A Flash movie under a black fader of the application's size.
class FlashLogoFaderObject : public LogoFaderObject {
public:
    explicit FlashLogoFaderObject(const std::string& movie);
    ~FlashLogoFaderObject() override;
    void draw(Sexy::Graphics* g, float alpha) override;
    // Whether the framework's Flash widget plays the movie.
    bool playing() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

class LogoFaderScreen : public BasicScreen {
public:
    LogoFaderScreen();
    ~LogoFaderScreen() override;

    void on_start() override;
    // The loading state of the application while the screen is on the stack.
    void on_pushed() override;
    void on_popped() override;
    // Times the current logo; no show or hide effect runs.
    void calculate() override;
    // Draws the background, the current logo, and moves to the next phase.
    void on_draw(Sexy::Graphics* g) override;
    // Asked whenever the list of logos is empty.
    virtual void on_empty() {}

    void add_object(LogoFaderObjectPtr logo);
    bool has_objects() const;
    void set_show_time(float seconds);
    void set_fade_time(float seconds);
    float show_time() const;
    float fade_time() const;
    void set_skippable(bool skippable);
    void forbid_skip() { set_skippable(false); }
    bool skippable() const;
    void set_background_color(const Sexy::Color& color);
    void set_finished_callback(std::function<void()> callback);
    // 0 none, 1 fading in, 2 showing, 3 fading out.
    int phase() const;
    float remaining() const;
    bool finished() const;
    // The seconds of the current update: the application's frame time,
    // 0.032 before the first update.
    float frame_time() const;

protected:
    // The application's frame time in seconds (0.01 without an application).
    virtual float frame_seconds() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace orvex::popcap
