// Interface helpers: the interface modes' default, text cursor names and
// pictures, and the scene sound player.
#include "ActionsTestSupport.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InterfaceHelpers.h"

#include <TestFont.h>
#include <orvex/popcap/Control.h>
#include <orvex/popcap/PopCapPropertyHolder.h>
#include "orvex/brisvale/ValueSelecters.h"
#include <orvex/popcap/resources/Sounds.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/gui/ButtonWithSpots.h>
#include <orvex/popcap_game/gui/ImageButtonSpot.h>
#include <orvex/popcap_game/gui/TextButtonSpot.h>
#include <orvex/popcap/resources/ImageResources.h>
#include <resources/GroupResourceManager.h>
#include <sexy/AudioDevice.h>
#include <sexy/Graphics.h>
#include <sexy/SoundManager.h>
#include <sexy/ImageLib.h>

using namespace actions_test;

namespace {

// A row with parsed false also checks that the three outputs keep their earlier text, because the
// parser may write them only after the whole spec is accepted.
TEST(TextCursorSpec, ArgumentsBetweenTheParentheses) {
    struct Case {
        const char* cursor;
        bool parsed;
        const char* style;
        const char* key;
        const char* pointer;
    };
    // Two arguments are enough and the third is optional: "text(default, none)" fills style and
    // key and leaves the pointer at "<unset>". One argument, as in "text(big)", is refused as a
    // whole, so even the style stays unset. Spaces around each argument are cut: " big " gives
    // "big".
    const Case cases[] = {
        {"text(default, none)", true, "default", "none", "<unset>"},
        {"text(big)", false, "<unset>", "<unset>", "<unset>"},
        {"text( big ,  hello , arrow )", true, "big", "hello", "arrow"},
        {"text big, hello", false, "<unset>", "<unset>", "<unset>"},
        {"arrow", false, "<unset>", "<unset>", "<unset>"},
    };
    for (const Case& c : cases) {
        // The strings are made anew for each row, so a value left by an earlier row cannot let a
        // later one pass.
        std::string style = "<unset>", key = "<unset>", pointer = "<unset>";
        EXPECT_EQ(bv::parse_text_cursor_spec(c.cursor, style, key, pointer), c.parsed) << c.cursor;
        EXPECT_EQ(style, c.style) << c.cursor;
        EXPECT_EQ(key, c.key) << c.cursor;
        EXPECT_EQ(pointer, c.pointer) << c.cursor;
    }
}

TEST(TextCursorPicture, PlainTextIsExactlyAsLargeAsTheText) {
    // The font records each draw call in mDrawn, which lets the test check the text, place and
    // color without reading pixels.
    test_kit::TestFont font(8, 10, 12, 2);
    const auto image = bv::plain_text_image(L"hello", font, Sexy::Color(10, 20, 30));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), font.StringWidth(L"hello"));
    EXPECT_EQ(image->GetHeight(), font.GetHeight());
    ASSERT_EQ(font.mDrawn.size(), 1u);
    EXPECT_EQ(font.mDrawn[0].text, L"hello");
    EXPECT_EQ(font.mDrawn[0].x, 0);
    // The y of a drawn string is its baseline. With an ascent of 10, drawing at y 10 puts the top
    // of the glyphs at row 0; drawing at y 0 would leave most of the text above the image.
    EXPECT_EQ(font.mDrawn[0].y, 10) << "drawn at the font's ascent";
    EXPECT_EQ(font.mDrawn[0].color, Sexy::Color(10, 20, 30));
    // Empty text has no width, so the result is a null pointer and not an image of zero size.
    // Callers have to test the pointer before they use it.
    EXPECT_FALSE(bv::plain_text_image(L"", font, Sexy::Color(255, 255, 255)));
}

TEST(TextCursorPicture, TextTooLargeForAPictureGivesNone) {
    // Advances such as a damaged font file may give.
    test_kit::TestFont font(30'000'000, 10, 12, 2);
    // Five advances of 30,000,000 make about 150,000,000 pixels, which still fits an int. The
    // width is therefore a plausible positive number, and the helper has to refuse it for its
    // size.
    EXPECT_FALSE(bv::plain_text_image(L"hello", font, Sexy::Color(10, 20, 30)));
}

// Runs a session whose only scene is "hall". The scenario sets nothing about the interface,
// cursors or buttons, so a test sees the defaults unless it registers property managers of its
// own.
class Helpers : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        start("<?xml version=\"1.0\"?><root><scenes><hall><params visit_once=\"false\"/></hall></scenes></root>");
    }
};

TEST_F(Helpers, InterfaceModesWithoutTheAttribute) {
    // The default differs by mode when the scenario says nothing: the first two modes are on and
    // the other three are off. A change to one shared default would break one of the two loops.
    bv::load_interface_modes();
    for (const char* mode : {"inventory", "tasks"}) EXPECT_TRUE(bv::interface_mode_enabled(mode)) << mode;
    for (const char* mode : {"item_by_name", "item_by_contour", "inventory_item_task"})
        EXPECT_FALSE(bv::interface_mode_enabled(mode)) << mode;
}

// Nothing here registers a cursor style or provides a font, so the helper has to answer with a
// null picture.
TEST_F(Helpers, ATextCursorWithoutItsFontHasNoPicture) {
    orvex::popcap_game::GameResources resources("data", "data", "fonts", "gui", "sounds");
    EXPECT_FALSE(bv::create_text_cursor_image("big", "hello", resources));
}

// Text cursors over a font of 5-pixel glyphs, 10 high, in data/fonts.
class TextCursors : public Helpers {
protected:
    void SetUp() override {
        Helpers::SetUp();
        // The order matters: the image and font loaders are registered before the manager starts,
        // and the manager becomes the global one only once it runs.
        Sexy::register_image_font_loaders(grm_);
        grm_.start("", "", 0, false);
        orvex::resources::set_resource_manager(&grm_);
        std::filesystem::create_directories("data/fonts");
        // One solid white 16 by 16 sheet serves as the glyph picture. The last argument of the PNG
        // call is the row length in bytes, 16 pixels of 4 bytes.
        std::vector<std::uint32_t> bits(16 * 16, 0xFFFFFFFFu);
        // If this assertion fails, SetUp returns early but TearDown still runs, so TearDown has to
        // cope with resources_ being null.
        ASSERT_TRUE(ImageLib::WritePNGImage("data/fonts/label.png", bits.data(), 16, 16, 16 * 4));
        // Character 65, "A", is the only glyph described, which is why the tests write their texts
        // with that letter.
        write_file("data/fonts/label.txt", "brisvale-font 1\nimage label.png\nascent 8\nheight 10\n"
                                           "glyph 65 0 0 4 8 0 0 5\n");
        // A cursor style is spread over two managers under the same path: the common one holds the
        // frame, by way of tooltip_base, and the language one holds the font. "plain" has no
        // tooltip_base and so gets no padding.
        register_manager(orvex::popcap::common_property_manager_id,
                         "<gui><cursors><text><framed tooltip_base=\"root/gui/label_tip\"/><plain/></text></cursors>"
                         "<label_tip><padding left=\"3\" top=\"2\" right=\"5\" bottom=\"4\"/></label_tip></gui>");
        register_manager(orvex::popcap::lang_property_manager_id,
                         "<gui><cursors><text><framed font=\"label\"/><plain font=\"label\"/></text></cursors></gui>");
        resources_ = boost::make_shared<orvex::popcap_game::GameResources>("data", "data", "fonts", "gui", "sounds");
        // The scan has to follow the writing of the label files, or the font would not be among
        // the resources.
        resources_->scan_folders();
    }
    // Teardown goes from users to owners: the session and the fixture give up the resources first,
    // then the global manager pointer is cleared, and only then is the manager stopped. Stopping
    // it earlier would leave a stopped manager reachable.
    void TearDown() override {
        if (session_) session_->set_resources({});
        resources_.reset();
        orvex::resources::set_resource_manager(nullptr);
        grm_.stop();
        // The registry is shared by the whole process, so entries left in it would be seen by
        // later tests.
        Sexy::image_link_registry().clear();
        Helpers::TearDown();
    }

    // Declared before resources_, so it is destroyed after it, as members are destroyed in reverse
    // order.
    orvex::resources::GroupResourceManager grm_;
    boost::shared_ptr<orvex::popcap_game::GameResources> resources_;
};

TEST_F(TextCursors, ATooltipBaseFramesTheTextInItsPadding) {
    // Without a skin the key itself is the text: "AAA".
    const auto plain = bv::create_text_cursor_image("plain", "AAA", *resources_);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetWidth(), 15);
    EXPECT_EQ(plain->GetHeight(), 10);
    const auto framed = bv::create_text_cursor_image("framed", "AAA", *resources_);
    ASSERT_TRUE(framed);
    // Three glyphs of 5 pixels make 15, and the left and right padding bring that to 23; the
    // height grows from 10 to 16. All four paddings differ, so a mixed-up side changes a sum.
    EXPECT_EQ(framed->GetWidth(), 15 + 3 + 5);
    EXPECT_EQ(framed->GetHeight(), 10 + 2 + 4);
}

TEST_F(TextCursors, DesignModeOffersTheFontsForTheStyle) {
    {
        // The font selecter is registered as a side effect of making the picture while design mode
        // is on. The block ends design mode before the rest of the test.
        DesignMode design;
        ASSERT_TRUE(bv::create_text_cursor_image("plain", "AAA", *resources_));
        EXPECT_EQ(orvex::properties::property_value_selecters()->get(bv::text_cursor_path("plain"), "font"),
                  bv::FontsPropertyValueSelecter::instance());
    }
    // Installed over the game's resources, the list holds their fonts.
    const auto fonts = bv::FontsPropertyValueSelecter::instance();
    bv::FontsPropertyValueSelecter::install(resources_);
    // A failed ASSERT returns from the test at once. The destructor still runs then, so the
    // process-wide font list is uninstalled before TearDown releases the resources.
    struct Uninstall {
        ~Uninstall() { bv::FontsPropertyValueSelecter::install({}); }
    } uninstall;
    ASSERT_EQ(fonts->size(), 1u);
    EXPECT_EQ(fonts->value(0), "label");
}

TEST_F(Helpers, TheSceneSoundPlayerIsMadeOnlyForTheCurrentScene) {
    // This scene exists but is not the one the session is running, which is enough for the helper
    // to return an empty player.
    bv::BrisvaleScene elsewhere("garden");
    EXPECT_FALSE(bv::scene_sound_player(elsewhere));
    auto player = bv::scene_sound_player(hall());
    ASSERT_TRUE(player);
    // Nothing is checked afterwards: the step passes if the call returns.
    player("door");
}

TEST_F(Helpers, TheSceneSoundPlayerPlaysNothingOnceItsSceneDied) {
    // Sounds on a device without output; a missing file plays a silent
    // stand-in made under its name.
    const auto device = Sexy::AudioDevice::Open(Sexy::NullSinkConfig());
    Sexy::SoundManager sounds{device};
    // The binding keeps the address of a local sound manager, so it has to be undone before this
    // function ends.
    orvex::popcap::bind_sound_system({&sounds, nullptr, {}, {}});
    const auto player = bv::scene_sound_player(hall());
    ASSERT_TRUE(player);
    const int before = sounds.GetNumSounds();
    player("bell");
    EXPECT_EQ(sounds.GetNumSounds(), before + 1) << "the live scene's player plays";
    // Loading has to finish before the game is taken apart. The session then lets go of the game,
    // so that the reset below can end it and its scene while the player still exists.
    game_->wait_loading();
    session_->detach_game();
    game_.reset();
    // A name not played before is used on purpose. Playing "bell" again could leave the count
    // unchanged merely because that sound is already loaded.
    player("chime");
    EXPECT_EQ(sounds.GetNumSounds(), before + 1) << "nothing is loaded for a dead scene";
    // The loaded sounds are dropped while their manager is still bound and alive; the empty
    // binding follows.
    orvex::popcap::detail::reset_sounds();
    orvex::popcap::bind_sound_system({});
}

TEST_F(Helpers, WindowButtonsTakeTheirStyleFromTheNode) {
    register_manager(orvex::popcap::common_property_manager_id,
                     "<menu><ok/><back skin_id=\"round\"/></menu>");
    auto resources = boost::make_shared<orvex::popcap_game::GameResources>("data", "data", "fonts", "gui", "sounds");
    orvex::popcap::Control parent;
    struct Case {
        const char* path;
        const char* name;
        const char* style;
    };
    // The style comes from the node's skin_id: "back" has "round" and takes the round style, while
    // "ok" has none and falls back to "simple".
    for (const Case& c : {Case{"root/menu/ok", "ok", "root/common/window_buttons/simple"},
                          Case{"root/menu/back", "back", "root/common/window_buttons/round"}}) {
        boost::shared_ptr<orvex::popcap_game::gui::ButtonWithSpots> button;
        bv::create_window_button(button, c.path, c.name, resources, parent);
        ASSERT_TRUE(button) << c.path;
        EXPECT_EQ(button->parent(), &parent);
        EXPECT_TRUE(button->has_own_hand_cursor());
        EXPECT_EQ(button->sound(), bv::in_game_menu_button_sounds());
        ASSERT_TRUE(button->property_holder());
        // The button keeps the path of its own node, while its spots read from the style, for
        // example "root/common/window_buttons/round/back".
        EXPECT_EQ(button->property_holder()->properties_name(), c.path);
        ASSERT_EQ(button->spots().size(), 2u);
        // The order of the spots is part of the contract: picture first, text second. A spot of
        // another kind makes the cast null, which the assertion catches before the pointers are
        // used.
        auto* back = dynamic_cast<orvex::popcap_game::gui::ImageButtonSpot*>(button->spots()[0].get());
        auto* text = dynamic_cast<orvex::popcap_game::gui::TextButtonSpot*>(button->spots()[1].get());
        ASSERT_TRUE(back && text);
        EXPECT_EQ(back->holder().properties_name(), std::string(c.style) + "/back");
        EXPECT_EQ(text->holder().properties_name(), std::string(c.style) + "/text");
        // Both rounds share one parent, so the button is detached before its last pointer goes out
        // of scope.
        button->remove_from_parent();
    }
}

} // namespace
