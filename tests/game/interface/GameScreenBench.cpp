// A game-screen frame at 1024 x 768: the scene picture, the interface
// panel, 50 pictures flying into the panel's slots and a text cursor with
// its pointer. In software (into a memory image, beside SDL2's software
// blits of the same pictures) and through the 3D interface on GL (beside
// SDL2's own GL renderer making the same blits). Counters: frame_ms,
// budget_share (our frame over 16 ms), x_peer (software: the peer's time
// over ours) and interface_over_sdl (GL: ours over SDL's, goal at most 0.5).
#include "../InventorySlots.h"

#include "orvex/brisvale/FlyRenderables.h"
#include "orvex/brisvale/InventoryControl.h"
#include "orvex/brisvale/TextCursorDrawers.h"

#include <orvex/popcap_game/Renderables.h>
#include <orvex/popcap_game/gui/BaseGameScreen.h>

#include <BestTime.h>
#include <InterfaceFrame.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <boost/make_shared.hpp>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

namespace bv = orvex::brisvale;
using orvex::math::Point2;
using orvex::popcap_game::ImageRenderable;
using orvex::popcap_game::gui::RenderLayerControl;

// The panel takes the bottom 80 rows, from y = 688 on. Its ten slots have the size of an item, so
// the flying pictures are drawn unscaled by both sides of the comparison.
constexpr int W = 1024, H = 768, flights = 50, slots = 10, item = 48, panel_height = 80;
const Point2<int> cursor{512, 400};

// With a soft edge, alpha falls from 255 in the left column to about half on the right: for a
// width of 48 the last column gets 255 - 125 = 130. Most of the picture is then partly transparent
// and has to be blended. The colour must come without alpha bits, as it is combined with them by
// OR.
std::shared_ptr<Sexy::MemoryImage> picture(int w, int h, std::uint32_t rgb, bool soft_edge) {
    auto image = std::make_shared<Sexy::MemoryImage>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t alpha = soft_edge ? static_cast<std::uint32_t>(255 - (x * 128) / w) : 255u;
            image->GetBits()[y * w + x] = (alpha << 24) | rgb;
        }
    // The pixels were written straight into the buffer, so the image has to be told that they
    // changed.
    image->BitsChanged();
    return image;
}

// Spreads the starts over the area above the panel without any randomness, so runs are comparable.
// The remainders keep x below 976 and y below 640, which leaves a 48-pixel picture wholly on
// screen and clear of the panel. For i = 11, x is 1067 % 976 = 91.
Point2<int> start(int i) { return {(i * 97) % (W - item), (i * 61) % (H - panel_height - item)}; }

// The pictures and the screen's pieces, made once.
struct Pieces {
    std::shared_ptr<Sexy::MemoryImage> scene = picture(W, H, 0x5C4634u, false);
    std::shared_ptr<Sexy::MemoryImage> panel_picture = picture(W, panel_height, 0x30405Au, false);
    std::shared_ptr<Sexy::MemoryImage> item_picture = picture(item, item, 0xC08040u, true);
    std::shared_ptr<Sexy::MemoryImage> caption = picture(120, 22, 0xF0F0F0u, true);
    std::shared_ptr<Sexy::MemoryImage> pointer = picture(32, 32, 0xFFD040u, true);
    // The panel's settings live there.
    inventory_slots_test::EmptyCommonData data;
    // Flights hold this panel's plain address and ask it for their slot as they move. It is
    // declared before the layer and the list that own them, and so is destroyed after them.
    bv::InventoryControl panel;
    RenderLayerControl scene_layer, flight_layer;
    std::unique_ptr<bv::TextPointerCursorImageDrawer> text_cursor;
    std::vector<boost::shared_ptr<bv::FlyToInventorySlotRenderable>> in_air;
    // Counts launches over the whole run and never goes down; exceeding 50 means that a picture
    // has landed and been replaced.
    int launched = 0;

    Pieces() {
        std::vector<Point2<int>> places;
        // The 16 rows above a 48-pixel slot leave another 16 below it within the panel's 80.
        // flight_rect() repeats these numbers for the peer and has to change with them.
        for (int i = 0; i < slots; ++i) places.push_back({90 + 80 * i, 16});
        inventory_slots_test::write_inventory_slots(places, {item, item});
        panel.move({0, H - panel_height});
        panel.resize({W, panel_height});
        auto background = boost::make_shared<ImageRenderable>(scene, 0);
        scene_layer.add_renderable(background, 0);
        auto panel_back = boost::make_shared<ImageRenderable>(panel_picture, 1);
        panel_back->set_position(Point2<int>{0, H - panel_height});
        scene_layer.add_renderable(panel_back, 0);
        text_cursor = std::make_unique<bv::TextPointerCursorImageDrawer>(caption, pointer, Point2<int>{16, 8}, "left",
                                                                        "top");
    }
    // Keeps 50 pictures in the air: a landed one gives way to a new one.
    void keep_flights() {
        // Landed flights are dropped first, so the loop below refills exactly the gaps. The first
        // call finds an empty list and launches all 50.
        std::erase_if(in_air, [](const auto& f) { return f->is_removed(); });
        while (static_cast<int>(in_air.size()) < flights) {
            const int n = launched++;
            auto flight = boost::make_shared<bv::FlyToInventorySlotRenderable>(item_picture, start(n), &panel, n % slots);
            flight_layer.add_renderable(flight, 0);
            in_air.push_back(flight);
        }
    }
    void draw(Sexy::Graphics& g) {
        // Topping up comes before the update, so each frame moves a full set of 50. The layers are
        // then drawn from back to front: scene and panel, the flights, and the cursor over both.
        // One call advances time by 16 ms.
        keep_flights();
        scene_layer.update(0.016f);
        scene_layer.on_draw(&g);
        flight_layer.update(0.016f);
        flight_layer.on_draw(&g);
        text_cursor->update(0.016f);
        text_cursor->draw(&g, cursor.x, cursor.y);
    }
    // Where the peer draws flight i in frame k: along the same line.
    static SDL_Rect flight_rect(int i, int k) {
        const Point2<int> from = start(i), to{90 + 80 * (i % slots), H - panel_height + 16};
        // A flight of 0.4 s takes 25 frames of 16 ms, so the peer's path repeats every 25. For i =
        // 0 and k = 5, t is 0.2 and the picture lies at (18, 140) on its way from (0, 0) to (90,
        // 704).
        const float t = static_cast<float>(k % 25) / 25.0f;
        return {from.x + static_cast<int>(float(to.x - from.x) * t), from.y + static_cast<int>(float(to.y - from.y) * t),
                item, item};
    }
};

SDL_Surface* surface_of(Sexy::MemoryImage& image) {
    // The surface works directly on the image's pixels and copies nothing, so the image must
    // outlive it. A row takes four bytes per pixel. SDL returns null on failure, which the caller
    // checks.
    return SDL_CreateRGBSurfaceWithFormatFrom(image.GetBits(), image.mWidth, image.mHeight, 32, image.mWidth * 4,
                                              SDL_PIXELFORMAT_ARGB8888);
}

void BM_GameScreenFrameInSoftware(benchmark::State& state) {
    Pieces pieces;
    Sexy::MemoryImage target(W, H);
    // Wraps the memory image that our own frame is drawn into, so both sides write to the same
    // pixels.
    SDL_Surface* screen = surface_of(target);
    SDL_Surface* scene = surface_of(*pieces.scene);
    SDL_Surface* panel = surface_of(*pieces.panel_picture);
    SDL_Surface* flying = surface_of(*pieces.item_picture);
    SDL_Surface* caption = surface_of(*pieces.caption);
    SDL_Surface* pointer = surface_of(*pieces.pointer);
    if (!screen || !scene || !panel || !flying || !caption || !pointer) {
        state.SkipWithError("no SDL surfaces");
        return;
    }
    // The soft-edged pictures carry partial alpha; the peer must blend them as well for the times
    // to be comparable.
    for (SDL_Surface* s : {panel, flying, caption, pointer}) SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    const auto ours = [&] {
        Sexy::Graphics g(&target);
        pieces.draw(g);
    };
    for (auto _ : state) ours();
    int frame = 0;
    const auto peer = [&] {
        SDL_BlitSurface(scene, nullptr, screen, nullptr);
        SDL_Rect at{0, H - panel_height, W, panel_height};
        SDL_BlitSurface(panel, nullptr, screen, &at);
        for (int i = 0; i < flights; ++i) {
            // Adding i to the frame puts the pictures at different points of their paths, as they
            // would be in a running game.
            SDL_Rect to = Pieces::flight_rect(i, frame + i);
            SDL_BlitScaled(flying, nullptr, screen, &to);
        }
        // The caption's offset of 16 by 8 repeats the one given to the text cursor in Pieces; the
        // two must stay equal for both sides to draw the same picture.
        SDL_Rect pointer_at{cursor.x, cursor.y, 32, 32}, caption_at{cursor.x + 16, cursor.y + 8, 120, 22};
        SDL_BlitSurface(pointer, nullptr, screen, &pointer_at);
        SDL_BlitSurface(caption, nullptr, screen, &caption_at);
        ++frame;
    };
    // The counters come from this separate measurement and not from the benchmark loop above.
    const double mine = benchkit::best_seconds(ours);
    // Up to 50 launches are just the first filling. Without a single landing the figures would
    // leave out the work of finishing and replacing flights, so the run is reported as an error.
    if (pieces.launched <= flights) state.SkipWithError("no picture landed in its slot");
    state.counters["frame_ms"] = mine * 1000;
    // A frame of 0.004 s gives a share of 0.25 of the 16 ms budget. In x_peer our time is the
    // divisor, so values above 1 mean that we are faster.
    state.counters["budget_share"] = mine / 0.016;
    state.counters["x_peer"] = benchkit::best_seconds(peer) / mine;
    // Frees the wrappers; the pixels stay with the images they belong to.
    for (SDL_Surface* s : {screen, scene, panel, flying, caption, pointer}) SDL_FreeSurface(s);
}
BENCHMARK(BM_GameScreenFrameInSoftware)->Unit(benchmark::kMillisecond);

const std::filesystem::path& logs() {
    // The static pointer makes the folder be looked up once, on the first call, and every later
    // call returns the same path.
    static const auto* folder = &d3d9kit::Scratch::for_process("brisvale_game_screen_3d");
    return folder->path();
}

// The same frame composited through the 3D interface.
struct Frame : benchkit::InterfaceAndSdl {
    Pieces pieces;
    SDL_Texture* scene = nullptr;
    SDL_Texture* panel = nullptr;
    SDL_Texture* flying = nullptr;
    SDL_Texture* caption = nullptr;
    SDL_Texture* pointer = nullptr;
    int frame = 0;

    // The base is constructed first, so its SDL side is in place when the body makes textures, and
    // the pieces exist by then as well. A texture that could not be made stays null and is caught
    // by ok().
    Frame() : InterfaceAndSdl(W, H, logs()) {
        scene = sdl_texture(*pieces.scene);
        panel = sdl_texture(*pieces.panel_picture);
        flying = sdl_texture(*pieces.item_picture);
        caption = sdl_texture(*pieces.caption);
        pointer = sdl_texture(*pieces.pointer);
    }
    // The textures are destroyed in this body, before the base class is, since they depend on the
    // renderer it provides.
    ~Frame() {
        for (SDL_Texture* t : {scene, panel, flying, caption, pointer})
            if (t) SDL_DestroyTexture(t);
    }
    bool ok() const { return InterfaceAndSdl::ok() && scene && panel && flying && caption && pointer; }

    void through_interface() {
        app.mFramesSinceFlush = 1;
        Sexy::Image* target = iface->screen_image();
        target->begin_draw();
        {
            // The inner scope ends the drawing object's life before the finished image is put on
            // the screen by redraw().
            Sexy::Graphics g(target);
            pieces.draw(g);
        }
        iface->redraw();
        // GL only queues its commands. Waiting for them here makes the measured time include the
        // drawing itself and not just the handing over.
        glFinish();
    }
    void by_sdl() {
        // Null rectangles stretch the whole scene over the whole target; both are 1024 by 768, so
        // nothing is scaled.
        SDL_RenderCopy(renderer, scene, nullptr, nullptr);
        const SDL_Rect at{0, H - panel_height, W, panel_height};
        SDL_RenderCopy(renderer, panel, nullptr, &at);
        for (int i = 0; i < flights; ++i) {
            const SDL_Rect to = Pieces::flight_rect(i, frame + i);
            SDL_RenderCopy(renderer, flying, nullptr, &to);
        }
        const SDL_Rect pointer_at{cursor.x, cursor.y, 32, 32}, caption_at{cursor.x + 16, cursor.y + 8, 120, 22};
        SDL_RenderCopy(renderer, pointer, nullptr, &pointer_at);
        SDL_RenderCopy(renderer, caption, nullptr, &caption_at);
        SDL_RenderPresent(renderer);
        // The same wait as on our side; without it the comparison would set finished work against
        // queued work.
        glFinish();
        ++frame;
    }
};

void BM_GameScreenFrameThroughThe3dInterface(benchmark::State& state) {
    Frame* frame = benchkit::interface_frame<Frame>(state);
    // Without a usable frame there is nothing to measure, and the benchmark returns before setting
    // a counter.
    if (!frame) return;
    const double mine = benchkit::best_seconds([&] { frame->through_interface(); });
    state.counters["frame_ms"] = mine * 1000;
    state.counters["budget_share"] = mine / 0.016;
    // Our time divided by SDL's, the other way round from x_peer: 2 ms against 4 ms gives 0.5, and
    // smaller is better.
    state.counters["interface_over_sdl"] = mine / benchkit::best_seconds([&] { frame->by_sdl(); });
}
BENCHMARK(BM_GameScreenFrameThroughThe3dInterface)->Unit(benchmark::kMillisecond);

} // namespace
