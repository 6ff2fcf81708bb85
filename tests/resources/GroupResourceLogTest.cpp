// What the group resource manager writes to the executable's log. One test
// per program: the log file is opened once, in the folder current then.
#include "ResourceTestSupport.h"

#include <m/log.h>

using restest::FakeLoader;

namespace {

TEST(GroupResourceLog, StatisticsWaitsAndHeldResourcesAtStop) {
    restest::Scratch scratch;
    restest::write_file(orvex::log_config_file_name(), "[!] +*\r\n[*] +*\r\n");
    orvex::reset_log_config_read();

    auto loader = std::make_shared<FakeLoader>();
    loader->sizes["a.png"] = 120;
    restest::ManualClock clock;
    resources::GroupResourceManager grm(clock.fn());
    grm.add_loader("t", loader);
    grm.start("", "", 0, false);
    grm.push_group("menu");
    grm.get_group("menu")->restart_clock();
    clock.advance(15);
    auto held = grm.load("t", "a.png", "");
    grm.pop_group();
    // Held resources are told of at stop in key order, whatever the order they came in.
    loader->sizes["d.png"] = 0;
    loader->sizes["c.png"] = 0;
    auto held_d = grm.load("t", "d.png", "");
    auto held_c = grm.load("t", "c.png", "");
    grm.get_group("menu")->add("t", "later.png", "");
    grm.set_saved_load_time("t_f?_later.png_o?_", 40);
    grm.wait_group("menu");
    grm.dump_statistics();
    grm.stop();

    const std::string log = restest::read_file(orvex::default_log_stream()->file_buf().file_name());
    for (const char* line : {"[grm] wait: menu, 2\n", "[grm] menu\n",
                             "[grm]   t: a.png, delay:15, load_time: 1, mem: 120\n",
                             "[grm]   t: later.png, delay:15, load_time: 40\n",
                             "[resources] error: a.png ref counter: 2, size: 120\n",
                             "[resources] restest::FakeResource:120\n"})
        EXPECT_NE(std::string::npos, log.find(line)) << line << "in:\n" << log;
    EXPECT_EQ(std::string::npos, log.find("#not_load#\n")) << log;
    const auto a_line = log.find("a.png ref counter: 2");
    const auto c_line = log.find("c.png ref counter: 2");
    const auto d_line = log.find("d.png ref counter: 2");
    ASSERT_NE(std::string::npos, d_line) << log;
    EXPECT_LT(a_line, c_line);
    EXPECT_LT(c_line, d_line);
}

} // namespace
