/*
 * Checks how action names become numbers and travel through streams, and how a dispatcher calls,
 * adds and drops handlers, also while it is dispatching. The id tests mostly share one
 * process-wide registry, so those that predict the next number need names that nothing else
 * interns. Each dispatcher test builds its own dispatcher and records calls in a Trace, whose
 * order is then compared with the expected one. The re-entrancy cases are a table: a setup
 * function subscribes the handlers, then ping is dispatched twice, the second time to show what
 * the first one left behind.
 */
#include "orvex/popcap_game/logic/ActionDispatcher.h"
#include "orvex/popcap_game/logic/Events.h"

#include "stream_test_support.h"

#include <boost/bind/bind.hpp>
#include <gtest/gtest.h>

#include <thread>

#include <set>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvex::popcap_game::logic {
namespace {

using test::Bytes;

TEST(ActionId, SameNameSameNumberNewNameNextNumber) {
    const ActionId a("take_object");
    const ActionId b("take_object");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.number(), events::take_object.number());
    // Taken just before the new id is made, because the number depends on how many names were
    // interned earlier in the process. The test name must therefore appear nowhere else.
    const std::uint32_t next = action_id_registry().next_number();
    const ActionId fresh("action_id_test_never_seen_before");
    EXPECT_EQ(fresh.number(), next);
    EXPECT_EQ(action_id_registry().next_number(), next + 1);
    EXPECT_EQ(fresh.name(), "action_id_test_never_seen_before");
}

TEST(ActionId, EventNamesAreInternedInTableOrderBeforeMain) {
    // One file interns them in table order, so neighbours follow each other.
    EXPECT_EQ(events::detach_game.number(), events::attach_game.number() + 1);
    EXPECT_EQ(events::custom_action.name(), "custom_action");
    EXPECT_EQ(events::reread_layer_positions.name(), "reread_layer_positions");
    EXPECT_LT(events::attach_game, events::reread_layer_positions);
}

// Scene preparer threads intern ids off the main thread: threads interning
// the same new names at once all get one number per name, each name its own.
TEST(ActionId, ThreadsInterningAtOnceAgreeOnEveryNumber) {
    // A registry of its own starts numbering at 0, so the final count can be checked exactly
    // whatever the rest of the process has interned.
    ActionIdRegistry registry;
    constexpr int threads = 6, names = 400;
    std::vector<std::vector<std::uint32_t>> seen(threads, std::vector<std::uint32_t>(names));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < names; ++i) {
                // Even threads count up and odd ones down, so with t = 1 the first name is 399.
                // Threads thus meet on the same names from both ends, and either side may be the
                // first to intern one.
                const int n = (t % 2 == 0) ? i : names - 1 - i;
                // Each thread writes only its own row, sized before the threads start, so seen
                // needs no lock.
                seen[t][n] = registry.intern("prepared_" + std::to_string(n));
                // Looks the name up while other threads are still adding names, so reading must
                // hold up against concurrent interning too.
                EXPECT_EQ(registry.name_of(seen[t][n]), "prepared_" + std::to_string(n));
            }
        });
    for (std::thread& w : workers) w.join();
    std::set<std::uint32_t> numbers(seen[0].begin(), seen[0].end());
    // 400 distinct numbers in one row mean no two names share one; the comparison of rows below
    // then extends this to the other threads.
    EXPECT_EQ(numbers.size(), std::size_t(names));
    for (int t = 1; t < threads; ++t) EXPECT_EQ(seen[t], seen[0]);
    // Six threads ask for each name, yet only 400 numbers are used: losing a race must not burn a
    // number.
    EXPECT_EQ(registry.next_number(), std::uint32_t(names));
}

TEST(ActionId, EmptyNameIsAName) {
    const ActionId a;
    EXPECT_EQ(a, ActionId(""));
    EXPECT_EQ(a.name(), "");
}

// The number is left out of the stream because it depends on interning order and may differ in the
// next run; the name is what identifies the action.
TEST(ActionId, StreamFormIsVersionAndName) {
    const std::string bytes = test::write_stream([](io::OStream& os) { write_action_id(os, events::take_object); });
    EXPECT_EQ(bytes, Bytes().header().u32(0).str("take_object").s);
}

// The id starts as another action to show that reading replaces it, and 7 stands where the writer
// puts 0.
TEST(ActionId, ReadBackEqualsAndAnyVersionIsAccepted) {
    test::OpenedInput in(Bytes().header().u32(7).str("save_game").s);
    ActionId id("custom_action");
    EXPECT_TRUE(read_action_id(in.is, id));
    EXPECT_EQ(id, events::save_game);
}

// Reading interns a name this process has not met, so it takes the next free number just as a
// constructed id would.
TEST(ActionId, NameFromAnotherRunGetsThisRunsNumber) {
    ActionId id;
    const std::uint32_t next = action_id_registry().next_number();
    test::OpenedInput in(Bytes().header().u32(0).str("action_id_test_from_old_save").s);
    EXPECT_TRUE(read_action_id(in.is, id));
    EXPECT_EQ(id.number(), next);
    EXPECT_EQ(id.name(), "action_id_test_from_old_save");
}

// The stream ends after the version. The id is overwritten even on failure, so the caller does not
// keep "take_object" and must check the result.
TEST(ActionId, ShortReadLeavesEmptyNameAndFailedStream) {
    test::OpenedInput in(Bytes().header().u32(0).s);
    ActionId id("take_object");
    EXPECT_FALSE(read_action_id(in.is, id));
    EXPECT_TRUE(in.is.fail());
    EXPECT_EQ(id, ActionId(""));
}

TEST(ActionId, ListsAreCountThenIds) {
    const std::vector<ActionId> ids{events::pause, events::resume};
    const std::string bytes = test::write_stream([&](io::OStream& os) { write_action_ids(os, ids); });
    EXPECT_EQ(bytes, Bytes().header().u32(2).u32(0).str("pause").u32(0).str("resume").s);
    // The reader also accepts a list that opens with io::count_marker before its count; here one
    // id follows.
    test::OpenedInput in(Bytes().header().u32(io::count_marker).u32(1).u32(0).str("pause").s);
    std::vector<ActionId> back;
    EXPECT_TRUE(read_action_ids(in.is, back));
    EXPECT_EQ(back, (std::vector<ActionId>{events::pause}));
    // A huge count with no ids behind it has to end in a failed read.
    test::OpenedInput huge(Bytes().header().u32(0x7FFFFFFF).s);
    EXPECT_FALSE(read_action_ids(huge.is, back));
}

// ---- Dispatcher --------------------------------------------------------------

const ActionId ping("dispatcher_test_ping");
// Interleaved with ping in the tests to show that handlers of another id stay out of a dispatch.
const ActionId pong("dispatcher_test_pong");

// Call log shared by the handlers of one test. The handlers keep a pointer to it, so it must stay
// in place and alive for as long as anything is dispatched.
struct Trace {
    std::vector<std::string> calls;
    ActionHandler named(const std::string& name) {
        return [this, name](const BaseAction&) { calls.push_back(name); };
    }
};

TEST(ActionDispatcher, CallsHandlersInSubscriptionOrderAndOnlyForTheirId) {
    ActionDispatcher d;
    Trace t;
    d.subscribe(ping, t.named("a"));
    d.subscribe(pong, t.named("x"));
    d.subscribe(ping, t.named("b"));
    d.dispatch(BaseAction(ping));
    EXPECT_EQ(t.calls, (std::vector<std::string>{"a", "b"}));
}

// A stale number must never reach a newer handler: even with the list empty again, the second
// subscription gets 1 and not 0.
TEST(ActionDispatcher, SubscriptionNumbersAreNeverReused) {
    ActionDispatcher d;
    Trace t;
    const int a = d.subscribe(ping, t.named("a"));
    d.unsubscribe(a);
    const int b = d.subscribe(ping, t.named("b"));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

TEST(ActionDispatcher, NoHandlersNothingHappensAndLastUnsubscribeDropsTheId) {
    ActionDispatcher d;
    d.dispatch(BaseAction(ping));
    Trace t;
    const int s = d.subscribe(ping, t.named("a"));
    d.unsubscribe(s);
    d.unsubscribe(s);      // a second time: ignored
    d.unsubscribe(12345);  // never subscribed: ignored
    EXPECT_FALSE(d.has_handlers(ping));
    d.dispatch(BaseAction(ping));
    EXPECT_TRUE(t.calls.empty());
}

// An empty handler is accepted on subscribing and only fails when its turn comes, so "a" has run
// and "c" has not.
TEST(ActionDispatcher, EmptyHandlerThrowsBadFunctionCallAndStopsTheDispatch) {
    ActionDispatcher d;
    Trace t;
    d.subscribe(ping, t.named("a"));
    d.subscribe(ping, ActionHandler());
    d.subscribe(ping, t.named("c"));
    EXPECT_THROW(d.dispatch(BaseAction(ping)), boost::bad_function_call);
    EXPECT_EQ(t.calls, (std::vector<std::string>{"a"}));
    // The dispatcher is usable afterwards and removals it deferred happen.
    d.dispatch(BaseAction(pong));
    // The exception removes nothing: the empty handler still counts as one of the three.
    EXPECT_EQ(d.handler_count(ping), 3u);
}

// Re-entrancy: what each handler does during a dispatch of ping, and the
// calls that must follow (first dispatch, then a second one).
struct ReentryCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    // Subscribes the handlers. The vector receives subscription numbers that handlers look up
    // later, when they run.
    std::function<void(ActionDispatcher&, Trace&, std::vector<int>&)> setup;
    std::vector<std::string> first;
    std::vector<std::string> second;
};

class DispatcherReentry : public ::testing::TestWithParam<ReentryCase> {};

TEST_P(DispatcherReentry, WalkFollowsTheLiveList) {
    ActionDispatcher d;
    Trace t;
    // Handlers hold references to d, t and subs after setup has returned, so all three live here
    // and not in the setup function.
    std::vector<int> subs;
    GetParam().setup(d, t, subs);
    d.dispatch(BaseAction(ping));
    EXPECT_EQ(t.calls, GetParam().first);
    t.calls.clear();
    d.dispatch(BaseAction(ping));
    EXPECT_EQ(t.calls, GetParam().second);
}

std::vector<ReentryCase> reentry_cases() {
    return {
        {"SubscribeSameIdDuringDispatch",
         [](ActionDispatcher& d, Trace& t, std::vector<int>&) {
             // Lets the handler subscribe "new" once only; otherwise the second dispatch would add
             // another and call "new" twice.
             auto added = std::make_shared<bool>(false);
             d.subscribe(ping, [&d, &t, added](const BaseAction&) {
                 t.calls.push_back("a");
                 if (!*added) {
                     *added = true;
                     // The new handler goes to the end of the list being walked, so the same
                     // dispatch still reaches it after "b".
                     d.subscribe(ping, t.named("new"));
                 }
             });
             d.subscribe(ping, t.named("b"));
         },
         {"a", "b", "new"},
         {"a", "b", "new"}},
        {"SubscribeOtherIdDuringDispatch",
         [](ActionDispatcher& d, Trace& t, std::vector<int>&) {
             d.subscribe(ping, [&d, &t](const BaseAction&) {
                 t.calls.push_back("a");
                 // Adds one more pong handler per dispatch; none of them shows up, because pong is
                 // never dispatched here.
                 d.subscribe(pong, t.named("other"));
             });
             d.subscribe(ping, t.named("b"));
         },
         {"a", "b"},
         {"a", "b"}},
        {"UnsubscribeLaterHandler",
         [](ActionDispatcher& d, Trace& t, std::vector<int>& subs) {
             d.subscribe(ping, [&d, &t, &subs](const BaseAction&) {
                 t.calls.push_back("a");
                 // The number is stored only after this handler was subscribed, hence the capture
                 // by reference. In the second dispatch it is already gone and unsubscribing is
                 // ignored.
                 d.unsubscribe(subs.at(0));
             });
             subs.push_back(d.subscribe(ping, t.named("b")));
             d.subscribe(ping, t.named("c"));
         },
         {"a", "c"},
         {"a", "c"}},
        {"UnsubscribeItself",
         [](ActionDispatcher& d, Trace& t, std::vector<int>& subs) {
             d.subscribe(ping, t.named("a"));
             // The handler owns state that must survive its own unsubscription.
             auto label = std::make_shared<std::string>("self");
             subs.push_back(d.subscribe(ping, [&d, &t, &subs, label](const BaseAction&) {
                 // Unsubscribing comes first on purpose: the next line reads the captured label,
                 // which works only if the running handler is not destroyed until the dispatch is
                 // over.
                 d.unsubscribe(subs.at(0));
                 t.calls.push_back(*label);
             }));
             d.subscribe(ping, t.named("c"));
         },
         {"a", "self", "c"},
         {"a", "c"}},
        {"UnsubscribeEveryHandlerOfTheId",
         [](ActionDispatcher& d, Trace& t, std::vector<int>& subs) {
             subs.push_back(d.subscribe(ping, [&d, &t, &subs](const BaseAction&) {
                 t.calls.push_back("a");
                 // The handler removes itself first and then "b", which has not run yet, so the
                 // walk ends after "a" and the second dispatch finds nobody.
                 for (int s : subs)
                     d.unsubscribe(s);
             }));
             subs.push_back(d.subscribe(ping, t.named("b")));
         },
         {"a"},
         {}},
        {"UnsubscribeEarlierHandler",
         [](ActionDispatcher& d, Trace& t, std::vector<int>& subs) {
             subs.push_back(d.subscribe(ping, t.named("a")));
             d.subscribe(ping, [&d, &t, &subs](const BaseAction&) {
                 t.calls.push_back("b");
                 // "a" has already run, so its removal shows only in the second dispatch. The walk
                 // must not lose its place either: "c" still follows.
                 d.unsubscribe(subs.at(0));
             });
             d.subscribe(ping, t.named("c"));
         },
         {"a", "b", "c"},
         {"b", "c"}},
        {"NestedDispatchOfSameId",
         [](ActionDispatcher& d, Trace& t, std::vector<int>&) {
             // Shared by both handlers; it limits the nesting to one level and labels each call
             // with the level it ran at.
             auto depth = std::make_shared<int>(0);
             d.subscribe(ping, [&d, &t, depth](const BaseAction&) {
                 t.calls.push_back("a" + std::to_string(*depth));
                 if (*depth == 0) {
                     ++*depth;
                     // The inner dispatch runs its whole list, a1 and b1, before the outer one
                     // goes on to b0.
                     d.dispatch(BaseAction(ping));
                     // Restores the level so that the outer "b" reads 0 and the second dispatch
                     // starts from a0 again.
                     --*depth;
                 }
             });
             d.subscribe(ping, [&t, depth](const BaseAction&) { t.calls.push_back("b" + std::to_string(*depth)); });
         },
         {"a0", "a1", "b1", "b0"},
         {"a0", "a1", "b1", "b0"}},
        {"NestedDispatchUnsubscribesOuterNextHandler",
         [](ActionDispatcher& d, Trace& t, std::vector<int>& subs) {
             d.subscribe(ping, [&d, &t, &subs](const BaseAction&) {
                 t.calls.push_back("a");
                 d.dispatch(BaseAction(pong));
             });
             subs.push_back(d.subscribe(ping, t.named("b")));
             d.subscribe(ping, t.named("c"));
             // Runs inside the nested dispatch of pong but removes the handler the outer walk of
             // ping would call next; the outer walk must skip to "c".
             d.subscribe(pong, [&d, &subs](const BaseAction&) { d.unsubscribe(subs.at(0)); });
         },
         {"a", "c"},
         {"a", "c"}},
        {"DroppingTheRegistratorOfTheRunningHandler",
         [](ActionDispatcher& d, Trace& t, std::vector<int>&) {
             // The handler's copy of this holder keeps the registrator alive once setup returns.
             // Without it the registrator would go at once and take both subscriptions with it.
             auto packet = std::make_shared<PacketActionRegistratorPtr>(new PacketActionRegistrator(&d));
             (*packet)->register_action(ping, [packet, &t](const BaseAction&) {
                 t.calls.push_back("packet");
                 packet->reset(); // ends both of the packet's subscriptions
             });
             (*packet)->register_action(ping, t.named("packet-second"));
             // Not owned by the packet, so it is called in both dispatches, also right after the
             // packet's handlers were dropped in mid-walk.
             d.subscribe(ping, t.named("c"));
         },
         {"packet", "c"},
         {"c"}},
    };
}

// The table is built once at registration and each case runs as its own test with its own
// dispatcher.
INSTANTIATE_TEST_SUITE_P(Table, DispatcherReentry, ::testing::ValuesIn(reentry_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// An unsubscribed handler is destroyed, with what it holds: at once outside a
// dispatch, when the outermost dispatch ends inside one.
TEST(ActionDispatcher, UnsubscribedHandlersAreDestroyed) {
    ActionDispatcher d;
    auto outside = std::make_shared<int>(0);
    const int a = d.subscribe(ping, [outside](const BaseAction&) {});
    std::weak_ptr<int> outside_gone = outside;
    // Drops the test's own reference, so the handler's copy is the last one and the weak pointer
    // shows when the handler is destroyed.
    outside.reset();
    d.unsubscribe(a);
    EXPECT_TRUE(outside_gone.expired());

    auto inside = std::make_shared<int>(0);
    std::weak_ptr<int> inside_gone = inside;
    std::vector<int> subs;
    subs.push_back(d.subscribe(ping, [inside](const BaseAction&) {}));
    inside.reset();
    // Subscribed after the handler it removes, so that one has already run in this dispatch and
    // only its destruction is in question.
    d.subscribe(ping, [&](const BaseAction&) {
        d.unsubscribe(subs.at(0));
        d.dispatch(BaseAction(pong)); // a nested dispatch ends first
        // The end of the nested dispatch must not free the handler, because the outer walk over
        // ping is still under way.
        EXPECT_FALSE(inside_gone.expired());
    });
    d.subscribe(pong, [](const BaseAction&) {});
    d.dispatch(BaseAction(ping));
    EXPECT_TRUE(inside_gone.expired());
}

TEST(PacketActionRegistrator, DroppingItEndsItsSubscriptionsLastFirst) {
    ActionDispatcher d;
    Trace t;
    {
        // Keeps a pointer to d, so it has to be destroyed first; the inner block sees to that and
        // lets the counts be checked afterwards.
        PacketActionRegistrator packet(&d);
        packet.register_action(ping, t.named("a"));
        packet.register_action(pong, t.named("b"));
        packet.register_action(ping, t.named("c"));
        // Numbers come from one counter for the whole dispatcher, so the pong subscription takes 1
        // between the two for ping.
        EXPECT_EQ(packet.subscriptions(), (std::vector<std::int32_t>{0, 1, 2}));
        d.dispatch(BaseAction(ping));
        EXPECT_EQ(t.calls, (std::vector<std::string>{"a", "c"}));
        EXPECT_EQ(d.subscription_count(), 3u);
    }
    EXPECT_EQ(d.subscription_count(), 0u);
    EXPECT_FALSE(d.has_handlers(ping));
    EXPECT_FALSE(d.has_handlers(pong));
}

// A member function bound to an object serves as a handler. The binding holds only the listener's
// address, so the listener must outlive the dispatches.
TEST(ActionDispatcher, BoundMemberFunctionHandlers) {
    struct Listener {
        int seen = 0;
        void on_action(const BaseAction& a) {
            // The id is tested before the cast because the handler receives just the base type;
            // the cast is valid only for a CustomActionEvent.
            if (a.id == events::custom_action)
                seen += static_cast<const CustomActionEvent&>(a).properties.name() == "show_object" ? 1 : 0;
        }
    } listener;
    ActionDispatcher d;
    d.subscribe(events::custom_action, boost::bind(&Listener::on_action, &listener, boost::placeholders::_1));
    d.dispatch(CustomActionEvent(NamedProperties("show_object")));
    d.dispatch(CustomActionEvent(NamedProperties("hide_object")));
    // Both events share one id and both reach the handler; only the name in their properties tells
    // them apart, so one is counted.
    EXPECT_EQ(listener.seen, 1);
}

} // namespace
} // namespace orvex::popcap_game::logic
