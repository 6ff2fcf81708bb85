// The inventory-item task window: names with the multi-item count while
// more than one is missing, pictures fitted into squares, finished items
// left out, the arranger's places, and the background's opaque pixels
// taking cursor events.
#include "PanelTestSupport.h"

#include "orvex/brisvale/InventorySlotGameObject.h"
#include "orvex/brisvale/InventoryItemTaskControl.h"
#include "orvex/brisvale/InventoryItemTaskGameObject.h"

#include <orvex/popcap/Events.h>
#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/gui/Arrangers.h>
#include <orvex/popcap_game/logic/Events.h>
#include <sexy/MemoryImage.h>

using namespace tasks_test;

namespace {

using Point = orvex::math::Point2<int>;

// Fonts, pictures and panel settings are in place before the task object is created and added to
// the game. The tests then drive it through dispatched actions and read the result from its
// control.
class ItemTaskPanel : public TasksFixture {
protected:
    void SetUp() override {
        TasksFixture::SetUp();
        write_test_font("data/fonts", "label");
        // Twice as wide as high, so fitting it into a square leaves empty rows above and below.
        // The spoon used later gets no file.
        write_png("data/gui/inventory/key.png", 100, 50, 0xFFFF0000u);
        // Left half opaque, then clear, then half transparent.
        write_png("data/gui/interface/inventory_item_task.png", 100, 40, 0, [](int x, int) {
            return x < 50 ? 0xFF102030u : x < 80 ? 0x00000000u : 0x80102030u;
        });
        fonts_ = panel_test::use_panel_data(session_,
                                            "<root><gui><inventory_item_task position=\"0; 0\" dimensions=\"100; 40\" "
                                            "content_dim=\"100; 40\" item_image_height=\"50\"/></gui></root>",
                                            "<root><gui><inventory_item_task items_font=\"label\"/></gui></root>");
        task_ = boost::shared_ptr<bv::InventoryItemTaskGameObject>(new bv::InventoryItemTaskGameObject());
        game_->add_object(task_);
        // window() dereferences this control without a check. A fatal failure in SetUp keeps the
        // test body from running, so the tests can rely on it.
        ASSERT_TRUE(task_->control());
        // Makes events_ collect the cursor changes that the last test counts.
        record({"set_cursor"});
    }
    void TearDown() override {
        // The task is released and the session's resources are emptied while the base fixture is
        // still set up.
        task_.reset();
        session_.set_resources({});
        TasksFixture::TearDown();
    }
    // Sets the task by the action's parameters: names separated by semicolons, where a repeated
    // name raises the needed count, and the view, "name" or "image".
    void set(const std::string& names, const std::string& view) {
        orvex::popcap_game::NamedProperties action("inventory_item_task");
        action.set_param("item_names", names);
        action.set_param("view_type", view);
        game_->action_dispatcher()->dispatch(logic::CustomActionEvent(action));
    }
    // Each call announces a newly made item, so the task can recognise it by nothing but its name;
    // calling it again with the same name counts as a further item.
    void joined(const std::string& name) {
        game_->action_dispatcher()->dispatch(bv::InventoryEntryAction(
            logic::events::take_inventory_item,
            boost::shared_ptr<bv::InventorySlotGameObject>(new bv::InventoryItemGameObject(name))));
    }
    bv::InventoryItemTaskControl& window() { return *task_->control(); }
    // Reads the entries the window has arranged, not the task's own list. After an item is
    // finished the two agree again only once on_update has run.
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (const auto& [name, entry] : window().entries()) out.push_back(name);
        return out;
    }

    boost::shared_ptr<orvex::popcap_game::GameResources> fonts_;
    boost::shared_ptr<bv::InventoryItemTaskGameObject> task_;
    // The events keep a pointer to this input, so it has to outlive them.
    orvex::popcap::Input input_;
};

TEST_F(ItemTaskPanel, AnItemNamedThriceCountsDownThenShowsItsPlainTextAndVanishes) {
    use_texts("<inventory_item_task gear=\"Gear\" key=\"Key\" "
              "multi_item_slot=\"%item% %current%/%total% (%left%)\"/>");
    set("gear; key; gear; gear", "name");
    joined("gear");
    // Looks the index up anew for each check, since an index kept from before could be outdated
    // when items finish. A name that is not found gives the largest size_t.
    const auto find = [this](const std::string& name) {
        for (std::size_t i = 0; i < task_->entry_count(); ++i)
            if (task_->entry_at(i).name == name) return i;
        return std::size_t(-1);
    };
    // Gear was named three times and one has joined, so current is 1, total 3 and left 2. Key was
    // named once and uses its plain text.
    EXPECT_EQ(window().item_text(find("gear")), L"Gear 1/3 (2)");
    EXPECT_EQ(window().item_text(find("key")), L"Key");
    // The update carries out the pending layout and clears the flag; the entries and their
    // pictures are read after it.
    window().on_update(0.02f);
    EXPECT_FALSE(window().needs_layout());
    EXPECT_EQ(shown(), (std::vector<std::string>{"gear", "key"}));
    const auto gear = window().entries().at("gear").second;
    ASSERT_TRUE(gear->image());
    // "Gear 1/3 (2)" has 12 characters, each 5 wide in the test font.
    EXPECT_EQ(gear->image()->GetWidth(), 12 * 5) << "the name's picture";
    EXPECT_EQ(gear->image()->GetHeight(), 10);
    joined("gear");
    // After two of three just one is missing, so the count is dropped although the item is not
    // finished.
    EXPECT_EQ(window().item_text(find("gear")), L"Gear");
    joined("gear");
    // The third gear finishes the item. That merely requests a layout; the entry disappears in the
    // update that follows.
    EXPECT_TRUE(window().needs_layout());
    window().on_update(0.02f);
    EXPECT_EQ(shown(), (std::vector<std::string>{"key"})) << "a finished item is left out";
    // The arranger must lose the item too, or it would keep a place for it.
    EXPECT_EQ(window().arranger()->size(), 1);
}

TEST_F(ItemTaskPanel, PicturesAreFittedIntoSquaresOfTheImageHeight) {
    set("key; spoon", "image");
    window().on_update(0.02f);
    ASSERT_EQ(shown(), (std::vector<std::string>{"key", "spoon"}));
    EXPECT_FALSE(window().entries().at("spoon").second->image()) << "no picture, still arranged";
    const auto image = window().entries().at("key").second->image();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->GetWidth(), 50);
    ASSERT_EQ(image->GetHeight(), 50);
    const std::uint32_t* bits = static_cast<Sexy::MemoryImage*>(image.get())->GetBits();
    // 100 x 50 fitted to 50 x 25 at (0, 12).
    EXPECT_EQ(bits[11 * 50 + 25] >> 24, 0u);
    // The fitted picture is 25 rows high, leaving 50 - 25 = 25 empty rows: 12 above and 13 below.
    // It therefore covers rows 12 to 36, and the checks take the first and last of them and their
    // outer neighbours in column 25.
    EXPECT_EQ(bits[12 * 50 + 25], 0xFFFF0000u);
    EXPECT_EQ(bits[36 * 50 + 25], 0xFFFF0000u);
    EXPECT_EQ(bits[37 * 50 + 25] >> 24, 0u);
    EXPECT_EQ(window().arranger()->size(), 2);
}

TEST_F(ItemTaskPanel, OpaqueBackgroundPixelsTakeTheCursorAndClearOnesLetItThrough) {
    ASSERT_TRUE(window().background());
    // The points fall into the three bands of the background. The one at x = 90 has alpha 0x80 and
    // is let through like the clear one, so partial opacity is not enough.
    for (const auto& [at, taken] : std::vector<std::pair<Point, bool>>{{{10, 10}, true}, {{70, 10}, false}, {{90, 10}, false}}) {
        events_.clear();
        input_.set_cursor_position(at);
        // A new event for each point, so that no processing control set in an earlier round can
        // affect the result.
        orvex::popcap::PositionEvent event(&input_, {0, 0});
        EXPECT_EQ(bool(window().process_event(event)), taken) << at.x;
        EXPECT_EQ(events_.size(), taken ? 1u : 0u);
    }
    // Taken elsewhere: left alone.
    input_.set_cursor_position({10, 10});
    orvex::popcap::PositionEvent other(&input_, {0, 0});
    // The cursor is over an opaque pixel again, so the refusal comes from the event already having
    // a processing control, even though that control is this very window.
    other.set_processing_control(&window());
    EXPECT_FALSE(window().process_event(other));
}

} // namespace
