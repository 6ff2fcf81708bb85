/*
 * Decides whether a record may be logged, formats it and writes it to its stream's file and to an
 * attached debugger. A LogChannel checks the global gate and its own or the default limits, gets
 * its stream, and returns a LogRecord whose sentry holds the buffer's lock while text is streamed
 * in. LogFileBuf collects the text and opens its file at the first write. The settings are shared
 * under log_lock, and the configuration is read before the first record is judged. Streams,
 * channels and settings are allocated once and never freed, so code running at process exit can
 * still log.
 */
#include <m/log.h>

#include <m/error_report.h>
#include <m/exception.h>
#include <m/file_system.h>


#include <atomic>
#include <cstring>
#include <iostream>
#include <unordered_map>

namespace orvex {

namespace {

using SettingsMap = std::unordered_map<std::string, LogSettings>;

// Channels keep pointers to the entries. Rehashing an unordered_map does not move its elements,
// and no entry is erased here, so those pointers stay valid.
SettingsMap& settings_map() {
    static SettingsMap* map = new SettingsMap; // outlives every static channel
    return *map;
}

} // namespace

// Bit n of the mask selects level n. Limits already at or above the value stay, so raising to 3
// turns 1 into 3 but leaves 5 alone.
void LogSettings::raise(int mask, int value) {
    for (int level = 0; level < 3; ++level)
        if ((mask & (1 << level)) && limits[level] < value) limits[level] = value;
}

// Brings the limit below the value: lowering with 3 turns 5 into 2 and leaves 1 alone. Lowering
// with 0 gives -1.
void LogSettings::lower(int mask, int value) {
    for (int level = 0; level < 3; ++level)
        if ((mask & (1 << level)) && limits[level] > value - 1) limits[level] = value - 1;
}

// Recursive because holders call functions that lock again: reading the configuration under this
// lock reaches log_settings_for.
std::recursive_mutex& log_lock() {
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

LogSettings& global_log_settings() {
    static LogSettings* settings = new LogSettings;
    return *settings;
}

LogSettings& default_log_settings() {
    static LogSettings* settings = new LogSettings;
    return *settings;
}

LogSettings* log_settings_for(const std::string& name) {
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    if (name == "!") return &global_log_settings();
    if (name == "*") return &default_log_settings();
    auto& map = settings_map();
    auto it = map.find(name);
    // A new entry copies the defaults as they are now. Later changes to the defaults do not reach
    // it unless reset_all_named_settings_to_default runs.
    if (it == map.end()) it = map.emplace(name, default_log_settings()).first;
    return &it->second;
}

bool log_enabled_for(const std::string& name, int level, int verbosity) {
    if (thread_log_suspension() > 0) return false;
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    if (!global_log_settings().passes(level, verbosity)) return false;
    auto& map = settings_map();
    auto it = map.find(name);
    // An unknown name is judged by the defaults without creating an entry, so testing arbitrary
    // tags does not grow the map.
    const LogSettings& settings = it == map.end() ? default_log_settings() : it->second;
    return settings.passes(level, verbosity);
}

// Named entries that already exist keep their limits; names registered later start from the
// lowered defaults.
void limit_log_levels(int mask, int value) {
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    global_log_settings().lower(mask, value);
    default_log_settings().lower(mask, value);
}

void reset_log_settings() {
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    global_log_settings() = LogSettings{};
    default_log_settings() = LogSettings{};
    for (auto& entry : settings_map()) entry.second = LogSettings{};
}

void reset_all_named_settings_to_default() {
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    for (auto& entry : settings_map()) entry.second = default_log_settings();
}

// A per-thread count rather than a flag, so suspensions can nest. Each increment needs its
// decrement, or the thread stays silent.
int& thread_log_suspension() {
    thread_local int suspension = 0;
    return suspension;
}

const std::string& executable_base_name() {
    static const std::string base = [] {
        std::string name;
        PathBuffer path;
        if (module_file_name(path)) {
            PathParts parts = split_path(path.view());
            // An executable called ".tool" splits into an empty name and extension ".tool", so the
            // extension is used instead.
            name = parts.name.empty() ? std::string(parts.extension) : std::string(parts.name);
        }
        return name.empty() ? std::string("_orvex") : name;
    }();
    return base;
}

const std::string& log_file_name() {
    static const std::string name = executable_base_name() + ".log";
    return name;
}

const std::string& log_config_file_name() {
    static const std::string name = executable_base_name() + ".log.ini";
    return name;
}

// ---- LogFileBuf ----

namespace {

// A log that cannot be written beside the executable (a read-only game
// folder) goes to the per-user folder, then the temporary folder, under the
// same name.
bool open_in_folder(AbstractFile& file, PathBuffer& folder, std::string_view name, std::string_view extension,
                    std::ios_base::openmode mode) {
    return folder.append_separator() && folder.append(name) && folder.append(extension) &&
           file.open(folder.str(), mode);
}

} // namespace

LogFileBuf::LogFileBuf() {
    if (debugger_attached()) debugger_out_ = &std::cerr;
}

LogFileBuf::~LogFileBuf() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    write_out();
    // Withdrawn before the file is closed, so default_log_descriptor does not go on handing out a
    // closed descriptor.
    descriptor_.store(-1, std::memory_order_release);
    file_.close();
}

// Just remembers the name; the file is opened by the first write_out that has text. An empty name
// clears the mode, which makes overflow refuse characters.
void LogFileBuf::set_file(const std::string& name, std::ios_base::openmode mode) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    file_name_ = name;
    mode_ = name.empty() ? std::ios_base::openmode{} : mode;
}

void LogFileBuf::begin_record(const char* name, int level, int verbosity) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    bool same_name = (name != nullptr) == has_name_ && (!name || name_ == name);
    // Text still buffered under another name or level is written first, while prefix_ and level_
    // still describe it.
    if (pptr() != pbase() && (level != level_ || !same_name)) write_out();
    has_name_ = name != nullptr;
    name_ = name ? name : "";
    level_ = level;
    verbosity_ = verbosity;
    prefix_.clear();
    // Name "orvex.io" at level 0 gives "[orvex.io] error: ". A null name leaves the brackets out,
    // while an empty one prints "[] ".
    if (has_name_) prefix_ = "[" + name_ + "] ";
    if (level == 0) prefix_ += "error: ";
    else if (level == 1) prefix_ += "warning: ";
    prefix_pending_ = true;
    // A new record starts with its own prefix, so the indentation owed to the previous record's
    // next line is dropped.
    indent_pending_ = false;
}

LogFileBuf::int_type LogFileBuf::overflow(int_type c) {
    if (!(mode_ & std::ios_base::out)) return traits_type::eof();
    if (!buffer_) {
        buffer_.reset(new char[buffer_size]);
        // The stream is told that the buffer ends two bytes early, which leaves room for the
        // character that triggers overflow.
        setp(buffer_.get(), buffer_.get() + buffer_size - 2);
    }
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (pptr() == epptr()) {
        // The two spare bytes take the overflowing character.
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        // The buffer is full including the extra character, so it is written out and emptied at
        // once.
        if (!write_out()) return traits_type::eof();
        return c;
    }
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int LogFileBuf::sync() { return write_out() ? 0 : -1; }

// Returns true when there is nothing to write, otherwise whether the debugger or the file took the
// text. The caller must hold the buffer's lock, as a record's sentry does.
bool LogFileBuf::write_out() {
    if (!buffer_ || pptr() == pbase()) return true;
    if (!file_.is_open() && !file_name_.empty()) {
        // The file layer's own records must not re-enter the log; records of
        // other threads still pass.
        ++thread_log_suspension();
        // A bare name is tried in the current folder first.
        const bool bare = file_name_.find_first_of("/\\") == std::string::npos;
        // Without the "./" a bare name would have no folder, and open_with_fallbacks would begin
        // with the executable's folder.
        bool opened = open_with_fallbacks(file_, bare ? "./" + file_name_ : file_name_, mode_, &open_in_folder);
        --thread_log_suspension();
        // Forgetting the name stops later writes from going through all the fallback folders
        // again.
        if (!opened) file_name_.clear();
        else descriptor_.store(file_.handle(), std::memory_order_release);
    }
    const char* begin = pbase();
    const char* end = pptr();
    std::string out;
    out.reserve(static_cast<std::size_t>(end - begin) + prefix_.size() * 4);
    if (prefix_pending_) {
        out += prefix_;
        prefix_pending_ = false;
    } else if (indent_pending_) {
        out.append(prefix_.size(), ' ');
        indent_pending_ = false;
    }
    // Continuation lines are indented by the prefix width so they line up under the first: with
    // prefix "[a] ", the text "x\ny\n" becomes "[a] x\n    y\n".
    for (const char* p = begin; p != end; ++p) {
        out += *p;
        if (*p == '\n' && p + 1 != end) out.append(prefix_.size(), ' ');
    }
    // Whether the next line continues this record is not known yet, so its indentation is
    // postponed to the next write.
    if (end[-1] == '\n') indent_pending_ = true;
    // The buffer is emptied before the output is tried, so text that cannot be written is dropped
    // instead of blocking later records.
    setp(buffer_.get(), buffer_.get() + buffer_size - 2);

    bool ok = false;
    if (debugger_out_) {
        // The debugger gets errors and warnings but no information records; those still count as
        // written.
        if (level_ <= 1) debugger_out_->write(out.data(), static_cast<std::streamsize>(out.size()));
        ok = true;
    }
    if (file_.is_open() && file_.write(out.data(), out.size()) == out.size()) ok = true;
    return ok;
}

// ---- LogStream ----

LogStream::Sentry::Sentry(LogStream& stream)
    : lock_(stream.file_buf().mutex()), ok_(stream.good()) {}

LogStream::LogStream(LogFileBuf& buf, const std::string& file_name,
                     std::ios_base::openmode mode)
    : std::ostream(&buf), buf_(&buf) {
    // Output is always added to the mode, because overflow refuses characters without it.
    buf.set_file(file_name, mode | std::ios_base::out);
}

LogStream::LogStream(LogFileBuf& buf) : std::ostream(&buf), buf_(&buf) {}

namespace {

// Streams are built once and kept to the end of the process, so records
// written during static destruction still find them. They are built outside
// the log lock: opening the file takes the buffer's lock.
LogStream* make_file_stream(const char* file_name) {
    auto* buf = new LogFileBuf;
    return new LogStream(*buf, file_name, std::ios_base::out | std::ios_base::trunc);
}

// The executable's folder followed by the name; the bare name when the
// executable's path cannot be read.
std::string beside_executable(const char* file_name) {
    PathBuffer path;
    if (!module_file_name(path)) return file_name;
    PathParts parts = split_path(path.view());
    if (parts.folder.empty()) return file_name;
    return std::string(parts.folder) + "/" + file_name;
}

} // namespace

namespace {
std::atomic<LogFileBuf*> default_log_buf{nullptr};
}

LogStream* default_log_stream() {
    static LogStream* stream = [] {
        LogStream* made = make_file_stream(log_file_name().c_str());
        // Published once the stream is complete. The release pairs with the acquire in
        // default_log_descriptor, so a reader that sees the pointer also sees a finished buffer.
        default_log_buf.store(&made->file_buf(), std::memory_order_release);
        return made;
    }();
    return stream;
}

// Takes no lock and does not create the stream; it gives -1 until the default stream has been
// made.
int default_log_descriptor() {
    const LogFileBuf* buf = default_log_buf.load(std::memory_order_acquire);
    return buf ? buf->descriptor() : -1;
}

LogStream* d3d_log_stream() {
    static LogStream* stream = make_file_stream(beside_executable("d3d.log").c_str());
    return stream;
}

LogStream* d3d_texture_log_stream() {
    static LogStream* stream = make_file_stream(beside_executable("d3d_texture.log").c_str());
    return stream;
}

LogStream* d3d_texture_errs_log_stream() {
    static LogStream* stream = make_file_stream(beside_executable("d3d_texture_errs.log").c_str());
    return stream;
}

// ---- LogChannel ----

namespace {

std::atomic<bool> config_read{false};

void ensure_config_read() {
    if (config_read.load(std::memory_order_acquire)) return;
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    // Checked again under the lock, since another thread may have started the reading while this
    // one waited.
    if (config_read.load(std::memory_order_relaxed)) return;
    // Set before the reading, so a nested call on this thread returns at once instead of starting
    // the reading again.
    config_read.store(true, std::memory_order_release);
    read_log_config();
}

} // namespace

// The next record that is not suppressed reads the configuration file again.
void reset_log_config_read() { config_read.store(false); }

LogChannel::LogChannel(const std::string& name, int level_flag, int verbosity)
    : LogChannel(&default_log_stream, name, level_flag, verbosity) {}

// A named channel takes its settings entry here, with the defaults of that moment. An unnamed one
// keeps a null pointer and follows the defaults as they change.
LogChannel::LogChannel(LogStreamFactory factory, const std::string& name, int level_flag,
                       int verbosity)
    : factory_(factory),
      name_(name),
      settings_(name.empty() ? nullptr : log_settings_for(name)),
      level_(log_level_of_flag(level_flag)),
      verbosity_(verbosity) {}

LogChannel::LogChannel(LogStream* stream, int level_flag, int verbosity)
    : stream_(stream), level_(log_level_of_flag(level_flag)), verbosity_(verbosity) {}

// The global gate and the channel's limits must both pass, so opening up one channel cannot get
// past a closed gate.
bool LogChannel::enabled(int level, int verbosity) const {
    if (thread_log_suspension() > 0) return false;
    const LogSettings& settings = settings_ ? *settings_ : default_log_settings();
    return global_log_settings().passes(level, verbosity) && settings.passes(level, verbosity);
}

// A suspended thread (the log's own file work, under a buffer's lock) takes
// no lock at all here: reading the configuration would take the log lock,
// which stream creation holds while it takes a buffer's lock.
LogRecord LogChannel::record(int verbosity) {
    if (thread_log_suspension() > 0) return {};
    ensure_config_read();
    if (!enabled(level_, verbosity)) return {};
    return open_record(name_.c_str(), level_, verbosity);
}

// The tag is looked up by name at each call and replaces the channel's own name and settings;
// level and stream remain the channel's.
LogRecord LogChannel::record(const char* tag, int verbosity) {
    if (thread_log_suspension() > 0) return {};
    ensure_config_read();
    if (!log_enabled_for(tag ? tag : "", level_, verbosity)) return {};
    return open_record(tag ? tag : "", level_, verbosity);
}

LogRecord LogChannel::open_record(const char* name, int level, int verbosity) {
    // The log lock is never held while a buffer's lock is taken, so a thread
    // holding a record can open records on other channels without a
    // lock-order inversion. Making the stream opens its file (the buffer's
    // lock), so the factory runs outside the log lock; factories hand out one
    // stream each.
    LogStream* stream = this->stream();
    if (!stream && factory_) {
        LogStream* made = factory_();
        std::lock_guard<std::recursive_mutex> guard(log_lock());
        // Another thread may have stored the stream meanwhile; the first one stored is kept.
        if (!stream_) stream_ = made;
        stream = stream_;
    }
    if (!stream) return {};
    // The sentry locks the buffer before begin_record changes the prefix, so another thread's text
    // cannot slip in between. Copies of the record share the sentry, and the lock is released with
    // the last of them.
    auto sentry = std::make_shared<LogStream::Sentry>(*stream);
    stream->file_buf().begin_record(name, level, verbosity);
    return LogRecord(stream, std::move(sentry));
}

LogStream* LogChannel::stream() const {
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    return stream_;
}

// Gives an empty record when the channel is disabled, so callers must test it before streaming
// into it.
LogRecord open_log_record(LogChannel& channel, const char* text) {
    LogRecord rec = channel.record();
    if (rec && text) *rec << text;
    return rec;
}

// Channels are built on first use and never destroyed: other static objects
// may log while the process exits.
LogChannel& general_error_channel() {
    static LogChannel* channel = new LogChannel(std::string(), log_error, 0);
    return *channel;
}

LogChannel& general_info_channel() {
    static LogChannel* channel = new LogChannel(std::string(), log_info, 0);
    return *channel;
}

// The buffer is given no file name, so an attached debugger is the only place these records can
// go.
LogChannel& object_trace_channel() {
    static LogChannel* channel = [] {
        auto* buf = new LogFileBuf;
        return new LogChannel(new LogStream(*buf), log_info, 0);
    }();
    return *channel;
}

LogChannel& io_error_channel() {
    static LogChannel* channel = new LogChannel("orvex.io", log_error, 0);
    return *channel;
}

LogChannel& io_warning_channel() {
    static LogChannel* channel = new LogChannel("orvex.io", log_warning, 0);
    return *channel;
}

LogChannel& io_info_channel() {
    static LogChannel* channel = new LogChannel("orvex.io", log_info, 0);
    return *channel;
}

LogChannel& exception_channel() {
    static LogChannel* channel = new LogChannel("exception", log_error, 0);
    return *channel;
}

LogChannel& assertion_channel() {
    static LogChannel* channel = new LogChannel("assertion", log_error, 0);
    return *channel;
}

namespace {

// The library's named channels take their settings entries during static
// initialisation, before the entry function closes the default limits.
[[maybe_unused]] const bool library_channels_registered = [] {
    io_error_channel();
    io_warning_channel();
    io_info_channel();
    exception_channel();
    assertion_channel();
    install_default_crash_filter();
    return true;
}();

} // namespace

} // namespace orvex
