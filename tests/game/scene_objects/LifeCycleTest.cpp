// The life cycle of the scene-object family: who calls what and when, the
// deferred set-up once per attachment, and the base record.
#include "SceneObjectsTestSupport.h"

using namespace scene_objects_test;

namespace {

// Records its calls, in order, into a shared trace.
class TracingObject : public bv::BVSceneObject {
public:
    // Several objects can be given the same trace, which then shows the order of calls between
    // them as well. Shared ownership keeps it alive for as long as an object may still write to
    // it.
    TracingObject(std::string name, std::shared_ptr<std::vector<std::string>> trace)
        : name_(std::move(name)), trace_(std::move(trace)) {}
    void on_start() override { note("start"); }
    // The base runs first because a waiting set-up is tried again there. That is why loaded is
    // traced before update in the pass that completes it.
    void on_update(float seconds) override {
        BVSceneObject::on_update(seconds);
        note("update");
        if (on_each_update) on_each_update();
    }
    void on_added() override { note("added"); }
    void on_removed() override { note("removed"); }
    // The note follows the base call, so a set-up run inside that call would be traced before
    // attached. The tests expect it after.
    void on_game_attached() override {
        BVSceneObject::on_game_attached();
        note("attached");
    }
    void on_game_detached() override {
        BVSceneObject::on_game_detached();
        note("detached");
    }
    // Were the set-up still marked as pending at this point, the nested check would call back into
    // this method without end.
    void on_resources_loaded() override {
        note("loaded");
        // A check from inside the set-up does not run it again.
        check_resources();
    }
    // May be empty, so it is tested before the call. It runs after the note, so whatever it causes
    // is traced after the update.
    std::function<void()> on_each_update;

private:
    void note(const std::string& what) { trace_->push_back(name_ + " " + what); }
    std::string name_;
    std::shared_ptr<std::vector<std::string>> trace_;
};

using LifeCycle = SceneFixture;

TEST_F(LifeCycle, InsertionIntoALoadedAttachedSceneSetsUpBeforeItReturns) {
    auto trace_ptr = std::make_shared<std::vector<std::string>>();
    auto& trace = *trace_ptr;
    auto scene = make_scene("hall");
    attach(scene);
    update();
    auto object = boost::shared_ptr<TracingObject>(new TracingObject("a", trace_ptr));
    scene->add_object(object);
    EXPECT_EQ(trace, (std::vector<std::string>{"a added", "a attached", "a loaded"}));
    EXPECT_FALSE(object->resources_pending());
    update();
    EXPECT_EQ(trace.back(), "a update");
    // Counted over the whole trace, so a second set-up during the update would be caught.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "a loaded"), 1);
    // Inserted into a started scene: no start.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "a start"), 0);
}

TEST_F(LifeCycle, SetUpWaitsForTheResourcesAndRunsOnce) {
    auto trace_ptr = std::make_shared<std::vector<std::string>>();
    auto& trace = *trace_ptr;
    // Must come before the attachment, or the object would be set up at once as in the test above.
    set_loaded(false);
    auto scene = make_scene("hall");
    auto object = boost::shared_ptr<TracingObject>(new TracingObject("a", trace_ptr));
    scene->add_object(object);
    EXPECT_EQ(trace, (std::vector<std::string>{"a added"}));
    attach(scene);
    // The game's scene does not update while loading; the object's own
    // update only tries again.
    update();
    // Called directly, past the scene. The single update in the trace comes from this call, as the
    // scene's pass above adds none.
    object->update(0.02f);
    EXPECT_EQ(trace, (std::vector<std::string>{"a added", "a attached", "a update"}));
    EXPECT_TRUE(object->resources_pending());
    set_loaded(true);
    trace.clear();
    update();
    update();
    // The object was in the scene before its first pass, so it is started, and that comes before
    // the set-up. The second pass adds only an update.
    EXPECT_EQ(trace, (std::vector<std::string>{"a start", "a loaded", "a update", "a update"}));
}

TEST_F(LifeCycle, DetachedBeforeLoadingNeverSetsUpUntilAttachedAgain) {
    auto trace_ptr = std::make_shared<std::vector<std::string>>();
    auto& trace = *trace_ptr;
    set_loaded(false);
    auto scene = make_scene("hall");
    scene->add_object(boost::shared_ptr<TracingObject>(new TracingObject("a", trace_ptr)));
    attach(scene);
    detach(scene);
    set_loaded(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"a added", "a attached", "a detached"}));
    trace.clear();
    attach(scene);
    update();
    // The resources are ready by now, so the set-up happens on attachment and comes before the
    // start, which waits for the first pass.
    EXPECT_EQ(trace, (std::vector<std::string>{"a attached", "a loaded", "a start", "a update"}));
}

TEST_F(LifeCycle, RemovalOrderAndAnObjectRemovedDuringTheUpdatePassIsSkipped) {
    auto trace_ptr = std::make_shared<std::vector<std::string>>();
    auto& trace = *trace_ptr;
    auto scene = make_scene("hall");
    auto a = boost::shared_ptr<TracingObject>(new TracingObject("a", trace_ptr));
    auto b = boost::shared_ptr<TracingObject>(new TracingObject("b", trace_ptr));
    scene->add_object(a);
    scene->add_object(b);
    attach(scene);
    update();
    trace.clear();
    // a was added first and updates first, so b is taken out before its turn in the same pass. The
    // local pointer keeps b alive for the checks below.
    a->on_each_update = [&] { scene->remove_object(b.get()); };
    update();
    EXPECT_EQ(trace, (std::vector<std::string>{"a update", "b detached", "b removed"}));
    EXPECT_EQ(b->scene(), nullptr);
    EXPECT_FALSE(b->resources_pending());
}

TEST_F(LifeCycle, TheBaseRecordIsFourBytes) {
    bv::BVSceneObject object;
    const std::string bytes = saved_bytes(object);
    // A new object writes just its version, a zero in four bytes.
    EXPECT_EQ(bytes, std::string(4, '\0'));
    bv::BVSceneObject read;
    // Any version is read and ignored; exactly four bytes are taken.
    EXPECT_EQ(bytes_left_after_read(read, std::string("\x07\0\0\0\x01", 5)), 1u);
}

} // namespace
