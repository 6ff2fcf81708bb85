// The game screen: its panel, counted layers, the scene loader thread, the
// game menu's results and the camera picture.
#include "InterfaceTestSupport.h"

#include "orvex/brisvale/CreateInputMaskControl.h"
#include "orvex/brisvale/ImageEffectRenderables.h"
#include "orvex/brisvale/GameMenuScreen.h"
#include "orvex/brisvale/OptionsScreen.h"

#include <orvex/popcap_game/gui/LoadingScreen.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/Widget.h>
#include <sexy/Window.h>

#include <SDL.h>

using namespace interface_test;

namespace {

// Counts "start_resources_loading" and "resources_loaded".
class LoadEvents {
public:
    // Both handlers capture this, so the object has to stay at one address while it is registered;
    // the fixture keeps it behind a unique_ptr.
    explicit LoadEvents(logic::ActionDispatcher& dispatcher) : registrations_(&dispatcher) {
        registrations_.register_action(logic::events::start_resources_loading, [this](const logic::BaseAction&) { ++started; });
        registrations_.register_action(logic::events::resources_loaded, [this](const logic::BaseAction&) { ++loaded; });
    }
    int started = 0;
    int loaded = 0;

private:
    // Declared last and so destroyed first, before the counters its handlers write to.
    logic::PacketActionRegistrator registrations_;
};

// Steps that throw at the given step.
class ThrowingResources : public StepResources {
public:
    // throw_at counts from one: with 3, two steps go to the base class and the third call throws.
    ThrowingResources(int total, int throw_at) : StepResources(total), throw_at_(throw_at) {}
    bool load_next() override {
        if (steps + 1 == throw_at_) {
            // The failing step is counted before the throw, so a test can wait for the count to
            // reach it. A walk that went on regardless would then compare 4 with 3, fall through
            // to the base class and push the count further, which a test can see.
            ++steps;
            throw std::runtime_error("damaged resource");
        }
        return StepResources::load_next();
    }

private:
    int throw_at_;
};

// Fixture with a game attached and its screen at hand. The recorder keeps the order of the events
// the screen sends, while LoadEvents counts the two loading events; tests drive the screen through
// the dispatcher and then call system().calculate() for the work that is left to the next pass.
class GameScreen : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The game is attached before the listeners exist, so events sent during the attachment
        // stay out of the recorded flow that tests compare as a whole.
        screen_ = attach_game();
        // A fatal failure here keeps the test body from running, so the bodies use screen_ without
        // a null check.
        ASSERT_NE(screen_, nullptr);
        recorder_ = std::make_unique<Recorder>(dispatcher());
        events_ = std::make_unique<LoadEvents>(dispatcher());
    }
    void TearDown() override {
        // The listeners are registered on the dispatcher of the base fixture, so they go before
        // the base is torn down.
        recorder_.reset();
        events_.reset();
        AppFixture::TearDown();
    }
    // The sense of value depends on the action: for show_control_layer false hides the layer, for
    // freeze_control_layer true freezes it.
    void layer(const logic::ActionId& id, int index, bool value) {
        dispatcher().dispatch(bv::ControlLayerAction(id, index, value));
    }
    // A scene whose resources are the given steps, attached to the screen.
    boost::shared_ptr<logic::BaseScene> attach_scene(const boost::shared_ptr<StepResources>& steps) {
        // The steps have to be in the scene before it is dispatched, because loading is expected
        // to have begun by the time attach_scene returns. The scene is handed back so that a test
        // can detach the same one.
        auto scene = boost::make_shared<logic::BaseScene>("cellar");
        scene->add_object(steps);
        dispatcher().dispatch(bv::SceneAction(logic::events::attach_scene, scene));
        return scene;
    }
    template <class Pred>
    static bool wait_for(Pred pred) {
        // Polls for at least five seconds before giving up. The predicate runs once more for the
        // return value, so it must have no side effects and must stay true once it has become
        // true.
        for (int i = 0; i < 5000 && !pred(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return pred();
    }
    // The flow without the test's own scene events.
    std::vector<std::string> flow() const {
        // rfind with position 0 can match only at the start of the string, so the test below drops
        // events by prefix and keeps the others in their order.
        std::vector<std::string> out;
        for (const std::string& e : recorder_->flow())
            if (e.rfind("attach ", 0) != 0 && e.rfind("detach ", 0) != 0) out.push_back(e);
        return out;
    }
    // Counts exact matches in the whole recorded flow, including the scene events that flow()
    // leaves out.
    int count(const std::string& event) const {
        const auto flow = recorder_->flow();
        return static_cast<int>(std::count(flow.begin(), flow.end(), event));
    }

    // Not owned. It dangles once a test has detached the game and calculate() has released the
    // screen.
    bv::BrisvaleGameScreen* screen_ = nullptr;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<LoadEvents> events_;
};

TEST_F(GameScreen, ThePanelLiesOnTheInterfaceControlAtPriorityZeroAndIsRebuiltForANewWindow) {
    // Holding the first panel keeps it alive past the rebuild. Its address can't be reused by the
    // new panel, so the inequality below means something, and its parent can still be read
    // afterwards.
    const boost::shared_ptr<bv::InterfaceControl> panel = screen_->interface_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(dynamic_cast<bv::BVInterfaceControl*>(panel.get()), nullptr);
    EXPECT_EQ(panel->game(), game_.get());
    EXPECT_EQ(panel->parent(), &screen_->interface_control());
    // Starts at a value other than the expected 0, so the check passes only if priority_of()
    // really writes the result.
    std::int32_t priority = -1;
    ASSERT_TRUE(screen_->priority_of(&screen_->interface_control(), panel.get(), priority));
    EXPECT_EQ(priority, 0);
    EXPECT_EQ(panel->dimensions(), math::Dimensions2<int>(1024, 768));

    dispatcher().dispatch(logic::BaseAction(logic::events::make_app_window));
    ASSERT_NE(screen_->interface_panel(), nullptr);
    EXPECT_NE(screen_->interface_panel(), panel);
    EXPECT_EQ(screen_->interface_panel()->parent(), &screen_->interface_control());
    // The old panel has been taken off the interface control, not just covered by the new one.
    EXPECT_EQ(panel->parent(), nullptr);

    // No calculate() follows, so the screen itself still exists and can be asked for its panel.
    session().detach_game();
    EXPECT_EQ(screen_->interface_panel(), nullptr);
}

TEST_F(GameScreen, EachHideNeedsAShowAndEachFreezeAnUnfreeze) {
    const logic::ActionId& show = logic::events::show_control_layer;
    const logic::ActionId& freeze = logic::events::freeze_control_layer;
    // Two hides and one show leave one hide open, so the layer stays hidden until the second show.
    layer(show, 1, false);
    layer(show, 1, false);
    layer(show, 1, true);
    EXPECT_FALSE(screen_->interface_control().is_visible());
    layer(show, 1, true);
    EXPECT_TRUE(screen_->interface_control().is_visible());
    // Above 1: the interface layer; the top layer is never hidden.
    layer(show, 2, false);
    EXPECT_FALSE(screen_->interface_layer().is_visible());
    EXPECT_TRUE(screen_->top_layer().is_visible());
    EXPECT_TRUE(screen_->scene_layer().is_visible());
    // An unmatched show keeps a later single hide from hiding.
    layer(show, 0, true);
    // The extra show counts as credit: plus one, then back to zero, and the layer stays visible. A
    // count that stopped at zero on the show would let this hide take effect.
    layer(show, 0, false);
    EXPECT_TRUE(screen_->scene_layer().is_visible());

    // Freezing counts in the same way: two freezes less one leave the layer disabled, and the
    // second unfreeze brings the count to 0.
    layer(freeze, 0, true);
    layer(freeze, 0, true);
    layer(freeze, 0, false);
    EXPECT_FALSE(screen_->scene_layer().is_enabled());
    layer(freeze, 0, false);
    EXPECT_TRUE(screen_->scene_layer().is_enabled());
    EXPECT_EQ(screen_->freeze_count(0), 0);
}

TEST_F(GameScreen, AnIdleResourceManagerShowsNoProgressAndSendsNothing) {
    // close_manager() is not called, so the manager is idle when the scene arrives and the screen
    // starts no loader, although the scene has 50 steps to offer.
    auto steps = boost::make_shared<StepResources>(50);
    attach_scene(steps);
    EXPECT_FALSE(screen_->is_loading());
    EXPECT_EQ(screen_->progress_renderable(), nullptr);
    EXPECT_TRUE(flow().empty());
    EXPECT_EQ(events_->started, 0);
    EXPECT_EQ(events_->loaded, 0);
    EXPECT_EQ(steps->steps, 0);
}

TEST_F(GameScreen, AFullWalkBehindTheProgressPictureEndsWithResourcesLoadedOnce) {
    // The closed manager keeps loading from ending even after the last step, which lets the test
    // look at the states in between at its leisure.
    close_manager();
    auto steps = boost::make_shared<StepResources>(50);
    attach_scene(steps);
    // No calculate() has run yet: loading starts while attach_scene is being dispatched.
    ASSERT_TRUE(screen_->is_loading());
    ASSERT_NE(screen_->progress_renderable(), nullptr);
    EXPECT_TRUE(app_.mLoadingMode);
    // The order counts: the progress picture is added first and only then is the interface layer
    // hidden.
    EXPECT_EQ(flow(), (std::vector<std::string>{"renderable 1 0", "show 1 false"}));
    EXPECT_EQ(events_->started, 1);
    EXPECT_FALSE(screen_->interface_control().is_visible());
    // The steps are walked on the loader thread, so the test has to wait for them and can't expect
    // a count at once.
    ASSERT_TRUE(wait_for([&] { return steps->loaded_count() == 50; }));
    // All 50 steps are done, yet this pass must not end the loading, since the manager is still
    // closed.
    system().calculate();
    EXPECT_TRUE(screen_->is_loading()) << "the loader stops when the manager is idle";
    EXPECT_EQ(events_->loaded, 0);

    open_manager();
    // The end of loading is noticed in calculate(), on the calling thread. The picture, the
    // loading mode, the layer and the event are all settled in this one pass.
    system().calculate();
    EXPECT_FALSE(screen_->is_loading());
    EXPECT_FALSE(screen_->loader_running());
    EXPECT_EQ(screen_->progress_renderable(), nullptr);
    EXPECT_FALSE(app_.mLoadingMode);
    // Exactly one show answers the one hide. As shows and hides are counted, a second one would
    // leave a credit that swallows a later hide.
    EXPECT_EQ(count("show 1 true"), 1);
    EXPECT_TRUE(screen_->interface_control().is_visible());
    EXPECT_EQ(events_->loaded, 1);
    // A further pass finds nothing left to finish and must not announce the resources again.
    system().calculate();
    EXPECT_EQ(events_->loaded, 1);
}

TEST_F(GameScreen, DetachingTheSceneMidWalkJoinsTheLoaderWithoutResourcesLoaded) {
    close_manager();
    auto steps = boost::make_shared<StepResources>(50, 2);
    const auto scene = attach_scene(steps);
    // Waits until the walk is under way, so that the detach meets a running loader and not one
    // that has yet to start.
    ASSERT_TRUE(wait_for([&] { return steps->steps >= 3; }));
    dispatcher().dispatch(bv::SceneAction(logic::events::detach_scene, scene));
    EXPECT_FALSE(screen_->loader_running());
    EXPECT_FALSE(screen_->is_loading());
    // Read after the dispatch has returned. The loader must be joined by then, which makes this
    // number final; the pause below gives a thread that was still running time to betray itself.
    const int walked = steps->steps;
    EXPECT_LT(walked, 50);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(steps->steps, walked) << "nothing steps after the join";
    // The interface comes back although loading was cut short, because the hide sent at the start
    // needs its show. Only the resources_loaded event is left out.
    EXPECT_EQ(count("show 1 true"), 1);
    EXPECT_EQ(events_->loaded, 0);
}

TEST_F(GameScreen, LosingTheFocusWhileLoadingOpensTheMenuOnceLoadingEnded) {
    // Without this switch a lost focus opens no menu, as the next test checks.
    set_config(cv::debug_pause_on_lost_focus, true);
    close_manager();
    attach_scene(boost::make_shared<StepResources>(5));
    dispatcher().dispatch(logic::BaseAction(logic::events::app_lost_focus));
    // During loading the request is only remembered; the calculate() below must leave it pending
    // while the manager is closed.
    EXPECT_TRUE(screen_->game_menu_wanted());
    system().calculate();
    EXPECT_EQ(screen_->game_menu(), nullptr);
    open_manager();
    // One pass both ends the loading and opens the menu, and it clears the request so that the
    // menu isn't opened again.
    system().calculate();
    EXPECT_NE(screen_->game_menu(), nullptr);
    EXPECT_FALSE(screen_->game_menu_wanted());
}

TEST_F(GameScreen, LosingTheFocusWithoutTheSwitchOpensNoMenu) {
    dispatcher().dispatch(logic::BaseAction(logic::events::app_lost_focus));
    system().calculate();
    EXPECT_EQ(screen_->game_menu(), nullptr);
}

TEST_F(GameScreen, AThrowingStepEndsTheWalkAndTheLoaderStopsCleanly) {
    close_manager();
    auto steps = boost::make_shared<ThrowingResources>(50, 3);
    attach_scene(steps);
    ASSERT_TRUE(wait_for([&] { return steps->steps >= 3; }));
    // Time for a walk that had swallowed the exception and gone on to count a fourth step.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(steps->steps, 3) << "the walk ends at the failed step";
    open_manager();
    // A failed walk still lets the screen leave its loading state once the manager is idle, but
    // resources_loaded stays unsent because not all the steps were done.
    system().calculate();
    EXPECT_FALSE(screen_->is_loading());
    EXPECT_EQ(events_->loaded, 0);
}

TEST_F(GameScreen, DestroyingTheScreenWhileLoadingJoinsTheLoader) {
    close_manager();
    // Enough steps that the walk is still going when the screen is destroyed. The test shares
    // ownership of them, so the count can be read after the screen is gone.
    auto steps = boost::make_shared<StepResources>(1000, 1);
    attach_scene(steps);
    ASSERT_TRUE(wait_for([&] { return steps->steps >= 1; }));
    session().detach_game();
    // The detach alone leaves the screen in place; this pass releases it, and the loader has to be
    // joined before the screen's members go.
    system().calculate();
    EXPECT_EQ(system().game_screen(), nullptr);
    const int walked = steps->steps;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(steps->steps, walked);
}

TEST_F(GameScreen, TheMenuResultsResumeOpenTheOptionsOrSaveAndLeave) {
    auto user = boost::shared_ptr<logic::User>(new logic::User(L"Ann", "1"));
    // The saved game's file name is built from the user, so the session needs one before result 3
    // is chosen.
    session().set_user(user);
    // 1 resumes, 2 opens the options, 3 saves and leaves. 3 has to come last, since it destroys
    // the screen the other rounds work on.
    for (const int result : {1, 2, 3}) {
        SCOPED_TRACE(result);
        dispatcher().dispatch(logic::BaseAction(logic::events::want_game_menu));
        const std::shared_ptr<bv::GameMenuScreen> menu = screen_->game_menu();
        ASSERT_NE(menu, nullptr);
        // The menu exists as soon as the action is dispatched, but it becomes the top screen only
        // in the next pass.
        system().calculate();
        EXPECT_EQ(system().top(), menu);
        // A weak pointer watches the screen without keeping it alive; a shared one would defeat
        // the expiry check below.
        const std::weak_ptr<orvex::popcap_game::gui::BaseGameScreen> game_screen = system().game_screen();
        menu->choose(result);
        system().calculate();
        if (result == 3) {
            // Saving and leaving releases the game screen: screen_ is gone.
            EXPECT_TRUE(game_screen.expired());
            EXPECT_EQ(system().game_screen(), nullptr);
            EXPECT_TRUE(fs::exists(bv::saved_game_file_name(*user, 0)));
            EXPECT_FALSE(system().game_attached());
            continue;
        }
        EXPECT_EQ(screen_->game_menu(), nullptr);
        if (result == 1) {
            EXPECT_EQ(screen_->options_screen(), nullptr);
            EXPECT_TRUE(system().game_attached());
        } else if (result == 2) {
            ASSERT_NE(screen_->options_screen(), nullptr);
            system().calculate();
            EXPECT_EQ(system().top(), screen_->options_screen());
            // Escape closes the options, and the screen drops its pointer to them in the pass that
            // follows.
            screen_->options_screen()->on_escape();
            system().calculate();
            EXPECT_EQ(screen_->options_screen(), nullptr);
        }
    }
}

TEST_F(GameScreen, OnlyDesignModeNamesTheAttachedSceneInTheTitle) {
    // A real but hidden window is needed, because the title is read back through SDL. The matching
    // SDL_QuitSubSystem is at the end of the test.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    HWND__ window;
    window.sdl = SDL_CreateWindow("start", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window.sdl, nullptr);
    app_.mHWnd = &window;
    app_.mTitle = L"Brisvale";
    auto scene = boost::make_shared<logic::BaseScene>("cellar");
    std::vector<std::string> titles;
    // Design mode off comes first: attach and detach both leave "start" in place. With it on, the
    // attach adds the scene's name to the application title and the detach takes it off again.
    for (const bool design : {false, true}) {
        set_config(cv::debug_design_mode, design);
        dispatcher().dispatch(bv::SceneAction(logic::events::attach_scene, scene));
        titles.push_back(SDL_GetWindowTitle(window.sdl));
        dispatcher().dispatch(bv::SceneAction(logic::events::detach_scene, scene));
        titles.push_back(SDL_GetWindowTitle(window.sdl));
    }
    // The application object outlives this test's local window, so the pointer is cleared before
    // the window goes.
    app_.mHWnd = nullptr;
    SDL_DestroyWindow(window.sdl);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_EQ(titles, (std::vector<std::string>{"start", "start", "Brisvale - cellar", "Brisvale"}));
}

TEST_F(GameScreen, AnInputMaskEditorReplacesTheLastOnTheInterfaceLayerUntilItIsFinished) {
    auto target = boost::make_shared<bv::RenderableSceneObject>("door", 0);
    popcap::Control* layer = screen_->control_layer(2);
    ASSERT_NE(layer, nullptr);
    // Counting from the number of widgets already there keeps the test independent of what else
    // lies on the layer.
    const std::size_t children = layer->widget()->mWidgets.size();
    dispatcher().dispatch(bv::CreateInputMaskAction(target));
    bv::CreateInputMaskControl* first = screen_->input_mask_editor();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->target(), target);
    EXPECT_EQ(first->parent(), layer);
    std::int32_t priority = -1;
    ASSERT_TRUE(screen_->priority_of(layer, first, priority));
    EXPECT_EQ(priority, 0);

    dispatcher().dispatch(bv::CreateInputMaskAction(target));
    bv::CreateInputMaskControl* second = screen_->input_mask_editor();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->parent(), layer);
    // One more child than before, not two: the second editor took the place of the first.
    EXPECT_EQ(layer->widget()->mWidgets.size(), children + 1) << "the first editor left the layer";

    // A pass over an unfinished editor must leave it where it is.
    system().calculate();
    EXPECT_EQ(screen_->input_mask_editor(), second);
    popcap::Input input;
    second->process_event(popcap::KeyPressEvent(&input, 27));
    system().calculate();
    EXPECT_EQ(screen_->input_mask_editor(), nullptr);
}

TEST_F(GameScreen, TheCameraPictureComesUpFromTheObjectIntoThePanelThenShowsTheInterface) {
    auto camera = boost::make_shared<bv::RenderableSceneObject>("camera", 0);
    camera->set_position(math::Point2<int>{300, 200});
    camera->set_dimensions({100, 60});
    // Hides the interface by hand, so that the single show sent at the end of the flight balances
    // it and makes the layer visible again.
    layer(logic::events::show_control_layer, 1, false);
    boost::shared_ptr<orvex::popcap_game::BaseRenderable> added;
    // Registered before the camera action is sent, as the renderable is caught while that action
    // is being dispatched. The cast in the handler relies on add_renderable being sent as an
    // AddRenderableAction.
    logic::PacketActionRegistrator adds(&dispatcher());
    adds.register_action(logic::events::add_renderable, [&](const logic::BaseAction& a) {
        added = static_cast<const logic::AddRenderableAction&>(a).renderable;
    });
    dispatcher().dispatch(bv::TakeCameraAction(camera.get()));
    ASSERT_EQ(count("renderable 1 0"), 1);
    const auto flight = boost::dynamic_pointer_cast<bv::ComeUpFromPointImageRenderable>(added);
    ASSERT_NE(flight, nullptr);
    ASSERT_NE(flight->image(), nullptr);
    EXPECT_EQ(flight->image()->GetWidth(), 1024) << "a picture of the panel";
    // 300 + 100 / 2 = 350 and 200 + 60 / 2 = 230.
    EXPECT_EQ(flight->current(), (math::Point2<int>{350, 230})) << "from the object's centre";
    EXPECT_FLOAT_EQ(flight->speed(), 500.0f);
    flight->update(0.01f);
    // 500 + 5000 * 0.01 = 550.
    EXPECT_FLOAT_EQ(flight->speed(), 550.0f) << "speeding up by 5000 px/s²";
    // From here the layer moves the flight, which shows that the picture really lies on it. The
    // loop ends with the first show event; 200 rounds of 0.01 s are a limit for a flight that
    // doesn't arrive.
    for (int i = 0; i < 200 && count("show 1 true") == 0; ++i) {
        screen_->interface_layer().update(0.01f);
        Sexy::MemoryImage image(1024, 768);
        Sexy::Graphics g(&image);
        screen_->interface_layer().on_draw(&g);
    }
    EXPECT_EQ(count("show 1 true"), 1);
    EXPECT_EQ(flight->current(), screen_->interface_panel()->position()) << "into the panel";
    EXPECT_TRUE(screen_->interface_control().is_visible());
}

TEST(ComeUpFromPoint, SpeedsUpAlongItsWayAndArrivesOnce) {
    auto image = std::make_shared<Sexy::MemoryImage>(10, 10);
    bv::ComeUpFromPointImageRenderable flight(image, {0, 0}, {1000, 0}, 500.0f);
    flight.set_acceleration(5000.0f);
    int finished = 0;
    flight.set_finish_callback([&] { ++finished; });
    flight.update(0.1f);
    // The step uses the speed from before the update: 500 * 0.1 = 50 px, a progress of 50 / 1000.
    // Only then does the speed rise by 5000 * 0.1 to 1000, so the next update moves 100 px, to
    // 150.
    EXPECT_EQ(flight.current(), (math::Point2<int>{50, 0}));
    EXPECT_FLOAT_EQ(flight.progress(), 0.05f);
    EXPECT_FLOAT_EQ(flight.speed(), 1000.0f);
    flight.update(0.1f);
    EXPECT_EQ(flight.current(), (math::Point2<int>{150, 0}));
    // By the same rule the positions go on as 300, 500 and 750, and the next step of 300 px would
    // overshoot to 1050. The flight has to stop at exactly 1000 and call back once.
    for (int i = 0; i < 20 && !flight.is_removed(); ++i) flight.update(0.1f);
    EXPECT_EQ(flight.current(), (math::Point2<int>{1000, 0}));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(flight.is_removed());
}

} // namespace
