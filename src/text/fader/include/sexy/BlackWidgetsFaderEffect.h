// Veils what the widget manager draws beneath its fader target: the widgets
// beneath are drawn into a render target of the application's size, which
// is then drawn under a half-transparent black fill when the target is
// reached. One render target is kept and cleared for every pass.
#pragma once

#include "sexy/WidgetsFaderEffect.h"

#include <memory>

namespace Sexy {

class Graphics;
class MemoryImage;
class Widget;

class BlackWidgetsFaderEffect : public WidgetsFaderEffect {
public:
    BlackWidgetsFaderEffect();
    ~BlackWidgetsFaderEffect() override;

    bool is_active() override { return mActive; }
    // Ends drawing beneath the target: the collected picture, then the veil
    // over the application area, with g's translation and clip reset.
    void finish(Graphics* g) override;
    // Draws one widget beneath the target into the render target, at its
    // absolute position and, when it clips, inside its rectangle.
    void draw_widget(Widget* widget) override;
    void start() override;
    void update(float) override {}

    // The veil's alpha, 0..255.
    int alpha() const { return mAlpha; }
    void set_alpha(int alpha) { mAlpha = alpha; }
    // The kept render target (null before the first widget was drawn).
    MemoryImage* render_target() const { return mRenderTarget.get(); }

private:
    void prepare_target(Widget* widget);

    bool mActive = false;
    bool mTargetReady = false;
    int mAlpha = 128;
    std::shared_ptr<MemoryImage> mRenderTarget;
    std::unique_ptr<Graphics> mTargetGraphics;
};

} // namespace Sexy
