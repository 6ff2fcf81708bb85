/*
 * Builds a text report of a crash while the crashed process is still alive and leaves a mark for
 * the next start. install_crash_filter does the allocating work beforehand and hooks
 * crash_exception_filter; a fault then runs crash_handler, where build_report fills static buffers
 * that are written to "crash.txt" and "crash.pending" in the working directory. Only after that
 * are the minidump and the demo recording tried, each adding a line to the mark. Buffers and frame
 * list are shared by the whole path, so two reports must not be built at once.
 */
#include "orvex/popcap/CrashCatcher.h"

#include <m/file_system.h>
#include <sexy/SexyAppBase.h>
#include <win/kernel.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace orvex::popcap::crash {

namespace {

// The report's text in static storage, for the signal handler.
using FixedText = orvex::FixedText<32768>;

FixedText report_text;
FixedText title_text;
FixedText pending_text;
char os_version_line[192] = {};
std::atomic<bool> write_dump{true};
// Set by the first fault and never cleared, so the filter runs the handler at most once per
// process.
std::atomic<bool> handling{false};
CrashFilter replaced_filter = nullptr;
bool installed = false;

// The crash details that CrashInfo carries beyond signal and address, when it does.
template <class T>
const void* context_of(const T& info) {
    // The test sits in a template so that the member access is compiled only for a type that has
    // the member; otherwise the fallback is null, or 0 for the code.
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

using Logical = LogicalAddress;

// Writes an address such as "0001:00001234". map_file_symbolize searches reports for four hex
// digits, a colon and eight hex digits, so a change of widths here stops it from finding
// addresses.
void add_logical(FixedText& text, const Logical& logical) {
    text.hex(logical.section, 4);
    text.add(':');
    text.hex(logical.offset, 8);
}

// Filled by collect_stack and read by write_stack and instruction_address, so the collecting has
// to come first.
CrashFrames stack_frames;

void collect_stack() { collect_crash_frames(stack_frames); }

void write_stack(FixedText& text) {
    // From the interrupted frame on: the handler's own frames say nothing.
    const int first = stack_frames.fault >= 0 ? stack_frames.fault : 0;
    // A negative fault index means the interrupted frame was not found; the list is then written
    // from entry 0.
    for (int i = first; i < stack_frames.count; ++i) {
        void* frame = stack_frames.address[i];
        const Logical logical = logical_address(frame);
        text.hex(reinterpret_cast<std::uintptr_t>(frame), 8);
        text.add(' ');
        add_logical(text, logical);
        text.add(' ');
        text.add(logical.module ? logical.module : "?");
        Dl_info dl{};
        // dladdr can succeed without a symbol name, so both are tested; the line then ends with
        // the module. A frame at 0x401234 in a symbol starting at 0x401200 gets "+34", in
        // hexadecimal.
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
    // One 64-bit slot packs the selectors in 16-bit fields: CS lowest, then GS, then FS. The value
    // 0x002B000000000033 gives CS 0033, GS 0000 and FS 0000.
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

// Takes the best source at hand: the saved instruction pointer, then the interrupted stack frame,
// and last the address in the crash details, which for a memory fault is the data accessed rather
// than the code.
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
        // Unsigned values are subtracted larger minus smaller so the distance cannot wrap. A stack
        // pointer of 0x7000 and a fault at 0x6FF8 are 8 apart, within the 64 KiB limit, and
        // exception_code then turns SIGSEGV into a stack overflow.
        return (at > sp ? at - sp : sp - at) < 65536;
    }
#endif
    (void)info;
    (void)context;
    return false;
}

void build_report(const CrashInfo& info) {
    const void* context = context_of(info);
    // Must precede instruction_address, which may fall back on the collected frames.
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

// Uses plain descriptor calls instead of streams, since this runs in the handler. A file that
// cannot be opened is skipped and the handler goes on.
void write_file(const char* name, const FixedText& text) {
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    write_fully(fd, text.data(), text.size());
    ::close(fd);
}

void append_pending(const char* key, const char* value) {
    // Opened without O_CREAT: details are added only to a mark that already exists, as one
    // key=value line each.
    const int fd = ::open("crash.pending", O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return;
    write_fully(fd, key, std::strlen(key));
    write_fully(fd, value, std::strlen(value));
    write_fully(fd, "\n", 1);
    ::close(fd);
}

void prepare_os_line() {
    OSVERSIONINFOA version{};
    // GetVersionExA needs the structure's size filled in before the call; when it fails the line
    // stays empty and the report simply lacks it.
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version)) return;
    // The buffer's text alone is 32 KiB, so it is taken from the heap. That is allowed here
    // because this runs at installation, not in the handler.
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
    // At most 191 bytes are copied, which leaves room for the terminating zero.
    const std::size_t n = std::min(line->size(), sizeof os_version_line - 1);
    std::memcpy(os_version_line, line->data(), n);
    os_version_line[n] = '\0';
    delete line;
}

// The static object installs the filter during static initialisation and removes it at exit. In a
// sanitized build only the automatic installation is left out; the destructor then returns at once
// unless the filter was installed by hand.
struct AutoInstall {
    AutoInstall() {
#ifndef ORVEX_SANITIZED
        install_crash_filter();
#endif
    }
    ~AutoInstall() { uninstall_crash_filter(); }
} auto_install;

} // namespace

void set_write_minidump(bool write) { write_dump = write; }

// Null details are accepted: the report is built from a default CrashInfo, while the minidump
// writer still receives the original pointer.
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

    // The switch is tested first, so no dump is attempted when it is off. The mark names a dump
    // only when the writing succeeded and a prepared name exists.
    const bool dumped = write_dump.load() && write_crash_minidump(info);
    const char* named_dump = prepared_minidump_file_name();
    if (dumped && *named_dump) append_pending("dump=", named_dump);
    // Last: the running demo recording is closed and named.
    if (Sexy::SexyAppBase* app = Sexy::gSexyAppBase) {
        if (app->IsRecording())
            if (const char* demo = app->write_crash_demo()) append_pending("demo=", demo);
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
    // A second installation would store crash_exception_filter itself as the replaced filter, and
    // uninstall_crash_filter would then put back the wrong one.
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
