// Text cursors of the game's screen system: the drawer chosen for a name, the
// caption kept per scene, forcing custom cursors, and where captions land.
#include "InterfaceTestSupport.h"

#include "orvex/brisvale/BVDialogControl.h"
#include "orvex/brisvale/DialogGlue.h"
#include "orvex/brisvale/TextCursorDrawers.h"

#include <sexy/MemoryImage.h>

using namespace interface_test;

namespace {

using Point = math::Point2<int>;
using Size = math::Dimensions2<int>;

// Runs the screen system against a real app and scene. Custom cursors are off unless a test
// enables them, and tests store a ready caption under the full cursor name, so that the drawer's
// image can be compared by pointer.
class Cursors : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        write_picture("cursors/arrow", 16, 16);
        write_picture("cursors/pick", 8, 8);
        // "pick" has "force_custom" and "arrow" has no entry, which gives the tests one picture
        // cursor of each kind. "text_arrow" leaves out the vertical alignment, so its default
        // shows.
        common_properties("<root><gui><cursors><custom><pick force_custom=\"true\"/>"
                          "<text_arrow offset=\"5; 6\" h_align=\"right\"/></custom></cursors></gui></root>");
        ASSERT_NE(attach_game(), nullptr);
        caption_ = std::make_shared<Sexy::MemoryImage>(100, 20);
    }
    void set_cursor(const std::string& name) { dispatcher().dispatch(logic::SetCursorAction(name)); }
    // The caption the scene already holds for the name.
    void cache(const std::string& name) {
        // The key is the whole name with its arguments, so each text name needs its own call
        // before set_cursor.
        step_resources(*game_->current_scene())->store_cursor(name, std::make_shared<Sexy::CursorImageDrawer>(caption_));
    }
    // The app's slot for the custom cursor; null while no drawer is installed.
    std::shared_ptr<Sexy::BaseCursorDrawer> drawer() const { return app_.mCursorDrawers[Sexy::CURSOR_CUSTOM]; }

    std::shared_ptr<Sexy::MemoryImage> caption_;
};

TEST_F(Cursors, TextNamesGetTheirCaptionOncePerSceneAndTheirPointer) {
    app_.EnableCustomCursors(true);
    struct Case {
        const char* name;
        bool pointer_drawer;
        bool pointer_image;
    };
    // Two arguments give the plain text drawer, a third names a pointer. A pointer without a
    // picture, "missing", still gets the pointer drawer, only with a null image.
    for (const Case& c : {Case{"text(tip, door)", false, false}, Case{"text(tip, door, arrow)", true, true},
                          Case{"text(tip, door, missing)", true, false}}) {
        SCOPED_TRACE(c.name);
        cache(c.name);
        set_cursor(c.name);
        EXPECT_EQ(app_.GetCursor(), Sexy::CURSOR_CUSTOM);
        // A raw pointer taken from a temporary shared_ptr: it stays valid because the app's slot
        // owns the drawer until the next cursor replaces it.
        const auto* drawn = dynamic_cast<Sexy::CursorImageDrawer*>(drawer().get());
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->image(), caption_) << "the scene's caption is used";
        const auto* pointer = dynamic_cast<bv::TextPointerCursorImageDrawer*>(drawer().get());
        EXPECT_EQ(pointer != nullptr, c.pointer_drawer);
        // The two drawer types exclude each other: a pointer drawer is no TextCursorImageDrawer,
        // so code testing for one won't catch the other.
        EXPECT_EQ(dynamic_cast<bv::TextCursorImageDrawer*>(drawer().get()) != nullptr, !c.pointer_drawer);
        if (pointer) {
            EXPECT_EQ(pointer->pointer_image() != nullptr, c.pointer_image);
            EXPECT_EQ(pointer->pointer_animation(), nullptr);
        }
    }
    // The pointer's own settings: read under "text_" + its name.
    set_cursor("text(tip, door, arrow)");
    const auto* pointer = dynamic_cast<bv::TextPointerCursorImageDrawer*>(drawer().get());
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->offset(), (Point{5, 6}));
    EXPECT_EQ(pointer->h_align(), "right");
    // Not set in the properties, so this is the default.
    EXPECT_EQ(pointer->v_align(), "top");
    // Every text name shares the parameters of "text".
    set_cursor("textual");
    EXPECT_EQ(system().cursor_params().count("text"), 1u);
    EXPECT_EQ(system().cursor_params().count("textual"), 0u);
}

TEST_F(Cursors, ATextCursorWithoutASceneGetsNoDrawerAndTheHandShows) {
    // Custom cursors are enabled here so that the hand can only come from the missing scene, not
    // from custom cursors being off.
    app_.EnableCustomCursors(true);
    session().detach_game();
    set_cursor("text(tip, door)");
    EXPECT_EQ(app_.GetCursor(), Sexy::CURSOR_HAND);
}

TEST_F(Cursors, AForcingCursorSwitchesCustomCursorsOnUntilTheNextCursor) {
    ASSERT_FALSE(app_.mCustomCursorsEnabled);
    cache("text(tip, door)");
    // The text cursor forces although the properties hold no "force_custom" for it; picture
    // cursors need that attribute.
    set_cursor("text(tip, door)");
    EXPECT_TRUE(app_.mCustomCursorsEnabled);
    EXPECT_TRUE(system().custom_forced());
    EXPECT_EQ(app_.GetCursor(), Sexy::CURSOR_CUSTOM);
    set_cursor("normal");
    EXPECT_FALSE(app_.mCustomCursorsEnabled);
    EXPECT_FALSE(system().custom_forced());
    EXPECT_EQ(app_.GetCursor(), Sexy::CURSOR_POINTER);

    // A picture cursor forces only with its "force_custom".
    set_cursor("pick");
    EXPECT_TRUE(app_.mCustomCursorsEnabled);
    EXPECT_TRUE(dynamic_cast<Sexy::CursorImageDrawer*>(drawer().get()) != nullptr);
    // A change the framework makes ends the forcing at the next update.
    app_.SetCursor(Sexy::CURSOR_HAND);
    // SetCursor went past the screen system, so the system notices the change only in calculate,
    // where it stops forcing and takes the hand as its last cursor.
    system().calculate();
    EXPECT_FALSE(app_.mCustomCursorsEnabled);
    EXPECT_FALSE(system().custom_forced());
    EXPECT_EQ(system().last_cursor(), Sexy::CURSOR_HAND);
}

TEST_F(Cursors, APictureCursorWithoutForcingStaysTheHandWhileCustomCursorsAreOff) {
    set_cursor("arrow");
    EXPECT_FALSE(app_.mCustomCursorsEnabled);
    EXPECT_EQ(app_.GetCursor(), Sexy::CURSOR_HAND);
}

TEST(TextCursorPlacement, TheCaptionCentreStaysInsideTheWindow) {
    const Size window{1024, 768};
    struct Case {
        Point cursor;
        Size caption;
        Point centre;
    };
    // The centre keeps half the caption's size from each edge: for 100 x 20 that is x from 50 to
    // 1024 - 50 = 974 and y from 10 to 768 - 10 = 758. A 1200 wide caption can't fit; the lower
    // bound 1200 / 2 = 600 wins over 1024 - 600 = 424, so its left edge stays in view.
    for (const Case& c : {Case{{10, 5}, {100, 20}, {50, 10}}, Case{{1000, 760}, {100, 20}, {974, 758}},
                          Case{{500, 300}, {100, 20}, {500, 300}}, Case{{500, 300}, {1200, 20}, {600, 300}}}) {
        EXPECT_EQ(bv::TextCursorImageDrawer::caption_centre(c.cursor, c.caption, window), c.centre)
            << c.cursor.x << "," << c.cursor.y;
    }
}

TEST(TextCursorPlacement, ThePointerCaptionIsAlignedByItsSizeAndClamped) {
    const Size window{1024, 768};
    const Size caption{100, 20};
    struct Case {
        Point cursor;
        Point offset;
        const char* h;
        const char* v;
        Point corner;
    };
    // The offset is added first, then the alignment takes off the caption's size: "right" gives
    // 500 + 10 - 100 = 410, "center" 500 - 50 = 450. Names are case-sensitive, and unknown ones
    // such as "Center" or "middle" act like "left" and "top". Last comes the clamp: 20 - 100
    // becomes 0, and 1000 becomes 1024 - 100 = 924.
    for (const Case& c : {Case{{500, 300}, {10, 5}, "left", "top", {510, 305}},
                          Case{{500, 300}, {10, 5}, "right", "bottom", {410, 285}},
                          Case{{500, 300}, {0, 0}, "center", "center", {450, 290}},
                          Case{{500, 300}, {0, 0}, "Center", "middle", {500, 300}},
                          Case{{20, 5}, {0, 0}, "right", "bottom", {0, 0}},
                          Case{{1000, 760}, {0, 0}, "left", "top", {924, 748}}}) {
        EXPECT_EQ(bv::TextPointerCursorImageDrawer::caption_corner(c.cursor, caption, c.offset, c.h, c.v, window),
                  c.corner)
            << c.h << " " << c.v;
    }
}

} // namespace

namespace {

namespace gui = orvex::popcap_game::gui;

// The game's dialog control over the hall's resources.
class SkipCursor : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // "deny_skip" holds skipping back for 0.5 seconds, so an update of 0.6 passes it in one
        // step. Two pages let a test finish the dialog with two next_page calls.
        common_properties("<root><dialogs><d pages_count=\"2\" deny_skip=\"0.5\"><page_1/><page_2/></d></dialogs>"
                          "</root>");
        ASSERT_NE(attach_game(), nullptr);
        app_.EnableCustomCursors(true);
    }
    std::shared_ptr<bv::BVDialogControl> control(boost::shared_ptr<gui::DialogResources> resources) {
        return std::make_shared<bv::BVDialogControl>(gui::DialogControl::Args{
            std::move(resources), {}, "root/dialogs/d", orvex::popcap::common_property_manager_id, {}, {}, false, 0, {}});
    }
    boost::shared_ptr<gui::DialogResources> hall_resources() {
        // Bound to the current scene, which the control needs for showing its cursor and for
        // asking for the normal one afterwards.
        return boost::make_shared<bv::DialogResources>(step_resources(*game_->current_scene()));
    }
    std::shared_ptr<Sexy::BaseCursorDrawer> drawer() const { return app_.mCursorDrawers[Sexy::CURSOR_CUSTOM]; }
};

TEST_F(SkipCursor, ShownOnceTheSkipDelayIsOverAndTakenBackWhenCustomCursorsGoOff) {
    const auto dialog = control(hall_resources());
    dialog->update(0.2f);
    EXPECT_FALSE(dialog->skip_cursor_shown());
    EXPECT_FALSE(drawer());
    // The delay counts the sum of the updates: 0.2 + 0.4 = 0.6, past 0.5, though neither step
    // reaches it alone.
    dialog->update(0.4f);
    ASSERT_TRUE(dialog->skip_cursor_shown());
    EXPECT_TRUE(std::dynamic_pointer_cast<bv::DialogCursorDrawer>(drawer()));
    EXPECT_EQ(app_.GetCursor(), Sexy::CURSOR_CUSTOM);

    app_.EnableCustomCursors(false);
    // The control looks at the switch in its update, so a short one is needed before the cursor is
    // taken back.
    dialog->update(0.02f);
    EXPECT_FALSE(dialog->skip_cursor_shown());
    EXPECT_FALSE(drawer());
    EXPECT_NE(app_.GetCursor(), Sexy::CURSOR_CUSTOM) << "the scene was asked for the normal cursor";
}

TEST_F(SkipCursor, TakenBackWhenTheDialogEnds) {
    const auto dialog = control(hall_resources());
    dialog->update(0.6f);
    ASSERT_TRUE(dialog->skip_cursor_shown());
    dialog->next_page();
    // The first call goes to page two; this one goes past the last page and finishes the dialog.
    dialog->next_page();
    ASSERT_TRUE(dialog->is_finished());
    dialog->update(0.02f);
    EXPECT_FALSE(dialog->skip_cursor_shown());
    EXPECT_FALSE(drawer());
}

TEST_F(SkipCursor, TakenBackWhenTheControlGoesWhileShown) {
    auto dialog = control(hall_resources());
    dialog->update(0.6f);
    ASSERT_TRUE(dialog->skip_cursor_shown());
    // No update follows, so the destructor itself has to clear the app's slot; otherwise the
    // drawer would outlive its dialog there.
    dialog.reset();
    EXPECT_FALSE(drawer());
    EXPECT_NE(app_.GetCursor(), Sexy::CURSOR_CUSTOM) << "the scene was asked for the normal cursor";
}

TEST_F(SkipCursor, NothingWithoutTheGamesResourcesOrTheirScene) {
    // Two ways of having no scene: no resources at all, and resources built without one. Neither
    // may crash or install a drawer.
    for (const auto& resources : {boost::shared_ptr<gui::DialogResources>(),
                                  boost::shared_ptr<gui::DialogResources>(boost::make_shared<bv::DialogResources>())}) {
        const auto dialog = control(resources);
        // Past the 0.5 delay, so the delay can't be why nothing is shown.
        dialog->update(0.6f);
        EXPECT_FALSE(dialog->skip_cursor_shown());
        EXPECT_FALSE(drawer());
    }
}

} // namespace
