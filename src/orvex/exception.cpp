/*
 * Provides exceptions with fixed message buffers, error descriptions that chain into one text,
 * readable function names, traced throws and the assertion dialog. The throw helpers build an
 * exception, hand it to trace_throw, which may open the dialog and writes to the exception log,
 * and then throw it. Dialog answers travel as 0 to break into the debugger, 1 to carry on and 2 to
 * abort the process. One shared AssertionState lets a single dialog be open at a time and makes
 * other threads wait for it.
 */
#include <m/exception.h>

#include <m/error_report.h>
#include <m/log.h>

#include <cxxabi.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace orvex {

// While this is false, the trace functions only log and the throw goes ahead.
std::atomic<bool> assertion_dialogs_enabled{false};

namespace {

// Copies text into buf of size bytes, always terminated; returns the length copied.
int copy_text(char* buf, int size, const char* text) {
    // The size includes the terminator: "abcd" into 4 bytes stores "abc" and returns 3. Null text
    // gives an empty string.
    if (!buf || size <= 0) return 0;
    int n = 0;
    if (text)
        while (n < size - 1 && text[n]) {
            buf[n] = text[n];
            ++n;
        }
    buf[n] = '\0';
    return n;
}

} // namespace

int ErrorInfo::describe(char* buf, int size) const {
    if (!buf || size <= 0) return 0;
    buf[0] = '\0';
    // The nested description comes first and the context follows, so "disk full" with context
    // "save" reads "disk full ('save')".
    int n = nested_ ? nested_->describe(buf, size) : 0;
    if (context_ && *context_ && n < size - 1) {
        int w = std::snprintf(buf + n, size - n, " ('%s')", context_);
        // snprintf returns the length it wanted, not what it wrote, so the sum is held to what
        // fits: at n 5 in a buffer of 10, a wanted 20 adds only 4.
        if (w > 0) n += std::min(w, size - 1 - n);
    }
    return n;
}

std::string ErrorInfo::description() const {
    std::string text(Exception::message_capacity, '\0');
    int n = describe(text.data(), static_cast<int>(text.size()));
    text.resize(n);
    return text;
}

int TextualErrorInfo::describe(char* buf, int size) const {
    if (!buf || size <= 0) return 0;
    int n = copy_text(buf, size, message_.c_str());
    // The base class appends its part right after the text. copy_text returns at most size - 1, so
    // at least one byte is left for the terminator.
    return n + ErrorInfo::describe(buf + n, size - n);
}

// Zero means the current errno, so build this straight after the failing call, before another call
// can change it.
SystemErrorInfo::SystemErrorInfo(int code) : code_(code ? code : errno) {}

int SystemErrorInfo::set_code(int code) {
    code_ = code ? code : errno;
    return code_;
}

int SystemErrorInfo::describe(char* buf, int size) const {
    if (!buf || size <= 0) return 0;
    char tmp[1024];
    // This form of strerror_r returns the text and may leave tmp unused, so the returned pointer
    // is the one to read.
    const char* text = strerror_r(code_, tmp, sizeof tmp);
    int n = copy_text(buf, size, text);
    while (n > 0 && (buf[n - 1] == '\r' || buf[n - 1] == '\n')) buf[--n] = '\0';
    return n + ErrorInfo::describe(buf + n, size - n);
}

Exception::Exception() noexcept { message_[0] = '\0'; }

Exception::Exception(const char* message) noexcept { set_message(message); }

Exception::Exception(const std::string& message) noexcept { set_message(message.c_str()); }

Exception::Exception(const ErrorInfo& detail) noexcept {
    message_[0] = '\0';
    detail.describe(message_, message_capacity);
}

Exception::Exception(const Exception& other) noexcept : std::exception(other) {
    // The whole fixed array is copied, so copying an exception allocates nothing and can't throw.
    std::memcpy(message_, other.message_, message_capacity);
}

Exception& Exception::operator=(const Exception& other) noexcept {
    std::memcpy(message_, other.message_, message_capacity);
    return *this;
}

Exception::~Exception() = default;

void Exception::set_message(const char* message) noexcept {
    copy_text(message_, message_capacity, message);
}

const char* Exception::what() const noexcept {
    // The default is filled in here rather than in the constructor, where typeid would name only
    // the base class. A derived exception without a message thus reads as its own type name.
    if (!message_[0]) fill_default_message(message_, message_capacity);
    return message_;
}

void Exception::fill_default_message(char* buf, int size) const noexcept {
    try {
        copy_text(buf, size, readable_type_name(typeid(*this)).c_str());
    } catch (...) {
        copy_text(buf, size, "orvex::Exception");
    }
}

std::string readable_type_name(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name ? name : type.name();
    // The demangled name comes from malloc and must be released with free, after it has been
    // copied; free accepts null when demangling failed.
    std::free(name);
    return result;
}

// Cuts a compiler's full signature down to the qualified name. "int ns::C::f(int) const [with T =
// int]" loses the template note, then everything from the parameter list on, then the return type,
// and leaves "ns::C::f". Null gives an empty string.
std::string short_function_name(const char* pretty) {
    if (!pretty) return {};
    std::string s = pretty;
    if (auto with = s.find(" [with "); with != std::string::npos) s.erase(with);
    // A lambda is named after its enclosing function: "ns::f(int)::<lambda(int)>"
    // becomes "ns::f::<lambda>", nested lambdas keep one "::<lambda>" each.
    if (auto lambda = s.find("::<lambda"); lambda != std::string::npos) {
        std::string tail;
        for (std::size_t at = lambda; at != std::string::npos; at = s.find("::<lambda", at + 1))
            tail += "::<lambda>";
        return short_function_name(s.substr(0, lambda).c_str()) + tail;
    }
    // Drop the parameter list: the last top-level parenthesised group.
    if (auto close = s.rfind(')'); close != std::string::npos) {
        int depth = 0;
        // Runs from the right and counts depth, so in "void f(void (*)(int))" the inner groups are
        // passed over and the cut falls at the parenthesis after f.
        for (std::size_t i = close + 1; i-- > 0;) {
            if (s[i] == ')') ++depth;
            else if (s[i] == '(' && --depth == 0) {
                // "operator()" keeps its own parentheses.
                if (i >= 8 && s.compare(i - 8, 8, "operator") == 0 && i + 1 < s.size() &&
                    s[i + 1] == ')' && i + 2 < s.size() && s[i + 2] == '(')
                    break;
                s.erase(i);
                break;
            }
        }
    }
    // Drop the return type: everything up to the last blank outside <...>.
    int angle = 0;
    // Going right to left, '>' enters a template list and '<' leaves it. The blank inside "void
    // ns::f<int, int>" is therefore skipped and "ns::f<int, int>" remains.
    for (std::size_t i = s.size(); i-- > 0;) {
        char c = s[i];
        if (c == '>') ++angle;
        else if (c == '<') --angle;
        else if (c == ' ' && angle == 0) {
            // Keep "operator new", "operator delete" and conversion operators.
            std::string tail = s.substr(i + 1);
            if (i >= 8 && s.compare(i - 8, 8, "operator") == 0) continue;
            s = tail;
            break;
        }
    }
    while (!s.empty() && (s.front() == '*' || s.front() == '&')) s.erase(0, 1);
    return s;
}

// Writes for example "a.cpp(12) : ns::f : "; a null or empty file or function leaves its part out.
void write_location(std::ostream& os, const SourceLocation& loc) {
    if (loc.file && *loc.file) os << loc.file << '(' << loc.line << ") : ";
    if (loc.function && *loc.function) os << short_function_name(loc.function) << " : ";
}

std::string location_text(const SourceLocation& loc) {
    std::ostringstream os;
    write_location(os, loc);
    return os.str();
}

namespace {

// True asks the caller to break into the debugger, false to carry on, and any other choice ends
// the process. The abort call covers a SIGABRT handler that returns.
bool finish_trace(int choice) {
    if (choice == 0) return true;
    if (choice == 1) return false;
    std::raise(SIGABRT);
    std::abort();
}

} // namespace

bool trace_throw(const SourceLocation& loc, const std::exception& exc) {
    int choice = 1;
    if (assertion_dialogs_enabled) choice = m::show_assertion_message(loc, exc.what());
    // Logged before the choice is acted on, so the throw is on record even if the user chose to
    // abort. The record ends with this block, ahead of finish_trace.
    if (LogRecord rec = exception_channel().record()) {
        std::ostream& os = *rec;
        os << readable_type_name(typeid(exc)) << "\n    ";
        write_location(os, loc);
        os << "\n    " << exc.what() << std::endl;
    }
    return finish_trace(choice);
}

bool trace_unknown_throw(const SourceLocation& loc) {
    int choice = 1;
    if (assertion_dialogs_enabled) choice = m::show_assertion_message(loc, "Unknown Exception");
    if (LogRecord rec = exception_channel().record()) {
        std::ostream& os = *rec;
        os << "Unknown Exception: " << "    ";
        write_location(os, loc);
        os << "..." << std::endl;
    }
    return finish_trace(choice);
}

namespace {

template <class E>
[[noreturn]] void throw_std(const SourceLocation& loc, const char* message) {
    // Built before tracing, so the log shows the final type and text, and a debugger stops while
    // the throwing stack is still whole.
    E exc(message ? message : "");
    if (trace_throw(loc, exc)) debug_break();
    throw exc;
}

} // namespace

void throw_logic_error(const SourceLocation& loc, const char* message) {
    throw_std<std::logic_error>(loc, message);
}
void throw_domain_error(const SourceLocation& loc, const char* message) {
    throw_std<std::domain_error>(loc, message);
}
void throw_runtime_error(const SourceLocation& loc, const char* message) {
    throw_std<std::runtime_error>(loc, message);
}

bool debugger_attached() {
    std::ifstream status("/proc/self/status");
    // Linux lists the tracing process on the TracerPid line, with 0 for none. The compared 10
    // characters are the length of that label, and atoi skips the blank after it. If the file
    // can't be read, the answer is false.
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 10, "TracerPid:") == 0) return std::atoi(line.c_str() + 10) != 0;
    return false;
}

void debug_break() {
    // Without a debugger SIGTRAP would by default end the process, so Retry then simply lets the
    // throw go on.
    if (debugger_attached()) std::raise(SIGTRAP);
}

} // namespace orvex

namespace orvex {

namespace {

// The assertion lock guards only the dialog's state, never the box itself: a
// box may be carried to another thread that can fail in turn meanwhile.
struct AssertionState {
    std::mutex lock;
    std::condition_variable closed;
    int nesting = -1; // 0 while a dialog is open
    // Tells a failure inside the open dialog's own thread from one in another thread; it has
    // meaning only while nesting is not negative.
    std::thread::id owner;
    // Run again and again by threads waiting for the dialog, without the lock held.
    std::function<void()> serve_while_waiting;
};

AssertionState& assertion_state() {
    static AssertionState state;
    return state;
}

} // namespace

// Returns the former function for restoring. With an empty one, waiting threads just block until
// the dialog closes.
std::function<void()> set_assertion_wait_function(std::function<void()> serve) {
    AssertionState& state = assertion_state();
    std::lock_guard<std::mutex> guard(state.lock);
    std::function<void()> previous = std::move(state.serve_while_waiting);
    state.serve_while_waiting = std::move(serve);
    return previous;
}

} // namespace orvex

namespace m {

int show_assertion_message(const orvex::SourceLocation& loc, const char* message) {
    using namespace orvex;
    AssertionState& state = assertion_state();
    {
        std::unique_lock<std::mutex> guard(state.lock);
        // The thread that owns the dialog has failed again while showing it. Waiting would mean
        // waiting for itself, so the failure is logged and answered with 1, carry on.
        if (state.nesting >= 0 && state.owner == std::this_thread::get_id()) {
            if (LogRecord rec = assertion_channel().record()) {
                *rec << "Nested failed assertion: \n    ";
                write_location(*rec, loc);
                *rec << (message ? message : "") << std::endl;
            }
            return 1;
        }
        while (state.nesting >= 0) {
            // Copied while locked, because set_assertion_wait_function may replace it once the
            // lock is released for the call.
            std::function<void()> serve = state.serve_while_waiting;
            if (serve) {
                guard.unlock();
                serve();
                guard.lock();
                // A close signalled while serve ran unlocked is missed here, so the wait is
                // limited to 10 ms; the loop then checks nesting again and serves once more if
                // needed.
                state.closed.wait_for(guard, std::chrono::milliseconds(10));
            } else {
                state.closed.wait(guard);
            }
        }
        // Claimed under the same lock that saw no open dialog, so two waiting threads can't both
        // go on.
        state.nesting = 0;
        state.owner = std::this_thread::get_id();
    }
    int result = 2;
    // Exceptions are caught here so that control reaches the release below; if nesting stayed at
    // 0, waiting threads would never get their turn.
    try {
        std::ostringstream details;
        if (loc.file && *loc.file) details << "File:     " << loc.file << '\n';
        if (loc.line) details << "Line:     " << loc.line << '\n';
        if (loc.function && *loc.function)
            details << "Function: " << short_function_name(loc.function) << '\n';
        details << "\nPress 'Abort'  to stop program execution\n"
                   "Press 'Retry'  to debug program\n"
                   "Press 'Ignore' to continue program execution\n";
        int answer = report_error(message, "Assertion failed!", box_buttons_abort_retry_ignore,
                                  nullptr, details.str().c_str());
        // Only Ignore and Retry let the program go on. Every other answer, such as the one
        // default_message_box gives when its box is closed or can't be shown, becomes 2 and ends
        // the process in finish_trace.
        result = answer == box_result_ignore ? 1 : answer == box_result_retry ? 0 : 2;
    } catch (...) {
        if (LogRecord rec = assertion_channel().record()) {
            *rec << std::endl << "    ";
            write_location(*rec, loc);
            *rec << std::endl
                 << "    Unexpected exception within m::show_assertion_message()" << std::endl;
        }
        result = 2;
    }
    {
        std::lock_guard<std::mutex> guard(state.lock);
        state.nesting = -1;
        state.owner = std::thread::id();
    }
    // Wakes all waiting threads; the first to take the lock claims the dialog and the others wait
    // again.
    state.closed.notify_all();
    return result;
}

} // namespace m
