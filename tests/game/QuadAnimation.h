// A one-object a3d animation for tests: a textured w x h rectangle drawn
// down and right of the instance's position, playing `length` seconds.
#pragma once

#include <orvex/g/Controllers.h>
#include <orvex/popcap/a3d/Animation.h>
#include <sexy/MemoryImage.h>

#include <memory>

namespace game_test_animations {

inline orvex::popcap::a3d::AnimationPtr quad_animation(float w, float h, std::shared_ptr<Sexy::MemoryImage> texture,
                                                       float length = 1.0f) {
    namespace a3d = orvex::popcap::a3d;
    auto animation = std::make_shared<a3d::Animation>();
    auto object = std::make_shared<a3d::Object>();
    object->name = "quad";
    object->kind = a3d::Object::static_mesh;
    object->material.diffuse = Sexy::Color(255, 255, 255, 255);
    object->material.diffuse_map.texture_name = "quad";
    object->material.diffuse_map.texture = std::move(texture);
    // Each vertex is x, y, z, u, v and colour, in the order top left, top right, bottom left,
    // bottom right. Y points up, so the lower edge is at -h, where v is 1.
    object->mesh.vertices = {{0, 0, 0, 0, 0, 0xFFFFFFFF},
                             {w, 0, 0, 1, 0, 0xFFFFFFFF},
                             {0, -h, 0, 0, 1, 0xFFFFFFFF},
                             {w, -h, 0, 1, 1, 0xFFFFFFFF}};
    // Two triangles share the diagonal from corner 1 to corner 2; this order gives both the same
    // winding.
    object->mesh.indices = {0, 1, 2, 3, 2, 1};
    orvex::Ptr<orvex::g::LinearVectorInterpolator> keys(new orvex::g::LinearVectorInterpolator());
    // Both keys hold the same default position, so the quad stays still and the keys serve only to
    // give the animation its length.
    keys->insert({{}, 0});
    keys->insert({{}, length});
    keys->set_range(0, length);
    object->transformation.set_position_keys(keys);
    object->transformation.set_loop_mode(0);
    // Takes 0 to length from the track, so it must follow set_position_keys; without a track the
    // range would be 100000 to 0.
    object->transformation.compute_range();
    animation->objects.push_back(object);
    return animation;
}

} // namespace game_test_animations
