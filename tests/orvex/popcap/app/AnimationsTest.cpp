// What the application object does for the 3D animations: the resource
// backend and picture loading at start, the caches emptied at the end.
#include "WindowTestSupport.h"

#include "orvex/popcap/App.h"
#include "orvex/popcap/a3d/Animation.h"
#include "orvex/popcap/a3d/Textures.h"
#include "orvex/popcap/resources/A3dResources.h"

#include <sexy/MemoryImage.h>

#include <gtest/gtest.h>

namespace {

using namespace orvex::popcap;

class Pictures : public a3d::AnimationLoaderBase {
public:
    std::shared_ptr<Sexy::Image> load_image(const std::string&) override {
        ++loads;
        return picture;
    }
    std::shared_ptr<Sexy::Image> picture = std::make_shared<Sexy::MemoryImage>(2, 2);
    int loads = 0;
};

using TestApp = ScreenlessApp;

// A textured triangle over the pixels around the origin.
a3d::Animation& triangle(a3d::Animation& animation) {
    auto object = std::make_shared<a3d::Object>();
    object->kind = a3d::Object::static_mesh;
    auto texture = std::make_shared<Sexy::MemoryImage>(2, 2);
    texture->Fill(0xFFFFFFFFu);
    object->material.diffuse_map.texture = texture;
    object->mesh.vertices = {{0, 0, 0, 0, 0, 0xFFFFFFFF}, {4, 0, 0, 1, 0, 0xFFFFFFFF}, {0, -4, 0, 0, 1, 0xFFFFFFFF}};
    object->mesh.indices = {0, 1, 2};
    animation.objects.push_back(object);
    return animation;
}

TEST(AppAnimations, TheBackendIsInstalledAtStartAndTheCachesEmptiedAtTheEnd) {
    ScratchFolder scratch;
    set_a3d_animation_backend(nullptr);
    Pictures pictures;
    int made = 0;
    a3d::Animation animation;
    triangle(animation);
    {
        TestApp app;
        // The application's own pixel picture, a render-target image (here
        // drawn in software, without a device).
        EXPECT_EQ(animation.get_pixel({0.5f, 0.5f}, 0, false, 1), 0xFFFFFFFFu);
        // This one counts the pictures made.
        a3d::set_pixel_image_maker([&] {
            ++made;
            return std::make_shared<Sexy::MemoryImage>(2, 2);
        });
        EXPECT_TRUE(a3d_animation_backend());
        EXPECT_TRUE(Sexy::SexyAppBase::sLoadImage);
        EXPECT_TRUE(a3d::load_map_texture_cached("pic", "", pictures, 2));
        EXPECT_TRUE(a3d::load_map_texture_cached("pic", "", pictures, 2));
        EXPECT_EQ(pictures.loads, 1);
        EXPECT_EQ(animation.get_pixel({0.5f, 0.5f}, 0, false, 1), 0xFFFFFFFFu);
        EXPECT_EQ(animation.get_pixel({0.5f, 0.5f}, 0, false, 1), 0xFFFFFFFFu);
        EXPECT_EQ(made, 1);
    }
    // Emptied although the picture is still held; the pixel picture is gone.
    EXPECT_TRUE(a3d::load_map_texture_cached("pic", "", pictures, 2));
    EXPECT_EQ(pictures.loads, 2);
    EXPECT_EQ(animation.get_pixel({0.5f, 0.5f}, 0, false, 1), 0xFFFFFFFFu);
    EXPECT_EQ(made, 2);
    a3d::set_pixel_image_maker(nullptr);
    set_a3d_animation_backend(nullptr);
}

} // namespace
