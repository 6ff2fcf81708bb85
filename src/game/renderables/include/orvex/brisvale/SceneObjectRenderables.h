// The pictures of scene objects behind one interface, so that objects,
// hints, controllers and effects move, fade, scale, rotate, hit-test and
// measure any of them alike: an image with an optional shadow, a playing a3d
// animation, or nothing at all; and the alpha-fading image.
#pragma once

#include <m/geometry.h>
#include <orvex/popcap/a3d/AnimationRender.h>
#include <orvex/popcap_game/Particles.h>
#include <orvex/popcap_game/Renderables.h>
#include <orvex/properties/PropertyHolder.h>

#include <boost/weak_ptr.hpp>

#include <functional>
#include <memory>

namespace orvex::brisvale {

class SceneResourcesObject;

// After the renderable's own operations, in order: set_position,
// set_position_f, set_alpha, set_scale, set_rotation, set_draw_mode,
// position, position_f, dimensions, alpha, scale, has_picture, inside.
class SceneObjectRenderableInterface : public popcap_game::BaseRenderable {
public:
    void on_draw(Sexy::Graphics& g) override = 0;

    // Every picture with a position converts to floats and calls set_position_f.
    virtual void set_position(math::Point2<int> position) = 0;
    virtual void set_position_f(popcap_game::FloatPoint position) = 0;
    virtual void set_alpha(float alpha) = 0;
    virtual void set_scale(float scale) = 0;
    // Radians about a centre relative to the picture's position.
    virtual void set_rotation(float angle, float centre_x, float centre_y) = 0;
    // 0 normal, 1 additive, 2 multiplicative.
    virtual void set_draw_mode(int mode) = 0;
    // position_f rounded half away from zero.
    virtual math::Point2<int> position() const = 0;
    virtual popcap_game::FloatPoint position_f() const = 0;
    virtual math::Dimensions2<int> dimensions() = 0;
    virtual float alpha() const = 0;
    virtual float scale() const = 0;
    virtual bool has_picture() const = 0;
    // Pixel-exact hit test of a screen point.
    virtual bool inside(math::Point2<int> point) = 0;
    // What overlap tests look at: the image, or the current frame of an
    // animation drawn into an image; empty when there is none.
    virtual popcap_game::ImagePtr hit_image() { return {}; }
};

using SceneObjectRenderableInterfacePtr = boost::shared_ptr<SceneObjectRenderableInterface>;

// An image with an optional shadow drawn under it at "shadow_offset".
class SceneObjectRenderable : public SceneObjectRenderableInterface {
public:
    // With a shadow image and a live holder, "shadow_offset" of the holder's
    // node is bound to the shadow's offset.
    SceneObjectRenderable(popcap_game::ImagePtr image, popcap_game::ImagePtr shadow,
                          std::weak_ptr<properties::PropertyHolder> holder, std::int32_t depth);

    void on_draw(Sexy::Graphics& g) override;
    void set_position(math::Point2<int> position) override;
    void set_position_f(popcap_game::FloatPoint position) override;
    void set_alpha(float alpha) override;
    void set_scale(float scale) override;
    // The shadow turns about the same screen point.
    void set_rotation(float angle, float centre_x, float centre_y) override;
    void set_draw_mode(int mode) override;
    math::Point2<int> position() const override;
    popcap_game::FloatPoint position_f() const override { return picture_.position(); }
    // The image's size, 0 x 0 without one.
    math::Dimensions2<int> dimensions() override;
    float alpha() const override { return picture_.alpha(); }
    float scale() const override { return picture_.scale(); }
    bool has_picture() const override { return picture_.image() != nullptr; }
    // Turned back by the rotation, at the unscaled size; the shadow never hits.
    bool inside(math::Point2<int> point) override;
    popcap_game::ImagePtr hit_image() override { return picture_.image(); }

    const popcap_game::ImagePtr& image() const { return picture_.image(); }
    const popcap_game::ImagePtr& shadow_image() const { return shadow_.image(); }
    void set_image(popcap_game::ImagePtr image) { picture_.set_image(std::move(image)); }
    void set_shadow_image(popcap_game::ImagePtr image) { shadow_.set_image(std::move(image)); }
    void set_shadow_offset(math::Vector2<int> offset);
    math::Vector2<int> shadow_offset() const { return shadow_offset_; }
    float rotation() const { return picture_.rotation(); }
    popcap_game::FloatPoint rotation_centre() const { return picture_.rotation_centre(); }
    std::int32_t draw_mode() const { return picture_.draw_mode(); }

private:
    popcap_game::ImageRenderable picture_;
    popcap_game::ImageRenderable shadow_;
    math::Vector2<int> shadow_offset_{};
    // Lets the "shadow_offset" updater tell whether the picture still lives.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// A playing a3d animation.
class Animation3dSceneObjectRenderable : public SceneObjectRenderableInterface {
public:
    Animation3dSceneObjectRenderable(popcap::a3d::AnimationPtr animation, std::int32_t depth);

    // Nothing while paused; hidden, the time goes back to 0.
    void on_update(float seconds) override;
    void on_visibility_changed() override;
    void on_draw(Sexy::Graphics& g) override;
    void set_position(math::Point2<int> position) override;
    void set_position_f(popcap_game::FloatPoint position) override;
    void set_alpha(float alpha) override;
    void set_scale(float scale) override;
    void set_rotation(float angle, float centre_x, float centre_y) override;
    // Stored; not used in drawing.
    void set_draw_mode(int mode) override { draw_mode_ = mode; }
    math::Point2<int> position() const override;
    popcap_game::FloatPoint position_f() const override { return render_->position(); }
    // The size of out_box, rounded.
    math::Dimensions2<int> dimensions() override;
    float alpha() const override { return float(render_->color().mAlpha) / 255.0f; }
    float scale() const override { return render_->scale(); }
    bool has_picture() const override { return render_->has_animation(); }
    // Inside out_box, then the instance's own hit test.
    bool inside(math::Point2<int> point) override;
    // The current frame (render_to_image).
    popcap_game::ImagePtr hit_image() override { return render_to_image(); }

    void set_speed(float speed) { speed_ = speed; }
    float speed() const { return speed_; }
    void set_paused(bool paused) { paused_ = paused; }
    bool is_paused() const { return paused_; }
    void set_time(float seconds) { render_->set_time(seconds); }
    float time() const { return render_->time(); }
    // The animation's length, 0 without one.
    float play_time() const { return render_->play_time(); }
    bool is_looped() const { return render_->is_looped(); }
    const popcap::a3d::AnimationPtr& animation() const { return render_->animation(); }
    popcap::a3d::Box out_box() const { return render_->out_box(); }
    int draw_mode() const { return draw_mode_; }
    // The current frame drawn into a new image whose sides are the box's
    // rounded up to powers of two, the box at its top-left; empty without
    // an animation.
    popcap_game::ImagePtr render_to_image();
    popcap::a3d::AnimationRender& animation_render() { return *render_; }

private:
    std::shared_ptr<popcap::a3d::AnimationRender> render_;
    float speed_ = 1.0f;
    bool paused_ = false;
    int draw_mode_ = 0;
};

// Draws nothing, is 1 x 1 and is never hit.
class EmptySceneObjectRenderable : public SceneObjectRenderableInterface {
public:
    void on_draw(Sexy::Graphics&) override {}
    void set_position(math::Point2<int>) override {}
    void set_position_f(popcap_game::FloatPoint) override {}
    void set_alpha(float) override {}
    void set_scale(float) override {}
    void set_rotation(float, float, float) override {}
    void set_draw_mode(int) override {}
    math::Point2<int> position() const override { return {0, 0}; }
    popcap_game::FloatPoint position_f() const override { return {0.0f, 0.0f}; }
    math::Dimensions2<int> dimensions() override { return {1, 1}; }
    float alpha() const override { return 1.0f; }
    float scale() const override { return 1.0f; }
    bool has_picture() const override { return true; }
    bool inside(math::Point2<int>) override { return false; }
};

// A particle effect following a picture at an offset, one level above it,
// and drawn only while the picture is shown; once the picture is gone the
// sparks stay where they are. It removes itself when its effect has ended.
class ParticlesRenderable : public popcap_game::BaseRenderable {
public:
    // One system of the effect at (0, 0) with the image as its texture.
    ParticlesRenderable(popcap_game::ImagePtr image, const popcap_game::ParticleEffect& effect, std::int32_t depth);

    // Follows the picture; the system moves there without its particles.
    void attach_to(boost::weak_ptr<SceneObjectRenderableInterface> picture, math::Point2<int> offset);
    void on_update(float seconds) override;
    void on_draw(Sexy::Graphics& g) override;

    math::Point2<int> offset() const { return offset_; }
    math::Point2<int> current() const { return current_; }
    // Null once the effect has ended.
    popcap_game::ParticleSystem* system() const { return systems_.contains(system_) ? system_ : nullptr; }

private:
    // Moves the system to the followed picture; false when it is gone.
    bool follow();

    popcap_game::ImagePtr image_;
    popcap_game::ParticleSystem* system_ = nullptr;
    boost::weak_ptr<SceneObjectRenderableInterface> picture_;
    math::Point2<int> offset_{};
    math::Point2<int> current_{};
    popcap_game::ParticleManager systems_;
};

// An image fading from one alpha to another over a time; it may remove
// itself when done, calling its finish callback first.
class AlphaFaderImageRenderable : public popcap_game::ImageRenderable {
public:
    // Both alphas are clamped to 0..1. The image keeps its opacity until
    // the first update.
    AlphaFaderImageRenderable(popcap_game::ImagePtr image, std::int32_t depth, float start_alpha, float end_alpha,
                              float seconds, bool remove_when_done);

    // alpha = start + (1 - left / total) x (end - start); at the end the end
    // alpha, and with removal the callback and the removal.
    void on_update(float seconds) override;

    void set_finish_callback(std::function<void()> callback) { finish_ = std::move(callback); }
    float start_alpha() const { return start_; }
    float end_alpha() const { return end_; }
    float total_time() const { return total_; }
    float time_left() const { return left_; }
    bool removes_when_done() const { return remove_when_done_; }

private:
    float start_;
    float end_;
    float total_;
    float left_;
    bool remove_when_done_;
    std::function<void()> finish_;
};

// A picture fetched from the scene's resources at its first update after
// they are loaded; nothing is drawn until then. A missing picture shows its
// file path (or id) in black on white instead, fetched only once; an empty
// name shows nothing.
class DelayLoadImageRenderable : public popcap_game::ImageRenderable {
public:
    DelayLoadImageRenderable(boost::weak_ptr<SceneResourcesObject> resources, std::int32_t depth);

    virtual std::string resource_id() const = 0;
    virtual void on_image_loaded() {}

    void on_update(float seconds) override;
    // The name in black "Courier New" 12 on white, clipped to the content
    // size; empty for an empty name.
    static popcap_game::ImagePtr placeholder(const std::string& name);

protected:
    const boost::weak_ptr<SceneResourcesObject>& resources() const { return resources_; }
    // Drops the image and fetches again at the next update, also after a
    // name that gave nothing.
    void fetch_again();

private:
    boost::weak_ptr<SceneResourcesObject> resources_;
    bool given_up_ = false;
};

// A delay-loaded picture drawn over a shadow picture of the scene's
// resources, offset by the "shadow_offset" of a node of the scene's
// property manager.
class DelayLoadImageWithShadowRenderable : public DelayLoadImageRenderable {
public:
    DelayLoadImageWithShadowRenderable(boost::weak_ptr<SceneResourcesObject> resources, std::int32_t depth);
    ~DelayLoadImageWithShadowRenderable() override;

    virtual std::string shadow_resource_id() const = 0;
    // The node holding "shadow_offset".
    virtual std::string holder_id() const = 0;

    // Fetches the shadow and binds its offset.
    void on_image_loaded() override;
    void on_removed() override;
    // The shadow at the rounded position plus the offset with the picture's
    // alpha (and scale), then the picture.
    void on_draw(Sexy::Graphics& g) override;

    const popcap_game::ImagePtr& shadow_image() const { return shadow_image_; }
    math::Vector2<int> shadow_offset() const { return shadow_offset_; }

private:
    math::Vector2<int> shadow_offset_{0, 0};
    popcap_game::ImagePtr shadow_image_;
    std::shared_ptr<properties::PropertyHolder> shadow_holder_;
};

// The same with the resource name given at construction.
class DelayLoadSimpleImageRenderable : public DelayLoadImageRenderable {
public:
    DelayLoadSimpleImageRenderable(std::string resource_id, boost::weak_ptr<SceneResourcesObject> resources,
                                   std::int32_t depth);

    std::string resource_id() const override { return resource_id_; }
    // Drops the image: the next update fetches the new one.
    void set_resource_id(std::string id);

private:
    std::string resource_id_;
};

} // namespace orvex::brisvale
