#include <m/error_report.h>

#include <m/exception.h>
#include <m/file.h>
#include <m/log.h>

#include <boost/stacktrace.hpp>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <future>
#include <map>
#include <ostream>
#include <sstream>
#include <thread>
#include <vector>

namespace orvex {

std::string dump_file_name_setting;
std::string dump_name_suffix_setting;

namespace {

using ShortNames = std::map<std::string, std::string>;

const ShortNames& short_type_names() {
    static const ShortNames names = {
        {"std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >",
         "string"},
        {"_STL::basic_string<char,_STL::char_traits<char>,_STL::allocator<char> >", "string"},
        {"orvex::math::Vector3<float>", "Vector3F"},
        {"orvex::math::Vector3<int>", "Vector3I"},
        {"orvex::math::Point3<float>", "Point3F"},
        {"orvex::math::Point3<int>", "Point3I"},
    };
    return names;
}

constexpr int walk_timeout_ms = 5000;
constexpr std::size_t max_frames = 512;

std::string shorten_names(std::string name) {
    for (const auto& [long_name, short_name] : short_type_names())
        for (std::size_t pos = name.find(long_name); pos != std::string::npos;
             pos = name.find(long_name, pos + short_name.size()))
            name.replace(pos, long_name.size(), short_name);
    return name;
}

std::string format_frames(const boost::stacktrace::stacktrace& frames) {
    std::ostringstream os;
    os << "\nCallStack:\n\n";
    for (const boost::stacktrace::frame& frame : frames) {
        if (!frame.address()) continue;
        std::string name = frame.name();
        if (name.empty()) {
            char text[32];
            std::snprintf(text, sizeof text, "0x%08llX",
                          static_cast<unsigned long long>(
                              reinterpret_cast<std::uintptr_t>(frame.address())));
            name = text;
        }
        name = shorten_names(name);
        os << name;
        if (name.find('(') == std::string::npos) os << "()";
        os << ';';
        std::string file = frame.source_file();
        if (!file.empty()) os << "  // " << file << ':' << frame.source_line();
        os << '\n';
    }
    os << '\n';
    return os.str();
}

} // namespace

struct CallStack::Impl {
    boost::stacktrace::stacktrace frames{0, 0};
};

CallStack::CallStack() : impl_(std::make_unique<Impl>()) { capture(1); }

CallStack::~CallStack() = default;

void CallStack::capture(std::size_t skip) {
    impl_->frames = boost::stacktrace::stacktrace(skip + 1, max_frames);
}

std::string CallStack::shorten(const std::string& name) const { return shorten_names(name); }

void CallStack::write(std::ostream& os) const {
    // Symbol lookup runs on a helper thread; a lookup that hangs is given up
    // after the time-out and left to finish on its own.
    auto promise = std::make_shared<std::promise<std::string>>();
    std::future<std::string> text = promise->get_future();
    std::thread([frames = impl_->frames, promise] {
        try {
            promise->set_value(format_frames(frames));
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    }).detach();
    if (text.wait_for(std::chrono::milliseconds(walk_timeout_ms)) != std::future_status::ready) {
        os << std::endl << "CallStack - log timeout error ( " << walk_timeout_ms << " ms )"
           << std::endl;
        return;
    }
    try {
        os << text.get();
    } catch (...) {
        os << std::endl << "CallStack - failed" << std::endl;
    }
    os.flush();
}

std::string minidump_file_name() { return dump_file_name_setting; }

std::string crash_dump_file_name() {
    if (!dump_file_name_setting.empty()) return dump_file_name_setting;
    const std::string& base = executable_base_name();
    return (base == "_orvex" ? std::string("minidump") : base) + dump_name_suffix_setting + ".dmp";
}

namespace {

const char* signal_name(int sig) {
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "";
    }
}

} // namespace

bool write_minidump(const std::string& file_name, const CrashInfo* info) {
    CallStack stack;
    std::ostringstream text;
    stack.write(text);
    std::string stack_text = text.str();

    // Into the executable's log directly, without a channel or filter.
    if (LogStream* log = default_log_stream()) {
        std::lock_guard<std::recursive_mutex> guard(log->file_buf().mutex());
        log->file_buf().begin_record(nullptr, 2, 0);
        *log << stack_text << std::flush;
    }

    File file;
    if (!file.open(file_name, std::ios_base::out | std::ios_base::trunc)) return false;
    std::ostringstream dump;
    dump << "Crash report of " << executable_base_name() << '\n';
    if (info) {
        dump << "Signal: " << info->signal << ' ' << signal_name(info->signal) << '\n';
        char address[32];
        std::snprintf(address, sizeof address, "0x%08llX",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(info->address)));
        dump << "Address: " << address << '\n';
    }
    dump << stack_text;
    std::string out = dump.str();
    bool ok = file.write(out.data(), out.size()) == out.size();
    return file.close() && ok;
}

void write_crash_minidump(const CrashInfo* info) { write_minidump(crash_dump_file_name(), info); }

void crash_dump_filter(const CrashInfo* info) { write_crash_minidump(info); }

namespace {

std::atomic<CrashFilter> installed_filter{nullptr};
// SIGABRT too: an exception that escapes ends in std::terminate and abort.
constexpr int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// An exception nobody caught: logged with its type and text, then the abort
// reaches the installed filter like any other fatal signal.
[[noreturn]] void on_terminate() {
    try {
        if (std::exception_ptr pending = std::current_exception()) std::rethrow_exception(pending);
        ORVEX_LOG(general_error_channel()) << "Terminated without an exception" << std::endl;
    } catch (const std::exception& e) {
        ORVEX_LOG(general_error_channel())
            << "Unhandled exception " << readable_type_name(typeid(e)) << ": " << e.what() << std::endl;
    } catch (...) {
        ORVEX_LOG(general_error_channel()) << "Unhandled exception of unknown type" << std::endl;
    }
    std::abort();
}

void on_fatal_signal(int sig, siginfo_t* si, void* context) {
    // A dump that hangs (the fault may have hit inside the allocator) must
    // not keep the process alive: the alarm's default action ends it.
    ::alarm(30);
    CrashInfo info{sig, si ? si->si_addr : nullptr, context, si ? si->si_code : 0};
    if (CrashFilter filter = installed_filter.load()) filter(&info);
    // The handler was reset to the default: the signal now ends the process.
    ::raise(sig);
}

} // namespace

CrashFilter install_exception_filter(CrashFilter filter) {
    CrashFilter previous = installed_filter.exchange(filter);
    static const bool handlers_set = [] {
        // Room for the handler when the stack itself overflowed.
        static std::vector<char> alternate(256 * 1024);
        stack_t ss{};
        ss.ss_sp = alternate.data();
        ss.ss_size = alternate.size();
        ::sigaltstack(&ss, nullptr);
        struct sigaction sa {};
        sa.sa_sigaction = &on_fatal_signal;
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
        sigemptyset(&sa.sa_mask);
        for (int sig : fatal_signals) ::sigaction(sig, &sa, nullptr);
        std::set_terminate(&on_terminate);
        return true;
    }();
    (void)handlers_set;
    return previous;
}

void install_default_crash_filter() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    static const bool installed = (install_exception_filter(&crash_dump_filter), true);
    (void)installed;
#endif
}

} // namespace orvex
