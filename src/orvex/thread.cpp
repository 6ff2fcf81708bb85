#include <m/thread.h>

#include <m/error_report.h>

#include <signal.h>
#include <sys/mman.h>

namespace orvex {

namespace {

// Room for the crash handler, which writes the dump and the call stack.
constexpr std::size_t signal_stack_size = 256 * 1024;

// The thread's spare stack; at the thread's end the stack it had before
// comes back and the memory goes.
class SignalStack {
public:
    SignalStack() {
        void* memory = ::mmap(nullptr, signal_stack_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) return;
        stack_t stack{};
        stack.ss_sp = memory;
        stack.ss_size = signal_stack_size;
        if (::sigaltstack(&stack, &previous_) != 0) {
            ::munmap(memory, signal_stack_size);
            return;
        }
        memory_ = memory;
    }
    ~SignalStack() {
        if (!memory_) return;
        ::sigaltstack(&previous_, nullptr);
        ::munmap(memory_, signal_stack_size);
    }
    SignalStack(const SignalStack&) = delete;
    SignalStack& operator=(const SignalStack&) = delete;
    bool active() const { return memory_ != nullptr; }

private:
    void* memory_ = nullptr;
    stack_t previous_{};
};

} // namespace

bool use_signal_stack() {
#ifdef ORVEX_SANITIZED
    return false;
#else
    thread_local SignalStack stack;
    return stack.active();
#endif
}

} // namespace orvex
