// A bee-rondo frame into a 1024 x 768 memory image (background, the disc
// half-way through a turn, eight rolls turned about its centre, eight bees
// and the decoration) beside the same pictures blitted unturned.
// "vs_unturned" is the unturned blits' time over the frame's; the frame's
// "budget_share" is its part of 16 ms.
#include <orvex/popcap/mini_games/BeeRondoMiniGameControl.h>
#include <orvex/popcap/Skin.h>
#include <orvex/popcap/utils.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace {

namespace mg = orvex::popcap::mini_games;

std::shared_ptr<Sexy::MemoryImage> solid(int w, int h, std::uint32_t argb) {
    auto image = std::make_shared<Sexy::MemoryImage>(w, h);
    image->Fill(argb);
    return image;
}

// Serves pictures by name from a map and gives null for a name it lacks. The map is public because
// the benchmark fills it and also draws its unturned pictures from it.
class Pictures : public mg::BaseMiniGameResources {
public:
    mg::ImagePtr common_image(const std::string&) override { return nullptr; }
    std::shared_ptr<Sexy::Font> font(const std::string&) override { return nullptr; }
    mg::ImagePtr image(const std::string& name) override {
        const auto it = images.find(name);
        return it == images.end() ? nullptr : it->second;
    }
    orvex::popcap::a3d::AnimationPtr animation(const std::string&) override { return nullptr; }
    std::map<std::string, mg::ImagePtr> images;
};

// A host without configuration: every value keeps its default.
class Host : public mg::BaseMiniGameCallback {
public:
    // Takes the pointer over as the base type, because resources() returns a reference and needs a
    // member of exactly that type to refer to.
    explicit Host(std::shared_ptr<Pictures> pictures) : resources_(std::move(pictures)) {}
    void set_complete(bool) override {}
    void set_leave(bool) override {}
    void set_ready(bool) override {}
    void set_cursor(const std::string&) override {}
    void play_sound(const std::string&) override {}
    const mg::BaseMiniGameResourcesPtr& resources() override { return resources_; }
    orvex::popcap::PopCapPropertyHolder* properties() override { return nullptr; }
    std::string name() override { return "bench"; }
    // The host reports ready and not complete, so the board takes the one click that sets the disc
    // turning.
    bool is_complete() override { return false; }
    bool is_leave() override { return false; }
    bool is_ready() override { return true; }
    bool is_design_mode() override { return false; }
    orvex::popcap::EventProcessResult on_event(const orvex::popcap::events::Event&) override { return true; }

private:
    mg::BaseMiniGameResourcesPtr resources_;
};

void BM_BeeRondoFrame(benchmark::State& state) {
    orvex::popcap::set_content_dimensions(1024, 768);
    auto pictures = std::make_shared<Pictures>();
    pictures->images = {{"background", solid(1024, 768, 0xFF336699u)},
                        {"circle", solid(400, 400, 0xC0FFFFFFu)},
                        {"roll", solid(60, 20, 0xFFFF0000u)},
                        {"circle_decor", solid(400, 400, 0x40000000u)}};
    // The eight bees have names numbered from 1; the unturned pass below builds the same names
    // again.
    for (int n = 1; n <= 8; ++n) pictures->images["bee_" + std::to_string(n) + "_normal"] = solid(60, 60, 0xFF00FF00u);
    mg::BeeRondoMiniGameControl board;
    board.set_callback(std::make_shared<Host>(pictures));
    // A click, its roll run out, and the disc left half-way through its turn.
    board.circle()->click(0);
    // Two seconds finish the roll and 0.4 more leave the disc within its turn. The loop makes no
    // further on_update() call, so the angle stands still and each iteration draws the same frame.
    board.circle()->on_update(2.0f);
    board.circle()->on_update(0.4f);
    Sexy::MemoryImage target(1024, 768);
    double frame_seconds = 0, blit_seconds = 0;
    for (auto _ : state) {
        // The frame's Graphics is made before its clock starts; the one for the plain blits falls
        // inside their time.
        Sexy::Graphics g(&target);
        const auto t0 = std::chrono::steady_clock::now();
        board.draw_to(g, 0, 0);
        const auto t1 = std::chrono::steady_clock::now();
        Sexy::Graphics plain(&target);
        // The same 19 pictures as in the frame: background, eight rolls, disc, eight bees and
        // decoration. They are drawn at fixed places without any turning, and the lookups by name
        // are part of the measured time.
        orvex::popcap::draw_image(pictures->images["background"], &plain, 0, 0);
        for (int i = 0; i < 8; ++i) orvex::popcap::draw_image(pictures->images["roll"], &plain, 100 + 60 * i, 100);
        orvex::popcap::draw_image(pictures->images["circle"], &plain, 300, 200);
        for (int n = 1; n <= 8; ++n)
            orvex::popcap::draw_image(pictures->images["bee_" + std::to_string(n) + "_normal"], &plain, 70 * n, 650);
        orvex::popcap::draw_image(pictures->images["circle_decor"], &plain, 300, 200);
        // Makes the compiler treat the target's pixels as read, so that it cannot drop the drawing
        // whose time is taken next.
        benchmark::ClobberMemory();
        const auto t2 = std::chrono::steady_clock::now();
        // Both sums run over all iterations, so their ratio needs no division by the count, while
        // the budget share below does.
        frame_seconds += std::chrono::duration<double>(t1 - t0).count();
        blit_seconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // With 4 ms for a frame and 2 ms for the blits this gives 0.5, so a larger value means a
    // cheaper frame. The test for 0 avoids a division by zero.
    state.counters["vs_unturned"] = frame_seconds > 0 ? blit_seconds / frame_seconds : 0;
    // A mean frame of 4 ms gives 0.004 / 0.016 = 0.25.
    state.counters["budget_share"] =
        state.iterations() ? frame_seconds / static_cast<double>(state.iterations()) / 0.016 : 0;
}
// The time the library reports covers a whole iteration, frame and plain blits together; only the
// two counters tell them apart.
BENCHMARK(BM_BeeRondoFrame)->Unit(benchmark::kMillisecond);

} // namespace
