// The game screen: its controls, "attach_control" priorities, time gathered
// per render layer, and the input control that feeds the game's handlers.
#include "GuiTestSupport.h"

#include <orvex/popcap/Events.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/Widget.h>
#include <sexy/WidgetManager.h>

#include <new>

using namespace gui_test;
using orvex::popcap_game::BaseRenderable;
using orvex::popcap_game::gui::BaseGameScreen;
using orvex::popcap_game::gui::RenderLayerControl;
namespace popcap = orvex::popcap;
namespace math = orvex::math;

namespace {

// Sums the time it is updated by and fills its rectangle when drawn.
class Patch : public BaseRenderable {
public:
    Patch(int x, int y, Sexy::Color colour) : x_(x), y_(y), colour_(colour) {}
    // Adds up the time instead of counting calls, so a test can compare it with the seconds a
    // layer has gathered.
    void on_update(float seconds) override { seconds_ += seconds; }
    void on_draw(Sexy::Graphics& g) override {
        g.SetColor(colour_);
        g.FillRect(x_, y_, 10, 10);
    }
    float seconds() const { return seconds_; }

private:
    int x_, y_;
    Sexy::Color colour_;
    float seconds_ = 0;
};

class GameScreen : public AppFixture {
protected:
    // The attach only queues the screen's push; the calculation carries it out. That same
    // calculation already gathers time in the layers, which the timing test has to clear first.
    void SetUp() override {
        AppFixture::SetUp();
        game = attach(1);
        system().calculate();
        screen = system().game_screen().get();
        ASSERT_NE(screen, nullptr);
    }
    // The controls under a parent, bottom first.
    static std::vector<popcap::Control*> children(popcap::Control& parent) {
        std::vector<popcap::Control*> out;
        // The widget list runs from bottom to top, so comparing it with a list of controls checks
        // the stacking order too.
        for (Sexy::Widget* w : parent.widget()->GetWidgets()) out.push_back(popcap::control_of_widget(w));
        return out;
    }
    // Sent as an action, so the screen's subscription is tested as well. Here layer 1 is the
    // interface control, 2 the interface layer and 3 the top layer.
    void attach_control(popcap::Control* control, int layer, int priority) {
        dispatcher().dispatch(logic::AttachControlAction(control, layer, priority));
    }
    // Renderables are numbered differently from controls: 0 is the scene layer, 1 the interface
    // layer and 2 the top layer. The patch is returned so that the test can read its time.
    boost::shared_ptr<Patch> add(int layer, int x, int y, Sexy::Color colour, int sub_layer = 0) {
        auto patch = boost::make_shared<Patch>(x, y, colour);
        dispatcher().dispatch(logic::AddRenderableAction(patch, layer, sub_layer));
        return patch;
    }
    // Offers an event to the input control as the screen system would.
    template <class Event, class... Args>
    void offer(math::Point2<int> at, bool handled, Args... args) {
        // The position is set on the input before the event is offered, because the input control
        // takes the point from there.
        input.set_cursor_position(at);
        Event event(&input, args...);
        // Marks the event as already taken by another control; the handlers then log "handled"
        // instead of "free".
        if (handled) event.set_processing_control(&other);
        screen->input_control()->process_event(event);
    }
    // The event's own point argument stays 0, 0. The position the handlers report is the cursor
    // position set in offer().
    void move(math::Point2<int> at, bool handled = false) { offer<popcap::PositionEvent>(at, handled, math::Point2<int>()); }
    void press(math::Point2<int> at, bool handled = false) { offer<popcap::SelectPressEvent>(at, handled); }
    void handler(RecordingHandler& h, bool attach = true) {
        dispatcher().dispatch(logic::InputHandlerAction(
            attach ? logic::events::attach_input_handler : logic::events::detach_input_handler, &h));
    }

    boost::shared_ptr<RecordingGame> game;
    // Not owned: the screen system holds the screen, so this pointer must not be used once a
    // detached screen has been released.
    BaseGameScreen* screen = nullptr;
    popcap::Input input;
    // Only its address matters, as some control other than the input control.
    popcap::Control other;
};

TEST_F(GameScreen, AttachingAGamePutsFiveControlsUnderTheRootSizedToTheApplication) {
    // The list is bottom first: input control, scene layer, interface control, interface layer,
    // top layer.
    EXPECT_EQ(children(*screen->control()),
              (std::vector<popcap::Control*>{screen->input_control(), &screen->scene_layer(),
                                             &screen->interface_control(), &screen->interface_layer(),
                                             &screen->top_layer()}));
    const math::Dimensions2<int> window(app.mWidth, app.mHeight);
    EXPECT_EQ(screen->control()->dimensions(), window);
    EXPECT_EQ(screen->scene_layer().dimensions(), window);
    EXPECT_EQ(screen->interface_control().dimensions(), window);
    EXPECT_EQ(screen->top_layer().dimensions(), window);
    // The input control covers no area, unlike the layers, which have the size of the application.
    EXPECT_EQ(screen->input_control()->dimensions(), math::Dimensions2<int>(0, 0));
    EXPECT_EQ(screen->resource_group(), "game");
    screen->detach_game();
    EXPECT_TRUE(children(*screen->control()).empty());
}

TEST_F(GameScreen, HigherPrioritiesEndOnTopWhateverTheAttachOrder) {
    for (bool five_first : {true, false}) {
        // Declared inside the loop, so each pass has new controls. Those of the first pass must
        // leave the layer when they are destroyed, or the second pass would find more than three
        // children.
        popcap::Control plain, one, five;
        screen->interface_control().add_child(&plain); // no priority: stays below
        if (five_first) {
            attach_control(&five, 1, 5);
            attach_control(&one, 1, 1);
        } else {
            attach_control(&one, 1, 1);
            attach_control(&five, 1, 5);
        }
        EXPECT_EQ(children(screen->interface_control()), (std::vector<popcap::Control*>{&plain, &one, &five}))
            << five_first;
    }
}

TEST_F(GameScreen, OfEqualPrioritiesTheLaterAttachedIsOnTop) {
    popcap::Control a, b, c;
    attach_control(&a, 2, 3);
    attach_control(&b, 2, 3);
    attach_control(&c, 2, 1);
    // Priority 1 goes below the two of priority 3, although it was attached last; a and b keep
    // their attach order.
    EXPECT_EQ(children(screen->interface_layer()), (std::vector<popcap::Control*>{&c, &a, &b}));
    attach_control(&a, 2, 3); // attached again: now the later one
    EXPECT_EQ(children(screen->interface_layer()), (std::vector<popcap::Control*>{&c, &b, &a}));
}

TEST_F(GameScreen, AControlMovedToAnotherParentLeavesTheFirstOrdering) {
    popcap::Control moved, low, high;
    attach_control(&moved, 1, 9);
    attach_control(&low, 1, 1);
    popcap::Control elsewhere;
    elsewhere.add_child(&moved);
    // This attach makes the layer sort its children again. The control moved away had priority 9
    // and must neither be pulled back nor keep its entry.
    attach_control(&high, 1, 2);
    EXPECT_EQ(children(screen->interface_control()), (std::vector<popcap::Control*>{&low, &high}));
    std::int32_t priority = 0;
    EXPECT_FALSE(screen->priority_of(&screen->interface_control(), &moved, priority));
    // Back on the layer without a priority, it stays below the prioritised ones.
    screen->interface_control().add_child(&moved);
    attach_control(&low, 1, 1);
    // Had the old priority 9 survived, the returned control would be on top of the ones with 1 and
    // 2.
    EXPECT_EQ(children(screen->interface_control()), (std::vector<popcap::Control*>{&moved, &low, &high}));
}

TEST_F(GameScreen, ANewControlInADeadOnesStorageInheritsNoPriority) {
    // Placement new puts the second control at exactly the first one's address, so a priority
    // remembered by address alone would pass to the wrong control. The buffer needs the alignment
    // of a control.
    alignas(popcap::Control) unsigned char storage[sizeof(popcap::Control)];
    auto* dead = new (storage) popcap::Control();
    attach_control(dead, 3, 10);
    dead->~Control();
    auto* reborn = new (storage) popcap::Control();
    screen->top_layer().add_child(reborn);
    popcap::Control five;
    attach_control(&five, 3, 5);
    // With a left-over priority of 10 the new control would be above the one with 5; without a
    // priority it stays below.
    EXPECT_EQ(children(screen->top_layer()), (std::vector<popcap::Control*>{reborn, &five}));
    std::int32_t priority = 0;
    EXPECT_FALSE(screen->priority_of(&screen->top_layer(), reborn, priority));
    // The buffer does not destroy what was built in it, so the destructor is called by hand while
    // the storage still exists.
    reborn->~Control();
}

TEST_F(GameScreen, UnknownLayerIndicesAreIgnored) {
    popcap::Control c;
    // 4 and -1 lie just outside the control layers at either end, and the control is left without
    // a parent.
    attach_control(&c, 4, 1);
    attach_control(&c, -1, 1);
    EXPECT_EQ(c.parent(), nullptr);
    // Renderable layers end at 2, so index 3 is dropped and nothing waits in any of the three.
    auto lost = add(3, 0, 0, Sexy::Color(1, 2, 3));
    for (RenderLayerControl* layer : {&screen->scene_layer(), &screen->interface_layer(), &screen->top_layer()})
        EXPECT_EQ(layer->layers().pending_count(), 0u);
    screen->set_sub_layer_min_priority(3, 0, 5); // nothing
    // Naming sub-layer 4 makes the list grow to hold indices 0 to 4, hence the count of 5.
    screen->set_sub_layer_min_priority(2, 4, 7);
    ASSERT_EQ(screen->top_layer().layers().layer_count(), 5u);
    EXPECT_EQ(screen->top_layer().layers().layer(4).min_depth, 7);
}

TEST_F(GameScreen, EachLayerGathersTimeOnlyWhileEnabledAndTheTopLayerAlways) {
    auto scene = add(0, 0, 0, Sexy::Color(255, 0, 0));
    auto interface = add(1, 20, 0, Sexy::Color(0, 255, 0));
    auto top = add(2, 40, 0, Sexy::Color(0, 0, 255));
    Sexy::MemoryImage image(app.mWidth, app.mHeight);
    Sexy::Graphics g(&image);
    const auto draw = [&] {
        for (RenderLayerControl* layer : {&screen->scene_layer(), &screen->interface_layer(), &screen->top_layer()})
            layer->on_draw(&g);
    };
    // Drawing hands the gathered time to the patches and empties the layers. After it all three
    // patches have the same total, so one `before` serves for each of them.
    draw(); // what the frame of the attach gathered
    const float before = top->seconds();
    // The indices here are those of attach_control: 0 is the scene layer and 2 the interface
    // layer.
    screen->freeze_control_layer(0, true);  // the scene layer
    screen->freeze_control_layer(2, false); // the interface layer stays enabled
    screen->calculate();
    EXPECT_FLOAT_EQ(screen->scene_layer().pending_seconds(), 0.0f);
    EXPECT_FLOAT_EQ(screen->interface_layer().pending_seconds(), 0.01f);
    EXPECT_FLOAT_EQ(screen->top_layer().pending_seconds(), 0.01f);
    // Drawing applies what was gathered.
    draw();
    // The frozen layer is still drawn, but it had no time to hand on, so its patch stays at the
    // old total.
    EXPECT_FLOAT_EQ(scene->seconds(), before);
    EXPECT_FLOAT_EQ(interface->seconds(), before + 0.01f);
    EXPECT_FLOAT_EQ(top->seconds(), before + 0.01f);
    EXPECT_FLOAT_EQ(screen->top_layer().pending_seconds(), 0.0f);
    // While the screen system is paused no layer gathers time.
    dispatcher().dispatch(logic::BaseAction(logic::events::pause));
    // The pause stops the top layer too, which cannot be frozen by the calls above. The next
    // calculation after the resume gathers one step, with nothing made up for the pause.
    screen->calculate();
    EXPECT_FLOAT_EQ(screen->top_layer().pending_seconds(), 0.0f);
    dispatcher().dispatch(logic::BaseAction(logic::events::resume));
    screen->calculate();
    EXPECT_FLOAT_EQ(screen->top_layer().pending_seconds(), 0.01f);
}

TEST_F(GameScreen, AFakeGameDrawsInItsThreeLayersAndIsDetached) {
    // Each patch is 10 pixels wide: the scene's covers x 0 to 9, the top layer's 10 to 19 and the
    // interface layer's 20 to 29. The samples at 5, 15 and 25 fall in the middle of each.
    add(0, 0, 0, Sexy::Color(255, 0, 0));
    add(1, 20, 0, Sexy::Color(0, 255, 0));
    add(2, 10, 0, Sexy::Color(0, 0, 255)); // the top layer covers the scene's right half
    system().calculate();
    Sexy::MemoryImage image(app.mWidth, app.mHeight);
    Sexy::Graphics g(&image);
    app.mWidgetManager->DrawWidgetsTo(&g);
    // Masks out the alpha byte, so only the colours are compared.
    const auto pixel = [&](int x, int y) { return image.GetBits()[y * image.mWidth + x] & 0xFFFFFFu; };
    EXPECT_EQ(pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(pixel(15, 5), 0x0000FFu);
    EXPECT_EQ(pixel(25, 5), 0x00FF00u);
    std::weak_ptr<BaseGameScreen> kept = system().game_screen();
    session().detach_game();
    system().calculate();
    system().calculate();
    EXPECT_TRUE(kept.expired());
    EXPECT_TRUE(system().is_empty());
}

TEST_F(GameScreen, APausedGameReceivesNoInputAndItsFirstClickAfterwardsSendsThePosition) {
    RecordingHandler h;
    handler(h);
    EXPECT_EQ(h.log, (std::vector<std::string>{"position 0 0 handled"})); // told the last point at once
    h.log.clear();
    // While the game is not running the move is dropped and the last point stays at 0, 0. The
    // first press afterwards finds the cursor at 30, 40 and therefore sends the position before
    // the press.
    game->set_running(false);
    move({30, 40});
    press({30, 40});
    EXPECT_TRUE(h.log.empty());
    game->set_running(true);
    press({30, 40}, true);
    EXPECT_EQ(h.log, (std::vector<std::string>{"position 30 40 handled", "press handled"}));
    h.log.clear();
    // The cursor has not moved since the last event, so no position precedes these three.
    press({30, 40});
    offer<popcap::SelectReleaseEvent>({30, 40}, false);
    offer<popcap::KeyPressEvent>({30, 40}, false, 119);
    EXPECT_EQ(h.log, (std::vector<std::string>{"press free", "release free", "key 119"}));
}

TEST_F(GameScreen, AMoveOutsideTheRootIsIgnored) {
    RecordingHandler h;
    handler(h);
    move({100, 50});
    h.log.clear();
    // Five pixels past the right edge: the handler hears nothing and the stored point stays, so
    // the press at the old point needs no new position.
    move({app.mWidth + 5, 50});
    EXPECT_TRUE(h.log.empty());
    EXPECT_EQ(screen->input_control()->last_point(), math::Point2<int>(100, 50));
    press({100, 50}); // the same point: no position first
    EXPECT_EQ(h.log, (std::vector<std::string>{"press free"}));
}

TEST_F(GameScreen, AHandlerAttachedDuringAPressGetsOnlyLaterEvents) {
    RecordingHandler first, late;
    // The size check lets the hook attach the second handler once only, on the first press.
    first.on_press_hook = [&] {
        if (screen->input_control()->handlers().size() == 1) handler(late);
    };
    handler(first);
    late.log.clear();
    // The press is at the stored point 0, 0, so the log of the late handler can hold only what the
    // attach itself sent.
    press({0, 0});
    EXPECT_EQ(late.log, (std::vector<std::string>{"position 0 0 handled"})); // only the attach's point
    press({0, 0});
    EXPECT_EQ(late.log.back(), "press free");
}

TEST_F(GameScreen, AHandlerDetachingDuringThePositionWalkKeepsTheWalkWhole) {
    RecordingHandler a, b, c, added;
    handler(a);
    handler(b);
    handler(c);
    // Set after the attach, so the position sent then does not run it. The log holds two entries
    // at the move: one from the attach and one from the move.
    a.on_position_hook = [&] {
        if (a.log.size() == 2) {
            handler(a, false); // itself
            handler(c, false); // and one not reached yet
            handler(added);
        }
    };
    b.log.clear();
    c.log.clear();
    move({7, 8});
    // The first handler has removed itself from under the walk, and the second must be neither
    // skipped nor called twice.
    EXPECT_EQ(b.log, (std::vector<std::string>{"position 7 8 free"}));
    EXPECT_TRUE(c.log.empty());
    // Attached meanwhile: told the new last point, then reached by the walk.
    EXPECT_EQ(added.log, (std::vector<std::string>{"position 7 8 handled", "position 7 8 free"}));
    // The order of the remaining handlers is kept, with the new one at the end.
    EXPECT_EQ(screen->input_control()->handlers(), (std::vector<logic::BaseInputHandler*>{&b, &added}));
    handler(c, false); // twice: nothing
    EXPECT_EQ(screen->input_control()->handlers().size(), 2u);
}

TEST_F(GameScreen, AHandlerDetachedDuringAPressIsNotCalledAfterwards) {
    RecordingHandler a, b;
    handler(a);
    handler(b);
    // The first handler removes the second before its turn. A detached handler may already be
    // gone, so the walk must not call it from an old copy of the list.
    a.on_press_hook = [&] { handler(b, false); };
    b.log.clear();
    press({0, 0});
    EXPECT_TRUE(b.log.empty());
}

TEST_F(GameScreen, TheInputControlWantsCursorAndKeyEventsAndNeverProcessesThem) {
    RecordingHandler h;
    handler(h);
    popcap::PositionEvent moved(&input, {});
    popcap::KeyPressEvent key(&input, 65);
    popcap::events::ActivatedEvent other_kind(1);
    EXPECT_TRUE(screen->input_control()->filter_event(moved));
    EXPECT_TRUE(screen->input_control()->filter_event(key));
    EXPECT_FALSE(screen->input_control()->filter_event(other_kind));
    // Returning false leaves the event unclaimed, even though a handler is attached and has been
    // told of it.
    EXPECT_FALSE(screen->input_control()->process_event(moved));
    EXPECT_FALSE(screen->input_control()->process_event(key));
}

} // namespace
