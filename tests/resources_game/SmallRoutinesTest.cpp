/*
 * Checks the splitting of seconds into time parts and a watcher that asks its owner to free things
 * when memory runs short. The rig supplies made-up memory figures and records each name offered,
 * so a test can set the shortage and see the order of the calls. A check reads the figures and
 * offers candidates until the callback reports one freed; update does the same once enough time
 * has passed.
 */
#include <orvex/popcap_game/MemoryWatcher.h>
#include <orvex/popcap_game/SmallRoutines.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace orvex::popcap_game;

namespace {

TEST(SplitSeconds, Cases) {
    // The first case is 3600 + 2 * 60 + 5 + 0.25 seconds. 59.9996 is 59999.6 ms, which rounds to
    // 60000 and so becomes one minute. Negative time counts as zero.
    const std::pair<float, TimeParts> cases[] = {
        {0.0f, {0, 0, 0, 0}},
        {3725.25f, {1, 2, 5, 250}},
        {59.9996f, {0, 1, 0, 0}},      // rounding carries, never 1000 ms
        {3599.9999f, {1, 0, 0, 0}},
        {0.0004f, {0, 0, 0, 0}},
        {61.5f, {0, 1, 1, 500}},
        {-3.0f, {0, 0, 0, 0}},
    };
    for (const auto& [seconds, expected] : cases) {
        // Starting from nines exposes a part that the function fails to set.
        TimeParts parts{9, 9, 9, 9};
        split_seconds(parts, seconds);
        EXPECT_EQ(parts, expected) << seconds;
        EXPECT_LT(parts.milliseconds, 1000);
    }
}

struct WatcherRig {
    MemoryReading reading{4096, 100};
    std::vector<std::string> calls;
    std::function<bool(const std::string&)> answer = [](const std::string&) { return true; };

    // The callbacks hold a pointer to the rig, so the rig must outlive the watcher and must not be
    // moved. They look up answer and reading at call time.
    MemoryWatcher make() {
        return MemoryWatcher([this](const std::string& name) {
            calls.push_back(name);
            return answer(name);
        }, 1.0f, 512, 1024, [this] { return reading; });
    }
};

TEST(MemoryWatcher, EnoughMemoryCallsNothing) {
    WatcherRig rig;
    MemoryWatcher watcher = rig.make();
    watcher.add_candidate("hall", 0);
    watcher.check();
    EXPECT_TRUE(rig.calls.empty());
}

TEST(MemoryWatcher, ShortMemoryOffersUnlockedCandidatesByOrderUntilOneIsFreed) {
    // One reading has too little free memory, 100 against 512; the other has a process of 2000
    // against 1024. Either alone is a shortage.
    const std::pair<MemoryReading, const char*> shortages[] = {
        {{100, 100}, "little free memory"}, {{4096, 2000}, "large process"}};
    for (const auto& [reading, what] : shortages) {
        WatcherRig rig;
        rig.reading = reading;
        rig.answer = [](const std::string& name) { return name == "cellar"; };
        MemoryWatcher watcher = rig.make();
        watcher.add_candidate("attic", 2);
        watcher.add_candidate("cellar", 1);
        watcher.add_candidate("bath", 1);
        watcher.add_candidate("garden", 0, true);
        watcher.check();
        // Lower order goes first and equal orders go by name. Garden is locked, bath is refused,
        // cellar is freed, and attic is not reached.
        EXPECT_EQ(rig.calls, (std::vector<std::string>{"bath", "cellar"})) << what;
        EXPECT_EQ(watcher.candidates().count("cellar"), 0u) << what;
        EXPECT_EQ(watcher.candidates().size(), 3u) << what;
    }
}

TEST(MemoryWatcher, AllLockedCallsNothing) {
    WatcherRig rig;
    rig.reading = {0, 0};
    MemoryWatcher watcher = rig.make();
    watcher.add_candidate("hall", 0, true);
    watcher.check();
    EXPECT_TRUE(rig.calls.empty());
}

TEST(MemoryWatcher, ChecksOncePerPeriod) {
    WatcherRig rig;
    int probes = 0;
    MemoryWatcher watcher([](const std::string&) { return true; }, 1.0f, 512, 1024, [&] {
        ++probes;
        return MemoryReading{4096, 1};
    });
    watcher.update(0.4f);
    watcher.update(0.4f);
    EXPECT_EQ(probes, 0);
    // The time adds up to 1.2, past the period of 1.0; after two calls it was 0.8.
    watcher.update(0.4f);
    EXPECT_EQ(probes, 1);
    watcher.clear();
    // Had the surplus 0.2 survived clear, 0.2 + 0.9 would have caused another probe.
    watcher.update(0.9f);
    EXPECT_EQ(probes, 1);
}

TEST(MemoryWatcher, EmptyCallbackThrowsWhenCalled) {
    // An empty callback is accepted here and throws only once a shortage makes the watcher call
    // it.
    MemoryWatcher watcher({}, 1.0f, 512, 1024, [] { return MemoryReading{0, 0}; });
    watcher.add_candidate("hall", 0);
    EXPECT_THROW(watcher.check(), std::bad_function_call);
}

TEST(MemoryWatcher, SystemFiguresAreRead) {
    const MemoryReading reading = read_memory();
    EXPECT_GT(reading.free_mib, 0u);
}

} // namespace
