// The frames the real program draws: the walkthrough runner plays
// frames/frames.walk on a copy of the built game, on the Direct3D path and on
// the software screen, with the game's frame-time log on. The walk marks each
// place (the main menu, the hall's welcome dialog, the hall with its panel, a
// mini-game) twice: left alone ("<name>_idle", where a frame is drawn only
// once a second) and with something moving ("<name>": the pointer over the
// controls, a piece carried), where every frame is drawn. Each phase gives the
// 99th percentile of its presented frames' times (their own updates, drawing and
// presentation, not the waits between frames), how many frames a second were
// presented ("fps") and how many of them drew something new ("changed_fps",
// the others being the once-a-second picture of an unchanged screen), and the share of a core the game used
// meanwhile; the benchmark's time is the worst moving phase's percentile.
// Beside them SDL2's renderer, in this process on an X server of its own of
// the same kind, draws the same pictures (each frame's draw list as the
// Direct3D path logged it: the same sizes, blends and count) and presents,
// with each of the drivers SDL offers here in turn (GL, GLES 2, software:
// "<phase>_sdl_<driver>_p99_ms"); the fastest one's 99th percentile gives the
// ratio.
//
//   bench_brisvale_Frames [--benchmark_filter=direct3d|software]

#include "Processes.h"

#include <ScratchFolder.h>

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct Draw {
    int x, y, w, h, source_w, source_h, texture_w, texture_h, blend;
};

struct Frame {
    double start = 0, update = 0, draw = 0, present = 0;
    bool changed = true; // false: the unchanged picture drawn again (once a second)
    std::vector<Draw> draws;
    double total() const { return update + draw + present; }
};

struct Phase {
    std::string name;
    double start = 0, end = 0;         // steady clock, ms
    double cpu_start = 0, cpu_end = 0; // the game's processor time, ms
};

struct Played {
    std::string error;
    std::vector<Frame> frames;
    std::vector<Phase> phases;
};

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The marks come in pairs: a phase's name, then "end".
std::vector<Phase> read_marks(const fs::path& file) {
    std::vector<Phase> phases;
    std::istringstream lines(read_text(file));
    std::string name;
    double at = 0, cpu = 0;
    while (lines >> name >> at >> cpu) {
        if (name == "end") {
            if (!phases.empty() && phases.back().end == 0) phases.back().end = at, phases.back().cpu_end = cpu;
        } else {
            phases.push_back({name, at, 0, cpu, 0});
        }
    }
    std::erase_if(phases, [](const Phase& p) { return p.end <= p.start; });
    return phases;
}

std::vector<Frame> read_frames(const fs::path& file) {
    std::vector<Frame> frames;
    std::ifstream in(file);
    std::string line;
    Frame current;
    while (std::getline(in, line)) {
        Draw d{};
        Frame f;
        int changed = 0;
        if (std::sscanf(line.c_str(), "draw %d %d %d %d %d %d %d %d %d", &d.x, &d.y, &d.w, &d.h, &d.source_w,
                        &d.source_h, &d.texture_w, &d.texture_h, &d.blend) == 9) {
            current.draws.push_back(d);
        } else if (std::sscanf(line.c_str(), "frame %lf %lf %lf %lf %d", &f.start, &f.update, &f.draw, &f.present,
                               &changed) == 5) {
            f.changed = changed != 0;
            f.draws = std::move(current.draws);
            current.draws.clear();
            frames.push_back(std::move(f));
        }
    }
    return frames;
}

// The game plays the walk from a scratch copy of its folder, the 3D
// acceleration option as asked.
Played play(bool direct3d) {
    Played played;
    test_kit::ScratchFolder scratch("frames_bench");
    const fs::path root = scratch.path();
    const fs::path loose = root / "loose";
    fs::create_directories(loose);
    fs::copy(fs::path(BRISVALE_DEMO_DIR) / "config", loose / "config", fs::copy_options::recursive);
    fs::copy_file(fs::path(BRISVALE_DEMO_DIR) / "language_id.xml", loose / "language_id.xml");
    const fs::path options = loose / "config" / "config_user.cfg.xml";
    std::string text = read_text(options);
    const std::string on = "acceleration_3d=\"true\"", off = "acceleration_3d=\"false\"";
    const std::size_t at = text.find(direct3d ? off : on);
    if (at != std::string::npos) text.replace(at, (direct3d ? off : on).size(), direct3d ? on : off);
    std::ofstream(options, std::ios::binary | std::ios::trunc) << text;

    walkthrough::Launch launch;
    launch.argv = {BV_WALKTHROUGH,   "--program", BRISVALE_BIN_DIR, "--loose",   loose.string(),
                   "--output",       (root / "run").string(),       "--game-arg", "-frametimes=frames.log",
                   FRAMES_WALK};
    launch.output = (root / "runner.out").string();
    const pid_t runner = walkthrough::start(launch);
    const auto ended = runner > 0 ? walkthrough::wait_for(runner, 300s) : std::nullopt;
    if (!ended || !ended->exited || ended->code != 0) {
        if (runner > 0 && !ended) walkthrough::stop(runner, 5s);
        played.error = "the walkthrough failed: " + read_text(root / "runner.out");
        return played;
    }
    played.phases = read_marks(root / "run" / "marks.txt");
    played.frames = read_frames(root / "run" / "game" / "frames.log");
    if (played.phases.empty() || played.frames.empty()) played.error = "no marks or no frames logged";
    return played;
}

std::vector<const Frame*> frames_in(const Played& played, const Phase& phase) {
    std::vector<const Frame*> in;
    for (const Frame& f : played.frames)
        if (f.start >= phase.start && f.start < phase.end) in.push_back(&f);
    return in;
}

// The share p of the values lies at or below the result.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::size_t(p * double(values.size() - 1) + 0.5)];
}

// SDL2's renderer on a window of the game's size, on an X server of its own,
// set up as a game would: a driver of SDL's, its draws batched, no vertical
// sync.
class SdlPeer {
public:
    explicit SdlPeer(const fs::path& scratch) {
        try {
            server_ = walkthrough::start_x_server(1024, 768, scratch / "xvfb.out");
        } catch (const std::exception&) {
            return;
        }
        ::setenv("DISPLAY", server_.display.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    SdlPeer(const SdlPeer&) = delete;
    SdlPeer& operator=(const SdlPeer&) = delete;
    ~SdlPeer() {
        close();
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (server_.pid > 0) walkthrough::stop(server_.pid, 5s);
    }

    // The renderer drivers this SDL offers.
    std::vector<std::string> drivers() const {
        std::vector<std::string> names;
        for (int i = 0; video_ && i < SDL_GetNumRenderDrivers(); ++i) {
            SDL_RendererInfo info;
            if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name) names.emplace_back(info.name);
        }
        return names;
    }

    // A new window drawn by the named driver; false when it does not start.
    bool use(const std::string& driver) {
        close();
        if (!video_) return false;
        // Asking for a driver turns SDL's batching off unless asked for too.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver.c_str());
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        gl_ = driver.starts_with("opengl");
        window_ = SDL_CreateWindow("peer", 0, 0, 1024, 768, gl_ ? SDL_WINDOW_OPENGL : 0);
        if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        SDL_RendererInfo info;
        if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 || driver != info.name) {
            close();
            return false;
        }
        if (gl_) SDL_GL_SetSwapInterval(0);
        return true;
    }

    // One frame: a clear, the pictures, a present and the driver's finish; in ms.
    double frame(const Frame& f) {
        const auto t0 = std::chrono::steady_clock::now();
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderClear(renderer_);
        for (const Draw& d : f.draws) {
            const SDL_BlendMode mode =
                d.blend == 0 ? SDL_BLENDMODE_NONE : d.blend == 2 ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
            const SDL_Rect to{d.x, d.y, d.w, d.h};
            SDL_Texture* t = texture(d.texture_w, d.texture_h);
            if (!t) {
                SDL_SetRenderDrawBlendMode(renderer_, mode);
                SDL_SetRenderDrawColor(renderer_, 0x40, 0x60, 0x80, 0xC0);
                SDL_RenderFillRect(renderer_, &to);
                continue;
            }
            SDL_SetTextureBlendMode(t, mode);
            const SDL_Rect from{0, 0, std::clamp(d.source_w, 1, d.texture_w), std::clamp(d.source_h, 1, d.texture_h)};
            SDL_RenderCopy(renderer_, t, &from, &to);
        }
        SDL_RenderPresent(renderer_);
        if (gl_) glFinish();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }

private:
    void close() {
        for (auto& [size, texture] : textures_) SDL_DestroyTexture(texture);
        textures_.clear();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        renderer_ = nullptr;
        window_ = nullptr;
    }

    // A half-transparent texture per size, made once.
    SDL_Texture* texture(int w, int h) {
        if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return nullptr;
        auto [it, made] = textures_.try_emplace({w, h}, nullptr);
        if (made) {
            it->second = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
            std::vector<std::uint32_t> pixels(std::size_t(w) * std::size_t(h));
            for (std::size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = (std::uint32_t(i * 7 % 256) << 24) | std::uint32_t(i * 2654435761u) >> 8;
            if (it->second) SDL_UpdateTexture(it->second, nullptr, pixels.data(), w * 4);
        }
        return it->second;
    }

    walkthrough::XServer server_;
    bool video_ = false;
    bool gl_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::map<std::pair<int, int>, SDL_Texture*> textures_;
};

// The Direct3D run's log also serves the software run's peer.
const Played& direct3d_run() {
    static const Played played = play(true);
    return played;
}

void BM_ProgramFrames(benchmark::State& state, bool direct3d) {
    for (auto _ : state) {
        const Played& pictures = direct3d_run();
        const Played software = direct3d ? Played{} : play(false);
        const Played& ours = direct3d ? pictures : software;
        if (!pictures.error.empty() || !ours.error.empty()) {
            state.SkipWithError((ours.error.empty() ? pictures.error : ours.error).c_str());
            return;
        }
        test_kit::ScratchFolder scratch("frames_peer");
        SdlPeer peer(scratch.path());
        // Each phase's pictures through each driver in turn: phase -> driver -> frame times.
        std::map<std::string, std::map<std::string, std::vector<double>>> peer_times;
        for (const std::string& driver : peer.drivers()) {
            if (!peer.use(driver)) continue;
            for (const Phase& phase : pictures.phases) {
                const std::vector<const Frame*> drawn = frames_in(pictures, phase);
                for (std::size_t i = 0; i < std::min<std::size_t>(drawn.size(), 10); ++i) peer.frame(*drawn[i]);
                std::vector<double>& times = peer_times[phase.name][driver];
                for (const Frame* f : drawn) times.push_back(peer.frame(*f));
            }
        }
        if (peer_times.empty()) {
            state.SkipWithError("SDL2's renderer did not start");
            return;
        }
        double worst = 0;
        for (const Phase& phase : ours.phases) {
            std::vector<double> times, presents;
            int changed = 0;
            for (const Frame* f : frames_in(ours, phase)) {
                times.push_back(f->total()), presents.push_back(f->present);
                changed += f->changed;
            }
            // The fastest driver's.
            double peer_p99 = 0, peer_p50 = 0;
            for (const auto& [driver, peer_frames] : peer_times[phase.name]) {
                const double p99 = percentile(peer_frames, 0.99);
                state.counters[phase.name + "_sdl_" + driver + "_p99_ms"] = p99;
                if (!peer_frames.empty() && (peer_p99 == 0 || p99 < peer_p99))
                    peer_p99 = p99, peer_p50 = percentile(peer_frames, 0.5);
            }
            const double seconds = (phase.end - phase.start) / 1000.0;
            const double ours_p99 = percentile(times, 0.99);
            if (!phase.name.ends_with("_idle")) worst = std::max(worst, ours_p99);
            state.counters[phase.name + "_p99_ms"] = ours_p99;
            state.counters[phase.name + "_sdl_p99_ms"] = peer_p99;
            state.counters[phase.name + "_ratio"] = peer_p99 > 0 ? ours_p99 / peer_p99 : 0;
            state.counters[phase.name + "_p50_ms"] = percentile(times, 0.5);
            state.counters[phase.name + "_sdl_p50_ms"] = peer_p50;
            state.counters[phase.name + "_present_p50_ms"] = percentile(presents, 0.5);
            state.counters[phase.name + "_fps"] = double(times.size()) / seconds;
            state.counters[phase.name + "_changed_fps"] = double(changed) / seconds;
            state.counters[phase.name + "_core"] = (phase.cpu_end - phase.cpu_start) / (phase.end - phase.start);
        }
        state.SetIterationTime(worst / 1000.0);
    }
}

BENCHMARK_CAPTURE(BM_ProgramFrames, direct3d, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProgramFrames, software, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
