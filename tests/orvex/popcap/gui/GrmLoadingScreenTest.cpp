/*
 * Runs the loading screen against a real group resource manager fed by a fake loader, so a test
 * decides when loading advances by calling load or load_step. The fixture installs its manager as
 * the global one before it creates the screen, and removes it again at the end. TestScreen fixes
 * the frame time and records what the screen passes to its hooks. Some tests push the screen into
 * a ScreenSystem and go through its calculate; others call on_start and calculate on the screen
 * directly to check single steps of the bar.
 */
#include <orvex/popcap/GrmLoadingScreen.h>

#include <resources/GroupResourceManager.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <gtest/gtest.h>

#include <cmath>

namespace resources = orvex::resources;
using orvex::popcap::GrmLoadingScreen;

namespace {

class FakeResource : public resources::Resource {
public:
    using Resource::Resource;
    std::uint32_t size() const override { return 1; }
};

class FakeLoader : public resources::ResourceLoader {
public:
    resources::ResourcePtr load(const std::string& path, const std::string& data) override {
        return std::make_shared<FakeResource>(path, data);
    }
};

// Frames of 10 ms; every shown value is recorded.
class TestScreen : public GrmLoadingScreen {
public:
    std::vector<float> shown;
    // -1 means on_wait_started was not called; the cached case relies on waited_count keeping it.
    float waited_fill_time = -1;
    int waited_count = -1;

protected:
    float frame_seconds() const override { return 0.01f; }
    void on_wait_started(float fill_time, int count) override {
        waited_fill_time = fill_time;
        waited_count = count;
    }
    void on_progress(float value) override { shown.push_back(value); }
};

class GrmLoadingScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        grm.add_loader("fake", std::make_shared<FakeLoader>());
        grm.start("", "", 0, false);
        resources::set_resource_manager(&grm);
        screen = std::make_shared<TestScreen>();
        screen->set_groups({"menu"});
        screen->set_done_callback([this] { ++done; });
    }
    // The global pointer is cleared first because grm is a member and dies with the fixture.
    void TearDown() override {
        resources::set_resource_manager(nullptr);
        grm.stop();
    }
    // Names run from p0 to p(count - 1), the paths that the tests pass to load and make_key.
    void add(int count) {
        for (int i = 0; i < count; ++i) grm.get_group("menu")->add("fake", "p" + std::to_string(i), "");
    }

    resources::GroupResourceManager grm;
    orvex::screens::ScreenSystem system;
    std::shared_ptr<TestScreen> screen;
    int done = 0;
};

TEST_F(GrmLoadingScreenTest, EverythingCachedClosesAtOnce) {
    add(2);
    grm.load("fake", "p0", "");
    grm.load("fake", "p1", "");
    system.push(screen);
    system.calculate();
    EXPECT_TRUE(screen->closed());
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(screen->shown.empty()); // no later start step ran
    EXPECT_EQ(screen->waited_count, -1);
    // Closing and removal are two steps: the first calculate closes the screen, the next one takes
    // it out of the system, and the callback must not run again.
    system.calculate();
    EXPECT_TRUE(system.is_empty());
    EXPECT_EQ(done, 1);
}

TEST_F(GrmLoadingScreenTest, BarChasesTheRealProgressAndClosesWhenLoaded) {
    add(3); // untimed resources: the expected time rounds down to 0 ms
    system.push(screen);
    int frames = 0;
    // The cap of 2000 frames, 20 s of screen time, ends the loop if the screen never closes; the
    // assertion after it then fails.
    while (!screen->closed() && frames < 2000) {
        // Load steps fall on frames 7, 14, 21 and so on, so the real progress jumps while the bar
        // has to follow smoothly.
        if (frames > 0 && frames % 7 == 0) grm.load_step();
        const std::size_t before = screen->shown.size();
        system.calculate();
        ++frames;
        if (screen->shown.size() > before) {
            const float value = screen->shown.back();
            // An expected time of 0 ms could turn the bar's division into infinity or NaN; the
            // lower limit on the fill time is checked below.
            ASSERT_TRUE(std::isfinite(value));
            EXPECT_LE(value, grm.progress()) << "frame " << frames;
        }
        if (screen->closed()) {
            EXPECT_TRUE(grm.is_loaded());
            EXPECT_GT(screen->shown.back(), 0.9999f);
        }
    }
    EXPECT_EQ(screen->waited_count, 3);
    EXPECT_GE(screen->waited_fill_time, GrmLoadingScreen::min_fill_time);
    ASSERT_TRUE(screen->closed());
    EXPECT_EQ(done, 1);
    system.calculate();
    EXPECT_TRUE(system.is_empty());
}

TEST_F(GrmLoadingScreenTest, StepsOfTheBarWithAKnownFillTime) {
    add(2);
    grm.set_saved_load_time(resources::ResourceDesc::make_key("fake", "p0", ""), 4000);
    grm.set_saved_load_time(resources::ResourceDesc::make_key("fake", "p1", ""), 4000);
    // Two resources of 4000 ms shared by 4 loaders give 8000 / 4 = 2000 ms, the 2.0 s expected
    // below.
    grm.set_loader_count(4);
    screen->on_start();
    EXPECT_FLOAT_EQ(screen->fill_time(), 2.0f);
    EXPECT_EQ(screen->waited_count, 2);
    while (grm.load_step()) {
    }
    ASSERT_FLOAT_EQ(grm.progress(), 1.0f);
    screen->calculate();
    ASSERT_EQ(screen->shown.size(), 1u);
    // With loading finished, the fill time shrinks by 1.1 before each of these steps: 0.01 / 1.818
    // = 0.0055, then 0.01 / 1.653 = 0.00605.
    EXPECT_NEAR(screen->shown[0], 0.01f / (2.0f / 1.1f), 1e-6);
    screen->calculate();
    EXPECT_NEAR(screen->shown[1], screen->shown[0] + 0.01f / (2.0f / 1.1f / 1.1f), 1e-6);
    // Loaded, but the bar is not full yet: the screen stays.
    int frames = 0;
    while (!screen->closed() && frames++ < 1000) {
        // Read before the update, so a full bar here would mean that the screen stayed open one
        // update too long.
        const bool full = screen->shown.back() > 0.9999f;
        EXPECT_FALSE(full) << "closes in the update where the bar becomes full";
        screen->calculate();
    }
    EXPECT_TRUE(screen->closed());
    EXPECT_FLOAT_EQ(screen->shown.back(), 1.0f);
    EXPECT_EQ(done, 1);
}

TEST_F(GrmLoadingScreenTest, DrawsTheShownAndTheRealProgress) {
    add(2);
    grm.set_saved_load_time(resources::ResourceDesc::make_key("fake", "p0", ""), 4000);
    grm.set_saved_load_time(resources::ResourceDesc::make_key("fake", "p1", ""), 4000);
    grm.set_loader_count(4);
    screen->on_start();
    grm.load_step(); // half of the weight is loaded
    for (int i = 0; i < 10; ++i) screen->calculate();
    const float shown = screen->shown_progress();
    ASSERT_GT(shown, 0.0f);
    ASSERT_LT(shown, 0.5f);
    Sexy::MemoryImage target(1024, 768);
    // Green is not among the expected colours, so a black pixel proves that draw painted there.
    target.Fill(0xFF00FF00u);
    Sexy::Graphics g(&target);
    screen->draw(g);
    const auto at = [&](int x, int y) { return target.GetBits()[y * 1024 + x]; };
    // Rounds to the nearest column: 0.05 gives 51.2, so columns 0 to 50 are white and 51 is black.
    // The real progress of 0.5 ends at 512, which makes 511 the last red column.
    const int white = static_cast<int>(1024 * shown + 0.5f);
    EXPECT_EQ(at(0, 5), 0xFFFFFFFFu);
    EXPECT_EQ(at(white - 1, 9), 0xFFFFFFFFu);
    EXPECT_EQ(at(white, 5), 0xFF000000u);
    EXPECT_EQ(at(511, 20), 0xFFFF0000u);
    EXPECT_EQ(at(512, 20), 0xFF000000u);
    EXPECT_EQ(at(100, 30), 0xFF000000u);
    EXPECT_EQ(at(1023, 767), 0xFF000000u);
}

} // namespace
