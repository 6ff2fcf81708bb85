/*
 * Checks a text spot whose rectangle, font, colour, alignments and appearance come from a node's
 * properties and whose text comes from the language file. Later property edits pass through to the
 * spot. The last fixture adds editing in place: the editor's manager hands key and character
 * events to the listeners of a property holder, which change the stored language text and mark the
 * caret in it with an underscore. Much of this runs through global instances and a configuration
 * switch, so these have to be set before the spot is made, and the teardown resets them.
 */
#include <orvex/popcap/TextSpotProp.h>

#include "../../orvex/popcap/gui/GuiTestSupport.h"

#include <RecordingGraphics.h>
#include <TestFont.h>

#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/Control.h>
#include <win/user.h>

#include <SDL.h>

#include <gtest/gtest.h>

#include <memory>

using orvex::math::Dimensions2;
using orvex::math::Rect2;
using namespace orvex::popcap;
namespace cv = orvex::popcap::config_values;

namespace {

// Knows one name, "plain", and answers others with null, so a test can see what an unknown font
// name does to a spot.
class Fonts : public FontLoader {
public:
    std::shared_ptr<Sexy::Font> load(const std::string& name) override {
        asked.push_back(name);
        return name == "plain" ? font : nullptr;
    }
    std::shared_ptr<test_kit::TestFont> font = std::make_shared<test_kit::TestFont>(10, 9, 12, 2);
    std::vector<std::string> asked;
};

class TextSpotPropTest : public guitest::SkinTest {
protected:
    // These globals outlive the fixture. The manager's instance may point at the editor member of
    // the derived fixture, so it has to be cleared before that member is destroyed.
    void TearDown() override {
        set_can_edit(false);
        PopCapVisualHoldersManager::set_instance(nullptr);
        orvex::properties::destroy_property_value_selecters();
        orvex::popcap::PropertyManagerSelecter::set_instance(nullptr);
        guitest::SkinTest::TearDown();
    }
    void set_can_edit(bool on) {
        app_config().set(cv::debug_can_edit_text.path(), on);
        cv::debug_can_edit_text.load();
    }
    // The title text of the language file and the layout of its node.
    void make(const std::string& layout, const std::wstring& title = L"ab\\ncd") {
        // The layout goes to the property manager of the language and the text to the language
        // file, where a backslash and an n stay two characters until the spot decodes them.
        use_property_managers("", "<menu><title " + layout + "/></menu>");
        make_skin("", "<menu><title>" + orvex::narrow(title) + "</title></menu>");
    }
    // The properties are those of root/menu/title whatever the argument is; key selects the text
    // alone.
    std::unique_ptr<TextSpotProp> prop(const std::string& key = "root/menu/title") {
        return std::make_unique<TextSpotProp>(&owner, "root/menu/title", fonts, key, lang_property_manager_id,
                                              lang_property_manager_id);
    }
    std::wstring stored(const std::string& key = "root/menu/title") { return language_text()->get(key); }

    Control owner;
    std::shared_ptr<Fonts> fonts = std::make_shared<Fonts>();
};

TEST_F(TextSpotPropTest, PropertiesGiveTheRectangleFontColourAndAlignments) {
    make("position=\"10; 20\" dimensions=\"200; 50\" font=\"plain\" color=\"1;2;3\" align=\"center\" "
         "rect_alignment_hor=\"right\" rect_alignment_ver=\"bottom\"");
    auto text = prop();
    TextSpot& spot = *text->spot();
    EXPECT_EQ(spot.rect(), Rect2(10, 20, 210, 70));
    EXPECT_EQ(spot.font(), fonts->font);
    EXPECT_EQ(spot.color(), Sexy::Color(1, 2, 3));
    EXPECT_EQ(spot.h_align(), 1);
    EXPECT_EQ(spot.rect_alignment_hor(), 2);
    EXPECT_EQ(spot.rect_alignment_ver(), 2);
    EXPECT_EQ(spot.text(), L"ab\ncd");
    // Six is the length of the escaped text in the language file; decoded, it has five characters.
    EXPECT_EQ(spot.visible_count(), 6); // no appearance: everything shows
    // Edits reach the spot; unknown names change nothing.
    property_of(lang_property_manager_id, "root/menu/title", "align")->set_value("middle");
    EXPECT_EQ(spot.h_align(), 1);
    property_of(lang_property_manager_id, "root/menu/title", "align")->set_value("right");
    EXPECT_EQ(spot.h_align(), 2);
    property_of(lang_property_manager_id, "root/menu/title", "font")->set_value("unknown");
    EXPECT_EQ(spot.font(), fonts->font);
    property_of(lang_property_manager_id, "root/menu/title", "color")->set_value("9;8;7");
    EXPECT_EQ(spot.color(), Sexy::Color(9, 8, 7));
}

TEST_F(TextSpotPropTest, DefaultsAreWrittenAndAMissingKeyIsCreatedEmpty) {
    make("");
    auto text = prop("root/menu/new_text");
    EXPECT_TRUE(language_text()->has("root/menu/new_text"));
    EXPECT_EQ(stored("root/menu/new_text"), L"");
    EXPECT_EQ(text->spot()->text(), L"");
    EXPECT_EQ(text->spot()->color(), Sexy::Color(0, 0, 0, 255));
    EXPECT_EQ(property_of(lang_property_manager_id, "root/menu/title", "align")->value(), "left");
    EXPECT_EQ(property_of(lang_property_manager_id, "root/menu/title", "rect_alignment_ver")->value(), "top");
    EXPECT_EQ(property_of(lang_property_manager_id, "root/menu/title", "time_appear")->value().rfind("0", 0), 0u);
    // The quiet form neither creates a key nor restarts anything.
    text->set_text_key_quietly("root/menu/title");
    EXPECT_EQ(text->spot()->text(), L"ab\ncd");
    text->set_text_key_quietly("root/menu/other");
    EXPECT_FALSE(language_text()->has("root/menu/other"));
}

TEST_F(TextSpotPropTest, TheAppearanceShowsCharsPerTimeEachStepOnceItsOwnerUpdatesIt) {
    make("position=\"0; 0\" dimensions=\"200; 50\" font=\"plain\" chars_per_time=\"2\" time_appear=\"0.1\"",
         L"abcdef");
    auto text = prop();
    test_kit::RecordingGraphics target;
    const auto shown = [&] {
        // The characters drawn at (nearly) full strength.
        std::wstring out;
        fonts->font->mDrawn.clear();
        text->spot()->draw(&target.graphics());
        for (const auto& d : fonts->font->mDrawn)
            if (d.color.mAlpha >= 250) out += d.text;
        return out;
    };
    EXPECT_EQ(shown(), L""); // without updates nothing is visible
    EXPECT_EQ(text->spot()->appearing_alpha(), 0.0f);
    // Ten steps of 0.01f may add up to just under 0.1, which leaves the first pair fading at
    // nearly full alpha; the limit of 250 in shown() accepts it either way.
    for (int i = 0; i < 10; ++i) text->update_appearance(0.01f);
    EXPECT_EQ(shown(), L"ab");
    for (int i = 0; i < 20; ++i) text->update_appearance(0.01f);
    // Thirty such updates do not complete the third step of 0.1 s, so four characters are counted
    // and not six.
    EXPECT_EQ(text->visible_count(), 4);
    EXPECT_FALSE(text->is_appearance_finished());
    text->update_appearance(0.2f);
    EXPECT_TRUE(text->is_appearance_finished());
    // A new key restarts it.
    text->set_text_key("root/menu/title2");
    EXPECT_EQ(text->visible_count(), 0);
}

TEST_F(TextSpotPropTest, InDesignModeTheAlignmentChoicesAreRegistered) {
    make("");
    // The selecters must exist before prop(), since the spot registers its choices while it is
    // constructed.
    orvex::properties::create_property_value_selecters();
    auto font_choices = std::make_shared<orvex::properties::PropertyValueSelecter>();
    TextSpotProp::set_font_selecter(font_choices);
    auto text = prop();
    auto* selecters = orvex::properties::property_value_selecters();
    EXPECT_EQ(selecters->get("root/menu/title", "font"), font_choices);
    auto hor = std::dynamic_pointer_cast<RectHorAligmentPropertyValueSelecter>(
        selecters->get("root/menu/title", "rect_alignment_hor"));
    auto ver = std::dynamic_pointer_cast<RectVerAligmentPropertyValueSelecter>(
        selecters->get("root/menu/title", "rect_alignment_ver"));
    ASSERT_TRUE(hor && ver);
    EXPECT_TRUE(std::dynamic_pointer_cast<RectHorAligmentPropertyValueSelecter>(selecters->get("root/menu/title", "align")));
    EXPECT_EQ(hor->size(), 3u);
    EXPECT_EQ(hor->value(0), "left");
    EXPECT_EQ(hor->value(2), "right");
    EXPECT_EQ(ver->value(1), "center");
    EXPECT_EQ(ver->value(2), "bottom");
    EXPECT_EQ(ver->value(3), "");
    // The font selecter is static and would otherwise be carried into spots made by later tests.
    TextSpotProp::set_font_selecter(nullptr);
}

TEST_F(TextSpotPropTest, UniversalFontLoaderTakesASkinFontThenAFontFile) {
    add_font("fonts/title", "DejaVu Sans", 14);
    make("");
    UniversalFontLoader loader;
    const auto font = loader.load("fonts/title");
    EXPECT_EQ(font, skin()->find_font("fonts/title"));
    EXPECT_EQ(loader.load("fonts/title"), font);
    EXPECT_EQ(loader.load("no/such/font"), nullptr);
}

class InPlaceEditingTest : public TextSpotPropTest {
public:
    void SetUp() override {
        TextSpotPropTest::SetUp();
        // The instance and the switch come before prop(), because the spot attaches its editor as
        // it is made.
        PopCapVisualHoldersManager::set_instance(&editor);
        set_can_edit(true);
        make("font=\"plain\"");
        text = prop();
        holder = &text->property_holder();
    }
    void TearDown() override {
        // Destroying the spot takes the caret mark out of the language text, so this happens while
        // the language file and the manager are still in place.
        text.reset();
        TextSpotPropTest::TearDown();
    }
    // What the visual editor hands the holder's listeners.
    template <class F>
    void each(PopCapPropertyHolder* target, F call) {
        for (PopCapVisualHoldersEventListener* listener : editor.listeners(target)) call(*listener);
    }
    void key(int code, bool ctrl = false) {
        each(holder, [&](PopCapVisualHoldersEventListener& l) {
            // The Ctrl state is sent on its own ahead of the key, and on each call, so that a Ctrl
            // from an earlier key does not stay set.
            l.set_modifier(ctrl);
            l.on_key_down(holder, code);
        });
    }
    void type(wchar_t ch) {
        each(holder, [&](PopCapVisualHoldersEventListener& l) {
            l.set_modifier(false);
            l.on_char(holder, ch);
        });
    }
    void select(PopCapPropertyHolder* target) {
        each(target, [&](PopCapVisualHoldersEventListener& l) { l.on_select(target); });
    }
    void deselect(PopCapPropertyHolder* target) {
        each(target, [&](PopCapVisualHoldersEventListener& l) { l.on_deselect(target); });
    }

    PopCapVisualHoldersManager editor;
    std::unique_ptr<TextSpotProp> text;
    // Points into text, so it must not be used once text is reset.
    PopCapPropertyHolder* holder = nullptr;
};

// One action and the state expected after it. stored is the raw language text with the underscore
// at the caret; caret is the index in that text without the mark, or -1 when nothing is being
// edited.
struct EditStep {
    const char* what;
    std::function<void(InPlaceEditingTest&)> act;
    const wchar_t* stored;
    int caret;
};

TEST_F(InPlaceEditingTest, TheCaretMovesOverEscapedLineBreaksAsOneStep) {
    // The paste step goes through the clipboard, which SDL offers with its video subsystem.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Each step goes on from the text the one before it left. The escaped break is two characters
    // but one step: right takes the caret from 2 to 4, and backspace at 4 removes both. Return
    // inserts a real line break of one character, so the caret goes from 2 to 3. Undo restores the
    // text from before the paste and puts the caret at its end, 4, not at 3 where the paste began.
    const EditStep steps[] = {
        {"select", [](InPlaceEditingTest& t) { t.select(t.holder); }, L"ab\\ncd_", 6},
        {"type", [](InPlaceEditingTest& t) { t.type(L'e'); }, L"ab\\ncde_", 7},
        {"control character", [](InPlaceEditingTest& t) { t.type(L'\r'); }, L"ab\\ncde_", 7},
        {"home", [](InPlaceEditingTest& t) { t.key(36); }, L"_ab\\ncde", 0},
        {"right", [](InPlaceEditingTest& t) { t.key(39); t.key(39); }, L"ab_\\ncde", 2},
        {"right over a break", [](InPlaceEditingTest& t) { t.key(39); }, L"ab\\n_cde", 4},
        {"left over a break", [](InPlaceEditingTest& t) { t.key(37); }, L"ab_\\ncde", 2},
        {"end", [](InPlaceEditingTest& t) { t.key(35); }, L"ab\\ncde_", 7},
        {"right at the end", [](InPlaceEditingTest& t) { t.key(39); }, L"ab\\ncde_", 7},
        {"backspace", [](InPlaceEditingTest& t) { t.key(8); }, L"ab\\ncd_", 6},
        {"backspace over a break", [](InPlaceEditingTest& t) { t.key(37); t.key(37); t.key(8); }, L"ab_cd", 2},
        {"return", [](InPlaceEditingTest& t) { t.key(13); }, L"ab\n_cd", 3},
        {"delete", [](InPlaceEditingTest& t) { t.key(46); }, L"ab\n_d", 3},
        {"paste", [](InPlaceEditingTest& t) { win::set_clipboard_text(L"XY"); t.key('V', true); }, L"ab\nXY_d", 5},
        {"undo", [](InPlaceEditingTest& t) { t.key('Z', true); }, L"ab\nd_", 4},
        {"deselect", [](InPlaceEditingTest& t) { t.deselect(t.holder); }, L"ab\nd", -1},
    };
    for (const EditStep& step : steps) {
        step.act(*this);
        EXPECT_EQ(stored(), step.stored) << step.what;
        EXPECT_EQ(text->caret(), step.caret) << step.what;
    }
    EXPECT_EQ(text->spot()->text(), L"ab\nd");
    EXPECT_FALSE(text->editing());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(InPlaceEditingTest, AKeyChangeOrTheEndOfTheTextLeavesNoCaretBehind) {
    select(holder);
    type(L'!');
    EXPECT_EQ(stored(), L"ab\\ncd!_");
    // Changing the key ends the edit: the underscore is taken out of the old text, and the new key
    // begins without a caret.
    text->set_text_key("root/menu/other");
    EXPECT_EQ(stored(), L"ab\\ncd!");
    EXPECT_EQ(text->caret(), -1);
    EXPECT_FALSE(text->editing());
    select(holder);
    EXPECT_EQ(stored("root/menu/other"), L"_");
    text.reset();
    EXPECT_EQ(stored("root/menu/other"), L"");
}

TEST_F(InPlaceEditingTest, WithoutTheSwitchNoEditorIsAttached) {
    set_can_edit(false);
    // The switch counts when a spot is made, so this one is built after it goes off; selecting its
    // holder then places no caret.
    auto plain = prop();
    select(&plain->property_holder());
    EXPECT_EQ(plain->caret(), -1);
    EXPECT_EQ(stored(), L"ab\\ncd");
}

} // namespace
