// One dialog frame at 1024 x 768 into a memory image: a page of 10 balloons,
// 10 text spots and a question of 5 answers, drawn from the spots' cached
// pictures, beside the same frame with every picture dropped first (all
// rebuilt) and a memcpy of the frame's bytes. Counters: cached_ms,
// rebuilt_ms, memcpy_ms, x_memcpy (our cached frame over the memcpy) and
// budget_share (the cached frame over 16 ms).
#include "DialogTestSupport.h"

#include <orvex/popcap_game/gui/DialogControl.h>

#include <BestTime.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/SysFont.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include <stdlib.h>

namespace {

namespace gui = orvex::popcap_game::gui;
namespace popcap = orvex::popcap;

constexpr int W = 1024, H = 768;
// Must match the nesting of the elements that World writes to hall.xml and lang.xml.
constexpr const char* dialog = "root/scenes/hall/dialogs/d";

// A scratch folder of the process, current while it lives.
struct Folder {
    // Initialized before the constructor body changes the folder, so previous holds the one to
    // return to.
    std::filesystem::path previous = std::filesystem::current_path(), path;
    Folder() {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X characters.
        char pattern[] = "/tmp/bv_dialog_bench_XXXXXX";
        if (::mkdtemp(pattern)) path = pattern;
        std::filesystem::current_path(path);
    }
    ~Folder() {
        // The overloads taking an error code do not throw on a file system error, which matters in
        // a destructor. The old folder is restored first, so the process is not inside the one
        // being removed.
        std::error_code error;
        std::filesystem::current_path(previous, error);
        std::filesystem::remove_all(path, error);
    }
};

// The managers over scratch files and a shown page of the three kinds.
struct World {
    // Has to stay the first member: it is built before the others and destroyed after them, so the
    // relative file names used in the constructor resolve inside it.
    Folder scratch;
    std::shared_ptr<popcap::PropertyManagerSelecter> selecter = std::make_shared<popcap::PropertyManagerSelecter>();
    boost::shared_ptr<dialog_test::FakeResources> resources = boost::make_shared<dialog_test::FakeResources>();
    boost::shared_ptr<dialog_test::RecordingDispatcher> dispatcher = boost::make_shared<dialog_test::RecordingDispatcher>();
    dialog_test::FakeSounds sounds;
    std::shared_ptr<gui::DialogControl> control;

    World() {
        std::string spots, nodes, looks;
        // The layout stays inside the 1024 x 768 frame: the last balloon spot is at 870, 440, and
        // the last text begins at 920 and ends at 1016. Texts are 96 wide at a step of 100, so
        // they do not overlap.
        for (int i = 0; i < 10; ++i) {
            // A spot's kind is its name without the trailing number.
            const std::string b = "baloon_" + std::to_string(i + 1), t = "text_" + std::to_string(i + 1);
            spots += b + "; " + t + "; ";
            nodes += "<" + b + " actions=\"show\" tooltip_base=\"tip\" text_key=\"root/x/@" + b + "\" position=\"" +
                     std::to_string(60 + 90 * i) + "; " + std::to_string(80 + 40 * i) + "\" dimensions=\"20; 20\"/>";
            nodes += "<" + t + " actions=\"show\" text_key=\"root/x/@" + t + "\" position=\"" + std::to_string(20 + 100 * i) +
                     "; 600\" dimensions=\"96; 40\"/>";
            looks += "<" + b + " font=\"f\"/><" + t + " font=\"f\" color=\"255, 255, 255\"/>";
        }
        nodes += "<question actions=\"show\" tooltip_base=\"tip\" text_key=\"root/x/@q\" position=\"500; 300\" dimensions=\"20; 20\" "
                 "answers=\"a1; a2; a3; a4; a5\"/>";
        looks += "<question font=\"f\"><answer_states><normal font=\"f\"/><active font=\"f\"/></answer_states>"
                 "</question>";
        orvex::test::write_file("common.xml", "<root><tip/></root>");
        orvex::test::write_file("lang.xml", "<root><scenes><hall><dialogs><d><page_1>" + looks +
                                                "</page_1></d></dialogs></hall></scenes></root>");
        // The list built in the loop ends with a separator, so the question can be appended
        // directly, making 21 spots.
        orvex::test::write_file("hall.xml", "<root><scenes><hall><dialogs><d dimensions=\"1024; 768\"><page_1 spots=\"" +
                                                spots + "question\">" + nodes + "</page_1></d></dialogs></hall></scenes></root>");
        // The control comes last because it is built from the definitions and the font prepared
        // here.
        popcap::PropertyManagerSelecter::set_instance(selecter);
        selecter->register_property_manager(popcap::common_property_manager_id, "common.xml");
        selecter->register_property_manager(popcap::lang_property_manager_id, "lang.xml");
        selecter->register_property_manager("hall", "hall.xml");
        resources->fonts["f"] = std::make_shared<Sexy::SysFont>("DejaVu Sans", 14);
        control = std::make_shared<gui::DialogControl>(gui::DialogControl::Args{
            resources, dispatcher, dialog, "hall", dialog_test::page_reader(), sounds.player(), false, 0, {}});
        control->update(0.016f);
    }
    ~World() {
        // The control is released while the selecter is still installed, and only then is the
        // global instance cleared.
        control.reset();
        popcap::PropertyManagerSelecter::set_instance(nullptr);
    }
    // The front page's spots that are shown.
    std::size_t shown_spots() const {
        // Reported as a counter so that a fast result can be told from an empty page; 21 means
        // that the whole page was visible.
        std::size_t shown = 0;
        // Calling front() on an empty list would be undefined.
        if (!control->pages().empty())
            for (const auto& entry : control->pages().front()->spots()) shown += entry.second->alpha() > 0 ? 1 : 0;
        return shown;
    }
};

void BM_DialogFrame(benchmark::State& state) {
    World world;
    Sexy::MemoryImage target(W, H);
    std::vector<std::uint32_t> copy(static_cast<std::size_t>(W) * H);
    // The clear and the update are part of the measured time, so the figure covers a whole frame
    // and not just the drawing.
    const auto cached = [&] {
        target.Clear();
        Sexy::Graphics g(&target);
        world.control->update(0.016f);
        world.control->draw_to(g, 0, 0);
    };
    // Runs the very same frame after asking for a new layout, so the difference between the two
    // times is the cost of rebuilding.
    const auto rebuilt = [&] {
        world.control->request_layout();
        cached();
    };
    const auto peer = [&] {
        std::memcpy(copy.data(), target.GetBits(), copy.size() * sizeof(std::uint32_t));
        // Nothing reads the copy, so without this the compiler could drop the memcpy.
        benchmark::DoNotOptimize(copy.data());
    };
    double ours = 0, all = 0, theirs = 0;
    // The loop runs once, as set at the registration, because the timing comes from best_seconds
    // and not from the benchmark library's own clock.
    for (auto _ : state) {
        ours = benchkit::best_seconds(cached);
        all = benchkit::best_seconds(rebuilt);
        theirs = benchkit::best_seconds(peer);
    }
    state.counters["shown_spots"] = static_cast<double>(world.shown_spots());
    state.counters["cached_ms"] = ours * 1e3;
    state.counters["rebuilt_ms"] = all * 1e3;
    state.counters["memcpy_ms"] = theirs * 1e3;
    // Both times are in seconds, so their ratio needs no scaling: 0.002 over 0.0005 gives 4. A
    // memcpy time of zero yields 0 instead of a division by zero.
    state.counters["x_memcpy"] = theirs > 0 ? ours / theirs : 0;
    // A cached frame of 2 ms gives 0.125, an eighth of the frame's time.
    state.counters["budget_share"] = ours / 0.016;
}
BENCHMARK(BM_DialogFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
