/*
 * Keeps a scene object's picture, animation and particle effects in step with its level
 * properties, its saved record and its named state. On attaching, the object gets a property
 * holder; once the scene's resources are ready, the picture is created, the properties are bound
 * and the picture is dispatched to its layer. Later setters store a value first and then pass it
 * to the live picture if there is one, so they also work while no picture exists. Updates drive
 * controllers, follow one-shot animations into their next state and drop finished particles.
 * Detaching removes the pictures but keeps the record, from which a later attach rebuilds them.
 */
#include "orvex/brisvale/RenderableSceneObject.h"
#include "orvex/brisvale/SceneObjectsCreation.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/CustomActions.h"
#include "orvex/brisvale/EnumActions.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/ObjectRegistrations.h"
#include "orvex/brisvale/ScenarioPaths.h"
#include "orvex/brisvale/RenderableControllers.h"
#include "orvex/brisvale/SceneObjectPropHolders.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/SceneResourcesObject.h"
#include "orvex/brisvale/ScreenCapture.h"
#include "orvex/brisvale/ValuePickers.h"
#include "orvex/brisvale/ValueSelecters.h"

#include <m/log.h>
#include <m/stream.h>
#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/DesignMode.h>
#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/TextHelpers.h>
#include <orvex/popcap_game/logic/Events.h>
#include <orvex/properties/ValueUpdater.h>

#include <algorithm>
#include <cmath>

namespace orvex::brisvale {

namespace logic = popcap_game::logic;

namespace {

LogChannel& objects_channel() {
    static LogChannel channel("scene_objects", log_warning);
    return channel;
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int round_half_away(float v) { return static_cast<int>(std::lround(v)); }

bool design_mode() { return popcap::debug_design_mode(); }

// Null both for an object without a scene and for a scene of another type, so callers test the
// result before use.
BrisvaleScene* brisvale_scene(const RenderableSceneObject& object) {
    return dynamic_cast<BrisvaleScene*>(object.scene());
}

// An updater that calls the setter while the object's token lives.
template <class T, class F>
properties::PropertyValueUpdaterPtr bound(const std::shared_ptr<int>& alive, F setter) {
    // The setters capture a raw object pointer, and a property may outlive the object. The weak
    // token lets the updater notice that without keeping the object alive itself.
    std::weak_ptr<int> token = alive;
    return std::make_shared<properties::PropertyValueUpdater<T>>([token, setter](T value) {
        if (token.lock()) setter(value);
    });
}

// Through the rectangle holder, so that the object's dimensions follow.
void set_holder_dimensions(popcap::PopCapPropertyHolder* holder, math::Dimensions2<int> dimensions) {
    // A holder of another type is left as it is, and so is a null one, since the cast then gives
    // null.
    if (auto* rectangle = dynamic_cast<popcap::RectanglePropertyHolderBase*>(holder)) rectangle->set_dimensions(dimensions);
}

} // namespace

// Finds the largest width and height over samples of the whole play time, each side on its own, so
// the two may come from different moments. A missing animation gives an empty box.
math::Dimensions2<int> animation_box(const popcap::a3d::AnimationPtr& animation) {
    if (!animation) return {0, 0};
    const float length = animation->play_time();
    // Written as a negation so that a NaN length is rejected along with negative ones.
    if (!(length >= 0.0f)) return {0, 0};
    // An endless play time is sampled at its start only: stepping through it never ends.
    const float end = std::isfinite(length) ? length : 0.0f;
    // Ten steps, but none shorter than 0.1 s. A length of 5 gives steps of 0.5 and eleven samples;
    // a length of 0.25 gives samples at 0, 0.1, 0.2 and 0.25.
    const float step = std::max(end / 10.0f, 0.1f);
    int width = 0, height = 0;
    for (int i = 0;; ++i) {
        // The clamp makes the last sample fall exactly on the end, which is also what lets the
        // loop stop. With an end of 0 there is a single sample.
        const float t = std::min(static_cast<float>(i) * step, end);
        const popcap::a3d::Box box = animation->dimensions(t);
        // Adding 0.5 before the cut rounds to the nearest pixel: a width of 99.6 becomes 100.
        width = std::max(width, static_cast<int>(box.right - box.left + 0.5f));
        height = std::max(height, static_cast<int>(box.bottom - box.top + 0.5f));
        if (t >= end) break;
    }
    return {width, height};
}

// ---- ParticlesData --------------------------------------------------------------------

void ParticlesData::write(io::OStream& os) const {
    // The field order here is the stream format; read must follow it step by step, and a new field
    // needs a new version there.
    io::write_version(os, 0);
    os.write_string(image_id);
    os.write_string(effect);
    io::write_value(os, std::int32_t(offset.x));
    io::write_value(os, std::int32_t(offset.y));
}

void ParticlesData::read(io::IStream& is) {
    io::read_version(is, 0, "ParticlesData");
    is.read_string(image_id);
    is.read_string(effect);
    // Read through fixed-width locals because the stream holds 32-bit values, whatever the
    // coordinate type of offset is.
    std::int32_t x = 0, y = 0;
    io::read_value(is, x);
    io::read_value(is, y);
    offset = {x, y};
}

// ---- RenderableSceneObject: record ---------------------------------------------------

RenderableSceneObject::RenderableSceneObject() = default;

// The picture id starts out equal to the name. It is copied from name_ because the argument has
// already been moved from, which relies on name_ being declared before image_id_ in the class.
RenderableSceneObject::RenderableSceneObject(std::string name, std::int32_t deep_level)
    : name_(std::move(name)), image_id_(name_), deep_level_(deep_level) {}

RenderableSceneObject::~RenderableSceneObject() = default;

// Optional values are preceded by their flag and left out when it is false, so read has to test
// the same flags in the same order. A new field also needs a higher version number here and a
// version test in read.
void RenderableSceneObject::write(io::OStream& os) const {
    io::write_version(os, 10);
    BVSceneObject::write(os);
    os.write_string(name_);
    io::write_bool(os, visible_);
    io::write_value(os, static_cast<std::uint32_t>(particles_.size()));
    for (const auto& [key, data] : particles_) {
        os.write_string(key);
        data.write(os);
    }
    io::write_bool(os, position_changed_);
    if (position_changed_) {
        io::write_value(os, position_.x);
        io::write_value(os, position_.y);
    }
    io::write_bool(os, properties_bound_);
    os.write_string(objects_folder_);
    os.write_string(state_);
    io::write_bool(os, angle_changed_);
    if (angle_changed_)
        for (float v : {angle_, centre_.x, centre_.y}) io::write_value(os, v);
    io::write_bool(os, deep_level_changed_);
    if (deep_level_changed_) io::write_value(os, deep_level_);
    io::write_bool(os, alpha_changed_);
    if (alpha_changed_) io::write_value(os, alpha_);
    io::write_bool(os, scale_changed_);
    if (scale_changed_) io::write_value(os, scale_);
    io::write_bool(os, save_animation_time_);
    // Takes the time of the running animation rather than the stored one, so that a save made
    // during play resumes at the right moment.
    if (save_animation_time_) io::write_value(os, animation_time());
    io::write_bool(os, animation_paused_);
    os.write_string(image_id_);
}

// Accepts streams of versions 0 to 10. Fields follow the order of the stream, not of their
// versions, which is why the scale of version 10 is read before the animation time of version 7.
// Fields that an older stream lacks keep the value they had before the call.
void RenderableSceneObject::read(io::IStream& is) {
    const std::uint32_t version = io::read_version(is, 10, "RenderableSceneObject");
    if (version >= 2) BVSceneObject::read(is);
    is.read_string(name_);
    io::read_bool(is, visible_);
    std::uint32_t count = 0;
    // A key and a record of at least two empty strings and three u32.
    if (io::read_count(is, count, false, 4 + 4 + 4 + 4 + 8)) {
        // Collected aside and moved in at the end, so the records from the stream replace earlier
        // ones instead of mixing with them.
        std::map<std::string, ParticlesData> particles;
        for (std::uint32_t i = 0; i < count && !is.fail(); ++i) {
            std::string key;
            is.read_string(key);
            ParticlesData data;
            data.read(is);
            // A record cut short by the end of the stream is dropped; those read before it are
            // kept.
            if (!is.fail()) particles[key] = std::move(data);
        }
        particles_ = std::move(particles);
    }
    io::read_bool(is, position_changed_);
    if (position_changed_) {
        io::read_value(is, position_.x);
        io::read_value(is, position_.y);
    }
    io::read_bool(is, properties_bound_);
    if (version >= 1) is.read_string(objects_folder_);
    if (version >= 3) is.read_string(state_);
    if (version >= 4) {
        io::read_bool(is, angle_changed_);
        if (angle_changed_)
            for (float* v : {&angle_, &centre_.x, &centre_.y}) io::read_value(is, *v);
    }
    if (version >= 5) {
        io::read_bool(is, deep_level_changed_);
        if (deep_level_changed_) io::read_value(is, deep_level_);
    }
    if (version >= 6) {
        io::read_bool(is, alpha_changed_);
        if (alpha_changed_) io::read_value(is, alpha_);
    }
    if (version >= 10) {
        io::read_bool(is, scale_changed_);
        if (scale_changed_) io::read_value(is, scale_);
    }
    if (version >= 7) {
        io::read_bool(is, save_animation_time_);
        if (save_animation_time_) io::read_value(is, saved_animation_time_);
    }
    if (version >= 8) io::read_bool(is, animation_paused_);
    if (version >= 9)
        is.read_string(image_id_);
    else
        image_id_ = name_;
    // The stream may hold values outside the ranges that set_alpha and set_scale keep, so the same
    // limits are applied here.
    alpha_ = std::clamp(alpha_, 0.0f, 1.0f);
    scale_ = std::max(scale_, 0.0f);
    // Tells on_game_attached to restore the layer settings once. It can't be done here, as the
    // property path needs the name of the owning scene.
    from_save_ = true;
}

// ---- RenderableSceneObject: life cycle -----------------------------------------------

void RenderableSceneObject::on_game_attached() {
    BVSceneObject::on_game_attached();
    // Before the holder, which takes the position as its default.
    if (const logic::BaseScene* owner = scene(); owner && from_save_) {
        from_save_ = false;
        popcap::PopCapPropertyHolder level(scene_object_path(owner->name(), objects_folder_, name_), owner->name());
        restore_layer_settings(owner->name(), *this, level);
    }
    holder_ = create_prop_holder();
}

// Without a scene the holder gets an empty scene name. The objects folder and the name are part of
// its path, so both must be set before this runs.
std::shared_ptr<popcap::PopCapPropertyHolder> RenderableSceneObject::create_prop_holder() {
    const logic::BaseScene* owner = scene();
    return std::make_shared<RenderableSceneObjectPropHolder>(*this, owner ? owner->name() : std::string());
}

// The order matters. The picture must exist before bind_properties, which passes values to it and
// hangs the particles on it; attach_picture comes last because it uses the render layer that the
// binding sets up.
void RenderableSceneObject::on_resources_loaded() {
    BVSceneObject::on_resources_loaded();
    if (holder_ && popcap::config_values::app_use_visual_property_holders.value())
        if (popcap::PopCapVisualHoldersManager* editor = popcap::PopCapVisualHoldersManager::instance()) {
            depth_listener_ = std::make_shared<DeepLevelListener>();
            editor->add_listener(holder_.get(), depth_listener_.get());
        }
    const boost::shared_ptr<SceneResourcesObject> resources = scene() ? get_scene_resources(*scene()) : nullptr;
    set_renderable(create_renderable(resources.get()));
    bind_properties();
    // Set after the binding, which tests it. From then on, and in a save made afterwards, visible_
    // counts as the object's own value and is no longer taken from the level property.
    properties_bound_ = true;
    if (renderable_) attach_picture(renderable_);
}

// Joins the object's values to the level properties. A value whose changed flag is set belongs to
// the object: it goes straight to the picture and its property is not bound, so the level default
// can't overwrite it. Otherwise the property is declared with the current value as default and an
// updater that calls the matching setter. Without a holder just the changed values, the particles
// and the visibility are applied.
void RenderableSceneObject::bind_properties() {
    popcap::PopCapPropertyHolder* node = holder_.get();
    const auto self = this;
    if (position_changed_) {
        if (renderable_) renderable_->set_position_f(position_);
    } else if (node) {
        node->point_property("position", position(),
                             bound<math::Point2<int>>(alive_, [self](math::Point2<int> p) { self->set_position(p); }));
    }
    if (angle_changed_) {
        if (renderable_) renderable_->set_rotation(angle_, centre_.x, centre_.y);
    } else if (node) {
        // Angle and centre share one flag because the picture takes them together; each setter
        // keeps the other half as it is.
        node->float_property("angle", 0.0f, bound<float>(alive_, [self](float a) { self->set_angle(a); }));
        node->point_property("rotation_center", {0, 0}, bound<math::Point2<int>>(alive_, [self](math::Point2<int> c) {
                                 self->set_rotation_center(c);
                             }));
    }
    if (node) {
        // Bound whatever the flags say: neither the dimensions nor the hint offset has a changed
        // flag or a place in the saved record.
        node->dimensions_property("dimensions", dimensions_,
                                  bound<math::Dimensions2<int>>(alive_, [self](math::Dimensions2<int> d) {
                                      self->set_dimensions(d);
                                  }));
        node->vector_property("hint_offset", hint_offset_, bound<math::Vector2<int>>(alive_, [self](math::Vector2<int> v) {
                                  self->hint_offset_ = v;
                              }));
    }
    if (deep_level_changed_) {
        if (renderable_) renderable_->set_depth(deep_level_);
        // The scene is told as well, since passing the depth to the picture doesn't change the
        // object's place in the scene's own order.
        if (BrisvaleScene* owner = brisvale_scene(*this)) owner->reorder_object(this);
    } else if (node) {
        node->int_property("deep_level", deep_level_, bound<int>(alive_, [self](int d) { self->set_deep_level(d); }));
    }
    if (node)
        node->property("render_layer", "below_interface", bound<std::string>(alive_, [self](const std::string& t) {
                           // Any text other than above_interface means layer 0. The value is used
                           // when attach_picture dispatches a picture, so it has to be known
                           // before that.
                           self->render_layer_ = t == "above_interface" ? 2 : 0;
                       }));
    if (node && design_mode()) {
        const std::string& path = node->properties_name();
        register_value_selecter(path, "position",
                                popcap::PositionOnWindowPropertyValueSelecter::create(math::Point2<int>{}, "", false));
        register_value_selecter(path, "render_layer",
                                properties::make_strings_selecter("below_interface; above_interface", false, false, false));
        register_value_selecter(path, "draw_mode",
                                properties::make_strings_selecter("normal; additive; multiplicative", false, false, false));
        // The hint offset counts from the object's centre.
        register_position_picker(path, "hint_offset", [self] {
            // An object of 200 by 100 gives an offset of 100, 50, which the picker adds to the
            // object's position.
            return math::Vector2<int>{self->dimensions_.width / 2, self->dimensions_.height / 2};
        });
    }
    if (alpha_changed_) {
        set_alpha(alpha_);
    } else if (node) {
        node->float_property("alpha", alpha_, bound<float>(alive_, [self](float a) { self->set_alpha(a); }));
    }
    if (scale_changed_) {
        // Repeats the lower limit because the value goes to the picture directly here, not through
        // set_scale.
        scale_ = std::max(scale_, 0.0f);
        if (renderable_) renderable_->set_scale(scale_);
    } else if (node) {
        node->float_property("scale", scale_, bound<float>(alive_, [self](float s) { self->set_scale(s); }));
    }
    if (node)
        node->property("draw_mode", "normal", bound<std::string>(alive_, [self](const std::string& t) {
                           // Stays -1 for an unknown text, which leaves the picture's draw mode
                           // unchanged.
                           int mode = -1;
                           if (t == "normal") mode = 0;
                           else if (t == "additive") mode = 1;
                           else if (t == "multiplicative") mode = 2;
                           if (mode >= 0 && self->renderable_) self->renderable_->set_draw_mode(mode);
                       }));
    // Covers records that came from a save or were added before there was a picture to hang them
    // on.
    for (const auto& entry : particles_) attach_particles(entry.first);
    // True here for an object that was bound earlier, be it before a save or before a detach. Its
    // visibility may have changed in play, so visible_ wins over the level property.
    if (properties_bound_ || !node) {
        set_visible(visible_);
    } else {
        node->bool_property("visible", visible_, bound<bool>(alive_, [self](bool v) { self->set_visible(v); }));
    }
}

// Takes the pictures out of the scene but keeps the records in particles_, the state and the
// values, so that the next attach can build the same look again.
void RenderableSceneObject::on_game_detached() {
    BVSceneObject::on_game_detached();
    for (auto& entry : particle_pictures_)
        if (entry.second) entry.second->remove();
    particle_pictures_.clear();
    if (renderable_) {
        // Must come before the reset, because animation_time asks the live picture. Without saving
        // switched on it yields 0, and the animation starts over.
        saved_animation_time_ = animation_time();
        renderable_->remove();
        renderable_.reset();
    }
    one_shot_.reset();
    picture_holder_.reset();
    holder_.reset();
}

// The base class goes first and may call on_resources_loaded, so a picture can appear and be
// handled within the same update.
void RenderableSceneObject::on_update(float seconds) {
    BVSceneObject::on_update(seconds);
    // The picture is held weakly here, so a one-shot animation that was replaced in the meantime
    // gives an empty lock and triggers nothing.
    if (const auto one_shot = one_shot_.lock(); one_shot && one_shot->play_time() <= one_shot->time()) {
        one_shot_.reset();
        // create_renderable has already put the next state into state_, so this call just shows
        // it.
        change_state(state_);
    }
    controllers_.update(seconds);
    drop_finished_particles();
    if (remove_after_play_over_ && renderable_) {
        Animation3dSceneObjectRenderable* animation = animation_picture();
        if (!animation) {
            // The object shows something that doesn't play, so there is no end to wait for, and
            // the test is switched off.
            remove_after_play_over_ = false;
        } else if (animation->play_time() <= animation->time()) {
            BrisvaleScene* owner = brisvale_scene(*this);
            // The actions go out while the object is still part of the scene; removal comes after
            // them.
            if (owner && !after_play_actions_.empty()) dispatch_custom_actions(after_play_actions_, *owner);
            // Kept as the last step of the update: the scene may let go of the object here, so no
            // member should be touched afterwards.
            if (logic::BaseScene* base = scene()) base->remove_object(this);
        }
    }
}

// ---- RenderableSceneObject: pictures --------------------------------------------------

std::shared_ptr<popcap::PopCapPropertyHolder> RenderableSceneObject::state_holder() const {
    // The normal state has no node of its own. Callers take the empty result as a sign to use the
    // object's own holder.
    if (state_ == "normal" || !holder_) return {};
    // For a state named open the node is the object's path followed by /states/open.
    return std::make_shared<popcap::PopCapPropertyHolder>(holder_->properties_name() + "/states/" + state_,
                                                          holder_->property_manager_id());
}

// Picks the resource for the current state and wraps it as a still picture or an animation. When
// the resource is missing or of another kind the result is an empty renderable, not null, so the
// object can still be moved, hidden and attached. May also change state_, when a one-shot
// animation names a successor.
SceneObjectRenderablePtr RenderableSceneObject::create_renderable(SceneResourcesObject* resources) {
    std::string id = resource_id();
    const std::shared_ptr<popcap::PopCapPropertyHolder> state_node = state_holder();
    // The object's own resource is the default, so a state without a resource_id keeps the normal
    // picture.
    if (state_node) id = state_node->property("resource_id", id);
    popcap_game::ResourceInfo info;
    if (!resources || !resources->find_info(id, info)) return boost::make_shared<EmptySceneObjectRenderable>();
    // Taken now because state_ may be replaced further down.
    const bool is_normal = state_ == "normal";
    if (info.kind == popcap_game::resource_image) {
        const popcap_game::ImagePtr image = resources->get_image(id);
        std::string shadow_id = object_shadow_id(objects_folder_, name_);
        if (state_node) {
            shadow_id = state_node->property("shadow_id", shadow_id);
            if (design_mode() && holder_) {
                // In design mode the state's shadow offset is declared with the object's own
                // offset as default, so a new state starts with the same shadow position.
                const math::Vector2<int> offset = holder_->vector_property("shadow_offset", {});
                state_node->vector_property("shadow_offset", offset);
            }
        }
        const popcap_game::ImagePtr shadow = resources->get_image(shadow_id);
        // The dimensions follow the normal picture alone; otherwise switching to a state with a
        // larger picture would resize the object.
        if (design_mode() && is_normal && image && holder_)
            set_holder_dimensions(holder_.get(), {image->GetWidth(), image->GetHeight()});
        picture_holder_ = state_node ? state_node : holder_;
        return boost::make_shared<SceneObjectRenderable>(image, shadow, picture_holder_, deep_level_);
    }
    if (info.kind != popcap_game::resource_animation) {
        ORVEX_LOG(objects_channel()) << "scene object " << name_ << ": resource " << id
                                     << " is neither a picture nor an animation";
        return boost::make_shared<EmptySceneObjectRenderable>();
    }
    const popcap::a3d::AnimationPtr animation = resources->get_animation(id);
    if (design_mode() && is_normal && holder_) set_holder_dimensions(holder_.get(), animation_box(animation));
    auto picture = boost::make_shared<Animation3dSceneObjectRenderable>(animation, deep_level_);
    // A looped animation never comes to an end, so next_state is looked up for the others only.
    if (animation && !picture->is_looped()) {
        popcap::PopCapPropertyHolder* node = state_node ? state_node.get() : holder_.get();
        const std::string next = node ? node->property("next_state", "") : std::string();
        if (!next.empty()) {
            // From here on state_ names the state to come while the old animation still plays. A
            // save made meanwhile therefore loads straight into the next state. on_update watches
            // one_shot_ and makes the switch.
            state_ = next;
            one_shot_ = picture;
        }
    }
    return picture;
}

// Hands a picture to the scene's layer. It serves both the object's own picture and its particle
// emitters; an emitter is no animation, so it skips the play settings and goes directly to the
// dispatch.
void RenderableSceneObject::attach_picture(const boost::shared_ptr<popcap_game::BaseRenderable>& picture) {
    if (!picture) return;
    if (auto* animation = dynamic_cast<Animation3dSceneObjectRenderable*>(picture.get())) {
        animation->set_paused(animation_paused_);
        bool save_default = false;
        if (design_mode() && holder_ && holder_->properties())
            if (properties::Property* old = holder_->properties()->property("save_animation_time")) {
                // The flag may sit on the object's own node. Its value becomes the default for the
                // one under /animation, and the old property is kept out of the level file.
                save_default = properties::bool_from_text(old->value());
                exclude_from_level_file(*old);
            }
        if (holder_) {
            const std::string node_path = holder_->properties_name() + "/animation";
            popcap::PopCapPropertyHolder settings(node_path, holder_->property_manager_id());
            play_speed_ = settings.float_property("play_k", 1.0f);
            save_animation_time_ = settings.bool_property("save_animation_time", save_default);
            remove_after_play_over_ = settings.bool_property("remove_after_play_over", false);
            if (design_mode() && settings.properties())
                if (properties::Property* old = settings.properties()->property("show_objects_after_play_over");
                    old && !(old->flags() & 1) && !old->value().empty()) {
                    // Turns a list of objects to show into the general form of actions: the
                    // actions are enabled, show_object is entered if no action is named yet, and
                    // the list becomes its name property. This has to precede the reading of the
                    // actions below, so that they take effect at this very attach.
                    const std::string names = old->value();
                    if (properties::Property* enabled = settings.find_or_create_property("actions_after_play_over_enabled", "false"))
                        enabled->set_value("true");
                    popcap::PopCapPropertyHolder after(node_path + "/actions_after_play_over",
                                                       holder_->property_manager_id());
                    if (after.property("actions", "").empty())
                        if (properties::Property* actions = after.find_or_create_property("actions", ""))
                            actions->set_value("show_object");
                    popcap::PopCapPropertyHolder show(node_path + "/actions_after_play_over/show_object",
                                                      holder_->property_manager_id());
                    show.property("name", names);
                    exclude_from_level_file(*old);
                }
            // The picture is attached anew on every state change, so actions from an earlier
            // attach must go first or they would pile up.
            after_play_actions_.clear();
            if (settings.bool_property("actions_after_play_over_enabled", false)) {
                const std::string after_path = node_path + "/actions_after_play_over";
                popcap::PopCapPropertyHolder after(after_path, holder_->property_manager_id());
                enum_actions(after.property("actions", ""), after_path, holder_->property_manager_id(),
                             after_play_actions_);
            }
        }
        // An object that disappears after playing has to resume where it stopped; starting from 0
        // after a load would play the animation again.
        if (remove_after_play_over_) save_animation_time_ = true;
        // change_state has set the stored time to 0, so a new state begins at its start, while a
        // loaded or reattached object continues.
        if (save_animation_time_) animation->set_time(saved_animation_time_);
        animation->set_speed(play_speed_);
    }
    BrisvaleScene* owner = brisvale_scene(*this);
    logic::ActionDispatcher* dispatcher = action_dispatcher();
    // Without a scene of the right type or a dispatcher the picture is set up but not shown in a
    // layer.
    if (!owner || !dispatcher) return;
    dispatcher->dispatch(logic::AddRenderableAction(picture, render_layer_, owner->layer_index()));
}

Animation3dSceneObjectRenderable* RenderableSceneObject::animation_picture() const {
    return dynamic_cast<Animation3dSceneObjectRenderable*>(renderable_.get());
}

// Swaps the picture for that of another state while keeping position, visibility, turn and draw
// mode.
void RenderableSceneObject::change_state(const std::string& state) {
    // The argument may be state_ itself, as in on_update. It is read here and not again, so
    // create_renderable is free to replace state_ later.
    state_ = state;
    saved_animation_time_ = 0.0f;
    // Not set up yet (detached, or attached while the scene still loads):
    // the picture of the state comes with the set-up.
    if (!renderable_) return;
    const bool shown = renderable_ ? renderable_->is_visible() : visible_;
    if (renderable_) renderable_->remove();
    one_shot_.reset();
    const boost::shared_ptr<SceneResourcesObject> resources = scene() ? get_scene_resources(*scene()) : nullptr;
    // Read from the old picture before it is replaced, since the object stores no draw mode of its
    // own. A picture of another type counts as 0, the normal mode.
    const std::int32_t draw_mode = [this] {
        if (const auto* image = dynamic_cast<const SceneObjectRenderable*>(renderable_.get())) return image->draw_mode();
        if (const auto* animation = animation_picture()) return animation->draw_mode();
        return 0;
    }();
    renderable_ = create_renderable(resources.get());
    // The position is brought to whole pixels before it goes to the new picture: 10.6 becomes 11.
    position_ = {float(position().x), float(position().y)};
    visible_ = shown;
    set_renderable(renderable_);
    if (BrisvaleScene* owner = brisvale_scene(*this)) owner->reorder_object(this);
    // A rotated object keeps its turn and draw mode over a state change.
    if (renderable_) {
        renderable_->set_rotation(angle_, centre_.x, centre_.y);
        renderable_->set_draw_mode(draw_mode);
        attach_picture(renderable_);
    }
}

// Takes over a picture and gives it the object's position, depth, visibility, alpha and scale.
// Rotation and draw mode are not included; bind_properties and change_state see to those. Null
// leaves the object without a picture.
void RenderableSceneObject::set_renderable(SceneObjectRenderablePtr renderable) {
    renderable_ = std::move(renderable);
    if (!renderable_) return;
    renderable_->set_position_f(position_);
    renderable_->set_depth(deep_level_);
    renderable_->set_visible(visible_);
    alpha_ = std::clamp(alpha_, 0.0f, 1.0f);
    renderable_->set_alpha(alpha_);
    scale_ = std::max(scale_, 0.0f);
    renderable_->set_scale(scale_);
}

// ---- RenderableSceneObject: accessors ------------------------------------------------

math::Point2<int> RenderableSceneObject::position() const {
    // The float position stays as it is; callers get the nearest whole pixel.
    return {round_half_away(position_.x), round_half_away(position_.y)};
}

void RenderableSceneObject::set_position(math::Point2<int> position) {
    position_ = {float(position.x), float(position.y)};
    if (renderable_) renderable_->set_position_f(position_);
}

void RenderableSceneObject::set_angle(float angle) { set_rotation(angle, centre_); }

void RenderableSceneObject::set_rotation_center(math::Point2<int> centre) {
    set_rotation(angle_, {float(centre.x), float(centre.y)});
}

void RenderableSceneObject::set_rotation(float angle, popcap_game::FloatPoint centre) {
    angle_ = angle;
    centre_ = centre;
    if (renderable_) renderable_->set_rotation(angle_, centre_.x, centre_.y);
}

void RenderableSceneObject::set_deep_level(std::int32_t level) {
    deep_level_ = level;
    if (renderable_) renderable_->set_depth(level);
    if (BrisvaleScene* owner = brisvale_scene(*this)) owner->reorder_object(this);
}

void RenderableSceneObject::set_alpha(float alpha) {
    // The limited value is stored and passed on, so a call with 1.5 leaves both the object and the
    // picture at 1.
    alpha_ = std::clamp(alpha, 0.0f, 1.0f);
    if (renderable_) renderable_->set_alpha(alpha_);
}

void RenderableSceneObject::set_scale(float scale) {
    scale_ = std::max(scale, 0.0f);
    if (renderable_) renderable_->set_scale(scale_);
}

std::string RenderableSceneObject::resource_id() const { return object_resource_id(objects_folder_, image_id_); }

bool RenderableSceneObject::is_visible() const { return renderable_ && renderable_->is_visible(); }

void RenderableSceneObject::set_visible(bool visible) {
    visible_ = visible;
    if (renderable_) renderable_->set_visible(visible);
}

// The controller learns its object before it starts, and it joins the updated list after that, so
// its first update comes when it is already running. Null is ignored.
void RenderableSceneObject::add_controller(const boost::shared_ptr<RenderableSceneObjectController>& controller) {
    if (!controller) return;
    controller->set_object(this);
    controller->start();
    controllers_.add(controller);
}

// ---- RenderableSceneObject: a3d time ---------------------------------------------------

float RenderableSceneObject::animation_time() const {
    if (!save_animation_time_) return 0.0f;
    if (!renderable_) return saved_animation_time_;
    if (const Animation3dSceneObjectRenderable* animation = animation_picture()) return animation->time();
    return 0.0f;
}

// The picker starts at the object's position plus an optional offset, both asked for at the time
// of picking. An object at 300, 200 with an offset of 100, 50 gives 400, 250. Once the object is
// gone the origin is returned.
void RenderableSceneObject::register_position_picker(const std::string& node, const std::string& property,
                                                     std::function<math::Vector2<int>()> from_position) const {
    const std::weak_ptr<int> alive = alive_;
    const auto self = this;
    register_value_selecter(node, property,
                            popcap::PositionOnWindowPropertyValueSelecter::create(
                                [alive, self, from_position] {
                                    if (alive.expired()) return math::Point2<int>{};
                                    const math::Point2<int> at = self->position();
                                    const math::Vector2<int> add = from_position ? from_position() : math::Vector2<int>{};
                                    return math::Point2<int>{at.x + add.x, at.y + add.y};
                                },
                                "", false));
}

void RenderableSceneObject::enable_save_animation_time() {
    if (save_animation_time_) return;
    if (design_mode() && holder_) {
        popcap::PopCapPropertyHolder settings(holder_->properties_name() + "/animation", holder_->property_manager_id());
        // attach_picture reads the flag back from this property, so in design mode it is written
        // there as well. The second call is needed for a property that already exists with another
        // value.
        if (properties::Property* p = settings.find_or_create_property("save_animation_time", "true"))
            p->set_value("true");
    }
    save_animation_time_ = true;
}

void RenderableSceneObject::set_animation_time(float seconds) {
    enable_save_animation_time();
    // Stored even if an animation is running, because without one this is the value attach_picture
    // will start from.
    saved_animation_time_ = seconds;
    if (Animation3dSceneObjectRenderable* animation = animation_picture()) animation->set_time(seconds);
}

void RenderableSceneObject::pause_animation(bool pause) {
    enable_save_animation_time();
    // Remembered for the same reason: attach_picture passes it to the next animation, for instance
    // after a state change.
    animation_paused_ = pause;
    if (Animation3dSceneObjectRenderable* animation = animation_picture()) animation->set_paused(pause);
}

// ---- RenderableSceneObject: particles -------------------------------------------------

boost::shared_ptr<ParticlesRenderable> RenderableSceneObject::make_particles(const ParticlesData& data) const {
    // The name becomes part of a file path and may come from a saved record, so one that fails the
    // check is logged and refused. The empty result makes attach_particles skip the effect.
    if (!popcap_game::is_safe_relative_path(data.effect)) {
        ORVEX_LOG(objects_channel()) << "scene object " << name_ << ": particle effect name refused";
        return {};
    }
    // An effect named smoke is loaded from smoke.psi in the effects folder.
    const std::string path = popcap_game::psi_folder() + "/" + data.effect + ".psi";
    popcap_game::ImagePtr image;
    if (const logic::BaseGame* owner = scene() ? scene()->game() : nullptr)
        if (const auto resources = get_game_resources(*owner)) image = resources->get_image(data.image_id);
    return boost::make_shared<ParticlesRenderable>(image, popcap_game::ParticleEffect::load(path), 0);
}

// Builds the emitter for a stored record and replaces a live one of the same name, so calling it
// again doesn't double the effect.
void RenderableSceneObject::attach_particles(const std::string& name) {
    const auto record = particles_.find(name);
    if (record == particles_.end()) return;
    if (const auto old = particle_pictures_.find(name); old != particle_pictures_.end()) {
        if (old->second) old->second->remove();
        particle_pictures_.erase(old);
    }
    // The record stays in particles_, and bind_properties comes back to it once there is a
    // picture.
    if (!renderable_) return;
    const boost::shared_ptr<ParticlesRenderable> emitter = make_particles(record->second);
    if (!emitter) return;
    emitter->attach_to(renderable_, record->second.offset);
    particle_pictures_[name] = emitter;
    attach_picture(emitter);
}

// The record is stored first because attach_particles looks it up by name. An existing name is
// overwritten.
void RenderableSceneObject::add_particles(const std::string& name, const ParticlesData& data) {
    particles_[name] = data;
    attach_particles(name);
}

void RenderableSceneObject::remove_particles(const std::string& name) {
    particles_.erase(name);
    if (const auto live = particle_pictures_.find(name); live != particle_pictures_.end()) {
        if (live->second) live->second->remove();
        particle_pictures_.erase(live);
    }
}

// Drops the record along with the finished emitter, so a played-out effect is neither saved nor
// started again at the next attach.
void RenderableSceneObject::drop_finished_particles() {
    for (auto it = particle_pictures_.begin(); it != particle_pictures_.end();) {
        if (it->second && it->second->is_removed()) {
            // The key belongs to the entry erased on the next line, so it has to be used first.
            particles_.erase(it->first);
            it = particle_pictures_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- Property holder and depth listener ------------------------------------------------

RenderableSceneObjectPropHolder::RenderableSceneObjectPropHolder(RenderableSceneObject& object,
                                                                 const std::string& scene_name)
    : RectanglePropertyHolder(scene_object_path(scene_name, object.objects_folder(), object.name()), object.position(),
                              object.dimensions(), scene_name),
      object_(object) {}

// Subtracts the offset of the screen content: 500 with an offset of 100 gives 400.
math::Point2<int> RenderableSceneObjectPropHolder::absolute_position() const {
    const math::Point2<int> p = position();
    const math::Point2<int> offset = screen_content_offset();
    return {p.x - offset.x, p.y - offset.y};
}

bool RenderableSceneObjectPropHolder::is_shown() const { return object_.is_visible(); }

// With the modifier held, the up and down keys move the depth by one: a level of 5 becomes 6 or 4.
// The property is changed rather than the object, and the updater bound in bind_properties leads
// to set_deep_level.
void DeepLevelListener::on_key_down(popcap::PopCapPropertyHolder* holder, int key) {
    if (!modifier() || !holder || !holder->properties()) return;
    if (key != key_up && key != key_down) return;
    properties::Property* level = holder->properties()->property("deep_level");
    if (!level) return;
    const int value = properties::int_from_text(level->value()) + (key == key_up ? 1 : -1);
    level->set_value(std::to_string(value));
}

} // namespace orvex::brisvale
