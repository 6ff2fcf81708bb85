// The inventory panel: spots from the settings, the drawn page, slot
// geometry, the cursor's enter and leave with the delay, and clicks with an
// item in the hand.
#include "InterfaceTestSupport.h"

#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/CirclesSceneObject.h"
#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InventoryButton.h"
#include "orvex/brisvale/InventorySlotRenderables.h"
#include "orvex/brisvale/TakeRenderables.h"

#include <RecordingGraphics.h>

#include <orvex/popcap/Events.h>
#include <orvex/popcap_game/NamedProperties.h>
#include <orvex/popcap_game/logic/Events.h>

using namespace interface_test;

namespace {

using Point = math::Point2<int>;

// Six 50 x 40 spots 60 apart from (10, 20), the panel 400 x 100 at (0, 600).
std::string panel_settings(float delay, int spots = 6) {
    std::string slots;
    // Spot names count from 1: slot_1 lies at x 10, slot_2 at 70 and slot_6 at 310, which ends at
    // 360 and so fits the 400 wide panel. With no spots the loop adds nothing and slots_count is
    // 0.
    for (int i = 1; i <= spots; ++i)
        slots += "<slot_" + std::to_string(i) + " position=\"" + std::to_string(10 + 60 * (i - 1)) +
                 "; 20\" dimensions=\"50; 40\"/>";
    return "<root><gui><interface><inventory position=\"0; 600\" dimensions=\"400; 100\" slots_count=\"" +
           std::to_string(spots) + "\" deactivate_on_cursor_leave_delay=\"" + std::to_string(delay) +
           "\"><slots>" + slots + "</slots></inventory></interface></gui></root>";
}

// Drives the inventory control directly: move() and press() build input events and hand them to
// process_event, step() runs its clock, and the actions that result are logged by name in events_.
// A test calls start() or start_with_ring() first, as SetUp attaches no game here.
class Panel : public AppFixture {
protected:
    void TearDown() override {
        // The handlers capture this and push into the lists below, so they go first; the ring then
        // leaves the scene and the held objects are dropped before the base class detaches the
        // game.
        registrations_.reset();
        flights_.clear();
        if (scene_ && ring_) scene_->remove_object(ring_.get());
        ring_.reset();
        scene_.reset();
        key_.reset();
        AppFixture::TearDown();
    }
    // The settings are registered before the game is attached because the panel is made from them.
    // A failed ASSERT returns from this helper alone, not from the test that called it.
    void start(float delay = 0.5f, int spots = 6) {
        common_properties(panel_settings(delay, spots));
        ASSERT_NE(attach_game(), nullptr);
        inventory_ = bv::find_game_object<bv::InventoryGameObject>(*game_);
        ASSERT_NE(inventory_, nullptr);
        panel_ = inventory_->control().get();
        ASSERT_NE(panel_, nullptr);
        registrations_ = boost::make_shared<logic::PacketActionRegistrator>(game_->action_dispatcher());
        for (const char* name : {"deactivate_inventory", "set_cursor", "custom_action"}) {
            // A std::string copy for each handler, so that the comparison with "custom_action" is
            // by text. Custom actions are logged under their record's name, such as "key_used",
            // the other two under their own.
            const std::string event = name;
            registrations_->register_action(logic::ActionId(name), [this, event](const logic::BaseAction& action) {
                if (event == "custom_action")
                    events_.push_back(static_cast<const logic::CustomActionEvent&>(action).properties.name());
                else
                    events_.push_back(event);
            });
        }
    }
    boost::shared_ptr<bv::InventoryItemGameObject> place(const std::string& name) {
        auto entry = boost::make_shared<bv::InventoryItemGameObject>(name);
        inventory_->place_entry(entry);
        return entry;
    }
    // A point of spot n (from 1), in screen coordinates.
    Point in_spot(int n) const {
        // Five pixels in from the spot's corner: for spot 2 this is 10 + 60 + 5 = 75; 25 in the
        // panel, moved by the panel's place on the screen.
        const Point origin = panel_->absolute_position();
        return {origin.x + 10 + 60 * (n - 1) + 5, origin.y + 25};
    }
    // processed_by plays a control that handled the event before the panel saw it. The result is
    // the panel's own answer, true when it takes the event.
    bool move(Point to, popcap::Control* processed_by = nullptr) {
        input_.set_cursor_position(to);
        popcap::PositionEvent event(&input_, {0, 0});
        if (processed_by) event.set_processing_control(processed_by);
        return panel_->process_event(event);
    }
    // A press does not update where the panel believes the cursor is; that comes from position
    // events, so tests call move() to the same point first.
    bool press(Point at) {
        input_.set_cursor_position(at);
        popcap::SelectPressEvent event(&input_);
        return panel_->process_event(event);
    }
    int count(const std::string& name) const { return static_cast<int>(std::count(events_.begin(), events_.end(), name)); }
    void step(float seconds) {
        // Adding 0.5 rounds the step count, so a quotient just under a whole number does not lose
        // a step: 0.49 seconds gives 49 steps of 0.01.
        for (int i = 0; i < static_cast<int>(seconds / 0.01f + 0.5f); ++i) panel_->on_update(0.01f);
    }
    // A key in the bar and, added to the attached scene, a ring object
    // listing it, which gets its ring; the pictures it adds go to flights_.
    void start_with_ring() {
        start();
        key_ = place("key");
        scene_ = bv::get_current_scene(*game_);
        ASSERT_NE(scene_, nullptr);
        ring_.reset(new bv::CirclesSceneObject("ring", 5));
        scene_->add_object(ring_);
        // Listing the key is what gives the ring its control, which the next line requires.
        ring_->on_items_changed("key");
        ASSERT_TRUE(ring_->control());
        // Keeping the renderables here holds them alive until teardown, so a test can look at a
        // flight and end it by hand.
        registrations_->register_action(logic::events::add_renderable, [this](const logic::BaseAction& a) {
            flights_.push_back(static_cast<const logic::AddRenderableAction&>(a).renderable);
        });
    }
    // Null when the game has no current scene or the scene has no input handler; callers check it.
    boost::shared_ptr<bv::BrisvaleSceneInputHandler> handler() const {
        const auto scene = bv::get_current_scene(*game_);
        return scene ? bv::find_scene_object<bv::BrisvaleSceneInputHandler>(*scene) : nullptr;
    }

    boost::shared_ptr<bv::InventoryGameObject> inventory_;
    // Borrowed from inventory_->control(), so it is good only as long as that control lives.
    bv::InventoryControl* panel_ = nullptr;
    boost::shared_ptr<logic::PacketActionRegistrator> registrations_;
    std::vector<std::string> events_;
    std::vector<orvex::popcap_game::BaseRenderablePtr> flights_;
    boost::shared_ptr<bv::InventoryItemGameObject> key_;
    boost::shared_ptr<bv::BrisvaleScene> scene_;
    boost::shared_ptr<bv::CirclesSceneObject> ring_;
    popcap::Input input_;
    test_kit::RecordingGraphics graphics_;
};

TEST_F(Panel, SpotsComeFromTheSettingsAndTheLastPageDrawsOnlyItsSlots) {
    start();
    ASSERT_EQ(panel_->slots_count(), 6u);
    EXPECT_EQ(panel_->position(), (Point{0, 600}));
    EXPECT_EQ(panel_->dimensions(), (math::Dimensions2<int>{400, 100}));
    // Eight items on six spots: placing the last ones turns to the second page, which starts at
    // slot 6 and has only slots 6 and 7 to draw.
    for (int i = 0; i < 8; ++i) place("item" + std::to_string(i));
    ASSERT_EQ(inventory_->first_visible_slot(), 6u);
    panel_->on_draw(&graphics_.graphics());
    ASSERT_EQ(panel_->pictures().size(), 2u);
    EXPECT_EQ(panel_->pictures().count(inventory_->slot_item(6)), 1u);
    EXPECT_EQ(panel_->pictures().count(inventory_->slot_item(7)), 1u);
    // Points here are in panel coordinates. 75; 25 is in the second spot, and on a page starting
    // at 6 that is slot 7; x 65 falls in the gap between the spots, which end at 60 and start at
    // 70.
    EXPECT_EQ(panel_->slot_at({75, 25}), 7);
    EXPECT_EQ(panel_->slot_at({65, 25}), -1);
    // Slot numbers wrap around the six spots whatever page is shown: 13 leaves a remainder of 1,
    // the second spot.
    EXPECT_EQ(panel_->slot_position(13), (Point{70, 20}));
    EXPECT_EQ(panel_->item_position(13), (Point{70, 20}));
    EXPECT_EQ(panel_->slot_dimensions(13), (math::Dimensions2<int>{50, 40}));
    // A picture survives while its entry stays on the page.
    const auto kept = panel_->pictures().begin()->second;
    panel_->on_draw(&graphics_.graphics());
    EXPECT_EQ(panel_->pictures().begin()->second, kept);
}

TEST_F(Panel, WithoutSpotsTheGeometryAnswersNothing) {
    start(0.5f, 0);
    EXPECT_EQ(panel_->slots_count(), 0u);
    EXPECT_EQ(panel_->slot_position(3), (Point{0, 0}));
    EXPECT_EQ(panel_->item_position(3), (Point{0, 0}));
    EXPECT_EQ(panel_->slot_dimensions(3), (math::Dimensions2<int>{0, 0}));
    EXPECT_EQ(panel_->slot_at({15, 25}), -1);
    // An item in the bar gets no picture when there is no spot to show it in.
    place("key");
    panel_->on_draw(&graphics_.graphics());
    EXPECT_TRUE(panel_->pictures().empty());
}

TEST_F(Panel, AnEventTheButtonProcessedIsOverThePanelOnATransparentPixel) {
    // Written before start() so the resources find it. Its alpha is zero everywhere, so no point
    // of the panel shows a visible pixel.
    write_picture("interface/inventory", 400, 100, 0x00000000u);
    start();
    // Drawing is done first so that the background is loaded and its pixels can be asked.
    panel_->on_draw(&graphics_.graphics());
    ASSERT_NE(panel_->background(), nullptr);
    EXPECT_FALSE(move(in_spot(1)));
    EXPECT_FALSE(panel_->is_active());
    bv::InventoryButton button;
    // The same point counts as over the panel once an inventory button has processed the event,
    // even a button that is not on this panel. Entering sets the cursor once.
    EXPECT_TRUE(move(in_spot(1), &button));
    EXPECT_TRUE(panel_->is_active());
    EXPECT_EQ(count("set_cursor"), 1);
    // Another control's event is not the panel's.
    popcap::Control other;
    // The event is refused, but it does not count as leaving either: the panel stays active.
    EXPECT_FALSE(move(in_spot(2), &other));
    EXPECT_TRUE(panel_->is_active());
}

TEST_F(Panel, LeavingStartsTheDelayAndComingBackCancelsIt) {
    start(0.5f);
    ASSERT_FLOAT_EQ(panel_->leave_delay(), 0.5f);
    EXPECT_TRUE(move(in_spot(1)));
    // 5; 5 is far above the panel at y 600, so this move leaves it and starts the half second.
    EXPECT_FALSE(move({5, 5}));
    step(0.3f);
    // Back after 0.3 seconds: the countdown is dropped, so the 0.5 seconds that follow inside the
    // panel must not deactivate it.
    EXPECT_TRUE(move(in_spot(1)));
    step(0.5f);
    EXPECT_EQ(count("deactivate_inventory"), 0);
    move({5, 5});
    // The second leave counts from the full delay, not from the 0.2 seconds left before: nothing
    // after 49 steps, then the two further steps pass 0.5.
    step(0.49f);
    EXPECT_EQ(count("deactivate_inventory"), 0);
    step(0.02f);
    EXPECT_EQ(count("deactivate_inventory"), 1);
    // The action is run once for a leave and not repeated while the cursor stays away.
    step(1.0f);
    EXPECT_EQ(count("deactivate_inventory"), 1);
}

TEST_F(Panel, WithoutDelayLeavingDeactivatesInTheSameEvent) {
    start(0.0f);
    move(in_spot(1));
    move({5, 5});
    // No step() was called, so the action came from the move itself and no countdown was started.
    EXPECT_EQ(count("deactivate_inventory"), 1);
    EXPECT_FLOAT_EQ(panel_->leave_countdown(), 0.0f);
}

TEST_F(Panel, TheHoveredSlotFollowsTheCursor) {
    start();
    place("key");
    move(in_spot(1));
    EXPECT_EQ(panel_->hovered_slot(), 0);
    // Spots count from 1 here and slots from 0. The second spot holds no item and is still
    // reported as hovered.
    move(in_spot(2));
    EXPECT_EQ(panel_->hovered_slot(), 1);
    move({5, 5});
    EXPECT_EQ(panel_->hovered_slot(), -1);
}

TEST_F(Panel, AClickWithAnItemInHandUsesItOnAnotherItemThenReturnsIt) {
    start();
    auto key = place("key");
    auto box = place("box");
    // The record to run when the key is used. The box is not named as a target, yet using the key
    // on it below runs the "default" one.
    key->set_use_target("default", {std::make_shared<orvex::popcap_game::NamedProperties>("key_used")});
    const auto hand = handler();
    ASSERT_NE(hand, nullptr);
    // The same item only goes back.
    hand->set_item_in_hand(key);
    move(in_spot(1));
    EXPECT_TRUE(press(in_spot(1)));
    EXPECT_EQ(hand->item_in_hand(), nullptr);
    // Clicking the key's own slot is not a use, so its record must not have run.
    EXPECT_EQ(count("key_used"), 0);
    // Another item: used on it first, then back.
    hand->set_item_in_hand(key);
    move(in_spot(2));
    EXPECT_TRUE(press(in_spot(2)));
    EXPECT_EQ(count("key_used"), 1);
    EXPECT_EQ(hand->item_in_hand(), nullptr);
    // Being the target of a use does not take the box out of the bar.
    EXPECT_TRUE(inventory_->has_item("box"));
}

TEST_F(Panel, TheItemInHandIsNotDrawnInItsSlot) {
    start();
    auto key = place("key");
    place("box");
    const auto hand = handler();
    ASSERT_NE(hand, nullptr);
    hand->set_item_in_hand(key);
    panel_->on_draw(&graphics_.graphics());
    // The item in the hand still has its slot picture; it is just not drawn.
    EXPECT_EQ(panel_->pictures().size(), 2u);
    // No background file was written, so the one matrix blit in the log is the box's.
    const auto drawn = graphics_.calls_starting_with("BltMatrix");
    ASSERT_EQ(drawn.size(), 1u) << graphics_.log();
    EXPECT_EQ(drawn[0].find("key"), std::string::npos);
}

TEST_F(Panel, APressIsThePanelsWhileTheStoredCursorIsOverIt) {
    start();
    place("key");
    move(in_spot(3));
    // A click beyond the slots in use does nothing but is still the panel's.
    EXPECT_TRUE(press(in_spot(3)));
    move({5, 5});
    EXPECT_FALSE(press({5, 5}));
    bv::InventoryButton button;
    input_.set_cursor_position(in_spot(1));
    popcap::SelectPressEvent taken(&input_);
    // Unlike a cursor move, a press the inventory button has processed is not taken by the panel.
    // The move after it puts the stored cursor over the first slot, so the mark is what decides.
    taken.set_processing_control(&button);
    move(in_spot(1));
    EXPECT_FALSE(panel_->process_event(taken));
}

TEST_F(Panel, AnItemThatAnEnabledCirclesObjectListsGoesToItsCircles) {
    start();
    auto key = place("key");
    const auto scene = bv::get_current_scene(*game_);
    ASSERT_NE(scene, nullptr);
    boost::shared_ptr<bv::CirclesSceneObject> other(new bv::CirclesSceneObject("other", 5));
    boost::shared_ptr<bv::CirclesSceneObject> ring(new bv::CirclesSceneObject("ring", 5));
    // The object that does not list the key is added first, so the search has to go past it to
    // reach the ring.
    scene->add_object(other);
    scene->add_object(ring);
    other->on_items_changed("cup");
    ring->on_items_changed("key; cup");
    // The panel's click hands it over: the ring takes it and the bar loses it.
    move(in_spot(1));
    EXPECT_TRUE(press(in_spot(1)));
    // The panel was not drawn in this test, and the ring holds the item as soon as the press
    // returns, without a flight.
    EXPECT_EQ(ring->find_item("key"), key->item());
    EXPECT_EQ(other->find_item("key"), nullptr);
    EXPECT_FALSE(inventory_->has_item("key"));
    // Nothing lists the box: the circles rule declines it.
    auto box = place("box");
    EXPECT_FALSE(panel_->try_give_to_circles(box));
    EXPECT_TRUE(inventory_->has_item("box"));
}

TEST_F(Panel, AShownItemOpensTheCirclesAndFliesFromItsSlot) {
    start_with_ring();
    const auto& key = key_;
    const auto& ring = ring_;
    std::vector<orvex::popcap_game::BaseRenderablePtr>& flights = flights_;
    // The slot's picture is made by drawing, and it is what flies, so this has to come before the
    // press.
    panel_->on_draw(&graphics_.graphics());
    move(in_spot(1));
    EXPECT_TRUE(press(in_spot(1)));
    EXPECT_FALSE(inventory_->has_item("key"));
    // During the flight the item is in neither place: gone from the bar, counted as flying, and
    // not yet found in the ring.
    EXPECT_EQ(ring->flying().count(key->item()), 1u) << "the slot's picture is on its way";
    EXPECT_FALSE(ring->find_item("key"));
    ASSERT_EQ(flights.size(), 1u);
    // What flies is the slot as shown: the 50 x 50 red stand-in fitted into
    // the 50 x 40 spot, from the spot's corner on the screen.
    const auto* flight = dynamic_cast<bv::TakeObjectRenderable*>(flights.front().get());
    ASSERT_NE(flight, nullptr);
    const Point origin = panel_->absolute_position();
    EXPECT_EQ(flight->start(), (Point{origin.x + 10, origin.y + 20}));
    ASSERT_TRUE(flight->picture() && flight->picture()->image());
    Sexy::Image* flown = flight->picture()->image().get();
    ASSERT_EQ(flown->GetWidth(), 50);
    ASSERT_EQ(flown->GetHeight(), 40);
    const uint32_t* bits = flown->GetBits();
    ASSERT_NE(bits, nullptr);
    // Fitting 50 x 50 into 50 x 40 scales it to 40 x 40, with 5 clear columns on either side.
    // Column 25 of row 20 is in the middle of the square, column 2 in the clear strip.
    EXPECT_EQ(bits[20 * 50 + 25], 0xFFFF0000u) << "the fitted square";
    EXPECT_EQ(bits[20 * 50 + 2] >> 24, 0u) << "clear beside it";
    // Ending the flight is what hands the item to the ring.
    flights.front()->remove();
    EXPECT_EQ(ring->find_item("key"), key->item()) << "and arrives when the flight ends";
}

TEST_F(Panel, AZeroSizeSlotPictureHandsTheItemToTheCirclesAtOnce) {
    start_with_ring();
    const auto& key = key_;
    const auto& ring = ring_;
    std::vector<orvex::popcap_game::BaseRenderablePtr>& flights = flights_;
    std::vector<Point> places;
    for (int i = 0; i < 6; ++i) places.push_back({10 + 60 * i, 20});
    // Rewritten after the panel was made; the check below shows that the panel answers with the
    // new sizes.
    inventory_slots_test::write_inventory_slots(places, {0, 0});
    ASSERT_EQ(panel_->slot_dimensions(0), (orvex::math::Dimensions2<int>{0, 0}));
    panel_->on_draw(&graphics_.graphics());
    // The entry has a picture even at zero size, so the item goes over at once because there is
    // nothing to fly and not because the picture is absent.
    ASSERT_EQ(panel_->pictures().count(key), 1u);
    EXPECT_TRUE(panel_->try_give_to_circles(key));
    EXPECT_TRUE(flights.empty());
    EXPECT_EQ(ring->find_item("key"), key->item());
    EXPECT_FALSE(inventory_->has_item("key"));
}

} // namespace
