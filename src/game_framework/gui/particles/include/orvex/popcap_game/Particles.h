// A small 2D particle engine: an effect described by one 128-byte ".psi"
// record, a system that emits up to 500 textured particles of one effect at
// a point and moves, spins, resizes and recolours them, and a manager that
// owns up to 100 systems and steps them at 100 steps per second.
#pragma once

#include <m/geometry.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Sexy {
class Graphics;
class Image;
} // namespace Sexy

namespace orvex::popcap_game {

struct ParticleColor {
    float r = 0, g = 0, b = 0, a = 0;
};

struct ParticleEffect {
    // The size of a ".psi" record in bytes.
    static constexpr std::size_t record_size = 128;

    std::shared_ptr<Sexy::Image> texture;
    std::int32_t emission = 0;
    float lifetime = 0;
    float particle_life_min = 0, particle_life_max = 0;
    float direction = 0;
    float spread = 0;
    bool relative = false;
    // Speeds and accelerations per step of 0.01 s (the file's values / 100).
    float speed_min = 0, speed_max = 0;
    float gravity_min = 0, gravity_max = 0;
    float radial_accel_min = 0, radial_accel_max = 0;
    float tangential_accel_min = 0, tangential_accel_max = 0;
    float size_start = 0, size_end = 0, size_var = 0;
    float spin_start = 0, spin_end = 0, spin_var = 0;
    ParticleColor color_start;
    ParticleColor color_end;
    float color_var = 0;
    float alpha_var = 0;

    // The record of a file read through the packages; a missing or short
    // file leaves what it lacks zero, so such an effect emits nothing.
    static ParticleEffect load(const std::string& path);
    static ParticleEffect load_with_texture(const std::string& path, std::shared_ptr<Sexy::Image> texture);
    // The fields of a record (little-endian); bytes past size read as zero.
    static ParticleEffect from_record(const unsigned char* bytes, std::size_t size);
};

struct Particle {
    float x, y;
    float vx, vy;
    float gravity, radial, tangential;
    float spin, spin_delta;
    float size, size_delta;
    float r, g, b, a;
    float dr, dg, db, da;
    float age, life;
};

class ParticleSystem {
public:
    static constexpr int max_particles = 500;
    static constexpr float age_endless = -1.0f;
    static constexpr float age_stopped = -2.0f;

    // A rate of 0 updates by whatever time it is given.
    explicit ParticleSystem(const ParticleEffect& effect, float rate = 0);
    ParticleSystem(const std::string& path, std::shared_ptr<Sexy::Image> texture, float rate);
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    void fire_at(float x, float y);
    void fire();
    void stop(bool kill = false);
    void move_to(float x, float y, bool move_particles = false);
    bool is_alive() const;
    void update(float seconds);
    // One step of the simulation.
    void advance(float seconds);
    void draw(Sexy::Graphics& g);

    const ParticleEffect& effect() const { return effect_; }
    void set_texture(std::shared_ptr<Sexy::Image> texture) { effect_.texture = std::move(texture); }
    void set_additive(bool additive) { additive_ = additive; }
    bool additive() const { return additive_; }
    float age() const { return age_; }
    int live_count() const { return live_count_; }
    const Particle& particle(int index) const { return particles_[index]; }
    void set_offset(math::Point2<float> offset) { offset_ = offset; }
    math::Point2<float> offset() const { return offset_; }
    math::Point2<float> point() const { return point_; }
    float step() const { return step_; }
    // Left, top, right, bottom; meaningful only while tracking the box.
    const std::array<float, 4>& bounding_box() const { return box_; }
    void set_track_box(bool track) { track_box_ = track; }

private:
    void emit(int count);

    ParticleEffect effect_;
    bool additive_ = false;
    float step_ = 0;
    float residue_ = 0;
    float age_ = age_stopped;
    float emission_residue_ = 0;
    math::Point2<float> previous_point_;
    math::Point2<float> point_;
    math::Point2<float> offset_;
    int live_count_ = 0;
    std::array<float, 4> box_{};
    bool box_empty_ = true;
    bool track_box_ = false;
    // One allocation for every particle of the system.
    std::unique_ptr<Particle[]> particles_;
};

class ParticleManager {
public:
    static constexpr int max_systems = 100;
    static constexpr float step_seconds = 0.01f;

    explicit ParticleManager(float rate = 0) { init(rate); }
    ParticleManager(const ParticleManager&) = delete;
    ParticleManager& operator=(const ParticleManager&) = delete;
    ~ParticleManager();

    void init(float rate);
    // Null when the manager is full.
    ParticleSystem* spawn(std::shared_ptr<Sexy::Image> texture, const ParticleEffect& effect, float x, float y);
    // Steps of 0.01 s for the time gathered (at most one second of it).
    void update(float seconds);
    void draw(Sexy::Graphics& g);
    bool has_systems() const { return count_ > 0; }
    bool contains(const ParticleSystem* system) const;
    void transpose(float x, float y);
    void kill(ParticleSystem* system);
    void kill_all();

    int count() const { return count_; }
    ParticleSystem* system(int index) const { return systems_[index].get(); }

private:
    void remove_at(int index);

    float accumulator_ = 0;
    float rate_ = 0;
    int count_ = 0;
    math::Point2<float> offset_;
    std::array<std::unique_ptr<ParticleSystem>, max_systems> systems_;
};

// One Newton step over the bits 0x5F3759DF minus half the bits of x.
float fast_inverse_sqrt(float x);
// a + (b - a) x ((r mod 32767) / 32767), r from the application's Rand().
float random_float(float a, float b);
// a + r mod (b - a + 1).
int random_int(int a, int b);
float vector_angle(math::Vector2<float> v);
float vector_angle(math::Vector2<float> a, math::Vector2<float> b);
void vector_rotate(math::Vector2<float>& v, float angle);
// Boxes are left, top, right, bottom; empty marks a box not grown yet.
void particle_box_grow(std::array<float, 4>& box, bool& empty, float x, float y);
bool particle_box_contains(const std::array<float, 4>& box, float x, float y);
bool particle_box_intersects(const std::array<float, 4>& a, const std::array<float, 4>& b);

} // namespace orvex::popcap_game
