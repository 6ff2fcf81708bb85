// Packets of renderables: handed out through "add_renderable", grouped by
// name, forgotten when finished, removed together.
#include "orvex/brisvale/PacketRenderables.h"

#include <orvex/popcap_game/logic/Events.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace logic = orvex::popcap_game::logic;
namespace bv = orvex::brisvale;
using orvex::popcap_game::BaseRenderable;
using orvex::popcap_game::BaseRenderablePtr;

// Counts the removal calls, so that a test can tell one removal from two, which is_removed() alone
// would not show.
class Counted : public BaseRenderable {
public:
    void on_removed() override { ++removals; }
    int removals = 0;
};

struct Packets : ::testing::Test {
    // Members are destroyed in reverse order, and both the packets and the registrator are given
    // this dispatcher's address, so it has to be declared before them.
    logic::ActionDispatcher dispatcher;
    std::vector<std::string> seen;
    // Held by pointer so that a test can destroy the packets early and look at what that does to
    // their renderables.
    std::unique_ptr<bv::PacketRenderables> packets = std::make_unique<bv::PacketRenderables>(&dispatcher);
    logic::PacketActionRegistrator listen{&dispatcher};

    void SetUp() override {
        // Each entry reads group, index and the number of renderables already recorded: "2 3 2" is
        // layer 2 3 with two held before this one.
        listen.register_action(logic::events::add_renderable, [this](const logic::BaseAction& a) {
            const auto& r = static_cast<const logic::AddRenderableAction&>(a);
            std::list<BaseRenderablePtr> all;
            packets->collect_all(all);
            // A handler during the dispatch sees the packet without the new renderable.
            seen.push_back(std::to_string(r.layer_group) + " " + std::to_string(r.layer_index) + " " +
                           std::to_string(all.size()));
        });
    }
    static boost::shared_ptr<Counted> make() { return boost::shared_ptr<Counted>(new Counted()); }
};

TEST_F(Packets, AddDispatchesFirstThenRecordsInOrderAfterSmallerNames) {
    const auto a = make(), b = make(), c = make();
    // The result is the place within the named packet, not among all renderables: the second
    // "zeta" gets 1, and the first "alpha" starts at 0 again.
    EXPECT_EQ(packets->add(a, 1, 0, "zeta"), 0u);
    EXPECT_EQ(packets->add(b, 1, 0, "zeta"), 1u);
    EXPECT_EQ(packets->add(c, 2, 3, "alpha"), 0u);
    EXPECT_EQ(seen, (std::vector<std::string>{"1 0 0", "1 0 1", "2 3 2"}));
    // The list starts with a stray entry to show that collect_all replaces its contents; appending
    // would leave four entries instead of three.
    std::list<BaseRenderablePtr> all{make()};
    packets->collect_all(all);
    EXPECT_EQ(all, (std::list<BaseRenderablePtr>{c, a, b}));
}

TEST_F(Packets, FinishedRenderablesLeaveAndTheirPacketGoesWithTheLast) {
    const auto a = make(), b = make();
    packets->add(a, 1, 0, "hint");
    packets->add(b, 1, 0, "hint");
    a->remove();
    // The packet forgets a finished renderable at this call. With b still running, "hint" stays
    // with one entry and goes only after b has finished too.
    packets->remove_finished();
    ASSERT_EQ(packets->packets().size(), 1u);
    EXPECT_EQ(packets->packets().at("hint").size(), 1u);
    b->remove();
    packets->remove_finished();
    EXPECT_TRUE(packets->packets().empty());
}

TEST_F(Packets, ClearRemovesEachRenderableOnceAndDestructionClears) {
    // Clearing with no packets at all must do no harm.
    packets->clear();
    const auto a = make(), twice = make();
    packets->add(a, 1, 0, "a");
    packets->add(twice, 1, 0, "a");
    // The same renderable sits in two packets and is collected twice, hence the 3 below, yet it
    // may be told of its removal only once.
    packets->add(twice, 1, 0, "b");
    std::list<BaseRenderablePtr> all;
    packets->collect_all(all);
    EXPECT_EQ(all.size(), 3u);
    packets->clear();
    // The second call finds nothing left, so the counts must stay at 1.
    packets->clear();
    EXPECT_EQ(a->removals, 1);
    EXPECT_EQ(twice->removals, 1);
    EXPECT_TRUE(packets->packets().empty());

    // The test's own reference keeps the renderable alive past the packets' end, so it can still
    // be asked whether it was removed.
    const auto kept = make();
    packets->add(kept, 1, 0, "c");
    packets.reset();
    EXPECT_TRUE(kept->is_removed());
}

} // namespace
