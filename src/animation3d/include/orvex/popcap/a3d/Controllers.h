// The a3d controllers of objects and texture maps: visibility, texture
// frames, texture transformations and video time.
#pragma once

#include "orvex/popcap/a3d/Model.h"
#include "orvex/popcap/a3d/Textures.h"

#include <orvex/g/Controllers.h>

#include <type_traits>

namespace orvex::popcap::a3d {

using VisibilityKeys = g::LinearInterpolator<g::LinearFloatKey>;
using DiscreteVisibilityKeys = g::DiscreteInterpolator<g::DiscreteFloatKey>;

// Writes its track's value into the target object's visibility; without
// keys it writes nothing.
template <class Track>
class BasicVisibilityController : public g::Controller {
public:
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    void update(float time) override;

    const Ptr<Track>& keys() const { return keys_; }
    void set_keys(Ptr<Track> keys) { keys_ = std::move(keys); }
    float range_begin() const { return range_begin_; }
    float range_end() const { return range_end_; }
    void compute_range();

private:
    Ptr<Track> keys_;
    float range_begin_ = 0.0f;
    float range_end_ = 1.0f;
};

class VisibilityController : public BasicVisibilityController<VisibilityKeys> {};
class DiscreteVisibilityController : public BasicVisibilityController<DiscreteVisibilityKeys> {};

// Sets the target map's frame from its texture animation.
class TextureAnimationController : public g::Controller {
public:
    void write(io::OStream& os) const override;
    // After reading, begin and end are the texture animation's.
    void read(io::IStream& is) override;
    void update(float time) override;

    const Ptr<TextureAnimation>& texture_animation() const { return texture_animation_; }
    void set_texture_animation(Ptr<TextureAnimation> animation) { texture_animation_ = std::move(animation); }

private:
    Ptr<TextureAnimation> texture_animation_;
};

// Five channels (offset u, v, scale u, v, angle) composing the target map's
// texture matrix about the texture centre.
template <class Track>
class BasicTextureTransformationController : public g::Controller {
public:
    void write(io::OStream& os) const override;
    void read(io::IStream& is) override;
    void update(float time) override;

    // The texture matrix at a local time.
    math::Matrix4 compose(float local) const;
    void compute_range();

    Track offset_u_keys, offset_v_keys, scale_u_keys, scale_v_keys, angle_keys;
    float offset_u = 0.0f, offset_v = 0.0f, scale_u = 1.0f, scale_v = 1.0f, angle = 0.0f;
    float range_begin = 0.0f;
    float range_end = 1.0f;
    math::Matrix4 matrix = math::Matrix4::identity();

protected:
    // The linear form visits only channels holding keys, the discrete form all.
    static constexpr bool visits_empty_channels = std::is_same_v<Track, g::DiscreteInterpolator<g::DiscreteKey<float>>>;
};

class TextureTransformationController
    : public BasicTextureTransformationController<g::LinearInterpolator<g::LinearKey<float>>> {};
class DiscreteTextureTransformationController
    : public BasicTextureTransformationController<g::DiscreteInterpolator<g::DiscreteKey<float>>> {};

// Hands the animation time itself to the target map's video, enabled or not.
class MapVideoTextureController : public g::Controller {
public:
    void update(float time) override;
};

// The controllers that call a setter of their target.
using MaterialColorController = g::MethodLinearController<Material, RgbaF, &Material::set_diffuse_color>;
using FogColorController = g::MethodLinearController<Fog, RgbaF, &Fog::set_color>;
using MorphTimeController = g::MethodLinearController<MeshMorph, float, &MeshMorph::set_morph_time>;
using MaterialAlphaController = g::MethodLinearController<Material, float, &Material::set_alpha>;
using FogDensityController = g::MethodLinearController<Fog, float, &Fog::set_density>;
using CameraFovController = g::MethodLinearController<Camera, float, &Camera::set_fov>;

} // namespace orvex::popcap::a3d
