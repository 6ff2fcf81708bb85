// The statistics state file: read as a session starts and saved as it
// finishes. The next session reads what was saved to the same user, total
// time and events, one session later.
#include "fuzz_support.h"

#include "orvex/popcap/WebStatistics.h"

namespace {

using orvex::popcap::WebStatistics;

struct Session {
    std::string user_id;
    std::uint32_t session = 0;
    std::int64_t total_time = 0;
    std::vector<std::string> started;  // the queue once the session started
    std::vector<std::string> finished; // the queue saved as it finished
};

// A session as the game runs one: enabled, no host (nothing is sent).
Session run(const std::string& path, const std::vector<std::string>& events = {}) {
    WebStatistics ws;
    ws.set_enabled(true);
    ws.set_finish_wait(0);
    ws.start(path);
    Session s{ws.user_id(), ws.session(), ws.total_time(), ws.queued_events(), {}};
    for (const std::string& event : events) ws.add_event_once(event);
    ws.finish();
    s.finished = ws.queued_events();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = bv::fuzz::scratch_file("ws.dat", bv::fuzz::bytes_of(data, size));
    const Session first = run(path);
    const Session next = run(path);
    BV_FUZZ_CHECK(next.user_id == first.user_id);
    BV_FUZZ_CHECK(next.session == first.session + 1);
    BV_FUZZ_CHECK(next.total_time == first.total_time);
    std::vector<std::string> expected = first.finished;
    if (expected.size() < WebStatistics::max_queued_events)
        expected.push_back("session=" + std::to_string(next.session) + "&game=0&stime=0&gtime=0&value=#start");
    BV_FUZZ_CHECK(next.started == expected);
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    // A first session, and a second one over it with events sent once.
    const std::string path = folder + "/ws.dat";
    run(path);
    run(path, {"#hour", "#new_game"});
}
