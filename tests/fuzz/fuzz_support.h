// Shared by the fuzz harnesses: quiet set-up, scratch files and the check
// that stops a run on a broken round trip.
#pragma once

#include <m/error_report.h>
#include <m/log.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace bv::fuzz {

// A failed round trip or invariant: libFuzzer keeps the input as a crash.
#define BV_FUZZ_CHECK(condition)                                                              \
    do {                                                                                      \
        if (!(condition)) {                                                                   \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                     \
        }                                                                                     \
    } while (0)

inline std::string_view bytes_of(const std::uint8_t* data, std::size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// A scratch folder of this process, made and entered once: headless drivers,
// no log records, relative files of the readers land here.
inline const std::string& scratch() {
    // Never destroyed: the exit handler that removes the folder still reads it.
    static const std::string* folder = [] {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        orvex::global_log_settings().suspension = 1;
        orvex::set_message_box_function([](const std::string&, const std::string&, int) { return 1; });
        const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        auto* path = new std::string(std::string(base) + "/bv_fuzz_XXXXXX");
        if (!::mkdtemp(path->data()) || ::chdir(path->c_str()) != 0) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratch(), ec);
        });
        return path;
    }();
    return *folder;
}

// Writes the bytes to the file, making its folder; a file that cannot be
// written stops the run, or the reader would only ever see a missing file.
inline void write_file(const std::string& path, std::string_view bytes) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    BV_FUZZ_CHECK(out.good());
}

// Writes the bytes to a file of the scratch folder and returns its path.
inline std::string scratch_file(const std::string& name, std::string_view bytes) {
    const std::string path = scratch() + "/" + name;
    write_file(path, bytes);
    return path;
}

// Whether the reader ran without throwing (a refused file throws).
template <class Read>
bool reads(Read read) {
    try {
        read();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Each harness's seeds, made by the system's own writers or the test
// fixtures' builders.
void write_seeds(const std::string& folder);

inline void write_seed(const std::string& folder, const std::string& name, std::string_view bytes) {
    write_file(folder + "/" + name, bytes);
}

inline std::string read_back(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// With BV_FUZZ_WRITE_SEEDS naming a folder, a harness writes its seeds
// there and ends instead of running (scripts/fuzz collects them so).
inline void write_seeds_when_asked() {
    const char* folder = std::getenv("BV_FUZZ_WRITE_SEEDS");
    if (!folder || !*folder) return;
    const std::string target = folder;
    scratch();
    write_seeds(target);
    std::exit(0);
}

} // namespace bv::fuzz

#ifdef BV_FUZZ_LIBFUZZER
#include <signal.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bv::fuzz::write_seeds_when_asked();
    // libFuzzer keeps an input that ends the process (a failed check, an
    // abort, a fault) only through its own signal handlers, and it sets none
    // over a handler that is already there.
    struct sigaction abort_action {};
    const char* asan = std::getenv("ASAN_OPTIONS");
    const bool asan_takes_abort = asan && std::string_view(asan).find("handle_abort=") != std::string_view::npos;
    if (::sigaction(SIGABRT, nullptr, &abort_action) == 0 && abort_action.sa_handler != SIG_DFL &&
        abort_action.sa_handler != SIG_IGN && !asan_takes_abort) {
        std::fprintf(stderr, "fuzz: SIGABRT already has a handler: libFuzzer would keep no finding\n");
        std::_Exit(1);
    }
    return 0;
}
#endif
