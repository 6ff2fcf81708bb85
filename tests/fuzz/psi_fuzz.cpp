// Particle effect files (".psi"): the record read from a file as the game
// reads it, then a system of that effect fired, moved, stepped and drawn.
#include "fuzz_support.h"

#include <orvex/popcap_game/Particles.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <bit>
#include <cstring>
#include <memory>

using orvex::popcap_game::ParticleEffect;
using orvex::popcap_game::ParticleSystem;

namespace {

// Built on the first call and shared by every later run, so an input doesn't pay for a new
// picture.
std::shared_ptr<Sexy::MemoryImage> texture() {
    static const auto image = [] {
        auto made = std::make_shared<Sexy::MemoryImage>(8, 8);
        made->Fill(0xFFFFFFFFu);
        return made;
    }();
    return image;
}

// Builds a record by byte offset: emission at 4, lifetime at 8, and so on up to the float at 124,
// so record_size must be at least 128. Bytes not set here stay zero.
std::string record_of(std::int32_t emission, float lifetime, float speed) {
    unsigned char bytes[ParticleEffect::record_size] = {};
    auto put = [&](std::size_t at, std::uint32_t bits) { std::memcpy(bytes + at, &bits, 4); };
    auto put_float = [&](std::size_t at, float value) { put(at, std::bit_cast<std::uint32_t>(value)); };
    put(4, static_cast<std::uint32_t>(emission));
    put_float(8, lifetime);
    put_float(12, 0.2f);
    put_float(16, 0.6f);
    put_float(24, 6.28f);
    bytes[28] = 1;
    put_float(32, speed);
    // The second value is twice the first: a speed of 80 gives 80 and 160.
    put_float(36, speed * 2);
    put_float(44, 30);
    put_float(56, -10);
    put_float(60, 10);
    put_float(64, 1);
    put_float(68, 0.25f);
    put_float(72, 0.5f);
    put_float(80, 3);
    // Sets the four floats at 88, 92, 96 and 100 to 1.
    for (std::size_t at = 88; at < 104; at += 4) put_float(at, 1);
    put_float(104, 1);
    put_float(120, 0.1f);
    put_float(124, 0.2f);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ParticleEffect effect = ParticleEffect::load(bv::fuzz::scratch_file("input.psi", bv::fuzz::bytes_of(data, size)));
    // A file shorter than one record must leave the effect at its zero values, not half filled
    // from the bytes that were there.
    if (size < ParticleEffect::record_size) BV_FUZZ_CHECK(effect.emission == 0 && effect.lifetime == 0);
    ParticleSystem system(effect);
    system.set_texture(texture());
    // The input's length picks the blend mode, so both are reached without spending a byte of the
    // record on the choice.
    system.set_additive(size % 2 == 0);
    system.fire_at(16, 16);
    Sexy::MemoryImage target(32, 32);
    for (int step = 0; step < 30; ++step) {
        // Keeps the source moving inside the 32 by 32 target: x runs from 16 to 22 and y from 16
        // down to 12.
        system.move_to(16.0f + static_cast<float>(step % 7), 16.0f - static_cast<float>(step % 5));
        system.update(0.01f);
        BV_FUZZ_CHECK(system.live_count() >= 0 && system.live_count() <= ParticleSystem::max_particles);
        // Draws after steps 14 and 29 only, while the particle count is checked after each of the
        // 30 updates.
        if (step % 15 == 14) {
            Sexy::Graphics g(&target);
            system.draw(g);
        }
    }
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    write_seed(folder, "sparks.psi", record_of(300, -1, 80));
    write_seed(folder, "short_burst.psi", record_of(1000, 0.1f, 400));
    // Cuts the record to 100 bytes, which takes the short-file check above.
    write_seed(folder, "truncated.psi", record_of(300, -1, 80).substr(0, 100));
}
