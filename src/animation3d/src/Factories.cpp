// The class factories of the a3d classes, registered in one start-up routine
// under the names files store; aliases are further names readers accept for
// classes that moved or were spelled otherwise by another compiler.
#include "orvex/popcap/a3d/Controllers.h"
#include "orvex/popcap/a3d/Reader.h"

#include <m/factory.h>

#include <memory>
#include <vector>

namespace orvex::popcap::a3d {

namespace {

template <class T>
using A3dFactory = Factory<T, factory_can_copy | factory_can_create>;

// One accessor per class: its factory, made on first use, and its aliases.
#define ORVEX_A3D_FACTORY(accessor, T, key)                                                                  \
    A3dFactory<T>& accessor() {                                                                              \
        static A3dFactory<T> factory(key);                                                                   \
        return factory;                                                                                      \
    }
#define ORVEX_A3D_FACTORY_ALIASED(accessor, T, key, ...)                                                     \
    A3dFactory<T>& accessor() {                                                                              \
        static A3dFactory<T> factory(key);                                                                   \
        static const char* const alias_names[] = {__VA_ARGS__};                                              \
        static struct Aliases {                                                                              \
            std::vector<std::unique_ptr<A3dFactory<T>>> factories;                                           \
            Aliases() {                                                                                      \
                for (const char* name : alias_names)                                                         \
                    factories.push_back(std::make_unique<A3dFactory<T>>(name, false));                       \
            }                                                                                                \
        } aliases;                                                                                           \
        return factory;                                                                                      \
    }

using g::DiscreteInterpolator;
using g::DiscreteKey;
using g::LinearInterpolator;
using g::LinearKey;

ORVEX_A3D_FACTORY(material_factory, Material, "class orvex::popcap::a3d::Material")
ORVEX_A3D_FACTORY(float_interpolator_factory, LinearInterpolator<LinearKey<float>>,
                  "class orvex::g::LinearInterpolator<struct orvex::g::LinearKey<float> >")
ORVEX_A3D_FACTORY(mesh_morph_factory, MeshMorph, "class orvex::popcap::a3d::MeshMorph")
ORVEX_A3D_FACTORY(texture_transformation_factory, TextureTransformationController,
                  "class orvex::popcap::a3d::TextureTransformationController")
ORVEX_A3D_FACTORY(texture_animation_controller_factory, TextureAnimationController,
                  "class orvex::popcap::a3d::TextureAnimationController")
ORVEX_A3D_FACTORY(texture_sequence_factory, TextureSequence, "class orvex::popcap::a3d::TextureSequence")
ORVEX_A3D_FACTORY(texture_switcher_factory, TextureSwitcher, "class orvex::popcap::a3d::TextureSwitcher")
ORVEX_A3D_FACTORY(vector_interpolator_factory, LinearInterpolator<LinearKey<math::Vector3>>,
                  "class orvex::g::LinearInterpolator<struct orvex::g::LinearKey<class orvex::math::Vector3<float> > >")
ORVEX_A3D_FACTORY(
    quaternion_interpolator_factory, LinearInterpolator<LinearKey<math::Quaternion>>,
    "class orvex::g::LinearInterpolator<struct orvex::g::LinearKey<class orvex::math::Quaternion<float> > >")
ORVEX_A3D_FACTORY(discrete_texture_transformation_factory, DiscreteTextureTransformationController,
                  "class orvex::popcap::a3d::DiscreteTextureTransformationController")
ORVEX_A3D_FACTORY(
    discrete_vector_interpolator_factory, DiscreteInterpolator<DiscreteKey<math::Vector3>>,
    "class orvex::g::DiscreteInterpolator<struct orvex::g::DiscreteKey<class orvex::math::Vector3<float> > >")
ORVEX_A3D_FACTORY(
    discrete_quaternion_interpolator_factory, DiscreteInterpolator<DiscreteKey<math::Quaternion>>,
    "class orvex::g::DiscreteInterpolator<struct orvex::g::DiscreteKey<class orvex::math::Quaternion<float> > >")
ORVEX_A3D_FACTORY(float_key_interpolator_factory, LinearInterpolator<g::LinearFloatKey>,
                  "class orvex::g::LinearInterpolator<struct orvex::g::LinearFloatKey>")
ORVEX_A3D_FACTORY(map_factory, Map, "class orvex::popcap::a3d::Map")
ORVEX_A3D_FACTORY(string_interpolator_factory, DiscreteInterpolator<DiscreteKey<std::string>>,
                  "class orvex::g::DiscreteInterpolator<struct orvex::g::DiscreteKey<class "
                  "std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> > > >")
ORVEX_A3D_FACTORY(camera_factory, Camera, "class orvex::popcap::a3d::Camera")
ORVEX_A3D_FACTORY(discrete_float_key_interpolator_factory, DiscreteInterpolator<g::DiscreteFloatKey>,
                  "class orvex::g::DiscreteInterpolator<struct orvex::g::DiscreteFloatKey>")
ORVEX_A3D_FACTORY(fog_factory, Fog, "class orvex::popcap::a3d::Fog")
ORVEX_A3D_FACTORY(video_controller_factory, MapVideoTextureController,
                  "class orvex::popcap::a3d::MapVideoTextureController")
ORVEX_A3D_FACTORY_ALIASED(
    material_colour_factory, MaterialColorController,
    "class orvex::g::MethodLinearController<class orvex::popcap::a3d::Material,struct "
    "orvex::popcap::a3d::RgbaF,{public: void __thiscall orvex::popcap::a3d::Material::set_diffuse_color(struct "
    "orvex::popcap::a3d::RgbaF),0}>",
    "class orvex::g::MethodLinearController<class orvex::popcap::a3d::Material,struct orvex::g::RgbaF,{public: "
    "void __thiscall orvex::popcap::a3d::Material::set_diffuse_color(struct orvex::g::RgbaF),0}>",
    "class orvex::g::MethodLinearController<class orvex::popcap::a3d::Material,struct "
    "orvex::popcap::a3d::RgbaF,{public: void __cdecl orvex::popcap::a3d::Material::set_diffuse_color(struct "
    "orvex::popcap::a3d::RgbaF) __ptr64,0}>")
ORVEX_A3D_FACTORY_ALIASED(colour_interpolator_factory, LinearInterpolator<LinearKey<RgbaF>>,
                          "class orvex::g::LinearInterpolator<struct orvex::g::LinearKey<struct "
                          "orvex::popcap::a3d::RgbaF> >",
                          "class orvex::g::LinearInterpolator<struct orvex::g::LinearKey<struct orvex::g::RgbaF> >")
ORVEX_A3D_FACTORY_ALIASED(
    fog_colour_factory, FogColorController,
    "class orvex::g::MethodLinearController<class orvex::popcap::a3d::Fog,struct orvex::popcap::a3d::RgbaF,{public: "
    "void __thiscall orvex::popcap::a3d::Fog::set_color(struct orvex::popcap::a3d::RgbaF),0}>",
    "class orvex::g::MethodLinearController<class orvex::popcap::a3d::Fog,struct orvex::g::RgbaF,{public: void "
    "__thiscall orvex::popcap::a3d::Fog::set_color(struct orvex::g::RgbaF),0}>",
    "class orvex::g::MethodLinearController<class orvex::popcap::a3d::Fog,struct orvex::popcap::a3d::RgbaF,{public: "
    "void __cdecl orvex::popcap::a3d::Fog::set_color(struct orvex::popcap::a3d::RgbaF) __ptr64,0}>")
ORVEX_A3D_FACTORY_ALIASED(visibility_factory, VisibilityController, "class orvex::popcap::a3d::VisibilityController",
                          "class orvex::g::VisibilityController")
ORVEX_A3D_FACTORY_ALIASED(discrete_visibility_factory, DiscreteVisibilityController,
                          "class orvex::popcap::a3d::DiscreteVisibilityController",
                          "class orvex::g::DiscreteVisibilityController")
ORVEX_A3D_FACTORY_ALIASED(
    morph_time_factory, MorphTimeController,
    "class orvex::g::MethodLinearController<class orvex::popcap::a3d::MeshMorph,float,{public: void __thiscall "
    "orvex::popcap::a3d::MeshMorph::set_morph_time(float),0}>",
    "class orvex::g::MethodLinearController<class orvex::popcap::a3d::MeshMorph,float,{public: void __cdecl "
    "orvex::popcap::a3d::MeshMorph::set_morph_time(float) __ptr64,0}>")
ORVEX_A3D_FACTORY_ALIASED(
    material_alpha_factory, MaterialAlphaController,
    "class orvex::g::MethodLinearController<class orvex::popcap::a3d::Material,float,{public: void __thiscall "
    "orvex::popcap::a3d::Material::set_alpha(float),0}>",
    "class orvex::g::MethodLinearController<class orvex::popcap::a3d::Material,float,{public: void __cdecl "
    "orvex::popcap::a3d::Material::set_alpha(float) __ptr64,0}>")
ORVEX_A3D_FACTORY_ALIASED(
    fog_density_factory, FogDensityController,
    "class orvex::g::MethodLinearController<class orvex::popcap::a3d::Fog,float,{public: void __thiscall "
    "orvex::popcap::a3d::Fog::set_density(float),0}>",
    "class orvex::g::MethodLinearController<class orvex::popcap::a3d::Fog,float,{public: void __cdecl "
    "orvex::popcap::a3d::Fog::set_density(float) __ptr64,0}>")
ORVEX_A3D_FACTORY_ALIASED(
    camera_fov_factory, CameraFovController,
    "class orvex::g::MethodLinearController<class orvex::popcap::a3d::Camera,float,{public: void __thiscall "
    "orvex::popcap::a3d::Camera::set_fov(float),0}>",
    "class orvex::g::MethodLinearController<class orvex::popcap::a3d::Camera,float,{public: void __cdecl "
    "orvex::popcap::a3d::Camera::set_fov(float) __ptr64,0}>")

#undef ORVEX_A3D_FACTORY
#undef ORVEX_A3D_FACTORY_ALIASED

// Runs before the program's entry function.
const bool registered_at_start = (register_a3d_factories(), true);

} // namespace

void register_a3d_factories() {
    static const bool done = [] {
        material_factory();
        float_interpolator_factory();
        mesh_morph_factory();
        texture_transformation_factory();
        texture_animation_controller_factory();
        texture_sequence_factory();
        texture_switcher_factory();
        vector_interpolator_factory();
        quaternion_interpolator_factory();
        discrete_texture_transformation_factory();
        discrete_vector_interpolator_factory();
        discrete_quaternion_interpolator_factory();
        float_key_interpolator_factory();
        map_factory();
        string_interpolator_factory();
        camera_factory();
        discrete_float_key_interpolator_factory();
        fog_factory();
        video_controller_factory();
        material_colour_factory();
        colour_interpolator_factory();
        fog_colour_factory();
        visibility_factory();
        discrete_visibility_factory();
        morph_time_factory();
        material_alpha_factory();
        fog_density_factory();
        camera_fov_factory();
        return true;
    }();
    (void)done;
    (void)registered_at_start;
}

} // namespace orvex::popcap::a3d
