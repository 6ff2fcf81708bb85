/*
 * Drives GroupResourceManager through saving its state file and reading it back: groups with their
 * resources, request delays and measured load times. Managers made one after another in a test
 * share the fixture's hand-moved clock and fake loader, so one of them writes a file and a later
 * one stands for the next program start. run_once produces a file with known numbers, while other
 * tests write, cut or block the file themselves to reach the failure paths.
 */
#include "ResourceTestSupport.h"

#include <m/stream_file.h>

#include <filesystem>

using restest::FakeLoader;
using restest::ManualClock;
using restest::read_file;
using restest::Scratch;
using restest::write_file;

namespace {

// GoogleTest builds a new fixture for each test, so the clock starts at 1000 and the loader has no
// hook. Numbers from one test cannot leak into another.
struct GrmState : ::testing::Test {
    Scratch scratch;
    ManualClock clock;
    std::shared_ptr<FakeLoader> loader = std::make_shared<FakeLoader>();

    std::unique_ptr<resources::GroupResourceManager> make(const std::string& state,
                                                          const std::string& fallback = "",
                                                          int data_version = 0) {
        auto grm = std::make_unique<resources::GroupResourceManager>(clock.fn());
        grm->add_loader("t", loader);
        grm->start(state, fallback, data_version, false);
        return grm;
    }
    // One run: "menu" loads two resources, each taking load_ms.
    void run_once(const std::string& state, std::uint64_t load_ms, int data_version = 0) {
        // The hook moves the clock inside the load, so the measured time is exactly load_ms. In a
        // fresh fixture with 30, the first load begins at 1007 and ends at 1037.
        loader->on_load = [this, load_ms](const std::string&) { clock.advance(load_ms); };
        auto grm = make(state, "", data_version);
        grm->push_group("menu");
        // Restarting the group's clock just before the 7 ms step gives the first request a known
        // delay of 7, which SurvivesARestart expects to find in the file.
        grm->get_group("menu")->restart_clock();
        clock.advance(7);
        grm->load("t", "a.png", "");
        grm->load("t", "b.png", "x");
        grm->pop_group();
        EXPECT_TRUE(grm->save_state());
        grm->stop();
        // Managers made later in the test use the same loader; a hook left in place would keep
        // moving the clock during their loads.
        loader->on_load = nullptr;
    }
};

TEST_F(GrmState, SurvivesARestart) {
    run_once("user/grm.dat", 30);
    EXPECT_FALSE(std::filesystem::exists("user/grm.dat.tmp"));
    auto grm = make("user/grm.dat");
    auto menu = grm->find_group("menu");
    ASSERT_TRUE(menu);
    const auto descs = menu->resources();
    ASSERT_EQ(2u, descs.size());
    // The key joins type, path and data around fixed marks: "t", "a.png" and empty data here,
    // while b.png with data "x" gives "t_f?_b.png_o?_x".
    EXPECT_EQ("t_f?_a.png_o?_", descs[0].key);
    EXPECT_EQ("x", descs[1].data);
    EXPECT_EQ(7u, menu->delay("t_f?_a.png_o?_"));
    EXPECT_EQ(30u, grm->saved_load_time("t_f?_a.png_o?_"));
    // The group can be loaded ahead before anything asks for it.
    grm->set_group_level("menu", 2);
    // This manager has had no load call, so the two jobs can come only from the resource
    // descriptions restored from the file.
    grm->ruler_round();
    EXPECT_EQ(2u, grm->normal_jobs().size());
}

TEST_F(GrmState, EmptyRunWritesBaseGroupsWithTheLayout) {
    {
        // The inner scope destroys the manager before the file is opened for reading.
        auto grm = make("grm.dat");
        ASSERT_TRUE(grm->save_state());
    }
    orvex::io::IFStream is("grm.dat");
    EXPECT_EQ(1u, orvex::io::read_version(is, 1, "grm_version"));
    // The starting values differ from the expected ones, so a read that leaves its variable
    // untouched fails the checks below.
    std::int32_t data_version = -1;
    std::uint32_t times = 9, groups = 0;
    orvex::io::read_value(is, data_version);
    orvex::io::read_value(is, times);
    orvex::io::read_value(is, groups);
    EXPECT_EQ(0, data_version);
    EXPECT_EQ(0u, times);
    // Two groups are written even though the test pushed none. Each entry starts with its table
    // key, followed by the group's own version and then its name.
    ASSERT_EQ(2u, groups);
    std::string table, name;
    is.read_string(table);
    EXPECT_EQ("", table); // the base group sorts first
    EXPECT_EQ(1u, orvex::io::read_version(is, 1, "grm_group"));
    is.read_string(name);
    EXPECT_EQ("", name);
}

TEST_F(GrmState, LaterRunsMeasuredTimeReplacesTheOlderOne) {
    run_once("grm.dat", 30);
    {
        auto grm = make("grm.dat");
        loader->on_load = [this](const std::string&) { clock.advance(12); };
        grm->load("t", "a.png", "");
        ASSERT_TRUE(grm->save_state());
    }
    // The second run loaded a.png only. Its 12 replaces the 30, while b.png keeps the 30 of the
    // first run, so saving must carry over times that were not measured again.
    auto grm = make("grm.dat");
    EXPECT_EQ(12u, grm->saved_load_time("t_f?_a.png_o?_"));
    EXPECT_EQ(30u, grm->saved_load_time("t_f?_b.png_o?_x"));
}

TEST_F(GrmState, OtherDataVersionIsIgnoredAndDefaultReadInstead) {
    run_once("default/grm.dat", 5, 0);
    run_once("user/grm.dat", 9, 3);
    // The user file was written for data version 3 and this manager asks for 0. The different
    // times tell which file was read: 5 comes from the default, 9 would come from the user file.
    auto grm = make("user/grm.dat", "default/grm.dat", 0);
    EXPECT_EQ(5u, grm->saved_load_time("t_f?_a.png_o?_"));
    EXPECT_TRUE(grm->find_group("menu"));
}

TEST_F(GrmState, TruncatedFileKeepsWhatWasReadAndDoesNotCrash) {
    run_once("grm.dat", 30);
    const std::string whole = read_file("grm.dat");
    // The cuts run from an empty file to one that lacks just its last byte.
    for (std::size_t cut : {std::size_t{0}, std::size_t{10}, whole.size() / 2, whole.size() - 1}) {
        write_file("grm.dat", whole.substr(0, cut));
        resources::GroupResourceManager grm(clock.fn());
        EXPECT_FALSE(grm.read_state("grm.dat")) << cut;
        // A cut may leave some groups readable, so the test rejects only the full result: "menu"
        // with both resources and three groups in total. The find_group test comes first so that a
        // missing group is not dereferenced.
        EXPECT_FALSE(grm.find_group("menu") && grm.find_group("menu")->resource_count() == 2 &&
                     grm.group_names().size() == 3)
            << "a cut file cannot hold every group, cut at " << cut;
    }
}

TEST_F(GrmState, NewerGroupVersionStopsTheReadingThere) {
    {
        // Written by hand to get a group version that run_once does not produce: one load time of
        // 44, then a group of version 1 and one of version 2. Entries carry no byte length, so a
        // reader cannot skip a group whose layout it does not know.
        orvex::io::OFStream os("grm.dat");
        orvex::io::write_version(os, 1);
        orvex::io::write_value(os, std::int32_t{0});
        orvex::io::write_value(os, std::uint32_t{1});
        os.write_string("t_f?_a_o?_");
        orvex::io::write_value(os, std::uint64_t{44});
        orvex::io::write_value(os, std::uint32_t{2});
        for (auto [table, version] : {std::pair{"first", 1u}, std::pair{"second", 2u}}) {
            os.write_string(table);
            orvex::io::write_version(os, version);
            os.write_string(table);
            orvex::io::write_value(os, std::uint32_t{0});
            orvex::io::write_value(os, std::uint32_t{0});
        }
    }
    resources::GroupResourceManager grm(clock.fn());
    // Failure is reported, yet the load time and the group read before the stop stay in the
    // manager.
    EXPECT_FALSE(grm.read_state("grm.dat"));
    EXPECT_EQ(44u, grm.saved_load_time("t_f?_a_o?_"));
    EXPECT_TRUE(grm.find_group("first"));
    EXPECT_FALSE(grm.find_group("second"));
}

TEST_F(GrmState, VersionZeroFileAcceptedOnlyForDataVersionZero) {
    {
        // The version 0 layout has no data version field: the count of load times follows the
        // version directly.
        orvex::io::OFStream os("grm.dat");
        orvex::io::write_version(os, 0);
        orvex::io::write_value(os, std::uint32_t{1});
        os.write_string("k");
        orvex::io::write_value(os, std::uint64_t{8});
        orvex::io::write_value(os, std::uint32_t{0});
    }
    resources::GroupResourceManager zero(clock.fn());
    zero.start("", "", 0, false);
    EXPECT_TRUE(zero.read_state("grm.dat"));
    EXPECT_EQ(8u, zero.saved_load_time("k"));
    resources::GroupResourceManager two(clock.fn());
    two.start("", "", 2, false);
    EXPECT_FALSE(two.read_state("grm.dat"));
    // A rejected file leaves no times behind, and a key without a saved time gives 0.
    EXPECT_EQ(0u, two.saved_load_time("k"));
}

TEST_F(GrmState, FailedSaveKeepsTheOldFile) {
    run_once("grm.dat", 30);
    const std::string before = read_file("grm.dat");
    // A folder under the temporary name cannot be opened as a file, and the one inside it keeps a
    // plain remove from clearing it.
    std::filesystem::create_directories("grm.dat.tmp/blocker"); // the temporary file cannot be made
    auto grm = make("grm.dat");
    // The extra load makes the state differ from the file, so an overwrite would show in the byte
    // comparison.
    grm->load("t", "new.png", "");
    EXPECT_FALSE(grm->save_state());
    EXPECT_EQ(before, read_file("grm.dat"));
}

} // namespace
