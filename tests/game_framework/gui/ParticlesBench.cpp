// The particle engine: a full manager (100 systems of 500 particles) stepped
// through one second, and one frame of it drawn into a 1024 x 768 memory
// image beside SDL2's software renderer drawing the same rotated, scaled,
// colour-modulated additive quads ("vs_sdl" is SDL's time over ours).
#include <orvex/popcap_game/Particles.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include "SdlPeer.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <numbers>

namespace {

using orvex::popcap_game::ParticleEffect;
using orvex::popcap_game::ParticleManager;

// Endless emitters that fill their 500 particles within the second.
ParticleEffect full_effect() {
    // Starts as zeros, so each field not written below, such as the accelerations and the
    // variations, has no effect.
    unsigned char record[ParticleEffect::record_size] = {};
    // Writes the float's bits lowest byte first, the order from_record reads, whatever the byte
    // order of the machine.
    const auto put = [&](std::size_t at, float value) {
        const auto bits = std::bit_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i) record[at + i] = static_cast<unsigned char>(bits >> (8 * i));
    };
    // 1000 a second fills the 500 places of a system in half a second, well inside the second that
    // is simulated.
    const std::uint32_t emission = 1000;
    for (int i = 0; i < 4; ++i) record[4 + i] = static_cast<unsigned char>(emission >> (8 * i));
    // A lifetime of -1 makes the emitter endless. Particles live 5 seconds, so none dies during
    // the run and the systems stay full.
    put(8, -1);
    put(12, 5);
    put(16, 5);
    put(24, 2 * std::numbers::pi_v<float>);
    put(32, 20);
    put(36, 80);
    put(40, 10);
    put(44, 30);
    put(64, 1);
    put(68, 0.5f);
    put(76, 1);
    put(80, 3);
    // Eight floats from 88 to 116 are the start and the end colour. With both at 0.8 the colour
    // stays constant.
    for (std::size_t at = 88; at < 120; at += 4) put(at, 0.8f);
    return ParticleEffect::from_record(record, sizeof record);
}

std::unique_ptr<ParticleManager> full_manager(std::shared_ptr<Sexy::Image> texture) {
    auto manager = std::make_unique<ParticleManager>();
    const ParticleEffect effect = full_effect();
    // Lays the systems out ten to a row, 92 apart across and 67 down. System 37 stands at 50 + 7 *
    // 92 = 694 and 50 + 3 * 67 = 251, and the last at 878 and 653, inside the 1024 x 768 target.
    for (int i = 0; i < ParticleManager::max_systems; ++i)
        manager->spawn(texture, effect, static_cast<float>(50 + (i % 10) * 92), static_cast<float>(50 + (i / 10) * 67));
    return manager;
}

std::shared_ptr<Sexy::MemoryImage> spark() {
    auto texture = std::make_shared<Sexy::MemoryImage>(16, 16);
    texture->Fill(0x80FFFFFFu);
    return texture;
}

void BM_SimulateFullManagerOneSecond(benchmark::State& state) {
    // A fixed seed makes the random particles repeat from run to run.
    std::srand(1);
    for (auto _ : state) {
        // Building the manager is kept out of the time. Each round needs a new one, because a
        // manager that has been stepped is already full.
        state.PauseTiming();
        auto manager = full_manager(nullptr);
        state.ResumeTiming();
        for (int step = 0; step < 100; ++step) manager->update(0.01f);
        // Uses a result of the steps so that the compiler cannot drop them.
        benchmark::DoNotOptimize(manager->system(0)->live_count());
    }
}
BENCHMARK(BM_SimulateFullManagerOneSecond)->Unit(benchmark::kMillisecond);

void BM_DrawFullManagerFrame(benchmark::State& state) {
    std::srand(1);
    auto texture = spark();
    auto manager = full_manager(texture);
    // The manager is filled once before the loop and not stepped again, so each round draws the
    // same particles on both sides.
    for (int step = 0; step < 100; ++step) manager->update(0.01f);
    Sexy::MemoryImage target(1024, 768);

    SdlPeer sdl(*texture, SDL_BLENDMODE_ADD);
    SDL_Texture* sdl_texture = sdl.texture;

    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        target.Fill(0xFF000000u);
        {
            Sexy::Graphics g(&target);
            manager->draw(g);
        }
        const auto t1 = std::chrono::steady_clock::now();
        if (sdl.begin()) {
            for (int s = 0; s < manager->count(); ++s) {
                const orvex::popcap_game::ParticleSystem& system = *manager->system(s);
                for (int i = 0; i < system.live_count(); ++i) {
                    const orvex::popcap_game::Particle& p = system.particle(i);
                    SDL_SetTextureColorMod(sdl_texture, static_cast<Uint8>(p.r * 255), static_cast<Uint8>(p.g * 255),
                                           static_cast<Uint8>(p.b * 255));
                    SDL_SetTextureAlphaMod(sdl_texture, static_cast<Uint8>(p.a * 255));
                    const float side = 16 * p.size;
                    // SDL wants the top left corner while the particle's position is its centre,
                    // so half the side is taken off. The 16 is the width of the spark texture.
                    const SDL_FRect at{p.x - side / 2, p.y - side / 2, side, side};
                    // The angle in radians is spin times age, and SDL takes degrees. Without a
                    // given centre SDL turns the quad about its middle.
                    SDL_RenderCopyExF(sdl.renderer, sdl_texture, nullptr, &at,
                                      p.spin * p.age * 180.0 / std::numbers::pi, nullptr, SDL_FLIP_NONE);
                }
            }
            // SDL may queue its drawing, so presenting inside the timed span makes the queued work
            // count.
            SDL_RenderPresent(sdl.renderer);
        }
        const auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        theirs += std::chrono::duration<double>(t2 - t1).count();
    }
    // A value above 1 means that SDL took longer. Without an SDL texture, or with no time
    // measured, the counter is 0.
    state.counters["vs_sdl"] = ours > 0 && sdl_texture ? theirs / ours : 0;
}
BENCHMARK(BM_DrawFullManagerFrame)->Unit(benchmark::kMillisecond);

} // namespace

