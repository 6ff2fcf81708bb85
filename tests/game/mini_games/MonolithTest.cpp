// The monolith: phases read from the level data (at most ten), the
// demonstration's delayed lights and sounds, clicks during it, a miss that
// replays, a solved phase, completion and removal, and a restored game.
#include "HostTestSupport.h"

#include "orvex/brisvale/MonolithMiniGameSceneObject.h"
#include "orvex/brisvale/SceneObjectAction.h"

#include "stream_test_support.h"

#include "LogCount.h"

#include <limits>

using namespace host_test;

namespace {

// Drives one mini-game object by hand: open() writes the level data and adds the object to the
// scene, update() moves the clock, and click() sends plate clicks through the session's
// dispatcher. Results are read from the object's own state, from the scene's waiting actions as
// text, and from the log. Clicks count only once a demonstration has run out, so the tests call
// run_out() or step past it before they play. At the default times a show of n plates lasts 2n -
// 0.5 seconds, and a solved phase pauses for 0.75 seconds before the game moves on.
class Monolith : public HostFixture {
protected:
    // One phase of the plates per entry, all times at their defaults.
    void open(const std::vector<std::string>& phases, int count = -1) {
        // A negative count stands for the number of phases given; any other value is written as it
        // is, so the declared count can differ from the elements that follow.
        std::string level = "<mini_games><mono phases_count=\"" +
                            std::to_string(count < 0 ? static_cast<int>(phases.size()) : count) + "\">";
        // The element names keep the spelling "pahse_", which also appears in the path that the
        // data warning test looks for.
        for (std::size_t i = 0; i < phases.size(); ++i)
            level += "<pahse_" + std::to_string(i) + " plates=\"" + phases[i] + "\"/>";
        world(level + "</mono></mini_games>");
        mono_ = boost::make_shared<bv::MonolithMiniGameSceneObject>("mono");
        scene_->add_object(mono_);
    }
    // The scene's waiting actions as "type name delay time".
    std::vector<std::string> waiting() const {
        std::vector<std::string> out;
        for (const bv::DelayedAction& d : scene_->delayed_actions()) {
            // at() throws when an action has no name or action_delay, so this list suits only
            // scenes whose waiting actions carry both. The two other times are added when present.
            const auto& p = d.action->params();
            std::string text = d.action->name() + " " + p.at("name") + " " + p.at("action_delay");
            for (const char* key : {"show_time", "hide_time"})
                if (p.count(key)) text += " " + p.at(key);
            out.push_back(text);
        }
        return out;
    }
    void click(const std::string& name) {
        const auto plate = boost::make_shared<bv::MaterialSceneObject>(name, 1);
        // The plate is made for this one event and is not added to the scene here; a name that the
        // phase does not list therefore serves as a wrong plate.
        session_->action_dispatcher().dispatch(bv::SceneObjectAction(logic::events::click_material_object, plate));
    }
    // Runs out the demonstration and the delayed actions.
    void run_out() {
        // Six seconds outlast a show of up to three plates (5.5 s). Four plates would take 7.5 s
        // and still be running afterwards.
        update(6.0f);
        update(0.1f);
    }
    // Shared ownership keeps the object alive after the scene lets it go, so a test can still ask
    // for its state.
    boost::shared_ptr<bv::MonolithMiniGameSceneObject> mono_;
};

TEST_F(Monolith, TwelvePhasesUseTheFirstTen) {
    open(std::vector<std::string>(12, "a"));
    EXPECT_EQ(mono_->phases().size(), 10u);
    EXPECT_EQ(mono_->phase_index(), 0);
}

TEST_F(Monolith, TheDemonstrationLightsEachPlateInTurnFromHalfASecond) {
    open({"a; b;c"});
    EXPECT_FLOAT_EQ(mono_->show_timer(), 5.5f);
    // Plate i lights at 0.5 + 2i seconds and goes out one second later. The times are compared as
    // text, so their two decimals matter too.
    EXPECT_EQ(waiting(), (std::vector<std::string>{"show_object a_shine 0.50 0.50", "hide_object a_shine 1.50 0.50",
                                                   "show_object b_shine 2.50 0.50", "hide_object b_shine 3.50 0.50",
                                                   "show_object c_shine 4.50 0.50", "hide_object c_shine 5.50 0.50"}));
    std::vector<std::string> sounds;
    for (const auto& s : mono_->pending_sounds()) sounds.push_back(s.name + " " + std::to_string(s.seconds));
    EXPECT_EQ(sounds, (std::vector<std::string>{"a 0.500000", "b 2.500000", "c 4.500000"}));
    // Reaches the first sound's time exactly: a leaves the list, b and c stay.
    update(0.5f);
    EXPECT_EQ(mono_->pending_sounds().size(), 2u);

    // Clicks while it runs only run the scene's list.
    click("a");
    update(0.1f);
    EXPECT_EQ(log.back(), "execute name=on_click_during_monolith_show");
    EXPECT_EQ(mono_->clicks(), 0);
}

TEST_F(Monolith, AWrongPlatePutsTheLightsOutAndShowsTheSequenceAgain) {
    open({"a; b; c"});
    run_out();
    click("a");
    EXPECT_EQ(mono_->clicks(), 1);
    EXPECT_EQ(mono_->lit_plates(), (std::vector<std::string>{"a_shine"}));
    EXPECT_EQ(waiting(), (std::vector<std::string>{"show_object a_shine -1.00 0.25"}));
    // Lets the waiting show action run, so that the seven actions counted below are only those the
    // miss adds.
    update(0.1f);
    // After a the sequence expects b, so c is a miss.
    click("c");
    EXPECT_EQ(mono_->clicks(), 0);
    EXPECT_TRUE(mono_->lit_plates().empty());
    EXPECT_FLOAT_EQ(mono_->show_timer(), 5.5f);
    const auto w = waiting();
    // One action puts out a_shine, then each of the three plates has a show and a hide. The hide
    // comes first, so the old light is out before the replay lights a again.
    ASSERT_EQ(w.size(), 7u);
    EXPECT_EQ(w[0], "hide_object a_shine -1 0.25");
    EXPECT_EQ(w[1], "show_object a_shine 0.50 0.50");
}

TEST_F(Monolith, ASolvedLastPhaseCompletesAfterThePauseAndLeavesTheScene) {
    open({"a", "b"});
    run_out();
    click("a");
    EXPECT_FLOAT_EQ(mono_->finish_timer(), 0.75f);
    // Clicks in the pause are ignored.
    click("x");
    // No phase has a plate x. Had the click been handled, it would have been a miss and put the
    // count back to 0.
    EXPECT_EQ(mono_->clicks(), 1);
    // Leaves 0.25 s of the pause, so the phase must not change yet; the next update uses up
    // exactly the rest.
    update(0.5f);
    EXPECT_EQ(mono_->phase_index(), 0);
    update(0.25f);
    EXPECT_EQ(mono_->phase_index(), 1);
    EXPECT_FLOAT_EQ(mono_->show_timer(), 1.5f);
    // The next demonstration first puts the light out (due at once).
    EXPECT_EQ(log.back(), "hide_object hide_time=0.25 name=a_shine");
    EXPECT_EQ(waiting().front(), "show_object b_shine 0.50 0.50");
    run_out();
    click("b");
    // The first update ends the pause of the last phase and the second gives the completion action
    // time to run.
    update(0.75f);
    update(0.1f);
    EXPECT_NE(mono_->scene(), scene_.get());
    EXPECT_EQ(log.back(), "execute name=monolith_mini_game_complete");
    EXPECT_EQ(std::count(log.begin(), log.end(), "execute name=monolith_mini_game_complete"), 1);
}

// What a player driving the game from outside waits on: the plates take
// clicks once each show is over, and the last phase is done.
TEST_F(Monolith, LogsEachShowOverAndItsCompletion) {
    using test_kit::LogCount;
    const std::string shown = "Mini-game shown: mono", complete = "Mini-game complete: mono";
    // Only differences from these counts are compared, so lines logged before this test do not
    // matter.
    const std::size_t shows = LogCount::count(shown), completions = LogCount::count(complete);
    open({"a; b"});
    update(3.0f); // two plates of 1.5 s, 0.5 s apart
    EXPECT_EQ(LogCount::count(shown), shows);
    update(0.6f);
    EXPECT_EQ(LogCount::count(shown), shows + 1);
    update(1.0f);
    click("b"); // a miss shows them again
    update(3.0f);
    EXPECT_EQ(LogCount::count(shown), shows + 1);
    update(0.6f);
    EXPECT_EQ(LogCount::count(shown), shows + 2);
    click("a");
    click("b");
    // Still inside the 0.75 s pause; the 0.3 s that follow take it past the end.
    update(0.5f);
    EXPECT_EQ(LogCount::count(complete), completions);
    update(0.3f);
    EXPECT_EQ(LogCount::count(complete), completions + 1);
    EXPECT_EQ(LogCount::count(shown), shows + 2);
}

TEST_F(Monolith, ARestoredGameKeepsItsStateAndStartsNoDemonstration) {
    open({"x", "a; b"});
    run_out();
    click("x");
    update(0.75f);
    run_out();
    click("a");
    // Saved in the middle of a phase: index 1, one plate clicked and a_shine lit.
    const std::string bytes = orvex::test::write_stream([&](orvex::io::OStream& os) { mono_->write(os); });
    // The first object's leftover actions are run out before the copy is added, so an empty list
    // afterwards shows that the copy scheduled nothing.
    scene_->remove_object(mono_.get());
    while (!scene_->delayed_actions().empty()) update(1.0f);

    auto copy = boost::make_shared<bv::MonolithMiniGameSceneObject>();
    orvex::test::OpenedInput in(bytes);
    copy->read(in.is);
    scene_->add_object(copy);
    EXPECT_TRUE(waiting().empty());
    EXPECT_EQ(copy->phase_index(), 1);
    // The restored list starts at the current phase: with index 1 of two phases, one is left and
    // it stands at position 0.
    ASSERT_EQ(copy->phases().size(), 1u);
    EXPECT_EQ(copy->phases()[0].plates, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(copy->clicks(), 1);
    EXPECT_EQ(copy->lit_plates(), (std::vector<std::string>{"a_shine"}));
    // Clicking b alone solves the phase, which works only if the saved click on a still counts.
    session_->action_dispatcher().dispatch(bv::SceneObjectAction(
        logic::events::click_material_object, boost::make_shared<bv::MaterialSceneObject>("b", 1)));
    EXPECT_FLOAT_EQ(copy->finish_timer(), 0.75f);
}

TEST_F(Monolith, ADamagedPhaseOrTimerInASaveStillLetsThePlatesBeClicked) {
    struct Case {
        std::int32_t phase;
        float show, finish;
    };
    open({"x"});
    // Only the level data of open() is needed here; the restored copies take the object's place.
    scene_->remove_object(mono_.get());
    // A phase below the first, an endless demonstration, a negative pause.
    for (const Case c : {Case{-7, 0.0f, 0.0f}, Case{0, std::numeric_limits<float>::infinity(), 0.0f},
                         Case{0, 0.0f, -1.0f}}) {
        SCOPED_TRACE(c.phase);
        // The values must be written in the order in which read() takes them.
        const std::string bytes = orvex::test::write_stream([&](orvex::io::OStream& os) {
            orvex::io::write_version(os, 0);
            os.write_string("mono");
            orvex::io::write_value(os, c.phase);
            orvex::io::write_value(os, c.show);
            orvex::io::write_value(os, std::int32_t(0));
            orvex::io::write_string_vector(os, std::vector<std::string>{});
            orvex::io::write_value(os, c.finish);
        });
        auto copy = boost::make_shared<bv::MonolithMiniGameSceneObject>();
        orvex::test::OpenedInput in(bytes);
        copy->read(in.is);
        ASSERT_FALSE(in.is.fail());
        scene_->add_object(copy);
        ASSERT_EQ(copy->phases().size(), 1u);
        // An infinite timer would never count down by itself, so the click below succeeds only if
        // read() or the scene entry has dealt with it.
        run_out();
        click("x");
        EXPECT_FLOAT_EQ(copy->finish_timer(), 0.75f);
        // Each case starts without the previous copy, which could otherwise react to the same
        // clicks.
        scene_->remove_object(copy.get());
    }
}

TEST_F(Monolith, APhaseWithoutPlatesIsLoggedAndEveryClickInItMisses) {
    open({"a", ""});
    const std::string logged = game_test_folders::logged_text();
    EXPECT_NE(logged.find("data warning: root/scenes/hall/mini_games/mono/pahse_1 has no plates"), std::string::npos)
        << logged;
    EXPECT_EQ(logged.find("mono/pahse_0 has no plates"), std::string::npos);
    run_out();
    click("a");
    update(0.75f);
    ASSERT_EQ(mono_->phase_index(), 1);
    run_out();
    click("a");
    EXPECT_EQ(mono_->clicks(), 0);
    // With no plate to match, the pause never starts and the phase cannot end.
    EXPECT_FLOAT_EQ(mono_->finish_timer(), 0.0f) << "no click solves it";
    // Longer than the 0.75 s pause, so a phase change would show up here.
    update(1.0f);
    EXPECT_EQ(mono_->phase_index(), 1);
}

TEST_F(Monolith, NoPhasesCompleteAtTheFirstUpdate) {
    open({});
    update();
    EXPECT_NE(mono_->scene(), scene_.get());
    update();
    // The whole log is compared, which also rules out a demonstration or a second completion.
    EXPECT_EQ(log, (std::vector<std::string>{"execute name=monolith_mini_game_complete"}));
}

} // namespace
