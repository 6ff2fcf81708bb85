// The demo's dark cellar played headless with the mouse: the lantern lit by
// finding its lamp in the dark, the ultra-violet lamp switched on by a click, the sign's text, the
// cat sitting on the curtain, the box changing its stage, the drips waiting
// to play, a swath mown through the grass and the pointer's Lua script
// turning it towards the cursor; a save made after all that reads back to
// the same bytes. With the game's pictures, the darkness's lit part and the
// ultra-violet writing follow the cursor, drawn alike in software and
// through the 3D interface.
#include "DemoSceneFixture.h"
#include "GlDrawing.h"

#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/CatSceneObject.h"
#include "orvex/brisvale/DarknessSceneObject.h"
#include "orvex/brisvale/GrassCutterSceneObject.h"
#include "orvex/brisvale/KeyHolderSceneObject.h"
#include "orvex/brisvale/LanternRenderables.h"
#include "orvex/brisvale/LuaState.h"
#include "orvex/brisvale/ScriptSceneObject.h"
#include "orvex/brisvale/SoundsSceneObject.h"
#include "orvex/brisvale/TextSceneObject.h"

#include <sexy/MemoryImage.h>

#include <lua.hpp>
#include <paklib/PakInterface.h>

using namespace game_test;

namespace {

class DemoCellar : public DemoSceneFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The cellar's script class comes from the built game's package, as
        // the game's Lua state runs it when made.
        bv::close_lua_state();
        ASSERT_EQ(paklib::pak_interface(), &packages_);
        ASSERT_TRUE(packages_.add_pak_file(BV_DEMO_PACKAGES "/xml.pak"));
        start_demo_scene(4, "cellar");
        frames(3);
    }
    void TearDown() override {
        DemoSceneFixture::TearDown();
        bv::close_lua_state();
    }
    bv::BrisvaleScene& cellar() { return scene(); }
    bool shown(const std::string& name) { return object(name) != nullptr; }

    paklib::PakInterface packages_;
};

TEST_F(DemoCellar, LightTheLampsMowTheGrassAndPointTheArrow) {
    const auto night = object<bv::DarknessSceneObject>("night");
    const auto writing = object<bv::UltraVioletSceneObject>("writing");
    ASSERT_TRUE(night && night->darkness_picture());
    ASSERT_TRUE(writing && writing->ultra_violet_picture());
    EXPECT_FALSE(night->darkness_picture()->lantern_on()) << "the cellar starts dark";
    find_with_camera("lamp");
    EXPECT_TRUE(night->darkness_picture()->lantern_on()) << "finding the lamp switched the lantern";
    EXPECT_FALSE(writing->ultra_violet_picture()->lantern_on());
    click("uv_lamp");
    EXPECT_TRUE(writing->ultra_violet_picture()->lantern_on());

    // The sign's text (without the start-up's skin and language settings
    // the key stands for its text).
    const auto sign = object<bv::TextSceneObject>("sign");
    ASSERT_TRUE(sign && sign->renderable());
    EXPECT_EQ(sign->markup().text(), L"root/cellar/@sign");

    // No by-name tasks in the cellar: the cat goes straight to the curtain.
    const auto marks = cellar().marks_object().lock();
    ASSERT_TRUE(marks);
    EXPECT_TRUE(marks->has_mark("cat_enabled")) << "the start action";
    EXPECT_TRUE(marks->has_mark("cat_on_curtain"));
    EXPECT_TRUE(shown("cat_2"));
    EXPECT_FALSE(shown("cat_0"));

    // The box shows its first stage, a click brings the second.
    EXPECT_TRUE(shown("box_1"));
    EXPECT_FALSE(shown("box_2"));
    click("box_1");
    EXPECT_TRUE(shown("box_2"));
    EXPECT_FALSE(shown("box_1"));

    // The drips wait in their group.
    const auto sounds = bv::find_scene_object<bv::SoundsSceneObject>(cellar());
    ASSERT_TRUE(sounds);
    ASSERT_EQ(sounds->groups().count("drips"), 1u);
    EXPECT_EQ(sounds->groups().at("drips")->sounds.count("drip"), 1u);

    // A swath through the grass: the mower drives to the clicked point.
    const auto patch = object<bv::GrassCutterSceneObject>("patch");
    ASSERT_TRUE(patch && patch->cut_image());
    const Point at = patch->position();
    click(Point{at.x + 150, at.y + 50});
    frames(200);
    EXPECT_FALSE(patch->is_moving());
    ASSERT_FALSE(patch->path().empty());
    const std::uint32_t cut = patch->cut_image()->GetBits()[50 * patch->cut_image()->GetWidth() + 150];
    EXPECT_EQ(cut >> 24, 0u) << "the grass under the brush is gone";

    // The pointer's script turns the arrow with the cursor about (730, 306).
    const auto script = bv::find_scene_object<bv::LuaScriptSceneObject>(cellar(), "Pointer");
    ASSERT_TRUE(script && script->script()) << "the start action made the script";
    const auto arrow = object<bv::RenderableSceneObject>("arrow");
    ASSERT_TRUE(arrow);
    mouse().set_position({900, 306}, false);
    frame();
    EXPECT_NEAR(arrow->angle(), 1.5707964f, 1e-4f);
    mouse().set_position({730, 100}, false);
    frame();
    EXPECT_NEAR(arrow->angle(), 0.0f, 1e-4f);

    expect_save_reads_back();
}

// The same with the game's pictures (the lantern's and the ultra-violet lamp's rays).
class DemoCellarWithRays : public DemoCellar {
protected:
    DemoCellarWithRays() { with_built_data_ = true; }

    static constexpr int width = 1024, height = 768;
    static constexpr std::uint32_t ground = 0xFF14283Cu;
    struct Frame {
        std::vector<std::uint32_t> soft, hard;
        std::uint32_t at(Point p) const { return soft.at(std::size_t(p.y) * width + std::size_t(p.x)); }
    };
    // The picture over an opaque ground in software and on the device.
    Frame draw(gl_drawing::Device& device, orvex::popcap_game::BaseRenderable& picture) {
        const auto drawing = [&](Sexy::Graphics& g) {
            g.SetColor(Sexy::Color(20, 40, 60, 255));
            g.FillRect(0, 0, width, height);
            picture.draw(g);
        };
        Sexy::MemoryImage memory(width, height);
        return {gl_drawing::Device::pixels(memory, drawing), device.draw(width, height, drawing)};
    }
};

TEST_F(DemoCellarWithRays, TheLitPartsFollowTheCursorAlikeOnBothPaths) {
    const auto night = object<bv::DarknessSceneObject>("night");
    const auto writing = object<bv::UltraVioletSceneObject>("writing");
    ASSERT_TRUE(night && night->darkness_picture() && night->darkness_picture()->ray());
    ASSERT_TRUE(writing && writing->ultra_violet_picture() && writing->ultra_violet_picture()->ray());
    find_with_camera("lamp");
    click("uv_lamp");
    auto& darkness = *night->darkness_picture();
    auto& ultra_violet = *writing->ultra_violet_picture();
    ASSERT_TRUE(darkness.lantern_on() && ultra_violet.lantern_on());
    gl_drawing::Device device(width, height);
    ASSERT_TRUE(device.ok());
    // Two points on the writing, further apart than either ray reaches.
    const Point a{450, 150}, b{560, 150};
    for (const auto& [cursor, other] : {std::pair{a, b}, std::pair{b, a}}) {
        SCOPED_TRACE(cursor.x);
        mouse().set_position(cursor, false);
        frame();
        const Frame dark = draw(device, darkness);
        EXPECT_EQ(dark.at(cursor), ground) << "the lit part at the cursor";
        EXPECT_NE(dark.at(other), ground) << "dark where the cursor left";
        // Unscaled rays whose rims are opaque: the whole frame agrees, the lit edge too.
        EXPECT_LE(gl_drawing::largest_difference(dark.soft, dark.hard), 1);
        const Frame lit = draw(device, ultra_violet);
        EXPECT_NE(lit.at(cursor), ground) << "the writing shows under the ray";
        EXPECT_EQ(lit.at(other), ground) << "and nowhere else";
        EXPECT_LE(gl_drawing::largest_difference(lit.soft, lit.hard), 1);
    }
}

} // namespace
