#include "orvex/popcap/WebStatistics.h"

#include "../DataTestSupport.h"

#include "netkit/LoopbackServer.h"

#include "orvex/popcap/Config.h"

#include <m/file_system.h>
#include <m/stream.h>
#include <m/stream_file.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <map>
#include <sstream>

namespace {

using orvex::popcap::WebStatistics;

// The form fields of a POST body, unescaped.
std::map<std::string, std::string> form_fields(const std::string& body) {
    std::map<std::string, std::string> fields;
    std::istringstream in(body);
    std::string pair;
    while (std::getline(in, pair, '&')) {
        const std::size_t eq = pair.find('=');
        std::string value;
        for (std::size_t i = eq + 1; i < pair.size(); ++i) {
            if (pair[i] == '%' && i + 2 < pair.size()) {
                value += static_cast<char>(std::stoi(pair.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                value += pair[i];
            }
        }
        fields[pair.substr(0, eq)] = value;
    }
    return fields;
}

std::size_t post_count(const std::map<std::string, std::string>& fields) {
    std::size_t n = 0;
    while (fields.count("post" + std::to_string(n))) ++n;
    return n;
}

// A state file as the reporter stores it.
void write_state(const std::string& path, const std::vector<std::string>& events, std::int64_t total_time,
                 std::uint32_t session, std::uint32_t version = 0) {
    orvex::io::OFStream out(path);
    orvex::io::write_version(out, version);
    orvex::io::write_string_vector(out, events);
    orvex::io::write_string_set(out, {});
    out.write_string("0123456789abcdef");
    orvex::io::write_value(out, total_time);
    orvex::io::write_value(out, session);
    out.close();
}

struct Statistics {
    explicit Statistics(const std::string& host) {
        ws.set_enabled(true);
        ws.set_host(host);
        ws.set_timeouts({5000, 10000});
        ws.set_publisher("A&B Games");
        ws.set_title("Brisvale");
        ws.set_language("en");
        ws.set_version("1.000");
    }
    WebStatistics ws;
};

// Starts a session over a state file holding the events, with a live
// server, and returns the form fields of the POSTs it made.
std::vector<std::map<std::string, std::string>> send_stored(const std::vector<std::string>& stored,
                                                            std::size_t posts) {
    datatest::ScratchFolder folder;
    write_state(folder / "ws.dat", stored, 0, 0);
    netkit::LoopbackServer server(netkit::ok_answer("ok"));
    Statistics s(server.host());
    s.ws.start(folder / "ws.dat");
    EXPECT_TRUE(s.ws.wait_sender(10000));
    std::vector<std::map<std::string, std::string>> sent;
    for (const std::string& request : server.requests(posts)) sent.push_back(form_fields(netkit::body(request)));
    return sent;
}

TEST(WebStatistics, DisabledReporterIsInert) {
    datatest::ScratchFolder folder;
    WebStatistics ws;
    EXPECT_FALSE(ws.enabled()) << "off unless the configuration enables it";
    ws.add_event("#x");
    ws.add_event_once("#once");
    ws.heatmap("menu", "play", 1, 2);
    ws.start(folder / "ws.dat");
    ws.update();
    ws.finish();
    EXPECT_TRUE(ws.queued_events().empty());
    EXPECT_FALSE(orvex::file_exists(folder / "ws.dat"));
    ws.set_enabled(true);
    ws.add_event_once("#once");
    EXPECT_EQ(ws.queued_events().size(), 1u) << "a once-only event dropped while disabled was not recorded";
}

TEST(WebStatistics, FailedSendKeepsEventsForTheNextRun) {
    datatest::ScratchFolder folder;
    const std::string state = folder / "sub/ws.dat";
    {
        Statistics s("127.0.0.1:" + std::to_string(netkit::LoopbackServer::closed_port()));
        s.ws.start(state);
        ASSERT_TRUE(s.ws.wait_sender(10000));
        for (int i = 0; i < 297; ++i) s.ws.add_event("#e" + std::to_string(i));
        s.ws.finish();
        EXPECT_EQ(s.ws.queued_events().size(), 300u) << "#start, #hardware, 297 events, #exit";
    }
    netkit::LoopbackServer server(netkit::ok_answer("ok"));
    Statistics s(server.host());
    s.ws.start(state);
    EXPECT_EQ(s.ws.session(), 2u);
    ASSERT_TRUE(s.ws.wait_sender(20000));
    EXPECT_TRUE(s.ws.queued_events().empty());
    // Every stored event and this run's #start, in order, over POSTs whose
    // bodies end with the event that crossed the size limit.
    std::vector<std::string> sent;
    for (const std::string& request : server.requests()) {
        EXPECT_EQ(request.rfind("POST /ws/ws.php HTTP/1.1\r\n", 0), 0u);
        EXPECT_EQ(netkit::header(request, "User-Agent"), "WebStatistics 1");
        EXPECT_EQ(netkit::header(request, "Content-Type"), "application/x-www-form-urlencoded");
        const std::string raw = netkit::body(request);
        auto fields = form_fields(raw);
        EXPECT_EQ(fields["user"], s.ws.user_id());
        EXPECT_EQ(fields["publisher"], "A&B Games");
        const std::size_t n = post_count(fields);
        ASSERT_GT(n, 0u);
        const std::size_t last = raw.rfind("&post" + std::to_string(n - 1) + "=");
        EXPECT_LE(last, WebStatistics::max_batch_bytes);
        for (std::size_t i = 0; i < n; ++i) sent.push_back(fields["post" + std::to_string(i)]);
    }
    ASSERT_EQ(sent.size(), 301u);
    EXPECT_EQ(sent[0], "session=1&game=0&stime=0&gtime=0&value=#start");
    EXPECT_EQ(sent[2], "session=1&game=0&stime=0&gtime=0&value=#e0");
    EXPECT_EQ(sent[299], "session=1&game=0&stime=0&gtime=0&value=#exit");
    EXPECT_EQ(sent[300], "session=2&game=0&stime=0&gtime=0&value=#start");
}

TEST(WebStatistics, ShortEventsGoOutIn250s) {
    std::vector<std::string> stored;
    for (int i = 0; i < 298; ++i) stored.push_back("e" + std::to_string(i));
    auto sent = send_stored(stored, 2);
    ASSERT_EQ(sent.size(), 2u);
    auto& first = sent[0];
    auto& second = sent[1];
    EXPECT_EQ(post_count(first), 250u);
    EXPECT_EQ(post_count(second), 50u);
    EXPECT_EQ(first["post0"], "e0");
    EXPECT_EQ(second["post0"], "e250") << "post numbers restart in every batch";
    EXPECT_EQ(second["post48"], "session=1&game=0&stime=0&gtime=0&value=#start");
    EXPECT_EQ(second["post49"].find("session=1&game=0&stime=0&gtime=0&value=#hardware&lx="), 0u);
}

TEST(WebStatistics, FlushOfAnEmptyQueueStartsNoSender) {
    datatest::ScratchFolder folder;
    netkit::LoopbackServer server(netkit::ok_answer("ok"));
    Statistics s(server.host());
    s.ws.start(folder / "ws.dat");
    ASSERT_TRUE(s.ws.wait_sender(10000));
    ASSERT_TRUE(s.ws.queued_events().empty());
    s.ws.start_sender();
    EXPECT_FALSE(s.ws.sender_running());
    s.ws.update();
    EXPECT_FALSE(s.ws.sender_running());
    EXPECT_EQ(server.requests(1).size(), 1u);
}

TEST(WebStatistics, HeatmapEventIsEscapedInTheBody) {
    datatest::ScratchFolder folder;
    write_state(folder / "ws.dat", {}, 10, 2);
    netkit::LoopbackServer server(netkit::ok_answer("ok"));
    Statistics s(server.host());
    s.ws.heatmap("menu", "play", 10, 20);
    s.ws.start(folder / "ws.dat");
    ASSERT_TRUE(s.ws.wait_sender(10000));
    auto requests = server.requests(1);
    ASSERT_EQ(requests.size(), 1u);
    const std::string raw = netkit::body(requests[0]);
    EXPECT_EQ(raw.rfind("user=0123456789abcdef&publisher=A%26B%20Games&title=Brisvale&language=en&version=1%2e000&", 0),
              0u)
        << raw;
    // The stored queue replaced the heat-map event queued before the start; queue it in session 3.
    s.ws.heatmap("menu", "play", 10, 20);
    s.ws.start_sender();
    ASSERT_TRUE(s.ws.wait_sender(10000));
    requests = server.requests(2);
    ASSERT_EQ(requests.size(), 2u);
    const std::string body = netkit::body(requests[1]);
    EXPECT_NE(body.find("&post0=session%3d3%26game%3d0%26stime%3d0%26gtime%3d0%26value%3d%23heatmap%26group%3dmenu"
                        "%26location%3dplay%26x%3d10%26y%3d20"),
              std::string::npos)
        << body;
    EXPECT_EQ(form_fields(body)["post0"], "session=3&game=0&stime=0&gtime=0&value=#heatmap&group=menu&location=play&x=10&y=20");
}

TEST(WebStatistics, HourAndHardwareOncePerStateFile) {
    datatest::ScratchFolder folder;
    const std::string state = folder / "ws.dat";
    write_state(state, {}, 5000, 0);
    for (int run = 0; run < 2; ++run) {
        Statistics s(""); // no host: nothing is sent, everything is stored
        s.ws.start(state);
        s.ws.update();
        s.ws.update();
        auto events = s.ws.queued_events();
        int hours = 0, hardware = 0;
        for (const std::string& e : events) {
            hours += e.find("&value=#hour") != std::string::npos;
            hardware += e.find("&value=#hardware&lx=") != std::string::npos;
        }
        EXPECT_EQ(hours, 1) << "run " << run;
        EXPECT_EQ(hardware, 1) << "run " << run;
        EXPECT_EQ(s.ws.user_id(), "0123456789abcdef");
        s.ws.finish();
        s.ws.finish();
        const std::string last = s.ws.queued_events().back();
        EXPECT_EQ(last.substr(last.size() - 12), "&value=#exit") << "one #exit for two finish calls";
        EXPECT_EQ(s.ws.queued_events().size(), events.size() + 1);
    }
}

TEST(WebStatistics, DamagedOrNewerStateFileIsReplaced) {
    datatest::ScratchFolder folder;
    const std::string state = folder / "ws.dat";
    // Garbage, a newer version, a file cut in its last value.
    for (int kind = 0; kind < 3; ++kind) {
        if (kind == 0) {
            datatest::write_file(state, "garbage");
        } else {
            write_state(state, {"old"}, 1, 1, kind == 1 ? 1 : 0);
            if (kind == 2) std::filesystem::resize_file(state, std::filesystem::file_size(state) - 2);
        }
        Statistics s("");
        s.ws.start(state);
        for (const std::string& event : s.ws.queued_events()) EXPECT_EQ(event.find("old"), std::string::npos) << event;
        EXPECT_EQ(s.ws.total_time(), 0);
        const std::string id = s.ws.user_id();
        ASSERT_EQ(id.size(), 16u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_NE(id, "0123456789abcdef");
        s.ws.finish();
        Statistics again("");
        again.ws.start(state);
        EXPECT_EQ(again.ws.user_id(), id) << "the replacement was stored";
        again.ws.finish();
    }
}

TEST(WebStatistics, StalledServerDoesNotHoldUpFinish) {
    datatest::ScratchFolder folder;
    netkit::LoopbackServer server("");
    auto s = std::make_unique<Statistics>(server.host());
    s->ws.set_timeouts({60000, 600000});
    s->ws.set_finish_wait(100);
    s->ws.start(folder / "ws.dat");
    ASSERT_EQ(server.requests(1).size(), 1u);
    auto finished = std::async(std::launch::async, [&] { s.reset(); });
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    Statistics next("");
    next.ws.start(folder / "ws.dat");
    auto events = next.ws.queued_events();
    ASSERT_GE(events.size(), 3u) << "unsent events were stored";
    EXPECT_NE(events[events.size() - 2].find("&value=#exit"), std::string::npos);
    next.ws.finish();
}

TEST(WebStatistics, QueueIsBounded) {
    WebStatistics ws;
    ws.set_enabled(true);
    for (std::size_t i = 0; i < WebStatistics::max_queued_events + 5; ++i) ws.add_event("#e");
    EXPECT_EQ(ws.queued_events().size(), WebStatistics::max_queued_events);
}

TEST(WebStatistics, LongEventGoesInABatchOfItsOwn) {
    auto sent = send_stored({"short", std::string(12000, 'x'), "after"}, 2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(post_count(sent[0]), 2u) << "the event crossing the limit is included";
    EXPECT_EQ(post_count(sent[1]), 3u) << "after, #start, #hardware";
}

TEST(WebStatistics, ConfigurationEnablesAndAimsTheReporter) {
    datatest::ScratchFolder folder;
    netkit::LoopbackServer server(netkit::ok_answer("ok"));
    orvex::popcap::Config& config = orvex::popcap::app_config();
    for (const char* enabled : {"false", "true"}) {
        config.set_text("app/@web_statistics", enabled);
        config.set_text("app/@web_service_host", server.host());
        config.load_values();
        WebStatistics ws;
        orvex::popcap::configure_web_statistics(ws);
        EXPECT_EQ(ws.enabled(), std::string(enabled) == "true");
        ws.start(folder / (std::string(enabled) + ".dat"));
        EXPECT_TRUE(ws.wait_sender(10000));
        ws.finish();
    }
    config.set_text("app/@web_statistics", "false");
    config.set_text("app/@web_service_host", "");
    config.load_values();
    EXPECT_FALSE(orvex::file_exists(folder / "false.dat"));
    auto requests = server.requests(2);
    EXPECT_EQ(requests.size(), 2u) << "the enabled session's start and its exit";
}

TEST(WebStatistics, UrlEscape) {
    const std::pair<std::string, std::string> cases[] = {
        {"azAZ09~!*()'", "azAZ09~!*()'"},
        {"a=b&c#d", "a%3db%26c%23d"},
        {"-_. /", "%2d%5f%2e%20%2f"},
        {"\xc3\xa9", "%c3%a9"},
        {"", ""},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(WebStatistics::url_escape(text), escaped) << text;
}

TEST(WebStatistics, InGameBlock) {
    WebStatistics ws;
    ws.set_enabled(true);
    ws.new_game();
    ws.new_game();
    std::stringbuf buffer;
    {
        orvex::io::OStream out(&buffer);
        out.open();
        ws.write_ingame_data(out);
    }
    WebStatistics other;
    {
        orvex::io::IStream in(&buffer);
        in.open();
        other.read_ingame_data(in);
    }
    EXPECT_EQ(other.game(), 2u);
    std::stringbuf newer;
    {
        orvex::io::OStream out(&newer);
        out.open();
        orvex::io::write_version(out, 1);
    }
    orvex::io::IStream in(&newer);
    in.open();
    EXPECT_THROW(other.read_ingame_data(in), orvex::io::IOVersionException);
}

} // namespace
