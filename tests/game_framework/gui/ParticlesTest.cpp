/*
 * Checks the particle engine from the effect record up to the drawn pixel. Records are built byte
 * by byte, turned into effects and run either in a single system or through a manager, which holds
 * the systems, steps them and deletes those that have run dry. Most expectations are counts that
 * follow from emission rate times step time, with minimum and maximum set equal where chance would
 * blur them. A system pointer from spawn is good only while the manager still contains it, so
 * after a deletion the tests ask the manager and do not touch the system.
 */
#include "../../orvex/popcap/DataTestSupport.h"

#include <orvex/popcap_game/GameFolders.h>
#include <orvex/popcap_game/Particles.h>

#include <paklib/PakInterface.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

using namespace orvex;
using orvex::popcap_game::ParticleEffect;
using orvex::popcap_game::ParticleManager;
using orvex::popcap_game::Particle;
using orvex::popcap_game::ParticleSystem;

namespace {

// A ".psi" record built field by field at its file offsets.
struct Record {
    // Zeros to begin with, so a test names only the fields it cares about.
    unsigned char bytes[ParticleEffect::record_size] = {};
    // Stores four bytes, lowest first, and returns the record so that calls can be chained. The
    // offset must leave room for all four before the end of the record.
    Record& at(std::size_t offset, float value) {
        const auto bits = std::bit_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<unsigned char>(bits >> (8 * i));
        return *this;
    }
    // The rate is the one integer among the floats and has its place at offset 4. It is made
    // unsigned before shifting so that a negative rate is split into plain bits.
    Record& emission(std::int32_t n) {
        for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(n) >> (8 * i));
        return *this;
    }
    ParticleEffect effect() const { return ParticleEffect::from_record(bytes, sizeof bytes); }
    // A size below the record's writes only its beginning, which is how a truncated file is made.
    // A larger size would read past the array.
    void write(const std::string& path, std::size_t size = ParticleEffect::record_size) const {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), static_cast<long>(size));
    }
};

// Emission n per second for lifetime seconds; particles live life seconds and
// start at speed (pixels per second in the file) straight down.
Record emitter(std::int32_t n, float lifetime, float life, float speed = 0) {
    Record r;
    // Both lives are equal, the direction is pi and the spread is zero, so chance changes neither
    // how long particles live nor where they go.
    r.emission(n).at(8, lifetime).at(12, life).at(16, life).at(20, std::numbers::pi_v<float>).at(24, 0);
    // Equal speeds, and size 1 from start to end. The next line makes both colours opaque white.
    r.at(32, speed).at(36, speed).at(64, 1).at(68, 1);
    r.at(88, 1).at(92, 1).at(96, 1).at(100, 1).at(104, 1).at(108, 1).at(112, 1).at(116, 1);
    return r;
}

class Particles : public ::testing::Test {
protected:
    // Seeds the generator before each test, so that a random life or position does not depend on
    // which tests ran earlier.
    void SetUp() override { std::srand(7); }
    datatest::Scratch scratch_;
};

TEST_F(Particles, ARecordIsReadLittleEndianAtItsOffsetsWithRatesPerStep) {
    Record r;
    // The four bytes of the rate all differ, so reading them in another order would give another
    // number.
    r.emission(0x01020304).at(8, 2.5f).at(12, 0.25f).at(16, 0.75f).at(20, 1.5f).at(24, 0.5f);
    r.bytes[28] = 1;
    // These values are per second in the file and per step of 0.01 seconds in the effect, so they
    // come out divided by 100: 200 becomes 2, 50 becomes 0.5 and -10 becomes -0.1. Sizes, spins
    // and colours are taken as they are.
    r.at(32, 200).at(36, 300).at(40, 50).at(44, 60).at(48, -10).at(52, 10).at(56, 20).at(60, 40);
    r.at(64, 1).at(68, 2).at(72, 0.5f).at(76, 3).at(80, 4).at(84, 0.25f);
    r.at(88, 0.1f).at(92, 0.2f).at(96, 0.3f).at(100, 0.4f).at(104, 0.5f).at(108, 0.6f).at(112, 0.7f).at(116, 0.8f);
    r.at(120, 0.9f).at(124, 0.125f);
    r.write("spark.psi");
    const ParticleEffect e = ParticleEffect::load("spark.psi");
    EXPECT_EQ(e.emission, 0x01020304);
    EXPECT_FLOAT_EQ(e.lifetime, 2.5f);
    EXPECT_FLOAT_EQ(e.particle_life_min, 0.25f);
    EXPECT_FLOAT_EQ(e.particle_life_max, 0.75f);
    EXPECT_FLOAT_EQ(e.direction, 1.5f);
    EXPECT_FLOAT_EQ(e.spread, 0.5f);
    EXPECT_TRUE(e.relative);
    EXPECT_FLOAT_EQ(e.speed_min, 2);
    EXPECT_FLOAT_EQ(e.speed_max, 3);
    EXPECT_FLOAT_EQ(e.gravity_min, 0.5f);
    EXPECT_FLOAT_EQ(e.gravity_max, 0.6f);
    EXPECT_FLOAT_EQ(e.radial_accel_min, -0.1f);
    EXPECT_FLOAT_EQ(e.radial_accel_max, 0.1f);
    EXPECT_FLOAT_EQ(e.tangential_accel_min, 0.2f);
    EXPECT_FLOAT_EQ(e.tangential_accel_max, 0.4f);
    EXPECT_FLOAT_EQ(e.size_start, 1);
    EXPECT_FLOAT_EQ(e.size_end, 2);
    EXPECT_FLOAT_EQ(e.size_var, 0.5f);
    EXPECT_FLOAT_EQ(e.spin_start, 3);
    EXPECT_FLOAT_EQ(e.spin_end, 4);
    EXPECT_FLOAT_EQ(e.spin_var, 0.25f);
    EXPECT_FLOAT_EQ(e.color_start.r, 0.1f);
    EXPECT_FLOAT_EQ(e.color_start.a, 0.4f);
    EXPECT_FLOAT_EQ(e.color_end.g, 0.6f);
    EXPECT_FLOAT_EQ(e.color_end.a, 0.8f);
    EXPECT_FLOAT_EQ(e.color_var, 0.9f);
    EXPECT_FLOAT_EQ(e.alpha_var, 0.125f);
    EXPECT_EQ(e.texture, nullptr);
}

TEST_F(Particles, AMissingOrTruncatedEffectEmitsNothing) {
    // The 100 bytes written do hold a rate of 1000 and an endless lifetime. A loader that kept
    // what it had read before the end would fail the checks for zero.
    emitter(1000, -1, 1, 100).write("short.psi", 100);
    for (const char* path : {"nowhere.psi", "short.psi"}) {
        const ParticleEffect e = ParticleEffect::load(path);
        EXPECT_EQ(e.emission, 0) << path;
        EXPECT_EQ(e.lifetime, 0) << path;
        ParticleManager manager;
        // An empty effect is still accepted and gives a system. Its lifetime of 0 ends it in the
        // first step, and having no particles it is deleted at once.
        ASSERT_NE(manager.spawn(nullptr, e, 10, 10), nullptr);
        manager.update(0.01f);
        EXPECT_FALSE(manager.has_systems()) << path << ": stopped and empty after one step";
    }
}

TEST_F(Particles, TheDemoTakeItemSparksLoadFromThePackagesAsAShortBurst) {
    paklib::PakInterface packages; // the scratch folder is empty: only the package holds the file
    ASSERT_TRUE(packages.add_pak_file(std::string(BV_DEMO_PACKAGES) + "/data.pak"));
    const ParticleEffect e = ParticleEffect::load(popcap_game::psi_folder() + "/take_item.psi");
    EXPECT_GT(e.emission, 0);
    // A trail spawns one of these at every update of its flight, so each
    // emits briefly and dies out once its sparks are gone.
    EXPECT_GT(e.lifetime, 0);
    EXPECT_LE(e.lifetime, 0.2f);
    EXPECT_GT(e.particle_life_max, 0);
    EXPECT_GT(e.color_start.a, 0);
    ParticleManager manager;
    ParticleSystem* system = manager.spawn(nullptr, e, 100, 100);
    manager.update(0.1f);
    ASSERT_TRUE(manager.contains(system));
    EXPECT_GT(system->live_count(), 0);
    // Two calls, because a single update catches up one second at most. Together they give the
    // sparks two seconds to die.
    manager.update(1.0f);
    manager.update(1.0f);
    EXPECT_FALSE(manager.has_systems()) << "its sparks died out";
}

TEST_F(Particles, AHalfSecondEmitterMakesFiftyParticlesAndIsDeletedWhenTheyDie) {
    // 100 a second for half a second makes 50. The particles live 10 seconds, so after 80 steps,
    // 0.8 seconds, all of them are still there to be counted.
    ParticleSystem counted(emitter(100, 0.5f, 10).effect());
    counted.fire_at(0, 0);
    for (int step = 0; step < 80; ++step) counted.update(0.01f);
    EXPECT_EQ(counted.live_count(), 50);
    EXPECT_FALSE(counted.is_alive());

    ParticleManager manager;
    ParticleSystem* system = manager.spawn(nullptr, emitter(100, 0.5f, 0.2f).effect(), 0, 0);
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->additive());
    // Emission ended at 0.5 seconds. With a life of 0.2 the last particles last until about 0.7,
    // so the system is kept at 0.6 and gone at 0.8.
    manager.update(0.6f);
    ASSERT_TRUE(manager.contains(system)) << "stopped, but the last particles still live";
    EXPECT_EQ(system->age(), ParticleSystem::age_stopped);
    EXPECT_GT(system->live_count(), 0);
    manager.update(0.2f);
    EXPECT_FALSE(manager.has_systems()) << "deleted once the last particle died";
}

TEST_F(Particles, EmissionCarriesItsResidueAndAnEndlessSystemNeverStops) {
    // 250 a second is 2.5 in a step of 0.01. The half that cannot be emitted is carried over, so
    // the steps make 2, 3, 2 and 3 and not 2 each time.
    ParticleSystem system(emitter(250, -1, 10).effect(), 100);
    system.fire_at(0, 0);
    EXPECT_EQ(system.age(), ParticleSystem::age_endless);
    std::vector<int> per_step;
    for (int step = 0; step < 4; ++step) {
        const int before = system.live_count();
        system.update(0.01f);
        per_step.push_back(system.live_count() - before);
    }
    EXPECT_EQ(per_step, (std::vector<int>{2, 3, 2, 3}));
    // A thousand steps would emit 2500 particles, so the count stops at the maximum while the
    // system stays alive.
    for (int step = 0; step < 1000; ++step) system.update(0.01f);
    EXPECT_EQ(system.live_count(), ParticleSystem::max_particles);
    EXPECT_TRUE(system.is_alive());
    // With true the live particles are removed at once and not left to die out.
    system.stop(true);
    EXPECT_EQ(system.live_count(), 0);
}

TEST_F(Particles, TimesTooLongOrNotFiniteRunOneStepOrNone) {
    ParticleSystem system(emitter(100, -1, 10).effect(), 100);
    system.fire_at(0, 0);
    // At 100 a second one step makes one particle, so the count of live particles equals the
    // number of steps taken.
    system.update(1e10f);
    EXPECT_EQ(system.live_count(), 1) << "one step for a very long time";
    // Infinity and a value that is not a number must neither step the system nor stay in its
    // stored time, as the next ordinary update shows.
    for (float seconds : {std::numeric_limits<float>::infinity(), std::nanf("")}) {
        system.update(seconds);
        EXPECT_EQ(system.live_count(), 1) << seconds;
    }
    system.update(0.01f);
    EXPECT_EQ(system.live_count(), 2) << "and it steps at its rate again";
    ParticleManager manager;
    manager.init(100);
    ASSERT_TRUE(manager.spawn(nullptr, emitter(100, -1, 10).effect(), 0, 0));
    // Anything added to a time that is not a number is again not a number. Had it been stored, the
    // manager would not step in the update after it.
    manager.update(std::nanf(""));
    manager.update(0.01f);
    EXPECT_EQ(manager.system(0)->live_count(), 1) << "the manager steps again after a time that is not a number";
}

TEST_F(Particles, ADeadParticleIsReplacedByTheLastLiveOne) {
    Record r = emitter(100, 0.1f, 0);
    r.at(12, 0.015f).at(16, 0.2f); // lives between 0.015 and 0.2 s
    ParticleSystem system(r.effect());
    system.fire_at(0, 0);
    // 12 steps are 0.12 seconds, past the lifetime of 0.1. No new particle can then appear, and
    // each change in the list comes from a death.
    for (int step = 0; step < 12; ++step) system.advance(0.01f);
    ASSERT_EQ(system.age(), ParticleSystem::age_stopped);
    for (int step = 0; step < 5; ++step) {
        // The order expected: each dead record takes the last live one.
        std::vector<float> lives, ages;
        for (int i = 0; i < system.live_count(); ++i) {
            lives.push_back(system.particle(i).life);
            // The step ages a particle before it compares age and life, so the prediction adds the
            // 0.01 first.
            ages.push_back(system.particle(i).age + 0.01f);
        }
        for (std::size_t i = 0; i < lives.size();) {
            // The index stays where it is after a replacement, since the particle moved in may be
            // dead too. From A, B, C with A dead the list becomes C, B, and C is tested next.
            if (ages[i] >= lives[i]) {
                lives[i] = lives.back();
                ages[i] = ages.back();
                lives.pop_back();
                ages.pop_back();
            } else {
                ++i;
            }
        }
        system.advance(0.01f);
        ASSERT_EQ(system.live_count(), static_cast<int>(lives.size()));
        // Exact comparison is right here: a life is only moved from place to place and not
        // calculated again.
        for (int i = 0; i < system.live_count(); ++i) EXPECT_EQ(system.particle(i).life, lives[i]) << i;
    }
}

TEST_F(Particles, ASpeedOfTwoHundredMovesTwoPixelsAStep) {
    // The lifetime of 0.015 seconds leaves room for one particle in the first step and ends the
    // emission in the second.
    ParticleSystem system(emitter(100, 0.015f, 10, 200).effect());
    system.fire_at(50, 50);
    system.advance(0.01f); // emits one particle pointing down (direction pi minus a quarter turn)
    ASSERT_EQ(system.live_count(), 1);
    // A copy, because the next step changes the particle in place.
    const Particle start = system.particle(0);
    EXPECT_NEAR(std::hypot(start.vx, start.vy), 2.0f, 1e-4f);
    system.advance(0.01f);
    const Particle& next = system.particle(0);
    EXPECT_NEAR(next.x - start.x, start.vx, 1e-4f);
    EXPECT_NEAR(next.y - start.y, 2.0f, 1e-4f);
}

TEST_F(Particles, TheManagerStepsAtOneHundredPerSecondWithAtMostOneSecondOfCatchUp) {
    ParticleManager manager;
    ParticleSystem* system = manager.spawn(nullptr, emitter(100, -1, 100).effect(), 0, 0);
    // Of the 3 seconds one is kept, which is 100 steps of 0.01 and one particle in each.
    manager.update(3.0f);
    EXPECT_EQ(system->live_count(), 100) << "one particle a step for one second";
    // 0.005 seconds is too short for a step but is not lost: with the next 0.005 it makes up the
    // one that brings the count to 101.
    manager.update(0.005f);
    EXPECT_EQ(system->live_count(), 100) << "half a step waits";
    manager.update(0.005f);
    EXPECT_EQ(system->live_count(), 101);
}

TEST_F(Particles, AFullManagerRefusesAndKillingFillsTheGap) {
    ParticleManager manager;
    const ParticleEffect e = emitter(10, -1, 1).effect();
    std::vector<ParticleSystem*> made;
    for (int i = 0; i < ParticleManager::max_systems; ++i) made.push_back(manager.spawn(nullptr, e, 0, 0));
    EXPECT_EQ(manager.spawn(nullptr, e, 0, 0), nullptr);
    // The last system moves into place 3, so a kill changes the order and an index does not keep
    // naming the same system. The killed pointer is used afterwards only as an address to look
    // for.
    manager.kill(made[3]);
    EXPECT_EQ(manager.count(), 99);
    EXPECT_EQ(manager.system(3), made.back());
    EXPECT_FALSE(manager.contains(made[3]));
    // The manager moves its present systems and remembers the offset for later ones. The spawn
    // below succeeds because the kill left one place free.
    manager.transpose(5, 6);
    EXPECT_EQ(manager.system(0)->offset(), (math::Point2<float>{5, 6}));
    EXPECT_EQ(manager.spawn(nullptr, e, 0, 0)->offset(), (math::Point2<float>{5, 6}));
    manager.kill_all();
    EXPECT_FALSE(manager.has_systems());
}

TEST_F(Particles, ParticlesAreDrawnCentredAdditiveAndColourised) {
    auto texture = std::make_shared<Sexy::MemoryImage>(4, 4);
    texture->Fill(0xFFFFFFFFu);
    Record r = emitter(100, 0.015f, 10);
    // Sets both colours, from 88 and from 104, to opaque red so that the colour does not depend on
    // the particle's age.
    r.at(88, 1).at(92, 0).at(96, 0).at(100, 1).at(104, 1).at(108, 0).at(112, 0).at(116, 1); // red
    ParticleSystem system(r.effect());
    system.set_texture(texture);
    system.set_additive(true);
    system.fire_at(20, 20);
    system.advance(0.01f);
    ASSERT_EQ(system.live_count(), 1);
    const Particle& p = system.particle(0);
    // The offset moves the drawing and not the particle, so the pixel is looked for at p.x + 10.
    system.set_offset({10, 0});

    Sexy::MemoryImage target(64, 64);
    target.Fill(0xFF000080u);
    Sexy::Graphics g(&target);
    system.draw(g);
    // Drawing switches to additive and colourised images. Both settings must be back afterwards,
    // or whatever is drawn next with this graphics would be affected.
    EXPECT_EQ(g.GetDrawMode(), Sexy::DRAWMODE_NORMAL);
    EXPECT_FALSE(g.GetColorizeImages());
    const int cx = static_cast<int>(std::floor(10 + p.x)), cy = static_cast<int>(std::floor(p.y));
    // Additive red leaves the ground's blue in place: FF0000 over 000080 gives FF0080. The 4 x 4
    // texture reaches about 2 pixels from its centre, so the points 4 pixels away keep the ground.
    EXPECT_EQ(target.GetBits()[cy * 64 + cx], 0xFFFF0080u) << "red added to the blue ground";
    EXPECT_EQ(target.GetBits()[(cy + 4) * 64 + cx], 0xFF000080u);
    EXPECT_EQ(target.GetBits()[cy * 64 + cx - 4], 0xFF000080u);
}

TEST(ParticleHelpers, InverseSquareRootAndRandomRanges) {
    // The result is an approximation, hence a tolerance of about half a percent in both checks.
    EXPECT_NEAR(orvex::popcap_game::fast_inverse_sqrt(4.0f), 0.5f, 0.002f);
    EXPECT_NEAR(orvex::popcap_game::fast_inverse_sqrt(100.0f), 0.1f, 0.0005f);
    std::srand(3);
    for (int i = 0; i < 1000; ++i) {
        const float f = orvex::popcap_game::random_float(-2, 2);
        // Both ends of a range are allowed results, for whole numbers as well.
        EXPECT_GE(f, -2);
        EXPECT_LE(f, 2);
        const int n = orvex::popcap_game::random_int(3, 5);
        EXPECT_GE(n, 3);
        EXPECT_LE(n, 5);
    }
    std::array<float, 4> box{};
    // The flag makes the first point set both corners. Growing from the zeros instead would leave
    // 0, 0 as the lower corner and not 1, 5.
    bool empty = true;
    orvex::popcap_game::particle_box_grow(box, empty, 5, 5);
    orvex::popcap_game::particle_box_grow(box, empty, 1, 9);
    EXPECT_EQ(box, (std::array<float, 4>{1, 5, 5, 9}));
    // The box is the lower corner 1, 5 and the upper corner 5, 9. Its left and top edges belong to
    // it, but x = 5 on the right edge does not.
    EXPECT_TRUE(orvex::popcap_game::particle_box_contains(box, 1, 5));
    EXPECT_FALSE(orvex::popcap_game::particle_box_contains(box, 5, 5));
    // 4, 8 to 10, 12 shares x from 4 to 5 and y from 8 to 9 with the box. The second one starts at
    // x = 6, beyond the right edge at 5, so sharing the y range is not enough.
    EXPECT_TRUE(orvex::popcap_game::particle_box_intersects(box, {4, 8, 10, 12}));
    EXPECT_FALSE(orvex::popcap_game::particle_box_intersects(box, {6, 5, 10, 9}));
}

} // namespace
