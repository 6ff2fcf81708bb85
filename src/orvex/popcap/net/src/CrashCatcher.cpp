#include "orvex/popcap/CrashCatcher.h"

#include <m/file_system.h>
#include <sexy/SexyAppBase.h>
#include <win/kernel.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unwind.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace orvex::popcap::crash {

namespace {

// Text built in static storage with no allocation, for the signal handler.
class FixedText {
public:
    void add(const char* text) {
        if (!text) return;
        while (*text && size_ + 1 < sizeof data_) data_[size_++] = *text++;
        data_[size_] = '\0';
    }
    void add(char c) {
        const char text[2] = {c, '\0'};
        add(text);
    }
    // Upper-case hexadecimal, at least `width` digits.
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
        if (value < 0) {
            add('-');
            value = -value;
        }
        char digits[21];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value && n < 20);
        while (n) add(digits[--n]);
    }
    void clear() {
        size_ = 0;
        data_[0] = '\0';
    }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    char data_[32768] = {};
    std::size_t size_ = 0;
};

FixedText report_text;
FixedText title_text;
FixedText pending_text;
char os_version_line[192] = {};
std::atomic<bool> write_dump{true};
std::atomic<bool> handling{false};
CrashFilter replaced_filter = nullptr;
bool installed = false;

// The crash details that CrashInfo carries beyond signal and address, when it does.
template <class T>
const void* context_of(const T& info) {
    if constexpr (requires { info.context; })
        return info.context;
    else
        return nullptr;
}
template <class T>
int si_code_of(const T& info) {
    if constexpr (requires { info.code; })
        return info.code;
    else
        return 0;
}

// Module, one-based loadable segment and offset in it of an address.
struct Logical {
    const void* address = nullptr;
    const char* module = nullptr;
    unsigned section = 0;
    std::uint64_t offset = 0;
};

int find_segment(dl_phdr_info* info, std::size_t, void* data) {
    auto* logical = static_cast<Logical*>(data);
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
            return 1;
        }
    }
    return 0;
}

Logical logical_address(const void* address) {
    Logical logical;
    logical.address = address;
    Dl_info dl{};
    if (address && ::dladdr(address, &dl) && dl.dli_fname) {
        const char* slash = std::strrchr(dl.dli_fname, '/');
        logical.module = slash ? slash + 1 : dl.dli_fname;
    }
    if (address) ::dl_iterate_phdr(&find_segment, &logical);
    return logical;
}

void add_logical(FixedText& text, const Logical& logical) {
    text.hex(logical.section, 4);
    text.add(':');
    text.hex(logical.offset, 8);
}

// The frames of the crashing thread, newest first; `fault` is the index of
// the interrupted frame (its address is the faulting instruction itself,
// found behind the signal frame), or -1.
struct Frames {
    void* address[64];
    int count = 0;
    int fault = -1;
};

_Unwind_Reason_Code collect_frame(_Unwind_Context* context, void* data) {
    auto* frames = static_cast<Frames*>(data);
    if (frames->count == 64) return _URC_END_OF_STACK;
    int before_instruction = 0;
    const _Unwind_Ptr ip = _Unwind_GetIPInfo(context, &before_instruction);
    if (!ip) return _URC_END_OF_STACK;
    if (before_instruction && frames->fault < 0 && frames->count > 0) frames->fault = frames->count;
    frames->address[frames->count++] = reinterpret_cast<void*>(ip);
    return _URC_NO_REASON;
}

Frames stack_frames;

void collect_stack() {
    stack_frames = Frames();
    _Unwind_Backtrace(&collect_frame, &stack_frames);
}

void write_stack(FixedText& text) {
    // From the interrupted frame on: the handler's own frames say nothing.
    const int first = stack_frames.fault >= 0 ? stack_frames.fault : 0;
    for (int i = first; i < stack_frames.count; ++i) {
        void* frame = stack_frames.address[i];
        const Logical logical = logical_address(frame);
        text.hex(reinterpret_cast<std::uintptr_t>(frame), 8);
        text.add(' ');
        add_logical(text, logical);
        text.add(' ');
        text.add(logical.module ? logical.module : "?");
        Dl_info dl{};
        if (::dladdr(frame, &dl) && dl.dli_sname) {
            text.add(' ');
            text.add(dl.dli_sname);
            text.add("+");
            text.hex(reinterpret_cast<std::uintptr_t>(frame) - reinterpret_cast<std::uintptr_t>(dl.dli_saddr), 1);
        }
        text.add("\r\n");
    }
}

void write_registers(FixedText& text, const void* context) {
#if defined(__x86_64__)
    if (!context) return;
    const auto* uc = static_cast<const ucontext_t*>(context);
    const greg_t* r = uc->uc_mcontext.gregs;
    struct Reg {
        const char* name;
        int index;
    };
    const Reg first[] = {{"RAX:", REG_RAX}, {" RBX:", REG_RBX}, {" RCX:", REG_RCX},
                         {" RDX:", REG_RDX}, {" RSI:", REG_RSI}, {" RDI:", REG_RDI}};
    for (const Reg& reg : first) {
        text.add(reg.name);
        text.hex(static_cast<std::uint64_t>(r[reg.index]), 8);
    }
    text.add("\r\nRIP:");
    text.hex(static_cast<std::uint64_t>(r[REG_RIP]), 8);
    text.add(" RSP:");
    text.hex(static_cast<std::uint64_t>(r[REG_RSP]), 8);
    text.add("  RBP:");
    text.hex(static_cast<std::uint64_t>(r[REG_RBP]), 8);
    const auto segments = static_cast<std::uint64_t>(r[REG_CSGSFS]);
    text.add("\r\nCS:");
    text.hex(segments & 0xFFFF, 4);
    text.add(" GS:");
    text.hex((segments >> 16) & 0xFFFF, 4);
    text.add(" FS:");
    text.hex((segments >> 32) & 0xFFFF, 4);
    text.add("\r\nFlags:");
    text.hex(static_cast<std::uint64_t>(r[REG_EFL]), 8);
    text.add("\r\n\r\n");
#else
    (void)text;
    (void)context;
#endif
}

const void* instruction_address(const CrashInfo& info, const void* context) {
#if defined(__x86_64__)
    if (context)
        return reinterpret_cast<const void*>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#endif
    if (stack_frames.fault >= 0) return stack_frames.address[stack_frames.fault];
    return info.address;
}

bool fault_near_stack(const CrashInfo& info, const void* context) {
#if defined(__x86_64__)
    if (context && info.address) {
        const auto sp = static_cast<std::uint64_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RSP]);
        const auto at = reinterpret_cast<std::uint64_t>(info.address);
        return (at > sp ? at - sp : sp - at) < 65536;
    }
#endif
    (void)info;
    (void)context;
    return false;
}

void build_report(const CrashInfo& info) {
    const void* context = context_of(info);
    collect_stack();
    const void* address = instruction_address(info, context);
    const std::uint32_t code = exception_code(info.signal, si_code_of(info), fault_near_stack(info, context));
    const Logical logical = logical_address(address);
    FixedText& t = report_text;
    t.clear();
    if (const char* name = exception_name(code)) {
        t.add("Exception: ");
        t.add(name);
        t.add(" (code 0x");
    } else {
        t.add("Unknown exception: (code 0x");
    }
    t.hex(code, 1, true);
    t.add(") at address ");
    t.hex(reinterpret_cast<std::uintptr_t>(address), 8);
    t.add(" in thread ");
    t.hex(static_cast<std::uint64_t>(::syscall(SYS_gettid)), 1);
    t.add("\r\nModule: ");
    if (logical.module) t.add(logical.module);
    t.add("\r\nLogical Address: ");
    add_logical(t, logical);
    t.add("\r\n\r\n");
    write_stack(t);
    t.add("\r\n");
    write_registers(t, context);
    t.add(os_version_line);
    if (Sexy::SexyAppBase* app = Sexy::gSexyAppBase) {
        const char* description = app->crash_description();
        if (description && *description) {
            t.add("\r\n");
            t.add(description);
        }
    }
    title_text.clear();
    title_text.add("Exception at ");
    add_logical(title_text, logical);
}

void write_all(int fd, const char* data, std::size_t size) {
    while (size) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void write_file(const char* name, const FixedText& text) {
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    write_all(fd, text.data(), text.size());
    ::close(fd);
}

void append_pending(const char* key, const std::string& value) {
    const int fd = ::open("crash.pending", O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return;
    write_all(fd, key, std::strlen(key));
    write_all(fd, value.data(), value.size());
    write_all(fd, "\n", 1);
    ::close(fd);
}

void prepare_os_line() {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version)) return;
    FixedText* line = new FixedText;
    line->add("Windows Ver: ");
    line->add(version.dwPlatformId == VER_PLATFORM_WIN32_NT ? "NT " : "9x ");
    line->dec(version.dwMajorVersion);
    line->add('.');
    line->dec(version.dwMinorVersion);
    line->add(' ');
    line->add(version.szCSDVersion);
    line->add(" Build ");
    line->dec(version.dwBuildNumber);
    line->add("\r\n");
    const std::size_t n = std::min(line->size(), sizeof os_version_line - 1);
    std::memcpy(os_version_line, line->data(), n);
    os_version_line[n] = '\0';
    delete line;
}

struct AutoInstall {
    AutoInstall() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        install_crash_filter();
#endif
    }
    ~AutoInstall() { uninstall_crash_filter(); }
} auto_install;

} // namespace

void set_write_minidump(bool write) { write_dump = write; }

void crash_handler(const CrashInfo* info) {
    const CrashInfo fallback{};
    const CrashInfo& crash = info ? *info : fallback;
    // The report and the pending mark first, with no allocation, so they
    // survive whatever the later steps meet.
    build_report(crash);
    report_text.add("\n");
    write_file("crash.txt", report_text);
    pending_text.clear();
    pending_text.add("title=");
    pending_text.add(title_text.data());
    pending_text.add("\n");
    write_file("crash.pending", pending_text);

    if (write_dump.load()) write_crash_minidump(info);
    if (Sexy::SexyAppBase* app = Sexy::gSexyAppBase) {
        if (app->IsRecording()) {
            const std::string demo = app->write_crash_demo();
            if (!demo.empty()) append_pending("demo=", demo);
        }
        const std::string dump = minidump_file_name();
        if (!dump.empty() && file_exists(dump)) append_pending("dump=", dump);
        app->mRecordingDemoBuffer = false;
        app->mPlayingDemoBuffer = false;
    }
}

void crash_exception_filter(const CrashInfo* info) {
    // A fault inside the handler itself ends the process without a second report.
    if (handling.exchange(true)) return;
    crash_handler(info);
}

void install_crash_filter() {
    if (installed) return;
    // Loads the unwinder now: its first use may allocate.
    collect_stack();
    prepare_os_line();
    install_default_crash_filter();
    replaced_filter = install_exception_filter(&crash_exception_filter);
    installed = true;
}

void uninstall_crash_filter() {
    if (!installed) return;
    install_exception_filter(replaced_filter);
    installed = false;
}

} // namespace orvex::popcap::crash
