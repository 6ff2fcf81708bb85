// A scene object with a picture: its name, state, placement, visibility,
// drawing depth and render layer, particle effects, the controllers that
// animate it and the settings of an a3d picture. Its values are bound to its
// node in the level file; what changed at run time is saved and no longer
// read from there.
#pragma once

#include "orvex/brisvale/BVSceneObject.h"

#include <orvex/popcap/a3d/Animation.h>
#include <orvex/popcap_game/Controllers.h>
#include <orvex/popcap_game/NamedPropertiesStream.h>
#include <orvex/popcap_game/Renderables.h>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <list>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace orvex::popcap {
class PopCapPropertyHolder;
class PopCapVisualHoldersEventListener;
}

namespace orvex::brisvale {

class Animation3dSceneObjectRenderable;
class ParticlesRenderable;
class RenderableSceneObjectController;
class SceneObjectRenderableInterface;
class SceneResourcesObject;
using SceneObjectRenderablePtr = boost::shared_ptr<SceneObjectRenderableInterface>;
using ActionPtr = popcap_game::NamedPropertiesPtr;
using ActionList = std::list<ActionPtr>;

// One particle effect attached to an object.
// The largest box of the animation over its play time, sampled every tenth of
// it (0.1 s at least) and at its end; an endless animation gives its box at 0.
math::Dimensions2<int> animation_box(const popcap::a3d::AnimationPtr& animation);

struct ParticlesData {
    std::string image_id;
    // The effect file's name, without folder and extension.
    std::string effect;
    // Of the emitter from the object's picture.
    math::Point2<int> offset{};

    // u32 version 0, image id, effect, offset x and y as int32.
    void write(io::OStream& os) const;
    void read(io::IStream& is);
};

class RenderableSceneObject : public BVSceneObject {
public:
    RenderableSceneObject();
    RenderableSceneObject(std::string name, std::int32_t deep_level);
    ~RenderableSceneObject() override;

    // u32 version 10; every older version reads, leaving what it lacks.
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    // Resources check, one-shot animation, controllers, finished particles,
    // removal after the animation played over.
    void on_update(float seconds) override;
    // Makes the property holder.
    void on_game_attached() override;
    // Drops particle pictures, picture (keeping its animation time) and holder.
    void on_game_detached() override;
    // Builds the picture and binds the properties.
    void on_resources_loaded() override;

    // The picture of the current state.
    virtual SceneObjectRenderablePtr create_renderable(SceneResourcesObject* resources);
    virtual std::shared_ptr<popcap::PopCapPropertyHolder> create_prop_holder();

    // Applies the "/animation" settings to an a3d picture, then hands the
    // picture to the scene's screen on the object's render layer.
    void attach_picture(const boost::shared_ptr<popcap_game::BaseRenderable>& picture);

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
    void set_rotation_center(math::Point2<int> centre);
    void set_rotation(float angle, popcap_game::FloatPoint centre);
    popcap_game::FloatPoint rotation_center() const { return centre_; }
    void set_angle_changed(bool changed) { angle_changed_ = changed; }
    bool angle_changed() const { return angle_changed_; }

    std::int32_t deep_level() const { return deep_level_; }
    // Sets the picture's depth and lets the scene move the object to its
    // place in the drawing order.
    void set_deep_level(std::int32_t level);
    void set_deep_level_changed(bool changed) { deep_level_changed_ = changed; }
    bool deep_level_changed() const { return deep_level_changed_; }
    // 0 below the interface, 2 above it.
    std::int32_t render_layer() const { return render_layer_; }
    void set_render_layer(std::int32_t layer) { render_layer_ = layer; }

    float alpha() const { return alpha_; }
    // Clamped to 0..1; passed to the picture.
    void set_alpha(float alpha);
    void set_alpha_changed(bool changed) { alpha_changed_ = changed; }
    bool alpha_changed() const { return alpha_changed_; }
    float scale() const { return scale_; }
    // Negative becomes 0; passed to the picture.
    void set_scale(float scale);
    void set_scale_changed(bool changed) { scale_changed_ = changed; }
    bool scale_changed() const { return scale_changed_; }
    math::Dimensions2<int> dimensions() const { return dimensions_; }
    void set_dimensions(math::Dimensions2<int> dimensions) { dimensions_ = dimensions; }
    math::Vector2<int> hint_offset() const { return hint_offset_; }

    const std::string& state() const { return state_; }
    // Rebuilds the picture for that state.
    virtual void change_state(const std::string& state);

    // The sub-scene the object belongs to: its objects folder.
    const std::string& sub_scene() const { return objects_folder_; }
    const std::string& objects_folder() const { return objects_folder_; }
    void set_objects_folder(std::string folder) { objects_folder_ = std::move(folder); }
    const std::string& image_id() const { return image_id_; }
    void set_image_id(std::string id) { image_id_ = std::move(id); }
    // The image id inside the objects folder's sub-scene folder.
    std::string resource_id() const;

    // True while a picture exists and is shown.
    virtual bool is_visible() const;
    // Stores the flag and shows or hides the picture.
    virtual void set_visible(bool visible);
    void hide() { set_visible(false); }
    bool visible_flag() const { return visible_; }
    bool properties_bound() const { return properties_bound_; }

    const SceneObjectRenderablePtr& renderable() const { return renderable_; }
    // The a3d picture, or null.
    Animation3dSceneObjectRenderable* animation_picture() const;
    // The object's node in the level file; null while detached.
    virtual popcap::PopCapPropertyHolder* property_holder() const { return holder_.get(); }
    const std::shared_ptr<popcap::PopCapPropertyHolder>& property_holder_ptr() const { return holder_; }

    // Points the controller at this object, starts it and runs it with the
    // object's updates.
    void add_controller(const boost::shared_ptr<RenderableSceneObjectController>& controller);
    popcap_game::ControllerManager& controllers() { return controllers_; }

    // Turns saving of the animation time on and sets the a3d picture's time.
    virtual void set_animation_time(float seconds);
    virtual void pause_animation(bool pause);
    void enable_save_animation_time();
    // 0 unless saved; else the a3d picture's time, or the saved time
    // without a picture.
    float animation_time() const;
    float saved_animation_time() const { return saved_animation_time_; }
    bool animation_paused() const { return animation_paused_; }
    bool saves_animation_time() const { return save_animation_time_; }
    float play_speed() const { return play_speed_; }
    bool removes_after_play_over() const { return remove_after_play_over_; }
    const ActionList& actions_after_play_over() const { return after_play_actions_; }

    // Stores the record and attaches a fresh emitter to the picture.
    virtual void add_particles(const std::string& name, const ParticlesData& data);
    virtual void remove_particles(const std::string& name);
    // Forgets the effects that ended, with their records.
    void drop_finished_particles();
    const std::map<std::string, ParticlesData>& particles() const { return particles_; }
    const std::map<std::string, boost::shared_ptr<ParticlesRenderable>>& particle_pictures() const {
        return particle_pictures_;
    }

    // Replaces the picture, placing it at the object as the object is shown.
    void set_renderable(SceneObjectRenderablePtr renderable);

protected:
    // The live emitter of a record; null when the effect cannot be built.
    boost::shared_ptr<ParticlesRenderable> make_particles(const ParticlesData& data) const;
    // Design mode: a window position picker for the node's property whose
    // start point is the object's rounded position plus what the function
    // adds to it (0, 0 once the object is gone).
    void register_position_picker(const std::string& node, const std::string& property,
                                  std::function<math::Vector2<int>()> from_position = {}) const;

private:
    void bind_properties();
    void attach_particles(const std::string& name);
    // The state's node below the object's, or null for "normal".
    std::shared_ptr<popcap::PopCapPropertyHolder> state_holder() const;

    std::string name_;
    std::string image_id_;
    std::string objects_folder_;
    std::string state_ = "normal";
    std::int32_t deep_level_ = 0;
    std::int32_t render_layer_ = 0;
    float alpha_ = 1.0f;
    float scale_ = 1.0f;
    float angle_ = 0.0f;
    popcap_game::FloatPoint centre_{};
    SceneObjectRenderablePtr renderable_;
    boost::weak_ptr<Animation3dSceneObjectRenderable> one_shot_;
    popcap_game::FloatPoint position_{};
    math::Dimensions2<int> dimensions_{};
    math::Vector2<int> hint_offset_{};
    bool visible_ = true;
    bool position_changed_ = false;
    bool angle_changed_ = false;
    bool alpha_changed_ = false;
    bool scale_changed_ = false;
    bool deep_level_changed_ = false;
    bool animation_paused_ = false;
    float play_speed_ = 1.0f;
    bool save_animation_time_ = false;
    bool remove_after_play_over_ = false;
    ActionList after_play_actions_;
    float saved_animation_time_ = 0.0f;
    bool properties_bound_ = false;
    // Read from a save: the layer record's settings are given again when
    // attached, since the save leaves out what was not changed at run time.
    bool from_save_ = false;
    popcap_game::ControllerManager controllers_;
    std::map<std::string, ParticlesData> particles_;
    std::map<std::string, boost::shared_ptr<ParticlesRenderable>> particle_pictures_;
    std::shared_ptr<popcap::PopCapPropertyHolder> holder_;
    // Raises and lowers the depth from the visual editor's keys.
    std::shared_ptr<popcap::PopCapVisualHoldersEventListener> depth_listener_;
    // The node the image picture binds "shadow_offset" to.
    std::shared_ptr<popcap::PopCapPropertyHolder> picture_holder_;
    // Tells the property updaters whether the object still lives.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

using RenderableSceneObjectPtr = boost::shared_ptr<RenderableSceneObject>;

} // namespace orvex::brisvale
