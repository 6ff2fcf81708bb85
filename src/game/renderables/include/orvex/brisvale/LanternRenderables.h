// The pictures that follow the cursor like a hand lantern's beam: darkness
// over the scene with the lantern's ray cut out of it, and an object seen
// only under the ultra-violet ray.
#pragma once

#include "orvex/brisvale/SceneObjectRenderables.h"

#include <orvex/popcap_game/logic/Objects.h>

namespace orvex::brisvale {

// The image itself when both sides are powers of two; otherwise a copy
// padded with transparent pixels to the next powers of two (in design mode
// the message is shown first).
popcap_game::ImagePtr pad_to_power_of_two(const popcap_game::ImagePtr& image, const char* message);

using CursorSource = boost::weak_ptr<popcap_game::logic::BaseInputHandler>;

class DarknessSceneObjectRenderable : public SceneObjectRenderable {
public:
    DarknessSceneObjectRenderable(popcap_game::ImagePtr darkness, std::int32_t depth);

    // Off: the darkness whole. On: the ray, scaled and centred on the
    // cursor, is the second texture over the darkness.
    void on_draw(Sexy::Graphics& g) override;

    void set_lantern_on(bool on) { lantern_on_ = on; }
    void set_cursor_source(CursorSource source) { cursor_ = std::move(source); }
    void set_ray(popcap_game::ImagePtr ray, float scale);

    bool lantern_on() const { return lantern_on_; }
    const popcap_game::ImagePtr& ray() const { return ray_; }
    float ray_scale() const { return ray_scale_; }
    const CursorSource& cursor_source() const { return cursor_; }

private:
    bool lantern_on_ = false;
    popcap_game::ImagePtr ray_;
    float ray_scale_ = 1.0f;
    CursorSource cursor_;
};

class UltraVioletSceneObjectRenderable : public SceneObjectRenderable {
public:
    UltraVioletSceneObjectRenderable(popcap_game::ImagePtr image, std::int32_t depth);

    // Recomputes the lit part when the cursor moved.
    void on_update(float seconds) override;
    // Only while some part is lit.
    void on_draw(Sexy::Graphics& g) override;

    // Also sets lit to the value.
    void set_lantern_on(bool on) { lantern_on_ = lit_ = on; }
    void set_cursor_source(CursorSource source) { cursor_ = std::move(source); }
    void set_ray_image(popcap_game::ImagePtr ray) { ray_ = std::move(ray); }

    bool lantern_on() const { return lantern_on_; }
    bool is_lit() const { return lit_; }
    const popcap_game::ImagePtr& ray() const { return ray_; }
    const CursorSource& cursor_source() const { return cursor_; }

private:
    bool lantern_on_ = false;
    bool lit_ = false;
    popcap_game::ImagePtr source_;
    std::shared_ptr<Sexy::MemoryImage> work_;
    popcap_game::ImagePtr ray_;
    CursorSource cursor_;
    math::Point2<int> last_cursor_{-1, -1};
    int dirty_[4] = {0, 0, 0, 0};  // left, top, right, bottom (exclusive), work pixels
};

} // namespace orvex::brisvale
