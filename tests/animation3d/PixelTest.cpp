// Pixels of the software path: what reaches a MemoryImage, pixel queries and
// picking.
#include "A3dTestSupport.h"

#include <sexy/Graphics.h>

#include <cstdlib>

namespace a3dtest {
namespace {

// A 4 x 4 picture of distinct opaque pixels; the bottom-right one clear.
std::shared_ptr<Sexy::MemoryImage> pattern() {
    auto image = std::make_shared<Sexy::MemoryImage>(4, 4);
    for (int i = 0; i < 16; ++i)
        image->GetBits()[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x0F0B07);
    image->GetBits()[15] = 0;
    image->BitsChanged();
    return image;
}

std::uint32_t pixel(Sexy::MemoryImage& image, int x, int y) { return image.GetBits()[y * image.mWidth + x]; }

bool near(std::uint32_t a, std::uint32_t b, int tolerance = 1) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

TEST(Pixels, AQuadWithoutCameraReproducesItsTexture) {
    auto texture = pattern();
    a3d::Animation a;
    a.objects.push_back(screen_quad(texture, 0, 0, 4, 4));
    Sexy::MemoryImage screen(32, 32);
    screen.Fill(0xFF000000u);
    Sexy::Graphics g(&screen);
    a.render_at(g, 10, 20, 0, 1, Sexy::Color::White);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            if (x != 3 || y != 3) {
                EXPECT_EQ(pixel(screen, 10 + x, 20 + y), pixel(*texture, x, y)) << x << "," << y;
            }
        }
    EXPECT_EQ(pixel(screen, 13, 23), 0xFF000000u); // the clear texel leaves the background
    EXPECT_EQ(pixel(screen, 9, 20), 0xFF000000u);
    EXPECT_EQ(pixel(screen, 14, 20), 0xFF000000u);
    EXPECT_EQ(pixel(screen, 10, 24), 0xFF000000u);
}

TEST(Pixels, AdditiveOverNormalAndColourModulation) {
    a3d::Animation a;
    auto base = screen_quad(solid_image(2, 2, 0xFF800000u), 0, 0, 4, 4);
    auto glow = screen_quad(solid_image(2, 2, 0xFF004000u), 2, 0, 4, 4);
    glow->material.blend_mode = 1;
    a.objects = {base, glow};
    Sexy::MemoryImage screen(8, 4);
    screen.Fill(0xFF000020u);
    Sexy::Graphics g(&screen);
    a.render_at(g, 0, 0, 0, 1, Sexy::Color::White);
    EXPECT_EQ(pixel(screen, 1, 1), 0xFF800000u);
    EXPECT_EQ(pixel(screen, 3, 1), 0xFF804000u); // added to the red below
    EXPECT_EQ(pixel(screen, 5, 1), 0xFF004020u); // added to the background

    // Colourised, the colour and the object's visibility modulate.
    a3d::Animation faded;
    auto white = screen_quad(solid_image(2, 2, 0xFFFFFFFFu), 0, 0, 4, 4);
    white->visibility = 0.5f;
    faded.objects.push_back(white);
    Sexy::MemoryImage target(4, 4);
    target.Fill(0xFF000000u);
    Sexy::Graphics h(&target);
    h.SetColorizeImages(true);
    faded.render_at(h, 0, 0, 0, 1, Sexy::Color(255, 128, 0, 255));
    // Alpha 255 x 0.5 = 127: half of (255, 128, 0) over black.
    EXPECT_TRUE(near(pixel(target, 1, 1), 0xFF7F4000u, 2)) << std::hex << pixel(target, 1, 1);
}

TEST(Pixels, APerspectiveCameraPlacesTheQuadAsComputedByHand) {
    // A camera at the origin looking along -y with z up, 90 degrees wide,
    // over 100 x 100 pixels; a 4 x 4 quad in the x-z plane at distance 10
    // lands on (5x + 50, 50 - 5z): the pixels 40 to 59 in both directions.
    a3d::Animation a;
    auto camera = boost::make_shared<a3d::Camera>();
    camera->viewport = {0, 0, 100, 100};
    camera->set_fov(1.5707964f);
    camera->near = 1;
    camera->far = 1000;
    a.cameras["main"] = camera;
    a.camera_switch = boost::make_shared<a3d::Animation::CameraSwitch>();
    a.camera_switch->insert({"main", 0});
    auto quad = screen_quad(solid_image(2, 2, 0xFF00FF00u), -2, -2, 4, 4);
    for (auto& v : quad->mesh.vertices) {
        v.z = v.y;
        v.y = -10;
    }
    a.objects.push_back(quad);
    Sexy::MemoryImage screen(100, 100);
    Sexy::Graphics g(&screen);
    a.render_at(g, 0, 0, 0, 1, Sexy::Color::White);
    for (const auto& [x, y, inside] : std::vector<std::tuple<int, int, bool>>{
             {40, 40, true}, {59, 59, true}, {50, 45, true}, {39, 50, false}, {60, 50, false}, {50, 39, false},
             {50, 60, false}})
        EXPECT_EQ(pixel(screen, x, y) == 0xFF00FF00u, inside) << x << "," << y;
    const a3d::Box box = a.dimensions(0);
    EXPECT_NEAR(box.left, 39.5f, 1e-4f);
    EXPECT_NEAR(box.bottom, 59.5f, 1e-4f);
}

TEST(Pixels, DimensionsOfContentLeftOfTheOrigin) {
    a3d::Animation a;
    a.objects.push_back(screen_quad(solid_image(2, 2, 0xFFFFFFFFu), -30, 10, 10, 10));
    EXPECT_EQ(a.dimensions(0), (a3d::Box{-30.5f, 9.5f, -20.5f, 19.5f}));
}

// A picture for non-software pixel queries that counts its drawing brackets.
class CountingImage : public Sexy::MemoryImage {
public:
    CountingImage() : MemoryImage(2, 2) {}
    void begin_draw() override {
        ++begun;
        Clear();
    }
    int begun = 0;
};

TEST(Pixels, PixelQueries) {
    auto texture = pattern();
    a3d::Animation a;
    a.objects.push_back(screen_quad(texture, 0, 0, 4, 4));
    EXPECT_EQ(a.get_pixel({1, 2}, 0, true, 1), pixel(*texture, 1, 2));
    EXPECT_EQ(a.get_pixel({3, 3}, 0, true, 1), 0u); // the clear texel
    // Through the process-wide picture once one can be made; outside the box
    // nothing is drawn at all.
    std::shared_ptr<CountingImage> counting;
    int made = 0;
    a3d::set_pixel_image_maker([&] {
        ++made;
        counting = std::make_shared<CountingImage>();
        return counting;
    });
    EXPECT_EQ(a.get_pixel({9, 9}, 0, false, 1), 0u);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(a.get_pixel({2, 0}, 0, false, 1), pixel(*texture, 2, 0));
    EXPECT_EQ(a.get_pixel({0, 1}, 0, false, 1), pixel(*texture, 0, 1));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(counting->begun, 2);
    a3d::Animation::release_pixel_image();
    EXPECT_EQ(a.get_pixel({0, 1}, 0, false, 1), pixel(*texture, 0, 1));
    EXPECT_EQ(made, 2);
    a3d::set_pixel_image_maker(nullptr);
}

TEST(Pixels, PickFindsOpaqueTexelsOnly) {
    auto texture = pattern();
    a3d::Animation a;
    auto back = screen_quad(solid_image(2, 2, 0xFFFFFFFFu), 0, 0, 8, 8, "back");
    for (auto& v : back->mesh.vertices)
        v.z = 10;
    back->mesh.centre = {4, -4, 10}; // the depth points order the objects along the ray
    auto front = screen_quad(texture, 0, 0, 4, 4, "front");
    front->mesh.centre = {2, -2, 0};
    a.objects = {back, front};
    // Rays along z through animation points (screen y down).
    auto hit = [&](float x, float y) {
        a3d::Object* o = a.pick(0, {x, y, -1000}, {x, y, 1000});
        return o ? o->name : std::string("none");
    };
    EXPECT_EQ(hit(1.5f, 1.5f), "front");
    EXPECT_EQ(hit(3.5f, 3.5f), "back"); // the front's clear texel lets the ray through
    EXPECT_EQ(hit(6, 6), "back");
    EXPECT_EQ(hit(9, 9), "none");
    // A filter sees every hit with its colour, transparent ones too.
    std::vector<std::uint32_t> seen;
    a.pick(0, {3.5f, 3.5f, -1000}, {3.5f, 3.5f, 1000}, [&](a3d::Object*, std::uint32_t colour) {
        seen.push_back(colour >> 24);
        return false;
    });
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{0, 255}));
}

} // namespace
} // namespace a3dtest
