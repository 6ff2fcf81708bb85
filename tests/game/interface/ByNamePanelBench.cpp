// The find-by-name panel with twelve names: a draw after an invalidation
// (layout and every title rendered) and a steady draw (cached titles), each
// beside its peer, the alpha blit of the same twelve title pictures into the
// same frame (x_peer: the peer's time over ours; both should stay far inside
// a 16 ms frame, frame_ms); and update_slots over twelve moving slots beside
// a memcpy of the panel's frame.
#include <benchmark/benchmark.h>

#include "../../benchkit/BestTime.h"
#include "../GameTestFolders.h"
#include "../tasks/ByNameBenchSupport.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/GameClasses.h"
#include "orvex/brisvale/ItemsByNameGroupManagerSceneObject.h"
#include "orvex/brisvale/NecessaryObjectsByNameControl.h"
#include "orvex/brisvale/NecessaryObjectsByNameSceneObject.h"

#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap/resources/ImageResources.h>
#include <resources/GroupResourceManager.h>
#include <resources/ResourceManager.h>
#include <orvex/popcap_game/GameResources.h>
#include <orvex/popcap_game/logic/Events.h>
#include <sexy/Graphics.h>
#include <sexy/ImageLib.h>
#include <sexy/MemoryImage.h>

#include <cstring>

namespace {

namespace bv = orvex::brisvale;
namespace logic = orvex::popcap_game::logic;
using game_test_folders::write_file;

// Matches the dimensions given to the panel in common.xml, so the frame holds exactly the panel's
// area. kWidth also serves as the right edge from which the update benchmark starts its slots.
constexpr int kWidth = 1024, kHeight = 40;

// The game font "label": every printable character a 4 x 8 glyph of 5.
void write_font() {
    std::filesystem::create_directories("data/fonts");
    std::vector<std::uint32_t> bits(16 * 16, 0xFFFFFFFFu);
    ImageLib::WritePNGImage("data/fonts/label.png", bits.data(), 16, 16, 16 * 4);
    std::string text = "brisvale-font 1\nimage label.png\nascent 8\nheight 10\n";
    // Codes 32 to 126 give 95 glyph lines, which cover the letters, digits and underscore in names
    // such as "item_11". They all share one rectangle of the solid white picture, so the cost of a
    // title depends on its length and not on its letters.
    for (int c = 32; c < 127; ++c) text += "glyph " + std::to_string(c) + " 0 0 4 8 0 0 5\n";
    write_file("data/fonts/label.txt", text);
}

// Builds a running scene whose panel has been laid out, drawn once and brought to rest, so that
// the benchmarks start from a settled state. The global resource manager and property selecter are
// pointed at this world while it lives, so two worlds must not overlap; each benchmark builds one
// of its own.
struct World {
    World() {
        game_test_folders::enter_bench_folder("panels_bench");
        orvex::popcap::PropertyManagerSelecter::set_instance(std::make_shared<orvex::popcap::PropertyManagerSelecter>());
        bv::register_game_classes();
        Sexy::register_image_font_loaders(grm);
        grm.start("", "", 0, false);
        // The global pointer refers to the member grm, which is why the destructor clears it
        // before grm stops and goes away.
        orvex::resources::set_resource_manager(&grm);
        write_font();
        auto* selecter = orvex::popcap::PropertyManagerSelecter::instance();
        write_file("common.xml", "<root><gui><necessary_objects_by_name position=\"0; 0\" dimensions=\"1024; 40\" "
                                 "slot_distance=\"8\"/></gui></root>");
        selecter->register_property_manager(orvex::popcap::common_property_manager_id, "common.xml");
        write_file("lang.xml", "<root><gui><necessary_objects_by_name font=\"label\"/></gui></root>");
        selecter->register_property_manager(orvex::popcap::lang_property_manager_id, "lang.xml");
        // The list size of 12 equals the number of items added below. With a smaller value some
        // names would wait outside the panel, and the slot checks in the benchmarks would fail the
        // run.
        write_file("xml/levels/hall.xml",
                   "<?xml version=\"1.0\"?>\n<root><scenes><hall><params task_list_size=\"12\"/></hall></scenes></root>\n");
        selecter->register_property_manager("hall", "xml/levels/hall.xml");
        resources = boost::make_shared<orvex::popcap_game::GameResources>("data", "data", "fonts", "gui", "sounds");
        // The font files were written by write_font() above, so they are on disk when the folders
        // are scanned.
        resources->scan_folders();
        session.set_resources(resources);
        scene = boost::shared_ptr<bv::BrisvaleScene>(new bv::BrisvaleScene("hall"));
        for (int i = 0; i < 12; ++i) {
            auto item = boost::shared_ptr<bv::ItemByNameSceneObject>(
                new bv::ItemByNameSceneObject("item_" + std::to_string(i), 0));
            item->set_group("default");
            scene->add_object(item);
        }
        manager = by_name_bench::start_by_name_scene(session, scene, game);
        // The slots come from the layout, and the layout is done in the draw. Hence an update and
        // a draw have to come before the movement; without them update_slots would have no slots
        // to bring to rest.
        game->update(0.016f);
        panel().on_draw(&graphics);
        // The names at rest inside the frame.
        for (int i = 0; i < 200; ++i) panel().update_slots(0.1f);
    }
    // Takes the world down in dependency order: the game leaves the session and is released, the
    // session lets go of its resources, and the global pointer is cleared before the manager
    // behind it stops. The property selecter goes last, as it was the first to be installed.
    ~World() {
        session.detach_game();
        game.reset();
        session.set_resources({});
        orvex::resources::set_resource_manager(nullptr);
        grm.stop();
        orvex::popcap::PropertyManagerSelecter::set_instance(nullptr);
    }
    bv::NecessaryObjectsByNameControl& panel() { return *manager->control(); }
    // The peer: every slot's picture blitted with alpha where the panel draws it.
    void blit_titles() {
        // The fixed height 15 is the panel's own centring for this font: (40 - 10) / 2. A slot has
        // a picture after it has been drawn, so this must follow a draw; slots without one are
        // passed over.
        for (std::uint32_t i = 0; i < panel().slots_count(); ++i) {
            const auto& slot = *panel().slot(i);
            if (slot.picture()) graphics.DrawImage(slot.picture().get(), slot.position().x, 15);
        }
    }

    orvex::resources::GroupResourceManager grm;
    logic::BaseGameSession session;
    boost::shared_ptr<orvex::popcap_game::GameResources> resources;
    boost::shared_ptr<logic::BaseGame> game;
    boost::shared_ptr<bv::BrisvaleScene> scene;
    boost::shared_ptr<bv::NecessaryObjectsByNameSceneObject> manager;
    // Declared before graphics, which keeps a pointer to it: members are built in this order and
    // destroyed in reverse.
    Sexy::MemoryImage frame{kWidth, kHeight};
    Sexy::Graphics graphics{&frame};
};

// Times the step first and the peer second in the same world, so the peer finds the title pictures
// the step has left. An x_peer above 1 means the panel is faster than the plain blit: a peer of 20
// us against a step of 40 us gives 0.5.
void report(benchmark::State& state, World& w, const std::function<void()>& mine_step) {
    const double mine = benchkit::best_seconds(mine_step);
    const double peer = benchkit::best_seconds([&] { w.blit_titles(); });
    state.counters["x_peer"] = peer / mine;
    state.counters["frame_ms"] = mine * 1e3;
}

void BM_ByNamePanelDrawAfterInvalidation(benchmark::State& state) {
    World w;
    const auto step = [&w] {
        // A draw clears the need for a layout, so it has to be raised again in each step. Without
        // this call the loop would time the steady draw.
        w.panel().invalidate();
        w.panel().on_draw(&w.graphics);
    };
    for (auto _ : state) step();
    // A panel without slots would draw quickly and give a flattering time, so any other count
    // marks the run as failed.
    if (w.panel().slots_count() != 12) state.SkipWithError("the panel does not show twelve names");
    report(state, w, step);
}
BENCHMARK(BM_ByNamePanelDrawAfterInvalidation)->Unit(benchmark::kMicrosecond);

void BM_ByNamePanelSteadyDraw(benchmark::State& state) {
    World w;
    // The constructor of World has already drawn the panel once, so even the first timed step
    // finds its titles rendered.
    const auto step = [&w] { w.panel().on_draw(&w.graphics); };
    for (auto _ : state) step();
    if (w.panel().slots_count() != 12) state.SkipWithError("the panel does not show twelve names");
    report(state, w, step);
}
BENCHMARK(BM_ByNamePanelSteadyDraw)->Unit(benchmark::kMicrosecond);

void BM_ByNamePanelUpdateSlots(benchmark::State& state) {
    World w;
    // Every slot sent back to the right edge, then one step toward its place.
    const auto step = [&w] {
        // Slots that have reached their places have no way left to go. Sending them back to x =
        // 1024 makes each timed step move all twelve.
        for (std::uint32_t i = 0; i < w.panel().slots_count(); ++i) w.panel().slot(i)->set_position({kWidth, 0});
        w.panel().update_slots(0.016f);
    };
    for (auto _ : state) step();
    // After a step the first slot must have left x = 1024; if it still stands there, the loop
    // timed an update that moved nothing.
    if (w.panel().slots_count() != 12 || w.panel().slot(0)->position().x == kWidth)
        state.SkipWithError("twelve slots did not move");
    // As large as the frame, 1024 x 40 = 40960 pixels or 163840 bytes, and allocated outside the
    // timed step so that the peer measures the copy alone.
    std::vector<std::uint32_t> copy(static_cast<std::size_t>(kWidth) * kHeight);
    const double mine = benchkit::best_seconds(step);
    const double peer = benchkit::best_seconds([&] {
        std::memcpy(copy.data(), w.frame.GetBits(), copy.size() * sizeof(std::uint32_t));
        // Marks the copied data as used, so that the memcpy is not optimized away.
        benchmark::DoNotOptimize(copy.data());
    });
    state.counters["x_peer"] = peer / mine;
    state.counters["update_us"] = mine * 1e6;
}
BENCHMARK(BM_ByNamePanelUpdateSlots)->Unit(benchmark::kMicrosecond);

} // namespace
