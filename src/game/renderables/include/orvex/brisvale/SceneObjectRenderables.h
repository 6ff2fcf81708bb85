// Pictures of scene objects and the plain fading picture.
#pragma once

#include <orvex/popcap_game/Renderables.h>

#include <cstdint>

namespace orvex::brisvale {

// The picture of a scene object: place, size, shown flag, alpha, drawing.
class SceneObjectRenderableInterface : public popcap_game::BaseRenderable {
public:
    virtual math::Point2<int> position() const = 0;
    virtual void set_position(math::Point2<int> position) = 0;
    virtual math::Dimensions2<int> dimensions() const = 0;
    virtual float alpha() const = 0;
    virtual void set_alpha(float alpha) = 0;
    virtual void set_rotation(float /*angle*/, popcap_game::FloatPoint /*centre*/) {}
    // What hit and overlap tests look at: the image, or the current frame of
    // an animation; empty when there is none.
    virtual popcap_game::ImagePtr hit_image() const { return {}; }
};

// An image picture with an optional shadow drawn first at its offset.
class SceneObjectRenderable : public SceneObjectRenderableInterface {
public:
    explicit SceneObjectRenderable(popcap_game::ImagePtr image, popcap_game::ImagePtr shadow = {},
                                   std::int32_t depth = 0);

    void on_draw(Sexy::Graphics& g) override;

    math::Point2<int> position() const override { return picture_.rounded_position(); }
    void set_position(math::Point2<int> position) override;
    math::Dimensions2<int> dimensions() const override { return picture_.image_dimensions(); }
    float alpha() const override { return picture_.alpha(); }
    void set_alpha(float alpha) override;
    void set_rotation(float angle, popcap_game::FloatPoint centre) override;
    popcap_game::ImagePtr hit_image() const override { return picture_.image(); }

    const popcap_game::ImagePtr& image() const { return picture_.image(); }
    const popcap_game::ImagePtr& shadow_image() const { return shadow_.image(); }
    math::Point2<int> shadow_offset() const { return shadow_offset_; }
    void set_shadow_offset(math::Point2<int> offset);

private:
    popcap_game::ImageRenderable picture_;
    popcap_game::ImageRenderable shadow_;
    math::Point2<int> shadow_offset_{};
};

// Fades its picture linearly from the start alpha to the end alpha over
// the fade time, then stays, or removes itself when told to.
class AlphaFaderImageRenderable : public popcap_game::ImageRenderable {
public:
    AlphaFaderImageRenderable(popcap_game::ImagePtr image, std::int32_t depth, float start_alpha,
                              float end_alpha, float fade_time, bool remove_at_end);

    void on_update(float seconds) override;

    float elapsed() const { return elapsed_; }

private:
    float start_;
    float end_;
    float time_;
    float elapsed_ = 0.0f;
    bool remove_at_end_;
};

} // namespace orvex::brisvale
