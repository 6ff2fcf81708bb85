/*
 * Checks the order in which a session, its game, the game's objects and a scene's objects notify
 * each other. Recording subclasses append their notifications to one log through note(), and most
 * tests compare whole stretches of it, so a changed order fails as surely as a missing or extra
 * call. The ObjectModel fixture points the global log at its own trace and installs a resource
 * group stack that only records. Its take() returns the entries since the last call and empties
 * the log. Later tests also save these objects to a stream and read them back.
 */
#include "orvex/popcap_game/logic/Events.h"
#include "orvex/popcap_game/logic/Objects.h"

#include "stream_test_support.h"

#include <m/factory.h>
#include <m/ptr.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvex::popcap_game::logic {

// Recording objects: every notification appends "<name>:<event>" to a trace.
using TraceLog = std::vector<std::string>;
// Not owned: it points at the running fixture's trace and is null outside a test, when note()
// drops its entries.
TraceLog* g_trace = nullptr;

void note(const std::string& who, const std::string& what) {
    if (g_trace)
        g_trace->push_back(who + ":" + what);
}

// The stored name and the notifications both kinds of recording objects share.
template <class Base>
class Recording : public Base {
public:
    Recording() = default;
    explicit Recording(std::string n) : name(std::move(n)) {}

    // Writes version 0 and then the name, and read takes them in the same order. Hooks are not
    // stored, so an object read back has none.
    void write(io::OStream& os) const override {
        io::write_version(os, 0);
        os.write_string(name);
    }
    void read(io::IStream& is) override {
        io::read_version(is, 0, "Recording");
        is.read_string(name);
    }
    // The note comes before the hook, so whatever the hook causes appears after this object's own
    // update entry.
    void on_update(float) override {
        note(name, "update");
        if (on_update_hook)
            on_update_hook();
    }
    void on_added() override { note(name, "added"); }
    void on_removed() override { note(name, "removed"); }
    void on_game_attached() override { note(name, "game_attached"); }
    void on_game_detached() override { note(name, "game_detached"); }

    std::string name;
    std::function<void()> on_update_hook;
};

class RecSceneObject : public Recording<BaseSceneObject> {
public:
    using Recording::Recording;
    void on_start() override {
        note(name, "start");
        if (on_start_hook)
            on_start_hook();
    }
    std::function<void()> on_start_hook;
};

class RecGameObject : public Recording<BaseGameObject> {
public:
    using Recording::Recording;
};

// Notes a notification first and only then passes it to BaseScene, so that what the base does in
// response, such as pushing the group and attaching the objects, follows the scene's own entry in
// the trace. Leaving out a base call would stop that work, not just its entries. Three of the
// per-object callbacks only note.
class RecScene : public BaseScene {
public:
    RecScene() = default;
    explicit RecScene(std::string n) : BaseScene(std::move(n)) {}
    void on_start() override {
        note(name(), "start");
        BaseScene::on_start();
    }
    void on_added() override {
        note(name(), "added");
        BaseScene::on_added();
    }
    void on_removed() override {
        note(name(), "removed");
        BaseScene::on_removed();
    }
    void on_game_attached() override {
        note(name(), "game_attached");
        BaseScene::on_game_attached();
    }
    void on_game_detached() override {
        note(name(), "game_detached");
        BaseScene::on_game_detached();
    }
    void on_object_added(BaseSceneObject* o) override { note(name(), "object_added " + of(o)); }
    void on_object_removed(BaseSceneObject* o) override { note(name(), "object_removed " + of(o)); }
    void on_object_attached(BaseSceneObject* o) override {
        note(name(), "object_attached " + of(o));
        BaseScene::on_object_attached(o);
    }
    void on_object_detached(BaseSceneObject* o) override { note(name(), "object_detached " + of(o)); }

    static std::string of(BaseSceneObject* o) {
        auto* r = dynamic_cast<RecSceneObject*>(o);
        // Scene objects of another kind, such as the input handler further down, have no recorded
        // name.
        return r ? r->name : "?";
    }
};

class RecGame : public BaseGame {
public:
    void on_update(float) override { note("game", "update"); }
    void on_object_added(BaseGameObject*) override { note("game", "object_added"); }
    void on_object_removed(BaseGameObject*) override { note("game", "object_removed"); }
};

class RecSession : public BaseGameSession {
public:
    // Subscribes to the session's own dispatcher, so that dispatched events and virtual callbacks
    // land in the same log and their relative order can be checked.
    RecSession() {
        action_dispatcher().subscribe(events::attach_game, [](const BaseAction& a) {
            // The cast is unchecked: it relies on attach_game being sent with an AttachGameAction.
            note("session", "attach_game " + std::to_string(static_cast<const AttachGameAction&>(a).argument));
        });
        action_dispatcher().subscribe(events::detach_game, [](const BaseAction&) { note("session", "detach_game"); });
    }
    void on_game_attached() override { note("session", "on_game_attached"); }
    void on_game_detaching() override { note("session", "on_game_detaching"); }
    void on_update(float) override { note("session", "update"); }
};

// Shows where a scene's group is pushed and popped, with no resource manager behind it.
class RecGroups : public ResourceGroupStack {
public:
    void push_group(const std::string& name) override { note("groups", "push " + name); }
    void pop_group() override { note("groups", "pop"); }
};

} // namespace orvex::popcap_game::logic

// Registration ties each class to the name it is stored under; the tests that read objects back
// from bytes alone depend on it.
ORVEX_REGISTER_CLASS_AS(orvex::popcap_game::logic::RecSceneObject, 3, "class orvex::popcap_game::logic::RecSceneObject");
ORVEX_REGISTER_CLASS_AS(orvex::popcap_game::logic::RecGameObject, 3, "class orvex::popcap_game::logic::RecGameObject");
ORVEX_REGISTER_CLASS_AS(orvex::popcap_game::logic::RecScene, 2, "class orvex::popcap_game::logic::RecScene");

namespace orvex::popcap_game::logic {
namespace {

using Trace = std::vector<std::string>;

class ObjectModel : public ::testing::Test {
protected:
    void SetUp() override {
        g_trace = &trace;
        set_resource_group_stack(&groups);
    }
    void TearDown() override {
        // The stack is a member of this fixture and must not stay installed after it is gone. The
        // locals of the test body are already destroyed by now, so notes from their destructors
        // still reached the trace.
        set_resource_group_stack(nullptr);
        g_trace = nullptr;
    }
    // Swapping empties the trace, so the next expectation covers only what happens after this
    // call.
    Trace take() {
        Trace t;
        t.swap(trace);
        return t;
    }
    static boost::shared_ptr<RecSceneObject> obj(const std::string& name) {
        return boost::make_shared<RecSceneObject>(name);
    }

    Trace trace;
    RecGroups groups;
};

// Follows one complete life: build, attach, two updates, detach, destroy. While building, an
// object hears of being added before its owner reports it, and nothing is attached or started yet.
TEST_F(ObjectModel, SessionWithGameAndSceneNotifiesInOrder) {
    auto session = std::make_unique<RecSession>();
    auto game = boost::make_shared<RecGame>();
    auto scene = boost::make_shared<RecScene>("hall");
    auto a = obj("a"), b = obj("b");
    scene->add_object(a);
    scene->add_object(b);
    auto helper = boost::make_shared<RecGameObject>("helper");
    game->add_object(helper);
    game->add_object(scene);
    EXPECT_EQ(take(), (Trace{"a:added", "hall:object_added a", "b:added", "hall:object_added b", "helper:added",
                             "game:object_added", "hall:added", "game:object_added"}));

    // The attach event comes first and the session's own callback last. In between, the game's
    // objects are told in their order, and the scene attaches its objects between the push and the
    // pop, so that what they load then falls into its group.
    session->attach_game(game, 7);
    EXPECT_EQ(take(), (Trace{"session:attach_game 7", "helper:game_attached", "hall:game_attached", "groups:push hall",
                             "a:game_attached", "hall:object_attached a", "b:game_attached",
                             "hall:object_attached b", "groups:pop", "session:on_game_attached"}));

    // The first update starts the scene and all its objects before any of them is updated. Owners
    // come after what they own: objects, then the game, then the session.
    session->update(0.5f);
    EXPECT_EQ(take(), (Trace{"helper:update", "hall:start", "a:start", "b:start", "a:update", "b:update",
                             "game:update", "session:update"}));

    // Starting happens once, so the second update has no start entries.
    session->update(0.5f);
    EXPECT_EQ(take(), (Trace{"helper:update", "a:update", "b:update", "game:update", "session:update"}));

    // Detaching mirrors the attach at its ends: the session's callback is first and the event
    // last. The objects still go from front to back, and no group is pushed.
    session->detach_game();
    EXPECT_EQ(take(), (Trace{"session:on_game_detaching", "helper:game_detached", "hall:game_detached",
                             "a:game_detached", "hall:object_detached a", "b:game_detached",
                             "hall:object_detached b", "session:detach_game"}));
    EXPECT_EQ(game->session(), nullptr);

    game.reset(); // the last holder: the game removes its objects from the front
    // No game:object_removed entry: the removal runs in the base destructor, when the RecGame part
    // is already gone and its override can no longer be reached. The test's own pointer keeps the
    // scene alive, so a and b are not removed yet.
    EXPECT_EQ(take(), (Trace{"helper:removed", "hall:removed"}));
    scene.reset();
    EXPECT_EQ(take(), (Trace{"a:removed", "b:removed"}));
}

// Without a session, adding only links the objects and sends the added notifications; there are no
// attach entries and no group is pushed.
TEST_F(ObjectModel, AddingToGameAndSceneOutsideASession) {
    auto game = boost::make_shared<RecGame>();
    auto scene = boost::make_shared<RecScene>("hall");
    scene->add_object(obj("a"));
    EXPECT_EQ(take(), (Trace{"a:added", "hall:object_added a"}));
    game->add_object(scene);
    EXPECT_EQ(take(), (Trace{"hall:added", "game:object_added"}));
    EXPECT_EQ(scene->game(), game.get());
}

TEST_F(ObjectModel, ObjectInsertedIntoStartedSceneGetsAddedAttachedStarted) {
    RecSession session;
    auto game = boost::make_shared<RecGame>();
    auto scene = boost::make_shared<RecScene>("hall");
    game->add_object(scene);
    session.attach_game(game, 0);
    session.update(0.1f);
    take();
    auto late = obj("late");
    // The scene has already started, so the newcomer catches up within this call: added, attached,
    // started. It does not wait for the next update.
    scene->insert_object(late, 99); // past the end: appended
    EXPECT_EQ(take(), (Trace{"late:added", "late:game_attached", "hall:object_added late",
                             "hall:object_attached late", "late:start"}));
    EXPECT_EQ(scene->object_at(0), late);
}

TEST_F(ObjectModel, SceneAddedToRunningGameStartsOnItsNextUpdate) {
    RecSession session;
    auto game = boost::make_shared<RecGame>();
    session.attach_game(game, 0);
    take();
    auto scene = boost::make_shared<RecScene>("cellar");
    scene->add_object(obj("a"));
    take();
    // The game is attached, so the scene and its objects are attached at once, inside the scene's
    // group. The game reports the addition only after that.
    game->add_object(scene);
    EXPECT_EQ(take(), (Trace{"cellar:added", "cellar:game_attached", "groups:push cellar", "a:game_attached",
                             "cellar:object_attached a", "groups:pop", "game:object_added"}));
    session.update(0.1f);
    EXPECT_EQ(take(), (Trace{"cellar:start", "a:start", "a:update", "game:update", "session:update"}));
}

TEST_F(ObjectModel, InsertOrderAndRemoval) {
    auto scene = boost::make_shared<RecScene>("s");
    auto a = obj("a"), b = obj("b"), c = obj("c");
    scene->add_object(a);
    scene->add_object(c);
    scene->insert_object(b, 1);
    ASSERT_EQ(scene->object_count(), 3u);
    EXPECT_EQ(scene->object_at(1), b);
    EXPECT_THROW(scene->object_at(3), std::out_of_range);
    take();
    // Removal returns the owning pointer, so the caller can keep the object. The order is the
    // reverse of adding: the scene reports first, then the object.
    EXPECT_EQ(scene->remove_object(b.get()), b);
    EXPECT_EQ(take(), (Trace{"s:object_removed b", "b:removed"}));
    EXPECT_EQ(b->scene(), nullptr);
    EXPECT_EQ(scene->remove_object(b.get()), nullptr); // not the scene's any more
    RecScene other("other");
    // A scene gives up only its own objects; asking another scene for a returns null and leaves
    // the real owner untouched.
    EXPECT_EQ(other.remove_object(a.get()), nullptr);
    EXPECT_EQ(scene->object_count(), 2u);
    try {
        scene->object_at(5);
        FAIL();
    } catch (const std::out_of_range& e) {
        // The message is compared exactly, so its wording is part of what callers may rely on.
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
}

TEST_F(ObjectModel, AddingAnObjectOfAnotherGameMovesIt) {
    RecSession s1;
    auto g1 = boost::make_shared<RecGame>(), g2 = boost::make_shared<RecGame>();
    s1.attach_game(g1, 0);
    auto o = boost::make_shared<RecGameObject>("o");
    g1->add_object(o);
    take();
    // An object has one game at a time: the old game removes it completely, detach included,
    // before the new one adds it. No attach follows, because g2 has no session.
    g2->add_object(o);
    EXPECT_EQ(take(), (Trace{"game:object_removed", "o:game_detached", "o:removed", "o:added", "game:object_added"}));
    EXPECT_EQ(g1->object_count(), 0u);
    EXPECT_EQ(o->game(), g2.get());
    s1.detach_game();
}

TEST_F(ObjectModel, ObjectRemovedByAnotherDuringUpdateIsNotUpdated) {
    RecGame game;
    auto first = boost::make_shared<RecGameObject>("first");
    auto second = boost::make_shared<RecGameObject>("second");
    auto third = boost::make_shared<RecGameObject>("third");
    game.add_object(first);
    game.add_object(second);
    game.add_object(third);
    // The test still holds second, so it is skipped because it left the game, not because it was
    // destroyed. The object behind it must still get its update.
    first->on_update_hook = [&] { game.remove_object(second.get()); };
    take();
    game.update(0.1f);
    EXPECT_EQ(take(), (Trace{"first:update", "game:object_removed", "second:removed", "third:update", "game:update"}));
}

TEST_F(ObjectModel, SceneObjectRemovedDuringUpdateOrStartIsSkippedNoOtherIs) {
    RecSession session;
    auto game = boost::make_shared<RecGame>();
    auto scene = boost::make_shared<RecScene>("s");
    auto a = obj("a"), b = obj("b"), c = obj("c"), d = obj("d");
    for (auto& o : {a, b, c, d})
        scene->add_object(o);
    game->add_object(scene);
    session.attach_game(game, 0);
    // During the start, a removes itself and c removes b (already started)
    // and d (not yet started): nothing throws, nobody is skipped wrongly.
    a->on_start_hook = [&] { scene->remove_object(a.get()); };
    c->on_start_hook = [&] {
        scene->remove_object(b.get());
        scene->remove_object(d.get());
    };
    take();
    EXPECT_NO_THROW(session.update(0.1f));
    // Only c is left to update: a and b started but were removed, and d was removed before its
    // turn to start. In a session a removal has four steps: the scene reports it, the object is
    // detached, the scene reports that, and the object hears it is removed.
    EXPECT_EQ(take(), (Trace{"s:start",
                             "a:start", "s:object_removed a", "a:game_detached", "s:object_detached a", "a:removed",
                             "b:start",
                             "c:start", "s:object_removed b", "b:game_detached", "s:object_detached b", "b:removed",
                             "s:object_removed d", "d:game_detached", "s:object_detached d", "d:removed",
                             "c:update", "game:update", "session:update"}));
    EXPECT_EQ(scene->object_count(), 1u);
}

TEST_F(ObjectModel, SceneObjectRemovedByAnotherDuringUpdateIsNotUpdated) {
    RecScene scene("s");
    auto a = obj("a"), b = obj("b"), c = obj("c");
    for (auto& o : {a, b, c})
        scene.add_object(o);
    scene.update(0.1f); // starts
    // Set only after the first update, which also updates the objects and would already have run
    // the hook. With no session, removing b gives no detach entries.
    a->on_update_hook = [&] { scene.remove_object(b.get()); };
    take();
    scene.update(0.1f);
    EXPECT_EQ(take(), (Trace{"a:update", "s:object_removed b", "b:removed", "c:update"}));
}

// The new object could be started twice, by being added to a scene that is starting and again by
// the walk over the scene's objects.
TEST_F(ObjectModel, ObjectAddedDuringStartIsStartedOnce) {
    RecSession session;
    auto game = boost::make_shared<RecGame>();
    auto scene = boost::make_shared<RecScene>("s");
    auto a = obj("a"), born = obj("born");
    scene->add_object(a);
    game->add_object(scene);
    session.attach_game(game, 0);
    a->on_start_hook = [&] { scene->add_object(born); };
    take();
    session.update(0.1f);
    const Trace t = take();
    EXPECT_EQ(std::count(t.begin(), t.end(), "born:start"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "born:update"), 1); // the update copies the objects after the start
}

// Running is a counter, not a flag. Two stops take it from 0 to -2; the first raise gives -1,
// still stopped, and the second gives 0, which runs again. While it is stopped, neither the
// objects nor the game itself are updated.
TEST_F(ObjectModel, RunLevelBelowZeroStopsTheGame) {
    RecGame game;
    game.add_object(boost::make_shared<RecGameObject>("o"));
    take();
    game.stop_running();
    game.stop_running();
    EXPECT_FALSE(game.is_running());
    game.update(1);
    EXPECT_TRUE(take().empty());
    game.set_running(true);
    EXPECT_FALSE(game.is_running()); // nested stops need as many raises
    game.set_running(true);
    EXPECT_TRUE(game.is_running());
    game.update(1);
    EXPECT_EQ(take(), (Trace{"o:update", "game:update"}));
}

TEST_F(ObjectModel, AttachingASecondGameDetachesTheFirst) {
    RecSession session;
    auto g1 = boost::make_shared<RecGame>(), g2 = boost::make_shared<RecGame>();
    session.attach_game(g1, 1);
    take();
    session.attach_game(g2, 2);
    // The first game is detached completely, its event included, before the attach event of the
    // second goes out.
    EXPECT_EQ(take(), (Trace{"session:on_game_detaching", "session:detach_game", "session:attach_game 2",
                             "session:on_game_attached"}));
    EXPECT_EQ(g1->session(), nullptr);
    EXPECT_EQ(g2->session(), &session);
    EXPECT_TRUE(session.is_attached());
}

TEST_F(ObjectModel, GroupIsPoppedWhenANotificationThrows) {
    RecSession session;
    auto game = boost::make_shared<RecGame>();
    session.attach_game(game, 0);
    struct Throwing : RecSceneObject {
        Throwing() : RecSceneObject("bad") {}
        // Throws without a note, so the trace shows only what the scene and the group stack did
        // around it.
        void on_game_attached() override { throw std::runtime_error("broken"); }
    };
    auto scene = boost::make_shared<RecScene>("s");
    scene->add_object(boost::make_shared<Throwing>());
    take();
    EXPECT_THROW(game->add_object(scene), std::runtime_error);
    const Trace t = take();
    // Guards the call to back() below, which needs a trace that is not empty.
    ASSERT_GE(t.size(), 2u);
    // The pop has to happen while the exception passes through. A group left pushed would collect
    // the loads of whatever comes next.
    EXPECT_EQ(t.back(), "groups:pop");
}

TEST_F(ObjectModel, InputHandlerAnnouncesItselfWhileItsGameRuns) {
    RecSession session;
    std::vector<std::string> seen;
    session.action_dispatcher().subscribe(events::attach_input_handler, [&](const BaseAction& a) {
        // The comparison yields a bool, so "attach 1" means the action carried a handler that was
        // not null.
        seen.push_back("attach " + std::to_string(static_cast<const InputHandlerAction&>(a).handler != nullptr));
    });
    session.action_dispatcher().subscribe(events::detach_input_handler, [&](const BaseAction&) { seen.push_back("detach"); });
    struct Handler : BaseInputHandler {
        void write(io::OStream&) const override {}
        void read(io::IStream&) override {}
        // Reads x() and y() inside the callback, which checks that the new position is stored
        // before the handler is told.
        void on_position(bool handled) override { positions.push_back({x(), y(), handled}); }
        struct P {
            int x, y;
            bool handled;
        };
        std::vector<P> positions;
    };
    auto handler = boost::make_shared<Handler>();
    auto scene = boost::make_shared<RecScene>("s");
    scene->add_object(handler);
    auto game = boost::make_shared<RecGame>();
    game->add_object(scene);
    session.attach_game(game, 0);
    handler->set_position({12, 34}, true);
    session.detach_game();
    EXPECT_EQ(seen, (std::vector<std::string>{"attach 1", "detach"}));
    ASSERT_EQ(handler->positions.size(), 1u);
    EXPECT_EQ(handler->positions[0].x, 12);
    EXPECT_EQ(handler->positions[0].y, 34);
    EXPECT_TRUE(handler->positions[0].handled);
}

TEST_F(ObjectModel, SceneSaveFormatAndReadBack) {
    RecScene scene("hall");
    auto a = obj("a");
    scene.add_object(a);
    scene.add_object(obj("b"));
    // The scene lives on the stack but write_shared takes a shared pointer, so the deleter does
    // nothing; the default one would delete a local variable.
    const std::string bytes = test::write_stream([&](io::OStream& os) { io::write_shared(os, boost::shared_ptr<RecScene>(&scene, [](RecScene*) {})); });
    // u32 version 0, then the name right after the record's header.
    EXPECT_NE(bytes.find(test::Bytes().u32(0).str("hall").u32(2).s), std::string::npos);

    take();
    test::OpenedInput in(bytes);
    boost::shared_ptr<RecScene> back;
    ASSERT_TRUE(io::read_shared(in.is, back));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name(), "hall");
    ASSERT_EQ(back->object_count(), 2u);
    EXPECT_EQ(static_cast<RecSceneObject&>(*back->object_at(1)).name, "b");
    // Reading must restore the link from object to scene, even though it sends no notifications.
    EXPECT_EQ(back->object_at(0)->scene(), back.get());
    EXPECT_TRUE(take().empty()); // no on_added, no on_object_added on reading
}

// A damaged save can name one object twice in a vector (a back-reference
// record): it is kept once, so it is neither updated twice nor left behind
// unlinked, which made the scene's destructor loop for ever.
TEST_F(ObjectModel, AnObjectStoredTwiceInAVectorIsReadOnce) {
    auto a = obj("a");
    auto g = boost::make_shared<RecGameObject>("g");
    // Built by hand in the layout the scene reads (version, name, objects), because a real scene
    // would not hold the same object twice.
    const std::string scene_bytes = test::write_stream([&](io::OStream& os) {
        io::write_version(os, 0);
        os.write_string("hall");
        const std::vector<BaseSceneObjectPtr> twice{a, a};
        io::write_sequence(os, twice, [](io::OStream& o, const BaseSceneObjectPtr& p) { io::write_shared(o, p); });
    });
    const std::string game_bytes = test::write_stream([&](io::OStream& os) {
        io::write_version(os, 0);
        const std::vector<BaseGameObjectPtr> twice{g, g};
        io::write_sequence(os, twice, [](io::OStream& o, const BaseGameObjectPtr& p) { io::write_shared(o, p); });
    });
    RecSession session;
    auto game = boost::make_shared<RecGame>();
    session.attach_game(game, 0);
    {
        auto scene = boost::make_shared<RecScene>();
        game->add_object(scene);
        test::OpenedInput in(scene_bytes);
        scene->read(in.is);
        ASSERT_EQ(scene->object_count(), 1u);
        take();
        game->update(0.5f);
        // Counted rather than compared as a whole, since this update also starts the scene. It
        // looks at the trace directly and leaves it filled; the take() further down clears it.
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "a:update"), 1);
        // Drops the game's reference, which leaves the local pointer as the last one, so the
        // destructor runs at the end of this block.
        game->remove_object(scene.get());
    } // the scene goes here and must let its object go
    test::OpenedInput in(game_bytes);
    game->read(in.is);
    ASSERT_EQ(game->object_count(), 1u);
    take();
    game->update(0.5f);
    EXPECT_EQ(take(), (Trace{"g:update", "game:update"}));
    session.detach_game();
}

TEST_F(ObjectModel, SceneReadWhileAttachedAttachesAndStartsTheNewObjects) {
    RecScene source("hall");
    source.add_object(obj("saved"));
    const std::string bytes = test::write_stream([&](io::OStream& os) { source.write(os); });
    RecSession session;
    auto game = boost::make_shared<RecGame>();
    auto scene = boost::make_shared<RecScene>("hall");
    auto old = obj("old");
    scene->add_object(old);
    game->add_object(scene);
    session.attach_game(game, 0);
    // Needed for the saved:start entry expected below: only a scene that has started starts the
    // objects it reads at once.
    session.update(0.1f); // the scene starts
    take();
    test::OpenedInput in(bytes);
    scene->read(in.is);
    // The old object goes without notifications; the new one gets no on_added.
    EXPECT_EQ(take(), (Trace{"saved:game_attached", "hall:object_attached saved", "saved:start"}));
    // Although old got no notification, its link to the scene must be cleared, because the test
    // still holds it.
    EXPECT_EQ(old->scene(), nullptr);
    session.detach_game();
}

TEST_F(ObjectModel, GameReadReplacesObjectsAndAttachesTheNewOnes) {
    RecSession session;
    auto source = boost::make_shared<RecGame>();
    source->add_object(boost::make_shared<RecGameObject>("saved"));
    const std::string bytes = test::write_stream([&](io::OStream& os) { source->write(os); });
    // After the 21-byte header come version 0 and the object count. A game stores no name, unlike
    // a scene.
    EXPECT_EQ(bytes.substr(0, 21 + 8), test::Bytes().header().u32(0).u32(1).s);

    auto game = boost::make_shared<RecGame>();
    game->add_object(boost::make_shared<RecGameObject>("old"));
    session.attach_game(game, 0);
    take();
    test::OpenedInput in(bytes);
    game->read(in.is);
    // Unlike a scene's read, a game's read removes the old objects with the full set of
    // notifications. The new one is only attached, with no added entry for it or from the game.
    EXPECT_EQ(take(), (Trace{"game:object_removed", "old:game_detached", "old:removed", "saved:game_attached"}));
    ASSERT_EQ(game->object_count(), 1u);
    EXPECT_EQ(game->object_at(0)->game(), game.get());
}

TEST_F(ObjectModel, AGameThatOutlivesItsSessionIsNotDetachedAndForgetsIt) {
    auto game = boost::make_shared<RecGame>();
    game->add_object(boost::make_shared<RecGameObject>("g"));
    {
        RecSession session;
        session.attach_game(game, 0);
        take();
    }
    // Ending the session this way tells nobody, not even the game's objects, yet the game must
    // drop its pointer to the session or it would be left dangling.
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(game->session(), nullptr);
    EXPECT_EQ(game->action_dispatcher(), nullptr);
}

// The dispatcher is found by way of scene, game and session, so the result is null until all three
// links are in place; belonging to a game is not enough.
TEST_F(ObjectModel, SceneObjectReachesTheSessionDispatcher) {
    RecSession session;
    auto game = boost::make_shared<RecGame>();
    auto scene = boost::make_shared<RecScene>("s");
    auto a = obj("a");
    scene->add_object(a);
    EXPECT_EQ(a->action_dispatcher(), nullptr);
    game->add_object(scene);
    EXPECT_EQ(a->action_dispatcher(), nullptr);
    session.attach_game(game, 0);
    EXPECT_EQ(a->action_dispatcher(), &session.action_dispatcher());
    // Gets the owning pointer from a raw one by searching the list; a null argument gives a null
    // result.
    EXPECT_EQ(find_shared_ptr(scene->objects(), a.get()), a);
    EXPECT_EQ(find_shared_ptr(scene->objects(), nullptr), nullptr);
    session.detach_game();
}

} // namespace
} // namespace orvex::popcap_game::logic
