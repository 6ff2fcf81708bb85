// The library's exception family, error-information chains and the throw
// tracer every throw site calls before it throws.
#pragma once

#include <atomic>
#include <functional>
#include <exception>
#include <iosfwd>
#include <string>
#include <typeinfo>

namespace orvex {

// Where a throw happens; filled at the throw site (see ORVEX_HERE).
struct SourceLocation {
    const char* file = "";
    int line = 0;
    const char* function = "";
};

// A chain of information describing a failure. `describe` writes the text of
// the whole chain into buf (at most size - 1 characters and a terminating
// zero) and returns the length written.
class ErrorInfo {
public:
    explicit ErrorInfo(const char* context = nullptr, const ErrorInfo* nested = nullptr)
        : context_(context), nested_(nested) {}
    ErrorInfo(const ErrorInfo&) = default;
    ErrorInfo& operator=(const ErrorInfo&) = default;
    virtual ~ErrorInfo() = default;

    // The nested description first, then " ('context')" when there is one.
    virtual int describe(char* buf, int size) const;

    const char* context() const { return context_; }
    void set_context(const char* context) { context_ = context; }
    const ErrorInfo* nested() const { return nested_; }
    void set_nested(const ErrorInfo* nested) { nested_ = nested; }

    // The whole description as a string.
    std::string description() const;

private:
    const char* context_;
    const ErrorInfo* nested_;
};

// A fixed message followed by the base description.
class TextualErrorInfo : public ErrorInfo {
public:
    explicit TextualErrorInfo(const char* message, const char* context = nullptr,
                              const ErrorInfo* nested = nullptr)
        : ErrorInfo(context, nested), message_(message ? message : "") {}
    int describe(char* buf, int size) const override;

private:
    std::string message_;
};

// A system error code (errno) with the system's text for it.
class SystemErrorInfo : public ErrorInfo {
public:
    // A code of 0 takes the calling thread's errno.
    explicit SystemErrorInfo(int code = 0);
    int set_code(int code = 0);
    int code() const { return code_; }
    int describe(char* buf, int size) const override;

private:
    int code_;
};

// The library's exception: a fixed 2,048-byte message buffer; an empty buffer
// means no message was given, and `what` then reports the class name.
class Exception : public std::exception {
public:
    static constexpr int message_capacity = 2048;

    Exception() noexcept;
    explicit Exception(const char* message) noexcept;
    explicit Exception(const std::string& message) noexcept;
    explicit Exception(const ErrorInfo& detail) noexcept;
    Exception(const Exception& other) noexcept;
    Exception& operator=(const Exception& other) noexcept;
    ~Exception() override;

    const char* what() const noexcept override;

protected:
    // Writes the readable type name of the exception into the buffer.
    virtual void fill_default_message(char* buf, int size) const noexcept;
    void set_message(const char* message) noexcept;

private:
    mutable char message_[message_capacity];
};

// Readable, demangled type name of an object's dynamic type ("orvex::Exception").
std::string readable_type_name(const std::type_info& type);

// When true the tracer shows the assertion dialog; off unless a developer tool
// turns it on.
extern std::atomic<bool> assertion_dialogs_enabled;

// The function name as the location text shows it: the qualified name without
// return type and parameters ("orvex::Allocator::allocate").
std::string short_function_name(const char* pretty_function);

// Writes "file(line) : function : " leaving out the empty parts.
void write_location(std::ostream& os, const SourceLocation& loc);
std::string location_text(const SourceLocation& loc);

// Logs the exception to the "exception" channel and, with dialogs on, asks the
// developer. True means the caller breaks into the debugger now.
bool trace_throw(const SourceLocation& loc, const std::exception& exc);
// The same for an exception of unknown type met at a catch site.
bool trace_unknown_throw(const SourceLocation& loc);

[[noreturn]] void throw_logic_error(const SourceLocation& loc, const char* message);
[[noreturn]] void throw_domain_error(const SourceLocation& loc, const char* message);
[[noreturn]] void throw_runtime_error(const SourceLocation& loc, const char* message);

// True while a debugger (ptrace tracer) is attached to the process.
bool debugger_attached();
// Stops in the debugger when one is attached; does nothing otherwise.
void debug_break();

} // namespace orvex

namespace m {
// The assertion dialog: 0 = debug, 1 = continue, 2 = abort. One dialog at a
// time: a thread that fails while another thread's dialog is open waits for it.
int show_assertion_message(const orvex::SourceLocation& loc, const char* message);
} // namespace m

namespace orvex {
// Called over and over by a thread that waits for another thread's assertion
// dialog, so that a thread which shows boxes for others keeps serving them
// while it waits. Returns the previous function.
std::function<void()> set_assertion_wait_function(std::function<void()> serve);
} // namespace orvex

#define ORVEX_HERE (::orvex::SourceLocation{__FILE__, __LINE__, __PRETTY_FUNCTION__})

// Builds the exception, traces it with the throw site's location, breaks into
// the debugger when asked to, then throws it.
#define ORVEX_THROW(ExcType, ...)                                             \
    do {                                                                      \
        ExcType orvex_thrown_exc_{__VA_ARGS__};                               \
        if (::orvex::trace_throw(ORVEX_HERE, orvex_thrown_exc_))              \
            ::orvex::debug_break();                                           \
        throw orvex_thrown_exc_;                                              \
    } while (false)

// For catch (...) sites that swallow or translate an unknown exception.
#define ORVEX_TRACE_UNKNOWN()                                                 \
    do {                                                                      \
        if (::orvex::trace_unknown_throw(ORVEX_HERE)) ::orvex::debug_break(); \
    } while (false)
