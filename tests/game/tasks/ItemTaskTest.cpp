// The inventory item task: entries merged by name from the scenario's
// list, counted down by items joining the inventory, the panel lines with
// the multi-item template, interface modes and the save record.
#include "../actions/ActionsTestSupport.h"

#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventoryItemTaskControl.h"
#include "orvex/brisvale/InventoryItemTaskGameObject.h"

#include <orvex/popcap/Skin.h>

using namespace actions_test;

namespace {

class ItemTask : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        start("");
        task_ = bv::find_game_object<bv::InventoryItemTaskGameObject>(*game_);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use task_
        // without checking it.
        ASSERT_TRUE(task_);
    }
    // Goes through the scenario action and always sends both parameters; a test that wants one
    // missing has to dispatch the action itself.
    void set(const std::string& names, const std::string& view) {
        dispatch_custom(*session_, action("inventory_item_task", {{"item_names", names}, {"view_type", view}}));
    }
    // Announces a newly made item on each call, so the task can match it to an entry only by its
    // name.
    void joined(const std::string& name) {
        game_->action_dispatcher()->dispatch(bv::InventoryEntryAction(
            orvex::popcap_game::logic::events::take_inventory_item,
            boost::shared_ptr<bv::InventorySlotGameObject>(new bv::InventoryItemGameObject(name))));
    }
    boost::shared_ptr<bv::InventoryItemTaskGameObject> task_;
};

TEST_F(ItemTask, ItemsMergeByNameAndCountDownAsTheyJoinTheInventory) {
    set("gear; gear; key; gear", "name");
    // Four names give two entries, in the order of their first appearance: gear with a total of 3,
    // then key with 1.
    ASSERT_EQ(task_->entry_count(), 2u);
    EXPECT_EQ(task_->entry_at(0).name, "gear");
    EXPECT_EQ(task_->entry_total(0), 3u);
    EXPECT_EQ(task_->entry_at(1).name, "key");
    EXPECT_EQ(task_->entry_total(1), 1u);
    EXPECT_EQ(task_->view_type(), 0u);

    // Without a skin each text is its key: the multi-item template while more
    // than one gear is missing, then the plain name.
    const std::wstring multi = L"root/inventory_item_task/@multi_item_slot";
    const std::wstring gear = L"root/inventory_item_task/@gear", key = L"root/inventory_item_task/@key";
    // The expected texts are bare keys, which holds only while no skin is loaded.
    ASSERT_EQ(orvex::popcap::skin(), nullptr);
    auto& panel = *task_->control();
    // Collects the texts of the unfinished entries only, so a finished entry drops out of the list
    // and the others keep their order.
    const auto texts = [&] {
        std::vector<std::wstring> out;
        for (std::size_t i = 0; i < task_->entry_count(); ++i)
            if (!task_->is_entry_done(i)) out.push_back(panel.item_text(i));
        return out;
    };
    std::vector<std::vector<std::wstring>> lines;
    // Each snapshot is taken before the join, so they show 3, 2 and 1 gears missing: the template
    // twice, then the plain name.
    for (int i = 0; i < 3; ++i) {
        lines.push_back(texts());
        joined("gear");
    }
    // A fourth gear, one more than was asked for, and then an item that is not on the list;
    // neither may disturb the counters.
    joined("gear");
    joined("spoon");
    EXPECT_EQ(task_->entry_remaining(0), 0u) << "never below 0";
    EXPECT_TRUE(task_->is_entry_done(0));
    lines.push_back(texts());
    EXPECT_EQ(lines, (std::vector<std::vector<std::wstring>>{{multi, key}, {multi, key}, {gear, key}, {key}}));
    EXPECT_THROW(task_->entry_at(2), std::out_of_range);

    // A new task resets every counter; only "image" exactly shows pictures.
    set("gear; key", "Image");
    // Gear stood at 0 after the earlier joins, so a 1 here shows that the old progress is gone.
    EXPECT_EQ(task_->entry_remaining(0), 1u);
    EXPECT_EQ(task_->view_type(), 0u);
    set("gear", "image");
    EXPECT_EQ(task_->view_type(), 1u);
    // Without both parameters the list stays.
    dispatch_custom(*session_, action("inventory_item_task", {{"item_names", "key"}}));
    EXPECT_EQ(task_->entry_at(0).name, "gear");
}

TEST_F(ItemTask, InterfaceModesAndTheSaveRecord) {
    set("gear; gear", "image");
    joined("gear");
    // Neither mode in this list is the task's own, so the panel gets hidden.
    dispatch_custom(*session_, action("switch_interface_mode", {{"mode", "inventory; tasks"}}));
    EXPECT_TRUE(task_->hidden());
    int attached = 0;
    orvex::popcap_game::logic::PacketActionRegistrator attaches(game_->action_dispatcher());
    attaches.register_action(orvex::popcap_game::logic::events::attach_control,
                             [&](const orvex::popcap_game::logic::BaseAction&) { ++attached; });
    // Runs the panel once while hidden; otherwise the layout request checked below could be left
    // over from the earlier steps.
    task_->control()->on_update(0.0f);
    dispatch_custom(*session_, action("switch_interface_mode", {{"mode", "inventory_item_task"}}));
    // Repeating the mode must not attach the panel again, hence a single attach event for two
    // switches.
    dispatch_custom(*session_, action("switch_interface_mode", {{"mode", "inventory_item_task"}}));
    EXPECT_FALSE(task_->hidden());
    EXPECT_TRUE(task_->control()->needs_layout());
    EXPECT_EQ(attached, 1);

    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    orvex::io::OStream os(&buf);
    task_->write(os);
    // Version, view type, count, then per entry its own version 0.
    const std::string bytes = buf.str();
    // The explicit length is needed because the text is full of zero bytes and would otherwise end
    // at the first one. Each field takes four bytes, lowest byte first, so the values read 0, 1,
    // 1, 0.
    EXPECT_EQ(bytes.substr(0, 16), std::string("\0\0\0\0\1\0\0\0\1\0\0\0\0\0\0\0", 16));
    bv::InventoryItemTaskGameObject loaded;
    // Taking the bytes with str() does not move the read position, so the same buffer can be read
    // from its start.
    orvex::io::IStream is(&buf);
    loaded.read(is);
    ASSERT_FALSE(is.fail());
    EXPECT_EQ(loaded.view_type(), 1u);
    ASSERT_EQ(loaded.entry_count(), 1u);
    // Total and remaining are both restored: 2 gears asked for, 1 joined before the save, 1 still
    // missing.
    EXPECT_EQ(loaded.entry_remaining(0), 1u);
    EXPECT_EQ(loaded.entry_total(0), 2u);
    EXPECT_FALSE(loaded.hidden());
}

} // namespace
