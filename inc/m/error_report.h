// The error report box, the replaceable message box under it, crash dumps
// and call stacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace orvex {

// Results of a message box: 1 Cancel or Abort, 2 Retry, 4 Ignore, 0 else.
inline constexpr int box_result_none = 0;
inline constexpr int box_result_abort = 1;
inline constexpr int box_result_retry = 2;
inline constexpr int box_result_ignore = 4;

// Button masks: 3 Retry and Cancel, 7 Abort, Retry and Ignore (Retry is the
// default), anything else a single OK.
inline constexpr int box_buttons_ok = 0;
inline constexpr int box_buttons_retry_cancel = 3;
inline constexpr int box_buttons_abort_retry_ignore = 7;

// Shows a modal box and returns the result of the pressed button.
using MessageBoxFunction =
    std::function<int(const std::string& caption, const std::string& text, int buttons)>;

// Installs the message box used by report_error; an empty function restores
// the default. Returns the previous one. The default uses SDL's message box
// while SDL's video subsystem is initialised, otherwise it writes the text to
// stderr and answers box_result_none (a box that could not be shown).
MessageBoxFunction set_message_box_function(MessageBoxFunction box);
// Shows a box through the installed function.
int show_message_box(const std::string& caption, const std::string& text, int buttons);
// The default box.
int default_message_box(const std::string& caption, const std::string& text, int buttons);
// The default button of a mask.
int default_box_answer(int buttons);

// One button of a system box: the id it answers with and its label.
struct SystemBoxButton {
    int id;
    const char* text;
    bool is_default; // taken by Return
    bool is_escape;  // taken by Escape
};
enum class SystemBoxIcon { error, warning, information };
inline constexpr int system_box_unavailable = -1;
inline constexpr int system_box_closed = -2;
// Shows SDL's modal box on the calling thread: the pressed button's id,
// system_box_closed when it was closed without a button, or
// system_box_unavailable when no box can be shown (no video, or a driver
// without boxes). A pending quit request is kept aside and posted again.
int show_system_box(const std::string& caption, const std::string& text,
                    const std::vector<SystemBoxButton>& buttons, SystemBoxIcon icon);

// ---- crash dumps and call stacks ----

// The current thread's call stack: "CallStack:" and one line per frame,
// "function();" with the source place when known. Names are resolved on a
// helper thread that gets at most 5,000 ms.
class CallStack {
public:
    CallStack();
    ~CallStack();
    CallStack(const CallStack&) = delete;
    CallStack& operator=(const CallStack&) = delete;

    // Frames of the thread that built the object are captured at construction;
    // capture() takes them again from the calling thread.
    void capture(std::size_t skip = 0);
    void write(std::ostream& os) const;
    // The frame's function name with long type names shortened.
    std::string shorten(const std::string& name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Where a crash writes its dump (a stack text on this platform). The
// fatal-signal handler uses the names as prepare_crash_dump last took them.
extern std::string dump_file_name_setting;
extern std::string dump_name_suffix_setting;
std::string minidump_file_name();

// Details of the fault that a crash handler passes on (signal and address).
struct CrashInfo {
    int signal = 0;
    const void* address = nullptr;
    const void* context = nullptr; // the interrupted thread's ucontext_t
    int code = 0;                  // the signal's si_code
};

// Writes the call stack into the executable's log and into the file; there
// is no Windows minidump on this platform, so the file holds the fault and
// the stack as text, with names and source places. True when the file was
// written. Not for a signal handler: it allocates.
bool write_minidump(const std::string& file_name, const CrashInfo* info);
// The dump file name setting, else "<executable base><suffix>.dmp" in the
// current folder.
std::string crash_dump_file_name();
// Takes the crash dump's file name, the executable's name and the unwinder's
// first use ahead of a crash, into static storage. Done when a filter is
// installed; call it again after changing the dump name settings.
void prepare_crash_dump();
// The crash dump from a fatal-signal handler: async-signal-safe (no
// allocation, no locks, write(2) into static buffers). Writes the fault and
// the raw frames (address, exported symbol and offset, module and offset)
// into the prepared file and into the executable's log. False when the file
// could not be written.
bool write_crash_minidump(const CrashInfo* info);
// minidump_file_name() as prepare_crash_dump took it ("" before); for the
// fatal-signal handler.
const char* prepared_minidump_file_name();

// ---- pieces for fatal-signal handlers: no allocation, no locks ----

// Text in a fixed array; what does not fit is cut off.
template <std::size_t Capacity>
class FixedText {
public:
    void add(const char* text) {
        if (!text) return;
        while (*text && size_ + 1 < Capacity) data_[size_++] = *text++;
        data_[size_] = '\0';
    }
    void add(char c) {
        const char text[2] = {c, '\0'};
        add(text);
    }
    // Hexadecimal (upper case unless lower), at least `width` digits.
    void hex(std::uint64_t value, int width, bool lower = false) {
        char digits[17];
        int n = 0;
        const char* set = lower ? "0123456789abcdef" : "0123456789ABCDEF";
        do {
            digits[n++] = set[value & 15];
            value >>= 4;
        } while (value && n < 16);
        while (n < width && n < 16) digits[n++] = '0';
        while (n) add(digits[--n]);
    }
    void dec(std::int64_t value) {
        std::uint64_t magnitude = static_cast<std::uint64_t>(value);
        if (value < 0) {
            add('-');
            magnitude = 0 - magnitude;
        }
        char digits[21];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude && n < 20);
        while (n) add(digits[--n]);
    }
    void clear() {
        size_ = 0;
        data_[0] = '\0';
    }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    char data_[Capacity] = {};
    std::size_t size_ = 0;
};

// The calling thread's return addresses, newest first; `fault` is the index
// of the interrupted frame (the faulting instruction itself, found behind a
// signal frame), or -1.
struct CrashFrames {
    static constexpr int capacity = 64;
    void* address[capacity];
    int count = 0;
    int fault = -1;
};
void collect_crash_frames(CrashFrames& frames);

// Module (file name without folder), one-based loadable segment and offset in
// it of an address; the module is null when no loaded object holds it.
struct LogicalAddress {
    const void* address = nullptr;
    const char* module = nullptr;
    unsigned section = 0;
    std::uint64_t offset = 0;
    std::uint64_t module_offset = 0; // from the module's load address
};
LogicalAddress logical_address(const void* address);

// write(2) until all is written (true) or it fails.
bool write_fully(int fd, const char* data, std::size_t size);

// The fatal-signal handler: writes the crash dump, then lets the signal take
// its default course.
using CrashFilter = void (*)(const CrashInfo* info);
void crash_dump_filter(const CrashInfo* info);
// Sets the handler run on SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT (an
// exception that escapes is logged by the terminate handler installed with
// it and ends in SIGABRT); returns the previous one.
CrashFilter install_exception_filter(CrashFilter filter);
// Installs crash_dump_filter once per process (done during static
// initialisation; not under the address or thread sanitizer).
void install_default_crash_filter();

// Built with AddressSanitizer or ThreadSanitizer (gcc or clang): the
// sanitizer, and libFuzzer above it, keep the fatal signals for their reports.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVEX_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORVEX_SANITIZED 1
#endif
#endif

} // namespace orvex

namespace m {
// The error report: the message, the recent lines of the log file and the
// details, in a box; the owner is unused on this platform.
int report_error(const char* message, const char* caption, int buttons,
                 void* owner = nullptr, const char* details = nullptr);
} // namespace m
