// The game's resources loader: pictures named "..._input" become click masks.
#include "GameTestSupport.h"

#include "orvex/brisvale/BVResourcesLoader.h"
#include "orvex/brisvale/InputMaskImage.h"

#include <orvex/popcap/resources/ImageResources.h>
#include <resources/GroupResourceManager.h>
#include <resources/ResourceManager.h>
#include <sexy/ImageLib.h>
#include <sexy/MemoryImage.h>

using namespace game_test;

namespace {

class MaskLoader : public GameFixture {
protected:
    // The image and font loaders are registered before the manager starts, and only the started
    // manager is made the global one that the resources use.
    void SetUp() override {
        GameFixture::SetUp();
        Sexy::register_image_font_loaders(grm_);
        grm_.start("", "", 0, false);
        orvex::resources::set_resource_manager(&grm_);
    }
    void TearDown() override {
        // The global pointer refers to a member of this fixture, so it is cleared before the
        // manager stops and goes away.
        orvex::resources::set_resource_manager(nullptr);
        grm_.stop();
        GameFixture::TearDown();
    }
    // A 3 x 2 picture: alpha 0, 1 and 255 on the first row, 0 below.
    void picture(const std::string& name) {
        // The top byte is the alpha. The first pixel is white but fully transparent and the second
        // is black with alpha 1, so a mask built from colour instead of alpha would fail.
        const std::uint32_t bits[] = {0x00FFFFFF, 0x01000000, 0xFF123456, 0, 0, 0};
        fs::create_directories("data/objects/hall");
        ASSERT_TRUE(ImageLib::WritePNGImage("data/objects/hall/" + name + ".png", bits, 3, 2));
    }
    orvex::resources::GroupResourceManager grm_;
};

TEST_F(MaskLoader, MaskNames) {
    // The ending must follow some other text in the name, be the last part of it, and match in
    // case; a folder before the name does no harm.
    for (const auto& [name, mask] : std::vector<std::pair<std::string, bool>>{
             {"x_input", true}, {"inputs/door_input", true}, {"x", false}, {"_input", false},
             {"a_input_b", false}, {"x_Input", false}}) {
        EXPECT_EQ(bv::is_input_mask_name(name), mask) << name;
    }
}

TEST_F(MaskLoader, InputPicturesBecomeMasks) {
    for (const char* name : {"x_input", "x", "_input", "a_input_b"}) picture(name);
    bv::SceneResourcesObject resources;
    resources.prepare_load("hall");
    ASSERT_EQ(resources.total_count(), 4);
    // The cast gives null for an ordinary picture, so this checks the type the loader chose.
    auto mask = std::dynamic_pointer_cast<bv::InputMaskImage>(resources.get_image("x_input"));
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->GetWidth(), 3);
    EXPECT_EQ(mask->GetHeight(), 2);
    // The mask is stored row by row: pixel (x, y) is at y * 3 + x, so the entries 1 and 2 are the
    // two visible pixels of the first row.
    EXPECT_EQ(mask->mask(), (std::vector<bool>{false, true, true, false, false, false}));
    // Alpha 1 counts as inside; outside the picture is outside.
    EXPECT_EQ(mask->do_get_pixel(1, 0).mAlpha, 255);
    EXPECT_EQ(mask->do_get_pixel(0, 0).mAlpha, 0);
    EXPECT_EQ(mask->do_get_pixel(3, 0).mAlpha, 0);
    EXPECT_EQ(mask->do_get_pixel(-1, 0).mAlpha, 0);
    for (const char* name : {"x", "_input", "a_input_b"}) {
        auto image = resources.get_image(name);
        ASSERT_TRUE(image) << name;
        EXPECT_FALSE(std::dynamic_pointer_cast<bv::InputMaskImage>(image)) << name;
    }
}

TEST_F(MaskLoader, MaskBackAsPicture) {
    auto source = std::make_shared<Sexy::MemoryImage>(2, 1);
    {
        // The scope ends the lock on the pixels before build reads them.
        Sexy::Image::Lock lock(source.get(), source->GetRect(), 2);
        lock.mBits[0] = 0x80000000;
        lock.mBits[1] = 0x00FFFFFF;
    }
    bv::InputMaskImage mask;
    mask.build(*source);
    auto back = mask.to_memory_image();
    ASSERT_TRUE(back);
    // A mask keeps only inside or outside, so alpha 0x80 comes back as fully opaque black.
    EXPECT_EQ(back->do_get_pixel(0, 0).ToInt(), 0xFF000000u);
    EXPECT_EQ(back->do_get_pixel(1, 0).mAlpha, 0);
    // A mask that was never built has no picture to give and returns null.
    EXPECT_FALSE(bv::InputMaskImage().to_memory_image());
}

} // namespace
