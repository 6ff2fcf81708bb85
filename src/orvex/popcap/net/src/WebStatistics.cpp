/*
 * Records game events in a bounded queue, keeps them in a state file and posts them in batches
 * from a background thread. The settings come first, then start, regular calls of update, and
 * finish. New events join the back of the queue, and the sender removes them from the front only
 * after a completed post, so unsent ones can go out in a later run. lock_ guards what both threads
 * touch in the queue and the saved state, while atomic flags tell whether a sender runs and ask it
 * to stop.
 */
#include "orvex/popcap/WebStatistics.h"

#include "CurlRequest.h"

#include <m/crypt/md5.h>
#include <m/file_system.h>
#include <m/log.h>
#include <m/stream_file.h>
#include <win/kernel.h>
#include <win/shell.h>

#include <SDL.h>

#include <chrono>
#include <m/thread.h>

namespace orvex::popcap {

namespace {

LogChannel ws_log("orvex.ws", log_info);

const char* const hex_digits = "0123456789abcdef";

} // namespace

WebStatistics& web_statistics() {
    static WebStatistics statistics;
    return statistics;
}

// Call it before start, which returns at once while statistics are disabled.
void configure_web_statistics(WebStatistics& statistics) {
    statistics.set_enabled(web::app_web_statistics.value());
    statistics.set_host(web::app_web_service_host.value());
}

WebStatistics::WebStatistics() = default;

WebStatistics::~WebStatistics() {
    // Does nothing if statistics were not started or are already finished. The stop and join below
    // then still make sure that no sender uses this object after its end.
    finish();
    stop_sender_ = true;
    if (sender_.joinable()) sender_.join();
}

// Escapes the separators inside an event too, so that it stays one form field: "#a&x=1" becomes
// "%23a%26x%3d1".
std::string WebStatistics::url_escape(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    // The unsigned type keeps the table index in range for bytes above 127: 0xC3 gives digits 12
    // and 3, "%c3".
    for (unsigned char c : text) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '~' ||
                          c == '!' || c == '*' || c == '(' || c == ')' || c == '\'';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex_digits[c >> 4];
            out += hex_digits[c & 15];
        }
    }
    return out;
}

std::string WebStatistics::generate_user_id() {
    GUID id{};
    std::string text;
    if (CoCreateGuid(&id) == S_OK) text = win::guid_text(id);
    crypt::Md5 md5;
    md5.init();
    md5.update(text.data(), text.size());
    const unsigned char* digest = md5.finish();
    std::string out;
    // Eight digest bytes give an id of 16 hexadecimal digits.
    for (int i = 0; i < 8; ++i) {
        out += hex_digits[digest[i] >> 4];
        out += hex_digits[digest[i] & 15];
    }
    return out;
}

std::string WebStatistics::hardware_text() {
    int width = 0, height = 0;
    SDL_DisplayMode mode;
    // The size stays 0 by 0 when SDL video is not initialised or gives no mode.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        width = mode.w;
        height = mode.h;
    }
    MEMORYSTATUSEX memory{};
    // Windows requires the structure's size to be filled in before the call; the same holds for
    // the version structure below.
    memory.dwLength = sizeof memory;
    GlobalMemoryStatusEx(&memory);
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    // Memory is given in MiB: 8589934592 bytes shifted right by 20 is 8192.
    return "#hardware&lx=" + std::to_string(width) + "&ly=" + std::to_string(height) +
           "&mem=" + std::to_string(memory.ullTotalPhys >> 20) + "&cores=" + std::to_string(system.dwNumberOfProcessors) +
           "&os=" + std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion);
}

// Stamps the event with the counters of this moment, not of the sending, for example
// "session=3&game=1&stime=120&gtime=0&value=#new_game". It does not test enabled_; callers do.
// When the queue is full the new event is lost and the older ones stay.
void WebStatistics::queue(const std::string& value) {
    std::string event = "session=" + std::to_string(session_) + "&game=" + std::to_string(game_) +
                        "&stime=" + std::to_string(session_time_) + "&gtime=" + std::to_string(game_time_) +
                        "&value=" + value;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (events_.size() >= max_queued_events) {
        if (!dropped_logged_)
            ORVEX_LOG(ws_log) << "event queue full (" << max_queued_events << "); new events are dropped" << std::endl;
        dropped_logged_ = true;
        return;
    }
    events_.push_back(std::move(event));
}

void WebStatistics::add_event(const std::string& value) {
    if (enabled_) queue(value);
}

void WebStatistics::add_event_once(const std::string& value) {
    if (!enabled_) return;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The set is saved with the state, so "once" reaches across program runs. The lock is still
    // held when queue takes it again, which is why the mutex is recursive.
    if (!sent_once_.insert(value).second) return;
    queue(value);
}

void WebStatistics::heatmap(const std::string& group, const std::string& location, int x, int y) {
    add_event("#heatmap&group=" + group + "&location=" + location + "&x=" + std::to_string(x) +
              "&y=" + std::to_string(y));
}

void WebStatistics::new_game() {
    // Counted before the event is queued, so the event already carries the new number and a game
    // time of 0.
    ++game_;
    game_time_ = 0;
    add_event("#new_game");
}

std::vector<std::string> WebStatistics::queued_events() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return {events_.begin(), events_.end()};
}

// False makes start create a new identity. The fields must be read in the order save_state writes
// them.
bool WebStatistics::load_state() {
    if (!file_exists(state_path_)) return false;
    // Read whole before anything is taken: nothing of a damaged file is kept.
    std::list<std::string> events;
    std::set<std::string> sent_once;
    std::string user_id;
    std::int64_t total_time = 0;
    std::uint32_t session = 0;
    try {
        io::IFStream in(state_path_);
        io::read_version(in, 0, "ws_version");
        std::uint32_t count = 0;
        if (!io::read_count(in, count, true, 4)) return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string event;
            in.read_string(event);
            // Events beyond the limit are still read, or the fields after them would be read from
            // the wrong position.
            if (events.size() < max_queued_events) events.push_back(std::move(event));
        }
        io::read_string_set(in, sent_once);
        in.read_string(user_id);
        io::read_value(in, total_time);
        io::read_value(in, session);
        in.close();
    } catch (const std::exception& e) {
        ORVEX_LOG(ws_log) << "statistics state \"" << state_path_ << "\" replaced: " << e.what() << std::endl;
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(lock_);
    events_ = std::move(events);
    sent_once_ = std::move(sent_once);
    user_id_ = std::move(user_id);
    total_time_ = total_time;
    session_ = session;
    return true;
}

void WebStatistics::save_state() {
    // Held during the whole write, so the file is a consistent snapshot; another thread that adds
    // an event waits meanwhile.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Replaced crash-safely: a failed write is logged and leaves the previous state.
    create_directories(state_path_); // the folders before the file name
    io::write_stream_file(state_path_, [this](io::OStream& out) {
        io::write_version(out, 0);
        io::write_value(out, static_cast<std::uint32_t>(events_.size()));
        for (const std::string& event : events_) out.write_string(event);
        io::write_string_set(out, sent_once_);
        out.write_string(user_id_);
        io::write_value(out, total_time_);
        io::write_value(out, session_);
    });
}

void WebStatistics::start(const std::string& state_path) {
    if (!enabled_ || started_) return;
    finished_ = false;
    state_path_ = state_path;
    if (!load_state()) {
        user_id_ = generate_user_id();
        // Saved at once, so the new id survives even if the program ends abnormally.
        save_state();
    }
    // After loading, so the number continues from the last saved run: 4 becomes 5.
    ++session_;
    queue("#start");
    // The text itself is the key, so it is sent again only when some of the hardware values
    // differ.
    add_event_once(hardware_text());
    // Must precede start_sender, which does nothing until this is set.
    started_ = true;
    flush_timer_.start_from(0);
    play_timer_.start_from(0);
    start_sender();
    ORVEX_LOG(ws_log) << "User id: " << user_id_ << std::endl;
}

void WebStatistics::update() {
    if (!enabled_ || !started_ || finished_) return;
    if (total_time_ > 4200) add_event_once("#hour");
    if (flush_timer_.elapsed_ms() > flush_interval_ms) {
        flush_timer_.start_from(0);
        start_sender();
    }
    const std::uint64_t elapsed = play_timer_.elapsed_ms();
    // Only whole seconds are booked. At 10,000,000 counts a second, 2.5 s books 2 s: 25,000,000
    // counts less 20,000,000 used restarts the timer at 5,000,000, so the half second counts next
    // time.
    const std::int64_t seconds = static_cast<std::int64_t>(elapsed / 1000);
    if (seconds > 0) {
        // The sender's save reads the total time.
        std::lock_guard<std::recursive_mutex> guard(lock_);
        session_time_ += seconds;
        total_time_ += seconds;
        // Game time stands still until a first game has begun.
        if (game_ != 0) game_time_ += seconds;
        // The remainder stays on the timer (in its own counts).
        const std::uint64_t counts = play_timer_.elapsed_counts();
        const std::uint64_t used = static_cast<std::uint64_t>(seconds) * performance_frequency();
        // The test keeps the unsigned subtraction from wrapping around.
        play_timer_.start_from(counts > used ? counts - used : 0);
    }
}

// Starts at most one sender at a time. Without a usable host or without events nothing is started,
// and the queue stays as it is.
void WebStatistics::start_sender() {
    if (!started_ || sender_running_.load()) return;
    if (web::service_url(host_, web::statistics_path).empty()) return;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (events_.empty()) return;
    }
    // A sender that has ended still has to be joined before its thread object is reused; it has
    // cleared its running flag, so the wait is short.
    if (sender_.joinable()) sender_.join();
    // Set here and not in the thread, so a wait_sender call right after this one cannot mistake a
    // sender not yet running for a finished one.
    sender_running_ = true;
    stop_sender_ = false;
    sender_ = orvex::start_thread(&WebStatistics::sender_thread, this);
}

bool WebStatistics::wait_sender(long milliseconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (sender_running_.load()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void WebStatistics::sender_thread() {
    {
        web::CurlRequest request(web::service_url(host_, web::statistics_path), timeouts_);
        request.set_user_agent("WebStatistics 1");
        // Built once for all batches from members read without the lock, so they must not change
        // while a sender runs.
        const std::string base = "user=" + url_escape(user_id_) + "&publisher=" + url_escape(publisher_) +
                                 "&title=" + url_escape(title_) + "&language=" + url_escape(language_) +
                                 "&version=" + url_escape(version_);
        while (!stop_sender_.load()) {
            std::vector<std::string> batch;
            {
                std::lock_guard<std::recursive_mutex> guard(lock_);
                for (const std::string& event : events_) {
                    if (static_cast<int>(batch.size()) == max_batch_events) break;
                    // Copied, not removed: the events stay queued until the post has completed,
                    // and the lock is not held during network work.
                    batch.push_back(event);
                }
            }
            std::string body = base;
            std::size_t used = 0;
            for (const std::string& event : batch) {
                body += "&post" + std::to_string(used) + "=" + url_escape(event);
                ++used;
                // Tested after appending, so a body may exceed the limit by part of one event, but
                // even an oversized event is sent and cannot block the queue. used may therefore
                // be smaller than the batch.
                if (body.size() > max_batch_bytes) break;
            }
            if (used == 0) break;
            request.set_form_body(body);
            web::CurlResult result = request.perform(stop_sender_);
            if (!result.ok) {
                ORVEX_LOG(ws_log) << "statistics not sent: " << result.error << std::endl;
                break;
            }
            std::lock_guard<std::recursive_mutex> guard(lock_);
            // Other threads add at the back only, so the first entries are still the ones just
            // sent.
            for (std::size_t i = 0; i < used && !events_.empty(); ++i) events_.pop_front();
        }
    }
    // Saved before the running flag falls, so a successful wait_sender means the save has been
    // attempted.
    save_state();
    sender_running_ = false;
}

void WebStatistics::finish() {
    if (finished_ || !started_) return;
    ProfileScope scope("WebStatistics::finish()");
    finished_ = true;
    queue("#exit");
    // Saved before sending, so "#exit" and the unsent events are kept even if the process is ended
    // during the wait below.
    save_state();
    start_sender();
    // Bounds the delay at exit. After that the flag aborts the transfer, and the sender's own save
    // keeps what was not sent.
    if (!wait_sender(finish_wait_ms_)) stop_sender_ = true;
    if (sender_.joinable()) sender_.join();
}

// Only the game's own counters go into a saved game; session and total time belong to the state
// file.
void WebStatistics::write_ingame_data(io::OStream& os) const {
    io::write_version(os, 0);
    io::write_value(os, game_);
    io::write_value(os, game_time_);
}

void WebStatistics::read_ingame_data(io::IStream& is) {
    io::read_version(is, 0, "ws_ingame_data");
    // Restores the game number as well, so events after loading continue the saved game's count
    // and time.
    io::read_value(is, game_);
    io::read_value(is, game_time_);
}

} // namespace orvex::popcap
