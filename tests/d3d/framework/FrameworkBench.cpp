// The 3D interface beside its peers, offscreen at 1024 x 768:
// - a game-screen frame (five full-screen alpha layers, 2,000 32 x 32
//   sprites, a present) through the interface, by SDL2's own renderer on the
//   same GL driver and on the software screen; counters sdl_over_interface
//   (goal: at least 2), software_over_interface and interface_ms (goal: well
//   inside 16);
// - packing and unpacking a 1024 x 768 picture beside zlib at level 1;
// - decoding and converting a 640 x 480 VP8 frame beside libvpx's decode
//   with SDL's YUV conversion.
#include "framework_test_util.h"
#include "vp8_clip.h"

#include "d3d/framework/VP8VideoImage.h"
#include "d3d/framework/lz.h"

#include <BestTime.h>
#include <InterfaceFrame.h>
#include <SdlFrame.h>
#include <appkit/AppKit.h>

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace {

constexpr int W = 1024, H = 768, sprites = 2000, layers = 5;

// Meant for x and y of 0 to 31: x * 8 then peaks at 248 and stays inside its byte, while larger
// coordinates would spill into the neighbouring channel. Alpha runs from 96 to 255, so the sprite
// is translucent nearly everywhere; at (31, 31) it is 96 + 248 % 160 = 184.
std::uint32_t sprite_pixel(int x, int y) {
    return std::uint32_t(96 + (x * 5 + y * 3) % 160) << 24 | std::uint32_t(x * 8) << 16 | std::uint32_t(y * 8) << 8 |
           std::uint32_t((x ^ y) * 4);
}

// Scatters sprites repeatably, with x in 0 to 991 and y in 0 to 735, so a 32 x 32 sprite never
// crosses the screen edge. For example i = 27 gives x = 999 % 992 = 7 and y = 1431 % 736 = 695.
void place(int i, int& x, int& y) {
    x = (i * 37) % (W - 32);
    y = (i * 53) % (H - 32);
}

// The same frame drawn three ways, everything made once.
struct Frame : benchkit::InterfaceAndSdl {
    std::unique_ptr<Sexy::MemoryImage> sprite = fwtest::pattern(32, 32, sprite_pixel);
    // Tiles the sprite's colours by masking the coordinates to 0 to 31, and replaces their alpha
    // with a constant 0x60, so no layer hides what lies under it.
    std::unique_ptr<Sexy::MemoryImage> layer =
        fwtest::pattern(W, H, [](int x, int y) { return 0x60000000u | (sprite_pixel(x & 31, y & 31) & 0xFFFFFF); });
    Sexy::MemoryImage screen{W, H};
    // The textures are made from the images above, so they must stay declared after them: members
    // are initialised in declaration order.
    SDL_Texture* sdl_sprite = sdl_texture(*sprite);
    SDL_Texture* sdl_layer = sdl_texture(*layer);

    Frame() : InterfaceAndSdl(W, H, fwtest::scratch().path()) {}

    // Runs before the base class is torn down, so the textures go while the base's members still
    // exist.
    ~Frame() {
        if (sdl_sprite) SDL_DestroyTexture(sdl_sprite);
        if (sdl_layer) SDL_DestroyTexture(sdl_layer);
    }

    bool ok() const { return InterfaceAndSdl::ok() && sdl_sprite && sdl_layer; }

    // Shared by the interface and software paths, so both issue identical calls. The order matters
    // for blending: background, then layers, then sprites.
    void draw(Sexy::Graphics& g) {
        g.SetColor(Sexy::Color(0x20, 0x30, 0x40));
        g.FillRect(0, 0, W, H);
        for (int i = 0; i < layers; ++i) g.DrawImage(layer.get(), 0, 0);
        for (int i = 0; i < sprites; ++i) {
            int x, y;
            place(i, x, y);
            g.DrawImage(sprite.get(), x, y);
        }
    }

    void through_interface() {
        app.mFramesSinceFlush = 1;
        Sexy::Image* target = iface->screen_image();
        target->begin_draw();
        {
            // The inner scope ends the Graphics object's life before the target is presented.
            Sexy::Graphics g(target);
            draw(g);
        }
        iface->redraw();
        // Waits until GL has completed the queued work; without it the timing could cover little
        // more than issuing the commands.
        glFinish();
    }

    // Passes the same counts and the same placement function, so sprites land where draw() puts
    // them.
    void by_sdl() { benchkit::sdl_frame(renderer, sdl_layer, layers, sdl_sprite, sprites, 32, place); }

    void in_software() {
        Sexy::Graphics g(&screen);
        draw(g);
        benchmark::DoNotOptimize(screen.GetBits()[0]);
    }
};

void BM_GameScreenFrame(benchmark::State& state) {
    Frame* frame = benchkit::interface_frame<Frame>(state);
    if (!frame) return;
    const double mine = benchkit::best_seconds([&] { frame->through_interface(); });
    state.counters["interface_ms"] = mine * 1000;
    // Ratios are the peer's time over the interface's, so above 1 means the interface is faster:
    // 10 ms against 4 ms gives 2.5.
    state.counters["sdl_over_interface"] = benchkit::best_seconds([&] { frame->by_sdl(); }) / mine;
    state.counters["software_over_interface"] = benchkit::best_seconds([&] { frame->in_software(); }) / mine;
}
BENCHMARK(BM_GameScreenFrame)->Unit(benchmark::kMillisecond);

// A picture as games have them: smooth areas, a transparent border and some
// noise.
std::vector<std::uint8_t> game_picture() {
    std::vector<std::uint32_t> px(std::size_t(W) * H);
    std::uint32_t seed = 12345;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            seed = seed * 1103515245u + 12345u;
            const bool border = x < 64 || y < 64 || x >= W - 64 || y >= H - 64;
            // The gradients fit their bytes only at this size: 1023 / 4 and 767 / 3 are both 255.
            // The noise is two high bits of the generator, adding 0 to 3 to blue; border pixels
            // are zero in all four channels.
            px[std::size_t(y) * W + x] =
                border ? 0 : 0xFF000000u | std::uint32_t(x / 4) << 16 | std::uint32_t(y / 3) << 8 | ((seed >> 28) & 3);
        }
    std::vector<std::uint8_t> bytes(px.size() * 4);
    std::memcpy(bytes.data(), px.data(), bytes.size());
    return bytes;
}

void BM_PackAndUnpack1024x768(benchmark::State& state) {
    const std::vector<std::uint8_t> picture = game_picture();
    // The output buffer has room for the whole picture plus the packer's overhead. Buffers and
    // states are made once, outside the timed lambdas, so allocating them is not measured.
    std::vector<std::uint8_t> packed(picture.size() + Sexy::lz_overhead), unpacked(picture.size());
    auto compress_state = std::make_unique<Sexy::LzCompressState>();
    auto decompress_state = std::make_unique<Sexy::LzDecompressState>();
    std::size_t size = 0;
    auto ours = [&] {
        size = Sexy::lz_compress(picture.data(), packed.data(), picture.size(), *compress_state);
        Sexy::lz_decompress(packed.data(), unpacked.data(), *decompress_state);
        benchmark::DoNotOptimize(unpacked[0]);
    };
    std::vector<Bytef> zpacked(compressBound(uLong(picture.size())));
    uLongf zsize = 0;
    auto zlib = [&] {
        // compress2 takes the buffer's capacity here and overwrites it with the packed size, so it
        // has to be reset on every run.
        zsize = uLongf(zpacked.size());
        compress2(zpacked.data(), &zsize, picture.data(), uLong(picture.size()), 1);
        uLongf out = uLongf(unpacked.size());
        uncompress(unpacked.data(), &out, zpacked.data(), zsize);
        benchmark::DoNotOptimize(unpacked[0]);
    };
    for (auto _ : state) ours();
    // Must come before the zlib timing, which unpacks into the same buffer and would hide a bad
    // result from lz.
    if (std::memcmp(unpacked.data(), picture.data(), picture.size()) != 0) state.SkipWithError("round trip differs");
    const double mine = benchkit::best_seconds(ours);
    state.counters["zlib1_over_lz"] = benchkit::best_seconds(zlib) / mine;
    // Packed size over original size, so smaller is better; 786,432 bytes from the 3,145,728 would
    // be 0.25. Both sizes are left behind by the last run of each lambda.
    state.counters["lz_ratio"] = double(size) / double(picture.size());
    state.counters["zlib1_ratio"] = double(zsize) / double(picture.size());
}
BENCHMARK(BM_PackAndUnpack1024x768)->Unit(benchmark::kMillisecond);

// A 640 x 480 clip of patterned frames on disk, made once.
const std::string& clip_path() {
    static const std::string path = [] {
        vp8clip::Clip clip;
        clip.width = 640;
        clip.height = 480;
        clip.frames = 30;
        clip.textured = true;
        const auto file = fwtest::scratch().path() / "bench.ivf";
        // The temporary stream closes at the end of this statement, so the clip is fully written
        // before anyone gets its path.
        std::ofstream(file, std::ios::binary) << vp8clip::encode(clip);
        return file.string();
    }();
    return path;
}

void BM_Vp8Frame640x480(benchmark::State& state) {
    Sexy::VP8Stream stream(clip_path());
    Sexy::MemoryImage image(640, 480);
    auto ours = [&] {
        // When the clip runs out it is reopened and its first frame read, so every call has a
        // frame to convert however many runs the timer makes.
        if (!stream.read_frame()) {
            stream.open(clip_path());
            stream.read_frame();
        }
        stream.copy_frame(&image);
        benchmark::DoNotOptimize(image.GetBits()[0]);
    };
    // The peer: libvpx's decode of the same frames, then SDL's conversion of
    // the planes (packed together as SDL wants them) into ARGB.
    std::ifstream in(clip_path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::pair<std::size_t, std::size_t>> frames; // offset, size
    // Walks the IVF file: a 32-byte header, then for each frame a 12-byte header starting with the
    // payload size. A first frame of 1,000 bytes has its data at 44 and the next header at 1,044.
    for (std::size_t at = 32; at + 12 <= bytes.size();) {
        std::uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at, 4);
        frames.emplace_back(at + 12, size);
        at += 12 + size;
    }
    vpx_codec_ctx_t decoder;
    vpx_codec_dec_init(&decoder, vpx_codec_vp8_dx(), nullptr, 0);
    std::vector<std::uint8_t> planes(640 * 480 * 3 / 2);
    std::vector<std::uint32_t> argb(640 * 480);
    std::size_t next = 0;
    auto peer = [&] {
        // Wraps to the first frame after the last; a VP8 stream starts with a key frame, so the
        // same decoder can carry on from there.
        const auto [offset, size] = frames[next++ % frames.size()];
        vpx_codec_decode(&decoder, reinterpret_cast<const std::uint8_t*>(bytes.data()) + offset, unsigned(size),
                         nullptr, 1);
        vpx_codec_iter_t it = nullptr;
        if (vpx_image_t* img = vpx_codec_get_frame(&decoder, &it)) {
            std::uint8_t* out = planes.data();
            for (int p = 0; p < 3; ++p) {
                const int w = p ? 320 : 640, h = p ? 240 : 480;
                // Copies row by row because the decoder's stride may exceed the visible width.
                // Chroma planes are halved both ways, so the three fill exactly 307,200 + 2 x
                // 76,800 = 460,800 bytes.
                for (int y = 0; y < h; ++y, out += w) std::memcpy(out, img->planes[p] + y * img->stride[p], w);
            }
            // IYUV expects Y, U, V in the order just packed; the pitch of 640 is that of the Y
            // plane, and SDL derives the chroma pitch from it.
            SDL_ConvertPixels(640, 480, SDL_PIXELFORMAT_IYUV, planes.data(), 640, SDL_PIXELFORMAT_ARGB8888,
                              argb.data(), 640 * 4);
        }
        benchmark::DoNotOptimize(argb[0]);
    };
    for (auto _ : state) ours();
    const double mine = benchkit::best_seconds(ours);
    state.counters["libvpx_sdl_over_ours"] = benchkit::best_seconds(peer) / mine;
    // The peer lambda uses this decoder by reference, so it is destroyed only after the last
    // timing.
    vpx_codec_destroy(&decoder);
}
BENCHMARK(BM_Vp8Frame640x480)->Unit(benchmark::kMillisecond);

} // namespace
