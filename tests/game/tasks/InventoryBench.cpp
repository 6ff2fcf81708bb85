// The inventory against the frame: 1,000 clicks on inventory items that
// join a bar of 50 slots, beside a peer keeping the same bar in a standard
// vector (find the slot by name, stack the entry); and a frame of the demo
// hall with three taken items flying, drawn through the render layers,
// beside SDL2's software blits of the same pictures (x_peer: the peer's
// time over ours; frame_ms against the 16 ms frame).
#include <benchmark/benchmark.h>

#include "../../benchkit/BestTime.h"
#include "../GameTestFolders.h"

#include "orvex/brisvale/BrisvaleScene.h"
#include "orvex/brisvale/GameClasses.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventoryItemSceneObject.h"
#include "orvex/brisvale/TakeRenderables.h"

#include <orvex/popcap/PropertyManagerSelecter.h>
#include <orvex/popcap/resources/ImageResources.h>
#include <orvex/popcap_game/Renderables.h>

#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

namespace bv = orvex::brisvale;
namespace logic = orvex::popcap_game::logic;

// 1,000 clicks over 50 slots stack 20 entries in each slot.
constexpr int kClicks = 1000;
constexpr int kSlots = 50;

std::string item_name(int i) { return "item_" + std::to_string(i); }
// Items 50 apart share a slot: item_1, item_51 and item_101 all go to slot_1.
std::string slot_name(int i) { return "slot_" + std::to_string(i % kSlots); }

// Holds a game with one hall whose level data gives a slot name to each of the 1,000 items. The
// constructor runs once, and setup() brings back the state before the clicks for each measured
// round.
struct ClickWorld {
    ClickWorld() {
        // The folder is entered first, because the level file below is written and registered
        // under a relative path.
        game_test_folders::enter_bench_folder("inventory_bench");
        orvex::popcap::PropertyManagerSelecter::set_instance(std::make_shared<orvex::popcap::PropertyManagerSelecter>());
        bv::register_game_classes();
        std::string objects;
        for (int i = 0; i < kClicks; ++i) objects += "<" + item_name(i) + " slot_name=\"" + slot_name(i) + "\"/>";
        game_test_folders::write_file("xml/levels/hall.xml", "<?xml version=\"1.0\"?>\n<root><scenes><hall><objects>" +
                                                                 objects + "</objects></hall></scenes></root>\n");
        // Registered under the scene's own name, "hall", after the file is written and before the
        // scene is made.
        orvex::popcap::PropertyManagerSelecter::instance()->register_property_manager("hall", "xml/levels/hall.xml");
        scene = boost::shared_ptr<bv::BrisvaleScene>(new bv::BrisvaleScene("hall"));
        game = boost::shared_ptr<logic::BaseGame>(new logic::BaseGame());
        session.attach_game(game, 0);
        game->add_object(scene);
    }
    ~ClickWorld() {
        // The session lets go of the game before the game is released, and the property managers
        // go after both.
        session.detach_game();
        game.reset();
        orvex::popcap::PropertyManagerSelecter::set_instance(nullptr);
    }
    // A new empty inventory and the 1,000 items back in the hall.
    void setup() {
        // The old inventory leaves the game first, so that the clicks are received by the new one
        // alone. The items are made anew because click_all() takes the former ones out of the
        // hall.
        if (inventory) game->remove_object(inventory.get());
        inventory = boost::make_shared<bv::InventoryGameObject>();
        game->add_object(inventory);
        items.clear();
        for (int i = 0; i < kClicks; ++i) {
            auto item = boost::make_shared<bv::InventoryItemSceneObject>(item_name(i), 5);
            scene->add_object(item);
            items.push_back(item);
        }
    }
    // Every item clicked, then the update that takes them out of the hall.
    void click_all() {
        // The loop runs over the world's own list and not the scene's, so a click or an update
        // that changes the scene does not disturb it.
        for (const auto& item : items) item->on_lb_down({0, 0});
        game->update(0.016f);
    }
    logic::BaseGameSession session;
    boost::shared_ptr<logic::BaseGame> game;
    boost::shared_ptr<bv::BrisvaleScene> scene;
    boost::shared_ptr<bv::InventoryGameObject> inventory;
    std::vector<boost::shared_ptr<bv::InventoryItemSceneObject>> items;
};

void BM_ThousandClicksIntoFiftySlots(benchmark::State& state) {
    ClickWorld w;
    for (auto _ : state) {
        state.PauseTiming();
        w.setup();
        state.ResumeTiming();
        w.click_all();
    }
    // These two checks look at the state after the last round. A time means nothing if the entries
    // did not reach the 50 slots or the items were not taken; up to ten other objects may remain
    // in the hall.
    if (w.inventory->slots_count() != kSlots) state.SkipWithError("the bar does not hold 50 slots");
    if (w.scene->objects().size() > 10) state.SkipWithError("the taken items stayed in the hall");
    // The first function restores the state and the second is the work to be measured. The peer
    // below is measured through the same helper, so the two times can be compared.
    const double mine = benchkit::best_seconds_after([&] { w.setup(); }, [&] { w.click_all(); });
    struct Slot {
        std::string name;
        std::vector<std::string> entries;
    };
    std::vector<Slot> bar;
    // The peer's strings are built beforehand, so that its time holds the search and the stacking
    // but not the making of names.
    std::vector<std::string> names, slots;
    for (int i = 0; i < kClicks; ++i) {
        names.push_back(item_name(i));
        slots.push_back(slot_name(i));
    }
    const double peer = benchkit::best_seconds_after([&] { bar.clear(); },
                                [&] {
                                    for (int i = 0; i < kClicks; ++i) {
                                        auto it = std::find_if(bar.begin(), bar.end(),
                                                               [&](const Slot& s) { return s.name == slots[i]; });
                                        // Inserting may move the vector's elements, so the
                                        // iterator is taken anew from insert() before the entry is
                                        // added through it.
                                        if (it == bar.end()) it = bar.insert(bar.end(), Slot{slots[i], {}});
                                        it->entries.push_back(names[i]);
                                    }
                                    // Keeps the optimizer from dropping a bar that nothing reads.
                                    benchmark::DoNotOptimize(bar.data());
                                });
    // Above 1 means that the inventory is faster than the plain vector.
    state.counters["x_peer"] = peer / mine;
    state.counters["clicks_ms"] = mine * 1e3;
}
BENCHMARK(BM_ThousandClicksIntoFiftySlots)->Unit(benchmark::kMillisecond);

// The demo hall's background with three taken items flying over it.
struct FrameWorld {
    FrameWorld() {
        background = Sexy::decode_memory_image(BV_DEMO_PICTURES_DIR "/data/objects/hall/background.png");
        item = Sexy::decode_memory_image(BV_DEMO_PICTURES_DIR "/data/objects/hall/block_9.png");
        // Without the pictures nothing else is made: the target and the SDL surfaces stay null,
        // ok() answers false, and the destructor has no surface to free.
        if (!background || !item) return;
        target = std::make_unique<Sexy::MemoryImage>(background->GetWidth(), background->GetHeight());
        layers.add(boost::make_shared<orvex::popcap_game::ImageRenderable>(background, 0), 0);
        // No subsystem is asked for, since software surfaces need neither a window nor a video
        // driver.
        SDL_Init(0);
        screen = SDL_CreateRGBSurfaceWithFormat(0, target->GetWidth(), target->GetHeight(), 32, SDL_PIXELFORMAT_ARGB8888);
        sdl_background = surface_of(*background);
        sdl_item = surface_of(*item);
    }
    ~FrameWorld() {
        // The surfaces go before SDL_Quit, and before the pictures whose pixels they use, as
        // members are destroyed after this body.
        layers.clear();
        if (sdl_item) SDL_FreeSurface(sdl_item);
        if (sdl_background) SDL_FreeSurface(sdl_background);
        if (screen) SDL_FreeSurface(screen);
        SDL_Quit();
    }
    static SDL_Surface* surface_of(Sexy::MemoryImage& image) {
        // The surface borrows the picture's pixels and does not copy them, so the picture must
        // outlive it. The pitch is in bytes, four for each 32-bit pixel.
        return SDL_CreateRGBSurfaceWithFormatFrom(image.GetBits(), image.GetWidth(), image.GetHeight(), 32,
                                                  image.GetWidth() * 4, SDL_PIXELFORMAT_ARGB8888);
    }
    bool ok() const { return target && screen && sdl_background && sdl_item; }
    // Keeps three flights in the air: a landed one is replaced by a new one.
    void keep_flights() {
        flights.erase(std::remove_if(flights.begin(), flights.end(), [](const auto& f) { return f->is_removed(); }),
                      flights.end());
        while (flights.size() < 3) {
            // Three start places are used in turn: flight 0 goes from (100, 300) to (400, 700),
            // flight 2 from (600, 300) to (520, 700), and flight 3 starts as flight 0 did.
            const int n = launched++ % 3;
            auto flight = boost::make_shared<bv::TakeObjectRenderable>(
                item, orvex::math::Point2<int>{100 + 250 * n, 300}, orvex::math::Point2<int>{400 + 60 * n, 700},
                orvex::math::Dimensions2<int>{50, 50}, 0);
            // Layer 1 draws over the background in layer 0. The same pointer is kept in the list
            // above, which is how the landing is noticed.
            layers.add(flight, 1);
            flights.push_back(flight);
        }
    }
    void frame() {
        // Runs before the update, so the first frame already has three flights to draw.
        keep_flights();
        layers.update(0.016f);
        Sexy::Graphics g(target.get());
        layers.draw(g);
    }
    // The same pictures by SDL: the background, then three scaled items.
    void sdl_frame() {
        SDL_BlitSurface(sdl_background, nullptr, screen, nullptr);
        for (int n = 0; n < 3; ++n) {
            // The items move over ten steps and start again, so the peer does not blit to one
            // fixed place: item 0 goes from (100, 300) at step 0 to (280, 570) at step 9.
            SDL_Rect to{100 + 250 * n + 20 * (sdl_step % 10), 300 + 30 * (sdl_step % 10), 50, 50};
            SDL_BlitScaled(sdl_item, nullptr, screen, &to);
        }
        ++sdl_step;
    }
    std::shared_ptr<Sexy::MemoryImage> background, item;
    std::unique_ptr<Sexy::MemoryImage> target;
    orvex::popcap_game::RenderLayers layers;
    std::vector<boost::shared_ptr<bv::TakeObjectRenderable>> flights;
    int launched = 0;
    int sdl_step = 0;
    // The surfaces start as null because the constructor may return before making them, and the
    // destructor tests them.
    SDL_Surface* screen = nullptr;
    SDL_Surface* sdl_background = nullptr;
    SDL_Surface* sdl_item = nullptr;
};

void BM_DemoHallFrameWithThreeFlights(benchmark::State& state) {
    FrameWorld w;
    if (!w.ok()) {
        state.SkipWithError("the demo pictures or SDL surfaces are missing");
        return;
    }
    for (auto _ : state) w.frame();
    const double mine = benchkit::best_seconds([&] { w.frame(); });
    // The first frame launches three flights, so a fourth launch proves that one landed. Without
    // it the frames would leave out the landing and the replacement.
    if (w.launched <= 3) state.SkipWithError("no flight landed");
    const double peer = benchkit::best_seconds([&] { w.sdl_frame(); });
    state.counters["x_peer"] = peer / mine;
    state.counters["frame_ms"] = mine * 1e3;
}
BENCHMARK(BM_DemoHallFrameWithThreeFlights)->Unit(benchmark::kMillisecond);

} // namespace
