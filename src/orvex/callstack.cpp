/*
 * Records call stacks and writes crash reports, along two paths. Ordinary code uses CallStack and
 * write_minidump, which look up full symbol names and use the heap. A fatal signal goes through
 * on_fatal_signal to the installed filter, and write_crash_minidump then works with static buffers
 * and with names that prepare_crash_dump copied beforehand. install_exception_filter connects the
 * two ends: it stores the filter, sets the handlers once and prepares the names. Whoever changes
 * the dump name settings has to call prepare_crash_dump again before the signal path sees them.
 */
#include <m/error_report.h>

#include <m/exception.h>
#include <m/file.h>
#include <m/log.h>

#include <boost/stacktrace.hpp>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <unwind.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <ostream>
#include <sstream>
#include <thread>
#include <vector>
#include <m/thread.h>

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

// The search goes on behind each replacement, so inserted text is not searched again for the same
// name. "f(orvex::math::Vector3<int>)" becomes "f(Vector3I)".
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
        // Frames without an address are left out. One without a symbol name shows its address in
        // hexadecimal instead.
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
        // Plain names and addresses get "()" so that all lines look alike: "main" is written as
        // "main();", while "f(int)" already has its brackets.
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
    // A depth of 0 makes an empty trace, so nothing is captured until capture runs.
    boost::stacktrace::stacktrace frames{0, 0};
};

// Skips one frame for this constructor; capture adds one for itself, so the trace starts at the
// code that made the CallStack.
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
    // The thread has its own copy of the frames and a share of the promise, because it may still
    // be running after write has returned and the CallStack is gone.
    start_thread([frames = impl_->frames, promise] {
        try {
            promise->set_value(format_frames(frames));
        } catch (...) {
            // An exception is handed over through the promise, since one that left the thread
            // function would end the program. It comes out again at text.get() below.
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

// A file name from the settings is used as it is, without the suffix. Otherwise the program's name
// is the base: "game" with the suffix "_a" gives "game_a.dmp", and the program "_orvex" uses
// "minidump" instead.
std::string crash_dump_file_name() {
    if (!dump_file_name_setting.empty()) return dump_file_name_setting;
    const std::string& base = executable_base_name();
    return (base == "_orvex" ? std::string("minidump") : base) + dump_name_suffix_setting + ".dmp";
}

// ---- pieces for fatal-signal handlers ----

namespace {

// Called by the unwinder for each frame, from the innermost outwards. It stops when the array is
// full or a frame has no instruction address.
_Unwind_Reason_Code collect_frame(_Unwind_Context* context, void* data) {
    auto* frames = static_cast<CrashFrames*>(data);
    if (frames->count == CrashFrames::capacity) return _URC_END_OF_STACK;
    int before_instruction = 0;
    const _Unwind_Ptr ip = _Unwind_GetIPInfo(context, &before_instruction);
    if (!ip) return _URC_END_OF_STACK;
    // The flag is set for a frame that a signal interrupted, where the address is the instruction
    // itself and not a return address. The first such frame is kept as the place of the fault;
    // without one the index stays negative and the report starts at frame 0.
    if (before_instruction && frames->fault < 0 && frames->count > 0) frames->fault = frames->count;
    frames->address[frames->count++] = reinterpret_cast<void*>(ip);
    return _URC_NO_REASON;
}

// Finds the loaded segment that holds the address; section counts the loadable segments from 1.
// With a module at 0x1000 and a segment at 0x200 of size 0x100, address 0x1250 gives the offset
// 0x50 in the segment and 0x250 in the module. Returning 1 ends the walk over the modules, 0 goes
// on to the next.
int find_segment(dl_phdr_info* info, std::size_t, void* data) {
    auto* logical = static_cast<LogicalAddress*>(data);
    const auto address = reinterpret_cast<std::uintptr_t>(logical->address);
    unsigned loadable = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        ++loadable;
        const std::uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
        if (address >= begin && address < begin + ph.p_memsz) {
            logical->section = loadable;
            logical->offset = address - begin;
            logical->module_offset = address - info->dlpi_addr;
            return 1;
        }
    }
    return 0;
}

} // namespace

void collect_crash_frames(CrashFrames& frames) {
    frames = CrashFrames();
    _Unwind_Backtrace(&collect_frame, &frames);
}

LogicalAddress logical_address(const void* address) {
    LogicalAddress logical;
    logical.address = address;
    Dl_info dl{};
    if (address && ::dladdr(address, &dl) && dl.dli_fname) {
        const char* slash = std::strrchr(dl.dli_fname, '/');
        // Points into the loader's own string, so nothing is copied, and it holds as long as the
        // module stays loaded.
        logical.module = slash ? slash + 1 : dl.dli_fname;
    }
    if (address) ::dl_iterate_phdr(&find_segment, &logical);
    return logical;
}

// write may take just part of the data or be interrupted by a signal, so it is repeated until all
// is out. A result of 0 counts as failure, as the loop might otherwise not end.
bool write_fully(int fd, const char* data, std::size_t size) {
    while (size) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

// An unknown signal gives an empty text; the report still has its number.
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

// The dump's first lines: the program, then the signal and the address.
template <std::size_t N>
void add_dump_head(FixedText<N>& text, const char* program, const CrashInfo* info) {
    text.add("Crash report of ");
    text.add(program);
    text.add('\n');
    if (!info) return;
    text.add("Signal: ");
    text.dec(info->signal);
    text.add(' ');
    text.add(signal_name(info->signal));
    text.add("\nAddress: 0x");
    text.hex(reinterpret_cast<std::uintptr_t>(info->address), 8);
    text.add('\n');
}

// What the handler needs, taken ahead of a crash. Two slots, so a crash
// while the names are taken again reads a whole one.
struct PreparedNames {
    char dump_file[4096];
    char named_dump_file[4096]; // the setting alone, empty without one
    char program[256];
};
PreparedNames prepared_slots[2];
// Null until the first prepare_crash_dump. After that it points to a slot that is completely
// filled, and a signal handler can read it without a lock.
std::atomic<PreparedNames*> prepared{nullptr};
std::mutex prepare_lock;

void copy_name(char (&to)[4096], const std::string& from) {
    // A name longer than 4095 bytes is cut, which leaves room for the closing zero.
    const std::size_t n = std::min(from.size(), sizeof to - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

// The handler's own storage: a crash may hit with little stack left.
FixedText<64 * 1024> crash_text;
CrashFrames crash_frames;

} // namespace

void prepare_crash_dump() {
    // Two threads preparing at once would choose the same free slot and mix their names.
    std::lock_guard<std::mutex> guard(prepare_lock);
    PreparedNames* next = prepared.load() == &prepared_slots[0] ? &prepared_slots[1] : &prepared_slots[0];
    copy_name(next->dump_file, crash_dump_file_name());
    copy_name(next->named_dump_file, minidump_file_name());
    const std::string& program = executable_base_name();
    const std::size_t n = std::min(program.size(), sizeof next->program - 1);
    std::memcpy(next->program, program.data(), n);
    next->program[n] = '\0';
    // Published after all three names are in place; until then a crash uses the previous slot.
    prepared.store(next);
    // The unwinder's and the loader's first use may allocate: done now.
    collect_crash_frames(crash_frames);
    (void)logical_address(reinterpret_cast<const void*>(&prepare_crash_dump));
}

const char* prepared_minidump_file_name() {
    const PreparedNames* names = prepared.load();
    return names ? names->named_dump_file : "";
}

// Writes the report to the prepared dump file and its call stack to the log as well. Returns false
// if nothing was prepared, or if the file cannot be opened, written in full or closed. The static
// buffers allow one caller at a time, which on_fatal_signal sees to.
bool write_crash_minidump(const CrashInfo* info) {
    const PreparedNames* names = prepared.load();
    if (!names) return false;
    collect_crash_frames(crash_frames);
    FixedText<64 * 1024>& t = crash_text;
    t.clear();
    add_dump_head(t, names->program, info);
    // The log gets the text from here on; the dump file gets the head too.
    const std::size_t stack_begin = t.size();
    t.add("\nCallStack:\n\n");
    // From the interrupted frame on: the handler's own frames say nothing.
    for (int i = std::max(crash_frames.fault, 0); i < crash_frames.count; ++i) {
        const void* frame = crash_frames.address[i];
        Dl_info dl{};
        // dladdr gives the nearest symbol at or below the address, so the distance from its start
        // is added. A frame at 0x1234 in a symbol that starts at 0x1200 is written as the symbol's
        // name and "+0x34".
        if (::dladdr(frame, &dl) && dl.dli_sname) {
            t.add(dl.dli_sname);
            t.add("+0x");
            t.hex(reinterpret_cast<std::uintptr_t>(frame) - reinterpret_cast<std::uintptr_t>(dl.dli_saddr), 1,
                  true);
        } else {
            t.add("0x");
            t.hex(reinterpret_cast<std::uintptr_t>(frame), 8);
        }
        t.add("();");
        const LogicalAddress logical = logical_address(frame);
        if (logical.module) {
            t.add("  // ");
            t.add(logical.module);
            t.add("+0x");
            t.hex(logical.module_offset, 1, true);
        }
        t.add('\n');
    }
    t.add('\n');

    // Into the executable's log directly, past whatever it still buffers.
    const int log = default_log_descriptor();
    if (log >= 0) write_fully(log, t.data() + stack_begin, t.size() - stack_begin);

    const int fd = ::open(names->dump_file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = write_fully(fd, t.data(), t.size());
    return ::close(fd) == 0 && written;
}

// The variant for ordinary code: it builds strings on the heap and may wait up to 5 seconds for
// the symbol lookup. The stack goes to the log first, so it is there even if the file cannot be
// opened.
bool write_minidump(const std::string& file_name, const CrashInfo* info) {
    CallStack stack;
    std::ostringstream text;
    stack.write(text);
    std::string stack_text = text.str();

    // Into the executable's log directly, without a channel or filter.
    if (LogStream* log = default_log_stream()) {
        // Held over the start of the record and its text, so that no other thread holding to this
        // lock writes in between.
        std::lock_guard<std::recursive_mutex> guard(log->file_buf().mutex());
        log->file_buf().begin_record(nullptr, 2, 0);
        *log << stack_text << std::flush;
    }

    File file;
    if (!file.open(file_name, std::ios_base::out | std::ios_base::trunc)) return false;
    FixedText<512> head;
    add_dump_head(head, executable_base_name().c_str(), info);
    std::string out = head.data() + stack_text;
    bool ok = file.write(out.data(), out.size()) == out.size();
    // close stands first so that the file is closed even after a failed write.
    return file.close() && ok;
}

void crash_dump_filter(const CrashInfo* info) { write_crash_minidump(info); }

namespace {

std::atomic<CrashFilter> installed_filter{nullptr};
// SIGABRT too: an exception that escapes ends in std::terminate and abort.
constexpr int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// An exception nobody caught: logged with its type and text, then the abort
// reaches the installed filter like any other fatal signal.
[[noreturn]] void on_terminate() {
    try {
        // Rethrown because an exception_ptr does not show its type; the handlers below then catch
        // it by kind.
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
    // A dump that hangs must not keep the process alive: the alarm's default
    // action ends it.
    ::alarm(30);
    // The dump's storage is static: a fault of another thread meanwhile
    // waits for the first one to end the process.
    static std::atomic<bool> handling{false};
    // The first caller gets false and goes on. A different fatal signal raised inside the filter
    // ends up waiting here too, until the alarm ends the process.
    if (handling.exchange(true))
        for (;;) ::pause();
    CrashInfo info{sig, si ? si->si_addr : nullptr, context, si ? si->si_code : 0};
    if (CrashFilter filter = installed_filter.load()) filter(&info);
    // The handler was reset to the default: the signal now ends the process.
    ::raise(sig);
}

} // namespace

// Later calls just exchange the filter and prepare the names again; the handlers are set by the
// first one. The filter is stored before the handlers exist, so the first signal already finds it.
// With a null filter no report is written and the signal simply ends the process. The previous
// filter is returned so that a caller can put it back.
CrashFilter install_exception_filter(CrashFilter filter) {
    CrashFilter previous = installed_filter.exchange(filter);
    static const bool handlers_set = [] {
        // Room for the handler when the stack itself overflowed; threads
        // started through start_thread get their own.
        use_signal_stack();
        struct sigaction sa {};
        sa.sa_sigaction = &on_fatal_signal;
        // SA_SIGINFO passes the fault address, SA_ONSTACK uses the separate stack set up above,
        // and SA_RESETHAND restores the default action, on which the raise at the end of the
        // handler depends.
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
        sigemptyset(&sa.sa_mask);
        for (int sig : fatal_signals) ::sigaction(sig, &sa, nullptr);
        std::set_terminate(&on_terminate);
        return true;
    }();
    (void)handlers_set;
    prepare_crash_dump();
    return previous;
}

void install_default_crash_filter() {
#ifndef ORVEX_SANITIZED
    // Runs once per process, so a second call does not replace a filter that was installed in the
    // meantime.
    static const bool installed = (install_exception_filter(&crash_dump_filter), true);
    (void)installed;
#endif
}

} // namespace orvex
