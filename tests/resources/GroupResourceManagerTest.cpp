#include "ResourceTestSupport.h"

#include <algorithm>
#include <chrono>
#include <thread>

using restest::FakeLoader;
using restest::FakeResource;
using restest::ManualClock;

namespace {

constexpr std::uint64_t mib = resources::GroupResourceManager::mib;

// A manager started without threads: tests drive the ruler and the loaders.
struct Fixture : ::testing::Test {
    ManualClock clock;
    std::shared_ptr<FakeLoader> loader = std::make_shared<FakeLoader>();
    std::unique_ptr<resources::GroupResourceManager> grm;

    void SetUp() override {
        grm = std::make_unique<resources::GroupResourceManager>(clock.fn());
        grm->add_loader("t", loader);
        grm->start("", "", 0, false);
    }
    // Records resources in a group without loading them.
    void record(const std::string& group, std::initializer_list<const char*> paths) {
        for (const char* p : paths) grm->get_group(group)->add("t", p, "");
    }
    std::vector<std::string> job_paths() {
        std::vector<std::string> out;
        for (const auto& job : grm->normal_jobs()) out.push_back(job.desc.path);
        return out;
    }
    // Loads of path stop at the gate until it opens.
    void hold_loads_of(const std::string& path, restest::Gate& gate) {
        loader->on_load = [&gate, path](const std::string& loaded) {
            if (loaded != path) return;
            gate.arrive();
            gate.wait();
        };
    }
    void run_all_jobs() {
        for (int i = 0; i < 10000 && (!grm->normal_jobs().empty() || !grm->high_jobs().empty()); ++i)
            grm->load_step();
    }
};

using GroupResourceManager = Fixture;

TEST_F(GroupResourceManager, SameDescriptorIsOneResourceAndDataMakesAnother) {
    auto a = grm->load("t", "a.png", "");
    auto b = grm->load("t", "a.png", "");
    auto c = grm->load("t", "a.png", "x");
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), c.get());
    EXPECT_EQ(2u, loader->call_list().size());
    EXPECT_TRUE(grm->is_resource_loaded("t_f?_a.png_o?_x"));
}

TEST_F(GroupResourceManager, LoadRecordsInCurrentGroupAndUnrecordedGroup) {
    grm->push_group("menu");
    clock.advance(5);
    grm->get_group("menu")->restart_clock();
    clock.advance(40);
    grm->load("t", "a.png", "");
    grm->pop_group();
    EXPECT_EQ(40u, grm->get_group("menu")->delay("t_f?_a.png_o?_"));
    EXPECT_EQ(1u, grm->get_group(resources::GroupResourceManager::unrecorded_group_name)->resource_count());
    EXPECT_EQ(resources::Group::no_delay, grm->get_group("menu")->delay("t_f?_never_o?_"));
    EXPECT_EQ("", grm->current_group()->name()); // the base group again
}

TEST_F(GroupResourceManager, LoadsInsideALoadAreDependencies) {
    loader->on_load = [this](const std::string& path) {
        if (path == "font.txt") grm->load("t", "font.png", "");
    };
    grm->push_group("g");
    grm->load("t", "font.txt", "");
    EXPECT_TRUE(grm->is_dependency("t_f?_font.png_o?_"));
    EXPECT_FALSE(grm->is_dependency("t_f?_font.txt_o?_"));
    const auto recorded = grm->get_group("g")->resources();
    ASSERT_EQ(1u, recorded.size());
    EXPECT_EQ("font.txt", recorded[0].path);
    EXPECT_EQ("", grm->thread_key());
}

// The shared descriptors are the recorded ones, one per key in key order;
// recording a key again keeps the first.
TEST_F(GroupResourceManager, GroupEntriesAreTheRecordedDescriptorsInKeyOrder) {
    record("g", {"b", "a"});
    const auto before = grm->get_group("g")->entries();
    record("g", {"b", "c"});
    const auto entries = grm->get_group("g")->entries();
    std::vector<std::string> paths;
    for (const auto& desc : entries) paths.push_back(desc->path);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), paths);
    ASSERT_EQ(2u, before.size());
    EXPECT_EQ(before[1].get(), entries[1].get()) << "the first record of b is kept";
    const auto copies = grm->get_group("g")->resources();
    ASSERT_EQ(entries.size(), copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i) EXPECT_EQ(entries[i]->key, copies[i].key);
}

// Waited groups that share resources queue each missing one once, in the
// order of the groups and their keys.
TEST_F(GroupResourceManager, WaitedGroupsQueueASharedResourceOnce) {
    record("a", {"shared", "a1"});
    record("b", {"b1", "shared", "cached"});
    grm->load("t", "cached", "");
    grm->wait_group("a");
    grm->wait_group("b");
    resources::WaitStatistics stats;
    grm->wait_statistics(&stats);
    std::vector<std::string> paths;
    for (const auto& job : grm->high_jobs()) paths.push_back(job.desc.path);
    EXPECT_EQ((std::vector<std::string>{"a1", "shared", "b1"}), paths);
    EXPECT_EQ(3, stats.resource_count);
}

// Resources that note when they are asked to reload.
class ReloadNotingResource : public orvex::resources::Resource {
public:
    ReloadNotingResource(const std::string& path, std::vector<std::string>& noted)
        : Resource(path, ""), noted_(noted) {}
    void check_reload() override { noted_.push_back(path()); }

private:
    std::vector<std::string>& noted_;
};

class ReloadNotingLoader : public orvex::resources::ResourceLoader {
public:
    orvex::resources::ResourcePtr load(const std::string& path, const std::string&) override {
        return std::make_shared<ReloadNotingResource>(path, noted);
    }
    std::vector<std::string> noted;
};

TEST_F(GroupResourceManager, CheckAndReloadAsksInKeyOrder) {
    auto noting = std::make_shared<ReloadNotingLoader>();
    grm->add_loader("n", noting);
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i) paths.push_back("r" + std::to_string((i * 17) % 40));
    for (const std::string& path : paths) grm->load("n", path, "");
    grm->check_and_reload();
    std::vector<std::string> keys;
    for (const std::string& path : noting->noted) keys.push_back(resources::ResourceDesc("n", path, "").key);
    EXPECT_EQ(40u, keys.size());
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

TEST_F(GroupResourceManager, SameLevelChangesNothingAndAnotherLevelReplaces) {
    grm->ruler_round();
    grm->set_group_level("g", 2);
    EXPECT_TRUE(grm->rebuild_pending());
    grm->ruler_round();
    grm->set_group_level("g", 2);
    EXPECT_FALSE(grm->rebuild_pending());
    grm->set_group_level("g", 1);
    EXPECT_TRUE(grm->rebuild_pending());
    EXPECT_EQ(1, grm->group_level("g"));
    EXPECT_EQ(-1, grm->group_level("never"));
}

TEST_F(GroupResourceManager, JobsHigherLevelFirstThenLaterRequestFirst) {
    record("a", {"a1", "a2"});
    record("b", {"b1", "shared"});
    record("c", {"c1", "shared"});
    grm->set_group_level("a", 1);
    grm->set_group_level("b", 1);
    grm->set_group_level("c", 2);
    grm->ruler_round();
    EXPECT_EQ((std::vector<std::string>{"c1", "shared", "b1", "a1", "a2"}), job_paths());

    // Raising a to 3 rebuilds the list with a's resources in front.
    grm->set_group_level("a", 3);
    grm->ruler_round();
    EXPECT_EQ((std::vector<std::string>{"a1", "a2", "c1", "shared", "b1"}), job_paths());

    // Cached resources and level 0 are left out.
    grm->load("t", "c1", "");
    grm->release_group("b");
    grm->ruler_round();
    EXPECT_EQ((std::vector<std::string>{"a1", "a2", "shared"}), job_paths());
    run_all_jobs();
    EXPECT_TRUE(grm->is_group_loaded("a"));
    EXPECT_TRUE(grm->is_group_loaded("c"));
    EXPECT_FALSE(grm->is_group_loaded("b"));
    EXPECT_FALSE(grm->is_group_loaded("unknown"));
}

// A rebuild while a loader works on a resource leaves that one out.
TEST_F(GroupResourceManager, RebuildLeavesOutWhatIsBeingLoaded) {
    restest::Gate gate;
    hold_loads_of("first", gate);
    record("g", {"first", "second"});
    grm->set_group_level("g", 1);
    grm->ruler_round();
    ASSERT_EQ((std::vector<std::string>{"first", "second"}), job_paths());
    std::thread worker([&] { grm->load_step(); });
    gate.wait_arrived();
    grm->set_group_level("g", 2);
    grm->ruler_round();
    EXPECT_EQ((std::vector<std::string>{"second"}), job_paths());
    gate.open();
    worker.join();
}

TEST_F(GroupResourceManager, WaitingForCachedGroupHasNoJobsButRaisesIt) {
    grm->push_group("g");
    grm->load("t", "a", "");
    grm->pop_group();
    grm->wait_group("g");
    EXPECT_FALSE(grm->is_loaded());
    resources::WaitStatistics stats;
    stats.has_jobs = true;
    grm->wait_statistics(&stats);
    EXPECT_FALSE(stats.has_jobs);
    EXPECT_EQ(0u, stats.expected_ms);
    EXPECT_FLOAT_EQ(1.0f, grm->progress());
    EXPECT_EQ(3, grm->group_level("g"));
    EXPECT_TRUE(grm->is_loaded());
}

TEST_F(GroupResourceManager, UntimedResourcesAdvanceProgressEvenly) {
    record("g", {"r1", "r2", "r3", "r4"});
    grm->set_saved_load_time("t_f?_r9_o?_", 100); // not in the group
    grm->wait_group("g");
    resources::WaitStatistics stats;
    grm->wait_statistics(&stats);
    EXPECT_TRUE(stats.has_jobs);
    EXPECT_EQ(4, stats.resource_count);
    EXPECT_EQ(1u, stats.expected_ms); // 4 / 4 loaders
    std::vector<float> seen;
    while (grm->load_step()) seen.push_back(grm->progress());
    EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}), seen);
    EXPECT_TRUE(grm->is_loaded());
}

TEST_F(GroupResourceManager, SavedLoadTimesWeighTheProgress) {
    record("g", {"fast", "slow"});
    grm->set_saved_load_time("t_f?_fast_o?_", 10);
    grm->set_saved_load_time("t_f?_slow_o?_", 30);
    grm->wait_group("g");
    resources::WaitStatistics stats;
    grm->wait_statistics(&stats);
    EXPECT_EQ(10u, stats.expected_ms); // 40 / 4
    grm->load_step();                 // "fast" comes first in key order
    EXPECT_FLOAT_EQ(0.25f, grm->progress());
}

TEST_F(GroupResourceManager, MeasuredLoadTimeComesFromTheClock) {
    loader->on_load = [this](const std::string&) { clock.advance(25); };
    grm->load("t", "a", "");
    EXPECT_EQ(25u, grm->measured_load_time("t_f?_a_o?_"));
}

TEST_F(GroupResourceManager, FailingLoaderLeavesGroupLoadableAndNothingLoading) {
    std::atomic<bool> broken{true};
    loader->on_load = [&](const std::string& path) {
        if (broken && path == "bad") throw std::runtime_error("decoder exploded");
    };
    record("g", {"bad", "good"});
    grm->wait_group("g");
    grm->wait_statistics();
    EXPECT_TRUE(grm->load_step()); // "bad": logged, not thrown
    EXPECT_TRUE(grm->load_step());
    EXPECT_FALSE(grm->is_being_loaded("t_f?_bad_o?_"));
    EXPECT_EQ("", grm->thread_key());
    EXPECT_TRUE(grm->is_loaded());
    EXPECT_FALSE(grm->is_group_loaded("g"));

    // The main thread's load throws to its caller and leaves nothing behind either.
    EXPECT_THROW(grm->load("t", "bad", ""), std::runtime_error);
    EXPECT_FALSE(grm->is_being_loaded("t_f?_bad_o?_"));

    broken = false;
    grm->wait_group("g");
    grm->wait_statistics();
    while (grm->load_step()) {
    }
    EXPECT_TRUE(grm->is_group_loaded("g"));
}

TEST_F(GroupResourceManager, JobOfATypeWithoutLoaderIsDropped) {
    grm->get_group("g")->add("gone", "x", "");
    grm->set_group_level("g", 1);
    grm->ruler_round();
    EXPECT_TRUE(grm->load_step());
    EXPECT_FALSE(grm->is_resource_loaded("gone_f?_x_o?_"));
    EXPECT_THROW(grm->load("gone", "x", ""), resources::ResourceError);
}

// Level-0 and level-1 resources of 450 MiB in all: level 0 is cleaned below
// 200 MiB, level 1 is left alone, a held resource is never freed.
TEST_F(GroupResourceManager, CleanMemoryFreesByLevelAndKeepsHeldResources) {
    for (const char* p : {"z1", "z2", "z3"}) loader->sizes[p] = 100 * mib;
    loader->sizes["one"] = 150 * mib;
    grm->push_group("zero");
    auto held = grm->load("t", "z1", "");
    grm->load("t", "z2", "");
    grm->load("t", "z3", "");
    grm->pop_group();
    grm->push_group("first");
    grm->load("t", "one", "");
    grm->pop_group();
    grm->set_group_level("zero", 0);
    grm->set_group_level("first", 1);
    grm->ruler_round();
    std::uint64_t total = 0, locked = 0;
    grm->total_size(total, locked);
    EXPECT_TRUE(grm->is_resource_loaded("t_f?_z1_o?_")); // held by the test
    EXPECT_FALSE(grm->is_resource_loaded("t_f?_z2_o?_"));
    EXPECT_FALSE(grm->is_resource_loaded("t_f?_z3_o?_"));
    EXPECT_TRUE(grm->is_resource_loaded("t_f?_one_o?_")); // 450 MiB is not above level 1's 450
    EXPECT_EQ(250 * mib, total);
    EXPECT_EQ(100 * mib, locked);

    // Everything held: cleaning returns at once.
    auto also = grm->load("t", "one", "");
    grm->release_group("first");
    grm->ruler_round();
    grm->total_size(total, locked);
    EXPECT_EQ(total, locked);
    EXPECT_EQ(2u, grm->cached_count());
}

// Four level-0 resources of 90 MiB, 360 MiB in all: freeing the first two
// in key order brings the total below 200 MiB, and cleaning stops there.
TEST_F(GroupResourceManager, CleanMemoryStopsOnceBelowTheThreshold) {
    for (const char* p : {"z1", "z2", "z3", "z4"}) loader->sizes[p] = 90 * mib;
    grm->push_group("zero");
    for (const char* p : {"z1", "z2", "z3", "z4"}) grm->load("t", p, "");
    grm->pop_group();
    grm->set_group_level("zero", 0);
    grm->ruler_round();
    EXPECT_FALSE(grm->is_resource_loaded("t_f?_z1_o?_"));
    EXPECT_FALSE(grm->is_resource_loaded("t_f?_z2_o?_"));
    EXPECT_TRUE(grm->is_resource_loaded("t_f?_z3_o?_"));
    EXPECT_TRUE(grm->is_resource_loaded("t_f?_z4_o?_"));
    std::uint64_t total = 0, locked = 0;
    grm->total_size(total, locked);
    EXPECT_EQ(180 * mib, total);
}

// A resource whose file grew: its reload counts, so the next cleaning sees
// the new total (100 MiB grown to 250 MiB is above level 0's 200 MiB).
class GrowingResource : public orvex::resources::Resource {
public:
    explicit GrowingResource(const std::string& path) : Resource(path, "") {}
    std::uint32_t size() const override { return size_; }
    void check_reload() override { size_ = 250 * mib; }

private:
    std::uint32_t size_ = 100 * mib;
};

class GrowingLoader : public orvex::resources::ResourceLoader {
public:
    orvex::resources::ResourcePtr load(const std::string& path, const std::string&) override {
        return std::make_shared<GrowingResource>(path);
    }
};

TEST_F(GroupResourceManager, ReloadedSizeCountsInTheNextCleaning) {
    grm->add_loader("grow", std::make_shared<GrowingLoader>());
    grm->push_group("zero");
    grm->load("grow", "big", "");
    grm->pop_group();
    grm->set_group_level("zero", 0);
    grm->ruler_round();
    ASSERT_TRUE(grm->is_resource_loaded("grow_f?_big_o?_")); // 100 MiB stays
    grm->check_and_reload();
    grm->ruler_round(); // no change since the last cleaning: nothing happens
    EXPECT_TRUE(grm->is_resource_loaded("grow_f?_big_o?_"));
    grm->load("t", "small", ""); // a change
    grm->ruler_round();
    EXPECT_FALSE(grm->is_resource_loaded("grow_f?_big_o?_"));
    std::uint64_t total = 0, locked = 0;
    grm->total_size(total, locked);
    EXPECT_EQ(1u, total);
}

TEST_F(GroupResourceManager, ResourceInUseIsNotFreed) {
    loader->sizes["big"] = 300 * mib;
    grm->push_group("g");
    auto r = grm->load("t", "big", "");
    std::static_pointer_cast<FakeResource>(r)->in_use = true;
    r.reset();
    grm->pop_group();
    grm->release_group("g");
    grm->ruler_round();
    EXPECT_TRUE(grm->is_resource_loaded("t_f?_big_o?_"));
}

TEST_F(GroupResourceManager, CheckAndReloadDropsEmptyResources) {
    loader->all_exist = false;
    loader->files = {"here"};
    grm->load("t", "here", "");
    grm->load("t", "missing", "");
    EXPECT_EQ(2u, grm->cached_count());
    grm->check_and_reload();
    EXPECT_EQ(1u, grm->cached_count());
    EXPECT_TRUE(grm->is_resource_loaded("t_f?_here_o?_"));
}

// A high job whose resource another thread is loading is dropped and that
// thread's state turns high, so is_loaded stays false until its load ends.
TEST_F(GroupResourceManager, HighJobBeingLoadedElsewhereKeepsIsLoadedFalse) {
    restest::Gate gate;
    hold_loads_of("slow", gate);
    record("g", {"slow"});
    grm->set_group_level("g", 1);
    grm->ruler_round();
    std::thread worker([&] { grm->load_step(); });
    gate.wait_arrived();
    grm->wait_group("g");
    grm->wait_statistics();
    EXPECT_EQ(1u, grm->high_jobs().size());
    EXPECT_FALSE(grm->load_step()); // dropped: being loaded by the worker
    EXPECT_TRUE(grm->high_jobs().empty());
    EXPECT_FALSE(grm->is_loaded());
    gate.open();
    worker.join();
    EXPECT_TRUE(grm->is_loaded());
    EXPECT_TRUE(grm->is_group_loaded("g"));
}

// A loader thread's own high job, with a load through the manager nested in
// it: is_loaded stays false until the outer job has ended.
TEST_F(GroupResourceManager, HighJobKeepsIsLoadedFalseUntilItEndsAfterANestedLoad) {
    restest::Gate gate;
    loader->on_load = [&](const std::string& path) {
        if (path != "font") return;
        grm->load("t", "sheet", "");
        gate.arrive();
        gate.wait();
    };
    record("g", {"font"});
    grm->wait_group("g");
    grm->wait_statistics();
    ASSERT_EQ(1u, grm->high_jobs().size());
    EXPECT_FALSE(grm->is_loaded());
    std::thread worker([&] { grm->load_step(); });
    gate.wait_arrived();
    EXPECT_TRUE(grm->high_jobs().empty());
    EXPECT_TRUE(grm->is_being_loaded(resources::ResourceDesc("t", "font", "").key));
    EXPECT_FALSE(grm->is_loaded()) << "the high job is still running";
    gate.open();
    worker.join();
    EXPECT_TRUE(grm->is_loaded());
    EXPECT_TRUE(grm->is_resource_loaded(resources::ResourceDesc("t", "sheet", "").key));
    EXPECT_EQ(loader->call_list(), (std::vector<std::string>{"font", "sheet"}));
}

// A prefetch is queued ahead of the groups' jobs, once, and recorded in no
// group; the load that asks for it then records it and takes the cached
// resource without loading it again.
TEST_F(GroupResourceManager, PrefetchComesBeforeGroupJobsAndIsRecordedByItsLoad) {
    record("g", {"a"});
    grm->set_group_level("g", 1);
    grm->ruler_round();
    grm->prefetch("t", "p", "");
    grm->prefetch("t", "p", "");
    grm->prefetch("gone", "x", ""); // no loader for the type: nothing queued
    ASSERT_EQ(1u, grm->prefetch_jobs().size());
    EXPECT_TRUE(grm->load_step());
    EXPECT_EQ(loader->call_list(), (std::vector<std::string>{"p"}));
    EXPECT_EQ(0u, grm->current_group()->resource_count());
    EXPECT_EQ(0u, grm->get_group(resources::GroupResourceManager::unrecorded_group_name)->resource_count());
    grm->prefetch("t", "p", ""); // cached: nothing queued
    EXPECT_TRUE(grm->prefetch_jobs().empty());

    const auto cached = grm->find_loaded(resources::ResourceDesc("t", "p", "").key);
    grm->push_group("menu");
    EXPECT_EQ(cached, grm->load("t", "p", ""));
    EXPECT_EQ(1u, grm->get_group("menu")->resource_count());
    EXPECT_EQ(1u, loader->call_list().size());
    EXPECT_TRUE(grm->load_step()); // then the group's job
    EXPECT_EQ(loader->call_list(), (std::vector<std::string>{"p", "a"}));
}

// A load of a resource a loader is prefetching waits for that load and
// returns its resource, instead of loading the file a second time.
TEST_F(GroupResourceManager, LoadWaitsForTheRunningPrefetch) {
    restest::Gate gate;
    hold_loads_of("slow", gate);
    grm->prefetch("t", "slow", "");
    std::thread worker([&] { grm->load_step(); });
    gate.wait_arrived();
    std::atomic<bool> returned{false};
    resources::ResourcePtr asked;
    std::thread asker([&] {
        asked = grm->load("t", "slow", "");
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned) << "the load did not wait for the prefetch";
    gate.open();
    worker.join();
    asker.join();
    EXPECT_EQ(asked, grm->find_loaded(resources::ResourceDesc("t", "slow", "").key));
    EXPECT_EQ(loader->call_list(), (std::vector<std::string>{"slow"}));
    EXPECT_FALSE(grm->is_being_loaded(resources::ResourceDesc("t", "slow", "").key));
}

// A prefetch that fails leaves nothing cached or loading: the load that asks
// for the resource tries it again and gets the failure, as without the prefetch.
TEST_F(GroupResourceManager, FailedPrefetchLeavesTheFailureToTheLoad) {
    std::atomic<bool> broken{true};
    loader->on_load = [&](const std::string& path) {
        if (broken && path == "bad") throw std::runtime_error("decoder exploded");
    };
    grm->prefetch("t", "bad", "");
    EXPECT_TRUE(grm->load_step()); // noted, not thrown
    EXPECT_FALSE(grm->is_resource_loaded("t_f?_bad_o?_"));
    EXPECT_FALSE(grm->is_being_loaded("t_f?_bad_o?_"));
    EXPECT_THROW(grm->load("t", "bad", ""), std::runtime_error);
    broken = false;
    EXPECT_TRUE(grm->load("t", "bad", ""));
    EXPECT_EQ(3u, loader->call_list().size());
}

TEST_F(GroupResourceManager, StopForgetsGroupsAndEmptiesCache) {
    auto held = grm->load("t", "a", "");
    grm->stop();
    EXPECT_EQ(0u, grm->cached_count());
    EXPECT_TRUE(grm->group_names().empty());
    EXPECT_EQ(1, held.use_count()); // only the test holds it now
}

// Waits (bounded) for the threads to finish what was waited for.
void wait_until_loaded(resources::GroupResourceManager& grm) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!grm.is_loaded() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

// The real threads: one ruler and four loaders load a waited group.
TEST(GroupResourceManagerThreads, LoaderThreadsLoadWaitedGroup) {
    auto loader = std::make_shared<FakeLoader>();
    resources::GroupResourceManager grm;
    grm.add_loader("t", loader);
    for (int i = 0; i < 64; ++i) grm.get_group("level")->add("t", "r" + std::to_string(i), "");
    grm.start("", "", 0);
    grm.wait_group("level");
    grm.wait_statistics();
    wait_until_loaded(grm);
    EXPECT_TRUE(grm.is_loaded());
    EXPECT_TRUE(grm.is_group_loaded("level"));
    EXPECT_FLOAT_EQ(1.0f, grm.progress());
    EXPECT_EQ(64u, loader->call_list().size()); // each resource loaded once
    grm.stop();
}

// What a group's loads give, resource by resource: the resource's emptiness,
// or the failure's text.
std::map<std::string, std::string> load_all(resources::GroupResourceManager& grm,
                                            const std::vector<std::string>& paths) {
    std::map<std::string, std::string> out;
    grm.push_group("menu");
    for (const std::string& path : paths) {
        try {
            const resources::ResourcePtr got = grm.load("t", path, "");
            out[path] = !got ? "null" : got->is_empty() ? "empty" : "loaded";
        } catch (const std::exception& e) {
            out[path] = std::string("failed: ") + e.what();
        }
    }
    grm.pop_group();
    return out;
}

// The same pictures loaded one by one, and prefetched on the four loaders
// first (a missing one and a failing one among them): the same resources,
// the same failures, the same group, each file read once.
TEST(GroupResourceManagerThreads, PrefetchedGroupGivesWhatLoadsOneByOneGive) {
    std::vector<std::string> paths;
    for (int i = 0; i < 24; ++i) paths.push_back("r" + std::to_string(i));
    paths.push_back("missing");
    paths.push_back("broken");
    const auto make_loader = [] {
        auto loader = std::make_shared<FakeLoader>();
        loader->all_exist = false;
        for (int i = 0; i < 24; ++i) loader->files.insert("r" + std::to_string(i));
        loader->files.insert("broken");
        loader->on_load = [](const std::string& path) {
            if (path == "broken") throw std::runtime_error("bad picture");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        return loader;
    };

    auto serial_loader = make_loader();
    resources::GroupResourceManager serial;
    serial.add_loader("t", serial_loader);
    serial.start("", "", 0, false);
    const auto one_by_one = load_all(serial, paths);

    auto parallel_loader = make_loader();
    resources::GroupResourceManager parallel;
    parallel.add_loader("t", parallel_loader);
    parallel.start("", "", 0);
    for (const std::string& path : paths) parallel.prefetch("t", path, "");
    const auto prefetched = load_all(parallel, paths);

    EXPECT_EQ(one_by_one, prefetched);
    EXPECT_EQ("failed: bad picture", prefetched.at("broken"));
    EXPECT_EQ("empty", prefetched.at("missing"));
    EXPECT_EQ(serial.get_group("menu")->resources().size(), parallel.get_group("menu")->resources().size());
    // Each file once, but the failing one, which the load tries again after
    // a failed prefetch.
    std::map<std::string, int> reads;
    for (const std::string& path : parallel_loader->call_list()) ++reads[path];
    for (const std::string& path : paths) {
        EXPECT_LE(1, reads[path]) << path;
        EXPECT_GE(path == "broken" ? 2 : 1, reads[path]) << path;
    }
    parallel.stop();
    serial.stop();
}

TEST(GroupResourceManagerThreads, FailingLoadsOnThreadsKeepProcessAlive) {
    auto loader = std::make_shared<FakeLoader>();
    loader->on_load = [](const std::string& path) {
        if (path.back() == '3') throw std::runtime_error("bad file");
    };
    resources::GroupResourceManager grm;
    grm.add_loader("t", loader);
    for (int i = 0; i < 20; ++i) grm.get_group("g")->add("t", "r" + std::to_string(i), "");
    grm.get_group("g")->add("missing_type", "x", "");
    grm.start("", "", 0);
    grm.wait_group("g");
    grm.wait_statistics();
    wait_until_loaded(grm);
    EXPECT_TRUE(grm.is_loaded());
    EXPECT_TRUE(grm.is_resource_loaded("t_f?_r0_o?_"));
    EXPECT_FALSE(grm.is_resource_loaded("t_f?_r3_o?_"));
    // A failed resource stays missing, so the normal jobs may try it again
    // meanwhile; once the threads are stopped nothing is left "loading".
    grm.stop();
    EXPECT_FALSE(grm.is_being_loaded("t_f?_r13_o?_"));
    EXPECT_FALSE(grm.is_being_loaded("t_f?_r3_o?_"));
}

} // namespace
