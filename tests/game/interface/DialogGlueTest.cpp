// Dialogs played in a scene: their resources, page conditions, the item a
// dialog from an inventory item hands over, and the records of all three.
#include "InterfaceTestSupport.h"

#include "orvex/brisvale/DialogGlue.h"
#include "orvex/brisvale/FlyRenderables.h"
#include "orvex/brisvale/InventoryShowController.h"
#include "orvex/brisvale/PacketRenderables.h"
#include "orvex/brisvale/TaskEvents.h"

#include <appkit/AppKit.h>
#include <orvex/popcap_game/NamedProperties.h>
#include <orvex/popcap_game/gui/DialogPage.h>
#include <orvex/popcap_game/gui/DialogPageSpot.h>

#include <sstream>

using namespace interface_test;

namespace {

// The tests share one attached game and its current scene. A dialog is pushed into the scene's
// manager, its pages are closed one by one, and what the dispatcher under test sends out arrives
// in handed_ through a listener on the game's dispatcher. That gives three things to check from
// outside: the dialog control, the sequence of item names, and the dispatcher's saved bytes.
class DialogGlue : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Written ahead of attach_game so that the picture already exists whenever the game comes
        // to look it up.
        write_picture("dialogs/frame", 8, 8);
        ASSERT_NE(attach_game(), nullptr);
        scene_ = boost::dynamic_pointer_cast<bv::BrisvaleScene>(game_->current_scene());
        ASSERT_NE(scene_, nullptr);
        registrations_ = std::make_unique<logic::PacketActionRegistrator>(&dispatcher());
        // The cast is unchecked: it relies on this event being sent as an ItemNameAction. The
        // lambda holds `this`, so the registration must not outlive the fixture.
        registrations_->register_action(logic::events::take_inventory_item_from_dialog, [this](const logic::BaseAction& a) {
            handed_.push_back(static_cast<const bv::ItemNameAction&>(a).name);
        });
    }
    // Runs in reverse of SetUp. The registrator was made from the dispatcher's address and scene_
    // is an owning pointer, so both are let go before the base fixture takes the game down.
    void TearDown() override {
        registrations_.reset();
        scene_.reset();
        AppFixture::TearDown();
    }
    // A dialog of that many pages shown by the scene's manager.
    orvex::popcap_game::gui::DialogControlPtr show(const boost::shared_ptr<bv::DialogPageInventoryItemActionDispatcher>& d,
                                                   int pages) {
        // The page count is written under the node before the dialog is pushed from that same
        // node. clear() drops the dialog of an earlier call, which lets a test call this in a
        // loop. The control is fetched after update(0), a step that brings the pushed dialog up
        // without letting time pass.
        const std::string node = "root/scenes/hall/dialogs/gift";
        set_level_property("hall", node, "pages_count", std::to_string(pages));
        scene_->dialog_manager().clear();
        // The null first argument means no dialog resources; these pages have no pictures to load.
        // hand_over() below passes real ones.
        scene_->dialog_manager().push_dialog(nullptr, d, node, "hall");
        scene_->dialog_manager().update(0);
        return scene_->dialog_manager().current_control();
    }
    // Closes the current page as the dialog control does.
    static void close_page(bv::DialogPageInventoryItemActionDispatcher& d, orvex::popcap_game::gui::DialogControl& c) {
        // run() gets an empty action list, so whatever is sent comes from the dispatcher itself
        // and not from a page's actions. It runs before next_page(), while the page being closed
        // is still the current one; the page numbers expected in the hand-over test depend on that
        // order.
        d.busy = true;
        d.run({});
        d.busy = false;
        c.next_page();
    }

    boost::shared_ptr<bv::BrisvaleScene> scene_;
    std::unique_ptr<logic::PacketActionRegistrator> registrations_;
    // Item names in the order they were sent; a name sent twice would appear twice.
    std::vector<std::string> handed_;
};

TEST_F(DialogGlue, CommonResourcesAreTheGamesFontsOnlyCommonAndExpiredResourcesGiveNothing) {
    bv::DialogResources resources(scene_->scene_resources());
    EXPECT_NE(resources.image("dialogs/frame", true), nullptr);
    // The flag alone decides where the name is looked up: the same name is found with true and
    // missing with false, with no fallback from the scene to the common pictures.
    EXPECT_EQ(resources.image("dialogs/frame", false), nullptr) << "the scene has no such picture";
    EXPECT_EQ(resources.font("anything", false), nullptr);
    // An empty weak_ptr locks to null, as does one whose scene resources have been destroyed. Even
    // common lookups then give null, because they too go through the scene's resources.
    bv::DialogResources expired{boost::weak_ptr<bv::SceneResourcesObject>()};
    EXPECT_EQ(expired.image("dialogs/frame", true), nullptr);
    EXPECT_EQ(expired.animation("dialogs/frame", true), nullptr);
    EXPECT_EQ(expired.font("arial12", true), nullptr);
}

TEST_F(DialogGlue, ReleasingACommonResourceOnlyWarnsInDesignMode) {
    appkit::ScriptedMessageBox boxes;
    boxes.mEcho = false;
    bv::DialogResources resources(scene_->scene_resources());
    // With design mode still off the call must be silent, so the box that appears after the switch
    // can be put down to the setting.
    resources.unload_image("dialogs/frame", true);
    EXPECT_TRUE(boxes.mCalls.empty());
    set_config(cv::debug_design_mode, true);
    resources.unload_image("dialogs/frame", true);
    // Fatal on purpose: the next lines index mCalls[0], which must exist.
    ASSERT_EQ(boxes.mCalls.size(), 1u);
    EXPECT_EQ(boxes.mCalls[0].caption, "warning");
    // The message says that a common dialog resource cannot be unloaded, followed by the
    // resource's name.
    EXPECT_EQ(boxes.mCalls[0].text, "диалоговый common ресурс не может быть выгружен - dialogs/frame");
    resources.unload_image("dialogs/frame", false);
    EXPECT_EQ(boxes.mCalls.size(), 1u) << "a scene resource is marked, not reported";
    EXPECT_NE(resources.image("dialogs/frame", true), nullptr) << "the common picture stays";
}

TEST_F(DialogGlue, APageWithoutConditionsPassesAndOneWithFalseConditionsDoesNot) {
    bv::DialogPageSceneActionDispatcher pages(scene_);
    // Nothing was written for page_1, so this covers a missing "conditions" property, which counts
    // as passed.
    EXPECT_TRUE(pages.is_active("root/scenes/hall/dialogs/plain/page_1"));
    set_level_property("hall", "root/scenes/hall/dialogs/plain/page_2", "conditions", "false");
    EXPECT_FALSE(pages.is_active("root/scenes/hall/dialogs/plain/page_2"));
    bv::DialogPageSceneActionDispatcher expired{boost::weak_ptr<bv::BrisvaleScene>()};
    // The same page was refused a moment ago with the scene present. Without a scene its
    // conditions are not consulted and the page passes.
    EXPECT_TRUE(expired.is_active("root/scenes/hall/dialogs/plain/page_2"));
}

TEST_F(DialogGlue, TheItemIsHandedOverOnceAsTheDialogReachesItsLastPage) {
    // One page is the special case, having no page before the last. With 3 pages, closing page 0
    // hands over nothing, closing page 1 leads to the last page and hands the item over, and
    // closing page 2 must not do it again.
    for (const int pages : {1, 2, 3}) {
        SCOPED_TRACE(pages);
        // The list is shared by the rounds, so it is emptied for each; otherwise the single "key"
        // expected below would fail from the second round on.
        handed_.clear();
        auto item = boost::make_shared<bv::DialogPageInventoryItemActionDispatcher>(scene_, "key");
        const auto control = show(item, pages);
        ASSERT_NE(control, nullptr);
        ASSERT_EQ(control->pages().size(), static_cast<std::size_t>(pages));
        std::vector<int> handed_at;
        for (int page = 0; page < pages; ++page) {
            // Comparing the size before and after each close tells which page caused the
            // hand-over, not just that it happened.
            const std::size_t before = handed_.size();
            close_page(*item, *control);
            if (handed_.size() > before) handed_at.push_back(page);
        }
        EXPECT_EQ(handed_, std::vector<std::string>{"key"});
        // Counted from zero: 3 pages give 1, 2 pages give 0. For a single page the formula would
        // give -1, so the item is expected at the close of page 0 instead.
        EXPECT_EQ(handed_at, std::vector<int>{pages >= 2 ? pages - 2 : 0});
        EXPECT_TRUE(item->item_handed_over());
    }
}

TEST_F(DialogGlue, TheRecordKeepsTheSceneTheItemAndWhetherItWasHandedOver) {
    auto item = boost::make_shared<bv::DialogPageInventoryItemActionDispatcher>(scene_, "key");
    auto control = show(item, 2);
    // Closing the first of two pages hands the item over, so the record below is written with its
    // flag already set.
    close_page(*item, *control);
    ASSERT_EQ(handed_.size(), 1u);
    const std::string bytes = saved_bytes(*item);
    // The record's tail is the name's length as four bytes, low byte first, then the three
    // letters, then the flag as one byte: 4 + 3 + 1 = 8. The explicit length is needed because the
    // literal contains zero bytes, at which a plain C string would end.
    EXPECT_EQ(bytes.substr(bytes.size() - 8), std::string("\3\0\0\0key\1", 8));
    EXPECT_EQ(bytes.substr(0, 4), std::string("\0\0\0\0", 4));
    // Default-constructed without scene or item, so everything it reports afterwards must have
    // come from read().
    auto loaded = boost::make_shared<bv::DialogPageInventoryItemActionDispatcher>();
    {
        // The buffer is declared before the stream that points to it and is therefore destroyed
        // after it.
        std::stringbuf buf(bytes, std::ios_base::in | std::ios_base::binary);
        orvex::io::IStream is(&buf);
        loaded->read(is);
        EXPECT_FALSE(is.fail());
        // Alone, the record holds the scene itself; the stream keeps it while it is open.
        const auto scene = loaded->scene().lock();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->name(), "hall");
    }
    // Checked after the stream is gone: the name and the flag belong to the dispatcher itself,
    // unlike the scene, which it refers to weakly.
    EXPECT_EQ(loaded->item_name(), "key");
    EXPECT_TRUE(loaded->item_handed_over());
}

TEST_F(DialogGlue, PageActionsRunOnTheSceneAndNotAfterItIsGone) {
    auto recorder = std::make_unique<Recorder>(dispatcher());
    bv::DialogPageSceneActionDispatcher pages(scene_);
    // The action travels as a named property set; the scene's dispatcher turns it into something
    // the recorder sees among its custom actions.
    pages.run({std::make_shared<orvex::popcap_game::NamedProperties>("set_global_mark")});
    EXPECT_FALSE(recorder->custom().empty());
    // Without this the action recorded above would still be there, and the check for silence after
    // the expired run would fail.
    recorder->clear();
    bv::DialogPageSceneActionDispatcher expired{boost::weak_ptr<bv::BrisvaleScene>()};
    expired.run({std::make_shared<orvex::popcap_game::NamedProperties>("set_global_mark")});
    EXPECT_TRUE(recorder->custom().empty());
}

} // namespace

namespace {

// An item handed over by a dialog flies from the picture of the page's "image"
// spot when there is one, and joins at once otherwise.
class DialogTake : public InventoryFixture {
protected:
    // The inventory starts empty, so a handed-over item is expected in slot 0.
    std::vector<std::string> items() const override { return {}; }
    void before_attach() override { write_picture("dialogs/gift", 6, 4); }
    // The base goes first, since it provides the game and the inventory. The scene is kept as an
    // owning pointer and has to be released before the base teardown.
    void SetUp() override {
        InventoryFixture::SetUp();
        scene_ = boost::dynamic_pointer_cast<bv::BrisvaleScene>(game_->current_scene());
        ASSERT_NE(scene_, nullptr);
    }
    void TearDown() override {
        scene_.reset();
        InventoryFixture::TearDown();
    }
    // A two-page dialog handing over the item as its first page closes.
    void hand_over(const std::string& item, bool with_image) {
        const std::string node = "root/scenes/hall/dialogs/" + item;
        set_level_property("hall", node, "pages_count", "2");
        if (with_image) {
            set_level_property("hall", node + "/page_1", "spots", "image");
            set_level_property("hall", node + "/page_1/image", "image", "dialogs/gift");
            // Sends the lookup to the common pictures, where before_attach() wrote "dialogs/gift".
            set_level_property("hall", node + "/page_1/image", "common_resource", "true");
            set_level_property("hall", node + "/page_1/image", "position", "30, 40");
        }
        auto giver = boost::make_shared<bv::DialogPageInventoryItemActionDispatcher>(scene_, item);
        scene_->dialog_manager().clear();
        scene_->dialog_manager().push_dialog(boost::make_shared<bv::DialogResources>(scene_->scene_resources()), giver,
                                             node, "hall");
        scene_->dialog_manager().update(0);
        // A fatal failure here returns from this helper and not from the calling test, which
        // carries on with its own checks.
        ASSERT_NE(scene_->dialog_manager().current_control(), nullptr);
        giver->busy = true;
        // With two pages this first close is the one that hands the item over, as the last page
        // comes next.
        giver->run({});
        giver->busy = false;
    }
    // Returns a separate list, so a loop that updates the flights keeps iterating over its own
    // copy even when a landing changes the inventory's collection.
    std::list<orvex::popcap_game::BaseRenderablePtr> flights() const {
        std::list<orvex::popcap_game::BaseRenderablePtr> all;
        inventory_->renderables()->collect_all(all);
        return all;
    }

    boost::shared_ptr<bv::BrisvaleScene> scene_;
};

TEST_F(DialogTake, TheItemFliesFromThePagesImageIntoItsSlotHoldingThePanel) {
    hand_over("ring", true);
    // The item is in neither place at once: while it flies it is a pending entry and has no slot
    // yet.
    ASSERT_EQ(inventory_->pending_entries().size(), 1u) << "in the air";
    EXPECT_EQ(inventory_->slots_count(), 0);
    EXPECT_EQ(inventory_->show_controller()->holds(), 1);
    const auto all = flights();
    ASSERT_EQ(all.size(), 1u);
    const auto* flight = dynamic_cast<bv::FlyFromInventoryItemDialogRenderable*>(all.front().get());
    ASSERT_NE(flight, nullptr);
    const auto dialog_at = scene_->dialog_manager().current_control()->absolute_position();
    // The spot's position "30, 40" is relative to the dialog, so the flight starts at the dialog's
    // absolute position plus these numbers.
    EXPECT_EQ(flight->picture().position().x, static_cast<float>(dialog_at.x + 30));
    EXPECT_EQ(flight->picture().position().y, static_cast<float>(dialog_at.y + 40));
    // At most 100 steps of 0.05 s, five seconds of flight. The bound makes a flight that never
    // lands fail the next check instead of hanging the test.
    for (int i = 0; i < 100 && !inventory_->pending_entries().empty(); ++i)
        for (const auto& r : flights()) r->update(0.05f);
    EXPECT_TRUE(inventory_->pending_entries().empty());
    EXPECT_EQ(inventory_->find_item("ring"), 0);
    EXPECT_EQ(inventory_->hold_timers().size(), 1u) << "the landing keeps the panel open a while";
}

// Handed over with that many slots of the two-place panel already filled.
class DialogTakeBehindSlots : public DialogTake, public ::testing::WithParamInterface<int> {
protected:
    std::vector<std::string> items() const override {
        std::vector<std::string> names;
        // With a parameter of 3 the inventory starts with item0, item1 and item2, and the next
        // free slot is number 3.
        for (int i = 0; i < GetParam(); ++i) names.push_back("item" + std::to_string(i));
        return names;
    }
};

// The new item's slot number equals the number already filled. Dividing by the two places of a
// page gives the page, the remainder gives the place on it. With 3 filled, the page starts at slot
// 2 and the place is 1, so both places are shown; with 2 filled, the page also starts at 2 but the
// place is 0, and one is shown.
TEST_P(DialogTakeBehindSlots, TheFlightAimsAtTheNextSlotAndThePanelShowsItsPage) {
    const int filled = GetParam();
    ASSERT_EQ(inventory_->slots_count(), filled);
    hand_over("ring", true);
    ASSERT_EQ(inventory_->pending_entries().size(), 1u);
    EXPECT_EQ(inventory_->first_visible_slot(), static_cast<std::uint32_t>(2 * (filled / 2))) << "the page of the slot";
    EXPECT_EQ(inventory_->show_controller()->holds(), 1);
    EXPECT_EQ(inventory_->show_controller()->shown_count(), filled % 2 + 1) << "opened as far as the slot";
    const auto all = flights();
    ASSERT_EQ(all.size(), 1u);
    const auto* flight = dynamic_cast<bv::FlyFromInventoryItemDialogRenderable*>(all.front().get());
    ASSERT_NE(flight, nullptr);
    // Where a flight into that place of the page lands, and where the other place is.
    const bv::FlyFromInventoryItemDialogRenderable aimed(flight->picture().image(), {0, 0}, inventory_->control().get(),
                                                         filled % 2);
    // Both reference flights start at {0, 0}: what is compared is where they aim, and they measure
    // against the same panel in its present position.
    const bv::FlyFromInventoryItemDialogRenderable other(flight->picture().image(), {0, 0},
                                                         inventory_->control().get(), 1 - filled % 2);
    // Were the two places to give the same target, the comparison below would pass for a wrong
    // place too.
    ASSERT_NE(aimed.target(), other.target());
    EXPECT_EQ(flight->target(), aimed.target());
    for (int i = 0; i < 100 && !inventory_->pending_entries().empty(); ++i)
        for (const auto& r : flights()) r->update(0.05f);
    // The index counts through the whole inventory and not within the page: with 3 filled the item
    // is found at 3, though it sits in place 1 of its page.
    EXPECT_EQ(inventory_->find_item("ring"), filled);
    EXPECT_EQ(inventory_->first_visible_slot(), static_cast<std::uint32_t>(2 * (filled / 2)));
}

// 0 and 1 fill the two places of the first page, 2 and 3 those of the second, so both the turn of
// the page and both places are covered.
INSTANTIATE_TEST_SUITE_P(Filled, DialogTakeBehindSlots, ::testing::Values(0, 1, 2, 3));

TEST_F(DialogTake, WithoutAPictureTheItemJoinsAtOnceAndReleasesNoHoldItNeverTook) {
    hand_over("ring", false);
    EXPECT_TRUE(inventory_->pending_entries().empty());
    EXPECT_EQ(inventory_->find_item("ring"), 0);
    EXPECT_TRUE(flights().empty());
    // A count of zero also shows that no release was made without a matching hold, which would
    // have pushed it below zero.
    EXPECT_EQ(inventory_->show_controller()->holds(), 0);
    EXPECT_TRUE(inventory_->hold_timers().empty());
}

} // namespace
