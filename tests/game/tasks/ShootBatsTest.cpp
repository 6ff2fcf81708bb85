// Shoot the bats: the handler replaces the scene's while in the scene, the
// topmost listed bat under a press flies as its frame toward its slot and
// hides, the flight's end takes it, pending takes from a save are taken
// without a flight, and the hint marker follows a bat's box.
#include "TasksTestSupport.h"

#include "../QuadAnimation.h"

#include "orvex/brisvale/BrisvaleSceneInputHandler.h"
#include "orvex/brisvale/HintGameObject.h"
#include "orvex/brisvale/ItemsByNameGroupManagerSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByNameControl.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"
#include "orvex/brisvale/SceneObjectRenderables.h"
#include "orvex/brisvale/ShootBatsMiniGameSceneObject.h"
#include "orvex/brisvale/TakeRenderables.h"

#include <orvex/popcap_game/GameResources.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include "stream_test_support.h"

using namespace tasks_test;

namespace {

namespace a3d = orvex::popcap::a3d;
using Item = bv::ItemByNameSceneObject;
using ItemPtr = boost::shared_ptr<Item>;
using Point = orvex::math::Point2<int>;

// One opaque w x h rectangle drawn from the object's position.
a3d::AnimationPtr quad(float w, float h) {
    // The fill covers 16 pixels, which is the whole 4 x 4 texture. The two numbers must change
    // together.
    auto texture = std::make_shared<Sexy::MemoryImage>(4, 4);
    std::fill(texture->GetBits(), texture->GetBits() + 16, 0xFFFF0000u);
    return game_test_animations::quad_animation(w, h, texture);
}

// Builds a hall with two listed bats that overlap and one item that is on no list, then swaps in
// pictures of a known size. The tests add the mini game themselves through start(), so they can
// look at the scene before it begins.
class ShootBats : public TasksFixture {
protected:
    void SetUp() override {
        TasksFixture::SetUp();
        // The file is written before the property manager is registered under its name, and the
        // panel's position and size come from it.
        write_file("common.xml", "<root><common><params task_list_size=\"4\"/></common>"
                                 "<gui><necessary_objects_by_name position=\"0; 600\" dimensions=\"400; 40\"/></gui></root>");
        orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager(
            orvex::popcap::common_property_manager_id, "common.xml");
        // The blank and the semicolon after "high" are there on purpose: the list must still give
        // just the two names. The typo node lists a name that no object in the hall has.
        scene_ = make_scene("hall", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><scenes><hall>"
                                    "<mini_games><bats bats=\"low; high ;\"/><typo bats=\"low; hihg\"/></mini_games>"
                                    "</hall></scenes></root>\n");
        // With the 30 x 30 pictures set below, low covers 100 to 130 and high 110 to 140 on both
        // axes, so they share the square from 110 to 130. High has the greater level and lies on
        // top.
        low_ = bat("low", 5, {100, 100});
        high_ = bat("high", 6, {110, 110});
        plain_ = bat("plain", 7, {300, 300});
        manager_ = boost::make_shared<bv::NecessaryObjectsByNameSceneObject>();
        scene_->add_object(manager_);
        scene_->add_object(boost::make_shared<bv::ItemsByNameGroupManagerSceneObject>());
        hints_ = boost::make_shared<bv::HintGameObject>();
        hints_->set_direct_hint_price(0.25f);
        game_->add_object(hints_);
        record({"take_object", "attach_input_handler", "detach_input_handler"});
        // Keeps every renderable the game is asked to add, whatever its type. The tests later pick
        // the flights and the hint marker out of it by cast.
        recorder_->register_action(logic::events::add_renderable, [this](const logic::BaseAction& action) {
            renderables_.push_back(static_cast<const logic::AddRenderableAction&>(action).renderable);
        });
        attach(scene_);
        orvex::popcap_game::NamedProperties enable("enable_group");
        enable.set_param("name", "default");
        game_->action_dispatcher()->dispatch(logic::CustomActionEvent(enable));
        update();
        update();
        // The picture has the size given to the panel in common.xml, 400 x 40, and the panel is
        // drawn into it once.
        Sexy::MemoryImage screen(400, 40);
        Sexy::Graphics g(&screen);
        manager_->control()->on_draw(&g);
        // Animated pictures in place of the ones their attach made.
        for (const auto& [object, at] : places_) {
            object->set_renderable(boost::make_shared<bv::Animation3dSceneObjectRenderable>(quad(30, 30), object->deep_level()));
            object->set_position(at);
            // Hidden here so that the first test can see the mini game show its own bats and leave
            // the plain item hidden.
            object->set_visible(false);
        }
    }
    ItemPtr bat(const std::string& name, int deep, Point at) {
        auto object = ItemPtr(new Item(name, deep));
        scene_->add_object(object);
        // The place is only noted here. SetUp applies it after the attach, together with the
        // picture.
        places_.push_back({object, at});
        return object;
    }
    boost::shared_ptr<bv::ShootBatsMiniGameSceneObject> start(const std::string& name = "bats") {
        auto bats = boost::make_shared<bv::ShootBatsMiniGameSceneObject>(name);
        scene_->add_object(bats);
        return bats;
    }
    void press(bv::ShootBatsMiniGameSceneObject& bats, Point at) {
        // The press itself carries no point. The game object is moved there first, and the press
        // acts at its position.
        bats.set_position(at, false);
        bats.on_select_press(false);
    }
    std::vector<boost::shared_ptr<bv::TakeObjectRenderable>> flights() const {
        // Flights that have ended stay in the result, because nothing is taken out of
        // renderables_. The size is therefore the number of flights started so far, not of those
        // in the air.
        std::vector<boost::shared_ptr<bv::TakeObjectRenderable>> out;
        for (const auto& r : renderables_)
            if (auto f = boost::dynamic_pointer_cast<bv::TakeObjectRenderable>(r)) out.push_back(f);
        return out;
    }
    int takes() const {
        int n = 0;
        for (const auto& e : events_) n += e.name == "take_object";
        return n;
    }
    bool has_scene_handler() const { return bv::find_scene_object<bv::BrisvaleSceneInputHandler>(*scene_) != nullptr; }

    boost::shared_ptr<bv::BrisvaleScene> scene_;
    ItemPtr low_, high_, plain_;
    boost::shared_ptr<bv::NecessaryObjectsByNameSceneObject> manager_;
    boost::shared_ptr<bv::HintGameObject> hints_;
    std::vector<boost::shared_ptr<orvex::popcap_game::BaseRenderable>> renderables_;
    std::vector<std::pair<ItemPtr, Point>> places_;
};

TEST_F(ShootBats, TheTopBatFliesOnceAndItsTakeEndsTheGame) {
    // The bat's entry in the task list must exist before the game starts, as the flight goes
    // toward its slot.
    ASSERT_TRUE(manager_->find_task_item(high_.get()));
    ASSERT_TRUE(has_scene_handler());
    const auto bats = start();
    // Adding the mini game takes the scene's own input handler out. It is back once the game has
    // left the scene, as the end of this test checks.
    EXPECT_FALSE(has_scene_handler());
    EXPECT_EQ(bats->bats(), (std::set<std::string>{"high", "low"}));
    EXPECT_TRUE(low_->is_visible());
    EXPECT_TRUE(high_->is_visible());
    EXPECT_FALSE(plain_->is_visible());

    // Both overlap at (120, 120): the top one (deeper level) is shot, once.
    press(*bats, {120, 120});
    ASSERT_EQ(flights().size(), 1u);
    EXPECT_FALSE(high_->is_visible());
    EXPECT_TRUE(low_->is_visible());
    // A shot bat leaves the list at once and waits in pending() until it is taken. The two
    // together tell which bats the game still has to deal with.
    EXPECT_EQ(bats->bats(), (std::set<std::string>{"low"}));
    EXPECT_EQ(bats->pending().count(high_), 1u);
    // Low covers 100 to 130, so a press at 130 falls just outside it, while high, which would
    // contain the point, is hidden. Low is still listed, so a hit would show up as a second
    // flight.
    press(*bats, {130, 130}); // only the hidden high bat lies here
    EXPECT_EQ(flights().size(), 1u);
    EXPECT_EQ(takes(), 0);

    // The flight's end takes the bat instantly.
    for (int i = 0; i < 200 && !flights().front()->is_removed(); ++i) flights().front()->update(0.05f);
    // The loop above stops after 200 steps of 0.05, that is 10 seconds of flight time. A flight
    // that did not end would fail here instead of hanging the test.
    ASSERT_TRUE(flights().front()->is_removed());
    EXPECT_EQ(takes(), 1);
    EXPECT_TRUE(bats->pending().empty());

    // High's box starts at 110, so only low contains (101, 101).
    press(*bats, {101, 101});
    ASSERT_EQ(flights().size(), 2u);
    // No bat is left to shoot, but low is still pending, and that keeps the game in the scene
    // through an update.
    update();
    EXPECT_TRUE(bats->scene()) << "a flight still in the air";
    // Removing the flight early ends it as well: the take is sent without the remaining updates.
    flights().back()->remove();
    EXPECT_EQ(takes(), 2);
    // The game leaves during the update that follows the last take, not within the take itself.
    update();
    EXPECT_FALSE(bats->scene());
    EXPECT_TRUE(has_scene_handler());
}

TEST_F(ShootBats, ANameThatIsNoBatIsLogged) {
    const auto bats = start("typo");
    // The unknown name is reported but stays in the set. Only the log tells the two names apart.
    EXPECT_EQ(bats->bats(), (std::set<std::string>{"hihg", "low"}));
    const std::string logged = game_test_folders::logged_text();
    EXPECT_NE(logged.find("data warning: root/scenes/hall/mini_games/typo lists \"hihg\", which is no bat"),
              std::string::npos)
        << logged;
    EXPECT_EQ(logged.find("lists \"low\""), std::string::npos);
}

TEST_F(ShootBats, PendingTakesOfASaveNeedNoFlight) {
    const auto bats = start();
    press(*bats, {120, 120});
    ASSERT_EQ(bats->pending().size(), 1u);
    // Saved while the flight is still in the air, so the record holds high as pending and low as
    // not yet shot.
    const std::string bytes = orvex::test::write_stream([&](orvex::io::OStream& os) { bats->write(os); });
    // Made without a name or a scene, so whatever it holds after the read comes from the record.
    auto copy = boost::make_shared<bv::ShootBatsMiniGameSceneObject>();
    orvex::test::OpenedInput in(bytes);
    copy->read(in.is);
    ASSERT_FALSE(in.is.fail());
    ASSERT_EQ(copy->pending().size(), 1u);
    // The flag of a pending entry is set after loading. The flight is not part of the record, so
    // its end cannot be what triggers the take.
    EXPECT_TRUE(copy->pending().begin()->second);
    EXPECT_EQ(copy->bats(), (std::set<std::string>{"low"}));
}

TEST_F(ShootBats, ABatInTheAirWhenTheSceneIsLeftIsTakenOnReturn) {
    const auto bats = start();
    press(*bats, {120, 120});
    ASSERT_EQ(flights().size(), 1u);
    detach(scene_); // the flight goes with the scene
    EXPECT_TRUE(flights().front()->is_removed());
    attach(scene_);
    update();
    // One take in total, counted over the leaving and the return, so the bat is neither lost nor
    // taken twice.
    EXPECT_EQ(takes(), 1);
    EXPECT_TRUE(bats->pending().empty()) << "a pending take left would keep the game in the scene for good";
}

TEST_F(ShootBats, TheHintFollowsTheBatsBoxAndCostsTheDirectPrice) {
    const auto bats = start();
    ASSERT_TRUE(hints_->custom_hint_handler());
    // The handler that the mini game installed is called directly. It returns the price of the
    // hint, here the 0.25 set in SetUp.
    const float price = hints_->custom_hint_handler()(bv::SceneObjectAction(logic::events::want_hint, low_));
    EXPECT_FLOAT_EQ(price, 0.25f);
    boost::shared_ptr<bv::BatsHintRenderable> marker;
    for (const auto& r : renderables_)
        if (auto m = boost::dynamic_pointer_cast<bv::BatsHintRenderable>(r)) marker = m;
    ASSERT_TRUE(marker);
    // Reads the animation's box anew on each call, so the same helper gives the expected point
    // before and after the bat moves.
    const auto centre = [&] {
        const auto box = marker->animation()->out_box();
        return Point{int(std::lround(box.left + (box.right - box.left) / 2)),
                     int(std::lround(box.top + (box.bottom - box.top) / 2))};
    };
    marker->update(0.01f);
    EXPECT_EQ(marker->position(), centre());
    // Low stands at x = 100 with a width of 30, so its centre is at 115. The tolerance of 1 allows
    // for rounding.
    EXPECT_NEAR(marker->position().x, 115, 1);
    low_->set_position({150, 160});
    // The marker takes up the bat's new place in its own update, so one is needed after the move.
    marker->update(0.01f);
    EXPECT_EQ(marker->position(), centre());
    // Not animated: nothing shown, the price still spent.
    EXPECT_FLOAT_EQ(hints_->custom_hint_handler()(bv::SceneObjectAction(logic::events::want_hint, manager_)), 0.25f);
}

} // namespace
