// Named log channels with three levels and per-record verbosity, their
// settings, and the log file stream buffer that prefixes every line.
#pragma once

#include <atomic>
#include <climits>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

#include <m/file.h>

namespace orvex {

// Level flags, used by channel constructors and as level masks.
inline constexpr int log_error = 1;
inline constexpr int log_warning = 2;
inline constexpr int log_info = 4;
inline constexpr int log_all_levels = 7;

// Level index (0 error, 1 warning, 2 info) of a level flag.
constexpr int log_level_of_flag(int flag) { return flag == 1 ? 0 : flag == 2 ? 1 : 2; }

// Limits per level: a record of level L and verbosity v passes when there is
// no suspension and v <= limits[L].
struct LogSettings {
    int suspension = 0;
    int limits[3] = {INT_MAX, INT_MAX, INT_MAX};

    // Each level in mask gets value as its limit when that is higher.
    void raise(int mask, int value);
    // Each level in mask gets value - 1 as its limit when that is lower.
    void lower(int mask, int value);
    bool passes(int level, int verbosity) const {
        return suspension <= 0 && verbosity <= limits[level];
    }
};

// The global gate ("!") and the default settings of channels ("*").
LogSettings& global_log_settings();
LogSettings& default_log_settings();
// "!" the global, "*" the default settings, any other name its own entry,
// created as a copy of the default settings when missing.
LogSettings* log_settings_for(const std::string& name);
// Under the log lock: the global gate and the name's settings (the defaults
// when the name has none) pass.
bool log_enabled_for(const std::string& name, int level, int verbosity);
// Lowers the levels of mask on the global and the default settings.
void limit_log_levels(int mask, int value);
// Every settings record back to its initial limits; for tests.
void reset_log_settings();
// Every named entry becomes a copy of the default settings.
void reset_all_named_settings_to_default();
// While above 0 nothing passes on the calling thread: keeps the file layer's
// own records out of the log while the log writes or reads its files.
int& thread_log_suspension();
// The log lock: guards stream creation and the settings store.
std::recursive_mutex& log_lock();

// "<executable base>.log" and "<executable base>.log.ini", in the current folder.
const std::string& log_file_name();
const std::string& log_config_file_name();
// The executable's file name without folder and extension ("_orvex" when unknown).
const std::string& executable_base_name();

// Stream buffer of a log file: buffers one record's text and writes it out at
// every sync (end of line) with the record's prefix "[name] error: ",
// continuation lines indented by the prefix's length.
class LogFileBuf : public std::streambuf {
public:
    static constexpr int buffer_size = 4096;

    LogFileBuf();
    ~LogFileBuf() override;
    LogFileBuf(const LogFileBuf&) = delete;
    LogFileBuf& operator=(const LogFileBuf&) = delete;

    // The file opened on the first write; an empty name means no file.
    void set_file(const std::string& name, std::ios_base::openmode mode);
    const std::string& file_name() const { return file_name_; }
    // Starts a record: writes out text pending under another name or level.
    void begin_record(const char* name, int level, int verbosity);
    std::recursive_mutex& mutex() { return mutex_; }
    // The open file's descriptor, or -1; read without the lock (for the
    // fatal-signal handler, which writes to it with write(2)).
    int descriptor() const { return descriptor_.load(std::memory_order_acquire); }

    // Redirects the debugger copy of errors and warnings (stderr by default)
    // and decides whether it is taken; for tests.
    void set_debugger_output(std::ostream* out) { debugger_out_ = out; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool write_out();

    std::recursive_mutex mutex_;
    std::ostream* debugger_out_ = nullptr;
    File file_;
    std::atomic<int> descriptor_{-1};
    std::ios_base::openmode mode_{};
    std::string file_name_;
    std::unique_ptr<char[]> buffer_;
    bool has_name_ = false;
    std::string name_;
    int level_ = 2;
    int verbosity_ = 0;
    std::string prefix_;
    bool prefix_pending_ = true;
    bool indent_pending_ = false;
};

// An output stream over one log file buffer (not owned).
class LogStream : public std::ostream {
public:
    // Held while one record is written: owns the buffer's lock.
    class Sentry {
    public:
        explicit Sentry(LogStream& stream);
        Sentry(const Sentry&) = delete;
        Sentry& operator=(const Sentry&) = delete;
        bool ok() const { return ok_; }

    private:
        std::unique_lock<std::recursive_mutex> lock_;
        bool ok_;
    };

    LogStream(LogFileBuf& buf, const std::string& file_name, std::ios_base::openmode mode);
    explicit LogStream(LogFileBuf& buf);
    LogFileBuf& file_buf() const { return *buf_; }

private:
    LogFileBuf* buf_;
};

// One record handed out by a channel; its stream is null when the record was
// filtered out. Copies share the buffer's lock until the last one goes away.
class LogRecord {
public:
    LogRecord() = default;
    LogRecord(std::ostream* stream, std::shared_ptr<LogStream::Sentry> sentry)
        : stream_(stream), sentry_(std::move(sentry)) {}

    std::ostream* stream() const { return stream_; }
    explicit operator bool() const { return stream_ != nullptr; }
    std::ostream& operator*() const { return *stream_; }

    template <class T>
    const LogRecord& operator<<(const T& value) const {
        if (stream_) *stream_ << value;
        return *this;
    }
    const LogRecord& operator<<(std::ostream& (*manip)(std::ostream&)) const {
        if (stream_) manip(*stream_);
        return *this;
    }

private:
    std::ostream* stream_ = nullptr;
    std::shared_ptr<LogStream::Sentry> sentry_;
};

using LogStreamFactory = LogStream* (*)();

// The executable's log stream, built once.
LogStream* default_log_stream();
// The descriptor of the executable's log file once it is open, else -1;
// takes no lock and allocates nothing (for the fatal-signal handler).
int default_log_descriptor();

// A named source of log records with a fixed level and default verbosity.
class LogChannel {
public:
    // A channel over the executable's log; level_flag 1 error, 2 warning, else info.
    LogChannel(const std::string& name, int level_flag, int verbosity = 0);
    LogChannel(LogStreamFactory factory, const std::string& name, int level_flag,
               int verbosity = 0);
    // An unnamed channel over a fixed stream with the default settings.
    LogChannel(LogStream* stream, int level_flag, int verbosity = 0);
    LogChannel(const LogChannel&) = delete;
    LogChannel& operator=(const LogChannel&) = delete;

    bool enabled(int level, int verbosity) const;
    LogRecord record() { return record(verbosity_); }
    LogRecord record(int verbosity);
    // Filter and prefix use the tag in place of the channel's name.
    LogRecord record(const char* tag, int verbosity);
    LogRecord line(const char* tag) { return record(tag, verbosity_); }
    LogRecord open_record(const char* name, int level, int verbosity);

    const std::string& name() const { return name_; }
    int level() const { return level_; }
    int verbosity() const { return verbosity_; }
    // The sink, null until the first record that passed.
    LogStream* stream() const;

private:
    LogStream* stream_ = nullptr;
    LogStreamFactory factory_ = nullptr;
    std::string name_;
    LogSettings* settings_ = nullptr;
    int level_;
    int verbosity_;
};

// Record at the channel's verbosity with the text already written when it passed.
LogRecord open_log_record(LogChannel& channel, const char* text);

// The library's unnamed channels.
LogChannel& general_error_channel();
LogChannel& general_info_channel();
// Object write trace: a stream that is never given a file.
LogChannel& object_trace_channel();
// "orvex.io" at error, warning and info level: stream and file failures,
// skipped objects, opened files.
LogChannel& io_error_channel();
LogChannel& io_warning_channel();
LogChannel& io_info_channel();
// "exception" and "assertion": the throw tracer and the assertion dialog.
LogChannel& exception_channel();
LogChannel& assertion_channel();

// Reads "<executable>.log.ini" once (done by the first record request).
void read_log_config();
// Applies configuration text (the reader behind read_log_config).
void apply_log_config(const std::string& text);
// Forgets that the configuration was read, so the next record reads it again;
// for tests.
void reset_log_config_read();

// The Direct3D layer's log streams: "d3d.log", "d3d_texture.log",
// "d3d_texture_errs.log" in the executable's folder (the bare names when its
// path cannot be read).
LogStream* d3d_log_stream();
LogStream* d3d_texture_log_stream();
LogStream* d3d_texture_errs_log_stream();

} // namespace orvex

// Writes a record only when it passes: ORVEX_LOG(channel) << "text" << std::endl;
// The record is released at the end of the statement.
#define ORVEX_LOG(channel, ...)                                                   \
    for (::orvex::LogRecord orvex_log_rec_ = (channel).record(__VA_ARGS__);       \
         orvex_log_rec_; orvex_log_rec_ = ::orvex::LogRecord())                   \
    *orvex_log_rec_.stream()
