// Usage statistics: short event texts queued in a bounded list that survives
// restarts (the state file) and posted in batches to the statistics service
// by a sender thread. Inert unless enabled: a disabled reporter queues,
// stores and sends nothing.
#pragma once

#include "orvex/popcap/WebServices.h"

#include <m/clock.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace orvex::io {
class IStream;
class OStream;
} // namespace orvex::io

namespace orvex::popcap {

class WebStatistics {
public:
    // Events beyond this many queued ones are dropped.
    static constexpr std::size_t max_queued_events = 10000;
    // Events per POST and the body size after which a batch ends.
    static constexpr int max_batch_events = 250;
    static constexpr std::size_t max_batch_bytes = 10000;
    // How often update flushes the queue.
    static constexpr std::uint64_t flush_interval_ms = 300000;

    WebStatistics();
    // Finishes an open session.
    ~WebStatistics();
    WebStatistics(const WebStatistics&) = delete;
    WebStatistics& operator=(const WebStatistics&) = delete;

    // Disabled at construction.
    void set_enabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }
    void set_title(const std::string& text) { title_ = text; }
    void set_publisher(const std::string& text) { publisher_ = text; }
    void set_language(const std::string& text) { language_ = text; }
    void set_version(const std::string& text) { version_ = text; }
    // The service host ("name" or "name:port"); without one nothing is sent.
    void set_host(const std::string& host) { host_ = host; }
    void set_timeouts(const web::Timeouts& timeouts) { timeouts_ = timeouts; }
    // How long finish waits for the last POST before stopping it.
    void set_finish_wait(long milliseconds) { finish_wait_ms_ = milliseconds; }

    // Opens a session over the state file (nothing while disabled).
    void start(const std::string& state_path);
    // The per-frame step of an open session: clocks, "#hour", the periodic flush.
    void update();
    void new_game();
    void heatmap(const std::string& group, const std::string& location, int x, int y);
    // Queues one event when enabled.
    void add_event(const std::string& value);
    // Queues the event once per state file when enabled.
    void add_event_once(const std::string& value);
    // Starts the sender when a session is open, a host is set and events wait.
    void start_sender();
    // Closes the session: "#exit", save, a last send; waits at most the
    // finish wait for it. A second call does nothing.
    void finish();

    // The in-game block "ws_ingame_data" on an object stream.
    void write_ingame_data(io::OStream& os) const;
    void read_ingame_data(io::IStream& is);

    std::vector<std::string> queued_events() const;
    const std::string& user_id() const { return user_id_; }
    std::uint32_t session() const { return session_; }
    std::uint32_t game() const { return game_; }
    std::int64_t total_time() const { return total_time_; }
    bool started() const { return started_; }
    bool sender_running() const { return sender_running_.load(); }
    // Waits up to the time for the sender to end; true when it is not running.
    bool wait_sender(long milliseconds) const;

    // Keeps ASCII letters, digits and ~ ! * ( ) '; every other byte as "%xx".
    static std::string url_escape(const std::string& text);
    // 16 lower-case hexadecimal digits: the first 8 bytes of the MD5 of a new GUID's text.
    static std::string generate_user_id();
    // "#hardware&lx=..&ly=..&mem=..&cores=..&os=major.minor" of this machine.
    static std::string hardware_text();

private:
    void queue(const std::string& value);
    bool load_state();
    void save_state();
    void sender_thread();

    std::list<std::string> events_;
    std::set<std::string> sent_once_;
    std::string user_id_;
    std::uint32_t session_ = 0;
    std::uint32_t game_ = 0;
    std::int64_t game_time_ = 0;
    std::int64_t session_time_ = 0;
    std::int64_t total_time_ = 0;
    std::string title_, publisher_, language_, version_;
    std::string host_;
    std::string state_path_;
    web::Timeouts timeouts_;
    long finish_wait_ms_ = 3000;
    PerformanceTimer flush_timer_;
    PerformanceTimer play_timer_;
    bool enabled_ = false;
    bool started_ = false;
    bool finished_ = true;
    bool dropped_logged_ = false;
    std::atomic<bool> sender_running_{false};
    std::atomic<bool> stop_sender_{false};
    std::thread sender_;
    // Guards the events, the sent-once set and the state file.
    mutable std::recursive_mutex lock_;
};

// The process-wide reporter, made on first use.
WebStatistics& web_statistics();

// Applies the configuration to a reporter: enabled by "app/@web_statistics",
// sending to the web-service host.
void configure_web_statistics(WebStatistics& statistics);

} // namespace orvex::popcap
