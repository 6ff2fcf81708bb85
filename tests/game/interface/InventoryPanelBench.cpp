// The inventory panel's page of 8 slots drawn 1,000 times: its background,
// six stacks of three items with their counters and two collections by type
// with their strips, beside SDL2's alpha blits of the same pictures at the
// same places (x_peer: SDL's time over ours; ours also draws the counters
// and strips, so below 1; draw_us must stay well inside the 16 ms frame).
#include <benchmark/benchmark.h>

#include "../../benchkit/BestTime.h"
#include "../SkinTexts.h"
#include "GameTestSupport.h"

#include "orvex/brisvale/GameLookups.h"
#include "orvex/brisvale/InventoryControl.h"
#include "orvex/brisvale/InventoryGameObject.h"
#include "orvex/brisvale/InventorySlotGameObject.h"
#include "orvex/brisvale/InventorySlotRenderables.h"
#include "orvex/brisvale/ItemsByType.h"
#include "orvex/brisvale/SceneResourcesObject.h"

#include <orvex/popcap/TextSpot.h>
#include <orvex/popcap_game/GameResources.h>
#include <resources/GroupResourceManager.h>
#include <resources/ResourceManager.h>
#include <sexy/Graphics.h>
#include <sexy/ImageLib.h>
#include <sexy/MemoryImage.h>

#include <SDL.h>

namespace {

using namespace game_test;

// Times the inventory panel's drawing against plain SDL blits of the same picture files. World
// writes the pictures, font and settings, attaches a game, fills the slots and draws the page
// once, then loads the files again as SDL surfaces. The benchmark first asks ok() whether the page
// is complete, then times a thousand draw_page() calls and a thousand sdl_page() calls and reports
// both as counters. Files have to be written before the resources are scanned, and the SDL
// surfaces have to follow the order of the slots.
constexpr int kDraws = 1000;
constexpr int kSpots = 8;
// Pictures and spots share this side, so neither drawer has to scale and the comparison is one of
// blending alone.
constexpr int kSide = 44;

// A step of 48 leaves 4 pixels between pictures of 44. The eighth starts at 346 and ends at 390,
// inside the 400 wide panel.
int spot_x(int i) { return 10 + 48 * i; }
constexpr int kSpotY = 28;

// A picture of its own colour with a soft edge (alpha below 255 at the rim).
std::vector<std::uint32_t> picture_bits(int w, int h, std::uint32_t rgb) {
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A rim 3 pixels wide gets alpha 0x80 and the inside 0xFF. Half transparent pixels
            // make both drawers do real blending.
            const bool rim = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
            // The alpha is joined on with an or, so rgb must leave its top byte zero.
            bits[static_cast<std::size_t>(y) * w + x] = (rim ? 0x80000000u : 0xFF000000u) | rgb;
        }
    return bits;
}

void write_picture(const std::string& path, int w, int h, std::uint32_t rgb) {
    fs::create_directories(fs::path(path).parent_path());
    const auto bits = picture_bits(w, h, rgb);
    ImageLib::WritePNGImage(path, bits.data(), w, h, w * 4);
}

// The game font "label": every printable character a 4 x 8 glyph of 5.
void write_font() {
    fs::create_directories("data/fonts");
    std::vector<std::uint32_t> bits(16 * 16, 0xFFFFFFFFu);
    ImageLib::WritePNGImage("data/fonts/label.png", bits.data(), 16, 16, 16 * 4);
    std::string text = "brisvale-font 1\nimage label.png\nascent 8\nheight 10\n";
    // Codes 32 to 126 share the same corner of the white image, so text costs its normal drawing
    // although the characters look alike.
    for (int c = 32; c < 127; ++c) text += "glyph " + std::to_string(c) + " 0 0 4 8 0 0 5\n";
    write_file("data/fonts/label.txt", text);
}

std::string item_name(int i) { return "item_" + std::to_string(i); }

// The constructor leaves panel or screen null when a step fails, and ok() reports it; the
// destructor copes with such a half made world.
struct World {
    World() {
        const fs::path home = process_home();
        fs::create_directories(home / "bench");
        // The paths from here on are relative, so the working folder is set before a file is
        // written.
        fs::current_path(home / "bench");
        orvex::popcap::PropertyManagerSelecter::set_instance(std::make_shared<orvex::popcap::PropertyManagerSelecter>());
        bv::register_game_classes();
        write_font();
        write_picture("data/gui/interface/inventory.png", 400, 100, 0x402810);
        for (int i = 0; i < 6; ++i)
            write_picture("data/objects/hall/inventory/" + item_name(i) + ".png", kSide, kSide, 0x204080u + 0x1810u * i);
        write_picture("data/objects/hall/inventory/coins.png", kSide, kSide, 0xC0A020);
        write_picture("data/objects/hall/inventory/gems.png", kSide, kSide, 0x20C0A0);
        std::string slots;
        // The nodes are named from slot_1 while spot_x counts from 0.
        for (int i = 0; i < kSpots; ++i)
            slots += "<slot_" + std::to_string(i + 1) + " position=\"" + std::to_string(spot_x(i)) + "; " +
                     std::to_string(kSpotY) + "\" dimensions=\"" + std::to_string(kSide) + "; " + std::to_string(kSide) +
                     "\"/>";
        write_file("xml/properties.xml",
                   "<?xml version=\"1.0\"?>\n<root><gui><interface><inventory position=\"0; 668\" dimensions=\"400; 100\" "
                   "slots_count=\"" + std::to_string(kSpots) + "\"><slots>" + slots +
                       "</slots></inventory></interface></gui></root>\n");
        write_file("xml/lang.xml", "<?xml version=\"1.0\"?>\n<root><gui><inventory_multi_slot font=\"label\" "
                                   "color=\"255; 255; 255\"/><necessary_objects_by_type font=\"label\" color=\"0; 0; 0\" "
                                   "back_color=\"255; 255; 255; 160\"/></gui></root>\n");
        auto* selecter = orvex::popcap::PropertyManagerSelecter::instance();
        selecter->register_property_manager(orvex::popcap::lang_property_manager_id, "xml/lang.xml");
        use_data_resources(grm);
        // The strip's text is built from this pattern; with two of five found it reads "2 of 5",
        // which ok() looks for.
        skin = game_test_folders::open_text_skin("<tasks><by_type counter=\"%current% of %total%\"/></tasks>");
        write_file("xml/scenario.xml", scenario_xml({"hall"}));
        write_file("xml/levels/hall.xml", level_xml("hall"));

        session = std::make_unique<bv::BrisvaleGameSession>();
        resources = boost::make_shared<orvex::popcap_game::GameResources>("data", "data", "fonts", "gui", "sounds");
        // Scanned after the pictures and the font are written, so that they are among the files
        // found.
        resources->scan_folders();
        session->set_resources(resources);
        game = boost::shared_ptr<StepGame>(new StepGame(false));
        game->set_scenario_path("root/brisvale/scenario");
        game->start_scene(0);
        session->attach_game(game, 0);
        for (int i = 0; i < 3; ++i) session->update(0.016f);
        if (const auto scene_resources = bv::get_current_scene_resources(*game)) scene_resources->prepare_load("hall");
        inventory = bv::find_game_object<bv::InventoryGameObject>(*game);
        // The panel stays null, so ok() answers false and the benchmark is skipped.
        if (!inventory) return;
        // Six stacks of three, then two collections of five, two of each found.
        for (int i = 0; i < 6; ++i)
            for (int k = 0; k < 3; ++k) inventory->place_entry(boost::make_shared<bv::InventoryItemGameObject>(item_name(i)));
        for (const char* type : {"coins", "gems"}) {
            // Five in total and none found; the two take_one() calls make it two found.
            auto record = boost::make_shared<bv::ItemsByType>(type, 5, 0);
            record->take_one();
            record->take_one();
            inventory->place_entry(boost::make_shared<bv::InventoryItemsByTypeGameObject>("hall", record));
        }
        panel = std::make_unique<bv::InventoryControl>(inventory.get());
        Sexy::Graphics g(&target);
        // The first draw makes the slot pictures. It happens here so that ok() can count them and
        // the timed draws do not pay for it.
        panel->on_draw(&g);

        // No subsystem is needed: the blits are between surfaces in memory, without a window.
        SDL_Init(0);
        screen = SDL_CreateRGBSurfaceWithFormat(0, 400, 100, 32, SDL_PIXELFORMAT_ARGB8888);
        // The background has index 0 and the slot i picture index i + 1, in the order the entries
        // were placed; sdl_page() relies on this.
        sdl_pictures.push_back(surface("data/gui/interface/inventory.png"));
        for (int i = 0; i < 6; ++i) sdl_pictures.push_back(surface("data/objects/hall/inventory/" + item_name(i) + ".png"));
        sdl_pictures.push_back(surface("data/objects/hall/inventory/coins.png"));
        sdl_pictures.push_back(surface("data/objects/hall/inventory/gems.png"));
    }
    // The surfaces are freed before SDL is shut down, and the panel goes before the inventory it
    // was given as a raw pointer. The game is detached before the session ends, and the global
    // resource manager is cleared before grm stops.
    ~World() {
        for (SDL_Surface* s : sdl_pictures)
            if (s) SDL_FreeSurface(s);
        if (screen) SDL_FreeSurface(screen);
        SDL_Quit();
        panel.reset();
        inventory.reset();
        session->detach_game();
        game.reset();
        session.reset();
        skin.reset();
        game_test_folders::close_text_skin();
        orvex::resources::set_resource_manager(nullptr);
        grm.stop();
        orvex::popcap::PropertyManagerSelecter::set_instance(nullptr);
    }
    SDL_Surface* surface(const std::string& path) {
        auto image = Sexy::decode_memory_image(path);
        if (!image) return nullptr;
        // SDL does not copy the pixels of a surface made from existing ones, so the image has to
        // be kept for as long as the surface is used.
        images.push_back(image);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(image->GetBits(), image->GetWidth(), image->GetHeight(), 32,
                                                            image->GetWidth() * 4, SDL_PIXELFORMAT_ARGB8888);
        // Sets alpha blending outright, to match what the panel does with the soft rims.
        if (s) SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
        return s;
    }
    // Eight pictures from their files, stack counters and strips with their font.
    bool ok() const {
        // Twenty entries were placed, eighteen items and two collections. Eight pictures mean that
        // the three items of a name share one slot.
        if (!panel || !screen || panel->pictures().size() != kSpots) return false;
        int counters = 0, strips = 0;
        for (const auto& [entry, picture] : panel->pictures()) {
            // Each condition adds 0 or 1, so the sums are the numbers of stacks and strips that
            // are complete; six and two are required below.
            if (const auto* item = dynamic_cast<const bv::InventorySlotItemRenderable*>(picture.get()))
                counters += item->counter_font() && item->current_image() && item->current_image()->GetWidth() == kSide;
            if (const auto* kind = dynamic_cast<const bv::InventorySlotItemsByTypeRenderable*>(picture.get()))
                strips += kind->counter() && kind->counter()->text() == L"2 of 5" && kind->current_image();
        }
        if (counters != 6 || strips != 2) return false;
        for (SDL_Surface* s : sdl_pictures)
            if (!s) return false;
        return true;
    }
    // The target is not cleared between pages, so each one blends over the last; the SDL page
    // treats its screen the same way.
    void draw_page() {
        Sexy::Graphics g(&target);
        panel->on_draw(&g);
    }
    // The background, then each slot's picture at its spot, blended.
    void sdl_page() {
        SDL_BlitSurface(sdl_pictures[0], nullptr, screen, nullptr);
        for (int i = 0; i < kSpots; ++i) {
            // Made anew for each slot because SDL writes the clipped rectangle back into it.
            SDL_Rect to{spot_x(i), kSpotY, kSide, kSide};
            SDL_BlitSurface(sdl_pictures[static_cast<std::size_t>(i) + 1], nullptr, screen, &to);
        }
    }

    orvex::resources::GroupResourceManager grm;
    std::unique_ptr<Sexy::ResourceManager> skin;
    std::unique_ptr<bv::BrisvaleGameSession> session;
    boost::shared_ptr<orvex::popcap_game::GameResources> resources;
    boost::shared_ptr<StepGame> game;
    boost::shared_ptr<bv::InventoryGameObject> inventory;
    std::unique_ptr<bv::InventoryControl> panel;
    Sexy::MemoryImage target{400, 100};
    // Owns the pixels that the surfaces in sdl_pictures point into.
    std::vector<std::shared_ptr<Sexy::MemoryImage>> images;
    SDL_Surface* screen = nullptr;
    std::vector<SDL_Surface*> sdl_pictures;
};

void BM_ThousandInventoryPagesBesideSdlAlphaBlits(benchmark::State& state) {
    World w;
    // A page without its pictures or counters would draw faster and give a flattering time, so
    // such a run is reported as an error instead.
    if (!w.ok()) {
        state.SkipWithError("the page lacks its pictures, counters or strips, or SDL surfaces are missing");
        return;
    }
    const auto thousand = [&w] {
        for (int i = 0; i < kDraws; ++i) w.draw_page();
    };
    // This loop gives the framework its own time; the counters come from the separate
    // best_seconds() runs below, which use the same settings for both drawers.
    for (auto _ : state) thousand();
    const double mine = benchkit::best_seconds(thousand, 3, 600);
    const double peer = benchkit::best_seconds(
        [&w] {
            for (int i = 0; i < kDraws; ++i) w.sdl_page();
        },
        3, 600);
    // A value of 0.5 means that the panel's page takes twice as long as SDL's.
    state.counters["x_peer"] = peer / mine;
    // mine is in seconds for a thousand pages: 0.05 would give 50 microseconds for one page here
    // and 50 milliseconds for the thousand below.
    state.counters["draw_us"] = mine / kDraws * 1e6;
    state.counters["thousand_ms"] = mine * 1e3;
}
BENCHMARK(BM_ThousandInventoryPagesBesideSdlAlphaBlits)->Unit(benchmark::kMillisecond);

} // namespace
