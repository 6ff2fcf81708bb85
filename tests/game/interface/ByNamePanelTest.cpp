// The find-by-name panel over its manager: the layout at the draw (widths,
// fonts, newcomers from the right edge), the movement of the slots, title
// pictures and delimiters, hover colours, hints and the cheat takes, and its
// queries.
#include "ByNameSlots.h"
#include "PanelTestSupport.h"

#include "orvex/brisvale/ItemsByNameGroupManagerSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByNameControl.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"

#include <orvex/popcap/ConfigValues.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/logic/Events.h>
#include <sexy/Graphics.h>
#include <sexy/KeyCodes.h>
#include <sexy/MemoryImage.h>
#include <win/crt.h>
#include <win/user.h>

#include <stdexcept>

using namespace tasks_test;

namespace {

namespace cv = orvex::popcap::config_values;
using Manager = bv::NecessaryObjectsByNameSceneObject;
using Item = bv::ItemByNameSceneObject;
using ItemPtr = boost::shared_ptr<Item>;
using Point = orvex::math::Point2<int>;

// At most three names are listed at a time. A test that adds a fourth item therefore has one in
// waiting, to refill the list after a take.
const char* const kLevel = R"(<?xml version="1.0" encoding="utf-8"?>
<root><scenes><hall><params task_list_size="3"/></hall></scenes></root>
)";

// Drives the panel through a real scene and manager. The usual order is settings(), item() for
// each name, start(), titles() and draw(): the list must be filled before titles can be given to
// its items, and the slots do not exist until a draw has laid them out. The manager, and with it
// panel(), is there from start() on.
class ByNamePanel : public TasksFixture {
protected:
    void SetUp() override {
        TasksFixture::SetUp();
        write_test_font("data/fonts", "label");
        write_test_font("data/fonts", "small");
        write_png("data/gui/interface/delim.png", 4, 6, 0xFF00FF00u);
        scene_ = make_scene("hall", kLevel);
        // A fixed seed makes the draws from this generator the same in every run; the hint for a
        // multi item takes one. The tests still read names from the task list instead of assuming
        // an order.
        win::crt::srand(7);
    }
    void TearDown() override {
        // Key states and the cheat setting live outside the fixture, so they are put back here, or
        // a test that holds Ctrl or turns the cheat on would change the ones after it.
        win::release_all_async_keys();
        set_cheat(false);
        session_.set_resources({});
        TasksFixture::TearDown();
    }
    // The panel's settings: the common node's attributes and the language's.
    void settings(const std::string& common, const std::string& lang) {
        // The panel's 400 x 40 equals the size of screen_, so panel positions are also pixel
        // positions in the picture. The result is kept in fonts_ for as long as the test runs.
        fonts_ = panel_test::use_panel_data(
            session_,
            "<root><gui><necessary_objects_by_name position=\"0; 0\" dimensions=\"400; 40\" " + common +
                "/></gui></root>",
            "<root><gui><necessary_objects_by_name " + lang + "/></gui></root>");
    }
    ItemPtr item(const std::string& name, const std::string& group = "default") {
        auto object = ItemPtr(new Item(name, 0));
        object->set_group(group);
        scene_->add_object(object);
        return object;
    }
    // The managers attached and the list filled.
    void start() {
        // The manager and the groups join the scene, and the recorded events are named, before the
        // scene is attached. Enabling the group comes after that, because custom() dispatches
        // through the game. The tests read the list once both updates have run.
        manager_ = boost::shared_ptr<Manager>(new Manager());
        scene_->add_object(manager_);
        groups_ = boost::shared_ptr<bv::ItemsByNameGroupManagerSceneObject>(new bv::ItemsByNameGroupManagerSceneObject());
        scene_->add_object(groups_);
        record({"want_hint", "click_takeable_object", "take_object", "custom_action"});
        attach(scene_);
        custom("enable_group", {{"name", "default"}});
        update();
        update();
    }
    // Titles of the given lengths for the listed items, in list order.
    void titles(const std::vector<int>& lengths) {
        std::string names;
        // Names come from the list itself, so this follows start(). Lengths beyond the end of the
        // list are ignored. With "b" and "a" listed in that order, {4, 2} gives b="nnnn" and
        // a="nn".
        for (std::size_t i = 0; i < lengths.size() && i < manager_->task_count(); ++i)
            names += " " + manager_->task_item(i)->name() + "=\"" + std::string(lengths[i], 'n') + "\"";
        use_texts("<object_names><hall" + names + "/></object_names>");
    }
    void custom(const std::string& type, std::map<std::string, std::string> params) {
        orvex::popcap_game::NamedProperties action(type);
        for (const auto& [key, value] : params) action.set_param(key, value);
        game_->action_dispatcher()->dispatch(logic::CustomActionEvent(action));
    }
    // Names "a" and "b", titles of four glyphs (20 pixels), resting at 170
    // and 210 with a gap of 20.
    void two_names_at_rest(const std::string& common, const std::string& lang) {
        settings(common, lang);
        item("a");
        item("b");
        start();
        titles({4, 4});
        draw();
        // Ten seconds of movement in steps of 0.1 s, long enough for both slots to arrive. The row
        // is 20 + 20 + 20 = 60 wide, so it starts at (400 - 60) / 2 = 170, and the second name
        // stands at 170 + 20 + 20 = 210.
        for (int i = 0; i < 100; ++i) panel().update_slots(0.1f);
    }
    bv::NecessaryObjectsByNameControl& panel() { return *manager_->control(); }
    void draw() { panel().on_draw(&graphics_); }
    std::vector<int> xs() { return panel_test::slot_xs(panel()); }
    std::vector<int> targets() { return panel_test::slot_target_xs(panel()); }
    template <class E>
    bool send(Point at) {
        // The event is built from the input and is given no point, so the cursor has to be placed
        // first. The result tells whether the panel took the event.
        input_.set_cursor_position(at);
        E event(&input_);
        return panel().process_event(event);
    }
    // Sets the hovered slot as a side effect. A select press is answered by that slot and not by
    // the cursor's place, so tests call this before they press on a name.
    bool move(Point at) {
        input_.set_cursor_position(at);
        orvex::popcap::PositionEvent event(&input_, {0, 0});
        return panel().process_event(event);
    }
    void set_cheat(bool on) {
        orvex::popcap::app_config().set(cv::debug_cheat_enabled.path(), on);
        // The config value is loaded again after the setting is written, so that the switch takes
        // effect at once.
        cv::debug_cheat_enabled.load();
    }
    std::vector<std::string> named(const std::string& event) const {
        // Collects names in the order the events were recorded. The name comes from the event's
        // scene object, from its "name" parameter, or from both, in which case one event adds two
        // entries. An event with neither adds none, so a size of zero does not prove that nothing
        // was sent.
        std::vector<std::string> out;
        for (const auto& e : events_)
            if (e.name == event) {
                if (e.object)
                    if (auto o = boost::dynamic_pointer_cast<bv::RenderableSceneObject>(e.object)) out.push_back(o->name());
                std::string name;
                if (e.custom.get_param("name", name)) out.push_back(name);
            }
        return out;
    }

    boost::shared_ptr<bv::BrisvaleScene> scene_;
    boost::shared_ptr<Manager> manager_;
    boost::shared_ptr<bv::ItemsByNameGroupManagerSceneObject> groups_;
    boost::shared_ptr<orvex::popcap_game::GameResources> fonts_;
    // Rows are 400 pixels long, so the tests read the pixel (x, y) at y * 400 + x. It stands
    // before graphics_, which draws into it.
    Sexy::MemoryImage screen_{400, 40};
    Sexy::Graphics graphics_{&screen_};
    orvex::popcap::Input input_;
};

TEST_F(ByNamePanel, ThreeNamesRestCentredAndNewcomersSlideInFromTheRightEdge) {
    settings("slot_distance=\"20\"", "font=\"label\"");
    // Four items for a list of three: the one left out becomes the newcomer later in the test.
    for (const char* name : {"a", "b", "c", "d"}) item(name);
    start();
    ASSERT_EQ(manager_->task_count(), 3u);
    // A glyph advances 5 pixels, so 20, 16 and 12 letters become widths of 100, 80 and 60.
    titles({20, 16, 12});
    EXPECT_TRUE(panel().needs_layout());
    draw();
    EXPECT_FALSE(panel().needs_layout());
    // Widths 100, 80 and 60 with gaps of 20: (400 - 280) / 2 = 60.
    EXPECT_EQ(targets(), (std::vector<int>{60, 180, 280}));
    // The row of newcomers keeps its spacing and is moved as a whole until it begins at the right
    // edge: 400, then 400 + 100 + 20 = 520, then 520 + 80 + 20 = 620. Each slot therefore has the
    // same 340 pixels to go, and the first step takes 34 from each.
    EXPECT_EQ(xs(), (std::vector<int>{400, 520, 620})) << "all three are new";
    EXPECT_EQ(panel().slot_size(1), (orvex::math::Dimensions2<int>{80, 40}));

    // At 0.032 s a step covers a tenth of the way: 400 + (60 - 400) / 10.
    panel().update_slots(0.032f);
    EXPECT_EQ(xs(), (std::vector<int>{366, 486, 586}));
    for (int i = 0; i < 200; ++i) panel().update_slots(0.032f);
    EXPECT_EQ(xs(), targets()) << "snapped once under a pixel";
    // At rest no fraction of a pixel is left over that could push the slot off its place in a
    // later step.
    EXPECT_FLOAT_EQ(panel().slot_target(0).remainder_x, 0.0f);

    // One taken: the list drops it and refills with "d", whose slot starts at
    // the right edge while the others slide.
    const std::string taken = manager_->task_item(0)->name();
    custom("take_object", {{"name", taken}, {"instantly", "true"}});
    update();
    update();
    ASSERT_EQ(manager_->task_count(), 3u);
    draw();
    ASSERT_EQ(panel().slots_count(), 3u);
    EXPECT_EQ(panel().find_slot(manager_->task_item(2).get()), 2u);
    EXPECT_EQ(panel().slot(2)->position().x, 400) << "the newcomer waits off the right edge";
    // The old second slot is now slot 0. It still stands at 180, its former resting place, which
    // shows that a layout changes the target of a kept slot and not its position.
    EXPECT_EQ(panel().slot(0)->position().x, 180) << "a kept slot moves from where it was";
}

TEST_F(ByNamePanel, TheSmallFontOnlyWhenTheNamesAreWiderThanThePanel) {
    struct Case {
        std::vector<int> lengths;
        bool small_set;
        bool small_used;
    };
    // Gaps of 20: 180 + 20 + 180 = 380, 180 + 20 + 200 = 400 exactly, one more.
    const Case cases[] = {{{36, 36}, true, false}, {{36, 40}, true, false}, {{36, 41}, true, true},
                          {{36, 41}, false, false}};
    for (const Case& c : cases) {
        // The second length tells the cases apart in a failure message; the first is 36 in all of
        // them.
        SCOPED_TRACE(c.lengths[1]);
        SetUp();
        // The small font is left out of the language settings in the last case, to show that a row
        // that is too wide then stays in the normal font.
        settings("slot_distance=\"20\"", std::string("font=\"label\"") + (c.small_set ? " small_font=\"small\"" : ""));
        item("a");
        item("b");
        start();
        titles(c.lengths);
        draw();
        ASSERT_EQ(panel().slots_count(), 2u);
        // Slot 0 has the same 180 pixel title in every case, so a change of its font comes from
        // the width of the whole row. With 41 letters the row is 180 + 20 + 205 = 405, which is
        // over 400.
        EXPECT_EQ(panel().slot(0)->font(), c.small_used ? panel().small_font() : panel().font());
        TearDown();
    }
}

// A layout measures the texts as they stand: a title changed or removed in
// the language texts since the last layout is measured anew.
TEST_F(ByNamePanel, ALayoutMeasuresTheTitlesAsTheTextsGiveThemNow) {
    settings("slot_distance=\"20\"", "font=\"label\" small_font=\"small\"");
    item("a");
    item("b");
    start();
    titles({36, 36});
    draw();
    ASSERT_EQ(panel().slots_count(), 2u);
    EXPECT_EQ(panel().slot(0)->font(), panel().font());
    // The address of the second item's title in the language texts, the same entry that titles()
    // has filled.
    const std::string key = "root/object_names/hall/@" + manager_->task_item(1)->name();
    orvex::popcap::skin()->set_text(key, std::wstring(41, L'n'));
    panel().invalidate();
    draw();
    EXPECT_EQ(panel().slot(0)->font(), panel().small_font()) << "180 + 20 + 205 is wider than the panel";
    // Without a text the item is shown by its own name. One letter is 5 pixels wide, so the row
    // shrinks to 180 + 20 + 5 = 205 and the normal font fits again.
    orvex::popcap::skin()->remove_text(key);
    panel().invalidate();
    draw();
    EXPECT_EQ(panel().slot(0)->font(), panel().font()) << "the name itself";
}

TEST_F(ByNamePanel, WithoutAFontNoSlotIsShown) {
    settings("", "");
    item("a");
    start();
    // The list does hold a name, so the empty panel below is due to the missing font and not to a
    // missing task.
    ASSERT_EQ(manager_->task_count(), 1u);
    draw();
    EXPECT_EQ(panel().slots_count(), 0u);
    EXPECT_THROW(panel().slot(0), std::out_of_range);
}

TEST_F(ByNamePanel, TitlesAreDrawnAsPicturesWithDelimitersBetween) {
    two_names_at_rest("slot_distance=\"20\" delimeter_image=\"interface/delim\"", "font=\"label\" color=\"255; 0; 0\"");
    // The setup has already drawn into this picture. Clearing it leaves pixels with zero alpha,
    // which is what the checks for gaps rely on.
    screen_.Clear();
    draw();
    // Two titles of 20 in a row of 60: at 170 and 210.
    ASSERT_EQ(targets(), (std::vector<int>{170, 210}));
    const auto picture = panel().slot(0)->picture();
    ASSERT_TRUE(picture);
    // Four glyphs of 5 make the width, and the font's line height of 10 makes the height.
    EXPECT_EQ(picture->GetWidth(), 20);
    EXPECT_EQ(picture->GetHeight(), 10);
    const std::uint32_t* bits = screen_.GetBits();
    // The first glyph fills 4 x 8 from the title's top: the slot's picture is
    // centred vertically, (40 - 10) / 2 = 15.
    EXPECT_EQ(bits[16 * 400 + 171], 0xFFFF0000u);
    // The glyph covers columns 170 to 173 of its advance of 5, so column 174 stays clear.
    EXPECT_EQ(bits[16 * 400 + 174] >> 24, 0u) << "the gap between glyphs";
    // The delimiter: 170 + 20 + 10 - 2 = 198, 20 - 3 = 17.
    EXPECT_EQ(bits[17 * 400 + 198], 0xFF00FF00u);
    // The delimiter is 4 x 6 and centred on the middle of the gap at x = 200, so it starts at 198
    // and the column before it is untouched.
    EXPECT_EQ(bits[17 * 400 + 197] >> 24, 0u);
    // The title is rendered once while nothing changes.
    draw();
    // Comparing the pointers shows that the second draw used the same picture again; equal pixels
    // would not prove that.
    EXPECT_EQ(panel().slot(0)->picture(), picture);
    panel().release_item("nobody");
    EXPECT_TRUE(panel().needs_layout()) << "also when no slot matches";
}

TEST_F(ByNamePanel, MovesRecolourAndAPressOnANameAsksAHint) {
    two_names_at_rest("slot_distance=\"20\"", "font=\"label\" color=\"0; 0; 255\" active_color=\"0; 255; 0\"");
    // The slots are held here so that their colours can be checked after the pointer has moved on.
    const auto first = panel().slot(0), second = panel().slot(1);
    EXPECT_TRUE(move({172, 5}));
    EXPECT_EQ(first->color(), Sexy::Color(0, 255, 0));
    // The first name covers 170 to 190 and the second 210 to 230. Moving straight from one to the
    // other must both restore the first colour and set the second.
    EXPECT_TRUE(move({212, 5}));
    EXPECT_EQ(first->color(), Sexy::Color(0, 0, 255));
    EXPECT_EQ(second->color(), Sexy::Color(0, 255, 0));
    EXPECT_TRUE(send<orvex::popcap::SelectPressEvent>({212, 5}));
    ASSERT_EQ(named("want_hint").size(), 1u);
    EXPECT_EQ(named("want_hint")[0], manager_->task_item(1)->name());
    // Into the gap: no hovered slot, and a press asks nothing.
    EXPECT_FALSE(move({200, 5}));
    EXPECT_EQ(second->color(), Sexy::Color(0, 0, 255));
    EXPECT_FALSE(panel().hovered_slot());
    events_.clear();
    // The cursor is over the second name again, but no move was sent after the one into the gap.
    // The press finds no hovered slot and is not taken.
    EXPECT_FALSE(send<orvex::popcap::SelectPressEvent>({212, 5}));
    EXPECT_TRUE(named("want_hint").empty());
}

TEST_F(ByNamePanel, ATitleIsRenderedAnewOnlyWhenItsFontOrColourChanges) {
    two_names_at_rest("slot_distance=\"20\"",
                      "font=\"label\" small_font=\"small\" color=\"0; 0; 255\" active_color=\"0; 255; 0\"");
    const auto slot = panel().slot(0);
    const auto first = slot->picture();
    ASSERT_TRUE(first);
    // Row 1, column 1 of a picture 20 pixels wide, which lies inside the first glyph, so it shows
    // the text colour.
    EXPECT_EQ(first->GetBits()[1 * 20 + 1], 0xFF0000FFu);
    // A layout sets the same font again.
    panel().invalidate();
    draw();
    EXPECT_EQ(slot->picture(), first);
    // The pointer comes: the active colour is a change; it stays while the
    // pointer moves over the slot.
    move({172, 5});
    // A change of colour drops the picture at once, and the next draw renders it in the new
    // colour. Between the two the slot has none, so code that reads picture() must be ready for
    // null.
    EXPECT_FALSE(slot->picture());
    draw();
    const auto lit = slot->picture();
    ASSERT_TRUE(lit);
    EXPECT_EQ(lit->GetBits()[1 * 20 + 1], 0xFF00FF00u);
    // Still over the same name: the active colour is set already, so the rendered title survives.
    move({174, 6});
    EXPECT_EQ(slot->picture(), lit);
    move({200, 5});
    EXPECT_FALSE(slot->picture()) << "back to the plain colour";
    draw();
    // Another font is a change too.
    const auto plain = slot->picture();
    slot->set_font(panel().font());
    // Setting the font the slot already has counts as no change and keeps the picture.
    EXPECT_EQ(slot->picture(), plain);
    slot->set_font(panel().small_font());
    EXPECT_FALSE(slot->picture());
}

TEST_F(ByNamePanel, AMultiItemHintsOneOfItsPiecesAndNoneWithoutPieces) {
    settings("", "font=\"label\"");
    std::vector<ItemPtr> pieces;
    // The pieces are put in a group of their own, which start() does not enable, so the list holds
    // the two multi items alone.
    for (const char* name : {"plate_1", "plate_2", "plate_3"}) pieces.push_back(item(name, "pieces"));
    auto multi = boost::shared_ptr<bv::MultiItemByNameSceneObject>(new bv::MultiItemByNameSceneObject("plate"));
    for (const auto& piece : pieces) multi->add_piece(piece);
    scene_->add_object(multi);
    auto empty = boost::shared_ptr<bv::MultiItemByNameSceneObject>(new bv::MultiItemByNameSceneObject("bowl"));
    scene_->add_object(empty);
    start();
    ASSERT_EQ(manager_->task_count(), 2u);
    titles({4, 4});
    draw();
    for (int i = 0; i < 100; ++i) panel().update_slots(0.1f);
    // A missing object gives the largest 32-bit value and not an exception, so the checks below
    // compare with the number of slots before either index is used.
    const auto plate = panel().find_slot(multi.get()), bowl = panel().find_slot(empty.get());
    ASSERT_LT(plate, 2u);
    ASSERT_LT(bowl, 2u);
    const auto centre = [this](std::uint32_t i) {
        // Two pixels in from the left edge is enough to be over a title 20 pixels wide. The
        // position is read at the time of the call, after the slots have come to rest.
        return Point{panel().slot(i)->position().x + 2, 5};
    };
    win::crt::srand(11);
    // Draws the number the panel will draw, then the seed is set again so that the panel gets the
    // same one. A further draw from the generator between the second seed and the press would make
    // the expected piece wrong.
    const int drawn = win::crt::rand() % 3;
    win::crt::srand(11);
    move(centre(plate));
    EXPECT_TRUE(send<orvex::popcap::SelectPressEvent>(centre(plate)));
    EXPECT_EQ(named("want_hint"), (std::vector<std::string>{pieces[static_cast<std::size_t>(drawn)]->name()}));
    events_.clear();
    move(centre(bowl));
    // A multi item without pieces has nothing to hint at, so the press is not taken even though
    // the pointer is on its name.
    EXPECT_FALSE(send<orvex::popcap::SelectPressEvent>(centre(bowl)));
    EXPECT_TRUE(named("want_hint").empty());
}

TEST_F(ByNamePanel, AContextPressInsideIsProcessedAndWithTheCheatTakesAtOnce) {
    // A group of four of which two are needed.
    scene_ = make_scene("hall", R"(<?xml version="1.0" encoding="utf-8"?>
<root><scenes><hall><params task_list_size="3"/>
<collect_in_groups><by_name><default need_objects="2"/></by_name></collect_in_groups></hall></scenes></root>
)");
    settings("", "font=\"label\"");
    std::vector<ItemPtr> keys;
    for (const char* name : {"key_1", "key_2", "key_3", "key_4"}) keys.push_back(item(name));
    std::vector<boost::shared_ptr<bv::ItemByTypeSceneObject>> by_type;
    // The coins have no type name yet, so the first cheat presses find no item of the listed type
    // and take by name. They are given one later in the test.
    for (const char* name : {"coin_1", "coin_2"}) {
        by_type.push_back(boost::shared_ptr<bv::ItemByTypeSceneObject>(new bv::ItemByTypeSceneObject(name, 0)));
        scene_->add_object(by_type.back());
    }
    start();
    // The list could show three names and there are four items, but the group asks for two, and
    // the smallest number decides.
    ASSERT_EQ(manager_->task_count(), 2u) << "as many as the group needs";
    for (const auto& object : keys) {
        // All four keys get a picture and can be taken, including the two that are not listed,
        // because a press with Ctrl considers the others of the group as well.
        object->set_renderable(boost::make_shared<bv::SceneObjectRenderable>(
            std::make_shared<Sexy::MemoryImage>(4, 4), nullptr, std::weak_ptr<orvex::properties::PropertyHolder>(), 0));
        object->set_takeable(true);
    }
    titles({4, 4});
    draw();
    for (int i = 0; i < 100; ++i) panel().update_slots(0.1f);
    const auto on_slot = [this](std::uint32_t i) { return Point{panel().slot(i)->position().x + 1, 5}; };
    const std::string first = manager_->task_item(0)->name(), second = manager_->task_item(1)->name();

    events_.clear();
    // The names stand around the middle of the panel, so x = 5 is on none of them. A context press
    // anywhere inside is taken, and the cursor's place counts here without a move before it.
    EXPECT_TRUE(send<orvex::popcap::ContextPressEvent>({5, 5})) << "inside, on no slot";
    EXPECT_TRUE(send<orvex::popcap::ContextPressEvent>(on_slot(0)));
    EXPECT_FALSE(send<orvex::popcap::ContextPressEvent>({5, 50})) << "outside";
    EXPECT_TRUE(events_.empty()) << "no cheat";

    set_cheat(true);
    // By name, Ctrl up: the item alone, taken at once.
    EXPECT_TRUE(send<orvex::popcap::ContextPressEvent>(on_slot(0)));
    EXPECT_EQ(named("custom_action"), (std::vector<std::string>{first}));
    // Ctrl down: the group (listed items, then the others), cut to the one
    // still needed: 2 - 1.
    ASSERT_EQ(groups_->group_count("default"), 1);
    events_.clear();
    win::set_async_key_state(Sexy::KEYCODE_CONTROL, true);
    EXPECT_TRUE(send<orvex::popcap::ContextPressEvent>(on_slot(1)));
    EXPECT_EQ(named("custom_action").size(), 1u);

    // By type: items of the listed name's type are clicked instead.
    for (const auto& coin : by_type) {
        // With the listed name as their type the coins now stand for the second slot, and this way
        // goes before the take by name: the loop below expects clicks and no custom action.
        coin->set_type_name(second);
        coin->set_renderable(boost::make_shared<bv::SceneObjectRenderable>(
            std::make_shared<Sexy::MemoryImage>(4, 4), nullptr, std::weak_ptr<orvex::properties::PropertyHolder>(), 0));
        coin->set_takeable(true);
    }
    for (const bool ctrl : {false, true}) {
        SCOPED_TRACE(ctrl);
        win::set_async_key_state(Sexy::KEYCODE_CONTROL, ctrl);
        events_.clear();
        EXPECT_TRUE(send<orvex::popcap::ContextPressEvent>(on_slot(1)));
        // Without Ctrl one coin is clicked, with it both. The need of the group, which cut the
        // take by name to one, does not limit these clicks.
        EXPECT_EQ(named("click_takeable_object").size(), ctrl ? 2u : 1u);
        EXPECT_TRUE(named("custom_action").empty());
    }
}

TEST_F(ByNamePanel, QueriesOutsideTheSlotsAndAFlightWhoseNameWasDropped) {
    settings("", "font=\"label\"");
    auto a = item("a");
    start();
    draw();
    ASSERT_EQ(panel().slots_count(), 1u);
    EXPECT_EQ(panel().find_slot(a.get()), 0u);
    // The manager is a scene object too, but it is not in the list, so it is answered in the same
    // way as null.
    EXPECT_EQ(panel().find_slot(manager_.get()), std::uint32_t(-1));
    EXPECT_EQ(panel().find_slot(nullptr), std::uint32_t(-1));
    // Index 1 is one past the single slot, the nearest value that must throw. All three accessors
    // are checked, since each takes an index of its own.
    for (const auto& call : std::vector<std::function<void()>>{[this] { panel().slot(1); },
                                                                [this] { panel().slot_target(1); },
                                                                [this] { panel().slot_size(1); }}) {
        try {
            call();
            ADD_FAILURE() << "no throw";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
        }
    }

    // A flight whose name left the panel meanwhile: no slot, and its end
    // records the take without a slot effect.
    std::vector<boost::shared_ptr<orvex::popcap_game::BaseRenderable>> flights;
    // Catches the picture that a click sends flying, so that the test can move it by hand and see
    // when it is done.
    recorder_->register_action(logic::events::add_renderable, [&flights](const logic::BaseAction& action) {
        flights.push_back(static_cast<const logic::AddRenderableAction&>(action).renderable);
    });
    game_->action_dispatcher()->dispatch(bv::SceneObjectAction(logic::events::click_takeable_object, a));
    ASSERT_EQ(flights.size(), 1u);
    // The list is emptied while the flight is under way, and the layout after it drops the slot.
    // The flight must then finish without a slot to refer to.
    custom("clear_task_list", {});
    panel().invalidate();
    draw();
    EXPECT_EQ(panel().find_slot(a.get()), std::uint32_t(-1));
    events_.clear();
    // The limit of 40 steps, four seconds in all, lets a flight that does not end fail the test
    // below where it would otherwise hang it.
    for (int frame = 0; frame < 40 && !flights[0]->is_removed(); ++frame) flights[0]->update(0.1f);
    EXPECT_EQ(named("take_object"), (std::vector<std::string>{"a"}));
}

} // namespace
