// The screen every menu, dialog and game screen derives from: a screen of the
// stack tied to a skin path, whose resources load when the screen is made,
// whose root ScreenControl draws the skin's background and is inert while the
// screen is hidden, with optional show and hide effects.
#pragma once

#include "orvex/popcap/Control.h"
#include "orvex/screens/ScreenSystem.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace Sexy {
class Image;
class MemoryImage;
class WidgetsFaderEffect;
} // namespace Sexy

namespace orvex::popcap {

class BasicScreen;
class BasicScreen_Impl_;
class GrmLoadingScreen;
class ScreenControl;
class ScreenEffect;
class ScreenEffectControl;

class BasicScreen : public screens::Screen {
public:
    BasicScreen();
    explicit BasicScreen(const std::string& skin_path);
    // Takes the given control as root (owned).
    BasicScreen(const std::string& skin_path, ScreenControl* root);
    ~BasicScreen() override;

    void on_start() override;
    void on_stop() override;
    void on_pushed() override;
    void on_popped() override;
    void on_show() override;
    void on_hide() override;
    void on_activate() override;
    void calculate() override;

    virtual void before_attach() {}
    // Starts the show effect.
    virtual void after_attach();
    virtual void after_detach() {}
    virtual void place_on_window();
    // Activates the root control once.
    virtual void activate_control();
    virtual std::shared_ptr<GrmLoadingScreen> create_loading_screen();
    virtual void collect_resource_groups(std::set<std::string>& groups);
    virtual void on_unused_screen_hook() {}
    virtual void on_escape() {}
    virtual void on_enter() {}
    virtual void on_background_press() {}
    virtual void on_draw(Sexy::Graphics* /*g*/) {}
    virtual void on_cursor_move(int /*x*/, int /*y*/) {}
    virtual ScreenEffect* show_effect() { return nullptr; }
    virtual void on_show_effect_finished() {}
    virtual ScreenEffect* hide_effect() { return nullptr; }
    virtual void on_hide_effect_finished() {}

    // The root control; throws "There is no control installed." without one.
    ScreenControl* control() const;
    const std::string& skin_path() const;
    const std::string& resource_group() const;
    void set_resource_group(const std::string& name);
    const std::set<std::string>& resource_groups() const;
    math::Dimensions2<int> dimensions() const;
    void set_visible(bool visible);
    void hide();
    // Plays the hide effect (the pop follows once it stops); without one,
    // closes at once when asked to.
    void close_with_effect(bool close_without_effect);
    ScreenEffectControl* effect_layer() const;
    // The name the log gives each time the screen takes input, its show effect over.
    void set_log_name(const std::string& name);

private:
    void log_ready() const;

    friend class BasicScreen_Impl_;
    std::unique_ptr<BasicScreen_Impl_> impl_;
};

using BasicScreenPtr = std::shared_ptr<BasicScreen>;

class ScreenControl : public Control {
public:
    using FaderFactory = std::function<std::shared_ptr<Sexy::WidgetsFaderEffect>()>;

    ScreenControl(const std::string& skin_path, BasicScreen* screen);
    ~ScreenControl() override;

    EventFilterResult filter_event(const events::Event& event) override;
    EventProcessResult process_event(const events::Event& event) override;
    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics* g) override;
    void activate() override;
    void on_cursor_move(int x, int y) override;
    virtual std::shared_ptr<Sexy::WidgetsFaderEffect> create_fader_effect();

    BasicScreen* screen() const;
    void set_screen(BasicScreen* screen);
    const std::string& skin_path() const;
    void set_skin_path(const std::string& path);
    void set_centered(bool centered);
    bool is_centered() const;
    void disable_background_fader();
    void set_statistics_names(const std::string& group, const std::string& location);
    void set_background_image(std::shared_ptr<Sexy::MemoryImage> image);
    const std::shared_ptr<Sexy::MemoryImage>& background_image() const;
    const std::shared_ptr<Sexy::Image>& loaded_background_image() const;
    const std::shared_ptr<a3d::AnimationRender>& background_animation() const;
    void set_fader_factory(FaderFactory factory);
    const std::shared_ptr<Control>& inactive_screen_drawer() const;
    // Loads the background from the skin path.
    void load_background();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The fader effect of screen controls without a factory of their own: the
// black veil unless replaced; an empty factory installs no fader.
ScreenControl::FaderFactory& default_fader_factory();

// Draws over a screen that lies under another one.
class InactiveScreenDrawer : public Control {
public:
    explicit InactiveScreenDrawer(BasicScreen* screen);
    BasicScreen* screen() const { return screen_; }

private:
    BasicScreen* screen_;
};

// Fades a grey picture of the covered screen in over it.
class InactiveScreenDrawer_BlackAndWhite : public InactiveScreenDrawer {
public:
    InactiveScreenDrawer_BlackAndWhite(BasicScreen* screen, const std::string& node);
    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics* g) override;

    float alpha() const { return alpha_; }
    float fade_in_time() const { return fade_in_time_; }
    const std::shared_ptr<Sexy::MemoryImage>& picture() const { return picture_; }

private:
    std::shared_ptr<Sexy::MemoryImage> picture_;
    float alpha_ = 0;
    float fade_in_time_ = 1;
};

// The drawer the skin asks for the screen, or empty.
std::shared_ptr<Control> create_inactive_screen_drawer(BasicScreen* screen);
// grey = G x 0.6 + R x 0.3 + B x 0.1, truncated; the alpha kept.
void convert_to_grey(Sexy::MemoryImage* image);
// A picture of the screen's root control and its children (the caller owns it).
Sexy::MemoryImage* create_screen_image(BasicScreen* screen);
// The same into a 1024 x 1024 render target, the control at its own place.
std::shared_ptr<Sexy::Image> create_screen_rt_image(BasicScreen* screen);

} // namespace orvex::popcap
