// A scene object with a picture: its name, state, placement, visibility,
// drawing depth and render layer, and the picture that shows it.
#pragma once

#include "orvex/brisvale/BVSceneObject.h"

#include <orvex/popcap_game/Renderables.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace orvex::popcap {
class PopCapPropertyHolder;
}

namespace orvex::brisvale {

class SceneObjectRenderableInterface;
class SceneResourcesObject;
using SceneObjectRenderablePtr = boost::shared_ptr<SceneObjectRenderableInterface>;

// What "add_particles" hands an object.
struct ParticlesDescriptor {
    std::string image_id;
    std::string psi;
    math::Point2<int> offset{};
};

class RenderableSceneObject : public BVSceneObject {
public:
    RenderableSceneObject() = default;
    RenderableSceneObject(std::string name, std::int32_t deep_level);

    // u32 version 0, the base record, then name, image id, objects folder,
    // sub-scene, state, deep level, render layer, position, angle, centre,
    // alpha, visibility and the changed flags.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;

    // The picture of the current state; empty in this base.
    virtual SceneObjectRenderablePtr create_renderable(SceneResourcesObject* resources);

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }

    // Rounded half away from zero.
    math::Point2<int> position() const;
    popcap_game::FloatPoint exact_position() const { return position_; }
    // Also moves the picture; does not mark the position changed.
    void set_position(math::Point2<int> position);
    void set_position_changed(bool changed) { position_changed_ = changed; }
    bool position_changed() const { return position_changed_; }

    float angle() const { return angle_; }
    void set_angle(float angle);
    void set_rotation(float angle, popcap_game::FloatPoint centre);
    popcap_game::FloatPoint rotation_center() const { return centre_; }
    void set_angle_changed(bool changed) { angle_changed_ = changed; }
    bool angle_changed() const { return angle_changed_; }

    std::int32_t deep_level() const { return deep_level_; }
    // Sets the picture's depth and lets the scene move the object to its
    // place in the drawing order.
    void set_deep_level(std::int32_t level);
    // 0 below the interface, 2 above it.
    std::int32_t render_layer() const { return render_layer_; }
    void set_render_layer(std::int32_t layer) { render_layer_ = layer; }

    float alpha() const { return alpha_; }
    // Clamped to 0..1; passed to the picture.
    void set_alpha(float alpha);
    math::Dimensions2<int> dimensions() const { return dimensions_; }
    void set_dimensions(math::Dimensions2<int> dimensions) { dimensions_ = dimensions; }

    const std::string& state() const { return state_; }
    // Switches the object and its picture to that state.
    virtual void change_state(const std::string& state);

    const std::string& sub_scene() const { return sub_scene_; }
    void set_sub_scene(std::string name) { sub_scene_ = std::move(name); }
    const std::string& objects_folder() const { return objects_folder_; }
    void set_objects_folder(std::string folder) { objects_folder_ = std::move(folder); }
    void set_image_id(std::string id) { image_id_ = std::move(id); }
    // The folder and the image id joined by "/" when the folder is set.
    std::string resource_id() const;

    // True while a picture exists and is shown.
    virtual bool is_visible() const;
    // Stores the flag and shows or hides the picture.
    virtual void set_visible(bool visible);
    void hide() { set_visible(false); }

    const SceneObjectRenderablePtr& renderable() const { return renderable_; }
    // Replaces the picture, placing it at the object and showing it as the
    // object is shown.
    void set_renderable(SceneObjectRenderablePtr renderable);
    // The object's node in the level file; null without one.
    virtual popcap::PopCapPropertyHolder* property_holder() const { return nullptr; }

    virtual void set_animation_time(float seconds) { animation_time_ = seconds; }
    virtual void pause_animation(bool pause) { animation_paused_ = pause; }
    float animation_time() const { return animation_time_; }
    bool animation_paused() const { return animation_paused_; }
    virtual void add_particles(const std::string& name, const ParticlesDescriptor& descriptor);
    virtual void remove_particles(const std::string& name);
    const std::map<std::string, ParticlesDescriptor>& particles() const { return particles_; }

private:
    std::string name_;
    std::string image_id_;
    std::string objects_folder_;
    std::string sub_scene_;
    std::string state_ = "normal";
    std::int32_t deep_level_ = 0;
    std::int32_t render_layer_ = 0;
    popcap_game::FloatPoint position_{};
    popcap_game::FloatPoint centre_{};
    float angle_ = 0.0f;
    float alpha_ = 1.0f;
    float animation_time_ = 0.0f;
    math::Dimensions2<int> dimensions_{};
    bool visible_ = true;
    bool animation_paused_ = false;
    bool position_changed_ = false;
    bool angle_changed_ = false;
    SceneObjectRenderablePtr renderable_;
    std::map<std::string, ParticlesDescriptor> particles_;
};

using RenderableSceneObjectPtr = boost::shared_ptr<RenderableSceneObject>;

} // namespace orvex::brisvale
