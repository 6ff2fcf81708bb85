// From exec to the main menu shown: the built game, started from a scratch
// copy of its folder with an empty per-user folder (offscreen video, dummy
// audio, no logos), until its log says "Main menu shown", against a peer this
// program starts from its own file that mounts the same packages, decodes the
// menu's pictures with libpng and opens an SDL GL window with one present.
// Both are timed from the fork; the pairs run interleaved and the best of
// each is kept (x_peer: the peer's time over ours).
#include "ProgramFiles.h"

#include "paklib/PakInterface.h"

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <epoxy/gl.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

constexpr const char* peer_flag = "--startup-peer";
constexpr const char* shown_line = "Main menu shown";

// The packages the game mounts at start, in its order (English).
const char* const packages[] = {"xml.pak", "xml_en.pak", "data.pak", "data_en.pak", "data_logo.pak"};

// Lower case with forward slashes, as the packages' names are compared here.
std::string folded(std::string text) {
    for (char& c : text) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The pictures the main menu and the new player's window over it draw,
// the sheets of the fonts they write with among them.
bool is_menu_picture(const std::string& name) {
    const std::string n = folded(name);
    if (n.size() < 4 || n.compare(n.size() - 4, 4, ".png") != 0) return false;
    for (const char* prefix : {"data/gui/main_menu/", "data/gui/new_player/", "data_en/gui/main_menu/"})
        if (n.rfind(prefix, 0) == 0) return true;
    for (const char* button : {"exit_", "high_scores_", "options_"})
        if (n.rfind(std::string("data/gui/buttons/") + button, 0) == 0) return true;
    for (const char* font : {"maenan_7w.png", "menu.png", "small.png"})
        if (n == std::string("data/fonts/") + font) return true;
    return false;
}

bool decode_png(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    image.format = PNG_FORMAT_BGRA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// The peer: mounts the packages, decodes the menu's pictures, opens a GL
// window of the game's size and presents one frame, then says so on its
// standard output. Returns its exit code.
int run_peer(const fs::path& package_folder) {
    paklib::PakInterface pak;
    for (const char* name : packages)
        if (!pak.add_pak_file((package_folder / name).string())) return 2;
    int decoded = 0;
    std::vector<std::uint8_t> bytes, pixels;
    for (const std::string& name : pak.entry_names()) {
        if (!is_menu_picture(name)) continue;
        paklib::PackageFile* file = pak.open(name.c_str(), "rb");
        if (!file) return 3;
        bytes.clear();
        std::uint8_t buffer[65536];
        for (std::size_t got; (got = pak.read(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + got);
        pak.close(file);
        if (!decode_png(bytes, pixels)) return 4;
        ++decoded;
    }
    if (decoded == 0) return 5;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 6;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768,
                                          SDL_WINDOW_OPENGL);
    if (!window) return 7;
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl) return 8;
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    glFinish();
    std::printf("%s (%d pictures)\n", shown_line, decoded);
    std::fflush(stdout);
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

std::string self_path() {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).string();
}

// A scratch copy of the program folder, made once for the program.
struct GameCopy {
    fs::path root;
    GameCopy() {
        char pattern[] = "/tmp/bv_startup_bench_XXXXXX";
        if (!::mkdtemp(pattern)) return;
        root = pattern;
        const fs::path game = root / "game";
        fs::create_directories(game);
        const fs::path bin = BRISVALE_BIN_DIR, demo = BRISVALE_DEMO_DIR;
        fs::copy_file(bin / "brisvale", game / "brisvale");
        fs::copy(bin / "packages", game / "packages", fs::copy_options::recursive);
        fs::copy(demo / "config", game / "config", fs::copy_options::recursive);
        fs::copy_file(demo / "language_id.xml", game / "language_id.xml");
        program_files::write_file(game / "brisvale.log.ini", "[!] +*\n[*] +*\n");
        // The logos and the intro are a show of their own: the start to the
        // menu is timed without them.
        const fs::path config = game / "config" / "config.cfg.xml";
        std::string text = program_files::read_file(config);
        const std::string on = "show_logo=\"true\"";
        if (const auto at = text.find(on); at != std::string::npos)
            text.replace(at, on.size(), "show_logo=\"false\"");
        program_files::write_file(config, text);
    }
    ~GameCopy() {
        std::error_code error;
        if (!root.empty()) fs::remove_all(root, error);
    }
    fs::path game() const { return root / "game"; }
    fs::path home() const { return root / "home"; }
};

const GameCopy& game_copy() {
    static const GameCopy copy;
    return copy;
}

// Starts argv in folder with the test environment and HOME in home; the
// child's standard output goes to out_fd (or /dev/null when negative).
pid_t start(const std::vector<std::string>& argv, const fs::path& folder, const fs::path& home, int out_fd) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(120);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / "share").c_str(), 1);
        ::setenv("TMPDIR", home.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        const int out = out_fd >= 0 ? out_fd : ::open("/dev/null", O_WRONLY);
        ::dup2(out, 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

bool wait_exit(pid_t pid, std::chrono::seconds limit, int* status) {
    const auto until = clock_type::now() + limit;
    while (clock_type::now() < until) {
        if (::waitpid(pid, status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, status, 0);
    return false;
}

// Seconds from the fork to the game's "Main menu shown", or a negative
// number with the reason in error.
double time_game(std::string& error) {
    const GameCopy& copy = game_copy();
    std::error_code ec;
    fs::remove_all(copy.home(), ec);
    fs::create_directories(copy.home() / "share");
    const fs::path log = copy.game() / "brisvale.log";
    fs::remove(log, ec);
    const auto t0 = clock_type::now();
    const pid_t pid = start({(copy.game() / "brisvale").string()}, copy.game(), copy.home(), -1);
    double seconds = -1;
    std::string seen;
    int fd = -1;
    while (clock_type::now() - t0 < std::chrono::seconds(30)) {
        if (fd < 0) fd = ::open(log.c_str(), O_RDONLY);
        if (fd >= 0) {
            char buffer[8192];
            for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) seen.append(buffer, std::size_t(got));
            if (seen.find(shown_line) != std::string::npos) {
                seconds = std::chrono::duration<double>(clock_type::now() - t0).count();
                break;
            }
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            error = "the game ended before its menu was shown";
            if (fd >= 0) ::close(fd);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (fd >= 0) ::close(fd);
    if (seconds < 0) error = "no \"Main menu shown\" in the game's log";
    ::kill(pid, SIGTERM);
    int status = 0;
    if (!wait_exit(pid, std::chrono::seconds(20), &status)) {
        if (error.empty()) error = "the game did not end when asked";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (error.empty()) error = "the game ended with status " + std::to_string(status);
    }
    return error.empty() ? seconds : -1;
}

// Seconds from the fork to the peer's line on its standard output.
double time_peer(std::string& error) {
    const GameCopy& copy = game_copy();
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) {
        error = "no pipe";
        return -1;
    }
    const auto t0 = clock_type::now();
    const pid_t pid = start({self_path(), peer_flag, (copy.game() / "packages").string()}, copy.root,
                            copy.home(), pipe_fds[1]);
    ::close(pipe_fds[1]);
    std::string said;
    double seconds = -1;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, std::size_t(got));
        if (seconds < 0 && said.find('\n') != std::string::npos)
            seconds = std::chrono::duration<double>(clock_type::now() - t0).count();
    }
    ::close(pipe_fds[0]);
    int status = 0;
    if (!wait_exit(pid, std::chrono::seconds(20), &status) || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        said.rfind(shown_line, 0) != 0) {
        error = "the peer failed (status " + std::to_string(status) + ")";
        return -1;
    }
    return seconds;
}

void BM_StartToMainMenu(benchmark::State& state) {
    if (game_copy().root.empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    double best_game = 1e30, best_peer = 1e30;
    for (auto _ : state) {
        // Three interleaved pairs an iteration; the best of each is kept.
        double game_round = 1e30;
        for (int pair = 0; pair < 3; ++pair) {
            std::string error;
            const double peer = time_peer(error);
            const double game = error.empty() ? time_game(error) : -1;
            if (!error.empty()) {
                state.SkipWithError(error.c_str());
                return;
            }
            best_peer = std::min(best_peer, peer);
            game_round = std::min(game_round, game);
        }
        best_game = std::min(best_game, game_round);
        state.SetIterationTime(game_round);
    }
    state.counters["game_ms"] = best_game * 1000.0;
    state.counters["peer_ms"] = best_peer * 1000.0;
    state.counters["x_peer"] = best_peer / best_game;
}
BENCHMARK(BM_StartToMainMenu)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], peer_flag) == 0) return run_peer(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
