// The demo's diary played headless: the hall's start writes two records,
// the garden's a third; opened, the diary shows the first spread with the
// records' texts from the language, turns to the second (its right side
// empty), turns no further, back to the first, and closes on a free press.
#include "DemoSceneFixture.h"

#include "orvex/brisvale/DiaryControl.h"
#include "orvex/brisvale/DiaryGameObject.h"
#include <orvex/popcap/Animation3dButton.h>

#include <orvex/popcap/Events.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

using namespace game_test;

namespace {

class DemoDiary : public DemoSceneFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        start_demo_scene_as_played(0, "hall");
    }
    // The text a side shows once drawn; empty for a side without a record.
    std::wstring side_text(bv::DiaryControl& window, int side) {
        Sexy::MemoryImage target(400, 560);
        Sexy::Graphics g(&target);
        window.side(side).on_draw(&g);
        const auto index = static_cast<std::size_t>(window.side(side).side_index);
        if (index >= window.side_data().size() || !window.side_data()[index]) return {};
        const auto& spots = *window.side_data()[index]->spots;
        if (spots.empty()) return {};
        const auto text = std::dynamic_pointer_cast<bv::TextDiarySpot>(spots.front()->spot);
        return text ? text->markup().text() : std::wstring();
    }
};

TEST_F(DemoDiary, ThreeRecordsOnTwoSpreadsTheLastRightSideEmpty) {
    const auto diary = bv::find_game_object<bv::DiaryGameObject>(*game_);
    ASSERT_TRUE(diary);
    EXPECT_EQ(diary->records(), (std::vector<std::string>{"hall", "boxes"}));
    dispatch_custom(*session_, action("change_scene", {{"name", "garden"}, {"start_new", "true"}}));
    ASSERT_TRUE(update_until(*session_, [&] { return !game_->is_loading() && game_->current_scene()->name() == "garden"; }));
    frames(3);
    EXPECT_EQ(diary->records(), (std::vector<std::string>{"hall", "boxes", "garden"}));

    // Opened by its button in the interface strip, under the list of names.
    ASSERT_TRUE(diary->button());
    EXPECT_EQ(diary->button()->position(), (orvex::math::Point2<int>{660, 744}));
    EXPECT_EQ(diary->button()->dimensions(), (orvex::math::Dimensions2<int>{80, 22}));
    diary->button()->set_pressed(true);
    const auto window = diary->diary();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->page(), 0u);
    EXPECT_EQ(side_text(*window, 0), L"I came to the old hall today. Its gate leads out to the garden.");
    EXPECT_EQ(side_text(*window, 1), L"Five chests stand about the hall; each hides a puzzle.");
    ASSERT_TRUE(window->side_data()[0]);
    const auto text = std::dynamic_pointer_cast<bv::TextDiarySpot>(window->side_data()[0]->spots->front()->spot);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->markup().font()) << "the language's \"dialog\" font";
    EXPECT_EQ(text->markup().max_width(), 360);

    window->next_page();
    EXPECT_EQ(window->page(), 2u);
    EXPECT_EQ(side_text(*window, 0), L"The garden is quiet. A door leads back to the hall.");
    EXPECT_EQ(side_text(*window, 1), L"") << "three records: the last right side is empty";
    window->next_page();
    EXPECT_EQ(window->page(), 2u);
    window->prev_page();
    EXPECT_EQ(window->page(), 0u);

    EXPECT_TRUE(window->process_event(orvex::popcap::SelectPressEvent(nullptr)));
    EXPECT_TRUE(window->closed());
    frame();
    EXPECT_FALSE(diary->diary());
}

} // namespace
