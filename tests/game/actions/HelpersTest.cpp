// Interface helpers: the interface modes' default, text cursor names and
// pictures, and the scene sound player.
#include "ActionsTestSupport.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InterfaceHelpers.h"

#include <TestFont.h>
#include <orvex/popcap_game/GameResources.h>
#include <sexy/Graphics.h>

using namespace actions_test;

namespace {

TEST(TextCursorSpec, ArgumentsBetweenTheParentheses) {
    struct Case {
        const char* cursor;
        bool parsed;
        const char* style;
        const char* key;
        const char* pointer;
    };
    const Case cases[] = {
        {"text(default, none)", true, "default", "none", "<unset>"},
        {"text(big)", false, "<unset>", "<unset>", "<unset>"},
        {"text( big ,  hello , arrow )", true, "big", "hello", "arrow"},
        {"text big, hello", false, "<unset>", "<unset>", "<unset>"},
        {"arrow", false, "<unset>", "<unset>", "<unset>"},
    };
    for (const Case& c : cases) {
        std::string style = "<unset>", key = "<unset>", pointer = "<unset>";
        EXPECT_EQ(bv::parse_text_cursor_spec(c.cursor, style, key, pointer), c.parsed) << c.cursor;
        EXPECT_EQ(style, c.style) << c.cursor;
        EXPECT_EQ(key, c.key) << c.cursor;
        EXPECT_EQ(pointer, c.pointer) << c.cursor;
    }
}

TEST(TextCursorPicture, PlainTextIsExactlyAsLargeAsTheText) {
    test_kit::TestFont font(8, 10, 12, 2);
    const auto image = bv::plain_text_image(L"hello", font, Sexy::Color(10, 20, 30));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), font.StringWidth(L"hello"));
    EXPECT_EQ(image->GetHeight(), font.GetHeight());
    ASSERT_EQ(font.mDrawn.size(), 1u);
    EXPECT_EQ(font.mDrawn[0].text, L"hello");
    EXPECT_EQ(font.mDrawn[0].x, 0);
    EXPECT_EQ(font.mDrawn[0].y, 10) << "drawn at the font's ascent";
    EXPECT_EQ(font.mDrawn[0].color, Sexy::Color(10, 20, 30));
    EXPECT_FALSE(bv::plain_text_image(L"", font, Sexy::Color(255, 255, 255)));
}

class Helpers : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        start("<?xml version=\"1.0\"?><root><scenes><hall><params visit_once=\"false\"/></hall></scenes></root>");
    }
};

TEST_F(Helpers, InterfaceModesWithoutTheAttribute) {
    bv::load_interface_modes();
    for (const char* mode : {"inventory", "tasks"}) EXPECT_TRUE(bv::interface_mode_enabled(mode)) << mode;
    for (const char* mode : {"item_by_name", "item_by_contour", "inventory_item_task"})
        EXPECT_FALSE(bv::interface_mode_enabled(mode)) << mode;
}

TEST_F(Helpers, ATextCursorWithoutItsFontHasNoPicture) {
    orvex::popcap_game::GameResources resources("data", "data", "fonts", "gui", "sounds");
    EXPECT_FALSE(bv::create_text_cursor_image("big", "hello", resources));
}

TEST_F(Helpers, TheSceneSoundPlayerIsMadeOnlyForTheCurrentScene) {
    bv::BrisvaleScene elsewhere("garden");
    EXPECT_FALSE(bv::scene_sound_player(elsewhere));
    auto player = bv::scene_sound_player(hall());
    ASSERT_TRUE(player);
    player("door");
}

} // namespace
