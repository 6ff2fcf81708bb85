// Dynamic objects and the cat built from the level data: stages in number
// order, the stage that is in the scene, the cat's wandering over seeded
// draws, its countdowns and the curtain, and both records after a load.
#include "KindsTestSupport.h"

#include "orvex/brisvale/CatSceneObject.h"
#include "orvex/brisvale/KeyHolderSceneObject.h"
#include "orvex/brisvale/MaterialSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"
#include "orvex/brisvale/SceneObjectAction.h"

#include <m/ptr.h>
#include <win/crt.h>

#include <algorithm>
#include <deque>

namespace {

using namespace kinds_test;

// Draws the tests give, in order; 0 once they run out.
std::deque<int>& draws() {
    // The random hook is a plain function without state of its own, so the queue has to be
    // reachable from outside the fixture. It outlives a single test, which is why TearDown empties
    // it.
    static std::deque<int> queue;
    return queue;
}
int scripted_rand() {
    if (draws().empty()) return 0;
    const int r = draws().front();
    draws().pop_front();
    return r;
}

// A stage counts as shown when it is in the scene's object list; the helpers look there and ask
// neither the dynamic object nor the cat.
class Staged : public KindsFixture {
protected:
    void TearDown() override {
        // The hook is global to the process. Left in place, it would feed scripted draws to
        // whatever test runs next.
        win::crt::set_rand_function(nullptr);
        draws().clear();
        KindsFixture::TearDown();
    }
    bool in_scene(const std::string& name) const {
        for (const auto& object : scene_->objects())
            if (auto* m = dynamic_cast<bv::MaterialSceneObject*>(object.get()); m && m->name() == name) return true;
        return false;
    }
    // The result follows the order of the names given, not the scene's, so expected lists do not
    // depend on where a stage was inserted.
    std::vector<std::string> shown_of(const std::vector<std::string>& names) const {
        std::vector<std::string> out;
        for (const auto& name : names)
            if (in_scene(name)) out.push_back(name);
        return out;
    }
    // The action is sent straight to the dispatcher, so it can also name an object that is not in
    // the scene, which a mouse click could not reach.
    void click(const logic::BaseSceneObjectPtr& object) {
        game_->action_dispatcher()->dispatch(bv::SceneObjectAction(logic::events::click_material_object, object));
    }
    void click(const std::string& name) { click(object_named(name)); }
    // Null when the name is not in the scene; click(name) then sends an action without an object.
    logic::BaseSceneObjectPtr object_named(const std::string& name) const {
        for (const auto& object : scene_->objects())
            if (auto* m = dynamic_cast<bv::MaterialSceneObject*>(object.get()); m && m->name() == name) return object;
        return nullptr;
    }
    // The action names no item, so a test can send it as often as it likes while the key and the
    // ring stay where they are.
    void take() { game_->action_dispatcher()->dispatch(bv::SceneObjectAction(logic::events::take_object, nullptr)); }
    void pictures(const std::vector<std::string>& names) {
        for (const auto& name : names) write_png("data/objects/hall/" + name + ".png", 4, 4, 0xFFFFFFFF);
    }
    boost::shared_ptr<bv::KeyHolderSceneObject> marks() const { return find<bv::KeyHolderSceneObject>(); }
};

TEST_F(Staged, ADynamicObjectShowsItsStagesInNumberOrder) {
    pictures({"d_a", "d_b", "d_c", "d_same"});
    open_hall("<d_a object_type=\"dynamic\" stage=\"3\" dynamic_object_name=\"door\"/>"
              "<d_b object_type=\"dynamic\" stage=\"1\" dynamic_object_name=\"door\"/>"
              "<d_c object_type=\"dynamic\" stage=\"2\" dynamic_object_name=\"door\"/>"
              "<d_same object_type=\"dynamic\" stage=\"2\" dynamic_object_name=\"door\"/>");
    const auto door = find<bv::DynamicSceneObject>();
    ASSERT_TRUE(door);
    // The order is d_b (1), d_c (2), d_same (2), d_a (3): the two equal numbers are both kept, and
    // neither replaces the other.
    ASSERT_EQ(door->stages().size(), 4u);
    const std::vector<std::string> all = {"d_a", "d_b", "d_c", "d_same"};
    EXPECT_EQ(shown_of(all), std::vector<std::string>{"d_b"});
    click("d_b");
    EXPECT_EQ(shown_of(all), std::vector<std::string>{"d_c"}) << "equal numbers keep the folder order";
    // d_b has already left the scene, so it is fetched from the stage list; looking it up by name
    // would find nothing.
    click(door->stages()[0]);
    EXPECT_EQ(shown_of(all), std::vector<std::string>{"d_c"}) << "a stage that is not current changes nothing";
    click("d_c");
    click("d_same");
    EXPECT_EQ(shown_of(all), std::vector<std::string>{"d_a"});
    click("d_a");
    EXPECT_EQ(shown_of(all), std::vector<std::string>{"d_a"}) << "the last stage stays";
    // current() is an index from 0 into the sorted stages, so 3 is d_a, whose own number also
    // happens to be 3.
    EXPECT_EQ(door->current(), 3u);
}

// The cat's cycle in these tests: a click chases the shown stage out of the scene, taken items
// count down the next stage's delay, and at zero that stage enters the scene.
class Cat : public Staged {
protected:
    // Stages c0..c3 (the last the curtain) with their "cat_stage_delay" when
    // given and, unless told, two items to find.
    void open_cat(const std::map<int, int>& delays = {}, bool with_task = true, int stages = 4,
                  const std::function<void()>& at_attach = {}) {
        std::string objects;
        std::vector<std::string> names;
        for (int i = 0; i < stages; ++i) {
            const std::string name = "c" + std::to_string(i);
            names.push_back(name);
            objects += "<" + name + " object_type=\"cat_stage\" cat_stage=\"" + std::to_string(i) + "\"";
            // The attribute is left out when no delay is given, so the object's own default
            // applies; the tests rely on that being one item.
            if (delays.count(i)) objects += " cat_stage_delay=\"" + std::to_string(delays.at(i)) + "\"";
            objects += "/>";
        }
        if (with_task)
            for (const char* item : {"key", "ring"}) {
                names.push_back(item);
                objects += std::string("<") + item + " object_type=\"item_by_name\"/>";
            }
        pictures(names);
        // Installed before the scene is built, so draws made during building are scripted too.
        win::crt::set_rand_function(scripted_rand);
        // The cat is looked up inside the callback because at_attach may call shown() before
        // open_hall returns and before the updates below.
        open_hall(objects, "", [this, at_attach] {
            cat_ = find<bv::CatSceneObject>();
            if (at_attach) at_attach();
        });
        ASSERT_TRUE(cat_);
        // The task list fills in the manager's first updates.
        if (with_task) dispatch("enable_group", {{"name", "default"}});
        update();
        update();
    }
    std::vector<std::string> shown() const { return shown_of({"c0", "c1", "c2", "c3"}); }
    boost::shared_ptr<bv::CatSceneObject> cat_;
};

TEST_F(Cat, VisitsItsPlacesInOrderThenAtRandomNeverTheOneJustLeft) {
    open_cat();
    ASSERT_TRUE(cat_->by_name_tasks_pending()) << "the key is on the task list";
    // The mark alone does not bring the cat; it lets the taken items count.
    marks()->set_mark("cat_enabled");
    EXPECT_TRUE(shown().empty()) << "the first stage waits for one item";
    take();
    EXPECT_EQ(shown(), std::vector<std::string>{"c0"});
    std::vector<std::string> visited = {"c0"};
    // Of the nine rounds the first two go in order, to c1 and c2, and the rest are drawn. 5 and 7
    // are larger than the number of places, so they also check that a draw is brought into range.
    draws() = {0, 1, 0, 1, 1, 0, 5, 7};
    for (int round = 0; round < 9; ++round) {
        // at(0) throws when no stage is shown, so a cat that went missing stops the test here.
        const std::string left = shown().at(0);
        click(left);
        EXPECT_TRUE(shown().empty());
        take();
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_NE(shown()[0], left);
        EXPECT_NE(shown()[0], "c3") << "not while items remain";
        visited.push_back(shown()[0]);
    }
    EXPECT_EQ(std::vector<std::string>(visited.begin(), visited.begin() + 3), (std::vector<std::string>{"c0", "c1", "c2"}));
    EXPECT_TRUE(cat_->is_looping());
}

TEST_F(Cat, TheOpenedCurtainIsTheLastStageAndTheCatStaysThere) {
    open_cat();
    marks()->set_mark("cat_enabled");
    take();
    // Set while the first stage is still shown: the curtain may only come after c1 and c2 have had
    // their turn.
    marks()->set_mark("curtain_opened");
    click("c0");
    take();
    EXPECT_EQ(shown(), std::vector<std::string>{"c1"}) << "the first pass goes on";
    click("c1");
    take();
    click("c2");
    take();
    EXPECT_EQ(shown(), std::vector<std::string>{"c3"});
    EXPECT_TRUE(marks()->has_mark("cat_on_curtain"));
    click("c3");
    EXPECT_EQ(shown(), std::vector<std::string>{"c3"}) << "the curtain cannot be chased away";
}

TEST_F(Cat, WithoutCatEnabledTakingItemsNeverBringsItBack) {
    open_cat();
    for (int i = 0; i < 3; ++i) take();
    EXPECT_TRUE(shown().empty());
    // The countdown still stands at its starting value of 1, so items taken before the mark are
    // not counted, rather than counted and held back.
    EXPECT_EQ(cat_->countdown(), 1);
}

TEST_F(Cat, StageDelaysCountTakenItems) {
    // A delay belongs to the stage about to come, not to the one left. After c0 is chased away c1
    // needs two items, so the count goes 2, 1, 0; c2 needs none and follows the click on c1
    // directly.
    open_cat({{1, 2}, {2, 0}});
    marks()->set_mark("cat_enabled");
    take();
    click("c0");
    take();
    EXPECT_TRUE(shown().empty()) << "a delay of 2 waits for the second item";
    take();
    EXPECT_EQ(shown(), std::vector<std::string>{"c1"});
    click("c1");
    EXPECT_EQ(shown(), std::vector<std::string>{"c2"}) << "a delay of 0 shows the stage at once";
}

TEST_F(Cat, ADelayOfZeroShowsTheFirstStageAtOnce) {
    std::vector<std::string> at_attach;
    // Recorded in the callback, before any update and without the cat_enabled mark: a delay of
    // zero waits for neither.
    open_cat({{0, 0}}, true, 4, [&] { at_attach = shown(); });
    EXPECT_EQ(at_attach, std::vector<std::string>{"c0"});
}

TEST_F(Cat, WithoutItemsToFindTheCatGoesToTheCurtain) {
    // Even with c0 shown at the start, an empty task list sends the cat on to the last stage with
    // no click, no taken item and no curtain_opened mark.
    open_cat({{0, 0}}, false);
    EXPECT_FALSE(cat_->by_name_tasks_pending());
    update();
    EXPECT_EQ(shown(), std::vector<std::string>{"c3"});
    EXPECT_TRUE(marks()->has_mark("cat_on_curtain"));
}

TEST_F(Cat, ASingleStageCatWaitsForTheCurtain) {
    // With one stage, c0 is the first and the last at once, and the last is the curtain. The mark
    // and a taken item are therefore not enough, and next() gives -1 while there is nowhere to go.
    open_cat({}, true, 1);
    marks()->set_mark("cat_enabled");
    take();
    update();
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(cat_->next(), -1);
    marks()->set_mark("curtain_opened");
    update();
    EXPECT_EQ(shown(), std::vector<std::string>{"c0"});
    EXPECT_TRUE(marks()->has_mark("cat_on_curtain"));
}

TEST_F(Cat, AfterALoadTheShownStageIsTheScenesObject) {
    open_cat();
    marks()->set_mark("cat_enabled");
    take();
    ASSERT_EQ(shown(), std::vector<std::string>{"c0"});
    std::stringbuf buf(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
    {
        // The inner block ends the output stream's life before buf.str() is read below.
        orvex::io::OStream os(&buf);
        os.open();
        orvex::io::write_shared(os, scene_);
    }
    std::stringbuf in_buf(buf.str(), std::ios_base::in | std::ios_base::binary);
    orvex::io::IStream is(&in_buf);
    is.open();
    boost::shared_ptr<bv::BrisvaleScene> loaded;
    ASSERT_TRUE(orvex::io::read_shared(is, loaded));
    ASSERT_TRUE(loaded);
    boost::shared_ptr<bv::CatSceneObject> cat;
    // The loaded scene is neither attached nor updated, so the checks see what the record itself
    // restored.
    for (const auto& object : loaded->objects())
        if (auto found = boost::dynamic_pointer_cast<bv::CatSceneObject>(object)) cat = found;
    ASSERT_TRUE(cat);
    EXPECT_TRUE(cat->is_shown());
    EXPECT_EQ(cat->current(), 0);
    // find compares pointers, so an equal copy would not do: the cat would then hold an object
    // that is not the one the scene shows.
    const auto& stage = cat->stages().at(0).object;
    EXPECT_TRUE(std::find(loaded->objects().begin(), loaded->objects().end(), stage) != loaded->objects().end())
        << "the stage object is shared with the scene's list";
}

} // namespace
