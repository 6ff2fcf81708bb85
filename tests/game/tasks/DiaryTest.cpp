// The diary: received records, the new-record effect over the button, the
// save record, the debug switch showing every record, the spots, and the
// window's spreads and closing.
#include "../actions/ActionsTestSupport.h"
#include "../scene_objects/SceneObjectsTestSupport.h"

#include "orvex/brisvale/DiaryControl.h"
#include "orvex/brisvale/DiaryGameObject.h"

#include <A3dDescription.h>
#include <orvex/popcap/Animation3dButton.h>
#include <orvex/popcap/BasicStatic.h>
#include <orvex/popcap/Events.h>
#include <orvex/popcap_game/gui/ButtonWithSpots.h>
#include <orvex/popcap/a3d/Animation.h>
#include <orvex/popcap/a3d/AnimationRender.h>
#include <sexy/Graphics.h>
#include <sexy/Widget.h>

#include <stdexcept>

using namespace actions_test;

namespace {

// The record nodes stand as page_b, page_a, page_c, while the debug switch test expects page_a,
// page_b, page_c, so passing it needs an order by name and not the order of the document. "other"
// on page_a has no node of its own, and page_c has an empty spot list.
const char* const kCommon = R"(
<gui><interface><diary><button effect_anim="diary_glow"/></diary></interface>
<diary><records><page_b spots="image"/><page_a spots="text; other"><text max_width="200"/></page_a>
<page_c spots=""/></records></diary></gui>)";

// A diary whose effect animation is made here, playing for one second.
class TestDiary : public bv::DiaryGameObject {
public:
    int animations_asked = 0;

protected:
    // Answers the name given in the button's effect_anim, and null for other names, the empty one
    // included. Each matching call builds a new animation: its keys run from time 0 to 1 and it
    // does not loop, so an effect ends once it has been stepped past one second.
    std::shared_ptr<orvex::popcap::a3d::Animation> find_animation(const std::string& name) override {
        ++animations_asked;
        if (name != "diary_glow") return nullptr;
        auto animation = std::make_shared<orvex::popcap::a3d::Animation>();
        std::string error;
        EXPECT_TRUE(orvex::a3d_tools::build_animation(
            "<animation><object name=\"glow\"><quad box=\"0 0 10 10\"/><transform loop=\"0\">"
            "<position time=\"0\" value=\"0 0 0\"/><position time=\"1\" value=\"5 0 0\"/></transform></object>"
            "</animation>",
            *animation, error))
            << error;
        return animation;
    }
};

class Diary : public PlayFixture {
protected:
    // The common data is registered before the level starts, because a diary reads its effect
    // animation's name as it enters the game. The diary that the level brings is then taken out,
    // so that records are received by the TestDiary alone.
    void SetUp() override {
        PlayFixture::SetUp();
        register_manager(orvex::popcap::common_property_manager_id, kCommon);
        start(level_xml("hall", {}));
        if (auto standard = bv::find_game_object<bv::DiaryGameObject>(*game_)) game_->remove_object(standard.get());
        diary_ = boost::make_shared<TestDiary>();
        game_->add_object(diary_);
    }
    // Goes through the session as a scripted action does, so the diary has to be in the game to
    // receive the record.
    void add_record(const std::string& name) {
        dispatch_custom(*session_, action("add_diary_record", {{"name", name}}));
    }
    // Plays the effect to its end.
    void finish_effect() {
        ASSERT_TRUE(diary_->effect());
        // 1.5 seconds is past the end of the one-second animation whatever was played before. The
        // update that follows is what lets the diary drop the finished effect and show its button
        // again.
        diary_->effect()->on_update(1.5f);
        session_->update(0.02f);
    }
    boost::shared_ptr<TestDiary> diary_;
};

TEST_F(Diary, ARecordIsAddedOnceAndPlaysOneEffectOverTheButton) {
    ASSERT_TRUE(diary_->button());
    ASSERT_TRUE(diary_->effect_animation());
    add_record("page_a");
    // A name already received and an empty name both leave the list as it was.
    add_record("page_a");
    add_record("");
    EXPECT_EQ(diary_->records(), (std::vector<std::string>{"page_a"}));
    // The pointer is kept so that the check after page_b can tell the same effect from a new one
    // in its place.
    const auto effect = diary_->effect();
    ASSERT_TRUE(effect);
    EXPECT_FALSE(diary_->button()->is_visible()) << "the effect stands in for the button";
    EXPECT_EQ(effect->dimensions(), diary_->button()->dimensions());
    // A record during the effect is kept and starts no second effect.
    add_record("page_b");
    EXPECT_EQ(diary_->records(), (std::vector<std::string>{"page_a", "page_b"}));
    EXPECT_EQ(diary_->effect(), effect);
    // Half of the one-second animation: the update must not drop the effect yet.
    effect->on_update(0.5f);
    session_->update(0.02f);
    EXPECT_TRUE(diary_->effect()) << "still playing";
    finish_effect();
    EXPECT_FALSE(diary_->effect());
    EXPECT_TRUE(diary_->button()->is_visible());
}

TEST_F(Diary, WithoutAnEffectAnimationTheButtonStaysVisible) {
    set_level_property(orvex::popcap::common_property_manager_id, bv::DiaryGameObject::button_node, "effect_anim", "");
    // The name of the animation is read on entering the game, so the diary goes out and comes back
    // to see the emptied property. The fixture's own pointer keeps it alive in between.
    game_->remove_object(diary_.get());
    game_->add_object(diary_);
    EXPECT_FALSE(diary_->effect_animation());
    add_record("page_a");
    EXPECT_EQ(diary_->records().size(), 1u);
    EXPECT_FALSE(diary_->effect());
    EXPECT_TRUE(diary_->button()->is_visible());
}

TEST_F(Diary, TheSaveRecordKeepsRecordsAndSidesAndVersionZeroOpensAtTheFurthest) {
    add_record("page_a");
    add_record("page_b");
    // The two sides get different values, so that a record that mixed them up would show.
    diary_->set_furthest_side(2);
    diary_->set_current_side(0);
    bv::DiaryGameObject copy;
    ASSERT_TRUE(scene_objects_test::read_bytes(copy, scene_objects_test::saved_bytes(*diary_)));
    EXPECT_EQ(copy.records(), diary_->records());
    EXPECT_EQ(copy.furthest_side(), 2);
    EXPECT_EQ(copy.current_side(), 0);
    // Version 0: no current side.
    std::string old = scene_objects_test::saved_bytes(*diary_);
    // The first byte is the low byte of the version, and the last four bytes are the current side.
    // Setting the one to 0 and cutting the others gives a version 0 record. The copy held current
    // side 0 from the first read, so the 2 expected below must come from the furthest side.
    old[0] = 0;
    old.resize(old.size() - 4);
    ASSERT_TRUE(scene_objects_test::read_bytes(copy, old));
    EXPECT_EQ(copy.current_side(), 2);
    // Two records have indexes 0 and 1, so 2 is the first index out of range.
    EXPECT_THROW(copy.record_at(2), std::out_of_range);
    try {
        copy.record_at(5);
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
}

TEST_F(Diary, TheDebugSwitchShowsEveryRecordButSavesOnlyTheReceivedOnes) {
    add_record("page_c");
    orvex::popcap::app_config().set(orvex::popcap::config_values::debug_show_all_diary_records.path(), true);
    // The switch is a loaded value: setting the configuration does not change it until load() is
    // called.
    orvex::popcap::config_values::debug_show_all_diary_records.load();
    game_->remove_object(diary_.get());
    game_->add_object(diary_);
    // The switch goes back before the first check, because a failed ASSERT leaves the test at once
    // and would leave it on for later tests. The three records still counted below show that the
    // diary read it on entering the game.
    orvex::popcap::app_config().set(orvex::popcap::config_values::debug_show_all_diary_records.path(), false);
    orvex::popcap::config_values::debug_show_all_diary_records.load();
    ASSERT_EQ(diary_->record_count(), 3u);
    EXPECT_EQ(diary_->record_at(0), "page_a");
    EXPECT_EQ(diary_->record_at(1), "page_b");
    EXPECT_EQ(diary_->record_at(2), "page_c");
    // record_at() and record_count() go over the shown records, while records() and the save hold
    // the received ones, here page_c alone.
    EXPECT_EQ(diary_->records(), (std::vector<std::string>{"page_c"}));
    bv::DiaryGameObject copy;
    ASSERT_TRUE(scene_objects_test::read_bytes(copy, scene_objects_test::saved_bytes(*diary_)));
    EXPECT_EQ(copy.records(), (std::vector<std::string>{"page_c"}));
}

TEST(DiarySpots, AnImageSpotWithoutAnImageMeasuresNothingAndDrawsNothing) {
    bv::ImageDiarySpot spot;
    EXPECT_EQ(spot.dimensions(), (orvex::math::Dimensions2<int>{0, 0}));
    Sexy::MemoryImage target(4, 4);
    // All 16 pixels of the 4 by 4 target start at zero, so a drawn pixel would show.
    std::fill_n(target.GetBits(), 16, 0u);
    Sexy::Graphics g(&target);
    spot.draw(g, 0, 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(target.GetBits()[i], 0u);
    spot.set_image(grey_picture(3, 2));
    EXPECT_EQ(spot.dimensions(), (orvex::math::Dimensions2<int>{3, 2}));
}

TEST_F(Diary, TheWindowOpensOnTheRightSpreadTurnsAndClosesOnAClick) {
    for (const char* name : {"page_a", "page_b", "page_c", "page_d", "page_e"}) add_record(name);
    struct Row {
        std::int32_t furthest, current;
        std::uint32_t page;
        std::int32_t furthest_after, current_after;
    };
    // Five records have indexes 0 to 4 and give spreads starting at 0, 2 and 4. In each row the
    // furthest side ends as the larger of its old value and the opened page: 0 with page 2 becomes
    // 2, while 9 with page 4 stays 9.
    const std::vector<Row> rows = {
        {-1, -1, 0, 0, 0},  // never opened
        {0, 0, 2, 2, 2},    // records beyond the furthest spread
        {4, 2, 2, 4, 2},    // where it was left
        {4, -3, 0, 0, 0},   // a bad current side
        {4, 3, 2, 4, 2},    // an odd side opens its spread
        {9, 9, 4, 9, 4},    // past the records: the last spread
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.furthest);
        diary_->set_furthest_side(row.furthest);
        diary_->set_current_side(row.current);
        // Constructing the window is what picks the page and writes both sides back to the diary.
        bv::DiaryControl window(diary_.get());
        EXPECT_EQ(window.page(), row.page);
        EXPECT_EQ(diary_->furthest_side(), row.furthest_after);
        EXPECT_EQ(diary_->current_side(), row.current_after);
        EXPECT_EQ(window.side(1).side_index, static_cast<std::int32_t>(row.page) + 1);
    }
    diary_->set_furthest_side(0);
    diary_->set_current_side(0);
    bv::DiaryControl window(diary_.get());  // opens on 2
    window.next_page();
    EXPECT_EQ(window.page(), 4u);
    EXPECT_EQ(diary_->furthest_side(), 4);
    // The next spread would start at 6, past the last index 4, so the page stays.
    window.next_page();
    EXPECT_EQ(window.page(), 4u) << "no spread past the last record";
    // The pages go 4, 2, 0, and the third call stays at 0. The current side follows them back,
    // while the furthest side keeps 4.
    window.prev_page();
    window.prev_page();
    window.prev_page();
    EXPECT_EQ(window.page(), 0u);
    EXPECT_EQ(diary_->current_side(), 0);
    EXPECT_EQ(diary_->furthest_side(), 4);
    // The first side's text spot is made when drawn.
    Sexy::MemoryImage target(64, 64);
    Sexy::Graphics g(&target);
    window.side(0).on_draw(&g);
    ASSERT_TRUE(window.side_data()[0]);
    EXPECT_EQ(window.side_data()[0]->spots->size(), 1u);
    EXPECT_FALSE(window.side_data()[1]) << "the other side is not drawn yet";

    // Opening from the button puts the window up; a click on it closes it.
    diary_->open_diary();
    const auto open = diary_->diary();
    ASSERT_TRUE(open);
    EXPECT_FALSE(open->closed());
    // No control has taken this press, so the window takes it as its closing click. It marks
    // itself closed at once, and the diary lets go of it at the next update.
    open->process_event(orvex::popcap::SelectPressEvent(nullptr));
    EXPECT_TRUE(open->closed());
    session_->update(0.02f);
    EXPECT_FALSE(diary_->diary());
}

TEST_F(Diary, APressAPageButtonTookTurnsWithoutClosingAndTextsFallBackToTheRecordKey) {
    for (const char* name : {"page_a", "page_b", "page_c", "page_d", "page_e"}) add_record(name);
    bv::DiaryControl window(diary_.get());
    // The sides draw their spots unclipped.
    EXPECT_FALSE(window.side(0).widget()->mClip);
    EXPECT_FALSE(window.side(1).widget()->mClip);
    orvex::popcap::SelectPressEvent taken(nullptr);
    // A press that already has a processing control belongs to that button: the window answers
    // false and stays open. The event does not move the page either, as side 0 below still shows
    // page_a.
    taken.set_processing_control(&window.next_button());
    EXPECT_FALSE(window.process_event(taken));
    EXPECT_FALSE(window.closed());
    // "text; other" makes only the text spot; without "text_key" it shows
    // the record's own key.
    Sexy::MemoryImage target(64, 64);
    Sexy::Graphics g(&target);
    window.side(0).on_draw(&g);
    ASSERT_TRUE(window.side_data()[0]);
    ASSERT_EQ(window.side_data()[0]->spots->size(), 1u);
    auto text = std::dynamic_pointer_cast<bv::TextDiarySpot>(window.side_data()[0]->spots->front()->spot);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->markup().text(), L"root/diary/page_a/@text");
    // The last spread of an odd count has an empty right side.
    window.next_page();
    window.next_page();
    ASSERT_EQ(window.page(), 4u);
    window.side(1).on_draw(&g);
    // Drawing side 5 adds nothing: there is data for the five records, indexes 0 to 4.
    EXPECT_EQ(window.side_data().size(), 5u);
    EXPECT_EQ(window.side(1).side_index, 5);
    // Records added while it is open wait for the next opening.
    add_record("page_f");
    add_record("page_g");
    // With seven records a spread at 6 exists. Turning goes by the diary's present count, while
    // the side data keeps the size it had at opening.
    window.next_page();
    EXPECT_EQ(window.page(), 6u);
    window.side(0).on_draw(&g);
    EXPECT_EQ(window.side_data().size(), 5u) << "the new records get no side in this window";
    EXPECT_TRUE(window.process_event(orvex::popcap::SelectPressEvent(nullptr)));
    EXPECT_TRUE(window.closed());
    bv::DiaryControl reopened(diary_.get());
    EXPECT_EQ(reopened.page(), 6u);
}

} // namespace
