/*
 * Reads fixed-size effect records and runs the particles they describe. A record becomes a
 * ParticleEffect, which a ParticleSystem copies and draws random values from whenever it emits.
 * Each advance ages the emitter, moves the live particles, then emits new ones, and draw only
 * reads the result. The manager cuts the time it is given into steps of 0.01 s, hands them to its
 * systems and drops a system once it is stopped and its last particle is gone. Live particles and
 * systems are packed at the front of their arrays, so removal moves the last entry into the gap
 * and does not keep the order.
 */
#include "orvex/popcap_game/Particles.h"

#include <m/log.h>
#include <paklib/PakInterface.h>
#include <sexy/Graphics.h>
#include <sexy/Image.h>
#include <sexy/SexyAppBase.h>
#include <sexy/SexyMatrix.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace orvex::popcap_game {

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// Builds the value byte by byte, so neither the machine's byte order nor the alignment of the
// address matters. The caller must make sure that at + 3 is still inside the record.
std::int32_t read_int(const unsigned char* bytes, std::size_t at) {
    return static_cast<std::int32_t>(std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
                                     std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24);
}

float read_float(const unsigned char* bytes, std::size_t at) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(read_int(bytes, at)));
}

ParticleColor read_color(const unsigned char* bytes, std::size_t at) {
    return {read_float(bytes, at), read_float(bytes, at + 4), read_float(bytes, at + 8), read_float(bytes, at + 12)};
}

// Falls back to the C library's generator while there is no application object, so the random
// helpers work without one.
int random_source() {
    return Sexy::gSexyAppBase ? Sexy::gSexyAppBase->Rand() : std::rand();
}

// value and its change per second to reach the end at the end of the life.
void vary(float start, float end, float variation, float life, float& value, float& delta) {
    // A variation of 0 starts exactly at start, and 1 anywhere up to end. With start 10, end 20
    // and variation 0.5 the value lies between 10 and 15; if it is 15 and the life is 2, delta is
    // 2.5 per second.
    value = random_float(start, start + (end - start) * variation);
    delta = life > 0 ? (end - value) / life : 0.0f;
}

// 0 to 255; a colour that is not a number (a damaged effect file) is 0.
std::uint8_t colour_byte(float value) {
    const float scaled = value * 255.0f;
    // The negated test is also true for NaN, which a plain scaled <= 0 would let through to the
    // cast.
    if (!(scaled > 0.0f)) return 0;
    // Limited before the cast, because converting a float beyond the target's range is undefined.
    // 0.5 gives 127.
    return static_cast<std::uint8_t>(std::min(scaled, 255.0f));
}

} // namespace

// ---------------------------------------------------------------- effect

ParticleEffect ParticleEffect::from_record(const unsigned char* bytes, std::size_t size) {
    ParticleEffect e;
    // A record shorter than 128 bytes is not read in part: every field keeps its zero default. The
    // fixed offsets below rely on this check.
    if (!bytes || size < record_size) return e;
    e.emission = read_int(bytes, 4);
    // Exactly -1 marks an effect that emits without end; fire and is_alive compare with that
    // value.
    e.lifetime = read_float(bytes, 8);
    e.particle_life_min = read_float(bytes, 12);
    e.particle_life_max = read_float(bytes, 16);
    e.direction = read_float(bytes, 20);
    e.spread = read_float(bytes, 24);
    e.relative = bytes[28] != 0;
    // advance adds the speed to the position once per step without multiplying by the time, hence
    // the division: 250 in the file moves a particle 2.5 per step. The accelerations change that
    // per-step speed, so they are scaled alike.
    e.speed_min = read_float(bytes, 32) / 100.0f;
    e.speed_max = read_float(bytes, 36) / 100.0f;
    e.gravity_min = read_float(bytes, 40) / 100.0f;
    e.gravity_max = read_float(bytes, 44) / 100.0f;
    e.radial_accel_min = read_float(bytes, 48) / 100.0f;
    e.radial_accel_max = read_float(bytes, 52) / 100.0f;
    e.tangential_accel_min = read_float(bytes, 56) / 100.0f;
    e.tangential_accel_max = read_float(bytes, 60) / 100.0f;
    e.size_start = read_float(bytes, 64);
    e.size_end = read_float(bytes, 68);
    e.size_var = read_float(bytes, 72);
    e.spin_start = read_float(bytes, 76);
    e.spin_end = read_float(bytes, 80);
    e.spin_var = read_float(bytes, 84);
    // Four floats each, red, green, blue and alpha, so the two colours fill bytes 88 to 119.
    e.color_start = read_color(bytes, 88);
    e.color_end = read_color(bytes, 104);
    e.color_var = read_float(bytes, 120);
    e.alpha_var = read_float(bytes, 124);
    return e;
}

ParticleEffect ParticleEffect::load(const std::string& path) {
    unsigned char record[record_size] = {};
    std::size_t got = 0;
    if (paklib::PackageFile* file = pak_open(path.c_str(), "rb")) {
        got = pak_read(record, 1, record_size, file);
        pak_close(file);
        if (got < record_size)
            ORVEX_LOG(general_error_channel()) << "Particle effect " << path << " is " << got << " bytes, not "
                                               << record_size << ": it emits nothing" << std::endl;
    } else {
        ORVEX_LOG(general_error_channel()) << "Cannot open particle effect " << path << std::endl;
    }
    // The count read goes along, so a missing file (0 bytes) and a short one both end as the
    // all-zero effect.
    return from_record(record, got);
}

ParticleEffect ParticleEffect::load_with_texture(const std::string& path, std::shared_ptr<Sexy::Image> texture) {
    ParticleEffect e = load(path);
    // The record's texture is never set by from_record, so it has to be supplied here.
    e.texture = std::move(texture);
    return e;
}

// ---------------------------------------------------------------- system

ParticleSystem::ParticleSystem(const ParticleEffect& effect, float rate)
    : effect_(effect), step_(rate > 0 ? 1.0f / rate : 0.0f),
      particles_(std::make_unique<Particle[]>(max_particles)) {}

ParticleSystem::ParticleSystem(const std::string& path, std::shared_ptr<Sexy::Image> texture, float rate)
    : ParticleSystem(ParticleEffect::load_with_texture(path, std::move(texture)), rate) {}

// Particles already in flight stay and play out. Both points are set to the new place, so the next
// emission is not strewn along a line from the old one.
void ParticleSystem::fire_at(float x, float y) {
    stop(false);
    previous_point_ = point_ = {x, y};
    fire();
}

// Starts emission at the current point. The age doubles as the state: 0 or more is a running
// clock, and the two negative constants mean endless and stopped.
void ParticleSystem::fire() {
    age_ = effect_.lifetime == -1.0f ? age_endless : 0.0f;
    residue_ = 0;
}

// Without kill only the emission ends and live particles finish their lives; with kill they vanish
// at once.
void ParticleSystem::stop(bool kill) {
    age_ = age_stopped;
    if (!kill) return;
    live_count_ = 0;
    box_empty_ = true;
}

// With move_particles the whole picture shifts rigidly, the previous point included. Otherwise the
// particles stay, and the next emission is spread between the old and the new point.
void ParticleSystem::move_to(float x, float y, bool move_particles) {
    if (move_particles) {
        const float dx = x - point_.x, dy = y - point_.y;
        for (int i = 0; i < live_count_; ++i) {
            particles_[i].x += dx;
            particles_[i].y += dy;
        }
        previous_point_.x += dx;
        previous_point_.y += dy;
    } else {
        // Must run before point_ is overwritten, as it keeps the old point. A stopped system has
        // no path to fill, so it takes the new point for both.
        previous_point_ = age_ == age_stopped ? math::Point2<float>(x, y) : point_;
    }
    point_ = {x, y};
}

// Particles still in flight do not count here; the manager tests live_count itself before it drops
// a system.
bool ParticleSystem::is_alive() const { return effect_.lifetime == -1.0f || age_ != age_stopped; }

void ParticleSystem::update(float seconds) {
    if (step_ == 0) {
        advance(seconds);
        return;
    }
    residue_ += seconds;
    // A time that is not finite advances nothing; one step runs per update
    // and the rest of the time is kept below a step, however long it was.
    if (!std::isfinite(residue_)) residue_ = 0.0f;
    if (residue_ < step_) return;
    advance(step_);
    // With a rate of 100 and an update of 0.025 s, one step of 0.01 runs and about 0.005 is kept
    // for the next call.
    residue_ = std::fmod(residue_, step_);
}

void ParticleSystem::advance(float dt) {
    // The endless and stopped marks are negative, so neither is aged. A lifetime that runs out
    // here also prevents the emission at the end of this same step.
    if (age_ >= 0) {
        age_ += dt;
        if (age_ >= effect_.lifetime) age_ = age_stopped;
    }
    // The box is built anew in each step from the surviving particles, and emit then grows it by
    // the new ones.
    if (track_box_) box_empty_ = true;
    for (int i = 0; i < live_count_;) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) {
            // The last live particle takes the dead one's slot. The index stays where it is,
            // because the particle moved in has not been stepped yet.
            p = particles_[live_count_ - 1];
            --live_count_;
            continue;
        }
        float ux = p.x - point_.x, uy = p.y - point_.y;
        // For a particle exactly on the emitter this gives a large but finite number, so the
        // direction stays 0, 0. A true 1 / sqrt(0) would turn it into NaN and spoil the velocity.
        const float inverse = fast_inverse_sqrt(ux * ux + uy * uy);
        ux *= inverse;
        uy *= inverse;
        // The radial part acts along the unit vector away from the emitter, and the tangential
        // part along that vector turned by a quarter, (-uy, ux).
        p.vx += dt * (p.radial * ux - p.tangential * uy);
        p.vy += dt * (p.radial * uy + p.tangential * ux);
        p.vy += p.gravity * dt;
        // No dt here: the velocity is already a distance per step.
        p.x += p.vx;
        p.y += p.vy;
        p.spin += p.spin_delta * dt;
        p.size += p.size_delta * dt;
        p.r += p.dr * dt;
        p.g += p.dg * dt;
        p.b += p.db * dt;
        p.a += p.da * dt;
        if (track_box_) particle_box_grow(box_, box_empty_, p.x, p.y);
        ++i;
    }
    if (age_ != age_stopped) {
        // The fraction is carried over so that low rates still emit. With 30 per second and a dt
        // of 0.01, each step adds 0.3: three steps emit nothing, the fourth reaches 1.2, emits one
        // and keeps 0.2.
        const float needed = static_cast<float>(effect_.emission) * dt + emission_residue_;
        const int count = static_cast<int>(needed);
        emission_residue_ = needed - static_cast<float>(count);
        emit(count);
    }
    // The path up to here has now been used for emission; without this a resting emitter would go
    // on strewing particles along its last move.
    previous_point_ = point_;
}

// Fills the slots behind the live particles. Particles beyond the limit of 500 are dropped, not
// put off to a later step.
void ParticleSystem::emit(int count) {
    const ParticleEffect& e = effect_;
    for (int k = 0; k < count && live_count_ < max_particles; ++k) {
        Particle& p = particles_[live_count_];
        p.age = 0;
        p.life = random_float(e.particle_life_min, e.particle_life_max);
        // A random place on the way from the previous point to the current one, so a fast emitter
        // leaves a trail and not separate clumps.
        const float along = random_float(0, 1);
        p.x = previous_point_.x + along * (point_.x - previous_point_.x);
        p.y = previous_point_.y + along * (point_.y - previous_point_.y);
        p.x += random_float(-2, 2);
        p.y += random_float(-2, 2);
        // Direction 0 points up the screen, since y grows downward. The spread is centred on the
        // direction: a spread of 1 gives up to 0.5 radians to either side.
        float angle = e.direction - pi / 2 + random_float(0, e.spread) - e.spread / 2;
        // The added quarter turn cancels the one subtracted above, so for a moving emitter
        // direction 0 points back along its path.
        if (e.relative)
            angle += vector_angle(math::Vector2<float>(previous_point_.x - point_.x, previous_point_.y - point_.y)) +
                     pi / 2;
        const float speed = random_float(e.speed_min, e.speed_max);
        p.vx = std::cos(angle) * speed;
        p.vy = std::sin(angle) * speed;
        p.gravity = random_float(e.gravity_min, e.gravity_max);
        p.radial = random_float(e.radial_accel_min, e.radial_accel_max);
        p.tangential = random_float(e.tangential_accel_min, e.tangential_accel_max);
        // The life must be drawn before these calls, as each change rate is the remaining distance
        // divided by it.
        vary(e.size_start, e.size_end, e.size_var, p.life, p.size, p.size_delta);
        vary(e.spin_start, e.spin_end, e.spin_var, p.life, p.spin, p.spin_delta);
        vary(e.color_start.r, e.color_end.r, e.color_var, p.life, p.r, p.dr);
        vary(e.color_start.g, e.color_end.g, e.color_var, p.life, p.g, p.dg);
        vary(e.color_start.b, e.color_end.b, e.color_var, p.life, p.b, p.db);
        vary(e.color_start.a, e.color_end.a, e.alpha_var, p.life, p.a, p.da);
        if (track_box_) particle_box_grow(box_, box_empty_, p.x, p.y);
        ++live_count_;
    }
}

void ParticleSystem::draw(Sexy::Graphics& g) {
    const int mode = g.GetDrawMode();
    if (additive_)
        g.SetDrawMode(Sexy::DRAWMODE_ADDITIVE);
    else if (mode == Sexy::DRAWMODE_ADDITIVE)
        g.SetDrawMode(Sexy::DRAWMODE_NORMAL);
    g.SetColorizeImages(true);
    // Kept because every particle sets its own colour; it is put back after the loop, as the draw
    // mode is.
    const Sexy::Color colour = g.GetColor();
    if (Sexy::Image* texture = effect_.texture.get()) {
        for (int i = 0; i < live_count_; ++i) {
            const Particle& p = particles_[i];
            g.SetColor(Sexy::Color(colour_byte(p.r), colour_byte(p.g), colour_byte(p.b), colour_byte(p.a)));
            Sexy::SexyTransform2D transform;
            // The size is a factor on the picture's own size, so 0.5 draws it at half.
            transform.Scale(p.size, p.size);
            // The spin is a turning rate in radians per second, so the angle is the rate times the
            // age.
            transform.RotateRad(p.spin * p.age);
            g.DrawImageMatrix(texture, transform, offset_.x + p.x, offset_.y + p.y);
        }
    }
    g.SetColor(colour);
    g.SetColorizeImages(false);
    g.SetDrawMode(mode);
}

// ---------------------------------------------------------------- manager

ParticleManager::~ParticleManager() { kill_all(); }

// Destroys the systems held so far, so pointers handed out by spawn must not be used after it. The
// new rate applies to systems spawned from now on.
void ParticleManager::init(float rate) {
    kill_all();
    rate_ = rate;
    offset_ = {0, 0};
    accumulator_ = 0;
}

// The manager keeps ownership and the pointer is only borrowed: an update may drop the system once
// it has finished. Ask contains before using a pointer that was kept.
ParticleSystem* ParticleManager::spawn(std::shared_ptr<Sexy::Image> texture, const ParticleEffect& effect, float x,
                                       float y) {
    if (count_ >= max_systems) return nullptr;
    auto system = std::make_unique<ParticleSystem>(effect, rate_);
    system->set_texture(std::move(texture));
    system->set_additive(true);
    system->fire_at(x, y);
    system->set_offset(offset_);
    systems_[count_] = std::move(system);
    return systems_[count_++].get();
}

// The last system takes the freed slot, so slots 0 to count_ - 1 stay filled. Callers looping by
// index must look at the same index again.
void ParticleManager::remove_at(int index) {
    systems_[index] = std::move(systems_[count_ - 1]);
    --count_;
}

void ParticleManager::update(float seconds) {
    accumulator_ += seconds;
    // Limits the catch-up after a long pause to about 100 steps.
    if (accumulator_ > 1.0f) accumulator_ = 1.0f;
    // NaN passes the limit above, and once stored it would stay and keep every later step from
    // running.
    if (std::isnan(accumulator_)) accumulator_ = 0.0f;
    if (accumulator_ < step_seconds) return;
    while (accumulator_ >= step_seconds) {
        accumulator_ -= step_seconds;
        for (int i = 0; i < count_;) {
            ParticleSystem& system = *systems_[i];
            // The system applies its own rate to this step: with a rate of 50 it advances on every
            // second one, with 0 on each.
            system.update(step_seconds);
            if (system.age() == ParticleSystem::age_stopped && system.live_count() == 0) {
                remove_at(i);
                continue;
            }
            ++i;
        }
    }
}

void ParticleManager::draw(Sexy::Graphics& g) {
    for (int i = 0; i < count_; ++i) systems_[i]->draw(g);
}

// Compares addresses without following the pointer, so it may be asked about a system that is
// already gone.
bool ParticleManager::contains(const ParticleSystem* system) const {
    for (int i = 0; i < count_; ++i)
        if (systems_[i].get() == system) return true;
    return false;
}

// Replaces the offset and does not add to it. It shifts only where particles are drawn, not their
// positions, and spawn gives it to later systems too.
void ParticleManager::transpose(float x, float y) {
    offset_ = {x, y};
    for (int i = 0; i < count_; ++i) systems_[i]->set_offset(offset_);
}

// Takes the system out at once with its live particles, unlike stop, which lets them play out. A
// pointer the manager does not hold is ignored.
void ParticleManager::kill(ParticleSystem* system) {
    for (int i = 0; i < count_; ++i)
        if (systems_[i].get() == system) {
            remove_at(i);
            return;
        }
}

void ParticleManager::kill_all() {
    for (int i = 0; i < count_; ++i) systems_[i].reset();
    count_ = 0;
}

// ---------------------------------------------------------------- helpers

float fast_inverse_sqrt(float x) {
    // Halving the bits roughly halves the exponent, which gives a first guess that the line below
    // refines. For 4 the guess is about 0.483 and the result about 0.499.
    const std::uint32_t bits = 0x5F3759DFu - (std::bit_cast<std::uint32_t>(x) >> 1);
    const float y = std::bit_cast<float>(bits);
    return y * (1.5f - 0.4999f * x * y * y);
}

float random_float(float a, float b) {
    // The fraction ends at 32766 / 32767, so results run from a to just short of b. With b below a
    // the range simply runs downward.
    return a + (b - a) * (static_cast<float>(random_source() % 32767) / 32767.0f);
}

int random_int(int a, int b) {
    // Also keeps the modulus below from being zero or negative.
    if (b < a) return a;
    // Both ends can come up: for 3 to 5 a source value of 7 gives 3 + 7 % 3 = 4.
    return a + random_source() % (b - a + 1);
}

float vector_angle(math::Vector2<float> v) { return std::atan2(v.y, v.x); }

float vector_angle(math::Vector2<float> a, math::Vector2<float> b) {
    const float la = a.length(), lb = b.length();
    // A vector without length has no direction; this avoids dividing by zero.
    if (la == 0 || lb == 0) return 0;
    const float dot = (a.x * b.x + a.y * b.y) / (la * lb);
    // Rounding can push the cosine slightly past 1, where acos would give NaN. The result is
    // unsigned, from 0 to pi.
    return std::acos(std::clamp(dot, -1.0f, 1.0f));
}

void vector_rotate(math::Vector2<float>& v, float angle) { math::rotate_vector(v, angle); }

void particle_box_grow(std::array<float, 4>& box, bool& empty, float x, float y) {
    if (empty) {
        // The first point makes a box of no size; starting from zeros would pull the origin into
        // it.
        box = {x, y, x, y};
        empty = false;
        return;
    }
    box[0] = std::min(box[0], x);
    box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x);
    box[3] = std::max(box[3], y);
}

// Left and top edges belong to the box, right and bottom do not, so a box of no size contains
// nothing.
bool particle_box_contains(const std::array<float, 4>& box, float x, float y) {
    return box[0] <= x && x < box[2] && box[1] <= y && y < box[3];
}

// Compares twice the distance of the centres with the sum of the sizes, on each axis. Boxes that
// only touch do not intersect: 0 to 10 and 10 to 20 give 20 < 20, which is false.
bool particle_box_intersects(const std::array<float, 4>& a, const std::array<float, 4>& b) {
    return std::fabs(a[0] + a[2] - b[0] - b[2]) < (a[2] - a[0]) + (b[2] - b[0]) &&
           std::fabs(a[1] + a[3] - b[1] - b[3]) < (a[3] - a[1]) + (b[3] - b[1]);
}

} // namespace orvex::popcap_game
